// The local player's three choices: the usable object offered (priorities, a hostile nearby), the
// kill-move victim (reach, facing, cover, kinds) and the melee target (reach, facing, what blocks it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_WeaponID.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_ClientActor_Player_Targets_test_scope {

using player_target_test::Character;
using player_target_test::MakeCharacter;
using player_target_test::MakePlayer;
using player_target_test::NextFrame;
using player_target_test::TargetPlayer;

// The GUID all three choices report when nothing is selected. The characters made in these tests
// use numbers from 7001 up, so none can be mistaken for it.
constexpr uint32_t kNone = 999;
const Tavik_Vector_3 kAhead(0.0f, 0.0f, 1.0f);
const Tavik_Vector_3 kBehind(0.0f, 0.0f, -1.0f);

// Each test changes the world and then calls one of the Choose helpers, which run a single update
// and hand back the GUID the player stored. The player, its target lists and the game type outlast
// an update, so a test can call a helper repeatedly and see what a choice keeps or drops.
class PlayerTargets : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        // The game type is a static setting shared by all tests, so the old value is saved here
        // and put back in TearDown.
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        // The entity world and the animation system must be running before the player is made.
        m_pxPlayer = MakePlayer();
        NextFrame();
    }
    void TearDown() override {
        // The actors go first, while the entity world they belong to still exists.
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Settings::s_eGameType = m_iSavedGameType;
        // Both lists are static, so an entry left behind would turn up as a candidate in the next
        // test. They are checked last, when every actor should have taken itself off.
        EXPECT_EQ(KX_ClientActor_Player::s_xKillMoveTargetList.GetEntryCount(), 0);
        EXPECT_EQ(KX_Weapon::s_xAutoAimTargetList.GetEntryCount(), 0);
    }

    // Goes on to a new frame before updating, so that a test can alter the world and ask again.
    // The result is read from the player's field, which also carries an earlier choice over when
    // the update decides to keep it.
    uint32_t ChooseUsable() {
        NextFrame();
        m_pxPlayer->UpdateUsableObjects();
        return m_pxPlayer->m_uSelectedUsableGUID;
    }
    uint32_t ChooseVictim() {
        NextFrame();
        m_pxPlayer->UpdateKillMoveVictims();
        return m_pxPlayer->m_uKillMoveTargetGUID;
    }
    uint32_t ChooseMeleeTarget() {
        NextFrame();
        m_pxPlayer->UpdateMeleeAttackTarget();
        return m_pxPlayer->m_uMeleeTargetGUID;
    }

    // Not deleted through this pointer: DeleteAll in TearDown disposes of the player.
    TargetPlayer* m_pxPlayer = nullptr;
    int32_t m_iSavedGameType = 0;
};

// ---- Usable objects -------------------------------------------------------------------------------------

struct UsableCase {
    const char* name;
    int32_t firstPriority;   // GUID 7001, met first in registry order
    int32_t secondPriority;  // GUID 7002, met after it
    uint32_t chosen;
};

// A later candidate replaces the current one unless its priority is lower: 4 then 4 gives 7002,
// but 5 then 3 stays with 7001. The last row uses one above the smallest 32-bit value, so the
// search must not start from a best priority higher than that, or nothing would be offered.
const UsableCase kUsableCases[] = {
    {"EqualPrioritiesGoToTheOneMetLast", 4, 4, 7002},
    {"HigherPriorityWinsWhenMetFirst", 5, 3, 7001},
    {"HigherPriorityWinsWhenMetLast", 3, 5, 7002},
    {"LowestPriorityStillOffered", -2147483647, -2147483647, 7002},
};

class UsableChoice : public PlayerTargets, public ::testing::WithParamInterface<UsableCase> {};

TEST_P(UsableChoice, ByPriorityInRegistryOrder) {
    const UsableCase& row = GetParam();
    // Both stand one metre from the player, on opposite sides, so distance cannot decide. Neither
    // is hostile, because a hostile this close would stop any object from being offered.
    Character* const first = MakeCharacter(7001, Tavik_Vector_3(1.0f, 0.0f, 0.0f), false);
    Character* const second = MakeCharacter(7002, Tavik_Vector_3(-1.0f, 0.0f, 0.0f), false);
    first->m_bUsable = true;
    first->m_iPriority = row.firstPriority;
    second->m_bUsable = true;
    second->m_iPriority = row.secondPriority;
    EXPECT_EQ(ChooseUsable(), row.chosen);
}

