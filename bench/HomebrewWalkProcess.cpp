// The floor of bench_homebrew_decode: runs BREW as the program does for its two documents, reads
// each through a pipe and walks it with simdjson's On-Demand reader, touching the fields the
// program reads and no other, then prints the bytes of text touched and its own peak memory.
//
//   bench-homebrew-walk BREW
#include "bench/OwnPeakMemory.h"

#include <simdjson.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// A document read whole, with simdjson's padding after it. Grown with realloc, which moves large
// blocks by remapping their pages rather than copying them, as a bare reader would.
class Output final {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    Output(Output&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(other.m_size)
        , m_capacity(other.m_capacity)
    {
    }
    ~Output() { std::free(m_data); }

    // Reads `descriptor` to its end; false on a read error or when memory runs out.
    bool readAll(int descriptor)
    {
        for (;;) {
            if (m_capacity - m_size < 65'536 + simdjson::SIMDJSON_PADDING && !grow())
                return false;
            const ssize_t got = read(descriptor, m_data + m_size, m_capacity - m_size - simdjson::SIMDJSON_PADDING);
            if (got == 0)
                return true;
            if (got < 0)
                return false;
            m_size += static_cast<size_t>(got);
        }
    }

    simdjson::padded_string_view view() const { return simdjson::padded_string_view(m_data, m_size, m_capacity); }

private:
    bool grow()
    {
        const size_t capacity = std::max<size_t>(2 * m_capacity, 1 << 20);
        char* grown = static_cast<char*>(std::realloc(m_data, capacity));
        if (!grown)
            return false;
        m_data = grown;
        m_capacity = capacity;
        return true;
    }

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Everything `brew` prints for `arguments`; nullopt when brew cannot be started or fails.
std::optional<Output> brewOutput(const char* brew, std::vector<const char*> arguments)
{
    int output[2];
    if (pipe(output) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    arguments.insert(arguments.begin(), brew);
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int started
        = posix_spawn(&child, brew, &actions, nullptr, const_cast<char* const*>(arguments.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    Output text;
    const bool read = text.readAll(output[0]);
    close(output[0]);
    int status = 0;
    if (started != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read)
        return std::nullopt;
    return text;
}

using simdjson::ondemand::array;
using simdjson::ondemand::object;
using simdjson::ondemand::value;

struct Walk {
    size_t touched = 0;

    void string(value field)
    {
        if (!field.is_null())
            touched += std::string_view(field.get_string()).size();
    }
    void flag(value field)
    {
        if (!field.is_null())
            touched += bool(field.get_bool());
    }
    void strings(value field)
    {
        if (field.type() == simdjson::ondemand::json_type::string) {
            string(field);
            return;
        }
        if (!field.is_null()) {
            for (value element : array(field))
                string(element);
        }
    }

    void formula(object entry)
    {
        for (auto field : entry) {
            const std::string_view key = field.unescaped_key();
            if (key == "name" || key == "full_name" || key == "desc" || key == "homepage")
                string(field.value());
            else if (key == "outdated")
                flag(field.value());
            else if (key == "versions") {
                for (auto version : object(field.value())) {
                    if (std::string_view(version.unescaped_key()) == "stable")
                        string(version.value());
                }
            } else if (key == "installed") {
                for (object keg : array(field.value())) {
                    for (auto kegField : keg) {
                        const std::string_view kegKey = kegField.unescaped_key();
                        if (kegKey == "version")
                            string(kegField.value());
                        else if (kegKey == "installed_on_request")
                            flag(kegField.value());
                    }
                }
            }
        }
    }

    void apps(value list)
    {
        for (value app : array(list)) {
            if (app.type() == simdjson::ondemand::json_type::object) {
                for (auto appField : object(app)) {
                    if (std::string_view(appField.unescaped_key()) == "target")
                        string(appField.value());
                }
            } else {
                string(app);
            }
        }
    }

    void cask(object entry)
    {
        for (auto field : entry) {
            const std::string_view key = field.unescaped_key();
            if (key == "token" || key == "desc" || key == "homepage" || key == "version")
                string(field.value());
            else if (key == "name" || key == "installed")
                strings(field.value());
            else if (key == "outdated")
                flag(field.value());
            else if (key == "artifacts") {
                for (object artifact : array(field.value())) {
                    for (auto artifactField : artifact) {
                        if (std::string_view(artifactField.unescaped_key()) == "app")
                            apps(artifactField.value());
                    }
                }
            }
        }
    }

    void outdatedEntry(object entry)
    {
        for (auto field : entry) {
            const std::string_view key = field.unescaped_key();
            if (key == "name" || key == "current_version")
                string(field.value());
            else if (key == "installed_versions")
                strings(field.value());
            else if (key == "pinned")
                flag(field.value());
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-homebrew-walk BREW\n");
        return 2;
    }
    const std::optional<Output> info = brewOutput(argv[1], {"info", "--json=v2", "--installed"});
    const std::optional<Output> outdated = brewOutput(argv[1], {"outdated", "--json=v2"});
    if (!info || !outdated) {
        std::fprintf(stderr, "brew failed\n");
        return 1;
    }
    simdjson::ondemand::parser parser;
    Walk walk;
    try {
        simdjson::ondemand::document document = parser.iterate(info->view());
        for (auto section : document.get_object()) {
            const std::string_view key = section.unescaped_key();
            for (object entry : array(section.value())) {
                if (key == "formulae")
                    walk.formula(entry);
                else
                    walk.cask(entry);
            }
        }
        simdjson::ondemand::document listed = parser.iterate(outdated->view());
        for (auto section : listed.get_object()) {
            for (object entry : array(section.value()))
                walk.outdatedEntry(entry);
        }
    } catch (const simdjson::simdjson_error& error) {
        std::fprintf(stderr, "walk failed: %s\n", error.what());
        return 1;
    }
    std::printf("%zu bytes touched\n", walk.touched);
    printOwnPeakMemory();
    return 0;
}
