/*
 * Checks the JSON layer: records coded through TruneJsonCoding with the object writer and reader,
 * and decoding errors that name the failing key path. Integers stay exact across the signed 64-bit
 * range, and numbers below it stay numbers. Dates, internet dates, UUIDs, floats and maps are
 * coded, lenient keys fall back, non-finite numbers are refused on writing, texts compare by
 * canonical equivalence, and one document is parsed as one value. Sample and Flavour exist only to
 * drive the record and enum coding through the specializations defined here.
 */
#include "kit/platform/TruneJson.h"
#include "kit/platform/TruneCanonicalEquality.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

enum class Flavour { plain, spicy };

// One field of each kind the reader handles: string, 64-bit integer, optional, enum and a list of
// dates. The defaulted == lets a round trip be compared whole.
struct Sample {
    QString name;
    qint64 size = 0;
    std::optional<QString> note;
    Flavour flavour = Flavour::plain;
    std::vector<QDateTime> seen;
    bool operator==(const Sample&) const = default;
};

} // namespace

// The enum is coded as these exact strings. "Plain" is an unknown value, so matching is
// case-sensitive.
template <> struct TruneRawValues<Flavour> {
    static constexpr std::array cases{TruneRawCase{Flavour::plain, "plain"}, TruneRawCase{Flavour::spicy, "spicy"}};
};

// encode and decode must name the same keys. An absent optional writes no key, and on reading, a
// missing or null "note" gives nullopt.
template <> struct TruneJsonCoding<Sample> {
    static QJsonValue encode(const Sample& sample)
    {
        TruneJsonObjectWriter out;
        out.write("name", sample.name);
        out.write("size", sample.size);
        out.write("note", sample.note);
        out.write("flavour", sample.flavour);
        out.write("seen", sample.seen);
        return out.object();
    }

    static TruneJsonResult<Sample> decode(const QJsonValue& json)
    {
        // The lambda builds a Sample even when a key fails. The decoding cases below show that
        // read still reports the failure, naming the key.
        return TruneJsonObjectReader::read<Sample>(json, [](TruneJsonObjectReader& in) {
            Sample sample;
            sample.name = in.required<QString>("name");
            sample.size = in.required<qint64>("size");
            sample.note = in.optional<QString>("note");
            sample.flavour = in.required<Flavour>("flavour");
            sample.seen = in.required<std::vector<QDateTime>>("seen");
            return sample;
        });
    }
};

TEST(TruneJsonTest, RecordRoundTripWritesNoKeyForAbsentOptionals)
{
    // The largest qint64 and an absent note check exact integer writing and key omission in one
    // record.
    const Sample sample{QStringLiteral("Ünïcode / app"), std::numeric_limits<qint64>::max(), std::nullopt,
        Flavour::spicy, {QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC)}};
    const QByteArray text = truneJsonSerialize(sample);
    EXPECT_FALSE(text.contains("note"));
    // The maximum is written as its full 19 digits, not as a rounded double.
    EXPECT_TRUE(text.contains("9223372036854775807"));
    EXPECT_TRUE(text.contains("\"2025-03-01T08:30:00Z\""));
    const auto decoded = truneJsonDecode<Sample>(text);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, sample);
}

