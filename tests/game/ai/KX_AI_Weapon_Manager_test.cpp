// The NPC's trigger finger: bursts through the team's shoot slots, the line-of-fire check, melee
// blows, reloads, aborts, weapon position, grenade launches and the manned gun's turn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_Maths.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/ai/KX_AI_Weapon_Manager.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/ai/SensesSupport.h"

namespace ai_test {
namespace KX_AI_Weapon_Manager_test_scope {
namespace {

constexpr uint32_t kShooter = 40;
constexpr uint32_t kMate = 41;
constexpr uint32_t kPlayer = 900;

// An NPC weapon with a fixed burst and a clip of 30 that counts its reload requests.
class TestWeapon : public KX_Weapon {
public:
    explicit TestWeapon(uint32_t owner) : KX_Weapon(owner, 4) { SetAI(true); }
    uint32_t GetType() const override { return m_uTestType; }
    int32_t GetNPCBurstLength() const override { return 3; }
    uint32_t GetClipSize() const override { return 30; }
    uint32_t GetAmmoInInventory() const override { return 0xFFFFFFFFu; }
    bool RequestReload() override {
        ++m_iReloads;
        return true;
    }
    // The weapon fires one round of its burst.
    void FireOne() { RequestAbortBurstFire(); }
    int m_iReloads = 0;
    uint32_t m_uTestType = 4;
};

// Something the damage service can hit that has no body to aim at.
class BodilessTarget : public KX_ServerEntity_HittableObject {
public:
    explicit BodilessTarget(uint32_t guid) : Tavik_Entity_Server(guid) {}
    const KX_DamageBlock* GetResistance() const override { return nullptr; }
};

std::vector<KX_Msg_Damage>& Blows() {
    static std::vector<KX_Msg_Damage> blows;
    return blows;
}

bool RecordBlow(Tavik_Message* message) {
    KX_Msg_Damage blow;
    if (message->m_usID == KX_Msg_Damage::kMessageID && Tavik_MessageData::Read(*message, blow)) {
        Blows().push_back(blow);
    }
    return true;
}

class WeaponManager : public SensesWorld {
protected:
    void SetUp() override {
        SensesWorld::SetUp();
        m_pxShooter = MakeNPC(kShooter, 4, {0, 0, 0});
        m_pxShooter->SetBBIndex(KX_BoundingBox_System::kNoBox);
        m_pxAI = m_pxShooter->GetAISystem();
        // Its own kind are friends.
        m_pxAI->GetTacticalSystem().SetAllegianceLevel(
            static_cast<uint32_t>(KX_AI_Tactical_System::CharTypeToAllegiance(4)), 2);
        m_pxWeapon = new TestWeapon(kShooter);
        m_pxWeapon->SetAmmoInWeapon(30);
        Manager().SetWeapon(m_pxWeapon);
        m_pxPlayer = MakePlayer(kPlayer, {0, 0, 10});
        m_pxPlayer->SetBBIndex(KX_BoundingBox_System::kNoBox);
        m_xSavedDelivery = Tavik_Network::s_xEntityDelivery;
        Tavik_Network::s_xEntityDelivery.m_pfnDeliverToServerEntity = &RecordBlow;
        Blows().clear();
    }
    void TearDown() override {
        Tavik_Network::s_xEntityDelivery = m_xSavedDelivery;
        delete m_pxWeapon;
        SensesWorld::TearDown();
    }
    KX_AI_Weapon_Manager& Manager() { return m_pxAI->GetWeaponManager(); }
    KX_ServerActor_NPC* MakeMate(uint32_t guid, const Tavik_Vector_3& position) {
        KX_ServerActor_NPC* const mate = MakeNPC(guid, 4, position);
        mate->SetBBIndex(KX_BoundingBox_System::kNoBox);
        return mate;
    }

