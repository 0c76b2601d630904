#include "app/views/parts/BrewConsoleDrawerView.h"

#include "app/viewmodel/UpdateStudioViewModel.h"
#include "kit/ui/TruneElidedLabel.h"
#include "kit/ui/TruneFocusKeeper.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneProductPalette.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSpinner.h"
#include "kit/ui/TruneSymbolView.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int logHeight = 170;
constexpr qreal logPadding = 12;
constexpr qreal hairlineHeight = 0.5;
// A slim light handle on the dark log, without arrows or a track of its own.
constexpr const char* scrollBarStyle = R"(
    QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }
    QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.28); border-radius: 4px; min-height: 24px; }
    QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
    QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)";
constexpr StudioFields statusFields
    = StudioField::isBrewCommandRunning | StudioField::activeBrewCommandTitle | StudioField::language;

// The units after which the text view's cursor starts a new paragraph as it inserts text (CR LF
// makes one paragraph break); the last two are the text document's own frame marks.
bool endsParagraph(QChar unit)
{
    return unit == u'\n' || unit == u'\r' || unit == QChar::ParagraphSeparator || unit == QChar(0xFDD0)
        || unit == QChar(0xFDD1);
}

bool isAscii(QChar unit)
{
    return unit.unicode() < 0x80;
}

// Where the log view breaks lines of `text` that the text does not break, so that no paragraph
// holds more than BrewConsoleDrawerView::shownLineUnits units, nor more than one piece of an
// overlong character; `text` begins a paragraph, and its units before `shown` are in the view
// already, so breaks fall only after them.
class ShownLineBreaks final {
public:
    static std::vector<qsizetype> of(QStringView text, qsizetype shown)
    {
        ShownLineBreaks breaks(shown);
        qsizetype runStart = 0;
        for (qsizetype at = 0; at <= text.size(); ++at) {
            if (at < text.size() && !endsParagraph(text[at]))
                continue;
            // A run this short fits in a paragraph, whatever its characters.
            if (at - runStart > BrewConsoleDrawerView::shownPieceUnits)
                breaks.breakRun(text, runStart, at);
            runStart = at + 1;
        }
        return std::move(breaks.m_breaks);
    }

private:
    explicit ShownLineBreaks(qsizetype shown)
        : m_shown(shown)
    {
    }

    void breakRun(QStringView text, qsizetype start, qsizetype end)
    {
        m_lineUnits = 0;
        m_afterPiece = false;
        const QStringView run = text.sliced(start, end - start);
        // Each ASCII unit is a character of its own (a CR would have ended the run), so such a run
        // breaks every shownLineUnits units, the first time at the first unit not shown yet.
        if (std::all_of(run.begin(), run.end(), isAscii)) {
            for (qsizetype at = std::max(start + BrewConsoleDrawerView::shownLineUnits, m_shown); at < end;
                 at += BrewConsoleDrawerView::shownLineUnits)
                m_breaks.push_back(at);
            return;
        }
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, run.constData(), run.size());
        for (qsizetype at = 0, next = finder.toNextBoundary(); next > 0; at = next, next = finder.toNextBoundary())
            placeCharacter(text, start + at, start + next);
    }

    void placeCharacter(QStringView text, qsizetype start, qsizetype end)
    {
        if (end - start > BrewConsoleDrawerView::shownPieceUnits) {
            placePieces(text, start, end);
            return;
        }
        const bool full = m_lineUnits + (end - start) > BrewConsoleDrawerView::shownLineUnits;
        if (m_afterPiece || full)
            breakBefore(start);
        m_lineUnits += end - start;
        m_afterPiece = false;
    }

    // Each piece on a line of its own, which it fills to shownPieceUnits at most, so that one
    // that continues a line already shown never takes that line past it.
    void placePieces(QStringView text, qsizetype start, qsizetype end)
    {
        for (qsizetype piece = start; piece < end;) {
            breakBefore(piece);
            const qsizetype room = std::max<qsizetype>(1, BrewConsoleDrawerView::shownPieceUnits - m_lineUnits);
            qsizetype pieceEnd = std::min(piece + room, end);
            // Never between the two halves of a surrogate pair.
            if (pieceEnd < end && text[pieceEnd].isLowSurrogate() && text[pieceEnd - 1].isHighSurrogate())
                pieceEnd += pieceEnd - 1 == piece ? 1 : -1;
            m_lineUnits += pieceEnd - piece;
            piece = pieceEnd;
        }
        m_afterPiece = true;
    }

    // Starts a paragraph at `at` unless the line is empty or `at` is shown already.
    void breakBefore(qsizetype at)
    {
        if (m_lineUnits == 0 || at < m_shown)
            return;
        m_breaks.push_back(at);
        m_lineUnits = 0;
    }

    qsizetype m_shown;
    qsizetype m_lineUnits = 0;
    bool m_afterPiece = false;
    std::vector<qsizetype> m_breaks;
};

