#include "engine/text/Tavik_Chunk_FMVSubtitles.h"

#include "engine/core/Tavik_BigEndian.h"
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_FMVSubtitles.h"

bool Tavik_Chunk_FMVSubtitles::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() > 0) {
        return false;
    }
    Tavik_FMVSubtitles::Shutdown();
    int32_t iCount = 0;
    if (!xStream.ReadS32(iCount)) {
        return false;
    }
    if (iCount == 0) {
        return true;
    }
    if (iCount < 0 || static_cast<uint32_t>(iCount) > xStream.GetChunkBytesLeft() / LINE_SIZE) {
        return false;
    }
    // The records are read before the table is allocated: in a compressed file the chunk's size does
    // not vouch for the count, and a failing file keeps no line.
    Tavik_Chunk_GrowingBuffer xRecords;
    if (!xRecords.Append(xStream, static_cast<uint32_t>(iCount) * LINE_SIZE)) {
        return false;
    }
    Tavik_FMVSubtitle* pxTable = Tavik_FMVSubtitles::AllocateTable(iCount);
    if (pxTable == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < iCount; ++i) {
        const uint8_t* const pRecord = xRecords.GetData() + static_cast<uint32_t>(i) * LINE_SIZE;
        Tavik_FMVSubtitle& xLine = pxTable[i];
        xLine.m_fStart = Tavik_BigEndian::ReadFloat(pRecord);
        xLine.m_fEnd = Tavik_BigEndian::ReadFloat(pRecord + 4);
        xLine.m_uTextHash = Tavik_BigEndian::ReadU32(pRecord + 8);
    }
    return true;
}
