// The planted-rifle turret's client half: how its head turns, what it answers, how its skin decides
// whether it is drawn as a tripod, the rifle it holds on the tripod's gun marker, and the planted rifle's
// silencer carried over to that weapon.
#include "game/actors/KX_ClientActor_DodezaTurret.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_DodezaTurret.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"

namespace {
namespace KX_ClientActor_DodezaTurret_test_scope {

using client_actor_test::ClientActorWorld;

constexpr float kPi = 3.14159265f;

// Angles are in radians and dt in seconds; the expected yaw is the one after the turn, brought
// into 0 to 2 pi.
struct HeadTurn {
    const char* name;
    float headYaw;
    float target;
    float dt;
    float expected;
};

class TurretHead : public ::testing::TestWithParam<HeadTurn> {};

TEST_P(TurretHead, TurnsTheShorterWayAtNinetyDegreesASecond) {
    const HeadTurn& row = GetParam();
    EXPECT_NEAR(KX_ClientActor_DodezaTurret::TurnHead(row.headYaw, row.target, row.dt), row.expected, 1e-5f)
        << row.name;
}

// The lambda makes each row's name part of the test's name, so the names have to be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, TurretHead,
    ::testing::Values(
        // 0.1 s allows 0.157 rad.
        HeadTurn{"LimitedAtATenthOfASecond", 0.0f, 1.0f, 0.1f, 0.15707964f},
        HeadTurn{"ReachesANearTarget", 0.0f, 0.1f, 0.1f, 0.1f},
        // 0.2 to 6.0 is 5.8 forwards but 0.48 backwards: it turns backwards through 0.
        HeadTurn{"BackwardsThroughZero", 0.1f, 6.0f, 0.1f, 0.1f - 0.15707964f + 2.0f * kPi},
        // 6.2 to 0.1 is 0.18 forwards across the wrap.
        HeadTurn{"ForwardsThroughTheWrap", 6.2f, 0.1f, 1.0f, 0.1f},
        // A negative relative target is the same direction as its positive twin.
        HeadTurn{"NegativeTarget", 0.0f, -0.1f, 1.0f, 2.0f * kPi - 0.1f},
        HeadTurn{"NoTimeNoTurn", 1.0f, 3.0f, 0.0f, 1.0f}),
    [](const ::testing::TestParamInfo<HeadTurn>& info) { return std::string(info.param.name); });

class TurretWorld : public ClientActorWorld {
protected:
    // The skin decides whether the turret counts as a tripod, and the flags whether it starts
    // paused. The caller owns the turret and deletes it, which also takes it out of its list.
    KX_ClientActor_DodezaTurret* Make(const char* skin, uint8_t flags) {
        Tavik_Entity_System::NextClientGuid = 6300;
        KX_Msg_Actor_Create message;
        message.m_xPosition = Tavik_Vector_3(1.0f, -2.0f, 3.0f);
        message.m_fYaw = 0.5f;
        message.m_fHealth = 50.0f;
        message.m_uSkin = Tavik_GetHashID(skin);
        message.m_iCharacterType = 5;
        message.m_ucFlags = flags;
        return KX_ClientActor_DodezaTurret::Create(&message);
    }
};

TEST_F(TurretWorld, MadeFromItsMessageOutOfTheTargetListsAndRegistered) {
    EXPECT_EQ(KX_ClientActor_DodezaTurret::Create(nullptr), nullptr);
    KX_ClientActor_DodezaTurret* const turret = Make(client_actor_test::kSkinName, KX_Msg_Actor_Create::kFlagPaused);
    ASSERT_NE(turret, nullptr);
    EXPECT_TRUE(turret->IsInitialised());
    EXPECT_EQ(turret->GetInitialHealth(), 50.0f);
    EXPECT_NE(turret->GetPosableAnimation(), nullptr);
    EXPECT_EQ(turret->GetPosableAnimation()->m_uOwnerGUID, turret->GetGuid());
    EXPECT_EQ(KX_ClientActor_DodezaTurret::s_xList.FindObject(turret->GetGuid()), turret);
    // The turret is in its own class's list but kept out of the one that auto-aim picks from.
    EXPECT_EQ(KX_Weapon::s_xAutoAimTargetList.FindObject(turret->GetGuid()), nullptr);
    EXPECT_EQ(turret->GetBlipColour(), 0xFF40FF40u);
    EXPECT_EQ(turret->GetWeaponMarkerID(), Tavik_GetHashID("gun"));
    EXPECT_EQ(turret->AddSecondaryAnim(16, 0, 1.0f), -1);
    // Without the unfold clip it never counts as switched on.
    EXPECT_FALSE(turret->IsActivated());
    // Kept because the lookup after the delete needs it. The destructor has to take the turret out
    // of the list, or the lookup would return a pointer to freed memory.
    const uint32_t guid = turret->GetGuid();
    delete turret;
    EXPECT_EQ(KX_ClientActor_DodezaTurret::s_xList.FindObject(guid), nullptr);
}

TEST_F(TurretWorld, HeadSitsOnePointSixAboveTheFeet) {
    KX_ClientActor_DodezaTurret* const turret = Make(client_actor_test::kSkinName, 0);
    ASSERT_NE(turret, nullptr);
    Tavik_Vector_3 head;
    turret->GetHeadPosition(head);
    const Tavik_Vector_3 feet = turret->GetCurrentPosition();
    EXPECT_FLOAT_EQ(head.x, feet.x);
    // y points down, so above is minus: feet at -2.0 put the head at -3.6.
    EXPECT_FLOAT_EQ(head.y, feet.y - 1.6f);
    EXPECT_FLOAT_EQ(head.z, feet.z);
    delete turret;
}

TEST_F(TurretWorld, AnotherSkinFollowsTheServerFacingWithoutAHead) {
    KX_ClientActor_DodezaTurret* const turret = Make(client_actor_test::kSkinName, 0);
    ASSERT_NE(turret, nullptr);
    // Switched on before the update, so that the missing head comes from the skin and not from the
    // turret being off.
    turret->GetAnimFlags().AddFlag(KX_ClientActor_DodezaTurret::kAnimFlagSwitchedOn);
    turret->UpdateAnimation();
    EXPECT_EQ(turret->GetHeadAnimation(), -1);
    EXPECT_EQ(turret->GetHeadYaw(), 0.0f);
    const Tavik_Matrix_3x3 facing = turret->GetCurrentOrientation();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_FLOAT_EQ(turret->GetBodyOrientation().m[row][column], facing.m[row][column]);
        }
    }
    delete turret;
}

