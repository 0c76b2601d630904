/*
 * Builds the small widgets that sheets are made of, and sets texts, tooltips and accessible names
 * only when they change, so an unchanged value is neither laid out nor announced again. Message
 * boxes are widened by a spacer in their grid and marked by an overlay on each push button that
 * repaints with it. The scrolling page stacks a transparent scroll area over an optional ground,
 * both filling the sheet.
 */
#include "kit/ui/TruneSheetParts.h"

#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSymbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextDocument>

namespace {

constexpr qreal dialogButtonRadius = 4;

// Drawn over one dialog button, passing the mouse through. It repaints with the button, so it
// follows the focus and the default as they move from button to button.
class DialogButtonMarks final : public QWidget {
public:
    // As a child of the button it is deleted with it and painted after it, over its face; the
    // event filter keeps it the button's size.
    explicit DialogButtonMarks(QPushButton& button)
        : QWidget(&button)
        , m_button(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(button.rect());
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(m_button.rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF bounds(rect());
        // The focus ring wins over the default frame, so a focused default button shows only the
        // ring.
        if (TruneGlassShapes::showsFocusRing(m_button)) {
            TruneGlassShapes::paintFocusRing(painter, bounds, dialogButtonRadius, TruneGlassTokens::textPrimary());
        } else if (m_button.isDefault()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(TruneGlassTokens::textSecondary(), 1));
            // A pen 1 pixel wide, centred half a pixel in, keeps the frame inside the button.
            painter.drawPath(TruneGlassShapes::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), dialogButtonRadius));
        }
    }

private:
    QPushButton& m_button;
};

} // namespace

QScrollArea* truneInstallScrollingPage(QWidget* sheet, QWidget* column, const QString& scrollName, QWidget* ground)
{
    // Created without a parent; adding it to the sheet's stacked layout reparents it to the sheet.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // It draws no focus ring: the controls in the column are the Tab stops, and the page scrolls
    // to each as it takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);

    auto* stack = new QStackedLayout(sheet);
    // StackAll keeps every widget visible, so the ground shows behind the transparent scroll area.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(scroll);
    if (ground) {
        stack->addWidget(ground);
        // Lowered so the ground paints under the scroll area, which setCurrentWidget raises in
        // this mode.
        ground->lower();
    }
    stack->setCurrentWidget(scroll);
    return scroll;
}

QLabel* truneSheetLabel(const QString& text, const QFont& font, const QColor& color, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // Inside a button a label paints with ButtonText, outside with WindowText: both carry the colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    label->setPalette(palette);
    label->setObjectName(objectName);
    return label;
}

QLabel* truneSymbolIcon(const QString& symbol, int px, const QColor& color)
{
    auto* icon = new QLabel;
    icon->setPixmap(TruneSymbols::pixmap(symbol, px, color, qApp->devicePixelRatio()));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

void truneSetTextIfChanged(QLabel& label, const QString& text)
{
    if (label.text() != text)
        label.setText(text);
}

void truneSetTextIfChanged(QAbstractButton& button, const QString& text)
{
    if (button.text() != text) {
        button.setText(text);
        // The button's size hint depends on its text, and its layout re-reads the hint only after
        // updateGeometry.
        button.updateGeometry();
    }
}

void truneSetTextIfChanged(QLineEdit& field, const QString& text)
{
    if (field.text() != text)
        field.setText(text);
}

QString truneToolTipText(const QString& text)
{
    // Only a text taken for rich text is escaped, since an escaped plain one would show its escapes.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void truneSetToolTip(QWidget& widget, const QString& text)
{
    const QString tip = truneToolTipText(text);
    // The tooltip holds the escaped form, while the description keeps the raw text.
    if (widget.toolTip() != tip)
        widget.setToolTip(tip);
    if (widget.accessibleDescription() != text)
        widget.setAccessibleDescription(text);
}

void truneSetAccessibleName(QWidget& widget, const QString& name)
{
    if (widget.accessibleName() != name)
        widget.setAccessibleName(name);
}

QWidget* truneSymbolLabel(
    const QString& symbol, const QString& text, const QFont& font, const QColor& color, const QString& objectName)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // The symbol is sized to the font's ascent, its height above the baseline.
    layout->addWidget(truneSymbolIcon(symbol, QFontMetrics(font).ascent(), color));
    layout->addWidget(truneSheetLabel(text, font, color, objectName));
    layout->addStretch(1);
    return row;
}

void truneWidenMessageBox(QMessageBox& box, int width)
{
    // A message box lays itself out in a grid; a spacer across its last row sets the least width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The spacer goes in a new row below all the others and spans every column, with a least width
    // of `width` and no height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
        grid->columnCount());
}

void truneMarkMessageBoxButtons(QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons()) {
        // Only push buttons are marked; show is called because a child created after its parent is
        // shown stays hidden.
        if (auto* push = qobject_cast<QPushButton*>(button))
            (new DialogButtonMarks(*push))->show();
    }
}

TruneRoundedPanel::TruneRoundedPanel(qreal radius, QColor fill, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(std::move(fill))
{
}

void TruneRoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // roundedRect fits the radius to half the shorter side, so a large radius gives a capsule.
    painter.fillPath(TruneGlassShapes::roundedRect(QRectF(rect()), m_radius), m_fill);
}
