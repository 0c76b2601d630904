/*
 * Checks WindowProbe::Frame::containsRows, which the cases expect to report whether a frame holds
 * another frame's rows as one unbroken run of whole rows. Every test frame is built with each row
 * a single colour. That way the outcome of each case follows from its colour list and width alone.
 */
#include "bench/WindowProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A frame `width` pixels wide whose rows are each of one colour, given top to bottom.
WindowProbe::Frame rowsOf(int width, const std::vector<std::uint32_t>& colours)
{
    // Height is the number of colours, and pixels are stored row after row with `width` copies of
    // each colour. So rowsOf(3, {1, 2}) holds 1,1,1,2,2,2.
    WindowProbe::Frame frame{.width = width, .height = int(colours.size()), .pixels = {}};
    for (const std::uint32_t colour : colours)
        frame.pixels.insert(frame.pixels.end(), std::size_t(width), colour);
    return frame;
}

TEST(WindowProbeFrame, FindsARunOfRowsWhereverItLiesAndOnlyWhole)
{
    // Five rows of three pixels, coloured 1 to 5 from the top; every case below is judged against
    // this screen.
    const WindowProbe::Frame screen = rowsOf(3, {1, 2, 3, 4, 5});
    struct Case {
        const char* name;
        WindowProbe::Frame rows;
        bool contained;
    };
    const Case cases[] = {
        {"at the top", rowsOf(3, {1, 2}), true},
        {"in the middle", rowsOf(3, {2, 3, 4}), true},
        {"at the bottom", rowsOf(3, {4, 5}), true},
        {"the whole frame", rowsOf(3, {1, 2, 3, 4, 5}), true},
        {"rows that are not neighbours", rowsOf(3, {2, 4}), false},
        {"running past the bottom", rowsOf(3, {5, 6}), false},
        {"taller than the frame", rowsOf(3, {1, 2, 3, 4, 5, 6}), false},
        {"narrower than the frame", rowsOf(2, {1, 2}), false},
        {"no rows", rowsOf(3, {}), false},
    };
    // The width must match as well as the colours: the width-2 rows {1, 2} appear on the screen
    // yet are not found. An empty run is expected not to be found.
    for (const Case& check : cases)
        EXPECT_EQ(screen.containsRows(check.rows), check.contained) << check.name;

    WindowProbe::Frame changedPixel = rowsOf(3, {2, 3});
    // Rows 2 and 3 alone are found, so changing only the very last pixel to a colour the screen
    // lacks shows every pixel is compared.
    changedPixel.pixels.back() = 9;
    EXPECT_FALSE(screen.containsRows(changedPixel)) << "one pixel differs in the last row";
}

} // namespace
