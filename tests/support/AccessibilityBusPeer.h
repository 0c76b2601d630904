#pragma once

#include <QString>

#include <memory>
#include <optional>

class QAccessibleInterface;

// A screen reader's questions to this program over the accessibility bus, asked as one from
// outside asks them: the program is found through the bus's registry, and an object by the id the
// program gives its accessible interface there. The program answers on its own thread's event
// loop, so each question waits while events run. Needs the bus of startPrivateAccessibilityBus().
class AccessibilityBusPeer final {
public:
    // The AT-SPI states the tests ask about, by their numbers on the bus.
    enum class State { checked = 4, focused = 12 };

    AccessibilityBusPeer();
    ~AccessibilityBusPeer();

    // Connects to the bus and finds in the registry the program of process `pid`, this one when
    // none is named; false when either fails.
    bool connect(qint64 pid = 0);

    // The role's name as a screen reader reads it ("radio button"); empty without an answer.
    QString roleName(QAccessibleInterface* node);
    // Whether the object's state set holds `state`; none without an answer.
    std::optional<bool> has(QAccessibleInterface* node, State state);
    // What the program answers when asked to give the object the keyboard focus; none without an answer.
    std::optional<bool> grabFocus(QAccessibleInterface* node);

    // Questions to another program, about the first object in its tree (hidden ones too) whose
    // name a screen reader reads as `name`. They wait for the answer without running this
    // program's events.
    // Runs the object's first action (a button's press); false without such an object or an answer.
    bool press(const QString& name);
    // Whether the object's state set holds `state`; none without such an object or an answer.
    std::optional<bool> has(const QString& name, State state);

private:
    struct Bus;
    std::unique_ptr<Bus> m_bus;
};
