/*
 * Checks FastDirectorySizeReader against real files built in a temporary home: each expected
 * figure comes from lstat's block count (through blocksOnDisk, which writeFile and writeSparseFile
 * return), and is compared with what allocatedSize and cachedSize report. The reader's cache is
 * reached only through free functions, so the fixture empties it before and after every test, or
 * one test's entries would be seen by the next. Helpers make the awkward entries a walk meets:
 * links, pipes, sockets, sparse files and files that are one hole. DescriptorBudget limits how
 * many descriptors the walk can open, and UnreadableFolderTest runs a copied probe program under
 * an unprivileged user for the permission cases.
 */
#include "core/inventory/FastDirectorySizeReader.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <limits>
#include <stop_token>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using FastDirectorySizeReader::allocatedSize;
using FastDirectorySizeReader::cachedSize;

// The user and group id the probe drops to when the tests run as root.
constexpr uid_t kNobody = 65534;

// QFile::encodeName gives the local 8-bit form of the name that the POSIX calls below expect.
QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// What the file system reports as allocated for one file: the figure every measurement is
// checked against.
qint64 blocksOnDisk(const QString& path)
{
    struct stat info { };
    EXPECT_EQ(lstat(encoded(path).constData(), &info), 0) << path.toStdString();
    // st_blocks counts 512-byte units whatever the file system's own block size, so 8 blocks is
    // 4096 bytes; lstat measures a link itself, never its target.
    return static_cast<qint64>(info.st_blocks) * 512;
}

// Counts the entries of /proc/self/fd. Tests take it before and after a measurement, so a
// descriptor left open by the reader shows as a difference.
qsizetype openDescriptorCount()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

