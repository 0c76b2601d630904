#include "app/viewmodel/StudioThreadPools.h"
#include "core/records/UpdateConfigStore.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFileInfo>
#include <QLabel>

#include <functional>

using namespace Qt::StringLiterals;
using namespace studioaccessibility;

namespace {

// Every action a checkable control offers to assistive technology, but moving the focus.
QStringList actionsThatAct(QAbstractButton* control)
{
    QStringList names = actionsOf(accessibleOf(control));
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    return names;
}

void act(QAbstractButton* control, const QString& action)
{
    accessibleOf(control)->actionInterface()->doAction(action);
    settle();
}

} // namespace

class CheckableActionsTest : public StudioWithSamplesTest {
protected:
    void show(UpdateStudioTab tab)
    {
        model->setSelectedTab(tab);
        settle();
    }

    QAbstractButton* button(const QString& name) const { return findNamed<QAbstractButton>(*view, name); }

    // One of several buttons of which the one whose choice is the model's is checked: each action
    // of each button, also of the one already chosen, chooses it, as a click does.
    struct Choice {
        QString name;
        std::function<void()> show;
        std::function<void()> chooseAnother;
        std::function<QAbstractButton*()> control;
        std::function<bool()> chosen; // the model holds the button's choice
        std::function<QStringList()> checkedButtons;
    };

    void expectEachActionChooses(const Choice& choice)
    {
        SCOPED_TRACE(choice.name.toStdString());
        choice.show();
        ASSERT_NE(choice.control(), nullptr);
        const QStringList actions = actionsThatAct(choice.control());
        ASSERT_FALSE(actions.isEmpty());
        for (const QString& action : actions) {
            SCOPED_TRACE(action.toStdString());
            choice.chooseAnother();
            ASSERT_FALSE(choice.chosen());
            act(choice.control(), action);
            EXPECT_TRUE(choice.chosen());
            EXPECT_EQ(choice.checkedButtons(), QStringList{choice.control()->objectName()});
            act(choice.control(), action); // chosen already: it stays so
            EXPECT_TRUE(choice.chosen());
            EXPECT_EQ(choice.checkedButtons(), QStringList{choice.control()->objectName()});
        }
    }

    // A check box that stands for a yes or no of the model: each action turns it over and back,
    // as a click does, and the box stays ticked exactly when the model's value is yes.
    struct Toggle {
        QString name;
        std::function<void()> show;
        std::function<QAbstractButton*()> control;
        std::function<bool()> value; // as the model holds it and, where it is kept, as written
    };

    void expectEachActionTurnsOver(const Toggle& toggle)
    {
        SCOPED_TRACE(toggle.name.toStdString());
        toggle.show();
        ASSERT_NE(toggle.control(), nullptr);
        const QStringList actions = actionsThatAct(toggle.control());
        ASSERT_FALSE(actions.isEmpty());
        for (const QString& action : actions) {
            SCOPED_TRACE(action.toStdString());
            const bool before = toggle.value();
            for (const bool expected : {!before, before}) {
                act(toggle.control(), action);
                EXPECT_EQ(toggle.value(), expected);
                EXPECT_EQ(toggle.control()->isChecked(), expected);
                EXPECT_EQ(accessibleOf(toggle.control())->state().checked, expected);
            }
        }
    }

    // One choice a kind of the model's `chosen`, each the button named `prefix` and the kind on `tab`.
    template <typename Kind>
    void addChoices(std::vector<Choice>& choices, const QString& prefix, UpdateStudioTab tab,
        void (UpdateStudioViewModel::*choose)(Kind), Kind StudioState::*chosen)
    {
        const auto kinds = allCases<Kind>();
        for (const Kind kind : kinds) {
            const Kind other = kind == kinds.front() ? kinds.back() : kinds.front();
            const QString name = prefix + rawValue(kind);
            choices.push_back({name, [this, tab] { show(tab); },
                [this, choose, other] {
                    (model.get()->*choose)(other);
                    settle();
                },
                [this, name] { return button(name); }, [this, chosen, kind] { return model->state().*chosen == kind; },
                [this, prefix] { return checkedAmong(prefix); }});
        }
    }

    QStringList checkedAmong(const QString& prefix) const
    {
        QStringList checked;
        for (QAbstractButton* candidate : view->findChildren<QAbstractButton*>()) {
            if (candidate->objectName().startsWith(prefix) && candidate->isChecked())
                checked.append(candidate->objectName());
        }
        return checked;
    }

    TruneUpdateConfig storedConfig() const
    {
        StudioThreadPools::settings().waitForDone();
        return UpdateConfigStore(home.configFolder(), 500).loadConfig();
    }
};

