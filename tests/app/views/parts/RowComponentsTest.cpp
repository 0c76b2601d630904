/*
 * Checks the small row parts shared across the studio and renders them all for screenshots. The
 * origin and architecture badges map each enum value to a label, symbol and colour. Their static
 * look() and accessibleText() mappings are tested directly, then again through constructed
 * widgets, so sizeHint, accessibleName and painting must agree with them. The metric card must
 * keep its title on one line while its value wraps. The screenshot test builds an app bundle with
 * a generated icon file, shows a gallery of every part in English and Turkish, and waits for the
 * workspace icon cache before saving each image.
 */
#include "app/views/parts/AppIconThumbnail.h"
#include "app/views/parts/ArchitectureBadge.h"
#include "app/views/parts/MetricPillCard.h"
#include "app/views/parts/OriginPillBadge.h"
#include "kit/localization/TruneText.h"
#include "kit/platform/TruneWorkspaceIcon.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneGroundBackground.h"
#include "kit/ui/TruneProductPalette.h"
#include "tests/app/StudioTestHome.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/IcnsMaker.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The studio accent comes from the palette. The first origin case, the metric card test and the
// gallery all share it, so they expect the same colour the widgets compute.
const QColor emerald = accentColor(TruneProductPalette::deepEmerald);

// Each case pins the English label, symbol name and colour together through Look equality, but
// only the label in Turkish. Of these origins, only direct has a Turkish label that differs from
// its English one.
TEST(OriginPillBadgeTest, NamesEachOriginWithItsSymbolAndColour)
{
    struct Case {
        AppOriginKind origin;
        QString english;
        QString turkish;
        QString symbol;
        QColor color;
    };
    const std::vector<Case> cases{
        {AppOriginKind::quorvane, u"Quorvane"_s, u"Quorvane"_s, u"sparkles"_s, emerald},
        {AppOriginKind::homebrewCask, u"Homebrew"_s, u"Homebrew"_s, u"shippingbox"_s, QColor(255, 169, 92)},
        {AppOriginKind::appStore, u"App Store"_s, u"App Store"_s, u"bag"_s, QColor(92, 196, 255)},
        {AppOriginKind::sparkle, u"Sparkle"_s, u"Sparkle"_s, u"wand.and.stars"_s, QColor(169, 139, 255)},
        {AppOriginKind::direct, u"Direct"_s, u"Doğrudan"_s, u"app"_s, TruneGlassTokens::textSecondary()},
    };
    for (const Case& c : cases) {
        const auto english = OriginPillBadge::look(c.origin, TruneLanguage::en);
        // The streamed label names the failing case, since a failed Look comparison alone would
        // not say which origin broke.
        EXPECT_EQ(english, (OriginPillBadge::Look{c.english, c.symbol, c.color})) << c.english.toStdString();
        EXPECT_EQ(OriginPillBadge::look(c.origin, TruneLanguage::tr).label, c.turkish);
    }
}

