// The player's proximity mine (entity type 0x8014), thrown or placed on a placement volume. It has no
// fuse: once at rest it waits for a living actor other than its owner within 2 units (not an inactive
// NPC, not a Vozizoz), for its owner's detonate order (0x8060) or for a blast; a mine unseen for 30 s in
// a row vanishes quietly. Its blast (4 units, weapon 80) sets neighbouring mines off a moment later.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"

class KX_ServerEntity_MicroMine : public KX_ServerEntity_Grenade {
public:
    static constexpr uint16_t kClassification = 0x8014;
    static constexpr uint32_t kModelHash = 0x50C938EE;
    static constexpr uint32_t kBlastEffect = 0x2C7EC6CE;
    static constexpr uint16_t kMessageDetonate = 0x8060;
    static constexpr uint16_t kMessageVolumeFreed = 16;
    static constexpr uint32_t kMineWeaponID = 80;
    static constexpr float kNoFuse = 1.0e30f;
    static constexpr float kTriggerSquaredRange = 4.0f;
    static constexpr float kUnseenLifeTime = 30.0f;
    static constexpr int32_t kMineBox = 20;

    explicit KX_ServerEntity_MicroMine(uint32_t guid);
    // A save or level record: the projectile's block; null (the stream in error) when it cannot be read.
    static KX_ServerEntity_MicroMine* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_MicroMine(guid), data);
    }
    ~KX_ServerEntity_MicroMine() override;

    // Arming on the ground, the proximity walk and the unseen clean-up while resting, then the grenade's
    // update with the spin kept about the vertical axis.
    void Update() override;
    // 0x8060: off within 0.25 s; 0x804D: gone without a blast; the rest to the physical object.
    bool HandleMessage(const Tavik_Message* message) override;
    // Ignored within 0.5 s of the blast; another mine's blast sets it off 0.25 to 0.75 s later without
    // harming it; other damage goes to the physical object (enough of it sets the mine off at once).
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    bool DeleteWhenCutsceneTriggered() const override { return false; }
    float GetBlastRadius() const override { return 4.0f; }
    KX_DamageBlock GetDamage() const override { return s_xDamage; }
    // Its own effect and weapon 80, then the placement volume is told it is free.
    void TimerReachedZero() override;

    bool IsResting() const;
    uint32_t GetPlacementVolume() const { return m_uPlacementVolume; }
    void SetPlacementVolume(uint32_t guid) { m_uPlacementVolume = guid; }
    float GetUnseenTimeLeft() const { return m_fUnseenTimeLeft; }

    // How many live mines the owner has out.
    static int GetNumMines(uint32_t ownerGuid);

    // Whether the actor sets off a resting mine at the position laid by the firer. Nearly every actor is
    // out of range, so the range is tested first, inline, on the position alone.
    static bool SetsOff(const KX_ServerEntity_Actor& actor, const Tavik_Vector_3& minePosition, uint32_t firer) {
        return InRange(actor, minePosition) && SetsOffInRange(actor, firer);
    }
    static bool InRange(const KX_ServerEntity_Actor& actor, const Tavik_Vector_3& minePosition) {
        return (actor.GetPosition() - minePosition).LengthSquared() <= kTriggerSquaredRange;
    }

    static const KX_DamageBlock s_xDamage;
    static Tavik_Hashed_List<KX_ServerEntity_MicroMine> s_xList;

private:
    // The tests after the range: not destroyed, not the firer, alive, an active NPC if an NPC, and no
    // Vozizoz unless a player.
    static bool SetsOffInRange(const KX_ServerEntity_Actor& actor, uint32_t firer);
    void CheckProximity();
    // False when the mine has just been removed.
    bool UpdateUnseen();

    uint32_t m_uPlacementVolume = 999;
    float m_fUnseenTimeLeft = kUnseenLifeTime;
};
