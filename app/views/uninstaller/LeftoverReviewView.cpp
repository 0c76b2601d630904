/*
 * Shows the chosen app's leftovers on one of two stacked pages: a welcome page, or a target page
 * built from header, controls bar, content stack and footer. The view model's changed signal
 * carries field flags, and sync uses them to run only the needed parts of syncTarget, syncRows,
 * syncControls and syncTexts. Changes to the controls fields also re-run the bundle probe and emit
 * selectionInputsChanged, so listeners can recompute selection() and canConfirm(). User input
 * flows back through view model setters, while the move button only raises the confirmation flag
 * in the shared UninstallerViewState. The probe's answer feeds the bundle option, the selection,
 * the move button and the focus rest point.
 */
#include "app/views/uninstaller/LeftoverReviewView.h"

#include "app/models/LeftoverListModel.h"
#include "app/viewmodel/BundlePresenceProbe.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/parts/AccessibleRows.h"
#include "app/views/parts/AppIconThumbnail.h"
#include "app/views/parts/FitWrappedLabel.h"
#include "app/views/parts/SortMenuButton.h"
#include "app/views/parts/StudioCheckBox.h"
#include "app/views/parts/StudioGlassCard.h"
#include "app/views/parts/StudioHairline.h"
#include "app/views/parts/StudioListViewStyle.h"
#include "app/views/parts/StudioPlatformTexts.h"
#include "app/views/parts/ToastClearance.h"
#include "app/views/uninstaller/LeftoverRowDelegate.h"
#include "app/views/uninstaller/UninstallerTexts.h"
#include "app/views/uninstaller/UninstallerViewState.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/ui/TruneElidedLabel.h"
#include "kit/ui/TruneFocusKeeper.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneRestText.h"
#include "kit/ui/TruneRowKeyArming.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSpinner.h"
#include "kit/ui/TruneSymbols.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Width handed to fitWrappedLabel for the welcome hint in syncTexts, after each text change.
constexpr int welcomeHintWidth = 460;

// A band across the card on the surface colour, whose outer corners follow the card's.
class SurfaceBand final : public QWidget {
public:
    enum class Edge { top, bottom };

    explicit SurfaceBand(Edge edge)
        : m_edge(edge)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(rect());
        // The rect is pushed past the band's open edge by the card's corner radius, and the clip
        // cuts that part off, so only the edge on the card's outside shows rounded corners. The
        // half-pixel inset, with the radius reduced by the same half pixel, keeps the antialiased
        // edge inside the card's border.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, m_edge == Edge::top ? 0.5 : -studioCardCornerRadius, -0.5,
            m_edge == Edge::bottom ? -0.5 : studioCardCornerRadius);
        painter.fillPath(
            TruneGlassShapes::roundedRect(bounds, studioCardCornerRadius - 0.5), TruneGlassTokens::surface1());
    }

private:
    Edge m_edge;
};

// A page whose content sits centred in all the room it is given.
QWidget* centredPage(const QList<QWidget*>& parts, int spacing, const QString& objectName)
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(spacing);
    // Equal stretches above and below centre the parts vertically, and each part is also centred
    // horizontally. The page has no parent until a layout or stack takes it.
    layout->addStretch(1);
    for (QWidget* part : parts)
        layout->addWidget(part, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// A change to any of these redraws the header's icon, name and identifier and picks the welcome or
// target page.
const StudioFields kTargetFields = StudioField::uninstallerTargetApp | StudioField::language;
// These rebuild the list rows; language is included because rowsFor takes it for the row texts.
const StudioFields kRowFields = StudioField::leftoverItems | StudioField::leftoverSortOrder | StudioField::language;
// Any of these can change what selection() or canConfirm() returns, so each one also re-probes the
// bundle and updates the total, bundle option, sort menu, buttons and content page.
const StudioFields kControlFields = StudioField::uninstallerTargetApp | StudioField::leftoverItems
    | StudioField::isScanningLeftovers | StudioField::isMovingToTrash | StudioField::includeAppBundleInTrash
    | StudioField::leftoverSortOrder | StudioField::language;

} // namespace

