#pragma once

#include <functional>

class QAccessibleInterface;
class QWidget;

// Gives `widget` the interface `isOwn` accepts, once `widget` has been marked for its factory:
// Qt keeps an interface it already made (setting a text may make one, as may a screen reader's
// question) for the widget's life, and that one gives way.
void truneRenewAccessibleInterface(QWidget& widget, const std::function<bool(QAccessibleInterface*)>& isOwn);