    KX_ServerActor_NPC* m_pxShooter = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    TestWeapon* m_pxWeapon = nullptr;
    KX_ServerActor_Player* m_pxPlayer = nullptr;
    Tavik_Network_EntityDelivery m_xSavedDelivery;
};

TEST_F(WeaponManager, ABurstHoldsASlotUntilTheWeaponHasFiredIt) {
    Manager().ShootBurst(kPlayer, nullptr);
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_RUNNING);
    EXPECT_EQ(m_pxWeapon->GetRemainingRoundsInBurst(), 3u);
    EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), 1u);
    EXPECT_FLOAT_EQ(Manager().GetLastAttackTime(), Tavik_Timers::s_fLocalScaledTime);

    // A second order while the first runs changes nothing.
    Manager().ShootBurst(kPlayer, nullptr);
    EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), 1u);
    EXPECT_EQ(m_pxWeapon->GetRemainingRoundsInBurst(), 3u);

    // The weapon points from 1.5 m up at the player's feet (he has no box to raise the aim by).
    Manager().Update();
    EXPECT_EQ(Manager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_BURST);
    const Tavik_Vector_3 aim = Manager().GetAimDirection();
    EXPECT_NEAR(aim.x, 0.0f, 1e-4f);
    EXPECT_NEAR(aim.y, 1.5f, 1e-4f);
    EXPECT_NEAR(aim.z, 10.0f, 1e-4f);

    m_pxWeapon->FireOne();
    Manager().Update();
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_BURST_DONE);
    EXPECT_EQ(Manager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_NONE);
    EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), 0u);
}

// A shot meant to miss a given point passes a tenth of the distance beside it (up to an eighth more), on
// the side a coin toss picks: bit 1 of the first draw, the extra from the second.
TEST_F(WeaponManager, TheMissSideIsTheDrawsSecondBit) {
    const Tavik_Vector_3 point(0.0f, 0.0f, 10.0f);
    Manager().ShootBurst(kPlayer, &point);
    ASSERT_EQ(Manager().GetGivenPosition(), point);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Tavik_Random::s_xSharedGenerator.Seed(seed * 0x9E3779B9u, seed * 12345u);
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        const bool positive = (copy.Step() & 2u) != 0;
        const float offset = 1.0f + 0.125f * copy.GetUniformFloat();
        Manager().AimWeaponToMiss(m_pxPlayer);
        EXPECT_FLOAT_EQ(Manager().GetAimDirection().x, positive ? offset : -offset) << "seed " << seed;
        EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, copy.m_uA);
    }
}

TEST_F(WeaponManager, BurstsFailWithoutSlotTargetOrWeapon) {
    for (uint32_t guid = 1; guid <= KX_ServerEntity_AITeam::kNumShootSlots; ++guid) {
        ASSERT_TRUE(m_pxTeam->RequestShootSlot(guid));
    }
    Manager().ShootBurst(kPlayer, nullptr);
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_FAILED);
    EXPECT_EQ(m_pxWeapon->GetRemainingRoundsInBurst(), 0u);
    m_pxTeam->FinishedWithShootSlot(1);

    // A target without a body (gone by the next update).
    Manager().ShootBurst(kPlayer + 1, nullptr);
    ASSERT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_RUNNING);
    Manager().Update();
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_FAILED);
    EXPECT_EQ(Manager().GetTargetGuid(), 999u);
    EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), 3u);

    // Something hittable without a body is no target, while the player's hittable part is his body.
    const BodilessTarget* const bodiless = new BodilessTarget(kPlayer + 2);
    ASSERT_EQ(KX_ServerEntity_HittableObject::s_xList.FindObject(kPlayer + 2), bodiless);
    EXPECT_EQ(bodiless->AsPhysicalObject(), nullptr);
    EXPECT_FALSE(Manager().CheckForAndWarnGuysInTheWay(kPlayer + 2));
    const KX_ServerEntity_HittableObject* const player = KX_ServerEntity_HittableObject::s_xList.FindObject(kPlayer);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->AsPhysicalObject(), static_cast<const KX_ServerEntity_PhysicalObject*>(m_pxPlayer));

    // No weapon at all: refused and the slot given back.
    Manager().SetWeapon(nullptr);
    Manager().ShootBurst(kPlayer, nullptr);
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_FAILED);
    EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), 3u);
}

