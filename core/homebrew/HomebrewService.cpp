/*
 * Validates package names, finds the brew executable and runs Homebrew's action commands, turning
 * each run into success or a HomebrewCommandError. Every action goes through runCommand. It looks
 * brew up afresh, launches it through runBrew with streamed output, and turns a non-zero exit or a
 * signal into commandFailed through requireSuccess. runPackageCommand puts isValidToken in front
 * of that, so a refused name starts no process. The only shared state is the search override: a
 * mutex guards it, and brewExecutableURL copies it before each lookup.
 */
#include "core/homebrew/HomebrewService.h"

#include "kit/foundation/TruneBinaryLocator.h"
#include "kit/localization/TruneText.h"
#include "kit/platform/TruneDecimal.h"

#include <QDir>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Compared with the trimmed token in UTF-16 units: 128 characters pass, 129 fail.
constexpr qsizetype maximumTokenLength = 128;

bool isTokenCharacter(QChar character)
{
    // Built once on first use; each character is then looked up in it by a linear search.
    static const QString alphabet
        = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/@+-");
    return alphabet.contains(character);
}

// brew takes an argument that names a file as that file's Ruby code, not as a package.
bool looksLikePath(const QString& token)
{
    // Catches "/tmp/x", "./foo" and "..", and "foo.rb" in any case, such as "FOO.RB".
    if (token.startsWith(u'/') || token.startsWith(u'.') || token.endsWith(u".rb"_s, Qt::CaseInsensitive))
        return true;
    // The segment test catches paths that begin with neither "/" nor ".", such as "a/./b" or
    // "user/../x". A tap name such as "user/tap/name" has no such segment and passes.
    const QStringList segments = token.split(u'/');
    return segments.contains(u"."_s) || segments.contains(u".."_s);
}

// Where tests have brew looked for instead of the usual places.
struct SearchOverride {
    std::optional<TruneBundle> bundle;
    std::optional<QStringList> folders;
};

// Written only by overrideSearchBundle and overrideSearchFolders and read only through
// currentSearchOverride, always under searchOverrideLock.
std::mutex searchOverrideLock;
SearchOverride searchOverride;

// Hands back a copy made under the lock, so a lookup never sees an override that another thread is
// halfway through writing.
SearchOverride currentSearchOverride()
{
    const std::lock_guard guard(searchOverrideLock);
    return searchOverride;
}

// For example ("install", "wget", true) gives ["install", "--cask", "wget"]: the flag goes between
// the verb and the token.
QStringList packageArguments(const QString& verb, const QString& token, bool isCask)
{
    QStringList arguments{verb};
    if (isCask)
        arguments << QStringLiteral("--cask");
    arguments << token;
    return arguments;
}

HomebrewService::CommandResult runCommand(const QStringList& arguments, bool skipAutoUpdate,
    const HomebrewService::Cancellation& cancellation, const HomebrewService::OutputHandler& onOutput)
{
    // Looked up on every call, so a brew installed while the program runs is found by the next
    // command.
    const std::optional<QString> brew = HomebrewService::brewExecutableURL();
    if (!brew)
        return std::unexpected(HomebrewServiceError::brewNotInstalled());
    // Streamed output keeps nothing of standard output; a runner error, cancellation included, is
    // passed back unchanged below.
    const auto result = HomebrewService::runBrew(*brew, arguments, HomebrewService::commandEnvironment(skipAutoUpdate),
        HomebrewService::BrewOutput::streamed, cancellation, onOutput);
    if (!result)
        return std::unexpected(result.error());
    return HomebrewService::requireSuccess(*result);
}

HomebrewService::CommandResult runPackageCommand(const QString& verb, const QString& name,
    const HomebrewService::UpgradeOptions& options, const HomebrewService::Cancellation& cancellation,
    const HomebrewService::OutputHandler& onOutput)
{
    // The name is checked as passed, so the error reports it untrimmed; only the trimmed form
    // reaches brew, so " wget\n" runs as "wget".
    if (!HomebrewService::isValidToken(name))
        return std::unexpected(HomebrewServiceError::invalidPackageToken(name));
    return runCommand(packageArguments(verb, HomebrewService::trimmedToken(name), options.isCask),
        options.skipAutoUpdate, cancellation, onOutput);
}

} // namespace

