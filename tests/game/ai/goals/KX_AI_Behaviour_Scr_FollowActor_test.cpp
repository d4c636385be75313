// The order "follow an actor" run the way a level runs it: the order delivered to an infantryman, carried
// out by his goal, and his AI run frame by frame on a grid of waypoints, his client half giving his steps
// out and dodges their speed. Looking about with no enemy, keeping the band with real moves, a leader who
// is gone, the fight from a cover near the leader (firing or throwing, from an emerge point or standing),
// hiding without the engage flag, a route that passes the enemy, the choices made when there is no cover
// (crouch, dodge, throw), the dodges themselves, the claim on a cover, and an order restored from a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_FollowActor.h"
#include "tests/game/ai/ClientTwinSupport.h"
#include "tests/game/ai/goals/ScriptedRunSupport.h"

namespace {
namespace KX_AI_Behaviour_Scr_FollowActor_test_scope {

using Follow = KX_AI_Behaviour_Scr_FollowActor;
using behaviour_test::PlaceCover;
using behaviour_test::States;
using behaviour_test::TraceStates;
using scripted_run::kSoldierGuid;

// The follow order is the one under test; the stay-put order is given once, to replace it and show
// what the end of a follow order releases.
constexpr uint16_t kFollowOrder = 0x800C;
constexpr uint16_t kStayPutOrder = 0x800D;
// These ids must differ from kSoldierGuid, from each other, and from 11 and 12, which the restore
// test gives to its extra soldiers.
constexpr uint32_t kLeaderGuid = 20;
constexpr uint32_t kEnemyGuid = 1000;
// Flag bit of the order that lets the follower fire, throw, dodge and strike; an order with flags
// 0 makes him hide or crouch.
constexpr uint32_t kEngage = 1;
// Metres per second carried by the step clip. The dodge tests expect exactly this speed, since a
// dodge moves as fast as the animation on the client half does.
constexpr float kStepSpeed = 2.0f;

// A soldier at the origin told to follow a leader 6 m behind him (near 4 m, far 8 m), throwing no grenades
// unless a test says so.
class FollowingALeader : public scripted_run::ScriptedRun {
protected:
    // The base set-up comes first because it makes the soldier and his AI. The client half then
    // needs a clip that moves, or the dodges would have no speed to take. The leader stands at z =
    // -6, inside the 4 to 8 m band, so an order given straight away finds the soldier in his band.
    // A grenade probability of 0 takes the throw out of the tests' choices until one raises it.
    void SetUp() override {
        ScriptedRun::SetUp();
        ai_test::StartTwins();
        ai_test::TwinActor* const twin = ai_test::MakeTwin(kSoldierGuid);
        ASSERT_TRUE(twin->SetPrimaryAnim(ai_test::MakeMovingClip("follower_step", kStepSpeed), true, 0.0f, 0.0f, false,
                                         false, true));
        m_pxLeader = MakeOutsider(kLeaderGuid, {0, 0, -6});
        m_pxAI->GetTacticalSystem().SetGrenadeProbability(0.0f);
    }
    // The soldier goes before the client halves are stopped, the reverse of SetUp.
    void TearDown() override {
        ScriptedRun::TearDown();
        ai_test::StopTwins();
    }
    // Near 4 m and far 8 m give a middle distance of 6 m, the point where both kinds of band move
    // stop. Giving the order also runs its first update, so the state read from the returned
    // pointer is already the first choice made. The AI owns the behaviour: the pointer is dead
    // once another order replaces it or the slot is emptied.
    Follow* FollowLeader(uint32_t flags) {
        Order(kFollowOrder, tools::AIOrderWriter::FollowActor(
                                {.flags = flags, .leaderGuid = kLeaderGuid, .nearDistance = 4.0f, .farDistance = 8.0f}));
        return Current<Follow>();
    }
    void MoveLeaderTo(const Tavik_Vector_3& position) { m_pxLeader->GetDynamicObject()->SetPosition(position); }
    float FromLeader() const { return DistanceTo(m_pxLeader->GetPosition()); }
    // The first call creates the enemy; later ones move the same actor. The sighting is renewed
    // each time, because the follower judges his cover by where he last knew the enemy to be, and
    // moving the actor alone would not tell him.
    void Enemy(const Tavik_Vector_3& position) {
        if (m_pxEnemy == nullptr) {
            m_pxEnemy = MakeOutsider(kEnemyGuid, position);
        }
        m_pxEnemy->GetDynamicObject()->SetPosition(position);
        See(kEnemyGuid, position);
    }
    Tavik_Vector_3 Velocity() const { return m_pxNPC->GetDynamicObject()->GetLinVelocity(); }
    bool SteppingAbout() const {
        return m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS);
    }
    // The AI updates its behaviours once a slice rather than each frame, so a timer can be noticed
    // as run out up to one slice late. The upper time limits in these tests add this.
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }
    // Runs frames until the given number of states has been entered, the starting state counted as
    // the first, or the limit in seconds is reached. The time stored with an entry is how long the
    // state before it lasted. The callback sees changes, not the starting state.
    std::vector<behaviour_test::StateChange> Trace(const Follow& follow, size_t states, float limit = 60.0f,
                                                   const std::function<void(int32_t)>& onChange = nullptr) {
        return TraceStates([&] { return follow.GetState(); }, [] { return false; }, [this] { Frame(); }, states, limit,
                           onChange);
    }
    // A low cover 3 m to the soldier's right, hiding from the north, 5.8 m from the leader: within the band
    // and within the middle distance of the leader; with an emerge point 2 m further right it is high.
    static void CoverNearTheLeader(bool high) {
        // Room is made for two covers although one is placed here: tests either place the second
        // themselves or switch it off, so that an unplaced cover is not chosen.
        MakeRoomForCover(2, high ? 1 : 0);
        if (high) {
            PlaceEmergePoint(0, {5, 0, -1});
        }
        // The last argument is the index of the cover's emerge point, with -1 for none. Without
        // one the follower has to stand up on the spot to fire.
        PlaceCover(0, {3, 0, -1}, {3, 0, 30}, high ? 0 : -1);
    }

    KX_ServerActor_NPC* m_pxLeader = nullptr;
    KX_ServerActor_NPC* m_pxEnemy = nullptr;
};

