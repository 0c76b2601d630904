/*
 * Composes one feedback note (a kind, contact fields, a title, details and optional screenshots),
 * sends it and then shows the receipt in place of the form. Every edit writes straight into
 * m_state, and render() is the one place that brings the widgets back in line with that state,
 * emitting stateChanged at the end. Screenshot intake runs on the sheet's single-thread m_intake
 * pool; uploads run on a process-wide pool, so they outlive any one sheet. Both kinds of result
 * come back through deliverToGuiThread, which posts to qApp only while the application object
 * lives, and a QPointer drops any result whose sheet is already gone. The constructor registers
 * the end-of-application watch before any worker can start.
 */
#include "kit/ui/feedback/TruneFeedbackSheet.h"

#include "kit/foundation/TruneAppIdentity.h"
#include "kit/localization/TruneText.h"
#include "kit/ui/TruneBrandMark.h"
#include "kit/ui/TruneButtonText.h"
#include "kit/ui/TruneCheckableAccessible.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassCard.h"
#include "kit/ui/TruneGlassInputField.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneGroundBackground.h"
#include "kit/ui/TruneLanguageLayout.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSpinner.h"
#include "kit/ui/TruneSymbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Size handed to truneFont for the smallest texts: the screenshot hint, the version footer and
// each tile's byte count.
constexpr qreal caption2Px = 10;
// Fixed width of every screenshot tile; the strip lays them out side by side with no scroll bars.
constexpr int tileWidth = 124;

// Demi-bold caption in the secondary text colour, placed above each field and above the kind grid.
QLabel* fieldLabel(const QString& text)
{
    return truneSheetLabel(
        text, truneFont(TruneTextStyle::caption, QFont::DemiBold), TruneGlassTokens::textSecondary());
}

// A field under its label.
QWidget* labelledField(const QString& label, QWidget* field)
{
    // The column has no margins of its own, so the field lines up with the card's other content;
    // there are 4 px between the label and the field.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(fieldLabel(label));
    layout->addWidget(field);
    return column;
}

// A line edit in the glass input style; the object name is how the field can be found by name
// within the widget tree.
QLineEdit* textField(const QString& placeholder, const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    truneGlassInputField(*field, 6, 8, 5);
    return field;
}

// Icon-only tool button. Having no text, it uses the name as both its tooltip and its accessible
// name, and the style sheet removes the frame and background that auto-raise would otherwise draw
// on hover.
QToolButton* symbolButton(const QString& symbol, int px, const QColor& color, const QString& name)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(TruneSymbols::icon(symbol, color));
    button->setIconSize(QSize(px, px));
    button->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Secondary action button in the caption font with a leading symbol; the object name identifies it
// in the widget tree.
TruneGlassButton* glassButton(const QString& text, const QString& symbol, const QString& objectName)
{
    auto* button = new TruneGlassButton(text, false);
    button->setObjectName(objectName);
    button->setSymbol(symbol);
    button->setFont(truneFont(TruneTextStyle::caption));
    return button;
}

// A chip that selects one kind of feedback: its symbol and title on a rounded surface, brighter
// and outlined in the accent colour while selected.
class KindChip final : public QAbstractButton {
public:
    // With Qt::TabFocus the chip takes focus only from the keyboard, so clicking a chip leaves
    // focus where it was. The Expanding horizontal policy lets the two chips of a grid row share
    // the row's width.
    KindChip(TruneFeedbackKind kind, TruneLanguage language, QColor accent)
        : m_kind(kind)
        , m_accent(std::move(accent))
    {
        // "Feature & Improvement" would otherwise claim Alt+Space.
        setText(truneButtonText(titleOf(kind, language)));
        truneActOnCheckableByClick(*this, QAccessible::RadioButton);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(truneFont(TruneTextStyle::caption, QFont::Medium));
    }

    // Measured in the bold font, so the chip asks for the same width whether or not it is
    // selected. The 20 is the 10 px inset on each side used in paintEvent, and the 8 is the gap
    // after the symbol. For example, a title 100 px wide gives 20 + 13 + 8 + 100 = 141 px; the
    // height is 16 (8 px above and below) plus the taller of the symbol and the font height.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(boldFont());
        return {20 + symbolPx + 8 + metrics.horizontalAdvance(shownText()), 16 + std::max(symbolPx, metrics.height())};
    }
    // The minimum leaves room only for the insets and the symbol, so a narrow grid can squeeze the
    // chip; paintEvent then elides the title.
    QSize minimumSizeHint() const override { return {20 + symbolPx, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        // Insetting by half a pixel puts the 1 px outline on pixel centres, so it draws crisp. The
        // fill and outline use the same 10 px radius path.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(TruneGlassShapes::roundedRect(frame, 10),
            selected ? TruneGlassTokens::surface3() : TruneGlassTokens::surface1());
        painter.setPen(QPen(selected ? truneWithOpacity(m_accent, 0.85) : TruneGlassTokens::borderSubtle(), 1));
        painter.drawPath(TruneGlassShapes::roundedRect(frame, 10));
        if (TruneGlassShapes::showsFocusRing(*this))
            TruneGlassShapes::paintFocusRing(painter, QRectF(rect()), 10, truneWithOpacity(m_accent, 0.9));

        // In right-to-left layouts the symbol moves to the right edge and the text area gives up
        // its right side instead of its left, with the text aligned right.
        const bool leftToRight = layoutDirection() == Qt::LeftToRight;
        const QRectF inner = QRectF(rect()).adjusted(10, 8, -10, -8);
        const qreal symbolLeft = leftToRight ? inner.left() : inner.right() - symbolPx;
        TruneSymbols::paint(painter, QRectF(symbolLeft, inner.center().y() - symbolPx / 2.0, symbolPx, symbolPx),
            symbolOf(m_kind), selected ? m_accent : TruneGlassTokens::textSecondary());
        const QRectF textRect
            = leftToRight ? inner.adjusted(symbolPx + 8, 0, 0, 0) : inner.adjusted(0, 0, -symbolPx - 8, 0);
        painter.setFont(selected ? boldFont() : font());
        painter.setPen(Qt::white);
        // The title is cut with an ellipsis to the text area's width, so a squeezed chip never
        // draws over its own edge.
        const QString shown = painter.fontMetrics().elidedText(shownText(), Qt::ElideRight, int(textRect.width()));
        painter.drawText(textRect, Qt::AlignVCenter | (leftToRight ? Qt::AlignLeft : Qt::AlignRight), shown);
    }

