/*
 * Tests TruneElidedLabel by building a label, showing it, resizing it and comparing its shown
 * text, elided flag, tooltip and accessible name with the full text. Widths come from fractional
 * font advances rounded up, so a label at its size hint holds the whole text and narrower widths
 * force elision. Tooltips are rich text, so they are turned back into plain text through
 * QTextDocument before being compared. The screenshot test stacks name and folder rows at three
 * fixed widths in two languages, saves an image and checks that every shown text fits its row.
 */
#include "kit/ui/TruneElidedLabel.h"

#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneProductPalette.h"
#include "tests/support/Screenshots.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A distinct start ("/Applications") and end ("Example.app") let each case tell which parts
// elision kept.
const QString path = u"/Applications/Utilities/Some Long Folder/Example.app"_s;

// The whole pixels the text needs.
int advance(const TruneElidedLabel& label, const QString& text)
{
    // Rounding the fractional advance up gives the smallest whole width that holds the text; an
    // advance of 301.2 px yields 302.
    return static_cast<int>(std::ceil(QFontMetricsF(label.font()).horizontalAdvance(text)));
}

// What a rich-text tooltip reads as once the markup is taken out.
QString tooltipText(const QString& tooltip)
{
    QTextDocument document;
    // setHtml parses tags and entities, so "&amp;" reads back as "&" and the comparison is on the
    // text, not the markup.
    document.setHtml(tooltip);
    return document.toPlainText();
}

} // namespace

TEST(TruneElidedLabelTest, ElidesAtTheEndOrInTheMiddleToItsWidth)
{
    struct Case {
        Qt::TextElideMode mode;
        QString keepsStart;
        QString keepsEnd;
    };
    // Each case names the ends elision must keep: ElideRight keeps the start and ends on the
    // ellipsis, while ElideMiddle keeps both the start and the bundle's name.
    const Case cases[] = {
        {Qt::ElideRight, u"/Applications"_s, u"…"_s},
        {Qt::ElideMiddle, u"/Applications"_s, u"Example.app"_s},
    };
    for (const Case& test : cases) {
        // The mode is traced as a number so a failure shows which case ran.
        SCOPED_TRACE(static_cast<int>(test.mode));
        TruneElidedLabel label(path, test.mode);
        label.show();
        EXPECT_EQ(label.elideMode(), test.mode);

        // At its size hint the label has the whole advance, so nothing is cut and no tooltip is
        // set.
        label.resize(label.sizeHint());
        EXPECT_FALSE(label.isElided());
        EXPECT_EQ(label.displayedText(), path);
        EXPECT_TRUE(label.toolTip().isEmpty());

        // Three fifths of the full advance: a path needing 400 px gets 240 px, too narrow for the
        // whole text yet wide enough for both kept ends around the ellipsis.
        label.resize(advance(label, path) * 3 / 5, label.height());
        EXPECT_TRUE(label.isElided());
        EXPECT_TRUE(label.displayedText().contains(u'…'));
        EXPECT_TRUE(label.displayedText().startsWith(test.keepsStart)) << label.displayedText().toStdString();
        EXPECT_TRUE(label.displayedText().endsWith(test.keepsEnd)) << label.displayedText().toStdString();
        // The shortened text must never need more pixels than the label has.
        EXPECT_LE(advance(label, label.displayedText()), label.width());
        // Only once elided does the tooltip carry the whole path.
        EXPECT_EQ(tooltipText(label.toolTip()), path);

        // Wide enough again: the whole text and no tooltip.
        label.resize(label.sizeHint());
        EXPECT_EQ(label.displayedText(), path);
        EXPECT_TRUE(label.toolTip().isEmpty());
    }
}

