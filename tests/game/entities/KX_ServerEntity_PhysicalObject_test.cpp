// The server object base: the damage road with its statistics, kill moves, fire and its spread, falling
// damage, rigid parents, the save record of both versions, teleports to the client half and the relay of
// impact reports.
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Dynamics.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "tests/game/entities/GameObjectTestSupport.h"
#include "tools/lib/GameObjectRecordWriter.h"

namespace {
namespace KX_ServerEntity_PhysicalObject_test_scope {

using game_object_test::Bytes;
using game_object_test::ClientProp;
using game_object_test::GameObjectWorld;
using game_object_test::kOtherAttacker;
using game_object_test::kPlayer;
using game_object_test::kPropType;
using game_object_test::ServerProp;
using entity_test::Events;

// GUIDs of the objects the tests build. Further objects in a test take kProp + 1 and up, so
// kParent is the same number as kProp + 1, and a test that needs a parent must not also make a
// neighbour under that GUID.
constexpr uint32_t kProp = 200100;
constexpr uint32_t kParent = 200101;
// The value that stands for no entity: GetParentEntity and GetFireInstigator return it when
// nothing is set, and AttachToObject refuses it as a parent.
constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kPush = KX_ServerEntity_PhysicalObject::DAMAGE_FLAG_PUSH;
constexpr uint32_t kBurn = KX_ServerEntity_PhysicalObject::DAMAGE_FLAG_BURNING;
constexpr uint32_t kKill = KX_ServerEntity_PhysicalObject::DAMAGE_FLAG_KILL;

// Adds kill-move cutscenes to the shared world. The fixture owns each cutscene it starts, and a
// test can hold several at once, because starting a new one does not drop the earlier ones.
class ServerObject : public GameObjectWorld {
protected:
    void TearDown() override {
        // The cutscenes go before the base class takes the world down. Left to the member's own
        // destructor they would outlive that call, since fixture members are destroyed only after
        // TearDown has returned.
        m_xCutscenes.clear();
        GameObjectWorld::TearDown();
    }

    // A kill move between the two GUIDs, playing until the test ends.
    void PlayKillMove(uint32_t attacker, uint32_t victim) {
        m_xCutscenes.push_back(std::make_unique<KX_Cutscene_KillMove>(attacker, victim));
        // The qualified name calls the base class version directly, so an override in the kill
        // move class would not run here.
        m_xCutscenes.back()->KX_Cutscene::Initialise();  // started without its play message
        Tavik_Cutscene_System::Update();
    }

    // What the burn time of the next ignition will be, from a copy of the seeded generator.
    static float NextBurnTime() {
        // Stepping a copy leaves the real generator where it was, so the ignition that follows
        // draws the same number. Call this right before the fire is lit: any other draw in
        // between, or a call after ignition, predicts the wrong value.
        Tavik_RandomGenerator copy = Tavik_Random::s_xSeededGenerator;
        // Dropping the lowest bit of a 32-bit draw leaves 31 bits, and dividing by 2 to the 31st
        // maps them to 0 to 1. A draw of 0x80000000 becomes 0x40000000, then 0.5, so 3.25 seconds.
        // The largest draws round up to exactly 1 as a float, which is why 4.0 itself is a
        // possible burn time.
        return 2.5f + 1.5f * (static_cast<float>(copy.Step() >> 1) / 2147483648.0f);
    }

