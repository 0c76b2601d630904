/*
 * Builds the studio header as one row inside a unified header bar: the identity group on the left,
 * the tab tray between two equal stretches, and the actions group on the right. The constructor
 * first builds every widget, then subscribes to the view model's changed signal and runs all three
 * sync passes once, so the widgets match the state before the first paint. Each pass reads the
 * view model's state and pushes titles, badge counts, accessible names and active, busy or enabled
 * flags into the widgets it owns. sync sends a set of changed fields only to the passes that read
 * them. Tab clicks go out through tabClicked and then to the view model, and the running dot is
 * repositioned by an event filter each time the console toggle resizes.
 */
#include "app/views/shell/StudioHeaderBar.h"

#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/shell/SegmentedStudioTab.h"
#include "kit/foundation/TruneAppVersion.h"
#include "kit/ui/TruneBrandMark.h"
#include "kit/ui/TruneFeedbackButton.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneUnifiedTitlebar.h"
#include "kit/ui/TruneVersionBadge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The dot's diameter in pixels. Its widget is sized to the ceiling of this value, 6 px, and the
// circle is drawn from the widget's origin.
constexpr double runningDotSize = 5.5;
// How far the dot is pushed right and up past the corner of the symbol.
constexpr double runningDotOffset = 3;

TruneAppVersion currentVersion()
{
    return TruneAppVersion::current(TruneBundle::main(), u"1.0.0"_s, u"100"_s);
}

// A button without a look of its own, around a widget that shows what it is.
class PlainButton final : public QAbstractButton {
public:
    // The content fills the button edge to edge and ignores the mouse, so presses land on the
    // button itself and emit clicked. Focus comes only from the Tab key, so a mouse click leaves
    // no focus ring.
    PlainButton(QWidget* content, QWidget* parent)
        : QAbstractButton(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Paints only a focus ring, and only when showsFocusRing allows it. The content widget draws
    // everything else.
    void paintEvent(QPaintEvent*) override
    {
        if (!TruneGlassShapes::showsFocusRing(*this))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        TruneGlassShapes::paintFocusRing(painter, QRectF(rect()), 6, TruneGlassTokens::textPrimary());
    }
};

// The segments' shared ground: a dark rounded tray with a faint edge.
class StudioTabTray final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The quarter-pixel inset keeps the 0.5 px stroke, which is centred on the path, inside
        // the widget rect so it is not clipped.
        const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        const QPainterPath shape = TruneGlassShapes::roundedRect(bounds, 10);
        painter.fillPath(shape, truneColor(0x000000, 0.22));
        QColor edge = TruneGlassTokens::borderSubtle();
        // The edge keeps the token's hue at 55 % of its alpha.
        edge.setAlphaF(edge.alphaF() * 0.55f);
        painter.strokePath(shape, QPen(edge, 0.5));
    }
};

// A filled accent circle. It is a child of the console toggle and ignores the mouse, so clicks on
// it reach the toggle underneath.
class RunningDot final : public QWidget {
public:
    RunningDot(const QColor& colour, QWidget* parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(0, 0, runningDotSize, runningDotSize));
    }

private:
    QColor m_colour;
};

// One tab's enum value, symbol name, and English and Turkish titles, which are passed to the view
// model's t to pick one.
struct TabDescription {
    UpdateStudioTab tab;
    QString icon;
    QString en;
    QString tr;
};

// The array's order is the order of the segments from left to right and the order syncTabs walks.
// Each tab appears once, which gives m_tabs exactly one entry per tab.
const std::array<TabDescription, 5>& tabDescriptions()
{
    static const std::array<TabDescription, 5> tabs{{
        {UpdateStudioTab::updates, u"square.grid.2x2"_s, u"Apps"_s, u"Uygulamalar"_s},
        {UpdateStudioTab::homebrew, u"shippingbox"_s, u"Homebrew"_s, u"Homebrew"_s},
        {UpdateStudioTab::uninstaller, u"trash.slash"_s, u"Uninstaller"_s, u"Kaldırıcı"_s},
        {UpdateStudioTab::suiteHub, u"sparkles.rectangle.stack"_s, u"Quorvane Hub"_s, u"Quorvane Hub"_s},
        {UpdateStudioTab::settings, u"gearshape"_s, u"Settings"_s, u"Ayarlar"_s},
    }};
    return tabs;
}

