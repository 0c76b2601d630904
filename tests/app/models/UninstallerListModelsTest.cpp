/*
 * Tests for the uninstaller's app list and leftover list models. Helpers build app records and
 * leftover items, the static rowsFor turns them into display rows, and replaceRows hands those
 * rows to a model that QAbstractItemModelTester watches for contract breaches. A recorder turns
 * each model signal into a short word, so a test can check both the data views read and the exact
 * signals that announced it.
 */
#include "app/models/LeftoverListModel.h"
#include "app/models/UninstallerAppListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// The bundle id and path are derived from the name, so "A" gives "com.example.a" and
// "/Applications/A.app"; only size and modification date vary between calls.
InstalledAppRecord app(const QString& name, qint64 size, std::optional<QDateTime> modifiedAt = std::nullopt)
{
    return InstalledAppRecord(std::nullopt, name, u"com.example."_s + name.toLower(),
        u"/Applications/"_s + name + u".app"_s, u"1.0"_s, u"1"_s, std::nullopt, false, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, AppOriginKind::direct, AppArchitecture::appleSilicon, size, modifiedAt,
        std::nullopt);
}

// Items are selected unless told otherwise; the path serves as the row key, as keysOf's results
// show.
LeftoverFileItem leftover(const QString& path, LeftoverCategory category, qint64 size, bool selected = true)
{
    return LeftoverFileItem(std::nullopt, path, category, size, selected);
}

// Keys in row order, header rows included, so one comparison checks both which rows exist and
// where they stand.
QStringList keysOf(const std::vector<LeftoverListRow>& rows)
{
    QStringList keys;
    for (const LeftoverListRow& row : rows)
        keys.append(row.key());
    return keys;
}