    std::vector<std::unique_ptr<KX_Cutscene_KillMove>> m_xCutscenes;
};

// ---- The damage road ------------------------------------------------------------------------------------------

struct DamageRow {
    // Becomes the last part of the generated test's name, so it has to be unique in its table and
    // hold just letters, digits and underscores.
    const char* name;
    bool damageable;
    float health;
    uint32_t flags;
    float total;
    bool inKillMove;
    float expectedHealth;
    // The damage credited to the player is capped by the health the object had before the hit, so
    // it can be lower than the total sent.
    uint32_t expectedDamageDealt;
    uint32_t expectedKills;
};

class DamageTable : public ServerObject, public testing::WithParamInterface<DamageRow> {};

TEST_P(DamageTable, HealthStatisticsAndKills) {
    const DamageRow& row = GetParam();
    ServerProp* const prop = MakeProp(kProp, {}, row.health, row.damageable);
    if (row.inKillMove) {
        // Here the object is the victim of the move. The test after this table makes it the
        // attacker, so both roles are covered.
        PlayKillMove(kOtherAttacker, kProp);
    }
    SendDamage(kProp, Damage(row.total, row.flags));

    EXPECT_FLOAT_EQ(prop->GetHealth(), row.expectedHealth);
    EXPECT_EQ(m_pxPlayer->m_uDamageDealt, row.expectedDamageDealt);
    EXPECT_EQ(m_pxPlayer->m_uKills, row.expectedKills);
}

// The rows separate three results of a hit: health lost, damage credited and kill credited. Thirty
// against 20 health credits 20, while thirty against an object that is not damageable credits the
// full 30 though its health stays at 50. The kill flag goes past the damageable check and credits
// a kill but no damage. A kill move blocks all three, even with the kill flag set, and a dead
// object gives no second kill.
INSTANTIATE_TEST_SUITE_P(
    ServerObject, DamageTable,
    testing::Values(DamageRow{"ThirtyAgainstTwentyRegistersTwentyAndKills", true, 20.0f, 0, 30.0f, false, 0.0f, 20, 1},
                    DamageRow{"ThirtyAgainstFiftyLeavesTwenty", true, 50.0f, 0, 30.0f, false, 20.0f, 30, 0},
                    DamageRow{"ExactlyTheHealthKills", true, 30.0f, 0, 30.0f, false, 0.0f, 30, 1},
                    DamageRow{"NotDamageableRegistersButLosesNothing", false, 50.0f, 0, 30.0f, false, 50.0f, 30, 0},
                    DamageRow{"FlagTenKillsEvenWhenNotDamageable", false, 50.0f, kKill, 5.0f, false, 0.0f, 0, 1},
                    DamageRow{"KillMoveParticipantIsUntouched", true, 20.0f, kKill | kPush | kBurn, 30.0f, true, 20.0f,
                              0, 0},
                    DamageRow{"DeadObjectTakesNoMore", true, 0.0f, 0, 30.0f, false, 0.0f, 0, 0}),
    [](const testing::TestParamInfo<DamageRow>& info) { return std::string(info.param.name); });

TEST_F(ServerObject, AKillMoveParticipantIsNeitherPushedNorSetOnFire) {
    ServerProp* const prop = MakeProp(kProp);
    // No object has GUID 5. Taking part in the move is decided by the GUIDs the cutscene holds, so
    // the other participant need not exist.
    PlayKillMove(kProp, 5);
    KX_Msg_Damage damage = Damage(30.0f, kPush | kBurn);
    damage.m_xDirection = {0.0f, 0.0f, 4.0f};
    SendDamage(kProp, damage);

    EXPECT_FALSE(prop->IsBurning());
    EXPECT_EQ(prop->GetDynamicObject()->GetLinImpulse(), Tavik_Vector_3());

    // Another cutscene between other GUIDs does not protect it.
    Tavik_Cutscene_System::StopAllCutscenes();
    // The running move was stopped first, so the same damage message now meets a move that does
    // not name the object, and this time the fire takes hold.
    PlayKillMove(7, 8);
    SendDamage(kProp, damage);
    EXPECT_TRUE(prop->IsBurning());
}

TEST_F(ServerObject, PushAlongTheNormalisedDirectionScaledByTheDamageUnlessNoPush) {
    ServerProp* const prop = MakeProp(kProp);
    KX_Msg_Damage damage = Damage(40.0f, kPush);
    // The length of 4 is deliberate. The direction is normalised to (0, 0, 1) and 40 damage then
    // gives an impulse of 2, a twentieth of the damage. Used as it stands, the direction would
    // give 8.
    damage.m_xDirection = {0.0f, 0.0f, 4.0f};
    SendDamage(kProp, damage);
    EXPECT_EQ(prop->GetDynamicObject()->GetLinImpulse(), Tavik_Vector_3(0.0f, 0.0f, 2.0f));

    prop->SetObjectFlags(KX_ServerEntity_PhysicalObject::OBJECT_FLAG_NO_PUSH);
    SendDamage(kProp, damage);
    // The impulse of the first hit is still on the body, so the expected result is the unchanged 2
    // and not zero.
    EXPECT_EQ(prop->GetDynamicObject()->GetLinImpulse(), Tavik_Vector_3(0.0f, 0.0f, 2.0f));

    // A zero direction pushes nothing and an object without a body is still damaged.
    ServerProp* const bodiless = new ServerProp(kProp + 1, false);
    // This object is built directly with its body switched off, not through MakeProp, so its
    // health and damageable state are set by hand. The 40 damage then leaves 10 of its 50.
    bodiless->SetHealth(50.0f);
    bodiless->SetDamageable(true);
    damage.m_xDirection = {};
    SendDamage(kProp + 1, damage);
    EXPECT_FLOAT_EQ(bodiless->GetHealth(), 10.0f);
}

TEST_F(ServerObject, ADamageMessageWithoutItsWholePayloadIsNotHandled) {
    ServerProp* const prop = MakeProp(kProp);
    Bytes data = physical_object_test::Encode(Damage(30.0f));
    // One byte short is enough for a refusal: the handler has to check the size before it applies
    // anything, or a cut message would still cost health.
    data.pop_back();
    Tavik_Message message;
    message.m_usID = KX_Msg_Damage::kMessageID;
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.data();
    // The handler is called directly because the test needs its return value.
    EXPECT_FALSE(prop->HandleMessage(&message));
    // With no payload the data pointer is null as well, so the size has to be checked before the
    // pointer is read.
    message.m_uSize = 0;
    message.m_pData = nullptr;
    EXPECT_FALSE(prop->HandleMessage(&message));
    EXPECT_FLOAT_EQ(prop->GetHealth(), 100.0f);
}

TEST_F(ServerObject, KillMessageKillsOnceAndCountsNoKill) {
    ServerProp* const prop = MakeProp(kProp);
    Send(kProp, KX_ServerEntity_PhysicalObject::kMessageKill);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 0.0f);
    // The second message reaches an object that is already dead and has to leave it at zero. A
    // kill by message names no attacker, so the player's count stays where it was.
    Send(kProp, KX_ServerEntity_PhysicalObject::kMessageKill);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 0.0f);
    EXPECT_EQ(m_pxPlayer->m_uKills, 0u);
}

TEST_F(ServerObject, AKillWithWeaponFourIsCountedApartAndOnlyOnce) {
    MakeProp(kProp, {}, 10.0f);
    SendDamage(kProp, Damage(30.0f, 0, kPlayer, 4));
    // The object died from the first hit, so even the kill flag adds nothing here. The weapon's
    // own counter rises beside the general one and not in place of it: both end at 1.
    SendDamage(kProp, Damage(30.0f, kKill, kPlayer, 4));
    EXPECT_EQ(m_pxPlayer->m_uKills, 1u);
    EXPECT_EQ(m_pxPlayer->m_uWeapon4Kills, 1u);
}

// ---- Fire ---------------------------------------------------------------------------------------------------------

TEST_F(ServerObject, ASecondFireKeepsTheFirstInstigatorAndTimers) {
    ServerProp* const prop = MakeProp(kProp);
    // Taken before the damage is sent, because lighting the fire uses up this draw.
    const float burnTime = NextBurnTime();
    // Zero damage with the burning flag lights the fire without touching health, so the fire can
    // be watched alone.
    SendDamage(kProp, Damage(0.0f, kBurn, kPlayer));
    ASSERT_TRUE(prop->IsBurning());
    EXPECT_EQ(prop->GetFireInstigator(), kPlayer);
    EXPECT_FLOAT_EQ(prop->GetBurnTimeLeft(), burnTime);
    EXPECT_FLOAT_EQ(prop->GetFireSpreadTimer(), 2.0f);

    // Despite its name, this value acts as the length of one frame: each Update takes it off the
    // timers. One update at 0.5 brings the spread timer from 2.0 to 1.5. A second ignition that
    // restarted the fire would put it back to 2.0.
    Tavik_Timers::s_fGameTime = 0.5f;
    prop->Update();
    SendDamage(kProp, Damage(0.0f, kBurn, kOtherAttacker));
    EXPECT_EQ(prop->GetFireInstigator(), kPlayer);
    EXPECT_FLOAT_EQ(prop->GetBurnTimeLeft(), burnTime - 0.5f);
    EXPECT_FLOAT_EQ(prop->GetFireSpreadTimer(), 1.5f);
}

