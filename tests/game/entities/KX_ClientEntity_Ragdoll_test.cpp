// The game's client ragdoll: the impulse limits (per frame and by speed), the cheat that must not touch
// the body's own motion at death, which bones pick nodes, explosions (reach, strength, lift, fire, bad
// numbers), the effect timers, the beam effect and drawing under a camera cutscene.
#include "game/entities/KX_ClientEntity_Ragdoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "console/pad.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Rumble_System.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Settings.h"
#include "tests/engine/cutscene/CameraCutsceneTestSupport.h"
#include "tests/engine/physics/PhysicsLevelTestSupport.h"
#include "tests/engine/physics/RagdollTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"

namespace {
namespace KX_ClientEntity_Ragdoll_test_scope {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// SetUp installs this as the previous physics time, and NodeImpulses divides by it again. The two
// must agree, or the impulses read back from the nodes come out scaled.
constexpr float kPhysicsStep = 0.02f;
constexpr uint32_t kGuid = 4321;

// Builds bodies on the human test skeleton inside a physics level. The cheat, game type, physics
// time, game time, cutscenes and effect records are statics, so SetUp puts them into a known
// state. TearDown deletes the bodies and puts back the saved values.
class GameRagdoll : public ragdoll_test::RagdollSkeletonTest, public physics_test::PhysicsLevel {
protected:
    void SetUp() override {
        RagdollSkeletonTest::SetUp();
        SetUpLevel();
        // The tests compare effect counts with fixed numbers, so the record has to start empty.
        Tavik_PFX_Record::Reset();
        Tavik_Cutscene_System::Reset();
        // The cheat takes a shot around the impulse limits, so it stays off unless a test turns it
        // on.
        KX_CheatSystem::s_abCheatStatus[KX_ClientEntity_Ragdoll::kRagdollCheat] = false;
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        m_fSavedPhysicsTime = Tavik_Physics_System::s_fPreviousPhysicsTime;
        Tavik_Physics_System::s_fPreviousPhysicsTime = kPhysicsStep;
        // With no time passing, an Update neither runs down effect timers nor measures a speed.
        // Tests that need time set their own step.
        Tavik_Timers::s_fGameTime = 0.0f;
        // An explosion is applied through a static call that names no body, so a ragdoll left over
        // from an earlier test would be pushed as well and could add a fire to the counts.
        ASSERT_EQ(Tavik_ClientEntity_Ragdoll::s_uTotalNumberOfRagdolls, 0u);
    }
    void TearDown() override {
        // The bodies go first, while the level and the skeleton they were built on still exist.
        for (KX_ClientEntity_Ragdoll* ragdoll : m_xRagdolls) {
            delete ragdoll;
        }
        m_xRagdolls.clear();
        KX_CheatSystem::s_abCheatStatus[KX_ClientEntity_Ragdoll::kRagdollCheat] = false;
        KX_Settings::s_eGameType = m_iSavedGameType;
        Tavik_Physics_System::s_fPreviousPhysicsTime = m_fSavedPhysicsTime;
        Tavik_Cutscene_System::Reset();
        Tavik_PFX_Record::Reset();
        Tavik_PFX_System::ClearAllEffects();
        TearDownLevel();
        RagdollSkeletonTest::TearDown();
    }

    // A simulated human body standing at the position, without any push.
    KX_ClientEntity_Ragdoll* Make(const Tavik_Vector_3& position = {}) {
        Tavik_Animation& human = MakeHuman();
        return Keep(new KX_ClientEntity_Ragdoll(position, Tavik_Matrix_3x3(), &human, kGuid));
    }
    // Takes ownership: TearDown deletes what is kept here. A null pointer fails the test but is
    // still stored, which does no harm because deleting null does nothing.
    KX_ClientEntity_Ragdoll* Keep(KX_ClientEntity_Ragdoll* ragdoll) {
        EXPECT_NE(ragdoll, nullptr);
        m_xRagdolls.push_back(ragdoll);
        return ragdoll;
    }

    // The nodes' previous positions: an impulse shows as their move (previous -= impulse x factor x step).
    static std::vector<Tavik_Vector_3> Snapshot(const KX_ClientEntity_Ragdoll* ragdoll) {
        // Stays empty for a body without physics.
        std::vector<Tavik_Vector_3> previous;
        const Tavik_Physics_Ragdoll* const physics = ragdoll->GetPhysicsRagdollPointer();
        for (uint32_t node = 0; physics != nullptr && node < physics->GetNodeCount(); ++node) {
            previous.push_back(physics->GetNode(node).GetPrevPosition());
        }
        return previous;
    }
    // The impulse each node received since the snapshot.
    static std::vector<Tavik_Vector_3> NodeImpulses(const KX_ClientEntity_Ragdoll* ragdoll,
                                                    const std::vector<Tavik_Vector_3>& before) {
        // The snapshot must come from the same body, with no physics step in between, because a
        // step moves the previous positions too and would be read as an impulse.
        std::vector<Tavik_Vector_3> impulses;
        const Tavik_Physics_Ragdoll* const physics = ragdoll->GetPhysicsRagdollPointer();
        // The inverse of the move an impulse causes. An impulse of 2 shifts the previous position
        // back by 2 x factor x 0.02, and multiplying that shift by this scale gives 2 again.
        const float scale = 1.0f / (Tavik_Physics_Ragdoll::kImpulseFactor * kPhysicsStep);
        for (uint32_t node = 0; physics != nullptr && node < physics->GetNodeCount(); ++node) {
            impulses.push_back((before[node] - physics->GetNode(node).GetPrevPosition()) * scale);
        }
        return impulses;
    }
    static Tavik_Vector_3 Total(const std::vector<Tavik_Vector_3>& impulses) {
        // The sum shows what the body received as a whole, however the push was shared among its
        // nodes.
        Tavik_Vector_3 total;
        for (const Tavik_Vector_3& impulse : impulses) {
            total += impulse;
        }
        return total;
    }
    // Calls the explosion code directly, past the message decoding, which has a test of its own
    // further down.
    static void Explode(const Tavik_Vector_3& centre, float radius, bool burning = false) {
        KX_Msg_ClientExplosion explosion;
        explosion.m_xCentre = centre;
        explosion.m_fRadius = radius;
        explosion.m_ucBurning = burning ? 1 : 0;
        KX_ClientEntity_Ragdoll::CreateExplosionForRagdolls(&explosion);
    }

