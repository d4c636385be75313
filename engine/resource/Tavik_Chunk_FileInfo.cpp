#include "engine/resource/Tavik_Chunk_FileInfo.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_FileInfo::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() > 1) {
        return false;
    }
    uint32_t uUncompressedSize = 0;
    if (!xStream.ReadU32(uUncompressedSize)) {
        return false;
    }
    // Only the outermost file sets the size: a file loaded from inside another must not move the bar.
    if (Tavik_ChunkLoading_System::s_iRecursionLevel == 0 && uUncompressedSize != 0) {
        Tavik_ChunkLoading_System::SetFileSize(uUncompressedSize);
    }
    // Version 1's second word is left to the loader's skip to the chunk's end.
    return true;
}
