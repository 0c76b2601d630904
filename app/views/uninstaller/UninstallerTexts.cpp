/*
 * Turns the uninstaller's sort orders and leftover categories into display names in English or
 * Turkish. Each public function looks its value up in a table through nameOf. nameOf falls back to
 * English when no Turkish text is given and returns an empty string for a value missing from the
 * table. categoryHeading upper-cases a category title, using English case rules inside parentheses
 * and the language's own rules elsewhere.
 */
#include "app/views/uninstaller/UninstallerTexts.h"

#include "kit/localization/TruneText.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A name in English and in Turkish; a name without a Turkish text reads the same in every
// language.
struct Name {
    QString english;
    QString turkish;
};

// One name for each case of an enum, so a new case fails to compile until it has one.
template <typename Case, std::size_t count>
requires(count == TruneRawValues<Case>::cases.size()) using NameTable = std::array<std::pair<Case, Name>, count>;

template <typename Case, std::size_t count>
QString nameOf(const NameTable<Case, count>& table, Case value, TruneLanguage language)
{
    // The size check only counts entries, so each case must appear exactly once. find takes the
    // first match, and a value not found yields an empty string.
    const auto entry = std::ranges::find(table, value, &std::pair<Case, Name>::first);
    if (entry == table.end())
        return {};
    const Name& name = entry->second;
    // An empty Turkish text short-cuts to the English one; otherwise truneText chooses between the
    // two by language.
    return name.turkish.isEmpty() ? name.english : truneText(name.english, name.turkish, language);
}

// Entry order here does not affect lookups. The sort menu's order comes from allCases, not from
// this table.
const NameTable<UninstallerAppSortOrder, 6> sortTitles{{
    {UninstallerAppSortOrder::sizeDescending, {u"Size (Largest First)"_s, u"Boyut (Büyükten Küçüğe)"_s}},
    {UninstallerAppSortOrder::sizeAscending, {u"Size (Smallest First)"_s, u"Boyut (Küçükten Büyüğe)"_s}},
    {UninstallerAppSortOrder::nameAscending, {u"Name (A → Z)"_s, u"Ad (A → Z)"_s}},
    {UninstallerAppSortOrder::nameDescending, {u"Name (Z → A)"_s, u"Ad (Z → A)"_s}},
    {UninstallerAppSortOrder::newestFirst, {u"Recently Updated (Newest)"_s, u"Son Güncellenen (En Yeni)"_s}},
    {UninstallerAppSortOrder::oldestFirst, {u"Least Recently Updated (Oldest)"_s, u"En Eski Güncellenen"_s}},
}};

const NameTable<UninstallerAppSortOrder, 6> sortShortTitles{{
    {UninstallerAppSortOrder::sizeDescending, {u"Size ↓"_s, u"Boyut ↓"_s}},
    {UninstallerAppSortOrder::sizeAscending, {u"Size ↑"_s, u"Boyut ↑"_s}},
    {UninstallerAppSortOrder::nameAscending, {u"Name A–Z"_s, u"Ad A–Z"_s}},
    {UninstallerAppSortOrder::nameDescending, {u"Name Z–A"_s, u"Ad Z–A"_s}},
    {UninstallerAppSortOrder::newestFirst, {u"Newest"_s, u"En Yeni"_s}},
    {UninstallerAppSortOrder::oldestFirst, {u"Oldest"_s, u"En Eski"_s}},
}};

const NameTable<LeftoverSortOrder, 3> leftoverSortTitles{{
    {LeftoverSortOrder::category, {u"By Category"_s, u"Kategori"_s}},
    {LeftoverSortOrder::sizeDescending, {u"Largest First"_s, u"Boyut ↓"_s}},
    {LeftoverSortOrder::nameAscending, {u"Name A–Z"_s, u"Ad A–Z"_s}},
}};