TEST_F(ServerObject, SeededFireKillsWhenItBurnsOutCreditingTheInstigator) {
    // Several seeds, so that the burn time is not one lucky value.
    for (uint32_t seed : {1u, 77u, 123456u, 0xDEADBEEFu}) {
        SCOPED_TRACE(seed);
        // The second word is three times the seed in unsigned arithmetic, so for the largest seed
        // it wraps modulo 2 to the 32nd, which is well defined.
        Tavik_Random::s_xSeededGenerator.Seed(seed, seed * 3u);
        // Each pass needs a GUID of its own, since the objects of earlier passes are still in the
        // world. The four seeds give 200101, 200177, 200556 and 200659. They stand in the same
        // place, but the earlier ones are dead by then and cannot catch fire from the new one.
        const uint32_t guid = kProp + seed % 1000;
        ServerProp* const prop = MakeProp(guid);
        const float burnTime = NextBurnTime();
        ASSERT_GE(burnTime, 2.5f);
        ASSERT_LE(burnTime, 4.0f);
        // Kills add up over the passes, so each pass compares with the count it started from.
        const uint32_t killsBefore = m_pxPlayer->m_uKills;
        SendDamage(guid, Damage(0.0f, kBurn, kPlayer));

        const float step = 0.05f;
        const float seconds = SecondsUntilDead(*prop, step, 10.0f);
        // Death can fall only on a step, so the measured time may differ from the burn time by up
        // to one step of 0.05. The extra thousandth covers the rounding of the summed steps.
        EXPECT_NEAR(seconds, burnTime, step + 1e-3f);
        EXPECT_FLOAT_EQ(prop->GetHealth(), 0.0f);
        EXPECT_FALSE(prop->IsBurning());
        EXPECT_EQ(prop->GetFireInstigator(), kNoGuid);
        EXPECT_EQ(m_pxPlayer->m_uKills, killsBefore + 1);
    }
}

TEST_F(ServerObject, FireBurnsOutWithoutKillingWhatMustNotDieOfIt) {
    ServerProp* const notDamageable = MakeProp(kProp, {}, 100.0f, false);
    // Ten units apart is well beyond the reach of spreading fire, so neither object takes burning
    // damage from the other and the health of 100 at the end depends on its own fire alone.
    ServerProp* const fireproof = MakeProp(kProp + 1, {10.0f, 0.0f, 0.0f});
    fireproof->m_bDiesFromFire = false;
    SendDamage(kProp, Damage(0.0f, kBurn));
    SendDamage(kProp + 1, Damage(0.0f, kBurn));
    Tavik_Timers::s_fGameTime = 0.5f;
    // Ten frames of 0.5 make 5 seconds, longer than the longest burn time of 4, so both fires have
    // gone out whatever the generator drew.
    for (int frame = 0; frame < 10; ++frame) {
        notDamageable->Update();
        fireproof->Update();
    }
    EXPECT_FALSE(notDamageable->IsBurning());
    EXPECT_FALSE(fireproof->IsBurning());
    EXPECT_FLOAT_EQ(notDamageable->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(fireproof->GetHealth(), 100.0f);
    EXPECT_EQ(m_pxPlayer->m_uKills, 0u);
}

TEST_F(ServerObject, FireSpreadsEveryTwoSecondsToLivingNeighboursCloserThanOne) {
    // The neighbours each test one limit: 0.9 is inside the reach, exactly 1.0 is already outside,
    // and the one at 0.5 is close enough but has no health.
    ServerProp* const burning = MakeProp(kProp);
    ServerProp* const near = MakeProp(kProp + 1, {0.9f, 0.0f, 0.0f});
    ServerProp* const atOne = MakeProp(kProp + 2, {0.0f, 1.0f, 0.0f});
    ServerProp* const dead = MakeProp(kProp + 3, {0.0f, 0.0f, 0.5f}, 0.0f);
    SendDamage(kProp, Damage(0.0f, kBurn, kPlayer));

    Tavik_Timers::s_fGameTime = 0.5f;
    // Three frames of 0.5 reach 1.5 seconds and the fourth reaches 2.0. Just the burning object is
    // updated, so the neighbours' own timers cannot affect the result.
    for (int frame = 0; frame < 3; ++frame) {
        burning->Update();
    }
    EXPECT_FALSE(near->IsBurning()) << "spread before two seconds";
    burning->Update();
    // The shortest burn time is 2.5 seconds, so at 2.0 the source is certain to be alight still.
    ASSERT_TRUE(burning->IsBurning());
    EXPECT_TRUE(near->IsBurning());
    EXPECT_EQ(near->GetFireInstigator(), kPlayer);
    // Fire is passed on as a hit: the neighbour loses the burning damage at once, and the first
    // instigator is carried over, so a later death by fire is credited to the player.
    EXPECT_FLOAT_EQ(near->GetHealth(), 100.0f - KX_Damage_System::kBurningDamage);
    EXPECT_FALSE(atOne->IsBurning());
    EXPECT_FALSE(dead->IsBurning());
    EXPECT_FLOAT_EQ(atOne->GetHealth(), 100.0f);
    // The timer starts again at 2 seconds after each spread.
    EXPECT_FLOAT_EQ(burning->GetFireSpreadTimer(), 2.0f);
}

// ---- Falling damage ------------------------------------------------------------------------------------------------

struct FallRow {
    const char* name;
    float amount;
    float expectedHealth;
};

class FallingDamage : public ServerObject, public testing::WithParamInterface<FallRow> {};

// The limit of two is inclusive: 1.99 is dropped completely, while 2.0 is dealt in full and not
// merely the part above the limit.
TEST_P(FallingDamage, DealsTheAmountAsFallingDamageFromTwoUp) {
    ServerProp* const prop = MakeProp(kProp);
    prop->TakeFallingDamage(GetParam().amount);
    EXPECT_FLOAT_EQ(prop->GetHealth(), GetParam().expectedHealth);
}

INSTANTIATE_TEST_SUITE_P(ServerObject, FallingDamage,
                         testing::Values(FallRow{"JustBelowTwoDealsNothing", 1.99f, 100.0f},
                                         FallRow{"TwoDealsTwo", 2.0f, 98.0f}, FallRow{"TwelveDealsTwelve", 12.0f, 88.0f}),
                         [](const testing::TestParamInfo<FallRow>& info) { return std::string(info.param.name); });

TEST_F(ServerObject, FallingDamageIsTheFallComponentAndAddsTheObjectsResistance) {
    ServerProp* const prop = MakeProp(kProp);
    prop->m_bHasResistance = true;
    prop->m_xResistance[KX_DamageBlock::COMPONENT_FALLING] = -1.5f;
    // A large resistance in another component. If it were added to the fall as well, nothing would
    // be left of the damage. With the falling component alone, 4 plus -1.5 is 2.5, which leaves
    // 97.5.
    prop->m_xResistance[KX_DamageBlock::COMPONENT_A] = -50.0f;
    prop->TakeFallingDamage(4.0f);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 97.5f);
}

