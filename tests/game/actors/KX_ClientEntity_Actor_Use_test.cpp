// A client actor as a usable body and a kill-move victim: scavenging salvage (amount, bonus, who may),
// where the user stands and faces, the priority a nearby enemy takes away, kill-move permission and
// placement, and marker positions with their fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_ClientEntity_Actor_Use_test_scope {

// MakeActor writes one of these ids to NextClientGuid just before it constructs an actor, so a
// test can name the actor by a known guid. The three differ because body, user and enemy can exist
// at the same time.
constexpr uint32_t kBodyGuid = 6200;
constexpr uint32_t kUserGuid = 6201;
constexpr uint32_t kEnemyGuid = 6202;
// One of the character types that CanBeKillMovedBy accepts, so kill-move tests can use it when the
// type itself must not be the reason for a refusal.
constexpr uint32_t kRivuInfantry = 4;
// The fixture builds this skin with a "muzzle" marker and the bare one without, which lets a test
// choose between a marker hit and the fallback.
const char* const kSkinName = "rivu_use";
const char* const kBareSkinName = "rivu_bare";

// The actor with the seams the update message would otherwise fill.
class UseActor : public KX_ClientEntity_Actor {
public:
    // Writes the health field alone. kFlagDead is separate and stays as it was, so a test that
    // needs the flag sets it itself.
    void SetHealthForTest(float health) { m_fHealth = health; }
    void SetCharacterType(uint32_t type) { m_uCharacterType = type; }
    void SetBody(const Tavik_Matrix_3x3& orientation) { m_xBodyOrientation = orientation; }
    const Tavik_Bounding_Box& GetUseExtents() const { return m_xUseVolumeExtents; }
    // The answer ignores who is asking and belongs to this actor. The priority test sets it on the
    // enemy and leaves the body's at false, so it is the enemy's answer that must count.
    bool IsHostile(uint32_t /*otherGuid*/) const override { return m_bHostile; }
    bool m_bHostile = false;
};

// Holds the global state the tests disturb, namely the game type and the shared random generator,
// and puts it back afterwards. Tests delete the actors they make; the player is left to TearDown.
class ActorUse : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        // The marker offset is relative to the actor: the muzzle test adds it to the actor's
        // position to get its expected point.
        actor_world::MakeOneBoneSkin(kSkinName, {{"muzzle", {0.1f, -1.2f, 0.6f}}});
        actor_world::MakeOneBoneSkin(kBareSkinName);
        m_iSavedGameType = KX_Settings::s_eGameType;
        // Scavenging is offered only with game type 0, so each test starts there and a test that
        // changes it must set it back before expecting a use to be allowed.
        KX_Settings::s_eGameType = 0;
        m_xSavedGenerator = Tavik_Random::s_xSharedGenerator;
    }
    void TearDown() override {
        // Players go before the entity world is stopped, while the system they were created in is
        // still up.
        KX_ClientActor_Player::DeleteAll();
        Tavik_Random::s_xSharedGenerator = m_xSavedGenerator;
        KX_Settings::s_eGameType = m_iSavedGameType;
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
    }


    // Returns an actor the caller must delete. The guid has to be set before the constructor runs,
    // and a test that reuses a guid deletes the earlier holder first.
    static UseActor* MakeActor(uint32_t guid, const Tavik_Vector_3& position, const char* skin = kSkinName) {
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const actor = new UseActor();
        actor->Initialise(position, 0.0f, 100.0f, Tavik_GetHashID(skin));
        // An invisible actor is refused as a kill-move victim, so actors start visible and a test
        // hides one on purpose.
        actor->SetInvisibleFlag(false);
        return actor;
    }

    // A dead body with salvage that offers its use.
    static UseActor* MakeBody(uint32_t salvage, const Tavik_Vector_3& position = {0.0f, 0.0f, 0.0f}) {
        UseActor* const body = MakeActor(kBodyGuid, position);
        body->SetHealthForTest(0.0f);
        body->SetSalvage(salvage);
        // Runs after health and salvage are set, so the update already sees a dead body with
        // something to give.
        body->Update();
        return body;
    }

    // The local player 0, with an inventory whose Dazidi is at the given level.
    KX_ClientActor_Player* MakePlayer(uint32_t dazidiLevel) {
        KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(0, 0);
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns a pointer. EXPECT does not stop the test, hence the null check
        // that follows.
        EXPECT_NE(player, nullptr);
        if (player == nullptr) {
            return nullptr;
        }
        // The player's own inventory.
        m_pxInventory = player->GetInventory();
        EXPECT_NE(m_pxInventory, nullptr);
        if (m_pxInventory != nullptr) {
            // Level 0 means the player cannot keep salvage and is refused, so tests that scavenge
            // pass 1.
            m_pxInventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, dazidiLevel);
        }
        return player;
    }

    // Borrowed from the player and never deleted here. It is null until MakePlayer runs and must
    // not be used after the players are deleted.
    KX_Player_Dazidi* m_pxInventory = nullptr;
    int32_t m_iSavedGameType = 0;
    Tavik_RandomGenerator m_xSavedGenerator;
};

