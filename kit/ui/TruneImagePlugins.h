#pragma once

#include <future>

namespace TruneImagePlugins {

// The first image read in the process loads every image-format plugin to ask each whether it
// reads the format, on whichever thread reads first. Started while the application object is new,
// the loading happens beside the window's construction instead of inside it (a menu bar's first
// icon is such a read). The future ends when the plugins are loaded.
std::future<void> loadInBackground();

} // namespace TruneImagePlugins
