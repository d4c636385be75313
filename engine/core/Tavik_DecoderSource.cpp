/*
 * Hands coded bytes to a decompressor from either a memory block or an open file. A non-null
 * m_pMemory selects the block, so SetFile and Clear must null it for reads to go to the file
 * handle. The block is not copied and must outlive the reads.
 */
#include "engine/core/Tavik_DecoderSource.h"

#include <cstring>

#include "engine/core/Tavik_FileAccess.h"

void Tavik_DecoderSource::SetFile(int32_t fileHandle) {
    m_pMemory = nullptr;
    m_iFileHandle = fileHandle;
}

void Tavik_DecoderSource::SetMemory(const uint8_t* data, uint32_t size, uint32_t position) {
    m_iFileHandle = -1;
    m_pMemory = data;
    m_uMemorySize = size;
    m_uMemoryPosition = position;
}

void Tavik_DecoderSource::Clear() {
    m_pMemory = nullptr;
    m_iFileHandle = -1;
}

bool Tavik_DecoderSource::Read(uint8_t* destination, uint32_t bytes) {
    if (m_pMemory != nullptr) {
        // The position is compared first because the subtraction is unsigned: size 10 and position
        // 12 would give a huge remainder. A refused read leaves the position unchanged.
        if (m_uMemoryPosition > m_uMemorySize || m_uMemorySize - m_uMemoryPosition < bytes) {
            return false;
        }
        std::memcpy(destination, m_pMemory + m_uMemoryPosition, bytes);
        m_uMemoryPosition += bytes;
        return true;
    }
    return Tavik_FileAccess::Platform_ReadData(m_iFileHandle, destination, bytes);
}

uint32_t Tavik_DecoderSource::ReadUpTo(uint8_t* destination, uint32_t bytes) {
    if (m_pMemory != nullptr) {
        const uint32_t left = m_uMemoryPosition < m_uMemorySize ? m_uMemorySize - m_uMemoryPosition : 0;
        // With 10 bytes left, a request for 32 copies 10 and returns 10; the next returns 0.
        const uint32_t take = bytes < left ? bytes : left;
        if (take > 0) {
            std::memcpy(destination, m_pMemory + m_uMemoryPosition, take);
            m_uMemoryPosition += take;
        }
        return take;
    }
    return Tavik_FileAccess::Platform_ReadUpTo(m_iFileHandle, destination, bytes);
}
