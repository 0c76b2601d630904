/*
 * Tests how brew's JSON is read: HomebrewService::parseInstalledInfoJSON and parseOutdatedJSON,
 * the callback-driven BrewJsonReader, and the BrewWhiteSpaceDropper that prepares brew's output as
 * it arrives. Most checks reduce a parse to one QString, either the formula names joined by '|' or
 * "error: " plus the error description. That lets each row be one comparison. Syntax faults are
 * expected to fail with an empty key path and an "invalid JSON" reason, wrong types with a key
 * path, oversized documents with a budget error, and cancelled reads with "stopped". The same
 * texts fed in pieces of many sizes must prepare and read exactly as when taken whole.
 */
#include "core/homebrew/BrewJsonReader.h"
#include "core/homebrew/HomebrewState.h"
#include "tests/core/homebrew/BrewTextInPieces.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A value nested `levels` deep in arrays.
QByteArray nestedArrays(int levels)
{
    // Gives `levels` opening brackets and then as many closing ones, so nestedArrays(3) is
    // "[[[]]]". 1100 levels are used where reading must fail and 990 where it must succeed.
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

// The names of the formulae `document` gives, or its error.
QString formulaNamesOf(const QByteArray& document)
{
    // Errors and names end up in the same QString, so a row can expect either, and a mismatch
    // prints the error's description.
    const auto snapshot = HomebrewService::parseInstalledInfoJSON(document);
    if (!snapshot)
        return u"error: "_s + snapshot.error().description();
    QStringList names;
    for (const HomebrewItem& item : snapshot->formulae)
        names.append(item.name);
    // Joining with '|' keeps the order and count of formulae visible, so a lost, doubled or
    // reordered record changes the result.
    return names.join(u'|');
}

// Texts with a fault the reader must find, whether or not it reads the part that holds it.
std::vector<QByteArray> faultyDocuments()
{
    // Each text is faulty somewhere, often in a key such as "caveats" or "x" that the reading
    // makes no record of. Included are empty and blank text, an unclosed object, bad or
    // lone-surrogate escapes, misspelt literals, a leading zero, NaN, a raw tab inside a string,
    // bytes that are not UTF-8, trailing text or a second document, missing or extra separators,
    // and 1100-deep nesting.
    return {
        "",
        "   ",
        R"({"formulae": [{"name": "wget"}])",
        R"({"formulae": [], "caveats": [1, ]})",
        R"({"formulae": [], "caveats": "\q"})",
        R"({"formulae": [], "caveats": "\ud83d"})",
        R"({"formulae": [], "caveats": "\udc00"})",
        R"({"formulae": [], "caveats": "\ud800\u0041"})",
        R"({"formulae": [], "caveats": "\u12g4"})",
        R"({"formulae": [], "caveats": nul})",
        R"({"formulae": [], "caveats": tru})",
        R"({"formulae": [], "caveats": 01})",
        R"({"formulae": [], "caveats": NaN})",
        R"({"formulae": [], "caveats": "tab	inside"})",
        "{\"formulae\": [], \"caveats\": \"\xff\xfe\"}",
        R"({"formulae": [], "caveats": {"a" 1}})",
        R"({"formulae": [], "caveats": 1,})",
        R"({"formulae": []} {"casks": []})",
        R"({"formulae": []} trailing)",
        R"({"formulae": []}])",
        R"({"formulae": [], "caveats": [1 2]})",
        R"({"formulae": [], "caveats": tr ue})",
        R"({"formulae": [], "caveats": "a" "b"})",
        // A string taken for a key in a list, and brackets that close the wrong list, where
        // nothing is read.
        R"({"formulae":[{"name":"a"}],"casks":[],"x":["":}]})",
        R"({"formulae":[{"name":"a"}],"x":["a":]]})",
        R"({"formulae":[{"name":"a"}],"x":["a":true}]})",
        R"({"formulae":[{"name":"a"}],"x":["":null] ]})",
        R"({"formulae":[{"name":"a","caveats":["":]]}]})",
        R"({"formulae":[{"name":"a"}],"x":{"a":"b" "c":1}})",
        R"({"formulae":[{"name":"a", "z": {"\q": 1}}]})",
        // A faulty escape after well-formed ones, in a key or a string passed over.
        R"({"formulae":[{"name":"a\n", "z": {"\u00e9": 1, "\ud83d\ude00\x": 2}}]})",
        R"({"formulae":[{"name":"a\n", "z": ["\"", "\\", "\u00e"]}]})",
        // A backslash outside any string.
        R"({"formulae":[{"name":"a"}], "z": \"b"})",
        R"({"formulae":[{"name":"a"}], "casks": [{"token": "t", "artifacts": [{"app": ["A.app" : 1]}]}]})",
        // A wrong type before a syntax error: the syntax error counts.
        R"({"formulae": [{"name": 7}], "x": [}})",
        R"([] x)",
        // A document of one scalar with letters or digits run on.
        "false4",
        "truex",
        "null0",
        "12a",
        "-01",
        "{\"formulae\": [], \"caveats\": " + nestedArrays(1100) + "}",
        "{\"casks\": [{\"token\": \"t\", \"artifacts\": " + nestedArrays(1100) + "}]}",
    };
}