TEST_F(WeaponManager, ATeamMateInTheLineOfFireIsAskedToMove) {
    struct Case {
        Tavik_Vector_3 mate;
        bool blocks;
    };
    // The line runs from (0, -1, 0) to (0, -1, 10); a team-mate without a box is 1 m wide.
    const Case cases[] = {
        {{0.9f, 0, 5}, true},
        {{1.1f, 0, 5}, false},
        {{0.0f, 0, -2}, false},  // behind the shooter
        {{0.0f, 0, 12}, false},  // behind the target
    };
    uint32_t guid = kMate;
    // A hostile NPC in the team is shot through.
    KX_ServerActor_NPC* const hostile = MakeMate(kMate, {0.5f, 0, 5});
    hostile->SetCharType(5);
    Manager().ShootBurst(kPlayer, nullptr);
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_RUNNING);
    hostile->SetHealth(0.0f);
    for (const Case& c : cases) {
        KX_ServerActor_NPC* const mate = MakeMate(++guid, c.mate);
        Manager().AbortAllCommands();
        Manager().ShootBurst(kPlayer, nullptr);
        EXPECT_EQ(Manager().GetStatus(),
                  c.blocks ? KX_AI_Weapon_Manager::STATUS_MATE_IN_THE_WAY : KX_AI_Weapon_Manager::STATUS_RUNNING)
            << c.mate.x << " " << c.mate.z;
        EXPECT_EQ(m_pxTeam->GetOOTWEntry(guid) != nullptr, c.blocks);
        EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), c.blocks ? 0u : 1u);
        mate->SetHealth(0.0f);
    }
    // A dead team-mate in the way blocks nothing.
    Manager().AbortAllCommands();
    Manager().ShootBurst(kPlayer, nullptr);
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_RUNNING);
}

// The check walks every NPC and goes by the team its mind names, not by the team's member list.
TEST_F(WeaponManager, OnlyActiveUnpausedMatesOfTheShootersTeamAreAskedToMove) {
    struct Case {
        const char* what;
        void (*prepare)(KX_ServerActor_NPC& mate);
        bool warned;
    };
    const Case cases[] = {
        {"a mate", [](KX_ServerActor_NPC&) {}, true},
        {"another team's NPC", [](KX_ServerActor_NPC& mate) { mate.GetAISystem()->SetTeamGuid(kTeamGuid + 1); }, false},
        {"a paused mate", [](KX_ServerActor_NPC& mate) { mate.GetAISystem()->SetPaused(true); }, false},
        {"an inactive mate", [](KX_ServerActor_NPC& mate) { mate.SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, false); },
         false},
    };
    uint32_t guid = kMate;
    for (const Case& c : cases) {
        // Out of the team's list, in the team by its mind.
        KX_ServerActor_NPC* const mate = MakeNPC(++guid, 4, {0.5f, 0, 5}, false);
        mate->SetBBIndex(KX_BoundingBox_System::kNoBox);
        mate->GetAISystem()->SetTeamGuid(kTeamGuid);
        c.prepare(*mate);
        EXPECT_EQ(Manager().CheckForAndWarnGuysInTheWay(kPlayer), c.warned) << c.what;
        EXPECT_EQ(m_pxTeam->GetOOTWEntry(guid) != nullptr, c.warned) << c.what;
        mate->SetHealth(0.0f);
    }

    // Friends and a hostile kind in turn along one walk: each is judged by its own kind.
    const uint32_t first = guid + 1;
    const int32_t kinds[] = {4, 5, 4, 5};
    for (const int32_t kind : kinds) {
        MakeNPC(++guid, kind, {0.5f, 0, 5})->SetBBIndex(KX_BoundingBox_System::kNoBox);
    }
    EXPECT_TRUE(Manager().CheckForAndWarnGuysInTheWay(kPlayer));
    for (uint32_t index = 0; index < 4; ++index) {
        EXPECT_EQ(m_pxTeam->GetOOTWEntry(first + index) != nullptr, kinds[index] == 4) << "kind " << kinds[index];
    }
}

