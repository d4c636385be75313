// The second memory bank: created on first use, 32-byte-aligned blocks, a count of live blocks.
#include "engine/platform/Tavik_Wii_MEM2.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_MemoryManagement_System.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_Heap.h"

namespace {
namespace Tavik_Wii_MEM2_test_scope {

std::string g_strReport;
void CaptureReport(const char* text) { g_strReport += text; }

}  // namespace Tavik_Wii_MEM2_test_scope
}  // namespace

namespace {
namespace Tavik_Wii_MEM2_test_scope {
TEST(Tavik_Wii_MEM2, InitialiseClaimsTheArenaLessSixtyFourMegabytesOnce) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the bank from the host allocator";
    }
    if (Tavik_Wii_MEM2::s_bInitialised) {
        GTEST_SKIP() << "another test of this executable brought the bank up first";
    }
    const uintptr_t arenaLo = reinterpret_cast<uintptr_t>(console::os::GetMem2ArenaLo());
    const uintptr_t arenaHi = reinterpret_cast<uintptr_t>(console::os::GetMem2ArenaHi());
    const uintptr_t arenaSize = arenaHi - arenaLo;
    const uintptr_t expectedSize = arenaSize > 0x4000000 ? arenaSize - 0x4000000 : arenaSize;

    g_strReport.clear();
    console::os::SetReportSink(&CaptureReport);
    Tavik_Wii_MEM2::Initialise();
    Tavik_Wii_MEM2::Initialise();
    console::os::SetReportSink(nullptr);

    EXPECT_EQ(g_strReport, "Creating MEM2 heap: " + std::to_string(expectedSize) + " bytes\n");
    EXPECT_TRUE(Tavik_Wii_MEM2::s_bInitialised);
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, 0u);
    // The whole arena is claimed, also the part beyond the heap.
    EXPECT_EQ(console::os::GetMem2ArenaLo(), console::os::GetMem2ArenaHi());

    void* block = Tavik_Wii_MEM2::Allocate(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Tavik_Wii_MEM2::GetHeap().GetMemoryTaken(), expectedSize);
    EXPECT_GE(reinterpret_cast<uintptr_t>(block), arenaLo);
    EXPECT_LT(reinterpret_cast<uintptr_t>(block), arenaLo + expectedSize);
    Tavik_Wii_MEM2::Free(block);
}

TEST(Tavik_Wii_MEM2, BlocksAreThirtyTwoByteAlignedAndCounted) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the bank from the host allocator";
    }
    const uint32_t before = Tavik_Wii_MEM2::s_uNumAllocations;
    std::vector<void*> blocks;
    for (unsigned long size : {1ul, 31ul, 32ul, 33ul, 100ul, 4096ul, 675840ul}) {
        void* block = Tavik_Wii_MEM2::Allocate(size, (size & 1) != 0);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u) << size;
        EXPECT_GE(Tavik_Heap::UsableSize(block), size);
        std::memset(block, 0x3C, size);
        blocks.push_back(block);
    }
    EXPECT_TRUE(Tavik_Wii_MEM2::s_bInitialised);
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before + blocks.size());
    for (void* block : blocks) {
        Tavik_Wii_MEM2::Free(block);
    }
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before);
    EXPECT_TRUE(Tavik_Wii_MEM2::GetHeap().CheckConsistency());
}

TEST(Tavik_Wii_MEM2, FreeOfNullCountsNothing) {
    Tavik_Wii_MEM2::Free(Tavik_Wii_MEM2::Allocate(16));
    const uint32_t before = Tavik_Wii_MEM2::s_uNumAllocations;
    Tavik_Wii_MEM2::Free(nullptr);
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before);
}

TEST(Tavik_Wii_MEM2, AnExhaustedBankAnswersNullAndCountsNothing) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the bank from the host allocator";
    }
    Tavik_Wii_MEM2::Free(Tavik_Wii_MEM2::Allocate(16));
    const uint32_t before = Tavik_Wii_MEM2::s_uNumAllocations;
    const size_t bankSize = Tavik_Wii_MEM2::GetHeap().GetMemoryTaken();
    EXPECT_EQ(Tavik_Wii_MEM2::Allocate(bankSize + 1), nullptr);
    EXPECT_EQ(Tavik_Wii_MEM2::Allocate(0xFFFFFFFFul), nullptr);
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before);
    EXPECT_EQ(Tavik_Wii_MEM2::GetHeap().GetMemoryTaken(), bankSize);
}

TEST(Tavik_Wii_MEM2, PreviousStatesStartAtMinusOne) {
    for (const Tavik_MEM2_State& state : Tavik_Wii_MEM2::m_axPreviousStates) {
        EXPECT_EQ(state.uFirst, 0xFFFFFFFFu);
        EXPECT_EQ(state.uSecond, 0xFFFFFFFFu);
    }
}
}  // namespace Tavik_Wii_MEM2_test_scope
}  // namespace