// ---- Parents -------------------------------------------------------------------------------------------------------

TEST_F(ServerObject, AnAttachedObjectFollowsItsParentRigidly) {
    ServerProp* const parent = MakeProp(kParent, {10.0f, 0.0f, 0.0f});
    ServerProp* const child = MakeProp(kProp, {11.0f, 0.0f, 2.0f});
    // Attaching records where the child stands at that moment relative to the parent: (11, 0, 2)
    // minus (10, 0, 0) gives (1, 0, 2). Later updates place the child from that offset.
    ASSERT_TRUE(child->AttachToObject(kParent));
    EXPECT_NE(child->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_ATTACHED, 0u);
    EXPECT_EQ(child->GetRelativePosition(), Tavik_Vector_3(1.0f, 0.0f, 2.0f));

    // The parent turns a quarter about y and moves; the child keeps its place on it.
    const Tavik_Matrix_3x3 quarter(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    parent->SetOrientation(quarter);
    parent->SetPosition({20.0f, -3.0f, 0.0f});
    // The child moves in its own Update, not when the parent is moved. The offset (1, 0, 2) turned
    // by the quarter is (2, 0, -1), and added to the parent at (20, -3, 0) it gives (22, -3, -1).
    child->Update();
    const Tavik_Vector_3 position = child->GetPosition();
    EXPECT_FLOAT_EQ(position.x, 22.0f);
    EXPECT_FLOAT_EQ(position.y, -3.0f);
    EXPECT_FLOAT_EQ(position.z, -1.0f);
    EXPECT_FLOAT_EQ(child->GetOrientation().m[0][2], 1.0f);
    EXPECT_FLOAT_EQ(child->GetOrientation().m[2][0], -1.0f);

    // A parent that is gone leaves the child where it is.
    parent->SetAsDestroyed();
    child->SetPosition({5.0f, 5.0f, 5.0f});
    // The child was put elsewhere after the parent was destroyed, so an update that still followed
    // the old parent would show as a jump away from (5, 5, 5).
    child->Update();
    EXPECT_EQ(child->GetPosition(), Tavik_Vector_3(5.0f, 5.0f, 5.0f));
}

TEST_F(ServerObject, AttachingToNothingFailsAndClearsTheAttachment) {
    MakeProp(kParent, {10.0f, 0.0f, 0.0f});
    ServerProp* const child = MakeProp(kProp, {11.0f, 0.0f, 0.0f});
    ASSERT_TRUE(child->AttachToObject(kParent));
    // Three parents that are refused: a GUID with no object, the value for none, and the child
    // itself.
    for (uint32_t guid : {424242u, kNoGuid, kProp}) {
        SCOPED_TRACE(guid);
        // Attached afresh on each pass, so that every failed attempt has a parent, a flag and an
        // offset to clear.
        ASSERT_TRUE(child->AttachToObject(kParent));
        EXPECT_FALSE(child->AttachToObject(guid));
        EXPECT_EQ(child->GetParentEntity(), kNoGuid);
        EXPECT_EQ(child->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_ATTACHED, 0u);
        EXPECT_EQ(child->GetRelativePosition(), Tavik_Vector_3());
    }
}

TEST_F(ServerObject, ARiderOfTheIndependentDynamicsIsNotPulledToItsParentsOrigin) {
    ServerProp* const vehicle = MakeProp(kParent, {10.0f, 0.0f, 0.0f});
    ServerProp* const rider = MakeProp(kProp, {0.0f, 0.0f, 0.0f});
    // The dynamics must be initialised before a system is added, and the vehicle's system must
    // exist before a rider joins it.
    KX_Dynamics::Initialise();
    KX_Dynamics::AddIndependentDynamicsSystem(kParent, vehicle->GetDynamicObject());
    // The place is given relative to the vehicle: (10, 0, 0) plus (0, -1, 3) puts the rider at
    // (10, -1, 3). The rider gets a parent GUID but not the attached flag. With that flag set, its
    // own Update would place it from an attachment offset it never recorded.
    rider->UseParentRelativeDynamics(kParent, Tavik_Matrix_3x3(), {0.0f, -1.0f, 3.0f});
    EXPECT_EQ(rider->GetParentEntity(), kParent);
    EXPECT_NE(rider->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_PARENT_RELATIVE, 0u);
    EXPECT_EQ(rider->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_ATTACHED, 0u);
    const Tavik_Vector_3 placed = rider->GetPosition();
    EXPECT_EQ(placed, Tavik_Vector_3(10.0f, -1.0f, 3.0f));
    rider->Update();
    EXPECT_EQ(rider->GetPosition(), placed);

    rider->StopUsingParentRelativeDynamics();
    EXPECT_EQ(rider->GetParentEntity(), kNoGuid);
    EXPECT_EQ(rider->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_PARENT_RELATIVE, 0u);
    KX_Dynamics::Shutdown();
}

// Riders and their vehicle deleted by a script's destroy message while the independent system carries
// them: the system keeps no pointer to a deleted body, and the riders left go back to the main update.
TEST_F(ServerObject, ARiderOrVehicleDestroyedByMessageLeavesTheIndependentDynamics) {
    constexpr uint32_t kSecondRider = 200102;
    ServerProp* const vehicle = MakeProp(kParent, {10.0f, 0.0f, 0.0f});
    ServerProp* const rider = MakeProp(kProp, {0.0f, 0.0f, 0.0f});
    ServerProp* const second = MakeProp(kSecondRider, {0.0f, 0.0f, 0.0f});
    KX_Dynamics::Initialise();
    KX_Dynamics::AddIndependentDynamicsSystem(kParent, vehicle->GetDynamicObject());
    rider->UseParentRelativeDynamics(kParent, Tavik_Matrix_3x3(), {0.0f, -1.0f, 3.0f});
    second->UseParentRelativeDynamics(kParent, Tavik_Matrix_3x3(), {1.0f, -1.0f, 3.0f});
    const KX_Dynamics_IndependentSystem& system = KX_Dynamics::g_axIndependentSystems[0];
    // Tells whether the vehicle's system still carries this GUID. The two out pointers are needed
    // for the call, and the returned pointer alone gives the answer.
    const auto riding = [](uint32_t guid) {
        const Tavik_Matrix_3x3* orientation = nullptr;
        const Tavik_Vector_3* position = nullptr;
        return KX_Dynamics::GetPosAndOriRelativeToIndependentDynamicsSystem(kParent, guid, &orientation,
                                                                            &position) != nullptr;
    };
    ASSERT_TRUE(riding(kProp));
    ASSERT_TRUE(riding(kSecondRider));

    Send(kProp, Tavik_Entity::kMessageDestroy);
    // The destroy message leaves the deletion to this flush. The checks on the system come after
    // it, when the body is really gone.
    Tavik_Entity_System::FlushDestroyList();
    ASSERT_EQ(Tavik_Entity_Server::s_xList.FindObject(kProp), nullptr);
    EXPECT_FALSE(riding(kProp));
    EXPECT_TRUE(riding(kSecondRider));
    // Runs the system with one rider left. A leftover pointer to the deleted rider's body would be
    // used here.
    KX_Dynamics::g_axIndependentSystems[0].Update();

    // Fetched before the vehicle is destroyed. The second rider outlives the vehicle, so this
    // pointer stays valid for the checks below.
    Tavik_Dynamic_Object* const secondBody = second->GetDynamicObject();
    ASSERT_TRUE(secondBody->IsExcludedFromMainUpdate());
    // The vehicle's body is the master of the system, so deleting it has to free the slot and
    // release the remaining rider. If the rider stayed excluded from the main update, nothing
    // would simulate it any more.
    Send(kParent, Tavik_Entity::kMessageDestroy);
    Tavik_Entity_System::FlushDestroyList();
    EXPECT_FALSE(system.IsInUse());
    EXPECT_EQ(system.m_pxMaster, nullptr);
    EXPECT_FALSE(secondBody->IsExcludedFromMainUpdate()) << "simulated by the main update again";
    KX_Dynamics::Update();
    KX_Dynamics::Shutdown();
}

// ---- Save and level data -------------------------------------------------------------------------------------------

TEST_F(ServerObject, ABurningAttachedSaveHoldsBothBlocksAndRestoresBoth) {
    MakeProp(kParent, {10.0f, 0.0f, 0.0f});
    ServerProp* const saved = MakeProp(kProp, {11.0f, 0.0f, 2.0f});
    // The low bits 0x5 are extra flags that must not reach the record. Together with the no-push
    // flag they show that the saved flags are masked.
    saved->SetObjectFlags(KX_ServerEntity_PhysicalObject::OBJECT_FLAG_NO_PUSH | 0x5);
    ASSERT_TRUE(saved->AttachToObject(kParent));
    SendDamage(kProp, Damage(0.0f, kBurn, kPlayer));
    const uint32_t engineBytes = saved->Tavik_ServerEntity_PhysicalObject::GetChunkBufferSize();
    // Version and flags take 8 bytes. The burning block takes 12: burn time, spread timer and
    // instigator. The parent block takes 52: a GUID of 4, a position of 12 and a matrix of 36. The
    // engine's own record follows.
    EXPECT_EQ(saved->GetChunkBufferSize(), 8u + 12u + 52u + engineBytes);
    const Bytes bytes = Save(*saved);

    ServerProp* const restored = new ServerProp(kProp + 1);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    // Nothing left over shows that reading takes exactly what saving wrote, with both optional
    // blocks present.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_TRUE(restored->IsBurning());
    EXPECT_FLOAT_EQ(restored->GetBurnTimeLeft(), saved->GetBurnTimeLeft());
    EXPECT_FLOAT_EQ(restored->GetFireSpreadTimer(), 2.0f);
    EXPECT_EQ(restored->GetFireInstigator(), kPlayer);
    EXPECT_EQ(restored->GetParentEntity(), kParent);
    EXPECT_EQ(restored->GetRelativePosition(), Tavik_Vector_3(1.0f, 0.0f, 2.0f));
    EXPECT_NE(restored->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_ATTACHED, 0u);
    // Only the two saved object flags travel.
    EXPECT_EQ(restored->GetObjectFlags(), KX_ServerEntity_PhysicalObject::OBJECT_FLAG_NO_PUSH);
    EXPECT_EQ(restored->GetPosition(), saved->GetPosition());
}

TEST_F(ServerObject, APlainSaveIsEightBytesBeforeTheEngineRecord) {
    ServerProp* const saved = MakeProp(kProp, {1.0f, 2.0f, 3.0f}, 40.0f);
    const Bytes bytes = Save(*saved);
    // Neither optional block takes up space when the object is not burning and has no parent.
    ASSERT_EQ(bytes.size(), 8u + saved->Tavik_ServerEntity_PhysicalObject::GetChunkBufferSize());
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t version = 0;
    uint32_t flags = 0;
    ASSERT_TRUE(reader.ReadU32(version) && reader.ReadU32(flags));
    EXPECT_EQ(version, 7u);
    EXPECT_EQ(flags, 0u);
}

TEST_F(ServerObject, VersionSixRestoresTheAttachmentAndNeverBurning) {
    tools::GameObjectPart part;
    part.version = 6;
    // With every flag bit set, reading these flags by the version seven rules would announce a
    // burning block. Version six has to ignore that, and of the object flags it keeps the top two
    // bits, 0xC0000000.
    part.flags = 0xFFFFFFFFu;
    part.version6Leading = {0x20000000u, 0x40400000u, 0x40800000u, 7u};
    part.parent = tools::GameObjectParent{kParent, {1.0f, 2.0f, 3.0f}, {0, 0, 1, 0, 1, 0, -1, 0, 0}};
    tools::PhysicalObjectPart engine;
    engine.health = 33.0f;
    Bytes gamePart;
    tools::GameObjectRecordWriter::GamePart(gamePart, part);
    // Version six has a fixed layout after its version word: 4 bytes of flags, 16 of leading words
    // and 52 of parent data make 72.
    ASSERT_EQ(gamePart.size(), 4u + 72u);
    const Bytes bytes = tools::GameObjectRecordWriter::Record(part, engine);

    ServerProp* const restored = new ServerProp(kProp);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_FALSE(restored->IsBurning());
    EXPECT_EQ(restored->GetParentEntity(), kParent);
    EXPECT_EQ(restored->GetRelativePosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(restored->GetRelativeOrientation().m[0][2], 1.0f);
    EXPECT_FLOAT_EQ(restored->GetRelativeOrientation().m[2][0], -1.0f);
    EXPECT_NE(restored->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_ATTACHED, 0u);
    EXPECT_EQ(restored->GetObjectFlags(), 0xC0000000u);
    EXPECT_FLOAT_EQ(restored->GetHealth(), 33.0f);
}

TEST_F(ServerObject, OtherVersionsCarryNothingBeforeTheEngineRecord) {
    tools::GameObjectPart part;
    // An unknown version is accepted, not refused. If flags or blocks were read for it, the engine
    // fields behind them would shift and the health and position below would come out wrong.
    part.version = 5;
    tools::PhysicalObjectPart engine;
    engine.health = 12.0f;
    engine.position = {4.0f, 5.0f, 6.0f};
    const Bytes bytes = tools::GameObjectRecordWriter::Record(part, engine);
    ServerProp* const restored = new ServerProp(kProp);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    EXPECT_FLOAT_EQ(restored->GetHealth(), 12.0f);
    EXPECT_EQ(restored->GetPosition(), Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(restored->GetParentEntity(), kNoGuid);
}

struct ShortRecordRow {
    const char* name;
    tools::GameObjectPart part;
    uint32_t keptBytes;  // of the game's part
};

class ShortRecord : public ServerObject, public testing::WithParamInterface<ShortRecordRow> {};

TEST_P(ShortRecord, IsRefusedAndChangesNothingOfTheObject) {
    Bytes bytes;
    tools::GameObjectRecordWriter::GamePart(bytes, GetParam().part);
    // Keeps the table honest: a row that cut nothing off would not be a short record.
    ASSERT_LT(GetParam().keptBytes, bytes.size());
    bytes.resize(GetParam().keptBytes);
    // Starts from a live object with a health of its own, so that a partly applied record would
    // show as a change.
    ServerProp* const restored = MakeProp(kProp, {}, 70.0f);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(restored->InitialiseFromChunkBuffer(reader));
    EXPECT_FALSE(restored->IsBurning());
    EXPECT_EQ(restored->GetParentEntity(), kNoGuid);
    EXPECT_EQ(restored->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_ATTACHED, 0u);
    EXPECT_FLOAT_EQ(restored->GetHealth(), 70.0f);
}

tools::GameObjectPart Part(uint32_t version, bool burning, bool parent) {
    tools::GameObjectPart part;
    part.version = version;
    if (burning) {
        // Assigning a block, even with default values, is what puts it in the record. Left alone,
        // it takes no bytes.
        part.burning = tools::GameObjectBurning{};
    }
    if (parent) {
        part.parent = tools::GameObjectParent{kParent};
    }
    return part;
}

// Each cut falls in a different field: 3 of the 4 version bytes, 2 of the 4 flag bytes, 7 of the
// 12 burning bytes, and 40 of the 52 parent bytes. In that fourth row the burning block is
// complete, yet the object must not be left burning, so nothing may be applied until the whole
// part has been read.
INSTANTIATE_TEST_SUITE_P(
    ServerObject, ShortRecord,
    testing::Values(ShortRecordRow{"NoVersionWord", Part(7, false, false), 3},
                    ShortRecordRow{"VersionSevenWithoutFlags", Part(7, false, false), 6},
                    ShortRecordRow{"BurningBlockCut", Part(7, true, false), 15},
                    ShortRecordRow{"ParentMatrixCut", Part(7, true, true), 8 + 12 + 40},
                    ShortRecordRow{"VersionSixOneByteShort", Part(6, false, true), 4 + 71}),
    [](const testing::TestParamInfo<ShortRecordRow>& info) { return std::string(info.param.name); });

TEST_F(ServerObject, LevelDataComesThroughTheChunkLoader) {
    tools::GameObjectPart part;
    part.flags = KX_ServerEntity_PhysicalObject::OBJECT_FLAG_SAVED;
    part.parent = tools::GameObjectParent{kParent, {0.0f, 1.0f, 0.0f}};
    tools::PhysicalObjectPart engine;
    engine.health = 64.0f;
    engine.damageableWord = 0x80000000u;
    const Bytes data = tools::GameObjectRecordWriter::Record(part, engine);
    // The hook stands in for the game's own creation of entities: the loader hands it the record
    // and the stream, and the new object reads its data from that stream in its constructor.
    entity_test::ServerChunkHook() = [](const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& stream) {
        new ServerProp(record.GetGuid(), stream);
        return true;
    };
    const Bytes record = tools::EntityFileWriter::EntityBytes({.guid = kProp, .type = kPropType, .data = data});
    ASSERT_TRUE(Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size())));
    // The cast gives null both when the object is missing and when it is of another type, so the
    // one check below covers both.
    auto* const prop = dynamic_cast<ServerProp*>(Tavik_Entity_Server::s_xList.FindObject(kProp));
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->m_bLevelDataRead);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 64.0f);
    EXPECT_TRUE(prop->IsDamageable());
    // The test makes no object with the parent's GUID. The link is stored as a number and does not
    // need the parent to be there when the level data is read.
    EXPECT_EQ(prop->GetParentEntity(), kParent);
    EXPECT_EQ(prop->GetObjectFlags(), KX_ServerEntity_PhysicalObject::OBJECT_FLAG_SAVED);
}

