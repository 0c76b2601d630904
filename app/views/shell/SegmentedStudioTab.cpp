/*
 * Draws one tab of the studio's segmented bar: a symbol, the title and, for a count of 1 or more,
 * a badge capsule, centred in rounded-plate bounds. The colours come from look, which depends on
 * isActive and on m_hoverProgress. The hover state drives m_hoverProgress from 0 to 1 through an
 * animation that repaints on each step. setTitle and setBadgeCount go through changed, because the
 * size hint depends on the text and the badge.
 */
#include "app/views/shell/SegmentedStudioTab.h"

#include "app/views/parts/UpdateHoverState.h"
#include "kit/ui/TruneAnimations.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSymbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// sizeHint, contentWidth and paintEvent share these pixel measures and must agree on them for the
// content to end up centred.
constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 5.5;
constexpr qreal spacing = 5.5;
constexpr qreal plateRadius = 7.5;
constexpr qreal badgeHorizontalPadding = 5;
constexpr qreal badgeVerticalPadding = 1;
constexpr qreal iconPx = 11;

// The active look uses a heavier weight for both the symbol and the title, so the two looks have
// different widths.
QFont iconFont(bool active)
{
    return truneFont(iconPx, active ? QFont::DemiBold : QFont::Medium);
}

QFont titleFont(bool active)
{
    return truneFont(11.5, active ? QFont::DemiBold : QFont::Medium);
}

QFont badgeFont()
{
    return truneFont(9.5, QFont::Bold, TruneFontDesign::monospaced);
}

// A symbol of a font's size is as tall as its capitals and descenders.
qreal symbolSize(bool active)
{
    return std::round(QFontMetricsF(iconFont(active)).ascent());
}

// Mixes the RGBA channels linearly. For example, alpha 0.2 mixed towards 1.0 at progress 0.5 gives
// 0.6.
QColor blend(const QColor& from, const QColor& to, qreal progress)
{
    const auto mix = [progress](float a, float b) { return a + (b - a) * static_cast<float>(progress); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

} // namespace

SegmentedStudioTab::SegmentedStudioTab(const QString& icon, const QString& title, const QColor& accent, QWidget* parent)
    : StudioTabButton(parent)
    , m_icon(icon)
    , m_accent(accent)
    , m_hover(new UpdateHoverState(this))
    , m_hoverAnimation(new QVariantAnimation(this))
{
    setText(title);
    setAccessibleName(title);
    // Only keyboard Tab gives focus. A mouse click does not.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverProgress = value.toReal();
        update();
    });
    // Entering the tab animates towards 1 and leaving it animates towards 0, starting from
    // wherever the animation stands.
    connect(m_hover, &UpdateHoverState::hoveredChanged, this, [this](bool hovered) {
        TruneAnimations::run(*m_hoverAnimation, TruneAnimations::hover(), hovered ? 1.0 : 0.0);
    });
}

QString SegmentedStudioTab::badgeText() const
{
    // A count of 0 or less gives an empty string, which every caller treats as no badge. A count
    // of 3 gives "3".
    return m_badgeCount >= 1 ? QString::number(m_badgeCount) : QString();
}

void SegmentedStudioTab::setTitle(const QString& title)
{
    // An unchanged title skips the relayout and the repaint.
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    changed();
}

void SegmentedStudioTab::setBadgeCount(int count)
{
    if (count == m_badgeCount)
        return;
    m_badgeCount = count;
    changed();
}

void SegmentedStudioTab::changed()
{
    // updateGeometry lets the layout ask for the new sizeHint, and update repaints.
    updateGeometry();
    update();
}

// Symbol, title and badge side by side, in the active or the resting look.
qreal SegmentedStudioTab::contentWidth(bool active) const
{
    qreal width = symbolSize(active) + spacing + QFontMetricsF(titleFont(active)).horizontalAdvance(text());
    if (!badgeText().isEmpty())
        width += spacing + QFontMetricsF(badgeFont()).horizontalAdvance(badgeText()) + 2 * badgeHorizontalPadding;
    return width;
}