// Duplicate keys, escapes in values and in keys, white space of every kind around tokens, and
// values of other kinds beside the name must all read without changing the names.
TEST(BrewJsonReaderTest, StringsKeysAndWhiteSpaceReadAsWritten)
{
    // Expected names are written as UTF-8 bytes and turned into a QString only for the comparison.
    // So the escaped row is compared with the characters its escapes stand for.
    const struct {
        const char* document;
        const char* names;
    } rows[] = {
        {R"({"formulae": [{"name": "old"}, {"name": "a", "name": "b"}]})", "old|b"},
        {R"({"formulae": [{"name": "\u00e9\ud83d\ude00\n\/\t"}]})", "\xc3\xa9\xf0\x9f\x98\x80\n/\t"},
        {"\r\n{ \"formulae\" :\t[ { \"name\" : \" a \\\" , b \\\\\" } ]\n}\n", " a \" , b \\"},
        {R"({"formulae": [{"na\u006de": "escaped key"}]})", "escaped key"},
        {R"({"formulae": [{"name": "x", "versions": {"stable": "1"}, "caveats": [1, -2.5e3, true, null, {}]}]})", "x"},
        // Well-formed escapes in what is passed over, keys included.
        {R"({"formulae": [{"name": "x", "z": {"\ud83d\ude00\"\\": "\u00e9\n\/", "\t": ["\ud800\udc00"]}}]})", "x"},
    };
    // The first row expects "old|b": when one object has the key "name" twice, the later value is
    // the one kept.
    for (const auto& row : rows)
        EXPECT_EQ(formulaNamesOf(row.document), QString::fromUtf8(row.names)) << row.document;
}

// Where a string of brew's two documents ends up: the document with the string (a JSON string,
// quotes included) in place of the @, and what reading it makes of the string there.
struct StringPlace {
    const char* label;
    const char* document;
    // Parses a filled-in document and returns the string found at the @ place, or "error: " and
    // the reason. One expected text then checks every place.
    std::function<QString(const QByteArray& document)> readBack;
};

// Formats a read error exactly as formulaNamesOf does, so both kinds of check share one error
// form.
QString readError(const TruneJsonError& error)
{
    return u"error: "_s + error.description();
}

// Turns a getter of one installed-snapshot field into a document reader: parse the bytes as
// installed info, then apply the getter, or return the error text.
std::function<QString(const QByteArray&)> fromInstalled(std::function<QString(const HomebrewInstalledSnapshot&)> field)
{
    return [field](const QByteArray& document) {
        const auto snapshot = HomebrewService::parseInstalledInfoJSON(document);
        return snapshot ? field(*snapshot) : readError(snapshot.error());
    };
}

