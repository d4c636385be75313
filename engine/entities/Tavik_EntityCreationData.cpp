/*
 * Holds one owned byte buffer, filled from a stream or from memory, with each new Keep replacing
 * the last. Pointer and size change together: either both describe a full copy or they are null
 * and 0.
 */
#include "engine/entities/Tavik_EntityCreationData.h"

#include <cstring>
#include <new>

#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_EntityCreationData::~Tavik_EntityCreationData() { Release(); }

bool Tavik_EntityCreationData::Keep(Tavik_Chunk_Stream& xStream) {
    Release();
    if (xStream.IsInError()) {
        return false;
    }
    const uint32_t uSize = xStream.GetChunkBytesLeft();
    if (uSize == 0) {
        return true;
    }
    m_pData = new (std::nothrow) uint8_t[uSize];
    if (m_pData == nullptr) {
        return false;
    }
    // The size is still 0 here, so a failed read never exposes a partly filled buffer.
    if (!xStream.ReadData(m_pData, uSize)) {
        Release();
        return false;
    }
    m_uSize = uSize;
    return true;
}

bool Tavik_EntityCreationData::Keep(const uint8_t* data, uint32_t size) {
    // Without this test, keeping the object's own bytes again would free them before the copy
    // below.
    if (data != nullptr && data == m_pData && size == m_uSize) {
        return true;  // already kept
    }
    Release();
    if (data == nullptr || size == 0) {
        return true;
    }
    m_pData = new (std::nothrow) uint8_t[size];
    if (m_pData == nullptr) {
        return false;
    }
    std::memcpy(m_pData, data, size);
    m_uSize = size;
    return true;
}

bool Tavik_EntityCreationData::Keep(const Tavik_Message* message) {
    if (message == nullptr || message->m_pData == nullptr) {
        Release();
        return true;
    }
    return Keep(message->m_pData, message->m_uSize);
}

void Tavik_EntityCreationData::Release() {
    delete[] m_pData;
    m_pData = nullptr;
    m_uSize = 0;
}
