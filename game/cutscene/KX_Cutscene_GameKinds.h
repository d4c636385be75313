// The game's small cutscene kinds: the train set piece (a scene that can fail the level at a set time and
// the wrecked train that runs on and comes to rest) and close-up scenes whose figures are drawn only near
// a camera.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "game/cutscene/KX_Cutscene.h"

// Played while the train is destroyed: the train's server entity sets the time at which the level fails
// when the player did not get off in time.
class KX_Cutscene_TrainDestruction : public KX_Cutscene {
public:
    static constexpr int32_t kCutsceneType = 1005;
    static constexpr float kNoFailTime = 1.0e30f;
    static constexpr uint16_t kMessageLevelFailed = 0x8014;

    explicit KX_Cutscene_TrainDestruction(const Tavik_String& name) : KX_Cutscene(name) {}

    int32_t GetCutsceneType() const override { return kCutsceneType; }
    void Update(float step) override;

    // In server absolute seconds; kNoFailTime for none.
    void SetLevelFailTime(float time) { m_fLevelFailTime = time; }
    float GetLevelFailTime() const { return m_fLevelFailTime; }

private:
    float m_fLevelFailTime = kNoFailTime;
};

// A scene whose hierarchy actors are drawn only close to a camera.
class KX_Cutscene_ShortRenderRange : public KX_Cutscene {
public:
    static constexpr int32_t kCutsceneType = 1004;

    explicit KX_Cutscene_ShortRenderRange(const Tavik_String& name) : KX_Cutscene(name) {}

    int32_t GetCutsceneType() const override { return kCutsceneType; }
};

// Opaque within nine units of the nearest active camera, fading out over the tenth, not drawn beyond.
class KX_ClientCutscene_Actor_ShortRangeHierarchy : public Tavik_ClientCutscene_Actor_Hierarchy {
public:
    static constexpr float kVisibleRange = 10.0f;
    static constexpr float kVisibleRangeSquared = 100.0f;
    static constexpr float kZeroDistanceSquared = 1.0e-15f;

    explicit KX_ClientCutscene_Actor_ShortRangeHierarchy(Tavik_Cutscene* cutscene)
        : Tavik_ClientCutscene_Actor_Hierarchy(cutscene) {}

    void Render() override;

    // The alpha the actor draws at from the nearest active camera, false when it is not drawn. Leaves the
    // last camera current.
    bool GetRangeAlpha(float& alpha) const;
};

// The wrecked train: runs its tracks and animations at three times the scene's pace and slows to rest
// over three seconds of game time.
class KX_Cutscene_Actor_DestroyedTrain : public Tavik_ClientCutscene_Actor_Hierarchy {
public:
    static constexpr int32_t kKind = 1004;
    static constexpr float kInitialSpeedFactor = 3.0f;

    explicit KX_Cutscene_Actor_DestroyedTrain(Tavik_Cutscene* cutscene);

    void Update(float step) override;

    float GetSpeedFactor() const { return m_fSpeedFactor; }

private:
    float m_fSpeedFactor = kInitialSpeedFactor;
};
