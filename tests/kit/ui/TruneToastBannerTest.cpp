/*
 * Tests a toast banner that draws a dark rounded capsule holding a status glyph and a message. It
 * checks the glyph name and colour chosen for errors and for successes, and the rendered pixels of
 * the capsule, its shadow and the white text. It also checks wrapping to at most three lines, and
 * takes screenshots in two languages. Pixels come from GlassPixels::rendered at the banner's size
 * hint, and capsuleRect and symbolRect locate the areas that are read. Hue checks scale each
 * colour so its largest channel is 1, so antialiasing, which darkens glyph edges, leaves the
 * compared ratios alone.
 */
#include "kit/ui/TruneToastBanner.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneGroundBackground.h"
#include "tests/kit/ui/GlassPixels.h"
#include "tests/support/Screenshots.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using GlassPixels::alphaOver;

namespace {

// The colour of the most strongly coloured pixel inside `area`, scaled so its largest channel
// is 1: the glyph's hue, whatever its antialiasing over the dark capsule.
std::array<double, 3> glyphHue(const QImage& image, const QRect& area)
{
    // Starts at 0, so an area with no pixels or only black ones yields black.
    QRgb strongest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel)))
                > qMax(qRed(strongest), qMax(qGreen(strongest), qBlue(strongest))))
                strongest = pixel;
        }
    }
    // The 1 in the list keeps the division off zero for a black pixel. For example, pixel (200,
    // 100, 0) gives (1, 0.5, 0).
    const double top = std::max({qRed(strongest), qGreen(strongest), qBlue(strongest), 1});
    return {qRed(strongest) / top, qGreen(strongest) / top, qBlue(strongest) / top};
}

std::array<double, 3> hueOf(const QColor& color)
{
    // Expected token colours are reduced to the same ratios. For example, (52, 199, 89) gives
    // about (0.26, 1, 0.45).
    const double top = std::max({color.red(), color.green(), color.blue()});
    return {color.red() / top, color.green() / top, color.blue() / top};
}

void expectHue(const std::array<double, 3>& actual, const QColor& expected)
{
    const std::array<double, 3> wanted = hueOf(expected);
    // Each channel ratio may differ by up to 0.1, room for blending over the dark capsule.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], wanted[i], 0.1) << "channel " << i;
}

} // namespace

TEST(TruneToastBannerTest, ErrorsShowTheWarningTriangleOthersTheCheckMark)
{
    EXPECT_EQ(TruneToastBanner::symbol(true),
        (TruneToastBanner::Symbol{u"exclamationmark.triangle.fill"_s, TruneGlassTokens::warning()}));
    EXPECT_EQ(TruneToastBanner::symbol(false),
        (TruneToastBanner::Symbol{u"checkmark.circle.fill"_s, TruneGlassTokens::success()}));

    for (const bool isError : {true, false}) {
        SCOPED_TRACE(isError ? "error" : "success");
        TruneToastBanner toast(u"Saved"_s, isError);
        const QImage image = GlassPixels::rendered(toast, toast.sizeHint());
        // toAlignedRect rounds outward, so the scan covers every pixel the glyph rectangle
        // touches.
        expectHue(glyphHue(image, toast.symbolRect().toAlignedRect()),
            isError ? TruneGlassTokens::warning() : TruneGlassTokens::success());
    }
}

TEST(TruneToastBannerTest, PaintsADarkCapsuleWithAShadowBelowIt)
{
    TruneToastBanner toast(u"Homebrew finished"_s, false);
    const QSize size = toast.sizeHint();
    const QImage image = GlassPixels::rendered(toast, size);
    const QRect capsule = toast.capsuleRect().toRect();
    ASSERT_TRUE(QRect(QPoint(), size).contains(capsule));
    ASSERT_LT(capsule.height(), size.height());

    // Inside the capsule, past the text: black at 84 %, darkened a little by the shadow beneath.
    const QRgb inside = image.pixel(capsule.right() - 6, capsule.center().y());
    // Only black is drawn here, so red stays 0 whatever the opacity.
    EXPECT_EQ(qRed(inside), 0);
    // The lower bound is the capsule's 84 % alone; the upper bound is that opacity over a 0.35
    // shadow. Each bound has 2 levels of slack for rounding.
    EXPECT_GE(qAlpha(inside), alphaOver(0.84) - 2);
    EXPECT_LE(qAlpha(inside), alphaOver(0.84, 0.35) + 2);
    // Beyond the rounded ends there is no capsule, only a faint shadow at most.
    EXPECT_LT(qAlpha(image.pixel(capsule.left(), capsule.top())), alphaOver(0.35));

    // The shadow falls 4 px down: below the capsule it is darker than above it.
    const int x = capsule.center().x();
    const int below = qAlpha(image.pixel(x, capsule.bottom() + 3));
    const int above = qAlpha(image.pixel(x, capsule.top() - 3));
    EXPECT_GT(below, 0);
    // Below the capsule there is only shadow, so the alpha there stays within the shadow's 0.35
    // opacity plus 2 levels.
    EXPECT_LE(below, alphaOver(0.35) + 2);
    EXPECT_GT(below, above);
}

