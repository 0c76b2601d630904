/*
 * Paints each ignored-identifier row as a monospaced identifier, elided in the middle, on the
 * left, with a Restore button drawn from one never-shown button widget on the right. It turns a
 * left click on that button into restoreRequested with the row's text. rowHeight, restoreRect and
 * identifierRect supply the geometry used by paint, editorEvent and helpEvent alike, so the
 * clickable area matches what is drawn. A tooltip gives the full identifier only when it is
 * elided.
 */
#include "app/views/settings/IgnoredAppRowDelegate.h"

#include "app/views/parts/StudioListViewStyle.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSheetParts.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

constexpr qreal verticalPadding = 4;
constexpr qreal spacing = 6;

QFont identifierFont()
{
    return truneFont(12, QFont::Normal, TruneFontDesign::monospaced);
}

} // namespace

// m_restoreLook serves only as the look and size of every painted Restore button. The row geometry
// depends on setRestoreText having sized it.
IgnoredAppRowDelegate::IgnoredAppRowDelegate(QAbstractItemView& view)
    : QStyledItemDelegate(&view)
    , m_view(view)
    , m_restoreLook(std::make_unique<TruneGlassButton>(QString()))
{
}

IgnoredAppRowDelegate::~IgnoredAppRowDelegate() = default;

void IgnoredAppRowDelegate::setRestoreText(const QString& text)
{
    m_restoreLook->setText(text);
    // Resizing to sizeHint matters because rowHeight and restoreRect read the button's size.
    m_restoreLook->resize(m_restoreLook->sizeHint());
}

int IgnoredAppRowDelegate::rowHeight() const
{
    // The height is the taller of the font line and the button, plus padding above and below. A
    // 15.2 font line and a 24 button give ceil(8 + 24) = 32.
    const qreal content = std::max(QFontMetricsF(identifierFont()).height(), qreal(m_restoreLook->height()));
    return static_cast<int>(std::ceil(2 * verticalPadding + content));
}

QRectF IgnoredAppRowDelegate::restoreRect(const QRect& row) const
{
    // The row rect from sizeHint includes rowGap, so rowHeight is used instead. This keeps the
    // button centred on the content, not on the gap.
    const QRectF content(row.left(), row.top(), row.width(), rowHeight());
    const QSizeF size = m_restoreLook->size();
    return {content.right() - size.width(), content.center().y() - size.height() / 2, size.width(), size.height()};
}

QRectF IgnoredAppRowDelegate::identifierRect(const QRect& row) const
{
    const qreal right = restoreRect(row).left() - spacing;
    // The width is clamped at 0 when the button leaves no room.
    return {qreal(row.left()), qreal(row.top()), std::max<qreal>(0, right - row.left()), qreal(rowHeight())};
}

QString IgnoredAppRowDelegate::shownIdentifier(const QModelIndex& index, qreal width) const
{
    return QFontMetricsF(identifierFont()).elidedText(index.data().toString(), Qt::ElideMiddle, width);
}

QSize IgnoredAppRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // rowGap sits below each row; paint removes it before drawing the focus mark.
    return {option.rect.width(), rowHeight() + rowGap};
}

void IgnoredAppRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    if (option.state.testFlag(QStyle::State_HasFocus))
        paintCurrentRowMark(*painter, QRectF(option.rect).adjusted(0, 0, 0, -rowGap), TruneGlassTokens::textPrimary());
    const QRectF identifier = identifierRect(option.rect);
    painter->setFont(identifierFont());
    painter->setPen(TruneGlassTokens::textPrimary());
    painter->drawText(identifier, Qt::AlignLeft | Qt::AlignVCenter, shownIdentifier(index, identifier.width()));

    const QRectF restore = restoreRect(option.rect);
    painter->translate(restore.topLeft());
    // Only the row where a press began looks pressed. The shared widget is reset afterwards, so
    // the next row paints unpressed.
    m_restoreLook->setDown(m_pressed.isValid() && m_pressed == index);
    TruneGlassButtonLook::paint(*painter, *m_restoreLook, false, {});
    m_restoreLook->setDown(false);
    painter->restore();
}

bool IgnoredAppRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Only left-button presses and releases are handled here; other mouse buttons are refused.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool onButton = restoreRect(option.rect).contains(mouse->position());
    // The viewport is repainted so the pressed look appears or clears.
    m_view.viewport()->update();
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = onButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
        return onButton;
    }
    // A click needs both the press and the release on the button of the same row. A drag off the
    // button, or onto another row, does nothing.
    const bool clicked = onButton && m_pressed == index;
    m_pressed = QPersistentModelIndex();
    if (clicked)
        emit restoreRequested(index.data().toString());
    return clicked;
}

// This always reports the event as handled. If there is no eliding or the pointer is off the
// identifier, any tooltip is hidden.
bool IgnoredAppRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRectF identifier = identifierRect(option.rect);
    const QString full = index.data().toString();
    if (event->type() == QEvent::ToolTip && identifier.contains(event->pos())
        && shownIdentifier(index, identifier.width()) != full) {
        QToolTip::showText(event->globalPos(), truneToolTipText(full), view);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}
