#pragma once

#include "core/homebrew/HomebrewService.h"

#include <QString>

#include <exception>
#include <utility>

// The edge of a task on a worker pool: what its work gives, or the task's ordinary failure when
// the work throws (memory runs out over a huge document, say). No exception may leave a worker
// task: the pool would end the whole program for it.
template <typename Work, typename Failure> auto resultOrFailure(Work&& work, Failure&& failure) -> decltype(work())
{
    try {
        return std::forward<Work>(work)();
    } catch (const std::exception& error) {
        return std::forward<Failure>(failure)(error);
    }
}

// A Homebrew task that ended on an exception, as the failure of its query or command: brew's
// answer could not be read.
inline HomebrewCommandError homebrewTaskFailure(const std::exception& error)
{
    return HomebrewCommandError(TruneJsonError{.keyPath = QString(),
        .reason = QStringLiteral("brew's answer could not be read: ") + QString::fromLocal8Bit(error.what())});
}
