/*
 * Shows the current language's short code beside a globe glyph, as a tool button that opens a
 * language menu at once. The menu holds a system entry, a separator, then one action per language
 * in sorted order. A choice goes to the shared picker state, which calls back to emit
 * languageSelected. refreshMenu then puts a checkmark on the system entry when the state follows
 * the system, or else on the action whose data matches the current language. Showing the button
 * and opening the menu both resync the state first, so the mark reflects changes made elsewhere.
 */
#include "kit/ui/menus/TruneLanguageMenuButton.h"

#include "kit/localization/TruneText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneLanguagePickerState.h"
#include "kit/ui/TruneMenuButtonAccessible.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSymbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// sizeHint and paintEvent both use these values, so the size the button asks for matches the
// layout it draws.
constexpr qreal horizontalPadding = 8;
constexpr qreal verticalPadding = 4;
constexpr qreal spacing = 4;
constexpr qreal glyphSize = 11;

QFont codeFont()
{
    return truneFont(11, QFont::DemiBold, TruneFontDesign::rounded);
}

} // namespace

TruneLanguageMenuButton::TruneLanguageMenuButton(TruneLanguage language, QWidget* parent)
    : QToolButton(parent)
    , m_language(language)
    , m_state(new TruneLanguagePickerState(this))
    , m_menu(new QMenu(this))
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setPopupMode(QToolButton::InstantPopup);
    setFont(codeFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setText(m_language.shortCode());
    // buildMenu must run before setMenu hands the menu over, and it already reads m_state and
    // m_language, which the initializer list set up.
    buildMenu();
    setMenu(m_menu);
    truneOpenMenuOnAccessibleAction(*this);
    refreshTexts();
    // Resyncs every time the menu opens, not only on show, so a change made while the button stays
    // visible still moves the checkmark.
    connect(m_menu, &QMenu::aboutToShow, this, &TruneLanguageMenuButton::syncFromDefaults);
}

void TruneLanguageMenuButton::setLanguage(TruneLanguage language)
{
    m_language = language;
    setText(m_language.shortCode());
    refreshTexts();
    refreshMenu();
    updateGeometry();
    update();
}

void TruneLanguageMenuButton::syncFromDefaults()
{
    m_state->syncFromDefaults();
    refreshMenu();
}

// The width is both paddings, the glyph, the gap and the text advance: 8 + 11 + 4 + 8 = 31 plus
// the text, so text 20 wide gives 51. The height takes the taller of the font and the glyph, and
// the results are rounded up so the text is never clipped.
QSize TruneLanguageMenuButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = horizontalPadding + glyphSize + spacing + metrics.horizontalAdvance(text()) + horizontalPadding;
    const qreal height = verticalPadding + std::max(metrics.height(), glyphSize) + verticalPadding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

// Returning the full size keeps layouts from squeezing the code or the glyph.
QSize TruneLanguageMenuButton::minimumSizeHint() const
{
    return sizeHint();
}

void TruneLanguageMenuButton::showEvent(QShowEvent* event)
{
    syncFromDefaults();
    QToolButton::showEvent(event);
}

void TruneLanguageMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());

    // Keyboard focus shows as a stronger capsule border rather than a separate ring.
    const QColor& border
        = TruneGlassShapes::showsFocusRing(*this) ? TruneGlassTokens::borderStrong() : TruneGlassTokens::borderSubtle();
    TruneGlassShapes::paintGlassShape(
        painter, bounds, TruneGlassShapes::capsuleRadius, TruneGlassTokens::surface2(), border);

    const QRectF content = bounds.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QRectF glyph(content.left(), content.center().y() - glyphSize / 2, glyphSize, glyphSize);
    TruneSymbols::paint(painter, glyph, u"globe"_s, TruneGlassTokens::textPrimary());

    painter.setPen(TruneGlassTokens::textPrimary());
    // The text starts after the glyph and its gap, the same sum that sizeHint measures.
    painter.drawText(content.adjusted(glyphSize + spacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void TruneLanguageMenuButton::buildMenu()
{
    // The label starts empty because refreshMenu sets it from the current language.
    m_systemAction = m_menu->addAction(QString(), this, &TruneLanguageMenuButton::chooseSystem);
    m_menu->addSeparator();
    for (const TruneLanguage language : TruneLanguage::sortedCases()) {
        QAction* action
            = m_menu->addAction(language.displayName(), this, [this, language] { chooseLanguage(language); });
        // refreshMenu matches this stored raw value against m_language to decide which entry gets
        // the checkmark.
        action->setData(language.rawValue());
    }
    refreshMenu();
}

void TruneLanguageMenuButton::refreshMenu()
{
    const bool following = m_state->isFollowingSystem();
    const QIcon checkmark = TruneSymbols::icon(u"checkmark"_s, m_menu->palette().color(QPalette::WindowText));
    // A cleared icon removes any old checkmark, so after each refresh at most one language entry
    // carries one.
    const auto markIf = [&checkmark](QAction* action, bool inForce) { action->setIcon(inForce ? checkmark : QIcon()); };
    m_systemAction->setText(truneSystemLanguageEntryLabel(m_language));
    for (QAction* action : m_menu->actions()) {
        if (action == m_systemAction)
            markIf(action, following);
        else if (!action->isSeparator())
            markIf(action, !following && action->data().toString() == m_language.rawValue());
    }
}

void TruneLanguageMenuButton::refreshTexts()
{
    const QString label = truneText(u"Language"_s, u"Dil"_s, m_language);
    setToolTip(label);
    truneSetAccessibleName(*this, label);
}

void TruneLanguageMenuButton::chooseSystem()
{
    // The callback emits languageSelected, and its receivers may delete this button. The QPointer
    // turns null if they do, so refreshMenu runs only on a live object.
    const QPointer<TruneLanguageMenuButton> self(this);
    m_state->chooseSystem([this](TruneLanguage chosen) { emit languageSelected(chosen); });
    if (self)
        refreshMenu();
}

void TruneLanguageMenuButton::chooseLanguage(TruneLanguage language)
{
    const QPointer<TruneLanguageMenuButton> self(this);
    m_state->chooseLanguage(language, [this](TruneLanguage chosen) { emit languageSelected(chosen); });
    if (self)
        refreshMenu();
}
