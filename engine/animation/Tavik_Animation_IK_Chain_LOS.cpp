#include "engine/animation/Tavik_Animation_IK_Chain_LOS.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS.h"

namespace {
// Below this the ground is taken as steep, so the end bone's height is not stretched without bound.
constexpr float kMinimumUpness = 0.5f;
}  // namespace

Tavik_Animation_IK_Chain_LOS::Tavik_Animation_IK_Chain_LOS(unsigned linkCount, const Tavik_AVector3& offset)
    : Tavik_Animation_IK_Chain(linkCount), m_xProbeOffset(offset) {
    m_xProbeInput.Initialise(Tavik_Vector_3(), Tavik_Vector_3(), Tavik_LOS_InputData::NO_GUID, 0.0f, false,
                             PROBE_POLY_FLAGS_TO_IGNORE);
}

Tavik_Animation_IK_Chain_LOS::~Tavik_Animation_IK_Chain_LOS() = default;

bool Tavik_Animation_IK_Chain_LOS::CalculateTarget() {
    const Tavik_Animation_IK_Link* const end = GetLastLink();
    if (end == nullptr) {
        return false;
    }
    Tavik_Vector_3 endPosition = end->m_xPosition;
    if (Tavik_Animation_IK_Link::IsNull(endPosition)) {
        endPosition = end->m_xAnimPosition;
        if (Tavik_Animation_IK_Link::IsNull(endPosition)) {
            return false;
        }
    }
    // The end bone's height above the instance origin, in the instance's own axes (y points down).
    const float height = -m_xInverseInstanceOrientation.Rotate(end->m_xAnimPosition - m_xOrigin).y;
    const Tavik_Vector_3 step = m_xInstanceOrientation.Rotate(m_xProbeOffset);

    m_xProbeInput.m_xOrigin = endPosition - step;
    m_xProbeInput.m_xDirection = step;
    m_xProbeInput.m_fMaxDistance = PROBE_REACH + height;
    const Tavik_LOS_OutputData* const result = m_bTestEverything ? Tavik_LOS::TestAgainstEverything(m_xProbeInput)
                                                                 : Tavik_LOS::TestAgainstEnvironment(m_xProbeInput);
    m_xProbeResult = *result;
    m_uProbeFrameStamp = Tavik_Timers::s_uFrameNumber;
    if (!m_xProbeResult.m_bHitEnvironment && m_xProbeResult.m_uEntityGUID == 0) {
        return false;
    }

    const Tavik_Vector_3& normal = m_xProbeResult.m_xNormal;
    m_xTargetOrientation.RotationFromAToB(m_xInstanceOrientation.Rotate(Tavik_Vector_3(0.0f, -1.0f, 0.0f)), normal);
    float upness = -m_xInverseInstanceOrientation.Rotate(normal).y;
    if (upness < kMinimumUpness) {
        upness = kMinimumUpness;
    }
    // Back from the hit point along the probe by the height the end bone keeps over sloped ground.
    m_xTargetPosition = endPosition + step * (m_xProbeResult.m_fDistance - (1.0f + height / upness));
    return true;
}
