// The general allocator over small buffers: the region taken whole once, exhaustion, sizes and
// alignment, reuse through the fast bins and the sorted bins, coalescing, and a randomized run checked
// against a model of what should be live.
#include "engine/core/Tavik_Heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {
namespace Tavik_Heap_test_scope {

// A heap over its own buffer; the region hands the buffer over at the first allocation.
class HeapOverBuffer {
public:
    // The extra 64 bytes pay for rounding the start up, which skips at most 63. The misalignment
    // is taken off the size as well, so the region still ends at base + bytes, inside the storage.
    explicit HeapOverBuffer(size_t bytes, size_t misalignment = 0) : m_xStorage(new unsigned char[bytes + 64]) {
        // Start on a known 64-byte boundary, then misalign on purpose when asked.
        const uintptr_t base = (reinterpret_cast<uintptr_t>(m_xStorage.get()) + 63) & ~uintptr_t(63);
        m_xRegion.pStart = reinterpret_cast<void*>(base + misalignment);
        m_xRegion.uSize = bytes - misalignment;
    }

    const Tavik_Heap_Region& Region() const { return m_xRegion; }
    uint32_t Failures() const { return m_uFailures; }
    // The end is compared inclusively, so a block that finishes exactly at the region's last byte
    // counts as inside.
    bool Contains(const void* pointer, size_t bytes) const {
        const auto* start = static_cast<const unsigned char*>(m_xRegion.pStart);
        const auto* block = static_cast<const unsigned char*>(pointer);
        return block >= start && block + bytes <= start + m_xRegion.uSize;
    }

private:
    // A plain function pointer has no object, so the heap's context argument carries the buffer.
    // The increment goes on unchanged to the region's own Take, which the tests observe through
    // uGrowthRequests.
    static void* Take(void* context, intptr_t increment) {
        return Tavik_Heap_Region::Take(&static_cast<HeapOverBuffer*>(context)->m_xRegion, increment);
    }
    // Counts refused requests, so a test can tell how often the heap reported failure as well as
    // returning null.
    static void OnFailure(void* context) { ++static_cast<HeapOverBuffer*>(context)->m_uFailures; }

    std::unique_ptr<unsigned char[]> m_xStorage;
    Tavik_Heap_Region m_xRegion;
    uint32_t m_uFailures = 0;

public:
    // Built before the constructor body has filled in m_xRegion. That works because the heap asks
    // for the region only at its first allocation. The heap is given this as its context, so the
    // buffer object has to stay at one address while the heap is in use.
    Tavik_Heap m_xHeap{&HeapOverBuffer::Take, &HeapOverBuffer::OnFailure, this};
};

}  // namespace Tavik_Heap_test_scope
}  // namespace

