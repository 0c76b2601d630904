/*
 * Drives AppUninstallerView through its real widgets and reads the results back from the view
 * model's state, the widgets, their pixels and the accessibility tree. The fixture writes app
 * bundles and Library leftovers into a StudioTestHome, starts an UpdateStudioViewModel on that
 * home, waits for its first refresh and only then hosts the view in a window. Slow or racing work
 * is staged by replacing the environment's measureSize with a function that blocks on a QSemaphore
 * for one bundle until the test releases it. TearDown also releases every such gate. Moves to the
 * Trash are checked through the Trash's files folder and the Path= lines of its restore records.
 */
#include "app/views/uninstaller/AppUninstallerView.h"

#include "app/models/LeftoverListModel.h"
#include "app/models/UninstallerAppListModel.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/parts/SortMenuButton.h"
#include "app/views/parts/StudioPlatformTexts.h"
#include "app/views/uninstaller/LeftoverReviewView.h"
#include "app/views/uninstaller/LeftoverRowDelegate.h"
#include "app/views/uninstaller/UninstallerAppPicker.h"
#include "app/views/uninstaller/UninstallerAppRowDelegate.h"
#include "app/views/uninstaller/UninstallerDropZone.h"
#include "app/views/uninstaller/UninstallerTexts.h"
#include "app/views/uninstaller/UninstallerViewState.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/platform/TruneTrash.h"
#include "kit/ui/TruneAnimations.h"
#include "kit/ui/TruneApplicationStyle.h"
#include "kit/ui/TruneElidedLabel.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneGroundBackground.h"
#include "tests/app/StudioTestAccess.h"
#include "tests/app/StudioTestHome.h"
#include "tests/app/ToastLog.h"
#include "tests/core/homebrew/InstalledFakeBrew.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ViewTestHarness.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <sys/time.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Close enough to tell the accent (71, 230, 193) from the success green (62, 230, 168).
bool near(QRgb pixel, const QColor& color, int tolerance = 12)
{
    // Sums the absolute differences of the three channels and ignores alpha; the accent and the
    // success green differ by 9 + 0 + 25 = 34, well above the default 12, so no pixel is near
    // both.
    return std::abs(qRed(pixel) - color.red()) + std::abs(qGreen(pixel) - color.green())
        + std::abs(qBlue(pixel) - color.blue())
        < tolerance;
}

// How many pixels of `area` in `image` look like `color`.
int pixelsLike(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    // Only the part of `area` inside the image is read; QRect's bottom() and right() are
    // inclusive, hence the <= bounds.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += near(image.pixel(x, y), color) ? 1 : 0;
    }
    return count;
}

// Returns a new QMimeData that the caller owns; the tests hold it in a unique_ptr or pass it
// straight to events.
QMimeData* fileDrag(const QList<QString>& paths)
{
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// Counts the times `watched` is shown.
class ShowCounter final : public QObject {
public:
    // The counter filters the widget's events from construction on, so it sees only the shows that
    // come after it is made.
    explicit ShowCounter(QWidget& watched) { watched.installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets every event, Show included, still reach the watched widget.
        m_count += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }

private:
    int m_count = 0;
};

class AppUninstallerViewTest : public ::testing::Test {
protected:
    void SetUp() override { TruneAnimations::setEnabled(false); }
    // Gates are released before anything is destroyed, so a worker blocked in a gated measureSize
    // can return; the host goes before the model because the view was built on `*model`, and the
    // file pool is drained after both.
    void TearDown() override
    {
        for (const std::shared_ptr<QSemaphore>& gate : m_gates)
            gate->release(); // a failed test must not leave workers waiting
        host.reset();
        model.reset();
        StudioThreadPools::files().waitForDone();
        TruneLanguage::setFollowSystem();
    }

    QString library(const QString& relative) const { return home.home.filePath(u"Library/"_s + relative); }
    // Items moved to the Trash lie in Trash/files under the home's data folder, next to the
    // Trash/info records that trashedOriginals reads.
    QString trashFiles(const QString& name) const { return home.home.dataHome() + u"/Trash/files/"_s + name; }

    // The Trash's restore records: original path -> the item's path in the Trash.
    QMap<QString, QString> trashedOriginals() const
    {
        const QString infoFolder = home.home.dataHome() + u"/Trash/info"_s;
        QMap<QString, QString> originals;
        // Hidden files are listed too, so a record for an item whose name starts with a dot is not
        // missed.
        for (const QString& infoName : QDir(infoFolder).entryList(QDir::Files | QDir::Hidden)) {
            QFile info(infoFolder + u"/"_s + infoName);
            // A record that cannot be opened is skipped rather than failing the read.
            if (!info.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : info.readAll().split('\n')) {
                // "Path=" is five characters, so sliced(5) keeps the percent-encoded original
                // path, which is decoded to a local file name.
                if (line.startsWith("Path="))
                    originals.insert(QFile::decodeName(QByteArray::fromPercentEncoding(line.sliced(5))),
                        trashFiles(infoName.chopped(u".trashinfo"_s.size())));
            }
        }
        return originals;
    }

    QString makeApp(const QString& name, const QString& bundleID, const QString& folder = {})
    {
        const QVariantMap info{{u"CFBundleIdentifier"_s, bundleID}, {u"CFBundleName"_s, name},
            {u"CFBundleShortVersionString"_s, u"1.2.3"_s}, {u"CFBundleVersion"_s, u"123"_s}};
        // With no folder given, the bundle goes into the home's Applications; the path of the new
        // bundle is returned.
        return BundleMaker::makeAppBundle((folder.isEmpty() ? home.applications() : folder) + u"/"_s + name + u".app"_s,
            {.info = info, .executableName = name});
    }

    // How many pixels of a row's size line (right of the icon, below the name) are painted in a
    // strong colour, as the accent is, rather than in the muted white.
    static int strongColourPixelsOfSizeLine(QListView& list, int row)
    {
        const QRect rowRect = list.visualRect(list.model()->index(row, 0));
        // The measured box starts past the row's 12-pixel margin, its icon and a 10-pixel gap, and
        // covers the lower half of the row, 90 pixels wide, where the size line is drawn; a change
        // to the delegate's layout moves it.
        const int textLeft = rowRect.left() + 12 + int(UninstallerAppRowDelegate::iconSize) + 10;
        const QRect line(textLeft, rowRect.center().y() + 1, 90, rowRect.bottom() - rowRect.center().y() - 3);
        const QImage shot = list.viewport()->grab(line).toImage();
        int strong = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // Only opaque enough, saturated pixels count: the muted white text has low
                // saturation and is left out, while the accent counts.
                strong += pixel.alphaF() > 0.3 && pixel.hsvSaturationF() > 0.4 ? 1 : 0;
            }
        }
        return strong;
    }

    // "Lumen" in Applications, with leftovers in three Library folders.
    QString makeLumen()
    {
        // Lumen's three leftovers: 30000 bytes in Application Support, 9000 in Caches and a
        // 300-byte plist in Preferences.
        BundleMaker::writeFile(library(u"Application Support/com.example.lumen/store.bin"_s), QByteArray(30000, 's'));
        BundleMaker::writeFile(library(u"Caches/com.example.lumen/cache.db"_s), QByteArray(9000, 'c'));
        BundleMaker::writeFile(library(u"Preferences/com.example.lumen.plist"_s), QByteArray(300, 'p'));
        return makeApp(u"Lumen"_s, u"com.example.lumen"_s);
    }

    // Lumen (see makeLumen), its bundle last changed on 2 January 2025, Nimbus and Orbit.
    void makeThreeAppsLumenOldest()
    {
        const QString lumen = makeLumen();
        makeApp(u"Nimbus"_s, u"com.example.nimbus"_s);
        makeApp(u"Orbit"_s, u"org.sample.orbit"_s);
        // Both the access and the modification time of the bundle folder are set to 2 January
        // 2025, 10:00 UTC, so Lumen sorts oldest under a date order and its shown date is known.
        const qint64 longAgo = QDateTime(QDate(2025, 1, 2), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
        const timeval times[2] = {{longAgo, 0}, {longAgo, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(lumen).constData(), times), 0);
    }

    // `count` small files in `folder`, written without the helpers' per-file checks, for speed.
    static void fillFolder(const QString& folder, int count)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        // Each file holds one byte; 20000 of them make a scan or a measurement of the folder slow.
        for (int index = 0; index < count; ++index) {
            QFile file(folder + u"/f"_s + QString::number(index));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    void start(UpdateStudioEnvironment environment)
    {
        model = std::make_unique<UpdateStudioViewModel>(std::move(environment));
        // The toast log follows the model before the first refresh, so no toast from it is missed.
        toasts.follow(*model);
        ASSERT_TRUE(waitForFirstRefresh(*model));
        // The view is built only after the first refresh, so it starts from the refreshed state;
        // `view` points into the host, which owns it.
        host = std::make_unique<ViewHost<AppUninstallerView>>(new AppUninstallerView(*model, studioAccent()));
        view = host->view;
    }
    void start() { start(home.environment()); }

    // An environment in which every measurement of the bundle `name` (and so its leftover scan,
    // as the bundle is never measured before) waits until `gate` is released.
    UpdateStudioEnvironment gatedEnvironment(const QString& name, std::shared_ptr<QSemaphore> gate)
    {
        // The gate is kept so that TearDown can release it even when the test fails before doing
        // so.
        m_gates.push_back(gate);
        UpdateStudioEnvironment environment = home.environment();
        // For "Beta" the suffix is "/Beta.app", so paths inside the bundle are not held at the
        // gate.
        environment.measureSize = [suffix = u"/"_s + name + u".app"_s, gate](const QString& path, std::stop_token) {
            if (path.endsWith(suffix)) {
                // Acquiring and then releasing hands the permit back: one release by the test
                // opens the gate for this call and every later one.
                gate->acquire();
                gate->release();
            }
            // Once past the gate, the real allocated size is measured, as an ungated environment
            // would do.
            return FastDirectorySizeReader::allocatedSize(path, true);
        };
        return environment;
    }

    const StudioState& state() const { return model->state(); }

    // Saves what the window shows where `part` lies, so that the part is seen on its ground.
    void saveShotOf(QWidget& part, const QString& name) const
    {
        // The part's origin is mapped into the window and that area of the window is grabbed, so
        // the ground painted behind the part is in the picture.
        const QRect area(part.mapTo(host->window.get(), QPoint(0, 0)), part.size());
        QLabel shot;
        shot.setPixmap(host->window->grab(area));
        shot.resize(area.size());
        saveScreenshot(shot, name);
    }
    // Lets the view model announce what changed, and nothing else happen: no result of a worker
    // reaches the main thread meanwhile, so a race stays where the test put it.
    void announceOnly() const { QCoreApplication::sendPostedEvents(model.get(), QEvent::MetaCall); }
    // Returns a copy of the first app with that name, or nullopt when none is installed.
    std::optional<InstalledAppRecord> installed(const QString& name) const
    {
        for (const InstalledAppRecord& app : state().installedApps) {
            if (app.name == name)
                return app;
        }
        return std::nullopt;
    }

    // The named widget must exist under the view: the result is dereferenced unchecked.
    template <typename T> T& find(const QString& name) const { return *findNamed<T>(*view, name); }
    TrunePrimaryButton& moveButton() const { return find<TrunePrimaryButton>(u"moveSelectedToTrash"_s); }
    QCheckBox& bundleCheckbox() const { return find<QCheckBox>(u"bundleCheckbox"_s); }
    QString labelText(const QString& name) const { return find<QLabel>(name).text(); }

    bool scanDone() const { return state().uninstallerTargetApp && !state().isScanningLeftovers; }
    bool waitForScan()
    {
        // Returns whether the scan ended before waitUntil gave up; settle() follows either way, so
        // the view has caught up with the final state.
        const bool done = waitUntil([&] { return scanDone(); });
        settle();
        return done;
    }

    // Clicks the picker's row of `name`.
    void pickApp(const QString& name)
    {
        QListView& list = view->picker().listView();
        // The row comes from the list model by app id, so the app must be installed; a missing row
        // fails with the app's name.
        const int row = view->picker().listModel().rowOf(installed(name)->id());
        ASSERT_GE(row, 0) << name.toStdString();
        // Scrolled into view first, so that the row's visualRect lies inside the viewport that is
        // clicked.
        list.scrollTo(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, 0)).center());
        settle();
    }

    // Clicks the checkbox of the leftover at `path`.
    void clickLeftoverCheckbox(const QString& path)
    {
        QListView& list = view->inspector().listView();
        const int row = view->inspector().listModel().rowOf(path);
        ASSERT_GE(row, 0) << path.toStdString();
        const QModelIndex index = list.model()->index(row, 0);
        list.scrollTo(index);
        // The click lands on the checkbox rect the delegate reports for the row, since a click
        // elsewhere on a leftover row changes nothing.
        const QPoint at = view->inspector().rowDelegate().checkboxRect(list.visualRect(index)).center().toPoint();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        settle();
    }

    // Presses the primary button and, when the confirmation comes up, its button `buttonName`.
    void confirmWith(const QString& buttonName)
    {
        // The click only asks for the confirmation; the test waits until the box is visible before
        // it looks for its button.
        QTest::mouseClick(&moveButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return view->confirmation() && view->confirmation()->isVisible(); }));
        auto* button = view->confirmation()->findChild<QPushButton*>(buttonName);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // Only the closed box goes: the move it started stays where the test finds it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleting the closed box clears the view's pointer to it, so the next confirmation is a
        // new box.
        ASSERT_EQ(view->confirmation(), nullptr);
    }

    bool moveDone(size_t historyBefore) const
    {
        // `historyBefore` is the history size before the move, so 0 waits for the first move and 1
        // for the second.
        return waitUntil([&] { return state().history.size() > historyBefore && !state().isMovingToTrash; });
    }

    NoBrewAnywhere noBrew;
    StudioTestHome home;
    ToastLog toasts;
    std::unique_ptr<UpdateStudioViewModel> model;
    std::unique_ptr<ViewHost<AppUninstallerView>> host;
    AppUninstallerView* view = nullptr;

