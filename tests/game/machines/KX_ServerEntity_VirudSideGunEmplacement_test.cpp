// The Virud side gun's server half from its level record: its own limits unless the record gives some,
// and its weapon.
#include <gtest/gtest.h>

#include "game/machines/KX_ServerEntity_VirudSideGunEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/machines/EmplacementTestSupport.h"

namespace {
namespace KX_ServerEntity_VirudSideGunEmplacement_test_scope {

using namespace emplacement_test;
using SideGun = KX_ServerEntity_VirudSideGunEmplacement;

// Loads the gun from records of version 0 and version 3, then reads back its angle limits, its use
// animation and, once a player holds it, the type of its weapon.
constexpr uint16_t kSideGunType = 0x8031;

using SideGunRecord = EmplacementWorld;

TEST_F(SideGunRecord, ARecordWithoutLimitsKeepsItsOwnLopsidedArc) {
    SideGun* const gun = Load<SideGun>(kGun, kSideGunType, tools::GunEmplacementRecordWriter::Record(GunRecord(0)));
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetClassification(), kSideGunType);
    // In degrees the yaw runs from about -25.5 to 55 and the pitch 45 either way, so a mirrored or
    // swapped yaw limit would fail here.
    EXPECT_FLOAT_EQ(gun->GetMinYaw(), -4.0f / 9.0f);
    EXPECT_FLOAT_EQ(gun->GetMaxYaw(), 0.959931f);
    EXPECT_FLOAT_EQ(gun->GetMinPitch(), -0.785398f);
    EXPECT_FLOAT_EQ(gun->GetMaxPitch(), 0.785398f);
    EXPECT_EQ(gun->GetUseAnim(), 104u);
}

TEST_F(SideGunRecord, TheRecordsLimitsReplaceThemAndItsHolderGetsTheSideCannon) {
    SideGun* const gun = Load<SideGun>(kGun, kSideGunType, tools::GunEmplacementRecordWriter::Record(GunRecord(3)));
    ASSERT_NE(gun, nullptr);
    EXPECT_FLOAT_EQ(gun->GetMaxYaw(), 0.5f);
    MakeServerPlayer();
    // The player is made first because TakeFocus is given his guid; the weapon is checked once he
    // holds the gun.
    ASSERT_TRUE(gun->TakeFocus(kPlayer));
    ASSERT_NE(gun->GetWeapon(), nullptr);
    EXPECT_EQ(gun->GetWeapon()->GetType(), 21u);
}

}  // namespace KX_ServerEntity_VirudSideGunEmplacement_test_scope
}  // namespace
