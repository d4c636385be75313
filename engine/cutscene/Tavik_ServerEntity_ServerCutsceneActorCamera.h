// The server entity of the active camera of a cutscene that plays on the server; its client twin sets
// the view on every machine. Not built yet: a shell that keeps its camera and sends nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Cutscene_Actor_Camera;

class Tavik_ServerEntity_ServerCutsceneActorCamera : public Tavik_Entity_Server {
public:
    explicit Tavik_ServerEntity_ServerCutsceneActorCamera(Tavik_Cutscene_Actor_Camera* camera);
    ~Tavik_ServerEntity_ServerCutsceneActorCamera() override;
    bool CanBeSavedToChunk() const override { return false; }
    // The actor lets go first (it finished): the entity no longer reports its destruction to it.
    void ForgetActor() { m_pxCamera = nullptr; }

    Tavik_Cutscene_Actor_Camera* GetCamera() const { return m_pxCamera; }

private:
    Tavik_Cutscene_Actor_Camera* m_pxCamera;
};
