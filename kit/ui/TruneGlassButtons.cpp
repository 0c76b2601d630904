/*
 * Sizes, hit-tests and paints the two glass button looks: the widget classes hold state, and the
 * Look namespaces do the work, so other button kinds and delegates can use the same look. Sizing,
 * elision and painting all take a ButtonLook's padding and radius and the same symbol-room
 * arithmetic, so the size hint, the elided text and the drawn label agree. The primary button
 * turns its down state into an animated press progress each time it paints. While busy, it keeps a
 * spinner centred in the symbol's room on every paint and paints no symbol there.
 */
#include "kit/ui/TruneGlassButtons.h"

#include "kit/ui/TruneAnimations.h"
#include "kit/ui/TruneButtonText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSpinner.h"
#include "kit/ui/TruneSymbols.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Padding and corner radius for one look; sizing, hit testing and painting read the same values,
// so the clickable shape matches the drawn one.
struct ButtonLook {
    qreal horizontalPadding;
    qreal verticalPadding;
    qreal cornerRadius;
};

constexpr ButtonLook primaryLook{.horizontalPadding = 14, .verticalPadding = 7, .cornerRadius = 9};
constexpr ButtonLook glassLook{.horizontalPadding = 11, .verticalPadding = 6, .cornerRadius = 8};

// The fill opacity and scale move linearly with press progress; at 0.5 the fill is 0.96 - 0.14 *
// 0.5 = 0.89.
constexpr double primaryRestingFill = 0.96;
constexpr double primaryPressedFill = 0.82;
constexpr qreal primaryPressedScale = 0.98;
constexpr double glassPressedOpacity = 0.78;
// A button that cannot be pressed fades, as the platform's disabled controls do.
constexpr double disabledOpacity = 0.45;

// The gap between the symbol and the text; it is added only when there is text.
constexpr qreal symbolSpacing = 5;

// A symbol is drawn as tall as the text's capitals and descenders, the way a label's icon is.
qreal symbolSize(const QFontMetricsF& metrics)
{
    // The ascent is rounded so the symbol is a whole number of pixels square; an ascent of 12.3
    // gives 12.
    return std::round(metrics.ascent());
}

// No symbol takes no room. A symbol with text takes its size plus the gap, so 12 + 5 = 17; a
// symbol alone takes 12, with no trailing gap.
qreal symbolWidth(const QFont& font, const QString& symbol, const QString& text)
{
    if (symbol.isEmpty())
        return 0;
    return symbolSize(QFontMetricsF(font)) + (text.isEmpty() ? 0 : symbolSpacing);
}

qreal symbolWidth(const QAbstractButton& button, const QString& symbol)
{
    return symbolWidth(button.font(), symbol, button.text());
}

// The width is the symbol room, plus the advance of the shown text, plus padding on both sides,
// rounded up. With the glass look, a symbol of 12 and text 40 wide: ceil(17 + 40 + 22) = 79. The
// height is the font height plus twice the vertical padding.
QSize labelSizeHint(const QAbstractButton& button, const ButtonLook& look, const QString& symbol, const QString& text)
{
    const QFontMetricsF metrics(button.font());
    const qreal content
        = symbolWidth(button.font(), symbol, text) + metrics.horizontalAdvance(truneShownButtonText(text));
    return {static_cast<int>(std::ceil(content + 2 * look.horizontalPadding)),
        static_cast<int>(std::ceil(metrics.height() + 2 * look.verticalPadding))};
}

// A press on a transparent corner outside the rounded rectangle does not count as hitting the
// button.
bool insideShape(const QAbstractButton& button, const ButtonLook& look, const QPoint& pos)
{
    return TruneGlassShapes::roundedRect(QRectF(button.rect()), look.cornerRadius).contains(QPointF(pos));
}

