/*
 * A plain-text label that takes the focus only by Tab and paints the focus ring over itself while
 * it has the keyboard focus.
 */
#include "kit/ui/TruneRestText.h"

#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"

#include <QPainter>

TruneRestText::TruneRestText(const QFont& font, const QColor& color, const QString& objectName)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    setPalette(palette);
    setObjectName(objectName);
    setFocusPolicy(Qt::TabFocus);
}

void TruneRestText::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!TruneGlassShapes::showsFocusRing(*this))
        return;
    QPainter painter(this);
    // The ring covers the whole label with a radius of 6 and lies inside its edge.
    TruneGlassShapes::paintFocusRing(painter, QRectF(rect()), 6, TruneGlassTokens::textPrimary());
}
