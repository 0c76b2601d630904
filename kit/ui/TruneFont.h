#pragma once

#include <QFont>

#include <future>
#include <optional>

enum class TruneFontDesign { standard, monospaced, rounded };

// The text styles of the design, in device-independent pixels.
enum class TruneTextStyle { body, callout, headline, subheadline, caption, title2, title3 };

// A font `px` device-independent pixels tall, whatever the screen's logical DPI. The font keeps
// a fraction such as 12.5; Qt's font engines draw it at the nearest whole pixel size.
QFont truneFont(qreal px, QFont::Weight weight = QFont::Normal, TruneFontDesign design = TruneFontDesign::standard);

// The style's size and weight; `weight` replaces the style's own weight when given.
QFont truneFont(TruneTextStyle style, std::optional<QFont::Weight> weight = std::nullopt);

// Reads the system's fonts and picks the monospaced design's face on another thread. Started while
// the application object is new, the reading happens beside the program's start-up (the claim of
// its name in the session, its view model) instead of inside the first window's construction. The
// future ends when they are read.
std::future<void> truneLoadFontsInBackground();
