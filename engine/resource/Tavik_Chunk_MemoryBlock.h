// The bounded moves shared by the chunk streams that sit over memory: a block of known size and a
// position inside it. A move that would pass the end of the block moves nothing and answers 0, so a
// stream over memory never reads or writes outside the bytes it was given.
#pragma once

#include <cstring>

#include "engine/core/Tavik_Base.h"

struct Tavik_Chunk_MemoryBlock {
    // Copies count bytes from the position on and moves the position past them.
    static uint32_t Read(const uint8_t* start, uint32_t size, uint32_t& position, uint32_t count, void* destination) {
        if (count > size - position) {
            return 0;
        }
        if (count > 0) {
            std::memcpy(destination, start + position, count);
        }
        position += count;
        return count;
    }

    static uint32_t Skip(uint32_t size, uint32_t& position, uint32_t count) {
        if (count > size - position) {
            return 0;
        }
        position += count;
        return count;
    }

    // Copies count bytes to the position on and moves the position past them.
    static uint32_t Write(uint8_t* start, uint32_t size, uint32_t& position, uint32_t count, const void* source) {
        if (count > size - position) {
            return 0;
        }
        if (count > 0) {
            std::memcpy(start + position, source, count);
        }
        position += count;
        return count;
    }
};
