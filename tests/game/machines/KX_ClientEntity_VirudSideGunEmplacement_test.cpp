// The Virud side gun's client half: the carrier's turn counted across the wrap and taken off the aim, a
// holder the use and cancel buttons never release, the spin sound that rises while it fires, and the
// pivots its arm of five parts gives (or the gun's own place without them).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/render/Tavik_Camera.h"
#include "game/machines/KX_ClientEntity_VirudSideGunEmplacement.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/machines/KX_ServerEntity_VirudSideGunEmplacement.h"
#include "game/player/KX_GameCamera.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/machines/ZovadazTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_VirudSideGunEmplacement_test_scope {

using namespace emplacement_test;
using SideGun = KX_ClientEntity_VirudSideGunEmplacement;
using Angles = KX_EmplacementOrientation;

constexpr uint16_t kSideGunType = 0x8031;
// Stands in for the length of a frame. The spin's pitch and volume rise by this amount in each
// UpdateControllerAnims call, which is where the tenths expected in the firing tests come from.
constexpr float kStep = 0.1f;

// The gun knows its clips by hash while the test helpers register them by name, so a name that
// gives the wanted hash is looked up first.
std::string HashName(uint32_t hash) { return tools::NameForHash(hash, "sidegun_", ""); }

// A one-bone clip of the length, registered under the hash's name.
void MakeClip(uint32_t hash, float seconds) { actor_world::ClipByName(HashName(hash), seconds); }

// The side gun's two halves, its holder the local player; with `arm` the five parts of its model exist
// (each a bone with the marker the next part hangs on) and so do the gun part's clips.
class SideGunWorld : public EmplacementWorld {
protected:
    // The order matters: files and sound come up before the samples are loaded, the arm's models
    // exist before the gun that hangs them together, and both players exist before the gun. Only
    // the server half is loaded directly; the client half comes out of its create message, as in
    // play. A failed ASSERT here leaves SetUpGun, and as that is called from SetUp the test body
    // is then skipped.
    void SetUpGun(bool arm) {
        Tavik_FileAccess::Initialise();
        Tavik_Sound_System::Initialise();
        for (const Tavik_Sound_ID id : zovadaz_test::kLoadedSounds) {
            ASSERT_TRUE(sound_test::LoadSample(id, "sidegun.wav"));
        }
        // The game time step is global, so the old one is kept for TearDown.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kStep;
        // The sentry camera writes the engine's camera, which decides what the next test's arm poses.
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0];
        if (arm) {
            MakeArm();
        }
        MakeServerPlayer();
        m_pxPlayer = MakeClientPlayer();
        m_pxServer = Load<KX_ServerEntity_VirudSideGunEmplacement>(
            kGun, kSideGunType, tools::GunEmplacementRecordWriter::Record(GunRecord(3)));
        ASSERT_NE(m_pxServer, nullptr);
        m_pxServer->MakeCreateMessage(999);
        // The client half is found by the GUID it shares with the server half, and the cast checks
        // that the create message made a side gun and not some other emplacement.
        m_pxGun = dynamic_cast<SideGun*>(KX_ClientEntity_GunEmplacement::FindEntity(kGun));
        ASSERT_NE(m_pxGun, nullptr) << "made from the create message";
    }
    // Sound and file access go down last, in the reverse of the order they came up, so the
    // entities are torn down while both still work.
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Camera::s_axCameraStorage[0] = m_xSavedCamera;
        EmplacementWorld::TearDown();
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
    }
    // Builds the chain arm, base, yaw arm, spindle, gun, where each part carries the marker named
    // after the next one. The offsets differ in axis and size so that a marker left out or counted
    // twice shows in the summed pivots.
    static void MakeArm() {
        actor_world::MakeOneBoneSkin("gun_arm", {{"gun_base", {0.0f, -1.0f, 0.0f}}});
        actor_world::MakeOneBoneSkin("gun_base", {{"gun_yaw_arm", {0.0f, -0.5f, 0.0f}}});
        actor_world::MakeOneBoneSkin("gun_yaw_arm", {{"gun_pitch_spindle", {0.5f, 0.0f, 0.0f}}});
        Tavik_Hierarchy_Skin* const spindle =
            actor_world::MakeOneBoneSkin("gun_pitch_spindle", {{"gun mount", {0.0f, 0.0f, 0.2f}}});
        ASSERT_NE(spindle, nullptr);
        // The gun looks this marker up by hash, so the readable name given above is replaced by
        // the hash it expects. The camera and muzzle markers below are treated the same way.
        spindle->m_pxMarkers[0].m_uNameHash = SideGun::kGunMarker;
        Tavik_Hierarchy_Skin* const gun = actor_world::MakeOneBoneSkin(
            "virud_side_gun", {{"camera point", {0.0f, -0.3f, 0.0f}}, {"muzzle", {0.0f, 0.0f, 1.5f}}});
        ASSERT_NE(gun, nullptr);
        gun->m_pxMarkers[0].m_uNameHash = SideGun::kGunCameraMarker;
        gun->m_pxMarkers[1].m_uNameHash = SideGun::kMuzzleMarker;
        MakeClip(SideGun::kIdleAnim, 1.0f);
        // The clip lengths set the timing of the wind-down test: 0.6 seconds is past the end of
        // this loop, and 0.5 seconds is the middle of the wind-down.
        MakeClip(SideGun::kFiringLoopAnim, 0.5f);
        MakeClip(SideGun::kWindDownAnim, 1.0f);
    }
    // Taking the gun is a round trip: the client asks, the server half decides, and the client
    // learns its holder from the next update. Without that update the holder and the weapon would
    // not be there yet. The assertions only leave this helper, not the test that called it.
    void ManTheGun() {
        m_pxGun->SendTakeFocusMessage(kPlayer);
        m_pxServer->MakeClientUpdateMessage();
        ASSERT_EQ(m_pxGun->GetHolderGUID(), kPlayer);
        ASSERT_NE(m_pxGun->GetWeapon(), nullptr);
    }
    static Tavik_Matrix_3x3 Yaw(float yaw) { return Angles::BuildEuler(Tavik_Euler_3(0.0f, yaw, 0.0f)); }

    GunPlayer* m_pxPlayer = nullptr;
    KX_ServerEntity_VirudSideGunEmplacement* m_pxServer = nullptr;
    SideGun* m_pxGun = nullptr;
    float m_fSavedStep = 0.0f;
    Tavik_CameraData m_xSavedCamera;
};

