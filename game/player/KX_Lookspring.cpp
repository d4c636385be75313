#include "game/player/KX_Lookspring.h"

#include <algorithm>

namespace {

constexpr float kPi = 3.14159265358979f;
// Moving means a squared speed above this; the lookspring starts after more than kStartTime of it.
constexpr float kMovingSpeedSquared = 1.0f;
constexpr float kStartTime = 3.0f;
// The blend grows by this much a second: the pitch levels over two seconds.
constexpr float kBlendRate = 0.5f;

}  // namespace

void KX_Lookspring::Reset() {
    m_fTime = 0.0f;
    m_ucActive = 0;
    m_xAngles = Tavik_Euler_3();
    m_fBlend = 0.0f;
}

bool KX_Lookspring::IsActive(const Tavik_Vector_3& velocity, const Tavik_Euler_3& cameraAngles, float timeStep) {
    if (m_ucActive != 0) {
        // Once running it no longer looks at the movement: it runs to its end unless reset.
        m_fBlend = std::clamp(m_fBlend + kBlendRate * timeStep, 0.0f, 1.0f);
        if (m_fBlend >= 1.0f) {
            Reset();
            return false;
        }
        return true;
    }
    if (velocity.LengthSquared() <= kMovingSpeedSquared) {
        m_fTime = 0.0f;
        return false;
    }
    m_fTime += timeStep;
    if (m_fTime > kStartTime) {
        m_ucActive = 1;
        m_xAngles = cameraAngles;
        return true;
    }
    return false;
}

void KX_Lookspring::GetLookspringEuler(Tavik_Euler_3& angles, const Tavik_Euler_3& /*playerAngles*/) const {
    float towardLevel = -m_xAngles.x;
    if (towardLevel < -kPi) {
        towardLevel += 2.0f * kPi;
    } else if (towardLevel > kPi) {
        towardLevel -= 2.0f * kPi;
    }
    angles.x = m_xAngles.x + towardLevel * m_fBlend;
}
