// Eases an orientation towards a target one frame at a time, so that something following a track turns
// smoothly instead of snapping to the track's direction: each of pitch, heading and roll turns at a rate
// that follows the remaining angle (the gain) but changes no faster than the turn acceleration.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"

class KX_Cutscene_TrackSmoother {
public:
    // Its users turn with a gain of 5 per second and an acceleration of pi radians per second squared.
    static constexpr float kDefaultGain = 5.0f;
    static constexpr float kDefaultAcceleration = 3.14159265358979f;

    KX_Cutscene_TrackSmoother(float gain, float acceleration);

    // Writes the orientation one game step's turn from current towards target.
    void TurnTowardsOrientation(Tavik_Matrix_3x3& result, const Tavik_Matrix_3x3& current, const Tavik_Matrix_3x3& target);

    // Pitch, heading and roll rates in radians per second.
    const float* GetTurnRates() const { return m_afTurnRates; }

private:
    float m_fTurnGain;
    float m_fTurnAcceleration;
    float m_afTurnRates[3] = {0.0f, 0.0f, 0.0f};
};
