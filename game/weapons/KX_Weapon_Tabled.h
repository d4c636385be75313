// A gun whose statistics are one fixed row: the soldiers' rifles and pistols, the guns of machines and
// emplacements, the launchers and the armour suits' cannons. Each class keeps its row as a static and
// overrides only what it does differently; an endless reserve, no inventory.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_Weapon.h"

struct KX_WeaponStatistics {
    uint32_t m_uClipSize;
    float m_fRange;
    float m_fReloadTime;
    float m_fRateOfFire;  // seconds between rounds
    float m_fMaxRecoil;
    float m_fRecoilIncreasePerRound;
    float m_fRecoilCoolOffRate;
    uint32_t m_uBurstFireRounds;
    float m_fBurstFireDelay;
    float m_fIdealCombatRange;
    float m_fMaxCombatRange;
    // An NPC's burst is drawn from [minimum, maximum]; a minimum of -1 means no limit.
    int32_t m_iNPCBurstMinimum;
    int32_t m_iNPCBurstMaximum;
    float m_fNPCBurstPause;
    uint32_t m_uSkin;
    uint32_t m_uAnimState;             // the owner's pose
    uint32_t m_uAlternativeAnimState;  // the pose when the alternative is asked for
    uint32_t m_uMuzzleFlashEffect;
};

class KX_Weapon_Tabled : public KX_Weapon {
public:
    static constexpr uint32_t kEndlessClip = 0xFFFFFFFFu;
    static constexpr uint32_t kBaseMuzzleFlash = 0x284f2c70u;

    KX_Weapon_Tabled(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics,
                     const KX_DamageBlock& damage, const StateSoundData* sounds);

    const KX_WeaponStatistics& GetStatistics() const { return m_rxStatistics; }

    uint32_t GetClipSize() const override { return m_rxStatistics.m_uClipSize; }
    float GetRange() const override { return m_rxStatistics.m_fRange; }
    float GetReloadTime() const override { return m_rxStatistics.m_fReloadTime; }
    float GetRateOfFire() const override { return m_rxStatistics.m_fRateOfFire; }
    float GetMaxRecoil() const override { return m_rxStatistics.m_fMaxRecoil; }
    float GetRecoilIncreasePerRound() const override { return m_rxStatistics.m_fRecoilIncreasePerRound; }
    float GetRecoilCoolOffRate() const override { return m_rxStatistics.m_fRecoilCoolOffRate; }
    uint32_t GetBurstFireRounds() const override { return m_rxStatistics.m_uBurstFireRounds; }
    float GetBurstFireDelay() const override { return m_rxStatistics.m_fBurstFireDelay; }
    float GetIdealCombatRange() const override { return m_rxStatistics.m_fIdealCombatRange; }
    float GetMaxCombatRange() const override { return m_rxStatistics.m_fMaxCombatRange; }
    // One draw of the shared generator for a range of lengths; a fixed length or no limit draws nothing.
    int32_t GetNPCBurstLength() const override;
    float GetNPCBurstPause() const override { return m_rxStatistics.m_fNPCBurstPause; }
    const KX_DamageBlock* GetDamage() const override { return &m_rxDamage; }
    uint32_t GetSkinHash() const override { return m_rxStatistics.m_uSkin; }
    uint32_t GetAnimState(bool alternative) const override {
        return alternative ? m_rxStatistics.m_uAlternativeAnimState : m_rxStatistics.m_uAnimState;
    }
    uint32_t GetMuzzleFlashEffectHash() const override { return m_rxStatistics.m_uMuzzleFlashEffect; }
    uint32_t GetAmmoInInventory() const override { return kNoInventoryAmmo; }
    void SetAmmoInInventory(uint32_t /*rounds*/) override {}

    // Hangs a second model (its rest animation looping) on the owner's skeleton under the id at the
    // marker, or re-skins, moves and shows the one already there. False without a client owner, its
    // attachment system or memory.
    static bool AttachOwnerModel(uint32_t ownerGuid, uint32_t id, uint32_t skin, uint32_t marker);

protected:
    // Hangs a white glow on each marker of a client copy's model that carries no attachment of that id
    // yet; the glow goes with the model.
    void AddModelCoronas(const uint32_t* markers, uint32_t count, const char* texture) const;
    // The round's tracer: the beam template and its streak length.
    static void SetTracer(uint32_t beamTemplate, float streak, uint32_t& beamTemplateOut, float& streakOut) {
        beamTemplateOut = beamTemplate;
        streakOut = streak;
    }

    const KX_WeaponStatistics& m_rxStatistics;
    const KX_DamageBlock& m_rxDamage;
};
