/*
 * Builds a fake brew from files in a temporary folder: a shell script at bin/brew, and the folders
 * that script reads on each run. respond, respondInTurn and setDefaultResponse write one numbered
 * folder of small files per response. The script compares a run's NUL-ended arguments with each
 * responses/<i>/arguments and plays back the folder it picks. Each run records itself under
 * runs/<n>, which runs() and waitForRuns() read back. release() creates the files under released/
 * that held runs poll for. The test and the script's processes share no state but this folder.
 */
#include "tests/support/FakeBrew.h"

#include "tests/support/TestWaits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <iterator>

namespace {

// The script records the run, picks the responses whose "arguments" file equals the run's (NUL
// after each argument), takes the next one in turn (a directory made per use counts them, safely
// for runs side by side), and plays it back.
//
// Numbered directories are made without gaps, so the next free number is at least how many there
// are: counting them first keeps a run's start as quick on the hundredth run as on the first.
constexpr char scriptBody[] = R"script(
# claim FOLDER FOLDER/*: makes the first free FOLDER/<number> and sets claimed to its number.
claim() {
    folder=$1
    shift
    if [ -e "$1" ]; then claimed=$#; else claimed=0; fi
    while ! mkdir "$folder/$claimed" 2>/dev/null; do claimed=$((claimed + 1)); done
}

claim "$root/runs" "$root"/runs/*
run="$root/runs/$claimed"
for argument in "$@"; do printf '%s\0' "$argument"; done > "$run/arguments"
env -0 > "$run/environment"
: > "$run/complete"

responses="$root/default-response"
for candidate in "$root"/responses/*; do
    if cmp -s "$candidate/arguments" "$run/arguments"; then
        responses="$candidate"
        break
    fi
done
claim "$responses/uses" "$responses"/uses/*
use=$claimed
last=$(cat "$responses/last")
response="$responses/$((use < last ? use : last))"

padding=$(cat "$response/padding")
if [ "$padding" -gt 0 ]; then head -c "$padding" /dev/zero | tr '\0' ' '; fi
pause=$(cat "$response/pause")
piecesGate=$(cat "$response/piecesGate")
piece=0
while [ -f "$response/stdout.$piece" ]; do
    if [ "$piece" -gt 0 ] && [ -n "$piecesGate" ]; then
        while [ -d "$root" ] && [ ! -e "$root/released/$piecesGate$piece" ]; do sleep 0.05; done
    fi
    cat "$response/stdout.$piece"
    sleep "$pause"
    piece=$((piece + 1))
done
cat "$response/stderr" >&2
gate=$(cat "$response/gate")
if [ -n "$gate" ]; then
    while [ -d "$root" ] && [ ! -e "$root/released/$gate" ]; do sleep 0.05; done
fi
sleep "$(cat "$response/sleep")"
exit "$(cat "$response/exit")"
)script";

// Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen): a'b becomes 'a'\''b', so the folder path reaches the script's root= line byte for byte.
QByteArray shellQuoted(const QString& text)
{
    QByteArray quoted = text.toUtf8();
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

// Any failure to open the file, or a short write, ends the test process through qFatal, so the
// script never reads a half-written response.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("FakeBrew cannot write %s", qPrintable(path));
}

// Puts a NUL after each value, the same bytes the script's printf '%s\0' writes, so that cmp can
// compare argument lists byte for byte; an empty list gives empty bytes.
QByteArray nulTerminated(const QStringList& values)
{
    QByteArray bytes;
    for (const QString& value : values)
        bytes += value.toUtf8() + '\0';
    return bytes;
}

// Splitting "a\0b\0" gives "a", "b" and an empty field after the last NUL; that field is dropped.
// Empty input splits to one empty field, which is dropped too, leaving no fields.
QList<QByteArray> nulSeparatedFields(const QByteArray& bytes)
{
    QList<QByteArray> fields = bytes.split('\0');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

} // namespace

// The script and every folder it reads must exist before the first run, and the default response
// must be written before any run matches nothing.
FakeBrew::FakeBrew()
{
    if (!m_dir.isValid())
        qFatal("FakeBrew cannot create its folder");
    for (const char* folder : {"bin", "runs", "responses", "default-response", "released"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
    // The shebang and the root= line go ahead of scriptBody, whose $root then names this fake's
    // own folder.
    writeFile(executablePath(), "#!/bin/sh\nroot=" + shellQuoted(folder()) + '\n' + scriptBody);
    // Only the owner may read, write and run the script, and the exec bit lets the program start
    // it.
    QFile::setPermissions(executablePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setDefaultResponse({});
}

QString FakeBrew::executablePath() const
{
    return path(QStringLiteral("bin/brew"));
}

QString FakeBrew::path(const QString& relative) const
{
    return m_dir.filePath(relative);
}

void FakeBrew::respond(const QStringList& arguments, const Response& response)
{
    respondInTurn(arguments, {response});
}

void FakeBrew::respondInTurn(const QStringList& arguments, const std::vector<Response>& responses)
{
    // A list answered before keeps its index, so its folder is rewritten in place and at most one
    // folder holds its arguments.
    auto known = std::ranges::find(m_respondedArgumentLists, arguments);
    if (known == m_respondedArgumentLists.end()) {
        m_respondedArgumentLists.push_back(arguments);
        known = std::prev(m_respondedArgumentLists.end());
    }
    // The list's position in m_respondedArgumentLists is the name of its folder under responses/.
    const auto index = std::distance(m_respondedArgumentLists.begin(), known);
    writeResponses(path(QStringLiteral("responses/") + QString::number(index)), arguments, responses);
}

void FakeBrew::setDefaultResponse(const Response& response)
{
    writeResponses(path(QStringLiteral("default-response")), {}, {response});
}

// "<directory>/arguments", "<directory>/last" (the index of the last response), "<directory>/uses"
// for the script's count, and one folder "<directory>/<i>" per response.
void FakeBrew::writeResponses(
    const QString& directory, const QStringList& arguments, const std::vector<Response>& responses) const
{
    if (responses.empty())
        qFatal("FakeBrew needs at least one response");
    // Removing the whole folder also drops its uses/ entries, so the script counts runs of this
    // list from 0 again.
    QDir(directory).removeRecursively();
    const QDir folder(directory);
    QDir().mkpath(folder.filePath(QStringLiteral("uses")));
    writeFile(folder.filePath(QStringLiteral("arguments")), nulTerminated(arguments));
    // last holds the count minus one, and the script answers with response min(use, last): with 3
    // responses last is 2, and the sixth run (use 5) gets response 2.
    writeFile(folder.filePath(QStringLiteral("last")), QByteArray::number(qsizetype(responses.size()) - 1));
    for (size_t index = 0; index < responses.size(); ++index) {
        const Response& response = responses[index];
        const QDir step(folder.filePath(QString::number(index)));
        QDir().mkpath(step.path());
        writeFile(step.filePath(QStringLiteral("padding")), QByteArray::number(response.stdoutPadding));
        for (qsizetype piece = 0; piece < response.stdoutPieces.size(); ++piece)
            writeFile(step.filePath(QStringLiteral("stdout.") + QString::number(piece)), response.stdoutPieces[piece]);
        // Three decimals in fixed notation give sleep a plain number: a pause of 0.25 is written
        // as "0.250".
        writeFile(step.filePath(QStringLiteral("pause")), QByteArray::number(response.pauseAfterPiece, 'f', 3));
        writeFile(step.filePath(QStringLiteral("stderr")), response.stderr);
        writeFile(step.filePath(QStringLiteral("sleep")), QByteArray::number(response.sleepBeforeExit, 'f', 3));
        writeFile(step.filePath(QStringLiteral("exit")), QByteArray::number(response.exitCode));
        // The gate names become file names under released/, and the script waits until one of them
        // exists.
        writeFile(step.filePath(QStringLiteral("gate")), QFile::encodeName(response.gate));
        writeFile(step.filePath(QStringLiteral("piecesGate")), QFile::encodeName(response.piecesGate));
    }
}

void FakeBrew::release(const QString& gate)
{
    // An empty file is all the script's poll looks for. It is never removed, so every later run at
    // this gate also goes straight on.
    writeFile(path(QStringLiteral("released/") + gate), {});
}

// Walks runs/0, runs/1 and so on, and stops at the first folder with no "complete" file. The
// script writes that file after its arguments and environment, so only fully recorded runs are
// returned, up to the first one still being written.
std::vector<FakeBrew::Run> FakeBrew::runs() const
{
    std::vector<Run> runs;
    for (int index = 0;; ++index) {
        const QDir run(path(QStringLiteral("runs/") + QString::number(index)));
        if (!QFileInfo::exists(run.filePath(QStringLiteral("complete"))))
            break;
        Run recorded;
        for (const QByteArray& argument : nulSeparatedFields(fileContents(run.filePath(QStringLiteral("arguments")))))
            recorded.arguments << QString::fromUtf8(argument);
        for (const QByteArray& entry : nulSeparatedFields(fileContents(run.filePath(QStringLiteral("environment"))))) {
            // An entry is split at its first '='. An entry with no '=' or with an empty name
            // (equals <= 0) is skipped.
            const qsizetype equals = entry.indexOf('=');
            if (equals > 0)
                recorded.environment.insert(
                    QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
        }
        runs.push_back(std::move(recorded));
    }
    return runs;
}

bool FakeBrew::waitForRuns(qsizetype count) const
{
    // Each check rereads every run folder from disk, 10 ms apart, until enough runs are found or
    // the tests' deadline passes.
    const QDeadlineTimer deadline(testDeadline());
    while (qsizetype(runs().size()) < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// An unreadable file and an empty file both give an empty array.
QByteArray FakeBrew::fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