// As fromInstalled, but the bytes are parsed as brew's outdated listing and the getter sees that
// snapshot.
std::function<QString(const QByteArray&)> fromOutdated(std::function<QString(const HomebrewOutdatedSnapshot&)> field)
{
    return [field](const QByteArray& document) {
        const auto snapshot = HomebrewService::parseOutdatedJSON(document);
        return snapshot ? field(*snapshot) : readError(snapshot.error());
    };
}

// Lists each place a string can stand in the two documents, with a reader that pulls that string
// back out. The byte order mark test can then try each of its strings in each place.
std::vector<StringPlace> everyPlaceOfAString()
{
    const auto formula = [](std::function<QString(const HomebrewItem&)> field) {
        return fromInstalled([field](const HomebrewInstalledSnapshot& snapshot) {
            // Anything but exactly one formula gives a fixed text that no expected string equals.
            // So a place that yields no item or several fails its check instead of indexing past
            // the list.
            return snapshot.formulae.size() == 1 ? field(snapshot.formulae.front()) : u"not one formula"_s;
        });
    };
    const auto cask = [](std::function<QString(const HomebrewItem&)> field) {
        return fromInstalled([field](const HomebrewInstalledSnapshot& snapshot) {
            return snapshot.casks.size() == 1 ? field(snapshot.casks.front()) : u"not one cask"_s;
        });
    };
    const auto outdated = [](bool isCask, std::function<QString(const HomebrewOutdatedEntry&)> field) {
        return fromOutdated([isCask, field](const HomebrewOutdatedSnapshot& snapshot) {
            // An outdated document keeps formulae and casks in separate lists; isCask picks the
            // list that must hold the single entry.
            const std::vector<HomebrewOutdatedEntry>& entries = isCask ? snapshot.casks : snapshot.formulae;
            return entries.size() == 1 ? field(entries.front()) : u"not one entry"_s;
        });
    };
    // Generic so that the same getter serves both HomebrewItem and HomebrewOutdatedEntry.
    const auto name = [](const auto& item) { return item.name; };
    const auto fullName = [](const HomebrewItem& item) { return item.fullName; };
    // An absent installed version reads as "none", which equals no expected text, so a place that
    // loses its string fails the check.
    const auto installedVersion = [](const HomebrewItem& item) { return item.installedVersion.value_or(u"none"_s); };
    const auto latestVersion = [](const HomebrewItem& item) { return item.latestVersion; };
    // Apps are joined with '|', so a place that yields an extra app, such as the "x" beside the
    // nested one, shows in the result.
    const auto apps = [](const HomebrewItem& item) { return item.appArtifacts.join(u'|'); };
    // Several keys appear both with a lone string and with a list around it, for "installed",
    // "app" and "installed_versions". In each form the test expects the same text back. In a mixed
    // or nested list, only the strings are expected to count.
    return {
        {"formula name", R"({"formulae": [{"name": @}]})", formula(name)},
        {"formula full name", R"({"formulae": [{"name": "a", "full_name": @}]})", formula(fullName)},
        {"formula description", R"({"formulae": [{"name": "a", "desc": @}]})",
            formula([](const HomebrewItem& item) { return item.description; })},
        {"formula homepage", R"({"formulae": [{"name": "a", "homepage": @}]})",
            formula([](const HomebrewItem& item) { return item.homepage.value_or(u"none"_s); })},
        {"formula stable version", R"({"formulae": [{"name": "a", "versions": {"stable": @}}]})",
            formula(latestVersion)},
        {"formula keg version", R"({"formulae": [{"name": "a", "installed": [{"version": @}]}]})",
            formula(installedVersion)},
        {"cask token", R"({"casks": [{"token": @}]})", cask(name)},
        {"cask display name", R"({"casks": [{"token": "t", "name": [@, "b"]}]})", cask(fullName)},
        {"cask version", R"({"casks": [{"token": "t", "version": @}]})", cask(latestVersion)},
        {"cask installed as a string", R"({"casks": [{"token": "t", "installed": @}]})", cask(installedVersion)},
        {"cask installed as a list", R"({"casks": [{"token": "t", "installed": [@]}]})", cask(installedVersion)},
        {"cask app as a string", R"({"casks": [{"token": "t", "artifacts": [{"app": @}]}]})", cask(apps)},
        {"cask apps as a list", R"({"casks": [{"token": "t", "artifacts": [{"app": [@]}]}]})", cask(apps)},
        {"cask apps in a mixed list", R"({"casks": [{"token": "t", "artifacts": [{"app": [1, @]}]}]})", cask(apps)},
        {"cask app nested in a mixed list", R"({"casks": [{"token": "t", "artifacts": [{"app": [null, [@, "x"]]}]}]})",
            cask(apps)},
        {"outdated formula name", R"({"formulae": [{"name": @}]})", outdated(false, name)},
        {"outdated cask name", R"({"casks": [{"name": @}]})", outdated(true, name)},
        {"outdated installed version", R"({"formulae": [{"name": "a", "installed_versions": @}]})",
            outdated(false, [](const HomebrewOutdatedEntry& entry) { return entry.installedVersions.join(u'|'); })},
        {"outdated installed versions", R"({"formulae": [{"name": "a", "installed_versions": [@]}]})",
            outdated(false, [](const HomebrewOutdatedEntry& entry) { return entry.installedVersions.join(u'|'); })},
        {"outdated current version", R"({"casks": [{"name": "a", "current_version": @}]})",
            outdated(true, [](const HomebrewOutdatedEntry& entry) { return entry.currentVersion; })},
    };
}

