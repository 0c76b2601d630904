/*
 * Builds the rows of the leftover list from items already sorted for display, and answers views
 * about them. rowsFor makes either a flat list, with each item tagged by its category's short
 * title, or groups in the order allCases gives the categories, each group under a header row. data
 * and flags then branch on the row's kind: headers answer only their title, the header flag and
 * their count.
 */
#include "app/models/LeftoverListModel.h"

#include "app/views/uninstaller/UninstallerTexts.h"
#include "kit/foundation/TruneByteFormatter.h"

using namespace Qt::StringLiterals;

QString LeftoverListRow::key() const
{
    // Headers are keyed by their category, so a group keeps the same header row from one list to
    // the next. Item rows take the leftover's own id.
    return kind == Kind::header ? u"header::"_s + rawValue(category) : item->id();
}

std::vector<LeftoverListRow> LeftoverListModel::rowsFor(
    const std::vector<LeftoverFileItem>& sortedItems, bool grouped, TruneLanguage language)
{
    std::vector<LeftoverListRow> rows;
    // Flat list: one row per item in the given order, with the tag set so each row still shows its
    // category.
    if (!grouped) {
        for (const LeftoverFileItem& item : sortedItems) {
            rows.push_back({.kind = LeftoverListRow::Kind::item,
                .category = item.category,
                .item = item,
                .tag = UninstallerTexts::categoryShortTitle(item.category, language)});
        }
        return rows;
    }
    // Scanning the sorted list once per category keeps each group's items in their sorted order.
    for (const LeftoverCategory category : allCases<LeftoverCategory>()) {
        std::vector<LeftoverListRow> group;
        for (const LeftoverFileItem& item : sortedItems) {
            if (item.category == category)
                group.push_back({.kind = LeftoverListRow::Kind::item, .category = category, .item = item});
        }
        // A category with no items gets no header row.
        if (group.empty())
            continue;
        // The header's count is the group's size, which is known only after the group is gathered.
        // That is why items are collected first and the header is pushed ahead of them.
        rows.push_back({.kind = LeftoverListRow::Kind::header,
            .category = category,
            .title = UninstallerTexts::categoryHeading(category, language),
            .count = static_cast<int>(group.size())});
        rows.insert(rows.end(), group.begin(), group.end());
    }
    return rows;
}

QVariant LeftoverListModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes and any index with a parent, because the list is flat.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LeftoverListRow& row = rowAt(index.row());
    if (row.kind == LeftoverListRow::Kind::header) {
        switch (role) {
        case Qt::DisplayRole:
            return row.title;
        case IsHeaderRole:
            return true;
        case CountRole:
            return QString::number(row.count);
        default:
            return {};
        }
    }
    // rowsFor sets item on every item row it builds, so dereferencing it here relies on rows
    // coming from rowsFor.
    const LeftoverFileItem& item = *row.item;
    switch (role) {
    case Qt::DisplayRole:
        return item.fileName();
    case Qt::CheckStateRole:
        // The check state mirrors the item's selection, which IsSelectedRole also gives as a bool.
        return item.isSelected ? Qt::Checked : Qt::Unchecked;
    case IsHeaderRole:
        return false;
    case IdRole:
        return item.id();
    case PathRole:
        return item.path;
    case SizeTextRole:
        return TruneByteFormatter::format(item.sizeBytes);
    case IsSelectedRole:
        return item.isSelected;
    case TagRole:
        return row.tag.value_or(QString());
    default:
        return {};
    }
}

Qt::ItemFlags LeftoverListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    return rowAt(index.row()).kind == LeftoverListRow::Kind::header ? Qt::ItemNeverHasChildren
                                                                    : KeyedListModel::flags(index);
}

QHash<int, QByteArray> LeftoverListModel::roleNames() const
{
    QHash<int, QByteArray> names = KeyedListModel::roleNames();
    names.insert(IsHeaderRole, "isHeader");
    names.insert(IdRole, "id");
    names.insert(PathRole, "path");
    names.insert(SizeTextRole, "sizeText");
    names.insert(IsSelectedRole, "isSelected");
    names.insert(TagRole, "tag");
    names.insert(CountRole, "count");
    return names;
}
