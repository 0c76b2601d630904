/*
 * Builds a menu bar from options, made of the application, File, Edit, custom and Window menus,
 * and keeps titles, enablement and visibility in step with closures that are consulted when a menu
 * opens. Items come in two kinds. Bound items keep an ItemBinding in m_itemBindings, which decides
 * hiding and enablement and is checked again on each trigger. Standard items run their callback
 * directly and keep only a title updater in m_titleUpdaters. Each object entered in a map erases
 * itself from every map when destroyed, and submenus built by a closure are cleared and rebuilt
 * each time they open.
 */
#include "kit/ui/TruneAppMenuController.h"

#include "kit/feedback/TruneFeedbackService.h"
#include "kit/localization/TruneText.h"
#include "kit/platform/TruneNotifier.h"
#include "kit/ui/TruneButtonText.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// Takes only the first character of `key`, upper-cased, as the Qt::Key code. Example: "q" with
// Control gives Ctrl+Q, shown as Command+Q on macOS. An empty key gives no shortcut.
QKeySequence shortcutFor(const QString& key, Qt::KeyboardModifiers modifiers)
{
    if (key.isEmpty())
        return {};
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key.at(0).toUpper().unicode())));
}

// The standard Edit commands go to the focused widget's slot of the same name, as a text input
// has them; a widget without the slot ignores the command.
void sendToFocusWidget(const char* slot)
{
    const QWidget* window = QApplication::activeWindow();
    if (QWidget* focus = window ? window->focusWidget() : nullptr)
        QMetaObject::invokeMethod(focus, slot);
}

// With no active window, `perform` is not called.
void withActiveWindow(const std::function<void(QWidget*)>& perform)
{
    if (QWidget* window = QApplication::activeWindow())
        perform(window);
}

// Raises every visible top-level window except popups and tooltips.
void bringAllWindowsToFront()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !(window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
            window->raise();
    }
}

// The maker's web form for ideas about `appName`, in `language`. Reading the bundle's version and
// resolving the address touch files, and the browser starts as a process: none of that belongs on
// the GUI thread.
void openFeatureFeedbackForm(const QString& appName, TruneLanguage language)
{
    // Runs on a worker thread of the global pool; name and language are captured by value, so the
    // task does not depend on the caller's arguments still existing.
    QThreadPool::globalInstance()->start([appName, language] {
        TruneFeedbackService::openInBrowser({.appName = appName,
            .version = TruneAppVersion::current(TruneBundle::main(), u"1.0.0"_s, u"100"_s),
            .kind = TruneFeedbackKind::feature,
            .language = language,
            .baseURL = std::nullopt});
    });
}

} // namespace

// The bar starts without a parent, which is why the destructor checks ownership. Menus are added
// in their on-screen order, and File appears only when it has items.
TruneAppMenuController::TruneAppMenuController(TruneAppMenuOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_mainMenu(new QMenuBar)
{
    buildApplicationMenu();
    if (!m_options.fileMenuItems.empty())
        appendElements(m_options.fileMenuItems, addTopLevelMenu([this] { return text(u"File"_s, u"Dosya"_s); }));
    populateEditMenu(addTopLevelMenu([this] { return text(u"Edit"_s, u"Düzen"_s); }));
    for (const TruneCustomMenu& custom : m_options.customMenus)
        appendElements(custom.elements, addTopLevelMenu(custom.title));
    buildWindowMenu();
    // The menu bar stays in view in the window, so its titles follow a language change at once.
    // Queued: whoever changed the language finishes first, and language() answers the new one.
    connect(
        &TruneNotifier::instance(), &TruneNotifier::posted, this,
        [this](const QString& name) {
            if (name == TruneNotificationName::languageDidChange)
                refreshMenuBarTitles();
        },
        Qt::QueuedConnection);
}

// Only menus with an entry in m_menuTitleUpdaters are re-titled, so the application menu keeps its
// untranslated name.
void TruneAppMenuController::refreshMenuBarTitles()
{
    // Gone with the window that held it.
    if (!m_mainMenu)
        return;
    for (QAction* top : m_mainMenu->actions()) {
        QMenu* menu = top->menu();
        if (const auto updater = m_menuTitleUpdaters.constFind(menu); updater != m_menuTitleUpdaters.cend())
            menu->setTitle(truneButtonText((*updater)()));
    }
}

// Deletes the bar only while it has no parent; once a parent has taken it, Qt's parent-child
// ownership deletes it instead.
TruneAppMenuController::~TruneAppMenuController()
{
    if (m_mainMenu && !m_mainMenu->parent())
        delete m_mainMenu;
}

// True only when the active window's focus widget is a line edit, text edit or plain text edit,
// including their subclasses.
bool TruneAppMenuController::isTextInputFocused()
{
    const QWidget* window = QApplication::activeWindow();
    const QWidget* focus = window ? window->focusWidget() : nullptr;
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
        || qobject_cast<const QPlainTextEdit*>(focus);
}

// Picks `en` or `tr` through truneText for the current language().
QString TruneAppMenuController::text(const QString& en, const QString& tr) const
{
    return truneText(en, tr, language());
}

// The title closure runs once now for the initial text and again each time the menu opens or the
// language changes; the menu is erased from the maps when it is destroyed.
QMenu* TruneAppMenuController::newMenu(const TruneMenuTitle& title, QWidget* parent)
{
    auto* menu = new QMenu(truneButtonText(title()), parent);
    m_menuTitleUpdaters.insert(menu, title);
    forgetWhenDestroyed(menu);
    watchOpening(menu);
    return menu;
}

// Opening refreshes titles and enablement; closing re-enables bound items so that their shortcuts
// still reach handleMenuAction.
void TruneAppMenuController::watchOpening(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { enableShortcuts(menu); });
}

