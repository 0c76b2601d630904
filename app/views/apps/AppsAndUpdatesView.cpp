/*
 * Builds the apps page: a strip of four metric cards, a batch-upgrade banner, a bar of filter
 * chips beside a search field, and a list card whose body switches between a scanning page, the
 * app list and an empty page. Widgets never change the view model's state themselves. Chip clicks,
 * typing, the clear button and row buttons call the view model. The view model's changed signal
 * carries a set of fields, and sync runs only the sync methods that read one of them. syncList
 * must run before syncHeader and syncContentState, because both read the row count of the freshly
 * synced AppsListModel.
 */
#include "app/views/apps/AppsAndUpdatesView.h"

#include "app/models/AppsListModel.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/apps/AppRowDelegate.h"
#include "app/views/parts/AccessibleRows.h"
#include "app/views/parts/AppBundleScanTexts.h"
#include "app/views/parts/FilterChipButton.h"
#include "app/views/parts/HomebrewBatchUpgradeBanner.h"
#include "app/views/parts/MetricPillCard.h"
#include "app/views/parts/StudioHairline.h"
#include "app/views/parts/StudioListViewStyle.h"
#include "app/views/parts/StudioPageParts.h"
#include "app/views/parts/StudioPlatformTexts.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/ui/TruneFocusKeeper.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassCard.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneProductPalette.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSpinner.h"
#include "kit/ui/TruneSymbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes for the page. searchSymbolPx is shared by the magnifying-glass icon, which rounds it
// to 12 with qRound, and by the clear button's glyph, which uses 11.5 as it is.
constexpr int outerPadding = 18;
constexpr int regionSpacing = 12;
constexpr int metricSpacing = 10;
constexpr int filterBarSpacing = 12;
constexpr int chipSpacing = 4;
constexpr int searchFieldWidth = 232;
constexpr qreal listCardRadius = 13;
constexpr qreal searchSymbolPx = 11.5;
constexpr int emptyDetailWidth = 460;

// Pairs a filter with its English and Turkish titles. A chip's index in chipTitles is also its
// index in m_chips, and both buildFilterAndSearchBar and syncChips rely on that.
struct ChipTitle {
    AppFilterKind kind;
    QString english;
    QString turkish;
};

// The chips in the order of AppFilterKind; the Updates chip adds its count itself.
const std::array<ChipTitle, 8> chipTitles{{
    {AppFilterKind::all, u"All"_s, u"Tümü"_s},
    {AppFilterKind::updatesAvailable, u"Updates"_s, u"Güncellemeler"_s},
    {AppFilterKind::quorvane, u"Quorvane"_s, u"Quorvane"_s},
    {AppFilterKind::homebrew, u"Homebrew"_s, u"Homebrew"_s},
    {AppFilterKind::sparkle, u"Sparkle"_s, u"Sparkle"_s},
    {AppFilterKind::appStore, u"App Store"_s, u"App Store"_s},
    {AppFilterKind::appleSilicon, u"Apple Silicon"_s, u"Apple Silicon"_s},
    {AppFilterKind::intel, u"Intel"_s, u"Intel"_s},
}};

// The search field's frame: a dark rounded field with a faint hairline inside its edge.
class SearchFieldFrame final : public QWidget {
protected:
    // Fills the field at 20% black. It then strokes a 0.5 px hairline on a path inset by 0.25 px,
    // so half the pen's width lands exactly on the widget's edge and no part of the line is
    // clipped.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        painter.fillPath(TruneGlassShapes::roundedRect(bounds, 8), truneColor(0x000000, 0.2));
        painter.setPen(QPen(truneWithOpacity(TruneGlassTokens::borderSubtle(), 0.65), 0.5));
        painter.drawPath(TruneGlassShapes::roundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), 8));
    }
};

