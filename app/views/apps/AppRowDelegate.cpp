/*
 * Paints each row of the apps list as a kept picture and turns mouse, keyboard, tooltip and
 * accessibility requests on a row into button actions. layout places the buttons, version column
 * and identity column from the row's rectangle; paint builds a RowLook from the row and the
 * delegate's state and reuses the picture in m_pictures when that look is unchanged, or paints the
 * row afresh onto a clear image and keeps its non-clear parts. Presses are tracked per index and
 * button and a release on the same button emits buttonClicked; an event filter on the view moves a
 * picked button with Left and Right and activates it with Return, Enter or Space. Any change to
 * the pressed or picked button repaints the viewport so the new look is drawn.
 */
#include "app/views/apps/AppRowDelegate.h"

#include "app/views/parts/AppIconThumbnail.h"
#include "app/views/parts/ArchitectureBadge.h"
#include "app/views/parts/OriginPillBadge.h"
#include "app/views/parts/StudioListViewStyle.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/localization/TruneText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSymbols.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Row measures in logical pixels; layout and Fonts::rowHeight build on them.
constexpr qreal horizontalPadding = 16;
constexpr qreal verticalPadding = 9.5;
constexpr qreal rowSpacing = 12;
constexpr qreal iconSize = 34;
constexpr qreal nameLineSpacing = 7;
constexpr qreal detailLineSpacing = 8;
constexpr qreal identitySpacing = 2.5;
// Kept free between the identity column and the version column on top of the rowSpacing on each
// side.
constexpr qreal minimumVersionGap = 10;
constexpr qreal arrowSpacing = 5;
constexpr qreal actionSpacing = 6;
constexpr qreal menuWidth = 28;
constexpr qreal menuSymbolSize = 14;
constexpr qreal menuPadding = 6;
constexpr qreal arrowSymbolSize = 9.5;
// Taken off the bottom of each row for the separating line drawn under it.
constexpr qreal hairlineHeight = 0.5;
// A long version string may take at most this share of the row; the identity column shrinks first.
constexpr qreal versionColumnShare = 0.3;
// The row pictures kept cover this many views full of rows.
constexpr int picturedViews = 2;

// All four buttons in the order paint and hit testing walk them; a button a row lacks has an empty
// rect and is skipped.
constexpr std::array allButtons{
    AppRowButton::update, AppRowButton::releaseNotes, AppRowButton::uninstall, AppRowButton::menu};

const QString emDash = u"—"_s;

QString sizeText(qint64 bytes)
{
    // A size below one byte (zero or unknown) shows as the em dash.
    return bytes >= 1 ? TruneByteFormatter::format(bytes) : emDash;
}

QString identifierText(const InstalledAppRecord& app)
{
    // Apps with no bundle ID are identified by their path.
    return app.bundleID.isEmpty() ? app.path : app.bundleID;
}

bool showsVersionArrow(const AppsListRow& row)
{
    // The installed-to-latest arrow is shown only for an actionable row with a latest version that
    // is not empty.
    return row.actionable && row.app.latestVersion && !row.app.latestVersion->isEmpty();
}

QString buttonSymbol(AppRowButton button)
{
    switch (button) {
    case AppRowButton::releaseNotes:
        return u"doc.text"_s;
    case AppRowButton::uninstall:
        return u"trash.slash"_s;
    case AppRowButton::menu:
        return u"ellipsis.circle"_s;
    case AppRowButton::update:
        break;
    }
    // The update button's symbol comes from updateSymbol, which depends on the row.
    return {};
}

QRectF centredRect(qreal left, qreal centreY, QSizeF size)
{
    return {left, centreY - size.height() / 2, size.width(), size.height()};
}

// Clear columns narrower than this are copied with their neighbours.
constexpr int smallestSkippedGap = 24;

// The parts of `image` to copy: its bottom band (the hairline) whole, and above it the runs of
// columns that hold a pixel that is not clear. The parts lie on whole logical pixels, so copying
// them lands on the same device pixels as copying the image; at a fractional ratio the image is
// one part.
QList<QRect> paintedParts(const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    // Whole-number ratios only: at 2, step is 2 device pixels per logical pixel; at 1.5 the
    // comparison fails and the image is kept as one part.
    const int step = qRound(ratio);
    if (!qFuzzyCompare(ratio, static_cast<qreal>(step)) || image.height() <= step)
        return {image.rect()};
    // The bottom logical pixel row, which holds the hairline across the whole width, is always
    // copied.
    const int bandTop = image.height() - step;
    // Bytes rather than bits, so the compiler reads many pixels at a time.
    std::vector<quint8> used(static_cast<size_t>(image.width()), 0);
    // ORing the alpha of every line leaves a column nonzero when any of its pixels is not clear.
    for (int y = 0; y < bandTop; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (size_t x = 0; x < used.size(); ++x)
            used[x] |= static_cast<quint8>(qAlpha(line[x]));
    }
    QList<QRect> parts{QRect(0, bandTop, image.width(), step)};
    int x = 0;
    while (x < image.width()) {
        if (!used[static_cast<size_t>(x)]) {
            ++x;
            continue;
        }
        // Runs start on a multiple of step so they begin on a whole logical pixel.
        const int start = x / step * step;
        int end = x;
        // A run goes on until 24 clear columns in a row; e.g. painted columns 10–13 and 30–31 at
        // step 2 form one run (16 clear between), end becomes 32 and the part spans 10 to 32.
        for (int gap = 0; x < image.width() && gap < smallestSkippedGap; ++x) {
            gap = used[static_cast<size_t>(x)] ? 0 : gap + 1;
            end = used[static_cast<size_t>(x)] ? x + 1 : end;
        }
        // The end is rounded up to a multiple of step but not past the image width.
        const int alignedEnd = std::min(image.width(), (end + step - 1) / step * step);
        parts.append(QRect(start, 0, alignedEnd - start, bandTop));
        x = alignedEnd;
    }
    return parts;
}

} // namespace

