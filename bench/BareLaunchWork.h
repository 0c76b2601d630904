#pragma once

// The floor of bench_first_paint: the work the program does at launch, written as a plain program
// would write it, with no Qt and none of the program's own code. It finds the .app bundles, reads
// each one's Info.plist with libplist and its executable's Mach-O header, measures each bundle's
// allocated size with nftw, runs brew for its two documents and walks them with simdjson, and
// fetches every app's feed over a kept-alive socket and reads it with libxml2's SAX2 parser. The
// bundles are read on one thread a core, the feeds fetched on a few threads as the bundles
// naming them are read, and brew runs on a thread of its own from the start.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BareLaunchWork {

// The kinds of processor an executable's header names.
enum CpuKind : unsigned { intelCpu = 1, armCpu = 2 };

struct App {
    std::string path;
    std::string name;
    std::string identifier;
    std::string version;
    std::string feedURL;   // empty: the app names no feed
    unsigned cpuKinds = 0; // CpuKind flags; 0 when the header names neither or cannot be read
    bool fromAppStore = false;
    long long sizeBytes = 0;
};

// The .app bundles at the top level of `folders` and one level down, hidden entries left out.
std::vector<std::string> appBundlesIn(const std::vector<std::string>& folders);

// The bundle's Info.plist and its executable's header; nullopt when it has no readable Info.plist
// holding a dictionary. The size is left at 0.
std::optional<App> readApp(const std::string& bundlePath);

// The CpuKind flags of a Mach-O header (thin, either byte order, or a fat one).
unsigned cpuKindsOf(std::string_view header);

// The blocks allocated to the regular files below `path`, in bytes; links are not followed.
long long allocatedSize(const std::string& path);

// The first enclosure's version in an appcast (its short version string, else its version); empty
// when there is none or the feed is not well formed.
std::string firstEnclosureVersion(std::string_view feed);

// HTTP/1.1 GETs of "http://host:port/path" addresses over one connection, kept alive between
// requests to the same host and port and opened again when the server closed it.
class PlainHttpClient final {
public:
    PlainHttpClient() = default;
    PlainHttpClient(const PlainHttpClient&) = delete;
    PlainHttpClient& operator=(const PlainHttpClient&) = delete;
    ~PlainHttpClient();

    // The body of a 200 answer framed by Content-Length or by the end of the connection; nullopt
    // for any other answer, an address that is not plain http or a connection that fails.
    std::optional<std::string> get(const std::string& url);

private:
    bool connectTo(const std::string& host, const std::string& port);
    std::optional<std::string> exchange(const std::string& request);
    void disconnect();

    int m_socket = -1;
    std::string m_peer; // "host:port" of the open connection
};

struct Summary {
    std::size_t apps = 0;
    std::size_t feedsRead = 0;
    std::size_t feedsFailed = 0;
    std::size_t brewBytesTouched = 0;
    long long totalSizeBytes = 0;
};

// Does the whole launch work over `folders` with `brew`; nullopt when brew failed.
std::optional<Summary> run(const std::string& brew, const std::vector<std::string>& folders, int feedThreads);

} // namespace BareLaunchWork
