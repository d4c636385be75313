// Bone evaluation and draw dispatch: posed bones in model and world space, the per-camera culling, the
// once-per-frame evaluation, the draw hooks and the projected shadow of smooth skins.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX_RecordedDraws.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_SortedRender.h"
#include "tests/engine/animation/AnimationTestCharacter.h"

namespace {
namespace Tavik_Hierarchy_System_test_scope {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kEvaluateOnly =
    Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;

Tavik_Quat AxisAngle(const Tavik_Vector_3& axis, float angle) {
    Tavik_Quat result;
    result.FromAxisAngle(axis, angle);
    return result;
}

// Rows (0, -1, 0), (1, 0, 0), (0, 0, 1): a quarter turn about z.
const Tavik_Matrix_3x3 kQuarterTurnAboutZ(0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);

struct BoneLayout {
    int32_t parent;
    Tavik_Vector_3 position;
    Tavik_Quat orientation;
};

// What one draw hook saw: the mask, and the bones as the renderer would read them.
struct DrawSeen {
    int calls = 0;
    uint32_t mask = 0;
    uint32_t flags = 0;
    Tavik_Vector_3 centre;
    float radius = 0.0f;
    bool bonesInWorldspace = false;
    std::vector<Tavik_Vector_3> worldBones;
};

DrawSeen g_xDrawSeen;

void RecordDraw(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t flags, const Tavik_Vector_3& centre,
                float radius) {
    ++g_xDrawSeen.calls;
    g_xDrawSeen.mask = cameraMask;
    g_xDrawSeen.flags = flags;
    g_xDrawSeen.centre = centre;
    g_xDrawSeen.radius = radius;
    g_xDrawSeen.bonesInWorldspace = Tavik_Hierarchy_System::s_bBonesInWorldspace;
    g_xDrawSeen.worldBones.clear();
    for (int32_t bone = 0; bone < instance->GetSkin()->m_iNumBones; ++bone) {
        g_xDrawSeen.worldBones.push_back(Tavik_Hierarchy_System::GetWorldspaceBonePos(bone));
    }
}

void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class HierarchySystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        for (uint32_t camera = 0; camera < Tavik_Camera::kNumCameras; ++camera) {
            m_axSavedCameras[camera] = Tavik_Camera::s_axCameraStorage[camera];
        }
        m_uSavedCameraIndex = Tavik_Camera::s_uCameraIndex;
        m_iSavedCameraCount = Tavik_Camera::s_iNumberOfCameras;
        m_fSavedAspect = Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio;
        m_uSavedSkinsRendered = Tavik_Render::s_uNumSmoothSkinsRendered;
        m_uSavedHierarchiesRendered = Tavik_Render::s_uNumHierarchiesRendered;

        Tavik_Timers::s_uFrameNumber = 5000;
        Tavik_Camera::SetPhysicalScreenAspectRatio(Tavik_Camera::kStandardAspectRatio);
        Tavik_Camera::SetNumberOfCameras(1);
        for (uint32_t camera = 0; camera < Tavik_Camera::kNumCameras; ++camera) {
            PlaceCamera(camera, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        }
        Tavik_Camera::SetCurrentCamera(0);
        g_xDrawSeen = DrawSeen();
        Tavik_GX_RecordedDraws::Clear();
        Tavik_GX_RecordedDraws::Enable(true);
    }

    void TearDown() override {
        Tavik_GX_RecordedDraws::Enable(false);
        Tavik_GX_RecordedDraws::Clear();
        m_xInstances.clear();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Hierarchy_System::s_pfnSkinRenderFunction = nullptr;
        Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = nullptr;
        Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
        Tavik_Hierarchy_System::s_bNoCulling = false;
        Tavik_Hierarchy_System::s_bBoneUpdatesEnabled = true;
        Tavik_Hierarchy_System::s_pxSkin = nullptr;
        Tavik_Hierarchy_System::s_pxTweenStorage = nullptr;
        Tavik_Hierarchy_System::s_pxPos = nullptr;
        Tavik_Hierarchy_System::s_pxOri = nullptr;
        Tavik_SortedRender::m_bActive = false;
        for (uint32_t camera = 0; camera < Tavik_Camera::kNumCameras; ++camera) {
            Tavik_Camera::s_axCameraStorage[camera] = m_axSavedCameras[camera];
        }
        Tavik_Camera::SetCurrentCamera(m_uSavedCameraIndex < Tavik_Camera::kNumCameras ? m_uSavedCameraIndex : 0);
        Tavik_Camera::s_uCameraIndex = m_uSavedCameraIndex;
        Tavik_Camera::s_iNumberOfCameras = m_iSavedCameraCount;
        Tavik_Camera::SetPhysicalScreenAspectRatio(m_fSavedAspect);
        Tavik_Render::s_uNumSmoothSkinsRendered = m_uSavedSkinsRendered;
        Tavik_Render::s_uNumHierarchiesRendered = m_uSavedHierarchiesRendered;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
    }

    // A camera at the position looking down +z (right x, down y), default field of view, active.
    static void PlaceCamera(uint32_t index, const Tavik_Vector_3& position) {
        Tavik_Camera::SetCurrentCamera(index);
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::SetPosition(position);
        Tavik_Camera::SetOrientation(Tavik_Matrix_3x3());
        Tavik_Camera::s_pxCurrentCamera->m_bActive = true;
    }

