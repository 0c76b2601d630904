#include "app/TruneUpdateApp.h"

#include "app/ProcessMemory.h"
#include "app/ProgramEnd.h"
#include "app/UpdateStudioCommands.h"
#include "app/desktop/AppDesktopIdentity.h"
#include "app/menubar/MenuBarExtra.h"
#include "app/viewmodel/MainThreadPost.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/shell/MainUpdateStudioView.h"
#include "kit/desktop/TruneAppActivationDelegate.h"
#include "kit/desktop/TruneAppPresence.h"
#include "kit/feedback/TruneFeedbackService.h"
#include "kit/foundation/TruneAppLogger.h"
#include "kit/foundation/TruneAppVersion.h"
#include "kit/localization/TruneText.h"
#include "kit/platform/TruneBundle.h"
#include "kit/ui/TruneAppMenuController.h"
#include "kit/ui/TruneApplicationStyle.h"
#include "kit/ui/TruneBackingStoreWarmup.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneImagePlugins.h"
#include "kit/ui/TruneLayoutSettler.h"
#include "kit/ui/TruneProductPalette.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QColor studioAccent()
{
    return accentColor(TruneProductPalette::deepEmerald);
}

// The allocator's policy is the process's: it is set before the view model starts its work.
std::unique_ptr<UpdateStudioViewModel> makeViewModel(
    UpdateStudioEnvironment environment, UpdateStudioViewModel::FirstWork firstWork)
{
    ProcessMemory::tuneAllocator();
    return std::make_unique<UpdateStudioViewModel>(std::move(environment), firstWork);
}

} // namespace

int TruneUpdateApp::main(int argc, char* argv[], ProgramEnd::Options end)
{
    // Counted from the quit's request: the windows' teardown takes from the same time as the work
    // still running. Made first, so that it outlives everything that may start the count.
    ProgramEnd programEnd(std::move(end));
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"TruneUpdate"_s);
    truneApplyStudioApplicationStyle();
    const std::future<void> imagePlugins = TruneImagePlugins::loadInBackground();
    const std::future<void> fonts = truneLoadFontsInBackground();
    const std::future<void> logRedaction = TruneAppLogger::prepareRedactionInBackground();

    // The window is built while the session connects, and shown only once this copy is known to
    // be the running one: a later launch, which fronts that copy and exits, shows nothing.
    TruneAppPresence presence;
    presence.prepare();

    int exitCode = 0;
    {
        std::future<std::vector<QImage>> icon = AppDesktopIdentity::startApplying();
        TruneUpdateApp app(UpdateStudioEnvironment::real(), Start::whenClaimed);
        if (presence.claim() == TruneAppPresence::Role::secondary)
            return 0;
        // The quit may still wait for a settings or history write to land: a launch meanwhile
        // finds nothing of this copy and starts as the running one.
        QObject::connect(&application, &QCoreApplication::aboutToQuit, &app, [&app, &presence, &programEnd] {
            app.withdraw();
            presence.release();
            programEnd.begin();
        });
        QObject::connect(&presence, &TruneAppPresence::activationRequested, &app.appDelegate(),
            &TruneAppActivationDelegate::handleReopenRequest);
        AppDesktopIdentity::finishApplying(std::move(icon));
        app.openStudio();
        app.start();
        if (presence.isNameHeldByAnother())
            app.tellNameHeldByAnother();
        app.appDelegate().applicationDidFinishLaunching();
        exitCode = QApplication::exec();
    } // the view model, gone here, has asked its work to stop
    return programEnd.end(exitCode);
}

void TruneUpdateApp::tellNameHeldByAnother()
{
    const TruneLanguage language = TruneLanguage::current();
    const QString name = TruneSingleInstance::instanceName();
    auto* dialog = new QMessageBox(QMessageBox::Warning, u"TruneUpdate"_s,
        truneText(u"Another program holds the name %1 in this session and does not answer. TruneUpdate starts "
                  u"anyway, but launching it again will not bring this window forward."_s,
            u"Bu oturumda %1 adını başka bir program tutuyor ve yanıt vermiyor. TruneUpdate yine de açılıyor, "
            u"ancak yeniden başlatmak bu pencereyi öne getirmeyecek."_s,
            language)
            .arg(name),
        QMessageBox::Ok, m_studioWindow.get());
    dialog->setObjectName(u"nameHeldByAnotherDialog"_s);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TruneUpdateApp::withdraw()
{
    m_menuBarExtra.reset();
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    m_viewModel->releaseGlobalHotkey();
    m_viewModel->holdStoreReadsUntilExit();
    // No event loop runs any more to hand the hidden windows over to the display server.
    QGuiApplication::sync();
}

TruneUpdateApp::TruneUpdateApp(UpdateStudioEnvironment environment, QObject* parent)
    : TruneUpdateApp(std::move(environment), Start::atOnce, parent)
{
}

TruneUpdateApp::TruneUpdateApp(UpdateStudioEnvironment environment, Start start, QObject* parent)
    : QObject(parent)
    , m_viewModel(makeViewModel(std::move(environment),
          start == Start::atOnce ? UpdateStudioViewModel::FirstWork::atOnce
                                 : UpdateStudioViewModel::FirstWork::whenStarted))
    , m_appDelegate(new TruneAppActivationDelegate(this))
{
    buildStudioWindow();
    buildMenuBar();
    truneWarmBackingStore(*m_studioWindow);
    if (start == Start::atOnce)
        this->start();
}

void TruneUpdateApp::start()
{
    if (std::exchange(m_started, true))
        return;
    // Brew takes longest to answer, so it is asked at once. The scan, the feed check and the sizes
    // would take the cores from the window's first frame, and looking for the tray takes round
    // trips to the display server that would hold it back: they begin once that frame is out.
    m_viewModel->startHomebrewQueryAhead();
    if (m_studioWindowPainted) {
        startAfterFirstFrame();
        return;
    }
    QTimer::singleShot(firstFrameWaitBound, this, &TruneUpdateApp::startAfterFirstFrame);
}

void TruneUpdateApp::startAfterFirstFrame()
{
    if (std::exchange(m_startedAfterFirstFrame, true))
        return;
    m_viewModel->startFirstWork();
    setUpMenuBarExtra();
}

void TruneUpdateApp::setUpMenuBarExtra()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        buildMenuBarExtra();
    // The tray keeps the program reachable once the window is closed; without one, closing the
    // window is the way to quit.
    QGuiApplication::setQuitOnLastWindowClosed(!m_menuBarExtra);
}

