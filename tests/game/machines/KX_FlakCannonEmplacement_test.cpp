// The flak cannon on both halves: its defaults, the shadow rule of old records and the update's copy of
// it, the parts and the gunner in the holder's look, barrels that take turns, the trigger that breaks off a
// reload, the holder's own high-detail late pass, the turning sounds and the line-of-sight box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "game/actors/KX_Animation_Posable.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/machines/KX_ServerEntity_FlakCannonEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/machines/TurningGunTestSupport.h"

namespace {
namespace KX_FlakCannonEmplacement_test_scope {

using namespace turning_gun_test;
using Flak = KX_ClientEntity_FlakCannonEmplacement;
using ServerFlak = KX_ServerEntity_FlakCannonEmplacement;

constexpr uint16_t kType = 0x800B;
// Negative y is up in these tests, so this point lies one unit above the tripod's base.
const Tavik_Vector_3 kTripodTop(0.0f, -1.0f, 0.0f);
// The two muzzles differ only in the sign of x, so x alone tells which barrel a flash came from.
const Tavik_Vector_3 kMuzzle0(0.4f, -0.2f, 2.0f);
const Tavik_Vector_3 kMuzzle1(-0.4f, -0.2f, 2.0f);

// The usable part of a gun whose body asks (or not) for no shadow.
Bytes UsablePartWithFlags(uint32_t physicalFlags) {
    tools::UsableStaticObjectRecord record;
    record.version = 2;
    record.usable.box = {-2.0f, 2.0f, -2.0f, 2.0f, -2.0f, 2.0f};
    record.usable.flags = 0xB0000000u;
    record.engine.position = {0.0f, 0.0f, 10.0f};
    record.engine.health = 100.0f;
    record.engine.flags = physicalFlags;
    tools::StaticObjectRecord prop;
    // The prop carries a copy of the same physical part, so the copy is made after position,
    // health and flags are set. A flag set later would reach only one of the two.
    prop.physical = record.engine;
    record.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
    return tools::UsableStaticObjectRecordWriter::Record(record);
}

// Gives each test a fresh flak cannon, server and client half, in a world that already has the
// skins, markers and clips its parts use. Tests that need a holder make one themselves and hand
// him over with TakeFocus.
class FlakCannon : public TurningGunWorld {
protected:
    void SetUp() override {
        TurningGunWorld::SetUp();
        Skin(Flak::kPlatformSkin);
        Skin(Flak::kTripodSkin, {{Flak::kTripodTop, kTripodTop}});
        Skin(Flak::kBodySkin, {{Flak::kBarrelMount, {0.0f, 0.0f, 0.5f}}, {Flak::kGunnerAttachment, {0.0f, 0.0f, -1.0f}}});
        Skin(Flak::kBarrelsSkin, {{Flak::kMuzzleBarrel0, kMuzzle0}, {Flak::kMuzzleBarrel1, kMuzzle1}});
        // The high-detail body has a barrel mount but no gunner attachment: the gunner hangs on
        // the low-detail body only.
        Skin(Flak::kHighBodySkin, {{Flak::kBarrelMount, {0.0f, 0.0f, 0.5f}}});
        Skin(Flak::kHighBarrelsSkin, {{Flak::kMuzzleBarrel0, kMuzzle0}, {Flak::kMuzzleBarrel1, kMuzzle1}});
        Skin(Flak::kGunnerSkin);
        // The look of the holding soldier. The right-hand marker is there so that a test can hang
        // a gun on it and check that the gunner does not take it over.
        Skin("gi_grunt", {{KX_Weapon::kHandRightMarker, {0.3f, -1.0f, 0.0f}}});
        for (uint32_t clip : {Flak::kRestAnim, Flak::kGunnerPose, Flak::kFireAnimBarrel0, Flak::kFireAnimBarrel1,
                              Flak::kHighFireAnimBarrel0, Flak::kHighFireAnimBarrel1}) {
            Clip(clip);
        }
        // The gun comes last, since its parts are expected to be built and linked as soon as it
        // exists, and they hang on the markers registered above. A fatal failure here keeps the
        // test body from running. The record asks for an aim of zero, which is below the lowest
        // pitch.
        ASSERT_TRUE(MakeGun(kType, KindRecord(0, 0.0f, 0.0f), m_pxServer, m_pxFlak));
    }

