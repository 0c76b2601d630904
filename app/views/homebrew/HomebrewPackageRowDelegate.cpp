/*
 * Paints each package row of the Homebrew list and handles the row's buttons. Each row has a kind
 * tile, a text column with the names, tags and description, an optional version block, and the row
 * buttons. The buttons are aligned to the right and drawn as pixmaps of hidden kit buttons.
 * buttonKinds decides which buttons a row shows, and buttonsOf places them from right to left;
 * paint then fits the version block and the text column into the room left of them. editorEvent
 * turns a left press followed by a release on the same enabled button into buttonClicked;
 * accessibleRowActions offers the same enabled buttons with their keys. Button sizes and images
 * are cached until the language changes, and the row height is cached once. A row is left to the
 * base delegate, or left unpainted, when its model is not a HomebrewPackagesListModel or itemAt
 * gives no item.
 */
#include "app/views/homebrew/HomebrewPackageRowDelegate.h"

#include "app/models/HomebrewPackagesListModel.h"
#include "app/viewmodel/StudioWebLink.h"
#include "app/views/parts/StudioListViewStyle.h"
#include "kit/localization/TruneText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSymbols.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Layout measures shared by paint, buttonsOf, paintTextColumn and rowHeight. rowHeight is computed
// only once, so a change here also changes the height of every row.
constexpr qreal horizontalPadding = 16;
constexpr qreal verticalPadding = 9.5;
constexpr qreal columnSpacing = 12;
constexpr qreal minimumSpacer = 10;
constexpr qreal buttonSpacing = 6;
constexpr qreal tileSize = 30;
constexpr qreal tileRadius = 7.5;
constexpr qreal tileSymbolSize = 14.5;
constexpr qreal nameSpacing = 7;
constexpr qreal lineSpacing = 2.5;
constexpr qreal versionSpacing = 5;
constexpr qreal arrowSize = 9.5;
constexpr qreal separatorHeight = 0.5;

// Shown in place of the installed version when a package is outdated but has no known installed
// version.
const QString emDash = u"\u2014"_s;

QFont fullNameFont()
{
    return truneFont(13, QFont::DemiBold);
}
QFont secondaryNameFont()
{
    return truneFont(10.5, QFont::Normal, TruneFontDesign::monospaced);
}
QFont kindTagFont()
{
    return truneFont(9.5, QFont::Medium);
}
QFont dependencyTagFont()
{
    return truneFont(9, QFont::Medium);
}
QFont descriptionFont()
{
    return truneFont(11.5);
}
QFont installedVersionFont()
{
    return truneFont(11.5, QFont::Normal, TruneFontDesign::monospaced);
}
QFont latestVersionFont()
{
    return truneFont(12, QFont::DemiBold, TruneFontDesign::monospaced);
}
QFont currentVersionFont()
{
    return truneFont(12, QFont::Normal, TruneFontDesign::monospaced);
}

// A capsule tag: its text padded on each side.
struct Tag {
    QString text;
    QFont font;
    QMarginsF padding;
    QColor textColor;
    QColor fill;

    // The height comes from the font's metrics, not from the text's ink, so tags with the same
    // font and padding are always the same height whatever their text.
    QSizeF size() const
    {
        const QFontMetricsF metrics(font);
        return {metrics.horizontalAdvance(text) + padding.left() + padding.right(),
            metrics.height() + padding.top() + padding.bottom()};
    }

