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

    // Connects to the bus and finds this program in the registry; false when either fails.
    bool connect();

    // The role's name as a screen reader reads it ("radio button"); empty without an answer.
    QString roleName(QAccessibleInterface* node);
    // Whether the object's state set holds `state`; none without an answer.
    std::optional<bool> has(QAccessibleInterface* node, State state);
    // What the program answers when asked to give the object the keyboard focus; none without an answer.
    std::optional<bool> grabFocus(QAccessibleInterface* node);

private:
    struct Bus;
    std::unique_ptr<Bus> m_bus;
};
