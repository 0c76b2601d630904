/*
 * Runs brew commands as child processes, reads each one's standard output into a growable buffer
 * that keeps spare bytes past the text, and walks the resulting JSON with the simdjson on-demand
 * parser. brewOutput produces a BrewText, walkBrewDocuments reads the fields of formulae, casks
 * and outdated entries from two of them, and fetchAndWalkBrew chains the two steps. The walk adds
 * up the byte length of every string it reads and one for each true flag, and reports that total.
 */
#include "bench/BareBrewWalk.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

// Passed to the child so that brew runs with this process's environment.
extern char** environ;

// The moved-from text keeps a null pointer, and free does nothing with null, so only the new owner
// frees the buffer.
BrewText::BrewText(BrewText&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(other.m_size)
    , m_capacity(other.m_capacity)
{
}

BrewText::~BrewText()
{
    std::free(m_data);
}

// Reads until end of file, making sure there are at least 64 KiB plus the padding free before each
// read. A read never touches the last SIMDJSON_PADDING bytes, so view always has its padding.
// Returns false on a read error or a failed grow.
bool BrewText::readAll(int descriptor)
{
    for (;;) {
        if (m_capacity - m_size < 65'536 + simdjson::SIMDJSON_PADDING && !grow())
            return false;
        const ssize_t got = read(descriptor, m_data + m_size, m_capacity - m_size - simdjson::SIMDJSON_PADDING);
        if (got == 0)
            return true;
        if (got < 0)
            return false;
        m_size += static_cast<std::size_t>(got);
    }
}

// Passing the capacity tells simdjson that the bytes past m_size, at least SIMDJSON_PADDING of
// them, belong to the buffer.
simdjson::padded_string_view BrewText::view() const
{
    return simdjson::padded_string_view(m_data, m_size, m_capacity);
}

bool BrewText::grow()
{
    // The first grow gives 1 MiB, and later ones double it: 1, 2, 4 MiB.
    const std::size_t capacity = std::max<std::size_t>(2 * m_capacity, 1 << 20);
    char* grown = static_cast<char*>(std::realloc(m_data, capacity));
    // When realloc fails, the old buffer stays in place and stays owned.
    if (!grown)
        return false;
    m_data = grown;
    m_capacity = capacity;
    return true;
}

// argv gets the program path first and a null terminator last. The child's standard output is the
// pipe's write end.
std::optional<BrewText> brewOutput(const char* brew, std::vector<const char*> arguments)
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
    // The parent must close its copy of the write end; otherwise the read never sees end of file.
    close(output[1]);
    BrewText text;
    const bool read = text.readAll(output[0]);
    close(output[0]);
    int status = 0;
    // When the spawn failed, the check stops before waitpid. Output counts only if the child
    // exited with status 0 and everything was read.
    if (started != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read)
        return std::nullopt;
    return text;
}

namespace {

using simdjson::ondemand::array;
using simdjson::ondemand::object;
using simdjson::ondemand::value;

// Total byte length of the strings read, plus one for each true flag.
struct Walk {
    std::size_t touched = 0;

    void string(value field)
    {
        // Null fields are skipped. A value of the wrong type throws simdjson_error, which
        // walkBrewDocuments catches.
        if (!field.is_null())
            touched += std::string_view(field.get_string()).size();
    }
    void flag(value field)
    {
        if (!field.is_null())
            touched += bool(field.get_bool());
    }
    // Accepts either a single string or an array of strings, for example "1.2" or ["1.2", "1.3"].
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
                // Of the versions, only "stable" is read.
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
        // Each app artifact is either an object whose "target" is read or a plain string.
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

std::optional<std::size_t> walkBrewDocuments(const BrewText& info, const BrewText& outdated)
{
    simdjson::ondemand::parser parser;
    Walk walk;
    try {
        simdjson::ondemand::document document = parser.iterate(info.view());
        // Every top-level section other than "formulae" is walked as casks.
        for (auto section : document.get_object()) {
            const std::string_view key = section.unescaped_key();
            for (object entry : array(section.value())) {
                if (key == "formulae")
                    walk.formula(entry);
                else
                    walk.cask(entry);
            }
        }
        // Reusing the parser ends the first document, which is fully read by this point.
        simdjson::ondemand::document listed = parser.iterate(outdated.view());
        for (auto section : listed.get_object()) {
            for (object entry : array(section.value()))
                walk.outdatedEntry(entry);
        }
    } catch (const simdjson::simdjson_error&) {
        return std::nullopt;
    }
    return walk.touched;
}

std::optional<std::size_t> fetchAndWalkBrew(const char* brew)
{
    // The two commands run one after the other; if either fails, the result is nothing.
    const std::optional<BrewText> info = brewOutput(brew, {"info", "--json=v2", "--installed"});
    const std::optional<BrewText> outdated = brewOutput(brew, {"outdated", "--json=v2"});
    if (!info || !outdated)
        return std::nullopt;
    return walkBrewDocuments(*info, *outdated);
}