TEST_F(WeaponManager, AbortingShootingLeavesAPanicBurstUnlessAsked) {
    Manager().PanicShootBurst();
    EXPECT_EQ(m_pxWeapon->GetRemainingRoundsInBurst(), 6u);
    Manager().AbortShootCommands(false);
    EXPECT_EQ(Manager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_PANIC_BURST);
    EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), 1u);
    Manager().AbortShootCommands(true);
    EXPECT_EQ(Manager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_NONE);
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_NONE);
    EXPECT_EQ(m_pxWeapon->GetRemainingRoundsInBurst(), 0u);
    EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), 0u);

    // Without a weapon a panic burst ends at the next update (the NPC has none to hand over either).
    m_pxShooter->SetCurrentWeapon(nullptr);
    Manager().SetWeapon(nullptr);
    Manager().PanicShootBurst();
    EXPECT_EQ(Manager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_PANIC_BURST);
    Manager().Update();
    EXPECT_EQ(Manager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_NONE);
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_FAILED);
    EXPECT_EQ(m_pxTeam->GetNumShootSlotsTaken(), 0u);
}

TEST_F(WeaponManager, AHalfClipIsToppedUpOnlyWithNoThreatKnown) {
    m_pxWeapon->SetAmmoInWeapon(15);
    Manager().Update();
    EXPECT_EQ(m_pxWeapon->m_iReloads, 1);
    // Not again until two seconds have passed.
    for (int frame = 0; frame < 60; ++frame) {
        Manager().Update();
    }
    EXPECT_EQ(m_pxWeapon->m_iReloads, 1);
    for (int frame = 0; frame < 61; ++frame) {
        Manager().Update();
    }
    EXPECT_EQ(m_pxWeapon->m_iReloads, 2);
    // An empty weapon always reloads.
    m_pxWeapon->SetAmmoInWeapon(0);
    Manager().Update();
    EXPECT_EQ(m_pxWeapon->m_iReloads, 3);
}

TEST_F(WeaponManager, AMeleeBlowLandsAfterTheSwing) {
    struct Case {
        int32_t charType;
        float damage;
    };
    for (const Case c : {Case{25, 60.0f}, Case{4, 15.0f}}) {
        Blows().clear();
        m_pxShooter->SetCharType(c.charType);
        KX_ServerActor_NPC* const victim = MakeMate(kMate + static_cast<uint32_t>(c.charType), {0, 0, 1});
        m_pxAI->GetMovementSystem().CacheClosestGuids();
        Manager().MeleeAttack();
        EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(KX_AI_Weapon_Manager::ANIM_REQUEST_MELEE));
        for (int frame = 0; frame < 20; ++frame) {
            Manager().Update();
        }
        EXPECT_TRUE(Blows().empty());
        for (int frame = 0; frame < 2; ++frame) {
            Manager().Update();
        }
        ASSERT_EQ(Blows().size(), 1u);
        EXPECT_FLOAT_EQ(Blows()[0].m_fTotalDamage, c.damage);
        EXPECT_EQ(Blows()[0].m_uWeapon, 79u);
        EXPECT_EQ(Blows()[0].m_uAttackerGuid, kShooter);
        victim->SetHealth(0.0f);
    }
    // A victim dead before the blow lands gets nothing.
    Blows().clear();
    KX_ServerActor_NPC* const victim = MakeMate(kMate + 50, {0, 0, 1});
    m_pxAI->GetMovementSystem().CacheClosestGuids();
    Manager().MeleeAttack();
    victim->SetHealth(0.0f);
    for (int frame = 0; frame < 30; ++frame) {
        Manager().Update();
    }
    EXPECT_TRUE(Blows().empty());
}

