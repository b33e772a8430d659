/*
 * Drives a tracker of expanded outline rows through expand and collapse calls on index paths and
 * checks which leaf paths it still reports. A path that extends a recorded one replaces it as the
 * leaf, so {2} followed by {2, 0} leaves {2, 0}.
 */
#include "app/Window/QVOutlineViewTracker.h"

#include <gtest/gtest.h>

using Paths = std::vector<QVXMLIndexPath>;

TEST(OutlineViewTracker, CollapsingTheOnlyTrackedChildUntracksItsParentToo)
{
    QVOutlineViewTracker tracker;
    tracker.indexPathDidExpand({2});
    tracker.indexPathDidExpand({2, 0});
    EXPECT_EQ(tracker.leafIndexPaths(), (Paths{{2, 0}}));
    tracker.indexPathDidCollapse({2, 0});
    EXPECT_TRUE(tracker.isEmpty());
    EXPECT_FALSE(tracker.indexPathWasExpanded({2}));
}

TEST(OutlineViewTracker, CollapsingARowWithTrackedChildrenKeepsItsTrack)
{
    QVOutlineViewTracker tracker;
    tracker.indexPathDidExpand({1});
    tracker.indexPathDidExpand({1, 3});
    tracker.indexPathDidExpand({1, 4, 0});
    tracker.indexPathDidCollapse({1});
    EXPECT_EQ(tracker.leafIndexPaths(), (Paths{{1, 3}, {1, 4, 0}}));
    // A sibling collapse removes only its own branch.
    tracker.indexPathDidCollapse({1, 4, 0});
    EXPECT_EQ(tracker.leafIndexPaths(), (Paths{{1, 3}}));
}

TEST(OutlineViewTracker, QueriesAndSlicedEnumerationInRecordedOrder)
{
    QVOutlineViewTracker tracker;
    tracker.indexPathDidExpand({5, 1});
    tracker.indexPathDidExpand({0});
    tracker.indexPathDidExpand({5, 0, 2});
    tracker.indexPathDidExpand({3, 3});
    // Paths sharing a first row stay together at the place where that row was first recorded: {5,
    // 0, 2} follows {5, 1} although {0} was expanded before it.
    const Paths all{{5, 1}, {5, 0, 2}, {0}, {3, 3}};
    EXPECT_EQ(tracker.leafIndexPaths(), all);
    Paths sliced;
    for (quint64 skip = 0; skip < all.size(); skip += 3)
        for (const auto& path : tracker.leafIndexPaths(skip, 3))
            sliced.push_back(path);
    EXPECT_EQ(sliced, all);
    EXPECT_TRUE(tracker.leafIndexPaths(0, 0).empty());

    EXPECT_TRUE(tracker.indexPathWasExpanded({}));
    EXPECT_TRUE(tracker.indexPathWasExpanded({5, 0}));
    EXPECT_FALSE(tracker.indexPathWasExpanded({5, 2}));
    // The longest recorded prefix is the answer: {5, 0} is on the way to {5, 0, 2}, while 7 is not
    // below it.
    EXPECT_EQ(tracker.indexPathEligibleForCollapseAlongPath({5, 0, 7, 1}), (QVXMLIndexPath{5, 0}));
    EXPECT_EQ(tracker.indexPathEligibleForCollapseAlongPath({4, 0}), QVXMLIndexPath{});
}
