#include "app/views/parts/StudioPlatformTexts.h"
#include "tests/app/StudioTestAccess.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"
#include "tests/support/BundleMaker.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QListView>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>

using namespace Qt::StringLiterals;
using namespace studioaccessibility;

namespace {

struct Control {
    QString role;
    QString name;
    QString objectName;
};

// Markup or an escape, which a screen reader would read out as it stands.
bool holdsMarkup(const QString& text)
{
    static const QRegularExpression markup(u"&(#?[0-9A-Za-z]+);|<\\/?[A-Za-z][^>]*>"_s);
    return markup.match(text).hasMatch();
}

// The controls a screen reader finds under `node` where they are shown, depth first; a row's
// buttons are its actions, listed after its name. Whatever is shown, control or not, reads its
// name and description without markup.
void collectControls(QAccessibleInterface* node, std::vector<Control>& controls)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    const QString objectName = node->object() ? node->object()->objectName() : QString();
    for (const QAccessible::Text which : {QAccessible::Name, QAccessible::Description})
        EXPECT_FALSE(holdsMarkup(node->text(which)))
            << objectName.toStdString() << ": " << node->text(which).toStdString();
    if (const QString role = interactiveRoleName(node->role()); !role.isEmpty()) {
        QString name = node->text(QAccessible::Name);
        // A combo box says what it is for, then its value; named by its value, it has no name.
        if (node->role() == QAccessible::ComboBox) {
            const QString value = node->text(QAccessible::Value);
            name = name.isEmpty() || name == value ? QString() : name + u": "_s + value;
        }
        if (QAccessibleActionInterface* actions = node->actionInterface();
            actions && node->role() == QAccessible::ListItem)
            name += u" [actions: "_s + actions->actionNames().join(u" | "_s) + u"]"_s;
        controls.push_back({role, name, objectName});
    }
    if (node->role() == QAccessible::ListItem)
        return;
    for (int child = 0; child < node->childCount(); ++child)
        collectControls(node->child(child), controls);
}

} // namespace

class StudioAccessibilityTest : public StudioWithSamplesTest { };

// Walks the accessible tree of every tab, as a screen reader does, in both languages and with the
// console open: every control it can reach says what it is, in the language of the studio.
TEST_F(StudioAccessibilityTest, EveryControlOnEachTabHasANameInTheStudiosLanguage)
{
    // An app whose executable is no Mach-O file: its architecture is unknown.
    BundleMaker::makeAppBundle(home.applications() + u"/Oddity.app"_s,
        {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"com.example.oddity"_s}, {u"CFBundleName"_s, u"Oddity"_s}},
            .executableName = u"Oddity"_s,
            .executable = "#!/bin/sh\n"});
    openStudioWithSamples();
    ASSERT_TRUE(inspect(u"Lumen"_s)) << "the uninstaller tab shows its leftover list";
    StudioTestAccess::publishConsoleLog(*model, u"$ brew upgrade firefox\n==> Upgrading firefox\n"_s);
    model->setShowBrewConsole(true);

    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        for (const UpdateStudioTab tab : allCases<UpdateStudioTab>()) {
            model->setSelectedTab(tab);
            settle();
            std::vector<Control> controls;
            collectControls(accessibleOf(view.get()), controls);
            std::cout << "== " << rawValue(tab).toStdString() << " (" << language.rawValue().toStdString() << ")\n";
            for (const Control& control : controls) {
                std::cout << "  " << control.role.toStdString() << " \"" << control.name.toStdString() << "\" "
                          << control.objectName.toStdString() << '\n';
                EXPECT_FALSE(control.name.trimmed().isEmpty())
                    << rawValue(tab).toStdString() << ": a " << control.role.toStdString() << " "
                    << control.objectName.toStdString() << " without a name";
            }
            saveScreenshot(*view, u"studio-console-open-"_s + rawValue(tab) + u'-' + language.rawValue());
        }
    }

    struct Named {
        UpdateStudioTab tab;
        const char* objectName;
        QString english;
        QString turkish;
    };
    const std::vector<Named> named{
        {UpdateStudioTab::updates, "appsList", u"Apps"_s, u"Uygulamalar"_s},
        {UpdateStudioTab::updates, "appSearchField", u"Filter apps or bundle ID..."_s,
            u"Uygulama veya bundle ID ara..."_s},
        {UpdateStudioTab::homebrew, "homebrewPackagesList", u"Homebrew Packages"_s, u"Homebrew Paketleri"_s},
        {UpdateStudioTab::homebrew, "homebrewFilterField", u"Filter installed packages..."_s,
            u"Kurulu paketleri filtrele..."_s},
        {UpdateStudioTab::homebrew, "homebrewSubTab.search", u"Search & Install"_s, u"Ara ve Kur"_s},
        {UpdateStudioTab::uninstaller, "uninstallerAppList", u"Installed Apps"_s, u"Kurulu Uygulamalar"_s},
        {UpdateStudioTab::uninstaller, "leftoverList", u"Leftover Files"_s, u"Artık Dosyalar"_s},
        {UpdateStudioTab::settings, "intervalPicker", u"Auto-check interval"_s, u"Otomatik denetim aralığı"_s},
        {UpdateStudioTab::settings, "languagePicker", u"Language"_s, u"Dil"_s},
        {UpdateStudioTab::updates, "brewConsoleLog", u"Homebrew Live Console"_s, u"Canlı Homebrew Konsolu"_s},
    };
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        for (const Named& control : named) {
            model->setSelectedTab(control.tab);
            settle();
            SCOPED_TRACE(control.objectName);
            QWidget* widget = findNamed<QWidget>(*view, QString::fromLatin1(control.objectName));
            EXPECT_EQ(accessibleOf(widget)->text(QAccessible::Name),
                language == TruneLanguage::en ? control.english : control.turkish);
            // A button's "&" is a character of its name, not the mark of a shortcut key.
            if (QAccessibleActionInterface* actions = accessibleOf(widget)->actionInterface();
                actions && qobject_cast<QAbstractButton*>(widget)) {
                for (const QString& action : actions->actionNames())
                    EXPECT_EQ(actions->keyBindingsForAction(action).join(QString()), QString()) << action.toStdString();
            }
        }
    }

    // The tag of an unknown architecture is a dash; its row says it in words.
    model->setSelectedTab(UpdateStudioTab::updates);
    for (const auto& [language, words] : {std::pair{TruneLanguage(TruneLanguage::en), u"Unknown architecture"_s},
             std::pair{TruneLanguage(TruneLanguage::tr), u"Bilinmeyen mimari"_s}}) {
        model->setLanguage(language);
        settle();
        QAccessibleInterface* oddity = rowNamed(list(u"appsList"_s), u"Oddity, "_s);
        ASSERT_NE(oddity, nullptr);
        EXPECT_TRUE(oddity->text(QAccessible::Name).contains(u", "_s + words + u", "_s))
            << oddity->text(QAccessible::Name).toStdString();
    }
}