class SideGunAlone : public SideGunWorld {
protected:
    void SetUp() override {
        SideGunWorld::SetUp();
        SetUpGun(false);
    }
};

class SideGunWithArm : public SideGunWorld {
protected:
    void SetUp() override {
        SideGunWorld::SetUp();
        SetUpGun(true);
    }
};

// ---- The carrier's turn ----------------------------------------------------------------------------------

TEST_F(SideGunAlone, ACarrierYawAcrossTheWrapCountsAsTheShortTurn) {
    m_pxGun->SetBaseOrientation(Yaw(6.2f));
    // The first call records 6.2 as the previous yaw; the second one below measures the turn from
    // there.
    m_pxGun->UpdatePreviousBaseOrient();
    EXPECT_NEAR(m_pxGun->GetPreviousBaseAngles().y, 6.2f, 1.0e-4f) << "kept within a whole turn";
    m_pxGun->SetBaseOrientation(Yaw(0.1f));
    m_pxGun->UpdatePreviousBaseOrient();
    EXPECT_NEAR(m_pxGun->GetBaseAngleChange().y, 2.0f * Angles::kPi - 6.1f, 1.0e-4f) << "about +0.183, not -6.1";
    // Called again with the same orientation, it replaces the old change instead of adding to it,
    // so a carrier at rest gives zero.
    m_pxGun->UpdatePreviousBaseOrient();
    EXPECT_NEAR(m_pxGun->GetBaseAngleChange().y, 0.0f, 1.0e-6f) << "no turn, no change";
}

TEST_F(SideGunAlone, TheCarriersTurnIsTakenOffTheAimAndHandedToTheCamera) {
    ManTheGun();
    m_pxGun->SetBaseOrientation(Yaw(1.0f));
    // Sets the starting point by hand, so that the turn from the yaw the gun was created with to
    // 1.0 is not counted and only the step from 1.0 to 1.1 is.
    m_pxGun->SetPreviousBaseAngles(Tavik_Euler_3(0.0f, 1.0f, 0.0f));
    m_pxGun->SetAimAngles(Tavik_Euler_3(0.05f, 0.3f, 0.0f));
    m_pxGun->SetBaseOrientation(Yaw(1.1f));
    m_pxGun->UpdatePreviousBaseOrient();
    EXPECT_NEAR(m_pxGun->GetRotationInput().y, 0.1f, 1.0e-5f) << "the sentry camera adds it to its own yaw";
    // The aim is relative to the carrier: 0.3 less the 0.1 the carrier turned leaves 0.2, so the
    // gun keeps pointing the same way in the world. The change must have been measured by
    // UpdatePreviousBaseOrient before this.
    m_pxGun->HandleInput();
    EXPECT_NEAR(m_pxGun->GetAimAngles().y, 0.2f, 1.0e-5f);
    EXPECT_NEAR(m_pxGun->GetAimAngles().x, 0.05f, 1.0e-5f) << "the carrier did not pitch";
}