    void paint(QPainter& painter, const QPointF& topLeft) const
    {
        const QRectF bounds(topLeft, size());
        // The text box is the capsule minus its padding, so the text is centred inside the padded
        // area.
        painter.fillPath(TruneGlassShapes::capsule(bounds), fill);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(bounds.marginsRemoved(padding), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
};

Tag kindTag(const QString& text, const QColor& kindColor)
{
    // The ink and the fill come from the same colour with its alpha scaled. For example, an opaque
    // orange gives text at 0.92 alpha over a fill at 0.11 alpha.
    QColor ink = kindColor;
    ink.setAlphaF(float(kindColor.alphaF() * 0.92));
    QColor fill = kindColor;
    fill.setAlphaF(float(kindColor.alphaF() * 0.11));
    return {text, kindTagFont(), QMarginsF(6, 2, 6, 2), ink, fill};
}

Tag dependencyTag(const QString& text)
{
    return {text, dependencyTagFont(), QMarginsF(5.5, 2, 5.5, 2), TruneGlassTokens::textMuted(),
        truneColor(0xFFFFFF, 0.06)};
}

// Tall enough for any of the first line's texts, so every row's names sit alike.
qreal lineOneHeight()
{
    // A sample tag in white stands in for the kind tag's height; only the font and padding affect
    // its size, not its colour.
    return std::max({QFontMetricsF(fullNameFont()).height(), QFontMetricsF(secondaryNameFont()).height(),
        kindTag(u"Cask"_s, Qt::white).size().height()});
}

qreal textColumnHeight(bool hasDescription)
{
    // With a description: line one + 2.5 + the description font's height. Without one: line one
    // alone. paintTextColumn centres this height vertically in the row.
    return lineOneHeight() + (hasDescription ? lineSpacing + QFontMetricsF(descriptionFont()).height() : 0);
}

QFontMetricsF versionMetrics(const QStringList& version, qsizetype part)
{
    // A single version uses the current-version font. With two parts, part 0 (installed) and part
    // 1 (latest) each get their own font. paintVersionBlock must draw with these same fonts so the
    // widths match.
    if (version.size() == 1)
        return QFontMetricsF(currentVersionFont());
    return QFontMetricsF(part == 0 ? installedVersionFont() : latestVersionFont());
}

qreal versionBlockWidth(const QStringList& version)
{
    qreal width = 0;
    for (qsizetype part = 0; part < version.size(); ++part)
        width += versionMetrics(version, part).horizontalAdvance(version[part]);
    // Two parts also get the arrow with spacing on both sides, which adds 5 + 9.5 + 5 = 19.5.
    if (version.size() == 2)
        width += versionSpacing + arrowSize + versionSpacing;
    return width;
}

// The row without its separator line.
QRectF contentRect(const QRect& rowRect)
{
    // Leaves out the bottom 0.5 px, so the contents centre above the separator that paint draws at
    // this rect's bottom.
    QRectF row(rowRect);
    row.setHeight(row.height() - separatorHeight);
    return row;
}

void drawLine(QPainter& painter, const QFont& font, const QColor& color, const QRectF& box, const QString& text)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace

// The two looks are never shown on screen. lookOf dresses them and buttonImage renders them; they
// are owned here through unique_ptr.
HomebrewPackageRowDelegate::HomebrewPackageRowDelegate(const QColor& accent, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_accent(accent)
    , m_primaryLook(std::make_unique<TrunePrimaryButton>(QString()))
    , m_glassLook(std::make_unique<TruneGlassButton>(QString()))
{
}

HomebrewPackageRowDelegate::~HomebrewPackageRowDelegate() = default;

void HomebrewPackageRowDelegate::setLanguage(TruneLanguage language)
{
    // The same language returns early and keeps the caches. A new language clears the sizes and
    // images, because the button titles, and so their widths, change.
    if (language == m_language)
        return;
    m_language = language;
    m_buttonSizes.clear();
    m_buttonImages.clear();
}

void HomebrewPackageRowDelegate::setBrewCommandRunning(bool running)
{
    // Only sets the flag. isEnabled reads it the next time rows are placed or painted. Enabled and
    // disabled images are cached under separate keys, so nothing needs clearing.
    m_brewCommandRunning = running;
}

QString HomebrewPackageRowDelegate::text(const QString& english, const QString& turkish) const
{
    return truneText(english, turkish, m_language);
}

QColor HomebrewPackageRowDelegate::caskOrange()
{
    return truneColor(0xFFA95C);
}

HomebrewPackageRowDelegate::RowTexts HomebrewPackageRowDelegate::rowTexts(const HomebrewItem& item) const
{
    // The secondary name appears only when the full name differs from the name; for example, full
    // name "a/b/c" with name "c" shows "c" as well. The dependency tag appears only for
    // dependency-only items.
    RowTexts texts{
        .fullName = item.fullName,
        .secondaryName = item.fullName != item.name ? item.name : QString(),
        .kindTag = item.isCask ? u"Cask"_s : u"Formula"_s,
        .dependencyTag = item.isDependencyOnly() ? text(u"Dep"_s, u"Bağımlılık"_s) : QString(),
        .description = item.description,
        .version = {},
    };
    // Installed and outdated gives [installed or em dash, latest]. Installed and current gives one
    // part: the installed version, else the latest. Not installed gives an empty list, which means
    // no version block and "Not installed" in the accessible text.
    if (item.isInstalled && item.isOutdated)
        texts.version = {item.installedVersion.value_or(emDash), item.latestVersion};
    else if (item.isInstalled)
        texts.version = {item.installedVersion.value_or(item.latestVersion)};
    return texts;
}

QColor HomebrewPackageRowDelegate::kindColor(const HomebrewItem& item) const
{
    return item.isCask ? caskOrange() : m_accent;
}

QString HomebrewPackageRowDelegate::buttonText(RowButton button) const
{
    // Only Upgrade and Install have titles. The home page and uninstall buttons are symbol-only
    // glass buttons with empty text.
    switch (button) {
    case RowButton::upgrade:
        return text(u"Upgrade"_s, u"Yükselt"_s);
    case RowButton::install:
        return text(u"Install"_s, u"Kur"_s);
    case RowButton::homePage:
    case RowButton::uninstall:
        break;
    }
    return {};
}

// The hidden button dressed as `button`, sized to its content.
QAbstractButton& HomebrewPackageRowDelegate::lookOf(RowButton button) const
{
    // Changes the shared hidden buttons even though the method is const, so the returned reference
    // reflects only the latest call: each call dresses the look again. The glass look takes the
    // safari symbol for the home page and trash for uninstall.
    QAbstractButton* look = nullptr;
    if (button == RowButton::upgrade || button == RowButton::install) {
        look = m_primaryLook.get();
    } else {
        m_glassLook->setSymbol(button == RowButton::homePage ? u"safari"_s : u"trash"_s);
        look = m_glassLook.get();
    }
    look->setText(buttonText(button));
    // Sized to its hint so that size() gives the natural size; buttonImage later resizes it to the
    // placed rect.
    look->resize(look->sizeHint());
    return *look;
}

QSize HomebrewPackageRowDelegate::buttonSize(RowButton button) const
{
    // One entry per button kind, measured through lookOf the first time that kind is asked for.
    // setLanguage empties it.
    auto found = m_buttonSizes.find(button);
    if (found == m_buttonSizes.end())
        found = m_buttonSizes.emplace(button, lookOf(button).size()).first;
    return found->second;
}

// The buttons the row of `item` shows, left to right.
std::vector<HomebrewPackageRowDelegate::RowButton> HomebrewPackageRowDelegate::buttonKinds(
    const HomebrewItem& item) const
{
    std::vector<RowButton> buttons;
    // The home page button appears only when studioWebLink accepts the homepage. Example: an
    // installed, outdated item with a link gives [homePage, upgrade, uninstall]; an item that is
    // not installed gives [homePage, install]. Every row gets either install or uninstall.
    if (studioWebLink(item.homepage))
        buttons.push_back(RowButton::homePage);
    if (item.isInstalled) {
        if (item.isOutdated)
            buttons.push_back(RowButton::upgrade);
        buttons.push_back(RowButton::uninstall);
    } else {
        buttons.push_back(RowButton::install);
    }
    return buttons;
}

bool HomebrewPackageRowDelegate::isEnabled(RowButton button) const
{
    // The home page button stays enabled at all times; the brew commands are disabled while a brew
    // command runs.
    return button == RowButton::homePage || !m_brewCommandRunning;
}

// The words of a button: its title, or for an icon button what it does.
QString HomebrewPackageRowDelegate::buttonName(RowButton button) const
{
    switch (button) {
    case RowButton::homePage:
        return text(u"Open Home Page"_s, u"Ana Sayfayı Aç"_s);
    case RowButton::uninstall:
        return text(u"Uninstall via Homebrew"_s, u"Homebrew ile Kaldır"_s);
    case RowButton::upgrade:
    case RowButton::install:
        break;
    }
    // For Upgrade and Install, the spoken name is simply the title.
    return buttonText(button);
}

bool HomebrewPackageRowDelegate::isKeyOf(RowButton button, const QKeyEvent& event)
{
    const int key = event.key();
    switch (button) {
    case RowButton::homePage:
        // Needs exactly the Control modifier. Return or Enter match whatever the modifiers; Delete
        // and Backspace both mean uninstall.
        return key == Qt::Key_O && event.modifiers() == Qt::ControlModifier;
    case RowButton::upgrade:
    case RowButton::install:
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    case RowButton::uninstall:
        return key == Qt::Key_Delete || key == Qt::Key_Backspace;
    }
    return false;
}

// The key of isKeyOf() as the keyboard's legend names it.
QString HomebrewPackageRowDelegate::keyName(RowButton button) const
{
    switch (button) {
    case RowButton::homePage:
        // NativeText gives the platform's own legend for the shortcut that isKeyOf accepts.
        return QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText);
    case RowButton::upgrade:
    case RowButton::install:
        return text(u"Return"_s, u"Enter"_s);
    case RowButton::uninstall:
        return u"Delete"_s;
    }
    return {};
}

QString HomebrewPackageRowDelegate::accessibleRowText(const QModelIndex& index) const
{
    // Empty parts are removed before joining. Example: a formula with no secondary name, no tag,
    // no description and an upgrade pending reads "name, Formula, 1.0 → 1.1".
    const auto* model = qobject_cast<const HomebrewPackagesListModel*>(index.model());
    const HomebrewItem* item = model ? model->itemAt(index) : nullptr;
    if (!item)
        return {};
    const RowTexts texts = rowTexts(*item);
    QStringList parts{texts.fullName, texts.secondaryName, texts.kindTag, texts.dependencyTag,
        texts.version.isEmpty() ? text(u"Not installed"_s, u"Kurulu değil"_s) : texts.version.join(u" → "_s),
        texts.description};
    parts.removeAll(QString());
    return parts.join(u", "_s);
}

std::vector<AccessibleRowAction> HomebrewPackageRowDelegate::accessibleRowActions(const QModelIndex& index)
{
    std::vector<AccessibleRowAction> actions;
    const auto* model = qobject_cast<const HomebrewPackagesListModel*>(index.model());
    const HomebrewItem* item = model ? model->itemAt(index) : nullptr;
    if (!item)
        return actions;
    // Only enabled buttons become actions, so while a brew command runs, only the home page is
    // offered.
    for (const RowButton button : buttonKinds(*item)) {
        if (isEnabled(button)) {
            actions.push_back({buttonName(button),
                [this, button, row = QPersistentModelIndex(index)] {
                    if (row.isValid())
                        emit buttonClicked(button, row.row());
                },
                keyName(button)});
        }
    }
    return actions;
}

std::vector<HomebrewPackageRowDelegate::ButtonPlace> HomebrewPackageRowDelegate::buttonsOf(
    const HomebrewItem& item, const QRect& rowRect) const
{
    // Places the buttons from the right padding leftward, each one centred vertically. Example:
    // row right 800 with sizes [30, 80] gives the second button 704–784 and the first 668–698 (784
    // − 80, then 6 spacing, then 30).
    const std::vector<RowButton> buttons = buttonKinds(item);
    const QRectF row = contentRect(rowRect);
    std::vector<ButtonPlace> places(buttons.size(), ButtonPlace{});
    qreal right = row.right() - horizontalPadding;
    // Counts down from size − 1 to 0 without the unsigned index wrapping below zero, so the last
    // button ends up rightmost.
    for (size_t i = buttons.size(); i-- > 0;) {
        const QSize size = buttonSize(buttons[i]);
        const qreal left = right - size.width();
        const QRectF rect(left, row.center().y() - size.height() / 2.0, size.width(), size.height());
        // toAlignedRect rounds outward to whole pixels. That integer rect is both the hit area and
        // part of the image cache key.
        places[i] = {buttons[i], rect.toAlignedRect(), isEnabled(buttons[i])};
        right = left - buttonSpacing;
    }
    return places;
}

std::optional<HomebrewPackageRowDelegate::ButtonPlace> HomebrewPackageRowDelegate::buttonAt(
    const HomebrewItem& item, const QRect& rowRect, const QPoint& position) const
{
    // Recomputes the layout on every call. Disabled buttons are returned as well, marked as not
    // enabled, so callers can still consume or ignore clicks on them.
    for (const ButtonPlace& place : buttonsOf(item, rowRect)) {
        if (place.rect.contains(position))
            return place;
    }
    return std::nullopt;
}

QSize HomebrewPackageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row gets the same height, whether or not it has a description, so the list can lay out
    // rows uniformly.
    return {option.rect.width(), rowHeight()};
}

// As tall as a row with a description and the tallest button, worked out once: the list asks for
// it on every layout, and the buttons' looks lend their height only by laying themselves out.
int HomebrewPackageRowDelegate::rowHeight() const
{
    // The tallest of the 30 px tile, a two-line text column, and the primary and glass looks. Add
    // 2 × 9.5 padding and 0.5 for the separator, then round up: for example, content 34 gives
    // 53.5, which becomes 54.
    if (!m_rowHeight) {
        qreal content = std::max(tileSize, textColumnHeight(true));
        for (const RowButton button : {RowButton::upgrade, RowButton::uninstall})
            content = std::max<qreal>(content, lookOf(button).height());
        m_rowHeight = int(std::ceil(content + 2 * verticalPadding + separatorHeight));
    }
    return *m_rowHeight;
}

void HomebrewPackageRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const HomebrewPackagesListModel*>(index.model());
    const HomebrewItem* item = model ? model->itemAt(index) : nullptr;
    // Nothing is painted for an index that does not resolve to a package.
    if (!item)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = contentRect(option.rect);

