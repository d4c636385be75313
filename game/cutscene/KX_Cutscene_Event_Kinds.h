// The game's ten cutscene event kinds (types 1000-1009): a ricochet marker, muzzle flashes and explosions
// for action scenes, firing commands to the NPCs of enemy waves and commands to the simple vehicles that
// drive along cutscene routes. Each states its payload once as a field list behind the common event
// record, so its reader, its three writers and its size agree; the two kinds whose version word comes
// before the common record read and write it there.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"

class Tavik_Cutscene_Actor_Hierarchy;

class KX_Cutscene_Event_Ricochet : public Tavik_Cutscene_EventKind<KX_Cutscene_Event_Ricochet> {
public:
    static constexpr int32_t kType = 1000;
    explicit KX_Cutscene_Event_Ricochet(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}

    template <class Archive>
    void Fields(Archive& archive) {
        // Any version word is accepted: every version has the same layout.
        uint32_t version = 0;
        archive(version, m_xPoint);
        if constexpr (!Archive::kReading) {
            // A missing name is stored as an empty one (four zero bytes), not as the no-string marker.
            if (m_xMarkerName.IsNull()) {
                m_xMarkerName.Set("");
            }
        }
        archive(m_xMarkerName);
    }

    Tavik_Vector_3 m_xPoint{0.0f, 0.0f, 0.0f};
    Tavik_String m_xMarkerName;
};

class KX_Cutscene_Event_MuzzleFlash : public Tavik_Cutscene_EventKind<KX_Cutscene_Event_MuzzleFlash> {
public:
    static constexpr int32_t kType = 1001;
    static constexpr uint32_t kWrittenVersion = 3;
    static constexpr uint32_t kDefaultEffectHash = 0x284F2C70u;
    static constexpr uint32_t kDefaultMarkerHash = 0xC0AA4661u;
    static constexpr uint16_t kEffectFlags = 0x1AF;
    explicit KX_Cutscene_Event_MuzzleFlash(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}

    void Initialise() override;
    void Finish() override;
    void Trigger(Tavik_Cutscene* cutscene) override;
    void UpdateAfterTrigger(Tavik_Cutscene* cutscene) override;

    template <class Archive>
    void Fields(Archive& archive) {
        uint32_t version = kWrittenVersion;
        archive(version);
        if (version >= 1) {
            archive(m_fFlashDuration);
        }
        if (version >= 2) {
            archive(m_uEffectHash);
        }
        if (version >= 3) {
            archive(m_uMarkerHash);
        }
    }

    // The flash's marker on the target's posed skin, in the world: false on a server cutscene, without a
    // hierarchy target with an animation, or when the skin has no such marker.
    bool GetMarkerPosition(Tavik_Vector_3& position, Tavik_Vector_3& direction) const;
    uint32_t GetEffectId() const { return m_uEffectId; }
    float GetRemainingTime() const { return m_fRemainingTime; }

    uint32_t m_uEffectHash = kDefaultEffectHash;
    uint32_t m_uMarkerHash = kDefaultMarkerHash;
    float m_fFlashDuration = 0.2f;

private:
    uint32_t m_uEffectId = 0;
    float m_fRemainingTime = 0.0f;
};

class KX_Cutscene_Event_Explosion : public Tavik_Cutscene_EventKind<KX_Cutscene_Event_Explosion> {
public:
    static constexpr int32_t kType = 1002;
    static constexpr uint32_t kWrittenVersion = 2;
    static constexpr uint16_t kEffectFlags = 0x0F;
    // A cutscene with this flag makes its explosions' effects with the flag's own effect bit.
    static constexpr uint32_t kCutsceneFlagIgnoreModuleLinking = 0x10;
    static constexpr uint16_t kEffectFlagIgnoreModuleLinking = 0x20;
    explicit KX_Cutscene_Event_Explosion(Tavik_Cutscene* cutscene) : Tavik_Cutscene_EventKind(kType, cutscene) {}

    void Finish() override;
    void Trigger(Tavik_Cutscene* cutscene) override;
    void UpdateAfterTrigger(Tavik_Cutscene* cutscene) override;

