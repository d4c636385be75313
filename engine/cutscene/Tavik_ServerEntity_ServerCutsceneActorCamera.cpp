#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorCamera.h"

#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"

Tavik_ServerEntity_ServerCutsceneActorCamera::Tavik_ServerEntity_ServerCutsceneActorCamera(Tavik_Cutscene_Actor_Camera* camera)
    : Tavik_Entity_Server(Tavik_Cutscene_Actor::kNoGuid), m_pxCamera(camera) {}

// The camera forgets an entity destroyed before the camera finishes.
Tavik_ServerEntity_ServerCutsceneActorCamera::~Tavik_ServerEntity_ServerCutsceneActorCamera() {
    if (m_pxCamera != nullptr) {
        m_pxCamera->NotifyDestruction(this);
    }
}
