/*
 * Turns an orientation towards a target one Euler angle at a time, with turn rates kept between
 * calls so that the speed builds up and dies down gradually; each call advances by the current
 * game time step.
 */
#include "game/cutscene/KX_Cutscene_TrackSmoother.h"

#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"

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
        const float ahead = Tavik_Maths::WrapAngle(wanted[axis] - angles[axis], 0.0f);
        const float behind = Tavik_Maths::WrapAngle(angles[axis] - wanted[axis], 0.0f);
        // Takes the shorter way round: with ahead at 6.0 and behind at 0.28 the wanted rate is
        // -0.28 times the gain, not 6.0 times it.
        const float desired = ahead > behind ? -behind * m_fTurnGain : ahead * m_fTurnGain;
        float& rate = m_afTurnRates[axis];
        const float difference = desired - rate;
        // With an acceleration of 2 and a step of 0.1 the rate changes by at most 0.2 a call, so
        // from 0 towards 1 it becomes 0.2.
        if (std::fabs(difference) < largestChange) {
            rate = desired;
        } else {
            rate += difference > 0.0f ? largestChange : -largestChange;
        }
        angles[axis] += rate * step;
    }
    result = Tavik_Cutscene_Track::MatrixFromEulerAngles(angles[0], angles[1], angles[2]);
}