private:
    // Every gate handed out by gatedEnvironment, released in TearDown.
    std::vector<std::shared_ptr<QSemaphore>> m_gates;
};

TEST_F(AppUninstallerViewTest, TheDropZoneTakesOnlyDragsOfLocalFiles)
{
    const QString downloads = home.home.filePath(u"Downloads"_s);
    // "Loud" is renamed to X.APP below, to test a capitalised extension; Bare.app is made without
    // an Info.plist.
    const QString loud = makeApp(u"Loud"_s, u"com.example.loud"_s, downloads);
    const QString shouting = downloads + u"/X.APP"_s;
    ASSERT_TRUE(QDir().rename(loud, shouting));
    const QString second = makeApp(u"Second"_s, u"com.example.second"_s, downloads);
    const QString notes = downloads + u"/notes.txt"_s;
    BundleMaker::writeFile(notes, "notes");
    const QString bare = BundleMaker::makeAppBundle(downloads + u"/Bare.app"_s, {.info = std::nullopt});
    start();
    UninstallerDropZone& zone = view->dropZone();
    const auto image = [&] { return zone.grab().toImage(); };
    // A 3-pixel strip along the zone's left edge, 10 pixels in from top and bottom, where the
    // targeted look draws its dashed accent border.
    const QRect leftEdge(0, 10, 3, zone.height() - 20);
    const QRect icon = find<QLabel>(u"dropZoneIcon"_s)
                           .geometry()
                           .translated(find<QLabel>(u"dropZoneIcon"_s).parentWidget()->mapTo(&zone, QPoint(0, 0)));
    // The grabbed image is in device pixels, so the rects are scaled: at a ratio of 2 the strip at
    // (0, 10) becomes 6 pixels wide at (0, 20).
    const qreal dpr = zone.devicePixelRatioF();
    const auto scaled = [&](const QRect& rect) {
        return QRect((QPointF(rect.topLeft()) * dpr).toPoint(), (QSizeF(rect.size()) * dpr).toSize());
    };
    // At rest there is no accent on the edge, and the icon is drawn in the accent rather than the
    // success green.
    EXPECT_EQ(pixelsLike(image(), scaled(leftEdge), studioAccent()), 0);
    EXPECT_EQ(pixelsLike(image(), scaled(icon), TruneGlassTokens::success()), 0);
    EXPECT_GT(pixelsLike(image(), scaled(icon), studioAccent()), 0);

    // A drag of files: the targeted look, until the drag leaves.
    std::unique_ptr<QMimeData> files(fileDrag({shouting}));
    QDragEnterEvent enter(zone.rect().center(), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->uiState().isDropTargeted());
    EXPECT_GT(pixelsLike(image(), scaled(leftEdge), studioAccent()), 0) << "the dashed accent border";
    EXPECT_GT(pixelsLike(image(), scaled(icon), TruneGlassTokens::success()), 0);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&zone, &leave);
    EXPECT_FALSE(view->uiState().isDropTargeted());
    EXPECT_EQ(pixelsLike(image(), scaled(leftEdge), studioAccent()), 0);

    // A text snippet is refused on entering and on dropping, and changes nothing.
    QMimeData text;
    text.setText(u"Lumen.app"_s);
    QDragEnterEvent textEnter(zone.rect().center(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
    EXPECT_FALSE(view->uiState().isDropTargeted());
    // handleDrop refuses a text-only drop and returns false; the wait that follows makes sure no
    // studio work started by it is still pending before toasts and target are checked.
    EXPECT_FALSE(view->handleDrop(text));
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_TRUE(toasts.shown().empty());
    EXPECT_EQ(state().uninstallerTargetApp, std::nullopt);

    // Dropped files: the first is inspected, whatever it is; the view model judges it.
    struct Case {
        const char* what;
        QList<QString> paths;
        std::optional<QString> errorToast;
        QString targetName;
        QString identifier;
    };
    // The first path decides: notes.txt comes before two valid bundles and still gives the error.
    // X.APP is named "Loud", after its Info.plist. Bare.app, with no Info.plist, is shown by its
    // file name with its path as the identifier.
    const Case cases[] = {
        {"a text file before two bundles", {notes, shouting, second}, u"Please drop a valid macOS .app bundle."_s, {},
            {}},
        {"a capitalised extension", {shouting}, std::nullopt, u"Loud"_s, u"com.example.loud"_s},
        {"a bundle without Info.plist", {bare, second}, std::nullopt, u"Bare"_s, bare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker "-" makes any toast the drop shows detectable as a change of the last
        // message.
        model->showToast(u"-"_s, false);
        const std::optional<InstalledAppRecord> before = state().uninstallerTargetApp;
        std::unique_ptr<QMimeData> dropped(fileDrag(c.paths));
        QDragEnterEvent dropEnter(zone.rect().center(), Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &dropEnter);
        QDropEvent drop(QPointF(zone.rect().center()), Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &drop);
        // The drop itself is accepted even when the view model then rejects the file.
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_FALSE(view->uiState().isDropTargeted());
        if (c.errorToast) {
            ASSERT_TRUE(waitUntil([&] { return toasts.lastMessage() != u"-"_s; }));
            EXPECT_EQ(toasts.lastMessage(), c.errorToast);
            EXPECT_TRUE(toasts.lastIsError());
            // On the error the target stays whatever it was before the drop.
            EXPECT_EQ(state().uninstallerTargetApp, before);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return scanDone() && state().uninstallerTargetApp->name == c.targetName; }));
        settle();
        // A drop switches to the uninstaller tab, whereas a pick in the picker leaves the tab as
        // it is.
        EXPECT_EQ(state().selectedTab, UpdateStudioTab::uninstaller);
        EXPECT_EQ(labelText(u"targetName"_s), c.targetName);
        EXPECT_EQ(find<TruneElidedLabel>(u"targetIdentifier"_s).text(), c.identifier);
        EXPECT_EQ(toasts.lastMessage(), u"-"_s);
    }
}

