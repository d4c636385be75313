// The weapon shell the client actors and the local player lean on: which weapon an id makes, when two ids
// are the same weapon, the disable timers and the rifle's modes, clips and attachments.
#include "game/weapons/KX_Weapon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Tavik_Timers.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr uint32_t kOwner = 1000;

struct MadeWeapon {
    const char* name;
    uint32_t id;
    bool made;
    uint32_t type;
    bool rifle;
};

const MadeWeapon kMadeWeapons[] = {
    {"None", KX_WEAPON_NONE, false, 0, false},
    {"Rifle", KX_WEAPON_DODEZA, true, KX_WEAPON_DODEZA, true},
    {"RifleInSniperMode", KX_WEAPON_DODEZA_SNIPER, true, KX_WEAPON_DODEZA_SNIPER, true},
    {"Pistol", KX_WEAPON_PISTOL, true, KX_WEAPON_PISTOL, false},
    {"LastTableId", kWeaponIdCount - 1, true, kWeaponIdCount - 1, false},
    {"PastTheTables", kWeaponIdCount, false, 0, false},
};

class WeaponCreation : public ::testing::TestWithParam<MadeWeapon> {};

TEST_P(WeaponCreation, ByIdForItsOwner) {
    const MadeWeapon& row = GetParam();
    std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateClientWeapon(row.id, kOwner));
    ASSERT_EQ(weapon != nullptr, row.made);
    if (!row.made) {
        return;
    }
    EXPECT_EQ(weapon->GetType(), row.type);
    EXPECT_EQ(weapon->GetOwnerGuid(), kOwner);
    EXPECT_EQ(weapon->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_EQ(dynamic_cast<KX_Weapon_Dodeza*>(weapon.get()) != nullptr, row.rifle);
}

INSTANTIATE_TEST_SUITE_P(Table, WeaponCreation, ::testing::ValuesIn(kMadeWeapons),
                         [](const ::testing::TestParamInfo<MadeWeapon>& info) { return std::string(info.param.name); });

TEST(Weapon, RifleModesAreOneWeapon) {
    EXPECT_FALSE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_DODEZA, KX_WEAPON_DODEZA_SNIPER));
    EXPECT_FALSE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_DODEZA_SNIPER, KX_WEAPON_DODEZA));
    EXPECT_FALSE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_PISTOL, KX_WEAPON_PISTOL));
    EXPECT_TRUE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_DODEZA, KX_WEAPON_PISTOL));
    EXPECT_TRUE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_SHOTGUN, KX_WEAPON_DODEZA_SNIPER));
}

TEST(Weapon, StatesAndTimers) {
    KX_Weapon weapon(kOwner, KX_WEAPON_PISTOL);
    weapon.SetState(KX_Weapon::STATE_HOLSTERING);
    EXPECT_TRUE(weapon.IsHolstering());
    EXPECT_FALSE(weapon.IsHolstered());
    weapon.SetState(KX_Weapon::STATE_HOLSTERED);
    EXPECT_TRUE(weapon.IsHolstered());
    weapon.RequestDraw();
    EXPECT_FALSE(weapon.IsHolstered());

    const float savedStep = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 0.25f;
    weapon.SetDisableFiringTimer(0.3f);
    EXPECT_TRUE(weapon.IsFiringDisabled());
    EXPECT_FALSE(weapon.IsDisabled());
    weapon.Update();
    EXPECT_TRUE(weapon.IsFiringDisabled());
    weapon.Update();
    EXPECT_FALSE(weapon.IsFiringDisabled()) << "counted down to 0, not below";

    weapon.SetDisableTimer(1.0f);
    EXPECT_TRUE(weapon.IsDisabled());
    EXPECT_TRUE(weapon.IsFiringDisabled()) << "a weapon put away cannot fire either";
    weapon.SetState(KX_Weapon::STATE_FIRING);
    weapon.Reset();
    EXPECT_FALSE(weapon.IsDisabled());
    EXPECT_FALSE(weapon.IsFiring());
    Tavik_Timers::s_fGameTime = savedStep;
}

TEST(Weapon, RifleWithoutAnOwnerKnowsItsOwnClips) {
    KX_Weapon_Dodeza rifle(kOwner, KX_Weapon_Dodeza::MODE_NORMAL);
    EXPECT_EQ(rifle.GetClipSize(), KX_Weapon_Dodeza::kDefaultClipSize);
    EXPECT_EQ(rifle.GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo) << "no local player owns it";
    rifle.SetMode(KX_Weapon_Dodeza::MODE_SNIPER);
    EXPECT_EQ(rifle.GetType(), static_cast<uint32_t>(KX_WEAPON_DODEZA_SNIPER));
    EXPECT_EQ(rifle.GetClipSize(), KX_Weapon_Dodeza::kDefaultSniperClipSize);

    EXPECT_EQ(rifle.GetUnderslungWeapon(), nullptr);
    rifle.AttachUnderslungWeapon(KX_WEAPON_SHOTGUN);
    ASSERT_NE(rifle.GetUnderslungWeapon(), nullptr);
    EXPECT_EQ(rifle.GetUnderslungWeaponType(), static_cast<uint32_t>(KX_WEAPON_SHOTGUN));
    EXPECT_EQ(rifle.GetUnderslungWeapon()->GetClipSize(), 12u);
    rifle.AttachUnderslungWeapon(KX_WEAPON_NONE);
    EXPECT_EQ(rifle.GetUnderslungWeapon(), nullptr);

    EXPECT_FALSE(rifle.IsSilenced());
    rifle.AttachSilencer();
    EXPECT_TRUE(rifle.IsSilenced());
    rifle.RequestPlant();
    EXPECT_EQ(rifle.GetRequests(), KX_Weapon_Dodeza::kRequestPlant);
    EXPECT_EQ(KX_Weapon_Dodeza::s_afZoomLevels[KX_Weapon_Dodeza::GetMaxZoomLevel()], 9.0f);
}

}  // namespace
