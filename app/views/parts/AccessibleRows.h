#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QListView;
class QModelIndex;

// One button a painted row offers to assistive technology: the words a screen reader says for it,
// what pressing it does, and the key that does the same on the list's current row (empty when no
// key does), as the row's language names it.
struct AccessibleRowAction {
    QString name;
    std::function<void()> trigger;
    QString key = {};
};

// What the rows of a list tell a screen reader, for rows whose buttons are painted rather than
// widgets: each row's text says what the row shows, and its buttons that take presses now are the
// row's actions; the keys of those actions are the row's description. A row the keyboard can land
// on also takes the focus when asked, as the keyboard would bring it there. A row delegate
// implements it; makeRowsAccessible() lets the list's accessible tree use it. A row that carries
// Qt::CheckStateRole is also read as a check box in that state.
class AccessibleRows {
public:
    virtual QString accessibleRowText(const QModelIndex& index) const = 0;
    virtual std::vector<AccessibleRowAction> accessibleRowActions(const QModelIndex& index) = 0;
    // A row that heads a group of rows (a category title) is read as a heading, not as an item.
    virtual bool isAccessibleHeading(const QModelIndex& index) const
    {
        Q_UNUSED(index);
        return false;
    }
    // In a list whose rows pick one thing (an app to look at), whether the row is the one picked;
    // none for rows that pick nothing.
    virtual std::optional<bool> isAccessibleRowPicked(const QModelIndex& index) const
    {
        Q_UNUSED(index);
        return std::nullopt;
    }

protected:
    ~AccessibleRows() = default;
};

// Gives `list` an accessible tree whose children are its rows, read and acted on through the
// AccessibleRows its item delegate implements. Called once, before the list is first shown; it
// may come after the list got its model.
void makeRowsAccessible(QListView& list);
