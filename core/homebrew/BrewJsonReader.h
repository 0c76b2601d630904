#pragma once

#include "kit/foundation/TruneProcessCancellation.h"
#include "kit/platform/TruneJson.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <simdjson.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using BrewJsonValue = simdjson::ondemand::value;

// What reading one of brew's documents may take besides the text itself: the parser's index of the
// text and the records made from it, and a stop that ends the reading early.
struct BrewJsonLimits {
    // Enough for the records of well over 100,000 packages; with the text itself it keeps reading
    // brew's output well below a gigabyte, whatever brew prints.
    static constexpr qint64 defaultBudget = qint64(384) * 1024 * 1024;

    qint64 budget = defaultBudget;
    const TruneProcessCancellation* stop = nullptr;
};

// One of brew's documents once BrewWhiteSpaceDropper has taken the whole of it.
struct BrewPreparedText {
    QByteArray text;
    qint64 punctuation = 0;       // brackets, commas and colons outside strings
    bool mayBeMisescaped = false; // a string holds a faulty escape, or a backslash stands outside one
};

// brew indents its JSON: about a third of the text is white space between tokens. Where a bracket,
// comma or colon stands on either side (or the text begins or ends) the white space separates
// nothing and is dropped, in place; elsewhere one space stays, so two tokens that were apart stay
// apart and a faulty text stays as faulty. Strings, escapes included, are copied as they are. It
// counts the brackets, commas and colons outside strings and checks every escape.
//
// The text may be taken whole or piece by piece as it arrives, with the same outcome: each call
// takes the bytes that came since the last one, so a document read from brew's pipe is ready
// for the parser as soon as its last piece is in.
class BrewWhiteSpaceDropper final {
public:
    // Takes the bytes of `text` past those taken before (`text` is what the last call left of it,
    // with more bytes added behind). Afterwards `text` holds the taken bytes without their white
    // space, followed by the few bytes it cannot judge before more come (the start of an escape,
    // or a byte of white space). `ended`: no more bytes come, and all are taken. The text must
    // stay readable for 15 bytes past its end. False, leaving the text unusable, when `stop` came
    // first (it is looked at every mebibyte).
    bool take(QByteArray& text, bool ended, const TruneProcessCancellation* stop = nullptr);
    // The whole text, once it was taken with `ended`.
    BrewPreparedText prepared(QByteArray text) const;

private:
    qsizetype m_taken = 0;   // the bytes of the text taken so far, white space dropped
    bool m_inString = false; // the taken bytes end inside a string
    qint64 m_punctuation = 0;
    bool m_mayBeMisescaped = false;
};

// Reads one of brew's JSON documents straight into records, walking the text once: a value is
// made only where a decoder asks for it, so time and memory grow with the text, whatever its
// shape. The whole text is checked: a syntax error anywhere, in a read part or not, trailing
// text, or nesting deeper than 1000 levels fails as "invalid JSON: ..." with no key path.
//
// Decoders get each value once and must read or skip it. A value of the wrong type fails the
// reading with its key path ("formulae[1].desc") as soon as it is met, and nothing more is made
// from then on (no more members or elements reach the decoders); the rest of the text is still
// checked, so a syntax error reports before it.
// Duplicate keys reach the decoder each time, so the last one counts unless an earlier one failed.
class BrewJsonReader final {
public:
    explicit BrewJsonReader(BrewJsonLimits limits);

    // Reads `json` (UTF-8; taken by value so a caller moving its output in spares the copy the
    // parser needs for its read-ahead margin) with `readRoot(root)` on its root object. The
    // outcome is the first syntax error, else the first decoding error; a reading stopped through
    // the limits' stop fails with "stopped". nullopt: success.
    template <typename ReadRoot> std::optional<TruneJsonError> read(QByteArray json, ReadRoot&& readRoot)
    {
        std::optional<BrewPreparedText> text = prepared(std::move(json));
        if (!text)
            return outcome();
        return read(std::move(*text), std::forward<ReadRoot>(readRoot));
    }

    // As above, for a text whose white space was dropped as it arrived.
    template <typename ReadRoot> std::optional<TruneJsonError> read(BrewPreparedText text, ReadRoot&& readRoot)
    {
        simdjson::ondemand::document document;
        if (!begin(text, document))
            return outcome();
        simdjson::ondemand::json_type type{};
        if (!checked(document.type().get(type)))
            return outcome();
        if (type == simdjson::ondemand::json_type::object) {
            BrewJsonValue root;
            if (checked(document.get_value().get(root)))
                readRoot(root);
        } else {
            fail(TruneJsonError{{}, QStringLiteral("expected object, found %1").arg(typeName(type))});
            skipDocument(document);
        }
        return finish(document);
    }

    // The members of an object in their order, to `onMember(key, value)`. Another type fails.
    template <typename OnMember> void object(BrewJsonValue& value, OnMember&& onMember)
    {
        simdjson::ondemand::object object;
        if (!enter(value, simdjson::ondemand::json_type::object, "object", object))
            return;
        for (auto member : object) {
            simdjson::ondemand::field field;
            std::string_view key;
            if (!checked(std::move(member).get(field)) || !keyOf(field, key))
                break;
            if (failed()) {
                skip(field.value());
            } else {
                m_path.push_back({key, -1});
                onMember(key, field.value());
                m_path.pop_back();
            }
            if (halted())
                break;
        }
        leave();
    }