    // A registered skin with the given bones, its rest pose worked out; a culling box of the given
    // radius about the root.
    static Tavik_Hierarchy_Skin* MakeSkin(const char* name, const std::vector<BoneLayout>& bones, bool smooth,
                                          float radius = 1.0f) {
        Tavik_Hierarchy_Skin* skin = nullptr;
        if (!Tavik_Animation_System::s_xHandler.NewSkin(name, skin) || skin == nullptr) {
            ADD_FAILURE() << "skin " << name << " not registered";
            return nullptr;
        }
        const int32_t count = int32_t(bones.size());
        skin->m_iNumBones = count;
        skin->m_uNumSmoothSkinRecords = smooth ? 1u : 0u;
        skin->m_piParentIndices = new int32_t[count];
        skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[count];
        skin->m_pxRestPos = new Tavik_Vector_3[count];
        skin->m_pxRestOri = new Tavik_Matrix_3x3[count];
        for (int32_t bone = 0; bone < count; ++bone) {
            skin->m_piParentIndices[bone] = bones[bone].parent;
            skin->m_pxRestFrames[bone].m_xPos = bones[bone].position;
            skin->m_pxRestFrames[bone].m_xOri = bones[bone].orientation;
        }
        skin->CalculateRestPose();
        const Tavik_Vector_3 root = skin->m_pxRestPos[0];
        const float half = radius / std::sqrt(3.0f);
        skin->m_xBB = Tavik_Bounding_Box(root.x - half, root.x + half, root.y - half, root.y + half, root.z - half,
                                         root.z + half);
        skin->m_fRadius = radius;
        return skin;
    }

    Tavik_Animation& MakeInstance(const Tavik_Hierarchy_Skin* skin) {
        m_xInstances.push_back(std::make_unique<Tavik_Animation>(skin->m_uNameHash));
        Tavik_Animation& instance = *m_xInstances.back();
        EXPECT_EQ(instance.GetSkin(), skin);
        EXPECT_EQ(instance.GetTweenStore().GetNumberOfBones(), uint32_t(skin->m_iNumBones));
        return instance;
    }

    static Tavik_Hierarchy_Anim* MakeClip(const char* name, int32_t bones, bool movementTrack) {
        Tavik_Hierarchy_Anim* clip = nullptr;
        if (!Tavik_Animation_System::s_xHandler.NewAnimation(name, clip) || clip == nullptr) {
            ADD_FAILURE() << "clip " << name << " not registered";
            return nullptr;
        }
        clip->m_xName.Set(name);
        clip->m_uNameHash = Tavik_GetHashID(name);
        clip->m_fDuration = 1.0f;
        clip->m_iNumBones = bones;
        clip->m_bMovementTrack = movementTrack;
        EXPECT_TRUE(clip->AllocatePlainTracks(clip->GetNumTracks()));
        return clip;
    }

    static void SetKey(Tavik_Hierarchy_Anim& clip, int32_t track, const Tavik_Vector_3& position,
                       const Tavik_Quat& orientation) {
        Tavik_Hierarchy_Bone_Anim& bone = clip.m_pxBoneAnims[track];
        ASSERT_TRUE(bone.Allocate(1, true));
        bone.m_pxKeys[0].m_xOri = orientation;
        bone.m_pxPositions[0] = position;
    }

