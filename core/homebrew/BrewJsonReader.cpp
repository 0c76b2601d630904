#include "core/homebrew/BrewJsonReader.h"

#include "kit/platform/TruneUtf8Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;

// Nested values are read recursively, so a deeper document is refused rather than risking the
// stack; the parser itself must never be led past its own limit of 1024 levels.
constexpr size_t maximumDepth = 1000;

// How many bytes of text are passed over between two looks at the stop.
constexpr qsizetype bytesBetweenStopChecks = 1024 * 1024;

enum class ByteKind : unsigned char { other, quote, backslash, whiteSpace, punctuation };

constexpr std::array<ByteKind, 256> byteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    kinds['"'] = ByteKind::quote;
    kinds['\\'] = ByteKind::backslash;
    for (const unsigned char byte : {' ', '\n', '\r', '\t'})
        kinds[byte] = ByteKind::whiteSpace;
    for (const unsigned char byte : {'{', '}', '[', ']', ',', ':'})
        kinds[byte] = ByteKind::punctuation;
    return kinds;
}();

ByteKind kindOf(char byte)
{
    return byteKinds[static_cast<unsigned char>(byte)];
}

bool isJsonPunctuation(char byte)
{
    return kindOf(byte) == ByteKind::punctuation;
}

// The first '"' or '\\' in [at, end), else end. Looks at 16 bytes at a time: it may read up to 15
// bytes past `end`, which the caller keeps readable.
const char* findQuoteOrBackslash(const char* at, const char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; at < end; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash))));
        if (found != 0)
            return std::min(at + std::countr_zero(found), end);
    }
    return end;
#else
    while (at < end && *at != '"' && *at != '\\')
        ++at;
    return at;
#endif
}

// The first byte in [at, end) that is not JSON white space, else end. Reads as findQuoteOrBackslash.
const char* pastWhiteSpace(const char* at, const char* end)
{
#if defined(__SSE2__)
    const auto any = [](__m128i block, char a, char b) {
        return _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(a)), _mm_cmpeq_epi8(block, _mm_set1_epi8(b)));
    };
    for (; at < end; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto space
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(any(block, ' ', '\n'), any(block, '\r', '\t'))));
        if (space != 0xFFFF)
            return std::min(at + std::countr_one(space), end);
    }
    return end;
#else
    while (at < end && kindOf(*at) == ByteKind::whiteSpace)
        ++at;
    return at;
#endif
}

// The four hexadecimal digits at `digits`, or a value above 0xFFFF when one is no such digit.
uint32_t hexValue(const char* digits)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const char digit = digits[i];
        uint32_t nibble = 0;
        if (digit >= '0' && digit <= '9')
            nibble = static_cast<uint32_t>(digit - '0');
        else if (digit >= 'a' && digit <= 'f')
            nibble = static_cast<uint32_t>(digit - 'a' + 10);
        else if (digit >= 'A' && digit <= 'F')
            nibble = static_cast<uint32_t>(digit - 'A' + 10);
        else
            return 0xFFFFFFFF;
        value = value << 4 | nibble;
    }
    return value;
}

// Appends `codePoint` as UTF-8; false for a value past U+10FFFF.
bool appendUtf8(uint32_t codePoint, std::string& out)
{
    if (codePoint <= 0x7F) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint <= 0x7FF) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        return false;
    }
    return true;
}

// A \u escape at `escape` (its backslash) and, for a high surrogate, the low one that must follow
// it. Moves `escape` past what it read.
bool appendUnicodeEscape(const char*& escape, std::string& out)
{
    uint32_t codePoint = hexValue(escape + 2);
    escape += 6;
    if (codePoint >= 0xD800 && codePoint < 0xDC00) {
        if (escape[0] != '\\' || escape[1] != 'u')
            return false;
        // Also past 0xDFFF when the digits are not hexadecimal.
        const uint32_t lowBits = hexValue(escape + 2) - 0xDC00;
        if (lowBits >> 10)
            return false;
        codePoint = (((codePoint - 0xD800) << 10) | lowBits) + 0x10000;
        escape += 6;
    } else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
        return false;
    }
    return appendUtf8(codePoint, out);
}