    // The elements of an array in their order, to `onElement(value)`. Another type fails.
    template <typename OnElement> void array(BrewJsonValue& value, OnElement&& onElement)
    {
        simdjson::ondemand::array array;
        if (!enter(value, simdjson::ondemand::json_type::array, "array", array))
            return;
        qsizetype index = 0;
        for (auto element : array) {
            BrewJsonValue item;
            if (!checked(std::move(element).get(item)))
                break;
            if (failed()) {
                skip(item);
            } else {
                m_path.push_back({{}, index++});
                onElement(item);
                m_path.pop_back();
            }
            if (halted())
                break;
        }
        leave();
    }

    // The value's type without reading it.
    std::optional<simdjson::ondemand::json_type> typeOf(BrewJsonValue& value)
    {
        simdjson::ondemand::json_type type{};
        if (!checked(value.type().get(type)))
            return std::nullopt;
        return type;
    }

    // Null: nullopt. Another type than asked fails the reading (nullopt too).
    std::optional<QString> string(BrewJsonValue& value);
    std::optional<bool> boolean(BrewJsonValue& value);
    // As string, but null fails too.
    std::optional<QString> requiredString(BrewJsonValue& value);
    // Null: nullopt. Otherwise a list of strings; another type, or null in the list, fails.
    std::optional<QStringList> strings(BrewJsonValue& value);
    // Reads the value through when it is null.
    bool takeNull(BrewJsonValue& value);

    // Null: nullopt. Otherwise a list of `T::read(reader, element)`; another type fails.
    template <typename T> std::optional<std::vector<T>> list(BrewJsonValue& value)
    {
        if (takeNull(value))
            return std::nullopt;
        std::vector<T> items;
        array(value, [&](BrewJsonValue& element) {
            items.push_back(T::read(*this, element));
            // The list's spare room counts too.
            charge(2 * qint64(sizeof(T)));
        });
        return items;
    }

    // Reads a value through, checking it, and makes nothing of it.
    void skip(BrewJsonValue& value);

    // Fails the reading with `error` placed at the value being read.
    void fail(const TruneJsonError& error);
    // The required `key` was not among the members of the object being read.
    void failMissing(const char* key);
    // Once failed (or halted), decoders make nothing more.
    bool failed() const { return m_error.has_value() || halted(); }

    // Counts `bytes` of records made against the budget; past it the reading fails.
    void charge(qint64 bytes);
    // The bytes a text costs in a record.
    static qint64 costOf(const QString& text);

private:
    // How many values are read between two looks at the stop.
    static constexpr unsigned valuesBetweenStopChecks = 4096;

    struct PathStep {
        std::string_view key; // for an object's member
        qsizetype index;      // for an array's element; -1 for a member
    };

    std::optional<BrewPreparedText> prepared(QByteArray json);
    bool begin(BrewPreparedText& text, simdjson::ondemand::document& document);
    std::optional<TruneJsonError> finish(simdjson::ondemand::document& document);
    std::optional<TruneJsonError> outcome() const;
    void skipDocument(simdjson::ondemand::document& document);

    template <typename Container>
    bool enter(BrewJsonValue& value, simdjson::ondemand::json_type type, const char* name, Container& container)
    {
        std::optional<simdjson::ondemand::json_type> actual = typeOf(value);
        if (!actual)
            return false;
        if (*actual != type || failed()) {
            if (*actual != type)
                fail(TruneJsonError{
                    {}, QStringLiteral("expected %1, found %2").arg(QLatin1String(name), typeName(*actual))});
            skip(value);
            return false;
        }
        if (!deeper())
            return false;
        if constexpr (std::is_same_v<Container, simdjson::ondemand::object>) {
            if (checked(value.get_object().get(container)))
                return true;
        } else {
            if (checked(value.get_array().get(container)))
                return true;
        }
        leave();
        return false;
    }

    bool deeper();
    void leave() { --m_depth; }
    bool keyOf(simdjson::ondemand::field& field, std::string_view& key);
    // A key or string read through: checked, not unescaped.
    bool keyIsWellFormed(simdjson::ondemand::field& field);
    void skipString(BrewJsonValue& value);
    // Whether the text's string starting after `quote` is well formed; its unescaped text
    // (pointing into the document or a buffer of this reader's) in `text`.
    bool unescaped(const char* quote, std::string_view& text, std::string& buffer);
    bool readString(BrewJsonValue& value, std::string_view& text);
    bool checked(simdjson::error_code error)
    {
        if (error == simdjson::SUCCESS) [[likely]]
            return true;
        if (m_syntaxError == simdjson::SUCCESS)
            m_syntaxError = error;
        return false;
    }
    bool halted() const { return m_syntaxError != simdjson::SUCCESS || m_stopped; }
    // Looks at the stop once every so many values read.
    void tick()
    {
        if (++m_ticks % valuesBetweenStopChecks == 0)
            checkStop();
    }
    void checkStop();
    static QString typeName(simdjson::ondemand::json_type type);

    BrewJsonLimits m_limits;
    simdjson::ondemand::parser m_parser;
    std::vector<PathStep> m_path;
    std::deque<std::string> m_keyBuffers; // unescaped keys, one a level; the path points into them
    std::string m_stringBuffer;
    const char* m_textEnd = nullptr;   // the end of the text being read
    bool m_textMayBeMisescaped = true; // false: every escape in the text is well formed
    size_t m_depth = 0;
    qint64 m_spent = 0;
    unsigned m_ticks = 0;
    bool m_stopped = false;
    simdjson::error_code m_syntaxError = simdjson::SUCCESS;
    std::optional<TruneJsonError> m_error;
};
