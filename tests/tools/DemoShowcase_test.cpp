// The demo level's showcase models load with it: the soldier as a smooth skin whose mesh names only
// bones its skeleton has, with its idle clip, and the props as shapes with render meshes, all textured
// through the showcase's own materials; the player's animation table names gaits that move the body,
// his eyes are in his head, standing and crouched, and his chest and feet are where their names say.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/core/KX_NameIDs.h"
#include "tests/tools/ModelLoadFixture.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"

namespace {
namespace DemoShowcase_test_scope {

using Names = tools::DemoShowcaseNames;

class DemoShowcase : public ModelLoadTest {};

TEST_F(DemoShowcase, TheSoldierAndThePropsLoadReadyToDraw) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));

    const uint32_t soldier = Tavik_GetHashID(Names::kSoldierSkin);
    const Tavik_Hierarchy_Skin* skin = Tavik_Animation_System::s_xHandler.GetSkinByHash(soldier);
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(skin->IsSmoothSkin()) << "drawn by the smooth-skin renderer";
    EXPECT_GT(skin->m_fRadius, 0.5f) << "its section boxes give it a culling sphere";
    const Tavik_GX_SmoothSkin* mesh = Tavik_GX_SmoothSkinRenderer::GetSkin(soldier);
    ASSERT_NE(mesh, nullptr);
    EXPECT_LT(mesh->GetMaxBone(), static_cast<uint32_t>(skin->GetNumBones()));
    const int32_t fabric =
        Tavik_Material_System::GetTextureID(Tavik_GX_SmoothSkinRenderer::GetFirstMaterialIndex(soldier), 0);
    EXPECT_NE(fabric, -1);
    // The second fabric a soldier of the level wears in place of his material's.
    const int32_t second =
        Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(Names::kSoldierSecondTexture));
    EXPECT_NE(second, -1);
    EXPECT_NE(second, fabric);
    const Tavik_Hierarchy_Anim* idle = Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID(Names::kSoldierIdle));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->m_iNumBones, skin->GetNumBones());

    for (const char* prop : {Names::kCrate, Names::kSmallCrate, Names::kPillar}) {
        SCOPED_TRACE(prop);
        const uint32_t hash = Tavik_GetHashID(prop);
        EXPECT_NE(Tavik_Shape_System::s_xHandler.GetDataByHash(hash), nullptr);
        ASSERT_NE(Tavik_GX_ShapeRenderer::GetShape(hash), nullptr);
        EXPECT_NE(Tavik_Material_System::GetTextureID(Tavik_GX_ShapeRenderer::GetShapeMaterial(hash), 0), -1);
    }
    using Store = Tavik_ConsoleResource_Store;
    EXPECT_EQ(Store::GetCount(Store::KIND_SMOOTH_SKIN_RENDER_DATA) + Store::GetCount(Store::KIND_SHAPE_RENDER_DATA), 0u)
        << "every mesh was accepted and its bytes released";
}

TEST_F(DemoShowcase, ThePlayersTableGivesGaitsThatMoveTheBodyLoweredAndAimed) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    Tavik_AnimTable* const table =
        Tavik_AnimTable_System::s_xHandler.GetDataByHash(Tavik_GetHashID(Names::kPlayerSkin));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->m_uNumStates, 2u) << "the rifle lowered and raised";
    const struct {
        uint32_t row;
        float speed;
    } gaits[] = {{0, 0.0f}, {1, 1.28f}, {40, 3.363f}, {3, 5.017f}, {43, 0.9f}, {44, 2.2f}};
    for (const auto& gait : gaits) {
        SCOPED_TRACE(gait.row);
        const Tavik_Hierarchy_Anim* clip =
            Tavik_Animation_System::s_xHandler.GetAnimationByHash(table->GetEntry(0, gait.row, 0));
        ASSERT_NE(clip, nullptr);
        EXPECT_FLOAT_EQ(clip->m_fSpeed, gait.speed);
        EXPECT_NE(Tavik_Animation_System::s_xHandler.GetAnimationByHash(table->GetEntry(1, gait.row, 0)), nullptr)
            << "aimed too";
    }
    // Every row throws a grenade: the raise shows it in the hand, the throw lets it go once.
    for (const uint32_t row : {0u, 1u, 6u}) {
        SCOPED_TRACE(row);
        const Tavik_Hierarchy_Anim* const raise =
            Tavik_Animation_System::s_xHandler.GetAnimationByHash(table->GetEntry(0, row, Names::kGrenadeRaiseLayer));
        const Tavik_Hierarchy_Anim* const release =
            Tavik_Animation_System::s_xHandler.GetAnimationByHash(table->GetEntry(1, row, Names::kGrenadeThrowLayer));
        ASSERT_NE(raise, nullptr);
        ASSERT_NE(release, nullptr);
        ASSERT_EQ(release->m_iNumEventFlags, 1);
        EXPECT_EQ(release->m_pxEventFlags[0].m_uFlags, 0x80000u);
    }
    EXPECT_EQ(table->GetEntry(0, 0, 2), 0xDB3u) << "a layer without a clip reads as absent";
}