LeftoverReviewView::LeftoverReviewView(
    UpdateStudioViewModel& viewModel, UninstallerViewState& uiState, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_uiState(uiState)
    , m_accent(accent)
    , m_probe(new BundlePresenceProbe(this))
    , m_model(new LeftoverListModel(this))
    , m_delegate(new LeftoverRowDelegate(accent, this))
{
    setObjectName(u"leftoverInspector"_s);
    m_pages = new QStackedWidget;
    m_welcome = buildWelcome();
    m_targetPage = buildTargetPage();
    m_pages->addWidget(m_welcome);
    m_pages->addWidget(m_targetPage);
    installStudioGlassCard(*this, 0, 0)->addWidget(m_pages);

    // Every view model change arrives here with its field flags, and sync decides which parts to
    // refresh.
    connect(&m_viewModel, &UpdateStudioViewModel::changed, this, &LeftoverReviewView::sync);
    // The probe's answer changes what the bundle option shows and what the selection holds. This
    // is why listeners are told as well as the controls being refreshed.
    connect(m_probe, &BundlePresenceProbe::offeredChanged, this, [this] {
        syncControls();
        emit selectionInputsChanged();
    });
    connect(m_delegate, &LeftoverRowDelegate::buttonClicked, this, &LeftoverReviewView::actOnRow);
    // m_icon only exists once buildTargetPage has run, so this connection must follow it. Any
    // finished icon load repaints the thumbnail.
    connect(&AppIconLoads::instance(), &AppIconLoads::loaded, m_icon, qOverload<>(&QWidget::update));
    // One full sync before any change signal, so the first paint already matches the state. The
    // probe itself first runs in showEvent or on a controls change.
    syncTarget();
    syncRows();
    syncControls();
    syncTexts();
}

QWidget* LeftoverReviewView::buildWelcome()
{
    auto* symbol = truneSymbolIcon(u"trash.slash.circle.fill"_s, 44, m_accent);
    m_welcomeTitle = truneSheetLabel(
        {}, truneFont(TruneTextStyle::title3, QFont::Bold), TruneGlassTokens::textPrimary(), u"welcomeTitle"_s);
    m_welcomeHint
        = truneSheetLabel({}, truneFont(TruneTextStyle::callout), TruneGlassTokens::textSecondary(), u"welcomeHint"_s);
    m_welcomeTitle->setAlignment(Qt::AlignCenter);
    m_welcomeHint->setAlignment(Qt::AlignCenter);
    return centredPage({symbol, m_welcomeTitle, m_welcomeHint}, 12, u"inspectorWelcome"_s);
}

QWidget* LeftoverReviewView::buildTargetPage()
{
    auto* page = new QWidget;
    page->setObjectName(u"inspectorTarget"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new StudioHairline(TruneGlassTokens::borderSubtle(), 1));
    layout->addWidget(buildControls());
    layout->addWidget(new StudioHairline(TruneGlassTokens::borderSubtle(), 1));
    // Only the content takes stretch, so the header, controls bar and footer keep their natural
    // heights.
    layout->addWidget(buildContent(), 1);
    layout->addWidget(new StudioHairline(TruneGlassTokens::borderSubtle(), 1));
    layout->addWidget(buildFooter());
    return page;
}

QWidget* LeftoverReviewView::buildHeader()
{
    auto* header = new SurfaceBand(SurfaceBand::Edge::top);
    // The thumbnail starts without a path; syncTarget gives it the target's path.
    m_icon = new AppIconThumbnail(QString(), 44);
    m_name = truneSheetLabel({}, truneFont(16, QFont::Bold), TruneGlassTokens::textPrimary(), u"targetName"_s);
    // Middle elision keeps both ends of a long bundle ID or path readable.
    m_identifier = new TruneElidedLabel({}, Qt::ElideMiddle);
    m_identifier->setObjectName(u"targetIdentifier"_s);
    m_identifier->setFont(truneFont(11.5, QFont::Normal, TruneFontDesign::monospaced));
    QPalette identifierPalette = m_identifier->palette();
    identifierPalette.setColor(QPalette::WindowText, TruneGlassTokens::textSecondary());
    m_identifier->setPalette(identifierPalette);
    m_total = truneSheetLabel(
        {}, truneFont(18, QFont::Bold, TruneFontDesign::rounded), TruneGlassTokens::success(), u"reclaimableTotal"_s);
    m_totalCaption = truneSheetLabel({}, truneFont(11), TruneGlassTokens::textSecondary(), u"reclaimableCaption"_s);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totalCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(m_name);
    names->addWidget(m_identifier);
    auto* total = new QVBoxLayout;
    total->setSpacing(3);
    total->addWidget(m_total);
    total->addWidget(m_totalCaption);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(m_icon);
    // The names take all spare width, which keeps the total pinned to the right edge.
    layout->addLayout(names, 1);
    layout->addLayout(total);
    return header;
}

QWidget* LeftoverReviewView::buildControls()
{
    auto* bar = new QWidget;
    m_bundleCheckbox = new StudioCheckBox(m_accent);
    m_bundleCheckbox->setObjectName(u"bundleCheckbox"_s);
    m_bundleCheckbox->setFont(truneFont(12, QFont::Medium));
    m_sortMenu = new SortMenuButton(
        SortMenuButton::Look{
            .symbolPx = 10,
            .font = truneFont(11.5, QFont::Medium),
            .horizontalPadding = 9,
            .verticalPadding = 5,
            .cornerRadius = 8,
            .fill = TruneGlassTokens::surface2(),
            .borderWidth = 1,
            .border = TruneGlassTokens::borderSubtle(),
        },
        m_accent);
    m_sortMenu->setObjectName(u"leftoverSortMenu"_s);
    m_selectAll = new TruneGlassButton({}, false);
    m_selectAll->setObjectName(u"selectAllLeftovers"_s);
    m_clear = new TruneGlassButton({}, false);
    m_clear->setObjectName(u"clearLeftovers"_s);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    layout->addWidget(m_bundleCheckbox);
    layout->addStretch(1);
    layout->addWidget(m_sortMenu);
    layout->addWidget(m_selectAll);
    layout->addWidget(m_clear);

    // This is connected to clicked rather than toggled. That way the view model is only written on
    // user clicks, and the programmatic setChecked in syncControls never loops back.
    connect(m_bundleCheckbox, &QCheckBox::clicked, &m_viewModel, &UpdateStudioViewModel::setIncludeAppBundleInTrash);
    connect(m_sortMenu, &SortMenuButton::entryChosen, this, [this](int index) {
        // The menu index is a position in allCases<LeftoverSortOrder>(), which is the same order
        // syncControls builds the entry titles in. For example, index 1 picks the second case.
        m_viewModel.setLeftoverSortOrder(allCases<LeftoverSortOrder>().at(static_cast<size_t>(index)));
    });
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] { m_viewModel.setAllLeftoversSelected(true); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_viewModel.setAllLeftoversSelected(false); });
    return bar;
}