    // Outdated rows get a faint wash of the accent at 5% of its alpha.
    if (item->isOutdated) {
        QColor tint = m_accent;
        tint.setAlphaF(float(m_accent.alphaF() * 0.05));
        painter->fillRect(row, tint);
    }
    if (option.state.testFlag(QStyle::State_HasFocus))
        paintCurrentRowMark(*painter, row, m_accent);

    const QRectF tile(row.left() + horizontalPadding, row.center().y() - tileSize / 2, tileSize, tileSize);
    painter->fillPath(TruneGlassShapes::roundedRect(tile, tileRadius), truneColor(0xFFFFFF, 0.06));
    const QRectF glyph(
        tile.center() - QPointF(tileSymbolSize / 2, tileSymbolSize / 2), QSizeF(tileSymbolSize, tileSymbolSize));
    // The symbol follows the kind: macwindow for a cask, terminal for a formula, tinted orange or
    // with the accent.
    TruneSymbols::paint(*painter, glyph, item->isCask ? u"macwindow"_s : u"terminal"_s, kindColor(*item));

    const std::vector<ButtonPlace> buttons = buttonsOf(*item, option.rect);
    for (const ButtonPlace& place : buttons)
        paintButton(*painter, place);

    const RowTexts texts = rowTexts(*item);
    // front() always exists, since every row has install or uninstall. Example: leftmost button at
    // 668 gives 656. A 60-wide version block then spans 596–656, the text must end by 584, and
    // taking off another 22 leaves 562.
    qreal textRight = buttons.front().rect.left() - columnSpacing;
    if (!texts.version.isEmpty())
        textRight = paintVersionBlock(*painter, texts.version, row, textRight) - columnSpacing;
    textRight -= minimumSpacer + columnSpacing;
    const qreal textLeft = tile.right() + columnSpacing;
    paintTextColumn(
        *painter, *item, texts, QRectF(textLeft, row.top(), std::max<qreal>(0, textRight - textLeft), row.height()));

