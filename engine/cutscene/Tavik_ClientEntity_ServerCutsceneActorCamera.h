// The client twin of the camera of a cutscene that runs on the server, made from the camera's first
// update (message 84 of classification 12): it sets the view from the server's active camera.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"

class Tavik_ClientEntity_ServerCutsceneActorCamera : public Tavik_ClientEntity_ServerCutsceneActor {
public:
    // The camera entity has no type of its own; its twin takes the classification its messages carry,
    // so that the walks (and the teardown between levels) reach it.
    static constexpr uint16_t kClassification = 12;

    Tavik_ClientEntity_ServerCutsceneActorCamera();

    // Message 84: the pose (unless carried), the field of view and the widescreen flag.
    bool HandleMessage(const Tavik_Message* message) override;
    // Makes camera 0 current and gives it the pose and field of view; nothing once destroyed.
    void Render() override;

    float GetFieldOfView() const { return m_fFieldOfView; }
    bool IsWidescreen() const { return m_bWidescreen; }

private:
    float m_fFieldOfView = 0.0f;
    bool m_bWidescreen = false;
};