// The list header's band: the card's surface colour, its top corners rounded with the card.
class ListHeaderBand final : public QWidget {
protected:
    // The rounded path reaches listCardRadius below the band and is clipped to the band. Only the
    // top two corners curve; the bottom edge stays straight where the hairline follows. For a band
    // 30 px tall, the path is 43 px tall and its lower corners fall outside the clip.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        painter.setClipRect(bounds);
        painter.fillPath(TruneGlassShapes::roundedRect(bounds.adjusted(0, 0, 0, listCardRadius), listCardRadius),
            TruneGlassTokens::surface1());
    }
};

// A symbol alone, as a plain button: the search field's clear button.
class PlainSymbolButton final : public QAbstractButton {
public:
    // Qt::TabFocus lets a click clear the query without taking focus away from the field. Keyboard
    // users can still reach the button with Tab. With px 11.5 the button is a fixed 16 × 16
    // square: ceil gives 12, plus 4.
    PlainSymbolButton(QString symbol, qreal px)
        : m_symbol(std::move(symbol))
        , m_px(px)
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(static_cast<int>(std::ceil(px)) + 4, static_cast<int>(std::ceil(px)) + 4);
    }

protected:
    // A pressed button paints at 60% opacity. The glyph is a px-sized square centred in the
    // button, and the focus ring's radius is half the height, so the ring's ends are round.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.6);
        const QRectF glyph((width() - m_px) / 2, (height() - m_px) / 2, m_px, m_px);
        TruneSymbols::paint(painter, glyph, m_symbol, TruneGlassTokens::textMuted());
        if (TruneGlassShapes::showsFocusRing(*this))
            TruneGlassShapes::paintFocusRing(painter, QRectF(rect()), height() / 2.0, TruneGlassTokens::textPrimary());
    }

private:
    QString m_symbol;
    qreal m_px;
};

// The list's scroll bar: a thin translucent handle over the glass.

} // namespace

// Regions stack top to bottom with regionSpacing between them. Only the list card gets stretch 1,
// so it takes all the height left over once the other regions have their size hints.
AppsAndUpdatesView::AppsAndUpdatesView(UpdateStudioViewModel& viewModel, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_accent(accent)
{
    setObjectName(u"appsAndUpdatesView"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
    layout->setSpacing(regionSpacing);
    layout->addWidget(buildSummaryStrip());
    // Made inside the page: a banner with something to offer shows itself at once, which without a
    // parent would open a window of its own for a moment and take the activation from the studio.
    auto* banner = new HomebrewBatchUpgradeBanner(viewModel, accentColor(TruneProductPalette::deepEmerald), this);
    banner->setObjectName(u"appsBatchBanner"_s);
    layout->addWidget(banner);
    layout->addWidget(buildFilterAndSearchBar());
    layout->addWidget(buildAppsListCard(), 1);

    // The changed signal only reports later changes, so every sync runs once here. syncList comes
    // before syncHeader and syncContentState because they read m_model->rowCount().
    connect(&viewModel, &UpdateStudioViewModel::changed, this, &AppsAndUpdatesView::sync);
    syncRowDelegate();
    syncList();
    syncMetrics();
    syncChips();
    syncSearchField();
    syncHeader();
    syncContentState();
}

// Makes four cards with an empty title and value; syncMetrics fills them by index. The order here
// (installed, updates, native share, footprint) must match the indexes 0 to 3 that syncMetrics
// uses. Each card gets stretch 1, so the four share the width equally.
QWidget* AppsAndUpdatesView::buildSummaryStrip()
{
    struct Card {
        const char* objectName;
        QString icon;
        QColor tint;
    };
    const std::array<Card, 4> cards{{
        {"installedAppsCard", u"square.grid.2x2"_s, m_accent},
        {"updatesAvailableCard", u"arrow.down.circle"_s, TruneGlassTokens::success()},
        {"nativeShareCard", u"cpu"_s, truneColor(0x5CC4FF)},
        {"footprintCard", u"internaldrive"_s, truneColor(0xA98BFF)},
    }};
    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metricSpacing);
    for (size_t index = 0; index < cards.size(); ++index) {
        auto* card = new MetricPillCard(QString(), QString(), cards[index].icon, cards[index].tint);
        card->setObjectName(QString::fromLatin1(cards[index].objectName));
        m_metrics[index] = card;
        layout->addWidget(card, 1);
    }
    return strip;
}

// Each chip starts untitled; syncChips gives it its text and active state. A click only asks the
// view model to select the filter, and the chip turns active when that change comes back through
// sync. The object name is "filterChip-" plus the kind's raw value.
QWidget* AppsAndUpdatesView::buildFilterAndSearchBar()
{
    auto* chips = new QWidget;
    auto* chipLayout = new QHBoxLayout(chips);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(chipSpacing);
    for (size_t index = 0; index < chipTitles.size(); ++index) {
        const AppFilterKind kind = chipTitles[index].kind;
        auto* chip = new FilterChipButton(QString(), m_accent);
        chip->setObjectName(u"filterChip-"_s + rawValue(kind));
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { m_viewModel.setSelectedFilter(kind); });
        m_chips[index] = chip;
        chipLayout->addWidget(chip);
    }
    chipLayout->addStretch(1);

    // The scroller holds the chip row with both scroll bars off. Chips that do not fit are cut off
    // at the right rather than wrapped or scrolled by a bar. Its fixed height keeps it from taking
    // vertical space beyond the chips.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(u"filterChipScroller"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus); // the chips are the Tab stops
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setWidget(chips);
    chips->setAutoFillBackground(false); // setWidget turned it on
    // With neither the chips nor the viewport filling a background, the page's glass shows through
    // behind the chips.
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setFixedHeight(chips->sizeHint().height() + 4);

    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(filterBarSpacing);
    // The scroller stretches while the search frame has a fixed width of 232 px, so the chips get
    // all the width the search field leaves.
    layout->addWidget(scroller, 1);
    layout->addWidget(buildSearchField());
    return bar;
}

