#include "kit/platform/TruneDesktopServicesSystem.h"

#include <QProcess>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// `open` returns once Launch Services has handed the item on, failing when nothing could show it.
bool runOpen(const QStringList& arguments)
{
    return QProcess::execute(u"/usr/bin/open"_s, arguments) == 0;
}

} // namespace

namespace TruneDesktopServices::system {

bool open(const QUrl& url)
{
    return runOpen({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
}

bool reveal(const QString& absolutePath)
{
    return runOpen({u"-R"_s, absolutePath});
}

} // namespace TruneDesktopServices::system