TEST_F(DemoShowcase, ThePlayerCarriesTheBackpackAndTwoBeltGrenades) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    // The backpack's model, marker and rest clip are reached by the fixed ids the game asks for.
    EXPECT_NE(Tavik_Animation_System::s_xHandler.GetAnimationByHash(KX_NameID::kDazidiRest), nullptr);
    Tavik_Animation backpack(KX_NameID::kDazidi);
    EXPECT_NE(backpack.GetSkin(), nullptr) << "a model of its own";
    EXPECT_NE(Tavik_Shape_System::s_xHandler.GetDataByHash(Names::kBeltGrenadeModelHash), nullptr);
    Tavik_Animation player(Tavik_GetHashID(Names::kPlayerSkin));
    for (const uint32_t marker : {KX_NameID::kDazidi, Names::kBeltGrenadeLeftMarkerHash,
                                  Names::kBeltGrenadeRightMarkerHash, Tavik_GetHashID("hand_right")}) {
        EXPECT_TRUE(player.HasMarker(marker)) << std::hex << marker;
    }
}

// The player looks out of eyes in his head: standing and crouched, the marker lies inside the head's own
// box, in its front half, and turns and moves with the body. Standing the eyes are more than 1.5 above the
// feet, where the camera raises its pivot to 2.0; crouched they come down with the body.
TEST_F(DemoShowcase, ThePlayersEyesAreInHisHead) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    Tavik_Animation player(Tavik_GetHashID(Names::kPlayerSkin));
    const uint32_t eyes = Tavik_GetHashID("eyes");
    ASSERT_TRUE(player.HasMarker(eyes));
    constexpr int kHead = 2;
    const Tavik_Bounding_Box* const head = player.GetBoneBB(kHead);
    ASSERT_NE(head, nullptr);
    const Tavik_Vector_3 feet(3.0f, -1.0f, 2.0f);
    Tavik_Quat quarter;
    quarter.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 1.5707964f);
    const Tavik_Matrix_3x3 turned = quarter.ToMatrix();
    float standing = 0.0f;
    for (const std::string& clip : {std::string(Names::kPlayerRest), std::string(Names::kPlayerMovePrefix) + "6"}) {
        SCOPED_TRACE(clip);
        player.StartAnim(clip.c_str(), true, false, false);
        ++Tavik_Timers::s_uFrameNumber;  // a frame of its own: the body is posed once a frame
        player.Render(feet, turned,
                      Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
        Tavik_Vector_3 model;
        ASSERT_TRUE(player.GetMarkerLocationFromHash(eyes, &model, nullptr, false));
        Tavik_Vector_3 headAt;
        Tavik_Matrix_3x3 headTurn;
        ASSERT_TRUE(player.GetBoneLocation(kHead, &headAt, &headTurn, false));
        const Tavik_Vector_3 inHead = headTurn.TransposeTransform(model - headAt);
        EXPECT_TRUE(inHead.x > head->minX && inHead.x < head->maxX && inHead.y > head->minY && inHead.y < head->maxY &&
                    inHead.z > 0.0f && inHead.z < head->maxZ)
            << "in the head's front half: (" << inHead.x << ", " << inHead.y << ", " << inHead.z << ")";
        Tavik_Vector_3 world;
        ASSERT_TRUE(player.GetMarkerLocationFromHash(eyes, &world, nullptr, true));
        const Tavik_Vector_3 expected = feet + turned * model;
        EXPECT_NEAR(world.x, expected.x, 1e-4f);
        EXPECT_NEAR(world.y, expected.y, 1e-4f);
        EXPECT_NEAR(world.z, expected.z, 1e-4f);
        if (clip == Names::kPlayerRest) {
            standing = model.y;
            EXPECT_LT(model.y, -1.5f) << "the camera's tall pivot";
        } else {
            EXPECT_GT(model.y, standing + 0.3f) << "lower crouched";
        }
    }
}

