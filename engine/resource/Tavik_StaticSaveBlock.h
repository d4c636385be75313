// A save block whose buffer is allocated once, 16-byte aligned, with the capacity given at
// construction, and freed with the block.
#pragma once

#include "engine/resource/Tavik_ProtoSaveBlock.h"

class Tavik_StaticSaveBlock : public Tavik_ProtoSaveBlock {
public:
    // Allocates the buffer and writes the magic. When the buffer cannot be allocated (or the capacity
    // is negative) the block has no room at all and every reservation fails.
    explicit Tavik_StaticSaveBlock(int32_t iCapacity);
    ~Tavik_StaticSaveBlock() override;
    Tavik_StaticSaveBlock(const Tavik_StaticSaveBlock&) = delete;
    Tavik_StaticSaveBlock& operator=(const Tavik_StaticSaveBlock&) = delete;

    uint8_t* GetAccessPointer(int32_t iCount) override;
};