// The room left for text, clamped at 0. A 100 px glass chip with a 17 px symbol room leaves 100 -
// 22 - 17 = 61 px, and the text is cut with an ellipsis to that width.
QString shownText(const QAbstractButton& button, const ButtonLook& look, const QRectF& bounds, const QString& symbol)
{
    const QFontMetricsF metrics(button.font());
    const qreal room = bounds.width() - 2 * look.horizontalPadding - symbolWidth(button, symbol);
    return metrics.elidedText(truneShownButtonText(button.text()), Qt::ElideRight, std::max<qreal>(0, room));
}

// Where the symbol before the text goes: the symbol and text are centred together.
QRectF symbolRect(const QAbstractButton& button, const QRectF& bounds, const ButtonLook& look, const QString& symbol)
{
    const QFontMetricsF metrics(button.font());
    const QRectF inner = bounds.adjusted(look.horizontalPadding, 0, -look.horizontalPadding, 0);
    const qreal size = symbolSize(metrics);
    // The width is measured with the elided text, so the symbol and the text are centred together
    // as they are drawn.
    const qreal content
        = symbolWidth(button, symbol) + metrics.horizontalAdvance(shownText(button, look, bounds, symbol));
    // The offset is clamped at 0, so a label wider than the inner area starts at the padding and
    // is never pushed left of it.
    const qreal left = inner.left() + std::max<qreal>(0, (inner.width() - content) / 2);
    return {left, inner.center().y() - size / 2, size, size};
}

// The symbol and text centred on one line inside the padding, the text elided at the end when it
// does not fit. `slot` names the symbol whose room is kept; it is drawn only when `paintSymbol`.
void paintLabel(QPainter& painter, const QAbstractButton& button, const QRectF& bounds, const ButtonLook& look,
    const QColor& color, const QString& slot = {}, bool paintSymbol = true)
{
    const QFontMetricsF metrics(button.font());
    QRectF inner = bounds.adjusted(look.horizontalPadding, 0, -look.horizontalPadding, 0);
    const QString shown = shownText(button, look, bounds, slot);
    // With a slot, the text box is narrowed to start right after the symbol's room and to be about
    // as wide as the text. Centring inside it then puts the text beside the symbol, not in the
    // middle of the whole button.
    if (!slot.isEmpty()) {
        const QRectF symbolArea = symbolRect(button, bounds, look, slot);
        if (paintSymbol)
            TruneSymbols::paint(painter, symbolArea, slot, color);
        inner.setLeft(symbolArea.left() + symbolWidth(button, slot));
        inner.setWidth(metrics.horizontalAdvance(shown) + 1);
    }
    painter.setFont(button.font());
    painter.setPen(color);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// The vertical policy is Fixed, so the height always comes from the size hint.
void setUpButton(QAbstractButton& button, qreal fontPx, QFont::Weight weight)
{
    button.setFont(truneFont(fontPx, weight));
    // Reached with Tab, but a click does not take the focus, so no ring lingers after a click.
    button.setFocusPolicy(Qt::TabFocus);
    button.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace

TrunePrimaryButton::TrunePrimaryButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_pressAnimation(new QVariantAnimation(this))
{
    setText(text);
    setUpButton(*this, 13, QFont::DemiBold);
    // The animation's values drive the press progress, and each value repaints the button.
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pressProgress = value.toReal();
        update();
    });
}

void TrunePrimaryButton::setSymbol(const QString& symbolName)
{
    if (symbolName == m_symbol)
        return;
    m_symbol = symbolName;
    // The symbol changes the width, so layouts must ask for the size hint again.
    updateGeometry();
    update();
}

void TrunePrimaryButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The spinner is made on the first busy state and then kept, only hidden. It lets mouse events
    // through so presses still reach the button, and it is tinted like the label.
    if (busy && !m_spinner) {
        m_spinner = new TruneSpinner(TruneSpinnerSize::small, this);
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = m_spinner->palette();
        palette.setColor(QPalette::WindowText, truneColor(0x000000, 0.9));
        m_spinner->setPalette(palette);
    }
    if (m_spinner) {
        // It is placed before it is shown, so its first frame is already in the slot.
        placeBusyIndicator();
        m_spinner->setVisible(busy);
    }
    // Busy without a symbol adds a slot, which widens the size hint.
    updateGeometry();
    update();
}

