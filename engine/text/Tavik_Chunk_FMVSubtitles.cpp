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
    if (xStream.GetChunkBytesLeft() < sizeof iCount || !xStream.ReadS32(iCount)) {
        return true;  // ended before its count: an empty table
    }
    if (iCount == 0) {
        return true;
    }
    if (iCount < 0) {
        return false;
    }
    // A chunk that ends early is still taken: the lines read before its end stay. The count claims
    // more than it may hold (in a compressed file the chunk's size does not vouch for it), so the lines
    // are read one at a time before the table is allocated, and never past the chunk's end.
    const uint32_t uHeld = xStream.GetChunkBytesLeft() / LINE_SIZE;
    const uint32_t uWanted = static_cast<uint32_t>(iCount) < uHeld ? static_cast<uint32_t>(iCount) : uHeld;
    Tavik_Chunk_GrowingBuffer xRecords;
    for (uint32_t i = 0; i < uWanted; ++i) {
        uint8_t aucRecord[LINE_SIZE];
        if (!xStream.ReadData(aucRecord, LINE_SIZE) || !xRecords.Append(aucRecord, LINE_SIZE)) {
            break;
        }
    }
    const int32_t iRead = static_cast<int32_t>(xRecords.GetSize() / LINE_SIZE);
    if (iRead == 0) {
        return true;
    }
    Tavik_FMVSubtitle* pxTable = Tavik_FMVSubtitles::AllocateTable(iRead);
    if (pxTable == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < iRead; ++i) {
        const uint8_t* const pRecord = xRecords.GetData() + static_cast<uint32_t>(i) * LINE_SIZE;
        Tavik_FMVSubtitle& xLine = pxTable[i];
        xLine.m_fStart = Tavik_BigEndian::ReadFloat(pRecord);
        xLine.m_fEnd = Tavik_BigEndian::ReadFloat(pRecord + 4);
        xLine.m_uTextHash = Tavik_BigEndian::ReadU32(pRecord + 8);
    }
    return true;
}
