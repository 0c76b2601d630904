#pragma once

#include "tests/app/views/StudioShellFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ViewTestHarness.h"

#include <QAccessible>
#include <QListView>

#include <optional>

// What the accessibility tests read and the studio they read it in.

namespace studioaccessibility {

using namespace Qt::StringLiterals;

// The roles of what a user presses, types into, picks or walks through.
inline QString interactiveRoleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
        return u"button"_s;
    case QAccessible::CheckBox:
        return u"check box"_s;
    case QAccessible::RadioButton:
        return u"radio button"_s;
    case QAccessible::ComboBox:
        return u"combo box"_s;
    case QAccessible::EditableText:
        return u"text field"_s;
    case QAccessible::SpinBox:
        return u"spin box"_s;
    case QAccessible::Slider:
        return u"slider"_s;
    case QAccessible::List:
        return u"list"_s;
    case QAccessible::ListItem:
        return u"row"_s;
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return u"menu button"_s;
    case QAccessible::PageTab:
        return u"tab"_s;
    case QAccessible::Link:
        return u"link"_s;
    case QAccessible::Table:
    case QAccessible::Tree:
        return u"table"_s;
    default:
        return {};
    }
}

inline QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The row of `list` whose accessible name starts with `name`.
inline QAccessibleInterface* rowNamed(QListView& list, const QString& name)
{
    QAccessibleInterface* node = accessibleOf(&list);
    for (int child = 0; node && child < node->childCount(); ++child) {
        QAccessibleInterface* row = node->child(child);
        if (row && row->text(QAccessible::Name).startsWith(name))
            return row;
    }
    return nullptr;
}

// What the row's buttons do, as its actions; moving the focus to it, which every row the keyboard
// can land on offers as well, left out.
inline QStringList actionsOf(QAccessibleInterface* row)
{
    QStringList names = row && row->actionInterface() ? row->actionInterface()->actionNames() : QStringList();
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    return names;
}

} // namespace studioaccessibility

// A studio over a home with samples to read: Feedy has an update from its feed; Lumen has
// leftovers in the Library; brew has outdated packages.
class StudioWithSamplesTest : public StudioShellTest {
protected:
    // brew gives each answer after `brewSeconds`.
    void openStudioWithSamples(double brewSeconds = 0)
    {
        answerWithOutdatedPackages(brewSeconds);
        server.setResponse(
            QStringLiteral("/feedy.xml"), LoopbackHttpServer::Response::ok(appcast(QStringLiteral("2.0"))));
        makeApp(QStringLiteral("Feedy"), QStringLiteral("net.feedy"), server.url(QStringLiteral("/feedy.xml")));
        makeAppWithLeftovers(QStringLiteral("Lumen"), QStringLiteral("com.example.lumen"));
        openStudio();
        settle();
    }

    std::optional<InstalledAppRecord> installed(const QString& name) const
    {
        for (const InstalledAppRecord& app : model->state().installedApps) {
            if (app.name == name)
                return app;
        }
        return std::nullopt;
    }

    bool inspect(const QString& name)
    {
        model->inspectAppForUninstall(*installed(name), true);
        const bool done = waitUntil([&] {
            return model->state().uninstallerTargetApp && !model->state().isScanningLeftovers
                && !model->state().leftoverItems.empty();
        });
        settle();
        return done;
    }

    // A refresh a minute after the last, as the timer or the user starts one.
    bool refreshed()
    {
        letTimePass(std::chrono::minutes(1));
        model->refreshAllAndCheckUpdates();
        return waitUntil([&] { return !model->state().isCheckingUpdates; }) && waitForStudioWork();
    }

    QListView& list(const QString& name) const { return *findNamed<QListView>(*view, name); }

    LoopbackHttpServer server;
};
