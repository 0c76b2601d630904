#pragma once

// The floor side of brew's two documents, in plain C++ with simdjson and no Qt: brew run through a
// pipe as the program runs it, and its output walked with simdjson's On-Demand reader, touching the
// fields the program reads and no other.

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <vector>

// A document read whole, with simdjson's padding after it. Grown with realloc, which moves large
// blocks by remapping their pages rather than copying them, as a bare reader would.
class BrewText final {
public:
    BrewText() = default;
    BrewText(const BrewText&) = delete;
    BrewText& operator=(const BrewText&) = delete;
    BrewText(BrewText&& other) noexcept;
    ~BrewText();

    // Reads `descriptor` to its end; false on a read error or when memory runs out.
    bool readAll(int descriptor);
    simdjson::padded_string_view view() const;

private:
    bool grow();

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Everything `brew` prints for `arguments`; nullopt when brew cannot be started or fails.
std::optional<BrewText> brewOutput(const char* brew, std::vector<const char*> arguments);

// The bytes of text touched in `info` (brew info --json=v2 --installed) and `outdated` (brew
// outdated --json=v2); nullopt when either is not such a document.
std::optional<std::size_t> walkBrewDocuments(const BrewText& info, const BrewText& outdated);

// Runs `brew` for both documents one after the other and walks them; nullopt when brew fails or a
// document cannot be walked.
std::optional<std::size_t> fetchAndWalkBrew(const char* brew);
