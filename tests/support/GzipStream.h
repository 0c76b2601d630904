#pragma once

#include <QByteArray>
#include <QtGlobal>

// `bytes` zero bytes as one gzip stream ("Content-Encoding: gzip"), compressed as they are
// produced: a stream that inflates to a gibibyte is made in a few megabytes of memory.
QByteArray gzipOfZeros(qint64 bytes);
