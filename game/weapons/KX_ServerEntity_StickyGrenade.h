// The sticky grenade (entity type 0x802F): it stays where it first strikes for up to 120 s (3 s for an
// NPC's throw) and a thrower has at most four out; a fifth sets off the one with the least time left.
// Upgradeable (object type 9). Seeking NPCs and sticking to them are not built yet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"
#include "game/weapons/KX_Upgradeable_Object.h"

class KX_ServerEntity_StickyGrenade : public KX_ServerEntity_Grenade,
                                      public KX_Upgradeable_Object,
                                      public Tavik_EntityShell<KX_ServerEntity_StickyGrenade> {
public:
    static constexpr uint16_t kClassification = 0x802F;
    static constexpr uint32_t kModelHash = 0x12D5ECF8;
    static constexpr uint32_t kUpgradeType = 9;
    static constexpr uint32_t kExplosionEffect = 0x5A8A4754;
    static constexpr float kLooseLifeTime = 120.0f;
    static constexpr int kMaxPerThrower = 4;

    KX_ServerEntity_StickyGrenade(uint32_t ownerGuid, uint32_t guid);
    explicit KX_ServerEntity_StickyGrenade(uint32_t guid) : KX_ServerEntity_StickyGrenade(999, guid) {}

    uint32_t GetExplosionEffectHashID() const override { return kExplosionEffect; }
    float GetBlastRadius() const override { return 6.0f; }
    // The player blocks of the frag grenade for every thrower: 125, 150 from upgrade level 2.
    KX_DamageBlock GetDamage() const override;
    // Whatever it strikes, it stays there.
    void ProcessImpact() override;
    // Keeps at most four of its thrower's out.
    void OnLaunch() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Version 0 only; any other refuses the record (reader in error).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    uint32_t GetStuckTo() const { return m_uStuckTo; }
    uint32_t GetSeekTarget() const { return m_uSeekTarget; }

private:
    uint32_t m_uStuckTo = 999;
    uint32_t m_uSeekTarget = 999;
    int32_t m_iBone = 0;
    uint32_t m_uHitPart = 0;
};
