#include "app/viewmodel/HomebrewFilterIndex.h"

#include <QStringMatcher>

#include <algorithm>
#include <mutex>

namespace {

bool isAsciiUpper(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z';
}

// QString::toLower(), with a quick way for the ASCII texts brew prints nearly always: a whole
// list's texts are folded at once when it arrives, on the interface thread.
QString lowerCased(const QString& text)
{
    const QStringView units(text);
    if (std::ranges::any_of(units, [](QChar unit) { return unit.unicode() >= 0x80; }))
        return text.toLower();
    if (std::ranges::none_of(units, [](QChar unit) { return isAsciiUpper(unit.unicode()); }))
        return text;
    QString lowered(text.size(), Qt::Uninitialized);
    std::ranges::transform(units, lowered.begin(),
        [](QChar unit) { return isAsciiUpper(unit.unicode()) ? QChar(unit.unicode() + (u'a' - u'A')) : unit; });
    return lowered;
}

bool sharesTexts(const HomebrewItem& item, const HomebrewItem& other)
{
    return item.name.isSharedWith(other.name) && item.fullName.isSharedWith(other.fullName)
        && item.description.isSharedWith(other.description);
}

} // namespace

bool HomebrewFilterIndex::FoldedText::follow(const QString& text, const FoldedText* ahead)
{
    if (source.isSharedWith(text))
        return false;
    if (ahead && ahead->source.isSharedWith(text)) {
        *this = *ahead;
        return true;
    }
    source = text;
    folded = lowerCased(text);
    return true;
}

bool HomebrewFilterIndex::Entry::follow(const HomebrewItem& item, const Entry* ahead)
{
    const bool nameChanged = name.follow(item.name, ahead ? &ahead->name : nullptr);
    const bool fullNameChanged = fullName.follow(item.fullName, ahead ? &ahead->fullName : nullptr);
    const bool descriptionChanged = description.follow(item.description, ahead ? &ahead->description : nullptr);
    return nameChanged || fullNameChanged || descriptionChanged;
}

void HomebrewFilterIndex::follow(const std::vector<HomebrewItem>& items)
{
    const std::shared_ptr<const FoldedAhead> ahead = exchangeFoldedAhead(nullptr);
    bool changed = items.size() != m_entries.size() || m_textEnds.size() != items.size() * textsPerEntry;
    m_entries.resize(items.size());
    for (size_t position = 0; position < items.size(); ++position) {
        const bool foldedAhead = ahead && position < ahead->size();
        changed |= m_entries[position].follow(items[position], foldedAhead ? &(*ahead)[position] : nullptr);
    }
    if (changed)
        joinTexts();
}

void HomebrewFilterIndex::joinTexts()
{
    qsizetype length = 0;
    for (const Entry& entry : m_entries)
        length += entry.name.folded.size() + entry.fullName.folded.size() + entry.description.folded.size();
    m_joinedTexts.clear();
    m_joinedTexts.reserve(length);
    m_textEnds.clear();
    m_textEnds.reserve(m_entries.size() * textsPerEntry);
    for (const Entry& entry : m_entries) {
        for (const FoldedText* text : {&entry.name, &entry.fullName, &entry.description}) {
            m_joinedTexts.append(text->folded);
            m_textEnds.push_back(m_joinedTexts.size());
        }
    }
}

void HomebrewFilterIndex::foldAhead(const std::vector<HomebrewItem>& items, const std::vector<HomebrewItem>& followed)
{
    std::shared_ptr<FoldedAhead> ahead;
    for (size_t position = 0; position < items.size(); ++position) {
        if (position < followed.size() && sharesTexts(items[position], followed[position]))
            continue;
        if (!ahead)
            ahead = std::make_shared<FoldedAhead>(items.size());
        (*ahead)[position].follow(items[position], nullptr);
    }
    exchangeFoldedAhead(std::move(ahead));
}

std::shared_ptr<const HomebrewFilterIndex::FoldedAhead> HomebrewFilterIndex::exchangeFoldedAhead(
    std::shared_ptr<const FoldedAhead> replacement)
{
    static std::mutex lock;
    static std::shared_ptr<const FoldedAhead> slot;
    const std::scoped_lock locked(lock);
    return std::exchange(slot, std::move(replacement));
}

std::vector<bool> HomebrewFilterIndex::matching(const QString& query) const
{
    std::vector<bool> matched(m_entries.size(), false);
    const QStringMatcher matcher(query);
    size_t text = 0;
    qsizetype from = 0;
    for (qsizetype found = matcher.indexIn(m_joinedTexts, from); found >= 0;
         found = matcher.indexIn(m_joinedTexts, from)) {
        while (m_textEnds[text] <= found)
            ++text;
        if (found + query.size() > m_textEnds[text]) {
            from = found + 1; // runs on into the next text
            continue;
        }
        const size_t position = text / textsPerEntry;
        matched[position] = true;
        // The rest of this package's texts need no look.
        text = (position + 1) * textsPerEntry;
        if (text >= m_textEnds.size())
            break;
        from = m_textEnds[text - 1];
    }
    return matched;
}
