// A cutscene track: points along a path with an orientation and a value at each, and one value of the
// whole track. Not built yet beyond its storage: the arrays are kept; moving along them comes later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Cutscene_Track {
public:
    Tavik_Cutscene_Track() = default;
    virtual ~Tavik_Cutscene_Track();
    Tavik_Cutscene_Track(const Tavik_Cutscene_Track&) = delete;
    Tavik_Cutscene_Track& operator=(const Tavik_Cutscene_Track&) = delete;

    // Takes a copy of the points and makes the per-point arrays for them (orientations and values
    // zeroed). False, with an empty track, when the memory cannot be had.
    virtual bool SetPoints(uint32_t count, const Tavik_Vector_3* points);
    virtual void CalculateLengths();

    uint32_t GetNumPoints() const { return m_uNumPoints; }

    uint32_t m_uNameHash = 0;
    uint32_t m_uNumPoints = 0;
    Tavik_Vector_3* m_pxPoints = nullptr;
    Tavik_Quat* m_pxOrientations = nullptr;
    float* m_pfPointValues = nullptr;
    float m_fTrackValue = 0.0f;

protected:
    virtual void FreePoints();
};