// ---- Scavenging -------------------------------------------------------------------------------------------

struct SalvageCase {
    const char* name;
    uint32_t salvage;
    bool killedBySource84;
    // The exact set of gains expected over all seeds: a value that never turns up fails the test
    // just as an unexpected one does.
    std::set<uint32_t> amounts;
};

class ActorSalvage : public ActorUse, public ::testing::WithParamInterface<SalvageCase> {};

// Runs 64 seeds and gathers the distinct gains, so the random spread is checked as a whole set
// instead of one lucky draw.
TEST_P(ActorSalvage, UsingTheBodyGivesItsSalvageGiveOrTakeATenthOnce) {
    const SalvageCase& row = GetParam();
    KX_ClientActor_Player* const player = MakePlayer(1);
    std::set<uint32_t> seen;
    for (uint32_t seed = 1; seed <= 64; ++seed) {
        // Each pass needs a fresh body because using one empties it.
        UseActor* const body = MakeBody(row.salvage);
        body->SetActorFlag(KX_ClientEntity_Actor::kFlagKilledBySalvageSource, row.killedBySource84);
        // Seeded after the body is made, so random draws during setup cannot shift the result. The
        // product wraps at 32 bits, which sets neighbouring seeds far apart: 1 gives 2654435761
        // and 2 gives 1013904226.
        Tavik_Random::s_xSharedGenerator.Seed(seed * 2654435761u, seed);
        // The same inventory keeps filling across passes, so the gain is taken as a difference
        // from this value.
        const uint32_t before = m_pxInventory->GetSalvage();
        EXPECT_EQ(body->Use(player->GetGUID()), KX_ClientEntity_Actor::kUseAnim);
        seen.insert(m_pxInventory->GetSalvage() - before);
        EXPECT_EQ(body->GetSalvage(), 0u);

        // Emptied: a second use gives nothing more.
        const uint32_t after = m_pxInventory->GetSalvage();
        body->Use(player->GetGUID());
        EXPECT_EQ(m_pxInventory->GetSalvage(), after);
        // Frees the guid before the next pass makes another body with it.
        delete body;
    }
    EXPECT_EQ(seen, row.amounts);
}

// A tenth of 10 is 1, giving 9 to 11. A tenth of 1 rounds to 0, so the amount stays 1. With the
// source flag, 10 centres on 13 while the spread is still one either way.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ActorSalvage,
    ::testing::Values(SalvageCase{"Ten", 10, false, {9, 10, 11}}, SalvageCase{"One", 1, false, {1}},
                      SalvageCase{"Five", 5, false, {4, 5, 6}},  // half a unit of spread rounds up
                      SalvageCase{"TenBySource84", 10, true, {12, 13, 14}}),
    [](const ::testing::TestParamInfo<SalvageCase>& info) { return info.param.name; });

