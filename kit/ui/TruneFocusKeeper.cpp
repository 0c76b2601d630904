#include "kit/ui/TruneFocusKeeper.h"

#include "kit/ui/TruneFocusScroller.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QList>
#include <QRadioButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* openerProperty = "truneFocusOpener";
constexpr const char* restPointProperty = "truneFocusRestPoint";

// The keepers alive, told when an area names another rest point.
std::vector<TruneFocusKeeper*>& keepers()
{
    static std::vector<TruneFocusKeeper*> all;
    return all;
}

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

// A control whose Space or arrow keys change the value it holds, a setting mostly.
bool holdsAValue(const QWidget& widget)
{
    return qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget)
        || qobject_cast<const QAbstractSlider*>(&widget) || qobject_cast<const QCheckBox*>(&widget)
        || qobject_cast<const QRadioButton*>(&widget);
}

bool within(const QWidget& area, const QWidget& widget)
{
    return &area == &widget || area.isAncestorOf(&widget);
}

QWidget* namedWidget(const QWidget& widget, const char* property)
{
    return widget.property(property).value<QPointer<QWidget>>();
}

// The rest point `area` names; one that is itself an area naming a rest point leads on to that.
QWidget* restPointOf(const QWidget& area)
{
    QWidget* named = namedWidget(area, restPointProperty);
    for (int depth = 0; named && depth < 8; ++depth) {
        QWidget* inner = namedWidget(*named, restPointProperty);
        if (!inner)
            return named;
        named = inner;
    }
    return named;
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

// The rest point in `area`, other than `besides`, that an area from `from` outwards names.
QWidget* restPointNamedFrom(const QWidget* from, const QWidget& area, const QWidget* besides)
{
    for (const QWidget* named = from; named; named = outerArea(*named)) {
        if (QWidget* control = restPointOf(*named); control && control != besides && within(area, *control))
            return control;
    }
    return nullptr;
}

// The rest point that the first screen shown in `area`, in Tab order, names in it.
QWidget* restPointOfScreenIn(const QList<QWidget*>& chain, const QWidget& area, const QWidget* besides)
{
    for (const QWidget* screen : chain) {
        // A drawer or sheet opened over the page is not what came in its place.
        if (screen == &area || !area.isAncestorOf(screen) || !isShown(*screen) || namedWidget(*screen, openerProperty))
            continue;
        if (QWidget* control = restPointOf(*screen); control && control != besides && within(area, *control))
            return control;
    }
    return nullptr;
}

// The rest point in `area`, other than `besides`: the one it names, else one a screen shown in it
// names, else one an area around it names there; with `screensFirst`, a screen shown in it first
// (one that has just come in place of what held the focus).
QWidget* restPointIn(const QList<QWidget*>& chain, const QWidget& area, const QWidget* besides, bool screensFirst)
{
    QWidget* own = restPointNamedFrom(&area, area, besides);
    if (own && own == restPointOf(area) && !screensFirst)
        return own;
    if (QWidget* screens = restPointOfScreenIn(chain, area, besides))
        return screens;
    return own;
}

// For a window that names no rest point: the nearest control in use around `origin` that holds no
// value, in its own area first.
QWidget* nearestControlAround(QWidget& origin)
{
    const QList<QWidget*> chain = tabOrder(*origin.window());
    const qsizetype at = chain.indexOf(&origin);
    if (at < 0)
        return nullptr;
    for (const QWidget* area = origin.parentWidget(); area; area = outerArea(*area)) {
        if (QWidget* nearest
            = nearestIn(chain, at, *area, [](const QWidget& control) { return !holdsAValue(control); }))
            return nearest;
    }
    return nullptr;
}

// Where the focus waits for `control`: the rest point in use of the closest area around it that
// names one.
QWidget* restingPlaceAround(QWidget& control)
{
    for (const QWidget* area = control.parentWidget(); area; area = outerArea(*area)) {
        QWidget* named = restPointOf(*area);
        if (named && named != &control && takesTabFocus(*named))
            return named;
    }
    return nearestControlAround(control);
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
    if (!chain.contains(&origin))
        return {};
    for (const QWidget* area = origin.parentWidget(); area; area = outerArea(*area)) {
        QWidget* opener = namedWidget(*area, openerProperty);
        if (opener && !isShown(*area) && takesTabFocus(*opener))
            return {.standIn = opener};
        if (QWidget* named = restPointIn(chain, *area, &origin, false))
            return takesTabFocus(*named) ? Place{.standIn = named} : Place{named, restingPlaceAround(*named)};
    }
    return {.standIn = nearestControlAround(origin)};
}

} // namespace

TruneFocusKeeper::TruneFocusKeeper(QWidget& root)
    : QObject(&root)
    , m_root(root)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    new TruneFocusScroller(root);
    keepers().push_back(this);
}

TruneFocusKeeper::~TruneFocusKeeper()
{
    std::erase(keepers(), this);
}

void TruneFocusKeeper::nameOpener(QWidget& area, QWidget& opener)
{
    area.setProperty(openerProperty, QVariant::fromValue(QPointer<QWidget>(&opener)));
}

void TruneFocusKeeper::nameRestPoint(QWidget& area, QWidget* control)
{
    if (namedWidget(area, restPointProperty) == control && area.property(restPointProperty).isValid())
        return;
    area.setProperty(restPointProperty, QVariant::fromValue(QPointer<QWidget>(control)));
    QWidget* restPoint = restPointOf(area);
    if (!restPoint)
        return;
    for (TruneFocusKeeper* keeper : keepers()) {
        if (within(keeper->m_root, area))
            keeper->restPointRenamed(area, *restPoint);
    }
}

// What the focus waits for in `area` is not coming back: a control kept out of use there hands the
// focus to the new rest point, and a rest point awaited there gives way to it. The window's own
// rest point follows its page and says nothing of the controls on it.
void TruneFocusKeeper::restPointRenamed(QWidget& area, QWidget& restPoint)
{
    if (&area == &m_root)
        return;
    const auto awaitedIn = [&](const QWidget* control) { return control && within(area, *control); };
    if (awaitedIn(m_origin)) {
        // The focus waits where it stands meanwhile, as the user left it.
        const QPointer<QWidget> standing = m_standIn;
        await(nullptr, &restPoint);
        m_standIn = standing;
        watch(m_standIn);
    } else if (awaitedIn(m_heir)) {
        m_heir->removeEventFilter(this);
        m_heir = &restPoint;
        watch(m_heir);
    } else {
        return;
    }
    settleSoon();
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
// back to that control once it shows again (a stacked page swapped out), else to the rest point of
// the screen that took the place of the deleted one, else to the first control in what is left
// that holds no value.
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
        if (QWidget* named = restPointIn(chain, *area, nullptr, true)) {
            await(nullptr, named);
            return;
        }
    }
    for (QWidget* control : chain) {
        if (within(*survivor, *control) && takesTabFocus(*control) && !holdsAValue(*control)) {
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
        standIn(restingPlaceAround(*m_heir));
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