    // Owned by the fixture. A test that deletes a body itself must also remove it from here, or
    // TearDown would delete it twice.
    std::vector<KX_ClientEntity_Ragdoll*> m_xRagdolls;
    int32_t m_iSavedGameType = 0;
    float m_fSavedPhysicsTime = 0.0f;
};

void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Impulse limits -----------------------------------------------------------------------------------------

TEST(RagdollImpulseLimit, CutsToWhatTheFrameAndTheSpeedStillAllow) {
    struct Case {
        const char* name;
        Tavik_Vector_3 impulse;
        // What the body has already been given in this frame; its length is taken off the frame's
        // limit of 5.
        Tavik_Vector_3 thisFrame;
        // The speed the body already has. It counts against a limit of 4, but only for a push that
        // adds to it.
        Tavik_Vector_3 velocity;
        Tavik_Vector_3 expected;
    };
    // The frame limit works on lengths, not on the vector sum: after 4 along x, a push of 4 along
    // z or y is cut to 5 - 4 = 1, although (4, 3) would also have length 5. In BothLimitsInTurn
    // the frame leaves 5 - 3 = 2 and the speed leaves 4 - 2 = 2, so 4 becomes 2.
    const Case cases[] = {
        {"UnderBothLimits", {3, 0, 0}, {}, {}, {3, 0, 0}},
        {"SecondHitOfFourCutToOne", {0, 0, 4}, {0, 0, 4}, {}, {0, 0, 1}},
        {"SecondHitAcrossTheFirstKeepsItsDirection", {0, 4, 0}, {4, 0, 0}, {}, {0, 1, 0}},
        {"FrameAlreadySpent", {1, 0, 0}, {5, 0, 0}, {}, {0, 0, 0}},
        {"AtTopSpeedNothingIsAdded", {2, 0, 0}, {}, {4, 0, 0}, {0, 0, 0}},
        {"AtTopSpeedBrakingIsAllowed", {-2, 0, 0}, {}, {4, 0, 0}, {-2, 0, 0}},
        {"SpeedLeavesOne", {0, 0, 2}, {}, {0, 0, 3}, {0, 0, 1}},
        {"BothLimitsInTurn", {4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {2, 0, 0}},
        {"ZeroStaysZero", {0, 0, 0}, {5, 0, 0}, {4, 0, 0}, {0, 0, 0}},
        {"NaNIsNoPush", {kNaN, 0, 0}, {}, {}, {0, 0, 0}},
        {"InfinityIsNoPush", {0, -kInfinity, 0}, {}, {}, {0, 0, 0}},
        {"NaNSpeedAllowsNothing", {1, 0, 0}, {}, {kNaN, 0, 0}, {0, 0, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Tavik_Vector_3 allowed =
            KX_ClientEntity_Ragdoll::CalculateAllowedImpulse(row.impulse, row.thisFrame, row.velocity);
        // Bad numbers must come out as no push at all. Merely shortening an infinite impulse would
        // divide infinity by infinity and give NaN.
        ASSERT_TRUE(std::isfinite(allowed.x) && std::isfinite(allowed.y) && std::isfinite(allowed.z));
        ExpectNear(allowed, row.expected, 1e-5f);
    }
}

TEST_F(GameRagdoll, TwoHitsInAFrameAddUpToFiveAndTheNextFrameStartsAfresh) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    const std::vector<Tavik_Vector_3> before = Snapshot(ragdoll);
    ragdoll->ApplyImpulse(Tavik_Vector_3(4.0f, 0.0f, 0.0f));
    ragdoll->ApplyImpulse(Tavik_Vector_3(4.0f, 0.0f, 0.0f));
    // The first 4 passes whole and the second is cut to 1, which makes 5 and not 8.
    ExpectNear(ragdoll->GetImpulseThisFrame(), {5.0f, 0.0f, 0.0f});
    // The nodes must have received the same 5, so the count kept by the body and the real push
    // agree.
    ExpectNear(Total(NodeImpulses(ragdoll, before)), {5.0f, 0.0f, 0.0f});

    Tavik_Timers::s_fGameTime = 0.0f;
    // Update clears the frame's account even when no time has passed.
    ragdoll->Update();
    ExpectNear(ragdoll->GetImpulseThisFrame(), {});
    // Passes uncut only because the account was cleared; with the earlier 5 still standing nothing
    // would be left for it.
    ragdoll->ApplyImpulse(Tavik_Vector_3(0.0f, 0.0f, 3.0f));
    ExpectNear(ragdoll->GetImpulseThisFrame(), {0.0f, 0.0f, 3.0f});
}

TEST_F(GameRagdoll, TheCheatSparesTheBodysOwnMotionAtCreationButNotTheShot) {
    KX_CheatSystem::s_abCheatStatus[KX_ClientEntity_Ragdoll::kRagdollCheat] = true;
    Tavik_Animation& human = MakeHuman();
    // The first vector is the body's own motion, the second the shot at bone 6. The motion of 6 is
    // cut to 4 by the speed limit, and that is the amount expected in the frame's account below.
    KX_ClientEntity_Ragdoll* const ragdoll = Keep(KX_ClientEntity_Ragdoll::Create(
        {}, Tavik_Matrix_3x3(), Tavik_Vector_3(6.0f, 0.0f, 0.0f), Tavik_Vector_3(2.0f, 0.0f, 0.0f), 6, &human, kGuid));
    ASSERT_NE(ragdoll, nullptr);
    // The status is a static shared with other code, so creation has to leave it switched on as it
    // found it.
    EXPECT_TRUE(KX_CheatSystem::s_abCheatStatus[KX_ClientEntity_Ragdoll::kRagdollCheat]) << "restored";
    // Only the limited motion counts in the frame's impulse: the cheated shot goes around the limits.
    ExpectNear(ragdoll->GetImpulseThisFrame(), {4.0f, 0.0f, 0.0f});

    // Without the cheat, the same creation puts exactly the frame's five into the body.
    KX_CheatSystem::s_abCheatStatus[KX_ClientEntity_Ragdoll::kRagdollCheat] = false;
    Tavik_Animation& other = MakeHuman();
    // Here the shot is limited too. The motion may use 4, the shot asks for 2 more, and the frame
    // stops the two together at 5.
    KX_ClientEntity_Ragdoll* const plain = Keep(KX_ClientEntity_Ragdoll::Create(
        {10.0f, 0.0f, 0.0f}, Tavik_Matrix_3x3(), Tavik_Vector_3(6.0f, 0.0f, 0.0f), Tavik_Vector_3(2.0f, 0.0f, 0.0f),
        6, &other, kGuid + 1));
    ExpectNear(plain->GetImpulseThisFrame(), {5.0f, 0.0f, 0.0f});
}

TEST_F(GameRagdoll, TheCheatMakesAShotStrongerAndLiftsIt) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    // Switched on only after the body exists, so just the shot below is affected.
    KX_CheatSystem::s_abCheatStatus[KX_ClientEntity_Ragdoll::kRagdollCheat] = true;
    const std::vector<Tavik_Vector_3> before = Snapshot(ragdoll);
    // At 8 this is above both normal limits, 5 for the frame and 4 for the speed, yet none of it
    // is cut.
    ragdoll->ApplyImpulse(Tavik_Vector_3(8.0f, 0.0f, 0.0f));
    // 1.75 x 8 = 14 sideways, at least 1 up; to the node nearest bone 0 and to every node.
    const Tavik_Vector_3 total = Total(NodeImpulses(ragdoll, before));
    // That is (14, -1, 0) twice: once at the picked node and once shared out over the nodes.
    // Negative y is up. The tolerance is wider because small position differences are scaled up
    // and then summed.
    ExpectNear(total, {28.0f, -2.0f, 0.0f}, 1e-2f);
    ExpectNear(ragdoll->GetImpulseThisFrame(), {});  // outside the limits
}

// Bones of the skeleton pick nodes near them; any other index (the death message's -1, the bone count,
// far past it) pushes the whole body evenly.
TEST_F(GameRagdoll, OnlyABoneOfTheSkeletonPicksNodes) {
    struct Case {
        const char* name;
        int32_t bone;
        bool even;
    };
    // Valid bones run from 0 to the bone count minus one, so the count itself is the first index
    // past the end. Negative numbers other than -1 must behave like -1.
    const Case cases[] = {
        {"NoBone", -1, true},
        {"TheBoneCount", ragdoll_test::kHumanBones, true},
        {"FarPastTheSkeleton", 1000, true},
        {"NegativeFarOff", -77, true},
        {"TheHead", 6, false},
        {"TheFirstBone", 0, false},
    };
    // Small enough for both limits, so the whole push arrives and the nodes can be compared with
    // exact shares.
    const Tavik_Vector_3 push(0.0f, 0.0f, 2.0f);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh body: on a shared one the first two pushes of 2 would leave only
        // 1 of the frame's 5 for the third.
        KX_ClientEntity_Ragdoll* const ragdoll = Make();
        const std::vector<Tavik_Vector_3> before = Snapshot(ragdoll);
        ragdoll->ApplyImpulse(row.bone, push);
        const std::vector<Tavik_Vector_3> impulses = NodeImpulses(ragdoll, before);
        ASSERT_FALSE(impulses.empty());
        // The push is along z alone, so the spread between the nodes can be read from that
        // component.
        float smallest = impulses[0].z;
        float largest = impulses[0].z;
        for (const Tavik_Vector_3& impulse : impulses) {
            smallest = std::min(smallest, impulse.z);
            largest = std::max(largest, impulse.z);
        }
        if (row.even) {
            // In an even push the nodes get equal shares, the push divided by the node count,
            // which add up to 2 again.
            EXPECT_NEAR(largest - smallest, 0.0f, 1e-4f);
            EXPECT_NEAR(Total(impulses).z, 2.0f, 1e-3f);
        } else {
            // A fifth spread over every node, so the far nodes still move a little.
            EXPECT_NEAR(smallest, 0.2f * 2.0f / float(impulses.size()), 1e-4f);
            // Of the push of 2, the fifth shared by the nodes is only 0.4 in total, so a node that
            // gets more than 1 must have been picked for its place near the bone.
            EXPECT_GT(largest, 0.5f * 2.0f);
        }
        // The account holds the push once, whichever way it was shared out.
        ExpectNear(ragdoll->GetImpulseThisFrame(), push);
    }
}

// ---- Explosions -----------------------------------------------------------------------------------------------

TEST_F(GameRagdoll, ExplosionReachStrengthAndLift) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    Tavik_Vector_3 body;
    // The blasts are placed relative to the position the body reports, not the point it was
    // created at, so the distances to the centre are exact.
    ASSERT_TRUE(ragdoll->GetPosition(body));