// A byte order mark is a character like any other inside a string: "\ufeffwget" names another
// package than "wget", however the mark is written and wherever the string stands.
TEST(BrewJsonReaderTest, AByteOrderMarkStaysInEveryStringThatHoldsOne)
{
    // Each row is a JSON string, quotes included, and the text it must read as. The mark is
    // written as a lowercase or uppercase escape, as raw bytes, twice, mixed, alone, and in the
    // middle and at the end.
    const struct {
        const char* string;
        QString text;
    } strings[] = {
        {R"("\ufeffwget")", u"\uFEFFwget"_s},
        {R"("\uFEFFwget")", u"\uFEFFwget"_s},
        {"\"\xEF\xBB\xBFwget\"", u"\uFEFFwget"_s},
        {R"("\ufeff\ufeffx")", u"\uFEFF\uFEFFx"_s},
        {"\"\xEF\xBB\xBF\xEF\xBB\xBFx\"", u"\uFEFF\uFEFFx"_s},
        {"\"\xEF\xBB\xBF\\ufeffx\"", u"\uFEFF\uFEFFx"_s},
        {R"("\ufeff")", u"\uFEFF"_s},
        {R"("w\ufeffget\ufeff")", u"w\uFEFFget\uFEFF"_s},
    };
    for (const StringPlace& place : everyPlaceOfAString()) {
        for (const auto& row : strings) {
            // QByteArray::replace substitutes every '@'; each place template holds exactly one, so
            // the document holds the string once.
            const QByteArray document = QByteArray(place.document).replace('@', row.string);
            EXPECT_EQ(place.readBack(document), row.text) << place.label << ": " << row.string;
        }
    }
}

// The parts that are not read are still checked: a fault anywhere fails the whole text, before
// any fault of a value's type.
TEST(BrewJsonReaderTest, AnyFaultInTheTextFailsItEvenWhereNothingIsRead)
{
    // Each fault must fail before any record is made. The error has no key path and its reason
    // begins "invalid JSON", even where a wrong-typed name comes before the syntax error.
    for (const QByteArray& fault : faultyDocuments()) {
        const auto parsed = HomebrewService::parseInstalledInfoJSON(fault);
        // Only the first 120 bytes are printed, since the nesting texts hold over two thousand
        // brackets.
        ASSERT_FALSE(parsed.has_value()) << fault.left(120).toStdString();
        EXPECT_TRUE(parsed.error().keyPath.isEmpty()) << fault.left(120).toStdString();
        EXPECT_TRUE(parsed.error().reason.startsWith(QLatin1String("invalid JSON")))
            << fault.left(120).toStdString() << ": " << parsed.error().reason.toStdString();
    }
}

