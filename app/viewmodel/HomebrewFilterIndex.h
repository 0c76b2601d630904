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
    void follow(const std::vector<HomebrewItem>& items);

    // Lower-cases, on the calling thread (a worker), the texts of the packages of `items` that an
    // index following `followed` does not hold at their place, for the next follow() over a list
    // that holds these very texts: it takes them instead of lower-casing them itself. They wait
    // for that follow(), whatever index it is made on; a later call replaces them.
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
    };
    static constexpr size_t textsPerEntry = 3;

    // The entries folded ahead, by the position of their package; empty where nothing was.
    using FoldedAhead = std::vector<Entry>;
    // Puts `replacement` in the place of the entries folded ahead, which it returns.
    static std::shared_ptr<const FoldedAhead> exchangeFoldedAhead(std::shared_ptr<const FoldedAhead> replacement);

    void joinTexts();

    std::vector<Entry> m_entries;
    // Every entry's folded texts one after another, and where each ends there: a key looks for
    // its query in one pass over the whole list instead of text by text. A match must lie within
    // one text.
    QString m_joinedTexts;
    std::vector<qsizetype> m_textEnds;
};
