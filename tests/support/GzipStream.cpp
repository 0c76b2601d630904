/*
 * Deflates zeros with zlib into a single gzip stream. It feeds one static mebibyte of zeros over
 * and over and drains the output through a 64 KiB buffer, so memory use stays small for any
 * `bytes`. A failed init gives an empty array.
 */
#include "tests/support/GzipStream.h"

#include <zlib.h>

#include <algorithm>
#include <array>

QByteArray gzipOfZeros(qint64 bytes)
{
    z_stream stream{};
    // 16 over the largest window: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    static const std::array<Bytef, 1 << 20> zeros{};
    std::array<Bytef, 1 << 16> out;
    QByteArray compressed;
    qint64 left = bytes;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const auto piece = uInt(std::min<qint64>(left, qint64(zeros.size())));
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = piece;
        left -= piece;
        // The last piece finishes the stream. When `bytes` is 0 that is the first and only piece,
        // and it still yields a complete, empty gzip stream.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            status = deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
    }
    deflateEnd(&stream);
    return compressed;
}
