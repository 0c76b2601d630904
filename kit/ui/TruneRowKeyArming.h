#pragma once

#include <QObject>

class QAbstractItemView;

// Whether the keys that act on a list's current row (Return upgrades it, Space ticks it ...) may act
// now. A list that gets the focus from the program rather than from the user (the focus kept for a
// control that went out of use, say) holds them back: its current row is only where the reading
// starts, and the next Space or Return would act on a row the user never chose. The user arms them
// by moving within the list (an arrow, Home, End, a page key, a click) or by coming to it with Tab.
class TruneRowKeyArming final : public QObject {
public:
    explicit TruneRowKeyArming(QAbstractItemView& list);

    bool isArmed() const { return m_armed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView& m_list;
    bool m_armed = true;
};
