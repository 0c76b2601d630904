#include "core/sparkle/SparkleUpdateChecker.h"

#include "core/sparkle/SparkleAppcastParser.h"
#include "kit/platform/TruneCappedReplyReader.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace {

constexpr char kUserAgent[] = "TruneUpdate/1.0 (macOS; Quorvane Sparkle Inspector)";
constexpr char kAcceptedTypes[] = "application/rss+xml, application/xml, text/xml;q=0.9, */*;q=0.1";
constexpr double kResourceAllowanceSeconds = 5;
// As many hops as a fetch may take before its redirects count as a loop.
constexpr int kMostRedirects = 50;
// Feeds up to this size are parsed on the round's own thread: their parse, whose work is linear in
// their bytes whatever they declare, takes well under the time of handing the body to a parsing
// thread and the result back, which was about a fifth of a small feed's whole turn. Larger feeds
// parse on their own thread, so replies, deadlines and the stop request are handled meanwhile.
// Wherever a feed parses, its parse ends at the feed's deadline and at the round's stop.
constexpr qsizetype kParsedInPlaceBytes = 64 * 1024;
// A network manager does all its HTTP and TLS work on one thread of its own, which a check of
// hundreds of feeds keeps busy: the fetches are spread over this many managers.
constexpr int kMostNetworkLanes = 3;

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1StringView("https") || scheme == QLatin1StringView("http");
}

std::optional<QUrl> webFeedURL(const InstalledAppRecord& app)
{
    if (!app.sparkleFeedURL)
        return std::nullopt;
    const QUrl url(*app.sparkleFeedURL, QUrl::StrictMode);
    if (!url.isValid() || !isWebAddress(url))
        return std::nullopt;
    return url;
}

// At least 1 ms: a zero transfer time-out would mean none at all.
int milliseconds(double seconds)
{
    const double value = std::round(seconds * 1000);
    if (!(value >= 1))
        return 1;
    return value >= INT_MAX ? INT_MAX : static_cast<int>(value);
}

// A link of the feed, made absolute against the feed's address; nullopt for anything but a web
// address.
std::optional<QString> webLink(const std::optional<QString>& link, const QUrl& feed)
{
    if (!link)
        return std::nullopt;
    const QUrl url(*link);
    if (!url.isValid())
        return std::nullopt;
    if (!url.isRelative())
        return isWebAddress(url) ? link : std::nullopt;
    const QUrl resolved = feed.resolved(url);
    if (!isWebAddress(resolved))
        return std::nullopt;
    return resolved.toString(QUrl::FullyEncoded);
}

// Whether `link` (absolute) is the feed's own address: many feed generators give an item the
// feed's address as its link, and that opens the feed's XML, not notes. Addresses that differ only
// in the case of the scheme or host, a "." or ".." segment, a trailing slash or a fragment are one.
bool isAddressOf(const QString& link, const QUrl& feed)
{
    const auto normalised = [](const QUrl& url) {
        return url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash | QUrl::RemoveFragment);
    };
    return normalised(QUrl(link)) == normalised(feed);
}

QNetworkRequest feedRequestWithTimeout(const QUrl& feed, int requestTimeoutMs)
{
    QNetworkRequest request(feed);
    request.setRawHeader("User-Agent", kUserAgent);
    request.setRawHeader("Accept", kAcceptedTypes);
    request.setTransferTimeout(requestTimeoutMs);
    // Each hop of a redirect is a fetch of its own: Qt's in-reply following can, under load,
    // hand a hop the previous response's state and leave it waiting until the time-out.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Compressed feeds are decoded as they arrive and the limit counts decoded bytes.
    TruneCappedReplyReader::prepare(request);
    return request;
}

bool isRedirectStatus(const QVariant& status)
{
    switch (status.toInt()) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return true;
    default:
        return false;
    }
}

struct Candidate {
    InstalledAppRecord app;
    QUrl feed;
};

// A network manager with its share of the round's width. A manager opens no more connections to a
// server than it has fetches in flight, so the shares keep the round's connections within its
// width.
struct NetworkLane {
    int share = 0;
    int inFlight = 0;
    std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
};

// One feed's fetch across its redirects: the deadline, the parse's stop and the lane span every hop.
// The parse also reads the deadline's time itself: on the round's thread no timer fires meanwhile.
struct FeedFetch {
    InstalledAppRecord app;
    QUrl address;
    QTimer* deadline;
    QDeadlineTimer parseDeadline;
    std::stop_source parseStop;
    NetworkLane* lane;
    int redirectsLeft = kMostRedirects;
};