    // Distance and radius are both 4, and the edge itself is already out of reach.
    Explode(body + Tavik_Vector_3(4.0f, 0.0f, 0.0f), 4.0f);
    ExpectNear(ragdoll->GetImpulseThisFrame(), {});  // exactly at the radius: nothing

    // Just below the body (y points down): straight up with nearly full strength.
    Explode(body + Tavik_Vector_3(0.0f, 0.01f, 0.0f), 4.0f);
    // Full strength is 3, as for a body at the centre. At 0.01 of a radius of 4, a strength
    // falling evenly with distance would give 2.9925 and miss the tolerance, so the loss near the
    // centre must be smaller than that.
    ExpectNear(ragdoll->GetImpulseThisFrame(), {0.0f, -3.0f, 0.0f}, 1e-3f);
}

TEST_F(GameRagdoll, ABodyOnLevelGroundIsThrownUpAtLeastHalfAsSteeplyAsSideways) {
    // The offsets lead from the blast to the body. In the last one the blast lies slightly above,
    // so pushing straight away from it would drive the body down; it must be lifted all the same.
    const Tavik_Vector_3 sideways[] = {{1, 0, 0}, {0, 0, -1}, {0.6f, 0, 0.8f}, {-0.3f, 0.1f, 0.2f}};
    for (const Tavik_Vector_3& offset : sideways) {
        KX_ClientEntity_Ragdoll* const ragdoll = Make();
        Tavik_Vector_3 body;
        ASSERT_TRUE(ragdoll->GetPosition(body));
        Explode(body - offset, 5.0f);
        const Tavik_Vector_3 push = ragdoll->GetImpulseThisFrame();
        const float horizontal = std::sqrt(push.x * push.x + push.z * push.z);
        // Without a sideways part the steepness check below would accept a push straight up and
        // show nothing.
        EXPECT_GT(horizontal, 0.0f);
        // Up is negative y, so y has to be at or below minus half the sideways push. A sideways
        // push of 2 needs a y of -1 or less.
        EXPECT_LE(push.y, -0.5f * horizontal + 1e-5f) << offset.x << " " << offset.z;
        EXPECT_GT(push.x * offset.x + push.z * offset.z, 0.0f) << "away from the centre";
        // Removed at once so that the next blast meets a single body. It is the last one kept, so
        // pop_back drops the right pointer and TearDown does not delete it again.
        delete ragdoll;
        m_xRagdolls.pop_back();
    }
}

TEST_F(GameRagdoll, ABodyAtTheCentreGoesStraightUp) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    Tavik_Vector_3 body;
    ASSERT_TRUE(ragdoll->GetPosition(body));
    // Centre and body coincide, so there is no direction to push away in. Up is used instead, at
    // the full strength of 3, which stays under both impulse limits.
    Explode(body, 2.0f);
    ExpectNear(ragdoll->GetImpulseThisFrame(), {0.0f, -3.0f, 0.0f});
}