// ---- Teleport ------------------------------------------------------------------------------------------------------

struct TeleportRow {
    const char* name;
    Tavik_Matrix_3x3 orientation;
    Tavik_Vector_3 expectedEuler;
};

class Teleport : public ServerObject, public testing::WithParamInterface<TeleportRow> {};

TEST_P(Teleport, SendsTheAnglesAndTheClientRebuildsTheOrientation) {
    const TeleportRow& row = GetParam();
    ServerProp* const prop = MakeProp(kProp);
    // The client half shares the server object's GUID, which is how the teleport message finds it.
    ClientProp* const client = game_object_test::MakeClientProp(kProp);
    prop->TeleportTo({1.0f, 2.0f, 3.0f}, row.orientation);

    EXPECT_EQ(prop->GetPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(client->m_axReceived, std::vector<uint16_t>{KX_Msg_Teleport::kMessageID});
    ASSERT_EQ(client->m_xLastData.size(), KX_Msg_Teleport::kDataSize);
    Tavik_DataReader reader(client->m_xLastData.data(), KX_Msg_Teleport::kDataSize);
    KX_Msg_Teleport sent;
    ASSERT_TRUE(sent.Read(reader));
    EXPECT_NEAR(sent.m_xEuler.x, row.expectedEuler.x, 1e-6f);
    EXPECT_NEAR(sent.m_xEuler.y, row.expectedEuler.y, 1e-6f);
    EXPECT_NEAR(sent.m_xEuler.z, row.expectedEuler.z, 1e-6f);
    EXPECT_EQ(sent.m_xPosition, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(sent.m_ucFlags & 0x80, 0);
    // Two vectors of three floats fill 24 bytes, and the four bytes from offset 24 on have to go
    // out as zero.
    for (uint32_t index = 24; index < 28; ++index) {
        EXPECT_EQ(client->m_xLastData[index], 0) << index;
    }

    EXPECT_EQ(client->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    const Tavik_Matrix_3x3 rebuilt = client->GetCurrentOrientation();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The matrices are compared and not the angles, because straight up or down several
            // sets of angles describe the same orientation.
            EXPECT_NEAR(rebuilt.m[r][c], row.orientation.m[r][c], 1e-5f) << r << "," << c;
        }
    }
}

const float kHalfPi = 1.5707964f;

// The angles are pitch about x, yaw about y and roll about z. In the last row the matrix is a
// quarter yaw times a quarter pitch: row 0 is (0, 1, 0), row 1 is (0, 0, -1) and row 2 is (-1, 0,
// 0), so both angles come back as half pi with no roll.
INSTANTIATE_TEST_SUITE_P(
    ServerObject, Teleport,
    testing::Values(
        TeleportRow{"Identity", Tavik_Matrix_3x3(), {0.0f, 0.0f, 0.0f}},
        TeleportRow{"QuarterYaw", Tavik_Matrix_3x3(0, 0, 1, 0, 1, 0, -1, 0, 0), {0.0f, kHalfPi, 0.0f}},
        TeleportRow{"HalfRoll", Tavik_Matrix_3x3(-1, 0, 0, 0, -1, 0, 0, 0, 1), {0.0f, 0.0f, 3.1415927f}},
        // Looking straight up or down: the roll folds into the yaw.
        TeleportRow{"PitchUpGimbal", Tavik_Matrix_3x3(1, 0, 0, 0, 0, -1, 0, 1, 0), {kHalfPi, 0.0f, 0.0f}},
        TeleportRow{"PitchDownGimbal", Tavik_Matrix_3x3(1, 0, 0, 0, 0, 1, 0, -1, 0), {-kHalfPi, 0.0f, 0.0f}},
        TeleportRow{"PitchUpWithYaw", Tavik_Matrix_3x3(0, 1, 0, 0, 0, -1, -1, 0, 0), {kHalfPi, kHalfPi, 0.0f}}),
    [](const testing::TestParamInfo<TeleportRow>& info) { return std::string(info.param.name); });

TEST_F(ServerObject, ATeleportWithAnEmptyPoolStillMoves) {
    ServerProp* const prop = MakeProp(kProp);
    std::vector<Tavik_Message*> taken;
    // Takes messages until the pool has none left and returns null, so the teleport below cannot
    // get one to send.
    while (Tavik_Message* message = Tavik_Network::CreateMessage(1, 0, 0, nullptr)) {
        taken.push_back(message);
    }
    prop->TeleportTo({7.0f, 0.0f, 0.0f}, Tavik_Matrix_3x3());
    EXPECT_EQ(prop->GetPosition(), Tavik_Vector_3(7.0f, 0.0f, 0.0f));
    // The messages go back to the pool so that it is whole again when the test ends.
    for (Tavik_Message* message : taken) {
        Tavik_Network::DestroyMessage(message);
    }
}

// ---- Impact relay --------------------------------------------------------------------------------------------------

std::vector<Tavik_Message>& RelaysHeard() {
    // The network takes a plain function as its handler, which cannot reach the fixture, so what
    // it hears is kept in statics. They last for the whole program, and a test has to clear them
    // before use.
    static std::vector<Tavik_Message> heard;
    return heard;
}
std::vector<Bytes>& RelayData() {
    static std::vector<Bytes> data;
    return data;
}

// The game's client handler on this console: keeps each relay it is handed.
bool HearRelay(Tavik_Message* message) {
    if (message->m_usID == KX_Msg_ImpactRelay::kMessageID) {
        RelaysHeard().push_back(*message);
        // The payload is copied out here, while the message is being handled. The copy of the
        // message kept above has just its pointer, which must not be followed later.
        RelayData().emplace_back(message->m_pData, message->m_pData + message->m_uSize);
    }
    return true;
}

TEST_F(ServerObject, AnImpactReportIsRelayedWithTheObjectsGuidFromTheReporter) {
    // The network is started again so that the relay handler takes the place of the client handler
    // the fixture installed.
    Tavik_Network::Shutdown();
    Tavik_Network::Initialise(false, true, entity_test::RecordServerMessage, HearRelay, 1, 1, 1, nullptr);
    RelaysHeard().clear();
    RelayData().clear();
    ServerProp* const prop = MakeProp(kProp);
    KX_Msg_ImpactReport report;
    report.m_uEffect = 0xABCD1234u;
    report.m_xRelativePosition = {0.25f, -1.0f, 2.0f};
    report.m_usDirection = 0x1357;
    report.m_usNormal = 0x2468;
    const Bytes data = physical_object_test::Encode(report);

    // The 20 bytes are the whole report: effect 4, position 12, direction 2 and normal 2.
    Tavik_Message* const incoming = Tavik_Network::CreateMessage(KX_Msg_ImpactReport::kMessageID, 20, 0, nullptr);
    ASSERT_NE(incoming, nullptr);
    std::copy(data.begin(), data.end(), incoming->m_pData);
    // The relay has to carry this reporter as its source, while the object's own GUID travels in
    // the added four bytes.
    incoming->m_uSource = 3;
    incoming->m_uDestination = kProp;
    Tavik_Network::Send(incoming, true, false);

    EXPECT_EQ(prop->m_axReceived, std::vector<uint16_t>{KX_Msg_ImpactReport::kMessageID});
    ASSERT_EQ(RelaysHeard().size(), 1u);
    EXPECT_EQ(RelaysHeard()[0].m_uSource, 3u);
    const Bytes& relayed = RelayData()[0];
    ASSERT_EQ(relayed.size(), KX_Msg_ImpactRelay::kDataSize);
    EXPECT_EQ(Bytes(relayed.begin(), relayed.begin() + 20), data);
    // The GUID is written with its highest byte first: 200100 is 0x00030DA4.
    EXPECT_EQ(Bytes(relayed.begin() + 20, relayed.end()), (Bytes{0x00, 0x03, 0x0D, 0xA4}));  // 200100
}

TEST_F(ServerObject, AShortImpactReportRelaysNothing) {
    MakeProp(kProp);
    // The event log is cleared first, so that anything found afterwards comes from this report,
    // which is one byte short of the 20 it needs.
    Events().clear();
    Send(kProp, KX_Msg_ImpactReport::kMessageID, Bytes(19, 0));
    EXPECT_TRUE(Take("client handler").empty());
}

// ---- The server world answers for hittable objects ----------------------------------------------------------------

TEST_F(ServerObject, DamageThroughTheServiceAddsTheObjectsResistance) {
    ServerProp* const prop = MakeProp(kProp);
    prop->m_bHasResistance = true;
    prop->m_xResistance = KX_DamageBlock(-5.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    KX_DamageBlock damage(20.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The resistance must be added exactly once on the way from the service to the object: 20
    // minus 5 leaves 15 and a health of 85. Added twice, it would leave 90.
    KX_Damage_System::DealDamage(kPlayer, kProp, {}, damage, KX_WEAPON_NONE, -1, 0, {}, 0);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 85.0f);
}

}  // namespace KX_ServerEntity_PhysicalObject_test_scope
}  // namespace

