/*
 * Holds the level's coverpoints and emerge points in two heap arrays and a fixed table of timed
 * dangerous areas, all in statics shared by every NPC. The emerge array has to be sized before the
 * coverpoint array, because sizing it also destroys the coverpoints, which hold indices into it.
 * An NPC's coverpoint then answers whether to step out, where to, and whether it shields from a
 * threat. A dangerous area is a set of weighted waypoints owned by the movement system; this side
 * keeps its handle and remaining time, and Update gives the handle back when the time runs out.
 */
#include "game/ai/KX_AI_Location_System.h"

#include <cmath>
#include <new>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Movement_System.h"
#include "game/core/KX_LOS.h"

KX_AI_Coverpoint* KX_AI_Location_System::s_pxCoverpoints = nullptr;
int32_t KX_AI_Location_System::s_iMaxCoverpoints = 0;
int32_t KX_AI_Location_System::s_iNumStaticCoverpoints = 0;
KX_AI_EmergePoint* KX_AI_Location_System::s_pxEmergePoints = nullptr;
int32_t KX_AI_Location_System::s_iMaxEmergePoints = 0;
int32_t KX_AI_Location_System::s_iNumStaticEmergePoints = 0;
KX_AI_Location_System::DangerousAreaParams KX_AI_Location_System::s_xDangerousAreas[kNumDangerousAreas];

namespace {
// Level data never comes near this; it keeps a damaged count from asking for gigabytes.
constexpr int32_t kMaxLocations = 65536;
// Subtracted from y to get the eye, because the world's y axis points down and a smaller y is
// higher.
constexpr float kEmergeEyeHeight = 1.5f;

// A random integer is the new state word's top 31 bits.
uint32_t Draw31() { return Tavik_Random::s_xSharedGenerator.Step() >> 1; }
}  // namespace

bool KX_AI_EmergePoint::Read(Tavik_Chunk_Stream& stream) {
    return stream.ReadVector3(m_xPosition) && stream.ReadU8(m_ucFlag) && stream.SkipData(3);
}

// The chain stops at the first read that fails and leaves the fields before it already changed.
// The stored pointer is read just to step over it, and m_iFirstEmergePoint is not touched, so a
// new record stays at -1 until its emerge points are linked.
bool KX_AI_Coverpoint::Read(Tavik_Chunk_Stream& stream) {
    uint32_t storedPointer = 0;
    uint8_t padding = 0;
    return stream.ReadS32(m_iAllegianceGroup) && stream.ReadVector3(m_xPosition) && stream.ReadVector3(m_xFacing) &&
           stream.ReadFloat(m_fArc) && stream.ReadFloat(m_fArcCosine) && stream.ReadFloat(m_fRange) &&
           stream.ReadS32(m_iNumEmergePoints) && stream.ReadU32(storedPointer) && stream.ReadU8(m_ucLowCover) &&
           stream.ReadU8(m_ucEnabled) && stream.ReadU8(m_ucOccupied) && stream.ReadU8(padding);
}

bool KX_AI_Coverpoint::ShouldEmerge() const {
    if (m_iNumEmergePoints <= 0) {
        return false;
    }
    // Behind high cover the NPC has to step out to fire. Low cover can also be fired over, so
    // there it steps out about half the time.
    if (m_ucLowCover == 0) {
        return true;
    }
    return Tavik_Random::s_xSharedGenerator.GetUniformFloat() < 0.5f;
}

