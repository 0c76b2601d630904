#include "kit/ui/TruneElidedLabel.h"

#include "kit/ui/TruneSheetParts.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Outside text on one line: line breaks, tabs and other control characters would break the line
// or, as U+009C, be taken by the eliding for a separator of alternative texts.
QString asOneLine(const QString& text)
{
    QString line = text;
    for (QChar& character : line) {
        const QChar::Category category = character.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            character = u' ';
    }
    return line;
}

// A widget's description falls back to its tooltip, which holds the whole text while it is
// shortened: a screen reader that reads the name, the whole text already, would read it twice.
// The label's description is only what is set as one.
class ElidedLabelAccessible final : public QAccessibleWidget {
public:
    explicit ElidedLabelAccessible(QWidget* label)
        : QAccessibleWidget(label)
    {
    }

    QString text(QAccessible::Text which) const override
    {
        return which == QAccessible::Description ? widget()->accessibleDescription() : QAccessibleWidget::text(which);
    }
};

QAccessibleInterface* elidedLabelAccessible(const QString&, QObject* object)
{
    auto* label = qobject_cast<TruneElidedLabel*>(object);
    return label ? new ElidedLabelAccessible(label) : nullptr;
}

} // namespace

TruneElidedLabel::TruneElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_oneLine(asOneLine(text))
    , m_mode(mode)
{
    static const bool readOnce = [] {
        QAccessible::installFactory(elidedLabelAccessible);
        return true;
    }();
    Q_UNUSED(readOnce);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
    refit();
}

void TruneElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_oneLine = asOneLine(text);
    forgetMeasures();
    setAccessibleName(text);
    updateGeometry();
    refit();
}

void TruneElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    forgetMeasures();
    refit();
}

void TruneElidedLabel::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

QString TruneElidedLabel::displayedText() const
{
    return elidedTo(contentsRect().width());
}

bool TruneElidedLabel::isElided() const
{
    return displayedText() != m_oneLine;
}

QSize TruneElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {textWidth() + margins.left() + margins.right(), metrics.height() + margins.top() + margins.bottom()};
}

QSize TruneElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const int ellipsis = m_oneLine.isEmpty() ? 0 : metrics.horizontalAdvance(u"…"_s);
    return {ellipsis + margins.left() + margins.right(), metrics.height() + margins.top() + margins.bottom()};
}

void TruneElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
        static_cast<int>(QStyle::visualAlignment(layoutDirection(), m_alignment)), palette(), isEnabled(),
        displayedText(), foregroundRole());
}

void TruneElidedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

void TruneElidedLabel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refit();
}

void TruneElidedLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        forgetMeasures();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange) {
        updateGeometry();
        refit();
    }
}

int TruneElidedLabel::textWidth() const
{
    // Rounded up: the eliding compares the text's fractional width with the whole pixels it has.
    if (!m_textWidth)
        m_textWidth = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_oneLine)));
    return *m_textWidth;
}

const QString& TruneElidedLabel::elidedTo(int width) const
{
    if (m_elidedWidth != width) {
        m_elided = QFontMetrics(font()).elidedText(m_oneLine, m_mode, width);
        m_elidedWidth = width;
    }
    return m_elided;
}

void TruneElidedLabel::forgetMeasures()
{
    m_textWidth.reset();
    m_elidedWidth.reset();
}

// The tooltip is for the eye alone (see ElidedLabelAccessible): the accessible name is the whole
// text already, and a description that followed the width would come and go while a layout
// settles.
void TruneElidedLabel::refit()
{
    update();
    if (!isVisible())
        return;
    const QString tip = isElided() ? truneToolTipText(m_text) : QString();
    if (toolTip() != tip)
        setToolTip(tip);
}
