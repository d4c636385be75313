// The main heap behind Tavik_Malloc: set up before any test runs, the whole OS heap handed over once,
// the allocator's rules at its entry points, and the set-up's size report.
#include "engine/core/Tavik_MemoryManagement_System.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/os.h"
#include "engine/core/Tavik_Heap.h"

namespace {
namespace Tavik_MemoryManagement_test_scope {

// Grows with every report call and is shared by the tests below, so each of them clears it before
// installing the sink. Expected reports can therefore be written as one string, however many calls
// produce them.
std::string g_strReport;
void CaptureReport(const char* text) { g_strReport += text; }

// A pointer with all bits set is the refusal value of Tavik_Wii_GetHeapMem. It differs from the
// nullptr with which Tavik_Malloc and Tavik_Memalign refuse, so the two checks must not be
// swapped.
void* const kFailure = reinterpret_cast<void*>(static_cast<intptr_t>(-1));

}  // namespace Tavik_MemoryManagement_test_scope
}  // namespace

namespace {
namespace Tavik_MemoryManagement_test_scope {
TEST(Tavik_MemoryManagement_System, TheHeapSizeIsKnownBeforeAnyTestRuns) {
    // The initialiser objects of static initialisation have run the set-up already.
    EXPECT_GT(g_uHeapSize, 0u);
    EXPECT_EQ(g_uHeapSize % 32, 0u);
}

// The first Tavik_Malloc triggers the hand-over, so the region can be inspected only after a block
// has been requested. If another test allocated earlier, the same checks still hold, because the
// region stays with the heap.
TEST(Tavik_MemoryManagement_System, TheFirstAllocationHandsTheWholeHeapOver) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the main heap from the host allocator";
    }
    void* block = Tavik_Malloc(10);
    ASSERT_NE(block, nullptr);
    const Tavik_Heap& heap = Tavik_MemoryManagement_System::GetMainHeap();
    EXPECT_TRUE(heap.HasTakenRegion());
    // The hand-over starts on a 4096-byte boundary inside the OS block and ends with it.
    EXPECT_LE(heap.GetMemoryTaken(), g_uHeapSize);
    // Rounding the start up to a 4096-byte boundary can cost at most 4095 bytes. A block starting
    // at 0x1010, for example, loses 4080 bytes before 0x2000, and 4080 is still below 4096.
    EXPECT_GT(heap.GetMemoryTaken() + 4096, g_uHeapSize);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heap.GetRegionStart()) % 4096, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heap.GetRegionEnd()), g_uEndOfMainMem);
    Tavik_Free(block);
}

TEST(Tavik_MemoryManagement_System, GetHeapMemHandsOverOnceAndThenOnlyAnswersTheEnd) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the main heap from the host allocator";
    }
    // Makes the test independent of run order: alone or first, it would otherwise meet a heap that
    // has not taken its region yet. Freeing the block does not return the region.
    Tavik_Free(Tavik_Malloc(1));  // the hand-over has happened
    EXPECT_EQ(Tavik_Wii_GetHeapMem(4096), kFailure);
    EXPECT_EQ(Tavik_Wii_GetHeapMem(1), kFailure);
    EXPECT_EQ(Tavik_Wii_GetHeapMem(-4096), kFailure);
    // A request for zero bytes is a question rather than a claim, so it still succeeds and gives
    // the end of the memory. A negative size does not shrink the heap; it is refused like a
    // positive one.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Tavik_Wii_GetHeapMem(0)), g_uEndOfMainMem);
}

TEST(Tavik_MemoryManagement_System, AnAllocationBeyondWhatIsLeftFailsAndTheHeapNeverGrows) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build charges no chunk headers: a block of the whole size fits there";
    }
    Tavik_Free(Tavik_Malloc(1));
    const size_t taken = Tavik_MemoryManagement_System::GetMainHeap().GetMemoryTaken();
    EXPECT_EQ(Tavik_Malloc(static_cast<size_t>(g_uHeapSize) + 1), nullptr);
    // The size alone would equal the OS heap, but the chunk header and the alignment need room as
    // well, so even this request cannot fit.
    EXPECT_EQ(Tavik_Memalign(64, static_cast<size_t>(g_uHeapSize)), nullptr);
    // An unchanged figure shows that the two refusals did not make the heap take more memory. The
    // small request after them shows that it still serves blocks.
    EXPECT_EQ(Tavik_MemoryManagement_System::GetMainHeap().GetMemoryTaken(), taken);
    EXPECT_NE(Tavik_Malloc(100), nullptr);
}

