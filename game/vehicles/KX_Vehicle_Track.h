// A vehicle track: a cutscene track with a second name (the next track's) and a speed change per point,
// kept in a list of the level's tracks. Vehicles that follow it come later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"

class KX_Vehicle_Track : public Tavik_Cutscene_Track {
public:
    // The level's tracks, in the order they were read.
    struct List {
        KX_Vehicle_Track* m_pxFirst = nullptr;
        KX_Vehicle_Track* m_pxLast = nullptr;
        uint32_t m_uCount = 0;
        void Append(KX_Vehicle_Track* track);
        // Takes a track out without deleting it.
        void Remove(KX_Vehicle_Track* track);
    };

    KX_Vehicle_Track() = default;
    ~KX_Vehicle_Track() override;

    // Also makes the vehicle track's own per-point array (speed changes), every value 0.0.
    bool SetPoints(uint32_t count, const Tavik_Vector_3* points) override;

    static void DeleteAll();

    uint32_t m_uSecondNameHash = 0;
    float* m_pfVehiclePointValues = nullptr;
    KX_Vehicle_Track* m_pxNext = nullptr;

    static List s_xList;

protected:
    void FreePoints() override;
};