TruneGlassButton* titleBarButton(const QString& symbol, const QString& objectName)
{
    auto* button = new TruneGlassButton(QString());
    button->setSymbol(symbol);
    button->setObjectName(objectName);
    return button;
}

// The log view, whose selection copies (and drags) the log's own text: the lines the view shows
// in parts come out whole, CR LF as it came.
class ConsoleLogEdit final : public QPlainTextEdit {
public:
    explicit ConsoleLogEdit(std::function<QString(int, int)> logBetween)
        : m_logBetween(std::move(logBetween))
    {
    }

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor selection = textCursor();
        auto* data = new QMimeData;
        data->setText(m_logBetween(selection.selectionStart(), selection.selectionEnd()));
        return data;
    }

private:
    std::function<QString(int, int)> m_logBetween;
};

// The title bar's ground, with the drawer's top hairline over its upper edge.
class ConsoleTitleBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), truneColor(0x000000, 0.36));
        painter.fillRect(
            QRectF(0, 0, width(), hairlineHeight), truneWithOpacity(TruneGlassTokens::borderStrong(), 0.75));
    }
};

} // namespace

BrewConsoleDrawerView::BrewConsoleDrawerView(UpdateStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"brewConsoleDrawer"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());
    column->addWidget(buildLogView());

    connect(&viewModel, &UpdateStudioViewModel::changed, this, &BrewConsoleDrawerView::resync);
    // The drawer opens at the end of its log, as it follows the end while output comes in; the
    // log knows how far it scrolls only once it has been laid out at the drawer's size.
    connect(m_log->verticalScrollBar(), &QScrollBar::rangeChanged, this, &BrewConsoleDrawerView::scrollToEnd);
    showStatus();
    showLog();
}

QWidget* BrewConsoleDrawerView::buildTitleBar()
{
    m_titleBar = new ConsoleTitleBar;
    m_titleBar->setObjectName(u"brewConsoleTitleBar"_s);
    auto* row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    m_spinner = new TruneSpinner(TruneSpinnerSize::small);
    m_spinner->setObjectName(u"brewConsoleSpinner"_s);
    QPalette spinnerPalette = m_spinner->palette();
    spinnerPalette.setColor(QPalette::WindowText, TruneGlassTokens::textPrimary());
    m_spinner->setPalette(spinnerPalette);
    m_terminalSymbol = new TruneSymbolView(u"terminal.fill"_s, 14, accentColor(TruneProductPalette::deepEmerald));
    m_terminalSymbol->setObjectName(u"brewConsoleSymbol"_s);
    m_title = new TruneElidedLabel;
    m_title->setObjectName(u"brewConsoleTitle"_s);
    m_title->setFont(truneFont(11.5, QFont::DemiBold, TruneFontDesign::monospaced));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, TruneGlassTokens::textPrimary());
    m_title->setPalette(titlePalette);
    status->addWidget(m_spinner, 0, Qt::AlignVCenter);
    status->addWidget(m_terminalSymbol, 0, Qt::AlignVCenter);
    status->addWidget(m_title, 1);
    row->addLayout(status, 1);

    m_stopButton = titleBarButton(u"stop.fill"_s, u"brewConsoleStop"_s);
    m_copyButton = titleBarButton(u"doc.on.doc"_s, u"brewConsoleCopy"_s);
    m_clearButton = titleBarButton(u"trash"_s, u"brewConsoleClear"_s);
    m_closeButton = titleBarButton(u"xmark"_s, u"brewConsoleClose"_s);
    for (TruneGlassButton* button : {m_stopButton, m_copyButton, m_clearButton, m_closeButton})
        row->addWidget(button, 0, Qt::AlignVCenter);

    connect(m_stopButton, &QAbstractButton::clicked, this, [this] { m_viewModel.cancelBrewCommand(); });
    connect(m_copyButton, &QAbstractButton::clicked, this, &BrewConsoleDrawerView::copyLog);
    connect(m_clearButton, &QAbstractButton::clicked, this, [this] { m_viewModel.clearBrewConsole(); });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { m_viewModel.setShowBrewConsole(false); });
    return m_titleBar;
}