    QColor separator = TruneGlassTokens::borderSubtle();
    // Drawn at 40% of the border token's alpha, in the half-pixel strip that contentRect left out.
    separator.setAlphaF(float(separator.alphaF() * 0.4));
    painter->fillRect(QRectF(row.left(), row.bottom(), row.width(), separatorHeight), separator);
    painter->restore();
}

void HomebrewPackageRowDelegate::paintTextColumn(
    QPainter& painter, const HomebrewItem& item, const RowTexts& texts, const QRectF& column) const
{
    const qreal lineOne = lineOneHeight();
    // Centres one line, or two, inside the column, matching the row height that rowHeight
    // reserved.
    const qreal top = column.center().y() - textColumnHeight(!texts.description.isEmpty()) / 2;

    const Tag kind = kindTag(texts.kindTag, kindColor(item));
    std::optional<Tag> dependency;
    if (!texts.dependencyTag.isEmpty())
        dependency = dependencyTag(texts.dependencyTag);

    // The tags keep their size; the names share what is left, the full name first.
    qreal tagsWidth = nameSpacing + kind.size().width();
    if (dependency)
        tagsWidth += nameSpacing + dependency->size().width();
    const QFontMetricsF fullNameMetrics(fullNameFont());
    const QFontMetricsF secondaryMetrics(secondaryNameFont());
    const qreal namesRoom = std::max<qreal>(0, column.width() - tagsWidth);
    qreal secondaryWidth = 0;
    // The secondary name gets at most a third of the room. Example: room 300 and a natural width
    // of 140 gives 100, leaving the full name 300 − 100 − 7 = 193, elided on the right.
    if (!texts.secondaryName.isEmpty())
        secondaryWidth = std::min(secondaryMetrics.horizontalAdvance(texts.secondaryName), namesRoom / 3);
    const qreal fullNameRoom = std::max<qreal>(0, namesRoom - (secondaryWidth > 0 ? secondaryWidth + nameSpacing : 0));
    const QString fullName = fullNameMetrics.elidedText(texts.fullName, Qt::ElideRight, fullNameRoom);

    const qreal lineMiddle = top + lineOne / 2;
    qreal x = column.left();
    const qreal fullNameWidth = fullNameMetrics.horizontalAdvance(fullName);
    drawLine(
        painter, fullNameFont(), TruneGlassTokens::textPrimary(), QRectF(x, top, fullNameWidth + 1, lineOne), fullName);
    x += fullNameWidth;
    if (secondaryWidth > 0) {
        x += nameSpacing;
        const QString name = secondaryMetrics.elidedText(texts.secondaryName, Qt::ElideRight, secondaryWidth);
        drawLine(painter, secondaryNameFont(), TruneGlassTokens::textMuted(),
            QRectF(x, top, secondaryWidth + 1, lineOne), name);
        x += secondaryMetrics.horizontalAdvance(name);
    }
    // The tags follow the names as actually drawn, so with a short or elided name they sit right
    // after it.
    x += nameSpacing;
    kind.paint(painter, QPointF(x, lineMiddle - kind.size().height() / 2));
    x += kind.size().width();
    if (dependency) {
        x += nameSpacing;
        dependency->paint(painter, QPointF(x, lineMiddle - dependency->size().height() / 2));
    }

    // Without a description the single line is already centred, so there is nothing more to draw.
    if (texts.description.isEmpty())
        return;
    const QFontMetricsF descriptionMetrics(descriptionFont());
    // Line breaks become spaces so the description elides as one line.
    const QString oneLine = QString(texts.description).replace(u'\n', u' ').replace(u'\r', u' ');
    const QRectF descriptionBox(
        column.left(), top + lineOne + lineSpacing, column.width(), descriptionMetrics.height());
    drawLine(painter, descriptionFont(), TruneGlassTokens::textSecondary(), descriptionBox,
        descriptionMetrics.elidedText(oneLine, Qt::ElideRight, column.width()));
}

