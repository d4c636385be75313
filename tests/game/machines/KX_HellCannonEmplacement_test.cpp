// The hell cannon on both halves: its defaults and record, the elevation clip held by the pitch, the
// recoil of the barrel that fired, the muzzles, the turning sounds and the silence of a free gun, the
// camera pivot and the line-of-sight box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/machines/KX_ClientEntity_HellCannonEmplacement.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_ServerEntity_HellCannonEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_HellCannon.h"
#include "tests/game/machines/TurningGunTestSupport.h"

namespace {
namespace KX_HellCannonEmplacement_test_scope {

using namespace turning_gun_test;
using Cannon = KX_ClientEntity_HellCannonEmplacement;
using ServerCannon = KX_ServerEntity_HellCannonEmplacement;
using Angles = KX_EmplacementOrientation;

constexpr uint16_t kType = 0x8039;

class HellCannon : public TurningGunWorld {
protected:
    // The base world must stand before skin and clips are registered in it, and both are in place
    // before MakeGun builds the pair. A failed ASSERT here makes gtest skip the test body, so the
    // tests use the two pointers without a check of their own.
    void SetUp() override {
        TurningGunWorld::SetUp();
        // The two markers differ in the sign of x alone, so the x of a muzzle position is enough
        // to tell which barrel it belongs to.
        Skin(Cannon::kSkinName, {{Cannon::kMuzzleMarkerBarrel1, {1.0f, -2.0f, 5.0f}},
                                 {Cannon::kMuzzleMarkerBarrel0, {-1.0f, -2.0f, 5.0f}}});
        Clip(Tavik_GetHashID(Cannon::kRestAnimName));
        Clip(Cannon::kElevationAnim);
        Clip(Cannon::kRecoilAnimBarrel0);
        Clip(Cannon::kRecoilAnimBarrel1);
        // A version-0 record: the cannon keeps its own limits.
        ASSERT_TRUE(MakeGun(kType, KindRecord(0, 0.0f, 0.0f), m_pxServer, m_pxCannon));
    }

    // The primary or one-shot status of the clip on the cannon, null when it does not play.
    const Tavik_AnimationStatus* Playing(uint32_t hash) const {
        for (const Tavik_AnimationStatus* status = m_pxCannon->GetCannon()->GetStatusList(); status != nullptr;
             status = status->m_pxNext) {
            if (status->GetAnim() != nullptr && status->GetAnim()->m_uNameHash == hash) {
                return status;
            }
        }
        return nullptr;
    }