TEST_F(GameRagdoll, AnExplosionWithoutAPlaceOrASizePushesNothing) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    Tavik_Vector_3 body;
    ASSERT_TRUE(ragdoll->GetPosition(body));
    const struct {
        const char* name;
        Tavik_Vector_3 centre;
        float radius;
    } cases[] = {
        {"NaNRadius", body, kNaN},
        {"InfiniteRadius", body, kInfinity},
        {"NaNCentre", {kNaN, body.y, body.z}, 5.0f},
        {"InfiniteCentre", {body.x, -kInfinity, body.z}, 5.0f},
    };
    // One body serves all the rows, because none of them may add anything to its account.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Comparisons with NaN are false, so a plain check for being out of reach would let such a
        // blast through. It is sent as burning to show that the fire is held back as well as the
        // push.
        Explode(row.centre, row.radius, true);
        ExpectNear(ragdoll->GetImpulseThisFrame(), {});
        EXPECT_EQ(Tavik_PFX_Record::GetTotalCount(), 0u) << "and sets nothing on fire";
    }
}

TEST_F(GameRagdoll, ABurningExplosionLightsOnlyBodiesThatDoNotBurnAlready) {
    KX_ClientEntity_Ragdoll* const cold = Make();
    // Stands half a unit from the first body, so the blast below reaches both.
    KX_ClientEntity_Ragdoll* const burning = Make({0.5f, 0.0f, 0.0f});
    // The number is only a handle set by hand. Being non-zero, it marks the body as burning, and
    // an unchanged 77 shows later that no new fire replaced it.
    burning->SetFireEffect(77);
    burning->SetFireTime(1.5f);
    // Not simulated: out of every explosion.
    KX_ClientEntity_Ragdoll* const empty = Keep(new KX_ClientEntity_Ragdoll({}, Tavik_Matrix_3x3(), nullptr, kGuid));
    // Built without an animation, the body has no physics, which is what keeps it out of
    // explosions.
    ASSERT_EQ(empty->GetPhysicsRagdollPointer(), nullptr);

    Tavik_Vector_3 body;
    ASSERT_TRUE(cold->GetPosition(body));
    Explode(body + Tavik_Vector_3(0.0f, 0.5f, 0.0f), 3.0f, true);

    ASSERT_EQ(Tavik_PFX_Record::GetTotalCount(), 1u) << "one fire, for the body that did not burn";
    const Tavik_PFX_Record::Entry* const fire = Tavik_PFX_Record::GetRecent(0);
    EXPECT_EQ(fire->eKind, Tavik_PFX_Record::Kind::Fire);
    ExpectNear(fire->xPosition, body);
    // The fire carries the GUID of the body it belongs to, which tells the two bodies in reach
    // apart.
    EXPECT_EQ(fire->uGuid, cold->GetGuid());
    // The newly lit body gets the full burning time, while the other keeps the 1.5 it had left.
    EXPECT_FLOAT_EQ(cold->GetFireTime(), KX_ClientEntity_Ragdoll::kFireTime);
    EXPECT_EQ(burning->GetFireEffect(), 77u);
    EXPECT_FLOAT_EQ(burning->GetFireTime(), 1.5f) << "its fire is not started again";
    ExpectNear(empty->GetImpulseThisFrame(), {});

    Explode(body, 3.0f, false);
    EXPECT_EQ(Tavik_PFX_Record::GetTotalCount(), 1u) << "a blast that does not burn lights nothing";
}