private:
    static constexpr int symbolPx = 13;

    static QString titleOf(TruneFeedbackKind kind, TruneLanguage language) { return title(kind, language); }
    static QString symbolOf(TruneFeedbackKind kind) { return symbolName(kind); }
    QFont boldFont() const { return truneFont(TruneTextStyle::caption, QFont::DemiBold); }
    // The stored text is the form returned by truneButtonText; measuring and drawing both use
    // truneShownButtonText of it, so the width from sizeHint matches what is painted.
    QString shownText() const { return truneShownButtonText(text()); }

    TruneFeedbackKind m_kind;
    QColor m_accent;
};

// The filled button of a main action in the accent colour; it can show a small spinner before its
// text while its action runs.
class ProminentButton final : public QAbstractButton {
public:
    // The visible text is a child label and not the button's own painting. The button text and
    // accessible name are still set so that QAbstractButton and assistive tools report the same
    // words. The spinner stays hidden until setLabel marks the button busy.
    ProminentButton(const QString& text, QColor accent)
        : m_accent(std::move(accent))
        , m_spinner(new TruneSpinner(TruneSpinnerSize::small))
        , m_label(truneSheetLabel(text, truneFont(TruneTextStyle::callout, QFont::DemiBold), Qt::white))
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 7, 14, 7);
        layout->setSpacing(6);
        QPalette spinnerColour = m_spinner->palette();
        spinnerColour.setColor(QPalette::WindowText, Qt::white);
        m_spinner->setPalette(spinnerColour);
        m_spinner->hide();
        // Children of a button draw in its button-text colour unless told otherwise.
        m_spinner->setForegroundRole(QPalette::WindowText);
        m_label->setForegroundRole(QPalette::WindowText);
        layout->addWidget(m_spinner);
        layout->addWidget(m_label);
        setText(text);
        setAccessibleName(text);
    }

    // Called by render on every pass. While busy, the spinner shows and the button is disabled, so
    // a second click cannot start another send; truneSetTextIfChanged avoids relayout when the
    // words are the same.
    void setLabel(const QString& text, bool busy)
    {
        setText(text);
        setAccessibleName(text);
        truneSetTextIfChanged(*m_label, text);
        m_spinner->setVisible(busy);
        setEnabled(!busy);
    }
    QString shownText() const { return m_label->text(); }
    bool isSpinning() const { return !m_spinner->isHidden(); }

    // The child layout sets the size: its 14/7 margins around the spinner and label, with 6 px
    // between them.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled button keeps its accent hue at 55% alpha; a pressed one is drawn with
        // QColor::darker(115), that is at about 1/1.15 of its brightness.
        QColor fill = m_accent;
        if (!isEnabled())
            fill.setAlphaF(0.55);
        else if (isDown())
            fill = fill.darker(115);
        painter.fillPath(TruneGlassShapes::roundedRect(QRectF(rect()), 7), fill);
        if (TruneGlassShapes::showsFocusRing(*this))
            TruneGlassShapes::paintFocusRing(painter, QRectF(rect()), 7, Qt::white);
    }

private:
    QColor m_accent;
    TruneSpinner* m_spinner;
    QLabel* m_label;
};

// The details editor: as tall as its minimum unless the sheet gives it more.
class DetailsEditor final : public QPlainTextEdit {
public:
    // Height the details editor asks for; it is also its minimum.
    static constexpr int minimumEditorHeight = 105;

    DetailsEditor()
    {
        setMinimumHeight(minimumEditorHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Pinning the hint to the minimum makes the layout ask for only 105 px; the Preferred vertical
    // policy still lets it grow when the sheet has height to spare.
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), minimumEditorHeight}; }
};

