/*
 * Checks the life of the shared one-bone rest clip, then two hooks through which the engine
 * reaches the game's data: the hash-to-state table and the posable bone array. The clip lives in
 * the animation registry under a fixed name; start-up finds or builds it there, and shutdown only
 * drops the game's pointer to it.
 */
#include <gtest/gtest.h>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Animation_System.h"

namespace {
namespace KX_Animation_System_test_scope {

class KX_AnimationSystemTest : public ::testing::Test {
protected:
    // The registry is static, so a clip left by an earlier test would be reused instead of built.
    void SetUp() override { Tavik_Animation_System::s_xHandler.ReleaseAll(); }
    void TearDown() override {
        // The pointer is dropped before the registry releases the clip, so it never refers to a
        // freed one.
        KX_Animation_System::Shutdown();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
    }
    static Tavik_Hierarchy_Anim* Registered() {
        return Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID("standard_rest_anim"));
    }
};

TEST_F(KX_AnimationSystemTest, BuildsOneBoneAtRestInTheRegistry) {
    KX_Animation_System::Initialise();
    Tavik_Hierarchy_Anim* const clip = KX_Animation_System::s_pxStandardRestAnim;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip, Registered());
    EXPECT_EQ(clip->m_iNumBones, 1);
    EXPECT_EQ(clip->m_fDuration, 0.0f);
    EXPECT_EQ(clip->GetNumTracks(), 1);
    EXPECT_TRUE(clip->HasCompressedStore());
    EXPECT_EQ(clip->GetNumKeys(0), 1);
    // The outputs start away from the rest pose, so the checks below prove that both were written.
    Tavik_Vector_3 position(5.0f, 5.0f, 5.0f);
    Tavik_Quat orientation(0.5f, 0.5f, 0.5f, 0.5f);
    clip->GetRelativeBonePosition(0, 0.5f, &position, &orientation);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_NEAR(orientation.w, 1.0f, 1e-3f);
    EXPECT_NEAR(orientation.x, 0.0f, 1e-3f);
    EXPECT_NEAR(orientation.y, 0.0f, 1e-3f);
    EXPECT_NEAR(orientation.z, 0.0f, 1e-3f);
}

TEST_F(KX_AnimationSystemTest, AClipAlreadyRegisteredIsReusedAsItIs) {
    Tavik_Hierarchy_Anim* existing = nullptr;
    ASSERT_TRUE(Tavik_Animation_System::s_xHandler.NewAnimation("standard_rest_anim", existing));
    // A rebuilt clip would have duration 0 and one key, so 2.5 and no keys mark this one as
    // untouched.
    existing->m_fDuration = 2.5f;
    KX_Animation_System::Initialise();
    EXPECT_EQ(KX_Animation_System::s_pxStandardRestAnim, existing);
    EXPECT_EQ(existing->m_fDuration, 2.5f) << "the clip found is not rebuilt";
    EXPECT_EQ(existing->GetNumKeys(0), 0);
}

TEST_F(KX_AnimationSystemTest, ASecondStartTakesTheSameClipAndShutdownForgetsIt) {
    KX_Animation_System::Initialise();
    Tavik_Hierarchy_Anim* const first = KX_Animation_System::s_pxStandardRestAnim;
    KX_Animation_System::Shutdown();
    EXPECT_EQ(KX_Animation_System::s_pxStandardRestAnim, nullptr);
    EXPECT_EQ(Registered(), first) << "the registry still owns the clip";
    KX_Animation_System::Initialise();
    EXPECT_EQ(KX_Animation_System::s_pxStandardRestAnim, first);
}

TEST(KX_AnimStateHookTest, EveryRowOfTheTableAndUnknownHashes) {
    struct Row {
        uint32_t hash;
        int32_t state;
    };
    // Several hashes may share a state, and unknown ones give -1, even 0x2B18FA87, which is one
    // off a known hash.
    constexpr Row kRows[] = {
        {0x2B18FA86u, 0}, {0x165E8D84u, 1}, {0x73FEC41Eu, 2}, {0x1618E31Cu, 3}, {0x6E658A01u, 1},
        {0x3E3C127Fu, 2}, {0x325CCE08u, 3}, {0x280C7206u, 4}, {0x4E3D1EBDu, 0}, {0x0001BD4Du, 5},
        {0x00000000u, -1}, {0xFFFFFFFFu, -1}, {0x2B18FA87u, -1},
    };
    for (const Row& row : kRows) {
        EXPECT_EQ(Tavik_AnimTable_System::Project_ConvertHashToAnimState(row.hash), row.state) << std::hex << row.hash;
    }
}

TEST(KX_AnimationPosableTest, TheEngineAsksTheGamesTableOfSevenSlots) {
    KX_Animation_Posable posable(0u);
    const Tavik_Animation_Posable& engineView = posable;
    const int* const table = engineView.GetPosableBoneIndexArray();
    // Called through the engine's base type, and compared by address: the game's own array must
    // come back, not a copy.
    ASSERT_EQ(table, g_aiPosableBoneIndexArray);
    for (int slot = 0; slot < 7; ++slot) {
        EXPECT_EQ(table[slot], slot);
    }
}

}  // namespace KX_Animation_System_test_scope
}  // namespace
