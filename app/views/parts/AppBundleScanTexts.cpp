/*
 * Builds the strings shown about the scan for .app bundles, each picked by truneText from an
 * English and a Turkish form for the given language; the detail text lists the searched folders,
 * with the home folder shortened to a tilde.
 */
#include "app/views/parts/AppBundleScanTexts.h"

#include "kit/localization/TruneText.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QString homeShortened(const QString& folder)
{
    const QString home = QDir::homePath();
    // The slash check keeps a sibling folder such as home + "x" from being shortened; the home
    // folder itself becomes "~", and home + "/Apps" becomes "~/Apps".
    if (folder == home || folder.startsWith(home + u'/'))
        return u"~"_s + folder.mid(home.size());
    return folder;
}

} // namespace

namespace AppBundleScanTexts {

QString scanning(TruneLanguage language)
{
    return truneText(u"Scanning /Applications and Mach-O headers..."_s,
        u"/Applications ve Mach-O ikili başlıkları taranıyor..."_s, language);
}

QString noneFoundTitle(TruneLanguage language)
{
    return truneText(u"No .app bundles found."_s, u"Hiç .app paketi bulunamadı."_s, language);
}

QString noneFoundDetail(const QStringList& searchDirectories, TruneLanguage language)
{
    QStringList folders;
    for (const QString& folder : searchDirectories)
        folders.append(homeShortened(folder));
    // The folders are joined on one line with a comma and a space, and the same joined text goes
    // into both languages.
    const QString joined = folders.join(u", "_s);
    return truneText(u"TruneUpdate looks for application bundles (.app) in:\n"_s + joined
            + u"\nNone were found there on this computer."_s,
        u"TruneUpdate uygulama paketlerini (.app) şu klasörlerde arar:\n"_s + joined
            + u"\nBu bilgisayarda orada hiç paket bulunamadı."_s,
        language);
}

} // namespace AppBundleScanTexts