QWidget* LeftoverReviewView::buildContent()
{
    auto* spinner = new TruneSpinner(TruneSpinnerSize::regular);
    QPalette spinnerPalette = spinner->palette();
    spinnerPalette.setColor(QPalette::WindowText, TruneGlassTokens::textSecondary());
    spinner->setPalette(spinnerPalette);
    m_scanningText
        = truneSheetLabel({}, truneFont(TruneTextStyle::body), TruneGlassTokens::textSecondary(), u"scanningText"_s);
    m_scanning = centredPage({spinner, m_scanningText}, 10, u"leftoverScanning"_s);

    m_emptyText
        = new TruneRestText(truneFont(TruneTextStyle::headline), TruneGlassTokens::textPrimary(), u"noLeftoversText"_s);
    m_empty = centredPage({truneSymbolIcon(u"checkmark.shield.fill"_s, 32, TruneGlassTokens::success()), m_emptyText},
        8, u"leftoverEmpty"_s);

    m_list = new QListView;
    m_list->setObjectName(u"leftoverList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    styleStudioListView(*m_list);
    makeRowsAccessible(*m_list);
    // The filter lets eventFilter see Space, Return and Enter before the list's own key handling
    // does.
    m_list->installEventFilter(this);
    // eventFilter asks this object whether row keys are armed before they are allowed to act.
    m_rowKeys = new TruneRowKeyArming(*m_list);

    // Page order here does not matter: syncContentPage picks pages by widget, not by index.
    m_content = new QStackedWidget;
    m_content->addWidget(m_scanning);
    m_content->addWidget(m_empty);
    m_content->addWidget(m_list);
    return m_content;
}

QWidget* LeftoverReviewView::buildFooter()
{
    auto* footer = new SurfaceBand(SurfaceBand::Edge::bottom);
    m_footerText = truneSheetLabel({}, truneFont(11.5), TruneGlassTokens::textSecondary(), u"footerText"_s);
    m_moveButton = new TrunePrimaryButton({});
    m_moveButton->setObjectName(u"moveSelectedToTrash"_s);
    m_moveButton->setSymbol(u"trash.fill"_s);
    // The button keeps its whole label; the note beside it wraps instead, and a toast leaves it
    // in sight.
    m_moveButton->setSizePolicy(QSizePolicy::Fixed, m_moveButton->sizePolicy().verticalPolicy());
    keepClearOfToast(*m_moveButton);
    m_footerText->setWordWrap(true);

    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    note->addWidget(truneSymbolIcon(u"shield.lefthalf.filled"_s, 13, m_accent));
    note->addWidget(m_footerText, 1);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addLayout(note, 1);
    layout->addWidget(m_moveButton);

    // canConfirm is checked again at click time, so a click that lands after the state has changed
    // does nothing. The click only raises the sheet flag in the shared view state and moves
    // nothing itself.
    connect(m_moveButton, &QAbstractButton::clicked, this, [this] {
        if (canConfirm())
            m_uiState.setConfirmTrashSheet(true);
    });
    return footer;
}

std::optional<UninstallSelection> LeftoverReviewView::selection() const
{
    // Both selection() and canConfirm() pass the probe's answer, so the bundle counts only while
    // the probe offers it.
    return StudioDerived::uninstallSelection(m_viewModel.state(), m_probe->isOffered());
}

bool LeftoverReviewView::canConfirm() const
{
    return StudioDerived::canConfirmUninstall(m_viewModel.state(), m_probe->isOffered());
}

void LeftoverReviewView::sync(StudioFields fields)
{
    // The flag groups are tested one by one, so one change can run several steps. A language
    // change, for instance, runs all four. The target runs before the controls because both choose
    // the content page.
    if (fields.testAnyFlags(kTargetFields))
        syncTarget();
    if (fields.testAnyFlags(kRowFields))
        syncRows();
    if (fields.testAnyFlags(kControlFields)) {
        probeBundle();
        syncControls();
        emit selectionInputsChanged();
    }
    if (fields.testFlag(StudioField::language))
        syncTexts();
}

// Whether the bundle is still there is asked again whenever anything the inspector shows changes,
// so a bundle removed behind the program's back loses its option at the next change.
void LeftoverReviewView::probeBundle()
{
    const std::optional<InstalledAppRecord>& target = m_viewModel.state().uninstallerTargetApp;
    // With no target, an empty path is probed.
    m_probe->probe(target ? target->path : QString());
}

void LeftoverReviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The bundle may have been removed while the inspector was hidden, so showing it asks again.
    probeBundle();
}

