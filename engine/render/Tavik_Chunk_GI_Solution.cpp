/*
 * Reads the probe chunk and hands a finished probe array to the global solution handler.
 * Everything that can fail comes before SetSolution, so a refused chunk never disturbs the
 * solution in use.
 */
#include "engine/render/Tavik_Chunk_GI_Solution.h"

#include <bit>
#include <new>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"

bool Tavik_Chunk_GI_Solution::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    if (m_xHeader.GetVersion() > MAX_VERSION || uCount == 0) {
        return false;
    }
    // The extra word sits between the header and the first record, so it has to be passed over
    // before the count is held against the bytes left.
    if (m_xHeader.GetVersion() >= VERSION_WITH_EXTRA_WORD) {
        if (!Tavik_ChunkHasBytes(xStream, 4) || !xStream.SkipData(4)) {
            return false;
        }
    }
    if (!Tavik_ChunkCanHold(xStream, uCount, PROBE_SIZE)) {
        return false;
    }
    constexpr uint32_t kTerms = Tavik_GI_Probe::NUM_TERMS;
    float afOffsets[kTerms];
    float afScales[kTerms];
    for (uint32_t u = 0; u < kTerms; ++u) {
        // The header words hold raw float bits, hence the bit cast. With twelve terms the offsets
        // are words 1 to 12 and the scales words 13 to 24.
        afOffsets[u] = std::bit_cast<float>(m_xHeader.GetExtraWord(1 + u));
        afScales[u] = std::bit_cast<float>(m_xHeader.GetExtraWord(1 + kTerms + u));
    }

    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_GLOBAL_ILLUMINATION);
    // The records are read before the probe array is made: the count is only a claim in a compressed file.
    Tavik_Chunk_GrowingBuffer xRecords;
    Tavik_GI_Probe* pxProbes = nullptr;
    if (xRecords.Append(xStream, uCount * PROBE_SIZE)) {
        pxProbes = new (std::nothrow) Tavik_GI_Probe[uCount];
    }
    // Popped before the failure test, so the resource type is restored on both paths.
    Tavik_ResourceAllocator::PopResource();
    if (pxProbes == nullptr) {
        return false;
    }
    for (uint32_t u = 0; u < uCount; ++u) {
        // Records lie back to back: record 2 starts at byte 48, with its position in the first 12
        // bytes and its terms in the other 12.
        const uint8_t* const pRecord = xRecords.GetData() + u * PROBE_SIZE;
        Tavik_GI_Probe& xProbe = pxProbes[u];
        xProbe.m_fX = Tavik_BigEndian::ReadFloat(pRecord);
        xProbe.m_fY = Tavik_BigEndian::ReadFloat(pRecord + 4);
        xProbe.m_fZ = Tavik_BigEndian::ReadFloat(pRecord + 8);
        for (uint32_t uTerm = 0; uTerm < kTerms; ++uTerm) {
            // The terms stay as bytes; the offsets and scales go to the handler beside them.
            xProbe.m_aucTerms[uTerm] = pRecord[12 + uTerm];
        }
    }
    Tavik_GI_Solution::s_xHandler.SetSolution(pxProbes, uCount, afOffsets, afScales);
    return true;
}
