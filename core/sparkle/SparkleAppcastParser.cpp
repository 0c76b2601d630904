#include "core/sparkle/SparkleAppcastParser.h"

#include "core/records/VersionComparator.h"
#include "core/sparkle/SparkleFeedEncoding.h"
#include "core/sparkle/SparkleTagScan.h"
#include "kit/platform/TrunePlatform.h"

#include <QLatin1StringView>

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <initializer_list>
#include <string>
#include <string_view>

namespace SparkleAppcastParser {
namespace {

std::string_view utf8View(const xmlChar* begin, const xmlChar* end)
{
    return {reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin)};
}

// Widens `text` into `out` if it is ASCII, sixteen and then eight bytes at a time where the
// processor can (most texts of a feed are URLs and dates of a few dozen bytes), and tells whether
// it was; if not, `out` holds a part of it.
bool widenAscii(std::string_view text, char16_t* out)
{
    size_t index = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; index + 16 <= text.size(); index += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + index));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index + 8), _mm_unpackhi_epi8(bytes, zero));
    }
    if (index + 8 <= text.size()) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text.data() + index));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index), _mm_unpacklo_epi8(bytes, zero));
        index += 8;
    }
#endif
    for (; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte >= 0x80)
            return false;
        out[index] = byte;
    }
    return true;
}

