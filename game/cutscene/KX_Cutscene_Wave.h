// An enemy wave: a cutscene that plays on the server whose actors are all wave NPCs. It is complete once
// its last trigger has passed and none of its NPCs is left fighting, and it ends itself when every NPC
// is dead and more than twenty seconds have played.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_Cutscene.h"

class KX_ServerCutscene_Actor_WaveNPC;

class KX_Cutscene_Wave : public Tavik_Cutscene {
public:
    static constexpr int32_t kCutsceneType = 1001;
    // A wave whose NPCs all die sooner still plays this long.
    static constexpr float kSelfFinishTime = 20.0f;

    explicit KX_Cutscene_Wave(const Tavik_String& name);

    void Initialise() override;
    void Update(float step) override;
    void Finish() override;
    void SaveToChunk(char*& cursor) override;
    int32_t GetCutsceneType() const override { return kCutsceneType; }

    bool IsComplete() const;
    float GetCompletionTime() const { return m_fCompletionTime; }
    // The actor at an index as a wave NPC; null when that actor is not one (a wave's file may hold other
    // kinds, which neither live nor fight).
    KX_ServerCutscene_Actor_WaveNPC* GetWaveActor(int32_t index) const;

private:
    float m_fCompletionTime = 0.0f;
};