namespace {
namespace KX_ServerEntity_PhysicalObject_test_scope {

// Kills what stands near the origin, and lists every object it meets.
class NearOriginKiller final : public KX_ServerWorld::PhysicalObjectVisitor {
public:
    // Returning true asks the world to kill the object just visited. The squared distance is
    // compared with 1, which is the same as a distance below 1 and needs no square root.
    bool Visit(const KX_ServerWorld::PhysicalObject& object) override {
        m_axMet.push_back(object.m_uGuid);
        return object.m_bHasHealth && object.m_fHealth > 0.0f && object.m_xPosition.LengthSquared() < 1.0f;
    }
    std::vector<uint32_t> m_axMet;
};

class HeadCollector final : public KX_ServerWorld::HittableVisitor {
public:
    void Visit(const KX_ServerWorld::Hittable& hittable) override { m_axMet.push_back(hittable); }
    std::vector<KX_ServerWorld::Hittable> m_axMet;
};

TEST_F(ServerObject, TheServerWorldWalksTheLiveObjectsAndKillsWhatItsVisitorAsks) {
    ServerProp* const nearOrigin = MakeProp(kProp, {0.5f, 0.0f, 0.0f});
    ServerProp* const far = MakeProp(kProp + 1, {5.0f, 0.0f, 0.0f});
    // Marked as destroyed but not yet flushed, so it may still be listed. The walk has to skip it,
    // which is why two objects are met and not three.
    MakeProp(kProp + 2, {0.0f, 0.0f, 0.0f})->SetAsDestroyed();
    NearOriginKiller killer;
    KX_ServerWorld::Get().WalkPhysicalObjects(killer);
    EXPECT_EQ(killer.m_axMet.size(), 2u);
    EXPECT_FLOAT_EQ(nearOrigin->GetHealth(), 0.0f);
    EXPECT_FLOAT_EQ(far->GetHealth(), 100.0f);
    // Kills asked for by a visitor are credited to nobody.
    EXPECT_EQ(m_pxPlayer->m_uKills, 0u);
}

TEST_F(ServerObject, TheServerWorldGivesEachHittablesHeadFromItsClientHalfOrItsBody) {
    MakeProp(kProp, {1.0f, 2.0f, 3.0f});
    MakeProp(kProp + 1, {4.0f, 0.0f, 0.0f});
    ClientProp* const client = game_object_test::MakeClientProp(kProp + 1);
    // Moving the client half alone sets it apart from its body at (4, 0, 0), so the result shows
    // which of the two was used.
    client->TeleportTo({4.0f, -1.8f, 0.0f}, Tavik_Matrix_3x3());
    HeadCollector collector;
    KX_ServerWorld::Get().WalkHittables(collector);
    ASSERT_EQ(collector.m_axMet.size(), 2u);
    // The expected head is chosen by GUID, so the test does not depend on the order of the walk.
    for (const KX_ServerWorld::Hittable& hittable : collector.m_axMet) {
        const Tavik_Vector_3 expected =
            hittable.m_uGuid == kProp ? Tavik_Vector_3(1.0f, 2.0f, 3.0f) : Tavik_Vector_3(4.0f, -1.8f, 0.0f);
        EXPECT_EQ(hittable.m_xHeadPosition, expected) << hittable.m_uGuid;
    }
    uint16_t classification = 0;
    EXPECT_TRUE(KX_ServerWorld::Get().GetHittableClassification(kProp, classification));
    EXPECT_EQ(classification, kPropType);
}

}  // namespace KX_ServerEntity_PhysicalObject_test_scope
}  // namespace

