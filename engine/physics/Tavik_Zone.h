// Regions of a level made of oriented boxes, and the container that finds the region a point lies in.
// Both read themselves from level data, in the chunk-stream form or the flat buffer form.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/physics/Tavik_OrientedVolume.h"

class Tavik_Chunk_Stream;

class Tavik_Zone {
public:
    static constexpr uint32_t FLAG_DEFAULT_ZONE = 0x80000000u;  // the first zone stands for every point outside
    static constexpr uint32_t VOLUME_BYTES = 40;                // a box of six floats and a quaternion

    // A zone built from data takes its id from the data; any other the next free id.
    explicit Tavik_Zone(bool bFromData = false);
    virtual ~Tavik_Zone();
    Tavik_Zone(const Tavik_Zone&) = delete;
    Tavik_Zone& operator=(const Tavik_Zone&) = delete;

    // Tests the volume hit last first, then the others in order.
    virtual bool Contains(const Tavik_Vector_3& xPoint) const;
    // The flat form; the cursor moves past what was read. False when the buffer ends first.
    virtual bool InitialiseFromChunkBuffer(const uint8_t*& pCursor, const uint8_t* pEnd);
    virtual bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream);

    uint32_t GetID() const { return m_uID; }
    uint32_t GetFlags() const { return m_uFlags; }
    int32_t GetNumVolumes() const { return m_iNumVolumes; }
    // Takes over a volume array (allocated with new[]).
    void SetVolumes(Tavik_OrientedVolume* pxVolumes, int32_t iCount);
    void SetFlags(uint32_t uFlags) { m_uFlags = uFlags; }

    static uint32_t s_uNextZoneID;

protected:
    uint32_t m_uID = 0;
    int32_t m_iNumVolumes = 0;
    Tavik_OrientedVolume* m_pxVolumes = nullptr;
    uint32_t m_uFlags = 0;
    mutable int32_t m_iLastHitVolume = -1;
};

class Tavik_Zone_Controller {
public:
    Tavik_Zone_Controller() = default;
    virtual ~Tavik_Zone_Controller();
    Tavik_Zone_Controller(const Tavik_Zone_Controller&) = delete;
    Tavik_Zone_Controller& operator=(const Tavik_Zone_Controller&) = delete;

    virtual bool InitialiseFromChunkBuffer(const uint8_t*& pCursor, const uint8_t* pEnd);
    virtual bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream);
    virtual Tavik_Zone* AllocateZone(bool bFromData);

    // The zone hit last is tested first; no hit gives the first zone when it is the default zone.
    Tavik_Zone* GetZoneFromPosition(const Tavik_Vector_3& xPoint) const;
    Tavik_Zone* GetZoneByID(uint32_t uID) const;
    Tavik_Zone* GetZoneByIndex(int32_t iIndex) const { return m_ppxZones[iIndex]; }
    int32_t GetNumZones() const { return m_iNumZones; }
    // Takes over a zone array (allocated with new[]) and its zones.
    void SetZones(Tavik_Zone** ppxZones, int32_t iCount);

protected:
    bool ReadZones(Tavik_Chunk_Stream& xStream);

    int32_t m_iNumZones = 0;
    Tavik_Zone** m_ppxZones = nullptr;
    mutable int32_t m_iLastHitZone = -1;
};