// What enemies see the player by, on the disc's own skin: in the open his chest, inside his torso; in cover
// peeking, the foot on the side he leans out to, with the chest's height over it (the markers' names say
// where they sit: "chest", "foot_left", "foot_right"). Standing, crouched and peeking round cover to either
// side, the chest stays in the torso and each foot far below it under its own leg, the left one on his left
// (-x, as the body faces +z). Standing, both feet are on the floor and halfway between them is the body's
// own place, where a player stepping out of his drop pod is put.
TEST_F(DemoShowcase, TheChestAndFeetEnemiesSeeHimByAreOnHisChestAndFeet) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    Tavik_Animation player(Tavik_GetHashID(Names::kPlayerSkin));
    const uint32_t chest = Tavik_GetHashID("chest");
    const uint32_t feet[2] = {Tavik_GetHashID("foot_left"), Tavik_GetHashID("foot_right")};
    ASSERT_EQ(chest, 0x05A3E701u);
    ASSERT_EQ(feet[0], 0xD919E138u);
    ASSERT_EQ(feet[1], 0x4A78A70Bu);
    constexpr int kTorso = 1;
    const Tavik_Bounding_Box* const torso = player.GetBoneBB(kTorso);
    ASSERT_NE(torso, nullptr);
    // Rest, crouched, peeking round cover to the right (13) and to the left (15).
    const std::string move = Names::kPlayerMovePrefix;
    for (const std::string& clip : {std::string(Names::kPlayerRest), move + "6", move + "13", move + "15"}) {
        SCOPED_TRACE(clip);
        player.StartAnim(clip.c_str(), true, false, false);
        ++Tavik_Timers::s_uFrameNumber;
        player.Render(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(),
                      Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
        Tavik_Vector_3 chestAt;
        ASSERT_TRUE(player.GetMarkerLocationFromHash(chest, &chestAt, nullptr, false));
        Tavik_Vector_3 torsoAt;
        Tavik_Matrix_3x3 torsoTurn;
        ASSERT_TRUE(player.GetBoneLocation(kTorso, &torsoAt, &torsoTurn, false));
        const Tavik_Vector_3 inTorso = torsoTurn.TransposeTransform(chestAt - torsoAt);
        EXPECT_TRUE(inTorso.x > torso->minX && inTorso.x < torso->maxX && inTorso.y > torso->minY &&
                    inTorso.y < torso->maxY && inTorso.z > torso->minZ && inTorso.z < torso->maxZ)
            << "in the torso: (" << inTorso.x << ", " << inTorso.y << ", " << inTorso.z << ")";
        EXPECT_LT(chestAt.y, -0.8f) << "well above the floor";
        Tavik_Vector_3 footAt[2];
        for (int side = 0; side < 2; ++side) {
            ASSERT_TRUE(player.GetMarkerLocationFromHash(feet[side], &footAt[side], nullptr, false));
            EXPECT_GT(footAt[side].y, chestAt.y + 0.8f) << "far below the chest";
        }
        EXPECT_LT(footAt[0].x, -0.05f) << "the left foot on his left";
        EXPECT_GT(footAt[1].x, 0.05f) << "the right foot on his right";
        if (clip == Names::kPlayerRest) {
            // Standing, both feet on the floor, either side of where he stands.
            EXPECT_NEAR(footAt[0].y, 0.0f, 1e-3f);
            EXPECT_NEAR(footAt[1].y, 0.0f, 1e-3f);
            const Tavik_Vector_3 between = (footAt[0] + footAt[1]) * 0.5f;
            EXPECT_NEAR(between.x, 0.0f, 1e-3f);
            EXPECT_NEAR(between.z, 0.0f, 1e-3f);
        }
    }
}

}  // namespace DemoShowcase_test_scope
}  // namespace
