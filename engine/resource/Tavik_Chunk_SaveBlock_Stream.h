// A chunk stream that writes into a save block: writes append to the block, and the size written by
// WriteChunk_End goes back into bytes already in the block. It cannot read. A write the block has no
// room for fails and puts the stream in the error state, so a writer sees every overflow.
#pragma once

#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_ProtoSaveBlock;

class Tavik_Chunk_SaveBlock_Stream : public Tavik_Chunk_Stream {
public:
    explicit Tavik_Chunk_SaveBlock_Stream(Tavik_ProtoSaveBlock* pxBlock) : m_pxBlock(pxBlock) {}

    // Bytes used in the block.
    uint32_t GetPosition() const override;

protected:
    uint32_t RawRead(uint32_t uCount, void* pDestination) override;
    uint32_t RawSkip(uint32_t uCount) override;
    uint32_t RawWrite(uint32_t uCount, const void* pSource) override;
    uint32_t RawWriteAt(uint32_t uCount, const void* pSource, uint32_t uPosition) override;

private:
    Tavik_ProtoSaveBlock* m_pxBlock;
};