struct AppRowDelegate::Fonts {
    // Each font is made once per delegate; the row height and layout read their metrics.
    QFont name = truneFont(13, QFont::DemiBold);
    QFont tag = truneFont(9.5, QFont::Medium);
    QFont detail = truneFont(10.5, QFont::Normal, TruneFontDesign::monospaced);
    QFont separator = truneFont(10.5);
    QFont installedBeforeArrow = truneFont(11.5, QFont::Normal, TruneFontDesign::monospaced);
    QFont latest = truneFont(12, QFont::DemiBold, TruneFontDesign::monospaced);
    QFont plainVersion = truneFont(12, QFont::Medium, TruneFontDesign::monospaced);

    qreal nameLineHeight() const
    {
        // Badge heights are taken from fixed sample badges, so the line height does not vary from
        // row to row.
        const qreal badges = std::max(OriginPillBadge::badgeSize(AppOriginKind::direct, TruneLanguage::en).height(),
            ArchitectureBadge::badgeSize(AppArchitecture::unknown).height());
        return std::max({QFontMetricsF(name).height(), badges, QFontMetricsF(tag).height() + 4});
    }
    qreal detailLineHeight() const { return QFontMetricsF(detail).height(); }
    qreal rowHeight() const
    {
        const qreal identity = nameLineHeight() + identitySpacing + detailLineHeight();
        // Rounded up to whole pixels: with an identity column of 30, max(34, 30) plus 19 of
        // padding and 0.5 of hairline gives 53.5, so rows are 54 tall.
        return std::ceil(2 * verticalPadding + std::max(iconSize, identity) + hairlineHeight);
    }
};

// Where everything of one row goes, worked out from the row's rectangle and its texts.
struct AppRowDelegate::RowLayout {
    QRectF row; // without the hairline
    QRectF icon;
    QRectF identity; // the column the name and detail lines are clipped to
    QPointF nameBaseline;
    QString shownName;
    QPointF originBadge;
    QPointF architectureBadge;
    QRectF ignoredTag;
    qreal detailTop = 0;
    QString shownIdentifier;
    qreal identifierLeft = 0;
    qreal separatorLeft = 0;
    qreal sizeLeft = 0;
    QString size;
    QRectF version;
    std::array<QRectF, 4> buttons{}; // by AppRowButton; empty when the row has none

    QRectF& button(AppRowButton which) { return buttons[static_cast<size_t>(which)]; }
    const QRectF& button(AppRowButton which) const { return buttons[static_cast<size_t>(which)]; }
};

// Everything a row's picture shows: the picture is painted again when any of it changes. Whatever
// else a row comes to show must be added here, or its old picture stays in view.
struct AppRowDelegate::RowLook {
    AppsListRow row;
    TruneLanguage language;
    bool brewCommandRunning = false;
    QSize size;
    qreal devicePixelRatio = 1;
    // A changed cache key, as when a loaded icon replaces the glyph, makes the row paint again.
    qint64 iconKey = 0;   // of the icon image the tile shows; 0 for the stand-in glyph
    bool current = false; // the current row of the focused view
    // Only set for the current row of a focused view, so other rows keep their pictures when the
    // picked button moves.
    std::optional<AppRowButton> focusedButton;
    std::optional<AppRowButton> pressedButton;

    bool operator==(const RowLook&) const = default;
};

// A row painted on clear ground, kept as the parts of it that hold anything: most of a row between
// its name and its version is clear but for the hairline, and copying clear pixels changes nothing,
// so neither keeping nor copying them is needed.
struct AppRowDelegate::PaintedRow {
    struct Part {
        QImage image;
        QPoint at; // in the row's pixels
    };
    QList<Part> parts;

    static PaintedRow of(const QImage& image)
    {
        PaintedRow painted;
        for (const QRect& part : paintedParts(image))
            painted.parts.append({.image = part == image.rect() ? image : image.copy(part), .at = part.topLeft()});
        return painted;
    }

    void drawAt(QPainter& painter, QPoint topLeft) const
    {
        for (const Part& part : parts) {
            const qreal ratio = part.image.devicePixelRatio();
            // Part positions are in device pixels, so they are divided by the ratio to land in
            // logical coordinates.
            painter.drawImage(QRectF(QPointF(topLeft) + QPointF(part.at) / ratio, QSizeF(part.image.size()) / ratio),
                part.image, part.image.rect());
        }
    }
};

struct AppRowDelegate::RowPicture {
    RowLook look;
    PaintedRow painted;
};

