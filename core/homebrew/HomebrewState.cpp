/*
 * Builds the list of installed Homebrew packages from two brew runs. fetchInstalledAndOutdated
 * runs brew info, with its output prepared by BrewWhiteSpaceDropper as it arrives, and parses it
 * into a HomebrewInstalledSnapshot. It then runs brew outdated and, when that output is usable,
 * folds it in through merge. The parse functions read documents through readBrewDocument, whose
 * BrewJsonReader stops on the cancellation token, then turn the DTOs into HomebrewItem and
 * HomebrewOutdatedEntry values. merge matches entries to items by lowercased name within formulae
 * and within casks, then sorts canonically.
 */
#include "core/homebrew/HomebrewState.h"

#include "core/homebrew/BrewInfoResponseDTO.h"
#include "core/homebrew/BrewOutdatedResponseDTO.h"
#include "core/homebrew/HomebrewCanonicalOrder.h"
#include "kit/foundation/TruneProcessError.h"

#include <QHash>

#include <algorithm>

namespace {

// The last keg in the list gives the version: kegs "1.0" then "1.2" give "1.2". An absent or empty
// keg list gives nullopt.
std::optional<QString> lastInstalledVersion(const BrewFormulaDTO& formula)
{
    if (!formula.installed || formula.installed->empty())
        return std::nullopt;
    return formula.installed->back().version;
}

// Kegs without the flag say nothing about it; a formula is a mere dependency only when some keg
// says so and none says it was asked for.
bool isInstalledOnRequest(const BrewFormulaDTO& formula)
{
    // A formula with no keg list at all counts as installed on request.
    if (!formula.installed)
        return true;
    const auto& kegs = *formula.installed;
    const auto carriesFlag = [](const BrewInstalledFormulaDTO& keg) { return keg.installedOnRequest.has_value(); };
    // Traced: flags [unset, unset] give true, [unset, false] give false, and [false, true] give
    // true.
    if (std::none_of(kegs.begin(), kegs.end(), carriesFlag))
        return true;
    return std::any_of(kegs.begin(), kegs.end(),
        [](const BrewInstalledFormulaDTO& keg) { return keg.installedOnRequest.value_or(false); });
}

HomebrewItem formulaItem(const BrewFormulaDTO& formula)
{
    const std::optional<QString> installedVersion = lastInstalledVersion(formula);
    // The latest version falls back to the installed version, then to an empty string.
    const std::optional<QString> stable = formula.versions ? formula.versions->stable : std::nullopt;
    return HomebrewItem(formula.name, formula.fullName, false, installedVersion,
        stable.value_or(installedVersion.value_or(QString())), formula.outdated.value_or(false),
        formula.desc.value_or(QString()), formula.homepage, installedVersion.has_value(), {},
        isInstalledOnRequest(formula));
}

// App names of every artifact are appended in order; a cask without artifacts gives an empty list.
QStringList appArtifactsOf(const BrewCaskDTO& cask)
{
    QStringList names;
    if (cask.artifacts) {
        for (const BrewCaskArtifactDTO& artifact : *cask.artifacts)
            names.append(artifact.appNames);
    }
    return names;
}

HomebrewItem caskItem(const BrewCaskDTO& cask)
{
    // The installed value may be one string or a list; its first non-blank value is used as
    // written.
    const std::optional<QString> installedVersion = cask.installed ? cask.installed->firstNonEmpty() : std::nullopt;
    // The first display name counts even when it is empty.
    const std::optional<QString> fullName
        = cask.name && !cask.name->isEmpty() ? std::optional(cask.name->first()) : std::optional(cask.token);
    // Casks are always passed as installed on request, and they carry their app names where
    // formulae pass none.
    return HomebrewItem(cask.token, fullName, true, installedVersion,
        cask.version.value_or(installedVersion.value_or(QString())), cask.outdated.value_or(false),
        cask.desc.value_or(QString()), cask.homepage, installedVersion.has_value(), appArtifactsOf(cask), true);
}

HomebrewOutdatedEntry outdatedEntry(const BrewOutdatedItemDTO& item, bool isCask)
{
    // A missing installedVersions gives an empty list, and a missing currentVersion an empty
    // string.
    return HomebrewOutdatedEntry{
        .name = item.name,
        .isCask = isCask,
        .installedVersions = item.installedVersions ? item.installedVersions->values : QStringList(),
        .currentVersion = item.currentVersion.value_or(QString()),
        // Casks cannot be pinned; a "pinned" key on one means nothing.
        .isPinned = !isCask && item.pinned.value_or(false),
    };
}

std::vector<HomebrewOutdatedEntry> outdatedEntries(const std::vector<BrewOutdatedItemDTO>& items, bool isCask)
{
    std::vector<HomebrewOutdatedEntry> entries;
    entries.reserve(items.size());
    for (const BrewOutdatedItemDTO& item : items)
        entries.push_back(outdatedEntry(item, isCask));
    return entries;
}

// One of brew's documents read into `Response`; the reader is gone, and with it the parser's index
// of the text, before the caller makes its items.
template <typename Response, typename Text>
TruneJsonResult<Response> readBrewDocument(Text json, const HomebrewService::Cancellation& cancellation)
{
    // The stop pointer is null when no token is given, and otherwise stays valid because the
    // caller holds the shared pointer for the whole call.
    BrewJsonReader reader(BrewJsonLimits{.stop = cancellation.get()});
    Response response;
    // Response::read runs only inside the callback, while the root value exists; any reader error
    // returns before the response is used.
    if (const std::optional<TruneJsonError> error
        = reader.read(std::move(json), [&](BrewJsonValue& root) { response = Response::read(reader, root); }))
        return std::unexpected(*error);
    return response;
}

using OutdatedLookup = QHash<QString, const HomebrewOutdatedEntry*>;

// Homebrew prints each name once; should a list ever repeat one (or differ only in case), the
// first entry counts rather than the lookup failing.
OutdatedLookup lookupByLowercasedName(const std::vector<HomebrewOutdatedEntry>& entries)
{
    OutdatedLookup lookup;
    lookup.reserve(static_cast<qsizetype>(entries.size()));
    for (const HomebrewOutdatedEntry& entry : entries) {
        // "Wget" and "wget" share the key "wget", so whichever comes first is kept.
        const QString key = entry.name.toLower();
        if (!lookup.contains(key))
            lookup.insert(key, &entry);
    }
    return lookup;
}

void applyOutdatedState(HomebrewItem& item, const OutdatedLookup& lookup, bool trustOutdated)
{
    // A name with no entry gives nullptr.
    const HomebrewOutdatedEntry* entry = lookup.value(item.name.toLower());
    if (!entry) {
        // Without trust, an absent entry leaves brew info's outdated flag as it was.
        if (trustOutdated)
            item.isOutdated = false;
        return;
    }
    // brew outdated lists installed packages only, even where brew info says "installed": null.
    item.isInstalled = true;
    // A pinned entry still marks the item installed, but it clears outdated and leaves both
    // versions untouched.
    if (entry->isPinned) {
        item.isOutdated = false;
        return;
    }
    item.isOutdated = true;
    // An empty current version keeps the latest version that brew info gave.
    if (!entry->currentVersion.isEmpty())
        item.latestVersion = entry->currentVersion;
    // Only a missing installed version is filled, with the last listed one: ["1.0", "1.1"] gives
    // "1.1".
    if (!item.installedVersion && !entry->installedVersions.isEmpty())
        item.installedVersion = entry->installedVersions.last();
}

// The outdated list only refines the installed one: when brew outdated fails, prints nothing or
// prints something unreadable, the flags of brew info stand.
std::optional<HomebrewOutdatedSnapshot> usableOutdatedList(
    const TruneProcessResult& run, const HomebrewService::Cancellation& cancellation)
{
    // A non-zero exit or empty output gives no list, so the caller does not take absence from it
    // as proof of being up to date.
    if (run.exitCode != 0 || run.stdout.isEmpty())
        return std::nullopt;
    TruneJsonResult<HomebrewOutdatedSnapshot> snapshot = HomebrewService::parseOutdatedJSON(run.stdout, cancellation);
    if (!snapshot)
        return std::nullopt;
    return std::move(*snapshot);
}

// The snapshot of a read `brew info` document.
TruneJsonResult<HomebrewInstalledSnapshot> installedSnapshot(const TruneJsonResult<BrewInfoResponseDTO>& response)
{
    // A read error passes through unchanged, and no items are made.
    if (!response)
        return std::unexpected(response.error());
    HomebrewInstalledSnapshot snapshot;
    snapshot.formulae.reserve(response->formulae.size());
    for (const BrewFormulaDTO& formula : response->formulae)
        snapshot.formulae.push_back(formulaItem(formula));
    snapshot.casks.reserve(response->casks.size());
    for (const BrewCaskDTO& cask : response->casks)
        snapshot.casks.push_back(caskItem(cask));
    return snapshot;
}

} // namespace

