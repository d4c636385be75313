// The player's rifle: one weapon with a normal and a sniper mode (weapon ids 3 and 4), zoom levels for
// the scope, an underslung attachment (itself a weapon) and a barrel attachment such as the silencer.
// Until its own tables come, it answers its level-0 statistics in each mode and fires plain hitscan
// rounds through the weapon base; its mode, clips and reserve ammunition, its attachments and the plant
// requests are what the local player asks of it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"

class KX_Weapon_Dodeza : public KX_Weapon, public KX_Upgradeable_Object {
public:
    enum MODE : uint32_t {
        MODE_NORMAL = 0,
        MODE_SNIPER = 1,
    };
    enum BARREL_ATTACHMENT : uint32_t {
        BARREL_NONE = 0,
        BARREL_SILENCER = 1,
    };
    static constexpr uint32_t kNumZoomLevels = 5;
    static const float s_afZoomLevels[kNumZoomLevels];
    // Gyro stabiliser time by upgrade level.
    static constexpr uint32_t kNumGyroLevels = 5;
    static const float s_afGyroDurations[kNumGyroLevels];
    // The rifle's clips before upgrades, by mode.
    static constexpr uint32_t kDefaultClipSize = 30;
    static constexpr uint32_t kDefaultSniperClipSize = 6;
    // Bits of the request word.
    static constexpr uint32_t kRequestPlant = 0x80000000u;
    static constexpr uint32_t kRequestUnplant = 0x40000000u;

    KX_Weapon_Dodeza(uint32_t ownerGuid, uint32_t mode);
    ~KX_Weapon_Dodeza() override;

    static constexpr uint32_t kSkin = 0xB6678FDFu;
    // Level-0 statistics, normal mode then sniper mode.
    static const float s_afRange[2];
    static const float s_afRateOfFire[2];
    static const float s_fReloadTime;
    static const float s_afMaxRecoil[2];
    static const float s_afRecoilIncreasePerRound[2];
    static const KX_DamageBlock s_axDamage[2];

    static constexpr uint32_t kNumUpgradeFeatures = 2;

    // 3 in normal mode, 4 in sniper mode.
    uint32_t GetType() const override;

    // The rifle's save block: the weapon's block, then its upgrade levels' block.
    uint32_t GetChunkBufferSize() const override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const override;
    bool InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) override;
    using KX_Upgradeable_Object::InitialiseFromChunkBuffer;
    float GetRange() const override { return s_afRange[m_uMode]; }
    float GetRateOfFire() const override { return s_afRateOfFire[m_uMode]; }
    float GetReloadTime() const override { return s_fReloadTime; }
    float GetMaxRecoil() const override { return s_afMaxRecoil[m_uMode]; }
    float GetRecoilIncreasePerRound() const override { return s_afRecoilIncreasePerRound[m_uMode]; }
    const KX_DamageBlock* GetDamage() const override { return &s_axDamage[m_uMode]; }
    uint32_t GetSkinHash() const override { return kSkin; }
    // The owner's pose: 0 with the rifle lowered, 1 (the alternative) raised to aim, in either mode.
    uint32_t GetAnimState(bool alternative) const override { return alternative ? 1u : 0u; }
    void SetMode(uint32_t mode) { m_uMode = mode & 1u; }
    uint32_t GetMode() const { return m_uMode; }
    // The highest index into s_afZoomLevels.
    static uint32_t GetMaxZoomLevel() { return kNumZoomLevels - 1; }

    // The reserve of the current mode's ammunition in the owner's inventory.
    uint32_t GetAmmoInInventory() const override;
    // The current mode's clip.
    uint32_t GetClipSize() const override;
    // A clip of the mode for the rifle of that owner (the owner's inventory keeps the upgraded sizes).
    static uint32_t GetClipSize(uint32_t mode, uint32_t ownerGuid);

    // Replaces the underslung attachment by a new weapon of that id (0 removes it).
    void AttachUnderslungWeapon(uint32_t weaponId);
    KX_Weapon* GetUnderslungWeapon() const { return m_pxUnderslung; }
    uint32_t GetUnderslungWeaponType() const { return m_pxUnderslung != nullptr ? m_pxUnderslung->GetType() : 0u; }
    void AttachSilencer() { m_uBarrelAttachment = BARREL_SILENCER; }
    uint32_t GetBarrelAttachment() const { return m_uBarrelAttachment; }
    bool IsSilenced() const { return m_uBarrelAttachment == BARREL_SILENCER; }

    // The attachments asked for but not fitted yet (0 for none).
    uint32_t GetRequestedUnderslung() const { return m_uRequestedUnderslung; }
    uint32_t GetRequestedBarrelAttach() const { return m_uRequestedBarrelAttach; }
    void SetRequestedUnderslung(uint32_t weaponId) { m_uRequestedUnderslung = weaponId; }
    void SetRequestedBarrelAttach(uint32_t kind) { m_uRequestedBarrelAttach = kind; }

    void RequestPlant() { m_uRequests |= kRequestPlant; }
    void RequestUnplant() { m_uRequests |= kRequestUnplant; }
    uint32_t GetRequests() const { return m_uRequests; }
    void ClearRequests() { m_uRequests = 0; }

private:
    uint32_t m_uMode;
    KX_Weapon* m_pxUnderslung = nullptr;
    uint32_t m_uBarrelAttachment = BARREL_NONE;
    uint32_t m_uRequestedUnderslung = 0;
    uint32_t m_uRequestedBarrelAttach = 0;
    uint32_t m_uRequests = 0;
};
