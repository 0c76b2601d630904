#include "kit/ui/TruneBackingStoreWarmup.h"

#include "kit/foundation/TrunePagePrefault.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

void truneWarmBackingStore(QWidget& window)
{
    static_cast<void>(window.winId());
    QBackingStore* const store = window.backingStore();
    if (!store)
        return;
    store->resize(window.size());
    // A store that paints through the graphics card rather than into an image has nothing to warm.
    const auto* const image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull())
        return;
    const auto* const bits = reinterpret_cast<const char*>(image->constBits());
    trunePrefaultWholePages(bits, bits + image->sizeInBytes());
}
