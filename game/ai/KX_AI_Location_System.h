// AI locations: the level's coverpoints and the emerge points that belong to them.
// Not built yet beyond the level's stores: the arrays that the level file fills are kept; the AI that
// uses them comes later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

// An emerge point as the level file stores it: a 16-byte record whose byte 12 is its in-use flag.
struct KX_AI_EmergePoint {
    static constexpr uint32_t kRecordSize = 16;
    static constexpr uint32_t kInUseOffset = 12;
    uint8_t m_aucRecord[kRecordSize] = {};
    bool IsInUse() const { return m_aucRecord[kInUseOffset] != 0; }
    void SetInUse(bool inUse) { m_aucRecord[kInUseOffset] = inUse ? 1 : 0; }
};

// A coverpoint as the level file stores it: a 52-byte record with, at 40, its number of emerge points
// (signed 32-bit), at 44 a slot for its first emerge point (the stored value means nothing here) and
// at 49 its in-use flag. The link to its emerge points is kept as an index into the emerge array.
struct KX_AI_Coverpoint {
    static constexpr uint32_t kRecordSize = 52;
    static constexpr uint32_t kEmergeCountOffset = 40;
    static constexpr uint32_t kInUseOffset = 49;
    uint8_t m_aucRecord[kRecordSize] = {};
    int32_t m_iFirstEmergePoint = -1;  // -1: none
    int32_t GetEmergeCount() const;
    bool IsInUse() const { return m_aucRecord[kInUseOffset] != 0; }
    void SetInUse(bool inUse) { m_aucRecord[kInUseOffset] = inUse ? 1 : 0; }
    // Where the NPC stands in cover (bytes 4-15, big-endian floats) and whether an NPC has claimed it
    // (byte 50).
    static constexpr uint32_t kPositionOffset = 4;
    static constexpr uint32_t kOccupiedOffset = 50;
    Tavik_Vector_3 GetPosition() const;
    void SetPosition(const Tavik_Vector_3& position);
    bool IsOccupied() const { return m_aucRecord[kOccupiedOffset] != 0; }
    void SetOccupied(bool occupied) { m_aucRecord[kOccupiedOffset] = occupied ? 1 : 0; }
};

class KX_AI_Location_System {
public:
    static void Initialise();
    static void Shutdown();
    static void Update();
    // Play starts: nothing to do until the locations' run-time state is built.
    static void PrePlayInitialise() {}

    // Allocate the arrays for a level (capacity records, of which the first `used` are the level's).
    // False when the counts do not fit together or the memory cannot be had; the array is then empty.
    static bool SetSizeOfEmergePointArray(uint32_t capacity, uint32_t used);
    // A coverpoint by index; null outside the array.
    static KX_AI_Coverpoint* GetCoverpointByIndex(int32_t index);
    static bool SetSizeOfCoverpointArray(uint32_t capacity, uint32_t used);

    static KX_AI_EmergePoint* s_pxEmergePoints;
    static uint32_t s_uEmergePointCapacity;
    static uint32_t s_uEmergePointsUsed;
    static KX_AI_Coverpoint* s_pxCoverpoints;
    static uint32_t s_uCoverpointCapacity;
    static uint32_t s_uCoverpointsUsed;
};
