/*
 * Holds brew's version fields, which come as one string or as a list of strings, and reads either
 * shape without failing on others.
 */
#include "core/homebrew/FlexibleStringList.h"

std::optional<QString> FlexibleStringList::firstNonEmpty() const
{
    for (const QString& value : values) {
        // Returns the first value that is not blank, untrimmed: {" ", "1.2"} gives "1.2".
        if (!value.trimmed().isEmpty())
            return value;
    }
    return std::nullopt;
}

FlexibleStringList FlexibleStringList::read(BrewJsonReader& in, BrewJsonValue& json)
{
    using simdjson::ondemand::json_type;
    const std::optional<json_type> type = in.typeOf(json);
    if (type == json_type::string) {
        if (std::optional<QString> value = in.string(json))
            return FlexibleStringList{{*value}};
        return {};
    }
    // Null, numbers and objects are skipped and give an empty list.
    if (type != json_type::array) {
        in.skip(json);
        return {};
    }
    QStringList values;
    bool allStrings = true;
    in.array(json, [&](BrewJsonValue& element) {
        // After one element that is not a string, the whole list comes out empty: ["1", 2] gives
        // {}.
        if (allStrings && in.typeOf(element) == json_type::string) {
            values.append(in.string(element).value_or(QString()));
            in.charge(qint64(sizeof(QString)));
        } else {
            allStrings = false;
            in.skip(element);
        }
    });
    return allStrings ? FlexibleStringList{values} : FlexibleStringList{};
}