AppRowDelegate::AppRowDelegate(const QColor& accent, QAbstractItemView& view)
    : QStyledItemDelegate(&view)
    , m_accent(accent)
    , m_view(view)
    , m_fonts(std::make_unique<Fonts>())
    , m_primaryStamp(std::make_unique<TrunePrimaryButton>(QString()))
    , m_glassStamp(std::make_unique<TruneGlassButton>(QString()))
{
    // The view gets key and focus events, the viewport gets paints and releases; both go through
    // eventFilter.
    m_viewport = view.viewport();
    view.installEventFilter(this);
    m_viewport->installEventFilter(this);
    connect(&AppIconLoads::instance(), &AppIconLoads::loaded, this, &AppRowDelegate::repaintRowsShowing);
    if (QItemSelectionModel* selection = view.selectionModel()) {
        // Moving to another row drops the picked button.
        connect(selection, &QItemSelectionModel::currentChanged, this, [this] { m_focusedButton.reset(); });
    }
}

AppRowDelegate::~AppRowDelegate() = default;

void AppRowDelegate::setLanguage(TruneLanguage language)
{
    m_language = language;
}

void AppRowDelegate::setBrewCommandRunning(bool running)
{
    m_brewCommandRunning = running;
}

std::optional<std::pair<int, int>> AppRowDelegate::rowsInView() const
{
    const auto* model = qobject_cast<const AppsListModel*>(m_view.model());
    if (!model || model->rowCount() == 0 || !m_viewport)
        return std::nullopt;
    // The rows under the middle of the top and bottom pixel rows; an invalid index at the top
    // means row 0, at the bottom the last row, as when the list is shorter than the viewport.
    const int middle = m_viewport->width() / 2;
    const QModelIndex first = m_view.indexAt(QPoint(middle, 0));
    const QModelIndex last = m_view.indexAt(QPoint(middle, m_viewport->height() - 1));
    return std::pair(first.isValid() ? first.row() : 0, last.isValid() ? last.row() : model->rowCount() - 1);
}

// Only the rows in view can show the icon that arrived; the others paint it when they come into
// view. A row whose picture already shows that icon (a bundle without one keeps the glyph it
// showed while the icon loaded) is left as it is.
void AppRowDelegate::repaintRowsShowing(const QString& appPath)
{
    const std::optional<std::pair<int, int>> shown = rowsInView();
    if (!shown)
        return;
    const auto& model = static_cast<const AppsListModel&>(*m_view.model());
    for (int row = shown->first; row <= shown->second; ++row) {
        // Only rows whose kept picture lacks the arrived icon are repainted.
        if (model.row(row).app.path == appPath && !pictureShowsCurrentIcon(model.row(row)))
            m_view.update(model.index(row));
    }
}

// The rows a viewport's height above and below the view have their icons asked for before they
// scroll in: a row that came into view before its icon had loaded was painted with the stand-in
// glyph and, a moment later, painted again with the icon.
void AppRowDelegate::loadIconsOfNearbyRows() const
{
    const std::optional<std::pair<int, int>> shown = rowsInView();
    if (!shown)
        return;
    const auto& model = static_cast<const AppsListModel&>(*m_view.model());
    // One viewport's worth of rows on each side: with rows 10 to 19 in view, reach is 10 and icons
    // for rows 0 to 29 are asked for.
    const int reach = shown->second - shown->first + 1;
    const qreal scale = m_viewport->devicePixelRatioF();
    const int last = std::min(model.rowCount() - 1, shown->second + reach);
    for (int row = std::max(0, shown->first - reach); row <= last; ++row)
        AppIconThumbnail::tileIcon(model.row(row).app.path, iconSize, scale);
}

bool AppRowDelegate::pictureShowsCurrentIcon(const AppsListRow& row) const
{
    const RowPicture* kept = m_pictures.object(row.key());
    // The kept picture must be for the same path and hold the cache key the icon has now at the
    // picture's own pixel ratio.
    return kept && kept->look.row.app.path == row.app.path
        && kept->look.iconKey
        == AppIconThumbnail::tileIcon(row.app.path, iconSize, kept->look.devicePixelRatio).cacheKey();
}

const AppsListRow* AppRowDelegate::rowAt(const QModelIndex& index) const
{
    const auto* model = qobject_cast<const AppsListModel*>(index.model());
    // A row past the model's count yields null, as does an index of another model.
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->row(index.row());
}

QString AppRowDelegate::text(const QString& english, const QString& turkish) const
{
    return truneText(english, turkish, m_language);
}

QString AppRowDelegate::ignoredText() const
{
    return text(u"Ignored"_s, u"Yoksayıldı"_s);
}

QString AppRowDelegate::updateTitle(const AppsListRow& row) const
{
    return row.brewable ? text(u"Update"_s, u"Güncelle"_s) : text(u"Download"_s, u"İndir"_s);
}

QString AppRowDelegate::updateSymbol(const AppsListRow& row) const
{
    if (row.opening)
        return u"timer"_s;
    return row.brewable ? u"arrow.down.circle.fill"_s : u"safari.fill"_s;
}

