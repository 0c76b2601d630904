#pragma once

class QWidget;

// An outcome message (a toast, a banner) that a screen reader reads out when it appears.
//
// The widget reads as a notification named by its accessible name, the message in the interface
// language. On this desktop's bridge a notification that starts showing is what a screen reader
// speaks; the alert event is what other platforms' readers listen for.
namespace TruneAnnouncement {

// Makes `widget` read as a notification. Called before the widget is first shown.
void markAsNotification(QWidget& widget);

// Tells assistive technology that `widget` shows a new message: an alert, and, when the widget
// was already showing (its message replaced in place), the start of its showing again, which
// showing it anew reports by itself.
void announce(QWidget& widget, bool wasShowing);

} // namespace TruneAnnouncement
