#include "tests/support/BeforeApplication.h"
#include "tests/support/PrivateAccessibilityBus.h"

#include <cstdio>

// Every test of this program reads the studio as a screen reader does: the accessibility bus runs
// before the application exists, so Qt's accessibility is on before any window is built.
namespace {

const BeforeApplication startAccessibilityBus([] {
    if (!startPrivateAccessibilityBus())
        std::fprintf(stderr, "the accessibility bus did not start; the screen-reader tests need it\n");
});

} // namespace