// One call of checkUpdates: its own network managers on the calling thread's event loop, with at
// most `width` feeds fetched or parsed at a time, started in the order the apps arrive. Feeds are
// parsed on threads of the round's own, so replies, deadlines and the stop request are handled
// while a feed parses. A feed's deadline ends its fetch and its parse alike. It ends once the
// queue is closed and every feed has ended.
class FeedFetchRound final {
public:
    FeedFetchRound(SparkleFeedAppQueue& apps, const SparkleUpdateChecker& checker, bool includePrereleases, int width)
        : m_apps(apps)
        , m_requestTimeoutMs(milliseconds(checker.timeoutSeconds))
        , m_resourceTimeoutMs(milliseconds(checker.timeoutSeconds + kResourceAllowanceSeconds))
        , m_includePrereleases(includePrereleases)
        , m_notesLanguage(checker.releaseNotesLanguage)
        , m_macOSVersion(SparkleAppcastParser::currentMacOSVersionString())
    {
        m_parsers.setMaxThreadCount(width);
        const int lanes = std::min(width, kMostNetworkLanes);
        m_lanes.resize(lanes);
        for (int index = 0; index < lanes; ++index) {
            m_lanes[index].share = width / lanes + (index < width % lanes ? 1 : 0);
            // The managers make one session: a cookie one feed's server sets goes with every later
            // request of the round, whichever manager sends it. The jar stays the round's own.
            m_lanes[index].network->setCookieJar(&m_cookies);
            m_cookies.setParent(nullptr);
        }
    }

    QHash<QString, SparkleUpdateCheckResult> run(std::stop_token stop)
    {
        if (stop.stop_requested())
            return {};
        m_stop = stop;
        // Arrivals and the stop request may come from any thread; the round itself goes on on its
        // own thread.
        const std::stop_callback onStop(stop, [this] { onThisThread([this] { stopFetching(); }); });
        m_apps.setWake([this] { onThisThread([this] { takeArrivals(); }); });
        takeArrivals();
        if (!isDone())
            m_loop.exec();
        m_apps.setWake({});
        // Parses still running were told to stop; their results are not wanted.
        m_parsers.waitForDone();
        // A connection kept for reuse would go on reading whatever its peer still sends after
        // the check has ended.
        for (NetworkLane& lane : m_lanes)
            lane.network->clearConnectionCache();
        if (m_stopped)
            return {};
        return std::move(m_results);
    }

private:
    void onThisThread(std::function<void()> work)
    {
        QMetaObject::invokeMethod(&m_loop, std::move(work), Qt::QueuedConnection);
    }

    void stopFetching()
    {
        m_stopped = true;
        for (NetworkLane& lane : m_lanes) {
            for (QNetworkReply* reply : lane.network->findChildren<QNetworkReply*>()) {
                if (reply->isRunning())
                    TruneCappedReplyReader::abortUnlessFailed(*reply);
            }
        }
        m_loop.quit();
    }

    void takeArrivals()
    {
        SparkleFeedAppQueue::Arrivals arrivals = m_apps.take();
        m_closed = arrivals.closed;
        for (InstalledAppRecord& app : arrivals.apps) {
            if (std::optional<QUrl> feed = webFeedURL(app))
                m_waiting.push_back({std::move(app), std::move(*feed)});
        }
        startWhileThereIsRoom();
        quitWhenDone();
    }

    bool isDone() const { return m_stopped || (m_closed && m_waiting.empty() && m_inFlight == 0); }

    void quitWhenDone()
    {
        if (isDone())
            m_loop.quit();
    }

    void startWhileThereIsRoom()
    {
        while (!m_waiting.empty()) {
            NetworkLane* lane = laneWithMostRoom();
            if (!lane)
                return;
            start(std::move(m_waiting.front()), *lane);
            m_waiting.pop_front();
        }
    }

    // The first lane with the most room left, none when every lane is full. A round one fetch wide
    // thus keeps to a single lane, and to a single connection.
    NetworkLane* laneWithMostRoom()
    {
        NetworkLane* roomiest = nullptr;
        for (NetworkLane& lane : m_lanes) {
            if (lane.inFlight < lane.share
                && (!roomiest || lane.share - lane.inFlight > roomiest->share - roomiest->inFlight))
                roomiest = &lane;
        }
        return roomiest;
    }

