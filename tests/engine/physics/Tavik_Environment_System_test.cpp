// The environment registry, start positions and the per-frame clear.
#include "engine/physics/Tavik_Environment_System.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_GetHashID.h"

namespace {
namespace Tavik_Environment_System_test_scope {

// Checks the static registry that maps hashed names to environments, along with the start
// positions an environment holds and the values cleared each frame. CreateEnvironment finds or
// adds an entry, and the first one created after a Reset becomes the current environment, the one
// Update works on. The registry outlives each test, so the fixture resets it before and after.
class EnvironmentSystemTest : public testing::Test {
protected:
    void SetUp() override { Tavik_Environment_System::Reset(); }
    // The read-only mode is a lasting state that one test switches on and leaves on, and a fatal
    // assertion can also end that test early. It is lifted and the chain cut before Reset, so the
    // next test gets a writable registry that stands alone.
    void TearDown() override {
        Tavik_Environment_System::s_xEnvironmentTree.SetReadOnly(false);
        Tavik_Environment_System::s_xEnvironmentTree.SetNextTree(nullptr);
        Tavik_Environment_System::Reset();
    }
};

TEST_F(EnvironmentSystemTest, CreatingANameTwiceGivesOneEnvironment) {
    Tavik_Environment* const first = Tavik_Environment_System::CreateEnvironment("levels/Dock");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Tavik_Environment_System::s_pxCurrentEnvironment, first);
    EXPECT_STREQ(first->m_xName.GetText(), "levels/Dock");
    // Case and slash direction hash alike: the same environment, renamed to the latest spelling.
    EXPECT_EQ(Tavik_Environment_System::CreateEnvironment("LEVELS\\dock"), first);
    EXPECT_STREQ(first->m_xName.GetText(), "LEVELS\\dock");
    EXPECT_EQ(Tavik_Environment_System::s_xEnvironmentTree.GetNumNodes(), 1u);
    // A third spelling, all lower case with a forward slash, gives the same hash and still finds
    // the renamed entry: the lookup depends on the hash, not on the stored text.
    EXPECT_EQ(Tavik_Environment_System::s_xEnvironmentTree.GetDataByHash(Tavik_GetHashID("levels/dock")), first);
}

TEST_F(EnvironmentSystemTest, ASecondEnvironmentLeavesTheCurrentOne) {
    Tavik_Environment* const first = Tavik_Environment_System::CreateEnvironment("a");
    Tavik_Environment* const second = Tavik_Environment_System::CreateEnvironment("b");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Only the first environment after a reset becomes current. Creating another registers it
    // without switching, so code that wants to work on the new one must use the returned pointer.
    EXPECT_EQ(Tavik_Environment_System::s_pxCurrentEnvironment, first);
    EXPECT_EQ(Tavik_Environment_System::s_xEnvironmentTree.GetNumNodes(), 2u);
    EXPECT_EQ(Tavik_Environment_System::s_xEnvironmentTree.GetDataByHash(Tavik_GetHashID("b")), second);
    EXPECT_EQ(Tavik_Environment_System::s_xEnvironmentTree.GetDataByHash(Tavik_GetHashID("c")), nullptr);
}

TEST_F(EnvironmentSystemTest, ResetEmptiesTheRegistryAndAKnownNameComesBackFresh) {
    Tavik_Environment* const environment = Tavik_Environment_System::CreateEnvironment("level");
    // The environment is filled before the reset; otherwise the zero counts checked on the new one
    // would hold even if old contents had survived.
    ASSERT_TRUE(environment->AllocateModuleDescriptions(3));
    ASSERT_TRUE(environment->ResizeStartPositions(2));
    Tavik_Environment_System::Reset();
    EXPECT_EQ(Tavik_Environment_System::s_pxCurrentEnvironment, nullptr);
    EXPECT_EQ(Tavik_Environment_System::s_xEnvironmentTree.GetNumNodes(), 0u);
    Tavik_Environment* const fresh = Tavik_Environment_System::CreateEnvironment("level");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Tavik_Environment_System::s_pxCurrentEnvironment, fresh);
    EXPECT_EQ(fresh->GetNumModules(), 0);
    EXPECT_EQ(fresh->GetNumStartPositions(), 0);
    EXPECT_FALSE(fresh->m_bDescriptionsAllocated);
}