QMenu* TruneAppMenuController::addTopLevelMenu(const TruneMenuTitle& title)
{
    QMenu* menu = newMenu(title, m_mainMenu);
    m_mainMenu->addMenu(menu);
    return menu;
}

// Built outside newMenu, so its title has no updater and stays fixed on opening and on a language
// change.
void TruneAppMenuController::buildApplicationMenu()
{
    // The application's name is not translated.
    auto* menu = new QMenu(truneButtonText(m_options.appName), m_mainMenu);
    watchOpening(menu);
    m_mainMenu->addMenu(menu);

    if (m_options.onOpenSettings) {
        TruneMenuTitle title = m_options.settingsTitle;
        // Without a caller's title, a translated default is used. PreferencesRole, set below, lets
        // Qt on macOS move the item into its own application menu.
        if (!title)
            title = [this] { return text(u"Settings…"_s, u"Ayarlar…"_s); };
        QAction* settings
            = addBoundItem(menu, u","_s, Qt::ControlModifier, {.title = title, .action = m_options.onOpenSettings});
        settings->setMenuRole(QAction::PreferencesRole);
        menu->addSeparator();
    }
    // Uses the caller's sendFeedback when one is given; otherwise it opens the web form in the
    // language current at the moment of the click.
    addBoundItem(menu, {}, {},
        {.title = [this] { return text(u"Send Feedback & Ideas…"_s, u"Geri Bildirim & Fikir Gönder…"_s); },
            .action =
                [this] {
                    if (m_options.sendFeedback)
                        m_options.sendFeedback();
                    else
                        openFeatureFeedbackForm(m_options.appName, language());
                }});
    menu->addSeparator();
    // Hide, Hide Others and Show All are left out: X11 and Wayland have no hiding of a whole
    // application, and on macOS Qt's own application menu already carries them.
    const QString appName = m_options.appName;
    QAction* quit = addStandardItem(
        menu, [this, appName] { return text(u"Quit "_s + appName, appName + u" Uygulamasından Çık"_s); }, u"q"_s,
        Qt::ControlModifier, [] { QCoreApplication::quit(); });
    // QuitRole lets Qt on macOS place Quit in its own application menu and treat it as the
    // application's quit command.
    quit->setMenuRole(QAction::QuitRole);
}

