/*
 * Paints every leftover row itself: header rows with a category title and count, and item rows
 * with a tick box, a name line with an optional tag capsule, a path line, the size text and a
 * reveal button. The button is drawn from an off-screen TruneGlassButton. checkboxRect and
 * revealRect are shared by painting, mouse hit tests and tooltips, so moving either one moves all
 * three. Mouse clicks and accessible actions report through buttonClicked(button, row), and the
 * delegate never writes to the model. m_language picks the language of accessible texts and
 * tooltips.
 */
#include "app/views/uninstaller/LeftoverRowDelegate.h"

#include "app/models/LeftoverListModel.h"
#include "app/views/parts/StudioListViewStyle.h"
#include "app/views/parts/StudioPlatformTexts.h"
#include "kit/localization/TruneText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSymbols.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes read by both sizeHint and paintItem, so a row's measured height and its painted
// layout stay in step.
constexpr qreal horizontalPadding = 16;
constexpr qreal itemVerticalPadding = 8;
constexpr qreal headerVerticalPadding = 7;
constexpr qreal spacing = 10;
constexpr qreal checkboxSize = 15;
constexpr qreal lineSpacing = 2;
constexpr qreal tagSpacing = 6;
constexpr qreal tagHorizontalPadding = 5.5;
constexpr qreal tagVerticalPadding = 1.5;
constexpr qreal minimumGap = 8;

QFont headerTitleFont()
{
    return truneFont(11, QFont::Bold);
}
QFont headerCountFont()
{
    return truneFont(10.5, QFont::DemiBold, TruneFontDesign::monospaced);
}
QFont fileNameFont()
{
    return truneFont(12.5, QFont::Medium);
}
QFont tagFont()
{
    return truneFont(9, QFont::DemiBold);
}
QFont pathFont()
{
    return truneFont(10.5, QFont::Normal, TruneFontDesign::monospaced);
}
QFont sizeFont()
{
    return truneFont(11.5, QFont::Normal, TruneFontDesign::monospaced);
}

bool isHeader(const QModelIndex& index)
{
    return index.data(LeftoverListModel::IsHeaderRole).toBool();
}

qreal nameLineHeight()
{
    // The name line is as tall as whichever is taller: the file name, or the tag capsule with its
    // vertical padding.
    return std::max(QFontMetricsF(fileNameFont()).height(), QFontMetricsF(tagFont()).height() + 2 * tagVerticalPadding);
}

qreal textColumnHeight()
{
    // The two-line text column that paintItem centres vertically in each item row, and that
    // sizeHint makes room for.
    return nameLineHeight() + lineSpacing + QFontMetricsF(pathFont()).height();
}

} // namespace

LeftoverRowDelegate::LeftoverRowDelegate(const QColor& accent, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_accent(accent)
    , m_revealLook(std::make_unique<TruneGlassButton>(QString()))
{
    // This button is never shown. Its symbol and size serve as the look and the hit area of every
    // row's reveal button.
    m_revealLook->setSymbol(u"folder"_s);
    // Sizing it to its hint makes size() and height() give the painted button size, which
    // revealRect and sizeHint use.
    m_revealLook->resize(m_revealLook->sizeHint());
}

LeftoverRowDelegate::~LeftoverRowDelegate() = default;

QRectF LeftoverRowDelegate::checkboxRect(const QRect& row) const
{
    // The row's bottom pixel belongs to the separator line, so the box is centred on the height
    // above it.
    const QRectF content = QRectF(row).adjusted(0, 0, 0, -1);
    return {content.left() + horizontalPadding, content.center().y() - checkboxSize / 2, checkboxSize, checkboxSize};
}

QRectF LeftoverRowDelegate::revealRect(const QRect& row) const
{
    const QRectF content = QRectF(row).adjusted(0, 0, 0, -1);
    const QSizeF size = m_revealLook->size();
    // The button sits right-aligned inside the padding and centred vertically above the separator.
    return {content.right() - horizontalPadding - size.width(), content.center().y() - size.height() / 2, size.width(),
        size.height()};
}

QSize LeftoverRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isHeader(index)) {
        const qreal line
            = std::max(QFontMetricsF(headerTitleFont()).height(), QFontMetricsF(headerCountFont()).height());
        // A header is as tall as its taller font plus the padding above and below.
        return {option.rect.width(), static_cast<int>(std::ceil(2 * headerVerticalPadding + line))};
    }
    const qreal content = std::max({checkboxSize, textColumnHeight(), qreal(m_revealLook->height())});
    // An item is as tall as the tallest of the box, the text column and the reveal button, plus
    // padding and 1 pixel for the separator. For example, with a 30-pixel text column: 2×8 + 30 +
    // 1 = 47.
    return {option.rect.width(), static_cast<int>(std::ceil(2 * itemVerticalPadding + content + 1))};
}

void LeftoverRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // save and restore hand the painter back to the view unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (isHeader(index))
        paintHeader(*painter, QRectF(option.rect), index);
    else
        paintItem(*painter, option, index);
    painter->restore();
}

void LeftoverRowDelegate::paintHeader(QPainter& painter, const QRectF& row, const QModelIndex& index) const
{
    painter.fillRect(row, TruneGlassTokens::surface1());
    const QRectF inner
        = row.adjusted(horizontalPadding, headerVerticalPadding, -horizontalPadding, -headerVerticalPadding);
    const QString count = index.data(LeftoverListModel::CountRole).toString();
    const QFontMetricsF countMetrics(headerCountFont());
    const qreal countWidth = countMetrics.horizontalAdvance(count);
    painter.setFont(headerCountFont());
    painter.setPen(TruneGlassTokens::textMuted());
    painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, count);

    // The title gets whatever width the right-aligned count leaves, less spacing. It is clamped at
    // 0 and elided to fit.
    const qreal titleWidth = std::max<qreal>(0, inner.width() - countWidth - spacing);
    painter.setFont(headerTitleFont());
    painter.setPen(m_accent);
    painter.drawText(QRectF(inner.left(), inner.top(), titleWidth, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(headerTitleFont())
            .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleWidth));
}

