// One history append at the store's limits, against the least that rewriting the same document
// takes. The histories are 500 entries of failed commands whose details are full of control
// characters (six bytes each in JSON): an older one of 16.0 MB, written before details were cut,
// and one of 6.1 MB, the most the store keeps once they are.
//
// Every run is a process of this program of its own, started on the file as it was (put back
// untimed), so that no contender finds the heap another one grew: in a virtual machine the first
// touch of a page can cost a hundred times what it costs on a desktop. Each process times its own
// work and is also timed whole, to its end. The contenders take turns in every round and their
// medians are compared:
//
//   - the append, run on a worker thread and waited for as the program does, against one read of
//     the file, one Qt JSON parse, one serialization of what was parsed and one atomic write of
//     those bytes: their work;
//   - the quit right after a batch upgrade, at 16.0 MB: the process of the batch's append to its
//     end, against one that reads the file, writes the same bytes back atomically and ends.
//
//   bench_history_append [--runs N]
//
// Goals: each append at most 1.5 times its Qt JSON floor; the quit, measured against reading and
// rewriting the same bytes, at most 1.5 times the whole process of the Qt JSON floor.
#include "bench/BenchSupport.h"
#include "core/records/UpdateConfigStore.h"
#include "kit/platform/TruneSafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int entryCount = 500;

// A stored history of `entryCount` failed upgrades, each with `detailsLength` control characters.
QByteArray historyDocument(qsizetype detailsLength)
{
    const QDateTime start(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
    std::vector<UpdateLogEntry> history;
    for (int index = 0; index < entryCount; ++index) {
        history.emplace_back(QUuid::createUuid(), start.addSecs(-60 * index), u"formula-%1"_s.arg(index),
            UpdateLogAction::brewUpgrade, u"1.%1"_s.arg(index), u"2.%1"_s.arg(index), UpdateLogStatus::failed,
            QString(detailsLength, QChar(0x01)));
    }
    return truneJsonSerialize(history, QJsonDocument::Indented);
}

UpdateLogEntry batchEntry()
{
    return UpdateLogEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), u"Homebrew Batch (12)"_s,
        UpdateLogAction::brewUpgrade, std::nullopt, std::nullopt, UpdateLogStatus::success,
        u"Upgraded 12 of 12 package(s)."_s);
}

QByteArray read(const QString& path)
{
    return TruneSafeFile::readRegularFile(path, UpdateConfigStore::maxDocumentBytes).value_or(QByteArray());
}

bool qtJsonRewrite(const QString& path)
{
    return TruneSafeFile::writeAtomically(path, QJsonDocument::fromJson(read(path)).toJson(QJsonDocument::Indented));
}

bool plainRewrite(const QString& path)
{
    return TruneSafeFile::writeAtomically(path, read(path));
}

// The append as the program makes it: on a worker thread, which the quit waits for.
bool appendOnAWorker(UpdateConfigStore& store)
{
    bool appended = false;
    QThreadPool worker;
    worker.start([&] { appended = store.appendHistory(batchEntry()).size() == entryCount; });
    worker.waitForDone();
    return appended;
}

// The work of one contender's process on the store folder `folder`; prints its milliseconds.
bool runAsProcess(const QString& mode, const QString& folder)
{
    UpdateConfigStore store(folder, entryCount);
    std::function<bool()> work;
    if (mode == u"append"_s)
        work = [&] { return appendOnAWorker(store); };
    else if (mode == u"qt-rewrite"_s)
        work = [&] { return qtJsonRewrite(store.historyURL()); };
    else if (mode == u"rewrite"_s)
        work = [&] { return plainRewrite(store.historyURL()); };
    else
        return false;
    bool done = false;
    std::printf("work %.3f\n", secondsOf([&] { done = work(); }) * 1e3);
    return done;
}

// Milliseconds of a process's own work, and of the whole process to its end.
struct ProcessTimes {
    double work = 0;
    double whole = 0;
};

// A store folder whose history is put back before every run.
class HistoryFolder {
public:
    explicit HistoryFolder(QByteArray document)
        : m_document(std::move(document))
        , m_store(m_folder.path(), entryCount)
    {
    }

    qsizetype size() const { return m_document.size(); }

