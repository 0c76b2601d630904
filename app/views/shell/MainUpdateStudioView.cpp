#include "app/views/shell/MainUpdateStudioView.h"

#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/parts/BrewConsoleDrawerView.h"
#include "app/views/parts/StudioHairline.h"
#include "app/views/parts/ToastClearance.h"
#include "app/views/shell/SegmentedStudioTab.h"
#include "app/views/shell/StudioHeaderBar.h"
#include "app/views/shell/StudioTabPages.h"
#include "app/views/shell/TrashLeftoverBanner.h"
#include "kit/foundation/TruneAppLogger.h"
#include "kit/foundation/TruneAppVersion.h"
#include "kit/ui/TruneAnimations.h"
#include "kit/ui/TruneAnnouncement.h"
#include "kit/ui/TruneFocusKeeper.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneGroundBackground.h"
#include "kit/ui/TruneToastBanner.h"
#include "kit/ui/TruneUnifiedTitlebarWindow.h"
#include "kit/ui/TruneVersionAndLogsView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Fades a layer while it moves; switched off at rest, where it would only cost painting time.
void applyFade(QGraphicsOpacityEffect* fade, qreal progress)
{
    if (!fade)
        return;
    fade->setOpacity(progress);
    fade->setEnabled(progress < 1);
}

int heightOf(const QWidget& widget)
{
    return std::max(widget.sizeHint().height(), widget.minimumHeight());
}

} // namespace

MainUpdateStudioView::MainUpdateStudioView(UpdateStudioViewModel& viewModel, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_accent(accent)
    , m_ground(new TruneGroundBackground(TruneProductPalette::deepEmerald, this))
    , m_column(new QWidget(this))
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_header(new StudioHeaderBar(viewModel, accent, m_column))
    , m_trashBanner(new TrashLeftoverBanner(viewModel, m_column))
    , m_drawerSlot(new QWidget(m_column))
    , m_drawerAnimation(new QVariantAnimation(this))
    , m_toastAnimation(new QVariantAnimation(this))
    , m_focusKeeper(new TruneFocusKeeper(*this))
{
    truneApplyGlassPalette(*this, TruneProductPalette::deepEmerald);
    new TruneUnifiedTitlebarWindow(
        *this, {.mode = TruneUnifiedTitlebarMode::unifiedHeader, .fullscreenLeading = 16, .trafficLightGap = 14});
    setObjectName(u"mainUpdateStudioView"_s);
    setMinimumSize(minimumWidth, minimumHeight);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->addWidget(m_header);
    auto* headerLine = new StudioHairline(truneWithOpacity(TruneGlassTokens::borderSubtle(), 0.65), 0.5, m_column);
    headerLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_columnLayout->addWidget(headerLine);
    m_columnLayout->addWidget(m_trashBanner);
    // The tab's screen goes here, at index 3.
    m_columnLayout->addWidget(m_drawerSlot);
    m_drawerSlot->setObjectName(u"consoleDrawerSlot"_s);
    m_drawerSlot->setFixedHeight(0);
    // The drawer lies in its slot at full height and follows the slot's width.
    m_drawerSlot->installEventFilter(this);

    connect(m_drawerAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_drawerProgress = value.toReal();
        layOutDrawer();
        layOutToast();
    });
    connect(m_drawerAnimation, &QVariantAnimation::finished, this, [this] {
        if (m_drawerProgress == 0 && m_drawer)
            delete m_drawer;
    });
    connect(m_toastAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_toastProgress = value.toReal();
        layOutToast();
    });
    connect(m_toastAnimation, &QVariantAnimation::finished, this, [this] {
        if (m_toastProgress == 0 && m_toast)
            retireToast();
    });
    connect(m_header, &StudioHeaderBar::tabClicked, this, &MainUpdateStudioView::keepFocusOnClickedTab);
    connect(&m_viewModel, &UpdateStudioViewModel::changed, this, &MainUpdateStudioView::sync);
    connect(&m_viewModel, &UpdateStudioViewModel::toastShown, this, &MainUpdateStudioView::announceToast);
    connect(m_trashBanner, &TrashLeftoverBanner::announced, this, [this] {
        m_bannerToldNews = true;
        announceOutcomeSoon();
    });

    showTab(m_viewModel.state().selectedTab);
    syncDrawer();
    syncToast();
    syncVersionSheet();
}

MainUpdateStudioView::~MainUpdateStudioView()
{
    // The sheet belongs to the window and would otherwise call back into the view model after this
    // view is gone; its close action is only for a sheet that the user closes.
    if (m_sheet) {
        m_sheet->disconnect();
        delete m_sheet;
    }
}

BrewConsoleDrawerView* MainUpdateStudioView::consoleDrawer() const
{
    return m_drawer;
}

TruneToastBanner* MainUpdateStudioView::toast() const
{
    return m_toast;
}

TruneVersionAndLogsView* MainUpdateStudioView::versionSheet() const
{
    return m_sheet;
}

