/*
 * Keeps the view settings a server cutscene camera reports and hands them to the renderer.
 * HandleMessage stores the pose, field of view and widescreen flag from one message, and Render
 * later passes the stored values to camera 0.
 */
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorCamera.h"

#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Camera.h"

Tavik_ClientEntity_ServerCutsceneActorCamera::Tavik_ClientEntity_ServerCutsceneActorCamera() {
    m_usClassification = kClassification;
}

bool Tavik_ClientEntity_ServerCutsceneActorCamera::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == Tavik_Msg_ServerCutsceneActorCamera::kMessageID) {
        Tavik_Msg_ServerCutsceneActorCamera update;
        if (Tavik_MessageData::Read(*message, update)) {
            // Handled here in full, because the base class reads the same message but keeps only
            // its pose.
            ApplyPose(update.m_xPosition, update.m_xOrientation, message->m_fTime);
            m_fFieldOfView = update.m_fFieldOfView;
            m_bWidescreen = update.m_ucWidescreen != 0;
        }
        return true;
    }
    return Tavik_ClientEntity_ServerCutsceneActor::HandleMessage(message);
}

void Tavik_ClientEntity_ServerCutsceneActorCamera::Render() {
    if (IsDestroyed()) {
        return;
    }
    // The setters below name no camera, so camera 0 has to be current before they run.
    Tavik_Camera::SetCurrentCamera(0);
    // Zero, the value before the first update, leaves the camera's field of view as it is.
    if (m_fFieldOfView != 0.0f) {
        Tavik_Camera::SetHorizontalFieldOfView(
            m_fFieldOfView, m_bWidescreen ? Tavik_Cutscene_System::GetWidescreenDisplayedXOverYRatio() : 1.0f);
    }
    Tavik_Camera::SetPosition(GetCurrentPosition());
    Tavik_Camera::SetOrientation(GetCurrentOrientation());
}
