/*
 * Small helpers shared by the studio pages, plus StudioSymbolGlyph, a fixed-size widget that
 * paints one symbol. syncColor and StudioSymbolGlyph::setSymbol return early when nothing has
 * changed.
 */
#include "app/views/parts/StudioPageParts.h"

#include "app/views/parts/StudioHairline.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSymbols.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace StudioPageParts {

QLabel* label(const QFont& font, const QColor& color, const QString& objectName, bool wraps)
{
    QLabel* created = truneSheetLabel(QString(), font, color, objectName);
    created->setWordWrap(wraps);
    return created;
}

void syncColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // The call returns early only when both roles already match. Otherwise both are set, so the
    // colour reaches labels and buttons alike.
    if (palette.color(QPalette::WindowText) == color && palette.color(QPalette::ButtonText) == color)
        return;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void syncToolTip(QWidget* widget, const QString& toolTip)
{
    truneSetToolTip(*widget, toolTip);
    // The accessible name follows the tooltip text.
    if (widget->accessibleName() != toolTip)
        widget->setAccessibleName(toolTip);
}

QString hoursAndMinutes(const QTime& time, const QLocale& locale)
{
    // Removes the seconds field, with any separator before it, from the locale's short format; for
    // example, "HH:mm:ss" becomes "HH:mm". trimmed drops any space left at the ends.
    static const QRegularExpression seconds(u"[:.]?s{1,2}"_s);
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    pattern.remove(seconds);
    return locale.toString(time, pattern.trimmed());
}

QWidget* divider(const QColor& color)
{
    return new StudioHairline(color, 1);
}

QScrollArea* installScrollingPage(QWidget* page, QWidget* column, const QString& objectName)
{
    QScrollArea* scroll = truneInstallScrollingPage(page, column, objectName, nullptr);
    // The vertical scroll bar shows only when the column is taller than the view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return scroll;
}

} // namespace StudioPageParts

StudioSymbolGlyph::StudioSymbolGlyph(const QString& symbol, const QColor& color, int px, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_px(px)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StudioSymbolGlyph::setSymbol(const QString& symbol, const QColor& color)
{
    if (symbol == m_symbol && color == m_color)
        return;
    m_symbol = symbol;
    m_color = color;
    update();
}

QSize StudioSymbolGlyph::sizeHint() const
{
    return {m_px, m_px};
}

void StudioSymbolGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The symbol's square starts at x 0 and is centred vertically.
    const QRectF square(QPointF(0, (height() - m_px) / 2.0), QSizeF(m_px, m_px));
    TruneSymbols::paint(painter, square, m_symbol, m_color);
}
