#include "kit/ui/TruneComboBoxCaption.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* readByCaptionProperty = "truneReadByCaption";

// The combo box with its caption as its name; its value, its list of entries as its one child
// and its popup as its action are what the stock one offers. The value is also its read-only
// text, which is where a screen reader on this platform reads what a closed combo box shows.
class CaptionedComboBox final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CaptionedComboBox(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override
    {
        return which == QAccessible::Value ? box()->currentText() : QAccessibleWidget::text(which);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return box()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(box()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// Names the box's list of entries after the box each time it opens, so that a screen reader
// entering the list says what it picks.
class PopupNamer final : public QObject {
public:
    explicit PopupNamer(QComboBox& box)
        : QObject(&box)
        , m_box(box)
    {
        box.view()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box.view() && event->type() == QEvent::Show)
            m_box.view()->setAccessibleName(QAccessible::queryAccessibleInterface(&m_box)->text(QAccessible::Name));
        return false;
    }

private:
    QComboBox& m_box;
};

QAccessibleInterface* captionedComboBoxFactory(const QString& className, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    if (className != "QComboBox"_L1 || !box || !box->property(readByCaptionProperty).toBool())
        return nullptr;
    return new CaptionedComboBox(box);
}

} // namespace

void truneReadComboBoxByItsCaption(QComboBox& box)
{
    static const bool installed = [] {
        QAccessible::installFactory(captionedComboBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
    box.setProperty(readByCaptionProperty, true);
    new PopupNamer(box);
}