// Starts from a body that may be used, then breaks one condition at a time and restores it before
// the next, so each refusal has a single cause.
TEST_F(ActorUse, OnlyADeadBodyWithSalvageInAStoryGameIsOffered) {
    KX_ClientActor_Player* const player = MakePlayer(1);
    UseActor* const body = MakeBody(10);
    EXPECT_TRUE(body->CanUse(player->GetGUID()));

    KX_Settings::s_eGameType = 1;
    EXPECT_FALSE(body->CanUse(player->GetGUID()));
    KX_Settings::s_eGameType = 0;

    body->SetHealthForTest(20.0f);
    EXPECT_FALSE(body->CanUse(player->GetGUID()));
    body->SetHealthForTest(0.0f);

    // Until the Dazidi is fitted the player has nowhere to keep salvage.
    m_pxInventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 0);
    EXPECT_FALSE(body->CanUse(player->GetGUID()));
    m_pxInventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);

    // Comes last because nothing after it needs the body to be usable again.
    body->SetSalvage(0);
    EXPECT_FALSE(body->CanUse(player->GetGUID()));
    delete body;
}

// The body lies at the origin, so the extents read directly as offsets. The box is 3 wide and deep
// and 3.5 high, and since y grows downwards it reaches 2.25 below the body but 1.25 above.
TEST_F(ActorUse, UseVolumeIsTheScavengingBoxAroundTheBody) {
    UseActor* const body = MakeBody(3);
    const Tavik_Bounding_Box& box = body->GetUseExtents();
    EXPECT_FLOAT_EQ(box.minX, -1.5f);
    EXPECT_FLOAT_EQ(box.maxX, 1.5f);
    EXPECT_FLOAT_EQ(box.minY, -1.25f);
    EXPECT_FLOAT_EQ(box.maxY, 2.25f);
    EXPECT_FLOAT_EQ(box.minZ, -1.5f);
    EXPECT_FLOAT_EQ(box.maxZ, 1.5f);

    // A user actor inside the box may use the body, one outside may not.
    UseActor* const near = MakeActor(kUserGuid, {1.0f, 0.0f, 1.0f});
    // At x = 2.0 this actor is outside the 1.5 half-width on one axis only, which must be enough
    // to refuse it.
    UseActor* const far = MakeActor(kEnemyGuid, {2.0f, 0.0f, 0.0f});
    EXPECT_TRUE(body->CanUse(kUserGuid));
    EXPECT_FALSE(body->CanUse(kEnemyGuid));
    delete far;
    delete near;
    delete body;
}

struct StandCase {
    const char* name;
    // Offset of the user from the body along x, not a world position; the expected value below is
    // an offset too.
    float userX;
    float expectedX;
};

class ActorUseStand : public ActorUse, public ::testing::WithParamInterface<StandCase> {};

// The body is placed away from the origin, so a result left relative to the body would fail. A
// user 3 away at x = 5 is brought in to 3.5, while one 1 away at x = 3 stays where it is.
TEST_P(ActorUseStand, UserStandsAtMostOneAndAHalfFromTheBodyFacingIt) {
    const StandCase& row = GetParam();
    UseActor* const body = MakeBody(5, {2.0f, 0.0f, 4.0f});
    UseActor* const user = MakeActor(kUserGuid, {2.0f + row.userX, 0.0f, 4.0f});
    Tavik_Vector_3 stand;
    body->GetUsePosition(stand, kUserGuid);
    EXPECT_NEAR(stand.x, 2.0f + row.expectedX, 1e-5f);
    EXPECT_NEAR(stand.y, 0.0f, 1e-5f);
    EXPECT_NEAR(stand.z, 4.0f, 1e-5f);
    // The user looks back along -x at the body.
    EXPECT_NEAR(body->GetUseOrientation(kUserGuid), -1.5707964f, 1e-5f);
    delete user;
    delete body;
}

