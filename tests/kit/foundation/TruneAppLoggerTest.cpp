#include "kit/foundation/TruneAppLogger.h"

#include "tests/support/StandardErrorCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

TruneAppLogger::VersionProvider fixedVersion(const char* version = "2.0.1", const char* build = "214")
{
    return [=] { return TruneAppVersion{QString::fromLatin1(version), QString::fromLatin1(build)}; };
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList filesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// Collects what the logger mirrors to Qt's logging for the life of the object.
class MirroredMessages final {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    MirroredMessages() { s_previous = qInstallMessageHandler(&MirroredMessages::record); }
    ~MirroredMessages()
    {
        qInstallMessageHandler(s_previous);
        const std::lock_guard guard(s_lock);
        s_messages.clear();
    }

    std::vector<Message> taken()
    {
        const std::lock_guard guard(s_lock);
        return std::exchange(s_messages, {});
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        const std::lock_guard guard(s_lock);
        s_messages.push_back({type, QString::fromUtf8(context.category), text});
    }

    static inline std::mutex s_lock;
    static inline std::vector<Message> s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

// Sets the process's file creation mask for the life of the object.
class FileCreationMask final {
public:
    explicit FileCreationMask(mode_t mask)
        : m_saved(::umask(mask))
    {
    }
    ~FileCreationMask() { ::umask(m_saved); }
    FileCreationMask(const FileCreationMask&) = delete;
    FileCreationMask& operator=(const FileCreationMask&) = delete;

private:
    mode_t m_saved;
};

class TruneAppLoggerTest : public ::testing::Test {
protected:
    QString logDirectory() const { return home.filePath(QStringLiteral("logs")); }

    std::unique_ptr<TruneAppLogger> makeLogger(
        quint64 maxFileBytes = 1 << 20, int maxRotatedFiles = 5, const QString& appName = QStringLiteral("TruneUpdate"))
    {
        return std::make_unique<TruneAppLogger>(appName, logDirectory(), maxFileBytes, maxRotatedFiles, fixedVersion());
    }

    TempHome home;
    MirroredMessages mirrored; // keeps the mirror out of the test output
};

} // namespace

TEST_F(TruneAppLoggerTest, ClampsSizeAndCopyLimits)
{
    struct Case {
        quint64 maxFileBytes;
        int maxRotatedFiles;
        quint64 expectedBytes;
        int expectedFiles;
    };
    const Case cases[] = {
        {0, 0, 4096, 1},
        {4096, -3, 4096, 1},
        {4097, 1, 4097, 1},
        {2097152, 5, 2097152, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxFileBytes << " bytes, " << c.maxRotatedFiles << " copies");
        const TruneAppLogger logger(
            QStringLiteral("App"), std::nullopt, c.maxFileBytes, c.maxRotatedFiles, fixedVersion());
        EXPECT_EQ(logger.maxFileBytes(), c.expectedBytes);
        EXPECT_EQ(logger.maxRotatedFiles(), c.expectedFiles);
    }
}

TEST_F(TruneAppLoggerTest, NamesFolderFileAndMirrorCategoryAfterTheApp)
{
    struct Case {
        const char* appName;
        const char* folder;
        const char* fileName;
        const char* category;
    };
    const Case cases[] = {
        {"My App", "Quorvane/My App/logs", "my-app.log", "com.quorvane.my-app"},
        {"TruneUpdate", "Quorvane/TruneUpdate/logs", "truneupdate.log", "com.quorvane.truneupdate"},
        {"Dovel  Pro", "Quorvane/Dovel  Pro/logs", "dovel--pro.log", "com.quorvane.dovel--pro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appName);
        TruneAppLogger logger(QString::fromUtf8(c.appName), std::nullopt, 4096, 5, fixedVersion());
        const QString folder = home.dataHome() + QLatin1Char('/') + QString::fromUtf8(c.folder);
        EXPECT_EQ(logger.appName(), QString::fromUtf8(c.appName));
        EXPECT_EQ(logger.logDirectoryURL(), folder);
        EXPECT_EQ(logger.currentLogFileURL(), folder + QLatin1Char('/') + QString::fromUtf8(c.fileName));

        logger.info(QStringLiteral("hello"), QStringLiteral("lifecycle"));
        const auto messages = mirrored.taken();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].category, QString::fromUtf8(c.category));
    }
}