qreal HomebrewPackageRowDelegate::paintVersionBlock(
    QPainter& painter, const QStringList& version, const QRectF& row, qreal right) const
{
    // The block is right-aligned to `right`, and its left edge is returned so paint can keep
    // moving leftward. Both layouts use the latest font's line height.
    const qreal left = right - versionBlockWidth(version);
    const qreal lineHeight = QFontMetricsF(latestVersionFont()).height();
    const QRectF line(left, row.center().y() - lineHeight / 2, right - left + 1, lineHeight);
    // A single version is drawn in one colour and one font, matching versionMetrics for size 1.
    if (version.size() == 1) {
        drawLine(painter, currentVersionFont(), TruneGlassTokens::textSecondary(), line, version[0]);
        return left;
    }
    // Two parts: installed in muted text, the arrow in warning colour, and the latest in success
    // colour. The last box stretches to `right`.
    qreal x = left;
    const qreal installedWidth = versionMetrics(version, 0).horizontalAdvance(version[0]);
    drawLine(painter, installedVersionFont(), TruneGlassTokens::textMuted(),
        QRectF(x, line.top(), installedWidth + 1, lineHeight), version[0]);
    x += installedWidth + versionSpacing;
    TruneSymbols::paint(painter, QRectF(x, line.center().y() - arrowSize / 2, arrowSize, arrowSize), u"arrow.right"_s,
        TruneGlassTokens::warning());
    x += arrowSize + versionSpacing;
    drawLine(painter, latestVersionFont(), TruneGlassTokens::success(),
        QRectF(x, line.top(), right - x + 1, lineHeight), version[1]);
    return left;
}