// Creating in a read-only registry turns into a pure lookup: a known name gives its environment
// and an unknown one gives null, as nothing may be added. An entry in a chained tree counts as
// known too.
TEST_F(EnvironmentSystemTest, ReadOnlyRegistryFindsKnownNamesOnlyAndLookupsFollowTheChain) {
    Tavik_Environment* const known = Tavik_Environment_System::CreateEnvironment("known");
    Tavik_Environment_System::s_xEnvironmentTree.SetReadOnly(true);
    EXPECT_EQ(Tavik_Environment_System::CreateEnvironment("known"), known);
    EXPECT_EQ(Tavik_Environment_System::CreateEnvironment("unknown"), nullptr);

    Tavik_TemplateHashTree<Tavik_Environment> further;
    Tavik_Environment* const elsewhere = further.AddNode(Tavik_GetHashID("elsewhere"));
    ASSERT_NE(elsewhere, nullptr);
    Tavik_Environment_System::s_xEnvironmentTree.SetNextTree(&further);
    EXPECT_EQ(Tavik_Environment_System::s_xEnvironmentTree.GetDataByHash(Tavik_GetHashID("elsewhere")), elsewhere);
    EXPECT_EQ(Tavik_Environment_System::CreateEnvironment("elsewhere"), elsewhere);
    // The further tree is local to this test, so the registry must let go of it before it is
    // destroyed.
    Tavik_Environment_System::s_xEnvironmentTree.SetNextTree(nullptr);
    // Reset works on the registry, not on this separate tree, so the test frees the environment's
    // contents itself while clearing the nodes.
    further.Clear([](Tavik_Environment& environment) { environment.Free(); });
}

TEST_F(EnvironmentSystemTest, StartPositionIndicesAreCheckedAgainstTheCount) {
    Tavik_Environment* const environment = Tavik_Environment_System::CreateEnvironment("level");
    // With no slots at all even index 0 is out of range and gives null.
    EXPECT_EQ(environment->GetStartPosition(0), nullptr);
    ASSERT_TRUE(environment->ResizeStartPositions(2));
    environment->GetStartPositionRecord(0)->m_xPosition.Set(1.0f, 2.0f, 3.0f);
    struct Case {
        int32_t index;
        bool valid;
    };
    // With a count of 2 the valid indices are 0 and 1, so the rows take both ends and the first
    // value beyond each. Position and orientation must agree on what is valid.
    for (const Case& row : {Case{-1, false}, Case{0, true}, Case{1, true}, Case{2, false}}) {
        EXPECT_EQ(environment->GetStartPosition(row.index) != nullptr, row.valid) << row.index;
        EXPECT_EQ(environment->GetStartOrientation(row.index) != nullptr, row.valid) << row.index;
    }
    // New slots stand just above the origin; growing keeps the slots already set.
    EXPECT_EQ(*environment->GetStartPosition(1), Tavik_Vector_3(0.0f, -0.2f, 0.0f));
    // Growing from 2 to 5 must keep slot 0 and give the added slots their defaults, checked on the
    // last one, index 4. Pointers are fetched again after the resize rather than reused.
    ASSERT_TRUE(environment->ResizeStartPositions(5));
    EXPECT_EQ(*environment->GetStartPosition(0), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(*environment->GetStartOrientation(4), Tavik_Matrix_3x3());
}

TEST_F(EnvironmentSystemTest, UpdateClearsTheAccumulatorsAndDoesNothingWithoutAnEnvironment) {
    Tavik_Environment_System::Update();  // no environment: nothing happens
    Tavik_Environment* const environment = Tavik_Environment_System::CreateEnvironment("level");
    // Both values start out non-zero, so that the zeros after the update can only come from the
    // clear.
    environment->m_uLinkedFlags = 0x30;
    environment->m_uLinkedGroupMask = 0x8;
    Tavik_Environment_System::Update();
    EXPECT_EQ(environment->m_uLinkedFlags, 0u);
    EXPECT_EQ(environment->m_uLinkedGroupMask, 0u);
}

}  // namespace Tavik_Environment_System_test_scope
}  // namespace
