#pragma once

#include <QString>
#include <QStringView>
#include <QWidget>

#include <deque>

class QPlainTextEdit;
class StudioFields;
class TruneElidedLabel;
class TruneGlassButton;
class TruneSpinner;
class TruneSymbolView;
class UpdateStudioViewModel;

// The live console of Homebrew commands, docked along the bottom of the studio window: a title
// bar with Stop, Copy, Clear and Close over 170 px of the console log, which follows its end.
//
// The text layout of a paragraph costs at least its length, and far more for one long character
// (an endless run of combining marks, a long chain of joined emoji), and the paragraph at the
// end is laid out again each time brew adds to it. So the log view holds the log in paragraphs
// of bounded length: a line longer than shownLineUnits continues in a paragraph of its own
// before the character that would take it over, and a character longer than shownPieceUnits is
// shown in pieces of that many units, each on a line of its own. A paragraph that continues the
// line before it carries continuedLine as its user state.
class BrewConsoleDrawerView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qsizetype shownLineUnits = 512;
    static constexpr qsizetype shownPieceUnits = 32;
    static constexpr int continuedLine = 1;

    explicit BrewConsoleDrawerView(UpdateStudioViewModel& viewModel, QWidget* parent = nullptr);

private:
    QWidget* buildTitleBar();
    QPlainTextEdit* buildLogView();
    void resync(StudioFields fields);
    void showStatus();
    // Puts the log in the view by its changes: what left the log's front leaves the view's, what
    // joined its end is added; the whole text only when the log was replaced.
    void showLog();
    bool followLog(const QString& log, qint64 logStart);
    void showWholeLog(const QString& log, qint64 logStart);
    void removeShownHead(qsizetype units);
    // Adds `text`, the log's units from `offset` on, at the end of the view, breaking overlong
    // lines.
    void appendShown(QStringView text, qint64 offset);
    // The unit of the shown log at the view's text position `position`.
    qsizetype logUnitShownAt(int position) const;
    void scrollToEnd();
    void copyLog();

    UpdateStudioViewModel& m_viewModel;
    QString m_shownLog;
    qint64 m_shownStart = 0;
    // Where the view breaks a line that the log does not, as offsets into all the output the
    // log ever held (the offset of the unit that begins the continuing paragraph), oldest first.
    std::deque<qint64> m_shownBreaks;

    QWidget* m_titleBar = nullptr;
    TruneSpinner* m_spinner = nullptr;
    TruneSymbolView* m_terminalSymbol = nullptr;
    TruneElidedLabel* m_title = nullptr;
    TruneGlassButton* m_stopButton = nullptr;
    TruneGlassButton* m_copyButton = nullptr;
    TruneGlassButton* m_clearButton = nullptr;
    TruneGlassButton* m_closeButton = nullptr;
    QPlainTextEdit* m_log = nullptr;
};
