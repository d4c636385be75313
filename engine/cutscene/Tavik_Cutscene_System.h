// Cutscene playback.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run. It
// already keeps the list of playing cutscenes that game objects walk (kill-move participants).
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Cutscene;

class Tavik_Cutscene_System {
public:
    // Returns false to stop the walk.
    using TraverseCallback = bool (*)(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static constexpr uint32_t kMaxCurrentCutscenes = 16;

    // Calls the callback for each playing cutscene in start order; false when a callback stopped it.
    static bool TraverseCurrentCutscenes(TraverseCallback callback, void* user, bool includeFinishing = false);
    // Playback lists a cutscene while it plays. False when the list is full or the cutscene is null.
    static bool AddCurrentCutscene(uint32_t hash, Tavik_Cutscene* cutscene);
    static void RemoveCurrentCutscene(const Tavik_Cutscene* cutscene);

    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
    static void StopAllCutscenes();
    static void CheckAndRequestSkipCutscenes(float fDelay);
    static bool ShouldRenderWidescreenBars();
    static void SetWidescreenRatio(float fRatio, float fScale);
    static void RenderWidescreenBars();
};
