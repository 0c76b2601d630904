#pragma once

#include <QThreadPool>

#include <functional>

// The settings' and the history's writes the program has accepted. The quit waits for none of
// its other work beyond its bound, but it never ends the process while one of these is pending,
// queued or running: the entry or setting it holds would be lost. Each costs at most one write of
// the history at its size cap.
namespace StoredFileWrites {

// Queues `write` on `pool`; pending from now until it has run.
void start(QThreadPool& pool, std::function<void()> write);

// Waits, however long that takes, until no write is pending, and from then on accepts no more: a
// later start() waits for the end of the process. For the process's forced end only.
void closeOnceWritten();

} // namespace StoredFileWrites
