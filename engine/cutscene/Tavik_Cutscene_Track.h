// A timed path: points reached at given times, joined by Catmull-Rom curves (or straight sections), with
// optional pauses at points, per-point orientations, speed shaping and an arc-length table. Cutscene
// actors follow tracks by time; the game's vehicles follow them by time or distance.
//
// The point array holds a control point before the first user point and one after the last (a single
// point is stored alone). World y points down, so "horizontal" means y = 0.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Cutscene_Track {
public:
    static constexpr uint32_t kPointStraight = 0x1;
    static constexpr uint32_t kPointStopped = 0x2;

    static constexpr uint32_t kFlagBlendIntoNext = 0x1;
    static constexpr uint32_t kFlagPointOrientation = 0x2;
    static constexpr uint32_t kFlagPointRoll = 0x4;
    static constexpr uint32_t kFlagKeepVertical = 0x8;
    static constexpr uint32_t kFlagLoop = 0x10;
    static constexpr uint32_t kFlagClosed = 0x20;
    static constexpr uint32_t kFlagArcLengths = 0x40;
    static constexpr uint32_t kFlagPointSpeeds = 0x80;

    static constexpr int32_t kSamplesPerSection = 20;

    Tavik_Cutscene_Track() = default;
    virtual ~Tavik_Cutscene_Track();
    Tavik_Cutscene_Track(const Tavik_Cutscene_Track&) = delete;
    Tavik_Cutscene_Track& operator=(const Tavik_Cutscene_Track&) = delete;

    // Replaces the whole track: the points with their control points, and the per-point arrays with
    // their defaults (a second per point, no flags, identity orientations, no pauses). False, with an
    // empty track, when the memory cannot be had.
    virtual bool SetPoints(uint32_t count, const Tavik_Vector_3* points);
    // Recomputes the control points, distances, arc-length table and point speeds; run it after the
    // points, times, flags or pauses change.
    void CalculateLengths();
    // Makes the pause array (all 0.0) when it is absent; false when the memory cannot be had.
    bool AllocatePauses();

    int32_t GetNumberOfPoints() const;
    const Tavik_Vector_3* GetPoints() const;
    float GetStartTime() const;
    float GetEndTime() const;
    float GetTotalLength() const { return m_fTotalLength; }
    int32_t GetSectionCount() const { return m_iSectionCount; }

    float ConvertTimeToBeInRange(float time) const;
    void GetLerpAndSectionFromTime(float time, float& lerp, int32_t& section, uint32_t ignoreFlags) const;
    void GetLerpAndSectionFromDistance(float distance, float& lerp, int32_t& section) const;
    void GetPosition(int32_t section, float lerp, Tavik_Vector_3* out) const;
    void GetPositionFromTime(float time, Tavik_Vector_3* out, const Tavik_Cutscene_Track* next) const;
    void GetPositionFromDistance(float distance, Tavik_Vector_3* out) const;
    void GetDirectionFromDistance(float distance, Tavik_Vector_3* out) const;
    void GetOrientationFromDistance(float distance, Tavik_Matrix_3x3* out) const;
    void GetOrientationFromTimeMain(float time, Tavik_Matrix_3x3* out) const;
    void GetOrientationFromTime(float time, Tavik_Matrix_3x3* out, const Tavik_Cutscene_Track* next) const;
    // Both at once, as the two calls give them, from one lookup of the time.
    void GetPoseFromTime(float time, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation,
                         const Tavik_Cutscene_Track* next) const;
    float GetDistanceFromTime(float time) const;
    float GetSpeedFromTime(float time) const;

    // Pitch a, heading b and roll c of an orientation, and back.
    static void GetEulerAngles(const Tavik_Matrix_3x3& matrix, float& pitch, float& heading, float& roll);
    static Tavik_Matrix_3x3 MatrixFromEulerAngles(float pitch, float heading, float roll);
    static Tavik_Matrix_3x3 MatrixFromQuaternion(const Tavik_Quat& quaternion);
    // Shortest-way spherical interpolation, normalised.
    static Tavik_Quat InterpolateQuaternions(const Tavik_Quat& from, const Tavik_Quat& to, float lerp);

    Tavik_String m_xName;
    uint32_t m_uNameHash = 0;
    int32_t m_iStoredPointCount = 0;
    Tavik_Vector_3* m_pxPoints = nullptr;
    float* m_pfTimes = nullptr;
    float* m_pfPauses = nullptr;
    uint32_t* m_puPointFlags = nullptr;
    float* m_pfSpeeds = nullptr;
    uint32_t m_uTrackFlags = 0;
    int32_t m_iSectionCount = 0;
    float* m_pfDistances = nullptr;
    float m_fTotalLength = 0.0f;
    Tavik_Quat* m_pxOrientations = nullptr;
    float* m_pfArcTable = nullptr;

protected:
    virtual void FreePoints();

private:
    void SetControlPoints();
    bool IsStraight(int32_t point) const;
    // Whether the sections of a time and of a distance can be found by halving: set by CalculateLengths
    // when the point times ascend (numbers, none below the one before) and when every length was a number.
    // Otherwise (file times need not ascend) the sections are walked from the first, as the rule reads.
    void NoteSearchOrder();
    float PauseAt(int32_t point) const { return m_pfPauses != nullptr ? m_pfPauses[point] : 0.0f; }
    // The section whose end time is the first at or after the time; the last section when none is
    // (file times need not ascend, or be numbers).
    int32_t FindSectionByTime(float time) const;
    // The section whose end distance is the first at or after the distance; the last section when none is.
    // near: a section the distance lies in or close to, where the search starts (-1: none known).
    int32_t FindSectionByDistance(float distance, int32_t near) const;
    // GetLerpAndSectionFromDistance, GetPositionFromDistance and GetDirectionFromDistance with such a start.
    void LerpAndSectionNear(float distance, int32_t near, float& lerp, int32_t& section) const;
    void PositionNear(float distance, int32_t near, Tavik_Vector_3* out) const;
    void DirectionNear(float distance, int32_t near, Tavik_Vector_3* out) const;
    // Steps 1 to 4 of the lookup by time (range, section, pause, point speeds with the given flags): the
    // lerp before the arc-length step, which the callers that want it apply.
    void PacedLerpAndSectionFromTime(float time, float& lerp, int32_t& section, uint32_t flags) const;
    // The arc-length step of a lookup, for the flags given.
    float EvenedLerp(int32_t section, float lerp, uint32_t flags) const;
    // The distance along the path at a section's lerp taken before the arc-length step; 0 without distances.
    float DistanceAt(int32_t section, float lerp) const;
    float ArcLengthLerp(int32_t section, float lerp) const;
    Tavik_Quat InterpolatedOrientation(int32_t section, float lerp) const;
    // The orientation at a section's lerp, before (paced) and after (evened) the arc-length step.
    Tavik_Matrix_3x3 OrientationAt(int32_t section, float paced, float evened) const;
    // The pose of this track alone at a time.
    void PoseFromTimeMain(float time, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) const;
    // The blend weight towards the next track past this one's end, or 0 when there is no blend.
    float BlendWeight(float time, const Tavik_Cutscene_Track* next) const;

    bool m_bTimesAscend = false;
    bool m_bDistancesAscend = false;
};

// The uniform Catmull-Rom curve through four[1] (u = 0) and four[2] (u = 1).
void SmoothTrackPosition(const Tavik_Vector_3* four, float u, Tavik_Vector_3* out);