TEST(TruneJsonTest, DecodingFailuresNameTheKey)
{
    struct Case {
        const char* json;
        const char* expectedError; // empty: decodes
    };
    // Unknown keys such as "extra" are ignored, and a null optional decodes. Numbers that are
    // fractional, too large or boolean are refused with their text, so 1e30 is shown as 1e+30.
    // Only the start of each description is checked.
    const Case cases[] = {
        {R"({"name":"a","size":1,"flavour":"plain","seen":[]})", ""},
        {R"({"name":"a","size":1,"flavour":"plain","seen":[],"note":null})", ""},
        {R"({"name":"a","size":1,"flavour":"plain","seen":[],"extra":{"x":1}})", ""},
        {R"({"size":1,"flavour":"plain","seen":[]})", "name: required key is missing"},
        {R"({"name":null,"size":1,"flavour":"plain","seen":[]})", "name: expected string, found null"},
        {R"({"name":"a","size":"1","flavour":"plain","seen":[]})", "size: expected integer, found string"},
        {R"({"name":"a","size":1.5,"flavour":"plain","seen":[]})", "size: expected a 64-bit integer, found 1.5"},
        {R"({"name":"a","size":1e30,"flavour":"plain","seen":[]})", "size: expected a 64-bit integer, found 1e+30"},
        {R"({"name":"a","size":true,"flavour":"plain","seen":[]})", "size: expected integer, found boolean"},
        {R"({"name":"a","size":1,"flavour":"Plain","seen":[]})", "flavour: unknown value \"Plain\""},
        {R"({"name":"a","size":1,"flavour":"plain","seen":[],"note":5})", "note: expected string, found number"},
        {R"({"name":"a","size":1,"flavour":"plain","seen":["2025-03-01T08:30:00Z","yesterday"]})",
            "seen[1]: invalid ISO 8601 date \"yesterday\""},
        {R"([1])", "expected object, found array"},
        {R"({"name":)", "invalid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto decoded = truneJsonDecode<Sample>(QByteArray(c.json));
        if (*c.expectedError == '\0') {
            EXPECT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
        } else {
            ASSERT_FALSE(decoded.has_value());
            EXPECT_TRUE(decoded.error().description().startsWith(QLatin1String(c.expectedError)))
                << decoded.error().description().toStdString();
        }
    }
}

TEST(TruneJsonTest, IntegersAreExactInTheWhole64BitRange)
{
    struct Case {
        const char* json;
        std::optional<qint64> expected;
    };
    // A number written with a fraction decodes when its double is a whole number in range, as 2.0
    // does. -2^63 written as a decimal is still refused, because out-of-range negatives fold onto
    // that double. The double 1024 above it, -9223372036854774784, is taken. A string holding
    // digits is never an integer.
    const Case cases[] = {
        {"9007199254740993", 9007199254740993LL}, // 2^53 + 1: a double would lose it
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt}, // rounds to -2^63 as a double
        {"-9223372036854775808.0", std::nullopt},
        {"-9223372036854774784.0", -9223372036854774784LL}, // the next double up is exact
        {"2.0", 2},
        {"\"7\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto decoded = truneJsonDecode<qint64>(QByteArray(c.json));
        ASSERT_EQ(decoded.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*decoded, *c.expected);
        }
    }
    // Writing keeps all digits of 2^53 + 1, which a double would round to 2^53.
    EXPECT_EQ(truneJsonSerialize(QJsonValue(qint64{9007199254740993LL})), QByteArray("9007199254740993"));
    // An int refuses 2^31, one past its maximum.
    EXPECT_FALSE(truneJsonDecode<int>(QByteArray("2147483648")).has_value());
}

// The same digits stay a string inside quotes. As a bare number, -2^63 - 1 reads as the double
// -2^63 but is not a qint64, and a list holding it fails at its index.
TEST(TruneJsonTest, NumbersBelowTheSigned64BitRangeStayNumbersButNoIntegers)
{
    using Integers = std::vector<qint64>;
    const QByteArray text = R"({"note":"-9223372036854775809","sizes":[-9223372036854775808,-9223372036854775809]})";
    const auto json = truneJsonParse(text);
    ASSERT_TRUE(json.has_value());
    const QJsonObject object = json->toObject();
    EXPECT_EQ(object.value(u"note"_s), QJsonValue(u"-9223372036854775809"_s));
    const QJsonArray sizes = object.value(u"sizes"_s).toArray();
    EXPECT_EQ(truneJsonDecode<qint64>(sizes.at(0)), std::numeric_limits<qint64>::min());
    EXPECT_EQ(truneJsonDecode<double>(sizes.at(1)), -9223372036854775808.0);
    const auto decoded = truneJsonDecode<Integers>(object.value(u"sizes"_s));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_TRUE(decoded.error().description().startsWith(u"[1]: expected a 64-bit integer"_s))
        << decoded.error().description().toStdString();
}

