#include "kit/ui/TruneComboBoxCaption.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* readByCaptionProperty = "truneReadByCaption";

// The combo box with its caption as its name; its value, its list of entries as its one child
// and its popup as its action are what the stock one offers.
class CaptionedComboBox final : public QAccessibleWidget {
public:
    explicit CaptionedComboBox(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text which) const override
    {
        return which == QAccessible::Value ? box()->currentText() : QAccessibleWidget::text(which);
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
}