// A tab with a badge says what the badge counts, in the studio's language.
TEST_F(StudioAccessibilityTest, TabsReadTheCountsOfTheirBadges)
{
    openStudioWithSamples();
    ASSERT_TRUE(waitUntil([&] { return installed(u"Feedy"_s) && installed(u"Feedy"_s)->updateAvailable; }));
    settle();
    const struct {
        UpdateStudioTab tab;
        QString english;
        QString turkish;
    } tabs[] = {
        {UpdateStudioTab::updates, u"Apps, 1 update"_s, u"Uygulamalar, 1 güncelleme"_s},
        {UpdateStudioTab::homebrew, u"Homebrew, 5 updates"_s, u"Homebrew, 5 güncelleme"_s},
        {UpdateStudioTab::uninstaller, u"Uninstaller"_s, u"Kaldırıcı"_s},
        {UpdateStudioTab::settings, u"Settings"_s, u"Ayarlar"_s},
    };
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        settle();
        for (const auto& tab : tabs) {
            SCOPED_TRACE(rawValue(tab.tab).toStdString());
            EXPECT_EQ(accessibleOf(findNamed<QWidget>(*view, u"tab-"_s + rawValue(tab.tab)))->text(QAccessible::Name),
                language == TruneLanguage::en ? tab.english : tab.turkish);
        }
    }
}

