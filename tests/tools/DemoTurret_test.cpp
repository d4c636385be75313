// The planted rifle's turret as the demo level brings it: the tripod skin and its clips under the names and
// hashes the turret plays them by, folded low and unfolded on its three feet with the rifle's mount at the
// height of the turret's head, the head's full turn pointing the muzzle where the turret's yaw says, and
// the pedestal of a rifle placed in a fixed mount.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "tests/tools/ModelLoadFixture.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/DemoTurretWriter.h"

namespace {
namespace DemoTurret_test_scope {

using Names = tools::DemoTurretNames;
using Turret = KX_ClientActor_DodezaTurret;

constexpr uint32_t kPoseFlags =
    Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;

class DemoTurret : public ModelLoadTest {
protected:
    void SetUp() override {
        ModelLoadTest::SetUp();
        ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    }
    // Poses the animation once, in a frame of its own, standing at the origin unturned.
    static void Pose(Tavik_Animation& tripod) {
        ++Tavik_Timers::s_uFrameNumber;
        tripod.Render(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(), kPoseFlags);
    }
    // The far end of each leg in the model's frame (a leg lies along its bone's y axis).
    static std::vector<Tavik_Vector_3> Feet(const Tavik_Animation& tripod) {
        std::vector<Tavik_Vector_3> feet;
        for (int32_t leg = 0; leg < Names::kLegs; ++leg) {
            Tavik_Vector_3 hip;
            Tavik_Matrix_3x3 turn;
            EXPECT_TRUE(tripod.GetBoneLocation(Names::kFirstLegBone + leg, &hip, &turn, false));
            feet.push_back(hip + turn * Tavik_Vector_3(0.0f, Names::kLegLength, 0.0f));
        }
        return feet;
    }
    static Tavik_Vector_3 Marker(const Tavik_Animation& tripod, uint32_t hash, Tavik_Matrix_3x3* turn = nullptr) {
        Tavik_Vector_3 at;
        EXPECT_TRUE(tripod.GetMarkerLocationFromHash(hash, &at, turn, false)) << std::hex << hash;
        return at;
    }
};

TEST_F(DemoTurret, TheTripodAndItsClipsLoadUnderTheNamesTheTurretAsksFor) {
    const Tavik_Hierarchy_Skin* const skin = Tavik_Animation_System::s_xHandler.GetSkinByHash(Turret::kSkinTripod);
    ASSERT_NE(skin, nullptr) << "the skin the turret's template names";
    EXPECT_EQ(skin->GetNumBones(), Names::kBones);
    EXPECT_TRUE(skin->IsSmoothSkin());
    ASSERT_NE(Tavik_GX_SmoothSkinRenderer::GetSkin(Turret::kSkinTripod), nullptr) << "it has a mesh to draw";
    for (const uint32_t clip : {Turret::kAnimFoldedTripod, Turret::kAnimUnfold, Turret::kAnimFold, Turret::kAnimHeadTurn}) {
        const Tavik_Hierarchy_Anim* const anim = Tavik_Animation_System::s_xHandler.GetAnimationByHash(clip);
        ASSERT_NE(anim, nullptr) << std::hex << clip;
        EXPECT_EQ(anim->m_iNumBones, Names::kBones) << std::hex << clip;
    }
    Tavik_Animation tripod(Turret::kSkinTripod);
    for (const uint32_t marker : {Tavik_GetHashID(Names::kGunMarker), Names::kMuzzleMarker}) {
        EXPECT_TRUE(tripod.HasMarker(marker)) << std::hex << marker;
    }
    // A rifle placed in a fixed mount stands on the pedestal, with the same mount and muzzle.
    Tavik_Animation pedestal(Tavik_GetHashID(Names::kPedestalSkin));
    ASSERT_NE(pedestal.GetSkin(), nullptr);
    EXPECT_TRUE(pedestal.HasMarker(Tavik_GetHashID(Names::kGunMarker)));
    EXPECT_TRUE(pedestal.HasMarker(Names::kMuzzleMarker));
    EXPECT_NE(Tavik_Animation_System::s_xHandler.GetAnimationByHash(Turret::kAnimFoldedOther), nullptr)
        << "the pedestal's rest clip";
}

// Folded, the tripod is a low bundle; at the end of its unfold it stands on its three feet, spread round
// the hub, with the rifle's mount at the turret's head height and level, facing forward. The fold played
// to its end is the folded pose again.
TEST_F(DemoTurret, UnfoldedItStandsOnThreeFeetWithTheRifleMountAtHeadHeight) {
    Tavik_Animation tripod(Turret::kSkinTripod);
    const uint32_t gun = Tavik_GetHashID(Names::kGunMarker);

    tripod.StartAnim(Turret::kAnimFoldedTripod, true, 0.0f, false, 0.0f);
    Pose(tripod);
    Tavik_Matrix_3x3 foldedTurn;
    const Tavik_Vector_3 foldedMount = Marker(tripod, gun, &foldedTurn);
    EXPECT_GT(foldedMount.y, -0.8f) << "folded low (y points down)";
    EXPECT_NEAR(foldedTurn.GetColumn(1).y, 1.0f, 1e-4f) << "the rifle lies level on the folded tripod too";
    for (const Tavik_Vector_3& foot : Feet(tripod)) {
        EXPECT_LT(foot.y, 0.0f) << "a folded leg stays above the floor";
    }

    tripod.PlayAnimToPos(Turret::kAnimUnfold, 1.0f, 1.0f, 0, 0.0f);
    Pose(tripod);
    Tavik_Matrix_3x3 mountTurn;
    const Tavik_Vector_3 standingMount = Marker(tripod, gun, &mountTurn);
    EXPECT_NEAR(standingMount.y, -Turret::kHeadHeight + 0.14f, 0.15f) << "at the turret's head";
    EXPECT_NEAR(mountTurn.GetColumn(2).z, 1.0f, 1e-4f) << "the rifle lies along the head's forward axis";
    EXPECT_NEAR(mountTurn.GetColumn(1).y, 1.0f, 1e-4f) << "level";
    float spread = 0.0f;
    for (const Tavik_Vector_3& foot : Feet(tripod)) {
        EXPECT_NEAR(foot.y, 0.0f, 0.01f) << "a foot on the floor";
        const float reach = std::sqrt(foot.x * foot.x + foot.z * foot.z);
        EXPECT_GT(reach, 0.25f) << "spread out from the hub";
        spread += foot.x + foot.z;
    }
    EXPECT_LT(std::fabs(spread), 0.6f) << "the feet stand round the hub, not all to one side";

    tripod.PlayAnimToPos(Turret::kAnimFold, 1.0f, 1.0f, 0, 0.0f);
    Pose(tripod);
    EXPECT_NEAR(Marker(tripod, gun).y, foldedMount.y, 1e-3f) << "folded back to where it started";
}

// The head's clip turns it once round over its length, the way the game's yaw turns: a quarter of the
// way through, the muzzle points along +x (yaw pi/2, forward = (sin yaw, 0, cos yaw)), half-way along -z.
TEST_F(DemoTurret, TheHeadsTurnPointsTheMuzzleWhereTheYawSays) {
    struct Case {
        float timer;
        Tavik_Vector_3 forward;
    };
    const Case cases[] = {{0.0f, {0.0f, 0.0f, 1.0f}}, {0.25f, {1.0f, 0.0f, 0.0f}}, {0.5f, {0.0f, 0.0f, -1.0f}},
                          {0.75f, {-1.0f, 0.0f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Tavik_Animation tripod(Turret::kSkinTripod);
        tripod.PlayAnimToPos(Turret::kAnimUnfold, 1.0f, 1.0f, 0, 0.0f);
        const int32_t head = tripod.AddOneShotAnim2(Turret::kAnimHeadTurn, 1.0f, 1, 0.0f);
        ASSERT_NE(head, -1);
        tripod.SetAutoRemove(false, head);
        tripod.SetTimer(c.timer, head);
        Pose(tripod);
        Tavik_Vector_3 aim = Marker(tripod, Names::kMuzzleMarker) - Marker(tripod, Tavik_GetHashID(Names::kGunMarker));
        aim.y = 0.0f;
        aim.Normalise();
        EXPECT_NEAR(aim.x, c.forward.x, 1e-3f);
        EXPECT_NEAR(aim.z, c.forward.z, 1e-3f);
    }
}

}  // namespace DemoTurret_test_scope
}  // namespace
