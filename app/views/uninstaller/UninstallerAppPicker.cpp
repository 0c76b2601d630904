/*
 * Lists the installed apps for the uninstaller to choose from and keeps the list in step with
 * UpdateStudioViewModel. The constructor stacks a search row, a header with the app count and sort
 * menu, and a two-page stack whose page 0 is the list and page 1 the no-apps note. Each changed
 * signal names the fields that moved, and sync refreshes rows and texts to match. Input flows back
 * the other way: edits set the query, a menu entry sets the sort order, and clicks, keys or the
 * screen reader's action reach inspectRow.
 */
#include "app/views/uninstaller/UninstallerAppPicker.h"

#include "app/models/UninstallerAppListModel.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/parts/AccessibleRows.h"
#include "app/views/parts/AppBundleScanTexts.h"
#include "app/views/parts/AppIconThumbnail.h"
#include "app/views/parts/SortMenuButton.h"
#include "app/views/parts/StudioGlassCard.h"
#include "app/views/parts/StudioHairline.h"
#include "app/views/parts/StudioListViewStyle.h"
#include "app/views/parts/StudioPageParts.h"
#include "app/views/uninstaller/UninstallerAppRowDelegate.h"
#include "app/views/uninstaller/UninstallerTexts.h"
#include "kit/ui/TruneFocusKeeper.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneRowKeyArming.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSymbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The fields that change which rows the list holds, their order, or which row is the target.
// Language is among them because the date locale handed to rowsFor is built from it.
const StudioFields kRowFields = StudioField::installedApps | StudioField::isScanningApps
    | StudioField::uninstallerSearchQuery | StudioField::uninstallerSortOrder | StudioField::uninstallerTargetApp
    | StudioField::language;

} // namespace

UninstallerAppPicker::UninstallerAppPicker(UpdateStudioViewModel& viewModel, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new UninstallerAppListModel(this))
{
    setObjectName(u"uninstallerAppPicker"_s);
    QVBoxLayout* column = installStudioGlassCard(*this, 0, 0);
    column->addWidget(buildSearchRow());
    column->addWidget(new StudioHairline(truneWithOpacity(TruneGlassTokens::borderSubtle(), 0.7), 1));
    column->addWidget(buildHeaderRow(accent));
    column->addWidget(new StudioHairline(TruneGlassTokens::borderSubtle(), 1));
    // The page order is relied on: syncRows shows index 0 (the list) or index 1 (the note).
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildList(accent));
    m_pages->addWidget(buildNoAppsNote());
    column->addWidget(m_pages, 1);

    connect(&m_viewModel, &UpdateStudioViewModel::changed, this, &UninstallerAppPicker::sync);
    // Rows come before texts, here and in sync, because syncTexts reads the app count from the
    // model. Run first, it would show the previous row count.
    syncRows();
    syncTexts();
}

QWidget* UninstallerAppPicker::buildSearchRow()
{
    auto* icon = new QLabel;
    icon->setPixmap(TruneSymbols::pixmap(u"magnifyingglass"_s, 13, TruneGlassTokens::textMuted(), devicePixelRatioF()));
    m_search = new QLineEdit;
    m_search->setObjectName(u"uninstallerSearchField"_s);
    m_search->setFrame(false);
    m_search->setFont(truneFont(13));
    m_search->setStyleSheet(u"QLineEdit { background: transparent; color: %1; border: none; }"_s.arg(
        truneCssColor(TruneGlassTokens::textPrimary())));
    // The style sheet sets only the text colour, so the placeholder's muted colour goes through
    // the palette.
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::PlaceholderText, TruneGlassTokens::textMuted());
    m_search->setPalette(searchPalette);
    // textEdited fires only for the user's edits, not for setText. syncTexts writing the query
    // back therefore does not feed it to the view model again.
    connect(m_search, &QLineEdit::textEdited, &m_viewModel, &UpdateStudioViewModel::setUninstallerSearchQuery);

    auto* row = new TruneRoundedPanel(0, TruneGlassTokens::surface1());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(icon);
    layout->addWidget(m_search, 1);
    return row;
}

