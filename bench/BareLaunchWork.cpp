/*
 * Performs the launch work declared in its header with plain system calls and C libraries: it
 * lists bundles, reads each bundle's Info.plist and executable header, sums allocated blocks,
 * fetches appcast feeds over HTTP and walks brew's documents. run drives it: brew starts on a
 * thread of its own, bundle indexes go out to one reader thread per hardware thread through an
 * atomic counter, and those readers push feed addresses into a FeedQueue that the feed threads
 * drain. Closing the queue after every bundle reader has joined is what lets the feed threads
 * leave their pop loops. Each feed thread keeps one PlainHttpClient, so its connection persists
 * between feeds from the same host and port.
 */
#include "bench/BareLaunchWork.h"

#include "bench/BareBrewWalk.h"

#include <libxml/parser.h>
#include <plist/plist.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>

namespace BareLaunchWork {

namespace {

bool endsWithApp(std::string_view name)
{
    // More than four characters are required, so ".app" alone is refused; the suffix is compared
    // exactly, so ".APP" does not match.
    return name.size() > 4 && name.substr(name.size() - 4) == ".app";
}

// The visible entries of `folder`, with whether each is a folder (links not followed).
std::vector<std::pair<std::string, bool>> entriesOf(const std::string& folder)
{
    std::vector<std::pair<std::string, bool>> entries;
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return entries;
    while (const dirent* entry = readdir(directory)) {
        // Skips "." and "..", along with every dotfile. An entry whose type readdir reports as
        // DT_UNKNOWN counts as not a folder.
        if (entry->d_name[0] != '.')
            entries.emplace_back(folder + '/' + entry->d_name, entry->d_type == DT_DIR);
    }
    closedir(directory);
    // Sorting by path makes the order independent of readdir's order.
    std::ranges::sort(entries);
    return entries;
}

// The first `limit` bytes of the file at `path`, or fewer when it is shorter; empty when it
// cannot be read.
std::string fileText(const std::string& path, std::size_t limit)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (file < 0)
        return {};
    struct stat info { };
    std::string text;
    // Only regular files are read. With the 8 << 20 limit, a 20 MiB file yields its first
    // 8,388,608 bytes.
    if (fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
        text.resize(std::min(std::size_t(info.st_size), limit));
        std::size_t filled = 0;
        while (filled < text.size()) {
            const ssize_t got = read(file, text.data() + filled, text.size() - filled);
            // A return of 0 (the file shrank) or -1 (an error) stops the loop; the resize below
            // keeps only the bytes actually read.
            if (got <= 0)
                break;
            filled += std::size_t(got);
        }
        text.resize(filled);
    }
    close(file);
    return text;
}

std::string stringIn(plist_t dictionary, const char* key)
{
    const plist_t item = plist_dict_get_item(dictionary, key);
    // A missing key and a non-string value both give an empty string, which callers treat like an
    // empty value.
    if (!item || plist_get_node_type(item) != PLIST_STRING)
        return {};
    char* value = nullptr;
    plist_get_string_val(item, &value);
    std::string text = value ? value : "";
    // libplist allocates the returned copy; it is freed once it has been copied into the
    // std::string.
    std::free(value);
    return text;
}

std::uint32_t wordAt(std::string_view bytes, std::size_t offset, bool bigEndian)
{
    std::uint32_t word = 0;
    for (std::size_t index = 0; index < 4; ++index) {
        // The caller must ensure offset + 4 fits in bytes. Read little-endian, the bytes CE FA ED
        // FE give 0xFEEDFACE.
        const auto byte = static_cast<std::uint8_t>(bytes[offset + (bigEndian ? index : 3 - index)]);
        word = word << 8 | byte;
    }
    return word;
}

unsigned kindOf(std::uint32_t cpuType)
{
    switch (cpuType) {
    case 7:
    case 0x01000007:
        return intelCpu;
    case 0x0100000C:
    case 0x0200000C:
        return armCpu;
    // Any other processor type contributes no flag.
    default:
        return 0;
    }
}

// nftw's callback takes no context, so the total lives here. Being thread_local, each bundle
// reader sums its own walk without locking.
thread_local long long walkedBytes = 0;

int addRegularFile(const char*, const struct stat* info, int type, FTW*)
{
    if (type == FTW_F && S_ISREG(info->st_mode))
        walkedBytes += static_cast<long long>(info->st_blocks) * 512;
    return 0;
}

struct FeedState {
    // Once this is non-empty, later elements are ignored.
    std::string version;
};

void takeEnclosure(void* context, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**,
    int attributeCount, int, const xmlChar** attributes)
{
    auto* state = static_cast<FeedState*>(context);
    if (!state->version.empty() || std::strcmp(reinterpret_cast<const char*>(name), "enclosure") != 0)
        return;
    std::string version;
    for (int index = 0; index < attributeCount; ++index) {
        // libxml2 passes five pointers per attribute: local name, prefix, URI, value start and
        // value end. The value is not NUL-terminated, so it is built from start and end.
        const xmlChar* const* attribute = attributes + 5 * index;
        const std::string_view key(reinterpret_cast<const char*>(attribute[0]));
        const std::string value(reinterpret_cast<const char*>(attribute[3]), attribute[4] - attribute[3]);
        // Only the local name is compared, so a prefixed attribute such as sparkle:version also
        // matches. shortVersionString always wins: version="42" followed by
        // shortVersionString="1.2" gives "1.2", and the reverse order keeps "1.2" as well.
        if (key == "shortVersionString" || (key == "version" && version.empty()))
            version = value;
    }
    // An enclosure with neither attribute leaves the version empty, so the next enclosure is still
    // examined.
    state->version = version;
}

// Addresses wait here from the threads that read the bundles until a feed thread takes them.
class FeedQueue final {
public:
    void push(std::string url)
    {
        {
            std::lock_guard lock(m_mutex);
            m_urls.push_back(std::move(url));
        }
        m_changed.notify_one();
    }

    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        // Every waiting thread must wake to see the closed flag and leave.
        m_changed.notify_all();
    }

