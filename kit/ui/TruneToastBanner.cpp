/*
 * Lays out and paints a toast. The banner widget measures the message and keeps a fixed margin for
 * the shadow. A child capsule widget, set to capsuleRect on each resize, carries the drop shadow
 * and paints the glass, the symbol and the lines. Line breaking lives in linesFor, which both
 * heightForWidth and the capsule's paint call with the capsule's width, so the height asked of the
 * layout and the lines painted agree. The capsule lets mouse events through to the banner beneath
 * it.
 */
#include "kit/ui/TruneToastBanner.h"

#include "kit/ui/TruneAnnouncement.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSymbols.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal horizontalPadding = 16;
constexpr qreal verticalPadding = 10;
constexpr qreal symbolSpacing = 8;
constexpr qreal symbolSide = 14;
constexpr double capsuleOpacity = 0.84;
constexpr double shadowOpacity = 0.35;
constexpr qreal shadowRadius = 12;
constexpr qreal shadowOffsetY = 4;
constexpr int maximumLines = 3;
constexpr qreal wrappedCornerRadius = 14;

// Room around the capsule so its shadow is never cut off.
const QMargins shadowRoom{qRound(shadowRadius), qRound(shadowRadius - shadowOffsetY), qRound(shadowRadius),
    qRound(shadowRadius + shadowOffsetY)};

// A 14-pixel square 16 pixels in from the capsule's left edge, centred vertically however many
// lines there are.
QRectF symbolRectIn(const QRectF& capsule)
{
    return {capsule.left() + horizontalPadding, capsule.center().y() - symbolSide / 2, symbolSide, symbolSide};
}

// The room the message has on a capsule `capsuleWidth` wide.
qreal textWidthIn(qreal capsuleWidth)
{
    // The paddings, the symbol and its gap take 54 pixels: a 254-wide capsule leaves 200, and
    // anything under 54 leaves 0.
    return std::max<qreal>(0, capsuleWidth - 2 * horizontalPadding - symbolSide - symbolSpacing);
}

qreal capsuleHeightFor(int lines, const QFont& font)
{
    // Zero lines count as one, and the symbol sets a floor: at a line spacing of 17, three lines
    // give 20 + 51 = 71 and one line gives 20 + 17 = 37.
    return 2 * verticalPadding + std::max(symbolSide, std::max(lines, 1) * QFontMetricsF(font).lineSpacing());
}

// The capsule with everything on it. It carries the shadow effect, so the widget's margin
// stays clear for the shadow. The message is painted, never read as markup.
class ToastCapsule final : public QWidget {
public:
    explicit ToastCapsule(TruneToastBanner& banner)
        : QWidget(&banner)
        , m_banner(banner)
    {
        // The effect belongs to the capsule and draws outside its rect, into the banner's
        // shadowRoom margin.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(truneColor(0x000000, shadowOpacity));
        shadow->setBlurRadius(shadowRadius);
        shadow->setOffset(0, shadowOffsetY);
        setGraphicsEffect(shadow);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        // Lines are worked out again on each paint from the banner's capsuleRect, which
        // resizeEvent made this widget's geometry, so they match what heightForWidth counted.
        const QStringList lines = m_banner.shownLines();
        // A capsule as tall as several lines would read as a blob; those get rounded corners.
        const qreal radius = lines.size() > 1 ? wrappedCornerRadius : TruneGlassShapes::capsuleRadius;
        TruneGlassShapes::paintGlassShape(
            painter, bounds, radius, truneColor(0x000000, capsuleOpacity), TruneGlassTokens::borderSubtle());
        const TruneToastBanner::Symbol shown = TruneToastBanner::symbol(m_banner.isError());
        const QRectF symbolRect = symbolRectIn(bounds);
        TruneSymbols::paint(painter, symbolRect, shown.name, shown.color);

        const qreal textLeft = symbolRect.right() + symbolSpacing;
        const qreal lineSpacing = QFontMetricsF(m_banner.font()).lineSpacing();
        // The first line starts half the block's height above the centre: two lines at a spacing
        // of 17 start 17 above it.
        QRectF line(
            textLeft, bounds.center().y() - lines.size() * lineSpacing / 2, textWidthIn(bounds.width()), lineSpacing);
        painter.setFont(m_banner.font());
        painter.setPen(Qt::white);
        for (const QString& text : lines) {
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
            line.translate(0, lineSpacing);
        }
    }

private:
    const TruneToastBanner& m_banner;
};

} // namespace

