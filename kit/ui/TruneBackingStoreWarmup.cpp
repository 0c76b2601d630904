#include "kit/ui/TruneBackingStoreWarmup.h"

#include "kit/foundation/TrunePagePrefault.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <future>

namespace {

// Readies the store's pages on a thread of its own while the window is still being set up, and
// holds the window's showing until they are ready, so nothing paints into the store meanwhile.
// A child of the window: it goes, waiting for the thread, before the window's store does.
class StorePagesReadying final : public QObject {
public:
    StorePagesReadying(QWidget& window, const char* begin, const char* end)
        : QObject(&window)
        , m_ready(std::async(std::launch::async, [begin, end] {
            trunePrefaultWholePages(begin, end);
            truneTouchPages(begin, end);
        }))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_ready.wait();
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::future<void> m_ready;
};

} // namespace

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
    new StorePagesReadying(window, bits, bits + image->sizeInBytes());
}