INSTANTIATE_TEST_SUITE_P(Table, UsableChoice, ::testing::ValuesIn(kUsableCases),
                         [](const ::testing::TestParamInfo<UsableCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerTargets, HostileCloserThanTwoMetresOffersNoUsable) {
    Character* const usable = MakeCharacter(7001, Tavik_Vector_3(1.0f, 0.0f, 0.0f), false);
    usable->m_bUsable = true;
    // A high priority, to show that the nearby hostile rules out the object however much it is
    // preferred.
    usable->m_iPriority = 1000;
    Character* const hostile = MakeCharacter(7100, Tavik_Vector_3(0.0f, 0.0f, 1.9f), true);
    EXPECT_EQ(ChooseUsable(), kNone);

    // The limit is a strict comparison: 1.9 suppresses the offer and 2.0 does not.
    hostile->m_xPlace = Tavik_Vector_3(0.0f, 0.0f, 2.0f);
    EXPECT_EQ(ChooseUsable(), 7001u) << "exactly two metres away no longer counts";

    // Moved back well inside the two metres before it is killed, so that only its death can
    // explain why the object is offered again.
    hostile->m_xPlace = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    hostile->Kill();
    EXPECT_EQ(ChooseUsable(), 7001u) << "a dead hostile threatens nobody";

    // Even closer, at half a metre, so only the cleared active flag keeps it from counting.
    Character* const inactive = MakeCharacter(7101, Tavik_Vector_3(0.5f, 0.0f, 0.0f), true);
    inactive->SetActorFlag(KX_ClientEntity_Actor::kFlagActive, false);
    EXPECT_EQ(ChooseUsable(), 7001u) << "nor one that is not active";
}

TEST_F(PlayerTargets, UsableChoiceKeptWhileAUseIsRequestedAndNoneWhilePlanting) {
    Character* const usable = MakeCharacter(7001, Tavik_Vector_3(1.0f, 0.0f, 0.0f), false);
    usable->m_bUsable = true;
    ASSERT_EQ(ChooseUsable(), 7001u);

    // The object would no longer qualify in a fresh search. The pending use alone holds the
    // choice, and once that flag is cleared the next update drops it.
    usable->m_bUsable = false;
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, true);
    EXPECT_EQ(ChooseUsable(), 7001u) << "a pending use keeps its object";
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, false);
    EXPECT_EQ(ChooseUsable(), kNone);

    // Made usable again, so that the planting state is the only reason left for offering nothing.
    usable->m_bUsable = true;
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_PLANTING_DODEZA;
    EXPECT_EQ(ChooseUsable(), kNone);
}

// ---- Kill-move victims ------------------------------------------------------------------------------------

struct VictimCase {
    const char* name;
    Tavik_Vector_3 place;   // the victim's kill-move position (the player stands at the origin facing +z)
    Tavik_Vector_3 facing;  // the way the kill move faces
    bool hugging;
    bool chosen;
};

