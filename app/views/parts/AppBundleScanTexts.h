#pragma once

#include "kit/localization/TruneLanguage.h"

#include <QString>
#include <QStringList>

// What the studio says about the scan for installed .app bundles where it shows no app: while
// the first scan runs, and when it found none at all. The latter names the folders looked in, so
// a first run on a computer without bundles is not mistaken for "all up to date".
namespace AppBundleScanTexts {

QString scanning(TruneLanguage language);
QString noneFoundTitle(TruneLanguage language);
// The folders looked in, each on a line of its own so no path is broken at a slash; the home
// folder reads as "~".
QString noneFoundDetail(const QStringList& searchDirectories, TruneLanguage language);

} // namespace AppBundleScanTexts
