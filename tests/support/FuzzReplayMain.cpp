// The main of a fuzz target's replay: feeds each file named on the command line, whole, to the
// target's LLVMFuzzerTestOneInput, as libFuzzer does with the files it is given. The target's own
// checks abort on a finding and the build's sanitizers report the rest; any compiler builds it.
// A file that cannot be read, or no file at all, fails the replay: one that lost its seeds must
// not pass on nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> read{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.is_open() || file.bad()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    // A block of the input's exact size, as libFuzzer gives it, so that a read past the end
    // reaches no spare room and the address sanitizer sees it.
    const std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[read.size()]);
    std::copy(read.begin(), read.end(), input.get());
    std::printf("%s: %zu bytes\n", path, read.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(input.get(), read.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s input-file...\n", argv[0]);
        return 2;
    }
    for (int index = 1; index < argc; ++index) {
        if (!replay(argv[index]))
            return 1;
    }
    std::printf("%d inputs replayed\n", argc - 1);
    return 0;
}
