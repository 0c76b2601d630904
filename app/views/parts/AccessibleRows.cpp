/*
 * Makes the painted rows of a QListView readable by a screen reader. makeRowsAccessible marks a
 * list with a property and installs a factory once, and the factory gives each marked list an
 * AccessibleRowList. That interface hands out one AccessibleRow per model row. Each one is
 * registered with QAccessible and cached by row number, and it asks the list's delegate, through
 * AccessibleRows, for its text, heading role, picked state and actions. When the model inserts,
 * removes, moves, re-lays out or resets rows, the cache is pruned at the next row lookup.
 */
#include "app/views/parts/AccessibleRows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Marks the lists that makeRowsAccessible took on; the factory serves only lists that carry it.
const char* const rowsAccessibleProperty = "truneRowsAccessible";

// Null when the list is gone or its delegate does not implement AccessibleRows; the rows then read
// empty and offer no actions.
AccessibleRows* rowsOf(const QListView* list)
{
    return list ? dynamic_cast<AccessibleRows*>(list->itemDelegate()) : nullptr;
}

// One row of such a list: read as what the row shows, with its painted buttons as actions.
class AccessibleRow final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // m_list is a QPointer, so once the list is destroyed it reads null and isValid turns false.
    AccessibleRow(QListView& list, const QModelIndex& index)
        : m_list(&list)
        , m_index(index)
    {
    }

    const QPersistentModelIndex& index() const { return m_index; }
    const QListView* list() const { return m_list; }

    // Every method that reaches into m_list checks this first: the list must still live and the
    // persistent index must still point at a row.
    bool isValid() const override { return m_list && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // A row is a Heading only when the delegate says so; otherwise, and also when the row is
    // stale, it is a ListItem.
    QAccessible::Role role() const override
    {
        const AccessibleRows* rows = rowsOf(m_list);
        return rows && isValid() && rows->isAccessibleHeading(m_index) ? QAccessible::Heading : QAccessible::ListItem;
    }
    // Texts come from the delegate, so writes are ignored.
    void setText(QAccessible::Text, const QString&) override { }

    QString text(QAccessible::Text which) const override
    {
        const AccessibleRows* rows = rowsOf(m_list);
        if (!rows || !isValid())
            return {};
        if (which == QAccessible::Name)
            return rows->accessibleRowText(m_index);
        if (which == QAccessible::Description)
            return keysText();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = m_list->visualRect(m_index);
        // visualRect is in viewport coordinates; it is mapped to global coordinates here, since
        // rect() reports the row on the screen.
        return {m_list->viewport()->mapToGlobal(row.topLeft()), row.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = canTakeFocus();
        state.focused = m_list->hasFocus() && m_list->currentIndex() == m_index;
        // A row scrolled out of the viewport, or in a hidden list, is marked both invisible and
        // offscreen.
        const bool inView = m_list->isVisible() && m_list->viewport()->rect().intersects(m_list->visualRect(m_index));
        state.invisible = !inView;
        state.offscreen = !inView;
        // The row is checkable only when the model answers CheckStateRole at all, and checked only
        // for Qt::Checked, so Qt::PartiallyChecked reads as unchecked.
        const QVariant check = m_index.data(Qt::CheckStateRole);
        state.checkable = check.isValid();
        state.checked = check.isValid() && check.value<Qt::CheckState>() == Qt::Checked;
        const AccessibleRows* rows = rowsOf(m_list);
        // A nullopt from the delegate means the row cannot be picked, so it is not selectable;
        // otherwise selected follows the returned bool.
        const std::optional<bool> picked = rows ? rows->isAccessibleRowPicked(m_index) : std::nullopt;
        state.selectable = picked.has_value();
        state.selected = picked.value_or(false);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is the only extra interface offered; every other type gets nullptr.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        for (const AccessibleRowAction& action : actions())
            names.append(action.name);
        // The focus action comes after the delegate's actions, and only when the row can take the
        // focus.
        if (canTakeFocus())
            names.append(setFocusAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        // The focus action is matched first; otherwise the first delegate action with that name
        // fires, and an unknown name does nothing.
        if (name == setFocusAction() && canTakeFocus()) {
            takeFocus();
            return;
        }
        for (const AccessibleRowAction& action : actions()) {
            if (action.name == name) {
                action.trigger();
                return;
            }
        }
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        // Only the first action with that name counts; an action without a key yields an empty
        // list.
        for (const AccessibleRowAction& action : actions()) {
            if (action.name == name && !action.key.isEmpty())
                return {action.key};
        }
        return {};
    }

private:
    // Whether the keyboard can land on the row: a row that is enabled, in a list that takes the focus.
    bool canTakeFocus() const
    {
        // The list must be enabled and take focus in some way, and the model must flag the row as
        // enabled.
        return isValid() && m_list->isEnabled() && m_list->focusPolicy() != Qt::NoFocus
            && m_index.flags().testFlag(Qt::ItemIsEnabled);
    }

    // As the keyboard comes to the row: the list takes the focus, then the row becomes its current
    // one, which tells a screen reader that the row has the focus.
    void takeFocus()
    {
        m_list->setFocus(Qt::OtherFocusReason);
        m_list->setCurrentIndex(m_index);
    }

    // "Return: Upgrade; Delete: Uninstall", for the actions a key does too.
    QString keysText() const
    {
        QStringList keys;
        for (const AccessibleRowAction& action : actions()) {
            if (!action.key.isEmpty())
                keys.append(action.key + u": "_s + action.name);
        }
        return keys.join(u"; "_s);
    }

    std::vector<AccessibleRowAction> actions() const
    {
        // The actions are asked of the delegate anew on each call, so they follow the row's
        // current data.
        AccessibleRows* rows = rowsOf(m_list);
        return rows && isValid() ? rows->accessibleRowActions(m_index) : std::vector<AccessibleRowAction>{};
    }

    QPointer<QListView> m_list;
    QPersistentModelIndex m_index;
};

// The list itself: its children are its rows, one interface each, kept while the row lives (a
// screen reader holds on to the row it reads) and dropped when the row goes.
class AccessibleRowList final : public QAccessibleWidget {
public:
    explicit AccessibleRowList(QListView* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    // The row interfaces this list registered are deleted with it, so none outlives the list's
    // interface.
    ~AccessibleRowList() override
    {
        for (const QAccessible::Id id : std::as_const(m_rowIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        // Only the rows under the root index count, and only column 0 is ever used.
        const QAbstractItemModel* model = list()->model();
        return model ? model->rowCount(list()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int row) const override
    {
        const QAbstractItemModel* model = list()->model();
        const QModelIndex index = model ? model->index(row, 0, list()->rootIndex()) : QModelIndex();
        if (!index.isValid())
            return nullptr;
        // The cache is pruned before the lookup, so a cached id for this row number cannot belong
        // to a row that has moved.
        followModel();
        if (const auto kept = m_rowIds.constFind(row); kept != m_rowIds.cend()) {
            // accessibleInterface gives null for an id deleted elsewhere; a new row interface then
            // replaces it under the same row.
            if (QAccessibleInterface* interface = QAccessible::accessibleInterface(*kept))
                return interface;
        }
        auto* made = new AccessibleRow(*list(), index);
        m_rowIds.insert(row, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const AccessibleRow*>(child);
        // Gives -1 for interfaces of other lists and for rows whose index has gone.
        return row && row->list() == list() && row->isValid() ? row->index().row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are global screen coordinates, so they are mapped into the viewport before the
        // hit test.
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    // The factory creates this interface only for a QListView, so the cast holds.
    QListView* list() const { return static_cast<QListView*>(widget()); }

    // Rows that moved are found again by their persistent index; those that went are dropped.
    void followModel() const
    {
        QAbstractItemModel* model = list()->model();
        // On the first call m_model is null, so a list with a model connects to it and prunes at
        // once; a list without a model skips both.
        if (model != m_model) {
            m_model = model;
            m_moved = true;
            // Replacing the watcher destroys the old one, which cuts every connection to the
            // previous model.
            m_watch = std::make_unique<QObject>();
            if (model) {
                // The signals only set the flag; pruning waits for the next row lookup.
                const auto moved = [this] { m_moved = true; };
                QObject::connect(model, &QAbstractItemModel::rowsInserted, m_watch.get(), moved);
                QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_watch.get(), moved);
                QObject::connect(model, &QAbstractItemModel::rowsMoved, m_watch.get(), moved);
                QObject::connect(model, &QAbstractItemModel::layoutChanged, m_watch.get(), moved);
                QObject::connect(model, &QAbstractItemModel::modelReset, m_watch.get(), moved);
            }
        }
        if (!m_moved)
            return;
        m_moved = false;
        QHash<int, QAccessible::Id> kept;
        for (const QAccessible::Id id : std::as_const(m_rowIds)) {
            // The cast holds because only AccessibleRow interfaces are registered into m_rowIds.
            const auto* row = static_cast<const AccessibleRow*>(QAccessible::accessibleInterface(id));
            // Each id is keyed again by its row's current number: if row 3 is removed, the
            // interface at row 5 is kept under 4 and row 3's is deleted, and when two ids land on
            // one row, the later one is deleted.
            if (row && row->index().isValid() && row->index().model() == model && !kept.contains(row->index().row()))
                kept.insert(row->index().row(), id);
            else
                QAccessible::deleteAccessibleInterface(id);
        }
        m_rowIds = std::move(kept);
    }

    mutable QHash<int, QAccessible::Id> m_rowIds; // by row
    // A QPointer, so a deleted model reads null and the next lookup counts it as a change.
    mutable QPointer<QAbstractItemModel> m_model;
    mutable std::unique_ptr<QObject> m_watch; // holds the connections to the model's signals
    mutable bool m_moved = false;
};

QAccessibleInterface* accessibleRowListFactory(const QString& className, QObject* object)
{
    auto* list = qobject_cast<QListView*>(object);
    // Lists without the property, and any other class name, get nullptr, which leaves them to
    // other factories or to Qt's own interfaces.
    if (className != QLatin1String("QListView") || !list || !list->property(rowsAccessibleProperty).toBool())
        return nullptr;
    return new AccessibleRowList(list);
}

} // namespace

void makeRowsAccessible(QListView& list)
{
    // The static is initialised once per process, so the factory is installed only once however
    // many lists call this.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleRowListFactory);
        return true;
    }();
    Q_UNUSED(installed);
    list.setProperty(rowsAccessibleProperty, true);
    // While a screen reader listens, giving the list its model already made it a stock accessible
    // list of plain rows, which Qt keeps for the list's life; that one gives way to the rows'.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&list);
    if (made && !dynamic_cast<AccessibleRowList*>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        // Asking again after the delete makes Qt build the list's interface anew, now through the
        // factory.
        QAccessible::queryAccessibleInterface(&list);
    }
}
