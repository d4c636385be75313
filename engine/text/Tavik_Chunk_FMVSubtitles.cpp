#include "engine/text/Tavik_Chunk_FMVSubtitles.h"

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
    Tavik_FMVSubtitle* pxTable = Tavik_FMVSubtitles::AllocateTable(iCount);
    if (pxTable == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < iCount; ++i) {
        Tavik_FMVSubtitle& xLine = pxTable[i];
        if (!xStream.ReadFloat(xLine.m_fStart) || !xStream.ReadFloat(xLine.m_fEnd) ||
            !xStream.ReadU32(xLine.m_uTextHash)) {
            // The count was checked against the chunk, so this is a failing file: no line is kept.
            Tavik_FMVSubtitles::Shutdown();
            return false;
        }
    }
    return true;
}
