#include "app/viewmodel/StudioThreadPools.h"
#include "app/views/parts/StudioPlatformTexts.h"
#include "app/views/shell/SegmentedStudioTab.h"
#include "core/records/UpdateConfigStore.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFileInfo>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <iostream>

using namespace Qt::StringLiterals;
using namespace studioaccessibility;

// The studio as a screen reader meets it on a desktop where one runs: accessibility is on before
// the window is built, and every page the studio builds later must read the same. With
// TRUNE_PRINT_ACCESSIBLE_WALK=1 the tests print what a screen reader reads on each page.

namespace {

// One line for each control a screen reader finds under `node` where it is shown, depth first: its
// role, name and checked state; a row also with its description and actions.
void readControls(QAccessibleInterface* node, QStringList& lines)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    if (const QString role = interactiveRoleName(node->role()); !role.isEmpty()) {
        const QString name = node->text(QAccessible::Name);
        QString line = role + (name.trimmed().isEmpty() ? u" WITHOUT A NAME"_s : u" \""_s + name + u'"');
        if (node->state().checkable)
            line += node->state().checked ? u" (checked)"_s : u" (not checked)"_s;
        if (node->role() == QAccessible::ListItem) {
            if (const QString keys = node->text(QAccessible::Description); !keys.isEmpty())
                line += u" {"_s + keys + u'}';
            line += u" [actions: "_s + actionsOf(node).join(u" | "_s) + u']';
        }
        if (node->object() && !node->object()->objectName().isEmpty())
            line += u"  <"_s + node->object()->objectName() + u'>';
        lines.append(line);
    }
    if (node->role() == QAccessible::ListItem)
        return;
    for (int child = 0; child < node->childCount(); ++child)
        readControls(node->child(child), lines);
}

bool printsTheWalk()
{
    return qEnvironmentVariableIntValue("TRUNE_PRINT_ACCESSIBLE_WALK") == 1;
}

} // namespace

class ScreenReaderWalkTest : public StudioWithSamplesTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the studio is built";
    }

    void openStudioOnceFeedyHasItsUpdate()
    {
        openStudioWithSamples();
        ASSERT_TRUE(waitUntil([&] {
            const auto feedy = installed(u"Feedy"_s);
            return feedy && feedy->updateAvailable;
        }));
        settle();
    }

    void show(UpdateStudioTab tab)
    {
        model->setSelectedTab(tab);
        settle();
    }

    QString text(const QString& english, const QString& turkish) const
    {
        return model->state().language == TruneLanguage::en ? english : turkish;
    }

    // What a screen reader reads on the page shown now, printed when asked for.
    void readPage(const QString& visit)
    {
        QStringList lines;
        readControls(accessibleOf(view.get()), lines);
        if (printsTheWalk()) {
            std::cout << "== " << visit.toStdString() << '\n';
            for (const QString& line : std::as_const(lines))
                std::cout << "  " << line.toStdString() << '\n';
        }
    }
};

