// What every weapon carried below the player's rifle shares: the rifle that carries it, the load and unload
// states (7 and 8) that the rifle starts with its flags, reloads that the rifle carries out for it, and the
// rifle's auto-aim target. The underslung classes reach the one KX_Weapon through a virtual base, so a
// launcher that is also a weapon of its own kind stays a single weapon.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_NameIDs.h"
#include "game/weapons/KX_Weapon.h"

class KX_Weapon_Dodeza;

class KX_Weapon_Underslung : public virtual KX_Weapon {
public:
    static constexpr uint32_t STATE_LOADING = 7;
    static constexpr uint32_t STATE_UNLOADING = 8;
    static constexpr uint32_t kUnderslungAttachmentID = 0x85EC52B6u;
    static constexpr uint32_t kUnderslungMarker = 0xCC9870F0u;
    static constexpr uint32_t kBackpackAttachment = KX_NameID::kDazidi;

    // The four animation values of a load or unload: the underslung model's, the rifle's, the owner's
    // animation state (played as a secondary animation) and the owner's backpack's.
    struct AttachmentAnims {
        uint32_t m_uWeapon;
        uint32_t m_uRifle;
        uint32_t m_uOwnerState;
        uint32_t m_uBackpack;
    };

    explicit KX_Weapon_Underslung(KX_Weapon_Dodeza* parent);
    ~KX_Weapon_Underslung() override = default;

    KX_Weapon_Dodeza* GetParent() const { return m_pxParent; }
    void SetLoading() { m_ucLoading = 1; }
    void SetUnloading() { m_ucUnloading = 1; }
    bool IsLoadingFlagSet() const { return m_ucLoading != 0; }
    bool IsUnloadingFlagSet() const { return m_ucUnloading != 0; }

    void Reset() override;
    void UpdateAnimation() override;
    uint32_t GetAttachmentMarker() const override { return kUnderslungMarker; }
    uint32_t UpdateCurrentState() override;
    bool EnterState(uint32_t state) override;
    void ExitCurrentState() override;
    bool RequestAutoReload() override;
    void DoReload() override;
    bool UseAutoReload() const override { return true; }
    virtual void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const = 0;
    virtual void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const = 0;
    float GetAutoReloadMinAmmoPercent() const override { return 0.5f; }
    void UpdateAutoAim() override;
    // Only the local player's copy draws on the inventory; server and remote copies have an endless reserve.
    uint32_t GetAmmoInInventory() const override;
    void SetAmmoInInventory(uint32_t rounds) override;

    // The Vizaz launcher answers its own; the others are never locked on.
    virtual bool IsLockedOn() const { return false; }
    virtual void SetLockedOn(bool /*on*/) {}

protected:
    // The rows every underslung class shares but for its own model's animation.
    static void FillLoadRow(uint32_t weaponAnim, uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState,
                            uint32_t& backpack);
    static void FillUnloadRow(uint32_t weaponAnim, uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState,
                              uint32_t& backpack);

    uint32_t UpdateState_Idle() override;
    virtual uint32_t UpdateState_Loading();
    virtual uint32_t UpdateState_Unloading();
    bool EnterState_Firing() override;
    void ExitState_Reloading() override;

private:
    void GetRow(bool load, AttachmentAnims& row) const;

    KX_Weapon_Dodeza* m_pxParent;
    uint8_t m_ucLoading = 0;
    uint8_t m_ucUnloading = 0;
};

