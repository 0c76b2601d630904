// The program itself, but for how long its quit waits for the settings and history writes it has
// accepted: ten minutes rather than 30 s. A test that holds the store's lock past a quit then lets
// it go when it chooses, and a slow machine never ends the quitting copy before that.
#include "app/TruneUpdateApp.h"

using namespace std::chrono_literals;

int main(int argc, char* argv[])
{
    return TruneUpdateApp::main(argc, argv, {.writesPastQuit = 10min});
}
