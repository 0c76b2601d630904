/*
 * Tests two page helpers on four-page blocks: trunePrefaultWholePages must return where the whole
 * pages inside a range end, and neither it nor truneTouchPages may change the bytes they pass
 * over. PageBlock gives page-aligned heap memory for the pointer and content checks, while
 * FreshPages maps untouched anonymous pages and asks mincore which of them became resident after
 * truneTouchPages.
 */
#include "kit/foundation/TrunePagePrefault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

const long pageSize = sysconf(_SC_PAGESIZE);

struct PageBlock {
    // aligned_alloc needs a size that is a multiple of the alignment, which four pages are; the
    // unique_ptr hands the block back to std::free.
    PageBlock()
        : bytes(static_cast<char*>(std::aligned_alloc(pageSize, 4 * pageSize)), &std::free)
    {
    }
    char* at(long offset) const { return bytes.get() + offset; }
    std::unique_ptr<char, decltype(&std::free)> bytes;
};

// Four pages mapped afresh, none of them touched yet.
struct FreshPages {
    FreshPages()
        : base(
            static_cast<char*>(mmap(nullptr, 4 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    ~FreshPages() { munmap(base, 4 * pageSize); }
    FreshPages(const FreshPages&) = delete;
    FreshPages& operator=(const FreshPages&) = delete;

    // Which of the four pages are mapped in, as "1" or "0" each.
    std::string present() const
    {
        unsigned char pages[4] = {};
        // mincore sets the low bit of a page's byte when that page is resident; fresh anonymous
        // pages start with it clear.
        if (mincore(base, 4 * pageSize, pages) != 0)
            return "mincore failed";
        std::string shown;
        for (const unsigned char page : pages)
            shown += (page & 1) ? '1' : '0';
        return shown;
    }

    char* base;
};

} // namespace

TEST(PagePrefaultTest, ReachesOnlyWholePagesInsideTheRange)
{
    const PageBlock block;
    struct Case {
        long from, to, reached; // offsets into four pages
    };
    const long p = pageSize;
    // The expected pointer is the end of the last whole page inside [from, to), or from itself
    // when there is none: {1, 4p-1} covers the whole pages [p, 3p) and so reaches 3p, while {1,
    // p+1}, the empty {5, 5} and the reversed {2p, p} reach from.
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

TEST(PagePrefaultTest, TouchReadsEveryPageTheRangeReaches)
{
    struct Case {
        long from, to; // offsets into four pages
        const char* present;
    };
    const long p = pageSize;
    // A page counts as touched when the range overlaps it at all: {p-1, p+1} reaches pages 0 and
    // 1, {3p+5, 4p} only page 3, and empty or reversed ranges none.
    for (const auto [from, to, present] : {Case{0, 4 * p, "1111"}, Case{100, 2 * p + 50, "1110"},
             Case{p - 1, p + 1, "1100"}, Case{3 * p + 5, 4 * p, "0001"}, Case{p, p, "0000"}, Case{2 * p, p, "0000"}}) {
        SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
        const FreshPages pages;
        ASSERT_NE(pages.base, MAP_FAILED);
        ASSERT_EQ(pages.present(), "0000");
        truneTouchPages(pages.base + from, pages.base + to);
        EXPECT_EQ(pages.present(), present);
    }
}
