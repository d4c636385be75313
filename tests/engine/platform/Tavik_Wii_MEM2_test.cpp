// The second memory bank: created on first use, 32-byte-aligned blocks, a count of live blocks.
#include "engine/platform/Tavik_Wii_MEM2.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_MemoryManagement_System.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_Heap.h"

namespace {
namespace Tavik_Wii_MEM2_test_scope {

// Collects all report text in one string. A second start-up that reported again would double the
// text and fail the comparison.
std::string g_strReport;
void CaptureReport(const char* text) { g_strReport += text; }

}  // namespace Tavik_Wii_MEM2_test_scope
}  // namespace

namespace {
namespace Tavik_Wii_MEM2_test_scope {
// The bank is set up once per process, and an earlier test of this program may have done it: the start-up
// runs in a re-executed child, whose statics and arena are fresh. Each mismatch is written to the child's
// standard error, which the failure shows.
TEST(Tavik_Wii_MEM2, InitialiseClaimsTheArenaLessSixtyFourMegabytesOnce) {
    // With the host allocator in use there is no heap of known size to measure, so this test and
    // the others that look at the heap itself are skipped.
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the bank from the host allocator";
    }
    // This style starts the test program again for the child instead of forking the running one,
    // which is what gives the child its fresh statics.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The arena's limits are read before Initialise, because afterwards both ends are equal. From
    // an arena of more than 0x4000000 bytes (64 MB) the heap gets what lies beyond that amount, so
    // 80 MB would give 16 MB; a smaller one, or one of exactly 64 MB, is used whole. The second
    // Initialise must add neither a report nor a block.
    EXPECT_EXIT(
        {
            std::string mismatches;
            const auto expect = [&mismatches](bool holds, const std::string& what) {
                // The parent sees just the exit code and the error output, so mismatches are
                // gathered as text and all of them are printed before the child ends.
                if (!holds) {
                    mismatches += what + "\n";
                }
            };
            expect(!Tavik_Wii_MEM2::s_bInitialised, "the bank is up before its start-up");
            const uintptr_t arenaLo = reinterpret_cast<uintptr_t>(console::os::GetMem2ArenaLo());
            const uintptr_t arenaHi = reinterpret_cast<uintptr_t>(console::os::GetMem2ArenaHi());
            const uintptr_t arenaSize = arenaHi - arenaLo;
            const uintptr_t expectedSize = arenaSize > 0x4000000 ? arenaSize - 0x4000000 : arenaSize;

            g_strReport.clear();
            console::os::SetReportSink(&CaptureReport);
            Tavik_Wii_MEM2::Initialise();
            Tavik_Wii_MEM2::Initialise();
            console::os::SetReportSink(nullptr);

            const std::string report = "Creating MEM2 heap: " + std::to_string(expectedSize) + " bytes\n";
            expect(g_strReport == report, "reported '" + g_strReport + "', not once '" + report + "'");
            expect(Tavik_Wii_MEM2::s_bInitialised, "the bank is not up");
            expect(Tavik_Wii_MEM2::s_uNumAllocations == 0, "blocks counted before any was taken");
            // The whole arena is claimed, also the part beyond the heap.
            expect(console::os::GetMem2ArenaLo() == console::os::GetMem2ArenaHi(), "the arena is not all claimed");

            void* block = Tavik_Wii_MEM2::Allocate(64);
            expect(block != nullptr, "no block from the new bank");
            expect(Tavik_Wii_MEM2::GetHeap().GetMemoryTaken() == expectedSize,
                   "the heap took " + std::to_string(Tavik_Wii_MEM2::GetHeap().GetMemoryTaken()) + " bytes");
            const uintptr_t address = reinterpret_cast<uintptr_t>(block);
            expect(address >= arenaLo && address < arenaLo + expectedSize, "the block lies outside the heap");
            Tavik_Wii_MEM2::Free(block);
            expect(Tavik_Wii_MEM2::s_uNumAllocations == 0, "the freed block is still counted");
            std::fputs(mismatches.c_str(), stderr);
            std::exit(mismatches.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Takes blocks of different sizes, fills them to the last byte and gives them back. The heap check
// at the end would show whether the filling had damaged the heap's own records.
TEST(Tavik_Wii_MEM2, BlocksAreThirtyTwoByteAlignedAndCounted) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the bank from the host allocator";
    }
    // Earlier tests in the same process may still hold blocks, so counts are compared with this
    // value and not with zero.
    const uint32_t before = Tavik_Wii_MEM2::s_uNumAllocations;
    std::vector<void*> blocks;
    // The sizes 31, 32 and 33 lie around one step of the alignment. Odd sizes also pass true as
    // the second argument, so both values of it are used.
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
    // Brings the bank up before the count is read, so that its start-up cannot disturb the
    // comparison.
    Tavik_Wii_MEM2::Free(Tavik_Wii_MEM2::Allocate(16));
    const uint32_t before = Tavik_Wii_MEM2::s_uNumAllocations;
    Tavik_Wii_MEM2::Free(nullptr);
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before);
}

// A request that cannot be met must return null, leave the count alone and not make the heap grow.
TEST(Tavik_Wii_MEM2, AnExhaustedBankAnswersNullAndCountsNothing) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the bank from the host allocator";
    }
    Tavik_Wii_MEM2::Free(Tavik_Wii_MEM2::Allocate(16));
    const uint32_t before = Tavik_Wii_MEM2::s_uNumAllocations;
    const size_t bankSize = Tavik_Wii_MEM2::GetHeap().GetMemoryTaken();
    EXPECT_EQ(Tavik_Wii_MEM2::Allocate(bankSize + 1), nullptr);
    // Rounding this size up to a multiple of 32 in 32-bit arithmetic would wrap round to 0, and a
    // tiny block would then pass for a success.
    EXPECT_EQ(Tavik_Wii_MEM2::Allocate(0xFFFFFFFFul), nullptr);
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before);
    EXPECT_EQ(Tavik_Wii_MEM2::GetHeap().GetMemoryTaken(), bankSize);
}

// Both words hold 0xFFFFFFFF, which is -1 stored in an unsigned field.
TEST(Tavik_Wii_MEM2, PreviousStatesStartAtMinusOne) {
    for (const Tavik_MEM2_State& state : Tavik_Wii_MEM2::m_axPreviousStates) {
        EXPECT_EQ(state.uFirst, 0xFFFFFFFFu);
        EXPECT_EQ(state.uSecond, 0xFFFFFFFFu);
    }
}
}  // namespace Tavik_Wii_MEM2_test_scope
}  // namespace
