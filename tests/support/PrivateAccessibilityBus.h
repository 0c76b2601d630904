#pragma once

// The accessibility bus of a desktop whose screen reader runs, on the private session bus: the
// system's bus launcher owns org.a11y.Bus there and says that accessibility is on, so the
// program's Qt turns its accessibility on as it would on that desktop. Qt finds the bus through
// the session bus and asks it over the event loop: accessibility is active only some turns after
// the QApplication exists (QAccessible::isActive()). Call before the QApplication exists (a
// BeforeApplication step); false when the launcher could not be started.
bool startPrivateAccessibilityBus();