// Apps, Homebrew, the uninstaller with an app picked and Apps again, in English and in Turkish:
// every page is built anew while a screen reader listens, and each list still reads its rows as
// they show, with their buttons as actions; the tab shown is the one checked.
TEST_F(ScreenReaderWalkTest, EveryListReadsItsRowsWithTheirActionsOnEveryVisitInBothLanguages)
{
    openStudioOnceFeedyHasItsUpdate();
    ASSERT_TRUE(inspect(u"Lumen"_s));
    const StudioPlatformTexts::Text reveal = StudioPlatformTexts::revealInFileManager();

    struct Visit {
        UpdateStudioTab tab;
        const char* list;
        QString row;
        QStringList englishActions;
        QStringList turkishActions;
    };
    const std::vector<Visit> visits{
        {UpdateStudioTab::updates, "appsList", u"Feedy, 1.0 → 2.0, "_s,
            {u"Download"_s, u"Inspect Leftovers & Uninstall"_s, u"More Actions"_s},
            {u"İndir"_s, u"Artıkları İncele ve Kaldır"_s, u"Diğer İşlemler"_s}},
        {UpdateStudioTab::homebrew, "homebrewPackagesList", u"Mozilla Firefox, "_s,
            {u"Open Home Page"_s, u"Upgrade"_s, u"Uninstall via Homebrew"_s},
            {u"Ana Sayfayı Aç"_s, u"Yükselt"_s, u"Homebrew ile Kaldır"_s}},
        {UpdateStudioTab::uninstaller, "leftoverList", u"com.example.lumen.plist, "_s, {u"Deselect"_s, reveal.english},
            {u"Seçimi Kaldır"_s, reveal.turkish}},
        {UpdateStudioTab::updates, "appsList", u"Feedy, 1.0 → 2.0, "_s,
            {u"Download"_s, u"Inspect Leftovers & Uninstall"_s, u"More Actions"_s},
            {u"İndir"_s, u"Artıkları İncele ve Kaldır"_s, u"Diğer İşlemler"_s}},
    };

    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        settle();
        for (const Visit& visit : visits) {
            show(visit.tab);
            const QString where = rawValue(visit.tab) + u" ("_s + language.rawValue() + u')';
            SCOPED_TRACE(where.toStdString());
            readPage(where);
            saveScreenshot(*view, u"screen-reader-walk-"_s + rawValue(visit.tab) + u'-' + language.rawValue());

            QAccessibleInterface* row = rowNamed(list(QString::fromLatin1(visit.list)), visit.row);
            ASSERT_NE(row, nullptr) << "a row reads as it shows";
            EXPECT_EQ(row->role(), QAccessible::ListItem);
            EXPECT_EQ(actionsOf(row), language == TruneLanguage::en ? visit.englishActions : visit.turkishActions);

            for (SegmentedStudioTab* segment : view->findChildren<SegmentedStudioTab*>()) {
                const bool shown = segment->objectName() == u"tab-"_s + rawValue(visit.tab);
                EXPECT_EQ(accessibleOf(segment)->state().checked, shown) << segment->objectName().toStdString();
                EXPECT_TRUE(accessibleOf(segment)->state().checkable);
            }
        }

        // A category heading is read with its count and offers nothing; an item is a ticked row.
        show(UpdateStudioTab::uninstaller);
        QAccessibleInterface* leftovers = accessibleOf(&list(u"leftoverList"_s));
        ASSERT_GT(leftovers->childCount(), 1);
        QAccessibleInterface* heading = leftovers->child(0);
        EXPECT_TRUE(heading->text(QAccessible::Name).contains(u", "_s))
            << heading->text(QAccessible::Name).toStdString();
        EXPECT_EQ(heading->role(), QAccessible::Heading);
        EXPECT_TRUE(actionsOf(heading).isEmpty());
        EXPECT_FALSE(heading->state().checkable);
        QAccessibleInterface* plist = rowNamed(list(u"leftoverList"_s), u"com.example.lumen.plist, "_s);
        ASSERT_NE(plist, nullptr);
        EXPECT_TRUE(plist->state().checkable);
        EXPECT_TRUE(plist->state().checked);

        // The Homebrew page's sub-tabs say which list is shown.
        show(UpdateStudioTab::homebrew);
        for (const HomebrewSubTab subTab : allCases<HomebrewSubTab>()) {
            model->setHomebrewSubTab(subTab);
            settle();
            readPage(u"homebrew, "_s + rawValue(subTab) + u" ("_s + language.rawValue() + u')');
            saveScreenshot(*view, u"screen-reader-walk-homebrew-"_s + rawValue(subTab) + u'-' + language.rawValue());
            for (const HomebrewSubTab other : allCases<HomebrewSubTab>()) {
                auto* button = findNamed<QAbstractButton>(*view, u"homebrewSubTab."_s + rawValue(other));
                EXPECT_EQ(accessibleOf(button)->state().checked, other == subTab) << rawValue(other).toStdString();
            }
        }
        model->setHomebrewSubTab(HomebrewSubTab::casks);
    }
}

