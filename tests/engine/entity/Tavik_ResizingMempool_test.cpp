// The node pool: blocks come and go with their elements.
#include "engine/entity/Tavik_ResizingMempool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace Tavik_ResizingMempool_test_scope {

TEST(Tavik_ResizingMempool, HandsOutABlockInAddressOrderAndFreesItWithItsLastElement) {
    Tavik_ResizingMempool pool(4, 24);
    std::vector<void*> elements;
    for (int index = 0; index < 4; ++index) {
        elements.push_back(pool.Allocate());
    }
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    for (int index = 1; index < 4; ++index) {
        EXPECT_EQ(static_cast<char*>(elements[index]) - static_cast<char*>(elements[index - 1]), 24);
    }
    void* const fifth = pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    pool.Release(fifth);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    // With every other block full, taking and freeing one element makes and frees a block each time.
    for (int round = 0; round < 3; ++round) {
        void* const extra = pool.Allocate();
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(pool.GetBlockCount(), 2u);
        pool.Release(extra);
        EXPECT_EQ(pool.GetBlockCount(), 1u);
    }
    pool.Release(elements[2]);
    EXPECT_EQ(pool.Allocate(), elements[2]);  // a freed element is reused before a new block is made
    for (void* element : elements) {
        pool.Release(element);
    }
    EXPECT_EQ(pool.GetBlockCount(), 0u);
}

TEST(Tavik_ResizingMempool, IgnoresPointersItDoesNotHold) {
    Tavik_ResizingMempool pool(2, 8);
    void* const element = pool.Allocate();
    int outsider = 0;
    pool.Release(&outsider);
    pool.Release(nullptr);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    pool.Release(element);
    EXPECT_EQ(pool.GetBlockCount(), 0u);
}

}  // namespace Tavik_ResizingMempool_test_scope
}  // namespace