    // The next address, waiting for one; nullopt once the queue is closed and empty.
    std::optional<std::string> pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_urls.empty() || m_closed; });
        // Reached with no address only when the wake came from close.
        if (m_urls.empty())
            return std::nullopt;
        std::string url = std::move(m_urls.front());
        m_urls.pop_front();
        return url;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_urls;
    bool m_closed = false;
};

std::size_t headerEnd(const std::string& received)
{
    const std::size_t end = received.find("\r\n\r\n");
    // Returns the offset just past the blank line, or npos while the header is still incomplete.
    return end == std::string::npos ? end : end + 4;
}

// The value of header `name` (lower case) in `head`; empty when absent.
std::string headerValue(std::string_view head, std::string_view name)
{
    std::string lower(head);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The whole head is lowercased, so returned values are lowercase too. Requiring "\r\n" before
    // the name keeps the status line from matching.
    const std::size_t at = lower.find("\r\n" + std::string(name) + ':');
    if (at == std::string::npos)
        return {};
    // Skips "\r\n", the name and the colon; for "content-length" (14 characters) the search starts
    // 17 bytes after the match. Only spaces are skipped.
    const std::size_t start = lower.find_first_not_of(' ', at + name.size() + 3);
    return lower.substr(start, lower.find("\r\n", start) - start);
}

} // namespace

std::vector<std::string> appBundlesIn(const std::vector<std::string>& folders)
{
    std::vector<std::string> bundles;
    for (const std::string& folder : folders) {
        // Searches one level down only: a top-level .app is taken without looking inside it, and
        // non-.app children of subfolders are not searched.
        for (const auto& [path, isFolder] : entriesOf(folder)) {
            if (endsWithApp(path)) {
                bundles.push_back(path);
            } else if (isFolder) {
                for (const auto& [child, unused] : entriesOf(path)) {
                    if (endsWithApp(child))
                        bundles.push_back(child);
                }
            }
        }
    }
    return bundles;
}

std::optional<App> readApp(const std::string& bundlePath)
{
    const std::string text = fileText(bundlePath + "/Contents/Info.plist", 8 << 20);
    plist_t info = nullptr;
    plist_from_memory(text.data(), std::uint32_t(text.size()), &info);
    // plist_from_memory leaves info null when the text (empty if unreadable) does not parse.
    if (!info)
        return std::nullopt;
    if (plist_get_node_type(info) != PLIST_DICT) {
        plist_free(info);
        return std::nullopt;
    }
    App app{.path = bundlePath,
        .name = stringIn(info, "CFBundleName"),
        .identifier = stringIn(info, "CFBundleIdentifier"),
        .version = stringIn(info, "CFBundleShortVersionString"),
        .feedURL = stringIn(info, "SUFeedURL")};
    const std::string executable = stringIn(info, "CFBundleExecutable");
    plist_free(info);
    if (app.name.empty())
        app.name = bundlePath.substr(bundlePath.rfind('/') + 1);
    if (!executable.empty() && executable.find('/') == std::string::npos)
        app.cpuKinds = cpuKindsOf(fileText(bundlePath + "/Contents/MacOS/" + executable, 4096));
    // Only the receipt's existence is checked.
    app.fromAppStore = access((bundlePath + "/Contents/_MASReceipt/receipt").c_str(), F_OK) == 0;
    return app;
}

