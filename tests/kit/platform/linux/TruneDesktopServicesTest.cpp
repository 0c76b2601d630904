/*
 * Checks that TruneDesktopServices opens URLs through the desktop opener and reveals items, either
 * by asking a file manager on D-Bus or by opening the folder that holds the item. The fixture
 * gives each test a temporary home and a FakeXdgOpen whose runs are recorded; nextOpenerArguments
 * hands those runs out in order through a counter, so a test expects one run per call it makes.
 * The file-manager tests register FakeFileManager on the suite's private session bus, on a
 * connection and thread of its own, and then read back the ShowItems calls it recorded. Tests that
 * need the bus are skipped when it has no address.
 */
#include "kit/platform/TruneDesktopServices.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QThread>

#include <memory>
#include <mutex>
#include <optional>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// One ShowItems call as the fake received it: the URI list and the startup id, unchanged.
struct ShowItemsCall {
    QStringList uris;
    QString startupId;
};

// Stands in for the desktop's file manager. It answers on a thread of its own, since the caller
// blocks its thread while it waits for the answer.
class FakeFileManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // With failing set, each ShowItems call is still recorded and is then answered with a Failed
    // error, which drives the reveal into its fallback.
    explicit FakeFileManager(bool failing)
        : m_failing(failing)
    {
    }

    std::vector<ShowItemsCall> calls() const
    {
        // The lock is needed because ShowItems runs on the fake's own thread while calls() is read
        // from the test thread. A copy is returned, so the caller never holds the live vector.
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

public slots:
    // Exported to D-Bus by ExportAllSlots. The call is recorded before any error reply, so a
    // failing fake still counts the attempt.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_calls.push_back({uris, startupId});
        }
        // sendErrorReply from QDBusContext replaces the normal empty reply, so the caller receives
        // the Failed error instead.
        if (m_failing)
            sendErrorReply(QDBusError::Failed, QStringLiteral("no window can be shown"));
    }

private:
    const bool m_failing;
    // Mutable so that the const calls() can lock it.
    mutable std::mutex m_mutex;
    std::vector<ShowItemsCall> m_calls;
};

// The fake, registered under the file manager's well-known name on its own connection.
class FileManagerOnBus final {
public:
    // The registration result is kept and not asserted here. Each test checks registered() before
    // it relies on the fake.
    FileManagerOnBus(const QString& address, bool failing)
        : m_fileManager(new FakeFileManager(failing))
        , m_connection(QDBusConnection::connectToBus(address, connectionName()))
    {
        // Once moved, the fake's slots run on m_thread, so it can still answer while the test
        // thread waits inside revealInFileManager.
        m_fileManager->moveToThread(&m_thread);
        m_thread.start();
        // Because of &&, the object is only exported once the name is held. A failure in either
        // step leaves m_registered false.
        m_registered = m_connection.registerService(fileManagerService)
            && m_connection.registerObject(fileManagerPath, m_fileManager.get(), QDBusConnection::ExportAllSlots);
    }

    // Teardown reverses setup: the object and name go first, then the connection, and the thread
    // is joined last. The unique_ptr deletes the fake after m_thread is destroyed, and by then
    // that thread has already finished.
    ~FileManagerOnBus()
    {
        m_connection.unregisterObject(fileManagerPath);
        m_connection.unregisterService(fileManagerService);
        // connectToBus hands back an open connection that has the same name. Disconnecting here
        // means the next test's instance gets a fresh connection.
        QDBusConnection::disconnectFromBus(connectionName());
        m_thread.quit();
        m_thread.wait();
    }

    bool registered() const { return m_registered; }
    std::vector<ShowItemsCall> calls() const { return m_fileManager->calls(); }

private:
    static QString connectionName() { return QStringLiteral("trune-test-file-manager"); }

    std::unique_ptr<FakeFileManager> m_fileManager;
    QThread m_thread;
    QDBusConnection m_connection;
    bool m_registered = false;
};

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

class DesktopServicesTest : public ::testing::Test {
protected:
    // Touches the shared private bus once, before the first test of the suite runs.
    static void SetUpTestSuite() { PrivateSessionBus::instance(); }

    // The arguments of the opener's next run, or nullopt when none ran within ten seconds.
    std::optional<QStringList> nextOpenerArguments()
    {
        // Waits until one run more than those already handed out has been recorded, returns that
        // run's arguments, and advances the counter. For example, after two runs have been
        // consumed it waits for three and returns calls()[2].
        if (!m_opener.waitForCalls(m_openerRunsSeen + 1))
            return std::nullopt;
        return m_opener.calls().at(m_openerRunsSeen++);
    }

    // A home with an app bundle, a log file and a dangling link to reveal.
    void makeItems() const
    {
        // The space in "My Tool.app" makes the expected reveal URLs carry %20.
        QDir().mkpath(m_home.filePath(QStringLiteral("Applications/My Tool.app/Contents")));
        QDir().mkpath(m_home.filePath(QStringLiteral("Library/Logs")));
        QFile log(m_home.filePath(QStringLiteral("Library/Logs/app 1.log")));
        // A failing ASSERT here only returns from makeItems; the calling test keeps going.
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        // Nothing named "gone" is ever created, so this symbolic link dangles.
        ASSERT_TRUE(
            QFile::link(m_home.filePath(QStringLiteral("gone")), m_home.filePath(QStringLiteral("Library/dangling"))));
    }

    static const QString& busAddress() { return PrivateSessionBus::instance().address(); }

    TempHome m_home;
    FakeXdgOpen m_opener;
    // Number of opener runs already returned by nextOpenerArguments.
    std::size_t m_openerRunsSeen = 0;
};

} // namespace

