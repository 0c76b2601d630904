#pragma once

#include <QByteArray>

#include <iconv.h>

#include <optional>

// `utf8` converted to `encoding` (an iconv name); nullopt when the system has no such conversion.
inline std::optional<QByteArray> textInEncoding(const char* encoding, const QByteArray& utf8)
{
    iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == iconv_t(-1))
        return std::nullopt;
    QByteArray in = utf8;
    QByteArray out(utf8.size() * 8 + 16, Qt::Uninitialized);
    char* inBytes = in.data();
    size_t inLeft = size_t(in.size());
    char* outBytes = out.data();
    size_t outLeft = size_t(out.size());
    iconv(converter, &inBytes, &inLeft, &outBytes, &outLeft);
    iconv(converter, nullptr, nullptr, &outBytes, &outLeft);
    iconv_close(converter);
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}