TEST(Tavik_MemoryManagement_System, MallocZeroIsUsableAndHugeRequestsFail) {
    if (Tavik_MemoryManagement_System::UsesHostAllocator()) {
        GTEST_SKIP() << "the checking build serves the main heap from the host allocator";
    }
    auto* block = static_cast<unsigned char*>(Tavik_Malloc(0));
    ASSERT_NE(block, nullptr);
    // A request for zero bytes still yields 12 writable bytes, and the memset fills exactly those.
    EXPECT_EQ(Tavik_Heap::UsableSize(block), 12u);
    std::memset(block, 0x5A, 12);
    Tavik_Free(block);
    // Sizes this close to the 32-bit limit wrap when a little is added: 0xFFFFFFE0 plus 32 is zero
    // in 32 bits. They must be refused and not come out as tiny blocks.
    EXPECT_EQ(Tavik_Malloc(0xFFFFFFE0u), nullptr);
    EXPECT_EQ(Tavik_Malloc(0xFFFFFFFFu), nullptr);
    Tavik_Free(nullptr);
}

TEST(Tavik_MemoryManagement_System, MemalignAlignsMainHeapBlocks) {
    for (size_t alignment : {8u, 16u, 32u, 64u, 4096u}) {
        void* block = Tavik_Memalign(alignment, 300);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
        std::memset(block, 0, 300);
        Tavik_Free(block);
    }
    // Checked after the loop has filled and released a block at each alignment, so damage to the
    // heap's bookkeeping from splitting or rejoining chunks can show here.
    EXPECT_TRUE(Tavik_MemoryManagement_System::GetMainHeap().CheckConsistency());
}

// The checking build keeps the heap's ceiling: what is handed out never passes the heap's size, and
// what is freed counts back.
TEST(Tavik_MemoryManagement_System, TheHeapSizeBoundsWhatIsHandedOutTogether) {
    // The size is a multiple of 32, so halving is exact and two such blocks need the heap size
    // plus 128 bytes. With 1024 bytes, each would take 576 and both 1152.
    const size_t half = g_uHeapSize / 2 + 64;
    void* first = Tavik_Malloc(half);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Tavik_Malloc(half), nullptr) << "two halves and a bit do not fit";
    Tavik_Free(first);
    // Asks through the aligned entry point, so the bytes released by Tavik_Free must be available
    // to Tavik_Memalign too.
    void* again = Tavik_Memalign(64, half);
    EXPECT_NE(again, nullptr) << "a freed block counts back";
    Tavik_Free(again);
}

// Static initialisation has already done the set-up, so a later object must leave the size alone
// and print nothing. A repeated set-up would show up as captured text.
TEST(Tavik_MemoryManagement_System, ConstructingAnotherInitialiserObjectDoesNothing) {
    const uint32_t heapSize = g_uHeapSize;
    g_strReport.clear();
    console::os::SetReportSink(&CaptureReport);
    Tavik_MemoryManagement_System another;
    (void)another;
    console::os::SetReportSink(nullptr);
    EXPECT_EQ(g_strReport, "");
    EXPECT_EQ(g_uHeapSize, heapSize);
}

// One OS heap size with the full report text and the returned heap size expected for it.
struct HeapReportCase {
    const char* pszName;
    uint32_t uOSHeapSize;
    const char* pszReport;
    uint32_t uHeapSize;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const HeapReportCase& row, std::ostream* out) { *out << row.pszName; }

class Tavik_MemoryManagement_Report : public testing::TestWithParam<HeapReportCase> {};

TEST_P(Tavik_MemoryManagement_Report, NamesTheConsoleAndTheReserve) {
    const HeapReportCase& row = GetParam();
    g_strReport.clear();
    console::os::SetReportSink(&CaptureReport);
    const uint32_t heapSize = Tavik_Wii_ReportHeapSize(row.uOSHeapSize);
    console::os::SetReportSink(nullptr);
    EXPECT_EQ(g_strReport, row.pszReport);
    EXPECT_EQ(heapSize, row.uHeapSize);
}

// The heap size is the OS size less 5000, rounded down to a multiple of 32: 24000000 leaves
// 23995000, which becomes 23994976. Up to 24000000 the console counts as 24Mb, above that as 48Mb.
// The executable's share is that memory less the OS size, so 25165824 less 24000000 gives 1165824.
// The last row exceeds 48Mb, where the difference would be negative and is reported as 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Tavik_MemoryManagement_Report,
    testing::Values(
        HeapReportCase{"Exactly24000000", 24000000,
                       "Detected 24Mb. Executable takes 1165824 bytes.\nReserving 5000 bytes for OS.\n"
                       "Initial heap size: 23994976\n",
                       23994976},
        HeapReportCase{"OneByteMore", 24000001,
                       "Detected 48Mb. Executable takes 26331647 bytes.\nReserving 5000 bytes for OS.\n"
                       "Initial heap size: 23994976\n",
                       23994976},
        HeapReportCase{"ConsoleSized", 40000000,
                       "Detected 48Mb. Executable takes 10331648 bytes.\nReserving 5000 bytes for OS.\n"
                       "Initial heap size: 39994976\n",
                       39994976},
        HeapReportCase{"HostSizedClampsAtZero", 256u << 20,
                       "Detected 48Mb. Executable takes 0 bytes.\nReserving 5000 bytes for OS.\n"
                       "Initial heap size: 268430432\n",
                       268430432}),
    [](const testing::TestParamInfo<HeapReportCase>& info) { return info.param.pszName; });
}  // namespace Tavik_MemoryManagement_test_scope
}  // namespace