// A thumbnail filling its frame, clipped to a rounded rectangle.
class ThumbnailView final : public QWidget {
public:
    explicit ThumbnailView(QImage image)
        : m_image(std::move(image))
    {
        // Every thumbnail takes the fixed intake thumbnail size, so all tiles in the strip are the
        // same height.
        setFixedSize(TruneFeedbackScreenshotIntake::thumbnailSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Clipping to an 8 px rounded path rounds the image's corners; the image is drawn across
        // the whole widget rectangle.
        painter.setClipPath(TruneGlassShapes::roundedRect(QRectF(rect()), 8));
        painter.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};

// Uploads outlive the sheets that started them; their results go back to the GUI thread only while
// the application object exists.
QThreadPool& uploadPool()
{
    // A function-local static, made on first use and shared by all sheets. No sheet waits on it
    // when it is destroyed; waitForUploads is the only wait for it.
    static QThreadPool pool;
    return pool;
}

QString tooManyScreenshotsText()
{
    // The error text for the screenshot limit, with the service's maximum count put into the
    // message.
    return TruneFeedbackError::tooManyScreenshots(TruneFeedbackService::maxScreenshots).errorDescription();
}

QString screenshotTooLargeText()
{
    // Bytes are turned into whole mebibytes by integer division before they go into the message; a
    // limit of 10,485,760 bytes reads as 10, and any remainder is dropped.
    return TruneFeedbackError::screenshotTooLarge(TruneFeedbackService::maxScreenshotBytes / (1024 * 1024))
        .errorDescription();
}

// Guards applicationGone. Holding it across both the check and the post means the post routine
// cannot set the flag between them.
QMutex deliveryMutex;
bool applicationGone = false;

// Called on the GUI thread before any worker can deliver.
void watchForTheApplicationsEnd()
{
    // The static's initialiser runs once per process, however many sheets are built, so the post
    // routine is registered only once; Qt runs post routines while the application object is being
    // destroyed.
    static const bool watching = [] {
        qAddPostRoutine([] {
            const QMutexLocker lock(&deliveryMutex);
            applicationGone = true;
        });
        return true;
    }();
    Q_UNUSED(watching);
}

// The functor is posted to qApp with a queued connection, so it runs on the GUI thread's event
// loop. Once the application has gone, the delivery is dropped without being run.
void deliverToGuiThread(std::function<void()> delivery)
{
    const QMutexLocker lock(&deliveryMutex);
    if (!applicationGone)
        QMetaObject::invokeMethod(qApp, std::move(delivery), Qt::QueuedConnection);
}

} // namespace

// What one intake run yields. It is built on the intake thread and then carried by value inside
// the functor posted back to the GUI thread.
struct TruneFeedbackSheet::Intake {
    struct Item {
        // The screenshot is set only for an accepted item, and the thumbnail is null for any other
        // outcome.
        TruneFeedbackScreenshotIntake::FileIntake::Outcome outcome = {};
        std::optional<TruneFeedbackScreenshot> screenshot = {};
        QImage thumbnail = {};
    };
    bool fromClipboard = false;
    std::vector<Item> items = {}; // for the clipboard: one, or none when it held no image
    // for the clipboard without an item: an image was there but too large to decode
    bool clipboardImageTooLarge = false;
    bool moreFilesUnread = false; // files past the free places were not read
};

// watchForTheApplicationsEnd must run here, on the GUI thread and before any worker exists. The
// intake pool gets a single thread, so intakes finish and are applied in the order they were
// started. The closing render() brings the widgets in line with the default state; for example, it
// hides the error line, the hint and the receipt card.
TruneFeedbackSheet::TruneFeedbackSheet(TruneFeedbackSheetOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    watchForTheApplicationsEnd();
    m_intake.setMaxThreadCount(1);
    m_intake.setObjectName(u"TruneFeedbackSheetIntake"_s);
    setObjectName(u"feedbackSheet"_s);
    setMinimumSize(560, 540);
    setWindowTitle(text(u"Send Feedback"_s, u"Geri Bildirim Gönder"_s));
    truneLocaleEnvironment(*this, m_options.language);
    truneContentLayoutDirection(*this, m_options.language);

    auto* column = new QWidget;
    column->setObjectName(u"feedbackColumn"_s);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(20, 20, 20, 20);
    columnLayout->setSpacing(16);
    columnLayout->addWidget(headerRow());
    m_form = composerForm();
    columnLayout->addWidget(m_form);
    columnLayout->addWidget(receiptCard());
    columnLayout->addStretch(1);

    auto* ground = new TruneGroundBackground(m_options.palette);
    ground->setObjectName(u"feedbackGround"_s);
    truneInstallScrollingPage(this, column, u"feedbackScroll"_s, ground);

    render();
}

// Blocks until any running intake finishes; its posted result then finds the QPointer null and is
// dropped. Uploads are not waited for here.
TruneFeedbackSheet::~TruneFeedbackSheet()
{
    m_intake.waitForDone();
}

void TruneFeedbackSheet::keyPressEvent(QKeyEvent* event)
{
    // The fields leave Escape to the sheet; without a close action it goes on to the host.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_options.onClose) {
        event->accept();
        m_options.onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString TruneFeedbackSheet::text(const QString& en, const QString& tr) const
{
    return truneText(en, tr, m_options.language);
}

// Must run on the GUI thread. When the pool is done, each result is still only a posted event on
// qApp; sending posted events and processing events makes applyIntake run before this returns.
void TruneFeedbackSheet::waitForIntake()
{
    m_intake.waitForDone();
    QCoreApplication::sendPostedEvents(qApp);
    QCoreApplication::processEvents();
}

// Blocks until every upload from every sheet has finished, not just this sheet's.
void TruneFeedbackSheet::waitForUploads()
{
    uploadPool().waitForDone();
}

QWidget* TruneFeedbackSheet::headerRow()
{
    auto* row = new QWidget;
    row->setObjectName(u"feedbackHeader"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // An app name the catalog cannot resolve falls back to the current app's brand style.
    const std::optional<TruneAppIdentity> identity = TruneAppIdentityCatalog::resolve(m_options.appName);
    auto* mark = new TruneBrandMark(
        28, identity ? TruneBrandMarkStyle::app(*identity) : TruneBrandMarkStyle::currentApp(), *m_options.bundle);
    mark->setObjectName(u"feedbackBrandMark"_s);
    layout->addWidget(mark, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* title = truneSheetLabel(text(u"We continuously improve our programs by listening to you"_s,
                                        u"Sizi dinleyerek programlarımızı sürekli geliştiriyoruz"_s),
        truneFont(16, QFont::Bold), Qt::white, u"feedbackTitle"_s);
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel* subtitle = truneSheetLabel(
        text(u"Spotted a bug in "_s + m_options.appName
                + u", have a feature wish, or a new app idea? Share your email and an optional screenshot."_s,
            m_options.appName
                + u" içinde bir hata mı gördünüz, özellik öneriniz ya da yeni bir program fikriniz mi var? E-postanız "
                  u"ve ekran görüntüsüyle bize yazın."_s),
        truneFont(TruneTextStyle::caption), TruneGlassTokens::textSecondary(), u"feedbackSubtitle"_s);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    // The close button appears only when a close action is given; without one the host decides how
    // the sheet goes away.
    if (m_options.onClose) {
        QToolButton* close
            = symbolButton(u"xmark.circle.fill"_s, 18, TruneGlassTokens::textSecondary(), text(u"Close"_s, u"Kapat"_s));
        close->setObjectName(u"feedbackClose"_s);
        connect(close, &QToolButton::clicked, this, [this] { m_options.onClose(); });
        layout->addWidget(close, 0, Qt::AlignTop);
    }
    return row;
}

// The form is one widget, so render can hide all of it at once while a receipt is shown.
QWidget* TruneFeedbackSheet::composerForm()
{
    auto* form = new QWidget;
    form->setObjectName(u"feedbackForm"_s);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(kindCard());
    layout->addWidget(fieldsCard());
    layout->addWidget(screenshotCard());
    layout->addWidget(errorLine());
    layout->addWidget(actionRow());
    return form;
}

// Chips fill a two-column grid in the order allCases yields: row index / 2, column index % 2, so
// the fifth kind (index 4) goes to row 2, column 0. A click only records the kind; renderKinds
// then sets the checked state of every chip.
QWidget* TruneFeedbackSheet::kindCard()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(fieldLabel(text(u"What is this about?"_s, u"Konu türü"_s)));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QColor accent = accentColor(m_options.palette);
    int index = 0;
    for (const TruneFeedbackKind kind : allCases<TruneFeedbackKind>()) {
        auto* chip = new KindChip(kind, m_options.language, accent);
        chip->setObjectName(u"kindChip-"_s + rawValue(kind));
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { selectKind(kind); });
        grid->addWidget(chip, index / 2, index % 2);
        m_kindChips[kind] = chip;
        ++index;
    }
    layout->addLayout(grid);

    auto* card = new TruneGlassCard(14, 14);
    card->setObjectName(u"kindCard"_s);
    card->setContent(content);
    return card;
}

// textEdited fires only on user edits and not on setText, so render writing the subject back does
// not feed into the state again. The details editor uses textChanged, which does fire on
// setPlainText; render calls that only when the text differs, and the handler then stores the same
// value.
QWidget* TruneFeedbackSheet::fieldsCard()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_emailField = textField(text(u"you@example.com"_s, u"ornek@eposta.com"_s), u"emailField"_s);
    m_nameField = textField(text(u"Optional"_s, u"Opsiyonel"_s), u"nameField"_s);
    m_subjectField
        = textField(text(u"Summarize in one line…"_s, u"Konuyu tek cümlede özetleyin…"_s), u"subjectField"_s);
    connect(m_emailField, &QLineEdit::textEdited, this, [this](const QString& value) { m_state.email = value; });
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString& value) { m_state.senderName = value; });
    connect(m_subjectField, &QLineEdit::textEdited, this, [this](const QString& value) { m_state.subject = value; });

    auto* contact = new QHBoxLayout;
    contact->setSpacing(10);
    contact->addWidget(labelledField(text(u"Your Email *"_s, u"E-posta Adresiniz *"_s), m_emailField), 1);
    contact->addWidget(labelledField(text(u"Name (optional)"_s, u"Adınız (opsiyonel)"_s), m_nameField), 1);
    layout->addLayout(contact);
    layout->addWidget(labelledField(text(u"Short Title *"_s, u"Kısa Başlık *"_s), m_subjectField));

    m_messageField = new DetailsEditor;
    m_messageField->setObjectName(u"messageField"_s);
    m_messageField->setFont(truneFont(13));
    // With tabChangesFocus, Tab moves to the next control instead of typing a tab into the
    // details.
    m_messageField->setTabChangesFocus(true);
    m_messageField->setStyleSheet(
        u"QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 8px; "
        u"padding: 6px; color: %3; }"_s.arg(truneCssColor(TruneGlassTokens::surface1()),
            truneCssColor(TruneGlassTokens::borderSubtle()), truneCssColor(TruneGlassTokens::textPrimary())));
    connect(m_messageField, &QPlainTextEdit::textChanged, this,
        [this] { m_state.message = m_messageField->toPlainText(); });
    layout->addWidget(labelledField(text(u"Details *"_s, u"Detaylar / Fikriniz *"_s), m_messageField));

    auto* card = new TruneGlassCard(14, 14);
    card->setObjectName(u"fieldsCard"_s);
    card->setContent(content);
    return card;
}