// The tab's title and, when its badge shows, what the badge counts: "Apps, 3 updates".
QString tabName(const UpdateStudioViewModel& model, const TabDescription& description, int badgeCount)
{
    // Example: the updates tab with a count of 3 gives "Apps, 3 updates", and the uninstaller tab
    // with 1 gives "Uninstaller, 1 app left files behind". Turkish has one form for any count.
    // Below 1 only the title is returned, matching a badge that shows from 1 up.
    const QString title = model.t(description.en, description.tr);
    if (badgeCount < 1)
        return title;
    const bool one = badgeCount == 1;
    const QString counted = description.tab == UpdateStudioTab::uninstaller
        ? model.t(one ? u"%1 app left files behind"_s : u"%1 apps left files behind"_s, u"%1 uygulama artık bıraktı"_s)
        : model.t(one ? u"%1 update"_s : u"%1 updates"_s, u"%1 güncelleme"_s);
    return title + u", "_s + counted.arg(badgeCount);
}

// The suite hub and settings tabs never carry a count. The return after the switch covers any
// value that matches none of the cases.
int badgeCount(UpdateStudioTab tab, const StudioState& state)
{
    switch (tab) {
    case UpdateStudioTab::updates:
        return StudioDerived::outdatedAppsCount(state);
    case UpdateStudioTab::homebrew:
        return StudioDerived::outdatedBrewCount(state);
    case UpdateStudioTab::uninstaller:
        return static_cast<int>(state.trashAlerts.size());
    case UpdateStudioTab::suiteHub:
    case UpdateStudioTab::settings:
        return 0;
    }
    return 0;
}

} // namespace

StudioHeaderBar::StudioHeaderBar(UpdateStudioViewModel& viewModel, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_accent(accent)
{
    setObjectName(u"studioHeader"_s);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TruneUnifiedHeaderBar({.minHeight = 52, .trailingPadding = 18, .verticalPadding = 8}, this);
    outer->addWidget(bar);

    QHBoxLayout* row = bar->row();
    row->setSpacing(12);
    row->addWidget(buildIdentityGroup());
    // Two equal stretches split the leftover width evenly, so the tray sits midway between the
    // identity group and the actions group.
    row->addStretch(1);
    row->addWidget(buildTabBar());
    row->addStretch(1);
    row->addWidget(buildActionsGroup());

    // The initial sync passes right after the connection set the widgets from the state at
    // construction. From then on, updates arrive only through sync.
    connect(&m_viewModel, &UpdateStudioViewModel::changed, this, &StudioHeaderBar::sync);
    syncTexts();
    syncTabs();
    syncActions();
}

QWidget* StudioHeaderBar::buildIdentityGroup()
{
    auto* group = new QWidget(this);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(new TruneBrandMark(20, TruneBrandMarkStyle::currentApp(), group));

    auto* name = new QLabel(u"TruneUpdate"_s, group);
    name->setObjectName(u"productName"_s);
    name->setFont(truneFont(14.5, QFont::DemiBold));
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, TruneGlassTokens::textPrimary());
    name->setPalette(palette);
    layout->addWidget(name);

    const TruneAppVersion version = currentVersion();
    // Wrapping the badge in a PlainButton makes it focusable and clickable. A click asks the view
    // model to present the version-and-logs sheet.
    m_versionBadge = new PlainButton(new TruneVersionBadge(version, false), group);
    m_versionBadge->setObjectName(u"versionBadge"_s);
    connect(
        m_versionBadge, &QAbstractButton::clicked, this, [this] { m_viewModel.setVersionLogsSheetPresented(true); });
    layout->addWidget(m_versionBadge);

    // The button starts in the language of the moment, and syncTexts keeps it current. If opening
    // the browser fails, a toast carries the failure text in the language of that moment.
    m_feedback = new TruneFeedbackButton({.appName = u"TruneUpdate"_s,
                                             .version = version,
                                             .kind = TruneFeedbackKind::feature,
                                             .language = m_viewModel.state().language,
                                             .baseURL = std::nullopt},
        TruneFeedbackButtonStyle::compactIcon, group);
    m_feedback->setObjectName(u"feedbackButton"_s);
    connect(m_feedback, &TruneFeedbackButton::browserFailed, this, [this] {
        m_viewModel.showToast(TruneFeedbackService::browserFailureText(m_viewModel.state().language), true);
    });
    layout->addWidget(m_feedback);
    return group;
}

