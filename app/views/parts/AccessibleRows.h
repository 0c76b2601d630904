#pragma once

#include <QString>

#include <functional>
#include <vector>

class QListView;
class QModelIndex;

// One button a painted row offers to assistive technology: the words a screen reader says for it
// and what pressing it does.
struct AccessibleRowAction {
    QString name;
    std::function<void()> trigger;
};

// What the rows of a list tell a screen reader, for rows whose buttons are painted rather than
// widgets: each row's text says what the row shows, and its buttons that take presses now are the
// row's actions. A row delegate implements it; makeRowsAccessible() lets the list's accessible
// tree use it. A row that carries Qt::CheckStateRole is also read as a check box in that state.
class AccessibleRows {
public:
    virtual QString accessibleRowText(const QModelIndex& index) const = 0;
    virtual std::vector<AccessibleRowAction> accessibleRowActions(const QModelIndex& index) = 0;
    // What else a screen reader says of the row, such as the keys that act on it.
    virtual QString accessibleRowDescription(const QModelIndex& index) const
    {
        Q_UNUSED(index);
        return {};
    }

protected:
    ~AccessibleRows() = default;
};

// Gives `list` an accessible tree whose children are its rows, read and acted on through the
// AccessibleRows its item delegate implements. Called once, before the list is first shown.
void makeRowsAccessible(QListView& list);
