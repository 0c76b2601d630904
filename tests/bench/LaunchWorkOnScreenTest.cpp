/*
 * Checks LaunchWorkOnScreen::missingFrom, which compares the accessible names of a window with the
 * expected app names and outdated cask and formula counts. It returns an empty string when every
 * app is listed with its size and the counts banner matches, and otherwise a text naming each
 * shortfall.
 */
#include "bench/LaunchWorkOnScreen.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The rows and the Homebrew banner of a studio whose start-up work is done, as a screen reader
// reads them, among the other names of its window.
const QStringList completeScreen{u"TruneUpdate — by Quorvane"_s, u"2 Installed Apps"_s,
    u"Feedy, 1.0 → 2.0, Sparkle, Apple Silicon, com.example.feedy, 12.5 MB"_s,
    u"Sample App 001, 1.0, Manual, Intel, com.example.sample001, 812 B"_s, u"3 Homebrew packages ready to upgrade"_s,
    u"1 cask · 2 formulae · +4 dependencies"_s};

// Six formulae are expected while the screen shows "2 formulae · +4 dependencies", so the formula
// count includes the dependencies: 2 + 4 = 6.
const LaunchWorkOnScreen expected{
    .appNames = {u"Feedy"_s, u"Sample App 001"_s}, .outdatedCasks = 1, .outdatedFormulae = 6};

// The list is taken by value, so each case gets its own copy of the complete screen with one name
// swapped.
QStringList replaced(QStringList names, qsizetype index, const QString& name)
{
    names[index] = name;
    return names;
}

TEST(LaunchWorkOnScreen, TellsWhatTheWindowLacksOfTheStartUpWork)
{
    struct Case {
        const char* name;
        QStringList shown;
        QString missing;
    };
    // Index 2 is Feedy's row, 3 is Sample App 001's row and 5 is the counts line. The Turkish line
    // still passes because its numbers match, while "11 cask" fails because the number must match
    // exactly.
    const Case cases[] = {
        {"everything shown", completeScreen, u""_s},
        {"in Turkish", replaced(completeScreen, 5, u"1 cask · 2 formula · +4 alt bağımlılık"_s), u""_s},
        {"a bare window of the same title", {u"TruneUpdate — by Quorvane"_s, u"A bare Qt Widgets window"_s},
            u"2 of 2 apps not listed (\"Feedy\", \"Sample App 001\"); no \"1 cask · 6 formulae\" of brew's outdated "
            u"packages"_s},
        {"an app not listed yet", replaced(completeScreen, 3, u"Scanning…"_s),
            u"1 of 2 apps not listed (\"Sample App 001\")"_s},
        {"a size not measured yet", replaced(completeScreen, 2, u"Feedy, 1.0 → 2.0, Sparkle, com.example.feedy"_s),
            u"1 apps listed without their size (\"Feedy\")"_s},
        {"the name shown only elsewhere", replaced(completeScreen, 3, u"Sample App 001"_s),
            u"1 apps listed without their size (\"Sample App 001\")"_s},
        {"brew not read yet", replaced(completeScreen, 5, u"Feedy"_s),
            u"no \"1 cask · 6 formulae\" of brew's outdated packages"_s},
        {"brew's dependencies not counted", replaced(completeScreen, 5, u"1 cask · 2 formulae"_s),
            u"no \"1 cask · 6 formulae\" of brew's outdated packages"_s},
        {"other casks counted", replaced(completeScreen, 5, u"11 cask · 2 formulae · +4 dependencies"_s),
            u"no \"1 cask · 6 formulae\" of brew's outdated packages"_s},
    };
    for (const Case& check : cases)
        EXPECT_EQ(expected.missingFrom(check.shown), check.missing) << check.name;
}

TEST(LaunchWorkOnScreen, NamesAFewOfManyMissingApps)
{
    LaunchWorkOnScreen many = expected;
    // This adds Sample App 002 to 009, giving 10 names of which 8 are missing. Only the first
    // three are named, followed by an ellipsis.
    for (int index = 2; index <= 9; ++index)
        many.appNames.append(u"Sample App 00%1"_s.arg(index));
    EXPECT_TRUE(
        many.missingFrom(completeScreen)
            .startsWith(u"8 of 10 apps not listed (\"Sample App 002\", \"Sample App 003\", \"Sample App 004\" …)"_s))
        << many.missingFrom(completeScreen).toStdString();
}

} // namespace
