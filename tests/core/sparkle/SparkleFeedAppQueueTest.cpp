#include "core/sparkle/SparkleFeedAppQueue.h"

#include "tests/support/RecordBuilders.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

InstalledAppRecord app(const QString& name)
{
    return AppRecordBuilder(name).build();
}

} // namespace

// The consumer takes the whole queue at each notice, so one notice stands for every app added
// until it takes them; an add after a take must post a new one, or those apps would wait for the
// close.
TEST(SparkleFeedAppQueueTest, PostsOneNoticePerBatchTheConsumerHasNotTakenYet)
{
    SparkleFeedAppQueue queue;
    int notices = 0;
    queue.setWake([&] { ++notices; });

    queue.add(app(u"One"_s));
    queue.add(app(u"Two"_s));
    queue.add(app(u"Three"_s));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(queue.take().apps.size(), 3u);

    queue.add(app(u"Four"_s));
    EXPECT_EQ(notices, 2);
    // A take that finds nothing leaves the next add to post again.
    EXPECT_EQ(queue.take().apps.size(), 1u);
    EXPECT_TRUE(queue.take().apps.empty());
    queue.add(app(u"Five"_s));
    EXPECT_EQ(notices, 3);

    // The close is always told, even with a notice still on its way.
    queue.close();
    EXPECT_EQ(notices, 4);
    const SparkleFeedAppQueue::Arrivals last = queue.take();
    EXPECT_EQ(last.apps.size(), 1u);
    EXPECT_TRUE(last.closed);
}
