// The Zovadaz launcher (weapon id 13), carried by soldiers, mounted on the Zovadaz emplacement and fired
// by wave NPCs: it lobs Zovadaz bolts at the AI's target point. The copy that fires reports its launch
// point and the target; the server's copy launches the bolt whose kind depends on who fired it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_Zovadaz : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axWeaponSounds[NUM_BASE_STATES];
    static constexpr uint32_t kSkin = 0xFD926A5Bu;
    static constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;
    static constexpr float kBoltSpeed = 15.0f;
    // A bolt from an emplacement leaves this far ahead of its muzzle.
    static constexpr float kEmplacementLead = 5.0f;
    static constexpr uint16_t kBolt = 0x8027;
    static constexpr uint16_t kVirudSeekingBolt = 0x8042;
    static constexpr uint16_t kTrainSeekingBolt = 0x8030;
    static constexpr uint32_t kDropshipSkin = 0xC416B347u;

    explicit KX_Weapon_Zovadaz(uint32_t ownerGuid);

    void SetTargetPosition(const Tavik_Vector_3& position) override { m_xTargetPosition = position; }
    const Tavik_Vector_3& GetTargetPosition() const { return m_xTargetPosition; }
    // None while its owner mans an emplacement (the emplacement shows the gun).
    uint32_t GetSkinHash() const override;
    uint32_t GetAmmoUsagePerShot() const override { return 0; }
    // Draws one number of the shared generator and answers 1.
    int32_t GetNPCBurstLength() const override;
    bool FireRound() override;
    bool HandleHitMessage(const Tavik_Message* message) override;
    // The muzzle of the emplacement its owner mans; otherwise the bearer's muzzle marker.
    void UpdateMuzzleFlashPosition() override;
    // The base's effects, then a fresh flash for every round of a client copy.
    void UpdateSFX() override;
    static constexpr uint16_t kRestartedFlashFlags = 399;
    // A bolt's launch velocity: along the weapon's aim at 15 units a second, whatever the distance.
    Tavik_Vector_3 GetBoltVelocity() const;
    // The bolt a wave NPC's launch makes: Virud-seeking while the level's simple vehicle is the dropship.
    static uint16_t GetWaveNPCBoltType();
    // Where the next round leaves: the weapon's own place unless the owner's body, emplacement or wave
    // NPC names a muzzle.
    Tavik_Vector_3 GetLaunchPoint() const;

protected:
    KX_Weapon_Zovadaz(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics,
                      const StateSoundData* sounds);
    // Sends the launch report to the owner's server half.
    void SendLaunch(const Tavik_Vector_3& launchPoint) const;

    Tavik_Vector_3 m_xTargetPosition;
};