// Where the tripod's gun marker sits and how it is turned (a quarter radian about the vertical).
const Tavik_Vector_3 kGunMarker(0.2f, -1.0f, 0.3f);
// Used both to turn the marker in the fixture and to work out the expected pose, so the two cannot
// drift apart.
Tavik_Matrix_3x3 GunMarkerTurn() {
    Tavik_Matrix_3x3 turn;
    turn.FromEuler(Tavik_Euler_3(0.0f, 0.25f, 0.0f));
    return turn;
}

// The tripod with its gun marker and its clips (one second each) under their hashes.
class TripodWorld : public TurretWorld {
protected:
    void SetUp() override {
        TurretWorld::SetUp();
        // The name matters: its hash is the skin constant by which the class knows a tripod, as
        // the last test checks. The skin is made here, before a test creates a turret with it.
        Tavik_Hierarchy_Skin* const tripod = actor_world::MakeOneBoneSkin("tripod", {{"gun", kGunMarker}});
        ASSERT_NE(tripod, nullptr);
        tripod->m_fRadius = 1.0f;
        // The marker is made with a position alone, so its turn is set here.
        tripod->m_pxMarkers[0].m_xOri = GunMarkerTurn();
        using T = KX_ClientActor_DodezaTurret;
        for (uint32_t hash : {T::kAnimFoldedTripod, T::kAnimUnfold, T::kAnimFold, T::kAnimHeadTurn}) {
            Tavik_Hierarchy_Anim* const clip = Tavik_Animation_System::s_xHandler.m_xAnimations.AddNode(hash);
            ASSERT_NE(clip, nullptr);
            clip->m_uNameHash = hash;
            clip->m_fDuration = 1.0f;
            clip->m_iNumBones = 1;
            ASSERT_TRUE(clip->AllocatePlainTracks(1));
            ASSERT_TRUE(clip->m_pxBoneAnims[0].Allocate(1, true));
            clip->m_pxBoneAnims[0].m_pxKeys[0].m_fTime = 0.0f;
        }
    }
    static void Frame(KX_ClientActor_DodezaTurret& turret) {
        Tavik_Timers::s_fGameTime = 0.1f;
        ++Tavik_Timers::s_uFrameNumber;
        turret.UpdateAnimation();
        turret.GetPosableAnimation()->UpdateTimers(0.1f);
    }
    static uint32_t Clip(const KX_ClientActor_DodezaTurret& turret) {
        return turret.GetPosableAnimation()->GetPrimaryAnimHashID();
    }
};