INSTANTIATE_TEST_SUITE_P(Distances, ActorUseStand,
                         ::testing::Values(StandCase{"ThreeAway", 3.0f, 1.5f}, StandCase{"OneAway", 1.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<StandCase>& info) { return info.param.name; });

// The first call, by a real actor, sets the pose to x = 3.5. Guid 999 belongs to no actor, so
// asking with it must return that same position and yaw.
TEST_F(ActorUse, AUserThatIsNoActorKeepsTheLastUsePose) {
    UseActor* const body = MakeBody(5, {2.0f, 0.0f, 4.0f});
    UseActor* const user = MakeActor(kUserGuid, {5.0f, 0.0f, 4.0f});
    Tavik_Vector_3 stand;
    body->GetUsePosition(stand, kUserGuid);
    const float yaw = body->GetUseOrientation(kUserGuid);
    Tavik_Vector_3 again;
    body->GetUsePosition(again, 999);
    EXPECT_EQ(again, stand);
    EXPECT_FLOAT_EQ(body->GetUseOrientation(999), yaw);
    // A user on top of the body leaves the direction at zero: the body's own position.
    delete user;
    // Reuses the guid, so the former user is deleted first. The offset to the body has zero length
    // here and gives no direction to stand in; the expected x of 2 instead of 3.5 also shows the
    // pose was worked out anew.
    UseActor* const onTop = MakeActor(kUserGuid, {2.0f, 0.0f, 4.0f});
    body->GetUsePosition(stand, kUserGuid);
    EXPECT_EQ(stand, Tavik_Vector_3(2.0f, 0.0f, 4.0f));
    delete onTop;
    delete body;
}

struct EnemyCase {
    const char* name;
    // Distance along z from the body, which stands at the origin.
    float distance;
    bool hostile;
    bool active;
    float health;
    // 1 when scavenging is offered, -1 when the enemy blocks it.
    int32_t priority;
};

class ActorUsePriority : public ActorUse, public ::testing::WithParamInterface<EnemyCase> {};

TEST_P(ActorUsePriority, ALiveActiveEnemyWithinThirtyBlocksScavenging) {
    const EnemyCase& row = GetParam();
    UseActor* const body = MakeBody(5, {0.0f, 0.0f, 0.0f});
    UseActor* const enemy = MakeActor(kEnemyGuid, {0.0f, 0.0f, row.distance});
    enemy->m_bHostile = row.hostile;
    // Set explicitly in both directions, so the row does not depend on what Initialise leaves in
    // the flag.
    enemy->SetActorFlag(KX_ClientEntity_Actor::kFlagActive, row.active);
    enemy->SetHealthForTest(row.health);
    EXPECT_EQ(body->GetUsePriority(kUserGuid), row.priority);
    delete enemy;
    delete body;
}

// The first two rows straddle the limit of 30 by 0.1 each way. The last three stay well inside it
// and each take away one condition, so hostility, activity and health must all hold for a block.
INSTANTIATE_TEST_SUITE_P(
    Enemies, ActorUsePriority,
    ::testing::Values(EnemyCase{"HostileInside", 29.9f, true, true, 100.0f, -1},
                      EnemyCase{"HostileOutside", 30.1f, true, true, 100.0f, 1},
                      EnemyCase{"FriendInside", 5.0f, false, true, 100.0f, 1},
                      EnemyCase{"InactiveInside", 5.0f, true, false, 100.0f, 1},
                      EnemyCase{"DeadInside", 5.0f, true, true, 0.0f, 1}),
    [](const ::testing::TestParamInfo<EnemyCase>& info) { return info.param.name; });

// ---- Kill moves -------------------------------------------------------------------------------------------

struct KillMoveCase {
    const char* name;
    uint32_t scoreIndex;
    uint32_t flag;
};

class ActorKillMove : public ActorUse, public ::testing::WithParamInterface<KillMoveCase> {};

// Checks each bit both ways: alone it must grant the move, and with the other three set but not
// it, the move must be refused. A check that accepted just any permission bit would fail the
// second half.
TEST_P(ActorKillMove, EachScoreIndexReadsItsOwnPermissionBit) {
    const KillMoveCase& row = GetParam();
    UseActor* const actor = MakeActor(kBodyGuid, {0.0f, 0.0f, 0.0f});
    // Without an accepted character type the move is refused whatever the bits say.
    actor->SetCharacterType(kRivuInfantry);
    const uint32_t allBits = KX_ClientEntity_Actor::kFlagKillMovableBy0 | KX_ClientEntity_Actor::kFlagKillMovableBy1 |
                             KX_ClientEntity_Actor::kFlagKillMovableBy2 | KX_ClientEntity_Actor::kFlagKillMovableBy3;
    actor->SetActorFlag(allBits, false);
    actor->SetActorFlag(row.flag, true);
    EXPECT_TRUE(actor->CanBeKillMovedBy(row.scoreIndex));
    actor->SetActorFlag(allBits, true);
    actor->SetActorFlag(row.flag, false);
    EXPECT_FALSE(actor->CanBeKillMovedBy(row.scoreIndex));
    delete actor;
}

// The last row pins an index past the four bits: 4 reads the same bit as 0.
INSTANTIATE_TEST_SUITE_P(
    ScoreIndices, ActorKillMove,
    ::testing::Values(KillMoveCase{"Zero", 0, KX_ClientEntity_Actor::kFlagKillMovableBy0},
                      KillMoveCase{"One", 1, KX_ClientEntity_Actor::kFlagKillMovableBy1},
                      KillMoveCase{"Two", 2, KX_ClientEntity_Actor::kFlagKillMovableBy2},
                      KillMoveCase{"Three", 3, KX_ClientEntity_Actor::kFlagKillMovableBy3},
                      KillMoveCase{"FourLikeZero", 4, KX_ClientEntity_Actor::kFlagKillMovableBy0}),
    [](const ::testing::TestParamInfo<KillMoveCase>& info) { return info.param.name; });

TEST_F(ActorUse, OnlyLiveVisibleRivuKindsCanBeKillMoved) {
    UseActor* const actor = MakeActor(kBodyGuid, {0.0f, 0.0f, 0.0f});
    actor->SetActorFlag(KX_ClientEntity_Actor::kFlagKillMovableBy0, true);
    // Goes through types 0 to 29, so a kind wrongly added to the accepted list fails as surely as
    // one dropped. The type is printed on failure, since the line alone would not tell which one
    // it was.
    for (uint32_t type = 0; type < 30; ++type) {
        actor->SetCharacterType(type);
        const bool expected = type == 4 || type == 9 || type == 11 || type == 12 || type == 18 || type == 25;
        EXPECT_EQ(actor->CanBeKillMovedBy(0), expected) << type;
    }
    // The loop ends on type 29, which is refused anyway. An accepted type has to be restored, or
    // the two checks below would pass for the wrong reason.
    actor->SetCharacterType(kRivuInfantry);
    actor->SetInvisibleFlag(true);
    EXPECT_FALSE(actor->CanBeKillMovedBy(0));
    // Made visible again so that the dead flag alone explains the next refusal.
    actor->SetInvisibleFlag(false);
    actor->SetActorFlag(KX_ClientEntity_Actor::kFlagDead, true);
    EXPECT_FALSE(actor->CanBeKillMovedBy(0));
    delete actor;
}

TEST_F(ActorUse, KillMovePoseKeepsOnlyTheHeading) {
    UseActor* const actor = MakeActor(kBodyGuid, {1.0f, -2.0f, 3.0f});
    Tavik_Matrix_3x3 leaning;
    leaning.FromEuler(Tavik_Euler_3(0.4f, 0.7f, -0.3f));
    actor->SetBody(leaning);
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    actor->GetKillMovePositionAndOrientation(position, orientation);
    EXPECT_EQ(position, Tavik_Vector_3(1.0f, -2.0f, 3.0f));
    Tavik_Matrix_3x3 heading;
    heading.FromEuler(Tavik_Euler_3(0.0f, 0.7f, 0.0f));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Compared with a tolerance because the two matrices are reached by different
            // trigonometry and can differ in the last digits.
            EXPECT_NEAR(orientation.m[row][column], heading.m[row][column], 1e-5f) << row << "," << column;
        }
    }
    delete actor;
}

