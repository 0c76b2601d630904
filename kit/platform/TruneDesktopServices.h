#pragma once

#include <QString>
#include <QUrl>

// The desktop's "open" and "reveal" services. Both hand the request to the desktop and wait for
// its answer, which may take a moment (an opener that starts a program, a file manager started
// on demand): call them from a worker thread, never the GUI thread. True only when the desktop
// said it showed the item; an opener that found nothing to show it with answers false.
namespace TruneDesktopServices {

bool openUrl(const QUrl& url);

// Shows the item selected in the file manager; when no file manager offers that, opens the
// folder that holds it. False when nothing exists at the path, or nothing could show it.
bool revealInFileManager(const QString& path);

} // namespace TruneDesktopServices
