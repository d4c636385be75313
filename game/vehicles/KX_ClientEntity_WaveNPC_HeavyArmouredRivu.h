// A wave's heavy armoured Rivu soldier, client half: the support armour's two arm guns hung on the
// NPC's model, playing the arm twins of the body's armour pose; the right gun follows the aim the server
// sends and the left one the body. While the server's gun fires, a muzzle flash and a shot sound repeat
// every 0.2 seconds. A Vizaz launcher can lock on to it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_NameIDs.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

class Tavik_Animation;

class KX_ClientEntity_WaveNPC_HeavyArmouredRivu : public KX_ClientEntity_WaveNPC {
public:
    static constexpr uint32_t kArmourAnimTable = KX_NameID::kRivuHeavySupportArmour;
    static constexpr uint32_t kArmourAnimCount = 15;
    // The pose that runs once and then gives way to the table's first, looped.
    static constexpr uint32_t kArmourOneOffIndex = 3;
    static constexpr uint32_t kLeftGunAttachment = 0x16899147u;
    static constexpr uint32_t kRightGunAttachment = 0xBAFEF8DCu;
    static constexpr uint32_t kMuzzleMarker = 0x3F323E14u;
    static constexpr uint32_t kFlashEffect = 0xF8E74051u;
    static constexpr uint32_t kFlashEffectParameter = 399;
    static constexpr uint32_t kShotSound = 1334;
    static constexpr float kShotInterval = 0.2f;
    static constexpr uint32_t kHitEffect = 0x13AB2B5Eu;
    // The left gun hangs 22.5 degrees lower than the body's pitch.
    static constexpr float kLeftGunPitch = 0.392699f;

    explicit KX_ClientEntity_WaveNPC_HeavyArmouredRivu(const KX_Msg_WaveNPC_ClientUpdateStandard& update);
    // Destroys its shot sound.
    ~KX_ClientEntity_WaveNPC_HeavyArmouredRivu() override;

    // The model's muzzle marker; the NPC's own place and facing without it.
    void GetMuzzlePositionAndOrientation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const override;
    void UpdateWeaponAnims() override;
    void StateDefault() override;
    uint32_t GetHitEffectHashID(KX_WEAPON_ID weapon, int32_t hitLocation) const override;

    uint32_t GetArmourAnimIndex() const { return m_uArmourAnimIndex; }
    int32_t GetFireSound() const { return m_iFireSound; }
    float GetFireTimer() const { return m_fFireTimer; }
    Tavik_Animation* GetLeftGun() const;
    Tavik_Animation* GetRightGun() const;

private:
    // Keeps one arm gun on its frame and its clip, or makes it when it is missing.
    void UpdateGun(uint32_t attachment, const Tavik_Matrix_3x3& frame, uint32_t clip, uint32_t skin, uint32_t marker);
    void UpdateFiring();

    uint32_t m_uArmourAnimIndex = 1;
    int32_t m_iFireSound = -1;
    float m_fFireTimer = 0.0f;
};