void setModificationTime(const QString& path, time_t seconds)
{
    // Index 0 is the access time and index 1 the modification time; both are set to the same
    // second. With AT_SYMLINK_NOFOLLOW a link's own times change, not its target's.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, encoded(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Leaves exactly `freeDescriptors` descriptors to open until it goes out of scope: holes below
// the highest open descriptor are filled, and the soft limit is set just above.
class DescriptorBudget final {
public:
    explicit DescriptorBudget(int freeDescriptors)
    {
        // The limit is saved here so the destructor can restore it unchanged.
        getrlimit(RLIMIT_NOFILE, &m_saved);
        int highest = 0;
        for (const QString& name :
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            highest = std::max(highest, name.toInt());
        // open returns the lowest free number, so each call fills the lowest hole below the
        // highest open descriptor. The loop stops at the first descriptor above that highest one,
        // which is closed again, or when open fails. Example: with 0, 1, 2 and 5 open, highest is
        // 5, the fillers take 3 and 4, and 6 is closed.
        for (int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) {
            if (fd > highest) {
                close(fd);
                break;
            }
            m_fillers.push_back(fd);
        }
        rlimit limited = m_saved;
        // Every number up to highest is now in use, so a soft limit of highest + 1 +
        // freeDescriptors leaves exactly that many to open. In the example above, a budget of 3
        // gives a limit of 9 and leaves 6, 7 and 8.
        limited.rlim_cur = static_cast<rlim_t>(highest + 1 + freeDescriptors);
        setrlimit(RLIMIT_NOFILE, &limited);
    }
    ~DescriptorBudget()
    {
        setrlimit(RLIMIT_NOFILE, &m_saved);
        for (const int fd : m_fillers)
            close(fd);
    }
    DescriptorBudget(const DescriptorBudget&) = delete;
    DescriptorBudget& operator=(const DescriptorBudget&) = delete;

private:
    rlimit m_saved{};
    std::vector<int> m_fillers;
};

class FastDirectorySizeReaderTest : public ::testing::Test {
protected:
    // The cache belongs to FastDirectorySizeReader itself, not to this fixture, so it is emptied
    // on both sides of each test.
    void SetUp() override { FastDirectorySizeReader::clearCache(); }
    void TearDown() override { FastDirectorySizeReader::clearCache(); }

    QString path(const QString& relative) const { return home.filePath(relative); }

    void makeDirectory(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }

    // Writes `length` bytes and returns the file's allocated size.
    qint64 writeFile(const QString& relative, qint64 length) const
    {
        // The parent folders are made first, so a relative path several levels deep can be written
        // in one call. The figure returned is the allocation, not `length`, because that is what
        // the reader counts.
        QFile file(path(relative));
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(length, 'x'));
        file.close();
        return blocksOnDisk(path(relative));
    }

    // A file of `length` bytes with a single written byte in the middle.
    qint64 writeSparseFile(const QString& relative, qint64 length) const
    {
        const int fd = open(encoded(path(relative)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        // ftruncate gives the file its length without allocating blocks; the one byte written at
        // length / 2 allocates only the blocks around that offset.
        EXPECT_EQ(ftruncate(fd, length), 0);
        EXPECT_EQ(pwrite(fd, "x", 1, length / 2), 1);
        close(fd);
        return blocksOnDisk(path(relative));
    }

    // A file of `length` bytes that is one hole: no data written, so most file systems give it no
    // blocks at all, as network and FUSE file systems report for files that do take space.
    // Returns its block count.
    blkcnt_t writeHoleFile(const QString& relative, qint64 length) const
    {
        const int fd = open(encoded(path(relative)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, length), 0);
        close(fd);
        // The raw block count is returned, not bytes, so the caller can tell whether the file
        // system allocated anything at all and skip when it did.
        struct stat info { };
        EXPECT_EQ(lstat(encoded(path(relative)).constData(), &info), 0);
        return info.st_blocks;
    }

    void makeSymlink(const QString& target, const QString& relative) const
    {
        ASSERT_EQ(symlink(encoded(target).constData(), encoded(path(relative)).constData()), 0);
    }

    void makeFifo(const QString& relative) const { ASSERT_EQ(mkfifo(encoded(path(relative)).constData(), 0644), 0); }

    void makeSocket(const QString& relative) const
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = encoded(path(relative));
        // The path plus its terminating zero must fit in sun_path; the strict comparison keeps at
        // least one byte, which is zero from the value-initialized address.
        ASSERT_LT(static_cast<size_t>(socketPath.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        // bind creates the socket file on disk; closing the descriptor afterwards leaves that file
        // in place to be measured.
        EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
    }

    // An app bundle with an Info.plist and one resource; returns its path.
    QString makeBundle(const QString& relative) const
    {
        writeFile(relative + QStringLiteral("/Contents/Info.plist"), 300);
        writeFile(relative + QStringLiteral("/Contents/Resources/icon.png"), 5000);
        return path(relative);
    }

    TempHome home;
};

// A path that is empty, missing or any kind of link measures 0 with or without the cache, and
// leaves no entry: a link given as the root is not followed, even when its target is a file or
// folder with data.
TEST_F(FastDirectorySizeReaderTest, NothingToMeasureGivesZeroAndIsNotCached)
{
    writeFile(QStringLiteral("big.bin"), 200000);
    writeFile(QStringLiteral("folder/inner.bin"), 200000);
    makeSymlink(path(QStringLiteral("big.bin")), QStringLiteral("link-to-file"));
    makeSymlink(path(QStringLiteral("folder")), QStringLiteral("link-to-folder"));
    makeSymlink(path(QStringLiteral("gone")), QStringLiteral("dangling"));

    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"empty path", QString()},
        {"missing path", path(QStringLiteral("missing"))},
        {"link to a file", path(QStringLiteral("link-to-file"))},
        {"link to a folder", path(QStringLiteral("link-to-folder"))},
        {"dangling link", path(QStringLiteral("dangling"))},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(allocatedSize(row.path, true), 0);
        EXPECT_EQ(allocatedSize(row.path, false), 0);
        EXPECT_EQ(cachedSize(row.path), std::nullopt);
    }
    EXPECT_EQ(FastDirectorySizeReader::cacheCount(), 0);
}

TEST_F(FastDirectorySizeReaderTest, FileMeasuresItsAllocatedBlocksNotItsLength)
{
    const qint64 oneByte = writeFile(QStringLiteral("one-byte"), 1);
    // Even one byte takes at least one 512-byte unit, so the measurement must be the allocation
    // and not the length of 1.
    ASSERT_GE(oneByte, 512);
    EXPECT_EQ(allocatedSize(path(QStringLiteral("one-byte")), false), oneByte);

    writeFile(QStringLiteral("empty"), 0);
    EXPECT_EQ(allocatedSize(path(QStringLiteral("empty")), false), 0);

    constexpr qint64 oneGiB = qint64{1} << 30;
    const qint64 sparse = writeSparseFile(QStringLiteral("sparse"), oneGiB);
    // The 1 GiB length must not show up: the measurement is the few blocks allocated around the
    // one written byte.
    ASSERT_LT(sparse, 1 << 20) << "the file system did not keep the file sparse";
    EXPECT_EQ(allocatedSize(path(QStringLiteral("sparse")), false), sparse);
}

// fileAllocatedBytes takes blocks times 512 when the count is positive and the logical size
// otherwise, clamping a negative size to 0 and the product to the largest qint64. Example: 8
// blocks give 4096 whether the length is 1 or 1 GiB; 16 blocks with a length of 100 give 8192; 0
// blocks with a length of 5000 give 5000; largest / 256 blocks times 512 is about twice the
// largest value, so the result saturates at largest.
TEST(FastDirectorySizeReaderRuleTest, FileCountsItsBlocksOrElseItsLogicalSize)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const struct {
        const char* name;
        qint64 blocks;
        qint64 logicalSize;
        qint64 expected;
    } cases[] = {
        {"empty file", 0, 0, 0},
        {"one byte in one 4 KiB block", 8, 1, 4096},
        {"sparse: fewer blocks than its length", 8, qint64{1} << 30, 4096},
        {"more blocks than its length", 16, 100, 8192},
        {"no blocks reported (network or FUSE)", 0, 5000, 5000},
        {"negative block count taken as none", -1, 5000, 5000},
        {"negative length counts nothing", 0, -1, 0},
        {"blocks beyond the largest total", largest / 256, 0, largest},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FastDirectorySizeReader::fileAllocatedBytes(row.blocks, row.logicalSize), row.expected);
    }
}

