/*
 * Caches a widget's unchanging drawing as an image at the painter's pixel size and density, and
 * paints it with a single image copy. paint reuses the held image while size and density match.
 * Otherwise it takes an image that prepare started on another thread through std::async, waiting
 * for it if needed, or draws a new one on the spot. takePrepared consumes the pending future in
 * every case, so a prepared image of the wrong size is dropped. Replacing or destroying the future
 * from std::async waits for its drawing to finish.
 */
#include "kit/ui/TruneSurfaceImage.h"

#include "kit/foundation/TrunePagePrefault.h"

#include <QPaintEngine>
#include <QPainter>

namespace {

// The logical size times the density, rounded by toSize: 300×200 at 1.5 gives 450×300.
QSize pixelSize(QSize size, qreal density)
{
    return (QSizeF(size) * density).toSize();
}

bool fits(const QImage& image, QSize pixels, qreal density)
{
    // Density is compared exactly, so an image made for one density is redrawn for another even at
    // the same pixel size.
    return image.size() == pixels && image.devicePixelRatio() == density;
}

QImage drawnImage(
    QSize pixels, qreal density, TruneSurfaceImage::Opacity opacity, const std::function<void(QPainter&)>& draw)
{
    const bool opaque = opacity == TruneSurfaceImage::Opacity::opaque;
    QImage image(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // Megabytes for a window-sized surface, all of them written below.
    const auto* const bits = reinterpret_cast<const char*>(image.constBits());
    trunePrefaultWholePages(bits, bits + image.sizeInBytes());
    image.setDevicePixelRatio(density);
    // A new QImage's bytes are not initialized, so a translucent image is cleared first; an opaque
    // one is not cleared here.
    if (!opaque)
        image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

} // namespace

TruneSurfaceImage::TruneSurfaceImage(Opacity opacity)
    : m_opacity(opacity)
{
}

void TruneSurfaceImage::paint(QPainter& painter, QSize size, const std::function<void(QPainter&)>& draw)
{
    // The density of the device painted on, not the widget's: a render into an image may be
    // denser than the screen.
    const qreal density = painter.paintEngine()->paintDevice()->devicePixelRatioF();
    const QSize pixels = pixelSize(size, density);
    if (!fits(m_image, pixels, density)) {
        std::optional<QImage> prepared = takePrepared(pixels, density);
        m_image = prepared ? std::move(*prepared) : drawnImage(pixels, density, m_opacity, draw);
    }
    painter.drawImage(QPointF(), m_image);
}

void TruneSurfaceImage::prepare(QSize size, qreal density, std::function<void(QPainter&)> draw)
{
    const QSize pixels = pixelSize(size, density);
    if (fits(m_image, pixels, density) || pixels.isEmpty())
        return;
    // Opacity is copied into the task, so the other thread never reads this object.
    m_prepared = std::async(std::launch::async, [pixels, density, opacity = m_opacity, draw = std::move(draw)] {
        return drawnImage(pixels, density, opacity, draw);
    });
}

std::optional<QImage> TruneSurfaceImage::takePrepared(QSize pixels, qreal density)
{
    if (!m_prepared.valid())
        return std::nullopt;
    QImage image = m_prepared.get();
    return fits(image, pixels, density) ? std::optional(std::move(image)) : std::nullopt;
}
