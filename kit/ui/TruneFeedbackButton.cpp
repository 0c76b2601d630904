/*
 * Opens the feedback form in the browser from a button drawn in one of two looks: the labeled pill
 * hands sizing, hit testing and painting to TruneGlassButtonLook, while the compact capsule does
 * its own from the font's height. applyTexts sets the tooltip and the accessible name, plus the
 * visible title for the pill, at construction and on each language change. A click copies the
 * target to a pool thread, which calls TruneFeedbackService::openInBrowser; a failure comes back
 * to the GUI thread as browserFailed.
 */
#include "kit/ui/TruneFeedbackButton.h"

#include "kit/localization/TruneText.h"
#include "kit/ui/TruneButtonText.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneSheetParts.h"
#include "kit/ui/TruneSymbols.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The compact capsule: a 10 px semibold symbol padded 6.5 on the sides and 3 above and below.
constexpr qreal compactHorizontalPadding = 6.5;
constexpr qreal compactVerticalPadding = 3;

// The symbol is as tall as a line of the font, rounded to whole pixels: a height of 12.3 gives a
// 12 px symbol.
qreal compactSymbolSize(const QFont& font)
{
    return std::round(QFontMetricsF(font).height());
}

} // namespace

TruneFeedbackButton::TruneFeedbackButton(TruneFeedbackTarget target, TruneFeedbackButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_target(std::move(target))
    , m_style(style)
{
    // Tab alone brings the focus here; a click does not.
    setFocusPolicy(Qt::TabFocus);
    if (m_style == TruneFeedbackButtonStyle::compactIcon) {
        setFont(truneFont(10, QFont::DemiBold));
        // Never squeezed by a narrow title bar, never stretched by a wide one.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        setFont(truneFont(TruneTextStyle::caption, QFont::Medium));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    applyTexts();
    // Resolving the address reads the user defaults and the system's name, and the browser starts
    // as a process: none of that belongs on the GUI thread.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The target is copied, so a later setLanguage cannot change a form already being opened;
        // the QPointer notices if the button is deleted before the worker ends.
        QThreadPool::globalInstance()->start([target = m_target, self = QPointer(this)] {
            if (TruneFeedbackService::openInBrowser(target))
                return;
            // Queued on the application object, so browserFailed is emitted on the GUI thread, and
            // only while the button still exists.
            QMetaObject::invokeMethod(
                qApp,
                [self] {
                    if (self)
                        emit self->browserFailed();
                },
                Qt::QueuedConnection);
        });
    });
}

void TruneFeedbackButton::setLanguage(TruneLanguage language)
{
    // The same language again redoes no texts and no layout.
    if (language == m_target.language)
        return;
    m_target.language = language;
    applyTexts();
}

QString TruneFeedbackButton::symbolName()
{
    return u"bubble.left.and.exclamationmark.bubble.right"_s;
}

QString TruneFeedbackButton::title(TruneLanguage language)
{
    return truneText(u"Send Feedback & Ideas"_s, u"Geri Bildirim & Fikir Gönder"_s, language);
}

QString TruneFeedbackButton::helpText(TruneLanguage language)
{
    return truneText(u"Listening to you — Report a bug or share an idea"_s,
        u"Sizi dinliyoruz — Hata bildir veya fikir paylaş"_s, language);
}

void TruneFeedbackButton::applyTexts()
{
    const QString help = helpText(m_target.language);
    setToolTip(help);
    if (m_style == TruneFeedbackButtonStyle::compactIcon) {
        // No visible words: the help text is what a screen reader announces.
        truneSetAccessibleName(*this, help);
    } else {
        // Only the visible text passes through truneButtonText; the accessible name is the plain
        // title.
        setText(truneButtonText(title(m_target.language)));
        truneSetAccessibleName(*this, title(m_target.language));
    }
    // The pill's width follows the title, so the layout is asked to measure again.
    updateGeometry();
    update();
}

QSize TruneFeedbackButton::sizeHint() const
{
    if (m_style == TruneFeedbackButtonStyle::labeledPill)
        return TruneGlassButtonLook::sizeHint(*this, symbolName());
    // With a 12 px symbol the capsule is ceil(12 + 13) = 25 by ceil(12 + 6) = 18.
    const qreal symbol = compactSymbolSize(font());
    return {static_cast<int>(std::ceil(symbol + 2 * compactHorizontalPadding)),
        static_cast<int>(std::ceil(symbol + 2 * compactVerticalPadding))};
}

QSize TruneFeedbackButton::minimumSizeHint() const
{
    // The minimum equals the preferred size, so a layout never squeezes the capsule or cuts the
    // title.
    return sizeHint();
}

bool TruneFeedbackButton::hitButton(const QPoint& pos) const
{
    if (m_style == TruneFeedbackButtonStyle::labeledPill)
        return TruneGlassButtonLook::hitButton(*this, pos);
    // Clicks on the corners outside the capsule's rounded ends do not press the button.
    return TruneGlassShapes::capsule(QRectF(rect())).contains(QPointF(pos));
}

void TruneFeedbackButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_style == TruneFeedbackButtonStyle::labeledPill) {
        TruneGlassButtonLook::paint(painter, *this, false, symbolName());
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    TruneGlassShapes::paintGlassShape(painter, bounds, TruneGlassShapes::capsuleRadius, TruneGlassTokens::surface2(),
        TruneGlassTokens::borderSubtle());
    // The symbol is a square centred in the capsule, whatever size the layout gives it.
    const qreal size = compactSymbolSize(font());
    TruneSymbols::paint(painter, QRectF(bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size),
        symbolName(), TruneGlassTokens::textSecondary());
    if (TruneGlassShapes::showsFocusRing(*this))
        TruneGlassShapes::paintFocusRing(
            painter, bounds, TruneGlassShapes::capsuleRadius, TruneGlassTokens::textPrimary());
}
