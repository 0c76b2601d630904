#include "app/viewmodel/UnchangedPackages.h"
#include "tests/support/RecordBuilders.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Texts made at run time, as brew's decoded output is: a literal's text is shared by every copy.
QString fresh(const QString& text)
{
    return QString(text.constData(), text.size());
}

HomebrewItem package(const QString& name, const QString& description, bool cask = false)
{
    return HomebrewItemBuilder(fresh(name)).description(fresh(description)).cask(cask).build();
}

} // namespace

// A package brew prints again unchanged must hold the texts the list already holds; one that
// changed, is new, or is another kind under the same name keeps its own. Nothing else changes.
TEST(UnchangedPackagesTest, UnchangedPackagesTakeThePreviousTextsAndNothingElseChanges)
{
    const std::vector<HomebrewItem> previous = {
        package(u"wget"_s, u"Internet file retriever"_s),
        package(u"jq"_s, u"JSON processor"_s),
        package(u"firefox"_s, u"Web browser"_s, true),
        package(u"gone"_s, u"Removed since"_s),
    };
    std::vector<HomebrewItem> fetched = {
        package(u"firefox"_s, u"Web browser"_s),           // a formula now, not the cask
        package(u"jq"_s, u"JSON processor"_s),             // unchanged, at another place
        package(u"wget"_s, u"Internet file retriever!"_s), // changed
        package(u"tree"_s, u"Directory listing"_s),        // new
    };
    const std::vector<HomebrewItem> expected = fetched;

    shareUnchangedPackages(fetched, previous);

    EXPECT_EQ(fetched, expected);
    struct Case {
        const char* label;
        size_t position;
        const HomebrewItem* before;
    };
    const Case cases[] = {
        {"another kind", 0, &previous[2]},
        {"unchanged", 1, &previous[1]},
        {"changed", 2, &previous[0]},
        {"new", 3, nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const HomebrewItem& item = fetched[row.position];
        const bool shares = row.before && item.name.isSharedWith(row.before->name)
            && item.description.isSharedWith(row.before->description) && item.id().isSharedWith(row.before->id());
        EXPECT_EQ(shares, std::string_view(row.label) == "unchanged");
    }
}