// Tiles sit in a strip inside a scroll area with both bars off. The area stays hidden until there
// is a screenshot, and renderScreenshots sets its height.
QWidget* TruneFeedbackSheet::screenshotCard()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(truneSymbolLabel(u"photo.on.rectangle.angled"_s,
        text(u"Screenshots (optional, up to 5)"_s, u"Ekran Görüntüleri (opsiyonel, en fazla 5)"_s),
        truneFont(TruneTextStyle::caption, QFont::DemiBold), Qt::white, u"screenshotsTitle"_s));
    buttons->addStretch(1);
    TruneGlassButton* paste
        = glassButton(text(u"Paste Clipboard"_s, u"Panodan Yapıştır"_s), u"doc.on.clipboard"_s, u"pasteScreenshot"_s);
    connect(paste, &QAbstractButton::clicked, this, &TruneFeedbackSheet::pasteFromClipboard);
    buttons->addWidget(paste);
    TruneGlassButton* pick
        = glassButton(text(u"Choose Image…"_s, u"Görsel Seç…"_s), u"plus.circle"_s, u"pickScreenshots"_s);
    connect(pick, &QAbstractButton::clicked, this, &TruneFeedbackSheet::pickScreenshotsFromDisk);
    buttons->addWidget(pick);
    layout->addLayout(buttons);

    m_hintLabel = truneSheetLabel({}, truneFont(caption2Px), TruneGlassTokens::textSecondary(), u"screenshotHint"_s);
    m_hintLabel->setWordWrap(true);
    layout->addWidget(m_hintLabel);

    m_strip = new QWidget;
    m_strip->setObjectName(u"screenshotStrip"_s);
    m_strip->setAutoFillBackground(false);
    m_tiles = new QHBoxLayout(m_strip);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(10);
    // This stretch must remain the layout's last item: it keeps the tiles at the leading edge, and
    // renderScreenshots removes everything in front of it.
    m_tiles->addStretch(1);
    auto* scroll = new QScrollArea;
    m_stripScroll = scroll;
    scroll->setObjectName(u"screenshotScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // the tiles are the Tab stops
    // A resizable widget lets the strip take the scroll area's full width, so the trailing stretch
    // can work.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(m_strip);
    m_strip->setAutoFillBackground(false);
    scroll->hide();
    layout->addWidget(scroll);

    auto* card = new TruneGlassCard(14, 14);
    card->setObjectName(u"screenshotCard"_s);
    card->setContent(content);
    return card;
}

