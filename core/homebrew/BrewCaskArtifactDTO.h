#pragma once

#include "core/homebrew/BrewJsonReader.h"

#include <QStringList>

// The application bundles named by one element of a cask's "artifacts" list. Artifacts come in
// many shapes ({"app": [...]}, {"zap": [...]}, plain strings ...); reading one never fails, and
// only the "app" key of an object counts.
struct BrewCaskArtifactDTO {
    QStringList appNames;

    static BrewCaskArtifactDTO read(BrewJsonReader& in, BrewJsonValue& json);

    bool operator==(const BrewCaskArtifactDTO&) const = default;
};
