/*
 * Checks truneActOnCheckableByClick, which gives a button an accessible role and makes its
 * accessible actions act as clicks, and checks the ampersand escaping of truneButtonText. Each
 * case builds a button, applies the helper, and then inspects it through the interface QAccessible
 * returns: its role, its state, its action names and its key bindings.
 */
#include "kit/ui/TruneCheckableAccessible.h"
#include "kit/ui/TruneButtonText.h"
#include "kit/ui/TruneGlassButtons.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A button whose check only its owner sets, as a tab that is checked while its page shows.
class OwnerCheckedButton final : public QPushButton {
protected:
    // Left empty, so a click never changes the check; only setChecked does.
    void nextCheckState() override { }
};

// Drops the focus action, leaving only the actions that do something to the button.
QStringList actionsThatAct(QAccessibleInterface* node)
{
    QStringList names = node->actionInterface()->actionNames();
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    return names;
}

} // namespace

// Each accessible action of a checkable button is a click: `clicked` comes once, and the check
// changes as a click changes it, which for a button checked by its owner is not at all.
TEST(CheckableAccessibleTest, EachActionClicksTheButton)
{
    const struct {
        const char* what;
        std::function<QAbstractButton*()> make;
        QAccessible::Role role;
        bool clickTurnsTheCheck;
    } cases[] = {
        {"check box", [] { return new QCheckBox(u"Launch at login"_s); }, QAccessible::CheckBox, true},
        {"page tab", [] { return new OwnerCheckedButton; }, QAccessible::PageTab, false},
        {"choice chip", [] { return new QPushButton(u"Bug"_s); }, QAccessible::RadioButton, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const std::unique_ptr<QAbstractButton> button(test.make());
        // Applied before the interface is queried. The helper is expected to make the button
        // checkable as well.
        truneActOnCheckableByClick(*button, test.role);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button.get());
        EXPECT_EQ(node->role(), test.role);
        EXPECT_TRUE(button->isCheckable());
        const QStringList actions = actionsThatAct(node);
        EXPECT_EQ(actions,
            (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}));
        for (const bool checkedBefore : {false, true}) {
            for (const QString& action : actions) {
                SCOPED_TRACE(action.toStdString() + (checkedBefore ? " from checked" : " from unchecked"));
                // Each action starts from a known check state, set here.
                button->setChecked(checkedBefore);
                int clicks = 0;
                // Connected for this one action and disconnected afterwards, so clicks counts only
                // this doAction.
                QObject::connect(button.get(), &QAbstractButton::clicked, [&clicks] { ++clicks; });
                node->actionInterface()->doAction(action);
                // Passing nullptr removes every connection to clicked, not only this lambda's.
                QObject::disconnect(button.get(), &QAbstractButton::clicked, nullptr, nullptr);
                EXPECT_EQ(clicks, 1);
                const bool checked = test.clickTurnsTheCheck ? !checkedBefore : checkedBefore;
                EXPECT_EQ(button->isChecked(), checked);
                EXPECT_TRUE(node->state().checkable);
                EXPECT_EQ(node->state().checked, checked);
                // Selected is expected only for a page tab that is checked.
                EXPECT_EQ(node->state().selected, test.role == QAccessible::PageTab && checked);
            }
        }
        // Once the button is disabled, no action may remain.
        button->setEnabled(false);
        EXPECT_TRUE(actionsThatAct(node).isEmpty()) << "a disabled button offers nothing to do";
    }
}

// The words of a checkable control name no key, whatever "&" they hold, so a screen reader is
// told of no binding the control does not have ("Feature & Improvement" is no Alt+Space).
TEST(CheckableAccessibleTest, NoWordsGiveACheckableControlAKeyBinding)
{
    // The texts cover a spaced "&", non-ASCII words, a bare "&", an escaped "&&", a plain label
    // and an empty string.
    const QString texts[] = {
        u"Feature & Improvement"_s, u"Özellik & İyileştirme"_s, u"R&D"_s, u"A&&B"_s, u"Launch at login"_s, QString()};
    const std::function<QAbstractButton*(const QString&)> makers[] = {
        [](const QString& text) { return new QCheckBox(text); },
        [](const QString& text) { return new QPushButton(text); },
    };
    for (const QAccessible::Role role : {QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::PageTab}) {
        for (const auto& make : makers) {
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString() + " as role " + std::to_string(role));
                const std::unique_ptr<QAbstractButton> button(make(text));
                truneActOnCheckableByClick(*button, role);
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button.get());
                const QStringList actions = actionsThatAct(node);
                // Press and toggle; the loop then checks that neither has a key binding.
                ASSERT_EQ(actions.size(), 2);
                for (const QString& action : actions) {
                    EXPECT_EQ(node->actionInterface()->keyBindingsForAction(action), QStringList())
                        << action.toStdString();
                }
            }
        }
    }
}

// A literal "&" in a button's words is shown and read as it stands and binds no key.
TEST(ButtonTextTest, AnAmpersandIsShownAndReadAndBindsNoKey)
{
    const struct {
        QString words;
        QString text;
    } cases[] = {
        {u"Review & Clean"_s, u"Review && Clean"_s},
        {u"Search & Install"_s, u"Search && Install"_s},
        {u"R&D"_s, u"R&&D"_s},
        {u"Close"_s, u"Close"_s},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.words.toStdString());
        // A round trip: truneButtonText doubles each "&" and truneShownButtonText undoes that, so
        // "R&D" becomes "R&&D" and back again.
        EXPECT_EQ(truneButtonText(test.words), test.text);
        EXPECT_EQ(truneShownButtonText(test.text), test.words);

        TrunePrimaryButton button(truneButtonText(test.words));
        // The doubled "&" is literal, so the button gets no shortcut.
        EXPECT_TRUE(button.shortcut().isEmpty()) << button.shortcut().toString().toStdString();
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&button);
        EXPECT_EQ(node->text(QAccessible::Name), test.words);
        EXPECT_EQ(
            node->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()).join(QString()),
            QString());
    }
    // A single "&" before a letter is taken as a mnemonic mark and dropped from the shown text.
    EXPECT_EQ(truneShownButtonText(u"&Save"_s), u"Save"_s) << "a mnemonic mark is not shown";
}