    ServerCannon* m_pxServer = nullptr;
    Cannon* m_pxCannon = nullptr;
};

// The fixture's record is version 0 with limits of 0 and 0, yet the gun reports -0.1 and
// 0.5235988, which is 30 degrees, so those limits were not taken over. A version 1 record with
// -0.2 and 0.2 does replace them.
TEST_F(HellCannon, BothHalvesKeepTheirOwnPitchLimitsAndWeaponUntilARecordSetsOthers) {
    EXPECT_EQ(m_pxServer->GetClassification(), kType);
    EXPECT_EQ(m_pxServer->GetWeaponType(), 18u);
    EXPECT_FLOAT_EQ(m_pxServer->GetMinPitch(), -0.1f);
    EXPECT_FLOAT_EQ(m_pxServer->GetMaxPitch(), 0.5235988f);
    EXPECT_FLOAT_EQ(m_pxServer->GetMaxYaw() - m_pxServer->GetMinYaw(), kTwoPi);
    EXPECT_FLOAT_EQ(m_pxCannon->GetMaxElevation(), 0.5235988f) << "the create message carries them";
    EXPECT_EQ(m_pxCannon->GetWeaponType(), 18u);

    ServerCannon* other = nullptr;
    Cannon* otherTwin = nullptr;
    // The second pair needs its own GUID, as the fixture's gun is still there under kGun. One
    // limit is read from each half, which shows that the record reaches the client as well.
    ASSERT_TRUE(MakeGun(kType, KindRecord(1, -0.2f, 0.2f), other, otherTwin, kGun + 1));
    EXPECT_FLOAT_EQ(other->GetMaxPitch(), 0.2f);
    EXPECT_FLOAT_EQ(otherTwin->GetMinElevation(), -0.2f);
}

struct ElevationRow {
    const char* name;
    float pitch;
    // Clip time expected for that pitch. The rows follow pitch plus 0.5, held between 0 and 1:
    // level gives 0.5, a pitch of 0.5 gives 1, and -0.8 would give -0.3 and is held at 0.
    float time;
};

class HellCannonElevation : public HellCannon, public testing::WithParamInterface<ElevationRow> {};

TEST_P(HellCannonElevation, TheClipIsHeldAtTheTimeOfThePitch) {
    m_pxCannon->SetAimAngles(Tavik_Euler_3(GetParam().pitch, 0.0f, 0.0f));
    m_pxCannon->Update();
    const int32_t handle = m_pxCannon->GetElevationHandle();
    ASSERT_GE(handle, 0) << "held from the first update, with or without a weapon";
    EXPECT_NEAR(m_pxCannon->GetCannon()->GetTimer(handle), GetParam().time, 1.0e-5f);
    // A second pitch moves the same clip.
    m_pxCannon->SetAimAngles(Tavik_Euler_3(0.0f, 0.0f, 0.0f));
    m_pxCannon->Update();
    // The same handle shows that the running clip had its timer moved. A clip started anew for
    // each pitch could show the right time as well, so the timer alone would not prove it.
    EXPECT_EQ(m_pxCannon->GetElevationHandle(), handle);
    EXPECT_NEAR(m_pxCannon->GetCannon()->GetTimer(handle), 0.5f, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, HellCannonElevation,
                         testing::Values(ElevationRow{"FarBelowHoldsTheStart", -0.8f, 0.0f},
                                         ElevationRow{"MinusAHalfHoldsTheStart", -0.5f, 0.0f},
                                         ElevationRow{"LevelHoldsTheMiddle", 0.0f, 0.5f},
                                         ElevationRow{"AHalfHoldsTheEnd", 0.5f, 1.0f},
                                         ElevationRow{"HigherStillHoldsTheEnd", 0.9f, 1.0f}),
                         [](const testing::TestParamInfo<ElevationRow>& info) { return std::string(info.param.name); });

// Runs two rounds and expects barrel 1 first and barrel 0 second. The weapon exists only once a
// gunner has taken the focus, so the first Update, made before that, must leave both recoil clips
// alone.
TEST_F(HellCannon, EachRoundRecoilsTheBarrelThatFiredAndItsMuzzleFlashesThere) {
    m_pxCannon->Update();
    EXPECT_EQ(Playing(Cannon::kRecoilAnimBarrel0), nullptr) << "no weapon before the first holder, no recoil";
    EXPECT_EQ(Playing(Cannon::kRecoilAnimBarrel1), nullptr);

    MakeGunner();
    ASSERT_TRUE(m_pxCannon->TakeFocus(kGunner));
    auto* const weapon = dynamic_cast<KX_Weapon_HellCannon*>(m_pxCannon->GetWeapon());
    ASSERT_NE(weapon, nullptr);
    weapon->SetAI(true);
    weapon->SetAmmoInWeapon(weapon->GetClipSize());
    m_pxCannon->Render();  // poses the cannon so its markers answer

    // The two arrays run in step: entry 0 belongs to the first round, with the recoil clip of
    // barrel 1 and its marker at x 1, and entry 1 to the second, with barrel 0 at x -1.
    const uint32_t recoils[] = {Cannon::kRecoilAnimBarrel1, Cannon::kRecoilAnimBarrel0};
    const float muzzleX[] = {1.0f, -1.0f};
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(weapon->FireRound());
        m_pxCannon->Update();
        EXPECT_NE(Playing(recoils[round]), nullptr) << "round " << round;
        Tavik_Vector_3 muzzle;
        m_pxCannon->GetMuzzleFlashPosition(muzzle, weapon->GetBarrel(), nullptr);
        EXPECT_NEAR(muzzle.x - m_pxCannon->GetCurrentPosition().x, muzzleX[round], 1.0e-4f) << "round " << round;
    }
}

TEST_F(HellCannon, TheCameraPivotTurnsWithTheHeadingButNotThePitch) {
    const Tavik_Vector_3 gun = m_pxCannon->GetCurrentPosition();
    Tavik_Vector_3 pivot;
    // With the gun unturned the pivot lies 6.15 ahead along z and 7.75 above, since y grows
    // downwards.
    m_pxCannon->GetCameraPivotPosition(pivot);
    EXPECT_NEAR(pivot.y - gun.y, -7.75f, 1.0e-4f);
    EXPECT_NEAR(pivot.z - gun.z, 6.15f, 1.0e-4f);

    // Turning (0, 6.15) in x and z by a quarter turn gives 6.15 times the sine in x and 6.15 times
    // the cosine in z, so 6.15 and 0. The pitch of 0.4 is there to show that the height still
    // stays at -7.75.
    m_pxCannon->TeleportTo(gun, Angles::BuildEuler(Tavik_Euler_3(0.4f, 0.5f * 3.14159265f, 0.0f)));
    m_pxCannon->GetCameraPivotPosition(pivot);
    EXPECT_NEAR(pivot.x - gun.x, 6.15f, 1.0e-3f) << "a quarter turn puts it to the side";
    EXPECT_NEAR(pivot.y - gun.y, -7.75f, 1.0e-3f) << "the pitch does not raise it";
    EXPECT_NEAR(pivot.z - gun.z, 0.0f, 1.0e-3f);
}

// ---- Turning sounds -------------------------------------------------------------------------------------

struct TurnRow {
    const char* name;
    // Radians turned within the one frame, in either direction. 0.05/60 is about 0.00083 and a
    // turn of exactly that is still silent; the 0.01 of the sounding rows is twelve times as much.
    float yawTurn;
    float pitchTurn;
    float horizontalRate;
    float verticalRate;
    bool yawSound;
    bool pitchSound;
    // Read only when yawSound is true, so the silent rows leave it 0. The values follow the size
    // of the rate whatever its sign, from a floor of 0.1 up to 1: rate 0 gives 0.1, -0.5 gives 0.5
    // and 2 gives 1.
    float yawVolume;
    // Playback pitch, not an angle. The rows fit 0.9 plus 0.2 times the size of the rate: 0.9 for
    // 0, 1.0 for a half and 1.3 for 2.
    float yawPitch;
};

class HellCannonSound : public HellCannon, public testing::WithParamInterface<TurnRow> {};

TEST_P(HellCannonSound, EachAxisPlaysWhileItTurnsWithItsRate) {
    const TurnRow& row = GetParam();
    // As the holder's input leaves it: the aim before the frame's input and after it.
    m_pxCannon->SetAimAngles(Tavik_Euler_3(0.1f, 0.2f, 0.0f));
    m_pxCannon->HandleInput();  // no holder: only the previous aim is taken
    m_pxCannon->SetAimAngles(Tavik_Euler_3(0.1f + row.pitchTurn, 0.2f + row.yawTurn, 0.0f));
    m_pxCannon->SetLookRates(row.horizontalRate, row.verticalRate);
    m_pxCannon->UpdateTurningSounds();
    EXPECT_EQ(m_pxCannon->GetYawSound() >= 0, row.yawSound);
    EXPECT_EQ(m_pxCannon->GetPitchSound() >= 0, row.pitchSound);
    if (row.yawSound) {
        const Tavik_ActiveSoundSample* const sound = Sound(m_pxCannon->GetYawSound());
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(SS::GetSoundID(m_pxCannon->GetYawSound()), Cannon::kYawSound);
        EXPECT_TRUE(SS::SoundIsLooping(m_pxCannon->GetYawSound()));
        EXPECT_NEAR(sound->m_fVolume, row.yawVolume, 1.0e-5f);
        EXPECT_NEAR(sound->m_fPitch, row.yawPitch, 1.0e-5f);
    }
    if (row.pitchSound) {
        EXPECT_EQ(SS::GetSoundID(m_pxCannon->GetPitchSound()), Cannon::kPitchSound);
    }
}

// A frame is 1/60 s: the threshold is a turn of 0.05/60 radians.
INSTANTIATE_TEST_SUITE_P(
    Table, HellCannonSound,
    testing::Values(TurnRow{"StillIsSilent", 0.0f, 0.0f, 0.0f, 0.0f, false, false, 0.0f, 0.0f},
                    TurnRow{"AtTheThresholdIsSilent", 0.05f / 60.0f, 0.0f, 0.0f, 0.0f, false, false, 0.0f, 0.0f},
                    TurnRow{"RateZeroPlaysAtTheLeastVolume", 0.01f, 0.0f, 0.0f, 0.0f, true, false, 0.1f, 0.9f},
                    TurnRow{"RateAHalf", -0.01f, 0.0f, -0.5f, 0.0f, true, false, 0.5f, 1.0f},
                    TurnRow{"RateTwoIsFullVolume", 0.01f, 0.0f, 2.0f, 0.0f, true, false, 1.0f, 1.3f},
                    TurnRow{"APitchTurnPlaysThePitchSoundOnly", 0.0f, 0.01f, 0.0f, 1.0f, false, true, 0.0f, 0.0f}),
    [](const testing::TestParamInfo<TurnRow>& info) { return std::string(info.param.name); });

TEST_F(HellCannon, AFreeCannonIsSilentWhenMadeAndAfterItsHolderLetsGo) {
    // The create message and the release both move the aim without any input of a holder.
    m_pxCannon->Update();
    EXPECT_LT(m_pxCannon->GetYawSound(), 0);
    EXPECT_LT(m_pxCannon->GetPitchSound(), 0);

    MakeGunner();
    ASSERT_TRUE(m_pxCannon->TakeFocus(kGunner));
    m_pxCannon->SetAimAngles(Tavik_Euler_3(0.3f, 1.0f, 0.0f));
    m_pxCannon->HandleInput();
    m_pxCannon->SetAimAngles(Tavik_Euler_3(0.35f, 1.1f, 0.0f));
    m_pxCannon->UpdateTurningSounds();
    EXPECT_GE(m_pxCannon->GetYawSound(), 0) << "turning under its holder";
    m_pxCannon->ReturnFocus();
    EXPECT_LT(m_pxCannon->GetYawSound(), 0) << "letting go ends the sounds";
    for (int frame = 0; frame < 3; ++frame) {
        m_pxCannon->Update();
    }
    EXPECT_LT(m_pxCannon->GetYawSound(), 0) << "and the turn back to rest makes none";
    EXPECT_LT(m_pxCannon->GetPitchSound(), 0);
    // Counts what the sound system itself still plays, so a loop whose handle was dropped without
    // being stopped would show up here.
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
}

// ---- Line of sight --------------------------------------------------------------------------------------

TEST_F(HellCannon, ARayOutsideTheBigBoxMissesWithoutTheModelAndABoxQueryHitsItsFace) {
    const Tavik_Vector_3 gun = m_pxCannon->GetCurrentPosition();
    Tavik_LOS_InputData input;
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    input.m_uOptions = Cannon::kLOSBoxOnly;
    // The ray runs along z from 50 units behind the gun. At 21 to the side it misses and at 19 it
    // hits, so the side of the box lies between the two.
    input.m_xOrigin = gun + Tavik_Vector_3(21.0f, 0.0f, -50.0f);
    Tavik_LOS_OutputData output;
    EXPECT_FALSE(m_pxCannon->LOSTest(&input, &output)) << "21 to the side";
    input.m_xOrigin = gun + Tavik_Vector_3(19.0f, 0.0f, -50.0f);
    ASSERT_TRUE(m_pxCannon->LOSTest(&input, &output));
    EXPECT_EQ(output.m_uEntityGUID, kGun);
    // Starting 50 behind and travelling 30 puts the face of the box 20 units from the gun.
    EXPECT_NEAR(output.m_fDistance, 30.0f, 1.0e-3f);
    EXPECT_EQ(output.m_iPart, 0);
    // Negative y is up. The ray is in the middle of the box seen from above, so height is the only
    // thing that can make it miss.
    input.m_xOrigin = gun + Tavik_Vector_3(0.0f, -1.5f, -50.0f);
    Tavik_LOS_OutputData above;
    EXPECT_FALSE(m_pxCannon->LOSTest(&input, &above)) << "more than a unit above the base";
}

}  // namespace KX_HellCannonEmplacement_test_scope
}  // namespace
