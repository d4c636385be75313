// A copy of an entity's creation data: the bytes of its level record to the record's end, read through
// the record's bounded stream, or the data of the message it was made from. A class keeps it where it
// reads the record after construction, keeps it for a save, or reads it again from the start.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;
struct Tavik_Message;

class Tavik_EntityCreationData {
public:
    Tavik_EntityCreationData() = default;
    ~Tavik_EntityCreationData();
    Tavik_EntityCreationData(const Tavik_EntityCreationData&) = delete;
    Tavik_EntityCreationData& operator=(const Tavik_EntityCreationData&) = delete;

    // Keeps every byte from the stream's position to the end of the chunk it is reading (none when the
    // stream reads no chunk). False, keeping nothing, when memory or the stream fails.
    bool Keep(Tavik_Chunk_Stream& xStream);
    // Keeps a copy of the bytes (none for a null pointer or a size of 0). False, keeping nothing, when
    // memory fails.
    bool Keep(const uint8_t* data, uint32_t size);
    // Keeps a copy of the message's data (none for no message or a message without data).
    bool Keep(const Tavik_Message* message);
    void Release();

    const uint8_t* GetData() const { return m_pData; }
    uint32_t GetSize() const { return m_uSize; }

private:
    uint8_t* m_pData = nullptr;
    uint32_t m_uSize = 0;
};