void HomebrewPackageRowDelegate::paintButton(QPainter& painter, const ButtonPlace& place) const
{
    // The device's pixel ratio picks a sharp image on high-DPI screens; without a device the ratio
    // is 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(place.rect.topLeft(), buttonImage(place, ratio));
}

// The kit's own button, drawn off screen at `ratio` the first time a row shows it so.
const QPixmap& HomebrewPackageRowDelegate::buttonImage(const ButtonPlace& place, qreal ratio) const
{
    // The key holds the button, enabled state, size and ratio, so changing any of these renders a
    // new image. Images pile up per combination until setLanguage clears them.
    const ButtonImageKey key{place.button, place.enabled, place.rect.width(), place.rect.height(), ratio};
    if (const auto found = m_buttonImages.find(key); found != m_buttonImages.end())
        return found->second;
    QAbstractButton& look = lookOf(place.button);
    look.setEnabled(place.enabled);
    // The look is resized to the placed rect, which rounding may have grown by a pixel. The
    // transparent fill lets the row's tint show around the button's shape.
    look.resize(place.rect.size());
    QPixmap image(QSize(int(std::ceil(place.rect.width() * ratio)), int(std::ceil(place.rect.height() * ratio))));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    look.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return m_buttonImages.emplace(key, std::move(image)).first->second;
}

