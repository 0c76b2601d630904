#include "kit/platform/TruneCappedReplyReader.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

#include <algorithm>

void TruneCappedReplyReader::prepare(QNetworkRequest& request)
{
    // Qt's own check of what a compressed body inflates to reports a body past its threshold as a
    // protocol failure with the bytes read so far, and leaves the transfer running until its
    // time-out. The reader counts every inflated byte it takes and refuses the body past its
    // limit, so that check is left out.
    request.setDecompressedSafetyCheckThreshold(-1);
}

TruneCappedReplyReader::TruneCappedReplyReader(QNetworkReply& reply, qint64 limit)
    : m_reply(reply)
    , m_limit(limit)
{
    m_reply.setReadBufferSize(bytesInFlight);
    // A reply with a body to send (a POST) starts its transfer from a queued call, and the network
    // thread hears only of a bound set after that start: set before it, the bound stays on this
    // side and the network thread reads the socket as fast as the peer writes. Set again from a
    // call queued behind the start, it reaches the network thread before the request is sent.
    QMetaObject::invokeMethod(
        &m_reply, [reply = &m_reply] { reply->setReadBufferSize(bytesInFlight); }, Qt::QueuedConnection);
    QObject::connect(&m_reply, &QNetworkReply::metaDataChanged, &m_reply, [this] {
        const QVariant length = m_reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limit)
            refuse();
    });
    QObject::connect(&m_reply, &QNetworkReply::readyRead, &m_reply, [this] { take(); });
}

void TruneCappedReplyReader::abortUnlessFailed(QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::NoError)
        reply.abort();
}

void TruneCappedReplyReader::take()
{
    while (!m_refused && m_reply.bytesAvailable() > 0) {
        // At most one byte past the limit: enough to know the body is too long.
        const qint64 wanted = std::min(m_reply.bytesAvailable(), m_limit + 1 - m_body.size());
        // Grown by doubling, the body's last block would have room for twice the limit.
        const qsizetype needed = m_body.size() + wanted;
        if (needed > m_body.capacity())
            m_body.reserve(std::min(m_limit + 1, std::max(needed, 2 * m_body.capacity())));
        const qsizetype at = m_body.size();
        m_body.resize(at + wanted);
        m_body.resize(at + std::max<qint64>(0, m_reply.read(m_body.data() + at, wanted)));
        if (m_body.size() > m_limit)
            refuse();
    }
}

void TruneCappedReplyReader::refuse()
{
    m_refused = true;
    m_body = QByteArray();
    abortUnlessFailed(m_reply);
}