TEST(BrewJsonReaderTest, DeepNestingWithinTheLimitIsRead)
{
    // 990 levels inside the root object are expected to read, while 1100 in faultyDocuments are
    // expected to fail, so the nesting limit lies between the two.
    EXPECT_EQ(formulaNamesOf("{\"formulae\": [{\"name\": \"a\"}], \"caveats\": " + nestedArrays(990) + "}"), u"a"_s);
}

// A value of the wrong type fails where it stands, whatever it holds.
TEST(BrewJsonReaderTest, AWrongTypeFailsWithItsKeyPath)
{
    // The key path spells the route down to the bad value with keys and array indexes. For
    // example, formulae[1].installed[1] is the second entry of the second formula's installed
    // list. Only the value's own kind is reported, not what it contains, and a root of the wrong
    // kind has no path at all.
    const struct {
        QByteArray document;
        QString error;
    } rows[] = {
        {R"({"formulae": [{"name": "a", "desc": {"z": 1, "y": 2, "x": [3]}}]})",
            u"formulae[0].desc: expected string, found object"_s},
        {R"({"formulae": [{"name": "a", "versions": [1, 2]}]})",
            u"formulae[0].versions: expected object, found array"_s},
        {R"({"formulae": [{"name": "a"}, {"name": "b", "installed": [{"version": "1"}, 5]}]})",
            u"formulae[1].installed[1]: expected object, found number"_s},
        {R"({"formulae": [{"name": null}]})", u"formulae[0].name: expected string, found null"_s},
        {R"({"formulae": [{"desc": "no name"}]})", u"formulae[0].name: required key is missing"_s},
        {R"({"casks": [{"token": "t", "name": ["A", null]}]})", u"casks[0].name[1]: expected string, found null"_s},
        {R"({"formulae": "none"})", u"formulae: expected array, found string"_s},
        {R"([])", u"expected object, found array"_s},
        {R"("text")", u"expected object, found string"_s},
    };
    // formulaNamesOf adds "error: ", so each row states only the description, which is the key
    // path, a colon and the reason.
    for (const auto& row : rows)
        EXPECT_EQ(formulaNamesOf(row.document), u"error: "_s + row.error) << row.document.toStdString();
}

