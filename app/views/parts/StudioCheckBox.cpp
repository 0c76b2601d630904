/*
 * A check box drawn as a symbol square with its text beside it, inside a margin that leaves room
 * for the focus ring. sizeHint and paintEvent use the same box size, gap and margin.
 * minimumSizeHint returns the full hint, so the text is cut short only when a layout forces the
 * box narrower.
 */
#include "app/views/parts/StudioCheckBox.h"

#include "kit/ui/TruneCheckableAccessible.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSymbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The same square the leftover rows tick.
constexpr qreal boxSize = 15;
constexpr qreal textSpacing = 6;
// The margin is kept on every side because the focus ring is drawn around the whole widget.
constexpr qreal ringMargin = 3;

} // namespace

StudioCheckBox::StudioCheckBox(const QColor& accent, QWidget* parent)
    : QCheckBox(parent)
    , m_accent(accent)
{
    truneActOnCheckableByClick(*this, QAccessible::CheckBox);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize StudioCheckBox::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = boxSize + textSpacing + metrics.horizontalAdvance(text()) + 2 * ringMargin;
    const qreal height = std::max(boxSize, metrics.height()) + 2 * ringMargin;
    // For example, a text 80 px wide gives 15 + 6 + 80 + 6 = 107 px.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize StudioCheckBox::minimumSizeHint() const
{
    return sizeHint();
}

bool StudioCheckBox::hitButton(const QPoint& pos) const
{
    // A press anywhere in the widget, the text included, counts as a hit, not only on the square.
    return rect().contains(pos);
}

void StudioCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // When disabled, everything is drawn at 45% opacity.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF inner = QRectF(rect()).adjusted(ringMargin, ringMargin, -ringMargin, -ringMargin);
    // The square is centred vertically within the inner area.
    const QRectF box(inner.left(), inner.center().y() - boxSize / 2, boxSize, boxSize);
    TruneSymbols::paint(painter, box, isChecked() ? u"checkmark.square.fill"_s : u"square"_s,
        isChecked() ? m_accent : TruneGlassTokens::textMuted());
    painter.setFont(font());
    painter.setPen(TruneGlassTokens::textPrimary());
    const QRectF textArea = inner.adjusted(boxSize + textSpacing, 0, 0, 0);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textArea.width()));
    if (TruneGlassShapes::showsFocusRing(*this))
        TruneGlassShapes::paintFocusRing(painter, QRectF(rect()), 6, TruneGlassTokens::textPrimary());
}
