#include "tests/support/PrivateAccessibilityBus.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateSessionBus.h"

#include <cstdio>

namespace {

constexpr const char* launcherPath = "/usr/libexec/at-spi-bus-launcher";

// Ends the launcher, and with it the bus it started, with the program.
class LauncherProcess final {
public:
    ~LauncherProcess() { endHelperProcess(pid); }

    pid_t pid = -1;
};

} // namespace

bool startPrivateAccessibilityBus()
{
    if (PrivateSessionBus::instance().address().isEmpty()) {
        std::fprintf(stderr, "no private session bus: %s\n", qPrintable(PrivateSessionBus::instance().failure()));
        return false;
    }
    static LauncherProcess launcher;
    // Each test file of a program asks for the bus; the first one starts it.
    if (launcher.pid > 0)
        return true;
    launcher.pid = spawnHelperProcess({launcherPath, "--a11y=1", "--launch-immediately"});
    return launcher.pid > 0;
}