    // One process of `mode` on the history as it was; nullopt when it failed.
    std::optional<ProcessTimes> run(const QString& mode) const
    {
        QFile file(m_store.historyURL());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_document) != m_document.size())
            return std::nullopt;
        file.close();
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(QCoreApplication::applicationFilePath(), {u"--process"_s, mode, m_store.directoryURL()});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        const double whole = double(timer.nsecsElapsed()) / 1e6;
        const QByteArray printed = process.readAllStandardOutput();
        if (!printed.startsWith("work "))
            return std::nullopt;
        return ProcessTimes{.work = printed.mid(5).trimmed().toDouble(), .whole = whole};
    }

private:
    QByteArray m_document;
    QTemporaryDir m_folder;
    UpdateConfigStore m_store;
};

struct Contender {
    const HistoryFolder* folder;
    QString mode;
};

// Medians of `rounds` runs of each contender, taking turns as interleavedMilliseconds does.
std::optional<std::vector<ProcessTimes>> medians(int rounds, const std::vector<Contender>& contenders)
{
    std::vector<std::vector<double>> work(contenders.size());
    std::vector<std::vector<double>> whole(contenders.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            const size_t which = round % 2 == 0 ? turn : contenders.size() - 1 - turn;
            const std::optional<ProcessTimes> times = contenders[which].folder->run(contenders[which].mode);
            if (!times)
                return std::nullopt;
            work[which].push_back(times->work);
            whole[which].push_back(times->whole);
        }
    }
    std::vector<ProcessTimes> result;
    for (size_t which = 0; which < contenders.size(); ++which)
        result.push_back({.work = median(work[which]), .whole = median(whole[which])});
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == u"--process")
        return runAsProcess(arguments[2], arguments[3]) ? 0 : 1;
    int runs = 11;
    if (!readBenchOptions(arguments, {{QLatin1String("--runs"), &runs}})) {
        std::fprintf(stderr, "usage: bench_history_append [--runs N]\n");
        return 2;
    }
    const HistoryFolder older(historyDocument(5'290));
    const HistoryFolder kept(historyDocument(UpdateConfigStore::maxDetailsLength));
    const std::optional<std::vector<ProcessTimes>> times = medians(runs,
        {{&older, u"rewrite"_s}, {&older, u"qt-rewrite"_s}, {&older, u"append"_s}, {&kept, u"qt-rewrite"_s},
            {&kept, u"append"_s}});
    if (!times) {
        std::fprintf(stderr, "a run failed to write its file or to keep %d entries\n", entryCount);
        return 1;
    }
    const ProcessTimes& olderRewrite = (*times)[0];
    const ProcessTimes& olderFloor = (*times)[1];
    const ProcessTimes& olderAppend = (*times)[2];
    const ProcessTimes& keptFloor = (*times)[3];
    const ProcessTimes& keptAppend = (*times)[4];
    std::printf("medians of %d interleaved runs, each a process of its own on its file as it was\n", runs);
    std::printf("%.2f MB history of %d entries (details from before the cut)    work ms   whole process ms\n",
        older.size() / 1e6, entryCount);
    std::printf("  anchor read+atomic write of the same bytes:  %9.2f %9.2f\n", olderRewrite.work, olderRewrite.whole);
    std::printf("  anchor Qt read+parse+serialize+atomic write: %9.2f %9.2f\n", olderFloor.work, olderFloor.whole);
    std::printf("  ours append on a worker, waited for:         %9.2f %9.2f\n", olderAppend.work, olderAppend.whole);
    std::printf("%.2f MB history of %d entries (details at the cut)\n", kept.size() / 1e6, entryCount);
    std::printf("  anchor Qt read+parse+serialize+atomic write: %9.2f %9.2f\n", keptFloor.work, keptFloor.whole);
    std::printf("  ours append on a worker, waited for:         %9.2f %9.2f\n", keptAppend.work, keptAppend.whole);

    BenchGoals goals;
    goals.atMost("history_append_16mb", olderAppend.work / olderFloor.work, 1.5);
    goals.atMost("history_append_6mb", keptAppend.work / keptFloor.work, 1.5);
    goals.atMost(
        "quit_after_batch_16mb", olderAppend.whole / olderRewrite.whole, 1.5 * olderFloor.whole / olderRewrite.whole);
    return goals.finish();
}