TEST_F(SideGunAlone, TheSentryCameraTurnsWithTheCarrier) {
    ManTheGun();
    KX_GameCamera& camera = *m_pxPlayer->GetCamera();
    ASSERT_EQ(camera.GetMode(), KX_GameCamera::MODE_SENTRY_GUN);
    // With the aim position at 0.5 on both axes, the yaw expected at the end is the carrier's turn
    // alone: 1.2 + 0.1 = 1.3.
    m_pxPlayer->m_xAimPosition.Set(0.5f, 0.5f);
    m_pxGun->SetBaseOrientation(Yaw(1.0f));
    m_pxGun->SetPreviousBaseAngles(Tavik_Euler_3(0.0f, 1.0f, 0.0f));
    camera.SetEulerAngles(Tavik_Euler_3(0.0f, 1.2f, 0.0f));
    m_pxGun->SetBaseOrientation(Yaw(1.1f));
    m_pxGun->UpdatePreviousBaseOrient();
    camera.Update();
    EXPECT_NEAR(camera.GetEulerAngles().y, 1.3f, 1.0e-4f);
}

TEST_F(SideGunAlone, ItsFactoryCountsTheCarriersAnglesAtCreationAsThePreviousOnes) {
    KX_Msg_GunEmplacement_Create record;
    record.m_fMinYaw = -1.0f;
    record.m_fMaxYaw = 1.0f;
    record.m_xRest = Tavik_Euler_3(0.0f, 0.7f, 0.0f);
    uint8_t data[KX_Msg_GunEmplacement_Create::kDataSize] = {};
    Tavik_DataWriter writer(data, sizeof data);
    ASSERT_TRUE(record.Write(writer));
    Tavik_Message create{};
    create.m_usID = KX_Msg_GunEmplacement_Create::kMessageID;
    create.m_usClassification = kSideGunType;
    create.m_pData = data;
    create.m_uSize = sizeof data;
    // The fixture's own gun already has kGun, so this one is made under the next GUID.
    Tavik_Entity_System::NextClientGuid = kGun + 1;
    SideGun* const gun = SideGun::Create(&create);
    ASSERT_NE(gun, nullptr);
    // Compared exactly, as both sides come from splitting the same orientation. If the previous
    // angles started at zero instead, the first frame would take the whole heading of the carrier
    // for a turn.
    EXPECT_EQ(gun->GetPreviousBaseAngles().y, Angles::SplitEuler(gun->GetBaseOrientation()).y);
    EXPECT_EQ(SideGun::Create(nullptr), nullptr);
    // A create message without its record makes nothing.
    Tavik_Message empty{};
    empty.m_usID = KX_Msg_GunEmplacement_Create::kMessageID;
    empty.m_usClassification = kSideGunType;
    Tavik_Entity_System::NextClientGuid = kGun + 2;
    // The message has the right ID and type, but its data is null and its size zero, so the
    // factory has to notice the missing record itself.
    EXPECT_EQ(SideGun::Create(&empty), nullptr);
}

// ---- Holding it ------------------------------------------------------------------------------------------

struct ReleaseRow {
    const char* name;
    uint32_t slot;
};

// Runs on the gun without its arm, since holding it does not depend on the model.
class SideGunRelease : public SideGunAlone, public testing::WithParamInterface<ReleaseRow> {};

TEST_P(SideGunRelease, TheButtonDoesNotReleaseTheHolder) {
    ManTheGun();
    // Points the player's use button at this very gun, so that a release would have a target.
    m_pxPlayer->SetSelectedUsableGUID(kGun);
    SetKeySlot(GetParam().slot, 0, 1);
    m_pxGun->HandleInput();
    // A release would only reach the client with the next server update. Without this call the old
    // holder would still be shown and the check below would prove nothing.
    m_pxServer->MakeClientUpdateMessage();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), kPlayer);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagUseRequested));
    EXPECT_FALSE(m_pxGun->CanUse(kPlayer));
}

INSTANTIATE_TEST_SUITE_P(Table, SideGunRelease,
                         testing::Values(ReleaseRow{"Use", KX_ClientEntity_GunEmplacement::kSlotUse},
                                         ReleaseRow{"Cancel", KX_ClientEntity_GunEmplacement::kSlotCancel}),
                         [](const testing::TestParamInfo<ReleaseRow>& info) { return std::string(info.param.name); });