char asciiLower(unsigned char byte)
{
    return char(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
}

bool isAsciiSpace(char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Whether `name` starts with the NUL-terminated `part`; if so, `name` loses that start.
bool takeStart(std::string_view& name, const xmlChar* part)
{
    size_t index = 0;
    for (; part[index] != 0; ++index) {
        if (index == name.size() || name[index] != char(part[index]))
            return false;
    }
    name.remove_prefix(index);
    return true;
}

// A name as written in the document: the parser hands the prefix (null when there is none) and
// the local part apart, each ending in NUL.
struct XmlName {
    const xmlChar* prefix;
    const xmlChar* local;

    bool equals(std::string_view name) const
    {
        if (prefix && !(takeStart(name, prefix) && takeStart(name, BAD_CAST ":")))
            return false;
        return takeStart(name, local) && name.empty();
    }

    QString toString() const
    {
        const auto text = [](const xmlChar* part) { return QString::fromUtf8(reinterpret_cast<const char*>(part)); };
        return prefix ? text(prefix) + QLatin1Char(':') + text(local) : text(local);
    }
};

// Element names match in any letter case: `name`, lower-cased character by character, must equal
// the lower-case ASCII `target`. U+0130 lower-cases to two characters, so it never matches "i".
bool lowercasedEquals(QStringView name, QLatin1StringView target)
{
    if (name.size() != target.size())
        return false;
    for (qsizetype index = 0; index < name.size(); ++index) {
        const QChar character = name[index];
        if (character == QChar(0x0130) || character.toLower() != target[index])
            return false;
    }
    return true;
}

// The elements an item is read from.
enum class ElementName {
    other,
    item,
    enclosure,
    title,
    shortVersion,
    buildVersion,
    releaseNotes,
    minimumSystem,
    link,
    pubDate,
    channel
};

// Element names match in any letter case (lowercasedEquals). An ASCII name is lower-cased once
// into a short buffer and compared as bytes; a few names beyond ASCII lower-case to ASCII letters
// (the Kelvin sign to "k"), so those are compared as strings.
ElementName elementNamed(const XmlName& name)
{
    static constexpr std::pair<std::string_view, ElementName> names[] = {
        {"item", ElementName::item},
        {"enclosure", ElementName::enclosure},
        {"title", ElementName::title},
        {"sparkle:shortversionstring", ElementName::shortVersion},
        {"sparkle:version", ElementName::buildVersion},
        {"sparkle:releasenoteslink", ElementName::releaseNotes},
        {"sparkle:minimumsystemversion", ElementName::minimumSystem},
        {"link", ElementName::link},
        {"pubdate", ElementName::pubDate},
        {"sparkle:channel", ElementName::channel},
    };
    std::array<char, 32> folded; // longer names match none as ASCII
    size_t length = 0;
    bool ascii = true;
    const auto fold = [&](const xmlChar* part) {
        for (; *part != 0; ++part, ++length) {
            ascii = ascii && *part < 0x80;
            if (length < folded.size())
                folded[length] = asciiLower(*part);
        }
    };
    if (name.prefix) {
        fold(name.prefix);
        fold(BAD_CAST ":");
    }
    fold(name.local);
    if (ascii) {
        const std::string_view lowered(folded.data(), std::min(length, folded.size()));
        for (const auto& [lowerName, element] : names) {
            if (lowered == lowerName)
                return element;
        }
        return ElementName::other;
    }
    const QString text = name.toString();
    for (const auto& [lowerName, element] : names) {
        if (lowercasedEquals(text, QLatin1StringView(lowerName.data(), qsizetype(lowerName.size()))))
            return element;
    }
    return ElementName::other;
}

// What names mean to the delegate, worked out once per name. The parser keeps every name in its
// dictionary, which the entities it parses share, so within one parse a name's text and its
// address go together: a name seen before is known by its address.
template <typename Meaning> class NameMeanings {
public:
    template <typename Match> Meaning of(const XmlName& name, Match match)
    {
        // Open addressing over a few neighbouring slots; a name that finds them all taken by
        // others, in a document of very many names, is worked out every time.
        size_t slot = slotOf(name);
        for (int probe = 0; probe < maxProbes; ++probe, slot = (slot + 1) % slotCount) {
            Entry& entry = m_entries[slot];
            if (entry.local == name.local && entry.prefix == name.prefix)
                return entry.meaning;
            if (!entry.local) {
                entry = Entry{name.local, name.prefix, match(name)};
                return entry.meaning;
            }
        }
        return match(name);
    }

private:
    struct Entry {
        const xmlChar* local = nullptr; // null: a free slot; never null for a name
        const xmlChar* prefix = nullptr;
        Meaning meaning{};
    };

    static size_t slotOf(const XmlName& name)
    {
        const auto address = [](const xmlChar* text) { return reinterpret_cast<std::uintptr_t>(text); };
        // The dictionary's names lie close together: multiplying spreads their addresses.
        return ((address(name.local) ^ address(name.prefix)) * 0x9E37'79B9'7F4A'7C15u) >> (64 - slotBits);
    }

    static constexpr int slotBits = 6;
    static constexpr size_t slotCount = size_t(1) << slotBits; // more than the names of most feeds
    static constexpr int maxProbes = 8;
    std::array<Entry, slotCount> m_entries{};
};

// Stores the trimmed text in `target` unless it is blank, and tells whether it did. Spaces in
// ASCII are trimmed before the text is decoded; ASCII, most of a feed, is widened as it is copied.
bool storeNonBlank(std::u16string& target, std::string_view utf8)
{
    while (!utf8.empty() && isAsciiSpace(utf8.front()))
        utf8.remove_prefix(1);
    while (!utf8.empty() && isAsciiSpace(utf8.back()))
        utf8.remove_suffix(1);
    if (utf8.empty())
        return false;
    target.resize(utf8.size());
    if (widenAscii(utf8, target.data()))
        return true;
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
    if (text.isEmpty())
        return false;
    target.assign(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    return true;
}

// The texts of one item in one block of characters: they live and die together, so one
// allocation holds them all. Each is a QString of its own over its part of the block and ends in
// NUL as every QString does; changing one copies it out first, as with any shared string.
class TextBlock {
public:
    explicit TextBlock(std::initializer_list<const std::u16string*> texts)
        : m_block(blockSize(texts), Qt::Uninitialized)
        , m_next(reinterpret_cast<char16_t*>(m_block.data()))
    {
        // Every text added holds a reference to the block: all are taken here at once, instead of
        // an atomic increment for each. From here on the block is shared, and never written
        // through the string that holds it.
        const auto held = std::ranges::count_if(texts, [](const std::u16string* text) { return !text->empty(); });
        if (held > 0)
            m_block.data_ptr().d_ptr()->ref_.storeRelaxed(int(1 + held));
    }

    // A copy of `text` in the block, which must have been sized for it; a null string for none.
    QString add(const std::u16string& text)
    {
        if (text.empty())
            return QString();
        char16_t* const start = m_next;
        std::memcpy(start, text.data(), text.size() * sizeof(char16_t));
        m_next = start + text.size();
        *m_next++ = u'\0';
        return QString(QString::DataPointer(m_block.data_ptr().d_ptr(), start, qsizetype(text.size())));
    }

    std::optional<QString> addIfAny(const std::u16string& text)
    {
        if (text.empty())
            return std::nullopt;
        return add(text);
    }

private:
    static qsizetype blockSize(std::initializer_list<const std::u16string*> texts)
    {
        qsizetype size = 0;
        for (const std::u16string* text : texts)
            size += text->empty() ? 0 : qsizetype(text->size()) + 1;
        return size;
    }

    QString m_block;
    char16_t* m_next;
};

// The attributes of one element as the parser hands them over: name parts and the value's bounds,
// five pointers to each.
class XmlAttributes {
public:
    XmlAttributes(const xmlChar** fields, int count)
        : m_fields(fields)
        , m_count(count)
    {
    }

    // For each of `names`, the index of the attribute named exactly so; -1 when there is none.
    // `positions` remembers where in `names` each attribute name is.
    template <size_t count>
    std::array<int, count> find(const std::array<std::string_view, count>& names, NameMeanings<int>& positions) const
    {
        const auto positionInNames = [&](const XmlName& name) {
            const auto found
                = std::ranges::find_if(names, [&](std::string_view wanted) { return name.equals(wanted); });
            return found == names.end() ? -1 : int(found - names.begin());
        };
        std::array<int, count> found;
        found.fill(-1);
        for (int index = 0; index < m_count; ++index) {
            const xmlChar* const* field = m_fields + 5 * index;
            const int position = positions.of(XmlName{field[1], field[0]}, positionInNames);
            if (position >= 0 && found[position] < 0)
                found[position] = index;
        }
        return found;
    }

    // Stores the trimmed value of attribute `index` (from find) in `target`, and tells whether it
    // did: not when there is none or when it is blank.
    bool storeNonBlank(int index, std::u16string& target) const
    {
        if (index < 0)
            return false;
        const xmlChar* const* field = m_fields + 5 * index;
        return SparkleAppcastParser::storeNonBlank(target, utf8View(field[3], field[4]));
    }

private:
    const xmlChar** m_fields;
    int m_count;
};

// Collects the items of one feed from the parser's element and text events. Only what sits
// directly inside an "item" element counts: enclosures and versions nested in other elements
// describe delta or informational updates, not the item's own release.
class SparkleXMLDelegate final {
public:
    void startElement(const XmlName& name, const XmlAttributes& attributes)
    {
        ++m_depth;
        m_currentText.clear();
        const ElementName element = m_elements.of(name, elementNamed);
        if (element == ElementName::item) {
            startItem();
            return;
        }
        if (!isDirectChildOfItem())
            return;
        // An end tag names its start tag: what the element holds is known from here to its end.
        m_childElement = element;
        if (element == ElementName::enclosure)
            readEnclosure(attributes);
        else if (element == ElementName::releaseNotes)
            m_openNotesLanguage = notesLanguageOf(attributes);
    }

    // Only the text of a known element directly inside the item is kept: the start and the end
    // of any element clear what came before them.
    void characters(std::string_view text)
    {
        if (isDirectChildOfItem() && holdsText(m_childElement))
            m_currentText += text;
    }

    void endElement()
    {
        const bool itemEnds = m_inItem && m_depth == m_itemDepth;
        const bool directChild = isDirectChildOfItem();
        --m_depth;
        if (!m_inItem)
            return;
        if (itemEnds)
            finishItem();
        else if (directChild)
            storeElementText(m_childElement, m_currentText);
        m_currentText.clear();
    }

    std::vector<SparkleAppcastItem> takeItems() { return std::move(m_items); }

    // The interface language: of an item's release-notes links, the one in it wins.
    void setNotesLanguage(std::optional<TruneLanguage> language) { m_notesLanguage = language; }

private:
    bool isDirectChildOfItem() const { return m_inItem && m_depth == m_itemDepth + 1; }

    static bool holdsText(ElementName element)
    {
        return element != ElementName::other && element != ElementName::item && element != ElementName::enclosure;
    }

    void startItem()
    {
        m_inItem = true;
        m_itemDepth = m_depth;
        m_childElement = ElementName::other;
        for (std::u16string* text : {&m_title, &m_shortVersion, &m_buildVersion, &m_downloadURL, &m_releaseNotesURL,
                 &m_notesInInterfaceLanguage, &m_notesInEnglish, &m_notesInOtherLanguage, &m_linkFallbackURL,
                 &m_minimumSystemVersion, &m_operatingSystem, &m_pubDate, &m_channel})
            text->clear();
    }

    // Feeds give one release-notes link per language, each marked with its xml:lang.
    enum class NotesLanguage { unstated, interface, english, other };

    NotesLanguage notesLanguageOf(const XmlAttributes& attributes)
    {
        static constexpr std::array<std::string_view, 1> names{"xml:lang"};
        if (!attributes.storeNonBlank(attributes.find(names, m_notesAttributes)[0], m_notesLanguageTag))
            return NotesLanguage::unstated;
        const QStringView tag(m_notesLanguageTag.data(), qsizetype(m_notesLanguageTag.size()));
        const std::optional<TruneLanguage> language = TruneLanguage::match(tag);
        if (language && language == m_notesLanguage)
            return NotesLanguage::interface;
        return language == TruneLanguage::en ? NotesLanguage::english : NotesLanguage::other;
    }

    // The link in the interface language, else one in no stated language, else the English one,
    // else the first in the item; else the item's link.
    const std::u16string& releaseNotes() const
    {
        for (const std::u16string* link :
            {&m_notesInInterfaceLanguage, &m_releaseNotesURL, &m_notesInEnglish, &m_notesInOtherLanguage}) {
            if (!link->empty())
                return *link;
        }
        return m_linkFallbackURL;
    }

    // Attribute names are matched exactly as written. Where two names are given, the second is
    // read only when the first is missing or blank.
    void readEnclosure(const XmlAttributes& attributes)
    {
        enum Name { url, shortVersion, plainShortVersion, version, plainVersion, os, plainOs, minimumSystem };
        static constexpr std::array<std::string_view, 8> names{"url", "sparkle:shortVersionString",
            "shortVersionString", "sparkle:version", "version", "sparkle:os", "os", "sparkle:minimumSystemVersion"};
        const std::array<int, 8> found = attributes.find(names, m_enclosureAttributes);
        const auto read
            = [&](Name name, std::u16string& target) { return attributes.storeNonBlank(found[name], target); };
        read(url, m_downloadURL);
        read(shortVersion, m_shortVersion) || read(plainShortVersion, m_shortVersion);
        read(version, m_buildVersion) || read(plainVersion, m_buildVersion);
        read(os, m_operatingSystem) || read(plainOs, m_operatingSystem);
        read(minimumSystem, m_minimumSystemVersion);
    }

    void storeElementText(ElementName element, std::string_view text)
    {
        if (std::u16string* field = textFieldOf(element))
            storeNonBlank(*field, text);
    }

    std::u16string* textFieldOf(ElementName element)
    {
        switch (element) {
        case ElementName::title:
            return &m_title;
        case ElementName::shortVersion:
            return &m_shortVersion;
        case ElementName::buildVersion:
            return &m_buildVersion;
        case ElementName::releaseNotes:
            return notesFieldOf(m_openNotesLanguage);
        case ElementName::minimumSystem:
            return &m_minimumSystemVersion;
        case ElementName::link:
            return &m_linkFallbackURL;
        case ElementName::pubDate:
            return &m_pubDate;
        case ElementName::channel:
            return &m_channel;
        case ElementName::other:
        case ElementName::item:
        case ElementName::enclosure:
            break;
        }
        return nullptr;
    }

    std::u16string* notesFieldOf(NotesLanguage language)
    {
        switch (language) {
        case NotesLanguage::unstated:
            break;
        case NotesLanguage::interface:
            return &m_notesInInterfaceLanguage;
        case NotesLanguage::english:
            return &m_notesInEnglish;
        case NotesLanguage::other:
            // The first in the item stands for them all.
            return m_notesInOtherLanguage.empty() ? &m_notesInOtherLanguage : nullptr;
        }
        return &m_releaseNotesURL;
    }

    void finishItem()
    {
        m_inItem = false;
        if (m_shortVersion.empty() && m_buildVersion.empty())
            return;
        const std::u16string& shortVersion = m_shortVersion.empty() ? m_buildVersion : m_shortVersion;
        const std::u16string& releaseNotes = this->releaseNotes();
        // Without a short version of its own the item shows its build, the same string.
        const bool shortIsBuild = &shortVersion == &m_buildVersion;
        static const std::u16string none;
        TextBlock block({&m_title, shortIsBuild ? &none : &shortVersion, &m_buildVersion, &m_downloadURL, &releaseNotes,
            &m_minimumSystemVersion, &m_operatingSystem, &m_pubDate, &m_channel});
        QString title = block.add(m_title);
        QString buildVersion = block.add(m_buildVersion);
        QString shortVersionString = shortIsBuild ? buildVersion : block.add(shortVersion);
        m_items.push_back(SparkleAppcastItem{
            .title = std::move(title),
            .shortVersionString = std::move(shortVersionString),
            .buildVersion = std::move(buildVersion),
            .shortVersionFromBuild = shortIsBuild,
            .downloadURL = block.addIfAny(m_downloadURL),
            .releaseNotesURL = block.addIfAny(releaseNotes),
            .minimumSystemVersion = block.addIfAny(m_minimumSystemVersion),
            .operatingSystem = block.addIfAny(m_operatingSystem),
            .pubDate = block.addIfAny(m_pubDate),
            .channel = block.addIfAny(m_channel),
        });
    }

    NameMeanings<ElementName> m_elements;
    NameMeanings<int> m_enclosureAttributes; // positions in readEnclosure's names
    NameMeanings<int> m_notesAttributes;     // positions in notesLanguageOf's names
    std::optional<TruneLanguage> m_notesLanguage;
    NotesLanguage m_openNotesLanguage = NotesLanguage::unstated; // of the open release-notes link
    std::u16string m_notesLanguageTag;
    std::vector<SparkleAppcastItem> m_items;
    bool m_inItem = false;
    int m_depth = 0;                                 // of the element being read; the document element is at 1
    int m_itemDepth = 0;                             // of the open item
    ElementName m_childElement = ElementName::other; // the open element directly inside the item
    std::string m_currentText;
    // The texts of the open item, empty for none; their room is kept from item to item.
    std::u16string m_title;
    std::u16string m_shortVersion;
    std::u16string m_buildVersion;
    std::u16string m_downloadURL;
    std::u16string m_releaseNotesURL; // in no stated language
    std::u16string m_notesInInterfaceLanguage;
    std::u16string m_notesInEnglish;
    std::u16string m_notesInOtherLanguage; // the first such
    std::u16string m_linkFallbackURL;
    std::u16string m_minimumSystemVersion;
    std::u16string m_operatingSystem;
    std::u16string m_pubDate;
    std::u16string m_channel;
};

// One parse: the delegate and what ends the parse early.
struct ParseState {
    ParseState(std::stop_token stopToken, QDeadlineTimer parseDeadline)
        : stop(std::move(stopToken))
        , deadline(parseDeadline)
    {
    }

    SparkleXMLDelegate delegate;
    std::stop_token stop;
    QDeadlineTimer deadline;
    bool stopped = false;
    int eventsUntilClockRead = 0;

    // Reading the clock costs more than most events: it is read at the first event and then once
    // every so many of them.
    bool isOver()
    {
        if (stop.stop_requested())
            return true;
        if (eventsUntilClockRead-- > 0)
            return false;
        eventsUntilClockRead = eventsPerClockRead;
        return deadline.hasExpired();
    }

    static constexpr int eventsPerClockRead = 256;
};

// The callbacks receive the parser's context, and the parse state rides along as its private data.
xmlParserCtxt* contextOf(void* userData)
{
    return static_cast<xmlParserCtxt*>(userData);
}

ParseState& stateOf(xmlParserCtxt* context)
{
    return *static_cast<ParseState*>(context->_private);
}

// Whether the parse goes on: not once it is stopped or past its deadline.
bool goesOn(xmlParserCtxt* context)
{
    ParseState& state = stateOf(context);
    if (!state.stopped && state.isOver())
        state.stopped = true;
    if (!state.stopped)
        return true;
    xmlStopParser(context);
    return false;
}

// More namespaces in scope than any feed declares (feeds declare a handful) make the document
// malformed at the element that brings them: libxml2 looks a prefix up through every namespace in
// scope, once for each element and prefixed attribute.
constexpr int maxNamespacesInScope = 64;

void onStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int,
    const xmlChar**, int attributeCount, int, const xmlChar** attributes)
{
    xmlParserCtxt* context = contextOf(userData);
    if (!goesOn(context))
        return;
    // libxml2 keeps a prefix and its name side by side for each namespace in scope.
    if (context->nsNr / 2 > maxNamespacesInScope) {
        xmlStopParser(context);
        return;
    }
    stateOf(context).delegate.startElement(XmlName{prefix, localName}, XmlAttributes(attributes, attributeCount));
}

void onEndElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*)
{
    xmlParserCtxt* context = contextOf(userData);
    if (goesOn(context))
        stateOf(context).delegate.endElement();
}

void onCharacters(void* userData, const xmlChar* text, int length)
{
    xmlParserCtxt* context = contextOf(userData);
    if (goesOn(context))
        stateOf(context).delegate.characters(utf8View(text, text + length));
}

// A feed declares nothing: a document type declaration's internal subset would declare entities
// that grow a small document into a large one, and attribute defaults that libxml2 copies into
// every tag before any callback sees it. A document with an internal subset ends where it starts;
// a declaration that only names an external DTD is passed over, as that DTD is never loaded.
void refuseInternalSubset(void* userData, const xmlChar*, const xmlChar*, const xmlChar*)
{
    xmlParserCtxt* context = contextOf(userData);
    // libxml2 reports the declaration with its input on the "[" of the internal subset, if any.
    if (*context->input->cur == '[')
        xmlStopParser(context);
}

// Only the predefined entities and character references are known, and libxml2 resolves those
// itself: no other entity is ever there, declared or external.
xmlEntity* noEntity(void*, const xmlChar*)
{
    return nullptr;
}

void ignoreCDATA(void*, const xmlChar*, int)
{
}

// A malformed document ends the parse at its first error, silently. After an error that breaks
// the document libxml2 would go on with every callback switched off, out of reach of the stop,
// the deadline and the refusal of an internal subset: it would read such a subset after an error
// in the prolog, copy its attribute defaults into every later tag and report every later error.
// Nothing it reads after such an error reaches the delegate, so it reads nothing more.
void endAtFatalError(void* userData, xmlError* error)
{
    if (error->level == XML_ERR_FATAL)
        xmlStopParser(contextOf(userData));
}

// Elements and text go to the delegate. A document type declares nothing, and the external subset
// and external entities are never loaded.
void useFeedHandler(xmlSAXHandler& handler)
{
    xmlSAXVersion(&handler, 2);
    handler.startElementNs = onStartElement;
    handler.endElementNs = onEndElement;
    handler.characters = onCharacters;
    handler.ignorableWhitespace = onCharacters;
    handler.cdataBlock = ignoreCDATA;
    handler.internalSubset = refuseInternalSubset;
    handler.getEntity = noEntity;
    handler.getParameterEntity = noEntity;
    handler.reference = nullptr;
    handler.comment = nullptr;
    handler.processingInstruction = nullptr;
    handler.externalSubset = nullptr;
    handler.resolveEntity = nullptr;
    handler.serror = endAtFatalError;
}

// Errors libxml2 raises outside a parser context go to the thread's handlers, which print on
// standard error: silenced for one parse.
class SilencedThreadErrors final {
public:
    SilencedThreadErrors()
        : m_structured(xmlStructuredError)
        , m_structuredContext(xmlStructuredErrorContext)
        , m_generic(xmlGenericError)
        , m_genericContext(xmlGenericErrorContext)
    {
        xmlSetStructuredErrorFunc(nullptr, ignoreStructuredError);
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    }

    ~SilencedThreadErrors()
    {
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
    }

    SilencedThreadErrors(const SilencedThreadErrors&) = delete;
    SilencedThreadErrors& operator=(const SilencedThreadErrors&) = delete;

private:
    static void ignoreStructuredError(void*, xmlError*) { }
    static void ignoreGenericError(void*, const char*, ...) { }

    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
};

// Whether the bytes of `data` are followed by a NUL: all of the bytes a QByteArray owns are, but
// those it only refers to (fromRawData, which has no capacity) need not be.
bool endsInNul(const QByteArray& data)
{
    return data.capacity() > 0;
}

// What the tag scan and libxml2 read of the feed: its text in UTF-8, up to its first crowded start
// tag (the document's error is there), ending in NUL. None when the feed is in an encoding not
// read, or when its first bytes would have libxml2 read it in another.
std::optional<QByteArray> readableText(const QByteArray& data)
{
    std::optional<QByteArray> text = SparkleFeedEncoding::inUtf8(data);
    if (!text)
        return std::nullopt;
    const xmlCharEncoding detected = xmlDetectCharEncoding(
        reinterpret_cast<const unsigned char*>(text->constData()), int(std::min<qsizetype>(text->size(), 4)));
    if (detected != XML_CHAR_ENCODING_NONE && detected != XML_CHAR_ENCODING_UTF8)
        return std::nullopt;
    const qsizetype crowded = SparkleTagScan::firstCrowdedStartTag(*text);
    if (crowded >= 0)
        return text->first(crowded);
    if (!endsInNul(*text))
        return QByteArray(text->constData(), text->size());
    return text;
}

// A parser context over `text`, read as it lies: libxml2 copies a document it is handed in memory,
// but not one whose input has no buffer. Such an input is never grown, shrunk or converted, so
// the text must be UTF-8 and end in NUL.
xmlParserCtxt* newParserContext(const QByteArray& text)
{
    xmlParserCtxt* context = xmlNewParserCtxt();
    if (!context)
        return nullptr;
    xmlParserInput* input = xmlNewInputStream(context);
    if (!input) {
        xmlFreeParserCtxt(context);
        return nullptr;
    }
    input->base = reinterpret_cast<const xmlChar*>(text.constData());
    input->cur = input->base;
    input->end = input->base + text.size();
    inputPush(context, input);
    return context;
}

// The text is UTF-8 whatever it declares; the predefined entities and character references are
// resolved by libxml2 in text and attributes alike. No document type loaded or validated, no
// network, no messages on standard error.
constexpr int parseOptions
    = XML_PARSE_IGNORE_ENC | XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool runsOnThisSystem(const std::optional<QString>& operatingSystem)
{
    if (!operatingSystem)
        return true;
    const QString name = operatingSystem->trimmed().toLower();
    return name.isEmpty() || name == QLatin1StringView("macos") || name == QLatin1StringView("osx");
}

bool isCompatible(const SparkleAppcastItem& item, QStringView currentMacOSVersion, bool includePrereleases)
{
    if (item.effectiveVersion().isEmpty())
        return false;
    if (!runsOnThisSystem(item.operatingSystem))
        return false;
    if (item.minimumSystemVersion && VersionComparator::isNewer(*item.minimumSystemVersion, currentMacOSVersion))
        return false;
    if (includePrereleases)
        return true;
    // A release on a named channel reaches only the users who opted into that channel.
    const bool onNamedChannel = item.channel && !item.channel->trimmed().isEmpty();
    return !onNamedChannel && !VersionComparator::isPrerelease(item.effectiveVersion());
}

// Whether `candidate` orders after `best`: by effective version, then by build when both have one.
// A version taken from a build meets the other item's build, not its marketing version: beta build
// 25 is older than release 1.5.2 (build 53).
bool orderedAfter(const SparkleAppcastItem& candidate, const SparkleAppcastItem& best)
{
    const bool bothBuilt = !best.buildVersion.isEmpty() && !candidate.buildVersion.isEmpty();
    if (bothBuilt && (best.shortVersionFromBuild || candidate.shortVersionFromBuild))
        return VersionComparator::compare(best.buildVersion, candidate.buildVersion)
            == ComparisonResult::orderedAscending;
    ComparisonResult order = VersionComparator::compare(best.effectiveVersion(), candidate.effectiveVersion());
    if (order == ComparisonResult::orderedSame && bothBuilt)
        order = VersionComparator::compare(best.buildVersion, candidate.buildVersion);
    return order == ComparisonResult::orderedAscending;
}

} // namespace

QString currentMacOSVersionString()
{
    return TrunePlatform::operatingSystemVersion();
}

FeedParse parseFeed(const QByteArray& data, FeedParseOptions options)
{
    if (data.isEmpty() || data.size() > maxFeedBytes)
        return {};
    FeedParse stopped;
    stopped.stopped = true;
    if (options.stop.stop_requested())
        return stopped;
    const std::optional<QByteArray> text = readableText(data);
    if (!text || text->isEmpty())
        return {};
    // libxml2 sets up its shared tables once per process, before any thread parses.
    static const bool parserReady = (xmlInitParser(), true);
    Q_UNUSED(parserReady);
    const SilencedThreadErrors silenced;
    xmlParserCtxt* context = newParserContext(*text);
    if (!context)
        return {};
    ParseState state(std::move(options.stop), options.deadline);
    state.delegate.setNotesLanguage(options.notesLanguage);
    useFeedHandler(*context->sax);
    context->_private = &state;
    xmlCtxtUseOptions(context, parseOptions);
    xmlParseDocument(context);
    xmlFreeDoc(context->myDoc);
    xmlFreeParserCtxt(context);
    if (state.stopped)
        return stopped;
    FeedParse parse;
    parse.items = state.delegate.takeItems();
    return parse;
}

std::vector<SparkleAppcastItem> parseItems(const QByteArray& data)
{
    return parseFeed(data).items;
}

std::optional<SparkleAppcastItem> selectHighestCompatible(
    const std::vector<SparkleAppcastItem>& items, QStringView currentMacOSVersion, bool includePrereleases)
{
    const SparkleAppcastItem* best = nullptr;
    for (const SparkleAppcastItem& item : items) {
        if (!isCompatible(item, currentMacOSVersion, includePrereleases))
            continue;
        if (!best || orderedAfter(item, *best))
            best = &item;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<SparkleAppcastItem> latestCompatibleItem(
    const QByteArray& data, QStringView currentMacOSVersion, bool includePrereleases, FeedParseOptions options)
{
    return selectHighestCompatible(parseFeed(data, std::move(options)).items, currentMacOSVersion, includePrereleases);
}

bool isItemNewer(const SparkleAppcastItem& item, QStringView installedShortVersion, QStringView installedBuildVersion)
{
    // An item known only by its build meets the installed build, when the app has one.
    if (item.shortVersionFromBuild && !installedBuildVersion.trimmed().isEmpty())
        return VersionComparator::isNewer(item.buildVersion, installedBuildVersion);
    const QStringView itemShort = QStringView(item.shortVersionString).trimmed();
    const QStringView installedShort = installedShortVersion.trimmed();
    if (!itemShort.isEmpty() && !installedShort.isEmpty()) {
        switch (VersionComparator::compare(itemShort, installedShort)) {
        case ComparisonResult::orderedDescending:
            return true;
        case ComparisonResult::orderedAscending:
            return false;
        case ComparisonResult::orderedSame:
            break;
        }
        const QStringView itemBuild = QStringView(item.buildVersion).trimmed();
        const QStringView installedBuild = installedBuildVersion.trimmed();
        return !itemBuild.isEmpty() && !installedBuild.isEmpty()
            && VersionComparator::isNewer(itemBuild, installedBuild);
    }
    return VersionComparator::isNewer(
        item.effectiveVersion(), installedShort.isEmpty() ? installedBuildVersion : installedShort);
}

} // namespace SparkleAppcastParser