    void start(Candidate candidate, NetworkLane& lane)
    {
        ++m_inFlight;
        ++lane.inFlight;
        // Belongs to the loop rather than a reply: it outlives the fetch while the feed parses.
        auto* deadline = new QTimer(&m_loop);
        deadline->setSingleShot(true);
        std::stop_source parseStop;
        QObject::connect(deadline, &QTimer::timeout, &m_loop, [parseStop]() mutable { parseStop.request_stop(); });
        deadline->start(m_resourceTimeoutMs);
        fetch(FeedFetch{std::move(candidate.app), std::move(candidate.feed), deadline,
            QDeadlineTimer(m_resourceTimeoutMs), std::move(parseStop), &lane});
    }

    // One request of a feed's fetch and what is read of its reply.
    struct Hop {
        Hop(FeedFetch feed, QNetworkReply& reply)
            : feed(std::move(feed))
            , reply(&reply)
            , download(reply, SparkleAppcastParser::maxFeedBytes)
        {
        }

        FeedFetch feed;
        QNetworkReply* reply;
        TruneCappedReplyReader download;
        bool ended = false;
    };

    void fetch(FeedFetch feed)
    {
        QNetworkReply* reply = feed.lane->network->get(feedRequestWithTimeout(feed.address, m_requestTimeoutMs));
        QObject::connect(
            feed.deadline, &QTimer::timeout, reply, [reply] { TruneCappedReplyReader::abortUnlessFailed(*reply); });
        const auto hop = std::make_shared<Hop>(std::move(feed), *reply);
        const auto end = [this, hop] { endHop(*hop); };
        QObject::connect(reply, &QNetworkReply::errorOccurred, &m_loop, end);
        QObject::connect(reply, &QNetworkReply::finished, &m_loop, end);
    }

    // A hop ends when its reply fails or finishes, whichever it reports first (an abort reports
    // both in turn). A failed reply may still be transferring, as a body that cannot be decoded goes
    // on arriving; letting go of the reply ends that.
    void endHop(Hop& hop)
    {
        if (std::exchange(hop.ended, true))
            return;
        hop.reply->deleteLater();
        if (m_stopped)
            return;
        const FeedFetch& feed = hop.feed;
        if (std::optional<QUrl> next = redirectOf(hop.reply, feed)) {
            fetch(FeedFetch{feed.app, std::move(*next), feed.deadline, feed.parseDeadline, feed.parseStop, feed.lane,
                feed.redirectsLeft - 1});
            return;
        }
        std::optional<QByteArray> body = bodyOf(hop.reply, hop.download);
        if (!body) {
            finish(feed, std::nullopt);
            return;
        }
        parse(std::move(*body), feed);
    }