namespace HomebrewService {

std::expected<std::vector<HomebrewItem>, HomebrewCommandError> fetchInstalledAndOutdated(
    const Cancellation& cancellation)
{
    const std::optional<QString> brew = brewExecutableURL();
    if (!brew)
        return std::unexpected(HomebrewServiceError::brewNotInstalled());
    const QMap<QString, QString> environment = commandEnvironment(true);

    // The document is made ready for the parser while brew still prints it, a piece at a time
    // right after each read, so it is ready as soon as brew is done.
    BrewWhiteSpaceDropper dropper;
    // The shaper sees each captured piece and whether output has ended, and up to 256 MiB of
    // output is allowed.
    auto info = runBrew(*brew, {QStringLiteral("info"), QStringLiteral("--json=v2"), QStringLiteral("--installed")},
        environment, BrewOutput::largeDocument, cancellation, {},
        [&dropper](QByteArray& captured, bool ended) { dropper.take(captured, ended); });
    if (!info)
        return std::unexpected(info.error());
    // Only brew info's exit status can fail the call; brew outdated's cannot.
    if (const CommandResult success = requireSuccess(*info); !success)
        return std::unexpected(success.error());
    const TruneJsonResult<HomebrewInstalledSnapshot> installed
        = parseInstalledInfoJSON(dropper.prepared(std::move(info->stdout)), cancellation);
    if (!installed) {
        // A parse that fails while the token is raised is reported as a cancellation, not as the
        // JSON error the stop caused.
        if (cancellation && cancellation->isCancelled())
            return std::unexpected(TruneProcessRunError{TruneProcessError::cancelled()});
        return std::unexpected(installed.error());
    }

    // No shaper is used and the default read limit applies; a runner error here, such as
    // cancellation or too-large output, still fails the call.
    const auto outdated = runBrew(*brew, {QStringLiteral("outdated"), QStringLiteral("--json=v2")}, environment,
        BrewOutput::read, cancellation, {});
    if (!outdated)
        return std::unexpected(outdated.error());
    const std::optional<HomebrewOutdatedSnapshot> outdatedSnapshot = usableOutdatedList(*outdated, cancellation);
    // The same rule again: an unusable list under a raised token is a cancellation, while an
    // unusable list without one just leaves brew info's flags.
    if (!outdatedSnapshot && cancellation && cancellation->isCancelled())
        return std::unexpected(TruneProcessRunError{TruneProcessError::cancelled()});
    // With a usable list, items missing from it become not outdated; otherwise an empty snapshot
    // with false keeps every flag that brew info gave.
    return merge(*installed, outdatedSnapshot.value_or(HomebrewOutdatedSnapshot{}), outdatedSnapshot.has_value());
}

TruneJsonResult<HomebrewInstalledSnapshot> parseInstalledInfoJSON(QByteArray json, const Cancellation& cancellation)
{
    return installedSnapshot(readBrewDocument<BrewInfoResponseDTO>(std::move(json), cancellation));
}

TruneJsonResult<HomebrewInstalledSnapshot> parseInstalledInfoJSON(
    BrewPreparedText json, const Cancellation& cancellation)
{
    return installedSnapshot(readBrewDocument<BrewInfoResponseDTO>(std::move(json), cancellation));
}

TruneJsonResult<HomebrewOutdatedSnapshot> parseOutdatedJSON(QByteArray json, const Cancellation& cancellation)
{
    const TruneJsonResult<BrewOutdatedResponseDTO> response
        = readBrewDocument<BrewOutdatedResponseDTO>(std::move(json), cancellation);
    if (!response)
        return std::unexpected(response.error());
    return HomebrewOutdatedSnapshot{
        .formulae = outdatedEntries(response->formulae, false),
        .casks = outdatedEntries(response->casks, true),
    };
}

std::vector<HomebrewItem> merge(const HomebrewInstalledSnapshot& installed, const HomebrewOutdatedSnapshot& outdated,
    bool trustOutdatedAsAuthoritative, const QLocale& locale)
{
    // The lookups point into `outdated`, so they are valid only for the length of this call.
    const OutdatedLookup outdatedFormulae = lookupByLowercasedName(outdated.formulae);
    const OutdatedLookup outdatedCasks = lookupByLowercasedName(outdated.casks);

    std::vector<HomebrewItem> items;
    items.reserve(installed.formulae.size() + installed.casks.size());
    // Each item is copied, so the snapshots passed in are left unchanged.
    for (HomebrewItem item : installed.formulae) {
        applyOutdatedState(item, outdatedFormulae, trustOutdatedAsAuthoritative);
        items.push_back(std::move(item));
    }
    for (HomebrewItem item : installed.casks) {
        applyOutdatedState(item, outdatedCasks, trustOutdatedAsAuthoritative);
        items.push_back(std::move(item));
    }
    // The order depends on `locale`, which defaults to the current one.
    sortHomebrewItemsCanonically(items, locale);
    return items;
}

} // namespace HomebrewService