TEST(TruneJsonTest, EveryFoldingNumberOfALongDocumentIsRepairedInPlace)
{
    // Folding numbers of different lengths between exact ones and strings that look like them:
    // each must come back as what it was written as, whatever number of them precede it.
    const std::vector<std::pair<QByteArray, std::optional<qint64>>> pieces{
        {"-9223372036854775809", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"\"-9223372036854775809\"", std::nullopt},
        {"-9.2233720368547758e18", std::nullopt},
        {"7", 7},
        {"-9223372036854775807.5", std::nullopt},
    };
    // 2000 rounds of 6 pieces give 12000 values. Every piece after the first is preceded by a
    // comma, since the text is longer than "[" by then.
    QByteArray text = "[";
    constexpr int rounds = 2000;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& [piece, integer] : pieces)
            text += (text.size() > 1 ? "," : "") + piece;
    }
    text += "]";
    const auto json = truneJsonParse(text);
    ASSERT_TRUE(json.has_value());
    const QJsonArray values = json->toArray();
    ASSERT_EQ(values.size(), qsizetype(rounds * pieces.size()));
    for (qsizetype index = 0; index < values.size(); ++index) {
        // Index modulo 6 finds the piece a value was written from. For example, value 6 is the
        // first piece again.
        const auto& [piece, integer] = pieces[std::size_t(index) % pieces.size()];
        SCOPED_TRACE(index);
        if (piece.startsWith('"')) {
            // Quoted pieces must come back as the string without its quotes, not repaired into a
            // number.
            ASSERT_EQ(values.at(index), QJsonValue(QString::fromLatin1(piece.mid(1).chopped(1))));
        } else if (integer) {
            ASSERT_EQ(truneJsonDecode<qint64>(values.at(index)), *integer);
        } else {
            ASSERT_FALSE(truneJsonDecode<qint64>(values.at(index)).has_value()) << piece.toStdString();
            // Folding numbers keep their double value -2^63 but must never read as an exact
            // integer.
            ASSERT_EQ(truneJsonDecode<double>(values.at(index)), -9223372036854775808.0);
        }
    }
}

// Offsets are converted to UTC, so 10:30+02:00 equals 08:30Z. Text without an offset, a date
// alone, an impossible date and an empty string are refused.
TEST(TruneJsonTest, DatesAreIso8601InUtc)
{
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    const QDateTime morning(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);
    const Case cases[] = {
        {"2025-03-01T08:30:00Z", morning},
        {"2025-03-01T10:30:00+02:00", morning},
        {"2025-03-01T08:30:00.000Z", morning},
        {"2025-03-01T08:30:00", std::nullopt},
        {"2025-03-01", std::nullopt},
        {"2025-02-30T08:30:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = TruneJson::parseDate(QString::fromLatin1(c.text));
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*parsed, *c.expected);
        }
    }
    // 10:30:05.999 at +7200 s is written as 08:30:05Z. The milliseconds are dropped, not rounded
    // up to :06.
    EXPECT_EQ(TruneJson::formatDate(QDateTime(QDate(2025, 3, 1), QTime(10, 30, 5, 999), Qt::OffsetFromUTC, 7200)),
        QStringLiteral("2025-03-01T08:30:05Z"));
}

// Encoding gives upper case and decoding takes either case. A braced form and text that is not a
// UUID are refused.
TEST(TruneJsonTest, UuidsAreUpperCaseAndReadInEitherCase)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a4e-8b0d-4a3e-9c55-0123456789ab"));
    EXPECT_EQ(truneJsonEncode(id).toString(), QStringLiteral("6F1C2A4E-8B0D-4A3E-9C55-0123456789AB"));
    EXPECT_EQ(truneJsonDecode<QUuid>(QJsonValue(QStringLiteral("6f1c2a4e-8b0d-4a3e-9c55-0123456789ab"))), id);
    EXPECT_FALSE(truneJsonDecode<QUuid>(QJsonValue(QStringLiteral("{6f1c2a4e-8b0d-4a3e-9c55-0123456789ab}"))));
    EXPECT_FALSE(truneJsonDecode<QUuid>(QJsonValue(QStringLiteral("not-a-uuid"))));
}

