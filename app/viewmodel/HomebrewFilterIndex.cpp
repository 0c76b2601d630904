/*
 * Keeps lower-cased copies of each package's name, full name and description in step with a list,
 * and searches them all in one pass over one joined string. follow() folds again only the texts
 * whose data the item no longer shares. It can take work that foldAhead() did on a worker, handed
 * over through one process-wide slot. joinTexts() rebuilds the joined string and its text ends
 * whenever an entry changed, and matching() relies on both.
 */
#include "app/viewmodel/HomebrewFilterIndex.h"

#include <QStringMatcher>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

bool isAsciiUpper(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z';
}

// QString::toLower(), with a quick way for the ASCII texts brew prints nearly always: a whole
// list's texts are folded at once when it arrives.
QString lowerCased(const QString& text)
{
    const QStringView units(text);
    // A unit of 0x80 or above may need Unicode case rules, so such a text takes the full
    // toLower().
    if (std::ranges::any_of(units, [](QChar unit) { return unit.unicode() >= 0x80; }))
        return text.toLower();
    // With no upper-case letter the text is returned as it is, so the folded copy shares the
    // source's data instead of allocating.
    if (std::ranges::none_of(units, [](QChar unit) { return isAsciiUpper(unit.unicode()); }))
        return text;
    QString lowered(text.size(), Qt::Uninitialized);
    std::ranges::transform(units, lowered.begin(),
        [](QChar unit) { return isAsciiUpper(unit.unicode()) ? QChar(unit.unicode() + (u'a' - u'A')) : unit; });
    return lowered;
}

std::atomic<int>& liveIndexes()
{
    // Counts the indexes alive in the process, so that foldAhead() does nothing while there are
    // none.
    static std::atomic<int> count{0};
    return count;
}

bool sharesTexts(const HomebrewItem& item, const HomebrewItem& other)
{
    return item.name.isSharedWith(other.name) && item.fullName.isSharedWith(other.fullName)
        && item.description.isSharedWith(other.description);
}

} // namespace

HomebrewFilterIndex::HomebrewFilterIndex()
{
    ++liveIndexes();
}

HomebrewFilterIndex::~HomebrewFilterIndex()
{
    --liveIndexes();
}

