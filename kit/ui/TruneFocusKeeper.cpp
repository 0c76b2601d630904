#include "kit/ui/TruneFocusKeeper.h"

#include "kit/ui/TruneFocusScroller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* openerProperty = "truneFocusOpener";
constexpr const char* firstControlProperty = "truneFocusFirstControl";

bool isShown(const QWidget& widget)
{
    return widget.isVisibleTo(widget.window());
}

bool isInUse(const QWidget& widget)
{
    return widget.isEnabled() && isShown(widget);
}

bool hasTabFocusPolicy(const QWidget& widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// What Tab stops at, now.
bool takesTabFocus(const QWidget& widget)
{
    return isInUse(widget) && hasTabFocusPolicy(widget) && !widget.focusProxy();
}

// A control that starts nothing when pressed: anything but a push button (a list, a field, a check
// box, a tab, which only shows or marks).
bool startsNothing(const QWidget& widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    return !button || button->isCheckable();
}

bool within(const QWidget& area, const QWidget& widget)
{
    return &area == &widget || area.isAncestorOf(&widget);
}

QWidget* namedWidget(const QWidget& widget, const char* property)
{
    return widget.property(property).value<QPointer<QWidget>>();
}

QList<QWidget*> tabOrder(QWidget& window)
{
    QList<QWidget*> chain;
    QWidget* widget = &window;
    do {
        chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != &window);
    return chain;
}

QWidget* outerArea(const QWidget& area)
{
    return area.isWindow() ? nullptr : area.parentWidget();
}

// In `area`, the last control before `at` in Tab order that `fits`, else the first after it.
template <typename Fits> QWidget* nearestIn(const QList<QWidget*>& chain, qsizetype at, const QWidget& area, Fits fits)
{
    const auto inArea = [&](qsizetype index) {
        return index != at && takesTabFocus(*chain[index]) && fits(*chain[index]) && area.isAncestorOf(chain[index]);
    };
    for (qsizetype index = at - 1; index >= 0; --index) {
        if (inArea(index))
            return chain[index];
    }
    for (qsizetype index = at + 1; index < chain.size(); ++index) {
        if (inArea(index))
            return chain[index];
    }
    return nullptr;
}

// The first control of `screen`, in `chain`, when it names one (or names none in particular).
QWidget* firstControlOf(const QList<QWidget*>& chain, const QWidget& screen)
{
    const QVariant named = screen.property(firstControlProperty);
    if (!named.isValid())
        return nullptr;
    if (QWidget* control = named.value<QPointer<QWidget>>())
        return control;
    const auto first = std::ranges::find_if(chain, [&](const QWidget* control) {
        return screen.isAncestorOf(control) && takesTabFocus(*control) && startsNothing(*control);
    });
    return first == chain.end() ? nullptr : *first;
}

// The first control in `area`, other than `besides`, of the screen that holds the area or of a screen
// shown in it.
QWidget* firstControlNamedIn(const QList<QWidget*>& chain, const QWidget& area, const QWidget* besides)
{
    const auto inArea = [&](const QWidget* control) { return control && control != besides && within(area, *control); };
    for (const QWidget* screen = &area; screen; screen = outerArea(*screen)) {
        if (QWidget* control = firstControlOf(chain, *screen); inArea(control))
            return control;
    }
    for (const QWidget* screen : chain) {
        if (!area.isAncestorOf(screen) || !isShown(*screen))
            continue;
        if (QWidget* control = firstControlOf(chain, *screen); inArea(control))
            return control;
    }
    return nullptr;
}

// Among the controls that start nothing in the closest area around `origin` that holds any, the
// nearest to it; in a window without any, the nearest control in use, in its own area first.
QWidget* quietControlAround(QWidget& origin)
{
    const QList<QWidget*> chain = tabOrder(*origin.window());
    const qsizetype at = chain.indexOf(&origin);
    if (at < 0)
        return nullptr;
    for (const QWidget* area = origin.parentWidget(); area; area = outerArea(*area)) {
        if (QWidget* quiet = nearestIn(chain, at, *area, startsNothing))
            return quiet;
    }
    for (const QWidget* area = origin.parentWidget(); area; area = outerArea(*area)) {
        if (QWidget* any = nearestIn(chain, at, *area, [](const QWidget&) { return true; }))
            return any;
    }
    return nullptr;
}

// Where the focus goes from `origin`, out of use: `heir` when it names a control not yet in use,
// which has the focus once it is; `standIn` meanwhile.
struct Place {
    QWidget* heir = nullptr;
    QWidget* standIn = nullptr;
};

Place placeAround(QWidget& origin)
{
    const QList<QWidget*> chain = tabOrder(*origin.window());
    const qsizetype at = chain.indexOf(&origin);
    if (at < 0)
        return {};
    for (const QWidget* area = origin.parentWidget(); area; area = outerArea(*area)) {
        QWidget* opener = namedWidget(*area, openerProperty);
        if (opener && !isShown(*area) && takesTabFocus(*opener))
            return {.standIn = opener};
        if (QWidget* named = firstControlNamedIn(chain, *area, &origin))
            return takesTabFocus(*named) ? Place{.standIn = named} : Place{named, quietControlAround(*named)};
        if (QWidget* quiet = nearestIn(chain, at, *area, startsNothing))
            return {.standIn = quiet};
    }
    return {.standIn = quietControlAround(origin)};
}

} // namespace

