// Two real processes on the private session bus: this test program and trune-suite-peer.

#include "kit/platform/TruneRunningApplications.h"
#include "kit/suite/TruneSuiteCommandBus.h"
#include "kit/suite/TruneSuiteTelemetryBus.h"
#include "tests/kit/suite/SuitePeer.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>

#include <set>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The pid narrowed to qint32, so it compares directly with the values read back by
// QJsonValue::toInt().
qint32 myPid()
{
    return static_cast<qint32>(QCoreApplication::applicationPid());
}

// Reads envelope.payload from a line a peer wrote. A missing key gives an empty string.
QString payloadOf(const QJsonObject& commandLine)
{
    return commandLine.value(u"envelope"_s).toObject().value(u"payload"_s).toString();
}

// Builds a complete envelope with a fresh UUID and the current UTC time, from vantor, of kind
// lumbraSmartOffload. Only the target and payload vary, and the fresh id is what lets the
// thousand-command test tell deliveries apart.
TruneSuiteCommandEnvelope commandFor(TruneSuiteApp target, const QString& payload)
{
    TruneSuiteCommandEnvelope envelope;
    envelope.id = QUuid::createUuid();
    envelope.timestamp = QDateTime::currentDateTimeUtc();
    envelope.sourceApp = TruneSuiteApp::vantor;
    envelope.targetApp = target;
    envelope.kind = TruneSuiteCommandKind::lumbraSmartOffload;
    envelope.payload = payload;
    return envelope;
}

// Returns the first line whose "event" matches, or nullopt if none does. Later lines with the same
// event are ignored.
std::optional<QJsonObject> lineWithEvent(const std::vector<QJsonObject>& lines, const QString& event)
{
    for (const QJsonObject& line : lines) {
        if (line.value(u"event"_s).toString() == event)
            return line;
    }
    return std::nullopt;
}

// Members are built in declaration order, so the temporary home exists before either bus object is
// created.
class SuiteTwoProcessTest : public ::testing::Test {
protected:
    TempHome home;
    TruneSuiteCommandBus commands;
    TruneSuiteTelemetryBus telemetry;
};

} // namespace

TEST_F(SuiteTwoProcessTest, ARunningPeerReceivesCommandsAndComesToTheFront)
{
    // The peer must report "ready" before the catalog is asked whether Lumbra is running.
    SuitePeer peer({u"serve"_s, u"Lumbra"_s});
    ASSERT_TRUE(peer.waitForEvent(u"ready"_s));
    ASSERT_TRUE(TruneSuiteCatalog::isRunning(TruneSuiteApp::lumbra));

    // This first command has no bringToFront. The checks that follow expect it delivered with its
    // fields intact, its command file gone, and no activation.
    ASSERT_TRUE(commands.send(TruneSuiteCommandKind::lumbraFreezePID, TruneSuiteApp::vantor, TruneSuiteApp::lumbra,
        {.targetPID = 4242, .targetName = u"Mail"_s, .payload = u"first"_s}));
    const auto first = peer.waitForEvent(u"command"_s);
    ASSERT_TRUE(first.has_value());
    const QJsonObject envelope = first->value(u"envelope"_s).toObject();
    EXPECT_EQ(envelope.value(u"kind"_s).toString(), u"lumbraFreezePID"_s);
    EXPECT_EQ(envelope.value(u"sourceApp"_s).toString(), u"Vantor"_s);
    EXPECT_EQ(envelope.value(u"targetPID"_s).toInt(), 4242);
    EXPECT_EQ(envelope.value(u"targetName"_s).toString(), u"Mail"_s);
    // An absent command file shows the peer has taken the command.
    EXPECT_FALSE(QFileInfo::exists(commands.commandFilePath(TruneSuiteApp::lumbra)));
    EXPECT_TRUE(peer.events(u"activated"_s).empty());

    ASSERT_TRUE(commands.send(TruneSuiteCommandKind::lumbraThawAll, TruneSuiteApp::vantor, TruneSuiteApp::lumbra,
        {.payload = u"second"_s, .bringToFront = true}));
    ASSERT_TRUE(peer.waitForEvent(u"command"_s, 1));
    // Only the second command asked to bring the peer to the front.
    EXPECT_TRUE(peer.waitForEvent(u"activated"_s));

    // Launching an app that is already running activates the running peer, which reports a second
    // activation.
    EXPECT_TRUE(TruneSuiteCatalog::launch(TruneSuiteApp::lumbra));
    EXPECT_TRUE(peer.waitForEvent(u"activated"_s, 1));
}