TEST_F(TripodWorld, FoldedUntilSwitchedOnThenUnfoldsAndFoldsBack) {
    using T = KX_ClientActor_DodezaTurret;
    T* const turret = Make("tripod", KX_Msg_Actor_Create::kFlagPaused);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(Clip(*turret), T::kAnimFoldedTripod);
    // A pause while folded starts nothing.
    turret->GetAnimFlags().AddFlag(T::kAnimFlagPaused);
    Frame(*turret);
    EXPECT_EQ(Clip(*turret), T::kAnimFoldedTripod);
    EXPECT_FALSE(turret->IsActivated());
    // A tripod has its head animation even while folded, unlike a turret with another skin, where
    // this is -1.
    EXPECT_NE(turret->GetHeadAnimation(), -1);
    delete turret;
}

TEST_F(TripodWorld, SwitchedOnItUnfoldsAndPausedItFoldsBack) {
    using T = KX_ClientActor_DodezaTurret;
    T* const turret = Make("tripod", KX_Msg_Actor_Create::kFlagPaused);
    ASSERT_NE(turret, nullptr);
    turret->GetAnimFlags().AddFlag(T::kAnimFlagSwitchedOn);
    Frame(*turret);
    EXPECT_EQ(Clip(*turret), T::kAnimUnfold);
    EXPECT_TRUE(turret->IsActivated());
    turret->GetAnimFlags().ClearFlag(T::kAnimFlagSwitchedOn);
    // Lets the one-second unfold run to its end, ten frames and a little over, so that the pause
    // meets an unfolded tripod.
    for (int frame = 0; frame < 12; ++frame) {
        Frame(*turret);
    }
    turret->GetAnimFlags().AddFlag(T::kAnimFlagPaused);
    Frame(*turret);
    EXPECT_EQ(Clip(*turret), T::kAnimFold);
    EXPECT_FALSE(turret->IsActivated());
    delete turret;
}

TEST_F(TripodWorld, ATurretMadeSwitchedOnStartsUnfolded) {
    using T = KX_ClientActor_DodezaTurret;
    T* const turret = Make("tripod", 0);
    ASSERT_NE(turret, nullptr);
    // Without the paused flag Create itself picks the unfold clip; no frame has run.
    EXPECT_EQ(Clip(*turret), T::kAnimUnfold);
    EXPECT_TRUE(turret->IsActivated());
    delete turret;
}

// The turret NPC's server half, whose actor update tells the client half what it holds.
class TurretUpdates : public TripodWorld {
protected:
    void SetUp() override {
        TripodWorld::SetUp();
        // These are statics that outlive the test, so they are saved here and put back in
        // TearDown.
        m_bSavedSilenced = KX_ClientActor_DodezaTurret::s_bSilenced;
        m_fSavedServerTime = Tavik_Timers::s_fServerAbsoluteTime;
        Tavik_Timers::s_fServerAbsoluteTime = 1.0f;
    }
    void TearDown() override {
        delete m_pxServer;
        KX_ClientActor_DodezaTurret::s_bSilenced = m_bSavedSilenced;
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedServerTime;
        TripodWorld::TearDown();
    }
    // The server half under the turret's GUID, holding the turret's weapon, sends its update.
    void HoldTheTurretsWeapon(const KX_ClientActor_DodezaTurret& turret) {
        // Made once and kept for later calls. It takes the client turret's GUID, because that ties
        // its update to the client actor the test looks at.
        if (m_pxServer == nullptr) {
            m_pxServer = new KX_ServerActor_NPC(turret.GetGuid());
            m_pxServer->SetSkin(KX_ClientActor_DodezaTurret::kSkinTripod);
            m_pxServer->SetPosition(turret.GetCurrentPosition());
            m_pxServer->SetCurrentWeapon(
                KX_Weapon::CreateServerWeapon(turret.GetGuid(), KX_ClientActor_DodezaTurret::kWeaponTurret));
        }
        // Each update gets a later server time than the one before: 1.1 for the first, then 1.2.
        Tavik_Timers::s_fServerAbsoluteTime += 0.1f;
        m_pxServer->MakeClientUpdateMessage();
    }

    // The pose a render pass gives a one-bone model, stamped with this frame.
    static bool PoseAtRest(Tavik_Animation& model) {
        Tavik_Hierarchy_Tween& tween = model.GetTweenStore();
        if (tween.GetNumberOfBones() < 1u) {
            return false;
        }
        tween.m_pxOutputFrames[0] = Tavik_Hierarchy_Bone_RestFrame{};
        // The flag and the frame stamp belong together: the pose is marked as valid and as made in
        // this frame, in place of the render pass that does not run in this test.
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
        model.ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
        return true;
    }

    KX_ServerActor_NPC* m_pxServer = nullptr;
    bool m_bSavedSilenced = false;
    float m_fSavedServerTime = 0.0f;
};