// The words of a button: its title, or for an icon button its tooltip's.
QString AppRowDelegate::buttonName(const AppsListRow& row, AppRowButton button) const
{
    switch (button) {
    case AppRowButton::update:
        return updateTitle(row);
    case AppRowButton::releaseNotes:
        return text(u"Open Release Notes"_s, u"Sürüm Notlarını Aç"_s);
    case AppRowButton::uninstall:
        return text(u"Inspect Leftovers & Uninstall"_s, u"Artıkları İncele ve Kaldır"_s);
    case AppRowButton::menu:
        return text(u"More Actions"_s, u"Diğer İşlemler"_s);
    }
    return {};
}

// The buttons the row shows, from leading to trailing.
std::vector<AppRowButton> AppRowDelegate::buttonsOf(const AppsListRow& row) const
{
    std::vector<AppRowButton> buttons;
    if (row.actionable)
        buttons.push_back(AppRowButton::update);
    if (row.app.releaseNotesURL)
        buttons.push_back(AppRowButton::releaseNotes);
    buttons.push_back(AppRowButton::uninstall);
    buttons.push_back(AppRowButton::menu);
    return buttons;
}

// Update waits for a running Homebrew command; a page being opened is not asked for again.
bool AppRowDelegate::isEnabled(const AppsListRow& row, AppRowButton button) const
{
    // Only the update button is ever disabled: for a brewable row while a brew command runs, or
    // while its page is opening.
    return button != AppRowButton::update || !((row.brewable && m_brewCommandRunning) || row.opening);
}

AppRowDelegate::RowLayout AppRowDelegate::layout(const QRectF& rect, const AppsListRow& row) const
{
    RowLayout out;
    // Layout runs right to left: buttons, then the version column against them, then the identity
    // column takes what is left less two spacings and the minimum gap.
    out.row = rect.adjusted(0, 0, 0, -hairlineHeight);
    const QRectF content = out.row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const qreal buttonsLeft = placeButtons(out, content, row);
    placeVersion(out, content, buttonsLeft - rowSpacing, row);
    placeIdentity(out, content, out.version.left() - rowSpacing - minimumVersionGap - rowSpacing, row);
    return out;
}

// Places the buttons from the trailing edge of `content`; returns the left edge of the leftmost.
qreal AppRowDelegate::placeButtons(RowLayout& out, const QRectF& content, const AppsListRow& row) const
{
    const qreal centreY = content.center().y();
    qreal right = content.right();
    const auto placeTrailing = [&](AppRowButton which, QSizeF size) {
        // Each button is centred vertically and placed left of the previous one, with
        // actionSpacing between.
        out.button(which) = centredRect(right - size.width(), centreY, size);
        right -= size.width() + actionSpacing;
    };
    placeTrailing(AppRowButton::menu, {menuWidth, menuSymbolSize + 2 * menuPadding});
    // The text is cleared so the size hint is for an icon-only button.
    m_glassStamp->setText({});
    const QSizeF iconButton = TruneGlassButtonLook::sizeHint(*m_glassStamp, buttonSymbol(AppRowButton::uninstall));
    placeTrailing(AppRowButton::uninstall, iconButton);
    if (row.app.releaseNotesURL)
        placeTrailing(AppRowButton::releaseNotes, iconButton);
    if (row.actionable) {
        m_primaryStamp->setText(updateTitle(row));
        placeTrailing(AppRowButton::update, TrunePrimaryButtonLook::sizeHint(*m_primaryStamp, updateSymbol(row)));
    }
    // Adds back the spacing the last placement took, so the value is the left edge of the leftmost
    // button.
    return right + actionSpacing;
}

// Places the version column against `right`, as wide as its texts up to its share of the row.
void AppRowDelegate::placeVersion(RowLayout& out, const QRectF& content, qreal right, const AppsListRow& row) const
{
    const Fonts& fonts = *m_fonts;
    const QString shownVersion = row.app.displayVersion();
    qreal versionWidth = 0;
    if (showsVersionArrow(row)) {
        versionWidth = QFontMetricsF(fonts.installedBeforeArrow).horizontalAdvance(shownVersion) + arrowSpacing
            + arrowSymbolSize + arrowSpacing + QFontMetricsF(fonts.latest).horizontalAdvance(*row.app.latestVersion);
    } else {
        versionWidth = QFontMetricsF(fonts.plainVersion).horizontalAdvance(shownVersion);
    }
    // Capped at its share of the content: in a 600-wide content the column is at most 180 wide,
    // and paintVersion elides or clips within it.
    versionWidth = std::min(versionWidth, content.width() * versionColumnShare);
    out.version = QRectF(right - versionWidth, content.top(), versionWidth, content.height());
}

// Places the icon at the leading edge and, between it and `right`, the identity column: the name
// line over the detail line, centred together.
void AppRowDelegate::placeIdentity(RowLayout& out, const QRectF& content, qreal right, const AppsListRow& row) const
{
    const qreal centreY = content.center().y();
    out.icon = centredRect(content.left(), centreY, {iconSize, iconSize});
    const qreal identityLeft = out.icon.right() + rowSpacing;
    out.identity = QRectF(identityLeft, content.top(), std::max<qreal>(0, right - identityLeft), content.height());
    const qreal nameLine = m_fonts->nameLineHeight();
    const qreal identityTop = centreY - (nameLine + identitySpacing + m_fonts->detailLineHeight()) / 2;
    placeNameLine(out, identityTop + nameLine / 2, row);
    placeDetailLine(out, identityTop + nameLine + identitySpacing, row);
}

