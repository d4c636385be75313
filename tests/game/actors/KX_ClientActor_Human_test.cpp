/*
 * Puts a humanoid client actor through single frames and checks which primary clips, secondary
 * layers, aiming states, body turns, head and hip twists and sounds come out. The tests set
 * velocity, facing and anim flags directly on TestHuman, which records the primary and layer
 * requests and then passes them on to be played. The fixture first registers a skin, an animation
 * table and clips, and the actors it makes look these up by the hashed skin name. Most tests make
 * an actor, put it in a starting state, clear the recorded calls, run Frame and read what was
 * requested. Timers and the random generator are global, so several tests set or copy them just
 * before the frame they check.
 */
#include "game/actors/KX_ClientActor_Human.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation_IK_Link.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/HumanWorldSupport.h"

namespace {
namespace KX_ClientActor_Human_test_scope {

// Fixed so that a test can look an actor up in the shared list by a known id. The melee test
// counts upward from it to give its actors ids of their own.
constexpr uint32_t kGuid = 6200;
const char* const kSkinName = "human_test";
constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = kPi / 180.0f;

// The table: every state plays clip "p<n>" for primary n and clip "l<k>" for layer k.
constexpr uint32_t kStates = 6;
// Valid primary indices are 0 to 29, and the highest one a test expects is 24.
constexpr uint32_t kPrimaries = 30;
// Slot 0 of a table entry holds the primary clip, so the layers proper are 1 to 10. Layer 10 is
// needed by the flag 53 test.
constexpr uint32_t kLayers = 11;
constexpr float kPrimarySeconds = 1.0f;
// Length of the clip for anim 5 alone. The crouch test steps through it in 0.2 s frames, so
// changing this value moves the frame on which the rest anim is expected.
constexpr float kCrouchDownSeconds = 0.5f;
// The layer tests depend on this length: hits are stepped for 0.3 s to stay inside one clip, while
// the throw test runs 2.4 s to outlast two.
constexpr float kLayerSeconds = 0.5f;

// Modes as the engine is handed them.
constexpr int32_t kLoop = 0x1;
// The modes are bits and are combined with OR: looped and blended is 0x81, looped and in step is
// 0x101.
constexpr int32_t kBlend = 0x80;
constexpr int32_t kInStep = 0x100;
// Negative, so it can't be mistaken for an anim index; this is why GaitCase keeps its expected
// anim signed.
constexpr int32_t kNoCall = -1;

// Builds a look direction from angles in radians with no roll, so a test that finds roll in the
// result knows it did not come from the input.
Tavik_Matrix_3x3 Facing(float pitch, float yaw) {
    Tavik_Matrix_3x3 matrix;
    matrix.FromEuler(Tavik_Euler_3(pitch, yaw, 0.0f));
    return matrix;
}

// What one primary request asked for. The orientation reset and direct arguments are forwarded but
// not kept, so no test can check them here.
struct PrimaryCall {
    uint32_t anim;
    int32_t mode;
    float tween;
    float start;
};

struct LayerCall {
    uint32_t layer;
    int32_t mode;
    float weight;
};

// Counts the scrambled sounds asked for: each start asks the set for its id once.
class SpySounds : public KX_ClientActor_Sounds {
public:
    // Keeps the base class's default number of slots, so that the spy differs from a plain sound
    // set in its counting alone.
    SpySounds() : KX_ClientActor_Sounds(kDefaultSlotCount) {}
    Tavik_Sound_ID GetScrambledSID() override {
        // Counted before the base is asked, so the total is of requests, whatever id comes back.
        ++m_iScrambledStarts;
        return KX_ClientActor_Sounds::GetScrambledSID();
    }
    int m_iScrambledStarts = 0;
};

// A weapon held in its firing state.
class FiringWeapon : public KX_Weapon {
public:
    // The state is fixed, so the weapon needs no trigger or update to count as firing in the aim
    // tests.
    uint32_t GetState() const override { return KX_Weapon::kStateFiring; }
};

// The humanoid with the pose the server would send set directly, every primary and layer request
// recorded (and then played for real), and a weapon whose aiming state is 2 and whose anim-flag-50
// state is 3.
class TestHuman : public KX_ClientActor_Human {
public:
    using KX_ClientActor_Human::AddSecondaryAnim;
    using KX_ClientActor_Human::SetPrimaryAnim;

    // Records first and forwards second, so a request is kept even if the base refuses it.
    // Declaring this override would hide the four-argument overload the tests call to start an
    // anim by hand; the using declaration above keeps it visible.
    bool SetPrimaryAnim(uint32_t anim, int32_t mode, float tween, float start, bool resetOrientation,
                        bool direct) override {
        m_xPrimaryCalls.push_back({anim, mode, tween, start});
        return KX_ClientActor_Human::SetPrimaryAnim(anim, mode, tween, start, resetOrientation, direct);
    }
    // The same order as for primaries: the request is noted whether or not the base manages to add
    // the layer, and the base's result goes back to the caller unchanged.
    int32_t AddSecondaryAnim(uint32_t layer, int32_t mode, float weight) override {
        m_xLayerCalls.push_back({layer, mode, weight});
        return KX_ClientActor_Human::AddSecondaryAnim(layer, mode, weight);
    }
    // Velocity comes from the field instead of from movement, so an actor that stays at the origin
    // can still be told it is running.
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    Tavik_Matrix_3x3 GetCurrentOrientation() const override { return m_xFacing; }
    // The three results differ so that GetAnimState shows which route was taken: 2 for aiming, 3
    // for anim flag 50, 0 for neither. Aiming is tested first and so wins when both hold.
    uint32_t GetWeaponState(bool aiming) const override {
        if (aiming) {
            return 2;
        }
        return m_xAnimFlags.CheckFlag(kAnimFlagWeaponAim) ? 3 : 0;
    }
    // Read from a field so that the aiming test can try a second minimum time without another
    // subclass.
    float GetAnimStateMinTime() const override { return m_fMinAimTime; }
    bool ShouldBeInvisibleWhenDead() const override { return !m_bVisibleWhenDead; }
    void SetupSound() override {
        // Builds the set once. Replacing it on a later call would throw away the count the voice
        // test adds up.
        if (GetSounds() == nullptr) {
            SetSounds(new SpySounds());
        }
    }