void LeftoverReviewView::syncTarget()
{
    const std::optional<InstalledAppRecord>& target = m_viewModel.state().uninstallerTargetApp;
    // The content is chosen before the target's page comes into sight: that page may still hold the
    // empty state, which would say for a moment that nothing was found while the new scan runs.
    syncContentPage();
    m_pages->setCurrentWidget(target ? m_targetPage : m_welcome);
    // Without a target only the welcome page shows, and the header keeps whatever it last held.
    if (!target)
        return;
    m_icon->setAppPath(target->path);
    truneSetTextIfChanged(*m_name, target->name);
    // With an empty bundle ID the path is shown instead. An app with no bundle ID shows, for
    // example, its full path.
    const QString identifier = target->bundleID.isEmpty() ? target->path : target->bundleID;
    if (m_identifier->text() != identifier)
        m_identifier->setText(identifier);
}

void LeftoverReviewView::syncRows()
{
    const StudioState& state = m_viewModel.state();
    // The rows are replaced as a whole from the sorted items. The second argument groups them
    // under category headers only when the sort order is category.
    m_model->replaceRows(
        LeftoverListModel::rowsFor(StudioDerived::sortedLeftoverItems(state, m_viewModel.environment().locale),
            state.leftoverSortOrder == LeftoverSortOrder::category, state.language));
}