TEST_F(FastDirectorySizeReaderTest, FileWithoutBlocksCountsItsLength)
{
    constexpr qint64 length = 300000;
    const qint64 written = writeFile(u"tree/written"_s, 1000);
    // Only file systems that give the hole file no blocks at all can show the fallback to the
    // logical size.
    if (writeHoleFile(u"tree/no-blocks"_s, length) != 0)
        GTEST_SKIP() << "this file system gives a file that is one hole blocks of its own";

    EXPECT_EQ(allocatedSize(path(u"tree/no-blocks"_s), false), length);
    // The fallback holds inside a walk as well: the tree is the hole file's 300000 bytes plus the
    // written file's allocation.
    EXPECT_EQ(allocatedSize(path(u"tree"_s), false), length + written);
}

// Only regular files count, hidden ones included, and the sparse one by its blocks. Both cache
// settings must agree.
TEST_F(FastDirectorySizeReaderTest, TreeCountsRegularFilesOnly)
{
    qint64 expected = 0;
    expected += writeFile(QStringLiteral("tree/top.txt"), 10);
    expected += writeFile(QStringLiteral("tree/a/b/c/deep.bin"), 70000);
    expected += writeFile(QStringLiteral("tree/.hidden-file"), 5000);
    expected += writeFile(QStringLiteral("tree/.hidden-folder/inside"), 9000);
    makeDirectory(QStringLiteral("tree/empty-folder"));
    makeDirectory(QStringLiteral("tree/a/b/c"));
    expected += writeSparseFile(QStringLiteral("tree/a/sparse"), qint64{1} << 30);

    // Neither links nor what they point to count, nor special files, which are never opened
    // (opening the pipe would block without a writer).
    writeFile(QStringLiteral("outside/huge.bin"), 3 << 20);
    makeSymlink(path(QStringLiteral("outside/huge.bin")), QStringLiteral("tree/link-to-file"));
    makeSymlink(path(QStringLiteral("outside")), QStringLiteral("tree/a/link-to-folder"));
    // A link to its own parent would make the walk loop if links to folders were followed.
    makeSymlink(QStringLiteral(".."), QStringLiteral("tree/a/b/link-to-parent"));
    makeFifo(QStringLiteral("tree/pipe"));
    makeSocket(QStringLiteral("tree/a/socket"));

    EXPECT_EQ(allocatedSize(path(QStringLiteral("tree")), false), expected);
    EXPECT_EQ(allocatedSize(path(QStringLiteral("tree")), true), expected);
}

