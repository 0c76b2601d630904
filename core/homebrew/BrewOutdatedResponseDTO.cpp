/*
 * Turns brew's outdated report into records: the response's reader gives "formulae" and "casks" to
 * the reader's list, which calls the item reader once for each element. An item keeps its name,
 * versions and pin flag and skips other keys; an item without "name" fails the whole reading.
 */
#include "core/homebrew/BrewOutdatedResponseDTO.h"

BrewOutdatedItemDTO BrewOutdatedItemDTO::read(BrewJsonReader& in, BrewJsonValue& json)
{
    BrewOutdatedItemDTO item;
    // Set even when the name is null, so that case reports through requiredString's failure rather
    // than as a missing key.
    bool hasName = false;
    in.object(json, [&](std::string_view key, BrewJsonValue& value) {
        if (key == "name") {
            item.name = in.requiredString(value).value_or(QString());
            hasName = true;
        } else if (key == "installed_versions") {
            // A string or a list goes to FlexibleStringList; any other type gives an empty list
            // without failing.
            item.installedVersions
                = in.takeNull(value) ? std::nullopt : std::optional(FlexibleStringList::read(in, value));
        } else if (key == "current_version") {
            item.currentVersion = in.string(value);
        } else if (key == "pinned") {
            item.pinned = in.boolean(value);
        } else {
            in.skip(value);
        }
    });
    if (!hasName)
        in.failMissing("name");
    return item;
}

BrewOutdatedResponseDTO BrewOutdatedResponseDTO::read(BrewJsonReader& in, BrewJsonValue& json)
{
    using Items = std::vector<BrewOutdatedItemDTO>;
    BrewOutdatedResponseDTO response;
    in.object(json, [&](std::string_view key, BrewJsonValue& value) {
        if (key == "formulae")
            response.formulae = in.list<BrewOutdatedItemDTO>(value).value_or(Items{});
        else if (key == "casks")
            response.casks = in.list<BrewOutdatedItemDTO>(value).value_or(Items{});
        else
            in.skip(value);
    });
    return response;
}