TEST_F(FollowingALeader, WithNoEnemyTheFollowerLooksAboutEveryTwoToFourSecondsOneTimeInFiveAtHisLeader) {
    Follow* follow = FollowLeader(0);
    ASSERT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    int atLeader = 0;
    int elsewhere = 0;
    // Each extreme starts at the opposite end of the 2 to 4 second range, so the first period
    // drawn replaces both.
    float shortest = 4.0f;
    float longest = 2.0f;
    float since = 0.0f;
    float period = follow->GetLookTimer();
    float timer = period;
    Tavik_Vector_3 look = follow->GetLookDirection();
    for (float time = 0.0f; time < 90.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        since += Tavik_Timers::s_fGameTime;
        // The look timer counts down, so a value no higher than the last one means the same look
        // goes on. A rise can only come from a fresh draw, which is how the loop finds a new look.
        if (follow->GetLookTimer() <= timer) {
            timer = follow->GetLookTimer();
            continue;
        }
        // A new look: it came when the last one's period had run out.
        EXPECT_GE(since, period - 1e-3f);
        // One slice of lateness is allowed. A period of 3 s may end anywhere from 3 s to 3 s plus
        // a slice.
        EXPECT_LE(since, period + Slice() + 1e-3f);
        const Tavik_Vector_3 facing = m_pxAI->GetMovementSystem().GetOrientation().GetColumn(2);
        // A dot product above 0.95 means within about 18 degrees of the look, so the turn must be
        // nearly complete before the next look is drawn.
        EXPECT_GT(facing.Dot(look), 0.95f) << "turned to the last look before the next";
        period = timer = follow->GetLookTimer();
        EXPECT_GE(period, 2.0f);
        EXPECT_LT(period, 4.0f);
        shortest = std::min(shortest, period);
        longest = std::max(longest, period);
        since = 0.0f;
        look = follow->GetLookDirection();
        EXPECT_NEAR(look.Length(), 1.0f, 1e-4f);
        EXPECT_EQ(look.y, 0.0f);
        // From the origin the leader lies along (0, 0, -1). The other looks have x and z of zero
        // or more, so the two kinds cannot be confused and counting by direction is exact.
        if (look.Dot({0, 0, -1}) > 0.9999f) {
            ++atLeader;
        } else {
            EXPECT_GE(look.x, 0.0f);
            EXPECT_GE(look.z, 0.0f);
            ++elsewhere;
        }
    }
    EXPECT_GT(atLeader, 0);
    // One look in five at the leader means about four elsewhere for each. In 90 s, at three
    // seconds a look on average, that is roughly 6 against 24, so asking for more than twice as
    // many leaves room for chance.
    EXPECT_GT(elsewhere, 2 * atLeader);
    EXPECT_LT(shortest, 2.5f) << "periods drawn across the range";
    EXPECT_GT(longest, 3.5f);
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    EXPECT_LT(DistanceTo({0, 0, 0}), 0.1f) << "looking about is done on the spot";
}

// The state expected while moving, and the distances from the leader between which the follower
// must have stopped.
struct BandCase {
    const char* name;
    Tavik_Vector_3 leader;
    int32_t moving;
    float nearest;
    float farthest;
};

class KeepingTheBand : public FollowingALeader, public ::testing::WithParamInterface<BandCase> {};

// At 14 m he sprints until he is within 8 m, then walks until he is inside 6 m, and so stops
// between 4 and 6. At 2 m he sprints out to 4 m, then walks on past 6 m, and stops between 6 and
// 8. Stopping at the middle distance and not at the edge keeps a small step of the leader from
// setting him off again.
TEST_P(KeepingTheBand, TheFollowerRunsThenWalksAndStopsPastTheMiddleDistance) {
    const BandCase& c = GetParam();
    MoveLeaderTo(c.leader);
    Follow* follow = FollowLeader(0);
    std::vector<KX_AI_Movement_Mode> modes;
    // The movement mode is sampled after each frame and stored when it changes, so the list holds
    // the order of paces and not their lengths.
    const auto trace = TraceStates([&] { return follow->GetState(); }, [] { return false; },
                                   [&] {
                                       Frame();
                                       if (modes.empty() || modes.back() != Mode()) {
                                           modes.push_back(Mode());
                                       }
                                   },
                                   2, 30.0f);
    // The trace begins with the moving state and not with the band, because the order's own first
    // update has already measured the distance.
    EXPECT_EQ(States(trace), (std::vector<int32_t>{c.moving, Follow::STATE_IN_BAND})) << "moving from the first update";
    EXPECT_EQ(modes, (std::vector<KX_AI_Movement_Mode>{KX_AI_MOVE_SPRINT, KX_AI_MOVE_WALK}))
        << "beyond the band at a run, within it at a walk";
    EXPECT_GT(FromLeader(), c.nearest);
    EXPECT_LT(FromLeader(), c.farthest);
    // The walk must have been taken out of the action slot; left there it would carry him on past
    // the middle distance.
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    const Tavik_Vector_3 toLeader = (m_pxLeader->GetPosition() - Position()).Normalised();
    EXPECT_GT(follow->GetLookDirection().Dot(toLeader), 0.999f) << "looks at the leader first";
    // Just short of the two seconds that are the shortest period between looks, so a new look
    // cannot have been drawn yet.
    RunFor(1.9f);
    EXPECT_GT(follow->GetLookDirection().Dot(toLeader), 0.999f) << "for two seconds";
}

INSTANTIATE_TEST_SUITE_P(Leaders, KeepingTheBand,
                         ::testing::Values(BandCase{"FourteenMetresAway", {0, 0, -14}, Follow::STATE_CATCHING_UP, 4.0f, 6.0f},
                                           BandCase{"TwoMetresAway", {0, 0, -2}, Follow::STATE_BACKING_AWAY, 6.0f, 8.0f}),
                         [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// The covers are laid out so that the point distance is measured from decides the choice. The
// first is 3 m from the leader but 9 m from the follower; the second is 3.6 m from the follower
// but 8.5 m from the leader. With a middle distance of 6 m, each suits just one of the two.
TEST_F(FollowingALeader, AFollowerWhoseLeaderIsGoneStaysWhereHeIsAndTakesCoverNearHimself) {
    MakeRoomForCover(2, 0);
    PlaceCover(0, {0, 0, -9}, {0, 0, 30});
    PlaceCover(1, {3, 0, 2}, {3, 0, 30});
    Follow* follow = FollowLeader(kEngage);
    RunFor(1.0f);
    // The order holds the leader's id, not his pointer, so deleting the actor is what a death or
    // removal looks like to it. The fixture's own pointer is cleared so that nothing here follows
    // it afterwards.
    delete m_pxLeader;
    m_pxLeader = nullptr;
    Frame();
    // Finished tells the script the order is over, yet the behaviour stays in its slot and goes on
    // running, which the rest of this test depends on. Losing a leader after the start is not a
    // failure.
    EXPECT_TRUE(follow->IsFinished());
    EXPECT_FALSE(follow->HasFailed());
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    const Tavik_Vector_3 where = Position();
    RunFor(3.0f);
    EXPECT_LT(DistanceTo(where), 0.1f);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);

    Enemy({0, 0, 30});
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_TO_COVER; }, 5.0f));
    EXPECT_EQ(follow->GetHeldCoverpoint(), 1) << "the cover near himself, not the one where his leader was";
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_IN_COVER; }));
    EXPECT_LT(DistanceTo({3, 0, 2}), 1.0f);
    // And fights from it (the low cover: standing up to fire), as one with a leader would.
    const auto trace = Trace(*follow, 4, 20.0f);
    EXPECT_EQ(States(trace), (std::vector<int32_t>{Follow::STATE_IN_COVER, Follow::STATE_FIRING, Follow::STATE_DECIDING,
                                                   Follow::STATE_IN_COVER}));
    EXPECT_TRUE(Coverpoint(1).IsOccupied());
}

// One trip through the fight: the kind of cover, whether grenades are certain or ruled out, and
// the full list of states expected, the starting band included.
struct CycleCase {
    const char* name;
    bool high;
    bool grenade;
    std::vector<int32_t> states;
};

class FightingBesideTheLeader : public FollowingALeader, public ::testing::WithParamInterface<CycleCase> {};

