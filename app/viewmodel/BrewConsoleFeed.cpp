#include "app/viewmodel/BrewConsoleFeed.h"

#include "kit/platform/TruneUtf8Text.h"

#include <algorithm>
#include <utility>

namespace {

// Where the text holding the last `units` UTF-16 units of `pieces` begins at the latest: a piece
// and the offset in it, at the start of a code point; the very start when they hold fewer. Every
// byte that does not continue a sequence starts at least one unit.
struct TextStart {
    size_t piece = 0;
    qsizetype offset = 0;
};

TextStart startOfLastUnits(const std::deque<QByteArray>& pieces, qsizetype units)
{
    for (size_t index = pieces.size(); index-- > 0;) {
        const QByteArray& piece = pieces[index];
        for (qsizetype at = piece.size() - 1; at >= 0; --at) {
            const bool continues = (static_cast<unsigned char>(piece[at]) & 0xC0) == 0x80;
            if (!continues && --units == 0)
                return {index, at};
        }
    }
    return {};
}

// As many as the pieces a frame takes from a brew printing as fast as a pipe carries: a couple of
// mebibytes at most, in reads of a quarter of one.
constexpr size_t maxSpares = 8;

} // namespace

bool BrewConsoleFeed::put(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return false;
    QByteArray piece;
    {
        const std::scoped_lock lock(m_mutex);
        piece = takeSpare(utf8.size());
    }
    piece.reserve(utf8.size()); // a buffer of its own size when no spare had room
    piece.append(utf8);
    const std::scoped_lock lock(m_mutex);
    m_pieces.push_back(std::move(piece));
    m_bytes += utf8.size();
    // Whole pieces go, so what waits still starts at the start of a character brew printed.
    while (m_bytes - m_pieces.front().size() >= pendingBytes) {
        m_bytes -= m_pieces.front().size();
        keepSpare(std::move(m_pieces.front()));
        m_pieces.pop_front();
    }
    return !std::exchange(m_requested, true);
}

// Every piece ends on a whole character, so decoding them one after another gives the text of
// them all; only the pieces that hold the text taken are decoded.
void BrewConsoleFeed::takeInto(QString& text)
{
    std::deque<QByteArray> pieces;
    {
        const std::scoped_lock lock(m_mutex);
        pieces.swap(m_pieces);
        m_bytes = 0;
        m_requested = false;
    }
    if (pieces.empty())
        return;
    const TextStart start = startOfLastUnits(pieces, takenUnits);
    truneAppendUtf8Text(text, QByteArrayView(pieces[start.piece]).sliced(start.offset));
    for (size_t index = start.piece + 1; index < pieces.size(); ++index)
        truneAppendUtf8Text(text, pieces[index]);
    const std::scoped_lock lock(m_mutex);
    for (QByteArray& piece : pieces)
        keepSpare(std::move(piece));
}

qsizetype BrewConsoleFeed::waitingBytes() const
{
    const std::scoped_lock lock(m_mutex);
    return m_bytes;
}

// The smallest spare that holds the piece, so the larger ones stay for larger pieces.
QByteArray BrewConsoleFeed::takeSpare(qsizetype bytes)
{
    auto fitting = m_spares.end();
    for (auto spare = m_spares.begin(); spare != m_spares.end(); ++spare) {
        if (spare->capacity() >= bytes && (fitting == m_spares.end() || spare->capacity() < fitting->capacity()))
            fitting = spare;
    }
    if (fitting == m_spares.end())
        return {};
    QByteArray spare = std::move(*fitting);
    m_spares.erase(fitting);
    spare.truncate(0); // keeps its memory
    return spare;
}

// The largest buffers are kept: pieces vary in size with how much each read found in the pipe, and
// small spares would leave the large pieces of a flood to new buffers.
void BrewConsoleFeed::keepSpare(QByteArray&& piece)
{
    if (m_spares.size() < maxSpares) {
        m_spares.push_back(std::move(piece));
        return;
    }
    const auto smallest = std::ranges::min_element(m_spares, {}, &QByteArray::capacity);
    if (smallest->capacity() < piece.capacity())
        *smallest = std::move(piece);
}