TEST_F(AppUninstallerViewTest, ThePickerSearchesCountsAndSortsWithOneCheckmark)
{
    makeThreeAppsLumenOldest();
    start();
    // Waits until Orbit's size is measured, so no row still shows the "—" placeholder when the
    // sizes are checked.
    ASSERT_TRUE(waitUntil([&] { return installed(u"Orbit"_s) && installed(u"Orbit"_s)->sizeBytes > 0; }));
    settle();
    const QString count = u"uninstallerAppCount"_s;
    UninstallerAppListModel& rows = view->picker().listModel();
    EXPECT_EQ(labelText(count), u"3 apps"_s);

    auto& search = find<QLineEdit>(u"uninstallerSearchField"_s);
    EXPECT_EQ(search.placeholderText(), u"Select an installed app..."_s);
    // "EXAMPLE" matches com.example.lumen and com.example.nimbus but not org.sample.orbit, with
    // case ignored: 2 apps.
    QTest::keyClicks(&search, u"EXAMPLE"_s);
    settle();
    EXPECT_EQ(state().uninstallerSearchQuery, u"EXAMPLE"_s);
    EXPECT_EQ(labelText(count), u"2 apps"_s) << "by bundle identifier, case ignored";
    search.clear();
    // The spaces around "orb" do not stop Orbit from matching: 1 app.
    QTest::keyClicks(&search, u"  orb "_s);
    settle();
    EXPECT_EQ(labelText(count), u"1 app"_s);
    model->setLanguage(TruneLanguage::tr);
    settle();
    EXPECT_EQ(labelText(count), u"1 uygulama"_s);
    EXPECT_EQ(search.placeholderText(), u"Kurulu uygulama seçin..."_s);
    search.clear();
    QTest::keyClicks(&search, u"zzz"_s);
    settle();
    EXPECT_EQ(labelText(count), u"0 uygulama"_s);
    EXPECT_EQ(rows.rowCount(), 0);
    search.clear();
    QTest::keyClicks(&search, u"x"_s);
    settle();
    // A search typed and then erased to empty brings back all three rows.
    QTest::keyClick(&search, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(rows.rowCount(), 3);
    model->setLanguage(TruneLanguage::en);
    settle();

    SortMenuButton& menu = find<SortMenuButton>(u"uninstallerSortMenu"_s);
    EXPECT_EQ(menu.accessibleName(), u"Sort installed applications"_s);
    // The menu is opened only to read its accessible name, then hidden before its entries are
    // triggered.
    menu.entriesMenu().popup(menu.mapToGlobal(QPoint()));
    settle();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&menu.entriesMenu())->text(QAccessible::Name),
        u"Sort installed applications"_s)
        << "the open menu says what it orders";
    menu.entriesMenu().hide();
    const QList<QAction*> entries = menu.entriesMenu().actions();
    const auto orders = allCases<UninstallerAppSortOrder>();
    // One menu entry per sort order, in the same order as allCases, which the short titles follow
    // index by index.
    ASSERT_EQ(entries.size(), qsizetype(orders.size()));
    const QStringList shortTitles{u"Size ↓"_s, u"Size ↑"_s, u"Name A–Z"_s, u"Name Z–A"_s, u"Newest"_s, u"Oldest"_s};
    for (size_t index = 0; index < orders.size(); ++index) {
        const UninstallerAppSortOrder order = orders[index];
        SCOPED_TRACE(rawValue(order).toStdString());
        entries[qsizetype(index)]->trigger();
        settle();
        EXPECT_EQ(state().uninstallerSortOrder, order);
        EXPECT_EQ(menu.label(), shortTitles[qsizetype(index)]);
        EXPECT_EQ(entries[qsizetype(index)]->text(), UninstallerTexts::sortTitle(order, TruneLanguage::en));
        int checked = 0;
        for (const QAction* entry : entries)
            checked += entry->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(entries[qsizetype(index)]->isChecked());

        // The first two orders sort by size and the last two by date: only a size order highlights
        // the size text, and only a date order gives each row a date.
        const bool bySize = index < 2;
        const bool byDate = index >= 4;
        EXPECT_EQ(strongColourPixelsOfSizeLine(find<QListView>(u"uninstallerAppList"_s), 0) > 0, bySize)
            << "the size text is painted in the accent only under a size order";
        for (const UninstallerAppRow& row : rows.rows()) {
            EXPECT_EQ(row.sizeHighlighted, bySize) << row.name.toStdString();
            EXPECT_EQ(row.dateText.has_value(), byDate) << row.name.toStdString();
            EXPECT_NE(row.sizeText, u"—"_s);
        }
    }
    // The loop ends on the last order, oldest first, and Lumen's bundle time was set in the past,
    // so Lumen leads.
    EXPECT_EQ(rows.rows().front().name, u"Lumen"_s) << "the oldest first";
    model->setLanguage(TruneLanguage::tr);
    settle();
    EXPECT_EQ(menu.label(), u"En Eski"_s);
    EXPECT_EQ(entries[0]->text(), u"Boyut (Büyükten Küçüğe)"_s);

    // A click on a row makes its app the target, highlighted while it stays in the list.
    pickApp(u"Lumen"_s);
    ASSERT_TRUE(waitForScan());
    EXPECT_EQ(state().uninstallerTargetApp->name, u"Lumen"_s);
    // Picking in the picker leaves the selected tab where it was.
    EXPECT_EQ(state().selectedTab, UpdateStudioTab::updates) << "the picker stays on its tab";
    QTest::keyClicks(&search, u"lu"_s);
    settle();
    ASSERT_EQ(rows.rowCount(), 1);
    // With the search "lu", Lumen, the picked app, is the only row and reads as selected.
    EXPECT_TRUE(rows.rowAt(0).isSelected);
}

// To a screen reader each app of the picker reads as its row shows it, size and date included; its
// action picks the app as a click does, the picked row reads as selected, and Tab enters the list
// on the picked row.
TEST_F(AppUninstallerViewTest, ThePickersRowsReadPickAndTakeTheFocusAsTheyShow)
{
    makeThreeAppsLumenOldest();
    truneApplyStudioApplicationStyle();
    // A session without a regional format, so the dates follow each interface language.
    UpdateStudioEnvironment environment = home.environment();
    // The C locale stands for a session without a regional format, so each row's date follows the
    // interface language.
    environment.regionalFormat = QLocale::c();
    start(std::move(environment));
    // All sizes must be measured first, since each row's accessible name includes its size text.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::all_of(
            state().installedApps, [](const InstalledAppRecord& app) { return app.sizeBytes > 0; });
    }));
    model->setUninstallerSortOrder(UninstallerAppSortOrder::oldestFirst);
    // The window must be active for Tab to move the focus and for a row to report the focus.
    host->window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == host->window.get(); }));
    settle();
    QListView& list = view->picker().listView();
    UninstallerAppListModel& rows = view->picker().listModel();
    QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(listInterface, nullptr);
    // Relies on the list's accessible children having the same indices as the model's rows.
    const auto rowNamed = [&](const QString& name) -> QAccessibleInterface* {
        const int row = rows.rowOf(installed(name)->id());
        return row < 0 ? nullptr : listInterface->child(row);
    };
    // Tabbing starts from the sort menu and stops once the list has the focus, after at most 60
    // presses.
    const auto tabIntoList = [&] {
        find<SortMenuButton>(u"uninstallerSortMenu"_s).setFocus(Qt::OtherFocusReason);
        for (int step = 0; step < 60 && !list.hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    };

    struct Case {
        TruneLanguage language;
        QString lumenDate; // as the row shows it, after its "· "
        QString pick;
        QString pickKey;
        QString target;
    };
    // The two languages pick different apps, so the second round moves the target rather than
    // repeating it.
    const Case cases[] = {
        {TruneLanguage::en, u"Jan 2, 2025"_s, u"Select"_s, u"Return"_s, u"Orbit"_s},
        {TruneLanguage::tr, u"2 Oca 2025"_s, u"Seç"_s, u"Enter"_s, u"Nimbus"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.rawValue().toStdString());
        model->setLanguage(c.language);
        settle();
        ASSERT_EQ(listInterface->childCount(), 3);
        for (const UninstallerAppRow& row : rows.rows()) {
            QAccessibleInterface* item = rowNamed(row.name);
            ASSERT_NE(item, nullptr) << row.name.toStdString();
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            // Lumen's date is fixed by makeThreeAppsLumenOldest; the other rows' dates are
            // formatted from their own modification times with the date locale of the round's
            // language.
            const QString shownDate = row.name == u"Lumen"_s
                ? c.lumenDate
                : mediumDateText(*installed(row.name)->modifiedAt, StudioDerived::dateLocale(QLocale::c(), c.language));
            // A row's name reads as name, size and date, joined by ", ".
            EXPECT_EQ(item->text(QAccessible::Name), row.name + u", "_s + row.sizeText + u", "_s + shownDate);
            QAccessibleActionInterface* actions = item->actionInterface();
            ASSERT_NE(actions, nullptr);
            // Exactly two actions, in order: the pick, named in the round's language, then
            // set-focus.
            EXPECT_EQ(actions->actionNames(), (QStringList{c.pick, QAccessibleActionInterface::setFocusAction()}));
            EXPECT_EQ(actions->keyBindingsForAction(c.pick), QStringList{c.pickKey});
        }

        // The action picks the app; the picked row reads as selected, the others do not.
        rowNamed(c.target)->actionInterface()->doAction(c.pick);
        ASSERT_TRUE(waitForScan());
        EXPECT_EQ(state().uninstallerTargetApp->name, c.target);
        for (const UninstallerAppRow& row : rows.rows()) {
            const QAccessible::State rowState = rowNamed(row.name)->state();
            EXPECT_TRUE(rowState.selectable) << row.name.toStdString();
            EXPECT_EQ(bool(rowState.selected), row.name == c.target) << row.name.toStdString();
        }

        // The keyboard comes into the list on the picked row, which the reader is told has the focus.
        list.setCurrentIndex(rows.index(0, 0));
        tabIntoList();
        ASSERT_TRUE(list.hasFocus());
        EXPECT_EQ(list.currentIndex().row(), rows.rowOf(installed(c.target)->id()));
        QAccessibleInterface* focused = listInterface->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused, rowNamed(c.target));
        EXPECT_TRUE(focused->state().focused);
        saveShotOf(view->picker(), u"uninstaller-picker-picked-"_s + c.language.rawValue());
    }
}