// The name, cut short to leave room for what follows it: the origin and architecture badges and,
// for an ignored app, the Ignored tag; all centred on `centreY`.
void AppRowDelegate::placeNameLine(RowLayout& out, qreal centreY, const AppsListRow& row) const
{
    const Fonts& fonts = *m_fonts;
    const qreal left = out.identity.left();
    const QSizeF origin = OriginPillBadge::badgeSize(row.app.origin, m_language);
    const QSizeF architecture = ArchitectureBadge::badgeSize(row.app.architecture);
    const QFontMetricsF tagMetrics(fonts.tag);
    // The Ignored tag is its text plus 12 wide and its line plus 4 tall.
    const QSizeF tag(tagMetrics.horizontalAdvance(ignoredText()) + 12, tagMetrics.height() + 4);
    const qreal badgesWidth
        = origin.width() + nameLineSpacing + architecture.width() + (row.ignored ? nameLineSpacing + tag.width() : 0);
    const QFontMetricsF nameMetrics(fonts.name);
    // The name gets the identity width less the badges and one spacing; at zero width it is elided
    // to nothing.
    out.shownName = nameMetrics.elidedText(
        row.app.name, Qt::ElideRight, std::max<qreal>(0, out.identity.width() - nameLineSpacing - badgesWidth));
    out.nameBaseline = QPointF(left, centreY - nameMetrics.height() / 2 + nameMetrics.ascent());
    qreal x = left + nameMetrics.horizontalAdvance(out.shownName) + nameLineSpacing;
    out.originBadge = QPointF(x, centreY - origin.height() / 2);
    x += origin.width() + nameLineSpacing;
    out.architectureBadge = QPointF(x, centreY - architecture.height() / 2);
    x += architecture.width() + nameLineSpacing;
    if (row.ignored)
        out.ignoredTag = centredRect(x, centreY, tag);
}

// The identifier, cut short to leave room for a separating dot and the size, from `top`.
void AppRowDelegate::placeDetailLine(RowLayout& out, qreal top, const AppsListRow& row) const
{
    const QFontMetricsF detailMetrics(m_fonts->detail);
    const QFontMetricsF separatorMetrics(m_fonts->separator);
    const qreal left = out.identity.left();
    out.detailTop = top;
    out.size = sizeText(row.app.sizeBytes);
    const qreal tail = detailLineSpacing + separatorMetrics.horizontalAdvance(u"·"_s) + detailLineSpacing
        + detailMetrics.horizontalAdvance(out.size);
    // A path (no bundle ID) is elided in the middle so its start and its bundle name stay; a
    // bundle ID is cut at the end.
    out.shownIdentifier = detailMetrics.elidedText(identifierText(row.app),
        row.app.bundleID.isEmpty() ? Qt::ElideMiddle : Qt::ElideRight, std::max<qreal>(0, out.identity.width() - tail));
    out.identifierLeft = left;
    out.separatorLeft = left + detailMetrics.horizontalAdvance(out.shownIdentifier) + detailLineSpacing;
    out.sizeLeft = out.separatorLeft + separatorMetrics.horizontalAdvance(u"·"_s) + detailLineSpacing;
}

QSize AppRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row has the same height; the width follows the view.
    return {option.rect.width(), static_cast<int>(m_fonts->rowHeight())};
}

void AppRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppsListRow* row = rowAt(index);
    if (!row || option.rect.isEmpty())
        return;
    // The device's ratio makes the picture sharp; without a device it is painted at 1.
    const qreal devicePixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    rowPicture(*row, index, option.rect.size(), devicePixelRatio).drawAt(*painter, option.rect.topLeft());
}

AppRowDelegate::RowLook AppRowDelegate::lookOf(
    const AppsListRow& row, const QModelIndex& index, QSize size, qreal devicePixelRatio) const
{
    const bool current = m_view.hasFocus() && index == m_view.currentIndex();
    return {.row = row,
        .language = m_language,
        .brewCommandRunning = m_brewCommandRunning,
        .size = size,
        .devicePixelRatio = devicePixelRatio,
        .iconKey = AppIconThumbnail::tileIcon(row.app.path, iconSize, devicePixelRatio).cacheKey(),
        .current = current,
        .focusedButton = current ? m_focusedButton : std::nullopt,
        .pressedButton = m_pressedIndex == index ? m_pressedButton : std::nullopt};
}

AppRowDelegate::PaintedRow AppRowDelegate::rowPicture(
    const AppsListRow& row, const QModelIndex& index, QSize size, qreal devicePixelRatio) const
{
    RowLook look = lookOf(row, index, size, devicePixelRatio);
    const QString key = row.key();
    // A kept picture is reused only when every field of its look is equal.
    if (const RowPicture* kept = m_pictures.object(key); kept && kept->look == look)
        return kept->painted;

    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // Painted on clear ground so paintedParts can leave out the columns with nothing on them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintRow(painter, look);
    painter.end();
    const PaintedRow painted = PaintedRow::of(image);

    const QSize viewSize = m_viewport ? m_viewport->size() : size;
    // The allowance follows the viewport each time: an 800 by 600 viewport at ratio 2 allows 2 ×
    // 800 × 600 × 4 × 4 = 15,360,000 bytes. Each picture costs its full image's bytes, not its
    // parts'.
    m_pictures.setMaxCost(static_cast<qsizetype>(
        picturedViews * viewSize.width() * viewSize.height() * 4 * devicePixelRatio * devicePixelRatio));
    // A picture larger than the whole allowance is not kept (the cache lets it go at once).
    m_pictures.insert(key, new RowPicture{.look = std::move(look), .painted = painted}, image.sizeInBytes());
    return painted;
}

