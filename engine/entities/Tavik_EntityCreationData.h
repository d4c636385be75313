// The creation data of an engine entity kind whose own reading is not written yet: the bytes of its
// level record, read through the record's bounded stream and kept as they are, so that the record's
// contents survive until the class reads them field by field.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;

class Tavik_EntityCreationData {
public:
    Tavik_EntityCreationData() = default;
    ~Tavik_EntityCreationData();
    Tavik_EntityCreationData(const Tavik_EntityCreationData&) = delete;
    Tavik_EntityCreationData& operator=(const Tavik_EntityCreationData&) = delete;

    // Keeps every byte from the stream's position to the end of the chunk it is reading (none when the
    // stream reads no chunk). False, keeping nothing, when memory or the stream fails.
    bool Keep(Tavik_Chunk_Stream& xStream);
    void Release();

    const uint8_t* GetData() const { return m_pData; }
    uint32_t GetSize() const { return m_uSize; }

private:
    uint8_t* m_pData = nullptr;
    uint32_t m_uSize = 0;
};