void MainUpdateStudioView::sync(StudioFields fields)
{
    if (fields.testFlag(StudioField::selectedTab))
        showTab(m_viewModel.state().selectedTab);
    if (fields.testFlag(StudioField::showBrewConsole))
        syncDrawer();
    if (fields.testAnyFlags(StudioField::toastMessage | StudioField::toastIsError) && !m_toastDue)
        syncToast();
    if (fields.testFlag(StudioField::isVersionLogsSheetPresented))
        syncVersionSheet();
}

void MainUpdateStudioView::showTab(UpdateStudioTab tab)
{
    if (m_shownTab == tab)
        return;
    m_shownTab = tab;
    delete m_tabPage;
    m_tabPage = makeStudioTabPage(tab, m_viewModel, m_accent, m_column);
    m_columnLayout->insertWidget(3, m_tabPage, 1);
    m_tabPage->show();
    // The shown page's tab: Space or Return there asks for the page already shown.
    TruneFocusKeeper::nameRestPoint(*this, m_header->tab(tab));
    keepDrawerAfterPageInTabOrder();
    layOutToast();
}

// A tab clicked while the focus is in the page it replaces: the page goes away with the focus, which
// stays with the tab the user chose.
void MainUpdateStudioView::keepFocusOnClickedTab(UpdateStudioTab tab)
{
    const QWidget* focused = window()->focusWidget();
    if (m_tabPage && focused && m_tabPage->isAncestorOf(focused))
        m_header->tab(tab)->setFocus(Qt::MouseFocusReason);
}

// The drawer lies below the page, so Tab reaches the page first; a page made while the drawer is
// open would come last in Tab order, as Qt puts a new widget at the end of its window's. Qt orders
// only controls that take the focus, one at a time.
void MainUpdateStudioView::keepDrawerAfterPageInTabOrder()
{
    QWidget* window = this->window();
    QList<QWidget*> drawerControls;
    QWidget* lastOutside = nullptr;
    for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() == Qt::NoFocus || widget->window() != window)
            continue;
        if (m_drawerSlot->isAncestorOf(widget))
            drawerControls.append(widget);
        else
            lastOutside = widget;
    }
    for (QWidget* control : drawerControls) {
        QWidget::setTabOrder(lastOutside, control);
        lastOutside = control;
    }
}

void MainUpdateStudioView::syncDrawer()
{
    const bool shown = m_viewModel.state().showBrewConsole;
    if (shown && !m_drawer) {
        m_drawer = new BrewConsoleDrawerView(m_viewModel, m_drawerSlot);
        m_drawer->setObjectName(u"consoleDrawer"_s);
        m_drawerFade = new QGraphicsOpacityEffect(m_drawer);
        m_drawer->setGraphicsEffect(m_drawerFade);
        TruneFocusKeeper::nameOpener(*m_drawer, *m_header->consoleToggle());
        m_drawer->show();
    }
    if (!m_drawer)
        return;
    TruneAnimations::run(*m_drawerAnimation, TruneAnimations::layer(), shown ? 1.0 : 0.0);
    layOutDrawer();
}

void MainUpdateStudioView::layOutDrawer()
{
    if (!m_drawer) {
        m_drawerSlot->setFixedHeight(0);
        return;
    }
    const int full = heightOf(*m_drawer);
    m_drawer->setGeometry(0, 0, m_drawerSlot->width(), full);
    m_drawerSlot->setFixedHeight(static_cast<int>(std::round(full * m_drawerProgress)));
    applyFade(m_drawerFade, m_drawerProgress);
}

bool MainUpdateStudioView::syncToast(TruneToastBanner::Reading reading)
{
    const StudioState& state = m_viewModel.state();
    if (!state.toastMessage) {
        if (m_toast)
            TruneAnimations::run(*m_toastAnimation, TruneAnimations::layer(), 0.0);
        return false;
    }
    const bool replacing = m_toast != nullptr;
    if (replacing && m_toast->message() == *state.toastMessage && m_toast->isError() == state.toastIsError) {
        // The same message again while the toast slides out brings it back.
        if (m_toastAnimation->endValue().toReal() < 1)
            TruneAnimations::run(*m_toastAnimation, TruneAnimations::layer(), 1.0);
        return false;
    }
    // A new message takes the place of the one shown, without sliding again.
    delete m_toast;
    m_toast = new TruneToastBanner(*state.toastMessage, state.toastIsError, this, reading);
    m_toast->setObjectName(u"studioToast"_s);
    m_toastFade = new QGraphicsOpacityEffect(m_toast);
    m_toast->setGraphicsEffect(m_toastFade);
    m_toast->show();
    m_toast->raise();
    if (!replacing)
        m_toastProgress = 0;
    TruneAnimations::run(*m_toastAnimation, TruneAnimations::layer(), 1.0);
    layOutToast();
    return true;
}

