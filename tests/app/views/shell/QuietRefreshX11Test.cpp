#include "tests/app/ToastLog.h"
#include "tests/app/views/shell/ScreenReaderNews.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using studioaccessibility::NewsChecker;

// A screen reader is told only what changed: a refresh that finds what the screen shows already,
// or that puts back a control's name, visibility or state as it was, sends no event about it.

class QuietRefreshTest : public StudioWithSamplesTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the studio is built";
    }
};

// On every screen, a refresh that finds the same apps and packages, a brew command run to its end
// and a refused move tell a screen reader nothing it knew already.
TEST_F(QuietRefreshTest, NoEventRepeatsWhatTheScreenReaderKnows)
{
    openStudioWithSamples();
    ASSERT_TRUE(inspect(u"Lumen"_s));
    ToastLog toasts(*model);
    struct Case {
        const char* what;
        UpdateStudioTab tab;
        std::function<void()> act;
    };
    const auto refresh = [&] { ASSERT_TRUE(refreshed()); };
    const auto runBrewUpdate = [&] {
        model->runBrewUpdateMetadata();
        ASSERT_TRUE(waitUntil([&] { return !model->state().isBrewCommandRunning; }));
        ASSERT_TRUE(refreshed());
    };
    const auto refusedMove = [&] {
        inspectWithTheTrashRefusing(u"Lumen"_s);
        moveInspectedLeftovers();
    };
    std::vector<Case> cases;
    for (const UpdateStudioTab tab : allCases<UpdateStudioTab>())
        cases.push_back({"a refresh with the same data", tab, refresh});
    cases.push_back({"a brew command", UpdateStudioTab::homebrew, runBrewUpdate});
    cases.push_back({"a refused move", UpdateStudioTab::uninstaller, refusedMove});
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        for (const Case& test : cases) {
            SCOPED_TRACE(test.what + (" on " + rawValue(test.tab).toStdString()) + " ("
                + language.rawValue().toStdString() + ")");
            model->setSelectedTab(test.tab);
            settle();
            NewsChecker checker(*view);
            test.act();
            settle();
            EXPECT_EQ(checker.takeStale(), QStringList());
        }
    }
}