// No file is counted once per inode: each name met adds the file's allocation again, so three
// names give 3 * fileSize while the sub folder, holding one name, gives one.
TEST_F(FastDirectorySizeReaderTest, EveryHardLinkMetCountsItsFileAgain)
{
    const qint64 fileSize = writeFile(QStringLiteral("tree/original"), 40000);
    ASSERT_EQ(link(encoded(path(QStringLiteral("tree/original"))).constData(),
                  encoded(path(QStringLiteral("tree/second-name"))).constData()),
        0);
    makeDirectory(QStringLiteral("tree/sub"));
    ASSERT_EQ(link(encoded(path(QStringLiteral("tree/original"))).constData(),
                  encoded(path(QStringLiteral("tree/sub/third-name"))).constData()),
        0);

    EXPECT_EQ(allocatedSize(path(QStringLiteral("tree")), false), 3 * fileSize);
    EXPECT_EQ(allocatedSize(path(QStringLiteral("tree/sub")), false), fileSize);
}

// Unlike the missing paths and links above, a pipe or socket given as the root gives a 0 that is
// kept: two entries for the two roots.
TEST_F(FastDirectorySizeReaderTest, PipeOrSocketMeasuresZeroAndTheZeroIsCached)
{
    makeFifo(QStringLiteral("pipe"));
    makeSocket(QStringLiteral("socket"));
    for (const QString& name : {QStringLiteral("pipe"), QStringLiteral("socket")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(allocatedSize(path(name), true), 0);
        EXPECT_EQ(cachedSize(path(name)), 0);
    }
    EXPECT_EQ(FastDirectorySizeReader::cacheCount(), 2);
}

// Level 0 is the root itself. Each level holds a 1-byte file, and the loop adds a level of folder
// d after writing it.
TEST_F(FastDirectorySizeReaderTest, TreeIsReadTo128LevelsBelowItsRoot)
{
    // Level n holds one file; levels 0 to 128 are read, 129 and 130 are not.
    QString relative = QStringLiteral("chain");
    qint64 expected = 0;
    for (int level = 0; level <= 130; ++level) {
        const qint64 fileSize = writeFile(relative + QStringLiteral("/file"), 1);
        if (level <= 128)
            expected += fileSize;
        relative += QStringLiteral("/d");
    }
    EXPECT_EQ(allocatedSize(path(QStringLiteral("chain")), false), expected);
    // Measured from one level down, the file at level 129 is at depth 128 and counts.
    EXPECT_EQ(allocatedSize(path(QStringLiteral("chain/d")), false), expected);
}

TEST_F(FastDirectorySizeReaderTest, PathIsTakenWithoutDotComponents)
{
    const qint64 expected = writeFile(QStringLiteral("folder/sub/file"), 20000);
    // The path is cleaned before use: folder/./sub/../ names folder, and the entry is stored under
    // folder.
    EXPECT_EQ(allocatedSize(path(QStringLiteral("folder/./sub/../")), true), expected);
    EXPECT_EQ(cachedSize(path(QStringLiteral("folder"))), expected);

    // A relative path is resolved against the working folder, so the lookup runs with the home as
    // working folder and the previous one is restored before the result is checked.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    const std::optional<qint64> relative = cachedSize(QStringLiteral("folder/sub/.."));
    ASSERT_TRUE(QDir::setCurrent(previous));
    EXPECT_EQ(relative, expected);
    // Both spellings hit the same single entry.
    EXPECT_EQ(FastDirectorySizeReader::cacheCount(), 1);
}

// Tool.APP has an upper-case suffix yet is handled as a bundle: its entry is checked against the
// modification times of the bundle folder, Contents and Info.plist, and no other folder.
TEST_F(FastDirectorySizeReaderTest, BundleStaysCachedUntilItsFolderContentsOrInfoPlistChanges)
{
    const QString bundle = makeBundle(QStringLiteral("Tool.APP"));
    const time_t later = time(nullptr) + 100;
    const struct {
        const char* touched;
        QString path;
    } cases[] = {
        {"bundle folder", bundle},
        {"Contents", bundle + QStringLiteral("/Contents")},
        {"Info.plist", bundle + QStringLiteral("/Contents/Info.plist")},
    };
    int round = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.touched);
        const qint64 before = allocatedSize(bundle, true);
        // A new file deep inside changes only the modification time of its own folder.
        writeFile(QStringLiteral("Tool.APP/Contents/Resources/added-%1.bin").arg(++round), 50000);
        // Measuring without the cache neither reads nor replaces the entry, so `after` is the true
        // new size while the stored `before` stays in place.
        const qint64 after = allocatedSize(bundle, false);
        ASSERT_GT(after, before);
        // Resources changed but is not among the times checked, so the stale figure is still
        // served.
        EXPECT_EQ(cachedSize(bundle), before);
        EXPECT_EQ(allocatedSize(bundle, true), before);

        // Each round uses a later second, so the time always differs from the one stored with the
        // entry.
        setModificationTime(row.path, later + round);
        EXPECT_EQ(cachedSize(bundle), std::nullopt);
        EXPECT_EQ(allocatedSize(bundle, true), after);
        EXPECT_EQ(cachedSize(bundle), after);
    }
}

