#pragma once

#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <vector>

// The settings' and the history's writes the program has accepted. The quit waits for none of
// its other work beyond its bound, but it waits much longer for one of these while it is pending,
// queued or running: the entry or setting it holds would be lost. Each costs at most one write of
// the history at its size cap, unless another process holds the store's lock meanwhile.
namespace StoredFileWrites {

// Queues `write` on `pool`; pending from now until it has run. `what` names what it stores, as
// the report of a write that never landed tells it ("the settings", an entry of the history).
void start(QThreadPool& pool, QString what, std::function<void()> write);

// Waits until no write is pending or `deadline` has passed, and from then on accepts no more: a
// later start() waits for the end of the process. Returns what the writes still pending hold, in
// the order they were accepted. For the process's forced end only.
std::vector<QString> closeOnceWrittenBy(std::chrono::steady_clock::time_point deadline);

} // namespace StoredFileWrites