namespace {
namespace KX_ServerEntity_PhysicalObject_test_scope {

TEST_F(ServerObject, ABlastReachesAnObjectWhoseBoxNotItsCentreIsInside) {
    // A wide box (40 across, up to 20 high) about a body at the origin; the blast's centre is 25 from the
    // body and 5 from the box's near face, inside a radius of 6.
    ServerProp* const wide = MakeProp(kProp, {0.0f, 0.0f, 0.0f});
    // The box index picks the size of the box about the body. Up is negative y here, so this box
    // runs from -20 to 0 in height.
    wide->SetBBIndex(16);
    ServerProp* const narrow = MakeProp(kProp + 1, {40.0f, 0.0f, 0.0f});
    narrow->SetBBIndex(0);
    Tavik_Vector_3 boxMin;
    Tavik_Vector_3 boxMax;
    ASSERT_TRUE(KX_ServerWorld::Get().GetDynamicBoundingBox(kProp, boxMin, boxMax));
    EXPECT_EQ(boxMin, Tavik_Vector_3(-20.0f, -20.0f, -20.0f));
    EXPECT_EQ(boxMax, Tavik_Vector_3(20.0f, 0.0f, 20.0f));
    EXPECT_FALSE(KX_ServerWorld::Get().GetDynamicBoundingBox(kProp + 7, boxMin, boxMax)) << "no such object";

    const KX_DamageBlock damage(50.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The nearest point of the wide box is (0, -1, 20), 5 away and inside the radius of 6. The
    // narrow object, 40 along x, is far outside.
    KX_Damage_System::CreateExplosion({0.0f, -1.0f, 25.0f}, {0.0f, -1.0f, 0.0f}, 6.0f, damage, 999, kPlayer,
                                      KX_WEAPON_NONE, 999);
    // Just the loss of health is checked, not its amount, so the test does not depend on how the
    // blast weakens with distance.
    EXPECT_LT(wide->GetHealth(), 100.0f) << "the box reaches into the blast";
    EXPECT_FLOAT_EQ(narrow->GetHealth(), 100.0f);
    // A character box: 3.2 from the blast at its face but 3.6 from its body, in a radius of 3.3.
    KX_Damage_System::CreateExplosion({43.5f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 3.3f, damage, 999, kPlayer,
                                      KX_WEAPON_NONE, 999);
    EXPECT_LT(narrow->GetHealth(), 100.0f) << "the box decides, not the body's centre";
}

}  // namespace KX_ServerEntity_PhysicalObject_test_scope
}  // namespace
