#include "game/player/KX_GameCamera.h"

#include "engine/render/Tavik_Camera.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

namespace {

// The standard horizontal field of view: none set yet, so the engine keeps its own default.
constexpr float kStandardFOV = 0.0f;

// The orientation turned about the vertical axis only: the eyes and the spectator's view do not swing
// up and down with the pitch.
Tavik_Matrix_3x3 HeadingOnly(const Tavik_Matrix_3x3& orientation) {
    Tavik_Vector_3 forward = orientation.GetColumn(2);
    forward.y = 0.0f;
    const float length = forward.Length();
    if (length < 1.0e-6f) {
        return Tavik_Matrix_3x3();
    }
    forward = forward * (1.0f / length);
    Tavik_Matrix_3x3 heading;
    heading.SetColumn(0, Tavik_Vector_3(forward.z, 0.0f, -forward.x));
    heading.SetColumn(1, Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    heading.SetColumn(2, forward);
    return heading;
}

}  // namespace

KX_GameCamera::KX_GameCamera(uint32_t targetGuid, uint32_t localPlayerIndex)
    : m_uTargetGUID(targetGuid), m_uLocalPlayerIndex(localPlayerIndex) {}

float KX_GameCamera::GetStandardFOV() { return kStandardFOV; }

void KX_GameCamera::SetQuaternion(const Tavik_Quat& orientation, bool immediate) {
    m_xDesiredQuaternion = orientation;
    if (immediate) {
        m_xQuaternion = orientation;
        RegenerateOrientationMatrix();
    }
}

void KX_GameCamera::RegenerateOrientationMatrix() { m_xOrientation = m_xQuaternion.ToMatrix(); }

void KX_GameCamera::Restart() {
    m_xQuaternion = m_xDesiredQuaternion;
    RegenerateOrientationMatrix();
}

void KX_GameCamera::Shutdown() {
    StopShake(kAllShakes);
    m_uEntityToIgnore = kGuidNone;
}

void KX_GameCamera::Update() {
    // Nothing steers the camera yet: it takes the orientation it was last given.
    m_xQuaternion = m_xDesiredQuaternion;
    RegenerateOrientationMatrix();

    const KX_ClientEntity_HittableObject* const target = KX_ClientEntity_HittableObject::s_xList.FindObject(m_uTargetGUID);
    if (target != nullptr) {
        const Tavik_Vector_3 targetPosition = target->GetCurrentPosition();
        if (m_uMode == MODE_FIRST_PERSON || m_uMode == MODE_SPECTATOR) {
            m_xPosition = targetPosition + HeadingOnly(m_xOrientation) * m_xFirstPersonOffset;
        } else {
            // Third person: orbit the point above the target at the camera offset.
            m_xPosition = targetPosition + m_xThirdPersonTargetOffset + m_xOrientation * m_xThirdPersonCameraOffset;
        }
    }

    if (m_uLocalPlayerIndex >= Tavik_Camera::kNumCameras) {
        return;
    }
    const uint32_t previous = Tavik_Camera::s_uCameraIndex;
    Tavik_Camera::SetCurrentCamera(m_uLocalPlayerIndex);
    Tavik_Camera::SetPosition(m_xPosition);
    Tavik_Camera::SetOrientation(m_xOrientation);
    if (previous != m_uLocalPlayerIndex && previous < Tavik_Camera::kNumCameras) {
        Tavik_Camera::SetCurrentCamera(previous);
    }
}

void KX_GameCamera::StartShake(float amplitude, float frequency, float duration, uint32_t anchorGuid, float radius) {
    uint32_t slot = kMaxShakes;
    for (uint32_t index = 0; index < kMaxShakes; ++index) {
        if (!m_axShakes[index].m_bActive) {
            slot = index;
            break;
        }
    }
    if (slot == kMaxShakes) {
        slot = m_uNextShake;
        m_uNextShake = (m_uNextShake + 1) % kMaxShakes;
    }
    Shake& shake = m_axShakes[slot];
    shake.m_fAmplitude = amplitude;
    shake.m_fFrequency = frequency;
    shake.m_fDuration = duration;
    shake.m_uAnchorGUID = anchorGuid;
    shake.m_fRadius = radius;
    shake.m_bActive = true;
}

void KX_GameCamera::StopShake(uint32_t anchorGuid) {
    for (Shake& shake : m_axShakes) {
        if (anchorGuid == kAllShakes || shake.m_uAnchorGUID == anchorGuid) {
            shake = Shake();
        }
    }
}

uint32_t KX_GameCamera::GetNumActiveShakes() const {
    uint32_t count = 0;
    for (const Shake& shake : m_axShakes) {
        count += shake.m_bActive ? 1u : 0u;
    }
    return count;
}
