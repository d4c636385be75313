// AI locations: the level's coverpoints with the emerge points an NPC steps out to from each, and up to
// eight short-lived dangerous areas round NPCs killed by micro mines, which the navigation avoids.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Chunk_Stream;

// A spot an NPC steps out to from its coverpoint to fire: a 16-byte record in the level file.
struct KX_AI_EmergePoint {
    static constexpr uint32_t kRecordSize = 16;
    Tavik_Vector_3 m_xPosition;
    // Kept with the record; no AI question reads it.
    uint8_t m_ucFlag = 0;

    // Reads the record in file order (position, flag byte, three padding bytes).
    bool Read(Tavik_Chunk_Stream& stream);
    bool IsInUse() const { return m_ucFlag != 0; }
    void SetInUse(bool inUse) { m_ucFlag = inUse ? 1 : 0; }
};

// A place to hide behind with a facing and a protective arc: a 52-byte record in the level file.
struct KX_AI_Coverpoint {
    static constexpr uint32_t kRecordSize = 52;

    // An allegiance group 0-5, or 6 for every side.
    int32_t m_iAllegianceGroup = 3;
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xFacing{0.0f, 0.0f, 1.0f};
    float m_fArc = 1.5707964f;
    // Cosine of half the arc.
    float m_fArcCosine = 0.70710677f;
    float m_fRange = 40.0f;
    int32_t m_iNumEmergePoints = 0;
    // Index of its first emerge point in the level's emerge array (-1: none). An index rather than a
    // pointer, so the coverpoints never refer into an emerge array that was replaced or freed.
    int32_t m_iFirstEmergePoint = -1;
    uint8_t m_ucLowCover = 0;
    uint8_t m_ucEnabled = 1;
    uint8_t m_ucOccupied = 0;

    // Reads the record in file order; the stored emerge pointer word is ignored.
    bool Read(Tavik_Chunk_Stream& stream);

    // Enabled, and with an emerge point or low enough to fire over.
    bool IsValid() const { return m_ucEnabled != 0 && (m_iNumEmergePoints > 0 || m_ucLowCover != 0); }
    bool ShouldEmerge() const;
    Tavik_Vector_3 GetBestEmergePointPosition(const Tavik_Vector_3& target) const;
    // Whether the cover shields against a threat there, judged horizontally.
    bool ProvidesCoverFrom(const Tavik_Vector_3& threat) const;

    bool IsInUse() const { return m_ucEnabled != 0; }
    void SetInUse(bool inUse) { m_ucEnabled = inUse ? 1 : 0; }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    bool IsOccupied() const { return m_ucOccupied != 0; }
    void SetOccupied(bool occupied) { m_ucOccupied = occupied ? 1 : 0; }
    bool IsLowCover() const { return m_ucLowCover != 0; }
};

class KX_AI_Location_System {
public:
    static constexpr int32_t kNumDangerousAreas = 8;
    static constexpr float kDangerousAreaHalfSize = 1.0f;
    static constexpr uint8_t kDangerousAreaWeight = 5;

    struct DangerousAreaParams {
        bool m_bActive = false;
        float m_fRemainingTime = 0.0f;
        int32_t m_iHandle = -1;
    };

    static void Initialise();
    static void Shutdown();
    // Ages the dangerous areas by the frame's game step and lifts the expired ones.
    static void Update();
    // Play starts: every dangerous area is lifted.
    static void PrePlayInitialise();

    // Allocate the arrays for a level (capacity records, of which the first `count` are the level's).
    // False when the counts do not fit together or the memory cannot be had; the array is then empty.
    // Old coverpoints go with the emerge array too, since they refer into it.
    static bool SetSizeOfEmergePointArray(int32_t capacity, int32_t count);
    static bool SetSizeOfCoverpointArray(int32_t capacity, int32_t count);
    // A valid coverpoint by index; null outside the array or when it is not valid.
    static KX_AI_Coverpoint* GetCoverpointByIndex(int32_t index);
    // Marks the waypoints round a micro mine's victim dangerous for 20 s; nothing when all eight areas
    // are in use or the navigation has no room for another set.
    static void CreateMicromineDangerousArea(const Tavik_Vector_3& position);
    static int32_t GetNumActiveDangerousAreas();

    static KX_AI_Coverpoint* s_pxCoverpoints;
    static int32_t s_iMaxCoverpoints;
    static int32_t s_iNumStaticCoverpoints;
    static KX_AI_EmergePoint* s_pxEmergePoints;
    static int32_t s_iMaxEmergePoints;
    static int32_t s_iNumStaticEmergePoints;
    static DangerousAreaParams s_xDangerousAreas[kNumDangerousAreas];

private:
    static void DestroyCoverpoints();
    static void RemoveAllDangerousAreas();
};