// Data has no bundle suffix, so only the folder's own time validates its entry, even though it
// holds a Contents/Info.plist.
TEST_F(FastDirectorySizeReaderTest, PlainFolderIsValidatedByItsOwnModificationTimeOnly)
{
    const qint64 first = writeFile(QStringLiteral("Data/Contents/Info.plist"), 1000);
    // An old time, so the next change is seen even within the clock's granularity.
    setModificationTime(path(QStringLiteral("Data")), 1000000000);
    EXPECT_EQ(allocatedSize(path(QStringLiteral("Data")), true), first);

    setModificationTime(path(QStringLiteral("Data/Contents/Info.plist")), time(nullptr) + 100);
    EXPECT_EQ(cachedSize(path(QStringLiteral("Data"))), first);

    // Adding a file at the top changes Data's own modification time, which drops the entry.
    const qint64 second = writeFile(QStringLiteral("Data/top.bin"), 1000);
    EXPECT_EQ(cachedSize(path(QStringLiteral("Data"))), std::nullopt);
    EXPECT_EQ(allocatedSize(path(QStringLiteral("Data")), true), first + second);
}

TEST_F(FastDirectorySizeReaderTest, CacheIsWrittenOnlyWhenAskedAndCanBeEmptied)
{
    const qint64 size = writeFile(QStringLiteral("a/file"), 3000);
    writeFile(QStringLiteral("b/file"), 3000);

    EXPECT_EQ(allocatedSize(path(QStringLiteral("a")), false), size);
    EXPECT_EQ(FastDirectorySizeReader::cacheCount(), 0);

    allocatedSize(path(QStringLiteral("a")), true);
    allocatedSize(path(QStringLiteral("b")), true);
    EXPECT_EQ(FastDirectorySizeReader::cacheCount(), 2);

    // The trailing slash is cleaned away, so this drops the entry for a and leaves b's.
    FastDirectorySizeReader::invalidateCache(path(QStringLiteral("a/")));
    EXPECT_EQ(cachedSize(path(QStringLiteral("a"))), std::nullopt);
    EXPECT_EQ(cachedSize(path(QStringLiteral("b"))), size);

    FastDirectorySizeReader::clearCache();
    EXPECT_EQ(FastDirectorySizeReader::cacheCount(), 0);
    EXPECT_EQ(cachedSize(path(QStringLiteral("b"))), std::nullopt);
}

TEST_F(FastDirectorySizeReaderTest, StoppedWalkEndsEarlyAndIsNotCached)
{
    // More entries than one stretch between two looks at the token, and a large file below them.
    qint64 full = 0;
    // 600 files, so the walk passes at least one point where it looks at the stop token before it
    // reaches sub.
    for (int index = 0; index < 600; ++index)
        full += writeFile(u"tree/file-%1"_s.arg(index), 1);
    full += writeFile(u"tree/sub/large.bin"_s, 1 << 20);
    const QString tree = path(u"tree"_s);
    std::stop_source stopped;
    stopped.request_stop();

    for (const bool useCache : {false, true}) {
        SCOPED_TRACE(useCache);
        // The token is stopped before the walk starts; the partial figure is never stored, even
        // when the cache is asked for.
        const qint64 partial = allocatedSize(tree, useCache, stopped.get_token());
        EXPECT_LT(partial, full);
        EXPECT_EQ(cachedSize(tree), std::nullopt);
    }
    // A walk whose token is never stopped counts everything, and only it is kept.
    EXPECT_EQ(allocatedSize(tree, true, std::stop_source().get_token()), full);
    EXPECT_EQ(cachedSize(tree), full);
    // A stopped walk asked after that is served the whole figure from the cache.
    EXPECT_EQ(allocatedSize(tree, true, stopped.get_token()), full);
}