// The records a document makes are counted against a budget; the parser's index of the text too.
TEST(BrewJsonReaderTest, ADocumentPastTheBudgetFailsAsTooLarge)
{
    // Builds 200 objects {"name": "formula-N"} for N from 0 to 199, separated by commas. The
    // records fit a budget of 64 KiB but not one of 16 KiB.
    QByteArray manyFormulae = R"({"formulae": [)";
    for (int i = 0; i < 200; ++i)
        manyFormulae += (i ? "," : "") + QByteArray(R"({"name": "formula-)") + QByteArray::number(i) + R"("})";
    manyFormulae += "]}";
    // Replacing each '0' with "0," gives 4000 "0," pairs, and a last 0 closes the list. That makes
    // 4001 numbers and 4000 commas, which only the parser's index of the text can count, since
    // nothing is kept.
    const QByteArray manyCommas = R"({"formulae": [], "x": [)" + QByteArray(4000, '0').replace("0", "0,") + "0]}";

    // Skips the whole root, so no record is made and only the index of the text can spend the
    // budget.
    const auto readWithBudget = [](const QByteArray& document, qint64 budget) {
        BrewJsonReader reader(BrewJsonLimits{.budget = budget});
        return reader.read(document, [&](BrewJsonValue& root) { reader.skip(root); });
    };
    // Treats each top-level value as an array of objects and each of their values as a string,
    // which is exactly what manyFormulae holds, so every formula is turned into records.
    const auto readFormulae = [](const QByteArray& document, qint64 budget) {
        BrewJsonReader reader(BrewJsonLimits{.budget = budget});
        return reader.read(document, [&](BrewJsonValue& root) {
            reader.object(root, [&](std::string_view, BrewJsonValue& value) {
                reader.array(value, [&](BrewJsonValue& formula) {
                    reader.object(formula, [&](std::string_view, BrewJsonValue& name) { reader.string(name); });
                });
            });
        });
    };
    EXPECT_EQ(readFormulae(manyFormulae, 64 * 1024), std::nullopt);
    // A budget error carries no key path, as the expected error's empty first field shows.
    EXPECT_EQ(readFormulae(manyFormulae, 16 * 1024), (TruneJsonError{{}, u"document too large to read"_s}));
    EXPECT_EQ(readWithBudget(manyCommas, 128 * 1024), std::nullopt);
    EXPECT_EQ(readWithBudget(manyCommas, 16 * 1024), (TruneJsonError{{}, u"document too large to read"_s}));
}

TEST(BrewJsonReaderTest, ACancelledTokenStopsTheReading)
{
    // Cancelled before the read begins, so the parses below must fail with "stopped" rather than
    // produce a snapshot.
    const auto cancellation = std::make_shared<TruneProcessCancellation>();
    cancellation->cancel();
    const QByteArray document = R"({"formulae": [{"name": "a"}]})";
    const auto installed = HomebrewService::parseInstalledInfoJSON(document, cancellation);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().reason, u"stopped"_s);
    EXPECT_FALSE(HomebrewService::parseOutdatedJSON(document, cancellation));
    // A fresh token that was never cancelled lets the same document read, showing that the
    // failures come from the cancel and not from the text.
    EXPECT_TRUE(HomebrewService::parseInstalledInfoJSON(document, std::make_shared<TruneProcessCancellation>()));
}

