#pragma once

#include <QByteArray>

#include <optional>

// The one reading of a feed's bytes that both the tag scan and the XML parser see: its text in
// UTF-8. A parser that switched to an encoding the feed declares would read markup that a scan of
// the bytes cannot see, so the encodings feeds are written in are converted here, and no other is
// read.
namespace SparkleFeedEncoding {

// The feed in UTF-8: a feed in UTF-8 (with or without its mark) or US-ASCII as it is; one written
// in ISO-8859-1 and declared so by the XML declaration it starts with, or in UTF-16 (told by its
// mark, or by the "<?" of its declaration), converted: UTF-16 up to its first unit that does not
// decode (a surrogate without its pair), where the document then breaks as a UTF-8 one does at its
// first bad byte. nullopt for a feed declaring any other encoding, and for the byte layouts of
// other encodings (UCS-4, EBCDIC).
std::optional<QByteArray> inUtf8(const QByteArray& feed);

} // namespace SparkleFeedEncoding
