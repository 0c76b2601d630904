/*
 * Lays out the uninstaller in two columns. On the left, a 340 px column holds the drop zone above
 * the app picker; on the right, the leftover review takes the rest of the width. A shared
 * UninstallerViewState carries the request for the trash confirmation. presentConfirmation opens
 * one message box per request over a snapshot of the review's selection, and
 * closeConfirmationWhenStale rejects that box once the review's selection no longer matches the
 * snapshot. Dropped URI lists are parsed on a worker pool, and the first local URL is handed back
 * to the view model through the application's event loop. The focus rest point follows whether an
 * app is under review.
 */
#include "app/views/uninstaller/AppUninstallerView.h"

#include "app/viewmodel/StudioThreadPools.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/viewmodel/WorkerTaskEdge.h"
#include "app/views/parts/StudioPlatformTexts.h"
#include "app/views/uninstaller/DroppedFileUrl.h"
#include "app/views/uninstaller/LeftoverReviewView.h"
#include "app/views/uninstaller/UninstallerAppPicker.h"
#include "app/views/uninstaller/UninstallerDropZone.h"
#include "app/views/uninstaller/UninstallerViewState.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/ui/TruneFocusKeeper.h"
#include "kit/ui/TruneSheetParts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The children are built without a parent and are reparented when their layouts are installed. The
// drop zone calls handleDrop to decide whether a drop is accepted.
AppUninstallerView::AppUninstallerView(UpdateStudioViewModel& viewModel, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_uiState(new UninstallerViewState(this))
    , m_dropZone(
          new UninstallerDropZone(*m_uiState, accent, [this](const QMimeData& mime) { return handleDrop(mime); }))
    , m_picker(new UninstallerAppPicker(viewModel, accent))
    , m_inspector(new LeftoverReviewView(viewModel, *m_uiState, accent))
{
    setObjectName(u"appUninstallerView"_s);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(m_dropZone);
    left->addWidget(m_picker, 1);
    auto* leftColumn = new QWidget;
    leftColumn->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    leftColumn->setFixedWidth(340);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(leftColumn);
    layout->addWidget(m_inspector, 1);

    connect(m_uiState, &UninstallerViewState::confirmTrashSheetChanged, this, &AppUninstallerView::presentConfirmation);
    connect(m_inspector, &LeftoverReviewView::selectionInputsChanged, this,
        &AppUninstallerView::closeConfirmationWhenStale);
    connect(&m_viewModel, &UpdateStudioViewModel::changed, this, [this](StudioFields fields) {
        if (fields.testFlag(StudioField::language))
            syncLanguage();
        if (fields.testFlag(StudioField::uninstallerTargetApp))
            nameRestPoint();
    });
    syncLanguage();
    nameRestPoint();
}

// An app under review is worked on in its review; without one the user picks an app.
void AppUninstallerView::nameRestPoint()
{
    // The cast is needed because the two branches have different pointer types.
    QWidget* restPoint = m_viewModel.state().uninstallerTargetApp ? static_cast<QWidget*>(m_inspector) : m_picker;
    TruneFocusKeeper::nameRestPoint(*this, restPoint);
}

bool AppUninstallerView::handleDrop(const QMimeData& mime)
{
    // Returns false when the data holds no local file URI list, so the drop can be refused.
    // Otherwise it accepts at once and finishes the work off the calling thread.
    std::optional<QByteArray> uriList = DroppedFileUrl::localFileUriList(mime);
    if (!uriList)
        return false;
    // A QPointer captures the view so that the queued call does nothing if the view is destroyed
    // before it runs.
    StudioThreadPools::views().start([self = QPointer(this), uriList = std::move(*uriList)] {
        // Any exception while parsing becomes an empty result, so a malformed list ends quietly.
        const std::optional<QUrl> url = resultOrFailure([&] { return DroppedFileUrl::firstLocalFileUrl(uriList); },
            [](const std::exception&) { return std::optional<QUrl>(); });
        QCoreApplication* application = QCoreApplication::instance();
        if (!url || !application)
            return;
        // Queued on the application object, the lambda runs on the application's thread rather
        // than on the worker.
        QMetaObject::invokeMethod(
            application,
            [self, url = *url] {
                if (self)
                    self->m_viewModel.inspectDroppedAppURL(url);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void AppUninstallerView::presentConfirmation(bool presented)
{
    // Only a request to present counts, and a second request while a box is open is ignored.
    if (!presented || m_confirmation)
        return;
    // Clearing the flag stops the state from claiming a sheet that never opened.
    if (!m_inspector->canConfirm()) {
        m_uiState->setConfirmTrashSheet(false);
        return;
    }
    // What gets trashed is this snapshot, not whatever the review shows when Move is pressed.
    m_confirmedSelection = m_inspector->selection();
    const QString size = TruneByteFormatter::format(m_confirmedSelection->totalBytes);

    auto* box = new QMessageBox(this);
    box->setObjectName(u"uninstallerConfirmation"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(u"TruneUpdate"_s);
    box->setText(m_viewModel.t(u"Move Selected Items to Trash?"_s, u"Seçili Öğeler Çöp Sepetine Taşınsın mı?"_s));
    const StudioPlatformTexts::Text message = StudioPlatformTexts::moveToTrashConfirmation();
    QString informative = m_viewModel.t(message.english, message.turkish).arg(size);
    // The bundle is the app itself: when it goes too, the confirmation says so by name.
    if (m_confirmedSelection->includesBundle) {
        const QString bundle = QFileInfo(m_confirmedSelection->target.path).fileName();
        informative += u"\n\n"_s
            + m_viewModel.t(u"The app bundle also goes to the Trash: "_s + bundle,
                u"Uygulama paketi de Çöp Sepetine taşınır: "_s + bundle);
    }
    box->setInformativeText(informative);
    truneWidenMessageBox(*box);
    QPushButton* cancel = box->addButton(m_viewModel.t(u"Cancel"_s, u"İptal"_s), QMessageBox::RejectRole);
    QPushButton* move
        = box->addButton(m_viewModel.t(u"Move to Trash"_s, u"Çöp Sepetine Taşı"_s), QMessageBox::DestructiveRole);
    cancel->setObjectName(u"confirmationCancel"_s);
    move->setObjectName(u"confirmationMove"_s);
    // Cancel is both the default and the escape button, so Return or Esc never trashes anything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    truneMarkMessageBoxButtons(*box);

    // Trashing happens only if Move was pressed and the snapshot still exists, since
    // closeConfirmationWhenStale clears it before rejecting.
    connect(box, &QMessageBox::buttonClicked, this, [this, move](QAbstractButton* button) {
        if (button == move && m_confirmedSelection)
            m_viewModel.trashUninstallSelection(*m_confirmedSelection);
    });
    // However the box closes, the snapshot is dropped and the request flag goes back to false.
    connect(box, &QMessageBox::finished, this, [this] {
        m_confirmedSelection.reset();
        m_uiState->setConfirmTrashSheet(false);
    });
    m_confirmation = box;
    // open() shows the box window-modally and returns at once, and its results arrive through the
    // signals connected above.
    box->open();
}

// The confirmation names one selection; once the lists say something else, it no longer applies.
void AppUninstallerView::closeConfirmationWhenStale()
{
    if (!m_confirmation || !m_confirmedSelection)
        return;
    // The box stays open only while the review can still confirm and its selection equals the
    // snapshot.
    if (m_inspector->canConfirm() && m_inspector->selection() == m_confirmedSelection)
        return;
    // The snapshot is cleared before reject, so nothing can trash a selection that is no longer
    // current.
    m_confirmedSelection.reset();
    m_confirmation->reject();
}

void AppUninstallerView::syncLanguage()
{
    // The drop zone takes the language directly, as the other two children take the view model.
    m_dropZone->setLanguage(m_viewModel.state().language);
}
