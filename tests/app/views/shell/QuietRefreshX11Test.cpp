#include "tests/app/ToastLog.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

// A screen reader is told only what changed: a refresh that finds what the screen shows already,
// or that puts back a control's name, visibility or state as it was, sends no event about it.
// Every event whose news the reader had already is a fault, and a burst of them can push an
// outcome's announcement out of its queue.

namespace {

// What a screen reader last learnt of one object.
struct Known {
    QString name;
    QString description;
    bool shown = false;
    bool enabled = false;
};

// Follows what a screen reader learns from the events of one window and keeps those that told it
// nothing new.
class NewsChecker {
public:
    explicit NewsChecker(QWidget& window)
    {
        for (QWidget* widget : window.findChildren<QWidget*>())
            m_known.emplace(widget, knownOf(*widget));
        checker = this;
        QAccessible::installUpdateHandler(&NewsChecker::hear);
    }

    ~NewsChecker()
    {
        QAccessible::installUpdateHandler(nullptr);
        checker = nullptr;
    }

    NewsChecker(const NewsChecker&) = delete;
    NewsChecker& operator=(const NewsChecker&) = delete;

    // "<event> <class>/<object name> \"<name>\"" for each event without news since the last call.
    QStringList takeStale() { return std::exchange(m_stale, {}); }

private:
    static Known knownOf(QWidget& widget)
    {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&widget);
        return {read ? read->text(QAccessible::Name) : QString(),
            read ? read->text(QAccessible::Description) : QString(), widget.isVisible(), widget.isEnabled()};
    }

    static void hear(QAccessibleEvent* event)
    {
        if (checker)
            checker->judge(*event);
    }

    void judge(QAccessibleEvent& event)
    {
        auto* widget = qobject_cast<QWidget*>(event.object());
        if (!widget)
            return;
        const Known now = knownOf(*widget);
        const auto earlier = m_known.find(widget);
        if (earlier != m_known.end() && !bringsNews(event, earlier->second, now))
            m_stale.append(describe(event, *widget, now));
        m_known[widget] = now;
    }

    static bool bringsNews(QAccessibleEvent& event, const Known& before, const Known& now)
    {
        switch (event.type()) {
        case QAccessible::NameChanged:
            return now.name != before.name;
        case QAccessible::DescriptionChanged:
            return now.description != before.description;
        case QAccessible::ObjectShow:
            return !before.shown;
        case QAccessible::ObjectHide:
            return before.shown;
        case QAccessible::StateChanged:
            return !static_cast<QAccessibleStateChangeEvent&>(event).changedStates().disabled
                || now.enabled != before.enabled;
        default:
            return true;
        }
    }

    static QString describe(const QAccessibleEvent& event, const QWidget& widget, const Known& now)
    {
        return u"event 0x%1 %2/%3 \"%4\""_s.arg(QString::number(int(event.type()), 16),
            QString::fromLatin1(widget.metaObject()->className()), widget.objectName(), now.name);
    }

    static inline NewsChecker* checker = nullptr;
    std::map<QPointer<QWidget>, Known> m_known;
    QStringList m_stale;
};

} // namespace

class QuietRefreshTest : public StudioWithSamplesTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the studio is built";
    }

    // A refresh a minute after the last, as the timer or the user starts one.
    bool refreshed()
    {
        letTimePass(std::chrono::minutes(1));
        model->refreshAllAndCheckUpdates();
        return waitUntil([&] { return !model->state().isCheckingUpdates; }) && waitForStudioWork();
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