TEST(TruneElidedLabelTest, FollowsTextModeAndFontChanges)
{
    TruneElidedLabel label(u"Short"_s);
    label.show();
    // The width holds exactly "Short", so the longer text set next must elide without any resize.
    label.resize(advance(label, u"Short"_s), label.sizeHint().height());
    EXPECT_FALSE(label.isElided());

    // setText elides again at the current width, while the accessible name keeps the full text
    // rather than the shown one.
    label.setText(path);
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.accessibleName(), path);
    label.setElideMode(Qt::ElideMiddle);
    // Middle elision keeps the path's first character '/' and the last one, the 'p' of ".app".
    EXPECT_EQ(label.displayedText().front(), u'/');
    EXPECT_EQ(label.displayedText().back(), u'p');

    label.setText(u"Short"_s);
    EXPECT_FALSE(label.isElided());
    EXPECT_TRUE(label.toolTip().isEmpty());

    // A larger font no longer fits the width.
    QFont larger = label.font();
    // Doubling the point size about doubles the advance, so "Short" outgrows the width it had, and
    // setFont must elide again.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    label.setFont(larger);
    EXPECT_TRUE(label.isElided());
}

TEST(TruneElidedLabelTest, ShowsOutsideTextAsPlainTextOnOneLine)
{
    struct Case {
        const char* what;
        QString text;
        QString shown;
    };
    // Markup and '&' are shown as written; each line break, tab, U+2029 or U+009C becomes one
    // space, so "\r\n" turns into two: "one\ntwo\r\nthree\tfour" shows as "one two  three four".
    const Case cases[] = {
        {"markup", u"<b>Bold</b> & <i>co</i>"_s, u"<b>Bold</b> & <i>co</i>"_s},
        {"mnemonic", u"&Save"_s, u"&Save"_s},
        {"line breaks and tabs", u"one\ntwo\r\nthree\tfour"_s, u"one two  three four"_s},
        {"paragraph separator", u"one\u2029two"_s, u"one two"_s},
        // U+009C separates alternative texts for the eliding; outside text must not pick one.
        {"string terminator", u"Long name\u009cShort"_s, u"Long name Short"_s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        TruneElidedLabel label(test.text);
        label.show();
        label.resize(label.sizeHint());
        // text() returns the input unchanged; only the shown form is flattened.
        EXPECT_EQ(label.text(), test.text);
        EXPECT_EQ(label.displayedText(), test.shown);
        EXPECT_EQ(label.accessibleName(), test.text);

        // The minimum size hint is just the ellipsis plus margins, so any of these texts must
        // elide there.
        label.resize(label.minimumSizeHint());
        EXPECT_TRUE(label.isElided());
        // The tooltip is markup whose text is the full outside text (white space may differ).
        EXPECT_EQ(tooltipText(label.toolTip()).simplified(), test.text.simplified()) << label.toolTip().toStdString();
    }
}

// A screen reader reads the whole text once, as the name: the tooltip of a shortened label, which
// repeats it, is never read as its description, whatever the text becomes.
TEST(TruneElidedLabelTest, AScreenReaderReadsTheWholeTextOnce)
{
    // A plain path and a markup text, so the name must come through unchanged even for text that
    // looks like HTML.
    for (const QString& text : {path, u"<b>Bold</b> & <i>co</i>"_s}) {
        SCOPED_TRACE(text.toStdString());
        TruneElidedLabel label(text);
        label.show();
        label.resize(label.minimumSizeHint());
        ASSERT_TRUE(label.isElided());
        ASSERT_FALSE(label.toolTip().isEmpty());
        // The interface is queried once and reused after setText, so the later checks show it
        // follows text changes.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), text);
        // The description stays empty although the tooltip is set, so the full text is not read
        // twice.
        EXPECT_EQ(read->text(QAccessible::Description), QString());

        const QString longer = text + u" and more"_s;
        label.setText(longer);
        EXPECT_EQ(read->text(QAccessible::Name), longer);
        EXPECT_EQ(read->text(QAccessible::Description), QString());
    }
}

TEST(TruneElidedLabelTest, LayoutsCanShrinkItDownToTheEllipsis)
{
    TruneElidedLabel label(path);
    // Horizontal margins sum to 2 + 4 = 6 and vertical ones to 3 + 5 = 8, which both hints add.
    label.setContentsMargins(2, 3, 4, 5);
    const int height = QFontMetrics(label.font()).height();
    // Width is the rounded-up advance plus 6, height the font height plus 8; an advance of 301.2
    // with a height of 17 gives 308 × 25.
    EXPECT_EQ(label.sizeHint(), QSize(advance(label, path) + 6, height + 8));
    EXPECT_EQ(label.minimumSizeHint(), QSize(QFontMetrics(label.font()).horizontalAdvance(u"…"_s) + 6, height + 8));
    // An empty label needs no ellipsis, so its minimum width is 0.
    EXPECT_EQ(TruneElidedLabel().minimumSizeHint().width(), 0);

    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* inRow = new TruneElidedLabel(path, Qt::ElideMiddle);
    row->addWidget(inRow);
    // A 120 px window cannot hold the path, so the layout must squeeze the label below its size
    // hint.
    window.resize(120, 40);
    window.show();
    EXPECT_LE(inRow->width(), 120);
    EXPECT_TRUE(inRow->isElided());
    EXPECT_EQ(tooltipText(inRow->toolTip()), path);
}

TEST(TruneElidedLabelTest, Screenshot)
{
    struct Language {
        const char* code;
        QString name;
        QString folder;
    };
    const Language languages[] = {
        {"en", u"Visual Studio Code Insiders Edition"_s,
            u"/Applications/Utilities/A Very Long Folder Name/Example.app"_s},
        {"tr", u"Çok Uzun Bir Uygulama Adı Örneği İçin"_s, u"/Uygulamalar/Araçlar/Çok Uzun Bir Klasör Adı/Örnek.app"_s},
    };
    for (const Language& language : languages) {
        QWidget ground;
        ground.setAutoFillBackground(true);
        QPalette palette = ground.palette();
        palette.setColor(QPalette::Window, groundStops(TruneProductPalette::deepEmerald).middle);
        palette.setColor(QPalette::WindowText, TruneGlassTokens::textPrimary());
        ground.setPalette(palette);
        auto* column = new QVBoxLayout(&ground);
        column->setContentsMargins(12, 12, 12, 12);
        std::vector<TruneElidedLabel*> names;
        std::vector<TruneElidedLabel*> folders;
        // Each language gets a name row and a folder row at 400, 220 and 120 px; back() is the 120
        // px pair.
        for (const int width : {400, 220, 120}) {
            auto* name = new TruneElidedLabel(language.name, Qt::ElideRight);
            name->setFont(truneFont(TruneTextStyle::headline));
            name->setFixedWidth(width);
            auto* folder = new TruneElidedLabel(language.folder, Qt::ElideMiddle);
            folder->setFont(truneFont(10.5, QFont::Normal, TruneFontDesign::monospaced));
            folder->setFixedWidth(width);
            column->addWidget(name);
            column->addWidget(folder);
            names.push_back(name);
            folders.push_back(folder);
        }
        // The window is fitted to its column before the grab so the image holds every row.
        ground.adjustSize();
        saveScreenshot(ground, u"kit-widgets-elided-"_s + QString::fromLatin1(language.code));

        // The narrowest rows are cut: names at their end, folders in their middle, so a folder
        // keeps both its first folder and the bundle's name; every shown text fits its row.
        const QString ellipsis(QChar(0x2026));
        EXPECT_TRUE(names.back()->isElided());
        EXPECT_TRUE(names.back()->displayedText().endsWith(ellipsis));
        EXPECT_TRUE(folders.back()->isElided());
        EXPECT_TRUE(folders.back()->displayedText().contains(ellipsis));
        // left(2) and right(4) check both kept ends; for the English folder they are "/A" and
        // ".app".
        EXPECT_TRUE(folders.back()->displayedText().startsWith(language.folder.left(2)));
        EXPECT_TRUE(folders.back()->displayedText().endsWith(language.folder.right(4)));
        // Each label is measured with its own font metrics, since names and folders use different
        // fonts.
        for (const auto* label : {names.front(), names[1], names.back(), folders.front(), folders[1], folders.back()})
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->displayedText()), label->width())
                << label->displayedText().toStdString();
        expectEveryWidgetShownWhole(ground);
    }
}
