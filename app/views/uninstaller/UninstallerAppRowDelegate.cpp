/*
 * Draws each app row and gives the screen reader its text, its one action and its picked state.
 * sizeHint and paint share the same measures: padding, the icon size, and a text block of the name
 * line, a gap and one detail line. The painted block therefore fits the reported height. paint
 * lays down the wash and focus mark, centres the icon and texts vertically, and ends with a
 * hairline in the row's last pixel.
 */
#include "app/views/uninstaller/UninstallerAppRowDelegate.h"

#include "app/models/UninstallerAppListModel.h"
#include "app/views/parts/AppIconThumbnail.h"
#include "app/views/parts/StudioListViewStyle.h"
#include "kit/localization/TruneText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 8;
constexpr qreal spacing = 10;
constexpr qreal lineSpacing = 1.5;
constexpr qreal detailSpacing = 6;

// The selected row's name is bolder. sizeHint always measures the bold font so a row's height does
// not change with selection, which the picker's uniform item sizes rely on.
QFont nameFont(bool selected)
{
    return truneFont(12.5, selected ? QFont::DemiBold : QFont::Medium);
}

QFont sizeFont()
{
    return truneFont(10.5, QFont::Normal, TruneFontDesign::monospaced);
}

QFont dateFont()
{
    return truneFont(10, QFont::Normal, TruneFontDesign::monospaced);
}

// Size and date share one line in different fonts, so the line is as tall as the taller of the
// two.
qreal detailLineHeight()
{
    return std::max(QFontMetricsF(sizeFont()).height(), QFontMetricsF(dateFont()).height());
}

} // namespace

UninstallerAppRowDelegate::UninstallerAppRowDelegate(const QColor& accent, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_accent(accent)
{
}

QSize UninstallerAppRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const qreal texts = QFontMetricsF(nameFont(true)).height() + lineSpacing + detailLineHeight();
    // The extra 1 is the hairline. For example, with a name height of 16 and a detail height of
    // 14, the texts take 16 + 1.5 + 14 = 31.5, which beats the 26 icon. That gives 16 + 31.5 + 1 =
    // 48.5, rounded up to 49.
    const qreal height = 2 * verticalPadding + std::max(iconSize, texts) + 1;
    return {option.rect.width(), static_cast<int>(std::ceil(height))};
}

void UninstallerAppRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = index.data(UninstallerAppListModel::IsSelectedRole).toBool();
    const QRectF row = QRectF(option.rect);
    // The content leaves out the bottom pixel, where the hairline goes, so the wash and focus mark
    // never cover it.
    const QRectF content = row.adjusted(0, 0, 0, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected)
        painter->fillRect(content, truneWithOpacity(m_accent, 0.22));
    if (option.state.testFlag(QStyle::State_HasFocus))
        paintCurrentRowMark(*painter, content, m_accent);

    const QRectF icon(content.left() + horizontalPadding, content.center().y() - iconSize / 2, iconSize, iconSize);
    AppIconThumbnail::paintTile(*painter, icon, index.data(UninstallerAppListModel::PathRole).toString());

    const QFont name = nameFont(selected);
    const QFontMetricsF nameMetrics(name);
    const qreal textsHeight = nameMetrics.height() + lineSpacing + detailLineHeight();
    const qreal left = icon.right() + spacing;
    // Clamped at 0 so a row narrower than the icon and padding gives an empty text width rather
    // than a negative one.
    const qreal width = std::max<qreal>(0, content.right() - horizontalPadding - left);
    // The name and detail lines are centred as one block, the same block sizeHint measured.
    qreal top = content.center().y() - textsHeight / 2;
    painter->setFont(name);
    painter->setPen(TruneGlassTokens::textPrimary());
    painter->drawText(QRectF(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));

    top += nameMetrics.height() + lineSpacing;
    const QString size = index.data(UninstallerAppListModel::SizeTextRole).toString();
    const QFontMetricsF sizeMetrics(sizeFont());
    painter->setFont(sizeFont());
    painter->setPen(index.data(UninstallerAppListModel::SizeHighlightedRole).toBool() ? truneWithOpacity(m_accent, 0.92)
                                                                                      : TruneGlassTokens::textMuted());
    const QRectF line(left, top, width, detailLineHeight());
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, size);
    const QString date = index.data(UninstallerAppListModel::DateTextRole).toString();
    if (!date.isEmpty()) {
        // The date starts 6 past the width the size text takes in its own font, and is elided to
        // whatever remains of the line.
        const qreal dateLeft = left + sizeMetrics.horizontalAdvance(size) + detailSpacing;
        const qreal dateWidth = std::max<qreal>(0, line.right() - dateLeft);
        painter->setFont(dateFont());
        painter->setPen(TruneGlassTokens::textMuted());
        painter->drawText(QRectF(dateLeft, top, dateWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(dateFont()).elidedText(date, Qt::ElideRight, dateWidth));
    }

    // A QRectF made from a QRect has its bottom at y + height, so this fills exactly the pixel
    // left out of content.
    painter->fillRect(
        QRectF(row.left(), row.bottom() - 1, row.width(), 1), truneWithOpacity(TruneGlassTokens::borderSubtle(), 0.45));
    painter->restore();
}

QString UninstallerAppRowDelegate::accessibleRowText(const QModelIndex& index) const
{
    return index.data(Qt::AccessibleTextRole).toString();
}

std::vector<AccessibleRowAction> UninstallerAppRowDelegate::accessibleRowActions(const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    // The single action has a localized name, a key hint and a callback. The callback holds a
    // persistent index, so it still refers to the same row after the model changes and does
    // nothing once that row is gone.
    return {{truneText(u"Select"_s, u"Seç"_s, m_language),
        [this, row = QPersistentModelIndex(index)] {
            if (row.isValid())
                emit rowPicked(row);
        },
        truneText(u"Return"_s, u"Enter"_s, m_language)}};
}

// The row counts as picked exactly when the model marks it selected, the same flag that paints the
// accent wash.
std::optional<bool> UninstallerAppRowDelegate::isAccessibleRowPicked(const QModelIndex& index) const
{
    return index.data(UninstallerAppListModel::IsSelectedRole).toBool();
}
