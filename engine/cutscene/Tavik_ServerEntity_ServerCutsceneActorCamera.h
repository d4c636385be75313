// The server entity of the active camera of a cutscene that plays on the server: every frame it reports
// the pose and view of whichever camera of the cutscene is active (message 84, classification 12), and
// its client twin sets the view on every machine.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Cutscene_Actor_Camera;

class Tavik_ServerEntity_ServerCutsceneActorCamera : public Tavik_Entity_Server {
public:
    explicit Tavik_ServerEntity_ServerCutsceneActorCamera(Tavik_Cutscene_Actor_Camera* camera);
    ~Tavik_ServerEntity_ServerCutsceneActorCamera() override;
    bool CanBeSavedToChunk() const override { return false; }
    // Message 84 from the cutscene's active camera (after a cut, another camera than the one that made
    // the entity); nothing once the camera is gone.
    void MakeClientUpdateMessage() override;
    // The actor lets go first (it finished): the entity no longer reports its destruction to it.
    void ForgetActor() { m_pxCamera = nullptr; }

    Tavik_Cutscene_Actor_Camera* GetCamera() const { return m_pxCamera; }

private:
    Tavik_Cutscene_Actor_Camera* m_pxCamera;
};
