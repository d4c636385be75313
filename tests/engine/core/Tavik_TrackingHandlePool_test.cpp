// The block pool addressed by handles: look-ups through its one-entry cache, releases during a walk,
// and clearing.
#include "engine/core/Tavik_TrackingHandlePool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace Tavik_TrackingHandlePool_test_scope {

struct Record {
    int value = 0;
};

TEST(TrackingHandlePool, ALookUpAfterReleaseFindsNothingEvenWhenTheHandleWasCached) {
    Tavik_TrackingHandlePool<Record> pool(4);
    const int32_t handle = pool.AllocateHandle();
    ASSERT_EQ(handle, 0);
    Record* record = pool.Lookup(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(pool.Lookup(handle), record);  // now served from the cache
    EXPECT_TRUE(pool.ReleaseHandle(handle));
    EXPECT_EQ(pool.Lookup(handle), nullptr);
    EXPECT_FALSE(pool.ReleaseHandle(handle)) << "a second release changes nothing";
    EXPECT_EQ(pool.GetCountInUse(), 0);
    EXPECT_EQ(pool.Lookup(4), nullptr) << "beyond every block";
    EXPECT_EQ(pool.Lookup(-1), nullptr);
}

TEST(TrackingHandlePool, AWalkMayReleaseTheRecordItIsGiven) {
    Tavik_TrackingHandlePool<Record> pool(4);
    for (int i = 0; i < 6; ++i) {
        const int32_t handle = pool.AllocateHandle();
        pool.Lookup(handle)->value = handle;
    }
    std::vector<int32_t> visited;
    pool.ForEach([&](Record* record, int32_t handle) {
        EXPECT_EQ(record->value, handle);
        visited.push_back(handle);
        if (handle % 2 == 0) {
            pool.ReleaseHandle(handle);
        }
        return true;
    });
    // The newest block first, and within a block from the last entry in use to the first.
    EXPECT_EQ(visited, (std::vector<int32_t>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(pool.GetCountInUse(), 3);
    EXPECT_EQ(pool.GetLargestHandleInUse(), 5);

    pool.Clear();
    EXPECT_EQ(pool.GetCountInUse(), 0);
    EXPECT_EQ(pool.GetNumberOfBlocks(), 0);
    EXPECT_EQ(pool.AllocateHandle(), 0);
}

}  // namespace Tavik_TrackingHandlePool_test_scope
}  // namespace