// The client's message handler pushes the bodies with a whole explosion message and not with a short one.
TEST_F(GameRagdoll, TheClientsExplosionMessagePushesBodiesOnlyWhenWhole) {
    // The message handler is run with the rumble systems started and the game in progress. This is
    // static state, taken down again at the end of the test.
    console::pad::ResetStandIn();
    Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = nullptr;
    Tavik_Rumble_System::Initialise();
    KX_Rumble_System::Initialise();
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;

    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    Tavik_Vector_3 body;
    ASSERT_TRUE(ragdoll->GetPosition(body));
    KX_Msg_ClientExplosion explosion;
    // The same placing as in the reach test, so a whole message must give the same push of 3
    // upwards.
    explosion.m_xCentre = body + Tavik_Vector_3(0.0f, 0.01f, 0.0f);
    explosion.m_fRadius = 4.0f;
    explosion.m_ucBurning = 1;
    std::vector<uint8_t> bytes(KX_Msg_ClientExplosion::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(explosion.Write(writer));

    Tavik_Message message;
    message.m_usID = KX_Client::MSG_EXPLOSION;
    message.m_pData = bytes.data();
    // The buffer holds the complete message and only the stated size is one byte short, so the
    // size alone must lead to the refusal.
    message.m_uSize = KX_Msg_ClientExplosion::kDataSize - 1;
    KX_Client::MessageHandler(&message);
    ExpectNear(ragdoll->GetImpulseThisFrame(), {});
    EXPECT_EQ(Tavik_PFX_Record::GetTotalCount(), 0u);

    // Nothing but the size changes, and the same bytes now push the body and light it.
    message.m_uSize = KX_Msg_ClientExplosion::kDataSize;
    KX_Client::MessageHandler(&message);
    ExpectNear(ragdoll->GetImpulseThisFrame(), {0.0f, -3.0f, 0.0f});
    EXPECT_EQ(Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Fire), 1u);

    KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
    Tavik_Rumble_System::Shutdown();
}

// ---- Frame ----------------------------------------------------------------------------------------------------