char unescapedCharacter(char escaped)
{
    switch (escaped) {
    case '"':
    case '\\':
    case '/':
        return escaped;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

// Past the escape whose backslash is at `escape`, or nullptr when it is faulty.
const char* pastWellFormedEscape(const char* escape)
{
    if (escape[1] == 'u') {
        std::string ignored;
        return appendUnicodeEscape(escape, ignored) ? escape : nullptr;
    }
    return unescapedCharacter(escape[1]) != 0 ? escape + 2 : nullptr;
}

// The most an escape spans: a \u escape of a high surrogate and the one of its low surrogate.
constexpr qsizetype longestEscape = 12;

} // namespace

bool BrewWhiteSpaceDropper::take(QByteArray& text, bool ended, const TruneProcessCancellation* stop)
{
    char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* in = begin + m_taken;
    char* out = begin + m_taken;
    const auto copyUpTo = [&](const char* past) {
        std::memmove(out, in, static_cast<size_t>(past - in));
        out += past - in;
        in = past;
    };
    const char* nextStopCheck = in;
    bool waiting = false;
    while (in < end && !waiting) {
        if (in >= nextStopCheck) {
            if (stop && stop->isCancelled())
                return false;
            nextStopCheck = in + bytesBetweenStopChecks;
        }
        if (m_inString) {
            const char* const at = findQuoteOrBackslash(in, end);
            if (at == end) {
                copyUpTo(end);
            } else if (*at == '"') {
                copyUpTo(at + 1);
                m_inString = false;
            } else if (!ended && end - at < longestEscape) {
                // Whether the escape is well formed shows only once its bytes are all here.
                copyUpTo(at);
                waiting = true;
            } else {
                const char* past = pastWellFormedEscape(at);
                if (!past) {
                    m_mayBeMisescaped = true;
                    past = at + 2; // the escaped byte, whatever it is, ends no string
                }
                copyUpTo(std::min(past, end));
            }
            continue;
        }
        switch (kindOf(*in)) {
        case ByteKind::quote:
            m_inString = true;
            *out++ = *in++;
            break;
        case ByteKind::whiteSpace: {
            const char* const next = pastWhiteSpace(in, end);
            if (next == end && !ended) {
                // Whether it separates two tokens shows at the next byte that is not white space:
                // the run's last byte waits for it.
                in = end - 1;
                waiting = true;
                break;
            }
            if (out != begin && next != end && !isJsonPunctuation(out[-1]) && !isJsonPunctuation(*next))
                *out++ = ' ';
            in = next;
            break;
        }
        case ByteKind::punctuation:
            ++m_punctuation;
            *out++ = *in++;
            break;
        case ByteKind::backslash:
            m_mayBeMisescaped = true;
            *out++ = *in++;
            break;
        case ByteKind::other:
            *out++ = *in++;
            break;
        }
    }
    // The bytes still to judge move up behind those taken.
    const qsizetype left = end - in;
    std::memmove(out, in, static_cast<size_t>(left));
    m_taken = out - begin;
    text.truncate(m_taken + left);
    return true;
}

BrewPreparedText BrewWhiteSpaceDropper::prepared(QByteArray text) const
{
    return BrewPreparedText{
        .text = std::move(text), .punctuation = m_punctuation, .mayBeMisescaped = m_mayBeMisescaped};
}

namespace {

// The parser's index holds a 32-bit position for each bracket, comma and colon and for each value;
// every value but the first follows one of the others.
qint64 indexBytes(qint64 punctuation)
{
    return qint64(sizeof(uint32_t)) * (2 * punctuation + 2);
}

// Whether `token` is a whole JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumberToken(std::string_view token)
{
    size_t at = 0;
    const auto digits = [&] {
        const size_t start = at;
        while (at < token.size() && token[at] >= '0' && token[at] <= '9')
            ++at;
        return at - start;
    };
    if (at < token.size() && token[at] == '-')
        ++at;
    const size_t integerStart = at;
    const size_t integerDigits = digits();
    if (integerDigits == 0 || (integerDigits > 1 && token[integerStart] == '0'))
        return false;
    if (at < token.size() && token[at] == '.') {
        ++at;
        if (digits() == 0)
            return false;
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        if (digits() == 0)
            return false;
    }
    return at == token.size();
}

// A document that is one number, true, false or null. The parser reads such a root value from a
// copy and lets letters or digits after it pass ("false4"), so the token is checked whole here.
error_code checkRootScalar(ondemand::document& document, ondemand::json_type type)
{
    std::string_view token;
    if (const error_code error = document.raw_json_token().get(token))
        return error;
    switch (type) {
    case ondemand::json_type::number: {
        ondemand::number number;
        if (const error_code error = document.get_number().get(number))
            return error;
        return isNumberToken(token) ? simdjson::SUCCESS : simdjson::NUMBER_ERROR;
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        if (const error_code error = document.get_bool().get(flag))
            return error;
        return token == (flag ? "true" : "false") ? simdjson::SUCCESS
            : flag                                ? simdjson::T_ATOM_ERROR
                                                  : simdjson::F_ATOM_ERROR;
    }
    default: {
        bool isNull = false;
        if (const error_code error = document.is_null().get(isNull))
            return error;
        return isNull && token == "null" ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
}

TruneJsonError syntaxError(error_code error)
{
    return TruneJsonError{{}, QStringLiteral("invalid JSON: %1").arg(QLatin1String(simdjson::error_message(error)))};
}

} // namespace

BrewJsonReader::BrewJsonReader(BrewJsonLimits limits)
    : m_limits(limits)
{
}

std::optional<BrewPreparedText> BrewJsonReader::prepared(QByteArray json)
{
    // The parser reads a little past the text, and so do the scans here; a capture that kept that
    // room is not copied. A text shared with the caller gets a block of its own with the room here,
    // before the scans write to it: its copy on write would hold the text alone.
    json.reserve(json.size() + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
    BrewWhiteSpaceDropper dropper;
    if (!dropper.take(json, true, m_limits.stop)) {
        m_stopped = true;
        return std::nullopt;
    }
    return dropper.prepared(std::move(json));
}

bool BrewJsonReader::begin(BrewPreparedText& text, ondemand::document& document)
{
    QByteArray& json = text.text;
    m_textMayBeMisescaped = text.mayBeMisescaped;
    charge(indexBytes(text.punctuation));
    if (failed())
        return false;
    // Pages the text no longer needs go back before the parser indexes it; the parser reads a
    // little past the text, so that much room stays behind it.
    json.squeeze();
    json.reserve(json.size() + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
    m_textEnd = json.constData() + json.size();
    const bool indexed = checked(
        m_parser.iterate(json.constData(), static_cast<size_t>(json.size()), static_cast<size_t>(json.capacity()))
            .get(document));
    checkStop();
    return indexed && !m_stopped;
}

std::optional<TruneJsonError> BrewJsonReader::finish(ondemand::document& document)
{
    // Anything after the one value is not JSON.
    if (!halted()) {
        if (const error_code error = document.current_location().error(); error != simdjson::OUT_OF_BOUNDS)
            checked(error == simdjson::SUCCESS ? simdjson::TRAILING_CONTENT : error);
    }
    return outcome();
}

std::optional<TruneJsonError> BrewJsonReader::outcome() const
{
    if (m_stopped)
        return TruneJsonError{{}, QStringLiteral("stopped")};
    if (m_syntaxError != simdjson::SUCCESS)
        return syntaxError(m_syntaxError);
    return m_error;
}

void BrewJsonReader::skipDocument(ondemand::document& document)
{
    ondemand::json_type type{};
    if (!checked(document.type().get(type)))
        return;
    switch (type) {
    case ondemand::json_type::object:
    case ondemand::json_type::array: {
        BrewJsonValue root;
        if (checked(document.get_value().get(root)))
            skip(root);
        return;
    }
    case ondemand::json_type::string: {
        simdjson::ondemand::raw_json_string raw;
        std::string_view text;
        if (checked(document.get_raw_json_string().get(raw)) && !unescaped(raw.raw(), text, m_stringBuffer))
            checked(simdjson::STRING_ERROR);
        return;
    }
    case ondemand::json_type::number:
    case ondemand::json_type::boolean:
    case ondemand::json_type::null:
        checked(checkRootScalar(document, type));
        return;
    }
}

std::optional<QString> BrewJsonReader::string(BrewJsonValue& value)
{
    tick();
    const std::optional<ondemand::json_type> type = typeOf(value);
    if (!type)
        return std::nullopt;
    if (*type != ondemand::json_type::string || failed()) {
        if (*type != ondemand::json_type::string && *type != ondemand::json_type::null)
            fail(TruneJsonError{{}, QStringLiteral("expected string, found %1").arg(typeName(*type))});
        skip(value);
        return std::nullopt;
    }
    std::string_view text;
    if (!readString(value, text))
        return std::nullopt;
    QString decoded = truneUtf8Text(text);
    charge(costOf(decoded));
    return decoded;
}

std::optional<QString> BrewJsonReader::requiredString(BrewJsonValue& value)
{
    if (typeOf(value) == ondemand::json_type::null)
        fail(TruneJsonError{{}, QStringLiteral("expected string, found null")});
    return string(value);
}

std::optional<bool> BrewJsonReader::boolean(BrewJsonValue& value)
{
    tick();
    const std::optional<ondemand::json_type> type = typeOf(value);
    if (!type)
        return std::nullopt;
    if (*type != ondemand::json_type::boolean || failed()) {
        if (*type != ondemand::json_type::boolean && *type != ondemand::json_type::null)
            fail(TruneJsonError{{}, QStringLiteral("expected boolean, found %1").arg(typeName(*type))});
        skip(value);
        return std::nullopt;
    }
    bool flag = false;
    if (!checked(value.get_bool().get(flag)))
        return std::nullopt;
    return flag;
}

std::optional<QStringList> BrewJsonReader::strings(BrewJsonValue& value)
{
    if (takeNull(value))
        return std::nullopt;
    QStringList texts;
    array(value, [&](BrewJsonValue& element) {
        texts.append(requiredString(element).value_or(QString()));
        charge(qint64(sizeof(QString)));
    });
    return texts;
}

bool BrewJsonReader::takeNull(BrewJsonValue& value)
{
    if (typeOf(value) != ondemand::json_type::null)
        return false;
    skip(value);
    return true;
}

void BrewJsonReader::skip(BrewJsonValue& value)
{
    tick();
    const std::optional<ondemand::json_type> type = typeOf(value);
    if (!type || halted())
        return;
    switch (*type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        if (!deeper())
            return;
        if (checked(value.get_object().get(object))) {
            for (auto member : object) {
                ondemand::field field;
                if (!checked(std::move(member).get(field)) || !keyIsWellFormed(field))
                    break;
                skip(field.value());
                if (halted())
                    break;
            }
        }
        leave();
        return;
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        if (!deeper())
            return;
        if (checked(value.get_array().get(array))) {
            for (auto element : array) {
                BrewJsonValue item;
                if (!checked(std::move(element).get(item)))
                    break;
                skip(item);
                if (halted())
                    break;
            }
        }
        leave();
        return;
    }
    case ondemand::json_type::string:
        skipString(value);
        return;
    case ondemand::json_type::number: {
        ondemand::number number;
        checked(value.get_number().get(number));
        return;
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        checked(value.get_bool().get(flag));
        return;
    }
    case ondemand::json_type::null: {
        bool isNull = false;
        if (checked(value.is_null().get(isNull)) && !isNull)
            checked(simdjson::N_ATOM_ERROR);
        return;
    }
    }
}

void BrewJsonReader::fail(const TruneJsonError& error)
{
    if (m_error)
        return;
    TruneJsonError placed = error;
    for (auto step = m_path.rbegin(); step != m_path.rend(); ++step) {
        placed = step->index >= 0 ? placed.atIndex(step->index) : placed.inKey(truneUtf8Text(step->key));
    }
    m_error = std::move(placed);
}

void BrewJsonReader::failMissing(const char* key)
{
    fail(TruneJsonError{QLatin1String(key), QStringLiteral("required key is missing")});
}

void BrewJsonReader::charge(qint64 bytes)
{
    m_spent += bytes;
    if (m_spent > m_limits.budget && !m_error)
        m_error = TruneJsonError{{}, QStringLiteral("document too large to read")};
}

qint64 BrewJsonReader::costOf(const QString& text)
{
    // The text's characters and its shared block's header.
    return qint64(sizeof(char16_t)) * (text.size() + 1) + 32;
}

bool BrewJsonReader::deeper()
{
    if (m_depth == maximumDepth)
        return checked(simdjson::DEPTH_ERROR);
    ++m_depth;
    return true;
}

bool BrewJsonReader::keyOf(ondemand::field& field, std::string_view& key)
{
    if (m_keyBuffers.size() <= m_depth)
        m_keyBuffers.resize(m_depth + 1);
    if (unescaped(field.key().raw(), key, m_keyBuffers[m_depth]))
        return true;
    return checked(simdjson::STRING_ERROR);
}

bool BrewJsonReader::keyIsWellFormed(ondemand::field& field)
{
    // The preparation checked every escape; the parser, every string's UTF-8 and end.
    if (!m_textMayBeMisescaped)
        return true;
    std::string_view key;
    return keyOf(field, key);
}

void BrewJsonReader::skipString(BrewJsonValue& value)
{
    if (m_textMayBeMisescaped) {
        std::string_view text;
        readString(value, text);
        return;
    }
    simdjson::ondemand::raw_json_string raw;
    checked(value.get_raw_json_string().get(raw));
}

bool BrewJsonReader::unescaped(const char* text, std::string_view& result, std::string& buffer)
{
    // The parser has already checked the text's UTF-8 and found where each string ends; only an
    // escape can still be wrong, so a string without one is read in the text itself.
    const char* end = findQuoteOrBackslash(text, m_textEnd);
    if (*end == '"') {
        result = std::string_view(text, static_cast<size_t>(end - text));
        return true;
    }
    buffer.assign(text, end);
    while (*end != '"') {
        if (*end != '\\') {
            buffer.push_back(*end++);
            continue;
        }
        if (end[1] == 'u') {
            if (!appendUnicodeEscape(end, buffer))
                return false;
            continue;
        }
        const char character = unescapedCharacter(end[1]);
        if (character == 0)
            return false;
        buffer.push_back(character);
        end += 2;
    }
    result = buffer;
    return true;
}

bool BrewJsonReader::readString(BrewJsonValue& value, std::string_view& text)
{
    simdjson::ondemand::raw_json_string raw;
    if (!checked(value.get_raw_json_string().get(raw)))
        return false;
    if (unescaped(raw.raw(), text, m_stringBuffer))
        return true;
    return checked(simdjson::STRING_ERROR);
}

void BrewJsonReader::checkStop()
{
    if (m_limits.stop && m_limits.stop->isCancelled())
        m_stopped = true;
}

QString BrewJsonReader::typeName(ondemand::json_type type)
{
    switch (type) {
    case ondemand::json_type::object:
        return QStringLiteral("object");
    case ondemand::json_type::array:
        return QStringLiteral("array");
    case ondemand::json_type::string:
        return QStringLiteral("string");
    case ondemand::json_type::number:
        return QStringLiteral("number");
    case ondemand::json_type::boolean:
        return QStringLiteral("boolean");
    case ondemand::json_type::null:
        return QStringLiteral("null");
    }
    return QString();
}
