/*
 * Checks that a row delegate reused through changes of language and of the
 * Homebrew-command-running flag lays out buttons and paints rows exactly as a newly built delegate
 * with the same settings. Two helpers produce what is compared: a row painted into a 900 px wide
 * image whose height comes from the delegate's size hint, and the button rectangles the delegate
 * places in a fixed 900 by 54 rect. The test walks one delegate through five language and running
 * states, comparing it at each step against a fresh delegate, for an outdated installed package
 * and an uninstalled one.
 */
#include "app/views/homebrew/HomebrewPackageRowDelegate.h"

#include "app/models/HomebrewPackagesListModel.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/ViewTestHarness.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

using RowButton = HomebrewPackageRowDelegate::RowButton;

// Row `row` of `model` as `delegate` paints it, 900 px wide.
QImage paintedRow(const HomebrewPackageRowDelegate& delegate, const HomebrewPackagesListModel& model, int row)
{
    const QModelIndex index = model.index(row);
    QStyleOptionViewItem option;
    // Both delegates size the image from their own size hint, so a difference in height also makes
    // the images unequal.
    option.rect = QRect(0, 0, 900, delegate.sizeHint(option, index).height());
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    // Filling the image first means pixels the delegate leaves unpainted are equal in both images.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

std::vector<QRect> buttonRects(const HomebrewPackageRowDelegate& delegate, const HomebrewItem& item)
{
    std::vector<QRect> rects;
    // Only each placement's rect is kept, so other differences between placements are not
    // compared.
    for (const auto& place : delegate.buttonsOf(item, QRect(0, 0, 900, 54)))
        rects.push_back(place.rect);
    return rects;
}

} // namespace

// A delegate that has painted rows before keeps no look of them past a change of language or of a
// running Homebrew command: it lays out and paints every row as a new delegate in that state does.
TEST(HomebrewPackageRowDelegateTest, RowsPaintedEarlierDoNotShowThroughAChangeOfLanguageOrCommand)
{
    HomebrewPackagesListModel model;
    model.setItems({
        HomebrewItemBuilder(u"wget"_s)
            .installedVersion(u"1.21"_s)
            .latestVersion(u"1.24"_s)
            .outdated()
            .homepage(u"https://example.com/wget"_s)
            .build(),
        HomebrewItemBuilder(u"gojq"_s).installed(false).latestVersion(u"0.12"_s).build(),
    });
    // This delegate keeps its state across every step.
    HomebrewPackageRowDelegate used(studioAccent());

    struct Step {
        const char* what;
        TruneLanguage language;
        bool commandRunning;
    };
    // The last step returns to an earlier state, so leftovers from the running and Turkish steps
    // would show there.
    const Step steps[] = {
        {"English", TruneLanguage::en, false},
        {"Turkish", TruneLanguage::tr, false},
        {"Turkish while a command runs", TruneLanguage::tr, true},
        {"English while a command runs", TruneLanguage::en, true},
        {"English again", TruneLanguage::en, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        used.setLanguage(step.language);
        used.setBrewCommandRunning(step.commandRunning);
        HomebrewPackageRowDelegate fresh(studioAccent());
        fresh.setLanguage(step.language);
        fresh.setBrewCommandRunning(step.commandRunning);
        for (int row = 0; row < model.rowCount(); ++row) {
            SCOPED_TRACE(row);
            const HomebrewItem& item = model.items()[static_cast<size_t>(row)];
            EXPECT_EQ(buttonRects(used, item), buttonRects(fresh, item));
            // QImage equality compares every pixel.
            EXPECT_EQ(paintedRow(used, model, row), paintedRow(fresh, model, row));
        }
    }
}
