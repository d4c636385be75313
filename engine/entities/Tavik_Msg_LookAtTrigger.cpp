/*
 * Decides whether one viewer counts as looking at a trigger's point. The cheaper distance and
 * angle tests come first and the line-of-sight query last, so the environment is only searched for
 * viewers that passed the rest.
 */
#include "engine/entities/Tavik_Msg_LookAtTrigger.h"

#include <cmath>

#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/render/Tavik_Camera.h"

namespace {

constexpr float kTwoOverPi = 0.63661977f;

}  // namespace

bool Tavik_LookAt_IsViewerCounted(const Tavik_LookAtSettings& settings, const Tavik_Vector_3& position,
                                  const Tavik_Matrix_3x3& orientation, bool isCamera) {
    Tavik_Vector_3 direction = settings.m_xPoint - position;
    const float distance = direction.Length();
    // A viewer exactly at the point keeps a zero direction, which avoids a division by zero.
    if (distance != 0.0f) {
        direction = direction * (1.0f / distance);
    }
    // A lambda, so that every early return still passes through the inversion at the end.
    const auto looks = [&]() {
        float minDistance = settings.m_fMinDistance;
        float maxDistance = settings.m_fMaxDistance;
        if (isCamera && settings.m_bFieldOfView) {
            // A narrower view (a zoomed scope) reaches further: the factor is 1 at a 90-degree view.
            const float factor = 2.0f * Tavik_Camera::s_pxCurrentCamera->m_fHalfHorizontalFOV * kTwoOverPi;
            // With a 45-degree view the half angle is pi/8 and the factor 0.5, so limits of 5 and
            // 10 become 10 and 20.
            if (factor > 0.0f) {
                minDistance /= factor;
                maxDistance /= factor;
            }
        }
        if (distance < minDistance || distance > maxDistance) {
            return false;
        }
        if (isCamera && settings.m_bScreenTest) {
            Tavik_Vector_3 screen = settings.m_xPoint;
            Tavik_Camera::ProjectWorldCoordsToScreenSpace(screen, false);
            if (screen.z <= 0.0f) {
                return false;
            }
            const float across = std::fabs(screen.x - 0.5f);
            const float down = std::fabs(screen.y - 0.5f);
            // A lower bound of 0.2 gives 0.4, accepting screen positions from 0.1 to 0.9. An upper
            // bound of 0.5 gives 0.25, cutting out the middle from 0.25 to 0.75; 0 cuts out
            // nothing.
            const float outer = 0.5f * (1.0f - settings.m_fLowerBound);
            const float inner = 0.5f * settings.m_fUpperBound;
            if (across > outer || down > outer || (across < inner && down < inner)) {
                return false;
            }
        } else {
            const float cosine = orientation.GetColumn(2).Dot(direction);
            if (cosine < settings.m_fLowerBound || cosine > settings.m_fUpperBound) {
                return false;
            }
        }
        // A limit of 1 or more turns this test off. The direction is negated to run from the point
        // to the viewer, for comparison with the normal.
        if (settings.m_fFacingLimit < 1.0f && settings.m_xNormal.Dot(direction * -1.0f) < settings.m_fFacingLimit) {
            return false;
        }
        if (settings.m_bLineOfSight) {
            Tavik_LOS_InputData input;
            input.Initialise(position, direction, Tavik_LOS_InputData::NO_GUID, distance);
            const Tavik_LOS_OutputData* const hit = Tavik_LOS::TestAgainstEnvironment(input);
            if (hit != nullptr && hit->m_bHitEnvironment) {
                return false;
            }
        }
        return true;
    };
    // With the invert flag set, a viewer that fails any test counts, including one that is out of
    // range.
    return looks() != settings.m_bInvert;
}