// The frame paints the field's look. The line edit inside is made frameless and transparent, with
// no padding, so only its text and placeholder show.
QWidget* AppsAndUpdatesView::buildSearchField()
{
    auto* frame = new SearchFieldFrame;
    frame->setObjectName(u"appSearchFrame"_s);
    frame->setFixedWidth(searchFieldWidth);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);
    layout->addWidget(truneSymbolIcon(u"magnifyingglass"_s, qRound(searchSymbolPx), TruneGlassTokens::textMuted()));

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(u"appSearchField"_s);
    m_searchField->setFrame(false);
    m_searchField->setFont(truneFont(12));
    m_searchField->setTextMargins(0, 0, 0, 0);
    m_searchField->setStyleSheet(u"QLineEdit { background: transparent; border: none; padding: 0; }"_s);
    QPalette palette = m_searchField->palette();
    palette.setColor(QPalette::Text, TruneGlassTokens::textPrimary());
    palette.setColor(QPalette::PlaceholderText, TruneGlassTokens::textMuted());
    m_searchField->setPalette(palette);
    // textEdited fires only for the user's edits, not for setText. When syncSearchField writes the
    // view model's query back, it does not send it to setAppSearchQuery a second time.
    connect(m_searchField, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_viewModel.setAppSearchQuery(text); });
    layout->addWidget(m_searchField, 1);

    auto* clear = new PlainSymbolButton(u"xmark.circle.fill"_s, searchSymbolPx);
    clear->setObjectName(u"clearSearchButton"_s);
    // The field's text is not touched here; syncSearchField copies the emptied query into it.
    // Focus goes back to the field so the user can type a new query at once.
    connect(clear, &QAbstractButton::clicked, this, [this] {
        m_viewModel.setAppSearchQuery(QString());
        m_searchField->setFocus();
    });
    m_clearSearchButton = clear;
    layout->addWidget(clear);
    return frame;
}

