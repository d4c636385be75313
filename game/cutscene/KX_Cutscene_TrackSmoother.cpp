#include "game/cutscene/KX_Cutscene_TrackSmoother.h"

#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"

namespace {

constexpr float kTwoPi = 6.28318530717959f;

float IntoOneTurn(float angle) {
    while (angle < 0.0f) {
        angle += kTwoPi;
    }
    while (angle > kTwoPi) {
        angle -= kTwoPi;
    }
    return angle;
}

}  // namespace

KX_Cutscene_TrackSmoother::KX_Cutscene_TrackSmoother(float gain, float acceleration)
    : m_fTurnGain(gain), m_fTurnAcceleration(acceleration) {}

void KX_Cutscene_TrackSmoother::TurnTowardsOrientation(Tavik_Matrix_3x3& result, const Tavik_Matrix_3x3& current,
                                                       const Tavik_Matrix_3x3& target) {
    const float step = Tavik_Timers::s_fGameTime;
    float angles[3] = {};
    float wanted[3] = {};
    Tavik_Cutscene_Track::GetEulerAngles(current, angles[0], angles[1], angles[2]);
    Tavik_Cutscene_Track::GetEulerAngles(target, wanted[0], wanted[1], wanted[2]);
    const float largestChange = m_fTurnAcceleration * step;
    for (int axis = 0; axis < 3; ++axis) {
        // Angles from Euler extraction lie within one turn, so the loops above end after one pass.
        const float ahead = IntoOneTurn(wanted[axis] - angles[axis]);
        const float behind = IntoOneTurn(angles[axis] - wanted[axis]);
        const float desired = ahead > behind ? -behind * m_fTurnGain : ahead * m_fTurnGain;
        float& rate = m_afTurnRates[axis];
        const float difference = desired - rate;
        if (std::fabs(difference) < largestChange) {
            rate = desired;
        } else {
            rate += difference > 0.0f ? largestChange : -largestChange;
        }
        angles[axis] += rate * step;
    }
    result = Tavik_Cutscene_Track::MatrixFromEulerAngles(angles[0], angles[1], angles[2]);
}