QWidget* TruneFeedbackSheet::errorLine()
{
    // The panel is tinted with the danger colour at 22% opacity; render shows it only while there
    // is an error message.
    m_errorLine = new TruneRoundedPanel(10, truneWithOpacity(TruneGlassTokens::danger(), 0.22));
    m_errorLine->setObjectName(u"errorLine"_s);
    auto* layout = new QHBoxLayout(m_errorLine);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    const QFont font = truneFont(TruneTextStyle::caption);
    // The warning icon is as tall as the caption font's ascent, so it lines up with the first line
    // of the error text.
    layout->addWidget(
        truneSymbolIcon(u"exclamationmark.triangle.fill"_s, QFontMetrics(font).ascent(), TruneGlassTokens::warning()));
    m_errorLabel = truneSheetLabel({}, font, Qt::white, u"errorText"_s);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel, 1);
    return m_errorLine;
}

QWidget* TruneFeedbackSheet::actionRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    TruneGlassButton* browser
        = glassButton(text(u"Open in Browser"_s, u"Tarayıcıda Aç"_s), u"safari"_s, u"openInBrowser"_s);
    connect(browser, &QAbstractButton::clicked, this, &TruneFeedbackSheet::openInBrowser);
    layout->addWidget(browser);
    layout->addStretch(1);
    // Footer between the actions: the app name and its short version in small muted monospace
    // type.
    layout->addWidget(truneSheetLabel(m_options.appName + u" v"_s + m_options.version.shortVersion,
        truneFont(caption2Px, QFont::Normal, TruneFontDesign::monospaced), TruneGlassTokens::textMuted(),
        u"feedbackFooter"_s));
    // The send button is kept as m_sendButton; render casts it back to ProminentButton, which
    // holds only because it is created here as one.
    auto* send
        = new ProminentButton(text(u"Send Feedback"_s, u"Geri Bildirimi Gönder"_s), accentColor(m_options.palette));
    send->setObjectName(u"sendFeedback"_s);
    connect(send, &QAbstractButton::clicked, this, &TruneFeedbackSheet::submitFeedback);
    m_sendButton = send;
    layout->addWidget(send);
    return row;
}