QWidget* TrunePrimaryButton::busyIndicator() const
{
    return m_spinner;
}

// Busy, the symbol's room holds the spinner; one is kept even without a symbol.
QString TrunePrimaryButton::leadingSlot() const
{
    // The name only reserves room; paint is told not to draw the symbol while busy, so the spinner
    // fills that room.
    if (m_busy && m_symbol.isEmpty())
        return QStringLiteral("progress.indicator");
    return m_symbol;
}

void TrunePrimaryButton::placeBusyIndicator()
{
    if (!m_spinner)
        return;
    // The spinner's hinted size is centred on the slot's centre. The geometry is set only when it
    // differs, because this runs on every paint.
    const QRectF slot = symbolRect(*this, QRectF(rect()), primaryLook, leadingSlot());
    QRect area(QPoint(0, 0), m_spinner->sizeHint());
    area.moveCenter(slot.center().toPoint());
    if (m_spinner->geometry() != area)
        m_spinner->setGeometry(area);
}

QSize TrunePrimaryButton::sizeHint() const
{
    return TrunePrimaryButtonLook::sizeHint(*this, leadingSlot());
}

QSize TrunePrimaryButton::minimumSizeHint() const
{
    // The minimum keeps the padding and the symbol's room; the text may elide entirely.
    return {
        static_cast<int>(2 * primaryLook.horizontalPadding + symbolWidth(*this, leadingSlot())), sizeHint().height()};
}

bool TrunePrimaryButton::hitButton(const QPoint& pos) const
{
    return TrunePrimaryButtonLook::hitButton(*this, pos);
}

// Every change of the down state (mouse, keyboard or setDown) repaints, so painting is where the
// press is noticed and its animation started.
void TrunePrimaryButton::followDownState()
{
    if (isDown() == m_shownDown)
        return;
    m_shownDown = isDown();
    const qreal target = m_shownDown ? 1 : 0;
    // The animation starts from the current progress, so releasing mid-press eases back from where
    // the button is. With animations off, the progress jumps straight to the target.
    m_pressAnimation->stop();
    if (!TruneAnimations::enabled()) {
        m_pressProgress = target;
        return;
    }
    const TruneAnimation timing = TruneAnimations::press();
    m_pressAnimation->setDuration(timing.durationMs);
    m_pressAnimation->setEasingCurve(timing.curve);
    m_pressAnimation->setStartValue(m_pressProgress);
    m_pressAnimation->setEndValue(target);
    m_pressAnimation->start();
}

void TrunePrimaryButton::paintEvent(QPaintEvent*)
{
    // The down state is read before painting, so this frame already uses the new progress. The
    // spinner is re-placed in case the size changed.
    followDownState();
    QPainter painter(this);
    placeBusyIndicator();
    TrunePrimaryButtonLook::paint(painter, *this, m_pressProgress, leadingSlot(), !m_busy);
}

TruneGlassButton::TruneGlassButton(const QString& text, bool isActive, QWidget* parent)
    : QAbstractButton(parent)
    , m_isActive(isActive)
{
    setText(text);
    setUpButton(*this, 12.5, QFont::Medium);
}

void TruneGlassButton::setActive(bool isActive)
{
    if (isActive == m_isActive)
        return;
    m_isActive = isActive;
    // Being active changes only the colours, not the size, so no geometry update is needed.
    update();
}

void TruneGlassButton::setSymbol(const QString& symbolName)
{
    if (symbolName == m_symbol)
        return;
    m_symbol = symbolName;
    updateGeometry();
    update();
}

