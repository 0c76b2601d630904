/*
 * Reads an empty buffer as PNG on a thread of its own, so that the image plugins load there.
 */
#include "kit/ui/TruneImagePlugins.h"

#include <QBuffer>
#include <QImageReader>

namespace TruneImagePlugins {

std::future<void> loadInBackground()
{
    return std::async(std::launch::async, [] {
        QBuffer nothing;
        QImageReader reader(&nothing, "png");
        reader.canRead();
    });
}

} // namespace TruneImagePlugins