// Built once and filled in by renderReceipt. The reference can be selected with the mouse so it
// can be copied, and Done appears only when there is a close action.
QWidget* TruneFeedbackSheet::receiptCard()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* thanks = new QHBoxLayout;
    thanks->setSpacing(8);
    thanks->addWidget(truneSymbolIcon(u"checkmark.seal.fill"_s, 22, TruneGlassTokens::success()));
    thanks->addWidget(truneSheetLabel(text(u"Thank you for sharing!"_s, u"Zaman ayırıp yazdığınız için teşekkürler!"_s),
                          truneFont(TruneTextStyle::headline), Qt::white, u"receiptTitle"_s),
        1);
    layout->addLayout(thanks);

    m_receiptMessage = truneSheetLabel(
        {}, truneFont(TruneTextStyle::callout), TruneGlassTokens::textSecondary(), u"receiptMessage"_s);
    m_receiptMessage->setWordWrap(true);
    layout->addWidget(m_receiptMessage);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(10);
    auto* badge = new TruneRoundedPanel(8, TruneGlassTokens::surface2());
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(10, 5, 10, 5);
    m_referenceLabel
        = truneSheetLabel({}, truneFont(TruneTextStyle::caption, QFont::Bold), Qt::white, u"receiptReference"_s);
    // Right after creation, the caption font is replaced by a 10-point bold monospaced one, so the
    // reference code's characters line up.
    m_referenceLabel->setFont(truneFont(10, QFont::Bold, TruneFontDesign::monospaced));
    m_referenceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    badgeLayout->addWidget(m_referenceLabel);
    badges->addWidget(badge);
    m_attachmentsLabel = truneSheetLabel(
        {}, truneFont(TruneTextStyle::caption), TruneGlassTokens::textSecondary(), u"receiptAttachments"_s);
    badges->addWidget(m_attachmentsLabel);
    badges->addStretch(1);
    layout->addLayout(badges);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 0, 0);
    TruneGlassButton* another
        = glassButton(text(u"Send Another Note"_s, u"Yeni Bildirim Gönder"_s), QString(), u"sendAnotherNote"_s);
    connect(another, &QAbstractButton::clicked, this, &TruneFeedbackSheet::sendAnotherNote);
    actions->addWidget(another);
    actions->addStretch(1);
    if (m_options.onClose) {
        auto* done = new ProminentButton(text(u"Done"_s, u"Tamam"_s), accentColor(m_options.palette));
        done->setObjectName(u"receiptDone"_s);
        connect(done, &QAbstractButton::clicked, this, [this] { m_options.onClose(); });
        actions->addWidget(done);
    }
    layout->addLayout(actions);

    m_receiptCard = new TruneGlassCard(20, 14);
    m_receiptCard->setObjectName(u"receiptCard"_s);
    m_receiptCard->setContent(content);
    return m_receiptCard;
}

// Records the kind and re-renders, which moves the check to the chip of this kind.
void TruneFeedbackSheet::selectKind(TruneFeedbackKind kind)
{
    m_state.kind = kind;
    render();
}

// The isSubmitting flag makes repeat calls do nothing until finishSubmission clears it; the first
// render here also disables the button and shows the spinner.
void TruneFeedbackSheet::submitFeedback()
{
    if (m_state.isSubmitting)
        return;
    m_state.errorMessage.reset();
    m_state.isSubmitting = true;
    render();
    // A snapshot: edits made while the upload runs do not reach it.
    TruneFeedbackSubmission submission{.target = {.appName = m_options.appName,
                                           .version = m_options.version,
                                           .kind = m_state.kind,
                                           .language = m_options.language,
                                           .baseURL = m_options.baseURL},
        .email = m_state.email,
        .senderName = m_state.senderName,
        .subject = m_state.subject,
        .message = m_state.message,
        .screenshots = m_state.screenshots};
    // The worker runs the service's submit and posts the result back. If the sheet is destroyed
    // meanwhile, the QPointer is null and the result is dropped; the upload itself still runs to
    // the end.
    uploadPool().start([submission = std::move(submission), sheet = QPointer<TruneFeedbackSheet>(this)] {
        auto result = TruneFeedbackService::submit(submission);
        deliverToGuiThread([sheet, result = std::move(result)] {
            if (sheet)
                sheet->finishSubmission(result);
        });
    });
}

// A success stores the receipt, which makes render swap the form for the receipt card. A failure
// stores the error's description and keeps all the fields, so the same note can be sent again.
void TruneFeedbackSheet::finishSubmission(const std::expected<TruneFeedbackReceipt, TruneFeedbackError>& result)
{
    m_state.isSubmitting = false;
    if (result)
        m_state.receipt = *result;
    else
        m_state.errorMessage = result.error().errorDescription();
    render();
}

// Email, name and kind stay for the next note; the rest is cleared. render then empties the
// subject and details widgets because they now differ from the state, and it rebuilds an empty
// screenshot strip.
void TruneFeedbackSheet::sendAnotherNote()
{
    m_state.receipt.reset();
    m_state.subject.clear();
    m_state.message.clear();
    m_state.screenshots.clear();
    m_state.errorMessage.reset();
    m_thumbnails.clear();
    render();
}

// Fire and forget on Qt's global pool: the target is copied into the task, and nothing comes back
// to the sheet.
void TruneFeedbackSheet::openInBrowser()
{
    // Resolving the address reads the user defaults, and the browser starts as a process.
    QThreadPool::globalInstance()->start(
        [target = TruneFeedbackTarget{.appName = m_options.appName,
             .version = m_options.version,
             .kind = m_state.kind,
             .language = m_options.language,
             .baseURL = m_options.baseURL}] { TruneFeedbackService::openInBrowser(target); });
}

// A full set of screenshots is refused before the clipboard is read. The clipboard is read here on
// the GUI thread, the only thread where QClipboard may be used; decoding and thumbnailing happen
// on the intake thread, for the device pixel ratio captured now.
void TruneFeedbackSheet::pasteFromClipboard()
{
    m_state.errorMessage.reset();
    if (std::ssize(m_state.screenshots) >= TruneFeedbackService::maxScreenshots) {
        m_state.errorMessage = tooManyScreenshotsText();
        render();
        return;
    }
    render();
    const TruneClipboardImage clipboard
        = TruneFeedbackScreenshotIntake::takeClipboardImage(QGuiApplication::clipboard()->mimeData());
    const qreal ratio = devicePixelRatioF();
    runIntake([clipboard, ratio] {
        Intake intake{.fromClipboard = true};
        auto screenshot
            = TruneFeedbackScreenshotIntake::screenshotFromClipboard(clipboard, QDateTime::currentDateTimeUtc());
        if (screenshot) {
            QImage thumbnail = TruneFeedbackScreenshotIntake::thumbnail(
                screenshot->data, TruneFeedbackScreenshotIntake::thumbnailSize, ratio);
            intake.items.push_back({TruneFeedbackScreenshotIntake::FileIntake::Outcome::accepted,
                std::move(*screenshot), std::move(thumbnail)});
        } else {
            // Only a refusal for too many pixels sets this flag. Any other refusal leaves the
            // items empty with the flag false, which applyIntake reports as no image on the
            // clipboard.
            intake.clipboardImageTooLarge
                = screenshot.error() == TruneFeedbackScreenshotIntake::ImageRefusal::tooManyPixels;
        }
        return intake;
    });
}