void AppRowDelegate::paintRow(QPainter& painter, const RowLook& look) const
{
    const QRectF rect(QPointF(0, 0), QSizeF(look.size));
    const AppsListRow& row = look.row;
    const RowLayout rowLayout = layout(rect, row);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (row.actionable)
        painter.fillRect(rowLayout.row, truneColor(m_accent.rgb(), 0.05));
    // The current-row mark is left off while a button is picked, which shows its own focus ring
    // instead.
    if (look.current && !look.focusedButton)
        paintCurrentRowMark(painter, rowLayout.row, m_accent);
    painter.fillRect(QRectF(rect.left(), rowLayout.row.bottom(), rect.width(), hairlineHeight),
        truneColor(TruneGlassTokens::borderSubtle().rgb(), TruneGlassTokens::borderSubtle().alphaF() * 0.4));

    AppIconThumbnail::paintTile(painter, rowLayout.icon, row.app.path);
    paintIdentity(painter, rowLayout, row);
    paintVersion(painter, rowLayout, row);
    paintButtons(painter, rowLayout, look);
}

void AppRowDelegate::paintIdentity(QPainter& painter, const RowLayout& rowLayout, const AppsListRow& row) const
{
    const Fonts& fonts = *m_fonts;
    painter.save();
    // The name, badges and detail line are clipped to the identity column, so nothing runs into
    // the version column.
    painter.setClipRect(rowLayout.identity);
    painter.setFont(fonts.name);
    painter.setPen(TruneGlassTokens::textPrimary());
    painter.drawText(rowLayout.nameBaseline, rowLayout.shownName);
    OriginPillBadge::paint(painter, rowLayout.originBadge, row.app.origin, m_language);
    ArchitectureBadge::paint(painter, rowLayout.architectureBadge, row.app.architecture);
    if (row.ignored) {
        painter.fillPath(TruneGlassShapes::capsule(rowLayout.ignoredTag), truneColor(0xFFFFFF, 0.06));
        painter.setFont(fonts.tag);
        painter.setPen(TruneGlassTokens::textMuted());
        painter.drawText(rowLayout.ignoredTag, Qt::AlignCenter, ignoredText());
    }

    const qreal detailHeight = fonts.detailLineHeight();
    // Each detail piece is drawn from its own left edge to the column's right edge.
    const auto detailRect = [&](qreal left) {
        return QRectF(left, rowLayout.detailTop, rowLayout.identity.right() - left, detailHeight);
    };
    painter.setFont(fonts.detail);
    painter.setPen(TruneGlassTokens::textMuted());
    painter.drawText(detailRect(rowLayout.identifierLeft), Qt::AlignLeft | Qt::AlignVCenter, rowLayout.shownIdentifier);
    painter.setFont(fonts.separator);
    painter.drawText(detailRect(rowLayout.separatorLeft), Qt::AlignLeft | Qt::AlignVCenter, u"·"_s);
    painter.setFont(fonts.detail);
    painter.setPen(TruneGlassTokens::textSecondary());
    painter.drawText(detailRect(rowLayout.sizeLeft), Qt::AlignLeft | Qt::AlignVCenter, rowLayout.size);
    painter.restore();
}

void AppRowDelegate::paintVersion(QPainter& painter, const RowLayout& rowLayout, const AppsListRow& row) const
{
    const Fonts& fonts = *m_fonts;
    const QRectF& column = rowLayout.version;
    painter.save();
    painter.setClipRect(column);
    if (!showsVersionArrow(row)) {
        painter.setFont(fonts.plainVersion);
        painter.setPen(TruneGlassTokens::textSecondary());
        // A lone version is right-aligned and elided in the middle to fit its column.
        painter.drawText(column, Qt::AlignRight | Qt::AlignVCenter,
            QFontMetricsF(fonts.plainVersion).elidedText(row.app.displayVersion(), Qt::ElideMiddle, column.width()));
        painter.restore();
        return;
    }
    // Laid out from the trailing edge so the latest version stays in view when space runs out.
    const QString& latest = *row.app.latestVersion;
    const qreal latestWidth = QFontMetricsF(fonts.latest).horizontalAdvance(latest);
    QRectF latestRect(column.right() - latestWidth, column.top(), latestWidth, column.height());
    painter.setFont(fonts.latest);
    painter.setPen(TruneGlassTokens::success());
    painter.drawText(latestRect, Qt::AlignRight | Qt::AlignVCenter, latest);
    const QRectF arrow(latestRect.left() - arrowSpacing - arrowSymbolSize, column.center().y() - arrowSymbolSize / 2,
        arrowSymbolSize, arrowSymbolSize);
    TruneSymbols::paint(painter, arrow, u"arrow.right"_s, TruneGlassTokens::warning());
    painter.setFont(fonts.installedBeforeArrow);
    painter.setPen(TruneGlassTokens::textMuted());
    // The installed version gets what is left of the arrow, right-aligned against it; the column's
    // clip cuts its start when space runs out.
    painter.drawText(QRectF(column.left(), column.top(), arrow.left() - arrowSpacing - column.left(), column.height()),
        Qt::AlignRight | Qt::AlignVCenter, row.app.displayVersion());
    painter.restore();
}