TEST_F(TurretUpdates, TheRiflesTurretMarkerSitsOnTheTripodsGunMarkerTurnedAsItIs) {
    // The turret's rifle model with its turret marker.
    const Tavik_Vector_3 mount(0.0f, 0.1f, -0.4f);
    // Made before the turret's weapon, whose model uses this skin.
    ASSERT_NE(actor_world::SkinByHash(KX_Weapon_DodezaTurret::s_xStatistics.m_uSkin,
                                      {{Tavik_GetHashID("turret"), mount}}),
              nullptr);
    KX_ClientActor_DodezaTurret* const turret = Make("tripod", 0);
    ASSERT_NE(turret, nullptr);
    HoldTheTurretsWeapon(*turret);
    ASSERT_NE(turret->GetWeapon(), nullptr) << "made from the update";
    ASSERT_EQ(turret->GetWeapon()->GetType(), KX_ClientActor_DodezaTurret::kWeaponTurret);
    Tavik_AnimationAttachment* const rifle =
        turret->GetPosableAnimation()->GetAttachmentByID(static_cast<int>(turret->GetWeapon()->GetAttachmentID()));
    ASSERT_NE(rifle, nullptr) << "the rifle hangs on the turret";
    // The poses the last render pass gave the tripod and the rifle: their one bone at rest.
    ASSERT_TRUE(PoseAtRest(*turret->GetPosableAnimation()));
    ASSERT_NE(rifle->GetAttachedAnimation(), nullptr);
    ASSERT_TRUE(PoseAtRest(*rifle->GetAttachedAnimation()));
    Frame(*turret);
    // Frame has moved the frame number on, so the tripod's pose is given again and stamped with
    // the new one.
    ASSERT_TRUE(PoseAtRest(*turret->GetPosableAnimation()));
    const Tavik_Matrix_3x3 body = turret->GetBodyOrientation();
    ASSERT_GT(std::fabs(body.m[0][2]), 0.1f) << "a body turned away from the world's axes shows the turn";
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    ASSERT_TRUE(rifle->GetWorldRelativePosition(&position, &orientation));
    // The rifle's turret marker has to land on the gun marker, so the rifle's origin lies back
    // from it by the mount, turned as the marker is. In the tripod's own space that gives y = -1.0
    // - 0.1 = -1.1, as a turn about the vertical leaves y alone. The body then turns the whole
    // offset and the turret's position is added.
    const Tavik_Vector_3 expected = turret->GetCurrentPosition() + body * (kGunMarker - GunMarkerTurn() * mount);
    // The mount is made with a position alone, so the rifle adds no turn of its own.
    const Tavik_Matrix_3x3 expectedTurn = body * GunMarkerTurn();
    EXPECT_NEAR((position - expected).Length(), 0.0f, 1e-4f);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(orientation.m[row][column], expectedTurn.m[row][column], 1e-4f) << row << "," << column;
        }
    }
    delete turret;
}

struct CarriedSilencer {
    const char* name;
    bool silenced;
};

// googletest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const CarriedSilencer& row, std::ostream* out) { *out << row.name; }

// TurretUpdates already derives from the googletest Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class SilencerCarried : public TurretUpdates, public ::testing::WithParamInterface<CarriedSilencer> {};

TEST_P(SilencerCarried, ToTheTurretsWeaponAsThePlantedRifleHadIt) {
    // Set before the turret and its weapon are made, so that it is in place when the update
    // creates the weapon; TearDown puts the old value back.
    KX_ClientActor_DodezaTurret::s_bSilenced = GetParam().silenced;
    KX_ClientActor_DodezaTurret* const turret = Make("tripod", 0);
    ASSERT_NE(turret, nullptr);
    HoldTheTurretsWeapon(*turret);
    const auto* const weapon = dynamic_cast<const KX_Weapon_DodezaTurret*>(turret->GetWeapon());
    ASSERT_NE(weapon, nullptr) << "made from the update";
    EXPECT_EQ(weapon->HasSilencer(), GetParam().silenced);
    EXPECT_EQ(weapon->IsSilenced(), GetParam().silenced);
    delete turret;
}

INSTANTIATE_TEST_SUITE_P(Table, SilencerCarried,
                         ::testing::Values(CarriedSilencer{"Silenced", true}, CarriedSilencer{"Plain", false}),
                         [](const ::testing::TestParamInfo<CarriedSilencer>& info) { return std::string(info.param.name); });

// TripodWorld names its skin by the string while the class has the hash as a constant; if the two
// parted, the tripod tests would run on a turret that is not a tripod.
TEST_F(TurretWorld, TheTripodSkinIsKnownByItsHash) {
    EXPECT_EQ(Tavik_GetHashID("tripod"), KX_ClientActor_DodezaTurret::kSkinTripod);
}

}  // namespace KX_ClientActor_DodezaTurret_test_scope
}  // namespace