// An empty path list, as when the file chooser is cancelled, changes nothing beyond the cleared
// error.
void TruneFeedbackSheet::pickScreenshotsFromDisk()
{
    m_state.errorMessage.reset();
    render();
    const QStringList paths = m_options.chooseFiles(this, m_options.language);
    if (paths.isEmpty())
        return;
    // Free places are counted when the files are chosen, clamped at zero. With a limit of 5 and 3
    // screenshots held, 2 are free: files are read until two have been accepted, and any path
    // after that sets moreFilesUnread without being read. Rejected files do not use up a place.
    const qsizetype freePlaces
        = std::max<qsizetype>(0, TruneFeedbackService::maxScreenshots - std::ssize(m_state.screenshots));
    const qreal ratio = devicePixelRatioF();
    runIntake([paths, freePlaces, ratio] {
        using Outcome = TruneFeedbackScreenshotIntake::FileIntake::Outcome;
        Intake intake;
        qsizetype accepted = 0;
        for (const QString& path : paths) {
            if (accepted == freePlaces) {
                intake.moreFilesUnread = true;
                break;
            }
            TruneFeedbackScreenshotIntake::FileIntake file = TruneFeedbackScreenshotIntake::readScreenshotFile(path);
            QImage thumbnail;
            if (file.outcome == Outcome::accepted) {
                ++accepted;
                thumbnail = TruneFeedbackScreenshotIntake::thumbnail(
                    file.screenshot->data, TruneFeedbackScreenshotIntake::thumbnailSize, ratio);
            }
            intake.items.push_back({file.outcome, std::move(file.screenshot), std::move(thumbnail)});
        }
        return intake;
    });
}

// work() runs on the intake thread while the delivery's captures are being set up, and its result
// is moved into the posted functor. The sheet's QPointer decides on the GUI thread whether the
// result is applied.
void TruneFeedbackSheet::runIntake(std::function<Intake()> work)
{
    m_intake.start([work = std::move(work), sheet = QPointer<TruneFeedbackSheet>(this)] {
        deliverToGuiThread([sheet, intake = work()] {
            if (sheet)
                sheet->applyIntake(intake);
        });
    });
}

// The order of the cases matters: an oversized clipboard image returns early with its own error,
// and an empty clipboard result returns with a hint instead of an error. The limit is checked
// again for each item because screenshots may have been added since the intake started; two queued
// picks can both count the same free places. A tooLarge item sets the error but the loop goes on,
// and moreFilesUnread replaces any earlier error at the end.
void TruneFeedbackSheet::applyIntake(const Intake& intake)
{
    using Outcome = TruneFeedbackScreenshotIntake::FileIntake::Outcome;
    if (intake.clipboardImageTooLarge) {
        m_state.errorMessage = text(u"The image on the clipboard has more than 64 megapixels, too many to attach."_s,
            u"Panodaki görsel 64 megapikselden büyük; eklenemeyecek kadar büyük."_s);
        render();
        return;
    }
    if (intake.fromClipboard && intake.items.empty()) {
        m_state.statusHint
            = text(u"No image found on the clipboard right now. Take a screenshot first, then click Paste."_s,
                u"Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın."_s);
        render();
        return;
    }
    for (const Intake::Item& item : intake.items) {
        if (std::ssize(m_state.screenshots) >= TruneFeedbackService::maxScreenshots) {
            m_state.errorMessage = tooManyScreenshotsText();
            render();
            return;
        }
        if (item.outcome == Outcome::tooLarge)
            m_state.errorMessage = screenshotTooLargeText();
        if (item.outcome == Outcome::accepted && addScreenshot(*item.screenshot, item.thumbnail)
            && intake.fromClipboard)
            m_state.statusHint = text(u"Screenshot pasted from clipboard."_s, u"Panodaki ekran görüntüsü eklendi."_s);
    }
    if (intake.moreFilesUnread)
        m_state.errorMessage = tooManyScreenshotsText();
    render();
}

// The size is checked again against the service's byte limit before the screenshot is kept; a
// refusal sets the error and returns false, and then no paste hint is shown. The thumbnail is
// stored under the screenshot's id.
bool TruneFeedbackSheet::addScreenshot(const TruneFeedbackScreenshot& screenshot, const QImage& thumbnail)
{
    if (screenshot.data.size() > TruneFeedbackService::maxScreenshotBytes) {
        m_state.errorMessage = screenshotTooLargeText();
        return false;
    }
    m_state.screenshots.push_back(screenshot);
    m_thumbnails.insert(screenshot.id, thumbnail);
    return true;
}

