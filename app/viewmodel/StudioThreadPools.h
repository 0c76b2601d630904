#pragma once

#include <QDeadlineTimer>
#include <QThreadPool>

// The worker pools of the studio's view model, made together on first use. The program ends them
// with endWithin() as it quits; otherwise they end (each waiting for its running tasks) as the
// application object is destroyed, before it stops delivering events to their threads. They end
// in the order below: work on the refresh pool may still hand work to the sizes pool. Work on
// them never touches the view model: it hands its result to the main thread, where the view
// model decides whether the result still applies. Ask for a pool on the main thread only.
namespace StudioThreadPools {

QThreadPool& refresh(); // app scans, feed checks, the size batches' coordinator
QThreadPool& sizes();   // bundle size measurements, six at a time
QThreadPool& homebrew();
QThreadPool& files(); // leftover scans, bundle inspections, moves to the Trash
// The settings' reads and writes, one at a time in the order asked for, so the last write wins.
QThreadPool& settings();
// The history's, likewise; apart from the settings, whose writes never wait behind a long
// history's read.
QThreadPool& history();
// The settings' second read at the start, which waits for every other copy's writes, however
// long another copy holds the store: apart from the writes, which never wait behind it.
QThreadPool& settingsReads();
// The views' quick look-ups (whether a bundle is still on disk, a dropped file's address), kept
// apart so that they never wait behind a long scan or move.
QThreadPool& views();

} // namespace StudioThreadPools

namespace StudioThreadPools {

// Waits, until `deadline` at the latest, for the settings and history writes queued or running;
// true when they all ended.
bool storedFileWritesEndWithin(QDeadlineTimer deadline);

// Waits, until `deadline` at the latest, for every task queued or running on the pools: the
// settings and history writes first, then the rest, then Qt's global pool. When they all
// ended, the pools are ended too (the next request makes new ones) and the answer is true. A task
// still running at the deadline may go on using its pool and whatever it captured, so then nothing
// is ended and the answer is false: the caller ends the process without destroying anything such a
// task reaches. Call on the main thread once the work has been asked to stop.
bool endWithin(QDeadlineTimer deadline);

} // namespace StudioThreadPools