// A screen reader moves the focus to a row through the row's set-focus action, in the leftover list
// as in the picker: the list takes the focus with that row current, and the row reads as focused.
// A category heading, which the keyboard passes over, offers no such action.
TEST_F(AppUninstallerViewTest, LeftoverRowsTakeTheFocusWhenAskedAsThePickersRowsDo)
{
    makeLumen();
    makeApp(u"Nimbus"_s, u"com.example.nimbus"_s);
    start();
    // Category order groups the leftovers, so the leftover list's row 0 is a category heading.
    model->setLeftoverSortOrder(LeftoverSortOrder::category);
    host->window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == host->window.get(); }));
    pickApp(u"Lumen"_s);
    ASSERT_TRUE(waitForScan());
    const QString setFocus = QAccessibleActionInterface::setFocusAction();

    QListView& leftovers = view->inspector().listView();
    QListView& picker = view->picker().listView();
    // One leftover row and one picker row, each driven through its set-focus action in turn.
    const std::pair<QListView*, int> rows[] = {
        {&leftovers, view->inspector().listModel().rowOf(library(u"Preferences/com.example.lumen.plist"_s))},
        {&picker, view->picker().listModel().rowOf(installed(u"Nimbus"_s)->id())},
    };
    for (const auto& [list, row] : rows) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_GE(row, 0);
        // The focus is put on the sort menu each round, so neither list has it when its row is
        // asked.
        find<SortMenuButton>(u"leftoverSortMenu"_s).setFocus(Qt::OtherFocusReason);
        QAccessibleInterface* listNode = QAccessible::queryAccessibleInterface(list);
        QAccessibleInterface* rowNode = listNode->child(row);
        ASSERT_TRUE(rowNode->actionInterface()->actionNames().contains(setFocus));
        EXPECT_TRUE(rowNode->state().focusable);
        EXPECT_FALSE(rowNode->state().focused);
        rowNode->actionInterface()->doAction(setFocus);
        EXPECT_TRUE(list->hasFocus());
        EXPECT_EQ(list->currentIndex().row(), row);
        EXPECT_TRUE(rowNode->state().focused);
        EXPECT_EQ(listNode->focusChild(), rowNode);
    }

    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(&leftovers)->child(0);
    ASSERT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_FALSE(heading->actionInterface()->actionNames().contains(setFocus));
    EXPECT_FALSE(heading->state().focusable);
}

TEST_F(AppUninstallerViewTest, TheInspectorGroupsTagsAndAddsUpTheSelection)
{
    const QString bundle = makeLumen();
    // A second Caches leftover, 2000 bytes next to the folder, so the caches group counts two
    // items.
    BundleMaker::writeFile(library(u"Caches/com.example.lumen.savedcache"_s), QByteArray(2000, 'c'));
    start();
    EXPECT_TRUE(find<QWidget>(u"inspectorWelcome"_s).isVisible());
    EXPECT_EQ(labelText(u"welcomeTitle"_s), u"Complete Safe App Uninstaller"_s);
    model->inspectAppForUninstall(*installed(u"Lumen"_s), true);
    ASSERT_TRUE(waitForScan());
    ASSERT_TRUE(waitUntil([&] { return bundleCheckbox().isVisible(); }));

    LeftoverListModel& rows = view->inspector().listModel();
    QStringList titles;
    for (const LeftoverListRow& row : rows.rows()) {
        if (row.kind == LeftoverListRow::Kind::header)
            titles.append(row.title + u" "_s + QString::number(row.count));
    }
    // Each heading reads its category title in capitals followed by the number of items in it.
    EXPECT_EQ(
        titles, (QStringList{u"APPLICATION SUPPORT 1"_s, u"CACHES & WEB STORAGE 2"_s, u"PREFERENCES (.PLIST) 1"_s}));
    model->setLanguage(TruneLanguage::tr);
    settle();
    EXPECT_EQ(rows.rowAt(0).title, u"UYGULAMA DESTEĞİ (APPLICATION SUPPORT)"_s);
    // The leftover sort menu's second entry is the size-descending order.
    find<SortMenuButton>(u"leftoverSortMenu"_s).entriesMenu().actions()[1]->trigger();
    settle();
    EXPECT_EQ(state().leftoverSortOrder, LeftoverSortOrder::sizeDescending);
    EXPECT_EQ(find<SortMenuButton>(u"leftoverSortMenu"_s).label(), u"Boyut ↓"_s);
    QStringList tags;
    for (const LeftoverListRow& row : rows.rows())
        tags.append(row.tag.value_or(u"-"_s));
    // Both small files take one 4 KiB block: equal sizes go by name.
    EXPECT_EQ(tags, (QStringList{u"App Support"_s, u"Önbellek"_s, u"Tercihler"_s, u"Önbellek"_s}));
    model->setLanguage(TruneLanguage::en);
    settle();

    // Every leftover starts ticked and the bundle chosen, so the total is every leftover plus the
    // bundle.
    const qint64 bundleSize = state().uninstallerTargetApp->sizeBytes;
    const auto sizeOf = [&](const QString& path) {
        for (const LeftoverFileItem& item : state().leftoverItems) {
            if (item.path == path)
                return item.sizeBytes;
        }
        // -1 marks a path that is not among the leftovers.
        return qint64(-1);
    };
    qint64 allItems = 0;
    for (const LeftoverFileItem& item : state().leftoverItems)
        allItems += item.sizeBytes;
    const QString total = u"reclaimableTotal"_s;
    EXPECT_EQ(labelText(total), TruneByteFormatter::format(allItems + bundleSize));
    EXPECT_EQ(
        bundleCheckbox().text(), u"Also move .app bundle to Trash (%1)"_s.arg(TruneByteFormatter::format(bundleSize)));

    const QString preferences = library(u"Preferences/com.example.lumen.plist"_s);
    clickLeftoverCheckbox(preferences);
    settle();
    // Unticking the plist takes exactly its size off the total.
    EXPECT_EQ(labelText(total), TruneByteFormatter::format(allItems - sizeOf(preferences) + bundleSize));
    QTest::mouseClick(&find<TruneGlassButton>(u"clearLeftovers"_s), Qt::LeftButton);
    settle();
    EXPECT_EQ(labelText(total), TruneByteFormatter::format(bundleSize));
    // Clearing left only the bundle; turning the bundle off brings the total to "0 B".
    QTest::mouseClick(&bundleCheckbox(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(state().includeAppBundleInTrash);
    EXPECT_EQ(labelText(total), u"0 B"_s);
    // Select all ticks the leftovers only: the bundle stays off, so the total is the leftovers
    // alone.
    QTest::mouseClick(&find<TruneGlassButton>(u"selectAllLeftovers"_s), Qt::LeftButton);
    settle();
    EXPECT_EQ(labelText(total), TruneByteFormatter::format(allItems));

    // Clicking the row anywhere but its checkbox changes nothing.
    QListView& list = view->inspector().listView();
    const QModelIndex first = list.model()->index(0, 0);
    // The row's centre lies away from its checkbox, so the click must leave the total as it was
    // and move nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(first).center());
    settle();
    EXPECT_EQ(labelText(total), TruneByteFormatter::format(allItems));
    EXPECT_TRUE(QFileInfo::exists(bundle));
}

// Tab into the leftover list marks its current row at once, before any arrow key: the first
// leftover, never a category's header, and again after the list was filled for another app.
TEST_F(AppUninstallerViewTest, TabIntoTheLeftoverListMarksTheCurrentRowAtOnce)
{
    makeLumen();
    // Nimbus has one leftover, so the list is filled a second time for another app.
    BundleMaker::writeFile(library(u"Caches/com.example.nimbus/cache.db"_s), QByteArray(5000, 'n'));
    makeApp(u"Nimbus"_s, u"com.example.nimbus"_s);
    truneApplyStudioApplicationStyle();
    start();
    model->setLeftoverSortOrder(LeftoverSortOrder::category);
    host->window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == host->window.get(); }));
    QListView& list = view->inspector().listView();
    QWidget& sortMenu = find<SortMenuButton>(u"leftoverSortMenu"_s);

    const auto tabIntoList = [&] {
        sortMenu.setFocus(Qt::OtherFocusReason);
        // Around the window's chain at most once.
        for (int step = 0; step < 60 && !list.hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    };
    // Grabs the current row while the list has the focus, then moves the focus away; the two
    // pictures must differ, since the ring shows only while the list is focused.
    const auto expectMarkedRow = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(list.hasFocus());
        const QModelIndex current = list.currentIndex();
        ASSERT_TRUE(current.isValid()) << "a current row";
        EXPECT_FALSE(current.data(LeftoverListModel::IsHeaderRole).toBool()) << "a leftover, not a header";
        const QRect row = list.visualRect(current);
        const QImage focused = list.viewport()->grab(row).toImage();
        sortMenu.setFocus(Qt::OtherFocusReason);
        settle();
        EXPECT_FALSE(list.viewport()->grab(row).toImage() == focused)
            << "the ring shows only while the list has the focus";
    };

    for (const QString& app : {u"Lumen"_s, u"Nimbus"_s}) {
        model->inspectAppForUninstall(*installed(app), true);
        ASSERT_TRUE(waitForScan());
        ASSERT_TRUE(waitUntil([&] { return list.isVisible(); }));
        // The first row must be a category header, otherwise the test could not show that the
        // focus skips it.
        ASSERT_TRUE(list.model()->index(0, 0).data(LeftoverListModel::IsHeaderRole).toBool()) << "grouped";
        tabIntoList();
        expectMarkedRow(qPrintable(app));
        // The arrows pass over the headers as well.
        tabIntoList();
        // As many Down presses as there are rows, each landing on a leftover, never a header.
        for (int step = 0; step < list.model()->rowCount(); ++step) {
            QTest::keyClick(&list, Qt::Key_Down);
            EXPECT_FALSE(list.currentIndex().data(LeftoverListModel::IsHeaderRole).toBool());
        }
    }
    model->inspectAppForUninstall(*installed(u"Lumen"_s), true);
    ASSERT_TRUE(waitForScan());
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        tabIntoList();
        saveShotOf(view->inspector(), u"inspector-tabfocused-"_s + language.rawValue());
    }
}