    // Where a redirect answer sends the fetch, when it may go on there: not past its deadline,
    // its hop budget or the redirect rules.
    static std::optional<QUrl> redirectOf(QNetworkReply* reply, const FeedFetch& feed)
    {
        if (reply->error() != QNetworkReply::NoError
            || !isRedirectStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)))
            return std::nullopt;
        if (feed.redirectsLeft <= 0 || feed.parseStop.stop_requested())
            return std::nullopt;
        return SparkleUpdateChecker::redirectTarget(feed.address, reply->rawHeader("Location"));
    }

    // The feed's body when the fetch succeeded with a status in 200...299.
    static std::optional<QByteArray> bodyOf(QNetworkReply* reply, TruneCappedReplyReader& download)
    {
        if (reply->error() == QNetworkReply::NoError)
            download.take();
        if (download.refused() || reply->error() != QNetworkReply::NoError)
            return std::nullopt;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            return std::nullopt;
        return download.body();
    }

    void parse(QByteArray body, FeedFetch feed)
    {
        if (body.size() <= kParsedInPlaceBytes) {
            finish(feed, parsed(body, feed));
            return;
        }
        m_parsers.start([this, body = std::move(body), feed = std::move(feed)]() mutable {
            std::optional<SparkleUpdateCheckResult> result = parsed(body, feed);
            onThisThread([this, feed = std::move(feed), result = std::move(result)]() mutable {
                finish(feed, std::move(result));
            });
        });
    }

    // None when the feed has no item to offer or its parse was stopped (by its deadline or by the
    // round's stop, which ends the parse as the deadline does).
    std::optional<SparkleUpdateCheckResult> parsed(const QByteArray& body, FeedFetch& feed) const
    {
        std::stop_source& parseStop = feed.parseStop;
        const std::stop_callback relay(m_stop, [&parseStop] { parseStop.request_stop(); });
        std::optional<SparkleUpdateCheckResult> result
            = resultOf(body, feed.address, feed.app, parseStop.get_token(), feed.parseDeadline);
        if (parseStop.stop_requested() || feed.parseDeadline.hasExpired())
            result.reset();
        return result;
    }

    std::optional<SparkleUpdateCheckResult> resultOf(const QByteArray& body, const QUrl& feed,
        const InstalledAppRecord& app, std::stop_token stop, QDeadlineTimer deadline) const
    {
        std::optional<SparkleAppcastItem> item = SparkleAppcastParser::latestCompatibleItem(body, m_macOSVersion,
            m_includePrereleases, {.stop = std::move(stop), .deadline = deadline, .notesLanguage = m_notesLanguage});
        if (!item)
            return std::nullopt;
        item->downloadURL = webLink(item->downloadURL, feed);
        item->releaseNotesURL = webLink(item->releaseNotesURL, feed);
        // The feed as the app names it, or where its redirects led.
        const bool notesAreTheFeed = item->releaseNotesURL
            && (isAddressOf(*item->releaseNotesURL, feed) || isAddressOf(*item->releaseNotesURL, *webFeedURL(app)));
        if (notesAreTheFeed)
            item->releaseNotesURL.reset();
        const bool newer = SparkleAppcastParser::isItemNewer(*item, app.installedVersion, app.buildVersion);
        return SparkleUpdateCheckResult{.appID = app.id(), .latestItem = std::move(*item), .updateAvailable = newer};
    }

    void finish(const FeedFetch& feed, std::optional<SparkleUpdateCheckResult> result)
    {
        // It may be the deadline's own time-out that ends the fetch.
        feed.deadline->deleteLater();
        if (m_stopped)
            return;
        if (result)
            m_results.insert(result->appID, std::move(*result));
        --m_inFlight;
        --feed.lane->inFlight;
        startWhileThereIsRoom();
        quitWhenDone();
    }

    SparkleFeedAppQueue& m_apps;
    const int m_requestTimeoutMs;
    const int m_resourceTimeoutMs;
    const bool m_includePrereleases;
    const std::optional<TruneLanguage> m_notesLanguage;
    const QString m_macOSVersion;
    std::stop_token m_stop;
    std::deque<Candidate> m_waiting;
    bool m_closed = false;
    bool m_stopped = false;
    int m_inFlight = 0;
    QHash<QString, SparkleUpdateCheckResult> m_results;
    QEventLoop m_loop;
    // Waited for before the loop goes: a parse reports to it.
    QThreadPool m_parsers;
    QNetworkCookieJar m_cookies;
    // Ephemeral: no cache, and cookies only in memory for this round. Declared last, so they go
    // first: their replies are gone before the loop they report to, and nothing uses the jar after.
    std::vector<NetworkLane> m_lanes;
};

} // namespace

QHash<QString, SparkleUpdateCheckResult> SparkleUpdateChecker::checkUpdates(const std::vector<InstalledAppRecord>& apps,
    bool includePrereleases, int maxConcurrency, std::stop_token stop) const
{
    const auto hasWebFeed = [](const InstalledAppRecord& app) { return webFeedURL(app).has_value(); };
    if (std::ranges::none_of(apps, hasWebFeed))
        return {};
    SparkleFeedAppQueue queue;
    for (const InstalledAppRecord& app : apps) {
        if (hasWebFeed(app))
            queue.add(app);
    }
    queue.close();
    return checkUpdates(queue, includePrereleases, maxConcurrency, std::move(stop));
}

QHash<QString, SparkleUpdateCheckResult> SparkleUpdateChecker::checkUpdates(
    SparkleFeedAppQueue& apps, bool includePrereleases, int maxConcurrency, std::stop_token stop) const
{
    FeedFetchRound round(apps, *this, includePrereleases, std::max(1, maxConcurrency));
    return round.run(std::move(stop));
}

QNetworkRequest SparkleUpdateChecker::feedRequest(const QUrl& feed) const
{
    return feedRequestWithTimeout(feed, milliseconds(timeoutSeconds));
}

std::optional<QUrl> SparkleUpdateChecker::redirectTarget(const QUrl& from, const QByteArray& location)
{
    const QByteArray written = location.trimmed();
    if (written.isEmpty())
        return std::nullopt;
    // QUrl keeps schemes in lower case, whatever the header wrote.
    const QUrl target = from.resolved(QUrl::fromEncoded(written));
    if (!target.isValid() || !isWebAddress(target) || target.host().isEmpty())
        return std::nullopt;
    if (from.scheme() == QLatin1StringView("https") && target.scheme() == QLatin1StringView("http"))
        return std::nullopt;
    return target;
}