void LeftoverReviewView::syncContentPage()
{
    const StudioState& state = m_viewModel.state();
    // Scanning wins over empty, so a list that is cleared for a new scan shows the spinner and not
    // the no-leftovers text.
    QWidget* page = state.isScanningLeftovers ? m_scanning : state.leftoverItems.empty() ? m_empty : m_list;
    m_content->setCurrentWidget(page);
}

// Leftovers found, or still being looked for, are worked on in their list; without any, the bundle's
// option is what is left to choose, and without that the text saying nothing was found.
void LeftoverReviewView::nameRestPoint()
{
    const StudioState& state = m_viewModel.state();
    // The no-leftovers text is the fallback rest point, used when there are no items, no scan and
    // no bundle option.
    QWidget* restPoint = m_emptyText;
    if (state.isScanningLeftovers || !state.leftoverItems.empty())
        restPoint = m_list;
    else if (m_probe->isOffered())
        restPoint = m_bundleCheckbox;
    TruneFocusKeeper::nameRestPoint(*this, restPoint);
}

void LeftoverReviewView::syncControls()
{
    const StudioState& state = m_viewModel.state();
    syncContentPage();
    // On the welcome page only the content page is kept current; the target's controls are hidden
    // anyway.
    if (!state.uninstallerTargetApp)
        return;
    const std::optional<UninstallSelection> current = selection();
    // The total follows the selection, that is, the ticked leftovers plus the bundle when it is
    // included and offered.
    truneSetTextIfChanged(*m_total, TruneByteFormatter::format(current->totalBytes));

    const bool offered = m_probe->isOffered();
    // The bundle option shows only while the probe offers it. nameRestPoint runs right after,
    // because the checkbox may just have become visible or hidden.
    m_bundleCheckbox->setVisible(offered);
    nameRestPoint();
    const QString size = TruneByteFormatter::format(state.uninstallerTargetApp->sizeBytes);
    // The label embeds the app's size, so it is built here with the target rather than in
    // syncTexts.
    const QString bundleText = m_viewModel.t(u"Also move .app bundle to Trash ("_s + size + u")"_s,
        u".app paketini de Çöp Sepetine taşı ("_s + size + u")"_s);
    if (m_bundleCheckbox->text() != bundleText)
        m_bundleCheckbox->setText(bundleText);
    if (m_bundleCheckbox->isChecked() != state.includeAppBundleInTrash) {
        // The blocker keeps signals from firing while the box is set to mirror the state.
        const QSignalBlocker blocker(m_bundleCheckbox);
        m_bundleCheckbox->setChecked(state.includeAppBundleInTrash);
    }

    const bool hasItems = !state.leftoverItems.empty();
    m_sortMenu->setVisible(hasItems);
    QStringList titles;
    for (const LeftoverSortOrder order : allCases<LeftoverSortOrder>())
        titles.append(UninstallerTexts::leftoverSortTitle(order, state.language));
    const auto orders = allCases<LeftoverSortOrder>();
    // The current order's position in allCases. For example, if it is the third case, currentOrder
    // is 2, and that entry is marked in the menu.
    const int currentOrder = static_cast<int>(std::ranges::find(orders, state.leftoverSortOrder) - orders.begin());
    // Entries are reset on every controls sync so their titles follow the language. The last
    // argument is the title for the menu's current order.
    m_sortMenu->setEntries(
        titles, currentOrder, UninstallerTexts::leftoverSortTitle(state.leftoverSortOrder, state.language));
    m_selectAll->setEnabled(hasItems);
    m_clear->setEnabled(hasItems);
    // The move button mirrors canConfirm, the same test its click handler repeats.
    m_moveButton->setEnabled(canConfirm());
}