TEST_F(FastDirectorySizeReaderTest, FullCacheIsEmptiedBeforeANewPathOnly)
{
    // The cache holds at most this many entries; 4097 files are written so one path is left that
    // is not yet stored.
    constexpr int capacity = 4096;
    for (int index = 0; index <= capacity; ++index)
        writeFile(QStringLiteral("many/%1").arg(index), 1);
    for (int index = 0; index < capacity; ++index)
        allocatedSize(path(QStringLiteral("many/%1").arg(index)), true);
    ASSERT_EQ(FastDirectorySizeReader::cacheCount(), capacity);

    FastDirectorySizeReader::invalidateCache(path(QStringLiteral("many/7")));
    allocatedSize(path(QStringLiteral("many/7")), true); // re-stored after the removal
    allocatedSize(path(QStringLiteral("many/0")), true); // already cached
    // Storing a path again after its removal, or storing one already present, keeps the count at
    // the capacity.
    EXPECT_EQ(FastDirectorySizeReader::cacheCount(), capacity);

    allocatedSize(path(QStringLiteral("many/%1").arg(capacity)), true);
    // A new path arriving at a full cache empties the whole cache first, then is stored alone.
    EXPECT_EQ(FastDirectorySizeReader::cacheCount(), 1);
    EXPECT_TRUE(cachedSize(path(QStringLiteral("many/%1").arg(capacity))).has_value());
}

