#include "core/homebrew/BrewCaskArtifactDTO.h"

namespace {

using simdjson::ondemand::json_type;

// The first element of a nested list when that is a string; the rest is read through.
std::optional<QString> firstStringOf(BrewJsonReader& in, BrewJsonValue& list)
{
    std::optional<QString> first;
    bool isFirst = true;
    in.array(list, [&](BrewJsonValue& element) {
        if (isFirst && in.typeOf(element) == json_type::string)
            first = in.string(element);
        else
            in.skip(element);
        isFirst = false;
    });
    return first;
}

// A mixed "app" list: strings are taken, a nested list gives its first element when that is a
// string, and anything else (a {"target": ...} object, null, a number) is passed over.
QStringList appNamesOfMixedList(BrewJsonReader& in, BrewJsonValue& list)
{
    QStringList names;
    in.array(list, [&](BrewJsonValue& element) {
        const std::optional<json_type> type = in.typeOf(element);
        std::optional<QString> name;
        if (type == json_type::string)
            name = in.string(element);
        else if (type == json_type::array)
            name = firstStringOf(in, element);
        else
            in.skip(element);
        if (name) {
            names.append(*name);
            in.charge(qint64(sizeof(QString)));
        }
    });
    return names;
}

QStringList appNamesOf(BrewJsonReader& in, BrewJsonValue& app)
{
    const std::optional<json_type> type = in.typeOf(app);
    if (type == json_type::array)
        return appNamesOfMixedList(in, app);
    if (type == json_type::string) {
        if (std::optional<QString> name = in.string(app))
            return {*name};
        return {};
    }
    in.skip(app);
    return {};
}

} // namespace

BrewCaskArtifactDTO BrewCaskArtifactDTO::read(BrewJsonReader& in, BrewJsonValue& json)
{
    BrewCaskArtifactDTO artifact;
    if (in.typeOf(json) != json_type::object) {
        in.skip(json);
        return artifact;
    }
    in.object(json, [&](std::string_view key, BrewJsonValue& value) {
        if (key == "app")
            artifact.appNames = appNamesOf(in, value);
        else
            in.skip(value);
    });
    return artifact;
}
