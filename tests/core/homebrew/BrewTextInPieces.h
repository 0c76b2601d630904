#pragma once

#include "core/homebrew/BrewJsonReader.h"

#include <QByteArray>

// `text` as BrewWhiteSpaceDropper makes it when it takes it in pieces of `pieceSize` bytes, as
// brew's output arrives; all at once for a piece at least as long as the text.
inline BrewPreparedText droppedInPieces(const QByteArray& text, qsizetype pieceSize)
{
    QByteArray taken;
    // Readable past its end, as the capture of brew's output keeps it.
    taken.reserve(text.size() + 64);
    BrewWhiteSpaceDropper dropper;
    for (qsizetype at = 0; at < text.size(); at += pieceSize) {
        taken.append(text.mid(at, pieceSize));
        dropper.take(taken, false);
    }
    dropper.take(taken, true);
    return dropper.prepared(taken);
}