QSize TruneGlassButton::sizeHint() const
{
    return TruneGlassButtonLook::sizeHint(*this, m_symbol);
}

QSize TruneGlassButton::minimumSizeHint() const
{
    return TruneGlassButtonLook::minimumSizeHint(*this, m_symbol);
}

bool TruneGlassButton::hitButton(const QPoint& pos) const
{
    return TruneGlassButtonLook::hitButton(*this, pos);
}

void TruneGlassButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TruneGlassButtonLook::paint(painter, *this, m_isActive, m_symbol);
}

namespace TruneGlassButtonLook {

QSize sizeHint(const QAbstractButton& button, const QString& symbol)
{
    return labelSizeHint(button, glassLook, symbol, button.text());
}

QSize sizeHint(const QAbstractButton& button, const QString& symbol, const QString& text)
{
    return labelSizeHint(button, glassLook, symbol, text);
}

QSize minimumSizeHint(const QAbstractButton& button, const QString& symbol)
{
    return {static_cast<int>(2 * glassLook.horizontalPadding + symbolWidth(button, symbol)),
        sizeHint(button, symbol).height()};
}

bool hitButton(const QAbstractButton& button, const QPoint& pos)
{
    return insideShape(button, glassLook, pos);
}

void paint(QPainter& painter, const QAbstractButton& button, bool isActive, const QString& symbol)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled chip's fade takes precedence over the pressed dimming. The focus ring is drawn
    // last, over the shape and the label.
    if (!button.isEnabled())
        painter.setOpacity(disabledOpacity);
    else if (button.isDown())
        painter.setOpacity(glassPressedOpacity);
    const QRectF bounds = QRectF(button.rect());
    TruneGlassShapes::paintGlassShape(painter, bounds, glassLook.cornerRadius,
        isActive ? TruneGlassTokens::surface3() : TruneGlassTokens::surface2(),
        isActive ? TruneGlassTokens::borderStrong() : TruneGlassTokens::borderSubtle());
    paintLabel(painter, button, bounds, glassLook, TruneGlassTokens::textPrimary(), symbol);
    if (TruneGlassShapes::showsFocusRing(button))
        TruneGlassShapes::paintFocusRing(painter, bounds, glassLook.cornerRadius, TruneGlassTokens::textPrimary());
}

} // namespace TruneGlassButtonLook

namespace TrunePrimaryButtonLook {

QSize sizeHint(const QAbstractButton& button, const QString& symbol)
{
    return labelSizeHint(button, primaryLook, symbol, button.text());
}

bool hitButton(const QAbstractButton& button, const QPoint& pos)
{
    return insideShape(button, primaryLook, pos);
}

void paint(
    QPainter& painter, const QAbstractButton& button, qreal pressProgress, const QString& symbol, bool paintsSymbol)
{
    // The painter is saved and restored because the scale would otherwise carry into a delegate's
    // later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!button.isEnabled())
        painter.setOpacity(disabledOpacity);
    const QRectF bounds = QRectF(button.rect());

    // The scale is applied about the centre: translate there, scale, translate back. At full press
    // a 100 px wide button is drawn 98 px wide, 1 px in from each side.
    const qreal scale = 1 - (1 - primaryPressedScale) * pressProgress;
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    const double fill = primaryRestingFill - (primaryRestingFill - primaryPressedFill) * pressProgress;
    painter.fillPath(TruneGlassShapes::roundedRect(bounds, primaryLook.cornerRadius), truneColor(0xFFFFFF, fill));
    paintLabel(painter, button, bounds, primaryLook, truneColor(0x000000, 0.9), symbol, paintsSymbol);
    if (TruneGlassShapes::showsFocusRing(button))
        TruneGlassShapes::paintFocusRing(painter, bounds, primaryLook.cornerRadius, truneColor(0x000000, 0.5));
    painter.restore();
}

} // namespace TrunePrimaryButtonLook