// The card stacks the header, a hairline and the content stack. The stack's order is 0 scanning
// page, 1 list, 2 empty page, and syncContentState picks pages by widget(0) and widget(2), so it
// must not change. The list model is parented to the list and lives as long as it does.
QWidget* AppsAndUpdatesView::buildAppsListCard()
{
    auto* card = new TruneGlassCard(0, listCardRadius);
    card->setObjectName(u"appsListCard"_s);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildListHeader());
    layout->addWidget(new StudioHairline(truneWithOpacity(TruneGlassTokens::borderSubtle(), 0.65), 0.5));

    m_list = new QListView;
    m_list->setObjectName(u"appsList"_s);
    m_model = new AppsListModel(m_list);
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    styleStudioListView(*m_list, Qt::ScrollBarAsNeeded);
    m_list->verticalScrollBar()->setSingleStep(24);
    m_delegate = new AppRowDelegate(m_accent, *m_list);
    m_list->setItemDelegate(m_delegate);
    makeRowsAccessible(*m_list);
    // The delegate reports which button was hit in which row, and actOnRow maps that to a view
    // model call.
    connect(m_delegate, &AppRowDelegate::buttonClicked, this, &AppsAndUpdatesView::actOnRow);
    TruneFocusKeeper::nameRestPoint(*this, m_list);

    m_content = new QStackedWidget;
    m_content->setObjectName(u"appsContent"_s);
    m_content->addWidget(buildScanningState());
    m_content->addWidget(m_list);
    m_content->addWidget(buildEmptyState());
    layout->addWidget(m_content, 1);
    card->setContent(column);
    return card;
}

// The summary sits at the left and the last-check time at the right, with a stretch between them.
// Both labels start empty and are filled by syncHeader.
QWidget* AppsAndUpdatesView::buildListHeader()
{
    auto* header = new ListHeaderBand;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 9, 16, 9);
    m_summaryLabel = truneSheetLabel(
        QString(), truneFont(11.5, QFont::Medium), TruneGlassTokens::textSecondary(), u"appsSummaryLabel"_s);
    m_lastCheckLabel = truneSheetLabel(QString(), truneFont(11), TruneGlassTokens::textMuted(), u"lastCheckLabel"_s);
    layout->addWidget(m_summaryLabel);
    layout->addStretch(1);
    layout->addWidget(m_lastCheckLabel);
    return header;
}

