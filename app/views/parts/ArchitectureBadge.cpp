/*
 * Draws the architecture tag either as a placed widget or straight onto another painter. look maps
 * each architecture to its label and colour, badgeSize pads the label's measured extent in the
 * monospaced tag font, and paint fills a faint rounded ground and centres the label on it. The
 * widget keeps only its architecture and hands sizeHint and paintEvent to these static helpers.
 */
#include "app/views/parts/ArchitectureBadge.h"

#include "kit/localization/TruneText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal horizontalPadding = 5.5;
constexpr qreal verticalPadding = 2;
constexpr qreal cornerRadius = 4.5;

QFont tagFont()
{
    return truneFont(9.5, QFont::Medium, TruneFontDesign::monospaced);
}

} // namespace

ArchitectureBadge::ArchitectureBadge(AppArchitecture architecture, TruneLanguage language, QWidget* parent)
    : QWidget(parent)
    , m_architecture(architecture)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(accessibleText(architecture, language));
}

ArchitectureBadge::Look ArchitectureBadge::look(AppArchitecture architecture)
{
    // Unknown leaves the switch and gets the dash in the muted colour, as does any value outside
    // the listed cases.
    switch (architecture) {
    case AppArchitecture::appleSilicon:
        return {u"ARM64"_s, TruneGlassTokens::textSecondary()};
    case AppArchitecture::intel:
        return {u"x86_64"_s, truneWithOpacity(TruneGlassTokens::warning(), 0.9)};
    case AppArchitecture::universal:
        return {u"UNIV"_s, TruneGlassTokens::textSecondary()};
    case AppArchitecture::unknown:
        break;
    }
    return {u"—"_s, TruneGlassTokens::textMuted()};
}

QString ArchitectureBadge::accessibleText(AppArchitecture architecture, TruneLanguage language)
{
    // Unknown gets words because its tag is only a dash; every other architecture is read as its
    // tag text.
    if (architecture == AppArchitecture::unknown)
        return truneText(u"Unknown architecture"_s, u"Bilinmeyen mimari"_s, language);
    return look(architecture).text;
}

QSizeF ArchitectureBadge::badgeSize(AppArchitecture architecture)
{
    const QFontMetricsF metrics(tagFont());
    // Width and height are each rounded up before the padding is added on both sides, so text 40.2
    // wide and 12.3 high gives 11 + 41 by 4 + 13, that is 52 by 17.
    return {horizontalPadding * 2 + std::ceil(metrics.horizontalAdvance(look(architecture).text)),
        verticalPadding * 2 + std::ceil(metrics.height())};
}

void ArchitectureBadge::paint(QPainter& painter, const QPointF& topLeft, AppArchitecture architecture)
{
    const Look tag = look(architecture);
    const QRectF frame(topLeft, badgeSize(architecture));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(TruneGlassShapes::roundedRect(frame, cornerRadius), truneColor(0xFFFFFF, 0.05));
    painter.setFont(tagFont());
    painter.setPen(tag.color);
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, tag.text);
    painter.restore();
}

QSize ArchitectureBadge::sizeHint() const
{
    const QSizeF size = badgeSize(m_architecture);
    return {qCeil(size.width()), qCeil(size.height())};
}

void ArchitectureBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, {0, 0}, m_architecture);
}