// The whole cycle is traced once, and the callback checks how the follower stands, faces and
// speaks at the moment he enters each state. Timings are checked afterwards from the trace.
TEST_P(FightingBesideTheLeader, TheFollowerTakesCoverNearHimThenFiresOrThrowsAndGoesBackIntoIt) {
    const CycleCase& c = GetParam();
    CoverNearTheLeader(c.high);
    // A probability of 1 or 0 takes chance out of the choice between throwing and firing, so the
    // list of states can be exact.
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(c.grenade ? 1.0f : 0.0f);
    Follow* follow = FollowLeader(kEngage);
    Enemy({0, 0, 30});
    int32_t previous = follow->GetState();
    bool spokeOfCover = false;
    bool threw = false;
    const auto trace = Trace(*follow, c.states.size(), 60.0f, [&](int32_t state) {
        // This can be asked at each call because the callback skips the starting band, the one
        // state of the cycle in which no cover is held.
        EXPECT_TRUE(Coverpoint(0).IsOccupied()) << "claimed from the walk to it on";
        EXPECT_FALSE(FacesTravel()) << "facing the enemy throughout, state " << state;
        EXPECT_EQ(follow->GetHeldCoverpoint(), 0);
        if (state == Follow::STATE_TO_COVER) {
            // The line is spoken on setting out for the cover, so it has to be read here, before
            // later speech such as the grenade warning replaces it as the last category.
            spokeOfCover = m_pxNPC->GetLastSpeechCategory() == KX_AI_Behaviour_Scripted::kSpeechTakingCover;
        }
        if (state == Follow::STATE_EMERGING_TO_FIRE || state == Follow::STATE_EMERGING_TO_THROW ||
            state == Follow::STATE_RETURNING) {
            EXPECT_TRUE(SteppingAbout()) << state;
        }
        // A high cover is fired from at its emerge point, 2 m to the right. Behind a low one the
        // follower does not leave his place, so no position is asked for.
        if ((state == Follow::STATE_FIRING || state == Follow::STATE_THROWING_FROM_COVER) && c.high) {
            EXPECT_LT(DistanceTo({5, 0, -1}), 0.6f) << "at the emerge point";
            EXPECT_FALSE(SteppingAbout());
        }
        if (state == Follow::STATE_FIRING || state == Follow::STATE_THROWING_FROM_COVER) {
            EXPECT_FALSE(Crouched()) << "stood up";
        }
        if (state == Follow::STATE_THROWING_FROM_COVER) {
            // Both must hold on entering the state: the warning has been given and the weapon
            // manager has taken the grenade command. Ordinary shooting is held back while the
            // throw runs.
            threw = m_pxNPC->GetLastSpeechCategory() == KX_AI_Behaviour_Scripted::kSpeechGrenade &&
                    m_pxAI->GetWeaponManager().GetCommand() == KX_AI_Weapon_Manager::COMMAND_GRENADE;
            EXPECT_FALSE(follow->IsShootingAllowed());
        }
        if (state == Follow::STATE_RETURNING) {
            EXPECT_EQ(Mode(), KX_AI_MOVE_RUN) << "back behind a high cover at a run";
        }
        // The first arrival, from the walk to the cover, is left out. These checks are for the
        // return after firing or throwing, when the directional steps must have ended.
        if (state == Follow::STATE_IN_COVER && previous != Follow::STATE_TO_COVER) {
            EXPECT_LT(DistanceTo({3, 0, -1}), 0.6f) << "back at the cover";
            EXPECT_FALSE(SteppingAbout());
            EXPECT_EQ(Crouched(), !c.high) << "crouched again only behind a low cover";
        }
        previous = state;
    });
    // Stops the test on a mismatch, since the code below reads trace[3] and would run past the end
    // of a shorter trace.
    ASSERT_EQ(States(trace), c.states);
    EXPECT_TRUE(spokeOfCover);
    EXPECT_EQ(threw, c.grenade);
    // In all four cases the third state is the wait in cover, so trace[3] holds its length: four
    // seconds give or take a tenth, 3.6 to 4.4, plus the slice.
    EXPECT_GE(trace[3].time, 3.6f - 1e-3f) << "in cover for the time the tactics give";
    EXPECT_LE(trace[3].time, 4.4f + Slice() + 1e-3f);
    for (size_t index = 1; index < trace.size(); ++index) {
        if (trace[index - 1].state == Follow::STATE_THROWING_FROM_COVER) {
            EXPECT_GT(trace[index].time, 0.5f) << "waits for the throw";
        }
        // Firing lasts three seconds give or take a tenth, 2.7 to 3.3. It is found by the state
        // before the entry, as its index differs between a high and a low cover.
        if (trace[index - 1].state == Follow::STATE_FIRING) {
            EXPECT_GE(trace[index].time, 2.7f - 1e-3f) << "firing for the time the tactics give";
            EXPECT_LE(trace[index].time, 3.3f + Slice() + 1e-3f);
        }
    }
}

// A high cover adds the step out and the return, eight states in all. A low cover leaves both out,
// because the follower rises and crouches again on the spot, so six are enough.
INSTANTIATE_TEST_SUITE_P(
    Covers, FightingBesideTheLeader,
    ::testing::Values(CycleCase{"FiresFromTheEmergePoint", true, false,
                                {Follow::STATE_IN_BAND, Follow::STATE_TO_COVER, Follow::STATE_IN_COVER,
                                 Follow::STATE_EMERGING_TO_FIRE, Follow::STATE_FIRING, Follow::STATE_DECIDING,
                                 Follow::STATE_RETURNING, Follow::STATE_IN_COVER}},
                      CycleCase{"ThrowsFromTheEmergePoint", true, true,
                                {Follow::STATE_IN_BAND, Follow::STATE_TO_COVER, Follow::STATE_IN_COVER,
                                 Follow::STATE_EMERGING_TO_THROW, Follow::STATE_THROWING_FROM_COVER,
                                 Follow::STATE_DECIDING, Follow::STATE_RETURNING, Follow::STATE_IN_COVER}},
                      CycleCase{"FiresStandingBehindALowCover", false, false,
                                {Follow::STATE_IN_BAND, Follow::STATE_TO_COVER, Follow::STATE_IN_COVER,
                                 Follow::STATE_FIRING, Follow::STATE_DECIDING, Follow::STATE_IN_COVER}},
                      CycleCase{"ThrowsStandingBehindALowCover", false, true,
                                {Follow::STATE_IN_BAND, Follow::STATE_TO_COVER, Follow::STATE_IN_COVER,
                                 Follow::STATE_THROWING_FROM_COVER, Follow::STATE_DECIDING, Follow::STATE_IN_COVER}}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

// What takes the cover's protection away, and whether a second cover is there to run to.
struct HidingCase {
    const char* name;
    bool anotherCover;
    bool coverGoes;  // otherwise the enemy goes round it
};

class HidingWithoutTheEngageFlag : public FollowingALeader, public ::testing::WithParamInterface<HidingCase> {};

// Without the engage flag the follower only hides, crouched, and moves only when his cover stops shielding
// him from where the enemy was last known (or goes): to another cover from the enemy, or back to the band.
TEST_P(HidingWithoutTheEngageFlag, TheFollowerMovesOnlyWhenHisCoverStopsShieldingHim) {
    const HidingCase& c = GetParam();
    // A high cover: the walk to it is upright, so any crouch is the hiding's own.
    CoverNearTheLeader(true);
    if (c.anotherCover) {
        // This cover hides from the east while the first hides from the north. It is no use
        // against the enemy's first position, so the follower must begin at cover 0, and it
        // becomes the right one when the enemy moves to (30, 0, -1).
        PlaceCover(1, {-3, 0, -1}, {30, 0, -1});
    } else {
        // The fixture made room for two covers; the unused one is switched off so that it cannot
        // be picked.
        Coverpoint(1).SetInUse(false);
    }
    Follow* follow = FollowLeader(0);
    Enemy({0, 0, 30});
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_TO_COVER; }));
    EXPECT_FALSE(Crouched());
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_IN_COVER; }));
    EXPECT_TRUE(Crouched());
    // Eight seconds is nearly twice the longest wait in cover, 4.4 s, so an engaging follower
    // would have stepped out by now.
    RunFor(8.0f);
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_COVER) << "no stepping out";
    EXPECT_TRUE(Crouched());
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_NONE) << "no shooting";

    if (c.coverGoes) {
        Coverpoint(0).SetInUse(false);
    } else {
        Enemy({30, 0, -1});
    }
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() != Follow::STATE_IN_COVER; }, 2.0f));
    // Asked only when the cover is still in use and the follower himself had to release it.
    if (!c.coverGoes) {
        EXPECT_FALSE(Coverpoint(0).IsOccupied()) << "the old claim is given up";
    }
    if (c.anotherCover) {
        EXPECT_EQ(follow->GetState(), Follow::STATE_TO_COVER);
        EXPECT_EQ(follow->GetHeldCoverpoint(), 1);
        EXPECT_TRUE(Coverpoint(1).IsOccupied());
        ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_IN_COVER; }));
        EXPECT_LT(DistanceTo({-3, 0, -1}), 1.0f);
        EXPECT_TRUE(Crouched());
    } else {
        EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
        EXPECT_EQ(follow->GetHeldCoverpoint(), -1);
        // Shooting as such is not barred once he is back in the band; it is the missing engage
        // flag that keeps him from firing.
        EXPECT_TRUE(follow->IsShootingAllowed());
    }
}

