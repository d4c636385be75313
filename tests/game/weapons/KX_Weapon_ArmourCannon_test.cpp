// The armour suits' cannons: the support cannon's six rocket tubes in turn (and back to the first after a
// reset), no rocket and no tube spent without a body or a live target, and the casings' speeds.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/weapons/KX_ServerEntity_SupportArmourRocket.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_SupportArmourCannon.h"
#include "game/weapons/KX_Weapon_TacticalArmourCannon.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_Weapon_ArmourCannon_test_scope {

constexpr uint32_t kOwner = 6200;

class ArmourCannon : public client_actor_test::ClientActorWorld {};

TEST_F(ArmourCannon, SixRocketsLeaveFromTwoRowsOfThreeTubesAndTheSeventhFromTheFirstAgain) {
    ASSERT_NE(MakeActor(kOwner), nullptr);
    KX_Weapon_SupportArmourCannon cannon(kOwner);
    const float expected[7][2] = {{-0.2f, 0.1f}, {0.0f, 0.1f}, {0.2f, 0.1f}, {-0.2f, -0.1f},
                                  {0.0f, -0.1f}, {0.2f, -0.1f}, {-0.2f, 0.1f}};
    for (const auto& tube : expected) {
        const Tavik_Vector_3 offset = KX_Weapon_SupportArmourCannon::GetTubeOffset(cannon.GetRocketTube());
        EXPECT_NEAR(offset.x, tube[0], 1e-6f);
        EXPECT_NEAR(offset.y, tube[1], 1e-6f);
        EXPECT_EQ(offset.z, 0.0f);
        cannon.FireRocket(Tavik_Vector_3(0.0f, 0.0f, 30.0f));
    }
    EXPECT_EQ(cannon.GetRocketTube(), 1u);
    cannon.Reset();
    EXPECT_EQ(cannon.GetRocketTube(), 0u) << "a reset starts again at the first tube";
}

TEST_F(ArmourCannon, NoRocketAndNoTubeSpentWithoutABodyOrALiveTarget) {
    KX_Weapon_SupportArmourCannon bodiless(kOwner + 1);
    EXPECT_EQ(bodiless.FireRocket(Tavik_Vector_3()), nullptr);
    EXPECT_EQ(bodiless.GetRocketTube(), 0u);

    ASSERT_NE(MakeActor(kOwner), nullptr);
    KX_Weapon_SupportArmourCannon cannon(kOwner);
    cannon.FireRocketAtTarget(999);
    cannon.FireRocketAtTarget(424242);
    EXPECT_EQ(cannon.GetRocketTube(), 0u);
}

TEST_F(ArmourCannon, ARocketAtATargetWithoutAClientHalfFliesAtTheTargetsPosition) {
    ASSERT_NE(MakeActor(kOwner), nullptr);
    KX_Weapon_SupportArmourCannon cannon(kOwner);
    // A server NPC with no client twin: it has no head to read.
    constexpr uint32_t kTarget = 6210;
    auto* const target = new KX_ServerActor_NPC(kTarget);
    const Tavik_Vector_3 where(12.0f, -1.0f, 40.0f);
    target->SetPosition(where);
    ASSERT_EQ(KX_ServerEntity_HittableObject::s_xList.FindObject(kTarget), target);
    cannon.FireRocketAtTarget(kTarget);
    const KX_ServerEntity_SupportArmourRocket* rocket = nullptr;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::GetList(), false); !it.Done();
         it.Next(false)) {
        if (const auto* const found = dynamic_cast<const KX_ServerEntity_SupportArmourRocket*>(it.GetCurrent())) {
            rocket = found;
        }
    }
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetTargetGuid(), kTarget);
    EXPECT_EQ(rocket->GetTargetPosition(), where) << "not the world origin";
}

TEST_F(ArmourCannon, TheCannonsNeverSpendARound) {
    for (uint32_t id : {KX_WEAPON_SUPPORT_ARMOUR_CANNON, KX_WEAPON_TACTICAL_ARMOUR_CANNON}) {
        std::unique_ptr<KX_Weapon> cannon(KX_Weapon::CreateServerWeapon(kOwner, id));
        ASSERT_NE(cannon, nullptr);
        cannon->SetAI(true);
        const uint32_t clip = cannon->GetAmmoInWeapon();
        for (int round = 0; round < 5; ++round) {
            EXPECT_TRUE(cannon->FireRound());
        }
        EXPECT_EQ(cannon->GetAmmoInWeapon(), clip) << id;
        EXPECT_EQ(cannon->GetBurstFireRounds(), 4u);
        EXPECT_EQ(cannon->GetNPCBurstLength(), -1);
    }
}

TEST(ArmourCannonCasings, LeaveAtSpeedsFromOnePointEightUpToTwoPointTwo) {
    const Tavik_RandomGenerator saved = Tavik_Random::s_xSeededGenerator;
    float lowest = 10.0f;
    float highest = 0.0f;
    for (int casing = 0; casing < 2000; ++casing) {
        const float speed = KX_Weapon_SupportArmourCannon::DrawCasingSpeed();
        lowest = speed < lowest ? speed : lowest;
        highest = speed > highest ? speed : highest;
    }
    Tavik_Random::s_xSeededGenerator = saved;
    EXPECT_GE(lowest, 1.8f);
    EXPECT_LT(highest, 2.2f);
    EXPECT_LT(lowest, 1.85f) << "the draws spread over the range";
    EXPECT_GT(highest, 2.15f);
}

}  // namespace KX_Weapon_ArmourCannon_test_scope
}  // namespace
