// One NPC of an enemy wave: a server cutscene actor that runs its NPC along the authored tracks while
// the NPC's entity fights, takes damage and dies. A dead NPC stops on its track, a carried one (a wave
// attachment holds it) rides with its carrier, and with flag 0x1000 the NPC is removed at its track's end.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/cutscene/KX_Cutscene_TrackSmoother.h"
#include "game/cutscene/KX_ServerCutscene_Actor_NPC.h"

class KX_ServerEntity_WaveNPC;

class KX_ServerCutscene_Actor_WaveNPC : public KX_ServerCutscene_Actor_NPC {
public:
    static constexpr int32_t kKind = 1000;
    static constexpr uint32_t kWrittenVersion = 6;
    static constexpr uint32_t kKindCount = 10;
    static constexpr uint32_t kBlockCount = 5;
    // Blocks written from version 5 on: the five and one empty.
    static constexpr uint32_t kWrittenBlockCount = 6;
    static constexpr uint32_t kNoBlock = 0xFFFF;
    static constexpr float kFallbackHealth = 40.0f;

    static constexpr uint32_t FLAG_NOT_IN_WAVE_MASK = 0x08 | 0x10 | 0x80;
    static constexpr uint32_t FLAG_INVULNERABLE = 0x10;
    static constexpr uint32_t FLAG_INVULNERABLE_SCRIPTED = 0x08;
    static constexpr uint32_t FLAG_DESTROY_AT_TRACK_END = 0x1000;
    static constexpr uint32_t FLAG_LEGACY_SUN_LEGION = 0x2000;
    static constexpr uint32_t FLAG_SMOOTH_TURNING = 0x4000;

    // By NPC kind 0-9; kind 9 is the wave NPC base, which is never made alone.
    static const float s_fWaveNPCDefaultHealth[kKindCount];
    // The health a kind starts with: its table entry, or the fallback for a number that names no kind.
    static float GetDefaultHealth(uint32_t kind);

    explicit KX_ServerCutscene_Actor_WaveNPC(Tavik_Cutscene* cutscene);
    ~KX_ServerCutscene_Actor_WaveNPC() override;

    void PreDestructionCleanup() override;
    void Finish() override;
    void Update(float step) override;
    void UpdateOrientation() override;
    void NotifyDestruction(const Tavik_Entity_Server* entity) override;
    void ChangeAnimation(int32_t index, float time, int32_t mode, float tween) override;
    void ChangeAnimation(uint32_t nameHash, float time, int32_t mode, float tween) override;
    void PlayAnimationToPos(int32_t index, float time, float from, float to, int32_t mode, float tween) override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    void ReleaseEntity() override;

    bool IsDead() const;
    bool IsActiveInWave() const;
    void EnableFiring(bool enable);
    void ShootToMiss(bool miss);
    KX_ServerEntity_WaveNPC* GetWaveEntity() const { return m_pxWaveEntity; }

    // The payload behind the hierarchy actor's record.
    template <class Archive>
    void Fields(Archive& archive) {
        uint32_t version = kWrittenVersion;
        archive(version);
        if (version >= 2) {
            archive(m_uNPCKind);
        } else if constexpr (Archive::kReading) {
            m_uNPCKind = 0;
        }
        archive(m_uWaveFlags);
        if (version < 2) {
            archive.Pad(48);
        }
        if (version < 5) {
            archive(m_ausMessageBlocks[1], m_ausMessageBlocks[0]);
        } else {
            uint32_t count = kWrittenBlockCount;
            archive(count);
            if constexpr (Archive::kReading) {
                if (static_cast<uint64_t>(count) * 2u > archive.BytesLeft()) {
                    archive.Fail();
                    return;
                }
            }
            for (uint32_t index = 0; index < count; ++index) {
                uint16_t block = index < kBlockCount ? m_ausMessageBlocks[index] : static_cast<uint16_t>(kNoBlock);
                archive(block);
                if constexpr (Archive::kReading) {
                    if (index < kBlockCount) {
                        m_ausMessageBlocks[index] = block;
                    }
                }
            }
        }
        archive(m_uUseDeathAnimation, m_iDeathAnimation, m_fDeathAnimationTime);
        if constexpr (Archive::kReading) {
            m_fHealth = GetDefaultHealth(m_uNPCKind);
            if (m_uNPCKind == 2 && version < 3) {
                m_uWaveFlags |= FLAG_LEGACY_SUN_LEGION;
            }
        }
        if (version >= 4) {
            archive(m_fHealth);
        }
        if (version >= 6) {
            archive(m_fAttackCraftParameter);
        }
    }

    uint32_t m_uNPCKind = 0;
    uint32_t m_uWaveFlags = 0;
    uint16_t m_ausMessageBlocks[kBlockCount] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock, kNoBlock};
    uint32_t m_uUseDeathAnimation = 1;
    int32_t m_iDeathAnimation = -1;
    float m_fDeathAnimationTime = 0.0f;
    float m_fHealth = 40.0f;
    float m_fAttackCraftParameter = 3.0f;

protected:
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* CreateEntity() override;

private:
    bool AcceptsAnimationChange() const;

    KX_ServerEntity_WaveNPC* m_pxWaveEntity = nullptr;
    KX_Cutscene_TrackSmoother m_xTurnSmoother;
};
