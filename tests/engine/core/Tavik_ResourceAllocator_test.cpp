// Aligned blocks from the main heap and the 16-entry resource-type stack.
#include "engine/core/Tavik_ResourceAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace Tavik_ResourceAllocator_test_scope {

// Tests that check the stack call this first, because the stack is reached through static calls
// and keeps whatever an earlier test left on it. An index of -1 means empty, so the loop stops
// after the last entry and pops nothing if there is none.
void EmptyTheStack() {
    while (Tavik_ResourceAllocator::GetResourceStackIndex() >= 0) {
        Tavik_ResourceAllocator::PopResource();
    }
}

}  // namespace Tavik_ResourceAllocator_test_scope
}  // namespace

namespace {
namespace Tavik_ResourceAllocator_test_scope {
TEST(Tavik_ResourceAllocator, PopOfTheEmptyStackAnswersZeroAndLeavesItEmpty) {
    EmptyTheStack();
    EXPECT_EQ(Tavik_ResourceAllocator::PopResource(), TAVIK_RESOURCE_TYPE_NONE);
    EXPECT_EQ(Tavik_ResourceAllocator::GetResourceStackIndex(), -1);
    // A second pop on the empty stack shows that popping can be repeated, and that
    // TAVIK_RESOURCE_TYPE_NONE is plain 0.
    EXPECT_EQ(Tavik_ResourceAllocator::PopResource(), 0);
}

TEST(Tavik_ResourceAllocator, TypesPopInReverseOrder) {
    EmptyTheStack();
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    // The stack also takes a bare number: 25 comes back below as TAVIK_RESOURCE_TYPE_TEMPORARY.
    Tavik_ResourceAllocator::PushResource(25);
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_CUTSCENE);
    EXPECT_EQ(Tavik_ResourceAllocator::PopResource(), TAVIK_RESOURCE_TYPE_CUTSCENE);
    EXPECT_EQ(Tavik_ResourceAllocator::PopResource(), TAVIK_RESOURCE_TYPE_TEMPORARY);
    EXPECT_EQ(Tavik_ResourceAllocator::PopResource(), TAVIK_RESOURCE_TYPE_ANIMATION);
    EXPECT_EQ(Tavik_ResourceAllocator::PopResource(), TAVIK_RESOURCE_TYPE_NONE);
}

TEST(Tavik_ResourceAllocator, ASeventeenthPushIsDropped) {
    EmptyTheStack();
    // Types 1 to 16 fill indices 0 to 15, so 17 finds no room and the index stays at 15.
    for (int type = 1; type <= 17; ++type) {
        Tavik_ResourceAllocator::PushResource(type);
    }
    EXPECT_EQ(Tavik_ResourceAllocator::GetResourceStackIndex(), 15);
    // The seventeenth was dropped: its pop answers the type pushed before it.
    for (int type = 16; type >= 1; --type) {
        EXPECT_EQ(Tavik_ResourceAllocator::PopResource(), type);
    }
    EXPECT_EQ(Tavik_ResourceAllocator::PopResource(), 0);
    EXPECT_EQ(Tavik_ResourceAllocator::GetResourceStackIndex(), -1);
}

TEST(Tavik_ResourceAllocator, TheTypeIsThirtyTwoBits) { EXPECT_EQ(sizeof(TAVIK_RESOURCE_TYPE), 4u); }

struct EmptyBlockCase {
    const char* pszName;
    uint32_t uCount;
    uint32_t uSize;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const EmptyBlockCase& row, std::ostream* out) { *out << row.pszName; }

class Tavik_ResourceAllocator_EmptyBlock : public testing::TestWithParam<EmptyBlockCase> {};

TEST_P(Tavik_ResourceAllocator_EmptyBlock, StoresNullAndStillAnswersTrue) {
    // The pointer starts as a non-null dummy that is never dereferenced, so the null seen
    // afterwards must have been stored by the call.
    void* block = reinterpret_cast<void*>(uintptr_t(0x1234));
    // True does not mean that memory was obtained. A caller has to look at the pointer itself.
    EXPECT_TRUE(Tavik_ResourceAllocator::AllocateMemoryBlock(block, GetParam().uCount, GetParam().uSize, 4));
    EXPECT_EQ(block, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Counts, Tavik_ResourceAllocator_EmptyBlock,
                         testing::Values(EmptyBlockCase{"CountZero", 0, 16}, EmptyBlockCase{"SizeZero", 16, 0},
                                         EmptyBlockCase{"BothZero", 0, 0}),
                         [](const testing::TestParamInfo<EmptyBlockCase>& info) { return info.param.pszName; });

TEST(Tavik_ResourceAllocator, BlocksAreAlignedAndReleased) {
    for (TAVIK_ALIGN_ID alignment : {4u, 8u, 16u, 32u, 64u}) {
        void* block = nullptr;
        EXPECT_TRUE(Tavik_ResourceAllocator::AllocateMemoryBlock(block, 10, 12, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        // Ten elements of 12 bytes make 120 bytes, and filling them all touches the whole block
        // that was asked for.
        std::memset(block, 0xEE, 120);
        EXPECT_TRUE(Tavik_ResourceAllocator::DeallocateMemoryBlock(block));
        EXPECT_EQ(block, nullptr);
    }
}

TEST(Tavik_ResourceAllocator, TypedPointersWorkToo) {
    uint16_t* indices = nullptr;
    EXPECT_TRUE(Tavik_ResourceAllocator::AllocateMemoryBlock(indices, 8, sizeof(uint16_t), 4));
    ASSERT_NE(indices, nullptr);
    // Index 7 is the last of the eight elements.
    indices[7] = 42;
    EXPECT_TRUE(Tavik_ResourceAllocator::DeallocateMemoryBlock(indices));
    EXPECT_EQ(indices, nullptr);
}

TEST(Tavik_ResourceAllocator, DeallocatingNullAnswersFalse) {
    void* block = nullptr;
    // Deallocation nulls the caller's pointer, so releasing through the same variable twice ends
    // in this case and answers false.
    EXPECT_FALSE(Tavik_ResourceAllocator::DeallocateMemoryBlock(block));
    EXPECT_EQ(block, nullptr);
}

TEST(Tavik_ResourceAllocator, AnExhaustedHeapStoresNullAndStillAnswersTrue) {
    void* block = reinterpret_cast<void*>(uintptr_t(0x1234));
    // The product needs 64 bits: 0xFFFFFFFF times itself is 0xFFFFFFFE00000001, which cut to 32
    // bits would look like a request for one byte.
    EXPECT_TRUE(Tavik_ResourceAllocator::AllocateMemoryBlock(block, 0xFFFFFFFFu, 0xFFFFFFFFu, 4));
    EXPECT_EQ(block, nullptr);
    block = reinterpret_cast<void*>(uintptr_t(0x1234));
    // Here the product fits in 32 bits, but adding the alignment of 32 would wrap it to 16. The
    // dummy is set again because the first call nulled the pointer.
    EXPECT_TRUE(Tavik_ResourceAllocator::AllocateMemoryBlock(block, 1, 0xFFFFFFF0u, 32));
    EXPECT_EQ(block, nullptr);
}
}  // namespace Tavik_ResourceAllocator_test_scope
}  // namespace