unsigned cpuKindsOf(std::string_view header)
{
    // Eight bytes are needed for the magic word and the word after it.
    if (header.size() < 8)
        return 0;
    const std::uint32_t magic = wordAt(header, 0, true);
    if (magic == 0xCAFEBABE || magic == 0xCAFEBABF) {
        // Fat headers are big-endian. The second magic marks the 64-bit form, whose architecture
        // entries take 32 bytes instead of 20.
        const std::size_t entrySize = magic == 0xCAFEBABE ? 20 : 32;
        const std::uint32_t count = std::min<std::uint32_t>(wordAt(header, 4, true), 64);
        unsigned kinds = 0;
        // Entries are capped at 64 and at the bytes present. With three 20-byte entries, CPU types
        // are read at offsets 8, 28 and 48.
        for (std::size_t entry = 0; entry < count && 8 + entry * entrySize + 4 <= header.size(); ++entry)
            kinds |= kindOf(wordAt(header, 8 + entry * entrySize, true));
        return kinds;
    }
    if (magic == 0xFEEDFACE || magic == 0xFEEDFACF)
        return kindOf(wordAt(header, 4, true));
    // A byte-swapped magic marks a little-endian file, so its CPU type is read in reverse byte
    // order.
    if (magic == 0xCEFAEDFE || magic == 0xCFFAEDFE)
        return kindOf(wordAt(header, 4, false));
    return 0;
}

long long allocatedSize(const std::string& path)
{
    // The total is per thread and accumulates, so it is reset before each walk.
    walkedBytes = 0;
    // FTW_PHYS leaves symbolic links unfollowed. nftw may hold up to 32 descriptors open. Its
    // result is ignored, so a walk that stops early returns a partial sum.
    nftw(path.c_str(), addRegularFile, 32, FTW_PHYS);
    return walkedBytes;
}

std::string firstEnclosureVersion(std::string_view feed)
{
    xmlSAXHandler handler{};
    // The magic value makes libxml2 call the SAX2 startElementNs callback; no other callback is
    // set.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = takeEnclosure;
    FeedState state;
    if (xmlSAXUserParseMemory(&handler, &state, feed.data(), int(feed.size())) != 0)
        return {};
    return state.version;
}

PlainHttpClient::~PlainHttpClient()
{
    disconnect();
}

void PlainHttpClient::disconnect()
{
    if (m_socket >= 0)
        close(m_socket);
    // Resetting to -1 makes a repeated call do nothing.
    m_socket = -1;
    m_peer.clear();
}

bool PlainHttpClient::connectTo(const std::string& host, const std::string& port)
{
    // A failed attempt therefore leaves the client with no connection.
    disconnect();
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return false;
    // Tries each resolved address in order, stopping at the first that connects.
    for (const addrinfo* address = found; address && m_socket < 0; address = address->ai_next) {
        m_socket = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (m_socket >= 0 && ::connect(m_socket, address->ai_addr, address->ai_addrlen) != 0) {
            close(m_socket);
            m_socket = -1;
        }
    }
    freeaddrinfo(found);
    if (m_socket >= 0)
        m_peer = host + ':' + port;
    return m_socket >= 0;
}

std::optional<std::string> PlainHttpClient::get(const std::string& url)
{
    constexpr std::string_view scheme = "http://";
    if (!url.starts_with(scheme))
        return std::nullopt;
    const std::size_t pathStart = url.find('/', scheme.size());
    const std::string peer = url.substr(scheme.size(), pathStart - scheme.size());
    const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    const std::size_t colon = peer.rfind(':');
    const std::string host = peer.substr(0, colon);
    const std::string port = colon == std::string::npos ? "80" : peer.substr(colon + 1);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + peer + "\r\nAccept: */*\r\n\r\n";
    // A kept connection the server has closed meanwhile fails at once: it is opened again.
    const bool reused = m_socket >= 0 && m_peer == host + ':' + port;
    if (reused) {
        // Any nullopt on the kept connection, including a non-200 answer, leads to one more
        // attempt on a new connection.
        if (std::optional<std::string> body = exchange(request))
            return body;
    }
    if (!connectTo(host, port))
        return std::nullopt;
    return exchange(request);
}