TEST_F(TruneAppLoggerTest, GivenDirectoryIsUsedUnchanged)
{
    const TruneAppLogger logger(QStringLiteral("My App"), logDirectory(), 4096, 5, fixedVersion());
    EXPECT_EQ(logger.logDirectoryURL(), logDirectory());
    EXPECT_EQ(logger.currentLogFileURL(), logDirectory() + QStringLiteral("/my-app.log"));
}

TEST_F(TruneAppLoggerTest, AppNamesCannotLeadTheLogOutOfItsFolder)
{
    const QString quorvane = home.dataHome() + QStringLiteral("/Quorvane/");
    const char* names[] = {"..", ".", "", "../../escaped", "a/../../b", "/etc/x", "..//.."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TruneAppLogger logger(QString::fromUtf8(name), std::nullopt, 4096, 5, fixedVersion());
        logger.info(QStringLiteral("line"), QStringLiteral("test"));

        const QString folder = QDir::cleanPath(logger.logDirectoryURL());
        EXPECT_TRUE(folder.startsWith(quorvane)) << folder.toStdString();
        EXPECT_EQ(folder.mid(quorvane.size()).count(QLatin1Char('/')), 1) << folder.toStdString();
        EXPECT_TRUE(folder.endsWith(QStringLiteral("/logs")));
        EXPECT_EQ(QFileInfo(logger.currentLogFileURL()).absolutePath(), folder);
        EXPECT_EQ(filesBelow(home.path()), QStringList{QFileInfo(logger.currentLogFileURL()).absoluteFilePath()});
        QDir(quorvane).removeRecursively();
    }
}

TEST_F(TruneAppLoggerTest, FirstLineCreatesFolderAndFile)
{
    auto logger = makeLogger();
    EXPECT_FALSE(QFileInfo::exists(logDirectory()));

    logger->info(QStringLiteral("launched"), QStringLiteral("lifecycle"));
    EXPECT_EQ(readFile(logger->currentLogFileURL()).count('\n'), 1);
}

TEST_F(TruneAppLoggerTest, WritesOneExactJsonLinePerCall)
{
    int calls = 0;
    TruneAppLogger logger(QStringLiteral("TruneUpdate"), logDirectory(), 4096, 5, [&calls] {
        ++calls;
        return TruneAppVersion{QStringLiteral("2.0.%1").arg(calls), QStringLiteral("21%1").arg(calls)};
    });
    logger.warn(QStringLiteral("Opened /Applications/Dövel.app with token=abc123"), QStringLiteral("scan"));
    logger.debug(QStringLiteral("second"), QStringLiteral("token=category"));

    const QByteArray text = readFile(logger.currentLogFileURL());
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty()); // every line ends in exactly one line feed

    static const QRegularExpression idAndTime(
        QStringLiteral(R"re("id":"([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})".*)re"
                       R"re("timestamp":"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")re"));
    struct Expected {
        const char* before;
        const char* between;
        const char* after;
    };
    const Expected expected[] = {
        {R"({"build":"211","category":"scan","id":")",
            R"(","level":"warn","message":"Opened \/Applications\/D)"
            "\xc3\xb6"
            R"(vel.app with token=[REDACTED]","timestamp":")",
            R"(","version":"2.0.1"})"},
        {R"({"build":"212","category":"token=category","id":")",
            R"(","level":"debug","message":"second","timestamp":")", R"(","version":"2.0.2"})"},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QRegularExpressionMatch match = idAndTime.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(lines[i],
            expected[i].before + match.captured(1).toUtf8() + expected[i].between + match.captured(2).toUtf8()
                + expected[i].after);
    }
    EXPECT_EQ(calls, 2);
}

TEST_F(TruneAppLoggerTest, MirrorsEachLevelWithCategoryAndRedactedMessage)
{
    struct Case {
        TruneLogLevel level;
        QtMsgType type;
    };
    const Case cases[] = {
        {TruneLogLevel::debug, QtDebugMsg},
        {TruneLogLevel::info, QtInfoMsg},
        {TruneLogLevel::warn, QtCriticalMsg},
        {TruneLogLevel::error, QtCriticalMsg},
    };
    auto logger = makeLogger(4096, 5, QStringLiteral("My App"));
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.level).toStdString());
        logger->log(c.level, QStringLiteral("net"), QStringLiteral("Authorization: Bearer abcdefgh12345678"));
        const auto messages = mirrored.taken();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, c.type);
        EXPECT_EQ(messages[0].category, QStringLiteral("com.quorvane.my-app"));
        EXPECT_EQ(messages[0].text, QStringLiteral("[net] Authorization: Bearer [REDACTED]"));
    }
}

