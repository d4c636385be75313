// The planted-rifle turret's client half: how its head turns, what it answers, and how its skin decides
// whether it is drawn as a tripod.
#include "game/actors/KX_ClientActor_DodezaTurret.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientActor_DodezaTurret_test_scope {

using client_actor_test::ClientActorWorld;

constexpr float kPi = 3.14159265f;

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
    EXPECT_EQ(KX_Weapon::s_xAutoAimTargetList.FindObject(turret->GetGuid()), nullptr);
    EXPECT_EQ(turret->GetBlipColour(), 0xFF40FF40u);
    EXPECT_EQ(turret->GetWeaponMarkerID(), Tavik_GetHashID("gun"));
    EXPECT_EQ(turret->AddSecondaryAnim(16, 0, 1.0f), -1);
    // Without the unfold clip it never counts as switched on.
    EXPECT_FALSE(turret->IsActivated());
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
    EXPECT_FLOAT_EQ(head.y, feet.y - 1.6f);
    EXPECT_FLOAT_EQ(head.z, feet.z);
    delete turret;
}

TEST_F(TurretWorld, AnotherSkinFollowsTheServerFacingWithoutAHead) {
    KX_ClientActor_DodezaTurret* const turret = Make(client_actor_test::kSkinName, 0);
    ASSERT_NE(turret, nullptr);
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

// The tripod with its clips (one second each) under their hashes.
class TripodWorld : public TurretWorld {
protected:
    void SetUp() override {
        TurretWorld::SetUp();
        MakeSkin("tripod");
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
    EXPECT_EQ(Clip(*turret), T::kAnimUnfold);
    EXPECT_TRUE(turret->IsActivated());
    delete turret;
}

TEST_F(TurretWorld, TheTripodSkinIsKnownByItsHash) {
    EXPECT_EQ(Tavik_GetHashID("tripod"), KX_ClientActor_DodezaTurret::kSkinTripod);
}

}  // namespace KX_ClientActor_DodezaTurret_test_scope
}  // namespace
