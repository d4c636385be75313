// The general-purpose allocator. The shape is the classic boundary-tag design: every chunk starts with
// the size of the previous chunk (meaningful only while that one is free) and its own size, whose low
// bit says whether the previous chunk is in use; free chunks sit in bins and neighbouring free chunks
// are always merged, except those parked in the fast bins, which stay marked in use until consolidated.
#include "engine/core/Tavik_Heap.h"

#include <cstring>

#include "engine/core/Tavik_Base.h"

void* const Tavik_Heap::kCoreFailure = reinterpret_cast<void*>(static_cast<intptr_t>(-1));

namespace {

// Larger regions would not fit the 32-bit size words and link offsets.
constexpr size_t kMaxRegionSize = 0xFFFFF000u;

uintptr_t AlignUp(uintptr_t value, uintptr_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

}  // namespace

void* Tavik_Heap_Region::Take(void* context, intptr_t increment) {
    Tavik_Heap_Region* region = static_cast<Tavik_Heap_Region*>(context);
    if (increment > 0) {
        ++region->uGrowthRequests;
        if (!region->bHandedOver && region->pStart != nullptr) {
            region->bHandedOver = true;
            return region->pStart;
        }
        return Tavik_Heap::kCoreFailure;
    }
    if (increment == 0 && region->bHandedOver) {
        return static_cast<unsigned char*>(region->pStart) + region->uSize;
    }
    return Tavik_Heap::kCoreFailure;
}

// ---- Chunk and link access ------------------------------------------------------------------------

uint32_t Tavik_Heap::LoadWord(Offset chunk, uint32_t field) const {
    uint32_t value;
    std::memcpy(&value, m_pBase + chunk + field, sizeof value);
    return value;
}

void Tavik_Heap::StoreWord(Offset chunk, uint32_t field, uint32_t value) {
    std::memcpy(m_pBase + chunk + field, &value, sizeof value);
}

Tavik_Heap::Offset Tavik_Heap::Fd(Offset node) const {
    return node >= kBinOffsetBase ? m_auBinFd[node - kBinOffsetBase] : LoadWord(node, 8);
}

Tavik_Heap::Offset Tavik_Heap::Bk(Offset node) const {
    return node >= kBinOffsetBase ? m_auBinBk[node - kBinOffsetBase] : LoadWord(node, 12);
}

void Tavik_Heap::SetFd(Offset node, Offset value) {
    if (node >= kBinOffsetBase) {
        m_auBinFd[node - kBinOffsetBase] = value;
    } else {
        StoreWord(node, 8, value);
    }
}

void Tavik_Heap::SetBk(Offset node, Offset value) {
    if (node >= kBinOffsetBase) {
        m_auBinBk[node - kBinOffsetBase] = value;
    } else {
        StoreWord(node, 12, value);
    }
}

void Tavik_Heap::Unlink(Offset chunk) {
    const Offset forward = Fd(chunk);
    const Offset back = Bk(chunk);
    SetFd(back, forward);
    SetBk(forward, back);
}

void Tavik_Heap::InsertBetween(Offset chunk, Offset before, Offset after) {
    SetBk(chunk, before);
    SetFd(chunk, after);
    SetFd(before, chunk);
    SetBk(after, chunk);
}

Tavik_Heap::Offset Tavik_Heap::OffsetOf(const void* pointer) const {
    return static_cast<Offset>(static_cast<const unsigned char*>(pointer) - m_pBase);
}

int Tavik_Heap::LargeBinIndex(size_t size) {
    // Four bins to each power of two from 256 bytes: the highest set bit of size / 256, then the two
    // bits below the size's own highest bit. Everything of 16 MiB or more shares the last bin.
    const size_t scaled = size >> 8;
    if (scaled >= 0x10000) {
        return kNumBins - 1;
    }
    const int highestBit = 31 - __builtin_clz(static_cast<unsigned>(scaled));
    return 32 + (highestBit << 2) + static_cast<int>((size >> (highestBit + 6)) & 3);
}

size_t Tavik_Heap::ChunkSizeForRequest(size_t size) {
    // The 4-byte size word is the only overhead of a chunk in use: its user space runs on into the
    // next chunk's prev_size field, which means something only while this chunk is free.
    const size_t chunkSize = (size + 4 + (kAlignment - 1)) & ~(kAlignment - 1);
    return chunkSize < kMinChunkSize ? kMinChunkSize : chunkSize;
}

size_t Tavik_Heap::UsableSize(const void* pointer) {
    if (pointer == nullptr) {
        return 0;
    }
    uint32_t head;
    std::memcpy(&head, static_cast<const unsigned char*>(pointer) - 4, sizeof head);
    return (head & ~kSizeFlags) - 4;
}

// ---- Allocation ------------------------------------------------------------------------------------

void Tavik_Heap::InitialiseArena() {
    for (int bin = 0; bin < kNumBins; ++bin) {
        m_auBinFd[bin] = BinNode(bin);
        m_auBinBk[bin] = BinNode(bin);
    }
    for (Offset& fastBin : m_auFastBins) {
        fastBin = kNullOffset;
    }
    for (int index = 0; index < kNumCacheBins; ++index) {
        m_auCache[index] = kNullOffset;
        m_auCacheCount[index] = 0;
    }
    m_bHaveCachedChunks = false;
    for (uint32_t& word : m_auBinMap) {
        word = 0;
    }
    m_uFastLimit = kFastBinLimit;
    m_bHaveFastChunks = false;
    m_bHaveAnyChunks = false;
    m_uLastRemainder = kNullOffset;
    m_bArenaInitialised = true;
}

void* Tavik_Heap::Fail() {
    if (m_pfnFailureHook != nullptr) {
        m_pfnFailureHook(m_pContext);
    }
    return nullptr;
}

void* Tavik_Heap::HandOut(Offset chunk) {
    m_uBytesInUse += ChunkSize(chunk);
    if (m_uBytesInUse > m_uMaxBytesInUse) {
        m_uMaxBytesInUse = m_uBytesInUse;
    }
    return ChunkToMemory(chunk);
}

void* Tavik_Heap::Split(Offset victim, size_t chunkSize, size_t victimSize, bool advertiseRemainder) {
    const Offset remainder = victim + static_cast<Offset>(chunkSize);
    const uint32_t remainderSize = static_cast<uint32_t>(victimSize - chunkSize);
    InsertBetween(remainder, BinNode(kUnsortedBin), First(kUnsortedBin));
    if (advertiseRemainder) {
        m_uLastRemainder = remainder;
    }
    // A free chunk's predecessor is always in use (free neighbours are merged).
    SetHead(victim, static_cast<uint32_t>(chunkSize) | kPrevInUse);
    SetHead(remainder, remainderSize | kPrevInUse);
    SetFoot(remainder, remainderSize);
    return HandOut(victim);
}

void* Tavik_Heap::Malloc(size_t size) {
    if (size >= kMaxRequest) {
        return Fail();
    }
    if (!m_bArenaInitialised) {
        InitialiseArena();
    }
    const size_t chunkSize = ChunkSizeForRequest(size);
    if (chunkSize <= kCacheLimit) {
        const int index = CacheIndex(chunkSize);
        if (m_auCacheCount[index] != 0) {
            const Offset victim = m_auCache[index];
            m_auCache[index] = LoadWord(victim, 8);
            --m_auCacheCount[index];
            return HandOut(victim);
        }
    }
    return AllocateChunk(chunkSize);
}

void* Tavik_Heap::AllocateChunk(size_t chunkSize) {
    // Fast bins first: last in, first out.
    if (chunkSize <= m_uFastLimit) {
        Offset& fastBin = m_auFastBins[FastBinIndex(chunkSize)];
        if (fastBin != kNullOffset) {
            const Offset victim = fastBin;
            fastBin = LoadWord(victim, 8);
            return HandOut(victim);
        }
    }

    int binIndex;
    if (InSmallBinRange(chunkSize)) {
        binIndex = SmallBinIndex(chunkSize);
        if (!BinEmpty(binIndex)) {
            const Offset victim = Last(binIndex);
            Unlink(victim);
            SetInUseBitAt(victim + static_cast<Offset>(chunkSize));
            return HandOut(victim);
        }
    } else {
        binIndex = LargeBinIndex(chunkSize);
        if (m_bHaveFastChunks) {
            ConsolidateFastChunks();
        }
    }

    for (;;) {
        // Empty the unsorted bin, oldest first, into the proper bins, stopping at an exact fit.
        while (!BinEmpty(kUnsortedBin)) {
            const Offset victim = Last(kUnsortedBin);
            const size_t size = ChunkSize(victim);

            // A run of small requests carves up one remainder, keeping them next to each other.
            if (InSmallBinRange(chunkSize) && Bk(victim) == BinNode(kUnsortedBin) && victim == m_uLastRemainder &&
                size > chunkSize + kMinChunkSize) {
                Unlink(victim);
                return Split(victim, chunkSize, size, true);
            }

            Unlink(victim);
            if (size == chunkSize) {
                SetInUseBitAt(victim + static_cast<Offset>(size));
                return HandOut(victim);
            }

            int victimBin;
            Offset before;
            Offset after;
            if (InSmallBinRange(size)) {
                victimBin = SmallBinIndex(size);
                before = BinNode(victimBin);
                after = First(victimBin);
            } else {
                // Large bins are kept in decreasing size from the front.
                victimBin = LargeBinIndex(size);
                before = BinNode(victimBin);
                after = First(victimBin);
                if (after != before) {
                    if (size < ChunkSize(Last(victimBin))) {
                        after = BinNode(victimBin);
                        before = Last(victimBin);
                    } else {
                        while (size < ChunkSize(after)) {
                            after = Fd(after);
                        }
                        before = Bk(after);
                    }
                }
            }
            MarkBin(victimBin);
            InsertBetween(victim, before, after);
        }

        // A large request takes the smallest chunk of its own bin that fits.
        if (!InSmallBinRange(chunkSize)) {
            for (Offset victim = Last(binIndex); victim != BinNode(binIndex); victim = Bk(victim)) {
                const size_t size = ChunkSize(victim);
                if (size >= chunkSize) {
                    Unlink(victim);
                    if (size - chunkSize < kMinChunkSize) {
                        SetInUseBitAt(victim + static_cast<Offset>(size));
                        return HandOut(victim);
                    }
                    return Split(victim, chunkSize, size, false);
                }
            }
        }

        // The bitmap finds the next non-empty bin above; any chunk there is big enough, and the
        // smallest is at its back. Bits of bins found empty are cleared on the way.
        int bin = binIndex + 1;  // at most 96, whose word is the zero fourth one
        int block = bin >> 5;
        uint32_t map = m_auBinMap[block];
        uint32_t bit = 1u << (bin & 31);
        bool useTop = false;
        for (;;) {
            if (bit > map || bit == 0) {
                do {
                    if (++block >= 4) {
                        useTop = true;
                        break;
                    }
                } while ((map = m_auBinMap[block]) == 0);
                if (useTop) {
                    break;
                }
                bin = block << 5;
                bit = 1;
            }
            while ((bit & map) == 0) {
                ++bin;
                bit <<= 1;
            }
            if (BinEmpty(bin)) {
                m_auBinMap[block] = map &= ~bit;
                ++bin;
                bit <<= 1;
                continue;
            }
            const Offset victim = Last(bin);
            const size_t size = ChunkSize(victim);
            Unlink(victim);
            if (size - chunkSize < kMinChunkSize) {
                SetInUseBitAt(victim + static_cast<Offset>(size));
                return HandOut(victim);
            }
            return Split(victim, chunkSize, size, InSmallBinRange(chunkSize));
        }

        // Last, cut the request from the top, which must keep a chunk's worth behind it.
        const size_t topSize = TopSize();
        if (topSize >= chunkSize + kMinChunkSize) {
            const Offset victim = m_uTop;
            m_uTop = victim + static_cast<Offset>(chunkSize);
            SetHead(victim, static_cast<uint32_t>(chunkSize) | kPrevInUse);
            SetHead(m_uTop, static_cast<uint32_t>(topSize - chunkSize) | kPrevInUse);
            return HandOut(victim);
        }
        if (m_bHaveFastChunks) {
            // Only a small request can get here with fast chunks about; merge them and try again.
            ConsolidateFastChunks();
            if (InSmallBinRange(chunkSize)) {
                binIndex = SmallBinIndex(chunkSize);
            }
            continue;
        }
        if (m_bRegionTaken && m_bHaveCachedChunks) {
            // Before giving up, the cache's chunks merge with their neighbours and are looked at again.
            FlushCache();
            continue;
        }
        return AllocateFromSystem(chunkSize);
    }
}

void* Tavik_Heap::AllocateFromSystem(size_t chunkSize) {
    // The region comes once: afterwards the source refuses every growth, so it is not asked again.
    if (m_bRegionTaken || m_pfnCoreSource == nullptr) {
        return Fail();
    }
    const size_t increment = AlignUp(chunkSize + kMinChunkSize - TopSize(), kPageSize);
    void* const start = m_pfnCoreSource(m_pContext, static_cast<intptr_t>(increment));
    if (start == kCoreFailure || start == nullptr) {
        return Fail();
    }
    // The first growth hands over the whole region, whatever was asked; its end says how much.
    void* const end = m_pfnCoreSource(m_pContext, 0);
    m_bRegionTaken = true;
    const uintptr_t rawStart = reinterpret_cast<uintptr_t>(start);
    const uintptr_t rawEnd = end == kCoreFailure ? rawStart : reinterpret_cast<uintptr_t>(end);
    if (rawEnd > rawStart) {
        m_uMemoryTaken += rawEnd - rawStart;
        if (m_uMemoryTaken > m_uMaxMemoryTaken) {
            m_uMaxMemoryTaken = m_uMemoryTaken;
        }
    }
    // Chunks start 8-byte aligned so that user pointers (8 bytes in) are too.
    const uintptr_t chunkStart = AlignUp(rawStart, kAlignment);
    const uintptr_t chunkEnd = rawEnd & ~uintptr_t(kAlignment - 1);
    if (chunkEnd <= chunkStart || chunkEnd - chunkStart < kMinChunkSize) {
        return Fail();
    }
    size_t regionSize = chunkEnd - chunkStart;
    if (regionSize > kMaxRegionSize) {
        regionSize = kMaxRegionSize;
    }
    m_pBase = reinterpret_cast<unsigned char*>(chunkStart);
    m_uRegionSize = regionSize;
    m_uTop = 0;
    SetHead(m_uTop, static_cast<uint32_t>(regionSize) | kPrevInUse);

    const size_t topSize = TopSize();
    if (topSize >= chunkSize + kMinChunkSize) {
        const Offset victim = m_uTop;
        m_uTop = victim + static_cast<Offset>(chunkSize);
        SetHead(victim, static_cast<uint32_t>(chunkSize) | kPrevInUse);
        SetHead(m_uTop, static_cast<uint32_t>(topSize - chunkSize) | kPrevInUse);
        return HandOut(victim);
    }
    return Fail();
}

// ---- Freeing ---------------------------------------------------------------------------------------

void Tavik_Heap::Free(void* pointer) {
    if (pointer == nullptr || !m_bArenaInitialised) {
        return;
    }
    const Offset chunk = MemoryToChunk(pointer);
    const uint32_t size = ChunkSize(chunk);
    m_uBytesInUse -= size;

    // Most blocks a game frees are small and of sizes it asks for again soon: a few of each size wait in
    // the cache, unmerged and still marked in use, and the next request of that size takes one back at
    // once. Only a few per size, so what they hold back from merging stays small; a request that would
    // otherwise fail merges them first.
    if (size <= kCacheLimit) {
        const int index = CacheIndex(size);
        if (m_auCacheCount[index] < kCacheDepth) {
            StoreWord(chunk, 8, m_auCache[index]);
            m_auCache[index] = chunk;
            ++m_auCacheCount[index];
            m_bHaveCachedChunks = true;
            return;
        }
    }

    if (size <= m_uFastLimit) {
        // Parked without merging; the chunk stays marked in use for its neighbours.
        m_bHaveFastChunks = true;
        Offset& fastBin = m_auFastBins[FastBinIndex(size)];
        StoreWord(chunk, 8, fastBin);
        fastBin = chunk;
        return;
    }

    m_bHaveAnyChunks = true;
    const uint32_t mergedSize = FreeChunk(chunk);

    // A large free is a good moment to stop fast chunks from fragmenting what was just merged.
    if (mergedSize >= kFastBinConsolidationThreshold && m_bHaveFastChunks) {
        ConsolidateFastChunks();
    }
}

void Tavik_Heap::ConsolidateFastChunks() {
    m_bHaveFastChunks = false;
    for (Offset& fastBin : m_auFastBins) {
        Offset chunk = fastBin;
        fastBin = kNullOffset;
        while (chunk != kNullOffset) {
            const Offset nextInBin = LoadWord(chunk, 8);
            FreeChunk(chunk);
            chunk = nextInBin;
        }
    }
}

void Tavik_Heap::FlushCache() {
    m_bHaveCachedChunks = false;
    for (int index = 0; index < kNumCacheBins; ++index) {
        Offset chunk = m_auCache[index];
        m_auCache[index] = kNullOffset;
        m_auCacheCount[index] = 0;
        while (chunk != kNullOffset) {
            const Offset nextInCache = LoadWord(chunk, 8);
            m_bHaveAnyChunks = true;
            FreeChunk(chunk);
            chunk = nextInCache;
        }
    }
}

// Merges a chunk that is being freed with its free neighbours; the result goes to the unsorted bin, or
// becomes the top when it borders it. Returns the merged size.
uint32_t Tavik_Heap::FreeChunk(Offset chunk) {
    uint32_t size = ChunkSize(chunk);
    const Offset next = chunk + size;
    const uint32_t nextSize = ChunkSize(next);
    if (!PrevInUse(chunk)) {
        const uint32_t previousSize = PrevSize(chunk);
        size += previousSize;
        chunk -= previousSize;
        Unlink(chunk);
    }
    if (next == m_uTop) {
        size += nextSize;
        SetHead(chunk, size | kPrevInUse);
        m_uTop = chunk;
        return size;
    }
    const bool nextInUse = PrevInUse(next + nextSize);
    SetHead(next, nextSize);  // clears its previous-in-use bit
    if (!nextInUse) {
        Unlink(next);
        size += nextSize;
    }
    InsertBetween(chunk, BinNode(kUnsortedBin), First(kUnsortedBin));
    SetHead(chunk, size | kPrevInUse);
    SetFoot(chunk, size);
    return size;
}

// ---- Aligned allocation ----------------------------------------------------------------------------

void* Tavik_Heap::Memalign(size_t alignment, size_t size) {
    if (alignment <= kAlignment) {
        return Malloc(size);
    }
    if (alignment < kMinChunkSize) {
        alignment = kMinChunkSize;
    }
    if ((alignment & (alignment - 1)) != 0) {
        size_t powerOfTwo = kMinChunkSize;
        while (powerOfTwo < alignment && powerOfTwo < kMaxRequest) {
            powerOfTwo <<= 1;
        }
        alignment = powerOfTwo;
    }
    if (size >= kMaxRequest || alignment >= kMaxRequest) {
        return Fail();
    }
    const size_t chunkSize = ChunkSizeForRequest(size);
    // Enough for the chunk wherever the alignment falls, with room for a leading piece of 16 bytes.
    const size_t padded = chunkSize + alignment + kMinChunkSize;
    if (padded >= kMaxRequest) {
        return Fail();
    }
    unsigned char* const memory = static_cast<unsigned char*>(Malloc(padded));
    if (memory == nullptr) {
        return nullptr;
    }
    Offset chunk = MemoryToChunk(memory);

    if (reinterpret_cast<uintptr_t>(memory) % alignment != 0) {
        const uintptr_t alignedMemory = AlignUp(reinterpret_cast<uintptr_t>(memory), alignment);
        Offset aligned = OffsetOf(reinterpret_cast<void*>(alignedMemory)) - 8;
        if (aligned - chunk < kMinChunkSize) {
            aligned += static_cast<Offset>(alignment);
        }
        const uint32_t leadSize = aligned - chunk;
        const uint32_t alignedSize = ChunkSize(chunk) - leadSize;
        SetHead(aligned, alignedSize | kPrevInUse);
        SetInUseBitAt(aligned + alignedSize);
        SetHeadSize(chunk, leadSize);
        Free(ChunkToMemory(chunk));
        chunk = aligned;
    }

    // Give back what lies beyond the request when it makes a chunk of its own.
    const uint32_t currentSize = ChunkSize(chunk);
    if (currentSize > chunkSize + kMinChunkSize) {
        const Offset remainder = chunk + static_cast<Offset>(chunkSize);
        SetHead(remainder, static_cast<uint32_t>(currentSize - chunkSize) | kPrevInUse);
        SetHeadSize(chunk, static_cast<uint32_t>(chunkSize));
        Free(ChunkToMemory(remainder));
    }
    return ChunkToMemory(chunk);
}

// ---- Queries ---------------------------------------------------------------------------------------

Tavik_Heap_Statistics Tavik_Heap::GetStatistics() const {
    Tavik_Heap_Statistics statistics;
    statistics.uMemoryTaken = m_uMemoryTaken;
    statistics.uMaxMemoryTaken = m_uMaxMemoryTaken;
    statistics.uBytesInUse = m_uBytesInUse;
    statistics.uMaxBytesInUse = m_uMaxBytesInUse;
    if (!m_bArenaInitialised) {
        return statistics;
    }
    for (Offset chunk : m_auFastBins) {
        for (; chunk != kNullOffset; chunk = LoadWord(chunk, 8)) {
            statistics.uFastBinBytes += ChunkSize(chunk);
            ++statistics.uFreeChunks;
        }
    }
    for (int index = 0; index < kNumCacheBins; ++index) {
        for (Offset chunk = m_auCache[index]; chunk != kNullOffset; chunk = LoadWord(chunk, 8)) {
            statistics.uFastBinBytes += ChunkSize(chunk);
            ++statistics.uFreeChunks;
        }
    }
    statistics.uBytesFree = statistics.uFastBinBytes;
    for (int bin = 1; bin < kNumBins; ++bin) {
        for (Offset chunk = First(bin); chunk != BinNode(bin); chunk = Fd(chunk)) {
            statistics.uBytesFree += ChunkSize(chunk);
            ++statistics.uFreeChunks;
        }
    }
    statistics.uTopSize = TopSize();
    statistics.uBytesFree += statistics.uTopSize;
    return statistics;
}

bool Tavik_Heap::CheckConsistency() const {
    if (!m_bArenaInitialised) {
        return m_uBytesInUse == 0;
    }
    if (!m_bRegionTaken || m_uTop == kNullOffset) {
        for (int bin = 1; bin < kNumBins; ++bin) {
            if (!BinEmpty(bin)) {
                return false;
            }
        }
        return m_uBytesInUse == 0;
    }
    const size_t maxChunks = m_uRegionSize / kMinChunkSize + 1;

    // Every chunk from the start to the top: sizes, flags, footers, no two free chunks side by side.
    size_t chunksInUseBytes = 0;
    size_t freeChunksInWalk = 0;
    bool previousFree = false;
    Offset chunk = 0;
    while (chunk != m_uTop) {
        if (chunk > m_uTop) {
            return false;
        }
        const uint32_t size = ChunkSize(chunk);
        if (size < kMinChunkSize || size % kAlignment != 0 || (Head(chunk) & kIsMapped) != 0) {
            return false;
        }
        if (PrevInUse(chunk) == previousFree) {
            return false;
        }
        const Offset next = chunk + size;
        if (next > m_uTop) {
            return false;
        }
        const bool isFree = !PrevInUse(next);
        if (isFree) {
            if (previousFree || PrevSize(next) != size) {
                return false;
            }
            ++freeChunksInWalk;
        } else {
            chunksInUseBytes += size;
        }
        previousFree = isFree;
        chunk = next;
    }
    if (previousFree || !PrevInUse(m_uTop) || m_uTop + TopSize() != m_uRegionSize) {
        return false;
    }

    // Fast chunks: right sizes, and still marked in use.
    size_t fastBytes = 0;
    for (int fastBin = 0; fastBin < kNumFastBins; ++fastBin) {
        size_t count = 0;
        for (Offset fast = m_auFastBins[fastBin]; fast != kNullOffset; fast = LoadWord(fast, 8)) {
            if (fast >= m_uTop || ++count > maxChunks || FastBinIndex(ChunkSize(fast)) != fastBin || !InUse(fast)) {
                return false;
            }
            fastBytes += ChunkSize(fast);
        }
    }
    for (int index = 0; index < kNumCacheBins; ++index) {
        uint32_t count = 0;
        for (Offset cached = m_auCache[index]; cached != kNullOffset; cached = LoadWord(cached, 8)) {
            if (cached >= m_uTop || ++count > kCacheDepth || CacheIndex(ChunkSize(cached)) != index ||
                !InUse(cached)) {
                return false;
            }
            fastBytes += ChunkSize(cached);
        }
        if (count != m_auCacheCount[index]) {
            return false;
        }
    }

    // Bins: well-linked, free, in the right bin, large bins in decreasing size, bitmap bits set.
    size_t freeChunksInBins = 0;
    for (int bin = 1; bin < kNumBins; ++bin) {
        size_t previousSize = SIZE_MAX;
        size_t count = 0;
        for (Offset entry = First(bin); entry != BinNode(bin); entry = Fd(entry)) {
            if (entry >= m_uTop || ++count > maxChunks || Bk(Fd(entry)) != entry || Fd(Bk(entry)) != entry) {
                return false;
            }
            const size_t size = ChunkSize(entry);
            if (InUse(entry)) {
                return false;
            }
            if (bin != kUnsortedBin) {
                if (BinIndex(size) != bin || (m_auBinMap[bin >> 5] & (1u << (bin & 31))) == 0) {
                    return false;
                }
                if (!InSmallBinRange(size) && size > previousSize) {
                    return false;
                }
            }
            previousSize = size;
            ++freeChunksInBins;
        }
    }
    if (freeChunksInBins != freeChunksInWalk || m_auBinMap[3] != 0) {
        return false;
    }
    return chunksInUseBytes - fastBytes == m_uBytesInUse;
}