bool HomebrewFilterIndex::FoldedText::follow(const QString& text, const FoldedText* ahead)
{
    // The same data as last time means nothing to fold, and no change is reported.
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

bool HomebrewFilterIndex::Entry::madeFrom(const HomebrewItem& item) const
{
    return name.source.isSharedWith(item.name) && fullName.source.isSharedWith(item.fullName)
        && description.source.isSharedWith(item.description);
}

bool HomebrewFilterIndex::Folded::madeFrom(const std::vector<HomebrewItem>& items) const
{
    return std::ranges::equal(
        entries, items, [](const Entry& entry, const HomebrewItem& item) { return entry.madeFrom(item); });
}

void HomebrewFilterIndex::Folded::joinTexts()
{
    // Summing the lengths first lets joinedTexts be reserved once, so the appends below never grow
    // it.
    qsizetype length = 0;
    for (const Entry& entry : entries)
        length += entry.name.folded.size() + entry.fullName.folded.size() + entry.description.folded.size();
    joinedTexts.clear();
    joinedTexts.reserve(length);
    textEnds.clear();
    textEnds.reserve(entries.size() * textsPerEntry);
    for (const Entry& entry : entries) {
        for (const FoldedText* text : {&entry.name, &entry.fullName, &entry.description}) {
            joinedTexts.append(text->folded);
            // Each end is the joined length after that text, so text k spans from the previous end
            // (or 0) to ends[k]. For example, texts "git", "git" and "vcs" give ends 3, 6 and 9.
            textEnds.push_back(joinedTexts.size());
        }
    }
}

// A list folded and joined ahead from these very texts is taken whole, the interface thread then
// only checks it; otherwise what was folded ahead still saves folding the texts it was made from.
void HomebrewFilterIndex::follow(const std::vector<HomebrewItem>& items)
{
    const std::shared_ptr<Folded> ahead = exchangeFoldedAhead(nullptr);
    // Only a list that foldAhead() joined whole has textEnds of this size. An ahead folded in part
    // has none, and falls through to be used entry by entry.
    if (ahead && ahead->textEnds.size() == items.size() * textsPerEntry && ahead->madeFrom(items)) {
        m_folded = std::move(*ahead);
        return;
    }
    std::vector<Entry>& entries = m_folded.entries;
    // A different count, or a joined string that does not cover this list, forces a rejoin even if
    // no text changed.
    bool changed = items.size() != entries.size() || m_folded.textEnds.size() != items.size() * textsPerEntry;
    entries.resize(items.size());
    for (size_t position = 0; position < items.size(); ++position) {
        const bool foldedAhead = ahead && position < ahead->entries.size();
        changed |= entries[position].follow(items[position], foldedAhead ? &ahead->entries[position] : nullptr);
    }
    if (changed)
        m_folded.joinTexts();
}

void HomebrewFilterIndex::foldAhead(const std::vector<HomebrewItem>& items, const std::vector<HomebrewItem>& followed)
{
    if (liveIndexes() == 0) {
        exchangeFoldedAhead(nullptr);
        return;
    }
    const auto isNew = [&](size_t position) {
        // A position past the followed list, or one whose texts are not the very same data, counts
        // as new.
        return position >= followed.size() || !sharesTexts(items[position], followed[position]);
    };
    size_t newCount = 0;
    for (size_t position = 0; position < items.size(); ++position)
        newCount += isNew(position) ? 1 : 0;
    if (newCount == 0) {
        exchangeFoldedAhead(nullptr);
        return;
    }
    // A list mostly new is folded and joined whole; for a few new packages, a second joined text
    // of the whole list is not worth holding until the interface thread takes it.
    const bool whole = newCount * 2 > items.size();
    auto ahead = std::make_shared<Folded>();
    ahead->entries.resize(items.size());
    for (size_t position = 0; position < items.size(); ++position) {
        if (whole || isNew(position))
            ahead->entries[position].follow(items[position], nullptr);
    }
    if (whole)
        ahead->joinTexts();
    exchangeFoldedAhead(std::move(ahead));
}

std::shared_ptr<HomebrewFilterIndex::Folded> HomebrewFilterIndex::exchangeFoldedAhead(
    std::shared_ptr<Folded> replacement)
{
    // One slot shared by every index in the process, guarded so that a worker and the interface
    // thread can swap it.
    static std::mutex lock;
    static std::shared_ptr<Folded> slot;
    const std::scoped_lock locked(lock);
    return std::exchange(slot, std::move(replacement));
}

std::vector<bool> HomebrewFilterIndex::matching(const QString& query) const
{
    const QString& joined = m_folded.joinedTexts;
    const std::vector<qsizetype>& ends = m_folded.textEnds;
    std::vector<bool> matched(m_folded.entries.size(), false);
    const QStringMatcher matcher(query);
    size_t text = 0;
    qsizetype from = 0;
    for (qsizetype found = matcher.indexIn(joined, from); found >= 0; found = matcher.indexIn(joined, from)) {
        // Steps on to the text holding the match: the first whose end lies past it.
        while (ends[text] <= found)
            ++text;
        // A match that runs past its text's end spans two joined texts; for example, "ab" then
        // "cd" would match "bc". The search therefore resumes one unit further on.
        if (found + query.size() > ends[text]) {
            from = found + 1; // runs on into the next text
            continue;
        }
        // Three texts per package: text 7, for instance, is the full name of package 2.
        const size_t position = text / textsPerEntry;
        matched[position] = true;
        // The rest of this package's texts need no look.
        text = (position + 1) * textsPerEntry;
        if (text >= ends.size())
            break;
        // Resumes at the end of this package's description, which is where the next package's name
        // begins.
        from = ends[text - 1];
    }
    return matched;
}
