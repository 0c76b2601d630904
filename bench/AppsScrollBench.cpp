// Scrolling the Apps tab's list of 2,000 apps with the mouse wheel in the studio window as the
// program shows it (the program's own window, menu bar and style), under an X server of its own.
// The apps are bundles in a temporary home, each with an icon of its own, found by the view
// model's own scan. Beside it stands a plain QListView of the same names and icons. Wheel steps
// go through the X server (XTest) to one window and then the other, in turns; each is timed from
// the moment it is sent until the window's last frame it brings has been painted and flushed.
//
//   bench_apps_scroll [--steps N]
//
// Goal: the 90th percentile of our steps at most the plain list's.
#include "app/TruneUpdateApp.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "kit/ui/TruneApplicationStyle.h"
#include "kit/ui/TruneImagePlugins.h"
#include "tests/app/StudioTestHome.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/IcnsMaker.h"
#include "tests/support/PrivateXServer.h"

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QPainter>
#include <QStandardItemModel>
#include <QWindow>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int appCount = 2'000;
constexpr int rowIconEdge = 34;

// Pointer input as the X server's test extension makes it: the same events a mouse gives. The
// libraries are opened at run time, since their headers are not part of the build.
class XTestPointer final {
public:
    explicit XTestPointer(const std::string& display)
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtest = dlopen("libXtst.so.6", RTLD_NOW);
        if (!m_x11 || !m_xtest)
            return;
        const auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(m_x11, "XOpenDisplay"));
        m_sync = reinterpret_cast<int (*)(void*, int)>(dlsym(m_x11, "XSync"));
        m_close = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XCloseDisplay"));
        m_button
            = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(m_xtest, "XTestFakeButtonEvent"));
        m_motion
            = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(m_xtest, "XTestFakeMotionEvent"));
        if (open && m_sync && m_close && m_button && m_motion)
            m_display = open(display.c_str());
    }
    ~XTestPointer()
    {
        if (m_display)
            m_close(m_display);
    }
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    bool isReady() const { return m_display != nullptr; }

    void moveTo(QPoint global)
    {
        m_motion(m_display, -1, global.x(), global.y(), 0);
        m_sync(m_display, 0);
    }

    // One notch of the wheel: away from the user scrolls down.
    void turnWheel(bool down)
    {
        const unsigned button = down ? 5 : 4;
        m_button(m_display, button, 1, 0);
        m_button(m_display, button, 0, 0);
        m_sync(m_display, 0);
    }

private:
    void* m_x11 = nullptr;
    void* m_xtest = nullptr;
    void* m_display = nullptr;
    int (*m_sync)(void*, int) = nullptr;
    int (*m_close)(void*) = nullptr;
    int (*m_button)(void*, unsigned, int, unsigned long) = nullptr;
    int (*m_motion)(void*, int, int, int, unsigned long) = nullptr;
};

// Watches one window for its frames (each handled update request paints everything dirty and
// flushes it to the screen) and its list for wheel events.
class FrameClock final : public QObject {
public:
    FrameClock(QWidget& window, QAbstractScrollArea& list)
        : m_list(list)
    {
        window.installEventFilter(this);
        list.viewport()->installEventFilter(this);
    }

    QPoint listCentre() const { return m_list.viewport()->mapToGlobal(m_list.viewport()->rect().center()); }

    // Milliseconds from the wheel notch sent until its last frame; none when the notch never
    // arrived.
    std::optional<double> timeNotch(XTestPointer& pointer, bool down)
    {
        m_wheels = 0;
        m_frames = 0;
        m_timer.start();
        pointer.turnWheel(down);
        waitForEvents([&] { return m_wheels != 0; }, 5'000);
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        if (m_wheels == 0 || m_frames == 0)
            return std::nullopt;
        return static_cast<double>(m_lastFrameEnd) / 1e6;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel)
            ++m_wheels;
        if (event->type() != QEvent::UpdateRequest || m_delivering)
            return false;
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        m_lastFrameEnd = m_timer.nsecsElapsed();
        ++m_frames;
        return true;
    }

private:
    QAbstractScrollArea& m_list;
    QElapsedTimer m_timer;
    qint64 m_lastFrameEnd = 0;
    int m_frames = 0;
    int m_wheels = 0;
    bool m_delivering = false;
};

QString appName(int index)
{
    return u"Application %1"_s.arg(index, 4, 10, QLatin1Char('0'));
}

// A tile of its own colour with a mark placed by the index, as app icons differ.
QImage appIcon(int index, int edge)
{
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(edge / 128.0, edge / 128.0);
    QLinearGradient tile(0, 0, 0, 128);
    tile.setColorAt(0, QColor::fromHsv(index * 37 % 360, 150, 230));
    tile.setColorAt(1, QColor::fromHsv((index * 37 + 60) % 360, 200, 150));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(6, 6, 116, 116), 26, 26);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(QPointF(40 + index % 5 * 12, 40 + index / 5 % 5 * 12), 22, 22);
    return image;
}