// Show in File Manager is a painted button: from the keyboard it is Return on the focused
// leftover, which the row's description tells a screen reader in the studio's language.
TEST_F(AppUninstallerViewTest, ReturnOnTheFocusedLeftoverShowsItInTheFileManagerAndTheRowSaysSo)
{
    // The fake records each call to xdg-open instead of opening a file manager.
    const FakeXdgOpen xdgOpen;
    makeLumen();
    truneApplyStudioApplicationStyle();
    start();
    model->setLeftoverSortOrder(LeftoverSortOrder::category);
    host->window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == host->window.get(); }));
    model->inspectAppForUninstall(*installed(u"Lumen"_s), true);
    ASSERT_TRUE(waitForScan());
    QListView& list = view->inspector().listView();
    // A grouped list begins with a header, so the current row after Tab shows that headers are
    // skipped.
    ASSERT_TRUE(list.model()->index(0, 0).data(LeftoverListModel::IsHeaderRole).toBool()) << "grouped";
    find<SortMenuButton>(u"leftoverSortMenu"_s).setFocus(Qt::OtherFocusReason);
    for (int step = 0; step < 60 && !list.hasFocus(); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(list.hasFocus());
    const QModelIndex current = list.currentIndex();
    ASSERT_FALSE(current.data(LeftoverListModel::IsHeaderRole).toBool());

    const StudioPlatformTexts::Text reveal = StudioPlatformTexts::revealInFileManager();
    // Whether the row is ticked decides whether the Space key's text is Deselect or Select.
    const bool ticked = current.data(LeftoverListModel::IsSelectedRole).toBool();
    for (const auto& [language, description] :
        {std::pair{TruneLanguage(TruneLanguage::en),
             u"Space: "_s + (ticked ? u"Deselect"_s : u"Select"_s) + u"; Return: "_s + reveal.english},
            std::pair{TruneLanguage(TruneLanguage::tr),
                u"Boşluk: "_s + (ticked ? u"Seçimi Kaldır"_s : u"Seç"_s) + u"; Enter: "_s + reveal.turkish}}) {
        model->setLanguage(language);
        settle();
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&list)->child(current.row());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Description), description);
        // The list's first child is the category header, which has no key description.
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(&list)->child(0)->text(QAccessible::Description).isEmpty())
            << "a category header has no keys";
    }

    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(xdgOpen.waitForCalls(1)) << "the file manager is asked for the leftover's folder";
    // The file manager is asked for the folder that holds the leftover, its parent folder, not the
    // leftover itself.
    const QString folder = QFileInfo(current.data(LeftoverListModel::PathRole).toString()).absolutePath();
    EXPECT_EQ(xdgOpen.calls().front(), QStringList{QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
}

// When the primary button may ask for the move: something selected, or the bundle chosen while it
// is still on disk; never while a scan runs.
TEST_F(AppUninstallerViewTest, ThePrimaryButtonFollowsTheSelectionTheBundleAndTheScan)
{
    const QString bundle = makeLumen();
    // Lumen's measurement waits at the gate while `hold` is set, and its scan with it.
    auto hold = std::make_shared<std::atomic<bool>>(false);
    auto gate = std::make_shared<QSemaphore>();
    UpdateStudioEnvironment environment = home.environment();
    // Every size reads as 4096; only while `hold` is set does a measurement of Lumen.app wait at
    // the gate.
    environment.measureSize = [hold, gate](const QString& path, std::stop_token) {
        if (*hold && path.endsWith(u"/Lumen.app"_s))
            gate->acquire();
        return qint64(4096);
    };
    start(std::move(environment));
    InstalledAppRecord lumen = *installed(u"Lumen"_s);
    model->inspectAppForUninstall(lumen, true);
    ASSERT_TRUE(waitForScan());
    const QString preferences = library(u"Preferences/com.example.lumen.plist"_s);

    struct Case {
        const char* what;
        bool oneSelected;
        bool bundleChosen;
        bool deleteBundle;
        bool enabled;
    };
    // The button is on when a leftover is ticked, or when the bundle is chosen and still on disk;
    // in the fourth case the bundle is chosen but deleted, so it is off.
    const Case cases[] = {
        {"nothing, bundle off", false, false, false, false},
        {"nothing, bundle on", false, true, false, true},
        {"one item, bundle off", true, false, false, true},
        {"nothing, bundle on but deleted meanwhile", false, true, true, false},
        {"one item, bundle deleted", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Once deleted, the bundle stays gone for the cases after it.
        if (c.deleteBundle && QFileInfo::exists(bundle)) {
            ASSERT_TRUE(QDir(bundle).removeRecursively());
        }
        model->setIncludeAppBundleInTrash(c.bundleChosen);
        settle();
        // Each case starts with nothing ticked, then ticks the plist if it asks for one item.
        model->setAllLeftoversSelected(false);
        settle();
        if (c.oneSelected)
            clickLeftoverCheckbox(preferences);
        settle();
        // Once the bundle is gone its checkbox is hidden; the wait lets the view notice the
        // deletion.
        ASSERT_TRUE(waitUntil([&] { return bundleCheckbox().isVisible() != c.deleteBundle; }));
        EXPECT_EQ(moveButton().isEnabled(), c.enabled);
        EXPECT_EQ(state().includeAppBundleInTrash, c.bundleChosen) << "the option itself is left as it was";
    }

    // A scan running: no confirmation, whatever is selected.
    lumen.sizeBytes = 0;
    *hold = true;
    // With its size cleared and `hold` set, this inspection's measurement of Lumen.app blocks at
    // the gate, so the scan keeps running.
    model->inspectAppForUninstall(lumen, false);
    settle();
    EXPECT_FALSE(moveButton().isEnabled());
    EXPECT_TRUE(view->inspector().findChild<QWidget*>(u"leftoverScanning"_s)->isVisible());
    // Asking for the confirmation sheet while a scan runs is refused: no box opens and the flag
    // falls back to false.
    view->uiState().setConfirmTrashSheet(true);
    EXPECT_EQ(view->confirmation(), nullptr);
    EXPECT_FALSE(view->uiState().confirmTrashSheet());
    *hold = false;
    // `hold` is cleared first so no new measurement waits; 100 permits cover any measurement
    // already blocked.
    gate->release(100);
    ASSERT_TRUE(waitForScan());
    EXPECT_TRUE(moveButton().isEnabled());
}

// The first app picked shows only the scanning state while its scan runs, in either language:
// the text that nothing was found is not shown even for a moment (a screen reader reads out what
// starts showing), until the scan has found nothing.
TEST_F(AppUninstallerViewTest, WhileTheFirstPickIsScannedOnlyTheScanningStateShows)
{
    makeLumen();
    truneApplyStudioApplicationStyle();
    // Each round opens a studio anew and picks an app it has not measured yet: its scan waits for
    // the measurement, which waits at the gate.
    const std::pair<TruneLanguage, QString> rounds[] = {
        {TruneLanguage::en, u"Nimbus"_s},
        {TruneLanguage::tr, u"Orbit"_s},
    };
    for (const auto& [language, app] : rounds) {
        SCOPED_TRACE(language.rawValue().toStdString());
        // Each round starts a new studio on the same home; the host goes before the model it was
        // built on.
        host.reset();
        model.reset();
        // The app is written after the last round's studio is gone, so the new studio has not
        // measured it yet.
        makeApp(app, u"com.example."_s + app.toLower()); // leaves nothing in the Library
        auto gate = std::make_shared<QSemaphore>();
        start(gatedEnvironment(app, gate));
        model->setLanguage(language);
        settle();
        QLabel& nothingFound = find<QLabel>(u"noLeftoversText"_s);
        // The counter is attached before the pick, so any show of the nothing-found text during
        // the scan is counted.
        const ShowCounter shows(nothingFound);

        pickApp(app);
        // The scan is still running because the bundle's measurement waits at the gate.
        ASSERT_TRUE(state().isScanningLeftovers);
        EXPECT_TRUE(find<QWidget>(u"leftoverScanning"_s).isVisible());
        EXPECT_FALSE(nothingFound.isVisible());
        EXPECT_EQ(shows.count(), 0) << "shown during the scan";
        saveShotOf(view->inspector(), u"inspector-scanning-first-pick-"_s + language.rawValue());

        // Released, the scan ends with nothing found, and the text shows exactly once.
        gate->release();
        ASSERT_TRUE(waitForScan());
        EXPECT_TRUE(nothingFound.isVisible());
        EXPECT_EQ(shows.count(), 1);
        EXPECT_FALSE(find<QWidget>(u"leftoverScanning"_s).isVisible());
    }
}

// A new user's walk: from an app row's uninstall button to the inspector, one leftover unticked,
// cancel, then confirm; the files are found in the Trash with their restore records, the unticked
// one stays in the Library, and the app leaves the list. Then a bundle dropped from the file
// manager gives up only its leftovers.
TEST_F(AppUninstallerViewTest, TheMainRoadMovesWhatTheUserChoseToTheTrashAndNothingElse)
{
    const QString bundle = makeLumen();
    const QString downloads = home.home.filePath(u"Downloads"_s);
    const QString shout = makeApp(u"Shout"_s, u"com.example.shout"_s, downloads);
    // Shout lies outside Applications, in Downloads, with a 5000-byte log folder in the Library.
    const QString shoutLogs = library(u"Logs/com.example.shout"_s);
    BundleMaker::writeFile(shoutLogs + u"/today.log"_s, QByteArray(5000, 'l'));
    start();
    ASSERT_TRUE(installed(u"Lumen"_s));

    // Inspects directly, as the Apps tab's uninstall button would.
    model->inspectAppForUninstall(*installed(u"Lumen"_s), true); // the Apps tab's uninstall button
    ASSERT_TRUE(waitForScan());
    ASSERT_TRUE(waitUntil([&] { return bundleCheckbox().isVisible(); }));
    EXPECT_TRUE(find<QWidget>(u"leftoverList"_s).isVisible());
    const QString preferences = library(u"Preferences/com.example.lumen.plist"_s);
    clickLeftoverCheckbox(preferences);
    settle();
    // The unticked plist is still one of the three leftovers, only not selected.
    EXPECT_EQ(state().leftoverItems.size(), 3u);

    // The total is the bundle plus every ticked leftover, and `moved` lists the same paths.
    qint64 expected = state().uninstallerTargetApp->sizeBytes;
    QStringList moved{bundle};
    for (const LeftoverFileItem& item : state().leftoverItems) {
        if (item.isSelected) {
            expected += item.sizeBytes;
            moved.append(item.path);
        }
    }
    const QString size = TruneByteFormatter::format(expected);
    EXPECT_EQ(labelText(u"reclaimableTotal"_s), size);

    // Cancel first: the default and escape button, and nothing moves.
    QTest::mouseClick(&moveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->confirmation() && view->confirmation()->isVisible(); }));
    QMessageBox& box = *view->confirmation();
    EXPECT_EQ(box.text(), u"Move Selected Items to Trash?"_s);
    EXPECT_EQ(box.informativeText(),
        u"TruneUpdate never runs permanent deletion (rm -rf). Selected items (%1) will be safely moved to the "
        u"Trash.\n\nThe app bundle also goes to the Trash: Lumen.app"_s.arg(size));
    EXPECT_GE(box.width(), 440) << "wide enough that the message reads as lines, not a column";
    EXPECT_EQ(box.defaultButton()->text(), u"Cancel"_s);
    EXPECT_EQ(box.escapeButton(), box.defaultButton());
    EXPECT_TRUE(view->uiState().confirmTrashSheet());
    // Escape closes the box through Cancel; the view drops its pointer and nothing is added to the
    // history.
    QTest::keyClick(&box, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !view->confirmation(); }));
    EXPECT_FALSE(view->uiState().confirmTrashSheet());
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_TRUE(state().history.empty());
    EXPECT_TRUE(QFileInfo::exists(bundle));

    confirmWith(u"confirmationMove"_s);
    ASSERT_TRUE(moveDone(0));
    // Three items: the bundle and the two ticked leftovers.
    EXPECT_EQ(toasts.lastMessage(), u"Safely moved 3 items (%1) to Trash."_s.arg(size));
    EXPECT_FALSE(toasts.lastIsError());
    EXPECT_EQ(state().history.front().action, UpdateLogAction::appUninstall);
    const QMap<QString, QString> trashed = trashedOriginals();
    for (const QString& original : moved) {
        SCOPED_TRACE(original.toStdString());
        EXPECT_FALSE(QFileInfo::exists(original));
        // Each moved path needs a restore record whose Path= is the original, and its item must
        // exist in Trash/files.
        ASSERT_TRUE(trashed.contains(original)) << "a restore record with Path= the original";
        EXPECT_TRUE(QFileInfo::exists(trashed.value(original)));
    }
    // As many records as moved paths: nothing else went to the Trash.
    EXPECT_EQ(trashed.size(), moved.size());
    EXPECT_TRUE(QFileInfo::exists(preferences));
    // After the move the app leaves the installed list once the refresh ends, and the picker shows
    // no rows.
    ASSERT_TRUE(waitUntil([&] { return !installed(u"Lumen"_s) && !state().isCheckingUpdates; }));
    settle();
    EXPECT_EQ(view->picker().listModel().rowCount(), 0);
    EXPECT_TRUE(find<QWidget>(u"inspectorWelcome"_s).isVisible());

    // A bundle dropped from the file manager: only its leftovers go.
    std::unique_ptr<QMimeData> dropped(fileDrag({shout}));
    UninstallerDropZone& zone = view->dropZone();
    QDragEnterEvent enter(zone.rect().center(), Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &enter);
    QDropEvent drop(QPointF(zone.rect().center()), Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &drop);
    ASSERT_TRUE(waitUntil([&] { return scanDone() && state().uninstallerTargetApp->name == u"Shout"_s; }));
    settle();
    ASSERT_TRUE(waitUntil([&] { return bundleCheckbox().isVisible(); }));
    // A dropped bundle starts with the bundle option on; the click turns it off, so the total is
    // Shout's single leftover alone.
    EXPECT_TRUE(bundleCheckbox().isChecked());
    QTest::mouseClick(&bundleCheckbox(), Qt::LeftButton);
    settle();
    EXPECT_EQ(labelText(u"reclaimableTotal"_s), TruneByteFormatter::format(state().leftoverItems.front().sizeBytes));
    confirmWith(u"confirmationMove"_s);
    ASSERT_TRUE(moveDone(1));
    // With the bundle left out, the move is logged as a leftover move, not an uninstall.
    EXPECT_EQ(state().history.front().action, UpdateLogAction::leftoverTrash);
    EXPECT_TRUE(QFileInfo(shout).isDir());
    EXPECT_FALSE(QFileInfo::exists(shoutLogs));
    // The log folder went to the Trash under its own name, and the bundle in Downloads has no
    // record.
    EXPECT_EQ(trashedOriginals().value(shoutLogs), trashFiles(u"com.example.shout"_s));
    EXPECT_FALSE(trashedOriginals().contains(shout));
}