TEST_F(FastDirectorySizeReaderTest, ConcurrentMeasurementsAgreeAndLeaveNoDescriptorOpen)
{
    std::vector<QString> roots;
    std::vector<qint64> expected;
    // Twelve bundles of growing size (tree * 3 + 1 framework parts each), each with a relative
    // link named Current and a pipe that must be neither followed nor opened.
    for (int tree = 0; tree < 12; ++tree) {
        const QString name = QStringLiteral("app%1.app").arg(tree);
        makeBundle(name);
        for (int file = 0; file <= tree * 3; ++file)
            writeFile(name + QStringLiteral("/Contents/Frameworks/F.framework/Versions/A/part%1").arg(file),
                1000 * (file + 1));
        makeSymlink(QStringLiteral("A"), name + QStringLiteral("/Contents/Frameworks/F.framework/Versions/Current"));
        makeFifo(name + QStringLiteral("/Contents/pipe"));
        roots.push_back(path(name));
        // Each expected size is measured once without the cache, before any thread starts.
        expected.push_back(allocatedSize(roots.back(), false));
    }
    const qsizetype descriptorsBefore = openDescriptorCount();

    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 40; ++round) {
                // Threads start on different trees and move to the next each round, so several
                // threads measure the same tree at once.
                const size_t tree = static_cast<size_t>(thread + round) % roots.size();
                if (allocatedSize(roots[tree], true) != expected[tree])
                    ++mismatches;
                if (const auto cached = cachedSize(roots[tree]); cached && *cached != expected[tree])
                    ++mismatches;
                // Threads 0 to 7 each empty the cache on the rounds where round % 10 equals their
                // number; threads 0 to 6 also drop their current tree's entry, while thread 7
                // never does, as round % 7 cannot reach 7.
                if (round % 10 == thread)
                    FastDirectorySizeReader::clearCache();
                if (round % 7 == thread)
                    FastDirectorySizeReader::invalidateCache(roots[tree]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(mismatches.load(), 0);
    // Whatever the interleaving, at most one entry per root remains.
    EXPECT_LE(FastDirectorySizeReader::cacheCount(), static_cast<int>(roots.size()));
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST_F(FastDirectorySizeReaderTest, FoldersThatCannotBeOpenedAreSkipped)
{
    // Three descriptors: the root and two levels below it. The third level cannot be opened, so
    // it and everything under it are left out, while the sibling "b" opened afterwards counts.
    const qint64 fileSize = writeFile(QStringLiteral("tree/f"), 1);
    for (const char* relative : {"tree/a/f", "tree/a/a/f", "tree/a/a/a/f", "tree/a/a/a/a/f", "tree/b/f"})
        writeFile(QString::fromLatin1(relative), 1);
    const QString tree = path(QStringLiteral("tree"));
    const qsizetype descriptorsBefore = openDescriptorCount();
    {
        DescriptorBudget budget(3);
        // The root, tree/a and tree/a/a take the three descriptors; tree/a/a/a cannot be opened,
        // so the files under it are left out. tree/b is opened after the a branch has given its
        // descriptors back. Counted: tree/f, tree/a/f, tree/a/a/f and tree/b/f, four in all.
        EXPECT_EQ(allocatedSize(tree, false), 4 * fileSize);
    }
    {
        DescriptorBudget budget(0);
        // With no descriptor left, not even the root can be opened, so nothing is counted.
        EXPECT_EQ(allocatedSize(tree, false), 0);
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    // With the limit restored all six files count again.
    EXPECT_EQ(allocatedSize(tree, false), 6 * fileSize);
}

// Permission errors: measured by the probe program under an unprivileged user, since the tests
// may run as root, which reads every folder.
class UnreadableFolderTest : public FastDirectorySizeReaderTest {
protected:
    // The probe's user must reach the trees and the probe. The build tree may lie in a folder
    // only its owner can enter (a checkout under /root), so the probe runs from a copy in the
    // temporary home.
    void SetUp() override
    {
        // An empty relative path names the home itself, which is opened to every user so the
        // probe's user can reach the trees.
        FastDirectorySizeReaderTest::SetUp();
        setMode(QString(), 0755);
        makeDirectory(u"probe"_s);
        setMode(u"probe"_s, 0755);
        // TRUNE_SIZE_PROBE is the built probe's path, given at build time.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(TRUNE_SIZE_PROBE), probeCopy()));
        setMode(u"probe/trune_size_probe"_s, 0755);
    }

    QString probeCopy() const { return path(u"probe/trune_size_probe"_s); }

    // The probe's measurement of `path`; fails the test when the probe left a descriptor open.
    qint64 measureUnprivileged(const QString& measured) const
    {
        QProcess probe;
        // Only root is switched to the unprivileged user. Otherwise the probe runs as the current
        // user, for whom the folder modes already apply.
        if (geteuid() == 0) {
            probe.setChildProcessModifier([] {
                // Groups and group id are dropped before the user id, since after setuid the child
                // could no longer change them. Any failure exits with 125, so the exit code check
                // below fails rather than measuring as root.
                if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                    _exit(125);
            });
        }
        probe.start(probeCopy(), {measured});
        // A probe that blocks fails the test after 30 seconds.
        EXPECT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        // The probe prints the measured byte count; a missing or malformed figure parses as 0.
        return probe.readAllStandardOutput().trimmed().toLongLong();
    }

    void setMode(const QString& relative, mode_t mode) const
    {
        ASSERT_EQ(chmod(encoded(path(relative)).constData(), mode), 0);
    }
};

TEST_F(UnreadableFolderTest, UnreadableFoldersAreLeftOutOfTheTotal)
{
    // Three ways a folder can be closed: no access at all, entering without listing, and listing
    // without being able to reach the entries.
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {
        {"neither readable nor searchable", 0000},
        {"searchable, not readable", 0311},
        {"readable, not searchable", 0444},
    };
    int round = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString tree = QStringLiteral("tree%1").arg(++round);
        const qint64 readable = writeFile(tree + QStringLiteral("/visible.bin"), 7000)
            + writeFile(tree + QStringLiteral("/open/visible.bin"), 9000);
        writeFile(tree + QStringLiteral("/closed/hidden.bin"), 30000);
        writeFile(tree + QStringLiteral("/closed/inner/hidden.bin"), 30000);
        setMode(tree + QStringLiteral("/closed"), row.mode);

        // Only the two visible files count; everything in closed and below it is left out.
        EXPECT_EQ(measureUnprivileged(path(tree)), readable);

        // The mode is restored once measured, so the closed folder does not get in the way of
        // later rounds or of work on the home.
        setMode(tree + QStringLiteral("/closed"), 0755);
    }
}

TEST_F(UnreadableFolderTest, UnreadableRootMeasuresZero)
{
    writeFile(QStringLiteral("closed/file.bin"), 30000);
    writeFile(QStringLiteral("closed/inner/file.bin"), 30000);
    setMode(QStringLiteral("closed"), 0000);
    // A root the probe's user cannot open measures 0 rather than failing.
    EXPECT_EQ(measureUnprivileged(path(QStringLiteral("closed"))), 0);
    setMode(QStringLiteral("closed"), 0755);
}

} // namespace