// Reach is strict: 2.49 counts and 2.5 does not. The facing must point away from the player, so a
// victim at +z facing +z shows its back and qualifies, while one facing -z does not. The victim
// must also not be behind the player's own view. Exactly sideways is still accepted, and hugging a
// wall lifts this second condition.
const VictimCase kVictimCases[] = {
    {"InFrontFromBehindAt2_49", {0.0f, 0.0f, 2.49f}, kAhead, false, true},
    {"At2_5NeverChosen", {0.0f, 0.0f, 2.5f}, kAhead, false, false},
    {"FacingThePlayerIsNotFromBehind", {0.0f, 0.0f, 1.5f}, kBehind, false, false},
    {"BehindThePlayer", {0.0f, 0.0f, -1.5f}, kBehind, false, false},
    {"BehindThePlayerWhileHugging", {0.0f, 0.0f, -1.5f}, kBehind, true, true},
    {"SideOnCounts", {1.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, true},
};

class VictimChoice : public PlayerTargets, public ::testing::WithParamInterface<VictimCase> {};

TEST_P(VictimChoice, ByReachAndFacing) {
    const VictimCase& row = GetParam();
    if (row.hugging) {
        // A wall far to the side: hugging it, but too far for the across-cover test.
        m_pxPlayer->SetWall(Tavik_Vector_3(10.0f, 0.0f, 0.0f), Tavik_Vector_3(-1.0f, 0.0f, 0.0f), 1.0f, 10.0f, true);
    }
    Character* const victim = MakeCharacter(7200, row.place, true);
    victim->m_xFacing = row.facing;
    const uint32_t chosen = ChooseVictim();
    EXPECT_EQ(chosen, row.chosen ? 7200u : kNone);
    // Looked at for chosen victims only, because a refusal can leave a kind behind, as the
    // SpecialVictimAcrossCover row shows.
    if (row.chosen) {
        EXPECT_EQ(m_pxPlayer->m_uKillMoveKind, 0u);
        EXPECT_EQ(m_pxPlayer->m_xKillMovePosition, row.place);
    }
}

// Row names may not contain a dot, which is why 2.49 is written as 2_49.
INSTANTIATE_TEST_SUITE_P(Table, VictimChoice, ::testing::ValuesIn(kVictimCases),
                         [](const ::testing::TestParamInfo<VictimCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerTargets, NearestVictimWinsAndOnlyInTheNormalState) {
    MakeCharacter(7201, Tavik_Vector_3(0.0f, 0.0f, 2.0f), true);
    // The distances are 2.0, about 1.24 and 1.6. The nearest is neither the first nor the last one
    // made, so a search that simply kept the first or the last would fail.
    MakeCharacter(7202, Tavik_Vector_3(0.3f, 0.0f, 1.2f), true);
    MakeCharacter(7203, Tavik_Vector_3(0.0f, 0.0f, 1.6f), true);
    EXPECT_EQ(ChooseVictim(), 7202u);

    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    EXPECT_EQ(ChooseVictim(), kNone);
}

TEST_F(PlayerTargets, PlayerIsNeverItsOwnVictim) {
    // With nobody else in the world, the player is the one actor within reach, at distance zero.
    EXPECT_EQ(ChooseVictim(), kNone);
}

struct KindCase {
    const char* name;
    uint16_t classification;
    uint32_t characterType;
    uint32_t weapon;
    bool acrossCover;
    // Expected even where the victim is not kept, since the kind is worked out before the victim
    // is dropped.
    uint32_t kind;
    bool victimKept;
};

constexpr uint16_t kNPC = 0x8001;
constexpr uint16_t kPillBox = 0x8028;

// The pistol turns kind 0 into 1, but makes no difference to a pill box (3) or to character type
// 25 (5). Across cover the kind is two higher than in the open, 2 for an ordinary victim and 7 for
// the special one, and 7 is the case where the victim is given up.
const KindCase kKindCases[] = {
    {"Ordinary", kNPC, 1, KX_WEAPON_DODEZA, false, 0, true},
    {"WithThePistol", kNPC, 1, KX_WEAPON_PISTOL, false, 1, true},
    {"PillBox", kPillBox, 0, KX_WEAPON_DODEZA, false, 3, true},
    {"PillBoxWithThePistol", kPillBox, 0, KX_WEAPON_PISTOL, false, 3, true},
    {"AcrossCover", kNPC, 1, KX_WEAPON_DODEZA, true, 2, true},
    {"SpecialVictim", kNPC, 25, KX_WEAPON_DODEZA, false, 5, true},
    {"SpecialVictimWithThePistol", kNPC, 25, KX_WEAPON_PISTOL, false, 5, true},
    {"SpecialVictimAcrossCover", kNPC, 25, KX_WEAPON_DODEZA, true, 7, false},
};

class KillMoveKinds : public PlayerTargets, public ::testing::WithParamInterface<KindCase> {};

// The player stands at the origin facing +z; a low wall runs across at z = 0.5 with its face to the
// player; the victim stands 1 m behind it (or in the open).
TEST_P(KillMoveKinds, FollowWeaponVictimAndCover) {
    const KindCase& row = GetParam();
    m_pxPlayer->HoldWeapon(KX_Weapon::CreateClientWeapon(row.weapon, m_pxPlayer->GetGuid()));
    if (row.acrossCover) {
        m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.5f), kBehind, 1.0f, 0.5f, false);
    }
    Character* const victim = MakeCharacter(7300, Tavik_Vector_3(0.0f, 0.0f, 1.5f), true, row.classification);
    victim->SetCharacterType(row.characterType);

    EXPECT_EQ(ChooseVictim(), row.victimKept ? 7300u : kNone);
    EXPECT_EQ(m_pxPlayer->m_uKillMoveKind, row.kind);
    // These checks also run for the special victim that is dropped: position and orientation are
    // filled in for it all the same.
    if (row.acrossCover) {
        // One metre beyond the wall, facing across it.
        EXPECT_EQ(m_pxPlayer->m_xKillMovePosition, Tavik_Vector_3(0.0f, 0.0f, 1.5f));
        const Tavik_Vector_3 facing = m_pxPlayer->m_xKillMoveOrientation.GetColumn(2);
        // The facing is opposite to the wall's normal, which points at the player along -z.
        EXPECT_NEAR(facing.z, 1.0f, 1.0e-5f);
        EXPECT_GT(m_pxPlayer->m_iLevelProbes, 0) << "the wall between was probed";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KillMoveKinds, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

struct CoverRejectCase {
    const char* name;
    float wallHeight;
    float victimRaise;  // how far the victim stands above the player (y is down)
    uint16_t classification;
};

// Each row changes one thing in a setup that KillMoveKinds accepts, namely a wall 1.0 high, an
// ordinary victim and no height difference. That way each limit is shown by itself.
const CoverRejectCase kCoverRejectCases[] = {
    {"WallTooHigh", 1.6f, 0.0f, kNPC},
    {"VictimTooFarAbove", 1.0f, 0.45f, kNPC},
    {"PillBoxAcrossCover", 1.0f, 0.0f, kPillBox},
};

class AcrossCoverRejects : public PlayerTargets, public ::testing::WithParamInterface<CoverRejectCase> {};

TEST_P(AcrossCoverRejects, TheVictimAltogether) {
    const CoverRejectCase& row = GetParam();
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.5f), kBehind, row.wallHeight, 0.5f, false);
    // Raising means a smaller y, so 0.45 becomes -0.45. The victim is still only about 1.57 away,
    // within the 2.5 reach, so without the wall it would qualify. Getting none shows that a failed
    // cover test does not fall back to an ordinary kill move.
    MakeCharacter(7301, Tavik_Vector_3(0.0f, -row.victimRaise, 1.5f), true, row.classification);
    EXPECT_EQ(ChooseVictim(), kNone);
}