// A slow scan for A (a folder of 20,000 files), then B picked at once: no confirmation until B's
// leftovers are in, and A's late result never shows under B.
TEST_F(AppUninstallerViewTest, NoConfirmationWhileLeftoversAreScanned)
{
    makeApp(u"Alpha"_s, u"com.example.alpha"_s);
    makeApp(u"Beta"_s, u"com.example.beta"_s);
    // 20000 files make Alpha's leftover scan slow, so it is still running when Beta is picked.
    fillFolder(library(u"Application Support/com.example.alpha"_s), 20000);
    const QString betaCache = library(u"Caches/com.example.beta"_s);
    BundleMaker::writeFile(betaCache + u"/c"_s, "b");
    auto betaGate = std::make_shared<QSemaphore>();
    // Beta's measurement, and so its scan, waits at its gate until the test releases it.
    start(gatedEnvironment(u"Beta"_s, betaGate));
    bool alphaShownUnderBeta = false;
    // Any change that shows Beta as the target with an Alpha path among the leftovers is recorded.
    QObject::connect(model.get(), &UpdateStudioViewModel::changed, view, [&] {
        if (state().uninstallerTargetApp && state().uninstallerTargetApp->name == u"Beta"_s) {
            for (const LeftoverFileItem& item : state().leftoverItems)
                alphaShownUnderBeta |= item.path.contains(u"alpha"_s);
        }
    });

    pickApp(u"Alpha"_s);
    pickApp(u"Beta"_s);
    // Only the announcement of the picks is delivered, no worker result, so both scans are still
    // in flight.
    announceOnly();
    EXPECT_TRUE(state().isScanningLeftovers);
    EXPECT_FALSE(moveButton().isEnabled());
    // Clicking the disabled button opens nothing.
    QTest::mouseClick(&moveButton(), Qt::LeftButton);
    view->uiState().setConfirmTrashSheet(true); // even when asked for directly
    EXPECT_EQ(view->confirmation(), nullptr);
    EXPECT_FALSE(view->uiState().confirmTrashSheet());

    // Alpha's scan ends while Beta's still waits; then Beta's.
    ASSERT_TRUE(waitUntil([] { return StudioThreadPools::files().activeThreadCount() == 1; }));
    settle();
    EXPECT_TRUE(state().isScanningLeftovers);
    // Alpha's late result is not shown: the list stays empty and the button stays off.
    EXPECT_TRUE(state().leftoverItems.empty());
    EXPECT_FALSE(moveButton().isEnabled());
    betaGate->release();
    ASSERT_TRUE(waitForScan());
    EXPECT_FALSE(alphaShownUnderBeta);
    EXPECT_EQ(state().uninstallerTargetApp->name, u"Beta"_s);
    ASSERT_EQ(state().leftoverItems.size(), 1u);
    EXPECT_EQ(state().leftoverItems.front().path, betaCache);
    EXPECT_TRUE(moveButton().isEnabled());
}