// While a Homebrew command runs, a package row offers only what its buttons would still do, and
// its description names only the keys that still act; once the command ends, all are back.
TEST_F(ScreenReaderWalkTest, APackageRowOffersOnlyWhatItsButtonsDoWhileACommandRuns)
{
    openStudioOnceFeedyHasItsUpdate();
    brew.fake.respond({u"cleanup"_s, u"--prune=all"_s}, {.gate = u"cleanup"_s});
    show(UpdateStudioTab::homebrew);

    struct Case {
        TruneLanguage language;
        bool commandRuns;
        QStringList actions;
        QString keys;
    };
    const std::vector<Case> cases{
        {TruneLanguage::en, false, {u"Open Home Page"_s, u"Upgrade"_s, u"Uninstall via Homebrew"_s},
            u"Ctrl+O: Open Home Page; Return: Upgrade; Delete: Uninstall via Homebrew"_s},
        {TruneLanguage::tr, false, {u"Ana Sayfayı Aç"_s, u"Yükselt"_s, u"Homebrew ile Kaldır"_s},
            u"Ctrl+O: Ana Sayfayı Aç; Enter: Yükselt; Delete: Homebrew ile Kaldır"_s},
        {TruneLanguage::en, true, {u"Open Home Page"_s}, u"Ctrl+O: Open Home Page"_s},
        {TruneLanguage::tr, true, {u"Ana Sayfayı Aç"_s}, u"Ctrl+O: Ana Sayfayı Aç"_s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.language.rawValue().toStdString() + (test.commandRuns ? " while brew runs" : ""));
        model->setLanguage(test.language);
        if (test.commandRuns && !model->state().isBrewCommandRunning) {
            model->runBrewCleanup();
            ASSERT_TRUE(waitUntil([&] { return model->state().isBrewCommandRunning; }));
        }
        settle();
        readPage(u"homebrew ("_s + test.language.rawValue() + (test.commandRuns ? u", brew runs)"_s : u")"_s));
        QAccessibleInterface* firefox = rowNamed(list(u"homebrewPackagesList"_s), u"Mozilla Firefox, "_s);
        ASSERT_NE(firefox, nullptr);
        EXPECT_EQ(actionsOf(firefox), test.actions);
        EXPECT_EQ(firefox->text(QAccessible::Description), test.keys);
        EXPECT_EQ(firefox->actionInterface()->keyBindingsForAction(test.actions.first()), QStringList{u"Ctrl+O"_s});
    }

    // The one action left still acts, and so does its key: the page is asked for (this home's
    // desktop has no browser, which a toast says).
    QStringList toasts;
    QObject::connect(
        model.get(), &UpdateStudioViewModel::toastShown, [&](const QString& message) { toasts.append(message); });
    const QString notOpened = u"https://www.mozilla.org/firefox/ tarayıcıda açılamadı."_s;
    QListView& packages = list(u"homebrewPackagesList"_s);
    rowNamed(packages, u"Mozilla Firefox, "_s)->actionInterface()->doAction(u"Ana Sayfayı Aç"_s);
    ASSERT_TRUE(waitUntil([&] { return toasts == QStringList{notOpened}; })) << toasts.join(u'\n').toStdString();
    packages.setFocus();
    packages.setCurrentIndex(
        packages.model()->index(accessibleOf(&packages)->indexOfChild(rowNamed(packages, u"Mozilla Firefox, "_s)), 0));
    QTest::keyClick(&packages, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }));
    EXPECT_EQ(toasts.back(), notOpened);
    const size_t runs = brew.fake.runs().size();
    QTest::keyClick(&packages, Qt::Key_Return);
    settle();
    EXPECT_EQ(brew.fake.runs().size(), runs) << "Return waits for the running command";

    brew.fake.release(u"cleanup"_s);
    ASSERT_TRUE(waitUntil([&] { return !model->state().isBrewCommandRunning; }));
    settle();
    EXPECT_EQ(actionsOf(rowNamed(packages, u"Mozilla Firefox, "_s)),
        (QStringList{u"Ana Sayfayı Aç"_s, u"Yükselt"_s, u"Homebrew ile Kaldır"_s}));
}

