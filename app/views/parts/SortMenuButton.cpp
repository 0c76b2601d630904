/*
 * A tool button that opens a menu of exclusive, checkable sort entries, painted as a rounded frame
 * with a sort symbol and the current label. setEntries rebuilds the menu's actions only when their
 * count changes, then updates each entry's text and check state in place. Choosing an entry emits
 * entryChosen with its index; the label changes only on a later setEntries call. The Look value
 * supplies the font, paddings, colours and sizes that sizeHint and paintEvent share.
 */
#include "app/views/parts/SortMenuButton.h"

#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneMenuButtonAccessible.h"
#include "kit/ui/TruneSymbols.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kSymbol = u"arrow.up.arrow.down"_s;

} // namespace

SortMenuButton::SortMenuButton(Look look, const QColor& accent, QWidget* parent)
    : QToolButton(parent)
    , m_look(std::move(look))
    , m_accent(accent)
    , m_menu(new QMenu(this))
    , m_group(new QActionGroup(this))
{
    setFont(m_look.font);
    // With InstantPopup, a press opens the menu rather than running a default action.
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    truneOpenMenuOnAccessibleAction(*this);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // In an exclusive group, checking one entry unchecks the others.
    m_group->setExclusive(true);
    // The menu is read by the name of the button that opens it, which says what it orders.
    connect(m_menu, &QMenu::aboutToShow, this,
        [this] { m_menu->setAccessibleName(accessibleName().isEmpty() ? m_label : accessibleName()); });
}

void SortMenuButton::setEntries(const QStringList& titles, int current, const QString& label)
{
    const QList<QAction*> actions = m_menu->actions();
    // Actions are rebuilt only when the count changes; with the same count, the existing actions
    // are reused and only renamed.
    if (actions.size() != titles.size()) {
        for (QAction* action : actions) {
            m_group->removeAction(action);
            delete action;
        }
        for (int index = 0; index < titles.size(); ++index) {
            QAction* action = m_menu->addAction(titles[index]);
            action->setCheckable(true);
            m_group->addAction(action);
            // Each action captures its own index. The index stays correct because any change in
            // count rebuilds every action.
            connect(action, &QAction::triggered, this, [this, index] { emit entryChosen(index); });
        }
    }
    const QList<QAction*> entries = m_menu->actions();
    for (int index = 0; index < titles.size(); ++index) {
        // Texts and check states are set only where they differ.
        if (entries[index]->text() != titles[index])
            entries[index]->setText(titles[index]);
        if (entries[index]->isChecked() != (index == current))
            entries[index]->setChecked(index == current);
    }
    // sizeHint measures m_label, so only a new label needs a new geometry and a repaint.
    if (label != m_label) {
        m_label = label;
        setText(label);
        updateGeometry();
        update();
    }
}

QSize SortMenuButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The width is the padding on both sides, plus the symbol, the gap and the label. The height
    // fits the taller of the symbol and the text.
    const qreal width
        = 2 * m_look.horizontalPadding + m_look.symbolPx + m_look.spacing + metrics.horizontalAdvance(m_label);
    const qreal height = 2 * m_look.verticalPadding + std::max(m_look.symbolPx, metrics.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void SortMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // The frame is inset by half the border width so the centred stroke stays inside the widget.
    // Its radius shrinks by the same amount to follow the curve of the fill.
    const qreal inset = m_look.borderWidth / 2;
    const QRectF frame = bounds.adjusted(inset, inset, -inset, -inset);
    painter.fillPath(TruneGlassShapes::roundedRect(bounds, m_look.cornerRadius), m_look.fill);
    painter.setPen(QPen(m_look.border, m_look.borderWidth));
    painter.drawPath(TruneGlassShapes::roundedRect(frame, m_look.cornerRadius - inset));

    const qreal symbolTop = bounds.center().y() - m_look.symbolPx / 2;
    // The sort symbol sits at the left padding, centred vertically, in the accent colour.
    TruneSymbols::paint(
        painter, QRectF(m_look.horizontalPadding, symbolTop, m_look.symbolPx, m_look.symbolPx), kSymbol, m_accent);
    const qreal textLeft = m_look.horizontalPadding + m_look.symbolPx + m_look.spacing;
    painter.setFont(font());
    painter.setPen(TruneGlassTokens::textPrimary());
    // The label's rectangle ends at the right padding; the text is drawn on one line and centred
    // vertically.
    painter.drawText(QRectF(textLeft, 0, bounds.width() - textLeft - m_look.horizontalPadding, bounds.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_label);
    if (TruneGlassShapes::showsFocusRing(*this))
        TruneGlassShapes::paintFocusRing(painter, bounds, m_look.cornerRadius, TruneGlassTokens::textPrimary());
}