TEST(TruneToastBannerTest, ShowsTheMessageVerbatimInWhite)
{
    // Markup and an ampersand must come back as plain text in the message and the accessible name.
    // They must not become rich text or a mnemonic.
    const QString markup = u"<b>Not bold</b> & <i>not italic</i>"_s;
    TruneToastBanner toast(markup, true);
    EXPECT_EQ(toast.message(), markup);
    EXPECT_EQ(toast.accessibleName(), markup);
    // A longer message must ask for a wider banner than a short one.
    EXPECT_GT(toast.sizeHint().width(), TruneToastBanner(u"Short"_s, true).sizeHint().width());

    const QImage image = GlassPixels::rendered(toast, toast.sizeHint());
    const QRect capsule = toast.capsuleRect().toRect();
    // The scan starts 8 px right of the glyph and stops 16 px before the capsule's right edge.
    // This keeps the coloured glyph and the rounded end out of the scan.
    const int textLeft = toast.symbolRect().toAlignedRect().right() + 8;
    int whitest = 0;
    for (int y = capsule.top(); y <= capsule.bottom(); ++y) {
        for (int x = textLeft; x < capsule.right() - 16; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only neutral pixels count. White text over black stays neutral as it fades, while
            // the coloured glyph does not.
            if (qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
                whitest = std::max(whitest, qRed(pixel));
        }
    }
    // At least one text pixel must reach 250 of 255, close to pure white.
    EXPECT_GE(whitest, 250);
}

// Narrower than its message, the banner wraps it at spaces and at its own line breaks, grows to
// fit the lines, and elides only what a fourth line would hold.
TEST(TruneToastBannerTest, WrapsALongMessageOntoAtMostThreeLines)
{
    const QString word = u"package"_s;
    struct Case {
        const char* name;
        int words;
        bool lineBreak;
        int lines;
        bool elided;
    };
    // A banner wide enough for eight of the words on a line.
    const Case cases[] = {
        {"one line", 3, false, 1, false},
        {"two lines", 12, false, 2, false},
        {"own line break", 3, true, 2, false},
        {"three lines", 20, false, 3, false},
        {"more than three lines", 60, false, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the two-line case, 12 words give eight on the first line and four on the second.
        QStringList words(c.words, word);
        QString message = words.join(u' ');
        if (c.lineBreak)
            message.replace(word.size(), 1, u'\n');
        TruneToastBanner toast(message, true);
        const QFontMetricsF metrics(toast.font());
        // Room for eight and a half words with their spaces: eight fit on a line and a ninth does
        // not.
        const qreal textRoom = 8.5 * metrics.horizontalAdvance(word + u' ');
        // The text room plus 2 × 16, 14, 8 and 24 px of fixed parts. For example, a word advance
        // of 60 px gives 510 + 78 = 588 px.
        const int width = static_cast<int>(std::ceil(textRoom)) + 2 * 16 + 14 + 8 + 24;
        // heightForWidth gives the height the wrapped lines need at this width, so the capsule
        // grows with them.
        toast.resize(width, toast.heightForWidth(width));

        const QStringList lines = toast.shownLines();
        EXPECT_EQ(lines.size(), c.lines);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), textRoom + 1) << qPrintable(line);
        // Only the elided case ends its last line with an ellipsis.
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.elided);
        if (!c.elided) {
            // Without elision, joining the lines with spaces must give back the message, with its
            // line break read as a space. Nothing may be dropped or reordered.
            EXPECT_EQ(lines.join(u' '), QString(message).replace(u'\n', u' '));
        }
        // The capsule holds at least 10 px above and below the lines, with 1 px allowed for
        // rounding.
        EXPECT_GE(toast.capsuleRect().height(), 2 * 10 + c.lines * metrics.lineSpacing() - 1);
        EXPECT_TRUE(toast.capsuleRect().contains(toast.symbolRect()));
    }
}

TEST(TruneToastBannerTest, Screenshots)
{
    struct Shot {
        const char* name;
        QString message;
        bool isError;
    };
    const Shot shots[] = {
        {"kit-glass-toast-success-en", u"3 apps updated"_s, false},
        {"kit-glass-toast-success-tr", u"3 uygulama güncellendi"_s, false},
        {"kit-glass-toast-error-en", u"Homebrew could not be found."_s, true},
        {"kit-glass-toast-error-tr", u"Homebrew bulunamadı."_s, true},
    };
    for (const Shot& shot : shots) {
        // A fresh ground for each shot, so no banner from an earlier shot remains.
        TruneGroundBackground ground(TruneProductPalette::deepEmerald);
        auto* column = new QVBoxLayout(&ground);
        column->setContentsMargins(16, 16, 16, 16);
        auto* banner = new TruneToastBanner(shot.message, shot.isError);
        // With centre alignment the layout gives the banner its size hint rather than the column's
        // full width.
        column->addWidget(banner, 0, Qt::AlignCenter);
        ground.resize(360, 90);
        // activate() lays the column out at once, so the screenshot and the size checks below see
        // the final geometry.
        ground.layout()->activate();
        saveScreenshot(ground, QString::fromLatin1(shot.name));

        // The whole message with the glyph of its kind, the capsule and glyph inside the banner.
        EXPECT_EQ(banner->message(), shot.message);
        EXPECT_EQ(banner->isError(), shot.isError);
        // The banner must not be squeezed below its size hint inside the 360 × 90 ground.
        EXPECT_GE(banner->width(), banner->sizeHint().width());
        EXPECT_TRUE(QRectF(banner->rect()).contains(banner->capsuleRect()));
        EXPECT_TRUE(banner->capsuleRect().contains(banner->symbolRect()));
        expectEveryWidgetShownWhole(ground);
    }
}
