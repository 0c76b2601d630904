#include "kit/ui/TruneBackingStoreWarmup.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

QColor shownAt(const QWidget& window, QPoint point)
{
    const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    return image && image->rect().contains(point) ? image->pixelColor(point) : QColor();
}

} // namespace

// Warmed at its first size, a window stays hidden; shown, at that size or another, its first frame
// lands in the store at the window's size.
TEST(BackingStoreWarmupTest, AWarmedWindowStaysHiddenAndItsFirstFramePaintsWhole)
{
    for (const QSize shownSize : {QSize(320, 200), QSize(400, 260)}) {
        SCOPED_TRACE(testing::Message() << "shown at " << shownSize.width() << "x" << shownSize.height());
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::darkCyan);
        window.setPalette(palette);
        window.resize(320, 200);

        truneWarmBackingStore(window);
        EXPECT_FALSE(window.isVisible());
        ASSERT_NE(window.backingStore(), nullptr);
        EXPECT_EQ(window.backingStore()->size(), QSize(320, 200));

        window.resize(shownSize);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint farCorner(shownSize.width() - 1, shownSize.height() - 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownAt(window, farCorner) == QColor(Qt::darkCyan); }));
        EXPECT_EQ(window.backingStore()->size(), shownSize);
    }
}

// A later launch builds its window and ends without showing it: the store goes with the window
// while its pages may still be being readied, which must neither crash nor hang.
TEST(BackingStoreWarmupTest, AWarmedWindowNeverShownGoesCleanly)
{
    for (int round = 0; round < 8; ++round) {
        auto window = std::make_unique<QWidget>();
        window->resize(1240, 780);
        truneWarmBackingStore(*window);
        ASSERT_NE(window->backingStore(), nullptr);
        window.reset();
    }
}
