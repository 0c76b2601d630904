#include "kit/platform/TruneCappedReplyReader.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

#include <algorithm>

namespace {

// Whether `error` came from the body itself (one that cannot be decoded, beside a status below 400)
// rather than from the network or from an error status, after which Qt ends the reply itself.
bool isErrorOfTheBody(const QNetworkReply& reply, QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ContentAccessDenied
        && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 400;
}

} // namespace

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
    // A compressed body that cannot be decoded is reported here, but the transfer goes on: the
    // reply would only end at its time-out. Other errors end the reply by themselves, and an abort
    // on top of one (or from inside its report) reports a second error.
    QObject::connect(
        &m_reply, &QNetworkReply::errorOccurred, &m_reply, [reply = &m_reply](QNetworkReply::NetworkError error) {
            if (!isErrorOfTheBody(*reply, error))
                return;
            QMetaObject::invokeMethod(
                reply,
                [reply] {
                    if (reply->isRunning())
                        reply->abort();
                },
                Qt::QueuedConnection);
        });
}

void TruneCappedReplyReader::take()
{
    while (!m_refused && m_reply.bytesAvailable() > 0) {
        // At most one byte past the limit: enough to know the body is too long.
        const qint64 wanted = std::min(m_reply.bytesAvailable(), m_limit + 1 - m_body.size());
        m_body += m_reply.read(wanted);
        if (m_body.size() > m_limit)
            refuse();
    }
}

void TruneCappedReplyReader::refuse()
{
    m_refused = true;
    m_body = QByteArray();
    m_reply.abort();
}