// What a view of the model saw: the signals, in order, as short words.
class ModelSignals {
public:
    // Inserts and removals record their first and last row. Data changes record only the rows of
    // the corner indexes, not the columns or roles, so "change 1-2" means one signal spanning rows
    // 1 to 2.
    explicit ModelSignals(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
            [this](const QModelIndex&, int first, int last) { seen.append(u"insert %1-%2"_s.arg(first).arg(last)); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
            [this](const QModelIndex&, int first, int last) { seen.append(u"remove %1-%2"_s.arg(first).arg(last)); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
            [this](const QModelIndex& from, const QModelIndex& to) {
                seen.append(u"change %1-%2"_s.arg(from.row()).arg(to.row()));
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context, [this] { seen.append(u"reset"_s); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &m_context, [this] { seen.append(u"layout"_s); });
    }
    // Appended in the order the model emits, so tests check the order as well as the set.
    QStringList seen;

private:
    QObject m_context; // ends the connections with this object
};

} // namespace

// The keyed model tells views what changed, so that rows keep their place and scroll position.
TEST(UninstallerListModelsTest, ReplacingRowsAnnouncesOnlyWhatChanged)
{
    UninstallerAppListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The sort order is fixed and has no effect on row order here: "two inserted" turns A,C into
    // D,A,B,C by inserting D at 0 and then B at 2, so rows keep the order of the records passed
    // in.
    const auto rows = [](std::vector<InstalledAppRecord> apps, std::optional<QString> target = std::nullopt) {
        return UninstallerAppListModel::rowsFor(apps, UninstallerAppSortOrder::nameAscending, target);
    };
    const InstalledAppRecord a = app(u"A"_s, 10), b = app(u"B"_s, 20), c = app(u"C"_s, 30), d = app(u"D"_s, 40);
    // Each step below starts from the rows the previous step left, beginning with A,B,C.
    model.replaceRows(rows({a, b, c}));

    struct Step {
        const char* what;
        std::vector<UninstallerAppRow> next;
        QStringList expected;
    };
    // A copy of B with the same key but a new size, so the model must report changed data rather
    // than a removal and an insertion.
    InstalledAppRecord bigger = b;
    bigger.sizeBytes = 2'000'000;
    // Traced: in "a size and the target", A's selection (row 1) and B's size (row 2) both change,
    // and the neighbouring rows give one change 1-2. In "a new order", the same four keys
    // rearranged give a single layout change.
    const Step steps[] = {
        {"nothing", rows({a, b, c}), {}},
        {"one removed", rows({a, c}), {u"remove 1-1"_s}},
        {"two inserted", rows({d, a, b, c}), {u"insert 0-0"_s, u"insert 2-2"_s}},
        {"a size and the target", rows({d, a, bigger, c}, a.id()), {u"change 1-2"_s}},
        {"a new order", rows({c, d, a, bigger}, a.id()), {u"layout"_s}},
        {"all gone", rows({}), {u"remove 0-3"_s}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A fresh recorder each step starts with an empty record, and its connections end with the
        // iteration.
        ModelSignals seen(model);
        model.replaceRows(step.next);
        EXPECT_EQ(seen.seen, step.expected);
        // Whatever signals were sent, the model must end up holding exactly the given rows.
        EXPECT_EQ(model.rows(), step.next);
    }
}

TEST(UninstallerListModelsTest, AppRowsShowSizeAndDateAsTheOrderAsks)
{
    const QDateTime modified(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC);
    const std::vector<InstalledAppRecord> apps{app(u"Sized"_s, 1'234'567, modified), app(u"Fresh"_s, 0)};
    // A fixed locale keeps the size and date text independent of the machine running the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        UninstallerAppSortOrder order;
        bool highlighted;
        bool dated;
    };
    // Only size orders highlight the size and only date orders add the date, since each case flips
    // just those two flags.
    const Case cases[] = {
        {UninstallerAppSortOrder::sizeDescending, true, false},
        {UninstallerAppSortOrder::sizeAscending, true, false},
        {UninstallerAppSortOrder::nameAscending, false, false},
        {UninstallerAppSortOrder::nameDescending, false, false},
        {UninstallerAppSortOrder::newestFirst, false, true},
        {UninstallerAppSortOrder::oldestFirst, false, true},
    };
    for (const Case& c : cases) {
        // Names the failing order in the gtest output.
        SCOPED_TRACE(rawValue(c.order).toStdString());
        const std::vector<UninstallerAppRow> rows
            = UninstallerAppListModel::rowsFor(apps, c.order, apps[1].id(), english);
        // 1,234,567 bytes shows as "1.2 MB"; a zero size shows a dash instead of "0 B".
        EXPECT_EQ(rows[0].sizeText, u"1.2 MB"_s);
        EXPECT_EQ(rows[1].sizeText, u"—"_s);
        EXPECT_EQ(rows[0].sizeHighlighted, c.highlighted);
        EXPECT_EQ(rows[0].dateText, c.dated ? std::optional(u"· Mar 9, 2026"_s) : std::nullopt);
        EXPECT_EQ(rows[1].dateText, std::nullopt) << "no date, nothing extra";
        EXPECT_FALSE(rows[0].isSelected);
        // Only the record whose id was passed as the target is selected.
        EXPECT_TRUE(rows[1].isSelected);
    }
}

TEST(UninstallerListModelsTest, MediumDatesDropTheWeekdayAndShortenTheMonth)
{
    const QDateTime date(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(mediumDateText(date, QLocale(QLocale::English, QLocale::UnitedStates)), u"Dec 11, 2026"_s);
    EXPECT_EQ(mediumDateText(date, QLocale(QLocale::German, QLocale::Germany)), u"11. Dez. 2026"_s);
    EXPECT_EQ(mediumDateText(date, QLocale(QLocale::Turkish, QLocale::Turkey)), u"11 Ara 2026"_s);
}

TEST(UninstallerListModelsTest, GroupedRowsHaveAHeaderPerFilledCategoryAndFlatRowsATag)
{
    const std::vector<LeftoverFileItem> sorted{
        leftover(u"/L/Caches/big"_s, LeftoverCategory::caches, 900),
        leftover(u"/L/Application Support/a"_s, LeftoverCategory::appSupport, 500, false),
        leftover(u"/L/Caches/small"_s, LeftoverCategory::caches, 100),
        leftover(u"/L/LaunchAgents/x.plist"_s, LeftoverCategory::launchAgents, 4),
        leftover(u"/L/Saved Application State/s"_s, LeftoverCategory::savedState, 3),
    };
    // In the grouped rows, headers follow a fixed category order rather than the input order
    // (caches come first in the input), while items within a group keep their input order: big
    // before small.
    const std::vector<LeftoverListRow> grouped = LeftoverListModel::rowsFor(sorted, true, TruneLanguage::tr);
    EXPECT_EQ(keysOf(grouped),
        (QStringList{u"header::appSupport"_s, u"/L/Application Support/a"_s, u"header::caches"_s, u"/L/Caches/big"_s,
            u"/L/Caches/small"_s, u"header::launchAgents"_s, u"/L/LaunchAgents/x.plist"_s, u"header::savedState"_s,
            u"/L/Saved Application State/s"_s}));
    EXPECT_EQ(grouped[0].title, u"UYGULAMA DESTEĞİ (APPLICATION SUPPORT)"_s);
    EXPECT_EQ(grouped[0].count, 1);
    EXPECT_EQ(grouped[2].title, u"ÖNBELLEKLER (CACHES / HTTP / WEBKIT)"_s);
    EXPECT_EQ(grouped[2].count, 2) << "selected or not, every item counts";
    for (const LeftoverListRow& row : grouped)
        EXPECT_EQ(row.tag, std::nullopt);
    // Index 7 is the saved-state header, after three groups of header plus items; English gives no
    // parenthesised folder name.
    EXPECT_EQ(LeftoverListModel::rowsFor(sorted, true, TruneLanguage::en)[7].title, u"SAVED APPLICATION STATE"_s);

    const std::vector<LeftoverListRow> flat = LeftoverListModel::rowsFor(sorted, false, TruneLanguage::tr);
    QStringList tags;
    for (const LeftoverListRow& row : flat)
        tags.append(row.tag.value_or(u"-"_s));
    EXPECT_EQ(tags, (QStringList{u"Önbellek"_s, u"App Support"_s, u"Önbellek"_s, u"LaunchAgent"_s, u"Saved State"_s}));
}

// Turkish words take Turkish capitals (i → İ); the folders' English names in parentheses keep
// English ones.
TEST(UninstallerListModelsTest, CategoryHeadingsCapitaliseEachWordByItsOwnLanguage)
{
    struct Case {
        LeftoverCategory category;
        TruneLanguage language;
        QString heading;
    };
    const Case cases[] = {
        {LeftoverCategory::appSupport, TruneLanguage::tr, u"UYGULAMA DESTEĞİ (APPLICATION SUPPORT)"_s},
        {LeftoverCategory::caches, TruneLanguage::tr, u"ÖNBELLEKLER (CACHES / HTTP / WEBKIT)"_s},
        {LeftoverCategory::preferences, TruneLanguage::tr, u"TERCİHLER (PREFERENCES)"_s},
        {LeftoverCategory::containers, TruneLanguage::tr, u"KONTEYNERLER (CONTAINERS)"_s},
        {LeftoverCategory::logs, TruneLanguage::tr, u"GÜNLÜKLER (LOGS)"_s},
        {LeftoverCategory::launchAgents, TruneLanguage::tr, u"BAŞLATMA AJANLARI (LAUNCHAGENTS)"_s},
        {LeftoverCategory::savedState, TruneLanguage::tr, u"KAYDEDİLMİŞ DURUM (SAVED STATE)"_s},
        {LeftoverCategory::other, TruneLanguage::tr, u"DİĞER"_s},
        {LeftoverCategory::appSupport, TruneLanguage::en, u"APPLICATION SUPPORT"_s},
        {LeftoverCategory::preferences, TruneLanguage::en, u"PREFERENCES (.PLIST)"_s},
        {LeftoverCategory::containers, TruneLanguage::en, u"SANDBOX & GROUP CONTAINERS"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.heading));
        const std::vector<LeftoverListRow> rows
            = LeftoverListModel::rowsFor({leftover(u"/L/x"_s, c.category, 1)}, true, c.language);
        // Stops the case before rows[0] is read from an empty vector; with one grouped item, row 0
        // is its header.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].title, c.heading);
    }
}

TEST(UninstallerListModelsTest, LeftoverModelFollowsTogglesAndRegrouping)
{
    LeftoverListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<LeftoverFileItem> items{
        leftover(u"/L/Caches/c"_s, LeftoverCategory::caches, 9), leftover(u"/L/Logs/l"_s, LeftoverCategory::logs, 5)};
    model.replaceRows(LeftoverListModel::rowsFor(items, true, TruneLanguage::en));
    // Two headers and two items, each header directly above its item.
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.index(0).data(LeftoverListModel::IsHeaderRole).toBool());
    // The count comes back as a string, not as a number.
    EXPECT_EQ(model.index(0).data(LeftoverListModel::CountRole), u"1"_s);
    EXPECT_EQ(model.index(1).data(Qt::DisplayRole), u"c"_s);
    EXPECT_EQ(model.index(1).data(LeftoverListModel::SizeTextRole), u"9 B"_s);

    ModelSignals seen(model);
    items[1].isSelected = false;
    model.replaceRows(LeftoverListModel::rowsFor(items, true, TruneLanguage::en));
    // Deselecting the log item changes only its own row, 3; the logs header at row 2 stays the
    // same because counts include unselected items.
    EXPECT_EQ(seen.seen, QStringList{u"change 3-3"_s});
    EXPECT_EQ(model.index(3).data(Qt::CheckStateRole), Qt::Unchecked);

    model.replaceRows(LeftoverListModel::rowsFor(items, false, TruneLanguage::en));
    // Only the last signal is checked; the removal of the two headers comes before it, and the two
    // items that gain tags are then announced as one change.
    EXPECT_EQ(seen.seen.last(), u"change 0-1"_s) << "headers go, and the items gain their tags";
    EXPECT_EQ(model.rowCount(), 2);
}
