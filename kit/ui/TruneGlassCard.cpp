#include "kit/ui/TruneGlassCard.h"

#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

std::function<void(QPainter&)> cardDrawing(QSize size, qreal cornerRadius)
{
    return [bounds = QRectF(QPointF(), QSizeF(size)), cornerRadius, fill = TruneGlassTokens::surface1(),
               border = TruneGlassTokens::borderSubtle()](
               QPainter& card) { TruneGlassShapes::paintGlassShape(card, bounds, cornerRadius, fill, border); };
}

} // namespace

TruneGlassCard::TruneGlassCard(qreal padding, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_cornerRadius(cornerRadius)
    , m_layout(new QVBoxLayout(this))
{
    const int margin = qRound(padding);
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(0);
}

void TruneGlassCard::setContent(QWidget* content)
{
    if (content == m_content)
        return;
    delete m_content;
    m_content = content;
    if (m_content)
        m_layout->addWidget(m_content);
}

void TruneGlassCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_image.paint(painter, size(), cardDrawing(size(), m_cornerRadius));
}

// A card shown, or resized while shown, is painted after the widgets beneath it: drawn on another
// thread meanwhile, its image is ready (or nearly) when its turn comes.
void TruneGlassCard::showEvent(QShowEvent* event)
{
    m_image.prepare(size(), devicePixelRatioF(), cardDrawing(size(), m_cornerRadius));
    QWidget::showEvent(event);
}

void TruneGlassCard::resizeEvent(QResizeEvent* event)
{
    if (isVisible())
        m_image.prepare(size(), devicePixelRatioF(), cardDrawing(size(), m_cornerRadius));
    QWidget::resizeEvent(event);
}

// Cards on the pages of other tabs would otherwise each hold an image of their size.
void TruneGlassCard::hideEvent(QHideEvent* event)
{
    m_image.release();
    QWidget::hideEvent(event);
}
