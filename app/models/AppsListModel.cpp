/*
 * List model of the apps the studio shows after filtering. rowsFor builds each row's flags from
 * the state, and data exposes the name for display and the app id under the appId role.
 */
#include "app/models/AppsListModel.h"

#include "app/viewmodel/StudioDerived.h"

#include <QSet>

AppsListModel::AppsListModel(QObject* parent)
    : KeyedListModel(parent)
{
}

// Each row copies the app at a filtered position. An app is actionable only when an update exists
// and it is not ignored, and brewable only when it is also actionable.
std::vector<AppsListRow> AppsListModel::rowsFor(const StudioState& state, const QLocale& locale)
{
    const QSet<QString> ignoredSet = StudioDerived::ignoredBundleSet(state.config);
    const std::vector<size_t> positions = StudioDerived::filteredAppPositions(state, locale);
    std::vector<AppsListRow> rows;
    rows.reserve(positions.size());
    for (const size_t position : positions) {
        AppsListRow row{.app = state.installedApps[position]};
        row.ignored = StudioDerived::isIgnored(row.app, ignoredSet);
        row.actionable = row.app.updateAvailable && !row.ignored;
        row.brewable = row.actionable && StudioDerived::canUpgradeAppViaHomebrew(state, row.app);
        row.opening = state.openingUpdateApps.contains(row.app.id());
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariant AppsListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index or a child index yields an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppsListRow& shown = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.app.name;
    case IdRole:
        return shown.app.id();
    default:
        return {};
    }
}

QHash<int, QByteArray> AppsListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "appId");
    return names;
}