HomebrewServiceError HomebrewServiceError::invalidPackageToken(const QString& token)
{
    HomebrewServiceError error;
    error.errorCase = Case::invalidPackageToken;
    error.token = token;
    return error;
}

HomebrewServiceError HomebrewServiceError::commandFailed(int code, const QString& message, std::optional<int> signal)
{
    HomebrewServiceError error;
    error.errorCase = Case::commandFailed;
    error.code = code;
    error.message = message;
    error.signal = signal;
    return error;
}

// The default member values already make brewNotInstalled the case, so a default-built error is
// this one.
HomebrewServiceError HomebrewServiceError::brewNotInstalled()
{
    return {};
}

QString HomebrewServiceError::description(TruneLanguage language) const
{
    switch (errorCase) {
    case Case::invalidPackageToken:
        return truneText(QStringLiteral("Invalid Homebrew package identifier: '") + token + QStringLiteral("'."),
            QStringLiteral("Geçersiz Homebrew paket adı: '") + token + QStringLiteral("'."), language);
    case Case::commandFailed: {
        // Standard error takes precedence over both the signal and the exit code whenever it holds
        // anything besides blanks.
        const QString trimmed = message.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
        // With blank standard error and signal 9, the English text is "Homebrew was terminated by
        // signal 9."
        if (signal) {
            const QString number = truneDecimal(*signal);
            return truneText(u"Homebrew was terminated by signal "_s + number + u"."_s,
                u"Homebrew "_s + number + u" numaralı sinyalle sonlandırıldı."_s, language);
        }
        // The language is not consulted here: exit code 1 with blank standard error always gives
        // "Homebrew exited with status 1."
        return QStringLiteral("Homebrew exited with status ") + truneDecimal(code) + QStringLiteral(".");
    }
    case Case::brewNotInstalled:
        return truneText(QStringLiteral("Homebrew ('brew') was not found on this Mac."),
            QStringLiteral("Bu Mac'te Homebrew ('brew') bulunamadı."), language);
    }
    // Reached only when errorCase holds a value outside the three named cases.
    return {};
}

QString HomebrewServiceError::description() const
{
    return description(TruneLanguage::current());
}

bool HomebrewCommandError::isCancelled() const
{
    // Only a runner error can be a cancellation; service and JSON errors always answer false.
    const auto* runError = std::get_if<TruneProcessRunError>(&reason);
    return runError && runError->isCancelled();
}

QString HomebrewCommandError::description(TruneLanguage language) const
{
    if (const auto* error = std::get_if<HomebrewServiceError>(&reason))
        return error->description(language);
    if (const auto* error = std::get_if<TruneProcessRunError>(&reason))
        return error->description(language);
    // The remaining alternative; its description takes no language.
    return std::get<TruneJsonError>(reason).description();
}

QString HomebrewCommandError::description() const
{
    return description(TruneLanguage::current());
}