namespace {
namespace Tavik_Heap_test_scope {
// A request for one byte is enough to take all 65536 bytes, so the memory taken and its maximum
// jump from zero to the full size in one step.
TEST(Tavik_Heap, TheFirstAllocationTakesTheWholeRegionOnce) {
    HeapOverBuffer buffer(64 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    EXPECT_FALSE(heap.HasTakenRegion());
    EXPECT_EQ(heap.GetMemoryTaken(), 0u);

    void* block = heap.Malloc(1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(heap.HasTakenRegion());
    EXPECT_EQ(heap.GetMemoryTaken(), 64u * 1024u);
    EXPECT_EQ(heap.GetMaxMemoryTaken(), 64u * 1024u);
    EXPECT_EQ(buffer.Region().uGrowthRequests, 1u);
    EXPECT_TRUE(buffer.Contains(block, 1));
    EXPECT_TRUE(heap.CheckConsistency());
}

// Each 100-byte request uses a 104-byte chunk (100 + 11 = 111, rounded down to a multiple of 8),
// so 16384 bytes hold at most 157 of them. That is why more than 100 blocks are expected below.
TEST(Tavik_Heap, ExhaustionAnswersNullAndTheRegionNeverGrows) {
    HeapOverBuffer buffer(16 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    std::vector<void*> blocks;
    for (;;) {
        void* block = heap.Malloc(100);
        if (block == nullptr) {
            break;
        }
        ASSERT_TRUE(buffer.Contains(block, 100));
        std::memset(block, 0xAB, 100);
        blocks.push_back(block);
        // Stops the loop if the heap never answers null; the region could not hold nearly this
        // many blocks.
        ASSERT_LT(blocks.size(), 1000u);
    }
    EXPECT_GT(blocks.size(), 100u);
    EXPECT_GE(buffer.Failures(), 1u);
    EXPECT_EQ(heap.GetMemoryTaken(), 16u * 1024u);
    // Nothing more was ever handed over.
    EXPECT_EQ(buffer.Region().uGrowthRequests, 1u);
    // Larger than the whole 16384-byte region, so no arrangement of free chunks could satisfy it.
    EXPECT_EQ(heap.Malloc(20000), nullptr);
    EXPECT_TRUE(heap.CheckConsistency());

    // Room comes back only through frees.
    heap.Free(blocks.back());
    blocks.pop_back();
    void* again = heap.Malloc(100);
    EXPECT_NE(again, nullptr);
    blocks.push_back(again);
    for (void* block : blocks) {
        heap.Free(block);
    }
    EXPECT_EQ(heap.GetBytesInUse(), 0u);
    EXPECT_TRUE(heap.CheckConsistency());
}

// 9000 bytes cannot fit in 8192, yet the region is taken before the request fails. The later
// 4000-byte request is then served from it, and the growth count stays at 1.
TEST(Tavik_Heap, AFirstRequestLargerThanTheRegionStillTakesIt) {
    HeapOverBuffer buffer(8 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    EXPECT_EQ(heap.Malloc(9000), nullptr);
    EXPECT_TRUE(heap.HasTakenRegion());
    EXPECT_EQ(buffer.Failures(), 1u);
    EXPECT_NE(heap.Malloc(4000), nullptr);
    EXPECT_EQ(buffer.Region().uGrowthRequests, 1u);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(Tavik_Heap, RequestsOfFFFFFFE0OrMoreFailAtOnce) {
    HeapOverBuffer buffer(8 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    // The sizes start at the limit itself and run up to SIZE_MAX. Adding 11 to SIZE_MAX would wrap
    // round to 10 and look like a 16-byte chunk, so such sizes have to be refused before any
    // rounding.
    const size_t tooLarge[] = {0xFFFFFFE0u, 0xFFFFFFE1u, 0xFFFFFFFFu, size_t(1) << 40, SIZE_MAX};
    for (size_t request : tooLarge) {
        SCOPED_TRACE(request);
        EXPECT_EQ(heap.Malloc(request), nullptr);
        EXPECT_EQ(heap.Memalign(32, request), nullptr);
    }
    // Refused before the region was asked for.
    EXPECT_FALSE(heap.HasTakenRegion());
    // Malloc and Memalign each report once per size: five sizes give ten failures.
    EXPECT_EQ(buffer.Failures(), 2u * std::size(tooLarge));
}

// 0 + 11 rounds down to 8, which the minimum raises to 16. Two such blocks lie side by side, 16
// bytes apart, and 12 bytes of each belong to the caller.
TEST(Tavik_Heap, MallocZeroGivesAUsableSixteenByteChunk) {
    HeapOverBuffer buffer(8 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    auto* first = static_cast<unsigned char*>(heap.Malloc(0));
    auto* second = static_cast<unsigned char*>(heap.Malloc(0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second - first, 16);
    EXPECT_EQ(Tavik_Heap::UsableSize(first), 12u);
    std::memset(first, 0x11, 12);
    // The second block is filled after the first, so an overlap would show as 0x22 among the first
    // block's bytes.
    std::memset(second, 0x22, 12);
    for (int index = 0; index < 12; ++index) {
        EXPECT_EQ(first[index], 0x11);
    }
    // Use is counted in whole chunks: two empty requests count as 2 * 16 bytes.
    EXPECT_EQ(heap.GetBytesInUse(), 32u);
    heap.Free(first);
    heap.Free(second);
    EXPECT_TRUE(heap.CheckConsistency());
}

// One request and the full chunk expected for it, including the 4 bytes the caller cannot use.
struct ChunkSizeCase {
    const char* pszName;
    size_t uRequest;
    size_t uChunkSize;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const ChunkSizeCase& row, std::ostream* out) { *out << row.pszName; }

class Tavik_Heap_ChunkSize : public testing::TestWithParam<ChunkSizeCase> {};

// For example 13 + 11 = 24 stays 24, while 12 + 11 = 23 drops to 16. The static calculation is
// compared with a real allocation, so the formula and the allocator cannot drift apart unnoticed.
TEST_P(Tavik_Heap_ChunkSize, IsTheRequestPlusElevenRoundedDownToEightAtLeastSixteen) {
    const ChunkSizeCase& row = GetParam();
    EXPECT_EQ(Tavik_Heap::ChunkSizeForRequest(row.uRequest), row.uChunkSize);
    HeapOverBuffer buffer(8 * 1024);
    void* block = buffer.m_xHeap.Malloc(row.uRequest);
    ASSERT_NE(block, nullptr);
    // A 16-byte chunk gives 12 usable bytes, which is why a request for 12 still fits the smallest
    // chunk and 13 does not.
    EXPECT_EQ(Tavik_Heap::UsableSize(block), row.uChunkSize - 4);
    EXPECT_GE(Tavik_Heap::UsableSize(block), row.uRequest);
    EXPECT_EQ(buffer.m_xHeap.GetBytesInUse(), row.uChunkSize);
}

// The pairs 12 and 13, 20 and 21, and 68 and 69 sit on either side of a step to the next chunk
// size. The names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, Tavik_Heap_ChunkSize,
                         testing::Values(ChunkSizeCase{"Zero", 0, 16}, ChunkSizeCase{"Four", 4, 16},
                                         ChunkSizeCase{"Twelve", 12, 16}, ChunkSizeCase{"Thirteen", 13, 24},
                                         ChunkSizeCase{"Twenty", 20, 24}, ChunkSizeCase{"TwentyOne", 21, 32},
                                         ChunkSizeCase{"SixtyFour", 64, 72}, ChunkSizeCase{"SixtyEight", 68, 72},
                                         ChunkSizeCase{"SixtyNine", 69, 80}, ChunkSizeCase{"Thousand", 1000, 1008}),
                         [](const testing::TestParamInfo<ChunkSizeCase>& info) { return info.param.pszName; });

// The storage starts on a 64-byte boundary, so the misalignment is exactly the region's offset
// from an 8-byte boundary. The heap has to make up for it itself.
TEST(Tavik_Heap, EveryBlockIsEightByteAlignedEvenOverAMisalignedBuffer) {
    for (size_t misalignment : {0u, 1u, 3u, 4u, 7u}) {
        SCOPED_TRACE(misalignment);
        HeapOverBuffer buffer(32 * 1024, misalignment);
        Tavik_Heap& heap = buffer.m_xHeap;
        std::vector<void*> blocks;
        for (size_t size = 0; size < 300; size += 7) {
            void* block = heap.Malloc(size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
            EXPECT_TRUE(buffer.Contains(block, size));
            blocks.push_back(block);
        }
        for (size_t index = 0; index < blocks.size(); index += 2) {
            heap.Free(blocks[index]);
        }
        // After every other block is freed there are holes of many sizes, so this second round
        // also checks the alignment of blocks that may be cut from reused chunks.
        for (size_t size = 1; size < 200; size += 13) {
            void* block = heap.Malloc(size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        }
        EXPECT_TRUE(heap.CheckConsistency());
    }
}

// The alignment asked for and the one the block must really have. A value that is not a power of
// two is raised to the next one: 12 becomes 16 and 48 becomes 64.
struct MemalignCase {
    const char* pszName;
    size_t uAlignment;
    size_t uEffectiveAlignment;
};

void PrintTo(const MemalignCase& row, std::ostream* out) { *out << row.pszName; }

class Tavik_Heap_Memalign : public testing::TestWithParam<MemalignCase> {};

// Allocates three rounds of aligned blocks with plain ones between them, and checks the contents
// only when all are live, so that a later block writing over an earlier one is caught.
TEST_P(Tavik_Heap_Memalign, GivesAlignedUsableFreeableBlocks) {
    const MemalignCase& row = GetParam();
    HeapOverBuffer buffer(256 * 1024, 4);
    Tavik_Heap& heap = buffer.m_xHeap;
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    const size_t sizes[] = {0, 1, 13, 64, 100, 255, 256, 1000, 5000};
    for (int round = 0; round < 3; ++round) {
        for (size_t size : sizes) {
            // An odd-sized plain block in between shifts where the next aligned one can start.
            void* spacer = heap.Malloc(size % 40 + 1);
            ASSERT_NE(spacer, nullptr);
            auto* block = static_cast<unsigned char*>(heap.Memalign(row.uAlignment, size));
            ASSERT_NE(block, nullptr) << "size " << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % row.uEffectiveAlignment, 0u) << "size " << size;
            EXPECT_GE(Tavik_Heap::UsableSize(block), size);
            EXPECT_TRUE(buffer.Contains(block, size));
            // The low byte of the size is the fill value, so the check below needs no extra
            // record: 1000 is filled with 232, and 256 with 0.
            std::memset(block, static_cast<int>(size & 0xFF), size);
            blocks.emplace_back(block, size);
            // Recorded with size 0 because nothing was written to it: the content check passes
            // over it, but it is still freed with the rest.
            blocks.emplace_back(static_cast<unsigned char*>(spacer), 0);
            ASSERT_TRUE(heap.CheckConsistency());
        }
    }
    for (const auto& [block, size] : blocks) {
        for (size_t index = 0; index < size; ++index) {
            ASSERT_EQ(block[index], static_cast<unsigned char>(size & 0xFF));
        }
    }
    for (const auto& entry : blocks) {
        heap.Free(entry.first);
    }
    EXPECT_EQ(heap.GetBytesInUse(), 0u);
    EXPECT_TRUE(heap.CheckConsistency());
    // Everything came back and merged: nearly the whole region fits in one block again.
    EXPECT_NE(heap.Malloc(250 * 1024), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Alignments, Tavik_Heap_Memalign,
                         testing::Values(MemalignCase{"Eight", 8, 8}, MemalignCase{"Twelve", 12, 16},
                                         MemalignCase{"Sixteen", 16, 16}, MemalignCase{"ThirtyTwo", 32, 32},
                                         MemalignCase{"FortyEight", 48, 64}, MemalignCase{"SixtyFour", 64, 64},
                                         MemalignCase{"FourKilobytes", 4096, 4096}),
                         [](const testing::TestParamInfo<MemalignCase>& info) { return info.param.pszName; });

// A request for 24 takes a 32-byte chunk, so three frees leave 96 bytes in the fast bin. Requests
// of the same size then get the chunks back in the reverse order of their release.
TEST(Tavik_Heap, FastChunksAreReusedLastInFirstOut) {
    HeapOverBuffer buffer(8 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    void* first = heap.Malloc(24);
    void* second = heap.Malloc(24);
    void* third = heap.Malloc(24);
    // The last block before the untouched space. An address above it later shows that the block
    // came from there and not from a freed chunk.
    void* guard = heap.Malloc(24);
    heap.Free(first);
    heap.Free(second);
    heap.Free(third);
    EXPECT_EQ(heap.GetStatistics().uFastBinBytes, 3u * 32u);
    EXPECT_EQ(heap.Malloc(24), third);
    EXPECT_EQ(heap.Malloc(24), second);
    EXPECT_EQ(heap.Malloc(24), first);
    // A different size has its own bin and comes from the top.
    void* other = heap.Malloc(40);
    EXPECT_GT(other, guard);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(Tavik_Heap, ASmallBinChunkIsReusedForItsExactSize) {
    HeapOverBuffer buffer(16 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    void* small = heap.Malloc(200);
    // Stays allocated between the freed chunk and the top, so the two cannot merge and the
    // 208-byte chunk keeps its size.
    void* guard = heap.Malloc(8);
    heap.Free(small);
    // Another request sorts the freed chunk into its small bin on the way.
    void* big = heap.Malloc(500);
    EXPECT_NE(big, small);
    EXPECT_EQ(heap.Malloc(200), small);
    heap.Free(guard);
    heap.Free(big);
    EXPECT_TRUE(heap.CheckConsistency());
}

// The small blocks in between stay allocated, so the three freed chunks of 1008, 2008 and 1504
// bytes cannot merge. A request for 1400 needs 1408: the first is too small and the third fits
// more closely than the second.
TEST(Tavik_Heap, ALargeRequestTakesTheSmallestFreeChunkThatFits) {
    HeapOverBuffer buffer(64 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    void* thousand = heap.Malloc(1000);
    heap.Malloc(8);
    void* twoThousand = heap.Malloc(2000);
    heap.Malloc(8);
    void* fifteenHundred = heap.Malloc(1500);
    heap.Malloc(8);
    heap.Free(thousand);
    heap.Free(twoThousand);
    heap.Free(fifteenHundred);
    EXPECT_EQ(heap.Malloc(1400), fifteenHundred);
    // Needs 1904 bytes, which only the 2008-byte chunk among the freed ones can hold.
    EXPECT_EQ(heap.Malloc(1900), twoThousand);
    EXPECT_TRUE(heap.CheckConsistency());
}

// The block sizes range from 24 to 3000 bytes, so that merging is tried on small and large chunks
// alike.
TEST(Tavik_Heap, FreedNeighboursCoalesceSoABigBlockFitsAgain) {
    for (size_t blockSize : {24u, 64u, 200u, 1000u, 3000u}) {
        SCOPED_TRACE(blockSize);
        HeapOverBuffer buffer(64 * 1024);
        Tavik_Heap& heap = buffer.m_xHeap;
        std::vector<void*> blocks;
        while (void* block = heap.Malloc(blockSize)) {
            blocks.push_back(block);
        }
        ASSERT_GT(blocks.size(), 10u);
        EXPECT_EQ(heap.Malloc(32 * 1024), nullptr);
        // Every other block first (nothing can merge yet), then the rest.
        for (size_t index = 0; index < blocks.size(); index += 2) {
            heap.Free(blocks[index]);
        }
        // The largest gap is one freed block plus the leftover at the end, less than two chunks.
        // For 3000 that is under 6016 bytes, while this request needs 6104.
        EXPECT_EQ(heap.Malloc(2 * blockSize + 100), nullptr);
        ASSERT_TRUE(heap.CheckConsistency());
        for (size_t index = 1; index < blocks.size(); index += 2) {
            heap.Free(blocks[index]);
        }
        ASSERT_TRUE(heap.CheckConsistency());
        void* big = heap.Malloc(60 * 1024);
        EXPECT_NE(big, nullptr);
        EXPECT_TRUE(heap.CheckConsistency());
    }
}

// A request for 16 takes a 24-byte chunk, and the loop runs until not even one more fits. Freed
// fast chunks stay separate at first, so the 208 bytes needed below exist only once several are
// joined.
TEST(Tavik_Heap, ASmallRequestMergesFastChunksWhenNothingElseIsLeft) {
    HeapOverBuffer buffer(4 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    std::vector<void*> blocks;
    while (void* block = heap.Malloc(16)) {
        blocks.push_back(block);
    }
    for (void* block : blocks) {
        heap.Free(block);
    }
    // 200 bytes has no fast chunk of its size: the fast chunks are merged and it fits.
    EXPECT_NE(heap.Malloc(200), nullptr);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(Tavik_Heap, StatisticsAddUpToTheRegion) {
    HeapOverBuffer buffer(32 * 1024);
    Tavik_Heap& heap = buffer.m_xHeap;
    std::vector<void*> blocks;
    // Gives seven blocks of 1, 4, 13, 40, 121, 364 and 1093 bytes. Indexes 1 and 4, freed below,
    // have live neighbours on both sides, so they stay two separate free chunks.
    for (size_t size = 1; size < 2000; size = size * 3 + 1) {
        blocks.push_back(heap.Malloc(size));
    }
    heap.Free(blocks[1]);
    heap.Free(blocks[4]);
    const Tavik_Heap_Statistics statistics = heap.GetStatistics();
    // The sum has to match the region's own bounds exactly, so the free bytes must include the
    // untouched space as well as the two freed chunks.
    EXPECT_EQ(statistics.uBytesInUse + statistics.uBytesFree,
              static_cast<const unsigned char*>(heap.GetRegionEnd()) -
                  static_cast<const unsigned char*>(heap.GetRegionStart()));
    EXPECT_GE(statistics.uMaxBytesInUse, statistics.uBytesInUse);
    // The space still untouched at the end is not counted as a chunk here, though it is part of
    // the free bytes.
    EXPECT_EQ(statistics.uFreeChunks, 2u);
    EXPECT_TRUE(heap.CheckConsistency());
}

// A randomized run against a model of the live blocks: no two live blocks overlap, every block keeps
// its contents until freed, and freeing everything gives the whole region back.
TEST(Tavik_Heap, RandomizedRunKeepsBlocksApartAndIntact) {
    constexpr size_t kRegion = 1024 * 1024;
    HeapOverBuffer buffer(kRegion, 4);
    Tavik_Heap& heap = buffer.m_xHeap;
    // The fixed seed makes every run draw the same sequence, so a failing step can be reproduced.
    std::mt19937 random(20090317);

    struct LiveBlock {
        size_t uSize;
        uint8_t uPattern;
    };
    // Keyed by address and therefore sorted, so the blocks nearest to a new one are found next to
    // its place in the map.
    std::map<uintptr_t, LiveBlock> live;
    // Byte i must equal the pattern plus i, wrapped to 8 bits: with pattern 250, byte 10 holds 4.
    // Because the values run upwards, shifted contents are noticed as well as overwritten ones.
    auto checkContents = [](uintptr_t address, const LiveBlock& block) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(address);
        for (size_t index = 0; index < block.uSize; ++index) {
            if (bytes[index] != static_cast<unsigned char>(block.uPattern + index)) {
                return false;
            }
        }
        return true;
    };
    // Half the requests are under 80 bytes, and one in ten can reach almost 60000. The few large
    // ones use up most of the region and force the run into exhaustion.
    auto randomSize = [&random]() -> size_t {
        const uint32_t kind = random() % 10;
        if (kind < 5) return random() % 80;      // fast-bin sizes
        if (kind < 8) return random() % 600;     // small and low large bins
        if (kind < 9) return random() % 8000;
        return random() % 60000;
    };

    size_t failures = 0;
    for (int step = 0; step < 30000; ++step) {
        // Allocating is slightly more likely than freeing, so the live set grows until the heap is
        // full. An empty set must allocate, since the other branch takes a remainder by its size.
        const bool allocate = live.empty() || random() % 100 < 55;
        if (allocate) {
            const size_t size = randomSize();
            const uint32_t alignmentKind = random() % 8;
            // Three draws in eight ask for an alignment of 16, 64 or 4096; 0 stands for a plain
            // Malloc.
            const size_t alignment = alignmentKind == 0 ? 16 : alignmentKind == 1 ? 64 : alignmentKind == 2 ? 4096 : 0;
            void* block = alignment != 0 ? heap.Memalign(alignment, size) : heap.Malloc(size);
            if (block == nullptr) {
                // Being refused is expected once the region is full, so it is only counted; the
                // model has nothing to record.
                ++failures;
                continue;
            }
            const uintptr_t address = reinterpret_cast<uintptr_t>(block);
            ASSERT_EQ(address % (alignment != 0 ? alignment : 8), 0u);
            ASSERT_TRUE(buffer.Contains(block, size));
            ASSERT_GE(Tavik_Heap::UsableSize(block), size);
            // Neither neighbour in address order may reach into the new block, nor it into them.
            auto next = live.lower_bound(address);
            if (next != live.end()) {
                // An empty block counts as one byte, so two live blocks can never share an
                // address. A new block returned at a live address would fail here, because
                // lower_bound finds that same entry.
                ASSERT_GE(next->first, address + std::max<size_t>(size, 1));
            }
            if (next != live.begin()) {
                auto previous = std::prev(next);
                ASSERT_LE(previous->first + std::max<size_t>(previous->second.uSize, 1), address);
            }
            const LiveBlock entry{size, static_cast<uint8_t>(random())};
            for (size_t index = 0; index < size; ++index) {
                static_cast<unsigned char*>(block)[index] = static_cast<unsigned char>(entry.uPattern + index);
            }
            live.emplace(address, entry);
        } else {
            auto victim = live.begin();
            std::advance(victim, random() % live.size());
            // Checked before the free, because afterwards the heap may use those bytes for itself.
            ASSERT_TRUE(checkContents(victim->first, victim->second));
            heap.Free(reinterpret_cast<void*>(victim->first));
            live.erase(victim);
        }
        if (step % 1000 == 0) {
            ASSERT_TRUE(heap.CheckConsistency()) << "step " << step;
        }
    }
    EXPECT_GT(failures, 0u) << "the run should have reached exhaustion at least once";
    // The survivors get the same check and are then freed, which leaves the region empty for the
    // checks below.
    for (const auto& [address, block] : live) {
        ASSERT_TRUE(checkContents(address, block));
        heap.Free(reinterpret_cast<void*>(address));
    }
    EXPECT_EQ(heap.GetBytesInUse(), 0u);
    EXPECT_TRUE(heap.CheckConsistency());
    // The region starts 4 bytes past the boundary, so it is that much smaller than kRegion.
    EXPECT_EQ(heap.GetMemoryTaken(), kRegion - 4);
    // A block of 1044480 bytes fits only if the freed chunks have merged back into nearly one
    // piece; the 4096 bytes left out allow for overhead and alignment.
    EXPECT_NE(heap.Malloc(kRegion - 4096), nullptr);
}
}  // namespace Tavik_Heap_test_scope
}  // namespace
