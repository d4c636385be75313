// One playing cutscene as the rest of the system sees it: its kind (the game's kinds start at 1000) and
// whether it holds the camera. Playback itself belongs to the cutscene system.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Cutscene {
public:
    static constexpr int32_t kFirstGameType = 1000;

    virtual ~Tavik_Cutscene() = default;

    virtual int32_t GetCutsceneType() const { return 0; }
    virtual bool ControlsCamera() const { return false; }
};