TEST_F(DesktopServicesTest, OpenUrlHandsTheEncodedUrlToTheDesktopOpener)
{
    // Each URL is expected as a single argument. Spaces become %20, while ?, &, = and @ stay as
    // written.
    const std::vector<std::pair<QUrl, QString>> cases{
        {QUrl(QStringLiteral("https://example.com/notes?v=1.2&x=a b")),
            QStringLiteral("https://example.com/notes?v=1.2&x=a%20b")},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/My Apps/Foo.app")), QStringLiteral("file:///tmp/My%20Apps/Foo.app")},
        {QUrl(QStringLiteral("mailto:feedback@example.com?subject=Hello there")),
            QStringLiteral("mailto:feedback@example.com?subject=Hello%20there")},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(TruneDesktopServices::openUrl(url));
        EXPECT_EQ(nextOpenerArguments(), QStringList{expected});
    }
}

TEST_F(DesktopServicesTest, OpenUrlRefusesUrlsTheOpenerCouldTakeForOptions)
{
    for (const QString& text :
        {QString(), QStringLiteral("-h"), QStringLiteral("--version"), QStringLiteral("notes.html")}) {
        SCOPED_TRACE(text.toStdString());
        // Only the return value is checked; no opener run is waited for or consumed.
        EXPECT_FALSE(TruneDesktopServices::openUrl(QUrl(text)));
    }
}

// The opener of a desktop with no program for the link runs and answers that it showed nothing;
// a reveal that falls back to it fails with it.
TEST_F(DesktopServicesTest, AnOpenerThatShowedNothingIsAFailure)
{
    makeItems();
    // While noHandler exists, the runs go to it rather than to the fixture's m_opener, as the last
    // check confirms.
    const FakeXdgOpen noHandler(3);
    EXPECT_FALSE(TruneDesktopServices::openUrl(QUrl(QStringLiteral("https://example.com/download.zip"))));
    // No file manager is registered, so the reveal falls back to opening Library/Logs, and the
    // opener's answer makes that fail too.
    EXPECT_FALSE(TruneDesktopServices::revealInFileManager(m_home.filePath(QStringLiteral("Library/Logs/app 1.log"))));
    EXPECT_EQ(noHandler.calls(),
        (std::vector<QStringList>{{QStringLiteral("https://example.com/download.zip")},
            {fileUrl(m_home.filePath(QStringLiteral("Library/Logs")))}}));
    EXPECT_TRUE(m_opener.calls().empty());
}

TEST_F(DesktopServicesTest, RevealWithoutAFileManagerOpensTheFolderHoldingTheItem)
{
    makeItems();
    struct Case {
        const char* name;
        QString item;
        QString folder;
    };
    // A bundle or leftover folder is shown among its neighbours, not opened.
    const std::vector<Case> cases{
        {"file", QStringLiteral("Library/Logs/app 1.log"), QStringLiteral("Library/Logs")},
        {"app bundle", QStringLiteral("Applications/My Tool.app"), QStringLiteral("Applications")},
        {"folder written with a final slash", QStringLiteral("Applications/My Tool.app/"),
            QStringLiteral("Applications")},
        {"dangling symbolic link", QStringLiteral("Library/dangling"), QStringLiteral("Library")},
    };
    // Each reveal must cause exactly one opener run, with the parent folder's URL. With the
    // trailing slash, the parent of the bundle is still Applications.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(TruneDesktopServices::revealInFileManager(m_home.filePath(c.item)));
        EXPECT_EQ(nextOpenerArguments(), QStringList{fileUrl(m_home.filePath(c.folder))});
    }
}

TEST_F(DesktopServicesTest, RevealOfNothingShowsNothing)
{
    // Both an empty path and a missing item return false, and no opener run is consumed.
    EXPECT_FALSE(TruneDesktopServices::revealInFileManager(QString()));
    EXPECT_FALSE(TruneDesktopServices::revealInFileManager(m_home.filePath(QStringLiteral("no/such/item"))));
}

TEST_F(DesktopServicesTest, RevealAsksTheFileManagerToSelectTheItem)
{
    // An empty address means no bus daemon could be started.
    if (busAddress().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    makeItems();
    // false: the fake answers ShowItems without an error.
    const FileManagerOnBus fileManager(busAddress(), false);
    ASSERT_TRUE(fileManager.registered());

    const QString bundle = m_home.filePath(QStringLiteral("Applications/My Tool.app"));
    EXPECT_TRUE(TruneDesktopServices::revealInFileManager(bundle));

    const std::vector<ShowItemsCall> calls = fileManager.calls();
    // Exactly one call, carrying the bundle's own URL rather than its folder's, and an empty
    // startup id.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].uris, QStringList{fileUrl(bundle)});
    EXPECT_EQ(calls[0].startupId, QString());
}

TEST_F(DesktopServicesTest, RevealFallsBackWhenTheFileManagerFails)
{
    if (busAddress().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    makeItems();
    // true: the fake records the call, then answers with an error.
    const FileManagerOnBus fileManager(busAddress(), true);
    ASSERT_TRUE(fileManager.registered());

    EXPECT_TRUE(TruneDesktopServices::revealInFileManager(m_home.filePath(QStringLiteral("Library/Logs/app 1.log"))));

    // The file manager was asked once, and the reveal still succeeded by opening the folder
    // through the opener.
    EXPECT_EQ(fileManager.calls().size(), 1u);
    EXPECT_EQ(nextOpenerArguments(), QStringList{fileUrl(m_home.filePath(QStringLiteral("Library/Logs")))});
}

#include "TruneDesktopServicesTest.moc"
