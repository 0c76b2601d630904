#include "app/viewmodel/HomebrewFilterIndex.h"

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

void HomebrewFilterIndex::FoldedText::follow(const QString& text, const FoldedText* ahead)
{
    if (source.isSharedWith(text))
        return;
    if (ahead && ahead->source.isSharedWith(text)) {
        *this = *ahead;
        return;
    }
    source = text;
    folded = lowerCased(text);
}

void HomebrewFilterIndex::Entry::follow(const HomebrewItem& item, const Entry* ahead)
{
    name.follow(item.name, ahead ? &ahead->name : nullptr);
    fullName.follow(item.fullName, ahead ? &ahead->fullName : nullptr);
    description.follow(item.description, ahead ? &ahead->description : nullptr);
}

void HomebrewFilterIndex::follow(const std::vector<HomebrewItem>& items)
{
    const std::shared_ptr<const FoldedAhead> ahead = exchangeFoldedAhead(nullptr);
    m_entries.resize(items.size());
    for (size_t position = 0; position < items.size(); ++position) {
        const bool foldedAhead = ahead && position < ahead->size();
        m_entries[position].follow(items[position], foldedAhead ? &(*ahead)[position] : nullptr);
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

bool HomebrewFilterIndex::matches(size_t position, const QString& query) const
{
    const Entry& entry = m_entries.at(position);
    return entry.name.folded.contains(query) || entry.fullName.folded.contains(query)
        || entry.description.folded.contains(query);
}
