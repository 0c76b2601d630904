#include "app/viewmodel/BrewConsoleFeed.h"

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

} // namespace

bool BrewConsoleFeed::put(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return false;
    const std::scoped_lock lock(m_mutex);
    m_pieces.push_back(utf8.toByteArray());
    m_bytes += utf8.size();
    // Whole pieces go, so what waits still starts at the start of a character brew printed.
    while (m_bytes - m_pieces.front().size() >= pendingBytes) {
        m_bytes -= m_pieces.front().size();
        m_pieces.pop_front();
    }
    return !std::exchange(m_requested, true);
}

// Only the pieces that hold the text taken are joined: what waits may be several times that.
QString BrewConsoleFeed::take()
{
    std::deque<QByteArray> pieces;
    {
        const std::scoped_lock lock(m_mutex);
        pieces.swap(m_pieces);
        m_bytes = 0;
        m_requested = false;
    }
    if (pieces.empty())
        return {};
    const TextStart start = startOfLastUnits(pieces, takenUnits);
    const QByteArrayView first = QByteArrayView(pieces[start.piece]).sliced(start.offset);
    if (start.piece + 1 == pieces.size())
        return QString::fromUtf8(first);
    qsizetype bytes = first.size();
    for (size_t index = start.piece + 1; index < pieces.size(); ++index)
        bytes += pieces[index].size();
    QByteArray utf8;
    utf8.reserve(bytes);
    utf8 += first;
    for (size_t index = start.piece + 1; index < pieces.size(); ++index)
        utf8 += pieces[index];
    return QString::fromUtf8(utf8);
}

qsizetype BrewConsoleFeed::waitingBytes() const
{
    const std::scoped_lock lock(m_mutex);
    return m_bytes;
}