// The release itself still works when it is asked for directly, so the buttons are ignored by the
// gun's input handling and not by the server half. 999 is the GUID that stands for no holder.
TEST_F(SideGunAlone, SomethingElseStillReturnsTheFocus) {
    ManTheGun();
    m_pxGun->SendReturnFocusMessage();
    m_pxServer->MakeClientUpdateMessage();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), 999u);
}

// ---- The model and its points ---------------------------------------------------------------------------

TEST_F(SideGunAlone, WithoutItsArmTheGunHasNoPivotAndTheCameraSitsOnTheGun) {
    EXPECT_EQ(m_pxGun->GetGunPart(), nullptr);
    // Filled with a value that is not the gun's position, so that a camera pivot left unwritten
    // would show.
    Tavik_Vector_3 pivot(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(m_pxGun->GetPivotPosition(pivot));
    m_pxGun->GetCameraPivotPosition(pivot);
    EXPECT_EQ(pivot, m_pxGun->GetCurrentPosition());
    Tavik_Vector_3 muzzle;
    m_pxGun->GetMuzzleFlashPosition(muzzle, 0, nullptr);
    EXPECT_EQ(muzzle, m_pxGun->GetCurrentPosition());
}

TEST_F(SideGunWithArm, TheArmsMarkersAddUpToThePivots) {
    ASSERT_NE(m_pxGun->GetGunPart(), nullptr) << "the five parts hang together";
    // Poses the arm itself, on which the other four parts hang.
    m_pxGun->Render();
    // The render pass poses the parts hung on the arm; here each is posed by hand.
    for (Tavik_Animation* part : {m_pxGun->GetBasePart(), m_pxGun->GetYawArmPart(), m_pxGun->GetSpindlePart(),
                                  m_pxGun->GetGunPart()}) {
        part->Update(m_pxGun->GetCurrentPosition(), Tavik_Matrix_3x3(), -1.0f, 0);
    }
    Tavik_Vector_3 pivot;
    ASSERT_TRUE(m_pxGun->GetPivotPosition(pivot));
    // At rest with no aim: the arm's, the base's and the yaw arm's markers in turn.
    EXPECT_NEAR((pivot - m_pxGun->GetCurrentPosition() - Tavik_Vector_3(0.5f, -1.5f, 0.0f)).Length(), 0.0f, 1.0e-4f);
    Tavik_Vector_3 camera;
    m_pxGun->GetCameraPivotPosition(camera);
    // From the pivot on, the spindle's marker adds (0, 0, 0.2) and the gun's camera marker (0,
    // -0.3, 0).
    EXPECT_NEAR((camera - pivot - Tavik_Vector_3(0.0f, -0.3f, 0.2f)).Length(), 0.0f, 1.0e-4f)
        << "then the gun's mount and its camera point";
}

// ---- Firing ----------------------------------------------------------------------------------------------

TEST_F(SideGunWithArm, TheSpinRisesFromItsStartWhileFiringAndEachRoundSounds) {
    ManTheGun();
    ASSERT_TRUE(m_pxGun->UseHighDetailMesh());
    KX_Weapon& weapon = *m_pxGun->GetWeapon();
    // The state is set on the weapon directly, so no input or ammunition takes part;
    // UpdateControllerAnims reads it and picks the clip and the sound.
    weapon.SetState(KX_Weapon::kStateFiring);
    m_pxGun->UpdateControllerAnims();
    EXPECT_EQ(m_pxGun->GetGunPart()->GetPrimaryAnimHashID(), SideGun::kFiringLoopAnim);
    ASSERT_GE(m_pxGun->GetSpinSound(), 0) << "the first firing frame starts the spin";
    EXPECT_EQ(Tavik_Sound_System::GetSoundID(m_pxGun->GetSpinSound()), SideGun::kSoundSpin);
    EXPECT_FLOAT_EQ(m_pxGun->GetSpinPitch(), 0.8f);
    EXPECT_FLOAT_EQ(m_pxGun->GetSpinVolume(), 0.2f);
    m_pxGun->UpdateControllerAnims();
    EXPECT_NEAR(m_pxGun->GetSpinPitch(), 0.9f, 1.0e-6f) << "after a tenth of a second";
    EXPECT_NEAR(m_pxGun->GetSpinVolume(), 0.3f, 1.0e-6f);
    // Ten more steps of 0.1 would take the pitch to 1.9 and the volume to 1.3 if nothing held them
    // at 1.0 and 0.5.
    for (int frame = 0; frame < 10; ++frame) {
        m_pxGun->UpdateControllerAnims();
    }
    EXPECT_FLOAT_EQ(m_pxGun->GetSpinPitch(), 1.0f) << "held at the top";
    EXPECT_FLOAT_EQ(m_pxGun->GetSpinVolume(), 0.5f);
    // Stopping: the loop plays out (its looping is switched off) and the spin is held at the top.
    weapon.SetState(KX_Weapon::STATE_IDLE);
    // The clip's timers are not moved on in this test, so the loop never reaches its end and the
    // wind-down does not start, which is why the pitch stays.
    m_pxGun->UpdateControllerAnims();
    EXPECT_FALSE(m_pxGun->GetGunPart()->GetLooped(0));
    EXPECT_FLOAT_EQ(m_pxGun->GetSpinPitch(), 1.0f);
    // Letting go ends the spin.
    m_pxGun->SendReturnFocusMessage();
    // The spin belongs to the holder: it ends when the client hears that the gun has none,
    // whatever the clip is doing. -1 means no sound is playing.
    m_pxServer->MakeClientUpdateMessage();
    EXPECT_EQ(m_pxGun->GetSpinSound(), -1);
}

TEST_F(SideGunWithArm, TheWindDownLowersTheSpinAndAResumedFiringRisesFromThere) {
    ManTheGun();
    KX_Weapon& weapon = *m_pxGun->GetWeapon();
    Tavik_Animation& gun = *m_pxGun->GetGunPart();
    // Moves the gun's clips on by hand, with a new frame number for each step.
    // UpdateControllerAnims has to follow, since it is what reacts to a clip that has ended.
    const auto advance = [&gun](float seconds) {
        ++Tavik_Timers::s_uFrameNumber;
        gun.UpdateTimers(seconds);
    };
    weapon.SetState(KX_Weapon::kStateFiring);
    // The first call starts the spin at 0.8 and 0.2 and the other seven raise it. The pitch needs
    // two of them to reach its top and the volume three, so both are at the top afterwards.
    for (int frame = 0; frame < 8; ++frame) {
        m_pxGun->UpdateControllerAnims();
    }
    ASSERT_FLOAT_EQ(m_pxGun->GetSpinPitch(), 1.0f);
    weapon.SetState(KX_Weapon::STATE_IDLE);
    // This call switches the looping off. It has to come before the time is moved on, or the loop
    // would start over instead of ending.
    m_pxGun->UpdateControllerAnims();
    // The half-second loop plays out, then the one-second wind-down starts.
    advance(0.6f);
    m_pxGun->UpdateControllerAnims();
    EXPECT_EQ(gun.GetPrimaryAnimHashID(), SideGun::kWindDownAnim);
    EXPECT_FLOAT_EQ(m_pxGun->GetSpinPitch(), 1.0f) << "the wind-down at its start";
    advance(0.5f);
    m_pxGun->UpdateControllerAnims();
    // During the wind-down the spin follows the clip: half of the way from 1.0 to 0.8 is 0.9 for
    // the pitch, and half of the way from 0.5 to 0.2 is 0.35 for the volume.
    EXPECT_NEAR(m_pxGun->GetSpinPitch(), 0.9f, 1.0e-4f) << "halfway down";
    EXPECT_NEAR(m_pxGun->GetSpinVolume(), 0.35f, 1.0e-4f);
    // Firing again rises from there.
    weapon.SetState(KX_Weapon::kStateFiring);
    m_pxGun->UpdateControllerAnims();
    EXPECT_EQ(gun.GetPrimaryAnimHashID(), SideGun::kFiringLoopAnim);
    EXPECT_NEAR(m_pxGun->GetSpinPitch(), 1.0f, 1.0e-4f) << "0.9 plus a tenth";
    // 0.35 plus a tenth. A spin that began anew would be back at 0.2, so this shows that the
    // running one is kept.
    EXPECT_NEAR(m_pxGun->GetSpinVolume(), 0.45f, 1.0e-4f);
    // Stopped for good: the wind-down runs to its end and the spin goes.
    weapon.SetState(KX_Weapon::STATE_IDLE);
    m_pxGun->UpdateControllerAnims();
    advance(0.6f);
    // Each change of clip takes a call of its own: this one sees the loop ended and starts the
    // wind-down, and the last one sees the wind-down ended and goes to idle.
    m_pxGun->UpdateControllerAnims();
    advance(1.1f);
    m_pxGun->UpdateControllerAnims();
    EXPECT_EQ(gun.GetPrimaryAnimHashID(), SideGun::kIdleAnim);
    EXPECT_EQ(m_pxGun->GetSpinSound(), -1);
}

}  // namespace KX_ClientEntity_VirudSideGunEmplacement_test_scope
}  // namespace