TruneUpdateApp::~TruneUpdateApp()
{
    // Views first, then the view model they read.
    m_menuBarExtra.reset();
    m_studioWindow.reset();
    m_viewModel.reset();
}

void TruneUpdateApp::buildStudioWindow()
{
    m_studioWindow = std::make_unique<QMainWindow>();
    m_studioWindow->setObjectName(u"studioWindow"_s);
    m_studioWindow->setWindowTitle(u"TruneUpdate — by Quorvane"_s);
    m_studioView = new MainUpdateStudioView(*m_viewModel, studioAccent());
    m_studioWindow->setCentralWidget(m_studioView);
    m_studioWindow->resize(studioDefaultSize);
    m_studioWindow->installEventFilter(this);
    // A change of state, such as the end of a check, shows whole in the next frame instead of a
    // turn later and over several frames.
    new TruneLayoutSettler(*m_studioWindow, [model = m_viewModel.get()] { model->announcePendingChanges(); });
}

void TruneUpdateApp::buildMenuBar()
{
    UpdateStudioViewModel* model = m_viewModel.get();
    m_menuController = new TruneAppMenuController(
        {.appName = u"TruneUpdate"_s,
            .language = [model] { return model->state().language; },
            .sendFeedback =
                [model] {
                    const TruneFeedbackTarget target{.appName = u"TruneUpdate"_s,
                        .version = TruneAppVersion::current(TruneBundle::main(), u"1.0.0"_s, u"100"_s),
                        .kind = TruneFeedbackKind::feature,
                        .language = model->state().language,
                        .baseURL = std::nullopt};
                    QThreadPool::globalInstance()->start([target, self = QPointer(model)] {
                        if (TruneFeedbackService::openInBrowser(target))
                            return;
                        postToMainThread<UpdateStudioViewModel>(self, [](UpdateStudioViewModel& model) {
                            model.showToast(TruneFeedbackService::browserFailureText(model.state().language), true);
                        });
                    });
                },
            .customMenus = {updateStudioCommandMenu(*model)},
            .closeWindowKeyEquivalent = u"w"_s,
            .closeWindowModifiers = Qt::ControlModifier},
        this);
    // On macOS the menu bar without a window is the application's own, at the top of the screen.
    if (QGuiApplication::platformName() != u"cocoa"_s)
        m_studioWindow->setMenuBar(m_menuController->mainMenu());
}

void TruneUpdateApp::buildMenuBarExtra()
{
    m_menuBarExtra = std::make_unique<MenuBarExtra>(
        *m_viewModel, [this] { openStudio(); }, studioAccent());
    connect(m_menuBarExtra.get(), &MenuBarExtra::popupShown, this, &TruneUpdateApp::bindStudioWindowOpener);
}

void TruneUpdateApp::bindStudioWindowOpener()
{
    QPointer<TruneUpdateApp> self(this);
    m_viewModel->bindStudioWindowOpener([self] {
        if (self)
            self->openStudio();
    });
}

void TruneUpdateApp::openStudio()
{
    QMainWindow& window = *m_studioWindow;
    if (!m_placed) {
        m_placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window.setGeometry(
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->availableGeometry()));
    }
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    const bool wasShown = window.isVisible();
    window.show();
    // A window shown just now is mapped above the others already; raising it as well only has the
    // display server restack it and report that, a round trip ahead of the window's first frame.
    if (!wasShown) {
        window.activateWindow();
        return;
    }
    window.raise();
    window.activateWindow();
    TruneAppActivationDelegate::bringStudioWindowToFront();
}

bool TruneUpdateApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_studioWindow.get() && event->type() == QEvent::Show)
        bindStudioWindowOpener();
    // Queued, so the frame being painted goes out first.
    if (watched == m_studioWindow.get() && event->type() == QEvent::Paint && !std::exchange(m_studioWindowPainted, true)
        && m_started)
        QMetaObject::invokeMethod(this, &TruneUpdateApp::startAfterFirstFrame, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}