bool HomebrewPackageRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* packages = qobject_cast<const HomebrewPackagesListModel*>(model);
    const HomebrewItem* item = packages ? packages->itemAt(index) : nullptr;
    // A double click counts as a press, so a quick second click arms the button again.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // Events other than mouse press and release, and rows without an item, go to the base
    // delegate.
    if (!item || (!press && event->type() != QEvent::MouseButtonRelease))
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    const auto* mouse = static_cast<QMouseEvent*>(event);
    const std::optional<ButtonPlace> place
        = mouse->button() == Qt::LeftButton ? buttonAt(*item, option.rect, mouse->position().toPoint()) : std::nullopt;
    if (press) {
        m_pressedIndex = index;
        // Only an enabled button is armed, but a press over any button, even a disabled one, is
        // reported as handled.
        m_pressedButton = place && place->enabled ? std::optional(place->button) : std::nullopt;
        return place.has_value();
    }
    // A click needs the release over the same enabled button, in the same row, that was pressed.
    // Example: press Install, drag onto the home page, release: no signal. The state resets on
    // every release.
    const bool clicked = place && place->enabled && m_pressedButton == place->button && m_pressedIndex == index;
    m_pressedIndex = QPersistentModelIndex();
    m_pressedButton.reset();
    if (clicked)
        emit buttonClicked(place->button, index.row());
    return place.has_value();
}

bool HomebrewPackageRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* model = qobject_cast<const HomebrewPackagesListModel*>(index.model());
    const HomebrewItem* item = model ? model->itemAt(index) : nullptr;
    // Only tooltip events on package rows are handled here.
    if (!item || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);

    QString tip;
    // The home page shows its link and uninstall shows its name; the text buttons and the rest of
    // the row show no tooltip. Returning true even when hiding keeps the base delegate's tooltip
    // away.
    if (const std::optional<ButtonPlace> place = buttonAt(*item, option.rect, event->pos())) {
        if (place->button == RowButton::homePage)
            tip = truneToolTipText(item->homepage.value_or(QString()));
        else if (place->button == RowButton::uninstall)
            tip = buttonName(place->button);
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport());
    return true;
}
