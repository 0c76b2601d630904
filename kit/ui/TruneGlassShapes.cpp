#include "kit/ui/TruneGlassShapes.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

constexpr qreal focusRingWidth = 2;

QPainterPath shape(const QRectF& rect, qreal radius)
{
    return radius < 0 ? TruneGlassShapes::capsule(rect) : TruneGlassShapes::roundedRect(rect, radius);
}

// The shape of `rect` moved in by `by` on every side, its radius shrunk by as much.
QPainterPath insetShape(const QRectF& rect, qreal radius, qreal by)
{
    return shape(rect.adjusted(by, by, -by, -by), radius < 0 ? radius : std::max<qreal>(0, radius - by));
}

// The band between the shape and the same shape inset by `width`, filled.
void fillBandInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    QPainterPath band = shape(rect, radius);
    if (!rect.adjusted(width, width, -width, -width).isEmpty())
        band.addPath(insetShape(rect, radius, width));
    band.setFillRule(Qt::OddEvenFill);
    painter.fillPath(band, color);
}

// A pen of `width` whose centre line runs half a width in.
void strokeHalfAWidthIn(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(insetShape(rect, radius, width / 2));
    painter.restore();
}

// Paints a line of `width` that lies inside the edge of `rect`'s shape. A pen a pixel wide or
// thinner goes down a pixel at a time, slowest along the widget's edge where it is clipped: a wide
// panel's outline costs several times as much stroked as filled as a band, and the band also keeps
// all of its ink inside the edge. For a button or a badge the band's setup costs more than its few
// pixels save, so those are stroked.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    constexpr qreal filledFromWidthPlusHeight = 300;
    if (rect.width() + rect.height() >= filledFromWidthPlusHeight)
        fillBandInside(painter, rect, radius, color, width);
    else
        strokeHalfAWidthIn(painter, rect, radius, color, width);
}

} // namespace

namespace TruneGlassShapes {

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    const qreal fitted = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, fitted, fitted);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void paintGlassShape(
    QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border, qreal borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(rect, radius), fill);
    strokeInside(painter, rect, radius, border, borderWidth);
    painter.restore();
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    strokeInside(painter, rect, radius, color, focusRingWidth);
    painter.restore();
}

bool showsFocusRing(const QWidget& widget)
{
    // Qt marks a window whose focus last moved by keyboard; a click or an activation clears it.
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace TruneGlassShapes