    // The holder's round: the weapon fires, then the gun's frame runs.
    void FireAndUpdate(KX_Weapon& weapon) {
        // A failed assertion leaves this helper only; the calling test carries on with its next
        // line.
        ASSERT_TRUE(weapon.FireRound());
        m_pxFlak->Update();
    }

    // Both pointers are filled in by MakeGun during SetUp; the fixture itself does not delete
    // them.
    ServerFlak* m_pxServer = nullptr;
    Flak* m_pxFlak = nullptr;
};

TEST_F(FlakCannon, BothHalvesKeepTheirOwnPitchLimitsAndWeaponAndAllItsPartsAreBuilt) {
    EXPECT_EQ(m_pxServer->GetWeaponType(), 12u);
    // The limits are in radians: 0.2268928 is 13 degrees and 1.4137167 is 81 degrees. Yaw spans a
    // full turn.
    EXPECT_FLOAT_EQ(m_pxServer->GetMinPitch(), 0.2268928f);
    EXPECT_FLOAT_EQ(m_pxServer->GetMaxPitch(), 1.4137167f);
    EXPECT_FLOAT_EQ(m_pxServer->GetMaxYaw() - m_pxServer->GetMinYaw(), kTwoPi);
    EXPECT_EQ(m_pxFlak->GetWeaponType(), 12u);
    EXPECT_FLOAT_EQ(m_pxFlak->GetMinElevation(), 0.2268928f);
    // The record's pitch of 0 lies under the 13 degree minimum, so the client starts at the
    // minimum and not at the recorded value.
    EXPECT_FLOAT_EQ(m_pxFlak->GetAimAngles().x, 0.2268928f) << "the create message clamps the aim up";
    EXPECT_EQ(Flak::FindEntity(kGun), m_pxFlak);
    ASSERT_NE(m_pxFlak->GetBody(), nullptr) << "the body hangs on the tripod";
    EXPECT_NE(m_pxFlak->GetBarrels(), nullptr) << "the barrels on the body";
    EXPECT_NE(m_pxFlak->GetHighDetailBarrels(), nullptr);
    EXPECT_NE(m_pxFlak->GetPlatform(), nullptr);
    EXPECT_FALSE(m_pxFlak->IsGunnerLinked()) << "nobody holds it yet";
}

struct ShadowRow {
    const char* name;
    uint32_t version;
    uint32_t physicalFlags;
    bool noShadow;
};

// FlakCannon already brings the gtest base class, so only the parameter interface is added.
// TestWithParam would bring in a second testing::Test.
class FlakShadow : public FlakCannon, public testing::WithParamInterface<ShadowRow> {};

TEST_P(FlakShadow, RecordsBeforeVersion2CastAShadowWhateverTheirBodySays) {
    const ShadowRow& row = GetParam();
    tools::GunEmplacementRecord record = KindRecord(row.version, 0.3f, 1.2f);
    // The usable part is written as version 2 in every row, so the version under test is that of
    // the gun's record alone. With flag 0x1 set, versions 0 and 1 lose it while 2 and 3 keep it.
    record.usableStaticRecord = UsablePartWithFlags(row.physicalFlags);
    ServerFlak* server = nullptr;
    Flak* client = nullptr;
    // SetUp has already made a gun under kGun, so this one takes the next id.
    ASSERT_TRUE(MakeGun(kType, record, server, client, kGun + 1));
    EXPECT_EQ((server->GetPhysicalObjectFlags() & ServerFlak::kNoShadowFlag) != 0, row.noShadow);
    // The client copies it from a whole update.
    server->MakeClientUpdateMessage();
    // This flag reached the client through the server's update, so the version rule is applied
    // once, on the server, and the client only takes over the result.
    EXPECT_EQ(client->GetNoShadow(), row.noShadow);
}

INSTANTIATE_TEST_SUITE_P(Table, FlakShadow,
                         testing::Values(ShadowRow{"Version0", 0, 0x1, false}, ShadowRow{"Version1", 1, 0x1, false},
                                         ShadowRow{"Version2KeepsTheFlag", 2, 0x1, true},
                                         ShadowRow{"Version3KeepsTheFlag", 3, 0x1, true},
                                         ShadowRow{"Version3WithoutTheFlag", 3, 0x0, false}),
                         [](const testing::TestParamInfo<ShadowRow>& info) { return std::string(info.param.name); });

TEST_F(FlakCannon, OnlyAWholeUpdateSaysWhetherItCastsAShadow) {
    KX_Msg_GunEmplacement_ClientUpdate update;
    update.m_xFocus.m_xPhysical.m_uPhysicalObjectFlags = 0x1;
    update.m_xFocus.m_uHolderGUID = 999;
    // The message only points at this buffer, so it has to outlive both HandleMessage calls.
    std::vector<uint8_t> bytes(KX_Msg_GunEmplacement_ClientUpdate::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(update.Write(writer));
    Tavik_Message message;
    message.m_usID = KX_Msg_GunEmplacement_ClientUpdate::kMessageID;
    message.m_uDestination = kGun;
    message.m_pData = bytes.data();
    // Cut short of the holder's byte: the flag word at 52 is in it, but the update is not whole.
    message.m_uSize = 60;
    // The short message goes first, while the flag is still false. After a whole update the flag
    // would be true already, and the check could not tell whether the short one had been ignored.
    m_pxFlak->HandleMessage(&message);
    EXPECT_FALSE(m_pxFlak->GetNoShadow());
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    m_pxFlak->HandleMessage(&message);
    EXPECT_TRUE(m_pxFlak->GetNoShadow());
}

// ---- Holder, gunner and barrels ---------------------------------------------------------------------------

TEST_F(FlakCannon, TheGunnerTakesTheHoldersLookWithoutHisGunAndLeavesWithHim) {
    client_actor_test::LayerActor* const gunner = MakeGunner();
    // His own gun hangs in his right hand.
    ASSERT_TRUE(gunner->GetPosableAnimation()->LinkAnimation(new Tavik_Animation(Flak::kPlatformSkin),
                                                             KX_Weapon::kHandRightMarker, true, 77));
    // Taking focus is what dresses the gunner: he gets the holder's skin but plays the
    // emplacement's own pose, and is linked to the body at the gunner attachment. Id 77 is the tag
    // given to the soldier's gun above, so finding nothing under it shows that the attachment was
    // not copied.
    ASSERT_TRUE(m_pxFlak->TakeFocus(kGunner));
    ASSERT_NE(m_pxFlak->GetGunner(), nullptr);
    ASSERT_NE(m_pxFlak->GetGunner()->GetSkin(), nullptr);
    EXPECT_EQ(m_pxFlak->GetGunner()->GetSkin()->m_uNameHash, Tavik_GetHashID("gi_grunt"));
    EXPECT_EQ(m_pxFlak->GetGunner()->GetAttachmentByID(77), nullptr) << "his gun stays with him";
    EXPECT_EQ(m_pxFlak->GetGunner()->GetPrimaryAnimHashID(), Flak::kGunnerPose);
    EXPECT_TRUE(m_pxFlak->IsGunnerLinked());
    EXPECT_NE(m_pxFlak->GetBody()->GetAttachmentByID(static_cast<int>(Flak::kGunnerAttachment)), nullptr);
    // Giving up the focus unlinks the gunner, and the same holder can take the gun again straight
    // afterwards.
    m_pxFlak->ReturnFocus();
    EXPECT_FALSE(m_pxFlak->IsGunnerLinked());
    // The next holder brings him back.
    ASSERT_TRUE(m_pxFlak->TakeFocus(kGunner));
    EXPECT_TRUE(m_pxFlak->IsGunnerLinked());
}

// The index goes 0, 1, 0 over the three rounds and ends at 1. The muzzle is read before each
// round, and the flip comes in the Update after it, so the flash belongs to the barrel that fires
// and not to the next one.
TEST_F(FlakCannon, TheBarrelsTakeTurnsAndEachFlashComesFromTheBarrelChosenBeforeTheFlip) {
    MakeGunner();
    ASSERT_TRUE(m_pxFlak->TakeFocus(kGunner));
    KX_Weapon* const weapon = m_pxFlak->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    weapon->SetAI(true);
    // The loop below fires three rounds, so the clip is filled beforehand.
    weapon->SetAmmoInWeapon(weapon->GetClipSize());
    m_pxFlak->Render();  // poses the parts so their markers answer
    const Tavik_Vector_3 gun = m_pxFlak->GetCurrentPosition();
    const Tavik_Vector_3 expected[] = {kMuzzle0, kMuzzle1, kMuzzle0};
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(m_pxFlak->GetBarrelIndex(), static_cast<uint32_t>(round % 2)) << "round " << round;
        Tavik_Vector_3 muzzle;
        m_pxFlak->GetMuzzleFlashPosition(muzzle, 0, nullptr);
        // Only x is compared. The tripod top and barrel mount both have x at 0, and pitching turns
        // the parts about the x axis, so the raised aim moves y and z but leaves 0.4 or -0.4 as it
        // was.
        EXPECT_NEAR(muzzle.x - gun.x, expected[round].x, 1.0e-3f) << "round " << round;
        FireAndUpdate(*weapon);
    }
    EXPECT_EQ(m_pxFlak->GetBarrelIndex(), 1u);
    m_pxFlak->Update();
    EXPECT_EQ(m_pxFlak->GetBarrelIndex(), 1u) << "no round, no flip";
}

TEST_F(FlakCannon, PullingTheTriggerBreaksOffAReload) {
    GunPlayer* const player = MakeClientPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(m_pxFlak->TakeFocus(kPlayer));
    KX_Weapon* const weapon = m_pxFlak->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    weapon->SetAmmoInWeapon(0);
    // The reload is started by the weapon's own Update and not by emptying the clip, so it gets up
    // to three frames to begin.
    for (int frame = 0; frame < 3 && !weapon->IsReloading(); ++frame) {
        weapon->Update();
    }
    ASSERT_TRUE(weapon->IsReloading()) << "an empty flak cannon reloads";
    // The check without the trigger comes first, because the abort flag would still be set from
    // the other one.
    m_pxFlak->HandleInput();
    EXPECT_FALSE(weapon->HasFlag(KX_Weapon::FLAG_ABORT_RELOAD)) << "not without the trigger";
    SetKeySlot(Flak::kSlotFire, 0, 255);
    m_pxFlak->HandleInput();
    EXPECT_TRUE(weapon->HasFlag(KX_Weapon::FLAG_ABORT_RELOAD));
}

TEST_F(FlakCannon, ItsHoldersViewAloneDrawsTheHighDetailGunAndEveryOtherViewTheGunner) {
    GunPlayer* const player = MakeClientPlayer();
    ASSERT_NE(player, nullptr);
    // The player holds the first view, index 0, and index 1 stands for somebody else's.
    Tavik_Camera::SetNumberOfCameras(2);
    ASSERT_TRUE(m_pxFlak->TakeFocus(kPlayer));
    EXPECT_TRUE(m_pxFlak->IsGunnerLinked()) << "the gunner stands in for the player in other views";

    Tavik_Camera::SetCurrentCamera(1);
    EXPECT_FALSE(m_pxFlak->UseHighDetailMesh()) << "the second view is not the holder's";
    m_pxFlak->Render();
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 0u) << "drawing switches to the holder's camera";
    // The current camera is static state that Render has just changed, so each step that depends
    // on a view selects it again.
    Tavik_Camera::SetCurrentCamera(0);
    m_pxFlak->RenderLate();
    // The late pass in the holder's own view makes the player the owner of the low-detail parts,
    // which is how they are kept out of what he sees.
    EXPECT_EQ(m_pxFlak->GetTripod()->GetRootParentEntityGUID(), kPlayer)
        << "the low-detail gun and its gunner are left out of the holder's view";