INSTANTIATE_TEST_SUITE_P(Covers, HidingWithoutTheEngageFlag,
                         ::testing::Values(HidingCase{"AnotherCoverShields", true, false},
                                           HidingCase{"NoOtherCover", false, false},
                                           HidingCase{"TheCoverGoes", false, true}),
                         [](const ::testing::TestParamInfo<HidingCase>& info) { return std::string(info.param.name); });

// The cover's place, the enemy's place, and whether the follower should go there.
struct WhichCoverCase {
    const char* name;
    Tavik_Vector_3 cover;
    Tavik_Vector_3 enemy;
    bool taken;
};

class ACoverNearTheLeader : public FollowingALeader, public ::testing::WithParamInterface<WhichCoverCase> {};

// Only a cover within the middle distance of the leader is taken, and not one whose route starts or passes
// within 5 m of the enemy; the follower crouches where he is instead.
TEST_P(ACoverNearTheLeader, IsTakenWithinTheMiddleDistanceOnARouteClearOfTheEnemy) {
    const WhichCoverCase& c = GetParam();
    MakeRoomForCover(1, 0);
    // The cover is made to hide from a point 30 m due north of itself, wherever the case puts it.
    PlaceCover(0, c.cover, c.cover + Tavik_Vector_3(0, 0, 30));
    Follow* follow = FollowLeader(0);
    Enemy(c.enemy);
    // Long enough for the choice to be made and the walk to begin, whether or not he has yet
    // arrived.
    RunFor(1.0f);
    if (c.taken) {
        EXPECT_EQ(follow->GetState(), Follow::STATE_TO_COVER);
        EXPECT_TRUE(Coverpoint(0).IsOccupied());
    } else {
        EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
        EXPECT_FALSE(Coverpoint(0).IsOccupied());
        EXPECT_EQ(follow->GetHeldCoverpoint(), -1);
        // With no engage flag, dodging and throwing are ruled out, so crouching is the one choice
        // left when the cover is refused.
        EXPECT_TRUE(Crouched());
        EXPECT_EQ(m_pxAI->GetAction(0), nullptr) << "no walk to it";
    }
}

// The cover at (3, 0, -2) is 5 m from the leader, inside the 6 m limit. The one at (3, 0, 0.5) is
// about 7.2 m away: within the band but past the middle distance, so refused. In the second case
// the enemy is 4.5 m from the follower, so the route already starts inside the 5 m circle although
// the cover itself lies beyond it.
INSTANTIATE_TEST_SUITE_P(
    Covers, ACoverNearTheLeader,
    ::testing::Values(WhichCoverCase{"FiveMetresFromHimEnemyFarAway", {3, 0, -2}, {0, 0, 30}, true},
                      WhichCoverCase{"EnemyBesideTheFollower", {3, 0, -2}, {0, 0, 4.5f}, false},
                      WhichCoverCase{"PastTheMiddleDistanceFromHim", {3, 0, 0.5f}, {0, 0, 30}, false}),
    [](const ::testing::TestParamInfo<WhichCoverCase>& info) { return std::string(info.param.name); });

enum class Choice { kCrouch, kDodge, kThrow };

// The inputs that decide the choice, then the choice expected and whether the follower's
// out-of-the-way entry is still with the team afterwards.
struct ChoiceCase {
    const char* name;
    uint32_t flags;
    int32_t charType;
    bool outOfTheWay;
    bool injured;
    float enemyDistance;
    uint32_t twoBits;
    Choice choice;
    bool entryLeft;
};

class ChoosingWithoutCover : public FollowingALeader, public ::testing::WithParamInterface<ChoiceCase> {};

// No cover near the leader: crouch, dodge or throw. One update of the order, its draws set beforehand (the
// two-bit draw first, as nothing before it in the update draws).
TEST_P(ChoosingWithoutCover, TheFollowerCrouchesDodgesOrThrows) {
    const ChoiceCase& c = GetParam();
    // The character type is set on the soldier and in the team's record of him, so that the two
    // agree whichever one is consulted.
    m_pxNPC->SetCharType(c.charType);
    m_pxTeam->SetCharType(kSoldierGuid, c.charType);
    Follow* follow = FollowLeader(c.flags);
    Enemy({0, 0, c.enemyDistance});
    if (c.outOfTheWay) {
        m_pxTeam->AddOOTWEntry(kSoldierGuid);
    }
    // The tactical system has to be updated after the health is lowered, since the order is
    // updated on its own below and would not otherwise see the injury.
    if (c.injured) {
        m_pxNPC->SetHealth(10.0f);
        m_pxAI->GetTacticalSystem().Update();
    }
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(c.choice == Choice::kThrow ? 1.0f : 0.0f);
    // Seeded so that the first two-bit draw yields the case's value: 0 is the one chance in four
    // that crouches, 1 dodges. Nothing may draw between this line and the update, or the value
    // would be used up.
    Tavik_Random::s_xSharedGenerator.Seed(0, c.twoBits << 1);
    // The order alone is updated, not a whole frame, so that no other part of the AI can take the
    // prepared draw.
    follow->Update();
    switch (c.choice) {
        case Choice::kCrouch:
            EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
            EXPECT_TRUE(Crouched());
            EXPECT_FALSE(SteppingAbout());
            break;
        case Choice::kDodge:
            // Which dodge comes is left open here. The check is by range, so the dodge states have
            // to stay next to each other in the enum, from the sidestep to the back-off.
            EXPECT_GE(follow->GetState(), Follow::STATE_SIDESTEP);
            EXPECT_LE(follow->GetState(), Follow::STATE_BACK_OFF);
            EXPECT_FALSE(Crouched());
            EXPECT_TRUE(SteppingAbout());
            break;
        case Choice::kThrow:
            EXPECT_EQ(follow->GetState(), Follow::STATE_THROWING);
            EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_Behaviour_Scripted::kSpeechGrenade);
            EXPECT_EQ(m_pxAI->GetWeaponManager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_GRENADE);
            EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GT));
            EXPECT_FALSE(follow->IsShootingAllowed());
            break;
    }
    // A follower who dodges for a team-mate uses up the entry. One who may not dodge leaves it
    // standing, which only the case of type 3 in the way shows.
    EXPECT_EQ(m_pxTeam->GetOOTWEntry(kSoldierGuid) != nullptr, c.entryLeft);
}

