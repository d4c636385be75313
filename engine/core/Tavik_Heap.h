// The general-purpose allocator: boundary-tagged chunks with fast bins, an unsorted bin, exact small
// bins, sorted large bins, a bin bitmap and a top chunk, over one region taken whole from a core source.
// In front of it all, a small cache of recently freed chunks per size answers the common small request.
#pragma once

#include <cstddef>
#include <cstdint>

// The allocator's source of core memory, with the semantics of Tavik_Wii_GetHeapMem: the first call
// with an increment above 0 hands over the whole region (its start), a call with increment 0 answers
// the end of what was handed over, and every other call fails with Tavik_Heap::kCoreFailure.
using Tavik_Heap_CoreSource = void* (*)(void* context, intptr_t increment);
// Called whenever an allocation fails (the heap then answers null).
using Tavik_Heap_FailureHook = void (*)(void* context);

// A core source over a fixed buffer (tests, the second memory bank): hands the buffer over once.
struct Tavik_Heap_Region {
    void* pStart = nullptr;
    size_t uSize = 0;
    bool bHandedOver = false;
    uint32_t uGrowthRequests = 0;  // calls with an increment above 0, answered or refused

    static void* Take(void* context, intptr_t increment);
};

// What a walk over the heap finds; see Tavik_Heap::GetStatistics.
struct Tavik_Heap_Statistics {
    size_t uMemoryTaken = 0;      // bytes received from the core source
    size_t uMaxMemoryTaken = 0;   // the largest that has ever been
    size_t uBytesInUse = 0;       // chunk bytes handed out and not freed (headers included)
    size_t uMaxBytesInUse = 0;    // high-water mark of uBytesInUse
    size_t uBytesFree = 0;        // chunk bytes in the bins, parked chunks, and the top chunk
    size_t uFastBinBytes = 0;     // the part of uBytesFree parked unmerged (fast bins and recent-free cache)
    size_t uTopSize = 0;          // the top chunk
    uint32_t uFreeChunks = 0;     // chunks in the bins and fast bins (the top not counted)
};

class Tavik_Heap {
public:
    static constexpr size_t kMinChunkSize = 16;
    static constexpr size_t kAlignment = 8;
    // Requests this large or larger fail at once.
    static constexpr size_t kMaxRequest = 0xFFFFFFE0u;
    static constexpr size_t kFastBinLimit = 72;
    static constexpr int kNumFastBins = 10;
    static constexpr int kNumBins = 96;
    static constexpr int kUnsortedBin = 1;
    static constexpr size_t kMinLargeSize = 256;
    // A free of this much (after coalescing) consolidates the fast bins first.
    static constexpr size_t kFastBinConsolidationThreshold = 131072;
    static constexpr size_t kPageSize = 4096;
    // The recent-free cache: up to kCacheDepth freed chunks of each size up to kCacheLimit wait, still
    // marked in use, for the next request of that size (see Free).
    static constexpr size_t kCacheLimit = 1032;
    static constexpr int kNumCacheBins = static_cast<int>(kCacheLimit / 8) - 1;
    static constexpr uint8_t kCacheDepth = 12;
    static void* const kCoreFailure;

    // Constant-initialisable, so a heap at namespace scope is usable before any constructor runs. The
    // arena itself comes up on the first allocation, which also takes the whole region.
    constexpr Tavik_Heap(Tavik_Heap_CoreSource coreSource, Tavik_Heap_FailureHook failureHook, void* context)
        : m_pfnCoreSource(coreSource), m_pfnFailureHook(failureHook), m_pContext(context) {}
    Tavik_Heap(const Tavik_Heap&) = delete;
    Tavik_Heap& operator=(const Tavik_Heap&) = delete;

    // Null on failure (exhaustion or a request of kMaxRequest or more); malloc(0) gives a 16-byte chunk.
    void* Malloc(size_t size);
    // Null does nothing. The pointer must come from this heap.
    void Free(void* pointer);
    // Alignments up to 8 are a plain Malloc; others are raised to a power of two of at least 16.
    void* Memalign(size_t alignment, size_t size);

    // ---- Read-only queries --------------------------------------------------------------------------
    bool HasTakenRegion() const { return m_bRegionTaken; }
    size_t GetMemoryTaken() const { return m_uMemoryTaken; }
    size_t GetMaxMemoryTaken() const { return m_uMaxMemoryTaken; }
    size_t GetBytesInUse() const { return m_uBytesInUse; }
    size_t GetMaxBytesInUse() const { return m_uMaxBytesInUse; }
    // Start and end of the chunk space (null before the region is taken).
    const void* GetRegionStart() const { return m_pBase; }
    const void* GetRegionEnd() const { return m_pBase + m_uRegionSize; }
    // Walks the bins: O(number of free chunks).
    Tavik_Heap_Statistics GetStatistics() const;
    // Walks every chunk and every bin and checks the boundary tags, flags, bin membership and totals.
    bool CheckConsistency() const;

