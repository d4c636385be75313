/*
 * Sends the view of a cutscene's active camera to the clients, reaching the cutscene through the
 * camera actor the entity was built for. If the entity goes first, its destructor tells that
 * actor; if the actor goes first, ForgetActor clears the pointer and updates stop.
 */
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorCamera.h"

#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_CutsceneTwin_Send.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"

Tavik_ServerEntity_ServerCutsceneActorCamera::Tavik_ServerEntity_ServerCutsceneActorCamera(Tavik_Cutscene_Actor_Camera* camera)
    : Tavik_Entity_Server(Tavik_Cutscene_Actor::kNoGuid), m_pxCamera(camera) {
    SetUpdateClientEveryFrame(true);
}

// The camera forgets an entity destroyed before the camera finishes.
Tavik_ServerEntity_ServerCutsceneActorCamera::~Tavik_ServerEntity_ServerCutsceneActorCamera() {
    if (m_pxCamera != nullptr) {
        m_pxCamera->NotifyDestruction(this);
    }
}

void Tavik_ServerEntity_ServerCutsceneActorCamera::MakeClientUpdateMessage() {
    if (m_pxCamera == nullptr) {
        return;
    }
    const Tavik_Cutscene* const cutscene = m_pxCamera->GetCutscene();
    const Tavik_Cutscene_Actor_Camera* active = cutscene != nullptr ? cutscene->GetActiveCamera() : nullptr;
    // With no cutscene or no active camera, the entity's own camera supplies the view, so an
    // update still goes out.
    if (active == nullptr) {
        active = m_pxCamera;
    }
    Tavik_Msg_ServerCutsceneActorCamera update;
    update.m_xPosition = active->GetPosition();
    update.m_xOrientation = Tavik_Quat::FromRotationMatrix(active->GetOrientation());
    update.m_fFieldOfView = active->GetFieldOfView();
    // The conditional covers the whole && expression, so a missing cutscene gives 0 and its flags
    // are not read.
    update.m_ucWidescreen =
        cutscene != nullptr && (cutscene->GetFlags() & Tavik_Cutscene::kFlagWidescreenBars) != 0 ? 1 : 0;
    Tavik_CutsceneTwin_Send(*this, update, Tavik_Msg_ServerCutsceneActorCamera::kClassification);
}
