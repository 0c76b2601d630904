#include "app/viewmodel/HomebrewFilterIndex.h"

#include <algorithm>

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

} // namespace

void HomebrewFilterIndex::FoldedText::follow(const QString& text)
{
    if (source.isSharedWith(text))
        return;
    source = text;
    folded = lowerCased(text);
}

void HomebrewFilterIndex::follow(const std::vector<HomebrewItem>& items)
{
    m_entries.resize(items.size());
    for (size_t position = 0; position < items.size(); ++position) {
        const HomebrewItem& item = items[position];
        Entry& entry = m_entries[position];
        entry.name.follow(item.name);
        entry.fullName.follow(item.fullName);
        entry.description.follow(item.description);
    }
}

bool HomebrewFilterIndex::matches(size_t position, const QString& query) const
{
    const Entry& entry = m_entries.at(position);
    return entry.name.folded.contains(query) || entry.fullName.folded.contains(query)
        || entry.description.folded.contains(query);
}
