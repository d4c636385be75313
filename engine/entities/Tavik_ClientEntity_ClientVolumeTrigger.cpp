/*
 * Drives a volume trigger from camera positions. The inherited edge tests reach the camera test
 * here through the virtual IsVolumeOccupied, and Update adds the one case left over after the
 * inherited cycle: a trigger switched off while its triggered flag is still set.
 */
#include "engine/entities/Tavik_ClientEntity_ClientVolumeTrigger.h"

#include "engine/entities/Tavik_ServerEntity_ClientVolumeTrigger.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ClientEntity_ClientVolumeTrigger::Tavik_ClientEntity_ClientVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ClientEntity_AdvancedVolumeTrigger(guid, data) {
    m_usClassification = kClassification;
    if (!data.IsInError()) {
        data.SkipData(Tavik_ServerEntity_ClientVolumeTrigger::kPartBytes);
    }
}

Tavik_ClientEntity_ClientVolumeTrigger::~Tavik_ClientEntity_ClientVolumeTrigger() = default;

void Tavik_ClientEntity_ClientVolumeTrigger::Update() {
    Tavik_ClientEntity_AdvancedVolumeTrigger::Update();
    // A destroyed trigger has sent its destruction set and says nothing more.
    if ((m_uFlags & kFlagTriggered) != 0 && !IsActive() && !IsDestroyed()) {
        // Clearing the flag first makes this happen once: the next frame finds it clear. The
        // trigger is already inactive, so OnUnTrigger does not deactivate it again.
        m_uFlags &= ~kFlagTriggered;
        OnUnTrigger();
    }
}

bool Tavik_ClientEntity_ClientVolumeTrigger::SendMessagesOnClient() { return true; }

bool Tavik_ClientEntity_ClientVolumeTrigger::IsVolumeOccupied() {
    int32_t cameraCount = Tavik_Camera::s_iNumberOfCameras;
    // The cap keeps the index below kNumCameras even if the count is larger.
    if (cameraCount > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        cameraCount = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    }
    for (int32_t index = 0; index < cameraCount; ++index) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(index));
        const Tavik_CameraData& camera = *Tavik_Camera::s_pxCurrentCamera;
        if (camera.m_bActive && Contains(camera.m_xPosition)) {
            return true;
        }
    }
    // With no cameras in use the loop never runs and the volumes count as empty.
    return false;
}
