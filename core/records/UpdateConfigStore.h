#pragma once

#include "core/records/TruneUpdateConfig.h"
#include "core/records/UpdateLogEntry.h"

#include <QString>

#include <functional>
#include <vector>

// Keeps the settings ("config.json") and the operation history ("history.json", newest first)
// in one folder. Nothing is cached: every load reads the file, every save writes the whole file
// atomically. No operation reports a failure: loads fall back to the default settings or an
// empty history, and a write that fails (a full disk among others) leaves the previous file as
// it was. Only regular files are read, never through a symbolic link, and only up to a size far
// beyond any real history; anything else reads as unreadable.
//
// A document that is on disk but cannot be read is never overwritten in place: before the
// first write over it, it is renamed to "<name>.bad-<UTC time>" beside the new one, so a
// damaged history or a settings file from another version is not lost to the next save.
//
// Every save and append holds an exclusive lock on "store.lock" in the folder while it reads and
// writes, so several threads or processes may use the same folder without losing each other's
// entries. A save that cannot take the lock writes nothing.
//
// A copy of the program that quits may still have writes to land when the next copy starts: it
// holds the folder itself locked until its process ends (holdReadsUntilExit()), and the next
// copy's loadConfigBetweenWrites() waits for that lock, so that it reads what the quitting copy
// wrote last. The folder's lock keeps no write waiting.
class UpdateConfigStore final {
public:
    // "Quorvane/TruneUpdate" in the per-user data folder: ~/Library/Application Support on
    // macOS, $XDG_DATA_HOME (usually ~/.local/share) on Linux.
    static QString defaultDirectoryURL();

    // Creates, reads and writes nothing. The history limit is raised to at least 10.
    UpdateConfigStore(const QString& directoryURL, qint64 maxHistoryCount);

    const QString& directoryURL() const { return m_directoryURL; }
    const QString& configURL() const { return m_configURL; }
    const QString& historyURL() const { return m_historyURL; }
    qint64 maxHistoryCount() const { return m_maxHistoryCount; }

    // The stored settings, or the defaults when config.json is missing or cannot be decoded
    // as a whole.
    TruneUpdateConfig loadConfig() const;
    // The same, read while no save or append of any process or thread is under way, and once no
    // copy that holds reads until its end (holdReadsUntilExit()) runs any more: what such a copy
    // still had to write is in what it returns. Waits for both locks as long as they are held, but
    // never for this process's own hold of the reads.
    TruneUpdateConfig loadConfigBetweenWrites() const;
    void saveConfig(const TruneUpdateConfig& config);
    // Makes `change` on the stored settings and writes them, in one step under the store's lock: a
    // setting that another copy wrote meanwhile, and that `change` leaves alone, is kept. When
    // they cannot be read (no file, no folder, a damaged document), `change` is made on `shown`,
    // the settings the calling copy shows, so that the others are not reset to the defaults.
    // `change` runs on the calling thread.
    void saveConfigChange(const std::function<void(TruneUpdateConfig&)>& change, const TruneUpdateConfig& shown);
    // For a copy that quits: from now until this process ends (however it ends),
    // loadConfigBetweenWrites() of another process waits, so that the writes this one still has
    // to land are in what it reads. Takes nothing when another copy already holds the reads, or
    // when the folder does not exist yet.
    void holdReadsUntilExit() const;

    // The stored history in stored order, not trimmed; empty when history.json is missing or
    // any entry in it cannot be decoded.
    std::vector<UpdateLogEntry> loadHistory() const;
    // The same, read while no save or append of any process or thread is under way: one already
    // begun is in what it reads. Waits for the store's lock as they do.
    std::vector<UpdateLogEntry> loadHistoryBetweenWrites() const;
    // Puts `entry` first, keeps the newest maxHistoryCount() entries, writes them and returns
    // what is then on disk: the new list, or the stored one when the write failed.
    std::vector<UpdateLogEntry> appendHistory(const UpdateLogEntry& entry);
    // Writes an empty history; the file stays.
    void clearHistory();
    // Writes the first maxHistoryCount() entries of `history`.
    void saveHistory(const std::vector<UpdateLogEntry>& history);

    // Every write keeps an entry's details to this many UTF-16 units (cut between characters,
    // ending in "…") and drops the oldest entries when the document would otherwise pass the size
    // the store reads back, so the history never resets itself.
    static constexpr qsizetype maxDetailsLength = 2000;
    // Far beyond any history the program writes; a larger document is read as unreadable.
    static constexpr qint64 maxDocumentBytes = 16 * 1024 * 1024;

private:
    QString m_directoryURL;
    QString m_configURL;
    QString m_historyURL;
    qint64 m_maxHistoryCount;
};
