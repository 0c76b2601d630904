/*
 * Builds the brew info DTOs top-down from a BrewJsonReader: the response reads its "formulae" and
 * "casks" lists, whose elements in.list hands to BrewFormulaDTO::read and BrewCaskDTO::read, which
 * in turn read versions, kegs and artifacts. In every object each key's value is either read or
 * passed to skip, so unknown keys are walked past. Required keys are tracked with a flag and
 * reported through failMissing once the object is done. Errors are kept in the reader, not
 * returned, so a returned DTO may be partly filled.
 */
#include "core/homebrew/BrewInfoResponseDTO.h"

BrewFormulaVersionsDTO BrewFormulaVersionsDTO::read(BrewJsonReader& in, BrewJsonValue& json)
{
    BrewFormulaVersionsDTO versions;
    // Only "stable" is taken; a null or absent one leaves it empty.
    in.object(json, [&](std::string_view key, BrewJsonValue& value) {
        if (key == "stable")
            versions.stable = in.string(value);
        else
            in.skip(value);
    });
    return versions;
}

BrewInstalledFormulaDTO BrewInstalledFormulaDTO::read(BrewJsonReader& in, BrewJsonValue& json)
{
    BrewInstalledFormulaDTO keg;
    bool hasVersion = false;
    in.object(json, [&](std::string_view key, BrewJsonValue& value) {
        if (key == "version") {
            // The flag is set even when the value is null or of another type: that case already
            // failed in requiredString, and fail keeps only the first error.
            keg.version = in.requiredString(value).value_or(QString());
            hasVersion = true;
        } else if (key == "installed_on_request") {
            keg.installedOnRequest = in.boolean(value);
        } else {
            in.skip(value);
        }
    });
    // Reached only when the key was absent, giving a "required key is missing" error for
    // "version".
    if (!hasVersion)
        in.failMissing("version");
    return keg;
}

BrewFormulaDTO BrewFormulaDTO::read(BrewJsonReader& in, BrewJsonValue& json)
{
    BrewFormulaDTO formula;
    bool hasName = false;
    in.object(json, [&](std::string_view key, BrewJsonValue& value) {
        if (key == "name") {
            formula.name = in.requiredString(value).value_or(QString());
            hasName = true;
        } else if (key == "full_name") {
            formula.fullName = in.string(value);
        } else if (key == "desc") {
            formula.desc = in.string(value);
        } else if (key == "homepage") {
            formula.homepage = in.string(value);
        } else if (key == "versions") {
            // takeNull consumes a null, so a null "versions" becomes none, as an absent one does.
            formula.versions
                = in.takeNull(value) ? std::nullopt : std::optional(BrewFormulaVersionsDTO::read(in, value));
        } else if (key == "installed") {
            formula.installed = in.list<BrewInstalledFormulaDTO>(value);
        } else if (key == "outdated") {
            formula.outdated = in.boolean(value);
        } else {
            in.skip(value);
        }
    });
    if (!hasName)
        in.failMissing("name");
    return formula;
}

BrewCaskDTO BrewCaskDTO::read(BrewJsonReader& in, BrewJsonValue& json)
{
    BrewCaskDTO cask;
    bool hasToken = false;
    in.object(json, [&](std::string_view key, BrewJsonValue& value) {
        if (key == "token") {
            cask.token = in.requiredString(value).value_or(QString());
            hasToken = true;
        } else if (key == "name") {
            cask.name = in.strings(value);
        } else if (key == "desc") {
            cask.desc = in.string(value);
        } else if (key == "homepage") {
            cask.homepage = in.string(value);
        } else if (key == "version") {
            cask.version = in.string(value);
        } else if (key == "installed") {
            // "installed" goes through FlexibleStringList, which reads the varying shapes Homebrew
            // puts there.
            cask.installed = in.takeNull(value) ? std::nullopt : std::optional(FlexibleStringList::read(in, value));
        } else if (key == "outdated") {
            cask.outdated = in.boolean(value);
        } else if (key == "artifacts") {
            cask.artifacts = in.list<BrewCaskArtifactDTO>(value);
        } else {
            in.skip(value);
        }
    });
    if (!hasToken)
        in.failMissing("token");
    return cask;
}

BrewInfoResponseDTO BrewInfoResponseDTO::read(BrewJsonReader& in, BrewJsonValue& json)
{
    BrewInfoResponseDTO response;
    in.object(json, [&](std::string_view key, BrewJsonValue& value) {
        // A list the reader returns no value for becomes an empty vector, so the response's lists
        // are never optional.
        if (key == "formulae")
            response.formulae = in.list<BrewFormulaDTO>(value).value_or(std::vector<BrewFormulaDTO>{});
        else if (key == "casks")
            response.casks = in.list<BrewCaskDTO>(value).value_or(std::vector<BrewCaskDTO>{});
        else
            in.skip(value);
    });
    return response;
}