// A move of A (a bundle of 20,000 files, slow to measure) while B is picked: no second
// confirmation while it runs; A goes to the Trash, B and its files stay.
TEST_F(AppUninstallerViewTest, NoConfirmationWhileAMoveRuns)
{
    const QString alpha = makeApp(u"Alpha"_s, u"com.example.alpha"_s);
    // 20000 files inside Alpha's bundle make its measurement slow, so the move is still running
    // when Beta is picked.
    fillFolder(alpha + u"/Contents/Resources"_s, 20000);
    BundleMaker::writeFile(library(u"Caches/com.example.alpha/a"_s), "a");
    const QString beta = makeApp(u"Beta"_s, u"com.example.beta"_s);
    const QString betaCache = library(u"Caches/com.example.beta"_s);
    BundleMaker::writeFile(betaCache + u"/c"_s, "b");
    auto betaGate = std::make_shared<QSemaphore>();
    start(gatedEnvironment(u"Beta"_s, betaGate));
    pickApp(u"Alpha"_s);
    ASSERT_TRUE(waitForScan());
    ASSERT_TRUE(waitUntil([&] { return bundleCheckbox().isVisible(); }));

    confirmWith(u"confirmationMove"_s);
    EXPECT_TRUE(state().isMovingToTrash);
    // Beta is picked while Alpha's move runs; with only the announcement delivered, the button
    // stays off and no box opens.
    pickApp(u"Beta"_s);
    announceOnly();
    EXPECT_FALSE(moveButton().isEnabled());
    view->uiState().setConfirmTrashSheet(true);
    EXPECT_EQ(view->confirmation(), nullptr);

    ASSERT_TRUE(moveDone(0));
    settle();
    // The move has ended, but Beta's scan still waits at its gate, so the button stays off.
    EXPECT_FALSE(moveButton().isEnabled()) << "Beta's leftovers are still being scanned";
    betaGate->release();
    ASSERT_TRUE(waitForScan());
    EXPECT_EQ(state().history.size(), 1u);
    EXPECT_EQ(state().history.front().appName, u"Alpha"_s);
    // Alpha's bundle is in the Trash under its own name, while Beta's bundle and cache are
    // untouched.
    EXPECT_EQ(trashedOriginals().value(alpha), trashFiles(u"Alpha.app"_s));
    EXPECT_FALSE(QFileInfo::exists(alpha));
    EXPECT_TRUE(QFileInfo::exists(beta));
    EXPECT_TRUE(QFileInfo::exists(betaCache));
    EXPECT_EQ(state().uninstallerTargetApp->name, u"Beta"_s);
    ASSERT_EQ(state().leftoverItems.size(), 1u);
    EXPECT_TRUE(moveButton().isEnabled());
}

// A scan of the target starting, and its result landing, while the confirmation is up: the
// confirmation closes at once and moves nothing; asked again, it shows and moves the new list.
TEST_F(AppUninstallerViewTest, TheConfirmationClosesWhenItsListChangesUnderIt)
{
    const QString bundle = makeLumen();
    auto hold = std::make_shared<std::atomic<bool>>(false);
    auto gate = std::make_shared<QSemaphore>();
    UpdateStudioEnvironment environment = home.environment();
    environment.measureSize = [hold, gate](const QString& path, std::stop_token) {
        if (*hold && path.endsWith(u"/Lumen.app"_s))
            gate->acquire();
        // A fixed 4096 for every size; a measurement of Lumen.app waits at the gate only while
        // `hold` is set.
        return qint64(4096);
    };
    start(std::move(environment));
    InstalledAppRecord lumen = *installed(u"Lumen"_s);
    model->inspectAppForUninstall(lumen, true);
    ASSERT_TRUE(waitForScan());
    // With the bundle left out, only leftovers are on the list the confirmation will move.
    model->setIncludeAppBundleInTrash(false);
    settle();
    QTest::mouseClick(&moveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->confirmation() && view->confirmation()->isVisible(); }));

    // The tray or a Trash alert starts a new inspection of the same app; a leftover appears meanwhile.
    const QString newcomer = library(u"Logs/com.example.lumen.log"_s);
    // A new leftover that only the next scan can find.
    BundleMaker::writeFile(newcomer, "new");
    *hold = true;
    lumen.sizeBytes = 0;
    // A new inspection of the same app, its size cleared and `hold` set, so it starts a scan that
    // waits at the gate while the box is open.
    model->inspectAppForUninstall(lumen, false);
    model->setIncludeAppBundleInTrash(false);
    ASSERT_TRUE(waitUntil([&] { return !view->confirmation(); }));
    EXPECT_FALSE(view->uiState().confirmTrashSheet());
    *hold = false;
    // `hold` is cleared first so no new measurement waits; 10 permits release any that already
    // are.
    gate->release(10);
    ASSERT_TRUE(waitForScan());
    // Four leftovers: Lumen's three and the new log.
    EXPECT_EQ(state().leftoverItems.size(), 4u);
    EXPECT_EQ(view->confirmation(), nullptr) << "the result landing opens nothing";
    EXPECT_TRUE(state().history.empty());
    EXPECT_TRUE(trashedOriginals().isEmpty());

    // Asked again, it shows the new list and moves exactly that.
    qint64 expected = 0;
    for (const LeftoverFileItem& item : state().leftoverItems)
        expected += item.sizeBytes;
    QTest::mouseClick(&moveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->confirmation() && view->confirmation()->isVisible(); }));
    EXPECT_TRUE(view->confirmation()->informativeText().contains(u"(%1)"_s.arg(TruneByteFormatter::format(expected))));
    QTest::mouseClick(view->confirmation()->findChild<QPushButton*>(u"confirmationMove"_s), Qt::LeftButton);
    ASSERT_TRUE(moveDone(0));
    EXPECT_TRUE(trashedOriginals().contains(newcomer));
    // Only the four leftovers went to the Trash; the bundle stays in Applications.
    EXPECT_EQ(trashedOriginals().size(), 4);
    EXPECT_TRUE(QFileInfo::exists(bundle));
}

// A target that lies in the Trash (opened from a Trash alert): no bundle option, the bundle never
// counts, and only its leftovers can be moved.
TEST_F(AppUninstallerViewTest, ATargetInTheTrashOffersOnlyItsLeftovers)
{
    const QString bundle = makeLumen();
    start();
    // Moving the bundle to the Trash raises a Trash alert, which is then opened in the
    // uninstaller.
    ASSERT_TRUE(TruneTrash::trashItem(bundle).has_value());
    ASSERT_TRUE(waitUntil([&] { return !state().trashAlerts.empty(); }));
    const TrashLeftoverAlert alert = state().trashAlerts.front();
    model->openTrashAlertInUninstaller(alert);
    // Even with the option forced on, a target in the Trash shows no bundle checkbox and its
    // bundle never counts.
    model->setIncludeAppBundleInTrash(true); // as if something turned it on
    InstalledAppRecord target = *state().uninstallerTargetApp;
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_FALSE(bundleCheckbox().isVisible());
    // The total equals the alert's own total of the leftovers.
    EXPECT_EQ(labelText(u"reclaimableTotal"_s), TruneByteFormatter::format(alert.totalSizeBytes()));
    QTest::mouseClick(&find<TruneGlassButton>(u"clearLeftovers"_s), Qt::LeftButton);
    settle();
    EXPECT_EQ(labelText(u"reclaimableTotal"_s), u"0 B"_s);
    EXPECT_FALSE(moveButton().isEnabled()) << "the bundle alone is never on offer";
    QTest::mouseClick(&find<TruneGlassButton>(u"selectAllLeftovers"_s), Qt::LeftButton);
    settle();
    EXPECT_TRUE(moveButton().isEnabled());
    confirmWith(u"confirmationMove"_s);
    ASSERT_TRUE(moveDone(0));
    EXPECT_EQ(state().history.front().action, UpdateLogAction::leftoverTrash);
    EXPECT_TRUE(QFileInfo(target.path).isDir()) << "the bundle stays where it lies in the Trash";
    // Four records: the bundle's own, from the first move, and the three leftovers.
    EXPECT_EQ(trashedOriginals().size(), 4); // the bundle's own record and its three leftovers
}