// The draws are picked to work against the expected result. The man in a team-mate's way has a
// draw of 0, which alone would crouch him, so his dodge comes from the entry. The one not
// engaging, the injured man and those of type 3 have draws other than 0, yet crouch all the same.
INSTANTIATE_TEST_SUITE_P(
    Followers, ChoosingWithoutCover,
    ::testing::Values(ChoiceCase{"NotEngaging", 0, 4, false, false, 10.0f, 1, Choice::kCrouch, false},
                      ChoiceCase{"InTheWayOfATeamMate", kEngage, 4, true, false, 10.0f, 0, Choice::kDodge, false},
                      ChoiceCase{"AGIInTheWay", kEngage, 3, true, false, 10.0f, 1, Choice::kCrouch, true},
                      ChoiceCase{"EnemyInGrenadeRange", kEngage, 4, false, false, 25.0f, 1, Choice::kThrow, false},
                      ChoiceCase{"ThreeChancesInFour", kEngage, 4, false, false, 10.0f, 1, Choice::kDodge, false},
                      ChoiceCase{"TheFourthChance", kEngage, 4, false, false, 10.0f, 0, Choice::kCrouch, false},
                      ChoiceCase{"Injured", kEngage, 4, false, true, 10.0f, 3, Choice::kCrouch, false},
                      ChoiceCase{"AGI", kEngage, 3, false, false, 10.0f, 2, Choice::kCrouch, false}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// With no cover about, the throw is made where he stands and leads straight back to the band,
// without the deciding state that follows a throw from cover.
TEST_F(FollowingALeader, AFollowerWhoThrowsGoesBackToTheBandWhenTheThrowIsOver) {
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    Follow* follow = FollowLeader(kEngage);
    Enemy({0, 0, 25});
    const auto trace = Trace(*follow, 3, 10.0f);
    ASSERT_EQ(States(trace), (std::vector<int32_t>{Follow::STATE_IN_BAND, Follow::STATE_THROWING, Follow::STATE_IN_BAND}));
    EXPECT_GT(trace[2].time, 0.5f) << "waits for the throw";
    // The command must not outlast the throw, or the weapon manager would go on being asked for a
    // grenade.
    EXPECT_NE(m_pxAI->GetWeaponManager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_GRENADE);
    EXPECT_TRUE(follow->IsShootingAllowed());
}

// A draw between 0 and 1, the kind and state it must lead to, how long that dodge lasts in
// seconds, and the way it goes.
struct DodgeCase {
    const char* name;
    float draw;
    int32_t kind;
    int32_t state;
    float time;
    Tavik_Vector_3 direction;
};

class Dodging : public FollowingALeader, public ::testing::WithParamInterface<DodgeCase> {};

// With the enemy 10 m north and the follower in a team-mate's way, the dodge's draw alone decides.
TEST_P(Dodging, EachKindMovesItsWayForItsTimeThenStops) {
    const DodgeCase& c = GetParam();
    Follow* follow = FollowLeader(kEngage);
    Enemy({0, 0, 10});
    // The fourth chance first: he crouches where he is; the dodge stands him up.
    Tavik_Random::s_xSharedGenerator.Seed(0, 0);
    follow->Update();
    ASSERT_TRUE(Crouched());
    // With the entry in place the dodge no longer depends on the two-bit draw, so the single
    // uniform draw set next goes to the kind of dodge.
    m_pxTeam->AddOOTWEntry(kSoldierGuid);
    NextUniform(c.draw);
    follow->Update();
    EXPECT_FALSE(Crouched());
    ASSERT_EQ(follow->GetState(), c.state);
    EXPECT_EQ(follow->GetDodgeKind(), c.kind);
    // One timer serves two purposes: during a dodge it holds the time the dodge has left, and
    // afterwards the wait before the next look for cover.
    EXPECT_FLOAT_EQ(follow->GetCoverTimer(), c.time);
    // The velocity comes from the step clip playing on the client half, so a frame must pass after
    // the choice before there is any to measure.
    Frame();
    EXPECT_NEAR(Velocity().Length(), kStepSpeed, 1e-3f);
    // Directions are relative to the enemy, who is due north: advancing is +z, backing off -z,
    // left -x and right +x.
    EXPECT_GT(Velocity().Normalised().Dot(c.direction), 0.999f);
    // Starts at one frame's time and not zero, because the frame above already counted against the
    // dodge.
    float elapsed = Tavik_Timers::s_fGameTime;
    // The five-second cap ends the loop if the dodge never stops; the state check after it then
    // fails.
    while (elapsed < 5.0f && follow->GetState() == c.state) {
        Frame();
        elapsed += Tavik_Timers::s_fGameTime;
    }
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    EXPECT_GE(elapsed, c.time - 1e-3f);
    EXPECT_LE(elapsed, c.time + Slice() + 1e-3f);
    EXPECT_FLOAT_EQ(follow->GetCoverTimer(), 2.0f) << "two seconds before the next look for cover";
    EXPECT_FALSE(SteppingAbout());
    EXPECT_EQ(Velocity().Length(), 0.0f);

    // A cover near the leader now: taken at the next look, two seconds on.
    CoverNearTheLeader(false);
    float untilCover = 0.0f;
    while (untilCover < 5.0f && follow->GetState() == Follow::STATE_IN_BAND) {
        Frame();
        untilCover += Tavik_Timers::s_fGameTime;
    }
    EXPECT_EQ(follow->GetState(), Follow::STATE_TO_COVER);
    EXPECT_GE(untilCover, 2.0f - 1e-3f);
    EXPECT_LE(untilCover, 2.0f + Slice() + 1e-3f);
}

// The four draws fall in the four quarters of the range from 0 to 1, in the order of the kinds:
// 0.1, 0.3, 0.6, 0.9. Both sidesteps share one state and differ by kind.
INSTANTIATE_TEST_SUITE_P(Draws, Dodging,
                         ::testing::Values(DodgeCase{"SidestepLeft", 0.1f, 0, Follow::STATE_SIDESTEP, 1.0f, {-1, 0, 0}},
                                           DodgeCase{"SidestepRight", 0.3f, 1, Follow::STATE_SIDESTEP, 1.0f, {1, 0, 0}},
                                           DodgeCase{"Advance", 0.6f, 2, Follow::STATE_ADVANCE, 0.9f, {0, 0, 1}},
                                           DodgeCase{"BackOff", 0.9f, 3, Follow::STATE_BACK_OFF, 0.667f, {0, 0, -1}}),
                         [](const ::testing::TestParamInfo<DodgeCase>& info) { return std::string(info.param.name); });

TEST_F(FollowingALeader, ADodgeThatBringsTheFollowerTooCloseToHisLeaderGivesWayToBackingAway) {
    MoveLeaderTo({0, 0, 5.5f});
    Follow* follow = FollowLeader(kEngage);
    Enemy({0, 0, 10});
    m_pxTeam->AddOOTWEntry(kSoldierGuid);
    NextUniform(0.6f);
    follow->Update();
    ASSERT_EQ(follow->GetState(), Follow::STATE_ADVANCE);
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() != Follow::STATE_ADVANCE; }, 2.0f));
    EXPECT_EQ(follow->GetState(), Follow::STATE_BACKING_AWAY);
    EXPECT_LT(FromLeader(), 4.0f);
}