void TruneAppMenuController::buildWindowMenu()
{
    m_windowsMenu = addTopLevelMenu([this] { return text(u"Window"_s, u"Pencere"_s); });
    addStandardItem(
        m_windowsMenu, [this] { return text(u"Minimize"_s, u"Küçült"_s); }, u"m"_s, Qt::ControlModifier,
        [] { withActiveWindow([](QWidget* window) { window->showMinimized(); }); });
    // Key and modifiers come from the options, so an empty key there leaves Close Window without a
    // shortcut.
    addStandardItem(
        m_windowsMenu, [this] { return text(u"Close Window"_s, u"Pencereyi Kapat"_s); },
        m_options.closeWindowKeyEquivalent, m_options.closeWindowModifiers,
        [] { withActiveWindow([](QWidget* window) { window->close(); }); });
    m_windowsMenu->addSeparator();
    addStandardItem(
        m_windowsMenu, [this] { return text(u"Bring All to Front"_s, u"Tümünü Öne Getir"_s); }, {}, {},
        bringAllWindowsToFront);
}

// Each command goes to the focused widget's slot of the same name unless the overrides supply a
// handler. With a handler, a focused text input still gets the slot and the handler serves every
// other case.
void TruneAppMenuController::populateEditMenu(QMenu* menu)
{
    const std::optional<TruneEditMenuOverrides>& overrides = m_options.editOverrides;
    // `given` and `check` read one member of the overrides, or return an empty function when there
    // are no overrides at all.
    const auto given = [&](std::function<void()> TruneEditMenuOverrides::*member) {
        return overrides ? (*overrides).*member : std::function<void()>();
    };
    const auto check = [&](TruneMenuCheck TruneEditMenuOverrides::*member) {
        return overrides ? (*overrides).*member : TruneMenuCheck();
    };
    const Qt::KeyboardModifiers command = Qt::ControlModifier;
    // While a text input has the focus, Undo and Redo are its own and always offered.
    const auto textInputOr = [](TruneMenuCheck canDo) -> TruneMenuCheck {
        // Example: with a text input focused, Undo is enabled whatever canUndo says; otherwise it
        // is enabled when canUndo is empty or returns true.
        return [canDo] { return isTextInputFocused() || !canDo || canDo(); };
    };

    addEditItem(
        menu, [this] { return text(u"Undo"_s, u"Geri Al"_s); }, u"z"_s, command, "undo",
        given(&TruneEditMenuOverrides::undo), textInputOr(check(&TruneEditMenuOverrides::canUndo)));
    addEditItem(
        menu, [this] { return text(u"Redo"_s, u"Yinele"_s); }, u"z"_s, command | Qt::ShiftModifier, "redo",
        given(&TruneEditMenuOverrides::redo), textInputOr(check(&TruneEditMenuOverrides::canRedo)));
    menu->addSeparator();
    addEditItem(menu, [this] { return text(u"Cut"_s, u"Kes"_s); }, u"x"_s, command, "cut",
        given(&TruneEditMenuOverrides::cut), {});
    addEditItem(menu, [this] { return text(u"Copy"_s, u"Kopyala"_s); }, u"c"_s, command, "copy",
        given(&TruneEditMenuOverrides::copy), {});
    addEditItem(menu, [this] { return text(u"Paste"_s, u"Yapıştır"_s); }, u"v"_s, command, "paste",
        given(&TruneEditMenuOverrides::paste), {});
    // Duplicate has no standard slot, so it appears only when an override is given.
    if (const std::function<void()> duplicate = given(&TruneEditMenuOverrides::duplicate))
        addBoundItem(menu, u"d"_s, command,
            {.title = [this] { return text(u"Duplicate"_s, u"Çoğalt"_s); }, .action = duplicate});
    addEditItem(menu, [this] { return text(u"Select All"_s, u"Tümünü Seç"_s); }, u"a"_s, command, "selectAll",
        given(&TruneEditMenuOverrides::selectAll), {});
}

// Without an override, the item is a standard one: never disabled, and it dispatches to the slot.
// With one, it is bound, so `enablement` is checked on opening and before each trigger; an empty
// `enablement`, as Cut, Copy and Paste pass, means always enabled.
void TruneAppMenuController::addEditItem(QMenu* menu, const TruneMenuTitle& title, const QString& key,
    Qt::KeyboardModifiers modifiers, const char* standardSlot, const std::function<void()>& override,
    TruneMenuCheck enablement)
{
    if (!override) {
        addStandardItem(menu, title, key, modifiers, [standardSlot] { sendToFocusWidget(standardSlot); });
        return;
    }
    addBoundItem(
        menu, key, modifiers, {.title = title, .isEnabled = std::move(enablement), .action = [standardSlot, override] {
                                   if (isTextInputFocused())
                                       sendToFocusWidget(standardSlot);
                                   else
                                       override();
                               }});
}