TEST(TruneAppLoggerRedactionTest, RedactsSecretsAndKeepsTheRest)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        // bearer tokens
        {"Authorization: Bearer abcdefgh", "Authorization: Bearer [REDACTED]"},
        {"bearer\tabc.def_ghi-jkl rest", "bearer\t[REDACTED] rest"},
        {"Bearer abcdefg", "Bearer abcdefg"},
        {"BEARER   a1b2c3d4e5", "BEARER   [REDACTED]"},
        {"Bearer ab+cd/ef+gh/ij==", "Bearer [REDACTED]"},
        {"Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl+/= done", "Bearer [REDACTED] done"},
        {"Bearer abc+de=", "Bearer abc+de="},
        // sk- and AIza keys
        {"key sk-abcdefghij0123 used", "key [REDACTED_KEY] used"},
        {"key sk-abcdefghi used", "key sk-abcdefghi used"},
        {"xsk-abcdefghij0123", "xsk-abcdefghij0123"},
        {"maps AIzaSyA1234567890abcdef!", "maps [REDACTED_KEY]!"},
        {"maps AIza123456789012345", "maps AIza123456789012345"},
        // assignments as they stand
        {"password = hunter2, then more words", "password = [REDACTED], then more words"},
        {"PassWord=hunter2;next", "PassWord=[REDACTED];next"},
        {"API-KEY: abc123 tail", "API-KEY: [REDACTED] tail"},
        {"api_key=abc apikey:def api-key = ghi", "api_key=[REDACTED] apikey:[REDACTED] api-key = [REDACTED]"},
        {"my_secret:abc'def", "my_secret:[REDACTED]'def"},
        {"token=abc\"def", "token=[REDACTED]\"def"},
        {"token expired, secret rotated", "token expired, secret rotated"},
        // quoted names and values
        {R"({"password":"hunter2","user":"ann"})", R"({"password":"[REDACTED]","user":"ann"})"},
        {R"({"token": "two words"})", R"({"token": "[REDACTED]"})"},
        {"{'token': 'x', 'n': 1}", "{'token': '[REDACTED]', 'n': 1}"},
        {R"(secret="a\"b c" tail)", R"(secret="[REDACTED]" tail)"},
        {"password='unterminated value\nnext line", "password='[REDACTED]\nnext line"},
        {R"(password="")", R"(password="")"},
        // non-ASCII blanks and words
        {"token:\u00a0geheim", "token:\u00a0[REDACTED]"},
        {"Schlüssel sk-äbcdefghij0123", "Schlüssel sk-äbcdefghij0123"},
        // passwords inside URLs; the user name and the host stay
        {"clone https://ann:hunter2@example.com/repo.git", "clone https://ann:[REDACTED]@example.com/repo.git"},
        {"https://x-access-token:abc123@github.com/o/r", "https://x-access-token:[REDACTED]@github.com/o/r"},
        {"postgres://admin:p@ss:w0rd@db:5432/app", "postgres://admin:[REDACTED]@db:5432/app"},
        {"https://:abc123@example.com", "https://:[REDACTED]@example.com"},
        {"http://example.com:8080/a?b=c@d", "http://example.com:8080/a?b=c@d"},
        {"ssh://git@example.com/repo, mail ann:x@example.com", "ssh://git@example.com/repo, mail ann:x@example.com"},
        // Authorization headers of every scheme and cookies: the whole value; a known scheme stays
        {"Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic [REDACTED]"},
        {"authorization: token abc", "authorization: token [REDACTED]"},
        {"Authorization: Bearer abc", "Authorization: Bearer [REDACTED]"},
        {R"(Authorization: Digest username="ann", response="6629fae4")", "Authorization: Digest [REDACTED]"},
        {"Authorization: opaque-value rest\nnext line", "Authorization: [REDACTED]\nnext line"},
        {"Proxy-Authorization: Negotiate YIIabc", "Proxy-Authorization: Negotiate [REDACTED]"},
        {R"({"Authorization": "Basic dXNl", "Accept": "*/*"})",
            R"({"Authorization": "Basic [REDACTED]", "Accept": "*/*"})"},
        {"{'authorization': 'AWS4-HMAC-SHA256 Credential=AKIA/x'}", "{'authorization': 'AWS4-HMAC-SHA256 [REDACTED]'}"},
        {"Cookie: session=abc; theme=dark", "Cookie: [REDACTED]"},
        {"Set-Cookie: id=a3fWa; Secure; HttpOnly", "Set-Cookie: [REDACTED]"},
        {"authorization failed, cookies cleared", "authorization failed, cookies cleared"},
        // GitHub tokens
        {"push ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8 done", "push [REDACTED_KEY] done"},
        {"gho_16C7e42F292c6912E7710c838347Ae178B4a", "[REDACTED_KEY]"},
        {"github_pat_11ABCDEFG0123456789_abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVW.",
            "[REDACTED_KEY]."},
        {"branch ghp_short and github_pat_x", "branch ghp_short and github_pat_x"},
        // more assignment names
        {"passwd=hunter2 next", "passwd=[REDACTED] next"},
        {"DB_PWD: hunter2", "DB_PWD: [REDACTED]"},
        {"aws_secret_access_key=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "aws_secret_access_key=[REDACTED]"},
        {"AWS_SECRET_ACCESS_KEY = abc, region", "AWS_SECRET_ACCESS_KEY = [REDACTED], region"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TruneAppLogger::redactSecrets(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST_F(TruneAppLoggerTest, RotatesOnlyAFileThatReachedTheThreshold)
{
    struct Case {
        qsizetype existingBytes;
        bool rotates;
    };
    const Case cases[] = {{4095, false}, {4096, true}, {5000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existingBytes);
        auto logger = makeLogger(4096, 5);
        logger->clear();
        const QByteArray existing(c.existingBytes, 'x');
        writeFile(logger->currentLogFileURL(), existing);

        logger->info(QStringLiteral("next"), QStringLiteral("test"));

        const QByteArray current = readFile(logger->currentLogFileURL());
        EXPECT_EQ(QFileInfo::exists(logger->currentLogFileURL() + QStringLiteral(".1")), c.rotates);
        if (c.rotates) {
            EXPECT_EQ(readFile(logger->currentLogFileURL() + QStringLiteral(".1")), existing);
            EXPECT_EQ(current.count('\n'), 1);
        } else {
            EXPECT_TRUE(current.startsWith(existing));
            EXPECT_EQ(current.count('\n'), 1);
        }
    }
}

TEST_F(TruneAppLoggerTest, RotationShiftsCopiesAndDropsTheOldest)
{
    struct Case {
        int maxRotatedFiles;
        std::map<QString, QByteArray> before; // suffix -> content, "" is the current file
        std::map<QString, QByteArray> after;  // the current file is checked separately
    };
    const QByteArray full(4096, 'c');
    const Case cases[] = {
        {1, {{"", full}, {".1", "one"}}, {{".1", full}}},
        {2, {{"", full}, {".1", "one"}, {".2", "two"}}, {{".1", full}, {".2", "one"}}},
        {3, {{"", full}, {".1", "one"}}, {{".1", full}, {".2", "one"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxRotatedFiles);
        QDir(logDirectory()).removeRecursively();
        auto logger = makeLogger(4096, c.maxRotatedFiles);
        for (const auto& [suffix, content] : c.before)
            writeFile(logger->currentLogFileURL() + suffix, content);

        logger->info(QStringLiteral("fresh"), QStringLiteral("test"));

        QStringList expectedFiles{logger->currentLogFileURL()};
        for (const auto& [suffix, content] : c.after) {
            EXPECT_EQ(readFile(logger->currentLogFileURL() + suffix), content) << suffix.toStdString();
            expectedFiles.append(logger->currentLogFileURL() + suffix);
        }
        expectedFiles.sort();
        EXPECT_EQ(filesBelow(logDirectory()), expectedFiles);
        const auto entries = logger->recentEntries(10, TruneLogLevel::debug);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, QStringLiteral("fresh"));
    }
}

TEST_F(TruneAppLoggerTest, RecentEntriesAreNewestFirstFilteredAndLimited)
{
    auto logger = makeLogger();
    logger->debug(QStringLiteral("d1"), QStringLiteral("c"));
    logger->info(QStringLiteral("i1"), QStringLiteral("c"));
    logger->warn(QStringLiteral("w1"), QStringLiteral("c"));
    logger->error(QStringLiteral("e1"), QStringLiteral("c"));
    logger->info(QStringLiteral("i2"), QStringLiteral("c"));

    struct Case {
        int limit;
        TruneLogLevel minimumLevel;
        QStringList messages;
    };
    const Case cases[] = {
        {120, TruneLogLevel::debug, {"i2", "e1", "w1", "i1", "d1"}},
        {2, TruneLogLevel::debug, {"i2", "e1"}},
        {120, TruneLogLevel::info, {"i2", "e1", "w1", "i1"}},
        {120, TruneLogLevel::warn, {"e1", "w1"}},
        {1, TruneLogLevel::error, {"e1"}},
        {0, TruneLogLevel::debug, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " from " << rawValue(c.minimumLevel).toStdString());
        QStringList messages;
        for (const TruneLogEntry& entry : logger->recentEntries(c.limit, c.minimumLevel))
            messages.append(entry.message);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(TruneAppLoggerTest, RecentEntriesSkipLinesThatAreNotEntries)
{
    auto logger = makeLogger();
    logger->info(QStringLiteral("first"), QStringLiteral("c"));
    logger->info(QStringLiteral("second"), QStringLiteral("c"));
    const QByteArray valid = readFile(logger->currentLogFileURL());
    const QByteArray warningLevel
        = QByteArray(valid.split('\n')[0]).replace(R"("level":"info")", R"("level":"warning")");
    const QByteArray accented
        = TruneLogEntry{{}, {}, TruneLogLevel::info, {}, QStringLiteral("Dövel"), {}, {}}.jsonLine();
    const QByteArray cutInsideCharacter = accented.left(accented.indexOf("\xc3\xb6") + 1);

    struct Case {
        const char* name;
        QByteArray tail;
    };
    const Case cases[] = {
        {"cut off by a crash", valid.split('\n')[1].left(40)},
        {"cut inside a character", cutInsideCharacter},
        {"unknown level", warningLevel + '\n'},
        {"foreign text and blank lines", "\n\nnot a log line\n\n"},
        {"invalid UTF-8", "\xff\xfe{}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(logger->currentLogFileURL(), valid + c.tail);
        QStringList messages;
        for (const TruneLogEntry& entry : logger->recentEntries(120, TruneLogLevel::debug))
            messages.append(entry.message);
        EXPECT_EQ(messages, (QStringList{"second", "first"}));
    }
}

TEST_F(TruneAppLoggerTest, RecentEntriesReadOnlyTheCurrentFile)
{
    auto logger = makeLogger();
    EXPECT_TRUE(logger->recentEntries(120, TruneLogLevel::debug).empty());
    logger->info(QStringLiteral("old"), QStringLiteral("c"));
    QFile::rename(logger->currentLogFileURL(), logger->currentLogFileURL() + QStringLiteral(".1"));
    EXPECT_TRUE(logger->recentEntries(120, TruneLogLevel::debug).empty());
    writeFile(logger->currentLogFileURL(), {});
    EXPECT_TRUE(logger->recentEntries(120, TruneLogLevel::debug).empty());
}

TEST_F(TruneAppLoggerTest, ExportPlainTextListsEntriesOldestFirst)
{
    auto logger = makeLogger();
    EXPECT_EQ(logger->exportPlainText(250, TruneLogLevel::debug), QString());

    logger->info(QStringLiteral("launched"), QStringLiteral("lifecycle"));
    logger->warn(QStringLiteral("slow scan"), QStringLiteral("scan"));
    logger->error(QStringLiteral("password=hunter2"), QStringLiteral("auth"));

    const auto entries = logger->recentEntries(250, TruneLogLevel::debug);
    ASSERT_EQ(entries.size(), 3u);
    const QString expected = QStringLiteral("[%1] [INFO] [v2.0.1#214] [lifecycle] launched\n"
                                            "[%2] [WARN] [v2.0.1#214] [scan] slow scan\n"
                                            "[%3] [ERROR] [v2.0.1#214] [auth] password=[REDACTED]")
                                 .arg(entries[2].timestamp, entries[1].timestamp, entries[0].timestamp);
    EXPECT_EQ(logger->exportPlainText(250, TruneLogLevel::debug), expected);
    EXPECT_EQ(logger->exportPlainText(250, TruneLogLevel::error),
        QStringLiteral("[%1] [ERROR] [v2.0.1#214] [auth] password=[REDACTED]").arg(entries[0].timestamp));
}

TEST_F(TruneAppLoggerTest, ClearDeletesTheLogAndItsCopiesOnly)
{
    auto logger = makeLogger(4096, 2);
    logger->clear(); // nothing there yet
    for (const char* suffix : {"", ".1", ".2", ".3"})
        writeFile(logger->currentLogFileURL() + QLatin1String(suffix), "x");
    writeFile(logDirectory() + QStringLiteral("/other.log"), "keep");

    logger->clear();

    EXPECT_EQ(filesBelow(logDirectory()),
        (QStringList{
            logDirectory() + QStringLiteral("/other.log"), logger->currentLogFileURL() + QStringLiteral(".3")}));
    logger->info(QStringLiteral("again"), QStringLiteral("c"));
    EXPECT_EQ(logger->recentEntries(10, TruneLogLevel::debug).size(), 1u);
}

TEST_F(TruneAppLoggerTest, WriteFailureIsOneLineOnStandardErrorAndTheEntryIsDropped)
{
    auto logger = makeLogger(1 << 20, 5, QStringLiteral("Broken App"));
    QDir().mkpath(logger->currentLogFileURL()); // the file's place is taken by a folder

    StandardErrorCapture capture(home.filePath(QStringLiteral("stderr.txt")));
    logger->error(QStringLiteral("lost"), QStringLiteral("c"));
    const QByteArray text = capture.text();

    EXPECT_EQ(text,
        (QStringLiteral("[TruneAppLogger:Broken App] write failed: Is a directory: ") + logger->currentLogFileURL()
            + QLatin1Char('\n'))
            .toUtf8());
    EXPECT_TRUE(logger->recentEntries(10, TruneLogLevel::debug).empty());
}

// A link planted at the log's place, to a file that exists or to one that does not yet, is neither
// written nor read through; the line is reported as lost instead.
TEST_F(TruneAppLoggerTest, ALinkAtTheLogsPlaceIsNotFollowed)
{
    struct Case {
        const char* name;
        bool targetExists;
    };
    const Case cases[] = {{"to an existing file", true}, {"to a missing file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logDirectory()).removeRecursively();
        auto logger = makeLogger();
        const QString target = home.filePath(u"elsewhere/target.log"_s);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        const QByteArray entryOfTheTarget
            = TruneLogEntry{u"1"_s, u"t"_s, TruneLogLevel::info, u"c"_s, u"the target's own"_s, u"1"_s, u"1"_s}
                  .jsonLine()
            + '\n';
        if (c.targetExists)
            writeFile(target, entryOfTheTarget);
        QDir().mkpath(logDirectory());
        ASSERT_TRUE(QFile::link(target, logger->currentLogFileURL()));

        StandardErrorCapture capture(home.filePath(u"stderr.txt"_s));
        logger->info(u"password=hunter2 written through a link"_s, u"c"_s);
        const QByteArray text = capture.text();

        EXPECT_TRUE(text.startsWith("[TruneAppLogger:TruneUpdate] write failed: ")) << text.toStdString();
        EXPECT_EQ(QFileInfo::exists(target), c.targetExists);
        EXPECT_EQ(readFile(target), c.targetExists ? entryOfTheTarget : QByteArray());
        EXPECT_TRUE(logger->recentEntries(10, TruneLogLevel::debug).empty());
    }
}

// Only the user may read the log: folders the logger makes are 0700, its files 0600, rotated
// copies included, and a file an earlier version left readable by others is narrowed.
TEST_F(TruneAppLoggerTest, LogFilesAndFoldersAreTheUsersAlone)
{
    const FileCreationMask commonMask(022); // what the old 0666 and 0777 came out as
    TruneAppLogger logger(u"Private App"_s, std::nullopt, 4096, 2, fixedVersion());
    const QString padding(4000, u'p');
    for (int line = 0; line < 3; ++line)
        logger.info(padding, u"c"_s); // each line fills the file, so the next one rotates it

    const auto modeOf = [](const QString& path) {
        struct stat status { };
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        return status.st_mode & 07777;
    };
    for (const QString& folder :
        {home.dataHome() + u"/Quorvane"_s, home.dataHome() + u"/Quorvane/Private App"_s, logger.logDirectoryURL()})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    for (const QString& file :
        {logger.currentLogFileURL(), logger.currentLogFileURL() + u".1"_s, logger.currentLogFileURL() + u".2"_s})
        EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();

    writeFile(logger.currentLogFileURL(), {});
    ASSERT_EQ(::chmod(QFile::encodeName(logger.currentLogFileURL()).constData(), 0644), 0);
    logger.info(u"after an upgrade"_s, u"c"_s);
    EXPECT_EQ(modeOf(logger.currentLogFileURL()), 0600u);
}

TEST_F(TruneAppLoggerTest, FolderThatCannotBeMadeIsReportedToo)
{
    writeFile(logDirectory(), "a file where the folder belongs");
    auto logger = makeLogger();

    StandardErrorCapture capture(home.filePath(QStringLiteral("stderr.txt")));
    logger->info(QStringLiteral("lost"), QStringLiteral("c"));
    const QByteArray text = capture.text();

    EXPECT_TRUE(text.startsWith("[TruneAppLogger:TruneUpdate] write failed: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(logDirectory().toUtf8() + '\n')) << text.toStdString();
    EXPECT_EQ(text.count('\n'), 1);
}

TEST_F(TruneAppLoggerTest, ConcurrentWritersOfOneFileKeepEveryLineWhole)
{
    // Two logger objects on one folder stand for two processes: each opens the file on its own.
    auto first = makeLogger();
    auto second = makeLogger();
    constexpr int threadsPerLogger = 4;
    constexpr int linesPerThread = 150;
    const QString padding(400, QLatin1Char('p'));

    std::vector<std::thread> threads;
    for (TruneAppLogger* logger : {first.get(), second.get()}) {
        for (int t = 0; t < threadsPerLogger; ++t) {
            const QString writer = QStringLiteral("%1-%2").arg(logger == first.get() ? 1 : 2).arg(t);
            threads.emplace_back([logger, writer, &padding] {
                for (int i = 0; i < linesPerThread; ++i)
                    logger->info(writer + QLatin1Char(':') + QString::number(i) + padding, writer);
            });
        }
    }
    for (std::thread& thread : threads)
        thread.join();

    const QList<QByteArray> lines = readFile(first->currentLogFileURL()).split('\n');
    ASSERT_EQ(lines.size(), 2 * threadsPerLogger * linesPerThread + 1);
    std::set<QString> messages;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const TruneJsonResult<TruneLogEntry> entry = truneJsonDecode<TruneLogEntry>(lines[i]);
        ASSERT_TRUE(entry) << lines[i].left(120).toStdString();
        messages.insert(entry->message);
    }
    EXPECT_EQ(messages.size(), size_t(2 * threadsPerLogger * linesPerThread));
}

TEST_F(TruneAppLoggerTest, SharedLoggerIsOnePerExactName)
{
    TruneAppLogger& first = TruneAppLogger::shared(QStringLiteral("Shared Tallyra"), fixedVersion("3.1", "31"));
    TruneAppLogger& again = TruneAppLogger::shared(QStringLiteral("Shared Tallyra"), fixedVersion("9.9", "99"));
    TruneAppLogger& otherCase = TruneAppLogger::shared(QStringLiteral("shared tallyra"));

    EXPECT_EQ(&first, &again);
    EXPECT_NE(&first, &otherCase);
    EXPECT_EQ(first.logDirectoryURL(), home.dataHome() + QStringLiteral("/Quorvane/Shared Tallyra/logs"));
    EXPECT_EQ(first.maxFileBytes(), 2097152u);
    EXPECT_EQ(first.maxRotatedFiles(), 5);

    again.info(QStringLiteral("from the second call"), QStringLiteral("c"));
    otherCase.info(QStringLiteral("without provider"), QStringLiteral("c"));
    const auto withProvider = first.recentEntries(1, TruneLogLevel::debug);
    const auto withoutProvider = otherCase.recentEntries(1, TruneLogLevel::debug);
    ASSERT_EQ(withProvider.size(), 1u);
    ASSERT_EQ(withoutProvider.size(), 1u);
    EXPECT_EQ(withProvider[0].version, QStringLiteral("3.1"));
    EXPECT_EQ(withProvider[0].build, QStringLiteral("31"));
    const TruneAppVersion mainVersion = TruneAppVersion::current();
    EXPECT_EQ(withoutProvider[0].version, mainVersion.shortVersion);
    EXPECT_EQ(withoutProvider[0].build, mainVersion.buildNumber);
}
