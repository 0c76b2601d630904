#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// The reading of a button of the kit's own making: its name is its accessible name, or else the
// text it shows (with a literal "&" as shown, never a mnemonic); it reads as pressed while held down.
class TruneButtonAccessible : public QAccessibleWidget {
public:
    TruneButtonAccessible(QAbstractButton* button, QAccessible::Role role);

    QString text(QAccessible::Text which) const override;
    QAccessible::State state() const override;

protected:
    QAbstractButton* button() const;
};