// Dispatches on the element's alternative; anything that is neither an item nor a divider is
// treated as a submenu.
void TruneAppMenuController::appendElements(const std::vector<TruneMenuElement>& elements, QMenu* menu)
{
    for (const TruneMenuElement& element : elements) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, TruneMenuItem>)
                    appendItem(value, menu);
                else if constexpr (std::is_same_v<T, TruneMenuDivider>)
                    appendDivider(value, menu);
                else
                    appendSubmenu(value, menu);
            },
            element.value());
    }
}

// Applies the starting visibility now, because a bound item is otherwise hidden only when its menu
// opens or it is triggered.
void TruneAppMenuController::appendItem(const TruneMenuItem& item, QMenu* menu)
{
    QAction* action = addBoundItem(menu, item.keyEquivalent, item.modifiers,
        {.title = item.title,
            .isEnabled = item.isEnabled,
            .isHidden = item.isHidden,
            .skipWhenEditingText = item.skipWhenEditingText,
            .action = item.action});
    if (item.isHidden)
        action->setVisible(!item.isHidden());
}

// A divider without an isHidden check is a plain separator and is never tracked; one with a check
// is registered so that menuNeedsUpdate re-evaluates it on every opening.
void TruneAppMenuController::appendDivider(const TruneMenuDivider& divider, QMenu* menu)
{
    QAction* separator = menu->addSeparator();
    if (!divider.isHidden)
        return;
    separator->setVisible(!divider.isHidden());
    m_hiddenChecks.insert(separator, divider.isHidden);
    forgetWhenDestroyed(separator);
}

void TruneAppMenuController::appendSubmenu(const TruneMenuSubmenu& submenu, QMenu* menu)
{
    // The contents come from submenu.items: filled once now, then cleared and rebuilt by
    // menuNeedsUpdate each time the submenu opens. Its holding action is also re-titled through
    // m_titleUpdaters when the parent menu opens.
    QMenu* child = newMenu(submenu.title, menu);
    m_dynamicSubmenuBuilders.insert(child, submenu.items);
    QAction* holder = child->menuAction();
    m_titleUpdaters.insert(holder, submenu.title);
    forgetWhenDestroyed(holder);
    appendElements(submenu.items(), child);
    menu->addMenu(child);
}

QAction* TruneAppMenuController::addBoundItem(
    QMenu* menu, const QString& key, Qt::KeyboardModifiers modifiers, ItemBinding binding)
{
    // NoRole stops Qt on macOS from moving an item into the application menu because of its text.
    // Triggers go through handleMenuAction, which looks up the binding stored under this action.
    auto* action = new QAction(truneButtonText(binding.title()), menu);
    action->setMenuRole(QAction::NoRole);
    action->setShortcut(shortcutFor(key, modifiers));
    m_itemBindings.insert(action, std::move(binding));
    forgetWhenDestroyed(action);
    connect(action, &QAction::triggered, this, [this, action] { handleMenuAction(action); });
    menu->addAction(action);
    return action;
}

// Unlike a bound item, a standard item runs `perform` straight from the trigger, with no
// enablement or visibility check.
QAction* TruneAppMenuController::addStandardItem(QMenu* menu, TruneMenuTitle title, const QString& key,
    Qt::KeyboardModifiers modifiers, std::function<void()> perform)
{
    auto* action = new QAction(truneButtonText(title()), menu);
    action->setMenuRole(QAction::NoRole);
    action->setShortcut(shortcutFor(key, modifiers));
    m_titleUpdaters.insert(action, std::move(title));
    forgetWhenDestroyed(action);
    connect(action, &QAction::triggered, this, std::move(perform));
    menu->addAction(action);
    return action;
}

// Clears the object from all five maps, so no entry outlives it and none can be matched later by a
// new object at the same address.
void TruneAppMenuController::forgetWhenDestroyed(QObject* object)
{
    connect(object, &QObject::destroyed, this, [this](QObject* gone) {
        m_itemBindings.remove(gone);
        m_hiddenChecks.remove(gone);
        m_titleUpdaters.remove(gone);
        m_menuTitleUpdaters.remove(gone);
        m_dynamicSubmenuBuilders.remove(gone);
    });
}