// The two edges of the band count differently for a man with a cover: a leader too near is put up
// with, one too far is followed.
TEST_F(FollowingALeader, AFollowerInCoverLeavesItForALeaderWhoRunsOffButKeepsHisClaim) {
    CoverNearTheLeader(false);
    Follow* follow = FollowLeader(0);
    Enemy({0, 0, 30});
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_TO_COVER; }));
    // Two metres behind the walking follower, well inside the near distance, where a follower in
    // the band would start to back away.
    MoveLeaderTo(Position() + Tavik_Vector_3(0, 0, -2));
    Frame();
    EXPECT_EQ(follow->GetState(), Follow::STATE_TO_COVER) << "a leader too close does not stop the walk to cover";
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_IN_COVER; }));
    // This is 2.5 m from the cover, again nearer than 4 m.
    MoveLeaderTo({3, 0, -3.5f});
    RunFor(1.0f);
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_COVER) << "nor does one who comes close to the cover";

    // About 15 m from the cover, far past the 8 m edge, so the follower has to leave it. The claim
    // stays with the order meanwhile, which keeps others from taking the cover.
    MoveLeaderTo({0, 0, -16});
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_CATCHING_UP; }, 2.0f));
    EXPECT_TRUE(Coverpoint(0).IsOccupied());
    EXPECT_EQ(follow->GetHeldCoverpoint(), 0);
    RunFor(2.0f);
    EXPECT_TRUE(Coverpoint(0).IsOccupied()) << "still his while he catches up";

    Order(kStayPutOrder, tools::AIOrderWriter::OneWord(0));
    // The old pointer is not used from here on, as its behaviour has been replaced; the slot is
    // asked instead.
    EXPECT_EQ(Current<Follow>(), nullptr);
    EXPECT_FALSE(Coverpoint(0).IsOccupied()) << "the end of the order gives the cover up";
    EXPECT_TRUE(FacesTravel());
}

// The state in which the cover is lost, how it is lost, whether a second one hides from the
// enemy's new side, and where the follower must end up.
struct LossCase {
    const char* name;
    int32_t losesIn;
    bool disable;  // the cover is disabled; otherwise the enemy goes round it
    bool anotherCover;
    int32_t next;
};

class LosingTheFollowersCover : public FollowingALeader, public ::testing::WithParamInterface<LossCase> {};

// Behind a low cover (firing standing), the cover goes or stops shielding: another cover from the enemy,
// else back to the band.
TEST_P(LosingTheFollowersCover, TheFollowerLooksForAnotherCoverOrGoesBackToTheBand) {
    const LossCase& c = GetParam();
    CoverNearTheLeader(false);
    if (c.anotherCover) {
        // Hides from the east, and so is of use only after the enemy has gone round to (30, 0,
        // -1).
        PlaceCover(1, {-3, 0, -1}, {30, 0, -1});
    } else {
        Coverpoint(1).SetInUse(false);
    }
    Follow* follow = FollowLeader(kEngage);
    Enemy({0, 0, 30});
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == c.losesIn; }));
    if (c.disable) {
        Coverpoint(0).SetInUse(false);
    } else {
        Enemy({30, 0, -1});
    }
    // Waits for either outcome instead of the next change of state, because a loss in the middle
    // of firing may pass through other states before the follower settles.
    ASSERT_TRUE(RunUntil([&] {
        return follow->GetState() == Follow::STATE_IN_BAND || follow->GetState() == Follow::STATE_TO_COVER;
    }));
    EXPECT_EQ(follow->GetState(), c.next);
    if (!c.disable) {
        EXPECT_FALSE(Coverpoint(0).IsOccupied()) << "the claim is given up";
    }
    // The held index must match the outcome: the second cover if he is on his way to it, -1 if he
    // is back in the band with none.
    EXPECT_EQ(follow->GetHeldCoverpoint(), c.next == Follow::STATE_TO_COVER ? 1 : -1);
    // Whatever held his fire in cover must be lifted on the way out, by either road.
    EXPECT_TRUE(follow->IsShootingAllowed());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LosingTheFollowersCover,
    ::testing::Values(LossCase{"GoneWhileInCover", Follow::STATE_IN_COVER, true, false, Follow::STATE_IN_BAND},
                      LossCase{"GoneWhileFiring", Follow::STATE_FIRING, true, false, Follow::STATE_IN_BAND},
                      LossCase{"OutflankedWhileFiring", Follow::STATE_FIRING, false, true, Follow::STATE_TO_COVER},
                      LossCase{"OutflankedWithNoOtherCover", Follow::STATE_FIRING, false, false, Follow::STATE_IN_BAND}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// Where the leader stands when the order is given, and the move that this sets off.
struct GoingCase {
    const char* name;
    Tavik_Vector_3 leader;
    int32_t moving;
};

class ALeaderWhoGoes : public FollowingALeader, public ::testing::WithParamInterface<GoingCase> {};

// The band's moves end with the leader: the follower is in the band (finished), and keeps it no more.
TEST_P(ALeaderWhoGoes, WhileTheFollowerKeepsTheBandLeavesHimInIt) {
    const GoingCase& c = GetParam();
    MoveLeaderTo(c.leader);
    Follow* follow = FollowLeader(0);
    ASSERT_EQ(follow->GetState(), c.moving);
    // Half a second is too short to finish either move, one of at least 8 m and one of about 5 m,
    // so the leader vanishes in the middle of it.
    RunFor(0.5f);
    ASSERT_EQ(follow->GetState(), c.moving);
    delete m_pxLeader;
    m_pxLeader = nullptr;
    // A single frame must be enough: the move ends in the update that finds the leader gone.
    Frame();
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    EXPECT_TRUE(follow->IsFinished());
    RunFor(10.0f);
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND) << "no leader, no band to keep";
    // He may drift on from where he was, but not past the place where the leader stood, 14 m off.
    EXPECT_LT(DistanceTo({0, 0, 0}), 14.5f);
}

INSTANTIATE_TEST_SUITE_P(Moves, ALeaderWhoGoes,
                         ::testing::Values(GoingCase{"CatchingUp", {0, 0, -14}, Follow::STATE_CATCHING_UP},
                                           GoingCase{"BackingAway", {0, 0, -1}, Follow::STATE_BACKING_AWAY}),
                         [](const ::testing::TestParamInfo<GoingCase>& info) { return std::string(info.param.name); });

// An order whose near distance is beyond its far one: once the leader is gone no band is kept, whatever the
// distances (the near distance stands in for the leader's, which would put him beyond the far one).
TEST_F(FollowingALeader, WithTheLeaderGoneNoBandIsKeptWhateverTheOrdersDistances) {
    Order(kFollowOrder, tools::AIOrderWriter::FollowActor(
                            {.flags = 0, .leaderGuid = kLeaderGuid, .nearDistance = 8.0f, .farDistance = 4.0f}));
    Follow* follow = Current<Follow>();
    ASSERT_NE(follow, nullptr);
    delete m_pxLeader;
    m_pxLeader = nullptr;
    // The state is checked in each frame, since a brief start at catching up would not show in the
    // final state alone.
    for (float time = 0.0f; time < 3.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        EXPECT_NE(follow->GetState(), Follow::STATE_CATCHING_UP);
    }
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    EXPECT_TRUE(follow->IsFinished());
}

// The leader's and the cover's places, with the band move under way when the cover is noticed.
struct OnTheWayCase {
    const char* name;
    Tavik_Vector_3 leader;
    Tavik_Vector_3 cover;
    int32_t moving;
};

class CoverOnTheWay : public FollowingALeader, public ::testing::WithParamInterface<OnTheWayCase> {};

