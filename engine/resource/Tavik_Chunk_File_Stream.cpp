/*
 * Maps the chunk stream's raw moves onto a file handle, turning the file layer's success or
 * failure into the full count or 0.
 */
#include "engine/resource/Tavik_Chunk_File_Stream.h"

#include "engine/core/Tavik_FileAccess.h"

uint32_t Tavik_Chunk_File_Stream::GetPosition() const { return Tavik_FileAccess::GetFilePosition(m_iFileHandle); }

uint32_t Tavik_Chunk_File_Stream::RawRead(uint32_t uCount, void* pDestination) {
    return Tavik_FileAccess::ReadData(m_iFileHandle, pDestination, uCount) ? uCount : 0;
}

uint32_t Tavik_Chunk_File_Stream::RawSkip(uint32_t uCount) {
    return Tavik_FileAccess::SkipData(m_iFileHandle, uCount) ? uCount : 0;
}

uint32_t Tavik_Chunk_File_Stream::RawWrite(uint32_t /*uCount*/, const void* /*pSource*/) { return 0; }

uint32_t Tavik_Chunk_File_Stream::RawWriteAt(uint32_t /*uCount*/, const void* /*pSource*/, uint32_t /*uPosition*/) {
    return 0;
}

int64_t Tavik_Chunk_File_Stream::GetKnownEnd() const {
    if (!Tavik_FileAccess::IsOpen(m_iFileHandle) ||
        Tavik_FileAccess::GetDecoderKind(m_iFileHandle) != Tavik_DecoderWrapper::KIND_NONE) {
        // Leaves the end unknown, so header reads omit their end check: a compressed file's stored
        // size does not tell how many bytes come out of it.
        return -1;
    }
    return static_cast<int64_t>(Tavik_FileAccess::Platform_GetFileSize(m_iFileHandle));
}
