// The bomb targets: the pool of active targets kept in step with activation, deactivation, records and
// destruction, and the random points drawn inside a random active target's rotated box.
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "tests/game/entities/LevelLogicTestSupport.h"
#include "tools/lib/BombardmentRecordWriter.h"

namespace {
namespace KX_ServerEntity_VehicleBombTarget_test_scope {

using namespace level_logic_test;
using Target = KX_ServerEntity_VehicleBombTarget;
using tools::BombardmentRecordWriter;

// Targets are made through the level loader, while messages go straight to HandleMessage without
// the network. The pool of active targets is static and shared, so the counts in these tests take
// in each target that is alive.
class BombTargets : public LevelWorld {
protected:
    static Target* Make(uint32_t guid, const tools::BombTargetPart& part) {
        return Load<Target>(guid, 0x8041, BombardmentRecordWriter::BombTarget(part));
    }
    static bool Send(Target& target, uint16_t id) {
        // The message lives on the stack and only for the length of this call.
        Tavik_Message message;
        message.m_usID = id;
        message.m_uDestination = target.GetGuid();
        return target.HandleMessage(&message);
    }
    // The point drawn, and the box-frame offset from the centre that a rotation would take back.
    static Tavik_Vector_3 Draw() {
        // Starts far outside the boxes used here, so a draw that reports success without writing
        // the point fails the range checks.
        Tavik_Vector_3 point(1234.0f, 1234.0f, 1234.0f);
        EXPECT_TRUE(Target::GetRandomPointInActiveTarget(point));
        return point;
    }
};

TEST_F(BombTargets, WithNoneActiveNothingIsDrawnAndThePointIsKept) {
    Target* const target = Make(6100, {.flags = 0});
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Target::s_uNumActiveTargets, 0u);
    // A copy of the whole generator state. A failed draw must not take a step, or later random
    // results would shift with the number of attempts.
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    Tavik_Vector_3 point(7.0f, 8.0f, 9.0f);
    EXPECT_FALSE(Target::GetRandomPointInActiveTarget(point));
    EXPECT_EQ(point, (Tavik_Vector_3{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, before.m_uA);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uB, before.m_uB);
}

TEST_F(BombTargets, PointsLieInsideTheRotatedBoxWhateverTheSeed) {
    // A quarter turn about y around the centre (15, 0, 20) of a box 10 long in x and 4 deep in z.
    const float half = std::sqrt(0.5f);
    // For a quarter turn the half angle is 45 degrees, whose sine and cosine are both the root of
    // one half. The half sizes of the box are 5, 1 and 2.
    Make(6101, {.box = {10.0f, 20.0f, -1.0f, 1.0f, 18.0f, 22.0f}, .rotation = {0.0f, half, 0.0f, half}});
    // For a unit quaternion, negating the vector part gives the inverse turn.
    const Tavik_Quat back(0.0f, -half, 0.0f, half);
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        // The product wraps within 32 bits, which is well defined for unsigned values, so each
        // pass starts from a different state.
        Tavik_Random::s_xSharedGenerator.Seed(seed * 2654435761u, seed);
        const Tavik_Vector_3 point = Draw();
        // Taking off the centre and turning back gives the offset in the box's own frame, where
        // the plain half sizes apply.
        const Tavik_Vector_3 local = back.Rotate(point - Tavik_Vector_3(15.0f, 0.0f, 20.0f));
        EXPECT_LE(std::fabs(local.x), 5.0f + 1e-4f) << "seed " << seed;
        EXPECT_LE(std::fabs(local.y), 1.0f + 1e-4f) << "seed " << seed;
        EXPECT_LE(std::fabs(local.z), 2.0f + 1e-4f) << "seed " << seed;
        // Turned, the box is 4 wide in x and 10 deep in z.
        EXPECT_LE(std::fabs(point.x - 15.0f), 2.0f + 1e-4f) << "seed " << seed;
        EXPECT_LE(std::fabs(point.z - 20.0f), 5.0f + 1e-4f) << "seed " << seed;
    }
}

TEST_F(BombTargets, AQuarterTurnAboutYMapsPlusXToMinusZ) {
    // Flat in y and z: the drawn offset is along x only, (2u - 1) from the centre at the origin.
    Make(6102, {.box = {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, .rotation = {0.0f, 0.7071f, 0.0f, 0.7071f}});
    // Copied before the draw, so that its steps foretell the ones the draw will take.
    Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
    // This step is spent even with a single target to choose from; without it the copy would be
    // one step behind.
    copy.Step();  // the choice of target
    // The step's upper 31 bits make a fraction u of 2^31, and x is -1 + 2u. A step of 0xC0000000
    // gives u = 0.75 and x = 0.5, so the turned point should lie at z = -0.5.
    const float x = -1.0f + 2.0f * static_cast<float>(copy.Step() >> 1) / 2147483648.0f;
    const Tavik_Vector_3 point = Draw();
    EXPECT_NEAR(point.x, 0.0f, 1e-3f);
    EXPECT_NEAR(point.y, 0.0f, 1e-6f);
    // The tolerance is wider than for y because 0.7071 is a rounded root of one half.
    EXPECT_NEAR(point.z, -x, 1e-3f);
}

TEST_F(BombTargets, TheIdentityLeavesTheDrawnPointAndAFlatAxisGivesItsPlane) {
    Make(6103, {.box = {3.0f, 5.0f, 7.0f, 7.0f, -2.0f, 2.0f}});
    for (int i = 0; i < 50; ++i) {
        const Tavik_Vector_3 point = Draw();
        EXPECT_GE(point.x, 3.0f);
        EXPECT_LT(point.x, 5.0f);
        // Equal bounds leave a width of zero, so whatever the random fraction is the result is
        // exactly 7 and can be compared without a tolerance.
        EXPECT_EQ(point.y, 7.0f);
        EXPECT_GE(point.z, -2.0f);
        EXPECT_LT(point.z, 2.0f);
    }
}

TEST_F(BombTargets, ActivationAndDeactivationKeepTheCountAndTheChoice) {
    Target* const near = Make(6104, {.box = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}});
    // The boxes lie 100 apart in x, so x alone tells which target a point came from.
    Target* const far = Make(6105, {.box = {100.0f, 101.0f, 0.0f, 1.0f, 0.0f, 1.0f}});
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(Target::s_uNumActiveTargets, 2u);
    EXPECT_TRUE(Send(*near, 3)) << "already active: handled all the same";
    EXPECT_TRUE(Send(*near, 3));
    // Had a repeated message 3 added the target again, the count would have passed 2.
    EXPECT_EQ(Target::s_uNumActiveTargets, 2u);
    EXPECT_TRUE(Send(*far, 4));
    EXPECT_TRUE(Send(*far, 4));
    // The second message 4 must not count down again, which would leave 0 while one target is
    // still active.
    EXPECT_EQ(Target::s_uNumActiveTargets, 1u);
    EXPECT_FALSE(far->IsActive());
    for (int i = 0; i < 100; ++i) {
        EXPECT_LT(Draw().x, 1.0f) << "draw " << i << " chose the deactivated target";
    }
    Send(*far, 3);
    EXPECT_EQ(Target::s_uNumActiveTargets, 2u);
    bool farChosen = false;
    // With two targets in the pool one draw may well pick the near one, so up to 100 are tried
    // before the far one counts as never chosen.
    for (int i = 0; i < 100 && !farChosen; ++i) {
        farChosen = Draw().x >= 100.0f;
    }
    EXPECT_TRUE(farChosen);
    EXPECT_FALSE(near->HandleMessage(nullptr));
}

TEST_F(BombTargets, ADestroyedTargetLeavesThePool) {
    // The default part is an active one, so the target joins the pool as it loads.
    Target* const target = Make(6106, {});
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Target::s_uNumActiveTargets, 1u);
    // Deleting without a deactivation first: the destructor has to take the target out of both
    // lists and lower the count.
    delete target;
    EXPECT_EQ(Target::s_uNumActiveTargets, 0u);
    EXPECT_EQ(Target::s_xActiveList.FindObject(6106, true), nullptr);
    EXPECT_EQ(Target::s_xList.FindObject(6106, true), nullptr);
}