// The studio's tabs, Homebrew's sub-tabs and the Apps tab's filter chips, each worked through
// every accessible action it offers: the model's choice follows, the page or list of the choice
// shows, and the one checked button is the one chosen.
TEST_F(CheckableActionsTest, EachChoiceButtonsActionsChooseAsAClickDoes)
{
    openStudioWithSamples();
    const std::map<UpdateStudioTab, QString> pages{{UpdateStudioTab::updates, u"appsAndUpdatesView"_s},
        {UpdateStudioTab::homebrew, u"homebrewManagerView"_s}, {UpdateStudioTab::uninstaller, u"appUninstallerView"_s},
        {UpdateStudioTab::suiteHub, u"quorvaneSuiteHubView"_s}, {UpdateStudioTab::settings, u"updateSettingsView"_s}};

    std::vector<Choice> choices;
    for (const UpdateStudioTab tab : allCases<UpdateStudioTab>()) {
        const UpdateStudioTab other
            = tab == UpdateStudioTab::updates ? UpdateStudioTab::settings : UpdateStudioTab::updates;
        const QString name = u"tab-"_s + rawValue(tab);
        choices.push_back({name, [] {}, [this, other] { show(other); }, [this, name] { return button(name); },
            [this, tab, &pages] {
                return model->state().selectedTab == tab && view->tabPage()->objectName() == pages.at(tab)
                    && view->tabPage()->isVisible();
            },
            [this] { return checkedAmong(u"tab-"_s); }});
    }
    addChoices(choices, u"homebrewSubTab."_s, UpdateStudioTab::homebrew, &UpdateStudioViewModel::setHomebrewSubTab,
        &StudioState::homebrewSubTab);
    addChoices(choices, u"filterChip-"_s, UpdateStudioTab::updates, &UpdateStudioViewModel::setSelectedFilter,
        &StudioState::selectedFilter);
    for (const Choice& choice : choices)
        expectEachActionChooses(choice);
}

// The bundle box of the leftover review and every box of the settings, each worked through every
// accessible action it offers: the model's value, what is written and the total follow the tick.
TEST_F(CheckableActionsTest, EachCheckBoxsActionsChangeWhatItStandsForAsAClickDoes)
{
    openStudioWithSamples();
    ASSERT_TRUE(inspect(u"Lumen"_s));
    show(UpdateStudioTab::uninstaller);
    // The bundle counts in the total only once the file system has said it is there to move.
    ASSERT_TRUE(waitUntil([this] { return button(u"bundleCheckbox"_s)->isVisible(); }));
    settle();
    auto* total = findNamed<QLabel>(*view, u"reclaimableTotal"_s);
    ASSERT_NE(total, nullptr);
    const QString totalWithBundle = total->text();

    std::vector<Toggle> toggles{
        {u"bundleCheckbox"_s, [this] { show(UpdateStudioTab::uninstaller); },
            [this] { return button(u"bundleCheckbox"_s); },
            [this, total, totalWithBundle] {
                const bool included = model->state().includeAppBundleInTrash;
                EXPECT_EQ(total->text() == totalWithBundle, included) << total->text().toStdString();
                return included;
            }},
        {u"launchAtLoginToggle"_s, [this] { show(UpdateStudioTab::settings); },
            [this] { return button(u"launchAtLoginToggle"_s); },
            [this] {
                const bool written
                    = QFileInfo(home.home.configHome() + u"/autostart/com.quorvane.truneupdate.desktop"_s).isFile();
                EXPECT_EQ(model->state().launchAtLogin, written);
                return written;
            }},
    };
    const std::pair<const char*, bool TruneUpdateConfig::*> settings[] = {
        {"watchTrashToggle", &TruneUpdateConfig::watchTrashForLeftovers},
        {"prereleaseToggle", &TruneUpdateConfig::includePrereleases},
        {"formulaeInBadgeToggle", &TruneUpdateConfig::includeHomebrewFormulaeInBadge},
        {"autoCleanupToggle", &TruneUpdateConfig::autoCleanupAfterBrewUpgrade},
    };
    for (const auto& [name, field] : settings) {
        toggles.push_back({QString::fromLatin1(name), [this] { show(UpdateStudioTab::settings); },
            [this, name] { return button(QString::fromLatin1(name)); },
            [this, field] {
                const bool written = storedConfig().*field;
                EXPECT_EQ(model->state().config.*field, written);
                return written;
            }});
    }
    for (const Toggle& toggle : toggles)
        expectEachActionTurnsOver(toggle);
}

// Whatever can be checked anywhere in the studio does, through each of its accessible actions,
// what a click does: it emits `clicked`, which is what the views act on.
TEST_F(CheckableActionsTest, EveryCheckableControlOfEveryScreenActsOnItsActionsAsOnAClick)
{
    openStudioWithSamples();
    ASSERT_TRUE(inspect(u"Lumen"_s));
    for (const UpdateStudioTab tab : allCases<UpdateStudioTab>()) {
        show(tab);
        // By name: a tab's action may show another page, and showing this one again builds it anew.
        QStringList names;
        for (QAbstractButton* control : view->findChildren<QAbstractButton*>()) {
            if (control->isCheckable() && control->isVisible() && control->isEnabled())
                names.append(control->objectName());
        }
        EXPECT_FALSE(names.contains(QString())) << "each checkable control can be found by its name";
        for (const QString& name : std::as_const(names)) {
            SCOPED_TRACE(rawValue(tab).toStdString() + ": " + name.toStdString());
            const QStringList actions = actionsThatAct(button(name));
            EXPECT_FALSE(actions.isEmpty());
            for (const QString& action : actions) {
                QAbstractButton* control = button(name);
                int clicks = 0;
                const QMetaObject::Connection counting
                    = QObject::connect(control, &QAbstractButton::clicked, [&clicks] { ++clicks; });
                accessibleOf(control)->actionInterface()->doAction(action);
                QObject::disconnect(counting);
                EXPECT_EQ(clicks, 1) << action.toStdString();
                settle();
                show(tab);
            }
        }
    }
}
