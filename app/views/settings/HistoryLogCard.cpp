/*
 * Shows a card built from the view model's update history: a title with a Clear button, a note for
 * an empty history, a note shown while the history loads, and one row for each of up to
 * maximumRows entries. The constructor builds the widgets and runs one full sync, then connects
 * the view model's changed signal to sync. sync passes on only the fields that changed. sync
 * refreshes the translated texts and the visibility of the notes, and it calls rebuildRows.
 * rebuildRows rebuilds the rows only when the shown entries or the language differ from the last
 * build. confirmClearHistory asks before calling clearHistory.
 */
#include "app/views/settings/HistoryLogCard.h"

#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/parts/StudioGlassCard.h"
#include "app/views/parts/StudioPageParts.h"
#include "kit/localization/TruneShortenedText.h"
#include "kit/ui/TruneElidedLabel.h"
#include "kit/ui/TruneFocusKeeper.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneRestText.h"
#include "kit/ui/TruneSheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace StudioPageParts;

namespace {

// The glyph takes the size of the text around it.
constexpr int statusGlyphPx = 13;

} // namespace

// The switch handles each of the three statuses. The return after it gives the cancelled look to
// any value outside them.
HistoryLogCard::StatusGlyph HistoryLogCard::statusGlyph(UpdateLogStatus status)
{
    switch (status) {
    case UpdateLogStatus::success:
        return {u"checkmark.circle.fill"_s, TruneGlassTokens::success()};
    case UpdateLogStatus::failed:
        return {u"exclamationmark.triangle.fill"_s, TruneGlassTokens::danger()};
    case UpdateLogStatus::cancelled:
        return {u"slash.circle.fill"_s, TruneGlassTokens::warning()};
    }
    return {u"slash.circle.fill"_s, TruneGlassTokens::warning()};
}

// This follows the same fallback as statusGlyph, so the words always match the glyph shown. t
// picks the English or Turkish text for the current language.
QString HistoryLogCard::statusWords(UpdateLogStatus status) const
{
    switch (status) {
    case UpdateLogStatus::success:
        return m_viewModel.t(u"Succeeded"_s, u"Başarılı"_s);
    case UpdateLogStatus::failed:
        return m_viewModel.t(u"Failed"_s, u"Başarısız"_s);
    case UpdateLogStatus::cancelled:
        return m_viewModel.t(u"Cancelled"_s, u"İptal edildi"_s);
    }
    return m_viewModel.t(u"Cancelled"_s, u"İptal edildi"_s);
}

// A missing version on either side gives no transition at all. For example, fromVersion "1.2" and
// toVersion "1.3" give "1.2 → 1.3".
std::optional<QString> HistoryLogCard::versionTransition(const UpdateLogEntry& entry)
{
    if (!entry.fromVersion || !entry.toVersion)
        return std::nullopt;
    return *entry.fromVersion + u" → "_s + *entry.toVersion;
}

// The regexes are static, so they are compiled only once. Lookarounds make weekday match only runs
// of exactly 3 or 4 'd', so "d" and "dd" day numbers survive. fullMonth likewise only matches
// exactly "MMMM". Traced: "dddd, MMMM d, yyyy" becomes " MMMM d, yyyy", then " MMM d, yyyy", and
// after trim, "MMM d, yyyy".
QString HistoryLogCard::timestampText(const QDateTime& timestamp, const QLocale& locale)
{
    static const QRegularExpression weekday(u"\\s*(?<!d)d{3,4}(?!d)[,.]?\\s*"_s);
    static const QRegularExpression fullMonth(u"(?<!M)MMMM(?!M)"_s);
    QString datePattern = locale.dateFormat(QLocale::LongFormat);
    datePattern.replace(weekday, u" "_s);
    datePattern.replace(fullMonth, u"MMM"_s);
    // Date and time are both taken from the one local-time value, so they agree near midnight.
    const QDateTime local = timestamp.toLocalTime();
    return locale.toString(local.date(), datePattern.trimmed()) + u' '
        + StudioPageParts::hoursAndMinutes(local.time(), locale);
}