TruneFocusKeeper::TruneFocusKeeper(QWidget& root)
    : QObject(&root)
    , m_root(root)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    new TruneFocusScroller(root);
}

void TruneFocusKeeper::nameOpener(QWidget& area, QWidget& opener)
{
    area.setProperty(openerProperty, QVariant::fromValue(QPointer<QWidget>(&opener)));
}

void TruneFocusKeeper::nameFirstControl(QWidget& screen, QWidget* control)
{
    screen.setProperty(firstControlProperty, QVariant::fromValue(QPointer<QWidget>(control)));
}

bool TruneFocusKeeper::keepsFocus()
{
    QWidget* focused = m_root.window()->focusWidget();
    if (!focused || !within(m_root, *focused))
        return false;
    // Moving on from a control in use, or from the disabled one kept, is the user's doing.
    if (isInUse(*focused) || (focused == m_origin && isShown(*focused))) {
        forget();
        return false;
    }
    if (focused != m_origin && focused != m_standIn && focused != m_heir)
        await(focused, nullptr);
    settleSoon();
    return true;
}

// Told of every move of the focus: a control of the root that takes it is remembered with the
// areas it lies in; nothing, or a widget of the root that takes no keys (a stacked page that came
// in), means the focus went away with what held it.
void TruneFocusKeeper::focusMoved(QWidget* now)
{
    if (now && !within(m_root, *now))
        return;
    if (now && hasTabFocusPolicy(*now))
        remember(*now);
    else if (!m_lastAreas.empty())
        settleSoon();
}

void TruneFocusKeeper::remember(QWidget& focused)
{
    m_lastFocused = &focused;
    m_lastAreas.clear();
    for (QWidget* area = &focused; area; area = area == &m_root ? nullptr : area->parentWidget())
        m_lastAreas.push_back({area, namedWidget(*area, openerProperty)});
}

bool TruneFocusKeeper::focusIsLost() const
{
    if (m_lastAreas.empty() || !m_root.isVisible())
        return false;
    const QWidget* focused = m_root.window()->focusWidget();
    return !focused || (within(m_root, *focused) && !hasTabFocusPolicy(*focused));
}

// The opener named by an area the focus was in that has closed since.
QWidget* TruneFocusKeeper::openerOfClosedArea() const
{
    for (const Area& area : m_lastAreas) {
        if ((!area.widget || !isShown(*area.widget)) && area.opener && isShown(*area.opener))
            return area.opener;
    }
    return nullptr;
}