// Every toast is read out when it is shown, also one that repeats the message on screen, once the
// screen has taken in the changes of its turn: a screen reader hears the outcome after them, not
// before a burst of them that may push it out of its queue.
void MainUpdateStudioView::announceToast()
{
    m_toastDue = true;
    announceOutcomeSoon();
}

void MainUpdateStudioView::announceOutcomeSoon()
{
    if (std::exchange(m_outcomeDue, true))
        return;
    QMetaObject::invokeMethod(this, &MainUpdateStudioView::announceOutcome, Qt::QueuedConnection);
}

// The view model shows a toast before it tells the views of the turn's changes, so this comes after
// the views have followed them. News the Trash banner has read out in the same turn (an app
// trashed outside the program) is not read out a second time from its toast.
void MainUpdateStudioView::announceOutcome()
{
    m_outcomeDue = false;
    const bool bannerToldNews = std::exchange(m_bannerToldNews, false);
    if (!std::exchange(m_toastDue, false))
        return;
    const bool madeNew
        = syncToast(bannerToldNews ? TruneToastBanner::Reading::quiet : TruneToastBanner::Reading::announced);
    if (m_toast && !bannerToldNews)
        TruneAnnouncement::announce(*m_toast, !madeNew);
}

// A toast that slid out stays, hidden, until the next one slides out: a screen reader that comes to
// the news late, as on a busy machine, still reads its text, which a deleted toast no longer has.
void MainUpdateStudioView::retireToast()
{
    delete m_retiredToast;
    m_retiredToast = m_toast.data();
    m_toast = nullptr;
    m_retiredToast->hide();
}

double MainUpdateStudioView::toastInset() const
{
    return toastBottomInset + (toastBottomInsetOverDrawer - toastBottomInset) * m_drawerProgress;
}

void MainUpdateStudioView::layOutToast()
{
    if (!m_toast)
        return;
    const QSize hint = m_toast->sizeHint();
    const int width = std::min(hint.width(), std::max(0, this->width() - 40));
    m_toast->resize(width, m_toast->heightForWidth(width));
    const QRectF capsule = m_toast->capsuleRect();
    const int left = (this->width() - width) / 2;
    const double restingTop = std::min(height() - toastInset() - capsule.bottom(),
        toastFloorOverControls(QRect(left, 0, width, height())) - m_toast->height());
    // Hidden below the bottom edge at 0, resting at 1.
    const double top = restingTop + (1 - m_toastProgress) * (height() - restingTop);
    m_toast->move(left, static_cast<int>(std::round(top)));
    applyFade(m_toastFade, m_toastProgress);
}

// The lowest edge the toast may reach over the controls the shown screen keeps in sight (the
// uninstaller's move button lies where the toast rests), of those across the toast's `span`; the
// toast's shadow counts, as it would take their clicks.
double MainUpdateStudioView::toastFloorOverControls(const QRect& span) const
{
    double lowest = height();
    if (!m_tabPage)
        return lowest;
    for (const QWidget* control : controlsKeptClearOfToast(*m_tabPage)) {
        const QRect area(control->mapTo(this, QPoint(0, 0)), control->size());
        if (area.left() <= span.right() && area.right() >= span.left())
            lowest = std::min(lowest, double(area.top() - toastClearance));
    }
    return lowest;
}

void MainUpdateStudioView::syncVersionSheet()
{
    const StudioState& state = m_viewModel.state();
    if (!state.isVersionLogsSheetPresented) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    if (m_sheet)
        return;
    TruneAppLogger* logger = m_viewModel.environment().logger;
    QPointer<UpdateStudioViewModel> viewModel(&m_viewModel);
    m_sheet = new TruneVersionAndLogsView(
        {.appName = u"TruneUpdate"_s,
            .version = TruneAppVersion::current(TruneBundle::main(), u"1.0.0"_s, u"100"_s),
            .logger = logger ? logger : &TruneAppLogger::shared(u"TruneUpdate"_s),
            .palette = TruneProductPalette::deepEmerald,
            .language = state.language,
            .fallbackReleases = {},
            .onClose =
                [viewModel] {
                    if (viewModel)
                        viewModel->setVersionLogsSheetPresented(false);
                }},
        window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setFixedSize(versionSheetSize);
    m_sheet->open();
}

bool MainUpdateStudioView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_drawerSlot && event->type() == QEvent::Resize && m_drawer)
        m_drawer->resize(m_drawerSlot->width(), heightOf(*m_drawer));
    return QWidget::eventFilter(watched, event);
}

// A control that goes out of use while its work runs keeps the focus, or gets it back.
bool MainUpdateStudioView::focusNextPrevChild(bool next)
{
    return m_focusKeeper->keepsFocus() || QWidget::focusNextPrevChild(next);
}

void MainUpdateStudioView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_ground->setGeometry(rect());
    m_column->setGeometry(rect());
    layOutDrawer();
    layOutToast();
}
