#pragma once

#include "app/views/parts/AccessibleRows.h"
#include "kit/localization/TruneLanguage.h"

#include <QColor>
#include <QStyledItemDelegate>

// Paints a row of the uninstaller's app picker (UninstallerAppListModel): the app's icon tile, its
// name, and under it its size and, in the date orders, its modification date; the target's row
// on an accent wash, every row over a hairline. A screen reader reads a row as those texts, the
// target's row as the picked one, and offers picking the row's app as its action, announced
// through rowPicked as a click is.
class UninstallerAppRowDelegate final : public QStyledItemDelegate, public AccessibleRows {
    Q_OBJECT

public:
    UninstallerAppRowDelegate(const QColor& accent, QObject* parent = nullptr);

    // The language of the rows' action, set by the picker from its state.
    void setLanguage(TruneLanguage language) { m_language = language; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QString accessibleRowText(const QModelIndex& index) const override;
    std::vector<AccessibleRowAction> accessibleRowActions(const QModelIndex& index) override;
    std::optional<bool> isAccessibleRowPicked(const QModelIndex& index) const override;

    static constexpr qreal iconSize = 26;

signals:
    void rowPicked(const QModelIndex& index);

private:
    QColor m_accent;
    TruneLanguage m_language = TruneLanguage::en;
};