void TruneAppMenuController::handleMenuAction(QAction* item)
{
    // A shortcut reaches here without the menu having opened, so the checks run again first.
    const auto binding = m_itemBindings.constFind(item);
    // An action without a binding, or one whose check fails, does nothing.
    if (binding == m_itemBindings.cend() || !validateMenuItem(item))
        return;
    // The action may rebuild the menus; it runs from a copy.
    const std::function<void()> action = binding->action;
    if (action)
        action();
}

// Refreshes the item's text and visibility as a side effect, then decides. A hidden item is
// disabled, and so is an item marked skipWhenEditingText while a text input has focus. Otherwise
// isEnabled decides, and an empty one means enabled.
bool TruneAppMenuController::isItemEnabled(QAction* item, const ItemBinding& binding)
{
    item->setText(truneButtonText(binding.title()));
    const bool hidden = binding.isHidden && binding.isHidden();
    item->setVisible(!hidden);
    if (hidden)
        return false;
    if (binding.skipWhenEditingText && isTextInputFocused())
        return false;
    return !binding.isEnabled || binding.isEnabled();
}

bool TruneAppMenuController::validateMenuItem(QAction* item)
{
    const auto binding = m_itemBindings.constFind(item);
    if (binding == m_itemBindings.cend())
        return true;
    // Checks a copy, so the closures run on a binding that stays valid even if they change
    // m_itemBindings.
    const ItemBinding current = *binding;
    return isItemEnabled(item, current);
}

// Runs on aboutToShow. It first re-titles the menu itself, then either rebuilds a dynamic submenu
// from scratch or refreshes each existing item's enablement, title and visibility.
void TruneAppMenuController::menuNeedsUpdate(QMenu* menu)
{
    if (const auto updater = m_menuTitleUpdaters.constFind(menu); updater != m_menuTitleUpdaters.cend())
        menu->setTitle(truneButtonText((*updater)()));

    if (const auto builder = m_dynamicSubmenuBuilders.constFind(menu); builder != m_dynamicSubmenuBuilders.cend()) {
        // Copied because rebuilding inserts nested submenus into m_dynamicSubmenuBuilders, which
        // can invalidate the iterator.
        const auto items = *builder;
        clearMenu(menu);
        appendElements(items(), menu);
        return;
    }

    for (QAction* item : menu->actions()) {
        // A bound item refreshes its own title and hiding inside validateMenuItem, so it skips the
        // plain updaters.
        if (m_itemBindings.contains(item)) {
            item->setEnabled(validateMenuItem(item));
            continue;
        }
        if (const auto updater = m_titleUpdaters.constFind(item); updater != m_titleUpdaters.cend())
            item->setText(truneButtonText((*updater)()));
        if (const auto hidden = m_hiddenChecks.constFind(item); hidden != m_hiddenChecks.cend())
            item->setVisible(!(*hidden)());
    }
}

void TruneAppMenuController::enableShortcuts(QMenu* menu)
{
    // A disabled action's shortcut never fires, and the state shown in the open menu may be
    // stale by the time the shortcut is pressed; handleMenuAction checks again instead.
    for (QAction* item : menu->actions()) {
        if (m_itemBindings.contains(item))
            item->setEnabled(true);
    }
}

// Walks the menu tree depth-first and erases every action and nested submenu from the maps before
// clearMenu deletes them.
void TruneAppMenuController::unregisterBindings(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        if (QMenu* submenu = item->menu()) {
            unregisterBindings(submenu);
            m_menuTitleUpdaters.remove(submenu);
            m_dynamicSubmenuBuilders.remove(submenu);
        }
        m_itemBindings.remove(item);
        m_hiddenChecks.remove(item);
        m_titleUpdaters.remove(item);
    }
}

void TruneAppMenuController::clearMenu(QMenu* menu)
{
    unregisterBindings(menu);
    // clear() deletes the menu's own actions but not the submenus they hold.
    QList<QMenu*> submenus;
    // The submenus are collected before clear(), because the actions that hold them go with it.
    for (QAction* item : menu->actions()) {
        if (QMenu* submenu = item->menu())
            submenus.append(submenu);
    }
    menu->clear();
    qDeleteAll(submenus);
}
