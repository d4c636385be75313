// A vehicle track: a named route that the AI vehicles fly or sail along. It is a cutscene track with the
// name of the track that follows it, a change of the vehicle's target speed at each point and point
// types carried in the high bits of each point's flags word. The level's tracks live in one list and
// are found by the hash of their name.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"

// What a vehicle does at a point: the lowest of these bits in the point's flags word.
enum KX_TRACKPOINT_TYPE : uint32_t {
    KX_TRACKPOINT_NONE = 0,
    KX_TRACKPOINT_ABSEIL = 0x1000,
    KX_TRACKPOINT_LAND = 0x2000,
    KX_TRACKPOINT_BRANCH = 0x4000,
    KX_TRACKPOINT_ATTACK_START = 0x8000,
    KX_TRACKPOINT_ATTACK_END = 0x10000,
};

class KX_Vehicle_Track : public Tavik_Cutscene_Track {
public:
    // Track flags a vehicle reads at the end of the route (loop and closed are the base's own bits).
    static constexpr uint32_t kTrackFlagLoop = kFlagLoop;
    static constexpr uint32_t kTrackFlagClosed = kFlagClosed;
    static constexpr uint32_t kTrackFlagStop = 0x1000;

    // The level's tracks, the one loaded last first.
    struct List {
        KX_Vehicle_Track* m_pxFirst = nullptr;
        KX_Vehicle_Track* m_pxLast = nullptr;
        uint32_t m_uCount = 0;
        // Puts a track at the head, so that it hides an older track of the same name.
        void Prepend(KX_Vehicle_Track* track);
        // Takes a track out without deleting it.
        void Remove(KX_Vehicle_Track* track);
    };

    KX_Vehicle_Track() = default;
    ~KX_Vehicle_Track() override;

    // Also makes the speed changes, every one 0.0 until the level data fills them.
    bool SetPoints(uint32_t count, const Tavik_Vector_3* points) override;

    // The first listed track of the name hash (the one loaded last), or null.
    static KX_Vehicle_Track* FindTrack(uint32_t hash);
    // Deletes every track; the level's unload calls it.
    static void DeleteAll();

    // The point nearest to the position in a straight line; the lower index on a tie, 0 without points.
    int32_t GetNearestTrackPoint(const Tavik_Vector_3& position) const;
    // The first point at or beyond the distance (clamped to the route), 0 without distances.
    int32_t GetPointIndexAfterDistance(float distance) const;
    // The point a vehicle at the distance has just passed: the one before the point after it.
    int32_t GetPassedPointIndex(float distance) const;
    // The point's type (lowest of the type bits set), 0 for none or an index outside the track.
    uint32_t GetPointType(int32_t index) const;
    // The point's change of target speed, 0.0 outside the track.
    float GetSpeedChange(int32_t index) const;
    // The distance along the route at the point nearest to the position; 0.0 without distances.
    float GetDistanceOfNearestPoint(const Tavik_Vector_3& position) const;

    bool HasNextTrack() const { return m_xNextName.GetLength() > 0; }
    // Sets the next track's name and its hash (an empty name has hash 0).
    void SetNextName(const char* name);

    // Lowest type bit of a point's flags word.
    static uint32_t PointTypeFromFlags(uint32_t flags);

    Tavik_String m_xNextName;
    uint32_t m_uNextNameHash = 0;
    float* m_pfSpeedChanges = nullptr;
    KX_Vehicle_Track* m_pxNext = nullptr;

    static List s_xList;

protected:
    void FreePoints() override;
};