const NameTable<LeftoverCategory, 8> categoryTitles{{
    {LeftoverCategory::appSupport, {u"Application Support"_s, u"Uygulama Desteği (Application Support)"_s}},
    {LeftoverCategory::caches, {u"Caches & Web Storage"_s, u"Önbellekler (Caches / HTTP / WebKit)"_s}},
    {LeftoverCategory::preferences, {u"Preferences (.plist)"_s, u"Tercihler (Preferences)"_s}},
    {LeftoverCategory::containers, {u"Sandbox & Group Containers"_s, u"Konteynerler (Containers)"_s}},
    {LeftoverCategory::logs, {u"Logs"_s, u"Günlükler (Logs)"_s}},
    {LeftoverCategory::launchAgents, {u"Launch Agents"_s, u"Başlatma Ajanları (LaunchAgents)"_s}},
    {LeftoverCategory::savedState, {u"Saved Application State"_s, u"Kaydedilmiş Durum (Saved State)"_s}},
    {LeftoverCategory::other, {u"Other"_s, u"Diğer"_s}},
}};

// The entries with no Turkish text show their English short title in Turkish as well.
const NameTable<LeftoverCategory, 8> categoryShortTitles{{
    {LeftoverCategory::appSupport, {u"App Support"_s, {}}},
    {LeftoverCategory::caches, {u"Caches"_s, u"Önbellek"_s}},
    {LeftoverCategory::preferences, {u"Prefs"_s, u"Tercihler"_s}},
    {LeftoverCategory::containers, {u"Containers"_s, u"Konteyner"_s}},
    {LeftoverCategory::logs, {u"Logs"_s, u"Günlük"_s}},
    {LeftoverCategory::launchAgents, {u"LaunchAgent"_s, {}}},
    {LeftoverCategory::savedState, {u"Saved State"_s, {}}},
    {LeftoverCategory::other, {u"Other"_s, u"Diğer"_s}},
}};

} // namespace

namespace UninstallerTexts {

QString sortTitle(UninstallerAppSortOrder order, TruneLanguage language)
{
    return nameOf(sortTitles, order, language);
}

QString sortShortTitle(UninstallerAppSortOrder order, TruneLanguage language)
{
    return nameOf(sortShortTitles, order, language);
}

QString leftoverSortTitle(LeftoverSortOrder order, TruneLanguage language)
{
    return nameOf(leftoverSortTitles, order, language);
}

QString categoryTitle(LeftoverCategory category, TruneLanguage language)
{
    return nameOf(categoryTitles, category, language);
}

QString categoryShortTitle(LeftoverCategory category, TruneLanguage language)
{
    return nameOf(categoryShortTitles, category, language);
}

// The words in parentheses are the folders' own English names, so they keep English capitals
// (no dotted İ from a Turkish "i"); the rest follows the language.
QString categoryHeading(LeftoverCategory category, TruneLanguage language)
{
    // For example, the Turkish title "Uygulama Desteği (Application Support)" becomes "UYGULAMA
    // DESTEĞİ (APPLICATION SUPPORT)". Under Turkish rules alone, the i in Application would turn
    // into İ.
    const QString title = categoryTitle(category, language);
    const QLocale english(QLocale::English);
    const QLocale own = language.locale();
    QString heading;
    qsizetype runStart = 0;
    bool inFolderNames = false;
    // closeRun appends the characters from runStart up to end, upper-cased under the locale of the
    // run it closes, and moves runStart to end.
    const auto closeRun = [&](qsizetype end) {
        const QString run = title.mid(runStart, end - runStart);
        heading += inFolderNames ? english.toUpper(run) : own.toUpper(run);
        runStart = end;
    };
    for (qsizetype index = 0; index < title.size(); ++index) {
        // A '(' closes the run before it, so the parenthesis itself starts the English run. A '('
        // already inside parentheses is treated as plain text, and a ')' outside them is too.
        if (title[index] == u'(' && !inFolderNames) {
            closeRun(index);
            inFolderNames = true;
        } else if (title[index] == u')' && inFolderNames) {
            // Passing index + 1 keeps the ')' in the English run it ends.
            closeRun(index + 1);
            inFolderNames = false;
        }
    }
    // Closes the last run. For a title with no parentheses this one call upper-cases it all in the
    // language's locale, so "Diğer" becomes "DİĞER".
    closeRun(title.size());
    return heading;
}

} // namespace UninstallerTexts