// Moving to keep the band with an enemy known, the follower looks for cover near the leader once he walks,
// between the middle distance and the edge of the band, and not while he runs outside it.
TEST_P(CoverOnTheWay, IsLookedForOnceTheFollowerWalks) {
    const OnTheWayCase& c = GetParam();
    MakeRoomForCover(1, 0);
    PlaceCover(0, c.cover, c.cover + Tavik_Vector_3(0, 0, 30));
    MoveLeaderTo(c.leader);
    // The enemy is made known before the order is given, so the first update already has both an
    // enemy to hide from and a band to keep. The band must win.
    Enemy({0, 0, 30});
    Follow* follow = FollowLeader(kEngage);
    ASSERT_EQ(follow->GetState(), c.moving);
    Frame();
    EXPECT_TRUE(FacesTravel()) << "keeping the band he faces his way, enemy or not";
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() != c.moving; }));
    EXPECT_EQ(follow->GetState(), Follow::STATE_TO_COVER);
    // The choice was made between 4 and 8 m from the leader: had he looked for cover while still
    // running, he would have turned aside outside that range.
    EXPECT_GT(FromLeader(), 4.0f);
    EXPECT_LT(FromLeader(), 8.0f);
    EXPECT_EQ(Mode(), KX_AI_MOVE_CROUCH_RUN) << "to a low cover";
}

// The covers lie 5 m and about 3.6 m from their leaders, within the middle distance in both cases,
// so the only thing that holds the follower back is that he is not walking yet.
INSTANTIATE_TEST_SUITE_P(Moves, CoverOnTheWay,
                         ::testing::Values(OnTheWayCase{"CatchingUp", {0, 0, -14}, {3, 0, -10}, Follow::STATE_CATCHING_UP},
                                           OnTheWayCase{"BackingAway", {0, 0, -2}, {3, 0, -4}, Follow::STATE_BACKING_AWAY}),
                         [](const ::testing::TestParamInfo<OnTheWayCase>& info) { return std::string(info.param.name); });

// The emerge point at x = 12 lies beyond the waypoints. The walk towards it must end where they do
// and count as arrival, or the follower would be stuck stepping out for good.
TEST_F(FollowingALeader, AnEmergePointOffTheWaypointsIsReachedAsFarAsTheyGo) {
    ai_test::LoadGrid(-5.0f, 5.0f, -10.0f, 5.0f, 5.0f, 4.0f);
    // The leader is moved east so that the step out stays within the band. From (4, 0, -6) to
    // (9.5, 0, -1) is about 7.4 m, while from his usual place it would be over 10.
    MoveLeaderTo({4, 0, -6});
    MakeRoomForCover(1, 1);
    PlaceEmergePoint(0, {12, 0, -1});
    PlaceCover(0, {3, 0, -1}, {3, 0, 30}, 0);
    Follow* follow = FollowLeader(kEngage);
    Enemy({0, 0, 30});
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_EMERGING_TO_FIRE; }));
    // The ten-second limit is what catches a follower still walking towards a point he cannot
    // reach.
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() != Follow::STATE_EMERGING_TO_FIRE; }, 10.0f));
    EXPECT_EQ(follow->GetState(), Follow::STATE_FIRING);
    EXPECT_GT(Position().x, 6.0f) << "stepped out";
    EXPECT_LT(Position().x, 9.5f) << "no further than the waypoints";
}

// A low cover that also has an emerge point offers two ways to fire: rising on the spot or
// stepping out. Many cycles are run in one trace, and both ways have to turn up.
TEST_F(FollowingALeader, BehindALowCoverWithAnEmergePointTheFollowerStepsOutOnlySometimes) {
    CoverNearTheLeader(true);
    // Overrides the high cover the helper made while leaving its emerge point in place.
    Coverpoint(0).m_ucLowCover = 1;
    Follow* follow = FollowLeader(kEngage);
    Enemy({0, 0, 30});
    int steppedOut = 0;
    int stoodUp = 0;
    // The run ends after twelve cycles have been told apart. The limits of 1000 states and 200 s
    // only stop a run that gets nowhere.
    TraceStates([&] { return follow->GetState(); }, [&] { return steppedOut + stoodUp >= 12; }, [this] { Frame(); }, 1000,
                200.0f, [&](int32_t state) {
                    if (state == Follow::STATE_EMERGING_TO_FIRE) {
                        ++steppedOut;
                    } else if (state == Follow::STATE_RETURNING) {
                        // Behind a low cover he goes back crouched, whereas the return to a high
                        // one is made upright.
                        EXPECT_EQ(Mode(), KX_AI_MOVE_CROUCH_RUN);
                    } else if (state == Follow::STATE_DECIDING && DistanceTo({3, 0, -1}) < 0.6f) {
                        ++stoodUp;
                    }
                });
    // Which way he takes is left to chance, so the test asks for at least two of each among the
    // twelve and not for a share.
    EXPECT_GE(steppedOut, 2);
    EXPECT_GE(stoodUp, 2);
}

class AnEnemyWithinTheFollowersReach : public FollowingALeader, public ::testing::WithParamInterface<uint32_t> {};

// An enemy at arm's length is struck only by a follower told to engage.
TEST_P(AnEnemyWithinTheFollowersReach, IsStruckOnlyByAnEngagingFollower) {
    Follow* follow = FollowLeader(GetParam());
    ASSERT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    // The enemy appears after the order has settled in the band, so a strike cannot come from the
    // first update.
    Enemy({0, 0, 1.2f});
    int strikes = 0;
    for (float time = 0.0f; time < 3.0f; time += Tavik_Timers::s_fGameTime) {
        Frame();
        // The request is read after each frame, as the requests looked at are the current ones.
        // The sum is used just to tell none from some.
        strikes += m_pxAI->GetCurrentAnimRequests().CheckFlag(KX_AI_Weapon_Manager::ANIM_REQUEST_MELEE) ? 1 : 0;
    }
    EXPECT_EQ(strikes > 0, GetParam() == kEngage) << strikes;
}

INSTANTIATE_TEST_SUITE_P(Flags, AnEnemyWithinTheFollowersReach, ::testing::Values(0u, kEngage),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return std::string(info.param == kEngage ? "Engaging" : "NotEngaging");
                         });

// The types of the leader and the enemy, and whether barks are to be heard. Type 4 stands for a
// soldier here and 19 for a creature.
struct BarkCase {
    const char* name;
    int32_t leaderCharType;
    int32_t enemyCharType;
    bool barks;
};

class TheFollowerBarkingAfterABurst : public FollowingALeader, public ::testing::WithParamInterface<BarkCase> {};

// Now and then, when a burst ends, the follower barks, unless his leader (whatever the enemy) is a
// creature. His weapon's bursts are fired out at once (no weapon updates here).
TEST_P(TheFollowerBarkingAfterABurst, OneBurstInTenUnlessTheLeaderIsACreature) {
    const BarkCase& c = GetParam();
    m_pxLeader->SetCharType(c.leaderCharType);
    CoverNearTheLeader(false);
    // The fixture's soldier is not armed by default; without this there would be no bursts to end.
    ArmSoldier();
    FollowLeader(kEngage);
    Enemy({0, 0, 30});
    // This has to follow the call to Enemy, which creates the actor.
    m_pxEnemy->SetCharType(c.enemyCharType);
    Tavik_Random::Initialise();
    const Bursts bursts = FireBursts(200, 600.0f);
    // Without this, a follower who did not fire at all would pass the case that expects no barks.
    ASSERT_EQ(bursts.fired, 200);
    if (c.barks) {
        // One burst in ten gives about 20 barks in 200. The bounds of 8 and 36 are wide enough for
        // chance yet rule out both silence and a bark at each burst.
        EXPECT_GE(bursts.barks, 8);
        EXPECT_LE(bursts.barks, 36);
    } else {
        EXPECT_EQ(bursts.barks, 0);
    }
}

