// A wave's flak cannon, client half: a turret and a pair of barrels hung on the NPC's model, turned
// towards the first local player (the barrels never lower below 10 degrees nor rise above 81), and,
// while the server says it fires, the two barrels taking turns once a second with a muzzle flash. It
// has no gun of its own: the show is all there is.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

class Tavik_Animation;
class Tavik_AnimationAttachment;

class KX_ClientEntity_WaveNPC_FlakCannon : public KX_ClientEntity_WaveNPC {
public:
    static constexpr uint32_t kTurretSkin = 0x77B21561u;   // "AAGun_Body"
    static constexpr uint32_t kBarrelsSkin = 0x3629772Bu;  // "AAGun_Barrel_Base"
    // Each part hangs at its marker under an attachment ID of the same number.
    static constexpr uint32_t kTurretMarker = 0x002E39A2u;
    static constexpr uint32_t kBarrelsMarker = 0xEC24958Du;
    static constexpr uint32_t kRestAnim = 0x581FF49Au;  // "standard_rest_anim"
    static constexpr uint32_t kShotAnims[2] = {0xD2D7705Fu, 0xD2D77065u};
    static constexpr uint32_t kMuzzleMarkers[2] = {0x3F323E0Eu, 0x3F323E14u};
    static constexpr uint32_t kFlashEffect = 0x2D264167u;
    static constexpr uint32_t kFlashEffectParameter = 431;
    static constexpr uint32_t kHitEffect = 0x13AB2B5Eu;
    static constexpr float fMIN_ELEVATION = 0.174533f;  // 10 degrees
    static constexpr float fMAX_ELEVATION = 1.41372f;   // 81 degrees
    static constexpr float kBarrelInterval = 1.0f;

    explicit KX_ClientEntity_WaveNPC_FlakCannon(const KX_Msg_WaveNPC_ClientUpdateStandard& update);

    // The muzzle of the barrel whose turn it is, turned by last frame's aim; the NPC's own place without it.
    void GetMuzzlePositionAndOrientation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const override;
    void UpdateWeaponAnims() override;
    void StateDefault() override;
    uint32_t GetHitEffectHashID(KX_WEAPON_ID weapon, int32_t hitLocation) const override;
    void SetupSound() override;

    float GetPitch() const { return m_fPitch; }
    float GetYaw() const { return m_fYaw; }
    float GetBarrelTimer() const { return m_fBarrelTimer; }
    int32_t GetBarrelSide() const { return m_iBarrelSide; }
    Tavik_AnimationAttachment* GetTurretAttachment() const;
    Tavik_AnimationAttachment* GetBarrelsAttachment() const;
    // The barrels' animation; null when the turret or the barrels are missing.
    Tavik_Animation* GetBarrels() const;

private:
    void FireFlash();

    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_fBarrelTimer = kBarrelInterval;
    int32_t m_iBarrelSide = 0;
};
