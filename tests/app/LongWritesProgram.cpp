// The program itself, but for how long its quit waits: ten minutes, rather than 1.5 s for its work
// and 30 s more for the settings and history writes it has accepted. A test that holds the store's
// lock past a quit then lets it go when it chooses, a slow machine never ends the quitting copy
// before that, and what the quit does at once is told apart from what it does once its bound has
// passed.
#include "app/TruneUpdateApp.h"

using namespace std::chrono_literals;

int main(int argc, char* argv[])
{
    return TruneUpdateApp::main(argc, argv, {.quit = 10min, .writesPastQuit = 10min});
}