void AppRowDelegate::paintButtons(QPainter& painter, const RowLayout& rowLayout, const RowLook& look) const
{
    const AppsListRow& row = look.row;
    for (const AppRowButton which : allButtons) {
        const QRectF& rect = rowLayout.button(which);
        if (rect.isEmpty())
            continue;
        // The pressed state comes from the look, so only the row holding the press shows it.
        const bool pressed = look.pressedButton == which;
        painter.save();
        painter.translate(rect.topLeft());
        if (which == AppRowButton::menu) {
            if (pressed)
                painter.setOpacity(0.6);
            TruneSymbols::paint(painter, QRectF(menuPadding, menuPadding, menuSymbolSize, menuSymbolSize),
                buttonSymbol(which), TruneGlassTokens::textSecondary());
        } else if (which == AppRowButton::update) {
            // The two stamp widgets are reused for every button: text, size and enabled or down
            // state are set again before each paint.
            m_primaryStamp->setText(updateTitle(row));
            m_primaryStamp->resize(rect.size().toSize());
            m_primaryStamp->setEnabled(isEnabled(row, which));
            TrunePrimaryButtonLook::paint(painter, *m_primaryStamp, pressed ? 1 : 0, updateSymbol(row));
        } else {
            m_glassStamp->resize(rect.size().toSize());
            m_glassStamp->setDown(pressed);
            TruneGlassButtonLook::paint(painter, *m_glassStamp, false, buttonSymbol(which));
        }
        painter.restore();
        // Around the button rather than inside it: a light ring inside the white primary button
        // would not show.
        if (look.focusedButton == which)
            TruneGlassShapes::paintFocusRing(painter, rect.adjusted(-3, -3, 3, 3), 10, TruneGlassTokens::textPrimary());
    }
}

QRect AppRowDelegate::buttonRect(const QModelIndex& index, AppRowButton button) const
{
    const AppsListRow* row = rowAt(index);
    if (!row)
        return {};
    // Worked out anew from the current visual rect; empty when the row has no such button.
    return layout(QRectF(m_view.visualRect(index)), *row).button(button).toAlignedRect();
}

bool AppRowDelegate::isButtonEnabled(const QModelIndex& index, AppRowButton button) const
{
    const AppsListRow* row = rowAt(index);
    // A button the row does not show is not enabled.
    return row && !buttonRect(index, button).isEmpty() && isEnabled(*row, button);
}

QStringList AppRowDelegate::paintedTexts(const QModelIndex& index) const
{
    const AppsListRow* row = rowAt(index);
    if (!row)
        return {};
    const RowLayout rowLayout = layout(QRectF(m_view.visualRect(index)), *row);
    QString version = row->app.displayVersion();
    if (showsVersionArrow(*row))
        version += u" → "_s + *row->app.latestVersion;
    QStringList texts{rowLayout.shownName, rowLayout.shownIdentifier, rowLayout.size, version};
    if (row->ignored)
        texts.append(ignoredText());
    if (row->actionable)
        texts.append(updateTitle(*row));
    return texts;
}

QString AppRowDelegate::accessibleRowText(const QModelIndex& index) const
{
    const AppsListRow* row = rowAt(index);
    if (!row)
        return {};
    QStringList parts{row->app.name,
        showsVersionArrow(*row) ? row->app.displayVersion() + u" → "_s + *row->app.latestVersion
                                : row->app.displayVersion(),
        OriginPillBadge::look(row->app.origin, m_language).label};
    parts.append(ArchitectureBadge::accessibleText(row->app.architecture, m_language));
    if (row->ignored)
        parts.append(ignoredText());
    parts.append(identifierText(row->app));
    if (row->app.sizeBytes >= 1)
        parts.append(TruneByteFormatter::format(row->app.sizeBytes));
    // Empty parts, such as a badge without a label, are dropped so the join leaves no empty items.
    parts.removeAll(QString());
    return parts.join(u", "_s);
}

std::vector<AccessibleRowAction> AppRowDelegate::accessibleRowActions(const QModelIndex& index)
{
    std::vector<AccessibleRowAction> actions;
    const AppsListRow* row = rowAt(index);
    if (!row)
        return actions;
    for (const AppRowButton which : buttonsOf(*row)) {
        if (isEnabled(*row, which)) {
            // Only enabled buttons become actions; a persistent index keeps the action on its row
            // after rows move, and activate checks the button again when run.
            actions.push_back(
                {buttonName(*row, which), [this, row = QPersistentModelIndex(index), which] { activate(row, which); }});
        }
    }
    return actions;
}

