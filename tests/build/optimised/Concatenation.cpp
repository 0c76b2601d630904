#include <string>

// A literal put before a string made on the spot, as a failure message is made: GCC 12 at -O3 warns
// that the copy inside std::string may overlap itself.
std::string quoted(const char* text)
{
    return "\"" + std::string(text) + "\" (not in the window)";
}
