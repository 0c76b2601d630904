#include "kit/ui/TruneGroundBackground.h"

#include "kit/ui/TruneGlassTokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

constexpr qreal glowStartRadius = 20;
constexpr qreal glowEndRadius = 520;
constexpr double glowOpacity = 0.09;

QLinearGradient diagonalGradient(const QRectF& rect, const TruneGroundStops& stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, stops.topLeft);
    gradient.setColorAt(0.5, stops.middle);
    gradient.setColorAt(1, stops.bottomRight);
    return gradient;
}

// Full glow inside the start radius, fading to clear at the end radius.
QRadialGradient cornerGlow(const QPointF& corner)
{
    const QColor glow = QColor::fromRgbF(1, 1, 1, glowOpacity);
    QColor clear = glow;
    clear.setAlphaF(0);
    QRadialGradient gradient(corner, glowEndRadius);
    gradient.setColorAt(0, glow);
    gradient.setColorAt(glowStartRadius / glowEndRadius, glow);
    gradient.setColorAt(1, clear);
    return gradient;
}

// The glow is clear beyond its end radius: only the square around its corner is filled.
QRectF glowBounds(const QRectF& bounds)
{
    return QRectF(bounds.topLeft(), QSizeF(glowEndRadius, glowEndRadius)).intersected(bounds);
}

std::function<void(QPainter&)> groundDrawing(QSize size, TruneProductPalette palette)
{
    return [bounds = QRectF(QPointF(), QSizeF(size)), palette](QPainter& ground) {
        ground.fillRect(bounds, diagonalGradient(bounds, groundStops(palette)));
        ground.fillRect(glowBounds(bounds), cornerGlow(bounds.topLeft()));
    };
}

} // namespace

TruneGroundBackground::TruneGroundBackground(TruneProductPalette palette, QWidget* parent)
    : QWidget(parent)
    , m_palette(palette)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    truneApplyGlassPalette(*this, m_palette);
}

void TruneGroundBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_image.paint(painter, size(), groundDrawing(size(), m_palette));
}

// A window's first frame waits for its ground; drawn on another thread from the moment the
// window is shown, it is ready by then (or nearly) while the rest of the frame is laid out.
void TruneGroundBackground::showEvent(QShowEvent*)
{
    m_image.prepare(size(), devicePixelRatioF(), groundDrawing(size(), m_palette));
}