// As wide as the wider of its two looks (the active one is bolder), whether active or not: the
// tab bar keeps its width, and so its place, when another tab is chosen.
QSize SegmentedStudioTab::sizeHint() const
{
    qreal height = 0;
    for (const bool active : {false, true})
        height = std::max({height, symbolSize(active), QFontMetricsF(titleFont(active)).height()});
    if (!badgeText().isEmpty())
        height = std::max(height, QFontMetricsF(badgeFont()).height() + 2 * badgeVerticalPadding);
    const qreal width = std::max(contentWidth(false), contentWidth(true));
    // The size is rounded up so that fractional content widths are never clipped.
    return {static_cast<int>(std::ceil(width + 2 * horizontalPadding)),
        static_cast<int>(std::ceil(height + 2 * verticalPadding))};
}

QSize SegmentedStudioTab::minimumSizeHint() const
{
    // Together with the fixed size policy, this keeps the tab from being squeezed below its
    // content.
    return sizeHint();
}

SegmentedStudioTab::Look SegmentedStudioTab::look() const
{
    // The active look ignores hover. The resting look blends from the secondary to the primary
    // text colour as the hover grows.
    if (isActive()) {
        return {.icon = m_accent,
            .title = Qt::white,
            .plate = truneColor(0xFFFFFF, 0.12),
            .badgeText = truneColor(0x000000, 0.88),
            .badgeFill = m_accent};
    }
    return {.icon = blend(TruneGlassTokens::textSecondary(), TruneGlassTokens::textPrimary(), m_hoverProgress),
        .title = blend(TruneGlassTokens::textSecondary(), TruneGlassTokens::textPrimary(), m_hoverProgress),
        .plate = truneColor(0xFFFFFF, 0.05 * m_hoverProgress),
        .badgeText = m_accent,
        .badgeFill = truneWithOpacity(m_accent, 0.16)};
}

void SegmentedStudioTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look colours = look();
    const QRectF bounds(rect());
    // At rest the plate's alpha is 0 (0.05 × 0), so no plate is drawn.
    if (colours.plate.alpha() > 0)
        painter.fillPath(TruneGlassShapes::roundedRect(bounds, plateRadius), colours.plate);

    const qreal centreY = bounds.center().y();
    // The content is centred with the current look's width, and the wider look that sizeHint
    // reserves leaves the lighter one an even margin.
    qreal x = (bounds.width() - contentWidth(isActive())) / 2;
    const qreal iconSize = symbolSize(isActive());
    TruneSymbols::paint(painter, QRectF(x, centreY - iconSize / 2, iconSize, iconSize), m_icon, colours.icon);
    x += iconSize + spacing;

    const QFont title = titleFont(isActive());
    const qreal titleWidth = QFontMetricsF(title).horizontalAdvance(text());
    painter.setFont(title);
    painter.setPen(colours.title);
    painter.drawText(QRectF(x, 0, titleWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += titleWidth + spacing;

    if (!badgeText().isEmpty()) {
        const QFontMetricsF badge(badgeFont());
        // The capsule is the badge text's height plus vertical padding, centred on the same line
        // as the symbol and the title.
        const QRectF capsule(x, centreY - badge.height() / 2 - badgeVerticalPadding,
            badge.horizontalAdvance(badgeText()) + 2 * badgeHorizontalPadding,
            badge.height() + 2 * badgeVerticalPadding);
        painter.fillPath(TruneGlassShapes::capsule(capsule), colours.badgeFill);
        painter.setFont(badgeFont());
        painter.setPen(colours.badgeText);
        painter.drawText(capsule, Qt::AlignCenter, badgeText());
    }
    // The ring is drawn only when TruneGlassShapes says this tab shows focus, around the plate's
    // bounds and radius.
    if (TruneGlassShapes::showsFocusRing(*this))
        TruneGlassShapes::paintFocusRing(painter, bounds, plateRadius, TruneGlassTokens::textPrimary());
}