    void SetCrouched(bool crouched) { SetHumanFlag(kHumanFlagCrouched, crouched); }
    void SetAddsStaticAnims(bool adds) { SetHumanFlag(kHumanFlagAddsStaticAnims, adds); }
    // Sets the pointer directly, bypassing whatever the class does when a weapon is equipped.
    void GiveWeapon(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    // Places the body apart from the facing, so that a test can begin with a twist between them
    // that no earlier frame has worked out.
    void SetBody(const Tavik_Matrix_3x3& body) { m_xBodyOrientation = body; }
    // The cast relies on SetupSound having installed a SpySounds. The pointer may be null before
    // that, so the voice test asserts it first.
    SpySounds* Spy() const { return static_cast<SpySounds*>(GetSounds()); }
    // Called after the starting state is in place, so that the calls made while setting up do not
    // count as results of the frame under test.
    void ClearCalls() {
        m_xPrimaryCalls.clear();
        m_xLayerCalls.clear();
    }

    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    // The default matrix stands for facing +z, with zero pitch and yaw.
    Tavik_Matrix_3x3 m_xFacing;
    // In seconds. At the 0.5 s frames of the aiming test, 10 s is 20 frames.
    float m_fMinAimTime = 10.0f;
    bool m_bVisibleWhenDead = false;
    std::vector<PrimaryCall> m_xPrimaryCalls;
    std::vector<LayerCall> m_xLayerCalls;
};

// A species with its own leg bones.
class OtherLegsHuman : public KX_ClientActor_Human {
public:
    // Each list holds three bones and ends with -1. The end mark is not a link: the chain test
    // expects exactly three.
    const int* GetLegBonesForIK(bool left) const override { return left ? kLeft : kRight; }
    static constexpr int kLeft[4] = {19, 20, 21, -1};
    static constexpr int kRight[4] = {24, 25, 26, -1};
};

class ClientActorHuman : public human_world::HumanWorldTest {
protected:
    // The base set-up goes first, because MakeCharacter adds to global animation systems that
    // belong to the test world.
    void SetUp() override {
        HumanWorldTest::SetUp();
        MakeCharacter();
    }
    // A humanoid that a test forgot to delete is still filed in the shared list at this point, and
    // the test fails here even if its own checks passed.
    void AfterWorldStopped() override { EXPECT_EQ(KX_ClientActor_Human::s_xList.GetEntryCount(), 0); }

    static std::string PrimaryClip(uint32_t anim) { return "p" + std::to_string(anim); }
    static std::string LayerClip(uint32_t layer) { return "l" + std::to_string(layer); }

    // Returns void because ASSERT_NE needs that in order to leave the function. A fatal failure
    // here happens during SetUp, so GoogleTest then skips the test body.
    static void MakeCharacter() {
        MakeSkin(kSkinName, 1);
        // Filed under the same hash that MakeHuman passes to Initialise. If the two differed, the
        // actor would not find this table.
        Tavik_AnimTable* const table =
            Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kSkinName), kPrimaries, kLayers);
        ASSERT_NE(table, nullptr);
        for (uint32_t anim = 0; anim < kPrimaries; ++anim) {
            MakeClip(PrimaryClip(anim).c_str(), anim == 5 ? kCrouchDownSeconds : kPrimarySeconds);
        }
        // Starts at 1 because slot 0 belongs to the primary clip.
        for (uint32_t layer = 1; layer < kLayers; ++layer) {
            MakeClip(LayerClip(layer).c_str(), kLayerSeconds);
        }
        // Every state gets the same clips, so a change of anim state cannot change which clip a
        // number stands for. The tests reach states 2 and 3, which both need full rows.
        for (uint32_t state = 0; state < kStates; ++state) {
            for (uint32_t anim = 0; anim < kPrimaries; ++anim) {
                table->SetEntry(state, anim, 0, Tavik_GetHashID(PrimaryClip(anim).c_str()));
                // Layers are filled in under every primary, so a layer can be played whichever
                // primary is running at the time.
                for (uint32_t layer = 1; layer < kLayers; ++layer) {
                    table->SetEntry(state, anim, layer, Tavik_GetHashID(LayerClip(layer).c_str()));
                }
            }
        }
    }

    // A shown humanoid at the origin facing +z, standing at rest, with no calls recorded yet.
    template <class T = TestHuman>
    static T* MakeHuman(uint32_t guid = kGuid) {
        // Set before the actor is built, so that it comes up with the requested id and FindObject
        // can be checked against it.
        Tavik_Entity_System::NextClientGuid = guid;
        T* const human = new T();
        human->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
        // Made visible explicitly, as a hidden actor counts as unsuitable for melee. The caller
        // owns the returned actor and deletes it, except for one that has been destroyed.
        human->SetInvisibleFlag(false);
        return human;
    }