// By keyboard alone: the confirmation opens with the default's frame on Cancel; Tab moves the
// focus ring, and the default with it, to "Move to Trash".
TEST_F(AppUninstallerViewTest, TheConfirmationShowsWhereTheKeyboardIs)
{
    makeLumen();
    truneApplyStudioApplicationStyle();
    start();
    ASSERT_TRUE(installed(u"Lumen"_s));
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(qPrintable(language.rawValue()));
        model->setLanguage(language);
        model->inspectAppForUninstall(*installed(u"Lumen"_s), true);
        ASSERT_TRUE(waitForScan());
        QTest::mouseClick(&moveButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return view->confirmation() && view->confirmation()->isVisible(); }));
        QMessageBox& box = *view->confirmation();
        // The box must be the active window for the default frame and the focus ring to show.
        box.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return box.isActiveWindow(); }));
        auto* move = box.findChild<QPushButton*>(u"confirmationMove"_s);
        auto* cancel = box.findChild<QPushButton*>(u"confirmationCancel"_s);
        // Cancel opens as the default and carries its frame; Move to Trash carries no mark.
        EXPECT_EQ(buttonMark(*cancel), ButtonMark::defaultFrame);
        EXPECT_EQ(buttonMark(*move), ButtonMark::none);

        // From Cancel, the next button in the Tab order is the one that moves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), move);
        // After Tab, Move to Trash has the focus ring and Cancel loses its mark.
        EXPECT_EQ(buttonMark(*move), ButtonMark::focusRing);
        EXPECT_EQ(buttonMark(*cancel), ButtonMark::none);
        saveScreenshot(box, u"dialog-uninstall-confirm-focus-"_s + language.rawValue());

        // Escape closes the box without moving anything, so the next language round starts clean.
        QTest::keyClick(&box, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !view->confirmation(); }));
    }
    EXPECT_TRUE(state().history.empty());
}

// A first run with no .app bundles anywhere: the picker says where it looked instead of an
// empty list.
TEST_F(AppUninstallerViewTest, WithNoBundlesThePickerSaysWhereItLooked)
{
    start();
    ASSERT_TRUE(state().installedApps.empty());
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(qPrintable(language.rawValue()));
        model->setLanguage(language);
        settle();
        EXPECT_TRUE(find<QWidget>(u"uninstallerNoAppsNote"_s).isVisible());
        EXPECT_FALSE(find<QListView>(u"uninstallerAppList"_s).isVisible());
        EXPECT_EQ(labelText(u"uninstallerNoAppsTitle"_s),
            language == TruneLanguage::en ? u"No .app bundles found."_s : u"Hiç .app paketi bulunamadı."_s);
        // The detail names the last part of each folder the picker searched.
        for (const QString& folder : home.environment().searchDirectories) {
            const QString name = QFileInfo(folder).fileName();
            EXPECT_TRUE(labelText(u"uninstallerNoAppsDetail"_s).contains(name)) << qPrintable(folder);
        }
        saveScreenshot(*host->window, u"uninstaller-no-apps-"_s + language.rawValue());
    }

    // The first bundle found replaces the note with the list.
    makeApp(u"Nimbus"_s, u"com.example.nimbus"_s);
    // Tells the model that the applications changed, so the new bundle is found.
    StudioTestAccess::reportApplicationsChanged(*model);
    ASSERT_TRUE(waitUntil([&] { return installed(u"Nimbus"_s).has_value(); }));
    settle();
    EXPECT_FALSE(find<QWidget>(u"uninstallerNoAppsNote"_s).isVisible());
    EXPECT_TRUE(find<QListView>(u"uninstallerAppList"_s).isVisible());
    // The language is still Turkish from the loop's last round.
    EXPECT_EQ(labelText(u"uninstallerAppCount"_s), u"1 uygulama"_s);
}

TEST_F(AppUninstallerViewTest, Screenshots)
{
    makeLumen();
    makeApp(u"Nimbus"_s, u"com.example.nimbus"_s);
    // More leftover kinds: a launch agent, saved window state and a deep container path.
    BundleMaker::writeFile(library(u"LaunchAgents/com.example.lumen.helper.plist"_s), "agent");
    BundleMaker::writeFile(library(u"Saved Application State/com.example.lumen.savedState/window_1.data"_s), "w");
    BundleMaker::writeFile(
        library(u"Containers/com.example.lumen/Data/Library/Caches/deep/very/long/path/file"_s), "x");
    auto hold = std::make_shared<std::atomic<bool>>(false);
    auto gate = std::make_shared<QSemaphore>();
    UpdateStudioEnvironment environment = home.environment();
    environment.measureSize = [hold, gate](const QString& path, std::stop_token) {
        if (*hold && path.endsWith(u"/Lumen.app"_s))
            gate->acquire();
        return FastDirectorySizeReader::allocatedSize(path, true);
    };
    truneApplyStudioApplicationStyle();
    start(std::move(environment));
    // Waits for Lumen's size so the rows do not show the placeholder in the shots.
    ASSERT_TRUE(waitUntil([&] { return installed(u"Lumen"_s)->sizeBytes > 0; }));
    settle();

    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        settle();
        saveScreenshot(*host->window, u"uninstaller-welcome-"_s + (language == TruneLanguage::en ? u"en"_s : u"tr"_s));
    }
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        const QString tag = language == TruneLanguage::en ? u"en"_s : u"tr"_s;
        model->setLanguage(language);
        model->setLeftoverSortOrder(LeftoverSortOrder::category);
        model->setUninstallerSortOrder(UninstallerAppSortOrder::sizeDescending);
        model->setSelectedTab(UpdateStudioTab::updates);
        settle();

        model->inspectAppForUninstall(*installed(u"Lumen"_s), true);
        ASSERT_TRUE(waitForScan());
        ASSERT_TRUE(waitUntil([&] { return bundleCheckbox().isVisible(); }));
        clickLeftoverCheckbox(library(u"Preferences/com.example.lumen.plist"_s));
        settle();
        saveScreenshot(*host->window, u"uninstaller-grouped-"_s + tag);
        saveShotOf(view->inspector(), u"inspector-grouped-"_s + tag);

        model->setLeftoverSortOrder(LeftoverSortOrder::sizeDescending);
        model->setUninstallerSortOrder(UninstallerAppSortOrder::newestFirst);
        settle();
        saveScreenshot(*host->window, u"uninstaller-flat-"_s + tag);

        // The sort menu in the studio's dark look.
        auto& sortButton = find<SortMenuButton>(u"uninstallerSortMenu"_s);
        QMenu& sortMenu = sortButton.entriesMenu();
        sortMenu.popup(sortButton.mapToGlobal(QPoint(0, sortButton.height() + 2)));
        ASSERT_TRUE(waitUntil([&] { return sortMenu.isVisible(); }));
        // The open sort menu must use the dark palette: its window colour's lightness is under
        // 0.25.
        EXPECT_LT(sortMenu.palette().color(QPalette::Window).lightnessF(), 0.25);
        saveScreenshotWithPopup(*host->window, sortMenu, u"menus-dark-sort-"_s + tag);
        sortMenu.close();

        QTest::mouseClick(&moveButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return view->confirmation() && view->confirmation()->isVisible(); }));
        saveScreenshot(*view->confirmation(), u"dialog-uninstall-confirm-"_s + tag);
        // The box is rejected so that nothing moves between shots.
        view->confirmation()->reject();
        ASSERT_TRUE(waitUntil([&] { return !view->confirmation(); }));

        // A drag of Nimbus enters the zone only for the targeted look, then leaves without a drop.
        std::unique_ptr<QMimeData> files(fileDrag({home.applications() + u"/Nimbus.app"_s}));
        QDragEnterEvent enter(
            view->dropZone().rect().center(), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view->dropZone(), &enter);
        saveShotOf(view->dropZone(), u"uninstaller-droptarget-"_s + tag);
        QDragLeaveEvent leave;
        QApplication::sendEvent(&view->dropZone(), &leave);

        InstalledAppRecord lumen = *installed(u"Lumen"_s);
        lumen.sizeBytes = 0;
        *hold = true;
        // With the size cleared and `hold` set, the inspection waits at the gate, so the scanning
        // state stays up for the shot.
        model->inspectAppForUninstall(lumen, false);
        settle();
        saveShotOf(view->inspector(), u"inspector-scanning-"_s + tag);
        *hold = false;
        gate->release(10);
        ASSERT_TRUE(waitForScan());

        // Nimbus has no leftovers, so its inspection shows the empty state.
        model->inspectAppForUninstall(*installed(u"Nimbus"_s), false);
        ASSERT_TRUE(waitForScan());
        ASSERT_TRUE(waitUntil([&] { return bundleCheckbox().isVisible(); }));
        saveShotOf(view->inspector(), u"inspector-empty-"_s + tag);
    }
}

} // namespace