QByteArray fixture(const char* name)
{
    // TRUNE_HOMEBREW_FIXTURE_DIR is a string literal joined to "/" at compile time. A file that
    // cannot be opened yields empty text, which fails like the empty faulty document.
    QFile file(QStringLiteral(TRUNE_HOMEBREW_FIXTURE_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Well-formed and faulty texts, with strings, escapes and white space runs that pieces cut.
std::vector<QByteArray> textsToDrop()
{
    // Starts from every faulty document, then adds the two fixtures. It also adds a text whose
    // 200000-byte name and 100000-space run span many pieces, and texts with many escapes and
    // spaced punctuation.
    std::vector<QByteArray> texts = faultyDocuments();
    texts.push_back(fixture("info-installed.json"));
    texts.push_back(fixture("outdated.json"));
    texts.push_back("{\"formulae\": [{\"name\": \"" + QByteArray(200000, 'x') + "\\u00e9\\\"\"}],"
        + QByteArray(100000, ' ') + "\"casks\" :\n\t[ ] }");
    texts.push_back(R"({"formulae": [{"name": "\ud83d\ude00 \u00e9 \/ \n", "x": [ 1 , 2.5 , true , null ] }]} )");
    // A high surrogate followed by a non-surrogate escape, and another at the end of a string,
    // make a faulty text whose escapes a cut can split.
    texts.push_back(R"({"formulae": [{"name": "a"}], "z": "\ud83d\u00e9 \ud83d"})");
    return texts;
}

TEST(BrewJsonReaderTest, TheWhiteSpaceDropperKeepsOnlySpacesThatSeparateTokens)
{
    // Each row gives the input, the prepared text, the count of punctuation outside strings, and
    // whether a backslash may be a bad escape. For example, "{ "a" : [ 1 , 2 ] }" keeps the
    // braces, the colon, the brackets and the comma, so the count is 6. Spaces go except one
    // between two tokens that would otherwise merge, as in "tr ue" or "[1 2]", and all text inside
    // strings stays.
    const struct {
        QByteArray text;
        QByteArray dropped;
        qint64 punctuation;
        bool mayBeMisescaped;
    } rows[] = {
        {"{ \"a\" : [ 1 , 2 ] }", R"({"a":[1,2]})", 6, false},
        {"\r\n [1 \t 2]\n", "[1 2]", 2, false},
        {R"("a \" , b"   "c")", R"("a \" , b" "c")", 0, false},
        {"tr  ue", "tr ue", 0, false},
        {R"([ "\q" ])", R"(["\q"])", 2, true},
        {"[1, \\ 2]", "[1,\\ 2]", 3, true},
        {R"("\u00e" , "x")", R"("\u00e","x")", 1, true},
        {"   ", "", 0, false},
    };
    for (const auto& row : rows) {
        // A piece one byte longer than the text feeds it in a single take, the reference that the
        // pieced test below is compared with.
        const BrewPreparedText prepared = droppedInPieces(row.text, row.text.size() + 1);
        EXPECT_EQ(prepared.text, row.dropped) << row.text.toStdString();
        EXPECT_EQ(prepared.punctuation, row.punctuation) << row.text.toStdString();
        EXPECT_EQ(prepared.mayBeMisescaped, row.mayBeMisescaped) << row.text.toStdString();
    }
}

// brew's output arrives in pieces cut anywhere: inside a string, an escape or a run of white space.
TEST(BrewJsonReaderTest, TheWhiteSpaceDropperGivesTheSameTextWholeOrInPieces)
{
    for (const QByteArray& text : textsToDrop()) {
        const BrewPreparedText whole = droppedInPieces(text, text.size() + 1);
        // With size 1, a cut falls between every pair of bytes. The other sizes place cuts at
        // different offsets within escapes, strings and runs of spaces.
        for (const qsizetype pieceSize : {1, 2, 3, 5, 11, 12, 13, 64, 4096}) {
            // Byte-sized pieces of a text of hundreds of thousands of bytes would mean as many
            // takes, so texts over 50000 bytes skip size 1.
            if (pieceSize == 1 && text.size() > 50000)
                continue;
            const BrewPreparedText pieces = droppedInPieces(text, pieceSize);
            // A failure prints only the piece size and the first 80 bytes, not the prepared texts,
            // which can run to hundreds of kilobytes.
            EXPECT_TRUE(pieces.text == whole.text) << pieceSize << ": " << text.left(80).toStdString();
            EXPECT_EQ(pieces.punctuation, whole.punctuation) << pieceSize << ": " << text.left(80).toStdString();
            EXPECT_EQ(pieces.mayBeMisescaped, whole.mayBeMisescaped)
                << pieceSize << ": " << text.left(80).toStdString();
        }
    }
}

// A document taken as it arrived reads as the same document read whole: its records, or its fault.
TEST(BrewJsonReaderTest, ADocumentTakenAsItArrivedReadsAsTheWholeText)
{
    // Each text is read raw and also as the dropper prepared it from 7-byte pieces. The two must
    // succeed or fail together, with equal errors, or give the same formula names and the same
    // number of casks.
    for (const QByteArray& text : textsToDrop()) {
        const auto whole = HomebrewService::parseInstalledInfoJSON(text);
        const auto taken = HomebrewService::parseInstalledInfoJSON(droppedInPieces(text, 7));
        ASSERT_EQ(taken.has_value(), whole.has_value()) << text.left(80).toStdString();
        if (!whole) {
            EXPECT_EQ(taken.error(), whole.error()) << text.left(80).toStdString();
            continue;
        }
        ASSERT_EQ(taken->formulae.size(), whole->formulae.size());
        for (size_t index = 0; index < whole->formulae.size(); ++index)
            EXPECT_EQ(taken->formulae[index].name, whole->formulae[index].name);
        EXPECT_EQ(taken->casks.size(), whole->casks.size());
    }
}

} // namespace
