/*
 * Builds synthetic brew JSON documents from package indices alone: formula(index) and cask(index)
 * derive every name, version, digest and flag from the index, so the same count yields the same
 * bytes on each run. infoDocument and outdatedDocument share DocumentSize and the step constants,
 * which keeps the outdated list exactly the info entries whose outdated flag is set.
 * outdatedPackagesOf recomputes that count arithmetically instead of parsing the documents.
 * prettyPrinted reshapes Qt's output before either document is returned, and writeStandInBrew puts
 * both documents and a small shell script named brew on disk to replay them.
 */
#include "bench/BrewDocuments.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every formulaStep-th formula and every caskStep-th cask is outdated; every pinStep-th formula
// is pinned.
constexpr int formulaStep = 5;
constexpr int caskStep = 3;
constexpr int pinStep = 50;
// A pinned index is a multiple of 50 and therefore of 5, so every pinned formula is also outdated;
// outdatedPackagesOf subtracts the pinned count from the outdated count on that basis.
static_assert(pinStep % formulaStep == 0);

// How many formulae and casks make up a document of `packages` packages.
struct DocumentSize {
    int formulae;
    int casks;

    // Integer division gives the cask count. For example, 100 packages give 80 formulae and 20
    // casks, 103 give 83 and 20, and fewer than 5 packages give no casks at all.
    explicit DocumentSize(int packages)
        : formulae(packages - packages / 5)
        , casks(packages / 5)
    {
    }
};

