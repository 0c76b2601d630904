/*
 * Builds the tray popup's content and keeps it in step with the view model. The constructor lays
 * out a header, a Trash alert band, a column of outdated-app rows (or a one-line note in their
 * place) and a footer, then fills each part once. After that, the view model's changed signal
 * reaches sync, which reads the changed-field flags and refreshes only the parts those fields
 * feed. Every sync method reads the view model's state and sets texts through
 * truneSetTextIfChanged, so a value that has not changed is not set again. Clicks call back into
 * the view model and, for actions that go on in the studio, into the open-studio callback.
 */
#include "app/menubar/MenuBarUpdatePopoverView.h"

#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/parts/AppBundleScanTexts.h"
#include "app/views/parts/AppIconThumbnail.h"
#include "app/views/parts/StudioHairline.h"
#include "app/views/parts/StudioPageParts.h"
#include "kit/foundation/TruneAppVersion.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/ui/TruneBrandMark.h"
#include "kit/ui/TruneElidedLabel.h"
#include "kit/ui/TruneFeedbackButton.h"
#include "kit/ui/TruneFocusKeeper.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneGroundBackground.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSpinner.h"
#include "kit/ui/TruneSymbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <ranges>

using namespace Qt::StringLiterals;

namespace {

// Inner margin of the ground on each side; fitFooter and syncAllCurrentLine subtract it twice from
// popoverWidth, which leaves 340 - 28 = 312 px for content.
constexpr int outerPadding = 14;
constexpr int sectionSpacing = 12;
constexpr int rowIconSize = 22;
constexpr int footerSpacing = 8;
// Fractional point size for the footer titles; the Open Studio button uses 0.5 more than this.
constexpr qreal footerFontPx = 11.5;

// Installs a horizontal layout with no margins on owner; the header, alert, app and all-current
// rows are built on it.
QHBoxLayout* rowLayout(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The first Trash alert: the whole row is one button on a warm, rounded band.
class TrashAlertButton final : public QAbstractButton {
public:
    // The band takes the focus only by Tab, has a fixed height and stretches to the full width.
    TrashAlertButton()
    {
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Both hints come from the layout that buildTrashAlert installs; before that layout exists,
    // they are invalid sizes.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // Paints only the band and the focus ring, because the icon and texts are child widgets drawn
    // on top. While the band is pressed, it is drawn at 78% opacity.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.78);
        const QRectF bounds = QRectF(rect());
        painter.fillPath(TruneGlassShapes::roundedRect(bounds, 8), truneColor(TruneGlassTokens::warning().rgb(), 0.16));
        if (TruneGlassShapes::showsFocusRing(*this))
            TruneGlassShapes::paintFocusRing(painter, bounds, 8, TruneGlassTokens::textPrimary());
    }
};

} // namespace

// The build methods store the widgets that the sync methods later change, so every build call must
// come before the four sync calls at the end.
MenuBarUpdatePopoverView::MenuBarUpdatePopoverView(
    UpdateStudioViewModel& viewModel, std::function<void()> onOpenStudio, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_onOpenStudio(std::move(onOpenStudio))
    , m_accent(accent)
    , m_focusKeeper(new TruneFocusKeeper(*this))
{
    setObjectName(u"menuBarPopover"_s);
    setFixedWidth(popoverWidth);
    auto* rootLayout = new QVBoxLayout(this);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    // Each visible part sits on this ground; the popover itself holds only the ground, with no
    // margins.
    auto* ground = new TruneGroundBackground(TruneProductPalette::deepEmerald);
    rootLayout->addWidget(ground);

    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
    column->setSpacing(sectionSpacing);
    column->addWidget(buildHeader());
    column->addWidget(new StudioHairline(TruneGlassTokens::borderSubtle(), 1));
    column->addWidget(buildTrashAlert());

    m_appRows = new QWidget;
    m_appRows->setObjectName(u"popoverAppRows"_s);
    m_appRowsLayout = new QVBoxLayout(m_appRows);
    m_appRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_appRowsLayout->setSpacing(6);
    column->addWidget(m_appRows);

    // This line is shown in place of the app rows when no outdated app is listed, and syncAppRows
    // switches between the two.
    m_allCurrentLine = new QWidget;
    m_allCurrentLine->setObjectName(u"popoverAllCurrent"_s);
    QHBoxLayout* allCurrent = rowLayout(m_allCurrentLine, 8);
    allCurrent->setContentsMargins(0, 6, 0, 6);
    m_allCurrentSymbol = new StudioSymbolGlyph(u"checkmark.seal.fill"_s, TruneGlassTokens::success(), 13);
    m_allCurrentSymbol->setObjectName(u"popoverAllCurrentSymbol"_s);
    allCurrent->addWidget(m_allCurrentSymbol, 0, Qt::AlignTop);
    m_allCurrentLabel
        = truneSheetLabel(QString(), truneFont(12), TruneGlassTokens::textSecondary(), u"popoverAllCurrentLabel"_s);
    // Wrapping is needed because the no-apps text can run over several lines; syncAllCurrentLine
    // sets a minimum height to match.
    m_allCurrentLabel->setWordWrap(true);
    allCurrent->addWidget(m_allCurrentLabel, 1);
    column->addWidget(m_allCurrentLine);

    column->addWidget(new StudioHairline(TruneGlassTokens::borderSubtle(), 1));
    column->addWidget(buildFooter());
    // Where the focus rests when the rows it was on are gone.
    TruneFocusKeeper::nameRestPoint(*this, m_checkButton);

    // From here on, sync refreshes only the parts whose fields changed. The calls below fill every
    // part once at the start.
    connect(&viewModel, &UpdateStudioViewModel::changed, this, &MenuBarUpdatePopoverView::sync);
    syncHeader();
    syncTrashAlert();
    syncAppRows();
    syncFooter();
}

QWidget* MenuBarUpdatePopoverView::buildHeader()
{
    auto* header = new QWidget;
    QHBoxLayout* layout = rowLayout(header, 6);
    layout->addWidget(new TruneBrandMark(18, TruneBrandMarkStyle::currentApp()));
    layout->addWidget(truneSheetLabel(
        u"TruneUpdate"_s, truneFont(14, QFont::Bold), TruneGlassTokens::textPrimary(), u"popoverTitle"_s));
    layout->addStretch(1);
    // The feedback target takes the language at build time; syncHeader passes later language
    // changes on through setLanguage.
    m_feedbackButton = new TruneFeedbackButton(
        TruneFeedbackTarget{
            .appName = u"TruneUpdate"_s,
            .version = TruneAppVersion::current(TruneBundle::main(), u"1.0.0"_s, u"100"_s),
            .kind = TruneFeedbackKind::feature,
            .language = m_viewModel.state().language,
        },
        TruneFeedbackButtonStyle::compactIcon);
    // When the browser cannot open, the failure text in the current language is passed to the view
    // model's showToast.
    connect(m_feedbackButton, &TruneFeedbackButton::browserFailed, this, [this] {
        m_viewModel.showToast(TruneFeedbackService::browserFailureText(m_viewModel.state().language), true);
    });
    layout->addWidget(m_feedbackButton);
    m_spinner = new TruneSpinner(TruneSpinnerSize::small);
    m_spinner->setObjectName(u"popoverSpinner"_s);
    StudioPageParts::syncColor(m_spinner, TruneGlassTokens::textSecondary());
    layout->addWidget(m_spinner);
    // syncHeader sets the text and colour: the warning colour for a pending count, the success
    // colour for up to date.
    m_statusLabel = truneSheetLabel(
        QString(), truneFont(11, QFont::DemiBold), TruneGlassTokens::success(), u"popoverStatusLabel"_s);
    layout->addWidget(m_statusLabel);
    return header;
}

QWidget* MenuBarUpdatePopoverView::buildTrashAlert()
{
    // The whole band is one button, and its contents are plain labels laid out inside it.
    auto* button = new TrashAlertButton;
    button->setObjectName(u"popoverTrashAlert"_s);
    QHBoxLayout* layout = rowLayout(button, 8);
    layout->setContentsMargins(8, 8, 8, 8);
    QLabel* icon = truneSymbolIcon(u"trash.slash.fill"_s, 14, TruneGlassTokens::warning());
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_trashAlertTitle = truneSheetLabel(
        QString(), truneFont(12, QFont::DemiBold), TruneGlassTokens::textPrimary(), u"popoverTrashAlertTitle"_s);
    m_trashAlertDetail
        = truneSheetLabel(QString(), truneFont(10.5), TruneGlassTokens::textSecondary(), u"popoverTrashAlertDetail"_s);
    texts->addWidget(m_trashAlertTitle);
    texts->addWidget(m_trashAlertDetail);
    layout->addLayout(texts, 1);
    // The icon and labels let mouse events pass through, so a press anywhere on the band reaches
    // the button.
    for (QWidget* child : {static_cast<QWidget*>(icon), static_cast<QWidget*>(m_trashAlertTitle),
             static_cast<QWidget*>(m_trashAlertDetail)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An ignored horizontal policy makes the title take only the width the row gives it, not the
    // width of its text, so a long app name cannot widen the fixed-width popover.
    m_trashAlertTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The alert is read at click time, not at build time, because the list may have changed since
    // then. With no alert left, the click does nothing. The first alert is copied before it is
    // handed to the view model.
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel.state().trashAlerts.empty())
            return;
        const TrashLeftoverAlert alert = m_viewModel.state().trashAlerts.front();
        m_viewModel.openTrashAlertInUninstaller(alert);
        m_onOpenStudio();
    });
    m_trashAlertButton = button;
    return button;
}

// The footer is a column of two rows. The first holds Check, Stop, Upgrade All, a stretch and Open
// Studio. The second starts with a stretch and holds nothing until fitFooter moves Open Studio
// there, aligned to the right.
QWidget* MenuBarUpdatePopoverView::buildFooter()
{
    auto* footer = new QWidget;
    auto* rows = new QVBoxLayout(footer);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(footerSpacing);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(footerSpacing);
    rows->addLayout(layout);
    m_footerFirstRow = layout;
    m_footerSecondRow = new QHBoxLayout;
    m_footerSecondRow->addStretch(1);
    rows->addLayout(m_footerSecondRow);
    // Makes a glass button with no title, gives it its symbol and the footer font, and appends it
    // to the first row; syncFooter and fitFooter set the titles later.
    const auto glassButton = [&](const QString& objectName, const QString& symbol) {
        auto* button = new TruneGlassButton(QString());
        button->setObjectName(objectName);
        button->setSymbol(symbol);
        button->setFont(truneFont(footerFontPx, QFont::Medium));
        layout->addWidget(button);
        return button;
    };
    m_checkButton = glassButton(u"popoverCheckButton"_s, u"arrow.clockwise"_s);
    m_stopButton = glassButton(u"popoverStopButton"_s, u"stop.fill"_s);
    m_upgradeAllButton = glassButton(u"popoverUpgradeAllButton"_s, u"arrow.up.circle.fill"_s);
    layout->addStretch(1);
    m_openStudioButton = new TrunePrimaryButton(QString());
    m_openStudioButton->setObjectName(u"popoverOpenStudioButton"_s);
    m_openStudioButton->setFont(truneFont(footerFontPx + 0.5, QFont::DemiBold));
    layout->addWidget(m_openStudioButton);

    connect(m_checkButton, &QAbstractButton::clicked, this, [this] { m_viewModel.refreshAllAndCheckUpdates(); });
    connect(m_stopButton, &QAbstractButton::clicked, this, [this] { m_viewModel.cancelBrewCommand(); });
    // Upgrading all also brings the studio forward through the callback.
    connect(m_upgradeAllButton, &QAbstractButton::clicked, this, [this] {
        m_viewModel.upgradeAllBrew();
        m_onOpenStudio();
    });
    connect(m_openStudioButton, &QAbstractButton::clicked, this, [this] { m_onOpenStudio(); });
    return footer;
}

// Creates a row's widgets with an empty icon path and no texts, and showInRow fills them. The row
// is not put into the layout here; syncAppRows places it.
void MenuBarUpdatePopoverView::buildAppRow(AppRow& row)
{
    row.widget = new QWidget;
    row.widget->setObjectName(u"popoverAppRow"_s);
    QHBoxLayout* layout = rowLayout(row.widget, 8);
    row.icon = new AppIconThumbnail(QString(), rowIconSize);
    layout->addWidget(row.icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    row.name = new TruneElidedLabel;
    row.name->setObjectName(u"popoverAppName"_s);
    row.name->setFont(truneFont(12, QFont::DemiBold));
    StudioPageParts::syncColor(row.name, TruneGlassTokens::textPrimary());
    texts->addWidget(row.name);
    row.version = truneSheetLabel(
        QString(), truneFont(10.5, QFont::Normal, TruneFontDesign::monospaced), m_accent, u"popoverAppVersion"_s);
    texts->addWidget(row.version);
    layout->addLayout(texts, 1);
    row.button = new TruneGlassButton(QString());
    row.button->setObjectName(u"popoverAppButton"_s);
    // The click captures the app's id, not the row, because m_rows is replaced on every list
    // change. The row is looked up again, so the current record is passed; if the app has left the
    // list, the click does nothing.
    connect(row.button, &QAbstractButton::clicked, this, [this, appID = row.app.id()] {
        if (const AppRow* shown = rowOf(appID))
            m_viewModel.updateApp(shown->app);
    });
    layout->addWidget(row.button);
}

// Sets only what differs, so a row that shows what it showed tells a screen reader nothing.
void MenuBarUpdatePopoverView::showInRow(const AppRow& row) const
{
    row.icon->setAppPath(row.app.path);
    row.name->setText(row.app.name);
    // The version line reads current → latest; when no latest version is known, the right side is
    // empty.
    truneSetTextIfChanged(
        *row.version, row.app.displayVersion() + u" → "_s + row.app.latestVersion.value_or(QString()));
    truneSetTextIfChanged(*row.button,
        row.viaHomebrew ? m_viewModel.t(u"Update"_s, u"Güncelle"_s) : m_viewModel.t(u"Download"_s, u"İndir"_s));
    // Read out of its row, the button says which app it is for.
    truneSetAccessibleName(*row.button,
        row.viaHomebrew ? m_viewModel.t(u"Update %1"_s, u"%1 uygulamasını güncelle"_s).arg(row.app.name)
                        : m_viewModel.t(u"Download %1"_s, u"%1 uygulamasını indir"_s).arg(row.app.name));
    row.button->setProperty("viaHomebrew", row.viaHomebrew);
}

// A linear search over at most five rows. It returns a pointer into m_rows, which stays valid only
// until the next syncAppRows replaces the vector.
const MenuBarUpdatePopoverView::AppRow* MenuBarUpdatePopoverView::rowOf(const QString& appID) const
{
    const auto found = std::ranges::find_if(m_rows, [&](const AppRow& row) { return row.app.id() == appID; });
    return found == m_rows.end() ? nullptr : &*found;
}

// lists groups the fields that can change which apps are outdated or how they are labelled. A
// change in any of them rebuilds the rows, and the rebuild already refreshes the all-current line
// and the row buttons. Only when none of them changed are those two refreshed on their own, for
// the flags that feed just them.
void MenuBarUpdatePopoverView::sync(StudioFields fields)
{
    const StudioFields lists = StudioField::installedApps | StudioField::config | StudioField::homebrewItems
        | StudioField::brewExecutablePath | StudioField::language;
    if (fields.testAnyFlags(lists | StudioField::isCheckingUpdates | StudioField::isBrewCommandRunning))
        syncHeader();
    if (fields.testAnyFlags(StudioField::trashAlerts | StudioField::language))
        syncTrashAlert();
    if (fields.testAnyFlags(lists)) {
        syncAppRows();
    } else {
        if (fields.testFlag(StudioField::isScanningApps))
            syncAllCurrentLine();
        if (fields.testAnyFlags(StudioField::isBrewCommandRunning | StudioField::openingUpdateApps))
            syncRowButtons();
    }
    if (fields.testAnyFlags(lists | StudioField::isCheckingUpdates | StudioField::isBrewCommandRunning))
        syncFooter();
}

// While a check or a Homebrew command runs, the spinner takes the status label's place. For
// example, pending 3 shows "3 pending" in the warning colour and pending 0 shows "Up to date" in
// the success colour. With no value, the label is hidden and keeps its old text.
void MenuBarUpdatePopoverView::syncHeader()
{
    const StudioState& state = m_viewModel.state();
    m_feedbackButton->setLanguage(state.language);
    const bool busy = state.isCheckingUpdates || state.isBrewCommandRunning;
    m_spinner->setVisible(busy);
    // With no app found the body says where the scan looked; the header then claims nothing.
    const std::optional<int> pending = StudioDerived::popoverPendingClaim(state);
    m_statusLabel->setVisible(!busy && pending.has_value());
    if (!pending)
        return;
    const QString count = QString::number(*pending);
    truneSetTextIfChanged(*m_statusLabel,
        *pending > 0 ? m_viewModel.t(count + u" pending"_s, count + u" bekliyor"_s)
                     : m_viewModel.t(u"Up to date"_s, u"Güncel"_s));
    StudioPageParts::syncColor(m_statusLabel, *pending > 0 ? TruneGlassTokens::warning() : TruneGlassTokens::success());
}

void MenuBarUpdatePopoverView::syncTrashAlert()
{
    const std::vector<TrashLeftoverAlert>& alerts = m_viewModel.state().trashAlerts;
    m_trashAlertButton->setVisible(!alerts.empty());
    if (alerts.empty())
        return;
    const TrashLeftoverAlert& alert = alerts.front();
    const QString title
        = m_viewModel.t(u"Leftovers for "_s + alert.appName(), alert.appName() + u" artıkları bulundu"_s);
    truneSetTextIfChanged(*m_trashAlertTitle, title);
    truneSetTextIfChanged(*m_trashAlertDetail,
        QString::number(alert.leftovers().size()) + u" items · "_s
            + TruneByteFormatter::format(alert.totalSizeBytes()));
    truneSetAccessibleName(*m_trashAlertButton, title);
}

// Apps that stay among the first pending ones keep their rows, updated in place; rows are made
// and removed only for apps that come or go.
void MenuBarUpdatePopoverView::syncAppRows()
{
    // Every rebuild starts from the full outdated list and keeps its first maximumAppRows (five)
    // entries.
    const StudioState& state = m_viewModel.state();
    const std::vector<InstalledAppRecord> outdated = StudioDerived::outdatedApps(state);
    // Taken before m_rows changes, because it is an index into the rows as they were shown.
    const std::optional<int> focusedPlace = placeOfFocusedRow();
    std::vector<AppRow> rows;
    for (const InstalledAppRecord& app : outdated | std::views::take(maximumAppRows)) {
        // A kept row is moved out with std::exchange, which leaves a placeholder without a widget
        // in m_rows. The widget check skips such placeholders, so an app listed twice gets a fresh
        // row for its second entry.
        const auto kept
            = std::ranges::find_if(m_rows, [&](const AppRow& row) { return row.widget && row.app.id() == app.id(); });
        rows.push_back(kept != m_rows.end() ? std::exchange(*kept, AppRow{app}) : AppRow{app});
        // The record and the Homebrew flag are refreshed even for a kept row, so the row shows the
        // latest state.
        rows.back().app = app;
        rows.back().viaHomebrew = StudioDerived::canUpgradeAppViaHomebrew(state, app);
    }
    // Only the rows that were not moved out still own widgets here. They are taken out of the
    // layout and held in unique_ptrs, which delete them when the method returns, after the focus
    // has been handed on.
    std::vector<std::unique_ptr<QWidget>> gone;
    for (const AppRow& row : m_rows) {
        if (!row.widget)
            continue;
        m_appRowsLayout->removeWidget(row.widget);
        gone.emplace_back(row.widget);
    }
    // A removed row shifts the rows below it, so the tab order is rebuilt whenever one goes.
    bool placesChanged = !gone.empty();
    for (int place = 0; place < static_cast<int>(rows.size()); ++place) {
        AppRow& row = rows[static_cast<size_t>(place)];
        if (!row.widget)
            buildAppRow(row);
        // A new row has index -1 and is inserted at its place; a kept row whose position changed
        // is taken out and put back at its new place.
        if (m_appRowsLayout->indexOf(row.widget) != place) {
            m_appRowsLayout->removeWidget(row.widget);
            m_appRowsLayout->insertWidget(place, row.widget);
            placesChanged = true;
        }
        showInRow(row);
    }
    m_rows = std::move(rows);
    if (placesChanged)
        orderTabStops();
    // Exactly one of the two is visible: the row column or the all-current line.
    m_appRows->setVisible(!m_rows.empty());
    m_allCurrentLine->setVisible(m_rows.empty());
    syncAllCurrentLine();
    syncRowButtons();
    // Checked while the gone widgets still exist. If one of them holds the focus, that row was
    // among the rows searched before, so focusedPlace has a value.
    const bool focusGoes = std::ranges::any_of(
        gone, [this](const std::unique_ptr<QWidget>& row) { return row->isAncestorOf(focusWidget()); });
    if (focusGoes)
        focusHeirOfPlace(*focusedPlace);
}

// Where among the rows shown the button with the focus is.
std::optional<int> MenuBarUpdatePopoverView::placeOfFocusedRow() const
{
    // Empty when no shown row contains the focus widget; otherwise an index into m_rows.
    const QWidget* focused = focusWidget();
    const auto row
        = std::ranges::find_if(m_rows, [&](const AppRow& shown) { return shown.widget->isAncestorOf(focused); });
    return row == m_rows.end() ? std::nullopt : std::optional(static_cast<int>(row - m_rows.begin()));
}

// The focus on the button of a row that went moves to the same button of the row now at its
// place, else of the row above it, else to Check: never to nothing, where a screen reader falls
// silent and Tab starts over at the top. A disabled heir cannot take the focus: the keeper then
// leads it to the popover's rest point.
void MenuBarUpdatePopoverView::focusHeirOfPlace(int place)
{
    // Example: the focus was on the fourth row (place 3) and two rows remain, so min(3, 1) picks
    // the second row's button.
    QWidget* heir = m_rows.empty()
        ? static_cast<QWidget*>(m_checkButton)
        : m_rows[static_cast<size_t>(std::min(place, static_cast<int>(m_rows.size()) - 1))].button;
    if (heir->isEnabled())
        heir->setFocus(Qt::OtherFocusReason);
}

// With no app scanned yet, or none found at all, there is nothing to call up to date: the line
// says what the scan is doing or where it looked, without the seal.
void MenuBarUpdatePopoverView::syncAllCurrentLine()
{
    const StudioState& state = m_viewModel.state();
    // Example: with installedApps empty while a scan runs, the scanning text is shown. With it
    // empty and no scan running, the none-found title is shown, with the searched directories on
    // the next line. With 12 apps, the text reads "All 12 scanned apps are up to date."
    const bool noApps = state.installedApps.empty();
    m_allCurrentSymbol->setSymbol(noApps ? u"folder"_s : u"checkmark.seal.fill"_s,
        noApps ? TruneGlassTokens::textSecondary() : TruneGlassTokens::success());
    QString text;
    if (noApps && state.isScanningApps) {
        text = AppBundleScanTexts::scanning(state.language);
    } else if (noApps) {
        text = AppBundleScanTexts::noneFoundTitle(state.language) + u'\n'
            + AppBundleScanTexts::noneFoundDetail(m_viewModel.environment().searchDirectories, state.language);
    } else {
        const QString count = QString::number(state.installedApps.size());
        text = m_viewModel.t(u"All "_s + count + u" scanned apps are up to date."_s,
            u"Taranan "_s + count + u" uygulamanın tümü güncel."_s);
    }
    truneSetTextIfChanged(*m_allCurrentLabel, text);
    // The popover takes the height its rows ask for at their least, which for wrapped text is one
    // line: the label asks for the lines it needs beside the symbol.
    const int labelWidth = popoverWidth - 2 * outerPadding - m_allCurrentSymbol->sizeHint().width()
        - m_allCurrentLine->layout()->spacing();
    m_allCurrentLabel->setMinimumHeight(m_allCurrentLabel->heightForWidth(labelWidth));
}

// A row's button waits for a running Homebrew command it would need, and shows a timer while the
// page it opens is being opened.
void MenuBarUpdatePopoverView::syncRowButtons()
{
    const StudioState& state = m_viewModel.state();
    for (const AppRow& row : m_rows) {
        // A Homebrew row is disabled while any Homebrew command runs. Any row is disabled while
        // its page opens, and during that time it shows a timer symbol in place of no symbol.
        const bool opening = state.openingUpdateApps.contains(row.app.id());
        row.button->setEnabled(!(row.viaHomebrew && state.isBrewCommandRunning) && !opening);
        row.button->setSymbol(opening ? u"timer"_s : QString());
    }
}

// Rows made after the footer would otherwise come after it: Tab goes from the top down, as shown.
// Check and a row's button keep the focus while their work runs.
bool MenuBarUpdatePopoverView::focusNextPrevChild(bool next)
{
    // While the keeper holds the focus, Tab is consumed and the focus stays where it is.
    return m_focusKeeper->keepsFocus() || QWidget::focusNextPrevChild(next);
}

void MenuBarUpdatePopoverView::orderTabStops()
{
    // Tab order runs: feedback, Trash alert, each row's button from the top down, then the footer
    // buttons from left to right. Each step links one stop to the next.
    std::vector<QWidget*> stops{m_feedbackButton, m_trashAlertButton};
    for (const AppRow& row : m_rows)
        stops.push_back(row.button);
    stops.insert(stops.end(), {m_checkButton, m_stopButton, m_upgradeAllButton, m_openStudioButton});
    for (size_t index = 1; index < stops.size(); ++index)
        QWidget::setTabOrder(stops[index - 1], stops[index]);
}

void MenuBarUpdatePopoverView::syncFooter()
{
    const StudioState& state = m_viewModel.state();
    const QString upgradable = QString::number(StudioDerived::outdatedBrewCount(state));
    // Check is disabled while either busy state lasts. Stop appears only while a Homebrew command
    // runs. Upgrade All appears only when no command runs and at least one Homebrew item is
    // outdated.
    m_checkButton->setEnabled(!state.isCheckingUpdates && !state.isBrewCommandRunning);
    truneSetTextIfChanged(*m_stopButton, m_viewModel.t(u"Stop"_s, u"Durdur"_s));
    m_stopButton->setVisible(state.isBrewCommandRunning);
    const QString upgradeTitle = m_viewModel.t(u"Upgrade All"_s, u"Tümünü Yükselt"_s);
    // Example: four upgradable items give "Upgrade All (4)", used as the title, the tooltip and
    // the accessible name.
    const QString upgradeCount = u" ("_s + upgradable + u")"_s;
    truneSetTextIfChanged(*m_upgradeAllButton, upgradeTitle + upgradeCount);
    m_upgradeAllButton->setToolTip(upgradeTitle + upgradeCount);
    truneSetAccessibleName(*m_upgradeAllButton, upgradeTitle + upgradeCount);
    m_upgradeAllButton->setVisible(!state.isBrewCommandRunning && StudioDerived::outdatedBrewCount(state) >= 1);
    truneSetTextIfChanged(*m_openStudioButton, m_viewModel.t(u"Open Studio"_s, u"Stüdyoyu Aç"_s));
    // Setting the minimum width to the size hint keeps the layout from clipping the title.
    m_openStudioButton->setMinimumWidth(m_openStudioButton->sizeHint().width());
    // Runs last, after every footer text and visibility is settled, because it measures them.
    fitFooter();
}

// Long words (and wide fonts) may not leave room for every title in 340 px: Check first shows its
// symbol alone, named by its tooltip; when the row is still too narrow, "Open Studio" goes to a
// row of its own, so every title is shown whole. Widths are measured before a title is set, so
// Check's title changes only when its room does.
void MenuBarUpdatePopoverView::fitFooter()
{
    // Check's title always goes into its tooltip and accessible name, so Check is still named when
    // it shows only its symbol.
    const QString title = m_viewModel.t(u"Check"_s, u"Denetle"_s);
    m_checkButton->setToolTip(title);
    truneSetAccessibleName(*m_checkButton, title);
    // Stop and Upgrade All are never visible together, so at most one middle button counts.
    // isVisibleTo works whether or not the popup itself is shown.
    const QWidget* middle = m_stopButton->isVisibleTo(this) ? static_cast<QWidget*>(m_stopButton)
        : m_upgradeAllButton->isVisibleTo(this)             ? static_cast<QWidget*>(m_upgradeAllButton)
                                                            : nullptr;
    const int middleWidth = middle ? footerSpacing + middle->sizeHint().width() : 0;
    const int openStudio = footerSpacing + m_openStudioButton->sizeHint().width();
    // Example: with 312 px free, a titled Check of 80, a middle of 8 + 120 and Open Studio at 8 +
    // 100 need 316 and do not fit. A 30 px symbol-only Check needs 266 and fits, so the footer
    // keeps one row.
    const auto fits = [&](bool titled, int trailing) {
        const int check
            = TruneGlassButtonLook::sizeHint(*m_checkButton, m_checkButton->symbol(), titled ? title : QString())
                  .width();
        return check + middleWidth + trailing <= popoverWidth - 2 * outerPadding;
    };
    const bool oneRow = fits(true, openStudio) || fits(false, openStudio);
    // On a row without "Open Studio", Check keeps its title when there is room for it.
    const bool titled = fits(true, oneRow ? openStudio : 0);
    truneSetTextIfChanged(*m_checkButton, titled ? title : QString());
    for (QWidget* button : {static_cast<QWidget*>(m_checkButton), static_cast<QWidget*>(m_stopButton),
             static_cast<QWidget*>(m_upgradeAllButton)})
        button->setMinimumWidth(button->sizeHint().width());
    // Adding Open Studio to the chosen row takes it out of the row it was in; the index check
    // skips the add when it is already there.
    QHBoxLayout* row = oneRow ? m_footerFirstRow : m_footerSecondRow;
    if (row->indexOf(m_openStudioButton) < 0)
        row->addWidget(m_openStudioButton);
}