// With nothing but accessible actions, in English and in Turkish: each tab shows its page and
// reads as the selected page tab, each Homebrew sub-tab shows its list, the bundle box decides
// whether the bundle goes to the Trash, and the settings' boxes write what they say.
TEST_F(ScreenReaderWalkTest, EveryTabSubTabAndCheckBoxWorksByItsAccessibleActionAlone)
{
    openStudioOnceFeedyHasItsUpdate();
    ASSERT_TRUE(inspect(u"Lumen"_s));
    const auto actOn = [this](const QString& name, const QString& action) {
        auto* control = findNamed<QAbstractButton>(*view, name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        QAccessibleInterface* node = accessibleOf(control);
        ASSERT_TRUE(actionsOf(node).contains(action)) << actionsOf(node).join(u", "_s).toStdString();
        node->actionInterface()->doAction(action);
        settle();
    };
    const auto checked = [this](const QString& name) {
        return accessibleOf(findNamed<QAbstractButton>(*view, name))->state().checked;
    };
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QString autostart = home.home.configHome() + u"/autostart/com.quorvane.truneupdate.desktop"_s;

    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        settle();
        for (const UpdateStudioTab tab : allCases<UpdateStudioTab>()) {
            SCOPED_TRACE(rawValue(tab).toStdString() + " (" + language.rawValue().toStdString() + ")");
            actOn(u"tab-"_s + rawValue(tab), press);
            EXPECT_EQ(model->state().selectedTab, tab);
            EXPECT_TRUE(view->tabPage()->isVisible());
            for (SegmentedStudioTab* segment : view->findChildren<SegmentedStudioTab*>()) {
                const bool shown = segment->objectName() == u"tab-"_s + rawValue(tab);
                QAccessibleInterface* node = accessibleOf(segment);
                EXPECT_EQ(node->role(), QAccessible::PageTab);
                EXPECT_EQ(node->state().selected, shown) << segment->objectName().toStdString();
                EXPECT_EQ(node->state().checked, shown) << segment->objectName().toStdString();
            }
        }

        actOn(u"tab-homebrew"_s, press);
        for (const HomebrewSubTab subTab : allCases<HomebrewSubTab>()) {
            SCOPED_TRACE(rawValue(subTab).toStdString());
            actOn(u"homebrewSubTab."_s + rawValue(subTab), press);
            EXPECT_EQ(model->state().homebrewSubTab, subTab);
            EXPECT_TRUE(checked(u"homebrewSubTab."_s + rawValue(subTab)));
        }

        actOn(u"tab-uninstaller"_s, press);
        const bool bundle = model->state().includeAppBundleInTrash;
        for (const bool expected : {!bundle, bundle}) {
            actOn(u"bundleCheckbox"_s, toggle);
            EXPECT_EQ(model->state().includeAppBundleInTrash, expected);
            EXPECT_EQ(checked(u"bundleCheckbox"_s), expected);
        }

        actOn(u"tab-settings"_s, press);
        for (const bool expected : {true, false}) {
            actOn(u"launchAtLoginToggle"_s, toggle);
            EXPECT_EQ(QFileInfo(autostart).isFile(), expected);
            EXPECT_EQ(checked(u"launchAtLoginToggle"_s), expected);
        }
        const bool prereleases = model->state().config.includePrereleases;
        for (const bool expected : {!prereleases, prereleases}) {
            actOn(u"prereleaseToggle"_s, toggle);
            StudioThreadPools::settings().waitForDone();
            EXPECT_EQ(UpdateConfigStore(home.configFolder(), 500).loadConfig().includePrereleases, expected);
            EXPECT_EQ(checked(u"prereleaseToggle"_s), expected);
        }
    }
}