// m_rows is built on m_list, so the list's rows are laid out by m_rows. The child widgets are
// placed into the card's column below.
HistoryLogCard::HistoryLogCard(UpdateStudioViewModel& viewModel, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_accent(accent)
    , m_title(label(truneFont(14, QFont::Bold), TruneGlassTokens::textPrimary(), u"historyTitle"_s))
    , m_clearButton(new TruneGlassButton(QString()))
    , m_emptyText(new TruneRestText(truneFont(12), TruneGlassTokens::textSecondary(), u"historyEmptyText"_s))
    , m_loadingText(label(truneFont(12), TruneGlassTokens::textSecondary(), u"historyLoadingText"_s, true))
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
{
    setObjectName(u"historyLogCard"_s);
    m_clearButton->setObjectName(u"clearHistoryButton"_s);
    m_emptyText->setWordWrap(true);
    m_emptyText->setContentsMargins(0, 8, 0, 8);
    m_loadingText->setContentsMargins(0, 8, 0, 8);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);

    QVBoxLayout* column = installStudioGlassCard(*this, 16, 12);
    auto* header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_clearButton);
    column->addLayout(header);
    column->addWidget(divider(TruneGlassTokens::borderSubtle()));
    column->addWidget(m_emptyText);
    column->addWidget(m_loadingText);
    column->addWidget(m_list);

    connect(m_clearButton, &QAbstractButton::clicked, this, &HistoryLogCard::confirmClearHistory);
    // This first sync fills every text and row from the current state. Later updates come only
    // through changed.
    sync(StudioField::language | StudioField::history | StudioField::isLoadingHistory);
    connect(&m_viewModel, &UpdateStudioViewModel::changed, this, &HistoryLogCard::sync);
}

void HistoryLogCard::sync(StudioFields fields)
{
    if (fields.testFlag(StudioField::language)) {
        truneSetTextIfChanged(
            *m_title, m_viewModel.t(u"Update & Cleanup History"_s, u"Güncelleme ve Temizlik Geçmişi"_s));
        truneSetTextIfChanged(*m_clearButton, m_viewModel.t(u"Clear History"_s, u"Geçmişi Temizle"_s));
        truneSetTextIfChanged(*m_emptyText,
            m_viewModel.t(u"No update or uninstall operations recorded yet."_s,
                u"Henüz kayıtlı güncelleme veya kaldırma işlemi yok."_s));
        truneSetTextIfChanged(*m_loadingText, m_viewModel.t(u"Reading the history…"_s, u"Geçmiş okunuyor…"_s));
    }
    // Both notes stay hidden while any entry exists, so a reload keeps the old rows on screen
    // without the loading note.
    if (fields.testAnyFlags(StudioField::history | StudioField::isLoadingHistory)) {
        // An empty history is only told as such once the stored one has been read.
        const StudioState& state = m_viewModel.state();
        const bool empty = state.history.empty() && !state.isLoadingHistory;
        m_emptyText->setVisible(empty);
        // Emptied, the card keeps the focus on what it now says rather than on the Clear it disables.
        TruneFocusKeeper::nameRestPoint(*this, empty ? m_emptyText : nullptr);
        m_loadingText->setVisible(state.history.empty() && state.isLoadingHistory);
    }
    // Rows also depend on language, because status words and dates are localized when a row is
    // made.
    if (fields.testAnyFlags(StudioField::history | StudioField::language))
        rebuildRows();
}

// The button and the list are updated before the early return, so they track the history even when
// the rows are kept. Only the front of the history is shown: 45 entries give 30 rows, and 12 give
// 12.
void HistoryLogCard::rebuildRows()
{
    const std::vector<UpdateLogEntry>& history = m_viewModel.state().history;
    m_clearButton->setEnabled(!history.empty());
    m_list->setVisible(!history.empty());
    const auto newest = history.begin() + std::min<std::ptrdiff_t>(std::ssize(history), maximumRows);
    const TruneLanguage language = m_viewModel.state().language;
    // m_rowsLanguage starts empty, so the first call always builds. After that, rows are kept only
    // if the language and every shown entry compare equal.
    if (m_rowsLanguage == language
        && std::ranges::equal(history.begin(), newest, m_shownEntries.begin(), m_shownEntries.end()))
        return;
    m_shownEntries.assign(history.begin(), newest);
    m_rowsLanguage = language;
    // takeAt(0) returns null once the layout is empty. Deleting the widget also deletes the row's
    // child widgets.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const UpdateLogEntry& entry : m_shownEntries)
        m_rows->addWidget(makeRow(entry));
}