    // In a view that is not his the late pass draws nothing.
    Tavik_Camera::SetCurrentCamera(1);
    // The owner is put back to the gun, so that a late pass which did its work in the wrong view
    // would show up as a changed id.
    m_pxFlak->GetTripod()->m_uOwnerGUID = kGun;
    m_pxFlak->RenderLate();
    EXPECT_EQ(m_pxFlak->GetTripod()->m_uOwnerGUID, kGun);

    // An NPC's gun shows the low-detail gun to every view.
    m_pxFlak->ReturnFocus();
    MakeGunner();
    ASSERT_TRUE(m_pxFlak->TakeFocus(kGunner));
    m_pxFlak->Render();
    EXPECT_EQ(m_pxFlak->GetTripod()->m_uOwnerGUID, kGun);
    // The camera count is static too, so it goes back to one for the tests that follow.
    Tavik_Camera::SetNumberOfCameras(1);
}

// ---- Turning sounds -------------------------------------------------------------------------------------

struct FlakTurnRow {
    const char* name;
    float yawTurn;
    float pitchTurn;
    // Given to both axes as the look rate. It sets loudness and playback pitch, while the change
    // of aim decides whether a sound plays at all.
    float rate;
    bool yawSound;
    bool pitchSound;
    float volume;
    // Playback pitch of the sound, not the gun's elevation; pitchTurn is the elevation change.
    float pitch;
};

class FlakSound : public FlakCannon, public testing::WithParamInterface<FlakTurnRow> {};

TEST_P(FlakSound, EachAxisHasItsSoundVolumeAndPitch) {
    const FlakTurnRow& row = GetParam();
    m_pxFlak->SetAimAngles(Tavik_Euler_3(0.5f, 0.2f, 0.0f));
    // HandleInput makes the first aim the starting point for measuring the turn. Without it even
    // the still row would count as turning, since SetUp left the gun at another pitch and yaw.
    m_pxFlak->HandleInput();
    m_pxFlak->SetAimAngles(Tavik_Euler_3(0.5f + row.pitchTurn, 0.2f + row.yawTurn, 0.0f));
    m_pxFlak->SetLookRates(row.rate, row.rate);
    m_pxFlak->UpdateTurningSounds();
    // A negative handle means that no sound is playing on that axis.
    ASSERT_EQ(m_pxFlak->GetYawSound() >= 0, row.yawSound);
    ASSERT_EQ(m_pxFlak->GetPitchSound() >= 0, row.pitchSound);
    // No row sounds both axes, so the one handle picked here covers the row. The silent row ends
    // up with a negative handle and stops below, which leaves its volume and pitch unread.
    const int32_t handle = row.yawSound ? m_pxFlak->GetYawSound() : m_pxFlak->GetPitchSound();
    if (handle < 0) {
        return;
    }
    EXPECT_EQ(SS::GetSoundID(handle), row.yawSound ? Flak::kYawSound : Flak::kPitchSound);
    EXPECT_NEAR(Sound(handle)->m_fVolume, row.volume, 1.0e-5f);
    EXPECT_NEAR(Sound(handle)->m_fPitch, row.pitch, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlakSound,
    testing::Values(FlakTurnRow{"StillIsSilent", 0.0f, 0.0f, 1.0f, false, false, 0.0f, 0.0f},
                    FlakTurnRow{"YawAtRateZero", 0.01f, 0.0f, 0.0f, true, false, 0.1f, 0.8f},
                    FlakTurnRow{"YawAtRateAHalf", 0.01f, 0.0f, 0.5f, true, false, 0.5f, 0.9f},
                    FlakTurnRow{"YawAtRateTwo", 0.01f, 0.0f, 2.0f, true, false, 1.0f, 1.2f},
                    FlakTurnRow{"PitchOnlyPlays1343Only", 0.0f, 0.01f, 0.5f, false, true, 0.5f, 1.0f},
                    FlakTurnRow{"PitchAtRateTwoIsCappedAtAHalf", 0.0f, -0.01f, 2.0f, false, true, 0.5f, 1.3f}),
    [](const testing::TestParamInfo<FlakTurnRow>& info) { return std::string(info.param.name); });

TEST_F(FlakCannon, ANewCannonAndAReleasedOneAreSilent) {
    // The create message lifted the aim to the lowest pitch without a holder's input.
    for (int frame = 0; frame < 3; ++frame) {
        m_pxFlak->Update();
    }
    EXPECT_LT(m_pxFlak->GetPitchSound(), 0);
    MakeGunner();
    ASSERT_TRUE(m_pxFlak->TakeFocus(kGunner));
    m_pxFlak->SetAimAngles(Tavik_Euler_3(1.0f, 2.0f, 0.0f));
    // As in the sound table, the aim before HandleInput is the reference, so the next Update sees
    // a turn of 0.1 on both axes.
    m_pxFlak->HandleInput();
    m_pxFlak->SetAimAngles(Tavik_Euler_3(1.1f, 2.1f, 0.0f));
    m_pxFlak->Update();
    // The sound has to be running at this point, otherwise the silence after ReturnFocus would
    // prove nothing.
    EXPECT_GE(m_pxFlak->GetPitchSound(), 0);
    m_pxFlak->ReturnFocus();
    for (int frame = 0; frame < 3; ++frame) {
        m_pxFlak->Update();
    }
    EXPECT_LT(m_pxFlak->GetYawSound(), 0);
    EXPECT_LT(m_pxFlak->GetPitchSound(), 0);
    // Negative handles alone could mean that the gun merely forgot its sounds; the count shows
    // that they were really stopped.
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
}

// ---- Line of sight --------------------------------------------------------------------------------------

TEST_F(FlakCannon, ARayAboveTheFourUnitBoxMissesWithoutABoneTest) {
    const Tavik_Vector_3 gun = m_pxFlak->GetCurrentPosition();
    Tavik_LOS_InputData input;
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    // Up is negative y, so this ray passes half a unit over the top of a box that reaches from the
    // base to -4.
    input.m_xOrigin = gun + Tavik_Vector_3(0.0f, -4.5f, -20.0f);
    Tavik_LOS_OutputData output;
    EXPECT_FALSE(m_pxFlak->LOSTest(&input, &output));
    // With this option the box itself gives the hit. It stays set for the last ray as well.
    input.m_uOptions = Flak::kLOSBoxOnly;
    input.m_xOrigin = gun + Tavik_Vector_3(0.0f, -3.5f, -20.0f);
    ASSERT_TRUE(m_pxFlak->LOSTest(&input, &output));
    EXPECT_EQ(output.m_uEntityGUID, kGun);
    // The ray starts 20 units in front of the gun and travels 15, so the near face of the box lies
    // 5 units from the centre.
    EXPECT_NEAR(output.m_fDistance, 15.0f, 1.0e-3f);
    input.m_xOrigin = gun + Tavik_Vector_3(0.0f, 0.5f, -20.0f);
    // A fresh output keeps the earlier hit out of the last test.
    Tavik_LOS_OutputData below;
    EXPECT_FALSE(m_pxFlak->LOSTest(&input, &below)) << "below the base";
}

}  // namespace KX_FlakCannonEmplacement_test_scope
}  // namespace