TEST_F(GameRagdoll, EffectsRunOutAfterTheirTime) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    // The fire is only a handle here, while the beam effect below is really created and can be
    // followed to its end.
    ragdoll->SetFireEffect(12);
    ragdoll->TriggerBeamRifleEffect();
    const uint32_t glow = ragdoll->GetBeamEffect();
    ASSERT_NE(glow, 0u);
    // The handle is looked up to check the kind of effect. The pointer is kept because the body
    // will have given up its handle by the time the last check needs the effect.
    Tavik_PFX_Effect* const effect = Tavik_PFX_System::s_xHandler.GetAnyEffect(glow);
    ASSERT_NE(dynamic_cast<KX_PFX_BodyEffect_BeamRifle*>(effect), nullptr);
    // Each Update now takes two seconds off both timers.
    Tavik_Timers::s_fGameTime = 2.0f;
    ragdoll->Update();
    ragdoll->Update();
    EXPECT_EQ(ragdoll->GetFireEffect(), 12u) << "4 s of 5";
    EXPECT_EQ(ragdoll->GetBeamEffect(), glow);
    // Two frames of 2 s have used 4 of the 5 seconds.
    EXPECT_FLOAT_EQ(ragdoll->GetFireTime(), 1.0f);
    ragdoll->TriggerBeamRifleEffect();
    EXPECT_FLOAT_EQ(ragdoll->GetBeamTime(), KX_ClientEntity_Ragdoll::kBeamTime) << "a new hit renews the glow";
    EXPECT_EQ(ragdoll->GetBeamEffect(), glow) << "while it runs, no second one";
    // The third frame takes the fire past its end. The glow goes on because the hit just before it
    // set its time back to the full value.
    ragdoll->Update();
    EXPECT_EQ(ragdoll->GetFireEffect(), 0u);
    EXPECT_EQ(ragdoll->GetBeamEffect(), glow);
    // With these two frames, 6 s have passed since the glow was renewed, which is more than its
    // time.
    ragdoll->Update();
    ragdoll->Update();
    // The body gives up its handle at once, while the effect itself may still play out its ending.
    EXPECT_EQ(ragdoll->GetBeamEffect(), 0u);
    EXPECT_EQ(effect->m_uState, Tavik_PFX_Effect::STATE_ENDING) << "the glow is ended, not left running";
}

TEST_F(GameRagdoll, VelocityIsMeasuredFromTheBodysMoveAndZeroWithoutTime) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    Tavik_Timers::s_fGameTime = 0.5f;
    // This first frame gives the body a position to measure the next move from.
    ragdoll->Update();
    ExpectNear(ragdoll->GetVelocity(), {});  // measured from where the body lies, not from the actor's feet
    Tavik_Physics_Ragdoll* const physics = ragdoll->GetPhysicsRagdollPointer();
    ASSERT_NE(physics, nullptr);
    // Moving the nodes by hand shifts the whole body by exactly 1, without a physics step that
    // would add motion of its own.
    for (uint32_t node = 0; node < physics->GetNodeCount(); ++node) {
        physics->GetNode(node).GetPosition() += Tavik_Vector_3(1.0f, 0.0f, 0.0f);
    }
    ragdoll->Update();
    // A move of 1 in 0.5 s is a speed of 2.
    ExpectNear(ragdoll->GetVelocity(), {2.0f, 0.0f, 0.0f});
    // After the Update the previous velocity already holds this frame's value, not the rest of the
    // frame before. Code that compares two frames has to do so before it is overwritten.
    ExpectNear(ragdoll->GetPreviousVelocity(), {2.0f, 0.0f, 0.0f});
    // Asked as any entity, the body answers the same velocity.
    Tavik_Vector_3 asked;
    // Asks through the base type, the way code that knows only entities would.
    static_cast<const Tavik_Entity_Renderable&>(*ragdoll).GetCurrentVelocity(asked);
    ExpectNear(asked, {2.0f, 0.0f, 0.0f});
    // A frame without time has no speed to measure. The answer must be zero and not the result of
    // dividing by zero.
    Tavik_Timers::s_fGameTime = 0.0f;
    ragdoll->Update();
    ExpectNear(ragdoll->GetVelocity(), {});
}

// A body that lands makes one clatter: a large drop in speed that ends nearly at rest.
class RagdollClatter : public sound_test::SoundSystemTest, public physics_test::PhysicsLevel {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        // The sample has to be there before the body lands, because the test counts sounds that
        // are really playing.
        ASSERT_TRUE(sound_test::LoadSample(KX_ClientEntity_Ragdoll::kLandingClatterSound, "clatter.wav"));
        // The listener stands at the origin, where the body is created, so the clatter is close
        // by.
        PlaceListeners({{{0.0f, 0.0f, 0.0f}, sound_test::FacingZ()}});
        SetUpLevel();
        // This fixture does not use the skeleton fixture of the other tests, so it starts and
        // resets the animation system itself.
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        // The body goes before the animation it was built from, and both go before the systems
        // they use.
        m_pxRagdoll.reset();
        m_pxHuman.reset();
        Tavik_Animation_System::Reset();
        TearDownLevel();
        SoundSystemTest::TearDown();
    }
    KX_ClientEntity_Ragdoll& Make() {
        // The skin has to be registered first, since the animation is created by its name.
        EXPECT_NE(ragdoll_test::AddSkin("clatter_human", ragdoll_test::HumanLayout()), nullptr);
        m_pxHuman = std::make_unique<Tavik_Animation>("clatter_human");
        m_pxRagdoll = std::make_unique<KX_ClientEntity_Ragdoll>(Tavik_Vector_3(), Tavik_Matrix_3x3(), m_pxHuman.get(), 1u);
        return *m_pxRagdoll;
    }
    // Moves every node by the distance along x, then runs the body's frame of the step.
    static void MoveAndUpdate(KX_ClientEntity_Ragdoll& ragdoll, float distance, float step) {
        // The move comes before the Update, which then measures it: distance divided by step is
        // the speed the body believes it has.
        Tavik_Physics_Ragdoll* const physics = ragdoll.GetPhysicsRagdollPointer();
        ASSERT_NE(physics, nullptr);
        for (uint32_t node = 0; node < physics->GetNodeCount(); ++node) {
            physics->GetNode(node).GetPosition() += Tavik_Vector_3(distance, 0.0f, 0.0f);
        }
        Tavik_Timers::s_fGameTime = step;
        ragdoll.Update();
    }

    // Declared before the ragdoll, so that if the members are destroyed on their own the body
    // still goes first.
    std::unique_ptr<Tavik_Animation> m_pxHuman;
    std::unique_ptr<KX_ClientEntity_Ragdoll> m_pxRagdoll;
};