    // The yaw, in radians, is the y part of the Euler angles.
    static float BodyYaw(const KX_ClientEntity_Actor& actor) {
        return KX_ClientEntity_Actor::ToEuler(actor.GetBodyOrientation()).y;
    }
};

// ---- Construction and leg chains -----------------------------------------------------------------------

TEST_F(ClientActorHuman, FiledWhileAliveWithItsStartingState) {
    // Checks that the actor is in the shared list while it lives and gone from it once deleted.
    // After the delete only the id is used, not the pointer.
    TestHuman* const human = MakeHuman();
    EXPECT_EQ(KX_ClientActor_Human::s_xList.FindObject(kGuid), human);
    EXPECT_EQ(human->GetHumanFlags(), KX_ClientActor_Human::kHumanFlagAddsStaticAnims);
    EXPECT_EQ(human->GetRagdollID(), -1);
    // The foot bones are the last links of the two leg chains in the next test: 17, 18, 19 on the
    // left and 20, 21, 22 on the right.
    EXPECT_EQ(human->GetLeftFootBoneID(), 19);
    EXPECT_EQ(human->GetRightFootBoneID(), 22);
    EXPECT_EQ(human->GetNumSecondaryHitAnims(), 3);
    EXPECT_EQ(human->GetNumSecondaryMeleeAnims(), 2);
    delete human;
    EXPECT_EQ(KX_ClientActor_Human::s_xList.FindObject(kGuid), nullptr);
}

// Runs the same checks on the default legs and on a subclass that overrides GetLegBonesForIK,
// which shows that the chains are built from the override's bones and not from a fixed list.
TEST_F(ClientActorHuman, TheAnimationGetsTheSolverWithBothLegChainsProbingDown) {
    struct Case {
        const char* name;
        bool ownLegs;
        int left[3];
        int right[3];
    };
    const Case cases[] = {
        {"human skeleton", false, {17, 18, 19}, {20, 21, 22}},
        {"species legs", true, {19, 20, 21}, {24, 25, 26}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The two MakeHuman calls return unrelated pointer types, so one branch is cast to the
        // common base to give the conditional a single type.
        KX_ClientActor_Human* const human =
            row.ownLegs ? static_cast<KX_ClientActor_Human*>(MakeHuman<OtherLegsHuman>()) : MakeHuman();
        ASSERT_NE(human->GetPosableAnimation(), nullptr);
        EXPECT_EQ(human->GetPosableAnimation()->m_pxIKSolver, &human->GetLegSolver());
        // Left chain first, then the right, and nothing else.
        const Tavik_Animation_IK_Chain* chain = human->GetLegSolver().m_pxFirstChain;
        // Fatal checks, because the lines after them follow these pointers.
        ASSERT_EQ(chain, &human->GetLegChain(true));
        ASSERT_EQ(chain->m_pxNextChain, &human->GetLegChain(false));
        EXPECT_EQ(chain->m_pxNextChain->m_pxNextChain, nullptr);

        for (const bool left : {true, false}) {
            const Tavik_Animation_IK_Chain_LOS& leg = human->GetLegChain(left);
            const int* const bones = left ? row.left : row.right;
            // Stops before the loop if the count is wrong, since GetLink is then asked for indices
            // 0 to 2.
            ASSERT_EQ(leg.GetLinkCount(), 3u);
            for (unsigned link = 0; link < 3; ++link) {
                EXPECT_EQ(leg.GetLink(link)->m_iBone, bones[link]) << "link " << link;
            }
            EXPECT_NE(leg.m_uFlags & Tavik_Animation_IK_Chain::FLAG_HIP_ADJUST, 0u);
            // Down is positive y here: the head test below expects a head at -2.8 above feet at
            // -1.0. An offset of +1 therefore probes below the foot.
            EXPECT_EQ(leg.m_xProbeOffset.x, 0.0f);
            EXPECT_EQ(leg.m_xProbeOffset.y, 1.0f);
            EXPECT_EQ(leg.m_xProbeOffset.z, 0.0f);
        }
        delete human;
    }
}

// ---- Gait ---------------------------------------------------------------------------------------------------

struct GaitCase {
    // Also used as the GoogleTest case name, so it has to be unique and made of letters, digits
    // and underscores.
    const char* name;
    bool crouched;
    // The anim already playing. It matters because the speed limits and the choice between
    // blending and keeping in step depend on what the actor is changing from.
    uint32_t startAnim;
    float velocityX;
    float velocityZ;
    // The measured speed is divided by this before the gait is chosen. At 0.5, a speed of 1.0
    // counts as 2.0, which lies between 1.9 and 3.8 and gives a jog.
    float timeScale;
    bool paused;
    int32_t expectedAnim;  // kNoCall: the primary is left alone
    int32_t expectedMode;
};

class HumanGait : public ClientActorHuman, public ::testing::WithParamInterface<GaitCase> {};

// Starts one anim, sets a velocity and runs one frame. The frame must make either no request at
// all or exactly one, with the expected anim and mode.
TEST_P(HumanGait, ChoosesTheGaitBySpeedAndDirection) {
    const GaitCase& row = GetParam();
    TestHuman* const human = MakeHuman();
    human->SetCrouched(row.crouched);
    // The starting anim is requested through the recording override too, so the calls are cleared
    // straight afterwards.
    ASSERT_TRUE(human->SetPrimaryAnim(row.startAnim, true, false, 0.0f));
    human->ClearCalls();
    // The time scale and the pause are global, and are set once the starting anim is running, so
    // they bear on the frame being checked.
    Tavik_Timers::s_fGameTimeScale = row.timeScale;
    Tavik_Timers::s_bSystemPause = row.paused;
    human->m_xVelocity = Tavik_Vector_3(row.velocityX, 0.0f, row.velocityZ);

    Frame(*human);

    if (row.expectedAnim == kNoCall) {
        EXPECT_TRUE(human->m_xPrimaryCalls.empty());
        EXPECT_EQ(human->GetPrimaryAnim(), row.startAnim);
    } else {
        // One request exactly: asking for a passing gait first and the right one after it would
        // fail here.
        ASSERT_EQ(human->m_xPrimaryCalls.size(), 1u);
        const PrimaryCall& call = human->m_xPrimaryCalls[0];
        EXPECT_EQ(call.anim, static_cast<uint32_t>(row.expectedAnim));
        EXPECT_EQ(call.mode, row.expectedMode);
        EXPECT_FLOAT_EQ(call.tween, 0.1f);
        // The start is 0 even for changes in step, so keeping the stride is left to the mode bit
        // and not to a start time passed in.
        EXPECT_EQ(call.start, 0.0f);
        EXPECT_EQ(human->GetPrimaryAnim(), static_cast<uint32_t>(row.expectedAnim));
    }
    // Moving, the playing speed follows the body's speed.
    EXPECT_TRUE(human->TestActorFlag(KX_ClientEntity_Actor::kFlagScaleAnimBySpeed));
    delete human;
}

// Each gait has a lower limit for leaving than for entering, so a speed near the edge does not
// flicker between two anims. At 1.75 a jogger keeps jogging, though from rest the same speed is a
// walk; a runner likewise holds from 3.8 down to 3.6. Changes between moving gaits of one
// direction keep in step, and changes from rest or from a flagged anim blend.
INSTANTIATE_TEST_SUITE_P(
    Cases, HumanGait,
    ::testing::Values(
        // Standing, forward: walk below 1.9, jog below 3.8, run from there.
        GaitCase{"WalkFromRest", false, 0, 0.0f, 1.0f, 1.0f, false, 1, kLoop | kBlend},
        GaitCase{"JogAtExactlyTheWalkLimit", false, 0, 0.0f, 1.9f, 1.0f, false, 10, kLoop | kBlend},
        GaitCase{"WalkToJogInStep", false, 1, 0.0f, 1.9f, 1.0f, false, 10, kLoop | kInStep},
        GaitCase{"JogHoldsDownTo1_7", false, 10, 0.0f, 1.75f, 1.0f, false, kNoCall, 0},
        GaitCase{"JogToWalkBelow1_7", false, 10, 0.0f, 1.65f, 1.0f, false, 1, kLoop | kInStep},
        GaitCase{"RunFromRest", false, 0, 0.0f, 3.8f, 1.0f, false, 3, kLoop | kBlend},
        GaitCase{"JogToRun", false, 10, 0.0f, 3.8f, 1.0f, false, 3, kLoop | kInStep},
        GaitCase{"RunHoldsDownTo3_6", false, 3, 0.0f, 3.65f, 1.0f, false, kNoCall, 0},
        GaitCase{"RunToJogBelow3_6", false, 3, 0.0f, 3.55f, 1.0f, false, 10, kLoop | kInStep},
        GaitCase{"WalkingFromAFlaggedAnimBlends", false, 15, 0.0f, 1.0f, 1.0f, false, 1, kLoop | kBlend},
        // Moving at right angles to the body counts as forward.
        GaitCase{"SidewaysIsForward", false, 0, 2.5f, 0.0f, 1.0f, false, 10, kLoop | kBlend},
        // Standing, backward: walk back below 1.9, else run back.
        GaitCase{"WalkBack", false, 0, 0.0f, -1.0f, 1.0f, false, 2, kLoop | kBlend},
        GaitCase{"RunBack", false, 2, 0.0f, -1.9f, 1.0f, false, 4, kLoop | kInStep},
        // Crouched: walk below 3.0, else run; backward always the crouch walk back, never in step.
        GaitCase{"CrouchWalk", true, 6, 0.0f, 2.9f, 1.0f, false, 7, kLoop | kBlend},
        GaitCase{"CrouchRun", true, 7, 0.0f, 3.0f, 1.0f, false, 9, kLoop | kInStep},
        GaitCase{"CrouchBackSlow", true, 6, 0.0f, -0.5f, 1.0f, false, 8, kLoop | kBlend},
        GaitCase{"CrouchBackFastFromCrouchWalk", true, 7, 0.0f, -6.0f, 1.0f, false, 8, kLoop | kBlend},
        // Slow motion does not slow the gait; a paused game has no scale to take out.
        GaitCase{"SlowMotionJogs", false, 0, 0.0f, 1.0f, 0.5f, false, 10, kLoop | kBlend},
        GaitCase{"PausedUsesTheSpeedAsItIs", false, 0, 0.0f, 1.0f, 0.5f, true, 1, kLoop | kBlend}),
    [](const ::testing::TestParamInfo<GaitCase>& info) { return std::string(info.param.name); });

// In the gait cases a dot of 0 counts as forward and -1 as backward. This covers the dividing
// value itself, which belongs to neither.
TEST_F(ClientActorHuman, ADotOfExactlyMinusPointTwoLeavesThePrimaryAlone) {
    TestHuman* const human = MakeHuman();
    // A unit vector whose z is exactly -0.2 once normalised, against a body facing +z.
    Tavik_Vector_3 velocity(0.9797959f, 0.0f, -0.2f);
    // Normalises a copy to check the fixture first. If rounding moved z by one bit, the dot would
    // fall to one side of the limit and the test would be about another case.
    Tavik_Vector_3 normalised = velocity;
    normalised.Normalise();
    ASSERT_EQ(normalised.z, -0.2f) << "the fixture needs an exact dot product";
    human->ClearCalls();
    human->m_xVelocity = velocity;
    // Copied before the frame so that the comparison afterwards can be exact.
    const Tavik_Matrix_3x3 bodyBefore = human->GetBodyOrientation();

    Frame(*human);

    EXPECT_TRUE(human->m_xPrimaryCalls.empty());
    EXPECT_EQ(human->GetPrimaryAnim(), 0u);
    EXPECT_EQ(human->GetBodyOrientation(), bodyBefore) << "neither forward nor backward turns the body";
    delete human;
}

// Going forward with x 2 and z 1, the body heads for a positive yaw. Going back with x 2 and z -1,
// the dot is about -0.45, so it heads for the opposite of the movement, x -2 and z 1, a negative
// yaw.
TEST_F(ClientActorHuman, TheBodyTurnsTowardTheMovementAndAwayWhenBacking) {
    struct Case {
        const char* name;
        float velocityX;
        float velocityZ;
        float sign;  // which way the body's yaw should go
    };
    const Case cases[] = {
        {"forward and to the right", 2.0f, 1.0f, 1.0f},
        {"backward and to the right: the body faces away, to the left", 2.0f, -1.0f, -1.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestHuman* const human = MakeHuman();
        human->m_xVelocity = Tavik_Vector_3(row.velocityX, 0.0f, row.velocityZ);
        // A short frame is enough: the sign of the yaw is checked, not how far the body has
        // turned.
        Frame(*human, 0.05f);
        const float yaw = BodyYaw(*human);
        EXPECT_GT(yaw * row.sign, 0.0f);
        delete human;
    }
}

// ---- Flagged and static anims ---------------------------------------------------------------------------

TEST_F(ClientActorHuman, AMotionFlagPlaysItsAnimAndTurnsTheBodyUpright) {
    TestHuman* const human = MakeHuman();
    // The pitch of 0.4 is there to be dropped: the target checked below keeps the yaw of 0.5
    // alone.
    human->m_xFacing = Facing(0.4f, 0.5f);
    human->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 3.0f);  // ignored while a motion flag is set
    // The flags go in with the higher number first, so a choice made by order of adding would pick
    // 11. The lower number, 10, has to win, which gives anim 15.
    human->GetAnimFlags().AddFlag(11);
    human->GetAnimFlags().AddFlag(10);
    human->ClearCalls();

    Frame(*human);

    ASSERT_EQ(human->m_xPrimaryCalls.size(), 1u);
    EXPECT_EQ(human->m_xPrimaryCalls[0].anim, 15u) << "the first flag set of 9 to 12 wins";
    EXPECT_EQ(human->m_xPrimaryCalls[0].mode, kLoop | kBlend);
    EXPECT_FLOAT_EQ(human->m_xPrimaryCalls[0].tween, 0.2f);
    EXPECT_FALSE(human->TestActorFlag(KX_ClientEntity_Actor::kFlagScaleAnimBySpeed));
    // The body blends over a quarter second to the facing's yaw alone.
    EXPECT_FLOAT_EQ(human->GetOrientationBlendTime(), 0.25f);
    // Reads the target and not the body, because after one frame the quarter-second blend is still
    // under way.
    const Tavik_Euler_3 target = KX_ClientEntity_Actor::ToEuler(human->GetTargetOrientation().ToMatrix());
    EXPECT_NEAR(target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(target.y, 0.5f, 1e-5f);
    EXPECT_NEAR(target.z, 0.0f, 1e-5f);

    human->ClearCalls();
    Frame(*human);
    EXPECT_TRUE(human->m_xPrimaryCalls.empty()) << "a playing flagged anim is not restarted";
    delete human;
}

TEST_F(ClientActorHuman, StandingStillFlagsChooseTheRestAnim) {
    struct Case {
        const char* name;
        int flag;  // -1 none
        uint32_t expected;
    };
    const Case cases[] = {
        {"no flag: rest", -1, 0},
        {"flag 47", 47, 24},
        {"flag 48", 48, 23},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestHuman* const human = MakeHuman();
        // Starts from the walk, because a new actor already plays anim 0 and the no-flag case
        // would then make no request to check.
        ASSERT_TRUE(human->SetPrimaryAnim(1, true, false, 0.0f));
        if (row.flag >= 0) {
            human->GetAnimFlags().AddFlag(static_cast<uint32_t>(row.flag));
        }
        human->ClearCalls();
        Frame(*human);
        ASSERT_EQ(human->m_xPrimaryCalls.size(), 1u);
        EXPECT_EQ(human->m_xPrimaryCalls[0].anim, row.expected);
        EXPECT_EQ(human->m_xPrimaryCalls[0].mode, kLoop | kBlend);
        human->ClearCalls();
        Frame(*human);
        EXPECT_TRUE(human->m_xPrimaryCalls.empty()) << "already playing";
        delete human;
    }
}

// The flag stays set for both frames, so the empty second frame shows that a held flag does not
// restart the hit.
TEST_F(ClientActorHuman, ABigHitPlaysOneOfTwoAnimsOnceFromTheSharedStream) {
    TestHuman* const human = MakeHuman();
    human->GetAnimFlags().AddFlag(29);
    human->ClearCalls();
    // A copy by value: stepping it foretells the draw without moving the shared generator. It is
    // taken right before the frame so that nothing else draws in between.
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    // The lowest bit is dropped and the next one decides. A step of 6 gives 3, whose low bit is 1,
    // so anim 13; a step of 4 gives 2, so anim 12.
    const uint32_t expectedAnim = 12 + ((expected.Step() >> 1) & 1u);

    Frame(*human);

    ASSERT_EQ(human->m_xPrimaryCalls.size(), 1u);
    EXPECT_EQ(human->m_xPrimaryCalls[0].anim, expectedAnim);
    EXPECT_EQ(human->m_xPrimaryCalls[0].mode, kBlend) << "not looped";
    // The copy was stepped once, so the two states match if the frame also drew once.
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA) << "exactly one draw";

    human->ClearCalls();
    Frame(*human);
    EXPECT_TRUE(human->m_xPrimaryCalls.empty());
    delete human;
}

// Four frames of 0.2 s: the first requests anim 5, the next two leave it alone, and on the fourth
// the 0.5 s clip has run out and the looped rest, anim 6, follows.
TEST_F(ClientActorHuman, CrouchingFromStillGoesDownOnceThenRests) {
    TestHuman* const human = MakeHuman();
    human->SetCrouched(true);
    human->ClearCalls();

    Frame(*human, 0.2f);
    ASSERT_EQ(human->m_xPrimaryCalls.size(), 1u);
    EXPECT_EQ(human->m_xPrimaryCalls[0].anim, 5u);
    EXPECT_EQ(human->m_xPrimaryCalls[0].mode, kBlend) << "once, blended in";
    EXPECT_FLOAT_EQ(human->m_xPrimaryCalls[0].tween, 0.1f);

    // The crouch-down clip lasts 0.5 s: it is left alone until it has finished.
    human->ClearCalls();
    Frame(*human, 0.2f);
    Frame(*human, 0.2f);
    EXPECT_TRUE(human->m_xPrimaryCalls.empty());
    Frame(*human, 0.2f);
    ASSERT_EQ(human->m_xPrimaryCalls.size(), 1u);
    EXPECT_EQ(human->m_xPrimaryCalls[0].anim, 6u);
    EXPECT_EQ(human->m_xPrimaryCalls[0].mode, kLoop | kBlend);
    delete human;
}

TEST_F(ClientActorHuman, ACrouchedWalkerThatStopsGoesStraightToRest) {
    TestHuman* const human = MakeHuman();
    human->SetCrouched(true);
    // Already in the crouched walk, so going down through anim 5 would replay a move the actor has
    // made. Anim 6 is expected as the first and sole request.
    ASSERT_TRUE(human->SetPrimaryAnim(7, true, false, 0.0f));
    human->ClearCalls();
    Frame(*human);
    ASSERT_EQ(human->m_xPrimaryCalls.size(), 1u);
    EXPECT_EQ(human->m_xPrimaryCalls[0].anim, 6u);
    delete human;
}

TEST_F(ClientActorHuman, SpeciesThatChooseTheirOwnRestAnimsGetNone) {
    TestHuman* const human = MakeHuman();
    // With this flag off, an actor that stops keeps its last anim: the walk goes on playing at
    // zero velocity.
    human->SetAddsStaticAnims(false);
    ASSERT_TRUE(human->SetPrimaryAnim(1, true, false, 0.0f));
    human->ClearCalls();
    Frame(*human);
    EXPECT_TRUE(human->m_xPrimaryCalls.empty());
    EXPECT_EQ(human->GetPrimaryAnim(), 1u);
    delete human;
}

// ---- Aiming state -------------------------------------------------------------------------------------------

TEST_F(ClientActorHuman, AimingStartsAtOnceAndEndsAfterTheMinimumTime) {
    struct Case {
        const char* name;
        float minimumTime;
        // The minimum time divided by 0.5: 10 s gives 20 frames and 2.5 s gives 5. Aiming still
        // holds when the timer equals the minimum and ends on the frame after. Steps of 0.5 add up
        // exactly in floating point, so the equality is reliable.
        int framesStillAiming;  // frames of 0.5 s after the need ends
    };
    const Case cases[] = {{"humanoid: 10 s", 10.0f, 20}, {"a class with 2.5 s", 2.5f, 5}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestHuman* const human = MakeHuman();
        human->m_fMinAimTime = row.minimumTime;
        human->GetAnimFlags().AddFlag(55);
        Frame(*human, 0.5f);
        EXPECT_EQ(human->GetAnimState(), 2u);
        EXPECT_EQ(human->GetAimStateTimer(), 0.0f);

        // From here on nothing calls for aiming, so the timer begins to run.
        human->GetAnimFlags().ClearFlag(55);
        for (int frame = 0; frame < row.framesStillAiming; ++frame) {
            Frame(*human, 0.5f);
            ASSERT_EQ(human->GetAnimState(), 2u) << "frame " << frame;
        }
        Frame(*human, 0.5f);
        EXPECT_EQ(human->GetAnimState(), 0u);
        delete human;
    }
}

// Two frames are run each time, because a timer that was not being held would show a value above
// zero by then. Checking the aiming state alone would not do, as the minimum time keeps it up
// anyway.
TEST_F(ClientActorHuman, AFiringWeaponOrAnAimFlagKeepsTheAimTimerAtZero) {
    const int aimFlags[] = {55, 42, 40, 9, 10, 11, 12};
    for (const int flag : aimFlags) {
        SCOPED_TRACE(flag);
        TestHuman* const human = MakeHuman();
        human->GetAnimFlags().AddFlag(static_cast<uint32_t>(flag));
        Frame(*human, 0.5f);
        Frame(*human, 0.5f);
        EXPECT_EQ(human->GetAimStateTimer(), 0.0f);
        EXPECT_TRUE(human->IsInAimingAnimState());
        delete human;
    }
    TestHuman* const human = MakeHuman();
    // No flags are set on this actor, so the firing weapon is the one reason to aim.
    human->GiveWeapon(new FiringWeapon());
    EXPECT_TRUE(human->IsAimStateRequired());
    Frame(*human, 0.5f);
    EXPECT_EQ(human->GetAimStateTimer(), 0.0f);
    EXPECT_TRUE(human->IsInAimingAnimState());
    delete human;
}

// Unlike aiming, this state has no minimum time: clearing the flag returns the actor to 0 on the
// very next frame. The middle frame shows that a held flag keeps the state.
TEST_F(ClientActorHuman, AnimFlag50ChangesTheWeaponStateOnTheFrameItFlips) {
    TestHuman* const human = MakeHuman();
    human->GetAnimFlags().AddFlag(KX_ClientEntity_Actor::kAnimFlagWeaponAim);
    Frame(*human);
    EXPECT_EQ(human->GetAnimState(), 3u);
    Frame(*human);
    EXPECT_EQ(human->GetAnimState(), 3u);
    human->GetAnimFlags().ClearFlag(KX_ClientEntity_Actor::kAnimFlagWeaponAim);
    Frame(*human);
    EXPECT_EQ(human->GetAnimState(), 0u);
    delete human;
}

// ---- Secondary layers ---------------------------------------------------------------------------------------

TEST_F(ClientActorHuman, AHeldThrowFlagPlaysLayerSixThenLayerSevenOnce) {
    TestHuman* const human = MakeHuman();
    human->GetAnimFlags().AddFlag(40);
    // 2.4 s in all, against two layers of 0.5 s. The time left over would let a third request show
    // up if the held flag started the throw again.
    for (int frame = 0; frame < 12; ++frame) {
        Frame(*human, 0.2f);
        if (frame == 0) {
            // The second-stage flag is raised together with layer 6, marking that layer 7 is still
            // to come, and it is down again once that has been played.
            EXPECT_TRUE(human->TestHumanFlag(KX_ClientActor_Human::kHumanFlagThrowSecondStage));
        }
    }
    ASSERT_EQ(human->m_xLayerCalls.size(), 2u);
    EXPECT_EQ(human->m_xLayerCalls[0].layer, 6u);
    EXPECT_EQ(human->m_xLayerCalls[0].mode, 0x22);
    EXPECT_EQ(human->m_xLayerCalls[1].layer, 7u);
    EXPECT_EQ(human->m_xLayerCalls[1].mode, 0x22);
    EXPECT_FALSE(human->TestHumanFlag(KX_ClientActor_Human::kHumanFlagThrowSecondStage));

    // Released and raised again: a second throw.
    human->GetAnimFlags().ClearFlag(40);
    // A frame has to run with the flag clear for the release to be noticed; clearing and setting
    // it between two frames would look like a held flag.
    Frame(*human, 0.2f);
    human->GetAnimFlags().AddFlag(40);
    Frame(*human, 0.2f);
    ASSERT_EQ(human->m_xLayerCalls.size(), 3u);
    EXPECT_EQ(human->m_xLayerCalls[2].layer, 6u);
    delete human;
}

TEST_F(ClientActorHuman, AHitReactionPlaysOneDrawnLayerAtATime) {
    TestHuman* const human = MakeHuman();
    human->GetAnimFlags().AddFlag(24);
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    // The remainder by 3 matches the three hit layers. A step of 10 gives 5, then 2, which is
    // layer 4.
    const uint32_t draw = (expected.Step() >> 1) % 3u;

    Frame(*human, 0.1f);
    ASSERT_EQ(human->m_xLayerCalls.size(), 1u);
    EXPECT_EQ(human->m_xLayerCalls[0].layer, human->GetSecondaryHitAnim(static_cast<int32_t>(draw)));
    EXPECT_EQ(human->m_xLayerCalls[0].mode, 0);
    EXPECT_EQ(human->m_xLayerCalls[0].weight, 1.0f);

    // While it plays (0.5 s) the held flag adds nothing more.
    Frame(*human, 0.1f);
    // Now 0.3 s into a 0.5 s clip, so the layer is still playing while the flag is held.
    Frame(*human, 0.1f);
    EXPECT_EQ(human->m_xLayerCalls.size(), 1u);
    delete human;
}

TEST_F(ClientActorHuman, HitAndMeleeLayerNumbers) {
    TestHuman* const human = MakeHuman();
    // Index 3 is out of range and falls back to the first hit layer.
    const uint32_t hit[] = {2, 3, 4, 2};
    for (int32_t index = 0; index < 4; ++index) {
        EXPECT_EQ(human->GetSecondaryHitAnim(index), hit[index]) << index;
    }
    EXPECT_EQ(human->GetSecondaryMeleeAnim(0), 8u);
    EXPECT_EQ(human->GetSecondaryMeleeAnim(1), 9u);
    // Out of range goes to the first layer and does not wrap: wrapping 5 by two would give index
    // 1, layer 9.
    EXPECT_EQ(human->GetSecondaryMeleeAnim(5), 8u);
    delete human;
}

TEST_F(ClientActorHuman, Flag53OutranksMeleeAndMeleePlaysOneOfTwoLayers) {
    struct Case {
        const char* name;
        std::vector<uint32_t> flags;
        // Melee picks its layer by a draw, so the case lists both possible results instead of
        // predicting one.
        std::vector<uint32_t> allowedLayers;
    };
    const Case cases[] = {
        {"53 and 42: layer 10 only", {53, 42}, {10}},
        {"42: a melee layer", {42}, {8, 9}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestHuman* const human = MakeHuman();
        for (const uint32_t flag : row.flags) {
            human->GetAnimFlags().AddFlag(flag);
        }
        Frame(*human, 0.1f);
        // The second frame would add another request if the layer were restarted while it plays.
        Frame(*human, 0.1f);
        ASSERT_EQ(human->m_xLayerCalls.size(), 1u) << "added once while it plays";
        const LayerCall& call = human->m_xLayerCalls[0];
        bool allowed = false;
        for (const uint32_t layer : row.allowedLayers) {
            allowed = allowed || call.layer == layer;
        }
        EXPECT_TRUE(allowed) << "layer " << call.layer;
        EXPECT_EQ(call.mode, 0x22);
        delete human;
    }
}

// ---- Posing -------------------------------------------------------------------------------------------------

TEST_F(ClientActorHuman, TheTwistSplitsBetweenHeadAndHipAndTheBodyTakesThePast45Degrees) {
    // The angles are in radians. With a look of 60 degrees, the body takes the 15 beyond 45, and
    // the remaining 45 split into 27 for the head and 18 for the hip. A pitch of 0.5 splits the
    // same way into 0.3 and 0.2. While aiming the head gets nothing and the hip takes it all, with
    // pitch held to 45 degrees.
    struct Case {
        const char* name;
        float lookYaw;
        float lookPitch;
        bool aiming;
        float bodyYaw;
        float headPitch, headYaw;
        float hipPitch, hipYaw;
    };
    const float q = 45.0f * kDegree;
    const Case cases[] = {
        {"60 left of the body", 60.0f * kDegree, 0.0f, false, 15.0f * kDegree, 0.0f, 0.6f * q, 0.0f, 0.4f * q},
        {"60 right of the body", -60.0f * kDegree, 0.0f, false, -15.0f * kDegree, 0.0f, -0.6f * q, 0.0f, -0.4f * q},
        {"30 with pitch", 30.0f * kDegree, 0.5f, false, 0.0f, 0.3f, 0.6f * 30.0f * kDegree, 0.2f,
         0.4f * 30.0f * kDegree},
        {"aiming: all on the hip", 60.0f * kDegree, 0.5f, true, 15.0f * kDegree, 0.0f, 0.0f, 0.5f, q},
        {"aiming: pitch held to 45", 10.0f * kDegree, 60.0f * kDegree, true, 0.0f, 0.0f, 0.0f, q, 10.0f * kDegree},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestHuman* const human = MakeHuman();
        if (row.aiming) {
            // State 2 is what TestHuman returns for aiming. No flag is needed to hold it for one
            // frame, as the minimum time is 10 s.
            human->ChangeAnimState(2);
            ASSERT_TRUE(human->IsInAimingAnimState());
        }
        human->m_xFacing = Facing(row.lookPitch, row.lookYaw);
        Frame(*human);
        const KX_Animation_Posable* const animation = human->GetPosableAnimation();
        EXPECT_NEAR(BodyYaw(*human), row.bodyYaw, 1e-4f);
        EXPECT_NEAR(animation->m_xHeadOrientation.x, row.headPitch, 1e-4f);
        EXPECT_NEAR(animation->m_xHeadOrientation.y, row.headYaw, 1e-4f);
        // Roll is compared exactly, because no part of the look should feed into it.
        EXPECT_EQ(animation->m_xHeadOrientation.z, 0.0f);
        EXPECT_NEAR(animation->m_xHipOrientation.x, row.hipPitch, 1e-4f);
        EXPECT_NEAR(animation->m_xHipOrientation.y, row.hipYaw, 1e-4f);
        EXPECT_EQ(animation->m_xHipOrientation.z, 0.0f);
        delete human;
    }
}

TEST_F(ClientActorHuman, TheTwistWrapsTheShortWayRound) {
    TestHuman* const human = MakeHuman();
    // Body at 170 degrees, looking at -170: 20 degrees to the left, not 340 to the right.
    human->SetBody(Facing(0.0f, 170.0f * kDegree));
    human->m_xFacing = Facing(0.0f, -170.0f * kDegree);
    Frame(*human);
    // -170 minus 170 is -340, which wraps to +20, and the head takes 0.6 of that, 12 degrees. As
    // 20 is within 45, the body stays at 170.
    EXPECT_NEAR(human->GetPosableAnimation()->m_xHeadOrientation.y, 0.6f * 20.0f * kDegree, 1e-4f);
    EXPECT_NEAR(BodyYaw(*human), 170.0f * kDegree, 1e-4f);
    delete human;
}

TEST_F(ClientActorHuman, Flag54SnapsTheBodyToTheFacingAndClearsTheTwist) {
    TestHuman* const human = MakeHuman();
    human->m_xFacing = Facing(0.3f, 30.0f * kDegree);
    Frame(*human);
    // Makes sure there is a twist to clear; without one the zero checks below would pass with no
    // work done.
    ASSERT_NE(human->GetPosableAnimation()->m_xHeadOrientation.y, 0.0f);

    // Turned far enough to tell a snap from the usual turn: from a body yaw of 0, the 45 degree
    // rule would bring the body to 55, not 100.
    human->m_xFacing = Facing(0.3f, 100.0f * kDegree);
    human->GetAnimFlags().AddFlag(54);
    Frame(*human);
    const Tavik_Euler_3 body = KX_ClientEntity_Actor::ToEuler(human->GetBodyOrientation());
    EXPECT_NEAR(body.x, 0.0f, 1e-5f);
    EXPECT_NEAR(body.y, 100.0f * kDegree, 1e-5f);
    const KX_Animation_Posable* const animation = human->GetPosableAnimation();
    EXPECT_EQ(animation->m_xHeadOrientation.x, 0.0f);
    EXPECT_EQ(animation->m_xHeadOrientation.y, 0.0f);
    EXPECT_EQ(animation->m_xHipOrientation.x, 0.0f);
    EXPECT_EQ(animation->m_xHipOrientation.y, 0.0f);
    delete human;
}

// Anim 3 is running beforehand, so the rest anim must come from the reset. The crouched case goes
// straight to 6 without passing through the crouch-down anim.
TEST_F(ClientActorHuman, AResetRestsInThePostureAndKeepsTheBodyUpright) {
    struct Case {
        const char* name;
        bool crouched;
        uint32_t rest;
    };
    const Case cases[] = {{"standing", false, 0}, {"crouched", true, 6}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestHuman* const human = MakeHuman();
        human->SetCrouched(row.crouched);
        ASSERT_TRUE(human->SetPrimaryAnim(3, true, false, 0.0f));
        human->ClearCalls();
        human->m_xFacing = Facing(0.4f, 1.0f);
        // The teleport brings about the reset, so no Frame is needed. The pitch of 0.4 in the
        // facing must not reach the body.
        human->TeleportTo(Tavik_Vector_3(1.0f, 0.0f, 2.0f), human->m_xFacing);

        ASSERT_FALSE(human->m_xPrimaryCalls.empty());
        EXPECT_EQ(human->m_xPrimaryCalls[0].anim, row.rest);
        EXPECT_EQ(human->m_xPrimaryCalls[0].mode, kLoop) << "looped, not blended";
        EXPECT_EQ(human->GetPrimaryAnim(), row.rest);
        const Tavik_Euler_3 body = KX_ClientEntity_Actor::ToEuler(human->GetBodyOrientation());
        EXPECT_NEAR(body.x, 0.0f, 1e-5f);
        EXPECT_NEAR(body.y, 1.0f, 1e-5f);
        EXPECT_NEAR(body.z, 0.0f, 1e-5f);
        delete human;
    }
}

// ---- Scrambled voice ----------------------------------------------------------------------------------------

TEST_F(ClientActorHuman, AtMostTwoScrambledSoundsPerSpellOfTheScrambledAnim) {
    TestHuman* const human = MakeHuman();
    ASSERT_NE(human->Spy(), nullptr);
    human->GetAnimFlags().AddFlag(48);
    // More frames than the limit needs, so that a third sound would have had time to start.
    for (int frame = 0; frame < 10; ++frame) {
        Frame(*human);
    }
    ASSERT_EQ(human->GetPrimaryAnim(), 23u);
    EXPECT_EQ(human->Spy()->m_iScrambledStarts, 2);
    EXPECT_EQ(human->GetScrambledSoundCount(), 2);

    // Leaving the anim ends the spell; the looped twin (24) starts a new one.
    human->GetAnimFlags().ClearFlag(48);
    // One frame in the rest anim is needed between the spells; going straight from one flag to the
    // other would not show the count reset.
    Frame(*human);
    EXPECT_EQ(human->GetScrambledSoundCount(), 0);
    human->GetAnimFlags().AddFlag(47);
    for (int frame = 0; frame < 10; ++frame) {
        Frame(*human);
    }
    EXPECT_EQ(human->GetPrimaryAnim(), 24u);
    EXPECT_EQ(human->Spy()->m_iScrambledStarts, 4);
    delete human;
}

// ---- Queries ------------------------------------------------------------------------------------------------

TEST_F(ClientActorHuman, TheBoxFollowsThePosture) {
    TestHuman* const human = MakeHuman();
    // Moved off the origin so that local and world boxes differ, and left unrotated so that they
    // differ by the position alone.
    human->TeleportTo(Tavik_Vector_3(3.0f, -1.0f, 2.0f), Tavik_Matrix_3x3());
    for (const bool crouched : {false, true}) {
        SCOPED_TRACE(crouched ? "crouched" : "standing");
        // No frame runs after this, so the box has to be picked from the crouch flag at the time
        // of the call.
        human->SetCrouched(crouched);
        const Tavik_Bounding_Box expected =
            KX_BoundingBox_System::GetPredefinedDynamicExtents(crouched ? 1 : 0)->GetBoundingBox();
        Tavik_Bounding_Box local;
        human->GetBB(local, false);
        EXPECT_EQ(local.minY, expected.minY);
        EXPECT_EQ(local.maxX, expected.maxX);
        Tavik_Bounding_Box world;
        human->GetBB(world, true);
        EXPECT_FLOAT_EQ(world.minX, expected.minX + 3.0f);
        EXPECT_FLOAT_EQ(world.maxY, expected.maxY - 1.0f);
        EXPECT_FLOAT_EQ(world.minZ, expected.minZ + 2.0f);
    }
    delete human;
}

// Up is negative y. From feet at -1.0, the head is 1.8 higher at -2.8 and the chest 1.5 higher at
// -2.5.
TEST_F(ClientActorHuman, WithoutMarkersHeadAndChestStandAboveTheFeet) {
    TestHuman* const human = MakeHuman();
    human->TeleportTo(Tavik_Vector_3(3.0f, -1.0f, 2.0f), Tavik_Matrix_3x3());
    Tavik_Vector_3 head;
    human->GetHeadPosition(head);
    EXPECT_FLOAT_EQ(head.x, 3.0f);
    EXPECT_FLOAT_EQ(head.y, -2.8f);
    EXPECT_FLOAT_EQ(head.z, 2.0f);
    Tavik_Vector_3 chest;
    human->GetAutoTargetPosition(chest, 0);
    EXPECT_FLOAT_EQ(chest.y, -2.5f);
    delete human;
}

TEST_F(ClientActorHuman, MovementNoiseAndMeleeSuitability) {
    TestHuman* const human = MakeHuman();
    // The limit applies to the squared speed: 0.3 gives 0.09, which is quiet, and 0.33 gives about
    // 0.109, which is heard.
    human->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.3f);  // squared 0.09
    EXPECT_FALSE(human->ShouldMakeMovementNoise());
    human->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.33f);
    EXPECT_TRUE(human->ShouldMakeMovementNoise());

    delete human;

    // Each condition alone; the body of a dead one is kept in view so that health is all that differs.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*apply)(TestHuman&);
        bool suitable;
    };
    const Case cases[] = {
        {"alive and shown", [](TestHuman&) {}, true},
        {"hidden", [](TestHuman& target) { target.SetInvisibleFlag(true); }, false},
        {"no health", [](TestHuman& target) { target.UpdateHealth(0.0f, 0.0f); }, false},
        {"a little health", [](TestHuman& target) { target.UpdateHealth(0.01f, 0.0f); }, true},
        {"destroyed", [](TestHuman& target) { target.SetAsDestroyed(); }, false},
    };
    uint32_t guid = kGuid;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each actor gets a new id, since a destroyed one may still be filed when the next is
        // made.
        TestHuman* const target = MakeHuman(++guid);
        target->m_bVisibleWhenDead = true;
        row.apply(*target);
        EXPECT_EQ(target->IsCurrentlySuitableForMelee(1), row.suitable);
        // A destroyed one is the entity system's to delete.
        if (!target->IsDestroyed()) {
            delete target;
        }
    }
}

}  // namespace KX_ClientActor_Human_test_scope
}  // namespace
