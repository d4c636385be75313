// Static coronas: the light glows the level designer placed, read from the level file's CRNA chunks into
// a table; each record with a texture owns a live corona in the corona pool, which draws it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_StaticCorona {
public:
    static constexpr uint32_t FLAG_DIRECTIONAL = 0x80000000u;
    static constexpr uint32_t FLAG_IGNORES_DISTANCE = 0x40000000u;
    static constexpr uint32_t FLAG_NO_NEAR_FADE = 0x20000000u;
    static constexpr uint32_t FLAG_MODULE_CULLING = 0x10000000u;
    static constexpr uint32_t FLAG_FREE = 0x00000001u;

    // Brings the live corona into line with the record: none without a texture.
    void UpdateCorona();

    float m_afColour[3] = {1.0f, 1.0f, 1.0f};
    float m_fSize = 0.5f;
    int32_t m_iTexture = -1;
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xDirection{0.0f, 0.0f, 1.0f};
    uint32_t m_uFlags = FLAG_DIRECTIONAL | FLAG_FREE;
    int32_t m_iCorona = -1;
};

class Tavik_StaticCorona_Handler {
public:
    // Grows the table by count records and returns the index of the first; -1 when it cannot grow.
    int32_t AllocateOnLoad(uint32_t count);
    // Grows the table by count default (free) records; false, the table as it was, when it cannot.
    bool IncreaseAllocation(uint32_t count);
    // Null when the index is outside the table or the record is free.
    Tavik_StaticCorona* GetCorona(uint32_t index);
    // Destroys the live coronas of the records in use and frees the table.
    void Free();
    uint32_t GetCount() const { return m_uCount; }

private:
    uint32_t m_uCount = 0;
    Tavik_StaticCorona* m_pxRecords = nullptr;
};

class Tavik_StaticCorona_System {
public:
    // An empty table; registers the CRNA reader.
    static void Initialise();
    static void Shutdown();
    static void Reset();

    static Tavik_StaticCorona_Handler s_xHandler;
};