TEST_F(RagdollClatter, OnlyALandingThatEndsNearlyAtRestClatters) {
    struct Case {
        const char* name;
        float fromSpeed;
        float toSpeed;
        int sounds;
    };
    // Two things must hold: the squared speed falls by more than 4, and the new speed is low. From
    // 3 to 0.9 the fall is 9 - 0.81 = 8.19 and it clatters. From 3 to 1.1 it is still 7.79, but
    // the body moves too fast at the end. The limit for the end speed lies between those two.
    const Case cases[] = {
        {"FastToNearlyStill", 3.0f, 0.2f, 1},
        {"FastToStillSlowing", 3.0f, 0.9f, 1},
        {"FastButStillMoving", 3.0f, 1.1f, 0},
        {"TooSlowToClatter", 2.0f, 0.1f, 0},  // 4.0 - 0.01 is not above 4.0
        {"SpeedingUp", 0.2f, 3.0f, 0},
    };
    constexpr float kStep = 0.5f;
    KX_ClientEntity_Ragdoll& ragdoll = Make();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Start every row at rest.
        Tavik_Timers::s_fGameTime = 0.0f;
        // Two frames without time bring both the current and the previous speed to zero, so the
        // last speed of one row cannot count as a fall in the next.
        ragdoll.Update();
        ragdoll.Update();
        // Clatters of earlier rows may still be playing, so only the difference is compared.
        const int32_t before = Tavik_Sound_System::GetNumActiveSounds();
        // Gives the body its starting speed: 3 x 0.5 = 1.5 units in 0.5 s is measured as 3. This
        // is a gain in speed and must make no sound itself.
        MoveAndUpdate(ragdoll, row.fromSpeed * kStep, kStep);
        MoveAndUpdate(ragdoll, row.toSpeed * kStep, kStep);
        EXPECT_EQ(Tavik_Sound_System::GetNumActiveSounds() - before, row.sounds);
    }
}

TEST_F(GameRagdoll, AFireWhoseTimeRunsOutExactlyStillEnds) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    ragdoll->SetFireEffect(12);
    ragdoll->SetBeamEffect(13);
    // Two frames of 2.5 s are exactly the 5 seconds. Ending only below zero would leave the
    // effects on for one more frame.
    Tavik_Timers::s_fGameTime = 2.5f;
    ragdoll->Update();
    ragdoll->Update();
    EXPECT_EQ(ragdoll->GetFireEffect(), 0u);
    EXPECT_EQ(ragdoll->GetBeamEffect(), 0u);
}

// A burning body publishes its bones for the flames only when it is drawn.
TEST_F(GameRagdoll, NotDrawnWhileAnotherKindOfCutsceneHoldsTheCamera) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    // Without a fire nothing would be published even when the body is drawn, and the skin pointer
    // could not show the difference.
    ragdoll->SetFireEffect(5);
    const struct {
        const char* name;
        int32_t cutsceneType;  // 0: none
        bool drawn;
    } cases[] = {
        {"NoCutscene", 0, true},
        {"TheGamesOwnKind", 1000, true},
        {"AnyOtherCameraCutscene", 1001, false},
        {"AnEngineCutscene", 3, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        camera_cutscene_test::WhileCameraCutsceneRuns(row.cutsceneType, [&] {
            // Cleared for each row, so that a skin published by an earlier one is not taken for
            // this one's.
            Tavik_Hierarchy_System::s_pxSkin = nullptr;
            ragdoll->Render();
            EXPECT_EQ(Tavik_Hierarchy_System::s_pxSkin != nullptr, row.drawn);
        });
    }
    // The static should not keep a pointer from this test once the body is gone.
    Tavik_Hierarchy_System::s_pxSkin = nullptr;
}

// ---- Air tank ---------------------------------------------------------------------------------------------------

