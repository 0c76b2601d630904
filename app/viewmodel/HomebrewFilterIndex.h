#pragma once

#include "core/records/HomebrewItem.h"

#include <QString>

#include <memory>
#include <vector>

// The lower-cased texts the Homebrew filter searches (name, full name and description), one entry
// per package of a list and in its order, kept beside the list so that a key typed into the
// filter lower-cases no text. follow() brings the index in step with the list before each use:
// it lower-cases again only the texts that are no longer the ones an entry was made from, so a
// package renamed, added or removed between two keys is matched by its new texts.
class HomebrewFilterIndex final {
public:
    HomebrewFilterIndex();
    ~HomebrewFilterIndex();
    HomebrewFilterIndex(const HomebrewFilterIndex&) = delete;
    HomebrewFilterIndex& operator=(const HomebrewFilterIndex&) = delete;

    void follow(const std::vector<HomebrewItem>& items);

    // Lower-cases, on the calling thread (a worker), the texts of the packages of `items` that an
    // index following `followed` does not hold at their place, for the next follow() over a list
    // that holds these very texts: it takes them instead of lower-casing them itself. When most
    // are new, it lower-cases and joins them all, and follow() takes the work whole. It waits for
    // that follow(), whatever index it is made on; a later call replaces it. While no index exists
    // (the Homebrew list has not been shown yet) it does nothing: the first index made folds its
    // own texts, and nothing waits in memory until then.
    static void foldAhead(const std::vector<HomebrewItem>& items, const std::vector<HomebrewItem>& followed);

    // By position, whether one of the texts of the package there contains `query`, which is
    // already lower-cased and not empty. The index must follow the list first.
    std::vector<bool> matching(const QString& query) const;

private:
    // A text as the package holds it and lower-cased. The kept text shares the package's data,
    // so a text that changed never shares it: a change is seen without comparing characters.
    struct FoldedText {
        QString source;
        QString folded;

        // `ahead`, when it was made from this very text, saves the lower-casing. Returns whether
        // the text changed.
        bool follow(const QString& text, const FoldedText* ahead = nullptr);
    };

    struct Entry {
        FoldedText name;
        FoldedText fullName;
        FoldedText description;

        bool follow(const HomebrewItem& item, const Entry* ahead);
        bool madeFrom(const HomebrewItem& item) const;
    };
    static constexpr size_t textsPerEntry = 3;

    // The entries of a list, one per package and in its order, and every entry's folded texts one
    // after another with where each ends there: a key looks for its query in one pass over the
    // whole list instead of text by text. A match must lie within one text.
    struct Folded {
        std::vector<Entry> entries;
        QString joinedTexts;
        std::vector<qsizetype> textEnds;

        void joinTexts();
        // Whether the entries are those of `items`, made from the very texts the packages hold.
        bool madeFrom(const std::vector<HomebrewItem>& items) const;
    };

    // Puts `replacement` in the place of the texts folded ahead, which it returns.
    static std::shared_ptr<Folded> exchangeFoldedAhead(std::shared_ptr<Folded> replacement);

    Folded m_folded;
};