    template <class Archive>
    void Fields(Archive& archive) {
        uint32_t version = kWrittenVersion;
        archive(version);
        // A later layout is not this build's to guess at: its explosion keeps every default.
        if (version > kWrittenVersion) {
            return;
        }
        archive(m_xPosition, m_xDirection, m_fRadius);
        if (version >= 1) {
            archive(m_fDamage, m_uEffectHash);
        }
        if (version >= 2) {
            archive(m_fEffectDuration);
        }
    }

    // Where and which way it goes off in the world (a kill move places its explosions in its own frame).
    void GetWorldPlacement(const Tavik_Cutscene* cutscene, Tavik_Vector_3& position, Tavik_Vector_3& direction) const;
    uint32_t GetEffectId() const { return m_uEffectId; }

    Tavik_Vector_3 m_xPosition{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 m_xDirection{0.0f, 0.0f, 1.0f};
    float m_fRadius = 5.0f;
    float m_fDamage = 0.0f;
    uint32_t m_uEffectHash = 0;
    float m_fEffectDuration = 0.0f;

private:
    void StopEffect();

    uint32_t m_uEffectId = 0;
};

// 1003 fires, 1004 holds fire, 1005 shoots to miss, 1006 shoots to hit: the wave NPC the event targets.
class KX_Cutscene_Event_WaveNPCFiringState : public Tavik_Cutscene_EventKind<KX_Cutscene_Event_WaveNPCFiringState> {
public:
    static constexpr int32_t kTypeEnableFiring = 1003;
    static constexpr int32_t kTypeDisableFiring = 1004;
    static constexpr int32_t kTypeShootToMiss = 1005;
    static constexpr int32_t kTypeShootToHit = 1006;
    static constexpr uint32_t kWrittenVersion = 1;
    KX_Cutscene_Event_WaveNPCFiringState(Tavik_Cutscene* cutscene, int32_t type) : Tavik_Cutscene_EventKind(type, cutscene) {
        m_uEventFlags = kFlagNotDuringCatchUp;
    }

    void Trigger(Tavik_Cutscene* cutscene) override;

    template <class Archive>
    void Fields(Archive& archive) {
        uint32_t version = kWrittenVersion;
        archive(version);
        if constexpr (Archive::kReading) {
            // The first records could not say it: a command is never given while the scene catches up.
            if (version == 0) {
                m_uEventFlags |= kFlagNotDuringCatchUp;
            }
        }
    }
};

// The animation change of a simple vehicle: its version word comes before the animation change's record.
class KX_Cutscene_Event_SimpleVehicle_AnimationChange : public Tavik_Cutscene_Event_AnimationChange {
public:
    static constexpr int32_t kType = 1007;
    static constexpr int32_t kVehicleActorKind = 1002;
    explicit KX_Cutscene_Event_SimpleVehicle_AnimationChange(Tavik_Cutscene* cutscene)
        : Tavik_Cutscene_Event_AnimationChange(cutscene, kType) {}

    void Trigger(Tavik_Cutscene* cutscene) override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
};

// Holds a vehicle route until its vehicle lets it go on.
class KX_Cutscene_Event_SimpleVehicleRoute_Wait : public Tavik_Cutscene_Event {
public:
    static constexpr int32_t kType = 1008;
    explicit KX_Cutscene_Event_SimpleVehicleRoute_Wait(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Event(kType, cutscene) {}

    void Trigger(Tavik_Cutscene* cutscene) override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
};

// Changes the sound a simple vehicle keeps playing; its version word comes before the common record.
class KX_Cutscene_Event_SimpleVehicle_SoundChange : public Tavik_Cutscene_Event {
public:
    static constexpr int32_t kType = 1009;
    explicit KX_Cutscene_Event_SimpleVehicle_SoundChange(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Event(kType, cutscene) {}

    void Trigger(Tavik_Cutscene* cutscene) override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    uint32_t m_uLoopingSoundId = 0;
};

// The game's side of the event factory: one of the kinds above for types 1000-1009, else null.
Tavik_Cutscene_Event* KX_AllocateCutsceneEvent(int32_t type, Tavik_Cutscene* cutscene);