TEST_F(SuiteTwoProcessTest, AnInstalledStoppedPeerIsLaunchedAndPicksTheCommandUp)
{
    const QString output = home.filePath(u"launched.jsonl"_s);
    // The launched process has no SuitePeer around it, so its events are read from this output
    // file.
    installPeer(home, TruneSuiteApp::lumbra, output);
    const std::optional<TruneRunningApplication> seen
        = TruneSuiteCatalog::firstMatch(TruneSuiteApp::lumbra, TruneRunningApplications::list());
    // Precondition: no Lumbra may already be running, or the command would go to it. The message
    // names whatever was found.
    ASSERT_FALSE(seen) << "seen running: " << seen->bundleIdentifier.value_or(u"-"_s).toStdString() << " "
                       << seen->localizedName.value_or(u"-"_s).toStdString() << " pid " << seen->processIdentifier;
    int rings = 0;
    // Counts rings posted to Lumbra's name. The test expects none, because the stopped app is
    // launched to pick the waiting command up.
    const auto observation = TruneDistributedNotificationCenter::observe(
        TruneSuiteCommandBus::notificationName(TruneSuiteApp::lumbra), [&](const std::optional<QString>&) { ++rings; });

    ASSERT_TRUE(commands.send(TruneSuiteCommandKind::lumbraOpenDiskLab, TruneSuiteApp::haltrix, TruneSuiteApp::lumbra,
        {.payload = u"waiting"_s, .launchIfNeeded = true}));
    std::optional<QJsonObject> command;
    // Polls the output file until a command line appears. The assignment inside the lambda keeps
    // the line that was found.
    EXPECT_TRUE(
        waitUntil([&] { return (command = lineWithEvent(jsonLinesOfFile(output), u"command"_s)).has_value(); }));
    const auto ready = lineWithEvent(jsonLinesOfFile(output), u"ready"_s);
    // The launched peer is killed before the asserts, so a failed assert cannot leave it running.
    if (ready)
        ::kill(static_cast<pid_t>(ready->value(u"pid"_s).toInteger()), SIGTERM);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(payloadOf(*command), u"waiting"_s);
    EXPECT_EQ(rings, 0);
}

TEST_F(SuiteTwoProcessTest, ALaterCommandReplacesOneThatWaitsAndASecondRingFindsNothing)
{
    SuitePeer peer({u"serve"_s, u"Lumbra"_s});
    ASSERT_TRUE(peer.waitForEvent(u"ready"_s));
    // Both commands are queued before any ring, and the second replaces the first in the waiting
    // slot.
    ASSERT_TRUE(commands.enqueue(commandFor(TruneSuiteApp::lumbra, u"earlier"_s)));
    ASSERT_TRUE(commands.enqueue(commandFor(TruneSuiteApp::lumbra, u"later"_s)));
    const QString ring = TruneSuiteCommandBus::notificationName(TruneSuiteApp::lumbra);
    ASSERT_TRUE(TruneDistributedNotificationCenter::post(ring));
    // The second ring finds the slot already emptied. The check at the end expects only "later",
    // then the command sent afterwards.
    ASSERT_TRUE(TruneDistributedNotificationCenter::post(ring));
    ASSERT_TRUE(commands.send(
        TruneSuiteCommandKind::lumbraThawAll, TruneSuiteApp::vantor, TruneSuiteApp::lumbra, {.payload = u"next"_s}));

    ASSERT_TRUE(peer.waitForEvent(u"command"_s, 1));
    std::vector<QString> delivered;
    for (const QJsonObject& line : peer.events(u"command"_s))
        delivered.push_back(payloadOf(line));
    EXPECT_EQ(delivered, (std::vector<QString>{u"later"_s, u"next"_s}));
}