namespace HomebrewService {

QStringList brewSearchFolders()
{
    // The home folder is read on each call rather than fixed once.
    return {u"/opt/homebrew/bin"_s, u"/usr/local/bin"_s, u"/home/linuxbrew/.linuxbrew/bin"_s,
        QDir::homePath() + u"/.linuxbrew/bin"_s};
}

std::optional<QString> brewExecutableURL()
{
    const SearchOverride override = currentSearchOverride();
    // Without a bundle override the main bundle's data folder is searched first.
    const TruneBundle bundle = override.bundle.value_or(TruneBundle::main());
    // A folder override also drops the system folders and PATH through givenPlacesOnly; a bundle
    // override alone keeps the default folders after it.
    if (override.folders)
        return TruneBinaryLocator::locate(
            u"brew"_s, bundle, *override.folders, TruneBinaryLocator::Reach::givenPlacesOnly);
    return TruneBinaryLocator::locate(u"brew"_s, bundle, brewSearchFolders());
}

bool isValidToken(const QString& token)
{
    const QString trimmed = trimmedToken(token);
    // The tests run in this order on the trimmed string, so "--force" fails on its leading dash
    // before any character is checked.
    if (trimmed.isEmpty() || trimmed.size() > maximumTokenLength || trimmed.startsWith(QLatin1Char('-')))
        return false;
    // Every allowed character is ASCII, so counting UTF-16 units counts characters here.
    return std::ranges::all_of(trimmed, isTokenCharacter) && !looksLikePath(trimmed);
}

CommandResult upgrade(
    const QString& name, const UpgradeOptions& options, const Cancellation& cancellation, const OutputHandler& onOutput)
{
    return runPackageCommand(QStringLiteral("upgrade"), name, options, cancellation, onOutput);
}

CommandResult upgradeAll(bool skipAutoUpdate, const Cancellation& cancellation, const OutputHandler& onOutput)
{
    // No name is passed, so there is no token check; brew then works on every installed package.
    return runCommand({QStringLiteral("upgrade")}, skipAutoUpdate, cancellation, onOutput);
}

CommandResult install(const QString& name, bool isCask, const Cancellation& cancellation, const OutputHandler& onOutput)
{
    // Install and uninstall always let brew refresh its index first.
    return runPackageCommand(
        QStringLiteral("install"), name, {.isCask = isCask, .skipAutoUpdate = false}, cancellation, onOutput);
}

CommandResult uninstall(
    const QString& name, bool isCask, const Cancellation& cancellation, const OutputHandler& onOutput)
{
    return runPackageCommand(
        QStringLiteral("uninstall"), name, {.isCask = isCask, .skipAutoUpdate = false}, cancellation, onOutput);
}

CommandResult cleanup(const Cancellation& cancellation, const OutputHandler& onOutput)
{
    // Automatic index updates stay on for cleanup, as they do for update.
    return runCommand({QStringLiteral("cleanup"), QStringLiteral("--prune=all")}, false, cancellation, onOutput);
}

CommandResult updateRepository(const Cancellation& cancellation, const OutputHandler& onOutput)
{
    return runCommand({QStringLiteral("update")}, false, cancellation, onOutput);
}

QString trimmedToken(const QString& name)
{
    return name.trimmed();
}

QMap<QString, QString> commandEnvironment(bool skipAutoUpdate)
{
    // Hints are turned off for every command; these entries go over the inherited environment.
    QMap<QString, QString> environment{{QStringLiteral("HOMEBREW_NO_ENV_HINTS"), QStringLiteral("1")}};
    if (skipAutoUpdate)
        environment.insert(QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1"));
    return environment;
}

std::expected<TruneProcessResult, TruneProcessRunError> runBrew(const QString& brewPath, const QStringList& arguments,
    const QMap<QString, QString>& environment, BrewOutput output, const Cancellation& cancellation,
    const OutputHandler& onOutput, const TruneProcessRunner::StdoutCapture::Shaper& shape)
{
    using Capture = TruneProcessRunner::StdoutCapture;
    // 256 × 1024 × 1024 = 268,435,456 bytes.
    constexpr qint64 largeDocumentLimit = qint64(256) * 1024 * 1024;
    // The shaper only takes effect when output is kept whole; with streamed, nothing is captured
    // and shape goes unused.
    const Capture capture = output == BrewOutput::read ? Capture::full(Capture::defaultFullLimit, shape)
        : output == BrewOutput::largeDocument          ? Capture::full(largeDocumentLimit, shape)
                                                       : Capture::nothing();
    // The nullopt working directory keeps our own.
    return TruneProcessRunner::run(brewPath, arguments, std::nullopt, environment, capture, cancellation, onOutput);
}

CommandResult requireSuccess(const TruneProcessResult& result)
{
    // Either condition alone fails the run: exit code 0 together with a termination signal is
    // still commandFailed.
    if (result.exitCode != 0 || result.terminationSignal)
        return std::unexpected(
            HomebrewServiceError::commandFailed(result.exitCode, result.stderrString(), result.terminationSignal));
    return {};
}

void overrideSearchBundle(std::optional<TruneBundle> bundle)
{
    const std::lock_guard guard(searchOverrideLock);
    // nullopt clears the bundle override; the next brewExecutableURL call sees the change.
    searchOverride.bundle = std::move(bundle);
}

void overrideSearchFolders(std::optional<QStringList> folders)
{
    const std::lock_guard guard(searchOverrideLock);
    searchOverride.folders = std::move(folders);
}

} // namespace HomebrewService
