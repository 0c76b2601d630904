#pragma once

#include "core/homebrew/BrewJsonReader.h"
#include "core/homebrew/FlexibleStringList.h"

#include <QString>

#include <optional>
#include <vector>

// The parts of `brew outdated --json=v2` that the merge uses; other keys are ignored.
// "installed_versions" may be a string or a list (casks print one, formulae a list).

struct BrewOutdatedItemDTO {
    QString name;
    std::optional<FlexibleStringList> installedVersions;
    std::optional<QString> currentVersion;
    std::optional<bool> pinned;

    static BrewOutdatedItemDTO read(BrewJsonReader& in, BrewJsonValue& json);

    bool operator==(const BrewOutdatedItemDTO&) const = default;
};

struct BrewOutdatedResponseDTO {
    std::vector<BrewOutdatedItemDTO> formulae;
    std::vector<BrewOutdatedItemDTO> casks;

    static BrewOutdatedResponseDTO read(BrewJsonReader& in, BrewJsonValue& json);

    bool operator==(const BrewOutdatedResponseDTO&) const = default;
};