    // The chunk size that serves a request, and the bytes a caller may use in a block.
    static size_t ChunkSizeForRequest(size_t size);
    static size_t UsableSize(const void* pointer);

private:
    // Links between free chunks are 32-bit offsets from the region base; bin heads are addressed by
    // offsets above every chunk offset, so one unlink serves chunks whose bin is not known.
    static constexpr uint32_t kNullOffset = 0xFFFFFFFFu;
    static constexpr uint32_t kBinOffsetBase = 0xFFFFFF00u;
    static constexpr uint32_t kPrevInUse = 0x1;
    static constexpr uint32_t kIsMapped = 0x2;  // never set here: there is no separately mapped chunk
    static constexpr uint32_t kSizeFlags = kPrevInUse | kIsMapped;

    using Offset = uint32_t;

    // Chunk fields: prev_size at +0 (valid only while the previous chunk is free), size at +4 (flags
    // in the low bits), and while free fd at +8 and bk at +12. User memory starts at +8.
    uint32_t LoadWord(Offset chunk, uint32_t field) const;
    void StoreWord(Offset chunk, uint32_t field, uint32_t value);
    uint32_t Head(Offset chunk) const { return LoadWord(chunk, 4); }
    uint32_t ChunkSize(Offset chunk) const { return Head(chunk) & ~kSizeFlags; }
    bool PrevInUse(Offset chunk) const { return (Head(chunk) & kPrevInUse) != 0; }
    bool InUse(Offset chunk) const { return PrevInUse(chunk + ChunkSize(chunk)); }
    void SetHead(Offset chunk, uint32_t head) { StoreWord(chunk, 4, head); }
    void SetHeadSize(Offset chunk, uint32_t size) { SetHead(chunk, (Head(chunk) & kSizeFlags) | size); }
    void SetFoot(Offset chunk, uint32_t size) { StoreWord(chunk + size, 0, size); }
    void SetInUseBitAt(Offset chunk) { SetHead(chunk, Head(chunk) | kPrevInUse); }
    uint32_t PrevSize(Offset chunk) const { return LoadWord(chunk, 0); }

    static Offset BinNode(int bin) { return kBinOffsetBase + static_cast<Offset>(bin); }
    Offset Fd(Offset node) const;
    Offset Bk(Offset node) const;
    void SetFd(Offset node, Offset value);
    void SetBk(Offset node, Offset value);
    Offset First(int bin) const { return m_auBinFd[bin]; }
    Offset Last(int bin) const { return m_auBinBk[bin]; }
    bool BinEmpty(int bin) const { return m_auBinFd[bin] == BinNode(bin); }
    void Unlink(Offset chunk);
    void InsertBetween(Offset chunk, Offset before, Offset after);
    void MarkBin(int bin) { m_auBinMap[bin >> 5] |= 1u << (bin & 31); }

    static int FastBinIndex(size_t size) { return static_cast<int>(size >> 3) - 2; }
    static int CacheIndex(size_t size) { return static_cast<int>(size >> 3) - 2; }
    static bool InSmallBinRange(size_t size) { return size < kMinLargeSize; }
    static int SmallBinIndex(size_t size) { return static_cast<int>(size >> 3); }
    static int LargeBinIndex(size_t size);
    static int BinIndex(size_t size) { return InSmallBinRange(size) ? SmallBinIndex(size) : LargeBinIndex(size); }

    unsigned char* Address(Offset chunk) const { return m_pBase + chunk; }
    Offset OffsetOf(const void* pointer) const;
    void* ChunkToMemory(Offset chunk) const { return Address(chunk) + 8; }
    Offset MemoryToChunk(const void* pointer) const { return OffsetOf(pointer) - 8; }

    void InitialiseArena();
    void ConsolidateFastChunks();
    void FlushCache();
    void* AllocateChunk(size_t chunkSize);
    void* AllocateFromSystem(size_t chunkSize);
    void* Split(Offset victim, size_t chunkSize, size_t victimSize, bool advertiseRemainder);
    void* HandOut(Offset chunk);
    uint32_t FreeChunk(Offset chunk);
    void* Fail();
    size_t TopSize() const { return m_uTop == kNullOffset ? 0 : ChunkSize(m_uTop); }

    Tavik_Heap_CoreSource m_pfnCoreSource = nullptr;
    Tavik_Heap_FailureHook m_pfnFailureHook = nullptr;
    void* m_pContext = nullptr;

    unsigned char* m_pBase = nullptr;  // offset 0: the first chunk, 8-byte aligned
    size_t m_uRegionSize = 0;          // bytes of chunk space from m_pBase
    bool m_bArenaInitialised = false;
    bool m_bRegionTaken = false;
    bool m_bHaveFastChunks = false;
    bool m_bHaveAnyChunks = false;
    size_t m_uFastLimit = 0;  // 0 until the arena comes up, then kFastBinLimit
    Offset m_auFastBins[kNumFastBins] = {};
    Offset m_uTop = kNullOffset;
    Offset m_uLastRemainder = kNullOffset;
    Offset m_auBinFd[kNumBins] = {};
    Offset m_auBinBk[kNumBins] = {};
    uint32_t m_auBinMap[4] = {};  // three words used; the fourth stays zero and ends the search
    bool m_bHaveCachedChunks = false;
    Offset m_auCache[kNumCacheBins] = {};        // chained through the fd word, like the fast bins
    uint8_t m_auCacheCount[kNumCacheBins] = {};

    size_t m_uMemoryTaken = 0;
    size_t m_uMaxMemoryTaken = 0;
    size_t m_uBytesInUse = 0;
    size_t m_uMaxBytesInUse = 0;
};
