#pragma once

#include <QString>

// A button takes "&" in its text as the mark of a shortcut key: "Review & Clean" would show and
// be read "Review Clean" and claim Alt+Space. The program's buttons have no such shortcuts.

// `words` as a button's text that shows and reads every "&" as it stands.
QString truneButtonText(const QString& words);

// What a button with `buttonText` shows, for buttons that paint their own text.
QString truneShownButtonText(const QString& buttonText);
