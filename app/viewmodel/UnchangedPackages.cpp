/*
 * Indexes `previous` by id (for a repeated id, QHash::insert keeps the last one), then copies over
 * each fresh item that equals its indexed counterpart.
 */
#include "app/viewmodel/UnchangedPackages.h"

#include <QHash>

void shareUnchangedPackages(std::vector<HomebrewItem>& fresh, const std::vector<HomebrewItem>& previous)
{
    QHash<QString, const HomebrewItem*> previousByID;
    previousByID.reserve(static_cast<qsizetype>(previous.size()));
    for (const HomebrewItem& item : previous)
        previousByID.insert(item.id(), &item);
    for (HomebrewItem& item : fresh) {
        const HomebrewItem* earlier = previousByID.value(item.id());
        if (earlier && *earlier == item)
            item = *earlier;
    }
}
