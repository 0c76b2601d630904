#include "kit/ui/TruneFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct TextStyleFont {
    qreal px;
    QFont::Weight weight;
};

TextStyleFont textStyleFont(TruneTextStyle style)
{
    switch (style) {
    case TruneTextStyle::body:
        return {13, QFont::Normal};
    case TruneTextStyle::callout:
        return {12, QFont::Normal};
    case TruneTextStyle::headline:
        return {13, QFont::DemiBold};
    case TruneTextStyle::subheadline:
        return {11, QFont::Normal};
    case TruneTextStyle::caption:
        return {10, QFont::Normal};
    case TruneTextStyle::title2:
        return {17, QFont::Bold};
    case TruneTextStyle::title3:
        return {15, QFont::Normal};
    }
    return {13, QFont::Normal};
}

// Qt turns a point size into pixels with the whole-number logical DPI of the screen a widget is
// on (the primary one for fonts not yet on a widget), so the conversion back uses the same number.
int logicalDpi()
{
    constexpr int standardDpi = 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : standardDpi;
}

// Whether `font` is drawn with a face whose characters all have one advance. The system's
// monospace alias may name a face that is not (fontconfig takes Noto Sans Mono, whose few wide
// characters keep it from being marked mono-spaced, once it is installed).
bool drawsMonoSpaced(const QFont& font)
{
    return QFontInfo(font).fixedPitch();
}

QFont familyFont(const QString& family)
{
    QFont font(family);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// The font of the monospaced design: DejaVu Sans Mono where it is installed, as on the systems
// the program is set up on; else the system's fixed font when it is mono-spaced; else the first
// installed family that is. The family is chosen once, as the first font of the design is made.
QFont monospacedFont()
{
    static const QString family = [] {
        if (const QFont dejaVu = familyFont(u"DejaVu Sans Mono"_s); drawsMonoSpaced(dejaVu))
            return QFontInfo(dejaVu).family();
        if (const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont); drawsMonoSpaced(system))
            return QFontInfo(system).family();
        const QStringList families = QFontDatabase::families();
        const auto monoSpaced = std::ranges::find_if(families, [](const QString& candidate) {
            return QFontDatabase::isFixedPitch(candidate) && drawsMonoSpaced(familyFont(candidate));
        });
        return monoSpaced != families.end() ? *monoSpaced
                                            : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return familyFont(family);
}

} // namespace

QFont truneFont(qreal px, QFont::Weight weight, TruneFontDesign design)
{
    // Rounded has no face of its own here: it shares the default sans with the standard design.
    QFont font = design == TruneFontDesign::monospaced ? monospacedFont() : QFont();
    // A pixel size would drop the fraction of 12.5; a point size keeps it.
    font.setPointSizeF(px * 72 / logicalDpi());
    font.setWeight(weight);
    return font;
}

QFont truneFont(TruneTextStyle style, std::optional<QFont::Weight> weight)
{
    const TextStyleFont styleFont = textStyleFont(style);
    return truneFont(styleFont.px, weight.value_or(styleFont.weight));
}

std::future<void> truneLoadFontsInBackground()
{
    return std::async(std::launch::async, [] { monospacedFont(); });
}
