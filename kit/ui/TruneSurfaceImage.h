#pragma once

#include <QImage>

#include <functional>
#include <future>
#include <optional>

class QPainter;
class QSize;

// What a widget paints alike on every frame while its size stays the same (a ground, a glass
// panel), drawn once into an image and copied from there. Whatever lies above such a widget
// repaints it beneath on each of its own frames, a scrolled list on every wheel step.
class TruneSurfaceImage final {
public:
    enum class Opacity { opaque, translucent };

    explicit TruneSurfaceImage(Opacity opacity);

    // Copies the image to the painter's origin, first drawing it with `draw` (in the widget's
    // coordinates) when `size` or the pixel density of the painter's device changed since.
    void paint(QPainter& painter, QSize size, const std::function<void(QPainter&)>& draw);
    // Starts drawing the image for `size` at `density` on another thread, for a paint still to
    // come (a widget just shown or resized), which takes it, waiting for the rest if need be. `draw`
    // runs on that thread: it may read only what it holds.
    void prepare(QSize size, qreal density, std::function<void(QPainter&)> draw);
    // Lets the image go, for a widget that is not shown: the next paint draws it again.
    void release() { m_image = QImage(); }

private:
    std::optional<QImage> takePrepared(QSize pixels, qreal density);

    Opacity m_opacity;
    QImage m_image;
    std::future<QImage> m_prepared;
};
