// The hearing of one NPC: every sense pass it forgets what it heard and records each hostile noise
// (movement, gunfire, impacts, footsteps, explosions) whose reach, scaled by its hearing factor, spans
// the distance to it. A shooter heard firing is not remembered a second time through his impacts.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_Knowledge_System;
class KX_AI_System;
class Tavik_DataReader;
class Tavik_DataWriter;

class KX_AI_Hearing {
public:
    static constexpr uint32_t kChunkVersion = 1;
    static constexpr uint32_t kChunkBytes = 8;
    static constexpr uint32_t kMaxFiringGuids = 16;
    // The template's hearing range that makes the factor 1.
    static constexpr float kRangeForFactorOne = 15.0f;
    static constexpr float kAlertedFactor = 1.5f;

    // The sound types the AI listens to.
    static constexpr int32_t kSoundMovement = 1;
    static constexpr int32_t kSoundGunfire = 2;
    static constexpr int32_t kSoundImpact = 4;
    static constexpr int32_t kSoundFootsteps = 5;
    static constexpr int32_t kSoundExplosion = 6;
    // While on, nobody hears or sees the player.
    static constexpr int32_t kCheatInvisible = 8;

    void SetOwners(KX_AI_System* owner, KX_AI_Knowledge_System* knowledge) {
        m_pxOwner = owner;
        m_pxKnowledge = knowledge;
    }
    float GetHearingFactor() const { return m_fHearingFactor; }
    void SetHearingFactor(float factor) { m_fHearingFactor = factor; }

    // Rebuilds the heard list from the live noises around the NPC's position; true.
    bool NormalModeUpdate(const Tavik_Vector_3& position);

    uint32_t GetChunkBufferSize() const { return kChunkBytes; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    // Versions 1 and 0 (the squared range); any other is refused and changes nothing.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);

private:
    KX_AI_System* m_pxOwner = nullptr;
    KX_AI_Knowledge_System* m_pxKnowledge = nullptr;
    float m_fHearingFactor = 1.0f;

    static uint32_t s_auFiringGuids[kMaxFiringGuids];
    static uint32_t s_uNumFiringGuids;
};