INSTANTIATE_TEST_SUITE_P(Table, AcrossCoverRejects, ::testing::ValuesIn(kCoverRejectCases),
                         [](const ::testing::TestParamInfo<CoverRejectCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PlayerTargets, VictimOnThePlayersSideOfTheWallIsAnOrdinaryKillMove) {
    // The wall lies at z = 2.5, behind the victim at 1.5, so nothing has to be crossed. The kind
    // stays 0 and the position is the victim's own, not one measured from the wall.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 2.5f), kBehind, 1.0f, 2.4f, false);
    MakeCharacter(7302, Tavik_Vector_3(0.0f, 0.0f, 1.5f), true);
    EXPECT_EQ(ChooseVictim(), 7302u);
    EXPECT_EQ(m_pxPlayer->m_uKillMoveKind, 0u);
    EXPECT_EQ(m_pxPlayer->m_xKillMovePosition, Tavik_Vector_3(0.0f, 0.0f, 1.5f));
}

TEST_F(PlayerTargets, AutoAimListHoldsEachObjectOnce) {
    Character* const character = MakeCharacter(7900, Tavik_Vector_3(0.0f, 0.0f, 1.0f), true);
    // Taken after the character was made, and so already includes the entry that the actor added
    // for itself.
    const int32_t listed = KX_Weapon::s_xAutoAimTargetList.GetEntryCount();
    KX_Weapon::AddToTargetList(character);
    EXPECT_EQ(KX_Weapon::s_xAutoAimTargetList.GetEntryCount(), listed) << "already listed by the actor";
    KX_Weapon::RemoveFromTargetList(character);
    EXPECT_EQ(KX_Weapon::s_xAutoAimTargetList.FindObject(7900), nullptr) << "one removal takes it off for good";
    // The character still stands one metre ahead and is hostile, so finding no target shows that
    // melee candidates come from this list. Adding it again brings it back.
    EXPECT_EQ(ChooseMeleeTarget(), kNone);
    KX_Weapon::AddToTargetList(character);
    EXPECT_EQ(ChooseMeleeTarget(), 7900u);
}

// ---- Melee targets -----------------------------------------------------------------------------------------

struct MeleeCase {
    const char* name;
    Tavik_Vector_3 target;  // feet of the candidate
    bool hostile;
    bool chosen;
};

// Reach is strict at two metres. The friendly row uses the place of the first one, so hostility
// alone decides. Standing beside the player is not enough here, although it is for a kill move.
// The raised target is only about 1.41 away, so it is not distance that excludes it.
const MeleeCase kMeleeCases[] = {
    {"HostileInFront", {0.0f, 0.0f, 1.5f}, true, true},
    {"JustWithinReach", {0.0f, 0.0f, 1.99f}, true, true},
    {"ExactlyTwoMetresAway", {0.0f, 0.0f, 2.0f}, true, false},
    {"Friendly", {0.0f, 0.0f, 1.5f}, false, false},
    {"BesideNotInFront", {1.5f, 0.0f, 0.0f}, true, false},
    {"Behind", {0.0f, 0.0f, -1.0f}, true, false},
    {"AMetreHigher", {0.0f, -1.0f, 1.0f}, true, false},
};

class MeleeChoice : public PlayerTargets, public ::testing::WithParamInterface<MeleeCase> {};

TEST_P(MeleeChoice, ByReachFacingAndHostility) {
    const MeleeCase& row = GetParam();
    MakeCharacter(7400, row.target, row.hostile);
    EXPECT_EQ(ChooseMeleeTarget(), row.chosen ? 7400u : kNone);
}

INSTANTIATE_TEST_SUITE_P(Table, MeleeChoice, ::testing::ValuesIn(kMeleeCases),
                         [](const ::testing::TestParamInfo<MeleeCase>& info) { return std::string(info.param.name); });

struct SightCase {
    const char* name;
    float targetDistance;
    // Off in the two rows with a blocker near the target's end of the line, so that only the
    // blocker could stop the ray there.
    bool targetAnswersRays;
    float blockerDistance;  // 0: no blocker
    float blockerRadius;
    bool chosen;
};

// The sight line runs from the player's aim point to the target's and ends there: what stands between
// blocks the blow, what stands behind the target does not, and the target's own body never does. (A ray
// along the raw offset with the flat distance as its maximum would reach past a far target and stop short
// of a near one.)
const SightCase kSightCases[] = {
    {"TargetsOwnBodyDoesNotBlock", 1.8f, true, 0.0f, 0.0f, true},
    {"BlockerHalfWay", 1.8f, true, 0.9f, 0.25f, false},
    {"BlockerBehindAFarTarget", 1.8f, false, 2.7f, 0.25f, true},
    {"BlockerJustInFrontOfANearTarget", 0.4f, false, 0.3f, 0.05f, false},
};

class MeleeSight : public PlayerTargets, public ::testing::WithParamInterface<SightCase> {};

TEST_P(MeleeSight, OnlyWhatStandsBetweenBlocks) {
    const SightCase& row = GetParam();
    Character* const target = MakeCharacter(7500, Tavik_Vector_3(0.0f, 0.0f, row.targetDistance), true);
    target->m_bAnswersRays = row.targetAnswersRays;
    if (row.blockerDistance > 0.0f) {
        // Not hostile, so it can block the blow but cannot be chosen as the target itself.
        Character* const blocker = MakeCharacter(7501, Tavik_Vector_3(0.0f, 0.0f, row.blockerDistance), false);
        // The radius decides where the body begins. Half way it starts at 0.9 - 0.25 = 0.65,
        // before the target at 1.8, and blocks. Behind the far target it starts at 2.45, past the
        // end of the line. In front of the near target it starts at 0.25, short of 0.4, and
        // blocks.
        blocker->m_fBodyRadius = row.blockerRadius;
    }
    EXPECT_EQ(ChooseMeleeTarget(), row.chosen ? 7500u : kNone);
}

INSTANTIATE_TEST_SUITE_P(Table, MeleeSight, ::testing::ValuesIn(kSightCases),
                         [](const ::testing::TestParamInfo<SightCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerTargets, MeleeTargetNoneWhileSnipingAndKeptDuringTheBlow) {
    Character* const target = MakeCharacter(7600, Tavik_Vector_3(0.0f, 0.0f, 1.0f), true);
    ASSERT_EQ(ChooseMeleeTarget(), 7600u);

    // No longer hostile, the character would fail a fresh search. Animation 79 counts as a blow
    // under way, and that makes the update keep the earlier target.
    target->m_bHostile = false;
    m_pxPlayer->SetPrimaryAnimNumber(79);
    EXPECT_EQ(ChooseMeleeTarget(), 7600u) << "the blow under way keeps its target";

    m_pxPlayer->SetPrimaryAnimNumber(0);
    // Hostile again and with the blow over, so that only the sniping state can explain the missing
    // target.
    target->m_bHostile = true;
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    EXPECT_EQ(ChooseMeleeTarget(), kNone);
}

TEST_F(PlayerTargets, FirstSuitableCandidateInRegistryOrderWins) {
    // 7701 sits in an earlier bucket than 7702, so it is met first although it is farther.
    MakeCharacter(7701, Tavik_Vector_3(0.0f, 0.0f, 1.8f), true);
    // About 0.94 away against 1.8 for the other. Melee takes the first candidate that passes and
    // does not compare distances, unlike the kill move, which looks for the nearest.
    MakeCharacter(7702, Tavik_Vector_3(0.8f, 0.0f, 0.5f), true);
    EXPECT_EQ(ChooseMeleeTarget(), 7701u);
}

}  // namespace KX_ClientActor_Player_Targets_test_scope
}  // namespace
