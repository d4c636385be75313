// Pose queries on a hand-posed character: markers, bones and bone boxes in both pose spaces, markers found
// through a carried rifle, line of sight against bones, spheres and attachments, and lighting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "tests/engine/animation/PosedCharacterTestSupport.h"

namespace {
namespace Tavik_Animation_Queries_test_scope {

using Frame = Tavik_Hierarchy_Bone_RestFrame;

enum Marker { kHeadMarker = 0, kHandMarker = 1, kRootMarker = 2 };

// The character's rest frames with the root turned a quarter about y: the arms swing round to -z.
// By hand: the spine and head stay on the y axis; the left arm stands at (0, 1.9, -0.3) and its hand at
// (0, 1.9, -0.8); the hand marker (0.1 further along the arm) at (0, 1.9, -0.9).
std::vector<Frame> TurnedRootPose(const Tavik_Hierarchy_Skin* skin) {
    std::vector<Frame> frames(skin->m_pxRestFrames, skin->m_pxRestFrames + skin->m_iNumBones);
    frames[0].m_xOri = AxisAngleQuat(0.0f, 1.0f, 0.0f, kHalfPi);
    return frames;
}

class AnimationQueriesTest : public PosedCharacterTest {};

// ---- Without a pose --------------------------------------------------------------------------------------------

TEST_F(AnimationQueriesTest, EveryPoseQueryFailsOnAnInstanceThatWasNeverEvaluated) {
    Tavik_Animation& character = MakeCharacter();
    Place(character, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    const Tavik_Vector_3 untouched(-7.0f, -7.0f, -7.0f);
    Tavik_Vector_3 position = untouched;
    Tavik_Quat rotation;
    const struct {
        const char* name;
        std::function<bool()> query;
    } queries[] = {
        {"marker by index", [&] { return character.GetMarkerLocation(kHeadMarker, &position, nullptr, true); }},
        {"marker by name", [&] { return character.GetMarkerLocation("marker_head", &position, nullptr, false); }},
        {"bone", [&] { return character.GetBoneLocation(2, &position, nullptr, true); }},
        {"bone-relative transform",
         [&] { return character.GetBoneRelativePositionAndOrientation({}, {}, 1, position, rotation); }},
        {"compass point", [&] { return character.GetOffsetFromCompassPoint(position); }},
    };
    for (const auto& query : queries) {
        EXPECT_FALSE(query.query()) << query.name;
        EXPECT_EQ(position, untouched) << query.name;
    }
    // A box is no pose query: it is there as soon as the skin is.
    EXPECT_NE(character.GetBoneBB(0), nullptr);
}

// ---- Markers and bones -----------------------------------------------------------------------------------------

TEST_F(AnimationQueriesTest, MarkersAndBonesOfAnObjectSpacePoseInObjectAndWorldSpace) {
    Tavik_Animation& character = MakeCharacter();
    Pose(character, TurnedRootPose(Skin()));
    // Drawn at (10, 0, 5) turned a quarter about y: (x, y, z) goes to (z, y, -x), then moved.
    Place(character, Tavik_Vector_3(10.0f, 0.0f, 5.0f), AxisAngleQuat(0.0f, 1.0f, 0.0f, kHalfPi));

    const struct {
        const char* name;
        int marker;
        Tavik_Vector_3 object;
        Tavik_Vector_3 world;
    } markers[] = {
        {"head", kHeadMarker, {0.0f, 2.2f, 0.0f}, {10.0f, 2.2f, 5.0f}},
        {"hand", kHandMarker, {0.0f, 1.9f, -0.9f}, {9.1f, 1.9f, 5.0f}},
        {"root", kRootMarker, {0.2f, 1.0f, 0.0f}, {10.0f, 1.0f, 4.8f}},
    };
    for (const auto& row : markers) {
        Tavik_Vector_3 position;
        ASSERT_TRUE(character.GetMarkerLocation(row.marker, &position, nullptr, false)) << row.name;
        ExpectVectorNear(position, row.object, std::string(row.name) + " in object space");
        ASSERT_TRUE(character.GetMarkerLocation(row.marker, &position, nullptr, true)) << row.name;
        ExpectVectorNear(position, row.world, std::string(row.name) + " in world space");
    }

    // The hand marker's orientation is the arm's: the root's quarter about y after the arm's quarter about -z.
    Tavik_Matrix_3x3 orientation;
    ASSERT_TRUE(character.GetMarkerLocation(kHandMarker, nullptr, &orientation, false));
    ExpectVectorNear(orientation * Tavik_Vector_3(1.0f, 0.0f, 0.0f), {0.0f, -1.0f, 0.0f}, "hand x axis");
    ExpectVectorNear(orientation * Tavik_Vector_3(0.0f, 1.0f, 0.0f), {0.0f, 0.0f, -1.0f}, "hand y axis");

    // By name and hash alike; a name the skin lacks fails.
    Tavik_Vector_3 byName;
    ASSERT_TRUE(character.GetMarkerLocation("marker_hand", &byName, nullptr, false));
    ExpectVectorNear(byName, {0.0f, 1.9f, -0.9f}, "hand by name");
    EXPECT_FALSE(character.GetMarkerLocationFromHash(Tavik_GetHashID("marker_tail"), &byName, nullptr, true));
    EXPECT_FALSE(character.GetMarkerLocation(3, &byName, nullptr, true));
    EXPECT_FALSE(character.GetMarkerLocation(-1, &byName, nullptr, true));

    Tavik_Vector_3 hand;
    ASSERT_TRUE(character.GetBoneLocation(5, &hand, nullptr, false));
    ExpectVectorNear(hand, {0.0f, 1.9f, -0.8f}, "hand bone in object space");
    ASSERT_TRUE(character.GetBoneLocation(5, &hand, nullptr, true));
    ExpectVectorNear(hand, {9.2f, 1.9f, 5.0f}, "hand bone in world space");
    EXPECT_FALSE(character.GetBoneLocation(6, &hand, nullptr, true));
    EXPECT_FALSE(character.GetBoneLocation(-1, &hand, nullptr, true));

    Tavik_Vector_3 compass;
    ASSERT_TRUE(character.GetOffsetFromCompassPoint(compass));
    ExpectVectorNear(compass, {0.0f, 1.0f, 0.0f}, "root output position");
}

TEST_F(AnimationQueriesTest, WorldSpaceBonesComeBackInWorldSpaceAndBonesCanBeTakenBackToObjectSpace) {
    Tavik_Animation& character = MakeCharacter();
    // Bones already in the world: every bone at (100, y, 0), unturned; the head at (100, 7, 0).
    std::vector<Frame> frames(6);
    for (int bone = 0; bone < 6; ++bone) {
        frames[bone].m_xPos = Tavik_Vector_3(100.0f, float(bone) + 5.0f, 0.0f);
    }
    Pose(character, frames, true);
    Place(character, Tavik_Vector_3(100.0f, 0.0f, 0.0f), AxisAngleQuat(0.0f, 1.0f, 0.0f, kHalfPi));

    // A marker on a world-space bone is world-space whatever was asked.
    for (const bool world : {false, true}) {
        Tavik_Vector_3 head;
        ASSERT_TRUE(character.GetMarkerLocation(kHeadMarker, &head, nullptr, world));
        ExpectVectorNear(head, {100.0f, 7.2f, 0.0f}, world ? "asked for world" : "asked for object");
    }
    Tavik_Vector_3 bone;
    ASSERT_TRUE(character.GetBoneLocation(2, &bone, nullptr, true));
    ExpectVectorNear(bone, {100.0f, 7.0f, 0.0f}, "world bone");
    // Object space: the instance's position taken away and its quarter turn undone ((x, y, z) from (z, y, -x)).
    frames[2].m_xPos = Tavik_Vector_3(101.0f, 7.0f, 2.0f);
    Pose(character, frames, true);
    ASSERT_TRUE(character.GetBoneLocation(2, &bone, nullptr, false));
    ExpectVectorNear(bone, {-2.0f, 7.0f, 1.0f}, "bone back in object space");
}

TEST_F(AnimationQueriesTest, BoneRelativeTransformsInvertTheBoneFrame) {
    Tavik_Animation& character = MakeCharacter();
    Pose(character, TurnedRootPose(Skin()));
    // A point 0.2 beyond the hand along the arm, in object space, is (0, 0.2, 0) in the hand bone's frame.
    Tavik_Vector_3 relative;
    Tavik_Quat rotation;
    ASSERT_TRUE(character.GetBoneRelativePositionAndOrientation(Tavik_Vector_3(0.0f, 1.9f, -1.0f), Tavik_Quat(), 5,
                                                                relative, rotation));
    ExpectVectorNear(relative, {0.0f, 0.2f, 0.0f}, "relative position");
    EXPECT_FALSE(character.GetBoneRelativePositionAndOrientation({}, {}, 6, relative, rotation));
}

TEST_F(AnimationQueriesTest, GetBoneBBChecksItsIndexAndPrefersTheSectionMesh) {
    Tavik_Animation& character = MakeCharacter();
    const Tavik_Bounding_Box* const head = character.GetBoneBB(2);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(*head, Tavik_Bounding_Box(-0.15f, 0.15f, 0.0f, 0.3f, -0.15f, 0.15f));
    // The hand's box is not in use.
    EXPECT_EQ(character.GetBoneBB(5), nullptr);
    for (const int bone : {-1, 6, 80, 1000000}) {
        EXPECT_EQ(character.GetBoneBB(bone), nullptr) << "bone " << bone;
    }
    Tavik_Animation none(0u);
    EXPECT_EQ(none.GetBoneBB(0), nullptr);
}

// ---- Markers through what is carried ---------------------------------------------------------------------------

TEST_F(AnimationQueriesTest, AMarkerOfACarriedRifleIsFoundThroughItsAttachment) {
    Tavik_Animation& character = MakeCharacter();
    Tavik_Animation& rifle = MakeRifle();
    ASSERT_TRUE(character.LinkAnimation(&rifle, "marker_hand", false, 7));
    EXPECT_EQ(rifle.m_pxParent, &character);
    EXPECT_TRUE(character.HasMarker(Tavik_GetHashID("marker_muzzle")));
    EXPECT_FALSE(character.HasMarker(Tavik_GetHashID("marker_scope")));

    const uint32_t muzzle = Tavik_GetHashID("marker_muzzle");
    Tavik_Vector_3 position;
    // Neither is posed yet.
    EXPECT_FALSE(character.GetMarkerLocationFromHash(muzzle, &position, nullptr, false));

    Pose(character, TurnedRootPose(Skin()));
    Pose(rifle, RestFrames(RifleSkin()));
    Place(character, Tavik_Vector_3(10.0f, 0.0f, 5.0f), AxisAngleQuat(0.0f, 1.0f, 0.0f, kHalfPi));
    // The hand marker frame: at (0, 1.9, -0.9), x axis along -y and y axis along -z, so its z axis is +x.
    // The muzzle (0, 0, 0.8) in the rifle therefore sits 0.8 along +x from the hand marker.
    ASSERT_TRUE(character.GetMarkerLocationFromHash(muzzle, &position, nullptr, false));
    ExpectVectorNear(position, {0.8f, 1.9f, -0.9f}, "muzzle in the character's space");
    ASSERT_TRUE(character.GetMarkerLocationFromHash(muzzle, &position, nullptr, true));
    ExpectVectorNear(position, {9.1f, 1.9f, 4.2f}, "muzzle in the world");

    // Something linked to the muzzle hangs on the rifle, which has the marker, not on the character.
    Tavik_Animation& flash = MakeRifle();
    ASSERT_TRUE(character.LinkAnimation(&flash, "marker_muzzle", false, 8));
    EXPECT_EQ(flash.m_pxParent, &rifle);
    ASSERT_NE(character.GetAttachmentByID(8), nullptr);
    EXPECT_EQ(character.GetAttachmentByID(8)->m_pxParent, &rifle);
    EXPECT_EQ(character.GetAttachmentByID(8), rifle.GetAttachments());
    EXPECT_EQ(character.GetAttachmentByID(9), nullptr);
    EXPECT_EQ(character.GetRootParentEntityGUID(), flash.GetRootParentEntityGUID());
}

// ---- Line of sight ---------------------------------------------------------------------------------------------

class AnimationLineOfSightTest : public AnimationQueriesTest {
protected:
    // The character at the origin in its rest pose, with a bounding sphere about its middle.
    Tavik_Animation& PosedCharacter() {
        Tavik_Animation& character = MakeCharacter();
        RestPose(character);
        character.m_xBoundingSphereCentre = Tavik_Vector_3(0.0f, 1.1f, 0.0f);
        character.m_fBoundingSphereRadius = 1.5f;
        return character;
    }
    static Tavik_LOS_InputData Ray(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction,
                                   uint32_t options = 0) {
        Tavik_LOS_InputData input(origin, direction, Tavik_LOS_InputData::NO_GUID, 100.0f, false);
        input.m_uOptions = options;
        return input;
    }
    static Tavik_LOS_OutputData Output(float distance = 100.0f) {
        Tavik_LOS_OutputData output;
        output.Reset(distance);
        return output;
    }
};

// A ray along +z at head height (y 2.1) meets the head's box (z -0.15..0.15) 4.85 from its start.
const Tavik_Vector_3 kHeadRayStart(0.0f, 2.1f, -5.0f);
const Tavik_Vector_3 kAlongZ(0.0f, 0.0f, 1.0f);

TEST_F(AnimationLineOfSightTest, RaysHitBoneBoxesAsPlacedByThePose) {
    Tavik_Animation& character = PosedCharacter();
    const Tavik_Matrix_3x3 identity;
    const struct {
        const char* name;
        Tavik_LOS_InputData input;
        float startDistance;
        bool hits;
        int part;
        float distance;
        Tavik_Vector_3 normal;
    } cases[] = {
        {"head box", Ray(kHeadRayStart, kAlongZ), 100.0f, true, 2, 4.85f, {0.0f, 0.0f, -1.0f}},
        {"hit farther than the output's distance", Ray(kHeadRayStart, kAlongZ), 4.0f, false, -1, 4.0f, {}},
        // The turned left arm lies along +x at y 1.9: a ray down the y axis at x 0.5 meets it from above.
        {"turned arm", Ray({0.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), 100.0f, true, 3, 1.85f, {0.0f, -1.0f, 0.0f}},
        // Scaling the ray's bone-space z by a half doubles the head's depth: entry at 5 - 0.3.
        {"scaled boxes", [] {
             Tavik_LOS_InputData input = Ray(kHeadRayStart, kAlongZ, Tavik_LOS_InputData::OPTION_SCALE_BOXES);
             input.m_xScale = Tavik_Vector_3(1.0f, 1.0f, 0.5f);
             return input;
         }(), 100.0f, true, 2, 4.7f, {0.0f, 0.0f, -1.0f}},
        // Sphere only: the bounding sphere, 1.5 about (0, 1.1, 0), is entered 5 - sqrt(1.25) along.
        {"sphere only", Ray(kHeadRayStart, kAlongZ, Tavik_LOS_InputData::OPTION_SPHERE), 100.0f, true, -1,
         5.0f - std::sqrt(1.25f), Tavik_Vector_3(0.0f, 1.0f, -std::sqrt(1.25f)) / 1.5f},
        {"miss above the head", Ray({0.0f, 2.5f, -5.0f}, kAlongZ), 100.0f, false, -1, 100.0f, {}},
    };
    for (const auto& row : cases) {
        Tavik_LOS_OutputData output = Output(row.startDistance);
        EXPECT_EQ(character.LOSTest(Tavik_Vector_3(), identity, &row.input, &output), row.hits) << row.name;
        EXPECT_EQ(output.m_iPart, row.part) << row.name;
        EXPECT_EQ(output.m_iSubPart, -1) << row.name;
        EXPECT_NEAR(output.m_fDistance, row.distance, 1e-4f) << row.name;
        if (row.hits) {
            ExpectVectorNear(output.m_xNormal, row.normal, row.name);
            EXPECT_EQ(output.m_sMaterial, -1) << row.name;
        }
    }

    // A box marked out of line-of-sight tests lets the ray through.
    Skin()->m_pxSectionBBs[2].m_uFlags |= 0x40000000u;
    const Tavik_LOS_InputData headRay = Ray(kHeadRayStart, kAlongZ);
    Tavik_LOS_OutputData output = Output();
    EXPECT_FALSE(character.LOSTest(Tavik_Vector_3(), identity, &headRay, &output));
    Skin()->m_pxSectionBBs[2].m_uFlags &= ~0x40000000u;

    // The same ray against the character drawn 3 further along z and turned half about y hits 3 sooner.
    output = Output();
    ASSERT_TRUE(character.LOSTest(Tavik_Vector_3(0.0f, 0.0f, -3.0f),
                                  AxisAngleQuat(0.0f, 1.0f, 0.0f, 2.0f * kHalfPi).ToMatrix(), &headRay, &output));
    EXPECT_EQ(output.m_iPart, 2);
    EXPECT_NEAR(output.m_fDistance, 1.85f, 1e-4f);
}

TEST_F(AnimationLineOfSightTest, WithoutAPoseASphereOfTheSkinsRadiusStandsOnThePosition) {
    Tavik_Animation& character = MakeCharacter();
    const float radius = Skin()->m_fRadius;
    ASSERT_GT(radius, 0.0f);
    // The root's box is 0.6 high, so the sphere's centre is 0.6 above the position: a ray through that
    // height meets the sphere a full radius before the centre (a centre raised by the radius would not).
    const Tavik_Vector_3 position(4.0f, 0.0f, 0.0f);
    const Tavik_LOS_InputData input = Ray(Tavik_Vector_3(-6.0f, -0.6f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    Tavik_LOS_OutputData output = Output();
    output.m_iSubPart = 12;
    ASSERT_TRUE(character.LOSTest(position, Tavik_Matrix_3x3(), &input, &output));
    EXPECT_NEAR(output.m_fDistance, 10.0f - radius, 1e-4f);
    EXPECT_EQ(output.m_iPart, -1);
    EXPECT_EQ(output.m_iSubPart, -1);
    ExpectVectorNear(output.m_xNormal, {-1.0f, 0.0f, 0.0f}, "normal from the centre");

    // A hit is taken only when nearer than the distance already in the output.
    output = Output(10.0f - radius);
    EXPECT_FALSE(character.LOSTest(position, Tavik_Matrix_3x3(), &input, &output));
}

TEST_F(AnimationLineOfSightTest, AShapeInstanceOfAnUnposedSkinIsHitAsTheSkinsSphere) {
    Tavik_Shape_Instance instance;
    instance.SetSkinAndAnimID(Tavik_GetHashID(character_.skin.name.c_str()), 0u, 0, 0.0f);
    ASSERT_NE(instance.GetAnimation(), nullptr);
    // Its pose queries fail, but a ray still meets the sphere standing 0.6 above the position.
    Tavik_Vector_3 head;
    EXPECT_FALSE(instance.GetMarkerLocationFromHash(Tavik_GetHashID("marker_head"), &head, nullptr));
    const Tavik_LOS_InputData input = Ray(Tavik_Vector_3(-6.0f, -0.6f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    Tavik_LOS_OutputData output = Output();
    ASSERT_TRUE(instance.LOSTest(Tavik_Vector_3(4.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(), &input, &output));
    EXPECT_NEAR(output.m_fDistance, 10.0f - Skin()->m_fRadius, 1e-4f);
    EXPECT_EQ(output.m_iPart, -1);
}

TEST_F(AnimationLineOfSightTest, ACarriedRifleIsHitEvenWhenTheRayMissesTheBoundingSphere) {
    Tavik_Animation& character = PosedCharacter();
    Tavik_Animation& rifle = MakeRifle();
    ASSERT_TRUE(character.LinkAnimation(&rifle, "marker_hand", false, 21));
    Pose(rifle, RestFrames(RifleSkin()));
    // A bounding sphere far away: only the rifle can be hit.
    character.m_xBoundingSphereCentre = Tavik_Vector_3(0.0f, -50.0f, 0.0f);
    character.m_fBoundingSphereRadius = 0.5f;
    rifle.m_xBoundingSphereCentre = Tavik_Vector_3(0.9f, 1.9f, 0.3f);
    rifle.m_fBoundingSphereRadius = 1.0f;
    // In the rest pose the hand marker's z axis is +z: the barrel's box runs z 0.5..0.8 at (0.9, 1.9).
    const Tavik_LOS_InputData input = Ray(Tavik_Vector_3(0.9f, -5.0f, 0.7f), Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    Tavik_LOS_OutputData output = Output();
    ASSERT_TRUE(character.LOSTest(Tavik_Vector_3(), Tavik_Matrix_3x3(), &input, &output));
    EXPECT_NEAR(output.m_fDistance, 6.87f, 1e-4f);
    // The part is the bone the rifle hangs on (the hand), the sub-part the attachment's ID.
    EXPECT_EQ(output.m_iPart, 5);
    EXPECT_EQ(output.m_iSubPart, 21);

    // An attachment that takes no part in line-of-sight tests is passed through.
    character.GetAttachmentByID(21)->m_uFlags &= ~Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT;
    output = Output();
    EXPECT_FALSE(character.LOSTest(Tavik_Vector_3(), Tavik_Matrix_3x3(), &input, &output));
}

// ---- Lighting ----------------------------------------------------------------------------------------------------

TEST_F(AnimationQueriesTest, FlatLightingIsTheTintAndACarriedInstanceIsLitAsItsRoot) {
    Tavik_Animation& character = MakeCharacter();
    Tavik_Animation& rifle = MakeRifle();
    ASSERT_TRUE(character.LinkAnimation(&rifle, "marker_hand", false, 1));
    character.SetRGB(0.25f, 0.5f, 0.75f, false);
    rifle.SetRGB(1.0f, 1.0f, 1.0f, false);
    Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients[1] = 9.0f;
    rifle.UpdateLighting(Tavik_Animation::RENDER_FLAT_LIGHTING);
    const float expected[12] = {0.25f, 0, 0, 0, 0.5f, 0, 0, 0, 0.75f, 0, 0, 0};
    for (int coefficient = 0; coefficient < 12; ++coefficient) {
        EXPECT_EQ(Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients[coefficient], expected[coefficient])
            << coefficient;
    }
    // Without a pose nothing else is lit, and no lighting solution is made.
    character.UpdateLighting(0);
    EXPECT_EQ(character.m_pxLightingSolution, nullptr);
    RestPose(character);
    character.UpdateLighting(0);
    ASSERT_NE(character.m_pxLightingSolution, nullptr);
    // The skin's box centre, moved with the root (here the root is at rest and the instance at the origin).
    ExpectVectorNear(character.m_pxLightingSolution->GetPosition(), Skin()->m_xBB.GetCentre(), "lighting point");
}

}  // namespace Tavik_Animation_Queries_test_scope
}  // namespace
