#pragma once

#include "core/records/UpdateConfigStore.h"
#include "kit/platform/TruneJson.h"

#include <QDir>
#include <QFile>

#include <vector>

// Writes `history` into history.json in `folder` as a copy from before details were kept short
// wrote it: each entry's details whole, however long.
inline void writeHistoryAsBeforeDetailsWereCapped(const QString& folder, const std::vector<UpdateLogEntry>& history)
{
    QDir().mkpath(folder);
    QFile file(UpdateConfigStore(folder, 500).historyURL());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(truneJsonSerialize(history, QJsonDocument::Indented)) < 0)
        qFatal("cannot write %s", qPrintable(file.fileName()));
}