QWidget* HistoryLogCard::makeRow(const UpdateLogEntry& entry)
{
    auto* row = new QWidget;
    row->setObjectName(u"historyRow"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(10);

    // The glyph shows status by symbol and colour only; the accessible name below gives it words.
    const StatusGlyph glyph = statusGlyph(entry.status);
    auto* status = new StudioSymbolGlyph(glyph.symbol, glyph.color, statusGlyphPx);
    status->setObjectName(u"historyStatus"_s);
    status->setAccessibleName(statusWords(entry.status));
    layout->addWidget(status);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    QLabel* name = label(truneFont(12.5, QFont::DemiBold), TruneGlassTokens::textPrimary(), u"historyAppName"_s);
    name->setText(entry.appName);
    titleLine->addWidget(name);
    if (const std::optional<QString> transition = versionTransition(entry)) {
        QLabel* versions
            = label(truneFont(11, QFont::Normal, TruneFontDesign::monospaced), m_accent, u"historyVersionTransition"_s);
        versions->setText(*transition);
        titleLine->addWidget(versions);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    // Details are cut to maxShownDetailsLength first, so an elided label never lays out a huge
    // string. The label then elides the rest to its width.
    if (!entry.details.isEmpty()) {
        auto* details = new TruneElidedLabel(TruneShortenedText::shortened(entry.details, maxShownDetailsLength));
        details->setObjectName(u"historyDetails"_s);
        details->setFont(truneFont(11));
        syncColor(details, TruneGlassTokens::textSecondary());
        texts->addWidget(details);
    }
    layout->addLayout(texts, 1);

    QLabel* time = label(truneFont(11, QFont::Normal, TruneFontDesign::monospaced), TruneGlassTokens::textMuted(),
        u"historyTimestamp"_s);
    // The date locale is built from the environment's regional format and the current language.
    time->setText(timestampText(entry.timestamp,
        StudioDerived::dateLocale(m_viewModel.environment().regionalFormat, m_viewModel.state().language)));
    layout->addWidget(time);
    return row;
}

// This returns early on an empty history. The count goes into the informative text, so 7 entries
// read "7 records will be removed."
void HistoryLogCard::confirmClearHistory()
{
    const qsizetype count = std::ssize(m_viewModel.state().history);
    if (count == 0)
        return;
    const auto t = [this](const QString& en, const QString& tr) { return m_viewModel.t(en, tr); };
    const QString title = t(u"Clear all update history?"_s, u"Tüm güncelleme geçmişi temizlensin mi?"_s);
    // The title serves as both the window title and the main text.
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    box->setInformativeText(
        t(u"%1 records will be removed. This cannot be undone."_s, u"%1 kayıt silinecek. Bu işlem geri alınamaz."_s)
            .arg(count));
    box->setObjectName(u"clearHistoryConfirmation"_s);
    truneWidenMessageBox(*box);
    // Plain text keeps translated strings from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    // The box deletes itself once closed, so nothing else needs to keep or free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* clear = box->addButton(t(u"Clear History"_s, u"Geçmişi Temizle"_s), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(t(u"Cancel"_s, u"İptal"_s), QMessageBox::RejectRole);
    clear->setObjectName(u"confirmClearHistory"_s);
    cancel->setObjectName(u"cancelClearHistory"_s);
    // Cancel is both the default and the escape button, so Enter or Escape never clears the
    // history.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    truneMarkMessageBoxButtons(*box);
    // Only the Clear button acts; a Cancel click closes the box with no effect.
    connect(box, &QMessageBox::buttonClicked, this, [this, clear](QAbstractButton* button) {
        if (button == clear)
            m_viewModel.clearHistory();
    });
    // open() returns at once, and the choice arrives later through buttonClicked.
    box->open();
}