// The focus went away with the control that held it: to the opener of the area that closed, else
// back to that control once it shows again (a stacked page swapped out), else to the first control
// of the screen that took the place of the deleted one, else to a quiet control in what is left.
void TruneFocusKeeper::recoverLostFocus()
{
    if (QWidget* opener = openerOfClosedArea()) {
        await(m_origin, opener);
        return;
    }
    if (m_origin)
        return;
    if (m_lastFocused && m_lastFocused != &m_root) {
        await(m_lastFocused, nullptr);
        return;
    }
    const auto survived
        = std::ranges::find_if(m_lastAreas, [](const Area& area) { return area.widget && isShown(*area.widget); });
    QWidget* survivor = survived == m_lastAreas.end() ? &m_root : survived->widget.data();
    const QList<QWidget*> chain = tabOrder(*m_root.window());
    for (const QWidget* area = survivor; area; area = area == &m_root ? nullptr : area->parentWidget()) {
        if (QWidget* named = firstControlNamedIn(chain, *area, nullptr)) {
            await(nullptr, named);
            return;
        }
    }
    for (QWidget* control : chain) {
        if (within(*survivor, *control) && takesTabFocus(*control) && startsNothing(*control)) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TruneFocusKeeper::await(QWidget* origin, QWidget* heir)
{
    forget();
    m_origin = origin;
    m_heir = heir;
    m_window = m_root.window();
    watch(origin);
    watch(heir);
    m_window->installEventFilter(this);
}

void TruneFocusKeeper::watch(QWidget* widget)
{
    if (widget)
        widget->installEventFilter(this);
}

void TruneFocusKeeper::standIn(QWidget* control)
{
    if (m_standIn && m_standIn != m_origin && m_standIn != m_heir)
        m_standIn->removeEventFilter(this);
    m_standIn = control;
    if (!control)
        return;
    control->installEventFilter(this);
    control->setFocus(Qt::OtherFocusReason);
}

void TruneFocusKeeper::settleSoon()
{
    if (m_settleDue)
        return;
    m_settleDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_settleDue = false;
            settle();
        },
        Qt::QueuedConnection);
}

// Called once the screen has taken in a change: the focus goes back to the control awaited when it
// is in use again, stays on it while it is only disabled, goes to the heir once that is in use, and
// otherwise waits on a stand-in; none of this once the user has put the focus on a control of their
// choice.
void TruneFocusKeeper::settle()
{
    if (focusIsLost()) {
        if (m_standIn && !takesTabFocus(*m_standIn))
            standIn(nullptr);
        recoverLostFocus();
    }
    if (!m_origin && !m_heir) {
        forget();
        return;
    }
    QWidget* focused = m_root.window()->focusWidget();
    const bool userChoice = focused && focused != m_origin && focused != m_standIn && focused != m_heir
        && isInUse(*focused) && focused->focusPolicy() != Qt::NoFocus;
    if (userChoice) {
        forget();
        return;
    }
    if (m_origin && isInUse(*m_origin)) {
        m_origin->setFocus(Qt::OtherFocusReason);
        forget();
        return;
    }
    if (m_heir && takesTabFocus(*m_heir)) {
        QWidget* heir = m_heir;
        if (!m_origin) {
            heir->setFocus(Qt::OtherFocusReason);
            forget();
            return;
        }
        m_heir = nullptr;
        standIn(heir);
        return;
    }
    // Qt gives no disabled control the focus of a window that becomes active: a window activated
    // meanwhile has none.
    const bool kept = m_origin && focused == m_origin && isShown(*m_origin)
        && (!m_window->isActiveWindow() || QApplication::focusWidget() == m_origin);
    const bool waiting = focused && focused == m_standIn && takesTabFocus(*focused);
    if (kept || waiting)
        return;
    if (!m_origin) {
        standIn(quietControlAround(*m_heir));
        return;
    }
    const Place place = placeAround(*m_origin);
    if (place.heir && !m_heir) {
        m_heir = place.heir;
        watch(m_heir);
    }
    standIn(place.standIn);
}

void TruneFocusKeeper::forget()
{
    for (QWidget* watched : {m_origin.data(), m_heir.data(), m_standIn.data()}) {
        if (watched)
            watched->removeEventFilter(this);
    }
    if (m_window)
        m_window->removeEventFilter(this);
    m_origin = nullptr;
    m_heir = nullptr;
    m_standIn = nullptr;
    m_window = nullptr;
}

bool TruneFocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool awaited = watched == m_origin || watched == m_heir;
    if (awaited && (type == QEvent::EnabledChange || type == QEvent::Show || type == QEvent::Hide)) {
        // Back in use, the origin takes the focus back before anything else is told of the change.
        if (watched == m_origin && isInUse(*m_origin))
            settle();
        else
            settleSoon();
    } else if (watched == m_window && type == QEvent::WindowActivate) {
        settleSoon();
    } else if (watched == m_standIn && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress)) {
        // Acted on, the control that stands in is the user's choice.
        forget();
    }
    return QObject::eventFilter(watched, event);
}
