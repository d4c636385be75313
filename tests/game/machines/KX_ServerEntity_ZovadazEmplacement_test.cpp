// The Zovadaz launcher's server half from its level record: its own limits unless the record gives
// some, its weapon, and the launcher's use animations whatever the record's reading set.
#include <gtest/gtest.h>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/machines/KX_ServerEntity_ZovadazEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/machines/EmplacementTestSupport.h"

namespace {
namespace KX_ServerEntity_ZovadazEmplacement_test_scope {

using namespace emplacement_test;
using Launcher = KX_ServerEntity_ZovadazEmplacement;

// Loads the launcher from records of version 0 and version 3 and checks which values come from the
// record and which the launcher insists on. A save and reload then confirms that both survive, and
// the last tests cover taking hold of the launcher and a record that ends too early.
constexpr uint16_t kZovadazType = 0x8035;

class ZovadazRecord : public EmplacementWorld {
protected:
    // Gives null when the record is refused, so the tests assert the pointer before they use it.
    static Launcher* LoadLauncher(uint32_t version) {
        return Load<Launcher>(kGun, kZovadazType, tools::GunEmplacementRecordWriter::Record(GunRecord(version)));
    }
};

TEST_F(ZovadazRecord, ARecordWithoutLimitsKeepsFortyDegreesEitherWay) {
    Launcher* const launcher = LoadLauncher(0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetClassification(), kZovadazType);
    // 0.6981317 radians is 40 degrees, the same for yaw and pitch.
    EXPECT_FLOAT_EQ(launcher->GetMinYaw(), -0.6981317f);
    EXPECT_FLOAT_EQ(launcher->GetMaxYaw(), 0.6981317f);
    EXPECT_FLOAT_EQ(launcher->GetMinPitch(), -0.6981317f);
    EXPECT_FLOAT_EQ(launcher->GetMaxPitch(), 0.6981317f);
}

TEST_F(ZovadazRecord, TheRecordsLimitsReplaceThemAndTheUseAnimationsAreTheLaunchers) {
    Launcher* const launcher = LoadLauncher(3);
    ASSERT_NE(launcher, nullptr);
    EXPECT_FLOAT_EQ(launcher->GetMinYaw(), -0.5f);
    EXPECT_FLOAT_EQ(launcher->GetMaxPitch(), 0.25f);
    // Reading the record gives every gun 104, 104, 104; the launcher sets its own again.
    EXPECT_EQ(launcher->GetUseAnim(), 122u);
    EXPECT_EQ(launcher->GetSwitchOffAnim(), 119u);
    EXPECT_EQ(launcher->GetRefusedAnim(), 104u);
}

TEST_F(ZovadazRecord, ARecordReadBackFromASaveKeepsTheLaunchersUseAnimations) {
    Launcher* const launcher = LoadLauncher(3);
    ASSERT_NE(launcher, nullptr);
    Bytes saved(launcher->GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(launcher->FillInChunkBuffer(writer));
    // The first launcher still exists, so the copy takes the next guid. It is read directly,
    // without Load, which shows that reading alone brings the launcher's animations back.
    Launcher restored(kGun + 1);
    Tavik_DataReader reader(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored.GetUseAnim(), 122u);
    EXPECT_EQ(restored.GetSwitchOffAnim(), 119u);
    EXPECT_FLOAT_EQ(restored.GetMaxYaw(), 0.5f);
}

TEST_F(ZovadazRecord, ItsHolderGetsTheZovadaz) {
    Launcher* const launcher = LoadLauncher(3);
    ASSERT_NE(launcher, nullptr);
    MakeServerPlayer();
    ASSERT_TRUE(launcher->TakeFocus(kPlayer));
    ASSERT_NE(launcher->GetWeapon(), nullptr);
    EXPECT_EQ(launcher->GetWeapon()->GetType(), 13u);
}

TEST_F(ZovadazRecord, AShortRecordIsRefused) {
    Bytes record = tools::GunEmplacementRecordWriter::Record(GunRecord(3));
    // Ten bytes end before the record is complete, and Load must then return null, not a
    // half-filled launcher.
    record.resize(10);
    EXPECT_EQ(Load<Launcher>(kGun, kZovadazType, record), nullptr);
}

}  // namespace KX_ServerEntity_ZovadazEmplacement_test_scope
}  // namespace
