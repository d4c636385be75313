// A chunk stream over nothing: it moves no bytes and only counts them, so that writing save data into
// it measures the size that data needs.
#pragma once

#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_Chunk_Dummy_Stream : public Tavik_Chunk_Stream {
public:
    uint32_t GetPosition() const override { return m_uPosition; }

protected:
    // Reads deliver zero bytes' worth of nothing: the destination is left as it was.
    uint32_t RawRead(uint32_t uCount, void* /*pDestination*/) override { return Advance(uCount); }
    uint32_t RawSkip(uint32_t uCount) override { return Advance(uCount); }
    uint32_t RawWrite(uint32_t uCount, const void* /*pSource*/) override { return Advance(uCount); }
    uint32_t RawWriteAt(uint32_t uCount, const void* /*pSource*/, uint32_t /*uPosition*/) override { return uCount; }
    bool SavePeekPosition() override {
        m_uPeekPosition = m_uPosition;
        return true;
    }
    void RestorePeekPosition() override { m_uPosition = m_uPeekPosition; }

private:
    uint32_t Advance(uint32_t uCount) {
        m_uPosition += uCount;
        return uCount;
    }

    uint32_t m_uPosition = 0;
    uint32_t m_uPeekPosition = 0;
};