std::optional<std::string> PlainHttpClient::exchange(const std::string& request)
{
    // MSG_NOSIGNAL stops a peer that has closed from raising SIGPIPE. A short send counts as
    // failure.
    if (send(m_socket, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        disconnect();
        return std::nullopt;
    }
    std::string received;
    char buffer[16384];
    const auto readMore = [&] {
        const ssize_t got = recv(m_socket, buffer, sizeof buffer, 0);
        if (got > 0)
            received.append(buffer, std::size_t(got));
        return got > 0;
    };
    std::size_t bodyStart = std::string::npos;
    // Body bytes that arrive together with the header stay in received.
    while ((bodyStart = headerEnd(received)) == std::string::npos) {
        if (!readMore()) {
            disconnect();
            return std::nullopt;
        }
    }
    const std::string_view head(received.data(), bodyStart);
    const std::string length = headerValue(head, "content-length");
    const bool closes = headerValue(head, "connection") == "close";
    const bool ok = head.starts_with("HTTP/1.1 200 ") || head.starts_with("HTTP/1.0 200 ");
    // Chunked bodies are not parsed; the connection is dropped.
    if (!headerValue(head, "transfer-encoding").empty()) {
        disconnect();
        return std::nullopt;
    }
    if (length.empty()) {
        // Without a length, the body runs until the server closes.
        while (readMore()) { }
        disconnect();
    } else {
        // With the header ending at 200 and a length of 1000, reading stops once 1200 bytes have
        // arrived. The status is judged only afterwards, so a kept connection stays aligned for
        // the next request.
        const std::size_t bodyEnd = bodyStart + std::stoull(length);
        while (received.size() < bodyEnd) {
            if (!readMore()) {
                disconnect();
                return std::nullopt;
            }
        }
        received.resize(bodyEnd);
        if (closes)
            disconnect();
    }
    if (!ok)
        return std::nullopt;
    return received.substr(bodyStart);
}

std::optional<Summary> run(const std::string& brew, const std::vector<std::string>& folders, int feedThreads)
{
    // The parser is initialised once, before several threads parse feeds at the same time.
    xmlInitParser();
    std::optional<std::size_t> brewBytes;
    // brewBytes is written only by this thread and read only after it has joined.
    std::thread brewThread([&] { brewBytes = fetchAndWalkBrew(brew.c_str()); });

    const std::vector<std::string> bundles = appBundlesIn(folders);
    // One slot per bundle lets readers write without locking, and the results keep the bundles'
    // order.
    std::vector<std::optional<App>> apps(bundles.size());
    FeedQueue feeds;
    std::atomic<std::size_t> feedsRead = 0;
    std::atomic<std::size_t> feedsFailed = 0;
    std::vector<std::thread> feedReaders;
    // Feed readers start first, so they fetch each address as soon as it is pushed.
    for (int reader = 0; reader < feedThreads; ++reader) {
        feedReaders.emplace_back([&] {
            PlainHttpClient client;
            while (const std::optional<std::string> url = feeds.pop()) {
                const std::optional<std::string> body = client.get(*url);
                // A feed counts as read only when a body arrived and holds an enclosure version.
                ++(body && !firstEnclosureVersion(*body).empty() ? feedsRead : feedsFailed);
            }
        });
    }
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> bundleReaders;
    // hardware_concurrency may report 0, hence at least one reader.
    for (unsigned reader = 0; reader < std::max(1u, std::thread::hardware_concurrency()); ++reader) {
        bundleReaders.emplace_back([&] {
            // The atomic post-increment hands each index to exactly one thread.
            for (std::size_t index; (index = next++) < bundles.size();) {
                std::optional<App>& app = apps[index];
                app = readApp(bundles[index]);
                if (!app)
                    continue;
                if (!app->feedURL.empty())
                    feeds.push(app->feedURL);
                app->sizeBytes = allocatedSize(app->path);
            }
        });
    }
    for (std::thread& reader : bundleReaders)
        reader.join();
    // The bundle readers are the only ones that push, so after joining them the queue can be
    // closed.
    feeds.close();

    Summary summary;
    std::vector<App> listed;
    for (std::optional<App>& app : apps) {
        if (app) {
            summary.totalSizeBytes += app->sizeBytes;
            listed.push_back(std::move(*app));
        }
    }
    // The stable sort keeps path order among apps with the same name.
    std::ranges::stable_sort(listed, {}, &App::name);
    summary.apps = listed.size();
    for (std::thread& reader : feedReaders)
        reader.join();
    brewThread.join();
    summary.feedsRead = feedsRead;
    summary.feedsFailed = feedsFailed;
    // Every thread has joined before this point, so none outlives the locals it captured.
    if (!brewBytes)
        return std::nullopt;
    summary.brewBytesTouched = *brewBytes;
    return summary;
}

} // namespace BareLaunchWork