QWidget* StudioHeaderBar::buildTabBar()
{
    auto* tray = new StudioTabTray(this);
    tray->setObjectName(u"studioTabBar"_s);
    auto* layout = new QHBoxLayout(tray);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    for (const TabDescription& description : tabDescriptions()) {
        // The segment starts with its English title, which syncTabs replaces with the localised
        // one once the constructor finishes building.
        auto* segment = new SegmentedStudioTab(description.icon, description.en, m_accent, tray);
        segment->setObjectName(u"tab-"_s + rawValue(description.tab));
        const UpdateStudioTab tab = description.tab;
        // tabClicked is emitted before setSelectedTab, so listeners see the click while the
        // previous tab is still selected.
        connect(segment, &QAbstractButton::clicked, this, [this, tab] {
            emit tabClicked(tab);
            m_viewModel.setSelectedTab(tab);
        });
        // syncTabs and tab() look segments up with at(), which throws for a tab that has no entry
        // here.
        m_tabs.emplace(tab, segment);
        layout->addWidget(segment);
    }
    return tray;
}

QWidget* StudioHeaderBar::buildActionsGroup()
{
    auto* group = new QWidget(this);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_consoleToggle = new TruneGlassButton(QString(), false, group);
    m_consoleToggle->setObjectName(u"consoleToggle"_s);
    m_consoleToggle->setSymbol(u"terminal"_s);
    m_consoleToggle->setFont(truneFont(12, QFont::Medium));
    // The filter lets eventFilter move the running dot whenever the toggle is resized.
    m_consoleToggle->installEventFilter(this);
    connect(m_consoleToggle, &QAbstractButton::clicked, this,
        [this] { m_viewModel.setShowBrewConsole(!m_viewModel.state().showBrewConsole); });
    // As a child of the toggle, the dot is positioned in the toggle's coordinates and moves with
    // it. It stays hidden until syncActions sees a running command.
    m_runningDot = new RunningDot(m_accent, m_consoleToggle);
    m_runningDot->setObjectName(u"consoleRunningDot"_s);
    m_runningDot->resize(static_cast<int>(std::ceil(runningDotSize)), static_cast<int>(std::ceil(runningDotSize)));
    m_runningDot->hide();
    layout->addWidget(m_consoleToggle);

    m_checkButton = new TrunePrimaryButton(QString(), group);
    m_checkButton->setObjectName(u"checkUpdatesButton"_s);
    m_checkButton->setSymbol(u"arrow.clockwise"_s);
    connect(m_checkButton, &QAbstractButton::clicked, this, [this] { m_viewModel.refreshAllAndCheckUpdates(); });
    layout->addWidget(m_checkButton);
    return group;
}

bool StudioHeaderBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the console toggle are handled. Every event still goes on to the base filter
    // and is never swallowed.
    if (watched == m_consoleToggle && event->type() == QEvent::Resize)
        placeRunningDot();
    return QWidget::eventFilter(watched, event);
}

// The dot sits on the symbol's top-trailing corner, 3 px further right and up.
void StudioHeaderBar::placeRunningDot()
{
    // The symbol is taken as a square as wide as the font's rounded ascent, centred in the toggle.
    // Example: for a 32×28 toggle with an ascent of 11.6, the symbol is 12, its top-right corner
    // is (22, 8), and the dot moves to (19.5, 5), rounded to (20, 5).
    const QFontMetricsF metrics(m_consoleToggle->font());
    const qreal symbol = std::round(metrics.ascent());
    const QRectF bounds(m_consoleToggle->rect());
    const QPointF topRight(bounds.center().x() + symbol / 2, bounds.center().y() - symbol / 2);
    m_runningDot->move(
        QPointF(topRight.x() - runningDotSize + runningDotOffset, topRight.y() - runningDotOffset).toPoint());
}