TEST_F(GameRagdoll, AnAirTankBurstsWithItsSkinItsEffectAndAPushDown) {
    Tavik_Animation& human = MakeHuman();
    // The attachments are placed relative to bone 4, so the skeleton needs a definite pose before
    // the body is built from it.
    PoseAtRest(human, ragdoll_test::HumanLayout());
    Tavik_Animation& tank = MakeChain(3);
    Tavik_Animation& fitting = MakeChain(3);
    ASSERT_NE(ragdoll_test::AddSkin("burst_tank", ragdoll_test::ChainLayout(3)), nullptr);
    // The body's copy carries copies of both; the originals stay with the living actor's animation.
    ASSERT_TRUE(human.LinkAnimation_BoneRelativeObjectSpace(
        &tank, Tavik_Vector_3(0.0f, -1.4f, -0.3f), Tavik_Quat(), 4, false,
        static_cast<int>(KX_ClientEntity_Ragdoll::kAirTankAttachmentHash)));
    ASSERT_TRUE(human.LinkAnimation_BoneRelativeObjectSpace(
        &fitting, Tavik_Vector_3(0.0f, -1.4f, -0.2f), Tavik_Quat(), 4, false,
        static_cast<int>(KX_ClientEntity_Ragdoll::kTankFittingAttachmentHash)));
    // Must be built while both parts are still linked, because it takes over the attachments it
    // finds at this moment.
    KX_ClientEntity_Ragdoll* const ragdoll = Keep(new KX_ClientEntity_Ragdoll({}, Tavik_Matrix_3x3(), &human, kGuid));
    // Unlinked only after the body has its copies; done earlier there would be nothing left to
    // copy.
    human.UnlinkAllAnimations(false);
    Tavik_Animation* const body = ragdoll->GetAnimation();
    ASSERT_NE(body, nullptr);
    const Tavik_AnimationAttachment* const tankCopy =
        body->GetAttachmentByID(static_cast<int>(KX_ClientEntity_Ragdoll::kAirTankAttachmentHash));
    ASSERT_NE(tankCopy, nullptr);
    ASSERT_NE(tankCopy->GetAttachedAnimation(), nullptr);

    // The skin is named by its hash and was registered above, so it can be found and put on the
    // tank.
    ragdoll->MakeAirtankExplosion(Tavik_GetHashID("burst_tank"));

    ASSERT_NE(tankCopy->GetAttachedAnimation()->GetSkin(), nullptr);
    EXPECT_EQ(tankCopy->GetAttachedAnimation()->GetSkin()->m_uNameHash, Tavik_GetHashID("burst_tank"));
    // The push of 2 lies along negative y, the same sign as the lift of an explosion. It is within
    // both limits and so arrives uncut.
    ExpectNear(ragdoll->GetImpulseThisFrame(), {0.0f, -2.0f, 0.0f});
    ASSERT_EQ(Tavik_PFX_Record::GetTotalCount(), 1u);
    const Tavik_PFX_Record::Entry* const burst = Tavik_PFX_Record::GetRecent(0);
    EXPECT_EQ(burst->eKind, Tavik_PFX_Record::Kind::Effect);
    EXPECT_EQ(burst->uTemplateHash, KX_ClientEntity_Ragdoll::kAirTankBurstTemplateHash);
    ExpectNear(burst->xDirection, {0.0f, -1.0f, 0.0f});
    EXPECT_EQ(burst->uFlags, KX_ClientEntity_Ragdoll::kAirTankBurstFlags);
    // The place follows from the posed bone, so the test asks only that it is a real point and not
    // NaN or infinite.
    EXPECT_TRUE(std::isfinite(burst->xPosition.x) && std::isfinite(burst->xPosition.y) &&
                std::isfinite(burst->xPosition.z));
    EXPECT_EQ(body->GetAttachmentByID(static_cast<int>(KX_ClientEntity_Ragdoll::kTankFittingAttachmentHash)), nullptr)
        << "the fitting goes with the burst";
}

TEST_F(GameRagdoll, WithoutAnAirTankNothingBurstsButTheFittingStillGoes) {
    Tavik_Animation& human = MakeHuman();
    PoseAtRest(human, ragdoll_test::HumanLayout());
    Tavik_Animation& fitting = MakeChain(3);
    // Only the fitting is linked, so the body's copy has no tank to find.
    ASSERT_TRUE(human.LinkAnimation_BoneRelativeObjectSpace(
        &fitting, Tavik_Vector_3(0.0f, -1.4f, -0.2f), Tavik_Quat(), 4, false,
        static_cast<int>(KX_ClientEntity_Ragdoll::kTankFittingAttachmentHash)));
    KX_ClientEntity_Ragdoll* const ragdoll = Keep(new KX_ClientEntity_Ragdoll({}, Tavik_Matrix_3x3(), &human, kGuid));
    human.UnlinkAllAnimations(false);

    // The hash belongs to no skin registered here. That does not matter, because without a tank
    // there is nothing to put a skin on.
    ragdoll->MakeAirtankExplosion(0x1234u);
    EXPECT_EQ(Tavik_PFX_Record::GetTotalCount(), 0u);
    // The push belongs to the burst: where no tank bursts, the body is not moved either.
    ExpectNear(ragdoll->GetImpulseThisFrame(), {});
    EXPECT_EQ(ragdoll->GetAnimation()->GetAttachmentByID(
                  static_cast<int>(KX_ClientEntity_Ragdoll::kTankFittingAttachmentHash)),
              nullptr);
}

TEST_F(GameRagdoll, NeverBlocksALineOfSight) {
    KX_ClientEntity_Ragdoll* const ragdoll = Make();
    // Both arguments are null, so the answer has to come without reading the line or writing a
    // result.
    EXPECT_FALSE(ragdoll->LOSTest(nullptr, nullptr));
}

}  // namespace KX_ClientEntity_Ragdoll_test_scope
}  // namespace