// ---- Markers ----------------------------------------------------------------------------------------------

TEST_F(ActorUse, MuzzleComesFromTheMarkerElseNearlyAMetreAboveTheFeet) {
    UseActor* const armed = MakeActor(kBodyGuid, {2.0f, 0.0f, 3.0f});
    Tavik_Vector_3 muzzle;
    armed->GetWeaponMuzzlePosition(muzzle);
    // The actor at (2, 0, 3) plus the marker offset (0.1, -1.2, 0.6) gives (2.1, -1.2, 3.6).
    EXPECT_NEAR(muzzle.x, 2.1f, 1e-4f);
    EXPECT_NEAR(muzzle.y, -1.2f, 1e-4f);
    EXPECT_NEAR(muzzle.z, 3.6f, 1e-4f);

    // y grows downwards: the fallback is raised by 0.9.
    UseActor* const bare = MakeActor(kUserGuid, {2.0f, -1.0f, 3.0f}, kBareSkinName);
    bare->GetWeaponMuzzlePosition(muzzle);
    EXPECT_EQ(muzzle, Tavik_Vector_3(2.0f, -1.9f, 3.0f));
    // Starts as all zeros, so matching the body orientation afterwards proves the failed lookup
    // filled it in.
    Tavik_Matrix_3x3 orientation(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A missing marker returns false yet still writes the actor's own position and orientation.
    // The 0.9 lift belongs to the muzzle query alone, so y is -1.0 here and not -1.9.
    EXPECT_FALSE(bare->GetMarkerPositionAndOrientation(Tavik_GetHashID("muzzle"), &muzzle, &orientation, 0));
    EXPECT_EQ(muzzle, Tavik_Vector_3(2.0f, -1.0f, 3.0f));
    EXPECT_EQ(orientation, bare->GetBodyOrientation());
    // Both outputs are optional, so a caller may ask only whether the marker exists.
    EXPECT_FALSE(bare->GetMarkerPositionAndOrientation(Tavik_GetHashID("muzzle"), nullptr, nullptr, 0));

    // An operator fires from its head.
    armed->SetTakeFocusObject(kUserGuid);
    armed->GetWeaponMuzzlePosition(muzzle);
    EXPECT_EQ(muzzle, Tavik_Vector_3(2.0f, 0.0f, 3.0f));
    delete bare;
    delete armed;
}

TEST_F(ActorUse, AMarkerOnAHiddenAttachmentIsNotFound) {
    UseActor* const actor = MakeActor(kBodyGuid, {2.0f, 0.0f, 3.0f}, kBareSkinName);
    KX_Actor_Attachment_System* const attachments = actor->GetAttachments();
    // Stops the test here, since the pointer is used further down.
    ASSERT_NE(attachments, nullptr);
    // The actor's own skin lacks the muzzle; the rifle carried at the origin marker has it.
    actor_world::MakeOneBoneSkin("rifle_carrier", {{"grip", {0.0f, 0.0f, 0.0f}}});
    // Swaps in a skin that has the "grip" marker to hang the rifle on but no "muzzle", so a muzzle
    // can only be found on the attachment.
    actor->SetSkin(Tavik_GetHashID("rifle_carrier"));
    // Adds the rifle under id 9, the same id the marker lookups and HideAttachment use below. Its
    // animation uses the skin that has the muzzle.
    ASSERT_TRUE(attachments->AddAttachment(actor->GetPosableAnimation(), 9, Tavik_GetHashID("grip"),
                                           new Tavik_Animation(kSkinName)));
    Tavik_Vector_3 position;
    EXPECT_TRUE(actor->GetMarkerPositionAndOrientation(Tavik_GetHashID("muzzle"), &position, nullptr, 9));
    attachments->HideAttachment(9, true);
    EXPECT_FALSE(actor->GetMarkerPositionAndOrientation(Tavik_GetHashID("muzzle"), &position, nullptr, 9));
    // The earlier successful lookup already wrote to this variable, so the match shows that the
    // failed one overwrote it with the actor's position.
    EXPECT_EQ(position, Tavik_Vector_3(2.0f, 0.0f, 3.0f));
    delete actor;
}

}  // namespace KX_ClientEntity_Actor_Use_test_scope
}  // namespace