TEST_F(SuiteTwoProcessTest, TelemetryTravelsBothWays)
{
    // A peer serving as Vantor reports the Lumbra status it hears.
    SuitePeer listener({u"serve"_s, u"Vantor"_s});
    ASSERT_TRUE(listener.waitForEvent(u"ready"_s));
    LumbraLiveStatus mine;
    mine.timestamp = QDateTime::currentDateTimeUtc();
    mine.senderPID = myPid();
    telemetry.publishLumbraStatus(mine, true);
    const auto heard = listener.waitForEvent(u"telemetryUpdated"_s);
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->value(u"lumbraSender"_s).toInt(), myPid());

    int updates = 0;
    const auto observation = telemetry.observeTelemetryUpdates([&] { ++updates; });
    SuitePeer publisher({u"publish-lumbra"_s});
    const auto published = publisher.waitForEvent(u"published"_s);
    ASSERT_TRUE(published.has_value());
    // Waits for the update notice before reading, so the read sees what the publisher wrote.
    ASSERT_TRUE(waitUntil([&] { return updates >= 1; }));
    const auto theirs = telemetry.readLumbraStatus(QDateTime::currentDateTimeUtc(), 30);
    ASSERT_TRUE(theirs.has_value());
    // The status read here came from the publisher process, not from this one.
    EXPECT_EQ(theirs->senderPID, published->value(u"pid"_s).toInt());

    // A publisher that has quit is not believed, however recent its file.
    publisher.process().closeWriteChannel();
    ASSERT_TRUE(publisher.process().waitForFinished(10000));
    // Nullopt even though the file is within the freshness window, because its sender has quit.
    EXPECT_EQ(telemetry.readLumbraStatus(QDateTime::currentDateTimeUtc(), 30), std::nullopt);
}

TEST_F(SuiteTwoProcessTest, DockHoverNoticesReachTheOtherProcess)
{
    std::vector<std::optional<QString>> heard;
    const auto observation
        = telemetry.observeStilloDockHover([&](const std::optional<QString>& target) { heard.push_back(target); });
    // Each poster is a connection of its own, and the bus keeps no order between connections: each
    // notice is heard before the next poster starts.
    for (const QString& target : {u"mini"_s, u"none"_s, u"studio"_s, u"elsewhere"_s}) {
        const size_t heardBefore = heard.size();
        SuitePeer poster({u"hover"_s, target});
        ASSERT_TRUE(poster.process().waitForFinished(10000));
        // Exactly one more notice must arrive before the next poster is started, which keeps the
        // heard order equal to the posting order.
        ASSERT_TRUE(waitUntil([&] { return heard.size() == heardBefore + 1; })) << target.toStdString();
    }
    // "none" and "elsewhere" both arrive as nullopt, meaning no target.
    EXPECT_EQ(heard, (std::vector<std::optional<QString>>{u"mini"_s, std::nullopt, u"studio"_s, std::nullopt}));

    SuitePeer dovel({u"serve"_s, u"Dovel"_s});
    ASSERT_TRUE(dovel.waitForEvent(u"ready"_s));
    telemetry.postStilloDockHoverTarget(u"studio"_s);
    telemetry.postStilloDockHoverTarget(std::nullopt);
    // Postings from this process reach the Dovel peer in order. A nullopt target arrives there as
    // JSON null.
    ASSERT_TRUE(dovel.waitForEvent(u"dockHover"_s, 1));
    const auto notices = dovel.events(u"dockHover"_s);
    EXPECT_EQ(notices.at(0).value(u"target"_s), QJsonValue(u"studio"_s));
    EXPECT_EQ(notices.at(1).value(u"target"_s), QJsonValue(QJsonValue::Null));
}

