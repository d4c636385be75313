// The client twin of the camera of a cutscene that runs on the server, made from the camera's first
// update (message 84 of classification 12).
// Not built yet: a shell that keeps the data of the last message it is handed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"

class Tavik_ClientEntity_ServerCutsceneActorCamera : public Tavik_ClientEntity_ServerCutsceneActor {
public:
    // The camera entity has no type of its own; its twin takes the classification its messages carry,
    // so that the walks (and the teardown between levels) reach it.
    static constexpr uint16_t kClassification = 12;

    Tavik_ClientEntity_ServerCutsceneActorCamera();
};