// The two types are swapped between the cases, so a rule that looked at the enemy instead of the
// leader would get both wrong.
INSTANTIATE_TEST_SUITE_P(Leaders, TheFollowerBarkingAfterABurst,
                         ::testing::Values(BarkCase{"ASoldierLeadingAgainstACreature", 4, 19, true},
                                           BarkCase{"ACreatureLeadingAgainstASoldier", 19, 4, false}),
                         [](const ::testing::TestParamInfo<BarkCase>& info) { return std::string(info.param.name); });

class FiringAtTheEnemy : public FollowingALeader, public ::testing::WithParamInterface<uint32_t> {};

// With no cover about, an engaging follower fires at the enemy he sees; one not told to engage never does.
TEST_P(FiringAtTheEnemy, OnlyAnEngagingFollowerFires) {
    ArmSoldier();
    FollowLeader(GetParam());
    Enemy({0, 0, 10});
    const Bursts bursts = FireBursts(1000, 10.0f);
    EXPECT_EQ(bursts.fired > 0, GetParam() == kEngage) << bursts.fired;
}

INSTANTIATE_TEST_SUITE_P(Flags, FiringAtTheEnemy, ::testing::Values(0u, kEngage),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return std::string(info.param == kEngage ? "Engaging" : "NotEngaging");
                         });

// The end of the order (its AI emptying the slot) leaves the follower walking, facing his way, with no move
// or throw running and his cover given up: on the way to the cover, and in the middle of a throw from it.
TEST_F(FollowingALeader, TheEndOfTheOrderLeavesTheFollowerAsItFoundHim) {
    CoverNearTheLeader(true);
    Follow* follow = FollowLeader(kEngage);
    Enemy({0, 0, 30});
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_TO_COVER; }));
    // These two conditions make sure there is something to undo: he is running and facing the
    // enemy, neither of which may remain after the order.
    ASSERT_EQ(Mode(), KX_AI_MOVE_RUN);
    ASSERT_FALSE(FacesTravel());
    // Emptying the slot destroys the behaviour, so the pointer held here is stale until the next
    // order assigns it again.
    m_pxAI->DeleteAllBehaviours();
    EXPECT_EQ(Mode(), KX_AI_MOVE_WALK);
    EXPECT_TRUE(FacesTravel());
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(Velocity().Length(), 0.0f);
    EXPECT_FALSE(Coverpoint(0).IsOccupied());

    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    // The same enemy is still known to him, so the second order goes to the cover without a new
    // sighting.
    follow = FollowLeader(kEngage);
    ASSERT_TRUE(RunUntil([&] { return follow->GetState() == Follow::STATE_THROWING_FROM_COVER; }));
    ASSERT_EQ(m_pxAI->GetWeaponManager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_GRENADE);
    m_pxAI->DeleteAllBehaviours();
    // A grenade command left behind would have the weapon manager carry on with a throw that no
    // order is waiting for.
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetCommand(), KX_AI_Weapon_Manager::COMMAND_NONE);
    EXPECT_TRUE(FacesTravel());
    EXPECT_FALSE(Coverpoint(0).IsOccupied());
}

// The save holds the leader's id. The restored order looks him up in its first think and fails if
// he is not to be found, unlike an order whose leader goes while it runs, which finishes without
// failing.
TEST_F(FollowingALeader, ARestoredOrderFindsItsLeaderAgainOrFails) {
    Follow* follow = FollowLeader(kEngage);
    ASSERT_NE(follow, nullptr);
    const std::vector<uint8_t> saved = Save(*m_pxAI);
    // The case with the leader comes first because the other one deletes him for good. Both load
    // the same saved bytes.
    for (const bool leaderThere : {true, false}) {
        SCOPED_TRACE(leaderThere ? "leader there" : "leader gone");
        if (!leaderThere) {
            delete m_pxLeader;
            m_pxLeader = nullptr;
        }
        // A fresh soldier with his own id each time. At (5, 0, 0) he is about 7.8 m from the
        // leader, just inside the band, so the first think leaves him in it and does not send him
        // running.
        KX_ServerActor_NPC* const restored = MakeSoldier(leaderThere ? 11 : 12, {5, 0, 0});
        KX_AI_System& ai = *restored->GetAISystem();
        ASSERT_TRUE(Load(ai, saved));
        auto* const again = dynamic_cast<Follow*>(ai.GetBehaviour(0));
        ASSERT_NE(again, nullptr);
        // Loading sets this waiting state whatever the order was doing when saved; it lasts until
        // the first think has looked for the leader.
        EXPECT_EQ(again->GetState(), Follow::STATE_RESTORED);
        // Distances are kept squared: 4, 6 and 8 m become 16, 36 and 64.
        EXPECT_EQ(again->GetNearDistanceSq(), 16.0f);
        EXPECT_EQ(again->GetMiddleDistanceSq(), 36.0f);
        EXPECT_EQ(again->GetFarDistanceSq(), 64.0f);
        ai_test::ThinkFrame(ai);
        EXPECT_EQ(again->GetState(), Follow::STATE_IN_BAND) << "failed or not, it is then left where it is";
        EXPECT_EQ(again->HasFailed(), !leaderThere);
        EXPECT_EQ(again->IsFinished(), !leaderThere);
        EXPECT_EQ(again->IsShootingAllowed(), leaderThere);
    }
}

// Reading must refuse a block of another version or of too few bytes, and give back the same bytes
// when it accepts one.
TEST_F(FollowingALeader, TheSavedBlockIsReadOnlyAtVersionZeroAndAShortOrderFails) {
    auto block = [](uint32_t version) {
        std::vector<uint8_t> bytes(Follow::kChunkBytes, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Six words of four bytes, 24 in all: version, flags, leader, then the near, middle and
        // far squares. The squares 9, 25 and 49 differ from the 16, 36 and 64 of the usual order,
        // so values carried over from it would show.
        writer << version << kEngage << kLeaderGuid << 9.0f << 25.0f << 49.0f;
        return bytes;
    };
    std::vector<uint8_t> shortBlock = block(0);
    // Cuts off the last word, the far square, so all but one of the values are still there and the
    // block must be refused all the same.
    shortBlock.resize(20);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
    };
    const Case cases[] = {{"version 0", block(0), true},
                          {"version 1", block(1), false},
                          {"short", shortBlock, false},
                          {"empty", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restore gives null when the block is refused, and a behaviour to write out again when it
        // is read.
        Follow* const follow = Restore<Follow>(KX_AI_BEHAVIOUR_SCR_FOLLOW_ACTOR, c.bytes);
        ASSERT_EQ(follow != nullptr, c.read);
        if (c.read) {
            EXPECT_EQ(BlockOf(*follow), c.bytes) << "the squares kept as stored";
        }
    }

    // Too short for the leader's word: failed at construction, and in its first update (the order's frame)
    // already one whose leader has gone.
    Order(kFollowOrder, {0, 0, 0, 0, 0, 0, 0, 1});
    Follow* follow = Current<Follow>();
    ASSERT_NE(follow, nullptr);
    // Failed and finished together let a script waiting on the order go on, while the follower
    // himself is left in the band with his fire held.
    EXPECT_TRUE(follow->HasFailed());
    EXPECT_TRUE(follow->IsFinished());
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    EXPECT_FALSE(follow->IsShootingAllowed());
}

}  // namespace KX_AI_Behaviour_Scr_FollowActor_test_scope
}  // namespace
