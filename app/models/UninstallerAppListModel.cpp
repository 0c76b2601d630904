/*
 * Turns installed app records into rows of the uninstaller's app list and answers views about
 * them. rowsFor works out each app's size text and, only when the list is sorted by date, a
 * shortened long-format date. It also flags whether sizes are highlighted and which row is the
 * current target. data then reads these ready-made texts and joins them into a single sentence for
 * the accessibility role.
 */
#include "app/models/UninstallerAppListModel.h"

#include "kit/foundation/TruneByteFormatter.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Sets the date apart from the size it follows, for the eye only.
const QString kDateMark = u"· "_s;

bool sortsBySize(UninstallerAppSortOrder order)
{
    return order == UninstallerAppSortOrder::sizeDescending || order == UninstallerAppSortOrder::sizeAscending;
}

bool sortsByDate(UninstallerAppSortOrder order)
{
    return order == UninstallerAppSortOrder::newestFirst || order == UninstallerAppSortOrder::oldestFirst;
}

} // namespace

QString mediumDateText(const QDateTime& date, const QLocale& locale)
{
    // The pattern takes the weekday field together with the commas, dots and spaces around it, so
    // removing it leaves no stray separators. It is static so it is compiled once.
    static const QRegularExpression weekday(u"[,.\\s]*dddd[,.\\s]*"_s);
    QString format = locale.dateFormat(QLocale::LongFormat);
    const QRegularExpressionMatch match = weekday.match(format);
    if (match.hasMatch()) {
        // At the start or end of the format, the weekday and its separators are dropped. In the
        // middle they become one space, so the parts on either side stay apart. For example,
        // "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy".
        const bool atEdge = match.capturedStart() == 0 || match.capturedEnd() == format.size();
        format.replace(match.capturedStart(), match.capturedLength(), atEdge ? QString() : u" "_s);
    }
    // Full month names become abbreviated ones; trimmed() then removes any spaces left at either
    // end.
    format.replace(u"MMMM"_s, u"MMM"_s);
    // The date is converted to local time before its day is taken, so the day shown is the user's
    // local day.
    return locale.toString(date.toLocalTime().date(), format.trimmed());
}

std::vector<UninstallerAppRow> UninstallerAppListModel::rowsFor(const std::vector<InstalledAppRecord>& apps,
    UninstallerAppSortOrder order, const std::optional<QString>& targetID, const QLocale& dateLocale)
{
    std::vector<UninstallerAppRow> rows;
    rows.reserve(apps.size());
    for (const InstalledAppRecord& app : apps) {
        UninstallerAppRow row{
            .id = app.id(),
            .name = app.name,
            .path = app.path,
            .sizeText = app.sizeBytes >= 1 ? TruneByteFormatter::format(app.sizeBytes) : u"—"_s,
            .sizeHighlighted = sortsBySize(order),
            .isSelected = targetID == app.id(),
        };
        // Only the date sorts show a date, and only for apps that have a modification time.
        if (sortsByDate(order) && app.modifiedAt)
            row.dateText = kDateMark + mediumDateText(*app.modifiedAt, dateLocale);
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariant UninstallerAppListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const UninstallerAppRow& row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::AccessibleTextRole:
        // The spoken text removes the visual date mark and joins name, size and date with commas.
        return row.dateText ? row.name + u", "_s + row.sizeText + u", "_s + row.dateText->sliced(kDateMark.size())
                            : row.name + u", "_s + row.sizeText;
    case IdRole:
        return row.id;
    case PathRole:
        return row.path;
    case SizeTextRole:
        return row.sizeText;
    case SizeHighlightedRole:
        return row.sizeHighlighted;
    case DateTextRole:
        return row.dateText.value_or(QString());
    case IsSelectedRole:
        return row.isSelected;
    default:
        return {};
    }
}

QHash<int, QByteArray> UninstallerAppListModel::roleNames() const
{
    QHash<int, QByteArray> names = KeyedListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(PathRole, "path");
    names.insert(SizeTextRole, "sizeText");
    names.insert(SizeHighlightedRole, "sizeHighlighted");
    names.insert(DateTextRole, "dateText");
    names.insert(IsSelectedRole, "isSelected");
    return names;
}