QPlainTextEdit* BrewConsoleDrawerView::buildLogView()
{
    m_log = new ConsoleLogEdit([this](int from, int to) {
        const qsizetype start = logUnitShownAt(from);
        return m_shownLog.sliced(start, logUnitShownAt(to) - start);
    });
    m_log->setObjectName(u"brewConsoleLog"_s);
    m_log->setReadOnly(true);
    m_log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TruneFocusKeeper::nameRestPoint(*this, m_log);
    m_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_log->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_log->verticalScrollBar()->setStyleSheet(QString::fromLatin1(scrollBarStyle));
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setFrameShape(QFrame::NoFrame);
    m_log->setFixedHeight(logHeight);
    m_log->setFont(truneFont(11.5, QFont::Normal, TruneFontDesign::monospaced));
    m_log->document()->setDocumentMargin(logPadding);
    m_log->setUndoRedoEnabled(false);
    m_log->setTabChangesFocus(true);

    QPalette palette = m_log->palette();
    const QColor text = truneColor(0xFFFFFF, 0.88);
    palette.setColor(QPalette::Base, truneColor(0x000000, 0.54));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, text);
    palette.setColor(QPalette::Highlight, truneWithOpacity(accentColor(TruneProductPalette::deepEmerald), 0.45));
    palette.setColor(QPalette::HighlightedText, text);
    m_log->setPalette(palette);
    return m_log;
}

void BrewConsoleDrawerView::resync(StudioFields fields)
{
    if (fields.testAnyFlags(statusFields | StudioField::brewConsoleLog))
        showStatus();
    if (fields.testFlag(StudioField::brewConsoleLog))
        showLog();
}

void BrewConsoleDrawerView::showStatus()
{
    const StudioState& state = m_viewModel.state();
    const bool running = state.isBrewCommandRunning;
    const bool hasLog = !state.brewConsoleLog.isEmpty();
    m_spinner->setVisible(running);
    m_terminalSymbol->setVisible(!running);
    const QString consoleName = m_viewModel.t(u"Homebrew Live Console"_s, u"Canlı Homebrew Konsolu"_s);
    m_title->setText(running ? state.activeBrewCommandTitle : consoleName);

    m_stopButton->setVisible(running);
    m_stopButton->setText(m_viewModel.t(u"Stop"_s, u"Durdur"_s));
    m_copyButton->setEnabled(hasLog);
    m_clearButton->setEnabled(hasLog && !running);
    truneSetAccessibleName(*m_copyButton, m_viewModel.t(u"Copy"_s, u"Kopyala"_s));
    truneSetAccessibleName(*m_clearButton, m_viewModel.t(u"Clear"_s, u"Temizle"_s));
    truneSetAccessibleName(*m_closeButton, m_viewModel.t(u"Close"_s, u"Kapat"_s));
    if (m_log->accessibleName() != consoleName)
        m_log->setAccessibleName(consoleName);

    const QString placeholder = m_viewModel.t(u"No Homebrew output yet."_s, u"Henüz Homebrew çıktısı yok."_s);
    if (m_log->placeholderText() != placeholder)
        m_log->setPlaceholderText(placeholder);
}

// The log view is see-through, so it repaints all it shows when its text moves. While its text
// changes and it goes to its end it paints nothing: it would otherwise lay out every line between
// its old top and its new one only to work out how far its pixels move.
void BrewConsoleDrawerView::showLog()
{
    const StudioState& state = m_viewModel.state();
    QWidget* viewport = m_log->viewport();
    viewport->setUpdatesEnabled(false);
    if (!followLog(state.brewConsoleLog, state.brewConsoleLogStart))
        showWholeLog(state.brewConsoleLog, state.brewConsoleLogStart);
    scrollToEnd();
    viewport->setUpdatesEnabled(true);
    // A copy of its own: sharing the log would make the next append copy all of it into fresh
    // memory, on every frame of a flood.
    m_shownLog.truncate(0);
    m_shownLog.append(QStringView(state.brewConsoleLog));
    m_shownStart = state.brewConsoleLogStart;
}