// The spinner takes its colour from its palette's WindowText. The stretches above and below centre
// the spinner and label vertically.
QWidget* AppsAndUpdatesView::buildScanningState()
{
    auto* page = new QWidget;
    page->setObjectName(u"appsScanningState"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(10);
    layout->addStretch(1);
    auto* spinner = new TruneSpinner(TruneSpinnerSize::regular);
    QPalette palette = spinner->palette();
    palette.setColor(QPalette::WindowText, TruneGlassTokens::textSecondary());
    spinner->setPalette(palette);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    m_scanningLabel = truneSheetLabel(
        QString(), truneFont(TruneTextStyle::callout), TruneGlassTokens::textSecondary(), u"appsScanningLabel"_s);
    layout->addWidget(m_scanningLabel, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* AppsAndUpdatesView::buildEmptyState()
{
    auto* page = new QWidget;
    page->setObjectName(u"appsEmptyState"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(8);
    layout->addStretch(1);
    // syncEmptyState swaps this symbol and its colour between the seal shown for a filtered-out
    // list and the folder shown when a scan found nothing.
    m_emptySymbol = new StudioSymbolGlyph(u"checkmark.seal.fill"_s, m_accent, 30);
    m_emptySymbol->setObjectName(u"appsEmptySymbol"_s);
    layout->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_emptyLabel = truneSheetLabel(
        QString(), truneFont(TruneTextStyle::headline), TruneGlassTokens::textPrimary(), u"appsEmptyLabel"_s);
    layout->addWidget(m_emptyLabel, 0, Qt::AlignHCenter);
    m_emptyDetail = truneSheetLabel(
        QString(), truneFont(TruneTextStyle::callout), TruneGlassTokens::textSecondary(), u"appsEmptyDetail"_s);
    m_emptyDetail->setWordWrap(true);
    m_emptyDetail->setAlignment(Qt::AlignHCenter);
    m_emptyDetail->setFixedWidth(emptyDetailWidth);
    // Centred by stretches rather than an alignment, so the label gets the height its lines need.
    auto* detailRow = new QHBoxLayout;
    detailRow->addStretch(1);
    detailRow->addWidget(m_emptyDetail);
    detailRow->addStretch(1);
    layout->addLayout(detailRow);
    layout->addStretch(1);
    return page;
}

// Maps changed fields to the syncs that read them. listInputs are the fields that can change which
// rows AppsListModel shows. A language change counts as everyText and rewrites every label. For
// example, a change to appSearchQuery alone runs syncList, syncSearchField, syncHeader and
// syncContentState, but not syncMetrics, syncChips or syncRowDelegate.
void AppsAndUpdatesView::sync(StudioFields fields)
{
    const StudioFields listInputs = StudioField::installedApps | StudioField::config | StudioField::selectedFilter
        | StudioField::appSearchQuery | StudioField::homebrewItems | StudioField::brewExecutablePath
        | StudioField::heldAppOrder;
    const StudioFields everyText = StudioFields(StudioField::language);
    if (fields.testAnyFlags(StudioField::isBrewCommandRunning | StudioField::language))
        syncRowDelegate();
    if (fields.testAnyFlags(listInputs | StudioField::openingUpdateApps))
        syncList();
    if (fields.testAnyFlags(StudioField::installedApps | StudioField::config | everyText))
        syncMetrics();
    if (fields.testAnyFlags(StudioField::installedApps | StudioField::config | StudioField::selectedFilter | everyText))
        syncChips();
    if (fields.testAnyFlags(StudioField::appSearchQuery | everyText))
        syncSearchField();
    if (fields.testAnyFlags(listInputs | StudioField::lastCheckDate | everyText))
        syncHeader();
    if (fields.testAnyFlags(listInputs | StudioField::isScanningApps | everyText))
        syncContentState();
}

// All four values come from the whole installed list, not from the filtered rows. The updates card
// turns to the warning tint when any app is outdated: 3 outdated apps shows "3" in warning, and 0
// shows "0" in success.
void AppsAndUpdatesView::syncMetrics()
{
    const StudioState& state = m_viewModel.state();
    const size_t outdated = StudioDerived::outdatedApps(state).size();
    const auto set = [&](size_t index, const QString& english, const QString& turkish, const QString& value) {
        m_metrics[index]->setTitle(m_viewModel.t(english, turkish));
        m_metrics[index]->setValue(value);
    };
    set(0, u"Installed Apps"_s, u"Kurulu Uygulama"_s, QString::number(state.installedApps.size()));
    set(1, u"Updates Available"_s, u"Güncelleme Hazır"_s, QString::number(outdated));
    m_metrics[1]->setTint(outdated != 0 ? TruneGlassTokens::warning() : TruneGlassTokens::success());
    set(2, u"Apple Silicon Native"_s, u"Apple Silicon Yerel"_s,
        QString::number(StudioDerived::appleSiliconNativePercent(state.installedApps)) + u"%"_s);
    set(3, u"Total App Footprint"_s, u"Toplam Disk Alanı"_s,
        TruneByteFormatter::format(StudioDerived::totalAppsDiskBytes(state.installedApps)));
}

// Recounts outdated apps so the Updates chip shows the count only when there is at least one. With
// 3 it reads "Updates (3)"; with 0 it reads "Updates". Since each filter kind appears once in
// chipTitles, at most one chip is active: the one whose kind equals selectedFilter.
void AppsAndUpdatesView::syncChips()
{
    const StudioState& state = m_viewModel.state();
    const size_t outdated = StudioDerived::outdatedApps(state).size();
    for (size_t index = 0; index < chipTitles.size(); ++index) {
        const ChipTitle& chip = chipTitles[index];
        QString title = m_viewModel.t(chip.english, chip.turkish);
        if (chip.kind == AppFilterKind::updatesAvailable && outdated >= 1)
            title += u" ("_s + QString::number(outdated) + u")"_s;
        m_chips[index]->setTitle(title);
        m_chips[index]->setActive(state.selectedFilter == chip.kind);
    }
}

// Text and placeholder are written only when they differ. A query the user just typed, coming back
// from the view model, then leaves the field's cursor and selection alone. The clear button shows
// only while the query is non-empty.
void AppsAndUpdatesView::syncSearchField()
{
    const QString& query = m_viewModel.state().appSearchQuery;
    if (m_searchField->text() != query)
        m_searchField->setText(query);
    const QString placeholder = m_viewModel.t(u"Filter apps or bundle ID..."_s, u"Uygulama veya bundle ID ara..."_s);
    if (m_searchField->placeholderText() != placeholder)
        m_searchField->setPlaceholderText(placeholder);
    truneSetAccessibleName(*m_searchField, placeholder);
    m_clearSearchButton->setVisible(!query.isEmpty());
    const QString clearName = m_viewModel.t(u"Clear Search"_s, u"Aramayı Temizle"_s);
    m_clearSearchButton->setToolTip(clearName);
    truneSetAccessibleName(*m_clearSearchButton, clearName);
}

// The delegate paints each row from its own language and busy flag, and the model's data does not
// change when these do. The viewport is repainted here so every row shows the new values.
void AppsAndUpdatesView::syncRowDelegate()
{
    const StudioState& state = m_viewModel.state();
    m_delegate->setLanguage(state.language);
    m_delegate->setBrewCommandRunning(state.isBrewCommandRunning);
    truneSetAccessibleName(*m_list, m_viewModel.t(u"Apps"_s, u"Uygulamalar"_s));
    m_list->viewport()->update();
}

// AppsListModel works out the shown rows from the whole state and the environment's locale; this
// view does no filtering of its own.
void AppsAndUpdatesView::syncList()
{
    m_model->sync(m_viewModel.state(), m_viewModel.environment().locale);
}

// Reads the model's row count, so it must run after syncList. With 5 of 42 apps shown it reads
// "Showing 5 of 42 applications"; the Turkish text puts the total first. Without a last-check
// date, the label is only hidden.
void AppsAndUpdatesView::syncHeader()
{
    const StudioState& state = m_viewModel.state();
    const QString shown = QString::number(m_model->rowCount());
    const QString total = QString::number(state.installedApps.size());
    truneSetTextIfChanged(*m_summaryLabel,
        m_viewModel.t(u"Showing "_s + shown + u" of "_s + total + u" applications"_s,
            total + u" uygulamadan "_s + shown + u" tanesi gösteriliyor"_s));
    m_lastCheckLabel->setVisible(state.lastCheckDate.has_value());
    if (state.lastCheckDate) {
        const QString time = StudioPageParts::hoursAndMinutes(state.lastCheckDate->toLocalTime().time(),
            StudioDerived::dateLocale(m_viewModel.environment().regionalFormat, state.language));
        truneSetTextIfChanged(*m_lastCheckLabel, m_viewModel.t(u"Last check: "_s, u"Son kontrol: "_s) + time);
    }
}

// A list emptied by a chip or a search keeps the seal of "nothing to do"; a scan that found no
// bundle at all says where it looked, so a first run on a computer without .app bundles is not
// mistaken for "all up to date".
void AppsAndUpdatesView::syncEmptyState()
{
    const StudioState& state = m_viewModel.state();
    // nothingFound holds only when the scan has finished and found no app bundle. An empty list
    // caused by a chip or search keeps the seal in the accent colour and hides the detail.
    const bool nothingFound = state.installedApps.empty() && !state.isScanningApps;
    m_emptySymbol->setSymbol(nothingFound ? u"folder"_s : u"checkmark.seal.fill"_s,
        nothingFound ? TruneGlassTokens::textSecondary() : m_accent);
    m_emptyDetail->setVisible(nothingFound);
    if (!nothingFound) {
        truneSetTextIfChanged(
            *m_emptyLabel, m_viewModel.t(u"No matching applications found."_s, u"Eşleşen uygulama bulunamadı."_s));
        return;
    }
    truneSetTextIfChanged(*m_emptyLabel, AppBundleScanTexts::noneFoundTitle(state.language));
    truneSetTextIfChanged(*m_emptyDetail,
        AppBundleScanTexts::noneFoundDetail(m_viewModel.environment().searchDirectories, state.language));
}

// Chooses the content page. The scanning page shows only while a scan runs and no app is known
// yet, so a rescan keeps the list in view. Otherwise, zero model rows shows the empty page. For
// example, with 40 apps and a search that matches none, the empty page shows with "No matching
// applications found.". syncEmptyState runs first so that page's texts are current before it
// appears.
void AppsAndUpdatesView::syncContentState()
{
    const StudioState& state = m_viewModel.state();
    truneSetTextIfChanged(*m_scanningLabel, AppBundleScanTexts::scanning(state.language));
    syncEmptyState();
    QWidget* page = m_list;
    if (state.isScanningApps && state.installedApps.empty())
        page = m_content->widget(0);
    else if (m_model->rowCount() == 0)
        page = m_content->widget(2);
    if (m_content->currentWidget() != page)
        m_content->setCurrentWidget(page);
}

// The row is copied first: the operation may change the list the row came from.
void AppsAndUpdatesView::actOnRow(AppRowButton button, int row)
{
    // A row index outside the model's current rows is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const InstalledAppRecord app = m_model->row(row).app;
    const bool ignored = m_model->row(row).ignored;
    switch (button) {
    case AppRowButton::update:
        m_viewModel.updateApp(app);
        break;
    case AppRowButton::releaseNotes:
        m_viewModel.openReleaseNotes(app);
        break;
    case AppRowButton::uninstall:
        m_viewModel.inspectAppForUninstall(app, true);
        break;
    case AppRowButton::menu:
        // The menu opens below the clicked button: the button's rectangle in the viewport, then
        // its bottom-left corner mapped to global coordinates.
        showRowMenu(app, ignored,
            m_list->viewport()->mapToGlobal(m_delegate->buttonRect(m_model->index(row), button).bottomLeft()));
        break;
    }
}

// Closes any row menu still open before opening a new one, so only one shows. WA_DeleteOnClose
// frees each menu once it closes. popup returns at once, so the lambdas hold copies of the app and
// its path, and each action uses the view model as its context object. The ignore entry appears
// only for apps with a non-empty bundle ID, and its text follows the row's ignored flag.
void AppsAndUpdatesView::showRowMenu(const InstalledAppRecord& app, bool ignored, const QPoint& globalPos)
{
    if (m_rowMenu)
        m_rowMenu->close();
    auto* menu = new QMenu(m_list->viewport());
    menu->setObjectName(u"appRowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    UpdateStudioViewModel& model = m_viewModel;
    menu->addAction(model.t(u"Launch App"_s, u"Uygulamayı Aç"_s), &model, [&model, app] { model.launchApp(app); });
    const StudioPlatformTexts::Text reveal = StudioPlatformTexts::revealInFileManager();
    menu->addAction(
        model.t(reveal.english, reveal.turkish), &model, [&model, path = app.path] { model.revealInFinder(path); });
    if (!app.bundleID.isEmpty()) {
        menu->addSeparator();
        menu->addAction(ignored ? model.t(u"Stop Ignoring Updates"_s, u"Güncellemeleri Tekrar Takip Et"_s)
                                : model.t(u"Ignore Updates"_s, u"Güncellemeleri Yoksay"_s),
            &model, [&model, app] { model.toggleIgnoreApp(app); });
    }
    m_rowMenu = menu;
    menu->popup(globalPos);
}
