#include "kit/foundation/TrunePagePrefault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

const long pageSize = sysconf(_SC_PAGESIZE);

struct PageBlock {
    PageBlock()
        : bytes(static_cast<char*>(std::aligned_alloc(pageSize, 4 * pageSize)), &std::free)
    {
    }
    char* at(long offset) const { return bytes.get() + offset; }
    std::unique_ptr<char, decltype(&std::free)> bytes;
};

} // namespace

TEST(PagePrefaultTest, ReachesOnlyWholePagesInsideTheRange)
{
    const PageBlock block;
    struct Case {
        long from, to, reached; // offsets into four pages
    };
    const long p = pageSize;
    for (const auto [from, to, reached] : {Case{0, 4 * p, 4 * p}, Case{1, 4 * p - 1, 3 * p}, Case{p, 2 * p + 7, 2 * p},
             Case{1, p + 1, 1}, Case{5, 5, 5}, Case{2 * p, p, 2 * p}}) {
        SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
        EXPECT_EQ(trunePrefaultWholePages(block.at(from), block.at(to)), block.at(reached));
    }
}

TEST(PagePrefaultTest, LeavesWhatTheMemoryHoldsAsItWas)
{
    const PageBlock block;
    for (long i = 0; i < 4 * pageSize; ++i)
        *block.at(i) = static_cast<char>(i * 7 + 3);
    trunePrefaultWholePages(block.at(0), block.at(4 * pageSize));
    truneTouchPages(block.at(1), block.at(4 * pageSize - 1));
    truneTouchPages(block.at(pageSize), block.at(0)); // an empty range reads nothing
    for (long i = 0; i < 4 * pageSize; ++i)
        ASSERT_EQ(*block.at(i), static_cast<char>(i * 7 + 3)) << "at " << i;
}