// The number of apps found, and the sort menu at the trailing edge.
QWidget* UninstallerAppPicker::buildHeaderRow(const QColor& accent)
{
    m_count = truneSheetLabel({}, truneFont(10.5, QFont::Medium, TruneFontDesign::monospaced),
        TruneGlassTokens::textMuted(), u"uninstallerAppCount"_s);
    m_sortMenu = new SortMenuButton(
        SortMenuButton::Look{
            .symbolPx = 9.5,
            .font = truneFont(10.5, QFont::DemiBold),
            .horizontalPadding = 8,
            .verticalPadding = 3.5,
            .cornerRadius = 6,
            .fill = truneColor(0xFFFFFF, 0.06),
            .borderWidth = 0.5,
            .border = truneWithOpacity(TruneGlassTokens::borderSubtle(), 0.6),
        },
        accent);
    m_sortMenu->setObjectName(u"uninstallerSortMenu"_s);
    // The menu reports a position, which maps to a sort order through allCases. syncTexts builds
    // the titles from that same sequence, so position and order agree; at() throws for a position
    // outside it.
    connect(m_sortMenu, &SortMenuButton::entryChosen, this, [this](int index) {
        m_viewModel.setUninstallerSortOrder(allCases<UninstallerAppSortOrder>().at(static_cast<size_t>(index)));
    });

    auto* row = new TruneRoundedPanel(0, truneColor(0x000000, 0.14));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    layout->addWidget(m_count);
    layout->addStretch(1);
    layout->addSpacing(4);
    layout->addWidget(m_sortMenu);
    return row;
}

QListView* UninstallerAppPicker::buildList(const QColor& accent)
{
    m_list = new QListView;
    m_list->setObjectName(u"uninstallerAppList"_s);
    m_list->setModel(m_model);
    m_delegate = new UninstallerAppRowDelegate(accent, m_list);
    m_list->setItemDelegate(m_delegate);
    // The delegate's sizeHint ignores the index, so every row has one height and the view may
    // measure a single row for all.
    m_list->setUniformItemSizes(true);
    styleStudioListView(*m_list);
    m_list->setCursor(Qt::PointingHandCursor);
    makeRowsAccessible(*m_list);
    // A click and the screen reader's Select action both pick through inspectRow.
    connect(m_list, &QListView::clicked, this, &UninstallerAppPicker::inspectRow);
    connect(m_delegate, &UninstallerAppRowDelegate::rowPicked, this, &UninstallerAppPicker::inspectRow);
    m_list->installEventFilter(this);
    m_rowKeys = new TruneRowKeyArming(*m_list);
    TruneFocusKeeper::nameRestPoint(*this, m_list);
    // When an app icon finishes loading, the whole viewport repaints so that tiles drawn before
    // the icon arrived are redrawn.
    connect(
        &AppIconLoads::instance(), &AppIconLoads::loaded, m_list->viewport(), [this] { m_list->viewport()->update(); });
    return m_list;
}

// In place of the list when the scan found no app at all: where it looked.
QWidget* UninstallerAppPicker::buildNoAppsNote()
{
    auto* note = new QWidget;
    note->setObjectName(u"uninstallerNoAppsNote"_s);
    auto* stack = new QVBoxLayout(note);
    stack->setContentsMargins(14, 18, 14, 18);
    stack->setSpacing(8);
    stack->addWidget(new StudioSymbolGlyph(u"folder"_s, TruneGlassTokens::textSecondary(), 22), 0, Qt::AlignHCenter);
    m_noAppsTitle = truneSheetLabel(
        {}, truneFont(12, QFont::DemiBold), TruneGlassTokens::textPrimary(), u"uninstallerNoAppsTitle"_s);
    m_noAppsTitle->setAlignment(Qt::AlignHCenter);
    m_noAppsTitle->setWordWrap(true);
    stack->addWidget(m_noAppsTitle);
    m_noAppsDetail = truneSheetLabel(
        {}, truneFont(TruneTextStyle::subheadline), TruneGlassTokens::textSecondary(), u"uninstallerNoAppsDetail"_s);
    m_noAppsDetail->setAlignment(Qt::AlignHCenter);
    m_noAppsDetail->setWordWrap(true);
    stack->addWidget(m_noAppsDetail);
    stack->addStretch(1);
    return note;
}

void UninstallerAppPicker::sync(StudioFields fields)
{
    // Each refresh runs only when one of its own fields changed, and syncRows runs first so the
    // count sees the new rows.
    if (fields.testAnyFlags(kRowFields))
        syncRows();
    // isScanningApps and uninstallerTargetApp change no text, so they are left out here. The count
    // follows installedApps and the query because it is the model's row count.
    if (fields.testAnyFlags(StudioField::language | StudioField::uninstallerSortOrder | StudioField::installedApps
            | StudioField::uninstallerSearchQuery))
        syncTexts();
}

