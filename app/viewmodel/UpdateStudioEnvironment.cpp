#include "app/viewmodel/UpdateStudioEnvironment.h"

#include "core/inventory/FastDirectorySizeReader.h"
#include "core/inventory/InstalledAppScanner.h"
#include "core/leftovers/AppLeftoverScanner.h"
#include "core/records/UpdateConfigStore.h"
#include "kit/foundation/TruneAppLogger.h"
#include "kit/platform/TruneDesktopServices.h"
#include "kit/platform/TruneTrash.h"

using namespace Qt::StringLiterals;

namespace {

// The locale the C library gives the category whose own variable is `categoryVariable`: the one
// named by the first of LC_ALL, that variable and LANG that is set. Qt's system locale would tell
// its language from the messages instead (LC_MESSAGES, LANGUAGE), for every category alike. The C
// locale in any code set, and POSIX, name none: that is the C locale.
QLocale categoryLocale(const char* categoryVariable)
{
    QByteArray name;
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        name = qgetenv(variable);
        if (!name.isEmpty())
            break;
    }
    const bool namesNone = name.isEmpty() || name == "C" || name.startsWith("C.") || name == "POSIX";
    return namesNone ? QLocale::c() : QLocale(QString::fromLocal8Bit(name));
}

} // namespace

UpdateStudioEnvironment UpdateStudioEnvironment::real()
{
    return {
        .searchDirectories = InstalledAppScanner::defaultSearchDirectories(),
        .libraryRoot = AppLeftoverScanner::defaultLibraryRootURL(),
        .trashFolder = TruneTrash::filesDirectory(),
        .configFolder = UpdateConfigStore::defaultDirectoryURL(),
        .logger = &TruneAppLogger::shared(u"TruneUpdate"_s),
        .now = [] { return QDateTime::currentDateTimeUtc(); },
        .measureSize
        = [](const QString& path,
              std::stop_token stop) { return FastDirectorySizeReader::allocatedSize(path, true, std::move(stop)); },
        .locale = categoryLocale("LC_COLLATE"),
        .regionalFormat = categoryLocale("LC_TIME"),
        .openUrl = [](const QUrl& url) { return TruneDesktopServices::openUrl(url); },
    };
}
