// A chunk stream over an open file (Tavik_FileAccess): reads and skips go through the file layer, so
// they are decompressed on the fly. It cannot write, and peeking does not rewind (what is read while
// peeking stays consumed). For a plain file the end of the data is known, so chunks reaching past the
// file's end are refused when their header is read; in a compressed file they fail when reached.
#pragma once

#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_Chunk_File_Stream : public Tavik_Chunk_Stream {
public:
    explicit Tavik_Chunk_File_Stream(int32_t iFileHandle) : m_iFileHandle(iFileHandle) {}

    int32_t GetFileHandle() const override { return m_iFileHandle; }
    uint32_t GetPosition() const override;

protected:
    uint32_t RawRead(uint32_t uCount, void* pDestination) override;
    uint32_t RawSkip(uint32_t uCount) override;
    uint32_t RawWrite(uint32_t uCount, const void* pSource) override;
    uint32_t RawWriteAt(uint32_t uCount, const void* pSource, uint32_t uPosition) override;
    int64_t GetKnownEnd() const override;

private:
    int32_t m_iFileHandle;
};
