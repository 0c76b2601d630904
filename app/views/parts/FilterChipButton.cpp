/*
 * Draws a capsule chip whose look follows two states: checked, which only setActive changes, and a
 * hover progress from 0 to 1. A hover change reported by the UpdateHoverState starts a
 * QVariantAnimation toward 1 or 0. Each animation step stores its value in m_hoverProgress and
 * repaints, and paintEvent blends the fill opacity and text colour by that value. Checking swaps
 * the font weight, which changes sizeHint, so the layout is asked to measure the chip again.
 */
#include "app/views/parts/FilterChipButton.h"

#include "app/views/parts/UpdateHoverState.h"
#include "kit/ui/TruneAnimations.h"
#include "kit/ui/TruneCheckableAccessible.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Padding around the title. sizeHint adds each value twice, so the chip is the text width plus 20
// by the text height plus 10, before rounding up.
constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 5;
constexpr qreal fontPx = 11.5;
constexpr qreal borderWidth = 0.5;

// Interpolates each channel, alpha included, linearly in floating-point RGB. Progress 0 gives from
// and 1 gives to; for example, a red of 0.4 mixed toward 0.8 at 0.5 gives 0.6.
QColor mixed(const QColor& from, const QColor& to, qreal progress)
{
    const auto mix = [&](float a, float b) { return a + (b - a) * static_cast<float>(progress); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

} // namespace

FilterChipButton::FilterChipButton(const QString& title, const QColor& accent, QWidget* parent)
    : QAbstractButton(parent)
    , m_accent(accent)
    , m_hover(new UpdateHoverState(this))
    , m_hoverAnimation(new QVariantAnimation(this))
{
    truneActOnCheckableByClick(*this, QAccessible::RadioButton);
    setText(title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button starts unchecked, so this sets the Medium weight before the first layout;
    // applyFont also asks for a new geometry.
    applyFont();
    // paintEvent reads the stored m_hoverProgress, not the animation itself, so each step must
    // store the value and then repaint.
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverProgress = value.toReal();
        update();
    });
    connect(m_hover, &UpdateHoverState::hoveredChanged, this, [this](bool hovered) {
        // The target is 1 while hovered and 0 otherwise; the animation moves m_hoverProgress
        // toward it.
        TruneAnimations::run(*m_hoverAnimation, TruneAnimations::hover(), hovered ? 1.0 : 0.0);
    });
}

void FilterChipButton::setActive(bool isActive)
{
    // Returning early on an unchanged state means repeated calls from the view cost no font,
    // layout or repaint work.
    if (isActive == isChecked())
        return;
    setChecked(isActive);
    // The weight is read from isChecked, so the font must be set after setChecked.
    applyFont();
    update();
}

// The view checks the chip once its filter is the one shown.
void FilterChipButton::nextCheckState()
{
}

void FilterChipButton::setTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title);
    // sizeHint is measured from the text, so a new title needs a new geometry.
    updateGeometry();
}

// The active chip's semibold title is a little wider: the chip grows with it, as the text does.
void FilterChipButton::applyFont()
{
    setFont(truneFont(fontPx, isChecked() ? QFont::DemiBold : QFont::Medium));
    updateGeometry();
}

QSize FilterChipButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Each side is rounded up so the title is never clipped. For example, a title 41.3 px wide
    // gives 41.3 + 20 = 61.3, which becomes 62.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * horizontalPadding)),
        static_cast<int>(std::ceil(metrics.height() + 2 * verticalPadding))};
}

void FilterChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const QPainterPath capsule = TruneGlassShapes::capsule(bounds);
    QColor textColor;
    if (isChecked()) {
        // Active chip: the accent at 22% opacity for the fill and 50% for the border, with white
        // text.
        painter.fillPath(capsule, truneColor(m_accent.rgb(), 0.22));
        QPen border(truneColor(m_accent.rgb(), 0.5), borderWidth);
        // The path is inset by half the pen width; the 0.5 px stroke is centred on the path, so it
        // stays inside the widget.
        painter.strokePath(TruneGlassShapes::capsule(
                               bounds.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2)),
            border);
        textColor = Qt::white;
    } else {
        // An inactive chip gets a white wash whose opacity runs from 0 to 0.07. At progress 0.5
        // the wash is 0.035 and the text sits halfway between the secondary and primary colours.
        painter.fillPath(capsule, truneColor(0xFFFFFF, 0.07 * m_hoverProgress));
        textColor = mixed(TruneGlassTokens::textSecondary(), TruneGlassTokens::textPrimary(), m_hoverProgress);
    }
    painter.setFont(font());
    painter.setPen(textColor);
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
    // The ring uses a radius of half the height, the same as the capsule's rounded ends.
    if (TruneGlassShapes::showsFocusRing(*this))
        TruneGlassShapes::paintFocusRing(painter, bounds, bounds.height() / 2, TruneGlassTokens::textPrimary());
}