QString sha256(const QString& seed)
{
    // Lowercase hex of the SHA-256 of the UTF-8 seed, 64 characters; the same seed always gives
    // the same digest, so documents are reproducible.
    return QString::fromLatin1(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString version(int index, int bump = 0)
{
    // Index 20 with bump 1 gives 1+20%7=7, 20%13=7, 20%5+1=1, so "7.7.1". A nonzero bump changes
    // only the last part, so stable and installed versions of one index always differ.
    return QStringLiteral("%1.%2.%3").arg(1 + index % 7).arg(index % 13).arg(index % 5 + bump);
}

QString formulaName(int index)
{
    static const char* const stems[] = {"lib", "py", "go", "node", "rust", "x", "open", "g"};
    static const char* const roots[] = {"zstd", "curl", "yaml", "sqlite", "proto", "ssl", "jpeg", "uv", "ffi", "gmp"};
    // Index 20 picks stems[4] "rust" and roots[20/8%10=2] "yaml", giving "rustyaml20"; the index
    // suffix keeps every name distinct even when stem and root repeat.
    return QString::fromLatin1(stems[index % 8]) + QString::fromLatin1(roots[index / 8 % 10]) + QString::number(index);
}

QJsonObject bottle(const QString& name, const QString& stable)
{
    static const char* const platforms[] = {"arm64_sequoia", "arm64_sonoma", "arm64_ventura", "arm64_monterey",
        "arm64_big_sur", "sonoma", "ventura", "monterey", "big_sur", "arm64_linux", "x86_64_linux"};
    QJsonObject files;
    for (const char* platform : platforms) {
        // Each platform gets its own digest because the platform name is part of the seed along
        // with name and stable version.
        const QString digest = sha256(name + QLatin1String(platform) + stable);
        files.insert(QLatin1String(platform),
            QJsonObject{{"cellar", QStringLiteral(":any_skip_relocation")},
                {"url", QStringLiteral("https://ghcr.io/v2/homebrew/core/%1/blobs/sha256:%2").arg(name, digest)},
                {"sha256", digest}});
    }
    return {
        {"stable", QJsonObject{{"rebuild", 0}, {"root_url", "https://ghcr.io/v2/homebrew/core"}, {"files", files}}}};
}

QJsonArray runtimeDependencies(int index)
{
    QJsonArray dependencies;
    // A formula has index % 9 runtime dependencies, from 0 to 8. Index 20 has two, named after
    // indices 140 and 141, and only the first two of any list are marked as declared directly.
    for (int dependency = 0; dependency < index % 9; ++dependency) {
        const QString depVersion = version(index + dependency);
        dependencies.append(
            QJsonObject{{"full_name", formulaName((index * 7 + dependency) % 600)}, {"version", depVersion},
                {"revision", 0}, {"pkg_version", depVersion}, {"declared_directly", dependency < 2}});
    }
    return dependencies;
}

QJsonObject keg(const QString& kegVersion, int index, bool onRequest)
{
    // Install times grow by 3600 per index, and installed_as_dependency is always the opposite of
    // installed_on_request.
    return {{"version", kegVersion}, {"used_options", QJsonArray()}, {"built_as_bottle", true},
        {"poured_from_bottle", true}, {"time", 1700000000 + index * 3600},
        {"runtime_dependencies", runtimeDependencies(index)}, {"installed_as_dependency", !onRequest},
        {"installed_on_request", onRequest}};
}

QJsonObject formula(int index)
{
    const QString name = formulaName(index);
    const QString stable = version(index, 1);
    // The main keg is on request unless the index is a multiple of 3.
    QJsonArray installed{keg(version(index), index, index % 3 != 0)};
    // Every ninth index is also a multiple of 3, so both kegs are then installed as dependencies.
    // The extra keg, version(index + 1), is put first, while linked_keg still names
    // version(index). Index 9 holds "4.10.0" then "3.9.4".
    if (index % 9 == 0)
        installed.prepend(keg(version(index + 1), index, false));
    QJsonArray dependencies;
    // Uses the same count and the same (index * 7 + dependency) % 600 names as
    // runtimeDependencies, so declared and runtime dependency lists agree.
    for (int dependency = 0; dependency < index % 9; ++dependency)
        dependencies.append(formulaName((index * 7 + dependency) % 600));
    return {
        {"name", name},
        {"full_name", index % 40 == 0 ? QStringLiteral("example/tap/") + name : name},
        {"tap", index % 40 == 0 ? QStringLiteral("example/tap") : QStringLiteral("homebrew/core")},
        {"oldname", QJsonValue::Null},
        {"oldnames", QJsonArray()},
        {"aliases", QJsonArray{name + QStringLiteral("-cli")}},
        {"versioned_formulae", QJsonArray()},
        {"desc", QStringLiteral("Library and command-line tools for %1 data").arg(name)},
        {"license", "Apache-2.0"},
        {"homepage", QStringLiteral("https://%1.example.org/").arg(name)},
        {"versions", QJsonObject{{"stable", stable}, {"head", "HEAD"}, {"bottle", true}}},
        {"urls",
            QJsonObject{
                {"stable",
                    QJsonObject{{"url", QStringLiteral("https://downloads.example.org/%1-%2.tar.gz").arg(name, stable)},
                        {"tag", QJsonValue::Null}, {"revision", QJsonValue::Null}, {"using", QJsonValue::Null},
                        {"checksum", sha256(name + stable)}}},
                {"head",
                    QJsonObject{{"url", QStringLiteral("https://github.com/example/%1.git").arg(name)},
                        {"branch", "main"}, {"using", QJsonValue::Null}}}}},
        {"revision", index % 4},
        {"version_scheme", 0},
        {"bottle", bottle(name, stable)},
        {"pour_bottle_only_if", QJsonValue::Null},
        {"keg_only", index % 17 == 0},
        {"keg_only_reason", QJsonValue::Null},
        {"options", QJsonArray()},
        {"build_dependencies", QJsonArray{"cmake", "pkgconf"}},
        {"dependencies", dependencies},
        {"test_dependencies", QJsonArray()},
        {"recommended_dependencies", QJsonArray()},
        {"optional_dependencies", QJsonArray()},
        {"uses_from_macos", QJsonArray{"zlib", "libxml2"}},
        {"uses_from_macos_bounds", QJsonArray{QJsonObject(), QJsonObject()}},
        {"requirements", QJsonArray()},
        {"conflicts_with", QJsonArray()},
        {"conflicts_with_reasons", QJsonArray()},
        {"link_overwrite", QJsonArray()},
        {"caveats",
            index % 11 == 0 ? QJsonValue(
                QStringLiteral("To start %1 now and restart at login:\n  brew services start %1").arg(name))
                            : QJsonValue(QJsonValue::Null)},
        {"installed", installed},
        {"linked_keg", version(index)},
        {"pinned", index % pinStep == 0},
        {"outdated", index % formulaStep == 0},
        {"deprecated", false},
        {"deprecation_date", QJsonValue::Null},
        {"deprecation_reason", QJsonValue::Null},
        {"disabled", false},
        {"disable_date", QJsonValue::Null},
        {"disable_reason", QJsonValue::Null},
        {"post_install_defined", index % 13 == 0},
        {"service", QJsonValue::Null},
        {"tap_git_head", sha256(QStringLiteral("core")).left(40)},
        {"ruby_source_path", QStringLiteral("Formula/%1/%2.rb").arg(name.left(1), name)},
        {"ruby_source_checksum", QJsonObject{{"sha256", sha256(name + QStringLiteral(".rb"))}}},
    };
}

QString caskToken(int index)
{
    static const char* const words[] = {"lumen", "prism", "quill", "rune", "sable", "torch", "umber", "vale"};
    // Index 10 gives words[2] and the suffix, "quill-10".
    return QString::fromLatin1(words[index % 8]) + QLatin1Char('-') + QString::number(index);
}

QJsonObject cask(int index)
{
    const QString token = caskToken(index);
    // Only the first character is upper-cased: "quill-10" becomes "Quill-10.app", which the binary
    // artifact path below reuses.
    const QString appName = token.left(1).toUpper() + token.mid(1) + QStringLiteral(".app");
    QJsonArray app{appName};
    // Every tenth cask, starting at 0, gets a second app artifact with a target name.
    if (index % 10 == 0)
        app.append(QJsonObject{{"target", token + QStringLiteral(" Pro.app")}});
    QJsonArray trash;
    for (const char* folder : {"Application Support", "Caches", "Preferences", "Saved Application State", "Logs",
             "Containers", "Group Containers", "HTTPStorages", "WebKit", "Cookies"})
        trash.append(QStringLiteral("~/Library/%1/com.example.%2").arg(QLatin1String(folder), token));
    // Every fourth cask reports installed as an array and the rest as a plain string, so both
    // shapes appear in one document.
    const QJsonValue installed = index % 4 == 0 ? QJsonValue(QJsonArray{version(index)}) : QJsonValue(version(index));
    QJsonArray languages;
    for (const char* language : {"en", "de", "fr", "ja", "tr", "zh-CN"})
        languages.append(QLatin1String(language));
    return {
        {"token", token},
        {"full_token", token},
        {"old_tokens", QJsonArray()},
        {"tap", "homebrew/cask"},
        {"name", QJsonArray{token.toUpper(), token}},
        {"desc", QStringLiteral("Desktop client for %1").arg(token)},
        {"homepage", QStringLiteral("https://%1.example.com/").arg(token)},
        {"url", QStringLiteral("https://downloads.example.com/%1/%2/%1-universal.dmg").arg(token, version(index, 2))},
        {"url_specs", QJsonObject{{"verified", "downloads.example.com/"}}},
        {"version", version(index, 2)},
        {"installed", installed},
        {"installed_time", 1700000000 + index * 60},
        {"bundle_version", QJsonValue::Null},
        {"bundle_short_version", QJsonValue::Null},
        {"outdated", index % caskStep == 0},
        {"sha256", sha256(token)},
        {"artifacts",
            QJsonArray{QJsonObject{{"uninstall",
                           QJsonArray{QJsonObject{
                               {"quit", "com.example." + token}, {"launchctl", "com.example." + token + ".helper"}}}}},
                QJsonObject{{"app", app}},
                QJsonObject{{"binary", QJsonArray{"$APPDIR/" + appName + "/Contents/MacOS/" + token}}},
                QJsonObject{{"zap", QJsonArray{QJsonObject{{"trash", trash}}}}}}},
        {"caveats", QJsonValue::Null},
        {"depends_on", QJsonObject{{"macos", QJsonObject{{">=", QJsonArray{"12"}}}}}},
        {"conflicts_with", QJsonValue::Null},
        {"container", QJsonValue::Null},
        {"auto_updates", index % 2 == 0},
        {"deprecated", false},
        {"deprecation_date", QJsonValue::Null},
        {"deprecation_reason", QJsonValue::Null},
        {"disabled", false},
        {"disable_date", QJsonValue::Null},
        {"disable_reason", QJsonValue::Null},
        {"tap_git_head", sha256(QStringLiteral("cask")).left(40)},
        {"languages", languages},
        {"ruby_source_path", QStringLiteral("Casks/%1/%2.rb").arg(token.left(1), token)},
        {"ruby_source_checksum", QJsonObject{{"sha256", sha256(token + QStringLiteral(".rb"))}}},
    };
}

// brew prints its JSON with two spaces of indentation; Qt indents with four.
QByteArray prettyPrinted(const QJsonObject& object)
{
    QByteArray text;
    // Qt's indented output uses four spaces per nesting level.
    for (const QByteArray& line : QJsonDocument(object).toJson(QJsonDocument::Indented).split('\n')) {
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == ' ')
            ++indent;
        // Halving the leading spaces turns level n from 4n into 2n spaces, e.g. 8 becomes 4; the
        // rest of the line is untouched.
        text += line.mid(indent / 2) + '\n';
    }
    // The split leaves an empty last piece, giving extra trailing newlines; trimming and adding
    // one leaves exactly one.
    return text.trimmed() + '\n';
}

QByteArray infoDocument(const DocumentSize& options)
{
    QJsonArray formulae;
    // Indices start at 0, so formula 0 is pinned, outdated, in the other tap and has two kegs.
    for (int index = 0; index < options.formulae; ++index)
        formulae.append(formula(index));
    QJsonArray casks;
    for (int index = 0; index < options.casks; ++index)
        casks.append(cask(index));
    return prettyPrinted({{"formulae", formulae}, {"casks", casks}});
}

QByteArray outdatedDocument(const DocumentSize& options)
{
    QJsonArray formulae;
    // Stepping by formulaStep visits exactly the indices whose outdated flag formula() sets, so
    // this list matches the info document.
    for (int index = 0; index < options.formulae; index += formulaStep) {
        formulae.append(QJsonObject{{"name", formulaName(index)}, {"installed_versions", QJsonArray{version(index)}},
            {"current_version", version(index, 1)}, {"pinned", index % pinStep == 0},
            {"pinned_version", index % pinStep == 0 ? QJsonValue(version(index)) : QJsonValue()}});
    }
    QJsonArray casks;
    // Visits the casks formula-style by caskStep; current_version uses bump 2, matching the
    // version field cask() writes.
    for (int index = 0; index < options.casks; index += caskStep) {
        casks.append(QJsonObject{{"name", caskToken(index)}, {"installed_versions", QJsonArray{version(index)}},
            {"current_version", version(index, 2)}});
    }
    return prettyPrinted({{"formulae", formulae}, {"casks", casks}});
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // WriteOnly truncates an existing file; the result is true only when opening succeeds and
    // every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

BrewDocuments generatedBrewDocuments(int packages)
{
    const DocumentSize size(packages);
    // Both documents come from one DocumentSize, so their formula and cask counts match.
    return {.info = infoDocument(size), .outdated = outdatedDocument(size)};
}

OutdatedPackages outdatedPackagesOf(int packages)
{
    const DocumentSize size(packages);
    // (count + step - 1) / step is the number of multiples of step in [0, count). For 100
    // packages: 80 formulae give 16 outdated minus 2 pinned (0 and 50), so 14, and 20 casks give 7
    // (0, 3, ..., 18).
    const auto steps = [](int count, int step) { return (count + step - 1) / step; };
    // Pinned formulae are outdated ones too: pinStep is a multiple of formulaStep.
    return {.formulae = steps(size.formulae, formulaStep) - steps(size.formulae, pinStep),
        .casks = steps(size.casks, caskStep)};
}

bool writeStandInBrew(const QString& folder, const BrewDocuments& documents)
{
    const QString info = folder + QStringLiteral("/info.json");
    const QString outdated = folder + QStringLiteral("/outdated.json");
    const QString brew = folder + QStringLiteral("/bin/brew");
    // The case compares the whole argument string, so only these two exact commands print a
    // document; any other arguments fall through to esac and print nothing.
    const QByteArray script = "#!/bin/sh\n"
                              "case \"$*\" in\n"
                              "\"info --json=v2 --installed\") exec cat '"
        + info.toUtf8()
        + "' ;;\n"
          "\"outdated --json=v2\") exec cat '"
        + outdated.toUtf8()
        + "' ;;\n"
          "esac\n";
    // mkpath also creates folder itself. The && chain stops at the first failure, leaving files
    // already written, and the owner-only execute bit is set last, after the script exists.
    return QDir().mkpath(folder + QStringLiteral("/bin")) && writeFile(info, documents.info)
        && writeFile(outdated, documents.outdated) && writeFile(brew, script)
        && QFile::setPermissions(brew, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