    static void NextFrame() { ++Tavik_Timers::s_uFrameNumber; }

private:
    uint32_t m_uSavedFrame = 0;
    Tavik_CameraData m_axSavedCameras[Tavik_Camera::kNumCameras];
    uint32_t m_uSavedCameraIndex = 0;
    int32_t m_iSavedCameraCount = 1;
    float m_fSavedAspect = 0.0f;
    uint32_t m_uSavedSkinsRendered = 0;
    uint32_t m_uSavedHierarchiesRendered = 0;
    std::vector<std::unique_ptr<Tavik_Animation>> m_xInstances;
};

// ---------------------------------------------------------------------------------------------------
// Posed bones

// Root turned a quarter about y and lifted, a forearm turned a quarter about x with a hand above it,
// and a second branch off the root.
std::vector<BoneLayout> ChainBones() {
    const Tavik_Vector_3 xAxis(1.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 yAxis(0.0f, 1.0f, 0.0f);
    return {{-1, {0.0f, 1.0f, 0.0f}, AxisAngle(yAxis, kPi / 2.0f)},
            {0, {0.0f, 0.0f, 2.0f}, AxisAngle(xAxis, kPi / 2.0f)},
            {1, {0.0f, 3.0f, 0.0f}, {}},
            {0, {1.0f, 0.0f, 0.0f}, {}}};
}

TEST_F(HierarchySystemTest, RestPoseBonesReachTheirWorldPositions) {
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_chain", ChainBones(), false, 10.0f);
    ASSERT_NE(skin, nullptr);
    Tavik_Animation& instance = MakeInstance(skin);
    Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = &RecordDraw;
    const Tavik_Vector_3 position(10.0f, 0.0f, 5.0f);
    PlaceCamera(0, Tavik_Vector_3(10.0f, 0.0f, -20.0f));

    Tavik_Hierarchy_System::RenderAnimation(&instance, position, kQuarterTurnAboutZ, 0);

    ASSERT_EQ(g_xDrawSeen.calls, 1);
    EXPECT_FALSE(g_xDrawSeen.bonesInWorldspace);
    // Model space: (0,1,0), (2,1,0), (5,1,0), (0,1,-1); turned about z and moved by the position.
    const Tavik_Vector_3 expected[4] = {{9.0f, 0.0f, 5.0f}, {9.0f, 2.0f, 5.0f}, {9.0f, 5.0f, 5.0f}, {9.0f, 0.0f, 4.0f}};
    ASSERT_EQ(g_xDrawSeen.worldBones.size(), 4u);
    for (int bone = 0; bone < 4; ++bone) {
        ExpectNear(g_xDrawSeen.worldBones[bone], expected[bone], "bone " + std::to_string(bone));
        // The unposed bones agree with the skin's own rest pose.
        ExpectNear(Tavik_Hierarchy_System::s_axBonePos[bone], skin->m_pxRestPos[bone], "rest " + std::to_string(bone));
    }
    // The hand carries the root's quarter turn about y, the forearm's about x and the instance's about
    // z: its local y axis ends up along world y and its z axis along world x.
    const Tavik_Matrix_3x3 hand = Tavik_Hierarchy_System::GetWorldspaceBoneOri(2);
    ExpectNear(hand.Transform(Tavik_Vector_3(0.0f, 1.0f, 0.0f)), Tavik_Vector_3(0.0f, 1.0f, 0.0f), "hand y axis");
    ExpectNear(hand.Transform(Tavik_Vector_3(0.0f, 0.0f, 1.0f)), Tavik_Vector_3(1.0f, 0.0f, 0.0f), "hand z axis");
}

TEST_F(HierarchySystemTest, PrimaryClipPosesTheBonesItHasKeysFor) {
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_chain", ChainBones(), false, 10.0f);
    ASSERT_NE(skin, nullptr);
    // The clip straightens the root and has no keys for the forearm, which keeps its rest frame.
    Tavik_Hierarchy_Anim* clip = MakeClip("a2_straighten", 2, false);
    ASSERT_NE(clip, nullptr);
    SetKey(*clip, 0, Tavik_Vector_3(0.0f, 1.0f, 0.0f), Tavik_Quat());
    Tavik_Animation& instance = MakeInstance(skin);
    instance.StartAnim2(clip->m_uNameHash, 0, 0.0f, 0.0f);
    ASSERT_NE(instance.GetPrimaryStatus(), nullptr);
    ASSERT_EQ(instance.GetPrimaryStatus()->GetAnim(), clip);
    Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = &RecordDraw;
    PlaceCamera(0, Tavik_Vector_3(10.0f, 0.0f, -20.0f));

    Tavik_Hierarchy_System::RenderAnimation(&instance, Tavik_Vector_3(10.0f, 0.0f, 5.0f), kQuarterTurnAboutZ, 0);

    ASSERT_EQ(g_xDrawSeen.calls, 1);
    // Model space: (0,1,0), (0,1,2), (0,1,5), (1,1,0).
    const Tavik_Vector_3 expected[4] = {{9.0f, 0.0f, 5.0f}, {9.0f, 0.0f, 7.0f}, {9.0f, 0.0f, 10.0f}, {9.0f, 1.0f, 5.0f}};
    for (int bone = 0; bone < 4; ++bone) {
        ExpectNear(g_xDrawSeen.worldBones[bone], expected[bone], "bone " + std::to_string(bone));
    }
    // The pose after the primary is kept in the current frames as well.
    const Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
    EXPECT_EQ(tween.m_pxCurrentFrames[0].m_xOri, Tavik_Quat());
    EXPECT_NE(tween.m_uHeader & Tavik_Hierarchy_Tween::HEADER_POSE_VALID, 0u);
}

TEST_F(HierarchySystemTest, MirroredBoneThatMapsPastTheClipsBonesKeepsItsPose) {
    // Bone 1 mirrors onto bone 3; the clip animates bones 0 to 2 and carries root motion in track 3,
    // which must never be read as bone 3.
    std::vector<BoneLayout> bones = ChainBones();
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_mirror", bones, false, 10.0f);
    ASSERT_NE(skin, nullptr);
    skin->m_piMirrorTable = new int32_t[4]{0, 3, 2, 1};
    Tavik_Hierarchy_Anim* clip = MakeClip("a2_mirrored", 3, true);
    ASSERT_NE(clip, nullptr);
    for (int32_t track = 0; track < 3; ++track) {
        SetKey(*clip, track, bones[track].position, bones[track].orientation);
    }
    SetKey(*clip, 3, Tavik_Vector_3(100.0f, 100.0f, 100.0f), AxisAngle(Tavik_Vector_3(0.0f, 0.0f, 1.0f), 1.0f));
    Tavik_Animation& instance = MakeInstance(skin);
    instance.StartAnim2(clip->m_uNameHash, TAVIK_ANIM_MIRRORED, 0.0f, 0.0f);
    ASSERT_EQ(instance.GetPrimaryStatus()->GetAnim(), clip);

    Tavik_Hierarchy_System::RenderAnimation(&instance, Tavik_Vector_3(), Tavik_Matrix_3x3(), kEvaluateOnly);

    const Tavik_Hierarchy_Bone_RestFrame& forearm = instance.GetTweenStore().m_pxOutputFrames[1];
    ExpectNear(forearm.m_xPos, bones[1].position, "forearm position");
    EXPECT_NEAR(forearm.m_xOri.Dot(bones[1].orientation), 1.0f, 1e-5f);
}

TEST_F(HierarchySystemTest, WorldSpaceTweenFramesAreTakenAsTheyAre) {
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_world", ChainBones(), true, 10.0f);
    ASSERT_NE(skin, nullptr);
    Tavik_Animation& instance = MakeInstance(skin);
    Tavik_Hierarchy_System::s_pfnSkinRenderFunction = &RecordDraw;
    PlaceCamera(0, Tavik_Vector_3(50.0f, 0.0f, -20.0f));
    // Bones already evaluated this frame and written in world space (as a ragdoll does).
    instance.ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
    for (int bone = 0; bone < 4; ++bone) {
        instance.GetTweenStore().m_pxOutputFrames[bone].m_xPos.Set(float(bone), 7.0f, 0.0f);
        instance.GetTweenStore().m_pxOutputFrames[bone].m_xOri = Tavik_Quat();
    }

    Tavik_Hierarchy_System::RenderAnimation(&instance, Tavik_Vector_3(50.0f, 0.0f, 0.0f), kQuarterTurnAboutZ,
                                            Tavik_Hierarchy_System::RENDERFLAG_WORLDSPACE_TWEEN);

    ASSERT_EQ(g_xDrawSeen.calls, 1);
    EXPECT_TRUE(g_xDrawSeen.bonesInWorldspace);
    EXPECT_TRUE(instance.GetTweenStore().BonesInWorldSpace());
    for (int bone = 0; bone < 4; ++bone) {
        EXPECT_EQ(g_xDrawSeen.worldBones[bone], Tavik_Vector_3(float(bone), 7.0f, 0.0f)) << bone;
    }
}

// ---------------------------------------------------------------------------------------------------
// Once per frame, and only when seen

TEST_F(HierarchySystemTest, BonesAreEvaluatedOncePerFrameAndOnlyWhenAsked) {
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_frames", ChainBones(), false, 1.0f);
    ASSERT_NE(skin, nullptr);
    Tavik_Animation& instance = MakeInstance(skin);
    Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = &RecordDraw;
    Tavik_Hierarchy_Bone_RestFrame* const frames = instance.GetTweenStore().m_pxOutputFrames;
    const uint32_t frame = Tavik_Timers::s_uFrameNumber;
    const Tavik_Vector_3 behind(0.0f, 0.0f, -50.0f);
    const Tavik_Vector_3 inFront(0.0f, 0.0f, 50.0f);

    // Unseen and not asked for: nothing is evaluated beyond the root that places the sphere.
    Tavik_Hierarchy_System::RenderAnimation(&instance, behind, Tavik_Matrix_3x3(), 0);
    EXPECT_EQ(instance.GetLastBonesUpdateFrameStamp(), 0xFFFFFFFFu);
    EXPECT_EQ(g_xDrawSeen.calls, 0);

    // Bones only: evaluated and stamped, the tween flags set, nothing drawn.
    Tavik_Hierarchy_System::RenderAnimation(&instance, behind, Tavik_Matrix_3x3(), kEvaluateOnly);
    EXPECT_EQ(instance.GetLastBonesUpdateFrameStamp(), frame);
    EXPECT_NE(instance.GetTweenStore().m_uHeader & Tavik_Hierarchy_Tween::HEADER_POSE_VALID, 0u);
    EXPECT_EQ(frames[2].m_xPos, Tavik_Vector_3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(g_xDrawSeen.calls, 0);

    // A second draw in the same frame does not evaluate again.
    frames[2].m_xPos.Set(0.0f, 99.0f, 0.0f);
    Tavik_Hierarchy_System::RenderAnimation(&instance, inFront, Tavik_Matrix_3x3(), 0);
    EXPECT_EQ(g_xDrawSeen.calls, 1);
    EXPECT_EQ(frames[2].m_xPos, Tavik_Vector_3(0.0f, 99.0f, 0.0f));

    // The next frame does.
    NextFrame();
    Tavik_Hierarchy_System::RenderAnimation(&instance, inFront, Tavik_Matrix_3x3(), 0);
    EXPECT_EQ(g_xDrawSeen.calls, 2);
    EXPECT_EQ(frames[2].m_xPos, Tavik_Vector_3(0.0f, 3.0f, 0.0f));

    // With bone updates switched off the bones stay as they are.
    frames[2].m_xPos.Set(0.0f, 42.0f, 0.0f);
    Tavik_Hierarchy_System::s_bBoneUpdatesEnabled = false;
    NextFrame();
    Tavik_Hierarchy_System::RenderAnimation(&instance, inFront, Tavik_Matrix_3x3(), 0);
    EXPECT_EQ(frames[2].m_xPos, Tavik_Vector_3(0.0f, 42.0f, 0.0f));
}

TEST_F(HierarchySystemTest, ClipBoxPlacesTheCullingSphere) {
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_box", ChainBones(), false, 1.0f);
    ASSERT_NE(skin, nullptr);
    Tavik_Hierarchy_Anim* clip = MakeClip("a2_boxed", 1, false);
    ASSERT_NE(clip, nullptr);
    SetKey(*clip, 0, Tavik_Vector_3(), Tavik_Quat());
    const Tavik_Bounding_Box box(1.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f);  // centre (2, 0, 0), radius 1
    clip->SetBB(&box);
    Tavik_Animation& instance = MakeInstance(skin);
    instance.StartAnim2(clip->m_uNameHash, 0, 0.0f, 0.0f);
    Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = &RecordDraw;

    Tavik_Hierarchy_System::RenderAnimation(&instance, Tavik_Vector_3(0.0f, 0.0f, 30.0f), kQuarterTurnAboutZ, 0);

    ASSERT_EQ(g_xDrawSeen.calls, 1);
    ExpectNear(g_xDrawSeen.centre, Tavik_Vector_3(0.0f, 2.0f, 30.0f), "centre");
    EXPECT_FLOAT_EQ(g_xDrawSeen.radius, 1.0f);
    ExpectNear(instance.m_xBoundingSphereCentre, Tavik_Vector_3(0.0f, 2.0f, 30.0f), "stored centre");
    EXPECT_FLOAT_EQ(instance.m_fBoundingSphereRadius, 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Culling per camera

struct CullCase {
    const char* name;
    Tavik_Vector_3 centre;
    float radius;
    float horizontalFieldOfView;  // 0: the default view
    bool visible;
};

class HierarchyCulling : public HierarchySystemTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(HierarchyCulling, SphereAgainstTheCamerasView) {
    const CullCase& c = GetParam();
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_cull", {{-1, {}, {}}}, true, c.radius);
    ASSERT_NE(skin, nullptr);
    Tavik_Animation& instance = MakeInstance(skin);
    Tavik_Hierarchy_System::s_pfnSkinRenderFunction = &RecordDraw;
    if (c.horizontalFieldOfView > 0.0f) {
        Tavik_Camera::SetHorizontalFieldOfView(c.horizontalFieldOfView, 1.0f);
    }

    Tavik_Hierarchy_System::RenderAnimation(&instance, c.centre, Tavik_Matrix_3x3(), 0);

    EXPECT_EQ(g_xDrawSeen.calls, c.visible ? 1 : 0);
    if (c.visible) {
        EXPECT_EQ(g_xDrawSeen.mask, 1u);
    }
    // Frame stamps: a culled instance's bones are not evaluated.
    EXPECT_EQ(instance.GetLastBonesUpdateFrameStamp() == Tavik_Timers::s_uFrameNumber, c.visible);
}

// The default view is about 41.7 degrees either side horizontally and 33.75 vertically.
INSTANTIATE_TEST_SUITE_P(
    Cases, HierarchyCulling,
    ::testing::Values(CullCase{"InFront", {0.0f, 0.0f, 10.0f}, 1.0f, 0.0f, true},
                      CullCase{"BehindButTouchingTheCameraPlane", {0.0f, 0.0f, -1.0f}, 1.0f, 0.0f, true},
                      CullCase{"BehindTheCameraPlane", {0.0f, 0.0f, -1.01f}, 1.0f, 0.0f, false},
                      CullCase{"FarLeft", {-20.0f, 0.0f, 10.0f}, 1.0f, 0.0f, false},
                      // 1.2 from the right side plane: a radius of 1 misses, 1.3 reaches in.
                      CullCase{"JustOutsideRight", {10.5f, 0.0f, 10.0f}, 1.0f, 0.0f, false},
                      CullCase{"OverlapsRight", {10.5f, 0.0f, 10.0f}, 1.3f, 0.0f, true},
                      CullCase{"BelowTheView", {0.0f, 9.0f, 10.0f}, 1.0f, 0.0f, false},
                      // A 120-degree view reaches 52 degrees up: a model high in the picture is drawn.
                      CullCase{"WideViewHighInThePicture", {0.0f, -11.0f, 10.0f}, 0.5f, 2.0943951f, true},
                      CullCase{"WideViewAboveThePicture", {0.0f, -15.0f, 10.0f}, 0.5f, 2.0943951f, false}),
    [](const ::testing::TestParamInfo<CullCase>& info) { return std::string(info.param.name); });

TEST_F(HierarchySystemTest, WideViewCaseReallyLiesInThePicture) {
    // The culling case above relies on this point projecting inside the 120-degree camera's picture.
    Tavik_Camera::SetHorizontalFieldOfView(2.0943951f, 1.0f);
    Tavik_Vector_3 point(0.0f, -11.0f, 10.0f);
    EXPECT_TRUE(Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, false));
}

TEST_F(HierarchySystemTest, MaskHasABitPerCameraThatSeesTheInstance) {
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_cameras", {{-1, {}, {}}}, true, 1.0f);
    ASSERT_NE(skin, nullptr);
    Tavik_Animation& instance = MakeInstance(skin);
    Tavik_Hierarchy_System::s_pfnSkinRenderFunction = &RecordDraw;
    instance.m_uOwnerGUID = 77;
    Tavik_Camera::SetNumberOfCameras(4);
    const Tavik_Vector_3 position(0.0f, 0.0f, 10.0f);
    PlaceCamera(0, Tavik_Vector_3(0.0f, 0.0f, 0.0f));   // sees it
    PlaceCamera(1, Tavik_Vector_3(0.0f, 0.0f, 20.0f));  // it is behind this one
    PlaceCamera(2, Tavik_Vector_3(0.0f, 0.0f, 0.0f));   // ignores the owner
    Tavik_Camera::SetEntityToIgnore(77);
    PlaceCamera(3, Tavik_Vector_3(0.0f, 0.0f, 0.0f));   // sees it

    Tavik_Hierarchy_System::RenderAnimation(&instance, position, Tavik_Matrix_3x3(), 0);
    ASSERT_EQ(g_xDrawSeen.calls, 1);
    EXPECT_EQ(g_xDrawSeen.mask, 0x9u);

    // An inactive camera is skipped; a child instance is ignored through its root parent's owner.
    Tavik_Camera::s_axCameraStorage[3].m_bActive = false;
    Tavik_Animation& child = MakeInstance(skin);
    child.m_pxParent = &instance;
    Tavik_Hierarchy_System::RenderAnimation(&child, position, Tavik_Matrix_3x3(), 0);
    child.m_pxParent = nullptr;  // only linked for the look-up; the parent goes first at tear-down
    ASSERT_EQ(g_xDrawSeen.calls, 2);
    EXPECT_EQ(g_xDrawSeen.mask, 0x1u);

    // No culling: every active camera that does not ignore it, even the one it is behind.
    Tavik_Hierarchy_System::s_bNoCulling = true;
    NextFrame();
    Tavik_Hierarchy_System::RenderAnimation(&instance, position, Tavik_Matrix_3x3(), 0);
    EXPECT_EQ(g_xDrawSeen.mask, 0x3u);
    EXPECT_NE(g_xDrawSeen.flags & Tavik_Hierarchy_System::RENDERFLAG_NO_FRUSTUM_CULLING, 0u);
    EXPECT_NE(g_xDrawSeen.flags & Tavik_Hierarchy_System::RENDERFLAG_NO_MODULE_CULLING, 0u);
}

TEST_F(HierarchySystemTest, JustTheCurrentCameraDrawsWithoutAShadow) {
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_current", {{-1, {}, {}}}, true, 1.0f);
    ASSERT_NE(skin, nullptr);
    Tavik_Animation& instance = MakeInstance(skin);
    Tavik_Camera::SetNumberOfCameras(2);
    PlaceCamera(0, Tavik_Vector_3());
    PlaceCamera(1, Tavik_Vector_3());  // current
    Tavik_Hierarchy_System::s_bJustRenderForCurCam = true;

    Tavik_Hierarchy_System::RenderAnimation(&instance, Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Matrix_3x3(), 0);

    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 1u);  // camera 0 was not made current
    ASSERT_EQ(Tavik_GX_RecordedDraws::GetCount(), 1u);
    const Tavik_GX_RecordedDraw& draw = Tavik_GX_RecordedDraws::Get(0);
    EXPECT_EQ(draw.m_eKind, Tavik_GX_RecordedDraw::SMOOTH_SKIN);
    EXPECT_EQ(draw.m_uCameraMask, 0x2u);
}

// ---------------------------------------------------------------------------------------------------
// Draw dispatch

TEST_F(HierarchySystemTest, SmoothAndRigidSkinsReachTheirRenderers) {
    Tavik_Hierarchy_Skin* smooth = MakeSkin("a2_smooth", {{-1, {}, {}}}, true, 1.0f);
    Tavik_Hierarchy_Skin* rigid = MakeSkin("a2_rigid", {{-1, {}, {}}}, false, 1.0f);
    ASSERT_NE(smooth, nullptr);
    ASSERT_NE(rigid, nullptr);
    Tavik_Animation& smoothInstance = MakeInstance(smooth);
    Tavik_Animation& rigidInstance = MakeInstance(rigid);
    smoothInstance.SetAlpha(0.5f, false);
    rigidInstance.SetAlpha(0.25f, false);
    const uint32_t skinsBefore = Tavik_Render::s_uNumSmoothSkinsRendered;
    const uint32_t hierarchiesBefore = Tavik_Render::s_uNumHierarchiesRendered;
    const Tavik_Vector_3 position(0.0f, 0.0f, 30.0f);  // far enough for a round shadow only

    Tavik_Hierarchy_System::RenderAnimation(&smoothInstance, position, Tavik_Matrix_3x3(), 0);
    Tavik_Hierarchy_System::RenderAnimation(&rigidInstance, position, Tavik_Matrix_3x3(), 0);

    ASSERT_EQ(Tavik_GX_RecordedDraws::GetCount(), 3u);
    EXPECT_EQ(Tavik_GX_RecordedDraws::Get(0).m_eKind, Tavik_GX_RecordedDraw::SHADOW);
    const Tavik_GX_RecordedDraw& skinDraw = Tavik_GX_RecordedDraws::Get(1);
    EXPECT_EQ(skinDraw.m_eKind, Tavik_GX_RecordedDraw::SMOOTH_SKIN);
    EXPECT_EQ(skinDraw.m_uSkinHash, Tavik_GetHashID("a2_smooth"));
    EXPECT_EQ(skinDraw.m_uCameraMask, 1u);
    EXPECT_FLOAT_EQ(skinDraw.m_fAlpha, 0.5f);
    EXPECT_EQ(skinDraw.m_iTextureOverride, -1);
    const Tavik_GX_RecordedDraw& rigidDraw = Tavik_GX_RecordedDraws::Get(2);
    EXPECT_EQ(rigidDraw.m_eKind, Tavik_GX_RecordedDraw::HIERARCHY);
    EXPECT_EQ(rigidDraw.m_uSkinHash, Tavik_GetHashID("a2_rigid"));
    EXPECT_FLOAT_EQ(rigidDraw.m_fAlpha, 0.25f);
    EXPECT_EQ(Tavik_Render::s_uNumSmoothSkinsRendered, skinsBefore + 1);
    EXPECT_EQ(Tavik_Render::s_uNumHierarchiesRendered, hierarchiesBefore + 1);

    // While the sorted renderer collects, the instance is handed over and not drawn here.
    Tavik_GX_RecordedDraws::Clear();
    Tavik_SortedRender::m_bActive = true;
    NextFrame();
    Tavik_Hierarchy_System::RenderAnimation(&smoothInstance, position, Tavik_Matrix_3x3(), 0);
    EXPECT_EQ(Tavik_GX_RecordedDraws::GetCount(), 0u);
    EXPECT_EQ(Tavik_Render::s_uNumSmoothSkinsRendered, skinsBefore + 1);
}

TEST_F(HierarchySystemTest, InstanceWithoutASkinOrTweenStoreIsLeftAlone) {
    Tavik_Animation noSkin(0u);
    Tavik_Hierarchy_System::RenderAnimation(&noSkin, Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Matrix_3x3(),
                                            kEvaluateOnly);
    EXPECT_EQ(noSkin.GetLastBonesUpdateFrameStamp(), 0xFFFFFFFFu);

    // A tween store smaller than the skin (its allocation failed) is never read past its end.
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_short", ChainBones(), true, 1.0f);
    ASSERT_NE(skin, nullptr);
    Tavik_Animation& instance = MakeInstance(skin);
    instance.GetTweenStore().SetNumberOfBones(2);
    Tavik_Hierarchy_System::RenderAnimation(&instance, Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Matrix_3x3(), 0);
    EXPECT_EQ(Tavik_GX_RecordedDraws::GetCount(), 0u);
}

// ---------------------------------------------------------------------------------------------------
// Projected shadow

// Bones: the root; one a unit above it (limb); one 0.1 above that, whose parent has no valid box; one
// 0.1 to the side of the root (too short); one 0.3 behind the root (limb). Only the root's box is valid,
// 0.4 deep.
std::vector<BoneLayout> ShadowBones() {
    return {{-1, {}, {}},
            {0, {0.0f, -1.0f, 0.0f}, {}},
            {1, {0.0f, -0.1f, 0.0f}, {}},
            {0, {0.1f, 0.0f, 0.0f}, {}},
            {0, {0.0f, 0.0f, 0.3f}, {}}};
}

void GiveSectionBoxes(Tavik_Hierarchy_Skin& skin) {
    skin.m_pxSectionBBs = new Tavik_Hierarchy_SectionBoundingBox[skin.m_iNumBones];
    skin.m_pxSectionBBs[0].m_xBB = Tavik_Bounding_Box(-0.1f, 0.1f, -0.5f, 0.5f, -0.2f, 0.2f);
    skin.m_pxSectionBBs[0].m_uFlags = Tavik_Hierarchy_SectionBoundingBox::FLAG_VALID;
}

struct ShadowDraw {
    bool wholeBody;
    float width;
    float strength;
};

struct ShadowCase {
    const char* name;
    float distance;  // from the single camera to the root
    int cameras;
    bool sectionBoxes;
    uint32_t flags;
    std::vector<ShadowDraw> expected;  // before the skin's own draw
};

class HierarchyShadow : public HierarchySystemTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(HierarchyShadow, BlobFadesIntoLimbShadowsNearTheCamera) {
    const ShadowCase& c = GetParam();
    Tavik_Hierarchy_Skin* skin = MakeSkin("a2_shadow", ShadowBones(), true, 2.0f);
    ASSERT_NE(skin, nullptr);
    if (c.sectionBoxes) {
        GiveSectionBoxes(*skin);
    }
    Tavik_Animation& instance = MakeInstance(skin);
    instance.SetAlpha(0.5f, false);
    Tavik_Camera::SetNumberOfCameras(c.cameras);
    const Tavik_Vector_3 position(0.0f, 0.0f, c.distance);

    Tavik_Hierarchy_System::RenderAnimation(&instance, position, Tavik_Matrix_3x3(), c.flags);

    ASSERT_EQ(Tavik_GX_RecordedDraws::GetCount(), c.expected.size() + 1);
    for (size_t index = 0; index < c.expected.size(); ++index) {
        const Tavik_GX_RecordedDraw& draw = Tavik_GX_RecordedDraws::Get(uint32_t(index));
        const std::string which = "shadow " + std::to_string(index);
        ASSERT_EQ(draw.m_eKind, Tavik_GX_RecordedDraw::SHADOW) << which;
        EXPECT_EQ(draw.m_bWholeBody, c.expected[index].wholeBody) << which;
        EXPECT_NEAR(draw.m_fWidth, c.expected[index].width, 1e-5f) << which;
        EXPECT_NEAR(draw.m_fStrength, c.expected[index].strength, 1e-5f) << which;
        if (draw.m_bWholeBody) {
            // The round shadow sits on the root; the bones are in model space, so its reference is the
            // instance position.
            ExpectNear(draw.m_xStart, position, which);
            EXPECT_TRUE(draw.m_bHasReference);
            ExpectNear(draw.m_xReference, position, which);
        } else {
            EXPECT_FALSE(draw.m_bHasReference);
            ExpectNear(draw.m_xEnd, position, which);  // every limb here hangs off the root
        }
    }
    EXPECT_EQ(Tavik_GX_RecordedDraws::Get(uint32_t(c.expected.size())).m_eKind, Tavik_GX_RecordedDraw::SMOOTH_SKIN);
}

// Alpha 0.5 throughout. Limbs: bone 1 (1 from the root) and bone 4 (0.3 from it), 0.4 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, HierarchyShadow,
    ::testing::Values(
        ShadowCase{"NearLimbsOnly", 5.0f, 1, true, 0, {{false, 0.4f, 0.1875f}, {false, 0.4f, 0.1875f}}},
        // Halfway through the fade: a blob of 0.25 whatever the alpha, limbs at 0.1875 x alpha.
        ShadowCase{"FadingBlobAndLimbs",
                   15.0f,
                   1,
                   true,
                   0,
                   {{true, 0.6f, 0.25f}, {false, 0.4f, 0.09375f}, {false, 0.4f, 0.09375f}}},
        ShadowCase{"FarBlobOnly", 25.0f, 1, true, 0, {{true, 0.6f, 0.25f}}},
        ShadowCase{"SplitScreenBlobOnly", 5.0f, 2, true, 0, {{true, 0.6f, 0.25f}}},
        // A smooth skin whose section boxes never loaded has no limbs to cast, and no blob up close.
        ShadowCase{"NoSectionBoxesNear", 5.0f, 1, false, 0, {}},
        ShadowCase{"NoSectionBoxesFading", 15.0f, 1, false, 0, {{true, 0.6f, 0.25f}}},
        ShadowCase{"NoShadowFlag", 5.0f, 1, true, Tavik_Hierarchy_System::RENDERFLAG_NO_SHADOW, {}}),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------
// The generated character, loaded from its chunks

struct CharacterPoseCase {
    const char* name;
    bool wave;    // false: the plain walk clip, true: the compressed wave clip
    float time;
};

class CharacterPose : public AnimationCharacterTest, public ::testing::WithParamInterface<CharacterPoseCase> {};

// The model-space bones the case should produce, from the rest pose: the walk turns everything about
// the root's vertical axis (an eighth of a turn at mid-clip); the wave swings the left hand about the
// left shoulder (a further quarter turn about -z at mid-clip).
Tavik_Vector_3 ExpectedCharacterBone(const CharacterPoseCase& c, int bone) {
    const Tavik_Vector_3 rest = kCharacterRestPositions[bone];
    if (!c.wave) {
        const float angle = 0.25f * kPi * (c.time / 0.5f);
        const Tavik_Vector_3 offset = rest - kCharacterRestPositions[0];
        const Tavik_Vector_3 turned(offset.x * std::cos(angle) + offset.z * std::sin(angle), offset.y,
                                    -offset.x * std::sin(angle) + offset.z * std::cos(angle));
        return kCharacterRestPositions[0] + turned;
    }
    if (bone != 5) {
        return rest;
    }
    const float angle = -0.5f * kPi * (c.time / 0.5f);
    const Tavik_Vector_3 offset = rest - kCharacterRestPositions[3];
    return kCharacterRestPositions[3] + Tavik_Vector_3(offset.x * std::cos(angle) - offset.y * std::sin(angle),
                                                       offset.x * std::sin(angle) + offset.y * std::cos(angle),
                                                       offset.z);
}

TEST_P(CharacterPose, BonesReachTheExpectedWorldPositions) {
    const CharacterPoseCase& c = GetParam();
    ASSERT_TRUE(LoadCharacter());
    Tavik_Hierarchy_Skin* const skin = Skin();
    Tavik_Hierarchy_Anim* const clip = c.wave ? Wave() : Walk();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(skin->m_iNumBones, kCharacterBones);
    EXPECT_EQ(clip->HasCompressedStore(), c.wave);

    const uint32_t savedFrame = Tavik_Timers::s_uFrameNumber;
    {
        Tavik_Animation instance(skin->m_uNameHash);
        instance.StartAnim2(clip->m_uNameHash, 0, 0.0f, 0.0f);
        instance.SetTimer(c.time, 0);
        const Tavik_Vector_3 position(3.0f, 0.0f, -2.0f);
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Hierarchy_System::RenderAnimation(&instance, position, kQuarterTurnAboutZ, kEvaluateOnly);
        Tavik_Hierarchy_System::BonesToWorldspaceFromTweenStorage();

        for (int bone = 0; bone < kCharacterBones; ++bone) {
            const Tavik_Vector_3 expected = kQuarterTurnAboutZ * ExpectedCharacterBone(c, bone) + position;
            const Tavik_Vector_3 actual = Tavik_Hierarchy_System::GetWorldspaceBonePos(bone);
            // Compressed keys are good to about a thousandth.
            EXPECT_NEAR(actual.DistanceTo(expected), 0.0f, c.wave ? 3e-3f : 1e-4f) << "bone " << bone;
        }
    }
    Tavik_Timers::s_uFrameNumber = savedFrame;
    Tavik_Hierarchy_System::s_pxSkin = nullptr;
    Tavik_Hierarchy_System::s_pxTweenStorage = nullptr;
    Tavik_Hierarchy_System::s_pxPos = nullptr;
    Tavik_Hierarchy_System::s_pxOri = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, CharacterPose,
                         ::testing::Values(CharacterPoseCase{"WalkStart", false, 0.0f},
                                           CharacterPoseCase{"WalkQuarter", false, 0.25f},
                                           CharacterPoseCase{"WalkMiddle", false, 0.5f},
                                           CharacterPoseCase{"WaveStart", true, 0.0f},
                                           CharacterPoseCase{"WaveRaising", true, 0.25f},
                                           CharacterPoseCase{"WaveRaised", true, 0.5f}),
                         [](const ::testing::TestParamInfo<CharacterPoseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace Tavik_Hierarchy_System_test_scope
}  // namespace
