/*
 * Implements the view-test helpers: reading what a widget tree shows (label, button and tooltip
 * texts), driving it with simulated clicks and keys, walking the Tab order, rendering a widget
 * alone to tell a dialog button's top-edge mark, and laying a view into a ground window. The
 * helpers that act (click, typeInto, placeOnGround) end with settle(), so a caller can read the
 * result right after.
 */
#include "tests/support/ViewTestHarness.h"

#include "kit/ui/TruneElidedLabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QVBoxLayout>

QColor studioAccent()
{
    return accentColor(TruneProductPalette::deepEmerald);
}

QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    for (QLabel* label : findShown<QLabel>(root))
        texts.append(label->text());
    for (TruneElidedLabel* label : findShown<TruneElidedLabel>(root))
        texts.append(label->text());
    for (QAbstractButton* button : findShown<QAbstractButton>(root))
        texts.append(button->text());
    // Drops labels and buttons without text, such as icon-only buttons, so only shown words
    // remain.
    texts.removeAll(QString());
    return texts;
}

QString shownToolTip()
{
    const QString tip = QToolTip::text();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    settle();
}

void typeInto(QWidget* widget, const QString& text)
{
    QTest::keyClicks(widget, text);
    settle();
}

QList<QWidget*> tabStops(QWidget& window)
{
    QList<QWidget*> stops;
    for (int step = 0; step < 200; ++step) {
        // With no focus yet, the first Tab goes to the window itself, which passes focus to its
        // first stop.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // A cycle A, B, C ends on the fourth press, when A comes back, and returns A, B, C; losing
        // focus also ends the walk.
        if (!focused || stops.contains(focused))
            break;
        stops.append(focused);
    }
    return stops;
}

QImage renderedAlone(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

ButtonMark buttonMark(QWidget& button)
{
    const QImage image = renderedAlone(button);
    const int x = image.width() / 2;
    // Rows 0 and 1 at the middle column: both at least 215 is the ring; outer 220 with inner 180
    // gives defaultFrame.
    const int outer = qGray(image.pixel(x, 0));
    const int inner = qGray(image.pixel(x, 1));
    if (outer >= 215 && inner >= 215)
        return ButtonMark::focusRing;
    if (outer >= 150)
        return ButtonMark::defaultFrame;
    return ButtonMark::none;
}

void placeOnGround(TruneGroundBackground& window, QWidget* view, ViewPlace place, QSize size)
{
    auto* column = new QVBoxLayout(&window);
    switch (place) {
    case ViewPlace::fill:
        column->setContentsMargins(0, 0, 0, 0);
        // addWidget reparents the view to the window, so the window deletes it.
        column->addWidget(view);
        break;
    case ViewPlace::top:
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(view);
        column->addStretch(1);
        break;
    case ViewPlace::bottom:
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        column->addWidget(view);
        break;
    }
    window.resize(size);
    window.show();
    settle();
}