// "many" is no integer, so "count" falls back to 7, and the absent key falls back to 1. The sum of
// 8 shows neither fell back to failure.
TEST(TruneJsonTest, LenientKeysFallBackInsteadOfFailing)
{
    const auto decoded = TruneJsonObjectReader::read<qint64>(
        QJsonObject{{QStringLiteral("count"), QStringLiteral("many")}},
        [](TruneJsonObjectReader& in) { return in.lenient<qint64>("count", 7) + in.lenient<qint64>("missing", 1); });
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, 8);
}

TEST(TruneJsonTest, MapsDecodeEveryValueOrNameTheFailingKey)
{
    using Lines = QMap<QString, QStringList>;
    const auto decoded = truneJsonDecode<Lines>(QByteArray(R"({"de":["a","b"],"en":[]})"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded,
        (Lines{{QStringLiteral("de"), {QStringLiteral("a"), QStringLiteral("b")}}, {QStringLiteral("en"), {}}}));
    // A map's failure path is the key followed by the list index: "de[1]".
    const auto wrong = truneJsonDecode<Lines>(QByteArray(R"({"de":["a",1]})"));
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().description(), QStringLiteral("de[1]: expected string, found number"));
}

// Unlike parseDate, an internet date refuses any fractional seconds, even ".000", and requires
// seconds, an offset and the "T". A number is refused. Encoding drops the 750 ms rather than
// writing them.
TEST(TruneJsonTest, InternetDatesTakeWholeSecondsOnly)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const QDateTime morning(QDate(2026, 1, 31), QTime(9, 15), Qt::UTC);
    const Case cases[] = {
        {"2026-01-31T09:15:00Z", true},
        {"2026-01-31T11:15:00+02:00", true},
        {"2026-01-31T04:15:00-05:00", true},
        {"2026-01-31T09:15:00.5Z", false},
        {"2026-01-31T09:15:00.000Z", false},
        {"2026-01-31T09:15:00", false},
        {"2026-01-31T09:15Z", false},
        {"2026-02-30T09:15:00Z", false},
        {"2026-01-31 09:15:00Z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = truneJsonDecode<TruneInternetDate>(QJsonValue(QString::fromLatin1(c.text)));
        ASSERT_EQ(decoded.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(decoded->value, morning);
        }
    }
    EXPECT_FALSE(truneJsonDecode<TruneInternetDate>(QJsonValue(1769850900)));
    const QDateTime withFraction(QDate(2026, 1, 31), QTime(9, 15, 0, 750), Qt::UTC);
    EXPECT_EQ(truneJsonEncode(TruneInternetDate{withFraction}).toString(), u"2026-01-31T09:15:00Z"_s);
}

TEST(TruneJsonTest, FloatsAreWrittenShortAndRefusedOutsideTheirRange)
{
    EXPECT_EQ(truneJsonSerialize(0.1f), QByteArray("0.1"));
    EXPECT_EQ(truneJsonSerialize(-2.5f), QByteArray("-2.5"));
    EXPECT_EQ(truneJsonDecode<float>(QByteArray("0.1")), 0.1f);
    // 3.4e38 is under the largest float, about 3.4028e38, while 3.5e38 and -1e39 lie outside the
    // range and are refused rather than turned into infinities.
    EXPECT_EQ(truneJsonDecode<float>(QByteArray("3.4e38")), 3.4e38f);
    EXPECT_FALSE(truneJsonDecode<float>(QByteArray("3.5e38")));
    EXPECT_FALSE(truneJsonDecode<float>(QByteArray("-1e39")));
    EXPECT_FALSE(truneJsonDecode<float>(QByteArray("\"0.5\"")));
    EXPECT_FALSE(truneJsonDecode<float>(QByteArray("null")));
}