void StudioHeaderBar::sync(StudioFields fields)
{
    // Language appears in all three tests because every pass writes localised text.
    if (fields.testFlag(StudioField::language))
        syncTexts();
    // The tabs are refreshed when the selection or any of the listed fields that feed badge counts
    // change.
    if (fields.testAnyFlags(StudioField::selectedTab | StudioField::installedApps | StudioField::config
            | StudioField::homebrewItems | StudioField::trashAlerts | StudioField::language))
        syncTabs();
    if (fields.testAnyFlags(StudioField::showBrewConsole | StudioField::isBrewCommandRunning
            | StudioField::isCheckingUpdates | StudioField::language))
        syncActions();
}

void StudioHeaderBar::syncTexts()
{
    // The same text serves as the tooltip and as the accessible name.
    const QString versionTip = m_viewModel.t(u"Version & Runtime Logs"_s, u"Sürüm & Uygulama Logları"_s);
    truneSetToolTip(*m_versionBadge, versionTip);
    truneSetAccessibleName(*m_versionBadge, versionTip);

    // The shortcut is shown in the platform's native notation inside the localised tooltip.
    const QString shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L).toString(QKeySequence::NativeText);
    const QString consoleTip
        = m_viewModel.t(u"Toggle Homebrew Console (%1)"_s, u"Homebrew Konsolunu Aç/Kapat (%1)"_s).arg(shortcut);
    truneSetToolTip(*m_consoleToggle, consoleTip);
    truneSetAccessibleName(*m_consoleToggle, consoleTip);

    m_feedback->setLanguage(m_viewModel.state().language);
}

void StudioHeaderBar::syncTabs()
{
    const StudioState& state = m_viewModel.state();
    for (const TabDescription& description : tabDescriptions()) {
        // at() throws if a described tab has no segment, but buildTabBar made one for each tab.
        SegmentedStudioTab* segment = m_tabs.at(description.tab);
        segment->setTitle(m_viewModel.t(description.en, description.tr));
        const int count = badgeCount(description.tab, state);
        segment->setBadgeCount(count);
        const QString name = tabName(m_viewModel, description, count);
        // The name is compared first so an unchanged name is not set again on every sync.
        if (segment->accessibleName() != name)
            segment->setAccessibleName(name);
        // Each segment is compared with the single selected tab, so at most one segment is active.
        segment->setActive(state.selectedTab == description.tab);
    }
}

void StudioHeaderBar::syncActions()
{
    const StudioState& state = m_viewModel.state();
    // The toggle looks active while the console is open or while a command runs, even with the
    // console closed.
    m_consoleToggle->setActive(state.showBrewConsole || state.isBrewCommandRunning);
    m_runningDot->setVisible(state.isBrewCommandRunning);

    const QString checking = m_viewModel.t(u"Checking..."_s, u"Denetleniyor..."_s);
    const QString idle = m_viewModel.t(u"Check Updates"_s, u"Denetle"_s);
    const QString title = state.isCheckingUpdates ? checking : idle;
    if (m_checkButton->text() != title)
        m_checkButton->setText(title);
    m_checkButton->setBusy(state.isCheckingUpdates);
    // The button keeps the width of its longer title, so the tabs beside it stay where they are
    // when a check starts or ends.
    const QFontMetricsF metrics(m_checkButton->font());
    const qreal longer = std::max(metrics.horizontalAdvance(checking), metrics.horizontalAdvance(idle));
    // sizeHint includes the current title, so adding the longer title's width and subtracting the
    // current one gives the width with the longer title. Example: with a hint of 120 and both
    // titles 90 wide, the minimum stays at 120. During a check, with a hint of 100 and a 70-wide
    // title, it becomes 100 + 90 − 70 = 120.
    m_checkButton->setMinimumWidth(
        static_cast<int>(std::ceil(m_checkButton->sizeHint().width() + longer - metrics.horizontalAdvance(title))));
    // A new check cannot start while one is running or while a command runs.
    m_checkButton->setEnabled(!state.isCheckingUpdates && !state.isBrewCommandRunning);
}