void LeftoverReviewView::syncTexts()
{
    // t returns the English or the Turkish string, as the view model's language picks.
    const auto t = [this](const QString& en, const QString& tr) { return m_viewModel.t(en, tr); };
    truneSetTextIfChanged(
        *m_welcomeTitle, t(u"Complete Safe App Uninstaller"_s, u"Tam ve Güvenli Uygulama Kaldırıcı"_s));
    truneSetTextIfChanged(*m_welcomeHint,
        t(u"Select an application on the left or drag a .app bundle to inspect its Application Support, Caches, "
          "Preferences, Containers, Logs, and LaunchAgents."_s,
            u"Application Support, Caches, Preferences, Containers, Logs ve LaunchAgents artıklarını incelemek için "
            "soldan bir uygulama seçin veya .app bırakın."_s));
    // Runs after the new hint text is set, so the fit works on the current text.
    fitWrappedLabel(*m_welcomeHint, welcomeHintWidth);
    truneSetTextIfChanged(*m_totalCaption, t(u"Reclaimable to Trash"_s, u"Çöp Sepetine Taşınacak"_s));
    truneSetTextIfChanged(
        *m_scanningText, t(u"Scanning Library leftovers..."_s, u"Library artık dosyaları taranıyor..."_s));
    truneSetTextIfChanged(
        *m_emptyText, t(u"No Library leftover files found."_s, u"Library içinde artık dosya bulunamadı."_s));
    const StudioPlatformTexts::Text footer = StudioPlatformTexts::restoreFromTrashFooter();
    truneSetTextIfChanged(*m_footerText, t(footer.english, footer.turkish));
    const QString sortTip = t(u"Sort leftover files"_s, u"Artık dosyaları sırala"_s);
    truneSetToolTip(*m_sortMenu, sortTip);
    truneSetAccessibleName(*m_sortMenu, sortTip);
    m_selectAll->setText(t(u"Select All"_s, u"Tümünü Seç"_s));
    m_clear->setText(t(u"Clear"_s, u"Temizle"_s));
    m_moveButton->setText(t(u"Move Selected to Trash"_s, u"Seçilenleri Çöp Sepetine Taşı"_s));
    // The delegate keeps its own language for accessible action names and tooltips. The viewport
    // update repaints rows already drawn.
    m_delegate->setLanguage(m_viewModel.state().language);
    truneSetAccessibleName(*m_list, t(u"Leftover Files"_s, u"Artık Dosyalar"_s));
    m_list->viewport()->update();
}

void LeftoverReviewView::actOnRow(LeftoverRowDelegate::RowButton button, int row)
{
    // The row comes from the delegate's buttonClicked or from eventFilter, both of which act only
    // on item rows. Ticking goes by the item's id; revealing goes by its path.
    const QModelIndex index = m_model->index(row);
    switch (button) {
    case LeftoverRowDelegate::RowButton::checkbox:
        m_viewModel.toggleLeftoverSelection(index.data(LeftoverListModel::IdRole).toString());
        break;
    case LeftoverRowDelegate::RowButton::reveal:
        m_viewModel.revealInFinder(index.data(LeftoverListModel::PathRole).toString());
        break;
    }
}

bool LeftoverReviewView::eventFilter(QObject* watched, QEvent* event)
{
    // Space, Return and Enter are swallowed while the row keys are not armed, so they neither act
    // nor reach the list. When armed, on a current item row (not a header), Space ticks or unticks
    // and Return or Enter reveals; the key is consumed either way. Any other key, or any key on a
    // header row, goes on to the default handling.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const QModelIndex current = m_list->currentIndex();
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool rowKey = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (rowKey && !m_rowKeys->isArmed())
            return true;
        if (current.isValid() && !current.data(LeftoverListModel::IsHeaderRole).toBool()) {
            if (key == Qt::Key_Space) {
                actOnRow(LeftoverRowDelegate::RowButton::checkbox, current.row());
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                actOnRow(LeftoverRowDelegate::RowButton::reveal, current.row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