// A row is read as what it shows, and its painted buttons are actions a screen reader can invoke.
TEST_F(StudioAccessibilityTest, RowsOfferTheirButtonsAsActionsThatAct)
{
    openStudioWithSamples();
    ASSERT_TRUE(waitUntil([&] { return installed(u"Feedy"_s) && installed(u"Feedy"_s)->updateAvailable; }));
    settle();

    // Apps: the row's texts, then Download, uninstall and the row menu.
    QListView& apps = list(u"appsList"_s);
    QAccessibleInterface* feedy = rowNamed(apps, u"Feedy"_s);
    ASSERT_NE(feedy, nullptr);
    EXPECT_EQ(feedy->role(), QAccessible::ListItem);
    EXPECT_TRUE(feedy->text(QAccessible::Name).startsWith(u"Feedy, 1.0 → 2.0, "_s))
        << feedy->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(feedy->text(QAccessible::Name).contains(u"net.feedy"_s));
    EXPECT_EQ(actionsOf(feedy), (QStringList{u"Download"_s, u"Inspect Leftovers & Uninstall"_s, u"More Actions"_s}));
    model->setLanguage(TruneLanguage::tr);
    settle();
    EXPECT_EQ(actionsOf(rowNamed(apps, u"Feedy"_s)),
        (QStringList{u"İndir"_s, u"Artıkları İncele ve Kaldır"_s, u"Diğer İşlemler"_s}));
    model->setLanguage(TruneLanguage::en);
    settle();

    rowNamed(apps, u"Feedy"_s)->actionInterface()->doAction(u"More Actions"_s);
    settle();
    auto* menu = apps.viewport()->findChild<QMenu*>(u"appRowMenu"_s);
    ASSERT_NE(menu, nullptr) << "the row menu opens";
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    settle();

    // Homebrew: an outdated cask offers Upgrade, which runs brew.
    model->setSelectedTab(UpdateStudioTab::homebrew);
    settle();
    QListView& packages = list(u"homebrewPackagesList"_s);
    QAccessibleInterface* firefox = rowNamed(packages, u"Mozilla Firefox, "_s);
    ASSERT_NE(firefox, nullptr);
    EXPECT_TRUE(firefox->text(QAccessible::Name).contains(u" → "_s)) << firefox->text(QAccessible::Name).toStdString();
    const QStringList firefoxActions = actionsOf(firefox);
    EXPECT_TRUE(firefoxActions.contains(u"Upgrade"_s)) << firefoxActions.join(u", "_s).toStdString();
    EXPECT_TRUE(firefoxActions.contains(u"Uninstall via Homebrew"_s));
    const size_t runsBefore = brew.fake.runs().size();
    firefox->actionInterface()->doAction(u"Upgrade"_s);
    ASSERT_TRUE(
        waitUntil([&] { return brew.fake.runs().size() > runsBefore && !model->state().isBrewCommandRunning; }));
    const std::vector<FakeBrew::Run> runs = brew.fake.runs();
    EXPECT_TRUE(std::ranges::any_of(runs, [](const FakeBrew::Run& run) {
        return run.arguments.contains(u"upgrade"_s) && run.arguments.contains(u"firefox"_s);
    })) << "brew upgrades the row's cask";
    settle();

    // Apps again (a tab's page is made anew each time): the uninstall action opens the leftovers of
    // the row's app.
    model->setSelectedTab(UpdateStudioTab::updates);
    settle();
    rowNamed(list(u"appsList"_s), u"Lumen"_s)->actionInterface()->doAction(u"Inspect Leftovers & Uninstall"_s);
    ASSERT_TRUE(waitUntil([&] {
        return model->state().uninstallerTargetApp && !model->state().isScanningLeftovers
            && !model->state().leftoverItems.empty();
    }));
    settle();
    EXPECT_EQ(model->state().selectedTab, UpdateStudioTab::uninstaller);
    EXPECT_EQ(model->state().uninstallerTargetApp->name, u"Lumen"_s);

    // Leftovers: a header is only read; an item is a ticked row whose tick is an action.
    QListView& leftovers = list(u"leftoverList"_s);
    QAccessibleInterface* leftoverList = accessibleOf(&leftovers);
    ASSERT_GT(leftoverList->childCount(), 1);
    EXPECT_TRUE(actionsOf(leftoverList->child(0)).isEmpty()) << "a category header offers nothing";
    QAccessibleInterface* plist = rowNamed(leftovers, u"com.example.lumen.plist"_s);
    ASSERT_NE(plist, nullptr);
    EXPECT_TRUE(plist->text(QAccessible::Name).contains(u"/Library/Preferences/com.example.lumen.plist"_s));
    EXPECT_TRUE(plist->state().checkable);
    EXPECT_TRUE(plist->state().checked);
    EXPECT_EQ(actionsOf(plist), (QStringList{u"Deselect"_s, StudioPlatformTexts::revealInFileManager().english}));
    plist->actionInterface()->doAction(u"Deselect"_s);
    settle();
    const auto selectedPlist = [&] {
        for (const LeftoverFileItem& item : model->state().leftoverItems) {
            if (item.path.endsWith(u"com.example.lumen.plist"_s))
                return item.isSelected;
        }
        return true;
    };
    EXPECT_FALSE(selectedPlist());
    plist = rowNamed(leftovers, u"com.example.lumen.plist"_s);
    EXPECT_FALSE(plist->state().checked);
    EXPECT_EQ(actionsOf(plist).value(0), u"Select"_s);
    model->setLanguage(TruneLanguage::tr);
    settle();
    EXPECT_EQ(actionsOf(plist).value(0), u"Seç"_s);
    plist->actionInterface()->doAction(u"Seç"_s);
    settle();
    EXPECT_TRUE(selectedPlist());
}
