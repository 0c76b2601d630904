#pragma once

#include "core/homebrew/BrewCaskArtifactDTO.h"
#include "core/homebrew/BrewJsonReader.h"
#include "core/homebrew/FlexibleStringList.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The parts of `brew info --json=v2 --installed` that the Homebrew list is built from. Other keys
// are ignored. Types are strict (a number where text belongs fails the whole document) except in
// the spots Homebrew itself fills with varying shapes: a cask's "installed" and its artifacts.
// Each `read` takes one value from a BrewJsonReader; what it returns counts only while the reader
// has not failed.

struct BrewFormulaVersionsDTO {
    std::optional<QString> stable;

    static BrewFormulaVersionsDTO read(BrewJsonReader& in, BrewJsonValue& json);

    bool operator==(const BrewFormulaVersionsDTO&) const = default;
};

// One installed keg of a formula.
struct BrewInstalledFormulaDTO {
    QString version;
    std::optional<bool> installedOnRequest;

    static BrewInstalledFormulaDTO read(BrewJsonReader& in, BrewJsonValue& json);

    bool operator==(const BrewInstalledFormulaDTO&) const = default;
};

struct BrewFormulaDTO {
    QString name;
    std::optional<QString> fullName;
    std::optional<QString> desc;
    std::optional<QString> homepage;
    std::optional<BrewFormulaVersionsDTO> versions;
    std::optional<std::vector<BrewInstalledFormulaDTO>> installed;
    std::optional<bool> outdated;

    static BrewFormulaDTO read(BrewJsonReader& in, BrewJsonValue& json);

    bool operator==(const BrewFormulaDTO&) const = default;
};

struct BrewCaskDTO {
    QString token;
    std::optional<QStringList> name;
    std::optional<QString> desc;
    std::optional<QString> homepage;
    std::optional<QString> version;
    std::optional<FlexibleStringList> installed;
    std::optional<bool> outdated;
    std::optional<std::vector<BrewCaskArtifactDTO>> artifacts;

    static BrewCaskDTO read(BrewJsonReader& in, BrewJsonValue& json);

    bool operator==(const BrewCaskDTO&) const = default;
};

struct BrewInfoResponseDTO {
    std::vector<BrewFormulaDTO> formulae;
    std::vector<BrewCaskDTO> casks;

    static BrewInfoResponseDTO read(BrewJsonReader& in, BrewJsonValue& json);

    bool operator==(const BrewInfoResponseDTO&) const = default;
};