TEST_F(WeaponManager, TheWeaponSitsAboveTheFeetWithoutATwin) {
    Manager().CalculateWeaponPosition();
    EXPECT_FLOAT_EQ(Manager().GetWeaponPosition().y, -1.5f);
    m_pxAI->GetCurrentAnimRequests().AddFlag(KX_AI_Weapon_Manager::ANIM_REQUEST_CROUCHED);
    Manager().CalculateWeaponPosition();
    EXPECT_FLOAT_EQ(Manager().GetWeaponPosition().y, -0.5f);
}

TEST_F(WeaponManager, AMannedGunFiresFromItsClientHalfsMuzzleOrElseFromTheFallbackHeight) {
    constexpr uint32_t kGun = 950;
    auto* const held = new KX_ServerEntity_GunEmplacement(kGun, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
    ASSERT_TRUE(held->TakeFocus(kShooter));
    Manager().UseGunEmplacement(kGun);
    Manager().CalculateWeaponPosition();
    EXPECT_EQ(Manager().GetWeaponPosition(), Tavik_Vector_3(0, -1.5f, 0)) << "no client half: the fallback";
    const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
    Tavik_Entity_System::NextClientGuid = kGun;
    Tavik_Message create;
    create.m_uSource = kGun;
    auto* const gun = new KX_ClientEntity_HeavyMachineGunEmplacement(create);
    Tavik_Entity_System::NextClientGuid = waiting;
    ASSERT_EQ(gun->GetGuid(), kGun);
    gun->TeleportTo(Tavik_Vector_3(2.0f, -1.0f, 3.0f), Tavik_Matrix_3x3());
    Tavik_Vector_3 muzzle;
    gun->GetMuzzleFlashPosition(muzzle, 0, nullptr);
    Manager().CalculateWeaponPosition();
    EXPECT_EQ(Manager().GetWeaponPosition(), muzzle);
    EXPECT_EQ(Manager().GetWeaponPosition(), Tavik_Vector_3(2.0f, -1.0f, 3.0f)) << "a gun without its model: its place";
    // A gun another has taken over is not his to fire from.
    held->TakeFocus(999);
    Manager().CalculateWeaponPosition();
    EXPECT_EQ(Manager().GetWeaponPosition(), Tavik_Vector_3(0, -1.5f, 0));
    Manager().FinishedWithGunEmplacement(kGun);
    Manager().CalculateWeaponPosition();
    EXPECT_EQ(Manager().GetWeaponPosition(), Tavik_Vector_3(0, -1.5f, 0));
}

TEST_F(WeaponManager, AGrenadeIsReleasedAfterOneSecondAndTheThrowEndsAfterTwo) {
    Manager().CalculateWeaponPosition();
    Tavik_Vector_3 velocity;
    Tavik_Vector_3 position;
    // 10 m off at the hand's height: 5 and 7.5 m/s fall short, 10 m/s reaches 9.5 m.
    Manager().SetLaunchVelocityAndPositionForGrenade({0, -1.5f, 10}, velocity, position);
    EXPECT_NEAR(velocity.Length(), 10.0f, 1e-3f);
    EXPECT_LT(velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(position.y, -1.5f);
    // Out of reach even at 30 m/s: thrown at 30 with an elevation tangent of 2.
    Manager().SetLaunchVelocityAndPositionForGrenade({0, -1.5f, 500}, velocity, position);
    EXPECT_NEAR(velocity.Length(), 30.0f, 1e-3f);
    EXPECT_NEAR(-velocity.y / velocity.z, 2.0f, 1e-4f);

    Manager().ThrowGrenade({0, 0, 10});
    EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(KX_AI_Weapon_Manager::ANIM_REQUEST_THROW));
    Tavik_Timers::s_fGameTime = 0.25f;
    for (int step = 0; step < 4; ++step) {
        Manager().Update();
    }
    EXPECT_EQ(Manager().GetFlags() & KX_AI_Weapon_Manager::FLAG_GRENADE_RELEASED, 0u);
    Manager().Update();
    EXPECT_NE(Manager().GetFlags() & KX_AI_Weapon_Manager::FLAG_GRENADE_RELEASED, 0u);
    for (int step = 0; step < 3; ++step) {
        Manager().Update();
    }
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_RUNNING);
    Manager().Update();
    EXPECT_EQ(Manager().GetStatus(), KX_AI_Weapon_Manager::STATUS_GRENADE_THROWN);
    EXPECT_EQ(Manager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_NONE);
}