TEST(OriginPillBadgeTest, TheCapsuleFitsItsLabelInEitherLanguage)
{
    // Switching the same badge from English to Turkish must widen it while its height stays the
    // same. So setOrigin has to recompute both the size hint and the accessible name, not only the
    // text.
    OriginPillBadge badge(AppOriginKind::direct, TruneLanguage::en);
    const QSize english = badge.sizeHint();
    badge.setOrigin(AppOriginKind::direct, TruneLanguage::tr);
    EXPECT_GT(badge.sizeHint().width(), english.width()) << "\"Doğrudan\" is longer than \"Direct\"";
    EXPECT_EQ(badge.sizeHint().height(), english.height());
    EXPECT_EQ(badge.accessibleName(), u"Doğrudan"_s);

    // The capsule's ends are round, its middle filled with the origin colour at 11 %.
    badge.setOrigin(AppOriginKind::appStore, TruneLanguage::en);
    // The badge is rendered at exactly its hint size, so the top-left corner pixel lies outside a
    // rounded end. A fully transparent corner therefore proves the end is round rather than
    // square.
    badge.resize(badge.sizeHint());
    QImage image(badge.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    badge.render(&image, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // Sampling four pixels in from the right at mid-height lands inside the filled body but clear
    // of the antialiased rim. The 0.02 tolerance absorbs rounding of the 11 % alpha.
    const QColor fill = image.pixelColor(image.width() - 4, image.height() / 2);
    EXPECT_NEAR(fill.alphaF(), 0.11, 0.02);
}

// look() takes no language, so the same tag text and colour hold for every language. Only the
// Intel case is tinted, with the warning colour at 90 % opacity.
TEST(ArchitectureBadgeTest, TagsEachArchitectureTheSameInEveryLanguage)
{
    struct Case {
        AppArchitecture architecture;
        QString text;
        QColor color;
    };
    const std::vector<Case> cases{
        {AppArchitecture::appleSilicon, u"ARM64"_s, TruneGlassTokens::textSecondary()},
        {AppArchitecture::intel, u"x86_64"_s, truneWithOpacity(TruneGlassTokens::warning(), 0.9)},
        {AppArchitecture::universal, u"UNIV"_s, TruneGlassTokens::textSecondary()},
        {AppArchitecture::unknown, u"—"_s, TruneGlassTokens::textMuted()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchitectureBadge::look(c.architecture), (ArchitectureBadge::Look{c.text, c.color}));

    // The unknown tag is a single dash, so its badge must be narrower than the six-character Intel
    // tag. This shows the size hint follows the text rather than a fixed width.
    EXPECT_LT(ArchitectureBadge(AppArchitecture::unknown, TruneLanguage::en).sizeHint().width(),
        ArchitectureBadge(AppArchitecture::intel, TruneLanguage::en).sizeHint().width());
}

// A screen reader says the tag's text, but words in the studio's language for the lone dash.
TEST(ArchitectureBadgeTest, IsReadAsItsTextOrInWordsWhenUnknown)
{
    struct Case {
        AppArchitecture architecture;
        TruneLanguage language;
        QString read;
    };
    const std::vector<Case> cases{
        {AppArchitecture::appleSilicon, TruneLanguage::tr, u"ARM64"_s},
        {AppArchitecture::intel, TruneLanguage::en, u"x86_64"_s},
        {AppArchitecture::universal, TruneLanguage::tr, u"UNIV"_s},
        {AppArchitecture::unknown, TruneLanguage::en, u"Unknown architecture"_s},
        {AppArchitecture::unknown, TruneLanguage::tr, u"Bilinmeyen mimari"_s},
    };
    // Both the static mapping and a constructed widget's accessibleName are checked, so the widget
    // must take its name from that same mapping.
    for (const Case& c : cases) {
        EXPECT_EQ(ArchitectureBadge::accessibleText(c.architecture, c.language), c.read);
        EXPECT_EQ(ArchitectureBadge(c.architecture, c.language).accessibleName(), c.read);
    }
}

TEST(MetricPillCardTest, KeepsTheTitleOnOneLineAndWrapsTheValue)
{
    // The card sits in a vertical layout with a trailing stretch. Its height therefore comes from
    // its own heightForWidth rather than from filling the 300-pixel holder.
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new MetricPillCard(u"Updates"_s, u"12"_s, u"arrow.down.circle.fill"_s, emerald);
    layout->addWidget(card);
    layout->addStretch();
    holder.resize(220, 300);
    holder.show();

    // The height with a short title and short value is the single-line baseline that later steps
    // compare against.
    const int oneLineHeight = card->height();
    EXPECT_EQ(oneLineHeight, card->heightForWidth(220));
    EXPECT_EQ(card->displayedTitle(), u"Updates"_s);
    EXPECT_EQ(card->valueLineCount(), 1);

    // An over-long title must be elided with an ellipsis rather than wrapped, so the card keeps
    // the baseline height.
    card->setTitle(u"Apps whose updates were found by every source we know of"_s);
    // processEvents lets the posted layout request run before the height is read; without it the
    // old geometry would still be seen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->displayedTitle().endsWith(u"…"_s)) << card->displayedTitle().toStdString();
    EXPECT_EQ(card->height(), oneLineHeight);

    // A long value may wrap onto two or more lines. The card must grow, and heightForWidth at its
    // current width must report exactly the height the layout gave it.
    card->setValue(u"1,234 apps across 56 folders"_s);
    QCoreApplication::processEvents();
    EXPECT_GE(card->valueLineCount(), 2);
    EXPECT_GT(card->height(), oneLineHeight) << "the layout gives the wrapped value the height it needs";
    EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
}

// Every shared component on the studio's ground, for a person to compare with the design.
QWidget* gallery(TruneLanguage language, const QString& appWithIcon)
{
    // The ground owns every widget and layout created below, so returning it hands the caller the
    // whole tree. The screenshot test wraps it in a unique_ptr.
    auto* ground = new TruneGroundBackground(TruneProductPalette::deepEmerald);
    ground->resize(1240, 700);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    auto* icons = new QHBoxLayout;
    icons->setSpacing(14);
    // Each size is shown twice: once with the real bundle and once with a path that does not
    // exist. This puts the fallback thumbnail beside the real icon at the same size.
    for (const qreal size : {22.0, 26.0, 34.0, 42.0, 44.0}) {
        icons->addWidget(new AppIconThumbnail(appWithIcon, size), 0, Qt::AlignVCenter);
        icons->addWidget(new AppIconThumbnail(u"/nonexistent/Gone.app"_s, size), 0, Qt::AlignVCenter);
    }
    icons->addStretch();
    column->addLayout(icons);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(8);
    for (const AppOriginKind origin : {AppOriginKind::quorvane, AppOriginKind::homebrewCask, AppOriginKind::appStore,
             AppOriginKind::sparkle, AppOriginKind::direct})
        badges->addWidget(new OriginPillBadge(origin, language), 0, Qt::AlignVCenter);
    badges->addSpacing(24);
    for (const AppArchitecture architecture :
        {AppArchitecture::appleSilicon, AppArchitecture::intel, AppArchitecture::universal, AppArchitecture::unknown})
        badges->addWidget(new ArchitectureBadge(architecture, language), 0, Qt::AlignVCenter);
    badges->addStretch();
    column->addLayout(badges);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    // text() picks the English or Turkish string for the gallery's language through truneText, so
    // both galleries come from the same code.
    const auto text = [&](const char16_t* en, const char16_t* tr) {
        return truneText(QString::fromUtf16(en), QString::fromUtf16(tr), language);
    };
    cards->addWidget(new MetricPillCard(
        text(u"Installed apps", u"Yüklü uygulamalar"), u"148"_s, u"square.grid.2x2.fill"_s, emerald));
    cards->addWidget(new MetricPillCard(
        text(u"Updates available", u"Güncelleme var"), u"7"_s, u"arrow.down.circle.fill"_s, QColor(92, 196, 255)));
    // This card's long title and the next card's long value exercise title elision and value
    // wrapping beside the short cards.
    cards->addWidget(new MetricPillCard(text(u"Homebrew packages whose newer versions are waiting to be installed",
                                            u"Yeni sürümleri kurulmayı bekleyen Homebrew paketleri"),
        u"12"_s, u"shippingbox.fill"_s, QColor(255, 169, 92)));
    cards->addWidget(new MetricPillCard(text(u"Total size", u"Toplam boyut"),
        u"38.4 GB across 148 bundles in 3 folders"_s, u"internaldrive"_s, QColor(169, 139, 255)));
    column->addLayout(cards);
    column->addStretch();
    return ground;
}

TEST(RowComponentsTest, Screenshots)
{
    QTemporaryDir dir;
    // The bundle's Info names an icon file, which is written below as an icns, so the thumbnails
    // have a real icon to load.
    const QString app = BundleMaker::makeAppBundle(
        dir.filePath(u"Palette.app"_s), {.info = QVariantMap{{u"CFBundleIconFile"_s, u"AppIcon"_s}}});
    // The art is a gradient disc with a white centre drawn at 256 pixels. The inner braces end the
    // painter before the image is scaled.
    QImage art(256, 256, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    {
        QPainter painter(&art);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 256, 256);
        gradient.setColorAt(0, QColor(255, 120, 80));
        gradient.setColorAt(1, QColor(120, 60, 220));
        painter.setBrush(gradient);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(16, 16, 224, 224));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(96, 96, 64, 64));
    }
    QList<QImage> entries;
    // Entries of 32, 64, 128 and 256 pixels give the icns several resolutions to choose from.
    for (const int edge : {32, 64, 128, 256})
        entries.append(art.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    BundleMaker::writeFile(app + u"/Contents/Resources/AppIcon.icns"_s, IcnsMaker::icns(entries));

    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        std::unique_ptr<QWidget> window(gallery(language, app));
        window->show();
        // Thumbnails ask for icons in device pixels, so each logical size is multiplied by the
        // ratio and rounded up. At a ratio of 2, the 22-point thumbnail waits for a 44-pixel icon.
        const qreal ratio = window->devicePixelRatioF();
        // The screenshot is saved only once every gallery size is in the shared cache, so
        // thumbnails are not captured empty. These sizes must match the list in gallery().
        ASSERT_TRUE(waitUntil([&] {
            return std::ranges::all_of(std::array{22, 26, 34, 42, 44},
                [&](int size) { return !TruneWorkspaceIconCache::shared().icon(app, qCeil(size * ratio)).isNull(); });
        }));
        saveScreenshot(*window, u"components-gallery-"_s + language.rawValue());
    }
}

} // namespace