// Returns the first emerge point with a clear line to the target, a random one when none is clear,
// and the coverpoint's own position when it has no points. The run from m_iFirstEmergePoint on
// must lie inside the emerge array.
Tavik_Vector_3 KX_AI_Coverpoint::GetBestEmergePointPosition(const Tavik_Vector_3& target) const {
    const KX_AI_EmergePoint* const points = m_iFirstEmergePoint >= 0 && KX_AI_Location_System::s_pxEmergePoints != nullptr
                                                ? KX_AI_Location_System::s_pxEmergePoints + m_iFirstEmergePoint
                                                : nullptr;
    if (points == nullptr || m_iNumEmergePoints <= 0) {
        return m_xPosition;
    }
    const uint32_t count = static_cast<uint32_t>(m_iNumEmergePoints);
    if (count == 1) {
        return points[0].m_xPosition;
    }
    // A random start keeps the NPC from favouring the first clear point. With three points and
    // start 2 they are tried in the order 2, 0, 1.
    const uint32_t start = Draw31() % count;
    for (uint32_t step = 0; step < count; ++step) {
        const Tavik_Vector_3& position = points[(start + step) % count].m_xPosition;
        Tavik_Vector_3 eye = position;
        eye.y -= kEmergeEyeHeight;
        const Tavik_Vector_3 toTarget = target - eye;
        const float distance = toTarget.Length();
        // A target exactly at the eye gives no direction to trace, so the point is taken as it is
        // and the division below is avoided.
        if (distance <= 0.0f) {
            return position;
        }
        Tavik_LOS_InputData input;
        input.Initialise(eye, toTarget * (1.0f / distance), 999u, distance);
        // A hit at the target's distance or beyond does not block the shot.
        if (KX_LOS::TestAgainstEnvironmentAndDoors(input)->m_fDistance >= distance) {
            return position;
        }
    }
    return points[Draw31() % count].m_xPosition;
}

// Compares the dot product with cosine times length, which saves normalising the threat direction.
// With the default 90 degree arc and facing +z, a threat 10 m ahead and 5 m aside gives 10 against
// 7.9 and is covered; 5 m ahead and 10 m aside gives 5 and is not. A threat straight above or
// below gives 0 against 0 and counts as covered.
bool KX_AI_Coverpoint::ProvidesCoverFrom(const Tavik_Vector_3& threat) const {
    Tavik_Vector_3 toThreat = threat - m_xPosition;
    toThreat.y = 0.0f;
    const float lengthSq = toThreat.LengthSquared();
    const float length = lengthSq > 1.0e-15f ? std::sqrt(lengthSq) : 0.0f;
    return toThreat.Dot(m_xFacing) >= m_fArcCosine * length;
}

void KX_AI_Location_System::Initialise() {
    s_pxCoverpoints = nullptr;
    s_iMaxCoverpoints = 0;
    s_iNumStaticCoverpoints = 0;
    s_pxEmergePoints = nullptr;
    s_iMaxEmergePoints = 0;
    s_iNumStaticEmergePoints = 0;
    for (DangerousAreaParams& area : s_xDangerousAreas) {
        area = DangerousAreaParams();
    }
}

void KX_AI_Location_System::DestroyCoverpoints() {
    // A coverpoint that goes takes its emerge points' flags with it.
    for (int32_t index = 0; s_pxCoverpoints != nullptr && index < s_iMaxCoverpoints; ++index) {
        const KX_AI_Coverpoint& coverpoint = s_pxCoverpoints[index];
        for (int32_t point = 0; s_pxEmergePoints != nullptr && coverpoint.m_iFirstEmergePoint >= 0 &&
                                point < coverpoint.m_iNumEmergePoints &&
                                coverpoint.m_iFirstEmergePoint + point < s_iMaxEmergePoints;
             ++point) {
            s_pxEmergePoints[coverpoint.m_iFirstEmergePoint + point].SetInUse(false);
        }
    }
    delete[] s_pxCoverpoints;
    s_pxCoverpoints = nullptr;
    s_iMaxCoverpoints = 0;
    s_iNumStaticCoverpoints = 0;
}

void KX_AI_Location_System::Shutdown() {
    // Coverpoints first: they refer into the emerge array.
    DestroyCoverpoints();
    delete[] s_pxEmergePoints;
    s_pxEmergePoints = nullptr;
    s_iMaxEmergePoints = 0;
    s_iNumStaticEmergePoints = 0;
    RemoveAllDangerousAreas();
}

void KX_AI_Location_System::RemoveAllDangerousAreas() {
    for (DangerousAreaParams& area : s_xDangerousAreas) {
        if (area.m_bActive) {
            // The slot holds the handle of its waypoint set, so the set has to be given back
            // before the slot is reset; otherwise its weights would stay on the graph.
            KX_AI_Movement_System::RemoveDangerousWaypoints(area.m_iHandle);
        }
        area = DangerousAreaParams();
    }
}

void KX_AI_Location_System::PrePlayInitialise() { RemoveAllDangerousAreas(); }

