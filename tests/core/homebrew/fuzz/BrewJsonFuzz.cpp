// libFuzzer target for the reader of brew's JSON documents. Each input is read as the output of
// `brew info` and of `brew outdated`; besides running clean under the sanitizers, the reading must
//  - refuse the text as invalid JSON exactly when the strict DOM parser refuses it, and
//  - fit a budget linear in the input: the records and the parser's index made from n bytes
//    stay within bytesPerInputByte * n + fixedBytes, so no shape of input makes it balloon, and
//  - end as it ends for the whole text, with the same records, when the text is taken in pieces
//    as brew's pipe gives it.
// Run it with scripts/fuzz-brew-json.

#include "core/homebrew/BrewInfoResponseDTO.h"
#include "core/homebrew/BrewOutdatedResponseDTO.h"
#include "tests/core/homebrew/BrewTextInPieces.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

constexpr qint64 bytesPerInputByte = 64;
constexpr qint64 fixedBytes = 4096;

// The nesting the reader allows, given to the DOM parser so both refuse the same depth.
constexpr size_t maximumDepth = 1000;

bool domAccepts(const std::uint8_t* data, std::size_t size)
{
    static simdjson::dom::parser parser = [] {
        simdjson::dom::parser domParser;
        if (domParser.allocate(4096, maximumDepth))
            std::abort();
        return domParser;
    }();
    const simdjson::padded_string text(reinterpret_cast<const char*>(data), size);
    return parser.parse(text).error() == simdjson::SUCCESS;
}

void check(bool condition, const char* what, const std::optional<TruneJsonError>& error)
{
    if (condition)
        return;
    std::fprintf(stderr, "%s: %s\n", what, error ? qPrintable(error->description()) : "read without error");
    std::abort();
}

// What reading a text as `Response` ends with, and the records it made.
template <typename Response> struct Reading {
    std::optional<TruneJsonError> error;
    Response records;
};

// `text`: the input itself, or the input as it was taken in pieces.
template <typename Response, typename Text> Reading<Response> readAs(Text text, const QByteArray& input)
{
    BrewJsonReader reader(BrewJsonLimits{.budget = bytesPerInputByte * input.size() + fixedBytes});
    Reading<Response> reading;
    reading.error
        = reader.read(std::move(text), [&](BrewJsonValue& root) { reading.records = Response::read(reader, root); });
    return reading;
}

template <typename Response> void checkReading(const QByteArray& input, bool isJson)
{
    const Reading<Response> whole = readAs<Response>(input, input);
    const std::optional<TruneJsonError>& error = whole.error;
    const bool refusedAsInvalid = error && error->reason.startsWith(QLatin1String("invalid JSON"));
    check(refusedAsInvalid != isJson, isJson ? "valid JSON refused as invalid" : "invalid JSON not refused", error);
    check(!error || error->reason != QLatin1String("document too large to read"), "budget exceeded", error);
    // Pieces of 1 to 16 bytes, as the input's length picks, so each input is cut its own way.
    const qsizetype pieceSize = 1 + input.size() % 16;
    const Reading<Response> taken = readAs<Response>(droppedInPieces(input, pieceSize), input);
    check(taken.error == error, "taken in pieces, read otherwise", error);
    // The records of a failed reading count for nothing.
    check(error || taken.records == whole.records, "taken in pieces, read into other records", error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool isJson = domAccepts(data, size);
    checkReading<BrewInfoResponseDTO>(input, isJson);
    checkReading<BrewOutdatedResponseDTO>(input, isJson);
    return 0;
}
