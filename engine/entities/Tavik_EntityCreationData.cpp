#include "engine/entities/Tavik_EntityCreationData.h"

#include <new>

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
    if (!xStream.ReadData(m_pData, uSize)) {
        Release();
        return false;
    }
    m_uSize = uSize;
    return true;
}

void Tavik_EntityCreationData::Release() {
    delete[] m_pData;
    m_pData = nullptr;
    m_uSize = 0;
}