// A NaN or infinity is refused with the path to it instead of being written as null. The path runs
// through keys and indices, as in "list[1].level", and a non-finite value at the top level is
// refused too.
TEST(TruneJsonTest, NonFiniteNumbersAreNotWrittenAsNull)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const QJsonObject nested{{u"fine"_s, 1.5}, {u"list"_s, QJsonArray{0.0, QJsonObject{{u"level"_s, infinity}}}}};
    const auto refused = truneJsonSerializeFinite(nested);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().keyPath, u"list[1].level"_s);
    EXPECT_FALSE(truneJsonSerializeFinite(QJsonValue(nan)));
    EXPECT_FALSE(truneJsonSerializeFinite(-infinity));
    EXPECT_EQ(truneJsonSerializeFinite(QJsonObject{{u"fine"_s, 1.5}}), QByteArray(R"({"fine":1.5})"));
}

TEST(TruneJsonTest, TextsAreEqualByCanonicalEquivalence)
{
    // The same text, once with precomposed letters and once with combining marks, differs unit for
    // unit but must compare equal.
    const QString composed = u"Caf\u00e9 G\u00fcl"_s;
    const QString decomposed = u"Cafe\u0301 Gu\u0308l"_s;
    ASSERT_NE(composed, decomposed);
    EXPECT_TRUE(TruneJson::canonicallyEqual(composed, decomposed));
    // The comparison reaches into vectors and optionals. An empty optional never equals a present
    // one.
    EXPECT_TRUE(truneCanonicallyEqual(std::vector<QString>{composed}, std::vector<QString>{decomposed}));
    EXPECT_TRUE(truneCanonicallyEqual(std::optional<QString>(decomposed), std::optional<QString>(composed)));
    EXPECT_FALSE(truneCanonicallyEqual(std::optional<QString>(), std::optional<QString>(composed)));
    EXPECT_FALSE(TruneJson::canonicallyEqual(u"Cafe"_s, composed));
    // Compatibility forms are not canonical: the "fi" ligature is not "fi".
    EXPECT_FALSE(TruneJson::canonicallyEqual(u"\ufb01le"_s, u"file"_s));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is not equal to itself, so the tuple overload compares doubles by ordinary ==.
    EXPECT_FALSE(truneCanonicallyEqual(std::tuple<const double&>(nan), std::tuple<const double&>(nan)));
}

// An object or an array is parsed as it is, where any other value is parsed inside an array put
// around it: what a document reads as, and the reason a text opening like one is refused, are the
// same either way.
TEST(TruneJsonTest, ADocumentReadsAsAnyOtherValue)
{
    struct Case {
        QByteArray text;
        QString refusal; // empty: reads
    };
    // The first text reads despite surrounding whitespace, and its string keeps its minus sign and
    // digits. Text after the value, a second value, a missing bracket, a trailing NUL byte or a
    // byte order mark is refused. Each refusal's offset is compared exactly.
    const Case cases[] = {
        {" \n[1, {\"a\": \"-9223372036854775809\"}]\r\n", {}},
        {"[1],[2]", u"invalid JSON: expected exactly one value"_s},
        {"[1] [2]", u"invalid JSON at offset 5: missing value separator"_s},
        {"{\"a\": 1} x", u"invalid JSON at offset 10: missing value separator"_s},
        {"[1", u"invalid JSON at offset 3: unterminated array"_s},
        {QByteArray("[1]\0", 4), u"invalid JSON at offset 4: missing value separator"_s},
        {"\xEF\xBB\xBF[1]", u"invalid JSON at offset 0: illegal number"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = truneJsonParse(c.text);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(parsed.has_value()) << parsed.error().reason.toStdString();
            EXPECT_EQ(*parsed, QJsonValue(QJsonArray{1, QJsonObject{{u"a"_s, u"-9223372036854775809"_s}}}));
        } else {
            ASSERT_FALSE(parsed.has_value());
            EXPECT_EQ(parsed.error().reason, c.refusal);
        }
    }
}