// Removes by id, not by position, so a tile's button stays correct after other tiles are removed.
// An unknown id changes nothing but still re-renders.
void TruneFeedbackSheet::removeScreenshot(const QUuid& id)
{
    std::erase_if(m_state.screenshots, [&](const TruneFeedbackScreenshot& screenshot) { return screenshot.id == id; });
    m_thumbnails.remove(id);
    render();
}

// The one routine that writes widgets from m_state. It is safe to call any number of times: each
// step sets only what differs. Every call ends by emitting stateChanged.
void TruneFeedbackSheet::render()
{
    renderKinds();
    renderScreenshots();
    renderReceipt();
    truneSetTextIfChanged(*m_hintLabel, m_state.statusHint.value_or(QString()));
    m_hintLabel->setVisible(m_state.statusHint.has_value());
    truneSetTextIfChanged(*m_errorLabel, m_state.errorMessage.value_or(QString()));
    m_errorLine->setVisible(m_state.errorMessage.has_value());
    static_cast<ProminentButton*>(m_sendButton)
        ->setLabel(m_state.isSubmitting ? text(u"Sending…"_s, u"Gönderiliyor…"_s)
                                        : text(u"Send Feedback"_s, u"Geri Bildirimi Gönder"_s),
            m_state.isSubmitting);
    // Only "Send Another Note" empties the fields; typing writes the state directly.
    if (m_subjectField->text() != m_state.subject)
        m_subjectField->setText(m_state.subject);
    if (m_messageField->toPlainText() != m_state.message)
        m_messageField->setPlainText(m_state.message);
    m_form->setVisible(!m_state.receipt);
    m_receiptCard->setVisible(m_state.receipt.has_value());
    emit stateChanged();
}

// Only chips whose checked state differs are touched, so the others emit no toggle and need no
// repaint.
void TruneFeedbackSheet::renderKinds()
{
    for (const auto& [kind, chip] : m_kindChips) {
        if (chip->isChecked() != (kind == m_state.kind))
            chip->setChecked(kind == m_state.kind);
    }
}

// The tiles are rebuilt only when the list of shown ids changes; any other render keeps the
// existing tiles and their widgets.
void TruneFeedbackSheet::renderScreenshots()
{
    std::vector<QUuid> ids;
    for (const TruneFeedbackScreenshot& screenshot : m_state.screenshots)
        ids.push_back(screenshot.id);
    if (ids == m_shownTiles)
        return;
    // The trailing stretch stays; the tiles before it are made anew.
    while (m_tiles->count() > 1) {
        QLayoutItem* item = m_tiles->takeAt(0);
        // Deleting the tile also deletes its thumbnail and remove button, which are its children.
        delete item->widget();
        delete item;
    }
    int position = 0;
    for (const TruneFeedbackScreenshot& screenshot : m_state.screenshots) {
        QWidget* tile = screenshotTile(screenshot);
        // Inserting at a running position keeps the screenshots' order and leaves the stretch
        // last.
        m_tiles->insertWidget(position++, tile, 0, Qt::AlignVCenter);
        tile->show();
    }
    m_shownTiles = std::move(ids);
    m_stripScroll->setVisible(!m_state.screenshots.empty());
    // The scroll area's height is fixed to the strip's hint, so the card is exactly one row of
    // tiles tall.
    m_stripScroll->setFixedHeight(m_strip->sizeHint().height());
}

// A screenshot with no stored thumbnail, or a null one, gets a tile without a picture but still
// shows its size and a remove button. The button captures the id, not an index.
QWidget* TruneFeedbackSheet::screenshotTile(const TruneFeedbackScreenshot& screenshot)
{
    auto* tile = new TruneRoundedPanel(10, TruneGlassTokens::surface1());
    tile->setObjectName(u"screenshotTile"_s);
    tile->setFixedWidth(tileWidth);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    const QImage image = m_thumbnails.value(screenshot.id);
    if (!image.isNull()) {
        auto* view = new ThumbnailView(image);
        view->setObjectName(u"screenshotThumbnail"_s);
        layout->addWidget(view);
    }
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(
        truneSheetLabel(screenshot.formattedSize(), truneFont(caption2Px, QFont::Normal, TruneFontDesign::monospaced),
            TruneGlassTokens::textMuted(), u"screenshotSize"_s));
    bottom->addStretch(1);
    const QFont caption = truneFont(TruneTextStyle::caption);
    QToolButton* remove = symbolButton(u"xmark.circle.fill"_s, QFontMetrics(caption).ascent(),
        TruneGlassTokens::danger(), text(u"Remove"_s, u"Kaldır"_s));
    remove->setObjectName(u"removeScreenshot"_s);
    connect(remove, &QToolButton::clicked, this, [this, id = screenshot.id] { removeScreenshot(id); });
    bottom->addWidget(remove);
    layout->addLayout(bottom);
    return tile;
}

void TruneFeedbackSheet::renderReceipt()
{
    // With no receipt there is nothing to fill; render keeps the receipt card hidden in that case.
    if (!m_state.receipt)
        return;
    const TruneFeedbackReceipt& receipt = *m_state.receipt;
    truneSetTextIfChanged(*m_receiptMessage, receipt.message);
    truneSetTextIfChanged(*m_referenceLabel, text(u"Reference"_s, u"Takip Kodu"_s) + u": "_s + receipt.referenceCode);
    truneSetTextIfChanged(*m_attachmentsLabel, u"📷 "_s + QString::number(receipt.attachmentsCount));
    // The attachment count shows only when at least one screenshot went with the note.
    m_attachmentsLabel->setVisible(receipt.attachmentsCount >= 1);
}