TruneToastBanner::TruneToastBanner(const QString& message, bool isError, QWidget* parent, Reading reading)
    : QWidget(parent)
    , m_message(message)
    , m_isError(isError)
{
    setFont(truneFont(TruneTextStyle::callout, QFont::Medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(message);
    if (reading == Reading::announced)
        TruneAnnouncement::markAsNotification(*this);
    m_capsule = new ToastCapsule(*this);
}

TruneToastBanner::Symbol TruneToastBanner::symbol(bool isError)
{
    if (isError)
        return {u"exclamationmark.triangle.fill"_s, TruneGlassTokens::warning()};
    return {u"checkmark.circle.fill"_s, TruneGlassTokens::success()};
}

QRectF TruneToastBanner::capsuleRect() const
{
    return QRectF(rect().marginsRemoved(shadowRoom));
}

QRectF TruneToastBanner::symbolRect() const
{
    return symbolRectIn(capsuleRect());
}

// Wrapped at word boundaries (anywhere inside a word longer than a line) and at the message's own
// line breaks; the last line allowed ends in an ellipsis when more of the message follows.
QStringList TruneToastBanner::linesFor(qreal capsuleWidth) const
{
    const qreal width = textWidthIn(capsuleWidth);
    QString text = m_message;
    // The message's own breaks become line separators, which the layout treats as forced breaks.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // On the third line, the rest of the message from here on, with breaks turned to spaces,
        // is elided to one line's width and the loop stops; if that rest fits, it stays whole and
        // shows no ellipsis.
        if (lines.size() == maximumLines - 1) {
            const QString rest = text.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            lines.append(QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // Each earlier line drops the separator at its end and the spaces left at a wrap.
        lines.append(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList TruneToastBanner::shownLines() const
{
    return linesFor(capsuleRect().width());
}

// As wide as the longest line of the message, so a short message stays on one line.
QSize TruneToastBanner::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    // Measured unwrapped for each explicit line: a widest line of 200 gives a capsule of 254, plus
    // 24 for shadowRoom's sides, so 278.
    for (const QString& line : m_message.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = static_cast<int>(std::ceil(2 * horizontalPadding + symbolSide + symbolSpacing + widest))
        + shadowRoom.left() + shadowRoom.right();
    return {width, heightForWidth(width)};
}

QSize TruneToastBanner::minimumSizeHint() const
{
    // Room for the paddings and the symbol only, none for text, at one line's height; grown by
    // shadowRoom, this is 70 wide.
    const qreal width = 2 * horizontalPadding + symbolSide;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(capsuleHeightFor(1, font()))))
        .grownBy(shadowRoom);
}

bool TruneToastBanner::hasHeightForWidth() const
{
    return true;
}

int TruneToastBanner::heightForWidth(int width) const
{
    // shadowRoom takes 24 pixels off the width and adds 24 to the height, 8 above and 16 below.
    const qreal capsuleWidth = width - shadowRoom.left() - shadowRoom.right();
    const qreal capsule = capsuleHeightFor(static_cast<int>(linesFor(capsuleWidth).size()), font());
    return static_cast<int>(std::ceil(capsule)) + shadowRoom.top() + shadowRoom.bottom();
}

void TruneToastBanner::resizeEvent(QResizeEvent*)
{
    // Keeps the capsule's geometry in step with capsuleRect, which shownLines also uses for the
    // width of the text.
    m_capsule->setGeometry(capsuleRect().toRect());
}