TEST_F(SuiteTwoProcessTest, AThousandCommandsToTwoConsumersAreEachDeliveredOnce)
{
    // Both consumers stop once this file exists.
    const QString stopFile = home.filePath(u"stop"_s);
    SuitePeer first({u"consume"_s, u"Lumbra"_s, stopFile});
    SuitePeer second({u"consume"_s, u"Lumbra"_s, stopFile});
    constexpr int count = 1000;
    std::set<QString> sent;
    // The single command file for Lumbra: enqueue writes it, and a consumer removes it when it
    // takes the command.
    const QString slot = commands.commandFilePath(TruneSuiteApp::lumbra);
    for (int i = 0; i < count; ++i) {
        const TruneSuiteCommandEnvelope envelope = commandFor(TruneSuiteApp::lumbra, QString::number(i));
        ASSERT_TRUE(commands.enqueue(envelope));
        // The id is recorded in the same JSON-string form the consumers print.
        sent.insert(truneJsonEncode(envelope.id).toString());
        // The next command is written the moment this one is taken, as fast as a sender can.
        ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(slot); })) << "command " << i << " never taken";
    }
    BundleMaker::writeFile(stopFile, "stop");
    ASSERT_TRUE(first.process().waitForFinished(15000));
    ASSERT_TRUE(second.process().waitForFinished(15000));

    std::multiset<QString> delivered;
    for (SuitePeer* consumer : {&first, &second}) {
        for (const QJsonObject& line : consumer->events(u"consumed"_s))
            delivered.insert(line.value(u"id"_s).toString());
    }
    // The count must match and the distinct ids must equal those sent. Together these mean every
    // command was delivered exactly once.
    EXPECT_EQ(delivered.size(), static_cast<size_t>(count));
    EXPECT_EQ(std::set<QString>(delivered.begin(), delivered.end()), sent);
    // At least one consumer must have taken something.
    EXPECT_FALSE(first.events(u"consumed"_s).empty() && second.events(u"consumed"_s).empty());
}

TEST_F(SuiteTwoProcessTest, WithoutASessionBusSendAdmitsNothingWasDelivered)
{
    // A running app found by its process name, as when the desktop has no session bus. Every test
    // of this user sees that process, so it runs under the name of an app no other test sends to.
    const QString netquillProgram = home.filePath(u"bin/Netquill"_s);
    BundleMaker::makeFolder(home.filePath(u"bin"_s));
    // A copy of sleep named Netquill, so a lookup by process name finds a running Netquill. Its 60
    // seconds outlast the test.
    ASSERT_TRUE(QFile::copy(u"/bin/sleep"_s, netquillProgram));
    QProcess netquill;
    netquill.start(netquillProgram, {u"60"_s});
    ASSERT_TRUE(netquill.waitForStarted());

    QProcessEnvironment noBus = QProcessEnvironment::systemEnvironment();
    // The address points at a socket path that is never created, so the sender has no session bus.
    noBus.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home.filePath(u"no-bus-here"_s));
    SuitePeer sender({u"send"_s, u"Vantor"_s, u"Netquill"_s, u"lumbraSmartOffload"_s}, noBus);
    const auto result = sender.waitForEvent(u"sent"_s);
    netquill.kill();
    netquill.waitForFinished();
    ASSERT_TRUE(result.has_value());
    // Send reports false, and the error given is the missing notification bus for Netquill.
    EXPECT_EQ(result->value(u"result"_s), QJsonValue(false));
    // Found running, not taken for an app that is not installed: only the ring failed.
    EXPECT_EQ(result->value(u"why"_s).toString(),
        (TruneSuiteSendError{TruneSuiteSendError::Kind::noNotificationBus, TruneSuiteApp::netquill}.description(
            TruneLanguage::en)));
}