void UninstallerAppPicker::syncRows()
{
    const StudioState& state = m_viewModel.state();
    const std::optional<QString> targetID
        = state.uninstallerTargetApp ? std::optional(state.uninstallerTargetApp->id()) : std::nullopt;
    // The model's rows are replaced wholesale from the filtered apps, the sort order, the target's
    // id and a date locale built from the regional format and the language.
    m_model->replaceRows(UninstallerAppListModel::rowsFor(
        StudioDerived::filteredUninstallerApps(state, m_viewModel.environment().locale), state.uninstallerSortOrder,
        targetID, StudioDerived::dateLocale(m_viewModel.environment().regionalFormat, state.language)));
    // The note replaces the list only once the scan has finished with no apps at all. A search
    // that matches nothing keeps the list with a count of 0, since this tests installedApps, not
    // the filtered rows.
    const bool noneFound = state.installedApps.empty() && !state.isScanningApps;
    m_pages->setCurrentIndex(noneFound ? 1 : 0);
}

void UninstallerAppPicker::syncTexts()
{
    const StudioState& state = m_viewModel.state();
    const TruneLanguage language = state.language;
    // Setting the field only when the state's query differs avoids rewriting the text the user is
    // typing, which would move the cursor to the end.
    if (m_search->text() != state.uninstallerSearchQuery)
        m_search->setText(state.uninstallerSearchQuery);
    const QString placeholder = m_viewModel.t(u"Select an installed app..."_s, u"Kurulu uygulama seçin..."_s);
    if (m_search->placeholderText() != placeholder) {
        m_search->setPlaceholderText(placeholder);
        truneSetAccessibleName(*m_search, placeholder);
    }
    // Turkish keeps the noun singular after a number.
    const int rows = m_model->rowCount();
    // For example, 1 row reads "1 app" and 3 rows "3 apps" in English, while Turkish gives "1
    // uygulama" and "3 uygulama".
    const QString apps = QString::number(rows);
    const QString count = m_viewModel.t(apps + (rows == 1 ? u" app"_s : u" apps"_s), apps + u" uygulama"_s);
    if (m_count->text() != count)
        m_count->setText(count);
    truneSetTextIfChanged(*m_noAppsTitle, AppBundleScanTexts::noneFoundTitle(language));
    truneSetTextIfChanged(
        *m_noAppsDetail, AppBundleScanTexts::noneFoundDetail(m_viewModel.environment().searchDirectories, language));

    // Titles are built in allCases order, the same order the entryChosen handler maps positions
    // back through.
    QStringList titles;
    for (const UninstallerAppSortOrder order : allCases<UninstallerAppSortOrder>())
        titles.append(UninstallerTexts::sortTitle(order, language));
    const auto orders = allCases<UninstallerAppSortOrder>();
    // The chosen order's position in allCases becomes the menu's current entry, and the order's
    // short title goes along with it.
    const int current = static_cast<int>(std::ranges::find(orders, state.uninstallerSortOrder) - orders.begin());
    m_sortMenu->setEntries(titles, current, UninstallerTexts::sortShortTitle(state.uninstallerSortOrder, language));
    const QString tip = m_viewModel.t(u"Sort installed applications"_s, u"Kurulu uygulamaları sırala"_s);
    truneSetToolTip(*m_sortMenu, tip);
    truneSetAccessibleName(*m_sortMenu, tip);
    truneSetAccessibleName(*m_list, m_viewModel.t(u"Installed Apps"_s, u"Kurulu Uygulamalar"_s));
    m_delegate->setLanguage(language);
}

bool UninstallerAppPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::FocusIn)
        enterOnPickedRow(static_cast<QFocusEvent*>(event)->reason());
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys are always consumed, so the list's own handling of them never runs. A row is
        // inspected only when the row keys are armed and there is a current row.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (m_rowKeys->isArmed() && m_list->currentIndex().isValid())
                inspectRow(m_list->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UninstallerAppPicker::inspectRow(const QModelIndex& index)
{
    // The row carries only the app's id, so the record is found by a linear search of the
    // installed apps. An id no longer among them picks nothing.
    const QString id = index.data(UninstallerAppListModel::IdRole).toString();
    for (const InstalledAppRecord& app : m_viewModel.state().installedApps) {
        if (app.id() == id) {
            m_viewModel.inspectAppForUninstall(app, false);
            return;
        }
    }
}

// Coming in from the keyboard or given the focus by the program, the current row is the picked
// app's (the list would otherwise start at its first row, another app); a click chooses its own row,
// and a menu closed or the window activated again leaves the row the user was on.
void UninstallerAppPicker::enterOnPickedRow(Qt::FocusReason reason)
{
    if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    const std::optional<InstalledAppRecord>& target = m_viewModel.state().uninstallerTargetApp;
    // If there is no target, or its row is not in the model (rowOf gives a negative row), the
    // current row stays as it is. This happens, for example, when the search hides the target.
    const int row = target ? m_model->rowOf(target->id()) : -1;
    if (row >= 0)
        m_list->setCurrentIndex(m_model->index(row, 0));
}
