// Where a decompressor's coded bytes come from: the open file, read forward through file access, or a
// block in memory. Both compressed storages read their input through it.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DecoderSource {
public:
    void SetFile(int32_t fileHandle);
    // The block's first `position` bytes (its header) are already consumed.
    void SetMemory(const uint8_t* data, uint32_t size, uint32_t position);
    void Clear();
    // Reads exactly `bytes` bytes; false when the source cannot give them all.
    bool Read(uint8_t* destination, uint32_t bytes);
    // Reads up to `bytes` bytes and returns how many arrived: fewer when the source ends (or a disc
    // read fails) first. Nothing past what arrived is written.
    uint32_t ReadUpTo(uint8_t* destination, uint32_t bytes);

private:
    const uint8_t* m_pMemory = nullptr;  // memory when set, else the open file
    uint32_t m_uMemorySize = 0;
    uint32_t m_uMemoryPosition = 0;
    int32_t m_iFileHandle = -1;
};