void KX_AI_Location_System::Update() {
    for (DangerousAreaParams& area : s_xDangerousAreas) {
        if (!area.m_bActive) {
            continue;
        }
        area.m_fRemainingTime -= Tavik_Timers::s_fGameTime;
        if (area.m_fRemainingTime <= 0.0f) {
            KX_AI_Movement_System::RemoveDangerousWaypoints(area.m_iHandle);
            area = DangerousAreaParams();
        }
    }
}

bool KX_AI_Location_System::SetSizeOfEmergePointArray(int32_t capacity, int32_t count) {
    // The old coverpoints refer into the old emerge array: they go before it does.
    DestroyCoverpoints();
    delete[] s_pxEmergePoints;
    s_pxEmergePoints = nullptr;
    s_iMaxEmergePoints = 0;
    s_iNumStaticEmergePoints = 0;
    // A negative capacity needs no test of its own: with count at least 0 it already fails count >
    // capacity.
    if (count < 0 || count > capacity || capacity > kMaxLocations) {
        return false;
    }
    if (capacity == 0) {
        return true;
    }
    s_pxEmergePoints = new (std::nothrow) KX_AI_EmergePoint[capacity];
    // The sizes are still 0 here, so a failed allocation leaves an empty array rather than a null
    // pointer with a length.
    if (s_pxEmergePoints == nullptr) {
        return false;
    }
    s_iMaxEmergePoints = capacity;
    s_iNumStaticEmergePoints = count;
    return true;
}

bool KX_AI_Location_System::SetSizeOfCoverpointArray(int32_t capacity, int32_t count) {
    DestroyCoverpoints();
    if (count < 0 || count > capacity || capacity > kMaxLocations) {
        return false;
    }
    if (capacity == 0) {
        return true;
    }
    s_pxCoverpoints = new (std::nothrow) KX_AI_Coverpoint[capacity];
    if (s_pxCoverpoints == nullptr) {
        return false;
    }
    s_iMaxCoverpoints = capacity;
    s_iNumStaticCoverpoints = count;
    return true;
}

KX_AI_Coverpoint* KX_AI_Location_System::GetCoverpointByIndex(int32_t index) {
    // The bound is the capacity, not the number of level coverpoints, so slots after the static
    // ones can be found too.
    if (index < 0 || s_pxCoverpoints == nullptr || index >= s_iMaxCoverpoints || !s_pxCoverpoints[index].IsValid()) {
        return nullptr;
    }
    return &s_pxCoverpoints[index];
}

void KX_AI_Location_System::CreateMicromineDangerousArea(const Tavik_Vector_3& position) {
    DangerousAreaParams* slot = nullptr;
    for (DangerousAreaParams& area : s_xDangerousAreas) {
        if (!area.m_bActive) {
            slot = &area;
            break;
        }
    }
    if (slot == nullptr) {
        return;
    }
    const Tavik_Bounding_Box box(position.x - kDangerousAreaHalfSize, position.x + kDangerousAreaHalfSize,
                                 position.y - kDangerousAreaHalfSize, position.y + kDangerousAreaHalfSize,
                                 position.z - kDangerousAreaHalfSize, position.z + kDangerousAreaHalfSize);
    // The callback appends to this shared list, so the count has to go back to zero before the
    // query or the last query's waypoints would be marked as well.
    KX_AI_Movement_System::s_ucTestWaypointCount = 0;
    Tavik_AI_Navigation_System::s_xHandler.TestWaypointsInBB(box, &KX_AI_Movement_System::TestWaypointCallback);
    int handle = -1;
    KX_AI_Movement_System::AddDangerousWaypoints(handle, KX_AI_Movement_System::s_ucTestWaypointCount,
                                                 KX_AI_Movement_System::s_ausTestWaypoints, kDangerousAreaWeight);
    // No room for another set: the slot has not been touched yet and stays free.
    if (handle == -1) {
        return;
    }
    // A new set starts inactive; the waypoints gain their weight here.
    KX_AI_Movement_System::SetDangerousWaypointsActive(handle, true);
    slot->m_bActive = true;
    slot->m_fRemainingTime = KX_AI_Constants::fMICROMINE_DANGEROUS_AREA_LIFETIME;
    slot->m_iHandle = handle;
}

int32_t KX_AI_Location_System::GetNumActiveDangerousAreas() {
    int32_t count = 0;
    for (const DangerousAreaParams& area : s_xDangerousAreas) {
        count += area.m_bActive ? 1 : 0;
    }
    return count;
}