// Bundles with Info.plist, executable and icon, as the scan meets them on a user's disk.
void makeApps(const QString& applications)
{
    for (int index = 0; index < appCount; ++index) {
        const QString bundle = BundleMaker::makeAppBundle(applications + u'/' + appName(index) + u".app"_s,
            {.info = QVariantMap{{u"CFBundleName"_s, appName(index)},
                 {u"CFBundleIdentifier"_s, u"com.example.app%1"_s.arg(index)},
                 {u"CFBundleShortVersionString"_s, u"1.%1.0"_s.arg(index % 17)}, {u"CFBundleVersion"_s, u"100"_s},
                 {u"CFBundleIconFile"_s, u"AppIcon"_s}},
                .executableName = u"App"_s});
        BundleMaker::writeFile(bundle + u"/Contents/Resources/AppIcon.icns"_s,
            IcnsMaker::icns({appIcon(index, 32), appIcon(index, 64), appIcon(index, 128), appIcon(index, 256)}));
    }
}

void waitUntilExposed(QWidget& window)
{
    waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    settle();
}

double percentile90(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() * 9 / 10];
}

void useDisplay(const std::string& display)
{
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

struct Contender {
    FrameClock* clock;
    std::vector<double> stepMs;
};

} // namespace

int main(int argc, char** argv)
{
    const PrivateXServer server({.screen = "2560x1080x24"});
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    useDisplay(server.display());
    QApplication application(argc, argv);
    int steps = 200;
    if (!readBenchOptions(application.arguments(), {{QLatin1String("--steps"), &steps}})) {
        std::fprintf(stderr, "usage: bench_apps_scroll [--steps N]\n");
        return 2;
    }
    XTestPointer pointer(server.display());
    if (!pointer.isReady()) {
        std::fprintf(stderr, "the X test extension could not be reached (libX11, libXtst)\n");
        return 1;
    }
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"TruneUpdate"_s);
    truneApplyStudioApplicationStyle();
    TruneImagePlugins::loadInBackground().wait();

    StudioTestHome home;
    makeApps(home.applications());
    TruneUpdateApp program(home.environment());
    UpdateStudioViewModel& viewModel = program.viewModel();
    viewModel.setLanguage(TruneLanguage::en);
    viewModel.setSelectedTab(UpdateStudioTab::updates);
    program.openStudio();
    QMainWindow& studio = program.studioWindow();
    studio.move(1300, 100);
    if (!waitForFirstRefresh(viewModel) || !waitForStudioWork()
        || viewModel.state().installedApps.size() != static_cast<size_t>(appCount)) {
        std::fprintf(stderr, "the scan did not find the %d apps\n", appCount);
        return 1;
    }
    waitUntilExposed(studio);
    auto* ourList = studio.findChild<QListView*>(u"appsList"_s);
    if (!ourList || !ourList->isVisible()) {
        std::fprintf(stderr, "the studio shows no Apps list\n");
        return 1;
    }

    QStandardItemModel plainModel;
    for (int index = 0; index < appCount; ++index)
        plainModel.appendRow(new QStandardItem(QIcon(QPixmap::fromImage(appIcon(index, 128))), appName(index)));
    QListView plainList;
    plainList.setModel(&plainModel);
    plainList.setIconSize(QSize(rowIconEdge, rowIconEdge));
    plainList.setGeometry(
        20, 100, TruneUpdateApp::studioDefaultSize.width(), TruneUpdateApp::studioDefaultSize.height());
    plainList.show();
    waitUntilExposed(plainList);

    FrameClock plainClock(plainList, plainList);
    FrameClock ourClock(studio, *ourList);
    std::array contenders{Contender{&plainClock, {}}, Contender{&ourClock, {}}};
    for (int step = 0; step < 2 * steps; ++step) {
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            Contender& contender = contenders[(static_cast<size_t>(step) + turn) % contenders.size()];
            pointer.moveTo(contender.clock->listCentre());
            settle();
            const std::optional<double> ms = contender.clock->timeNotch(pointer, step < steps);
            if (!ms) {
                std::fprintf(stderr, "a wheel notch brought no frame\n");
                return 1;
            }
            contender.stepMs.push_back(*ms);
        }
    }
    const std::vector<double>& plain = contenders[0].stepMs;
    const std::vector<double>& ours = contenders[1].stepMs;
    std::printf("%d apps with icons, %d wheel notches down and up through the X server, window by window in turns\n",
        appCount, steps);
    std::printf(
        "plain QListView of the names and icons: median %.2f ms, p90 %.2f ms\n", median(plain), percentile90(plain));
    std::printf(
        "ours, studio window Apps tab:           median %.2f ms, p90 %.2f ms\n", median(ours), percentile90(ours));
    BenchGoals goals;
    goals.atMost("apps_scroll_p90", percentile90(ours) / percentile90(plain), 1.0);
    return goals.finish();
}