// Setting the whole text anew would hold up the window for as long as the log is long; a change
// at both ends costs only what changed. False when the log is not what was shown with some units
// gone from its front and some added at its end, and when nothing shown stays (brew printed more
// than the log keeps in a frame): clearing the view costs less than taking all its text out.
bool BrewConsoleDrawerView::followLog(const QString& log, qint64 logStart)
{
    if (logStart < m_shownStart)
        return false;
    const qsizetype removed = qsizetype(std::min<qint64>(logStart - m_shownStart, m_shownLog.size()));
    const QStringView kept = QStringView(m_shownLog).sliced(removed);
    if ((removed > 0 && kept.isEmpty()) || !QStringView(log).startsWith(kept))
        return false;
    const QStringView added = QStringView(log).sliced(kept.size());
    // The document makes one line break of CR LF: a pair that the cut or the join splits would
    // leave the view a line apart from the log.
    if ((removed > 0 && m_shownLog[removed - 1] == u'\r' && kept.startsWith(u'\n'))
        || (kept.endsWith(u'\r') && added.startsWith(u'\n')))
        return false;
    removeShownHead(removed);
    appendShown(added, logStart + kept.size());
    return true;
}

void BrewConsoleDrawerView::showWholeLog(const QString& log, qint64 logStart)
{
    m_log->setPlainText(QString());
    m_shownBreaks.clear();
    appendShown(log, logStart);
}

// The view's paragraph breaks within the head go with it, the ones it made as well as the log's
// own line ends, of which CR LF is one.
void BrewConsoleDrawerView::removeShownHead(qsizetype units)
{
    if (units == 0)
        return;
    const qint64 cut = m_shownStart + units;
    qsizetype madeBreaks = 0;
    for (; !m_shownBreaks.empty() && m_shownBreaks.front() <= cut; m_shownBreaks.pop_front())
        ++madeBreaks;
    const QStringView head = QStringView(m_shownLog).first(units);
    QTextCursor cursor(m_log->document());
    cursor.setPosition(int(units - head.count(u"\r\n") + madeBreaks), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void BrewConsoleDrawerView::appendShown(QStringView text, qint64 offset)
{
    if (text.isEmpty())
        return;
    QTextDocument* document = m_log->document();
    const QString openLine = document->lastBlock().text();
    QString shown = openLine;
    shown += text;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // One change of the document, laid out once.
    cursor.beginEditBlock();
    qsizetype from = openLine.size();
    for (const qsizetype at : ShownLineBreaks::of(shown, openLine.size())) {
        cursor.insertText(QStringView(shown).sliced(from, at - from).toString());
        cursor.insertBlock();
        cursor.block().setUserState(continuedLine);
        m_shownBreaks.push_back(offset + (at - openLine.size()));
        from = at;
    }
    cursor.insertText(QStringView(shown).sliced(from).toString());
    cursor.endEditBlock();
}

// Each unit of the log takes one position of the view, but CR LF takes one for both, and each
// break the view makes takes one and stands for no unit.
qsizetype BrewConsoleDrawerView::logUnitShownAt(int position) const
{
    auto madeBreak = m_shownBreaks.begin();
    qsizetype unit = 0;
    for (int at = 0; at < position && unit < m_shownLog.size(); ++at) {
        if (madeBreak != m_shownBreaks.end() && *madeBreak == m_shownStart + unit) {
            ++madeBreak;
            continue;
        }
        const bool crLf = m_shownLog[unit] == u'\r' && unit + 1 < m_shownLog.size() && m_shownLog[unit + 1] == u'\n';
        unit += crLf ? 2 : 1;
    }
    return unit;
}

void BrewConsoleDrawerView::scrollToEnd()
{
    QScrollBar* bar = m_log->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void BrewConsoleDrawerView::copyLog()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_viewModel.state().brewConsoleLog);
    m_viewModel.showToast(m_viewModel.t(u"Console log copied."_s, u"Konsol çıktısı kopyalandı."_s), false);
}