bool AppRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const AppsListRow* row = rowAt(index);
    if (!row || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const RowLayout rowLayout = layout(QRectF(option.rect), *row);
    const QPointF pos = event->pos();
    QString tip;
    QRectF area;
    // Tooltips are given for the two icon buttons, and for the identifier or name only when it was
    // elided.
    if (rowLayout.button(AppRowButton::releaseNotes).contains(pos)) {
        area = rowLayout.button(AppRowButton::releaseNotes);
        tip = buttonName(*row, AppRowButton::releaseNotes);
    } else if (rowLayout.button(AppRowButton::uninstall).contains(pos)) {
        area = rowLayout.button(AppRowButton::uninstall);
        tip = buttonName(*row, AppRowButton::uninstall);
    } else if (rowLayout.identity.contains(pos) && pos.y() >= rowLayout.detailTop
        && rowLayout.shownIdentifier != identifierText(row->app)) {
        area = rowLayout.identity;
        tip = identifierText(row->app);
    } else if (rowLayout.identity.contains(pos) && pos.y() < rowLayout.detailTop
        && rowLayout.shownName != row->app.name) {
        area = rowLayout.identity;
        tip = row->app.name;
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        // Handled even without a tip: any tooltip still showing is hidden.
        return true;
    }
    // The area limits the tip to the part it describes, so moving off it hides the tip.
    QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), view->viewport(),
        area.toAlignedRect());
    return true;
}

bool AppRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const AppsListRow* row = rowAt(index);
    if (!row)
        return false;
    // A double-click counts as a press, so a quick second click presses the button again.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const RowLayout rowLayout = layout(QRectF(option.rect), *row);
    std::optional<AppRowButton> hit;
    for (const AppRowButton which : allButtons) {
        if (rowLayout.button(which).contains(mouse->position()))
            hit = which;
    }
    if (press) {
        // A press off every button, or on a disabled one, is left to the view.
        if (!hit || !isEnabled(*row, *hit))
            return false;
        setPressed(index, hit);
        return true;
    }
    // A click needs the release on the same button of the same row that was pressed, still
    // enabled; the press is let go of in every case.
    const bool clicked = hit && m_pressedButton == hit && m_pressedIndex == index && isEnabled(*row, *hit);
    setPressed({}, std::nullopt);
    if (clicked)
        activate(index, *hit);
    return clicked;
}

void AppRowDelegate::setPressed(const QModelIndex& index, std::optional<AppRowButton> button)
{
    // Unchanged state needs no repaint; any change repaints the whole viewport, since the pressed
    // button is part of each row's look.
    if (m_pressedIndex == index && m_pressedButton == button)
        return;
    m_pressedIndex = index;
    m_pressedButton = button;
    m_view.viewport()->update();
}

void AppRowDelegate::activate(const QModelIndex& index, AppRowButton button)
{
    const AppsListRow* row = rowAt(index);
    if (row && isEnabled(*row, button))
        emit buttonClicked(button, index.row());
}

bool AppRowDelegate::handleKey(QKeyEvent& event)
{
    const QModelIndex current = m_view.currentIndex();
    const AppsListRow* row = rowAt(current);
    if (!row)
        return false;
    const std::vector<AppRowButton> present = buttonsOf(*row);
    const auto position = m_focusedButton ? std::find(present.begin(), present.end(), *m_focusedButton) : present.end();
    switch (event.key()) {
    case Qt::Key_Right:
        // Right moves to the next button and wraps to the first; with none picked it picks the
        // first. Rows always have at least the uninstall and menu buttons, so present is never
        // empty.
        m_focusedButton
            = position == present.end() || position + 1 == present.end() ? present.front() : *(position + 1);
        break;
    case Qt::Key_Left:
        // Left moves back and wraps to the last; with none picked it picks the last.
        m_focusedButton = position == present.end() || position == present.begin() ? present.back() : *(position - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no button picked, the key is left to the view.
        if (position == present.end())
            return false;
        activate(current, *m_focusedButton);
        return true;
    default:
        return false;
    }
    m_view.viewport()->update();
    return true;
}

// A list the focus comes back to by Tab or from the program has no button picked for the next
// Space or Return; a menu closed or a window activated again gives it back as it was.
void AppRowDelegate::forgetPickedButton(Qt::FocusReason reason)
{
    // Focus lost to a popup or to another window keeps the picked button.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        m_focusedButton.reset();
}

// Only the events named here reach the view itself: others arrive while it is being destroyed.
bool AppRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &m_view && type == QEvent::KeyPress)
        return handleKey(*static_cast<QKeyEvent*>(event));
    if (watched == &m_view && type == QEvent::FocusOut)
        forgetPickedButton(static_cast<QFocusEvent*>(event)->reason());
    // Focus changes repaint the viewport, since the current-row mark and focus ring depend on the
    // view's focus.
    if (watched == &m_view && (type == QEvent::FocusIn || type == QEvent::FocusOut) && m_viewport)
        m_viewport->update();
    // A list on another tab holds no pictures; it paints its rows again when it is shown.
    if (watched == &m_view && type == QEvent::Hide)
        m_pictures.clear();
    // Each paint asks for the icons of the rows around the view.
    if (watched == m_viewport && type == QEvent::Paint)
        loadIconsOfNearbyRows();
    // A press that ends outside every row still lets go of its button.
    if (watched == m_viewport && type == QEvent::MouseButtonRelease && m_pressedButton) {
        const QModelIndex under = m_view.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A release over the row that holds the press is left to editorEvent, which lets the press
        // go.
        if (under != m_pressedIndex)
            setPressed({}, std::nullopt);
    }
    // Not the base class's filter: that one is for editors, which the view is not.
    return false;
}