void LeftoverRowDelegate::paintItem(
    QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF row = QRectF(option.rect);
    const QRectF content = row.adjusted(0, 0, 0, -1);
    // Only the row with focus gets the current-row mark.
    if (option.state.testFlag(QStyle::State_HasFocus))
        paintCurrentRowMark(painter, content, m_accent);

    const bool selected = index.data(LeftoverListModel::IsSelectedRole).toBool();
    const QRectF checkbox = checkboxRect(option.rect);
    TruneSymbols::paint(painter, checkbox, selected ? u"checkmark.square.fill"_s : u"square"_s,
        selected ? m_accent : TruneGlassTokens::textMuted());

    const QRectF reveal = revealRect(option.rect);
    painter.save();
    painter.translate(reveal.topLeft());
    TruneGlassButtonLook::paint(painter, *m_revealLook, false, m_revealLook->symbol());
    painter.restore();

    const QString size = index.data(LeftoverListModel::SizeTextRole).toString();
    const QFontMetricsF sizeMetrics(sizeFont());
    const qreal sizeWidth = sizeMetrics.horizontalAdvance(size);
    // The size text ends one spacing left of the reveal button, and its left edge bounds the text
    // column.
    const qreal sizeLeft = reveal.left() - spacing - sizeWidth;
    painter.setFont(sizeFont());
    painter.setPen(TruneGlassTokens::textSecondary());
    painter.drawText(
        QRectF(sizeLeft, content.top(), sizeWidth + 1, content.height()), Qt::AlignLeft | Qt::AlignVCenter, size);

    const qreal left = checkbox.right() + spacing;
    // The text runs from after the box to minimumGap before the size. It is clamped at 0 so narrow
    // rows draw nothing instead of a negative width.
    const qreal width = std::max<qreal>(0, sizeLeft - minimumGap - left);
    qreal top = content.center().y() - textColumnHeight() / 2;

    // The name line: the file name, then the tag in flat lists.
    const QString tag = index.data(LeftoverListModel::TagRole).toString();
    const QFontMetricsF tagMetrics(tagFont());
    const qreal tagWidth = tag.isEmpty() ? 0 : tagMetrics.horizontalAdvance(tag) + 2 * tagHorizontalPadding;
    const QFontMetricsF nameMetrics(fileNameFont());
    // When a tag is present, the name loses room for the tag and its spacing, so the capsule
    // always fits after it.
    const qreal nameRoom = std::max<qreal>(0, width - (tag.isEmpty() ? 0 : tagWidth + tagSpacing));
    const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRoom);
    painter.setFont(fileNameFont());
    painter.setPen(TruneGlassTokens::textPrimary());
    painter.drawText(QRectF(left, top, nameRoom, nameLineHeight()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!tag.isEmpty()) {
        const qreal tagHeight = tagMetrics.height() + 2 * tagVerticalPadding;
        // The capsule follows the elided name's real width, so a short name keeps its tag close.
        const QRectF capsule(left + nameMetrics.horizontalAdvance(name) + tagSpacing,
            top + (nameLineHeight() - tagHeight) / 2, tagWidth, tagHeight);
        painter.fillPath(TruneGlassShapes::capsule(capsule), truneWithOpacity(m_accent, 0.12));
        painter.setFont(tagFont());
        painter.setPen(truneWithOpacity(m_accent, 0.92));
        painter.drawText(capsule, Qt::AlignCenter, tag);
    }

    top += nameLineHeight() + lineSpacing;
    const QFontMetricsF pathMetrics(pathFont());
    painter.setFont(pathFont());
    painter.setPen(TruneGlassTokens::textMuted());
    // Middle elision keeps both the start and the end of the path visible.
    painter.drawText(QRectF(left, top, width, pathMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        pathMetrics.elidedText(index.data(LeftoverListModel::PathRole).toString(), Qt::ElideMiddle, width));

    // The separator is drawn on the bottom pixel that the content rect left out.
    painter.fillRect(
        QRectF(row.left(), row.bottom() - 1, row.width(), 1), truneWithOpacity(TruneGlassTokens::borderSubtle(), 0.45));
}

bool LeftoverRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Header rows and anything other than a mouse release go to the default handling. A release
    // with any button but the left one is rejected.
    if (isHeader(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The box is small; a few points around it count as the box too.
    if (checkboxRect(option.rect).adjusted(-4, -4, 4, 4).contains(mouse->position())) {
        emit buttonClicked(RowButton::checkbox, index.row());
        return true;
    }
    // The widened box is tested first, so where it overlaps the reveal button the box wins.
    if (revealRect(option.rect).contains(mouse->position())) {
        emit buttonClicked(RowButton::reveal, index.row());
        return true;
    }
    return false;
}

QString LeftoverRowDelegate::accessibleRowText(const QModelIndex& index) const
{
    // Empty parts are dropped before joining, so an item without a tag reads, for example, "name,
    // path, size" with no empty gap.
    QStringList parts{index.data(Qt::DisplayRole).toString()};
    if (isHeader(index)) {
        parts.append(index.data(LeftoverListModel::CountRole).toString());
    } else {
        parts.append(
            {index.data(LeftoverListModel::TagRole).toString(), index.data(LeftoverListModel::PathRole).toString(),
                index.data(LeftoverListModel::SizeTextRole).toString()});
    }
    parts.removeAll(QString());
    return parts.join(u", "_s);
}

bool LeftoverRowDelegate::isAccessibleHeading(const QModelIndex& index) const
{
    return index.isValid() && isHeader(index);
}

std::vector<AccessibleRowAction> LeftoverRowDelegate::accessibleRowActions(const QModelIndex& index)
{
    if (!index.isValid() || isHeader(index))
        return {};
    // The action may run long after this call. The persistent index follows the row through model
    // changes, and the action does nothing once the row is gone.
    const auto press = [this, row = QPersistentModelIndex(index)](RowButton button) {
        return [this, row, button] {
            if (row.isValid())
                emit buttonClicked(button, row.row());
        };
    };
    const StudioPlatformTexts::Text reveal = StudioPlatformTexts::revealInFileManager();
    // The first action's name follows whether the row is ticked; each action also names its key.
    return {{index.data(LeftoverListModel::IsSelectedRole).toBool()
                    ? truneText(u"Deselect"_s, u"Seçimi Kaldır"_s, m_language)
                    : truneText(u"Select"_s, u"Seç"_s, m_language),
                press(RowButton::checkbox), truneText(u"Space"_s, u"Boşluk"_s, m_language)},
        {truneText(reveal.english, reveal.turkish, m_language), press(RowButton::reveal),
            truneText(u"Return"_s, u"Enter"_s, m_language)}};
}

bool LeftoverRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // A tooltip appears only over the reveal button of an item row. Anywhere else, any shown
    // tooltip is hidden and the event is ignored, yet still reported as handled.
    if (event->type() == QEvent::ToolTip && !isHeader(index) && revealRect(option.rect).contains(event->pos())) {
        const StudioPlatformTexts::Text reveal = StudioPlatformTexts::revealInFileManager();
        QToolTip::showText(
            event->globalPos(), truneText(reveal.english, reveal.turkish, m_language).toHtmlEscaped(), view);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}