TEST_F(BombTargets, RecordsRoundTripAndOnlyTheFlagsDecideMembershipInAnotherVersion) {
    Target* const target =
        Make(6107, {.box = {1, 2, 3, 4, 5, 6}, .rotation = {0.0f, 0.6f, 0.0f, 0.8f}, .flags = 0x80000005u});
    ASSERT_NE(target, nullptr);
    // Four bytes of version, 24 of box, 16 of rotation and 4 of flags make 48.
    EXPECT_EQ(target->GetChunkBufferSize(), 48u);
    std::vector<uint8_t> saved(48);
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(target->FillInChunkBuffer(writer));
    EXPECT_EQ(saved, BombardmentRecordWriter::BombTarget(
                         {.box = {1, 2, 3, 4, 5, 6}, .rotation = {0.0f, 0.6f, 0.0f, 0.8f}, .flags = 0x80000005u}));

    // A later version: the box and rotation stay, and the target stays in the pool it was in.
    const std::vector<uint8_t> other = BombardmentRecordWriter::BombTarget({.version = 1, .flags = 0});
    Tavik_DataReader reader(other.data(), static_cast<uint32_t>(other.size()));
    // The result says only that the record was accepted; its flags of 0 do not end the target's
    // membership.
    EXPECT_TRUE(target->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(target->GetBox().maxZ, 6.0f);
    EXPECT_EQ(target->GetRotation().w, 0.8f);
    EXPECT_TRUE(target->IsActive());
    EXPECT_EQ(Target::s_uNumActiveTargets, 1u);

    // An inactive record takes it out; a short one changes nothing and is refused.
    const std::vector<uint8_t> inactive = BombardmentRecordWriter::BombTarget({.box = {9, 10, 0, 0, 0, 0}, .flags = 0});
    Tavik_DataReader inactiveReader(inactive.data(), static_cast<uint32_t>(inactive.size()));
    EXPECT_TRUE(target->InitialiseFromChunkBuffer(inactiveReader));
    EXPECT_EQ(Target::s_uNumActiveTargets, 0u);
    // 20 of 48 bytes end the record before its flags. It comes from the first save, whose box
    // starts at 1, so a partly applied read would replace the 9 checked below.
    const std::vector<uint8_t> shortRecord(saved.begin(), saved.begin() + 20);
    Tavik_DataReader shortReader(shortRecord.data(), static_cast<uint32_t>(shortRecord.size()));
    EXPECT_FALSE(target->InitialiseFromChunkBuffer(shortReader));
    EXPECT_EQ(Target::s_uNumActiveTargets, 0u);
    EXPECT_EQ(target->GetBox().minX, 9.0f);
}

}  // namespace KX_ServerEntity_VehicleBombTarget_test_scope
}  // namespace