// The manned gun turns towards the target within 45 degrees of its own rest orientation, whichever way
// the last user left it.
TEST_F(WeaponManager, AMannedGunTurnsTowardsTheTargetWithinItsLimits) {
    constexpr uint32_t kGun = 951;
    auto* const gun = new KX_ServerEntity_GunEmplacement(kGun, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
    gun->SetRestOrientation(Tavik_Matrix_3x3());
    Tavik_Matrix_3x3 leftTurned;
    Tavik_Maths::OrientationFromDirection(leftTurned, {std::sin(0.7f), 0.0f, std::cos(0.7f)});
    gun->SetOrientation(leftTurned);
    const auto yaw = [gun] {
        const Tavik_Vector_3 forward = gun->GetOrientation().GetColumn(2);
        return std::atan2(forward.x, forward.z);
    };
    ASSERT_TRUE(gun->TakeFocus(kShooter));
    Manager().UseGunEmplacement(kGun);
    Manager().SetTargetGuid(kPlayer);
    const float sixty = 1.0471976f;
    m_pxPlayer->SetPosition({10.0f * std::sin(sixty), 0.0f, 10.0f * std::cos(sixty)});
    Manager().SetEmplacementOrientation();
    EXPECT_NEAR(yaw(), 0.7853982f, 1e-4f) << "sixty degrees asked, forty-five given";
    // Within the limits the gun points straight at the target.
    m_pxPlayer->SetPosition({10.0f * std::sin(-0.3f), 0.0f, 10.0f * std::cos(-0.3f)});
    Manager().SetEmplacementOrientation();
    EXPECT_NEAR(yaw(), -0.3f, 1e-4f);
    Manager().FinishedWithGunEmplacement(kGun);
}

TEST(AITeamSlots, ShootSlotsAndOutOfTheWayEntries) {
    KX_ServerEntity_AITeam team(701);
    // A member asking twice holds two slots; a fifth request is refused.
    EXPECT_TRUE(team.RequestShootSlot(5));
    EXPECT_TRUE(team.RequestShootSlot(5));
    EXPECT_TRUE(team.RequestShootSlot(6));
    EXPECT_TRUE(team.RequestShootSlot(7));
    EXPECT_FALSE(team.RequestShootSlot(8));
    team.FinishedWithShootSlot(5);
    EXPECT_EQ(team.GetNumShootSlotsTaken(), 3u);
    EXPECT_TRUE(team.RequestShootSlot(8));

    for (uint32_t guid = 1; guid <= 9; ++guid) {
        team.AddOOTWEntry(guid);
    }
    EXPECT_EQ(team.GetNumOOTWEntries(), 8u);
    EXPECT_EQ(team.GetOOTWEntry(9), nullptr);
    team.AddOOTWEntry(3);
    EXPECT_EQ(team.GetNumOOTWEntries(), 8u);
    team.RemoveOOTWEntry(3);
    EXPECT_EQ(team.GetOOTWEntry(3), nullptr);
    team.AddOOTWEntry(9);
    EXPECT_NE(team.GetOOTWEntry(9), nullptr);
}

}  // namespace
}  // namespace KX_AI_Weapon_Manager_test_scope
}  // namespace ai_test
