// Attachments on a hand-posed character: list order, placement at markers and bones, pinning, removal of
// spent effects, ownership of carried instances and coronas, failed links, deleting a carried instance
// directly, skin changes under linked attachments, copying, and the shape attachment's shadow switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_BoneRelativeAnimation.h"
#include "engine/animation/Tavik_AnimationAttachment_BoneRelativePFX.h"
#include "engine/animation/Tavik_AnimationAttachment_Corona.h"
#include "engine/animation/Tavik_AnimationAttachment_Shape.h"
#include "engine/animation/Tavik_AnimationAttachment_Sticky.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "tests/engine/animation/PosedCharacterTestSupport.h"

namespace {
namespace Tavik_AnimationAttachment_test_scope {

// Evaluate the bones, draw nothing.
constexpr unsigned int kEvaluateOnly =
    Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;

// Hand marker in the character's rest pose (object space), and the same drawn at (10, 0, 5) unturned.
const Tavik_Vector_3 kRestHandMarker(0.9f, 1.9f, 0.0f);

// Writes what its parent asks of it into a shared log.
class RecordingAttachment : public Tavik_AnimationAttachment {
public:
    RecordingAttachment(std::vector<std::string>& log, std::string name, int* destroyed = nullptr)
        : m_rxLog(log), m_xName(std::move(name)), m_piDestroyed(destroyed) {}
    ~RecordingAttachment() override {
        if (m_piDestroyed != nullptr) {
            ++*m_piDestroyed;
        }
    }
    void Update(float) override { m_rxLog.push_back("update " + m_xName); }
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3&, unsigned int flags) override {
        m_rxLog.push_back("render " + m_xName);
        m_xLastPosition = position;
        m_uLastFlags = flags;
    }
    using Tavik_AnimationAttachment::Render;

    std::vector<std::string>& m_rxLog;
    std::string m_xName;
    int* m_piDestroyed;
    Tavik_Vector_3 m_xLastPosition;
    unsigned int m_uLastFlags = 0;
};

// An instance that counts its own destructions, to see that nothing deletes one twice.
class CountedAnimation : public Tavik_Animation {
public:
    CountedAnimation(const char* skin, int& destroyed) : Tavik_Animation(skin), m_riDestroyed(destroyed) {}
    ~CountedAnimation() override { ++m_riDestroyed; }
    int& m_riDestroyed;
};

class AnimationAttachmentTest : public PosedCharacterTest {
protected:
    void SetUp() override {
        PosedCharacterTest::SetUp();
        Tavik_Corona_System::s_xHandler.Reset();
    }
    void TearDown() override {
        Tavik_Corona_System::s_xHandler.Reset();
        PosedCharacterTest::TearDown();
    }
    static void NextFrame() { ++Tavik_Timers::s_uFrameNumber; }
    static Tavik_Vector_3 WorldPosition(const Tavik_AnimationAttachment& attachment) {
        Tavik_Vector_3 position(-99.0f, -99.0f, -99.0f);
        EXPECT_TRUE(attachment.GetWorldRelativePosition(&position, nullptr));
        return position;
    }
    static std::vector<const Tavik_AnimationAttachment*> List(const Tavik_Animation& parent) {
        std::vector<const Tavik_AnimationAttachment*> list;
        for (const Tavik_AnimationAttachment* attachment = parent.GetAttachments(); attachment != nullptr;
             attachment = attachment->m_pxNext) {
            list.push_back(attachment);
        }
        return list;
    }
};

// ---- Order, placement and pinning ------------------------------------------------------------------------------

TEST_F(AnimationAttachmentTest, TheNewestIsFirstAndIsUpdatedAndDrawnFirstAtItsMarker) {
    Tavik_Animation& character = MakeCharacter();
    std::vector<std::string> log;
    auto* const first = new RecordingAttachment(log, "first");
    auto* const second = new RecordingAttachment(log, "second");
    auto* const third = new RecordingAttachment(log, "third");
    ASSERT_TRUE(first->LinkAttachment(&character, "marker_head", true));
    ASSERT_TRUE(second->LinkAttachment(&character, "marker_hand", true));
    ASSERT_TRUE(third->LinkAttachment(&character, "marker_root", true));
    EXPECT_EQ(List(character), (std::vector<const Tavik_AnimationAttachment*>{third, second, first}));
    EXPECT_EQ(character.GetAttachmentFromMarkerIndex(1), second);

    second->m_uRenderFlagsToSet = 0x00000010u;
    second->m_uRenderFlagsToClear = Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
    NextFrame();
    character.UpdateTimers(0.1f);
    // Drawing evaluates the (rest) pose, and each attachment is drawn where its marker now is.
    character.Render(Tavik_Vector_3(10.0f, 0.0f, 5.0f), Tavik_Matrix_3x3(), kEvaluateOnly);
    EXPECT_EQ(log, (std::vector<std::string>{"update third", "update second", "update first", "render third",
                                             "render second", "render first"}));
    ExpectVectorNear(second->m_xLastPosition, kRestHandMarker + Tavik_Vector_3(10.0f, 0.0f, 5.0f), "hand");
    ExpectVectorNear(first->m_xLastPosition, {10.0f, 2.2f, 5.0f}, "head");
    // The attachment's own render masks are applied to the flags it is drawn with.
    EXPECT_EQ(second->m_uLastFlags, Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | 0x00000010u);
    EXPECT_EQ(first->m_uLastFlags, kEvaluateOnly);
    EXPECT_EQ(first->GetBoneID(), 2);
}

TEST_F(AnimationAttachmentTest, APinnedPositionOrOrientationStaysWhileTheParentMoves) {
    Tavik_Animation& character = MakeCharacter();
    std::vector<std::string> log;
    auto* const follower = new RecordingAttachment(log, "follower");
    auto* const pinned = new RecordingAttachment(log, "pinned");
    ASSERT_TRUE(follower->LinkAttachment(&character, "marker_hand", true));
    ASSERT_TRUE(pinned->LinkAttachment(&character, "marker_hand", true));
    pinned->SetWorldRelativePosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    pinned->SetWorldRelativeOrientation(Tavik_Matrix_3x3());

    const Tavik_Quat quarterAboutY = AxisAngleQuat(0.0f, 1.0f, 0.0f, kHalfPi);
    for (const Tavik_Vector_3& place : {Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(50.0f, -3.0f, 7.0f)}) {
        RestPose(character);
        Place(character, place, quarterAboutY);
        Tavik_Matrix_3x3 orientation;
        Tavik_Vector_3 position;
        ASSERT_TRUE(pinned->GetWorldRelativePosition(&position, &orientation));
        ExpectVectorNear(position, {1.0f, 2.0f, 3.0f}, "pinned position");
        ExpectVectorNear(orientation * Tavik_Vector_3(1.0f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f}, "pinned orientation");
        // GetPosition answers pinned attachments in world space; the follower goes round with the marker.
        ASSERT_TRUE(pinned->GetPosition(&position, nullptr));
        ExpectVectorNear(position, {1.0f, 2.0f, 3.0f}, "pinned through GetPosition");
        ExpectVectorNear(WorldPosition(*follower), place + Tavik_Vector_3(0.0f, 1.9f, -0.9f), "free marker");
        // Parent-relative: the pinned point seen from the moved parent.
        ASSERT_TRUE(pinned->GetParentRelativePosition(&position, nullptr));
        ExpectVectorNear(quarterAboutY.Rotate(position) + place, {1.0f, 2.0f, 3.0f}, "pinned, parent-relative");
    }
}

TEST_F(AnimationAttachmentTest, PlacementFailsWithoutAParentPose) {
    Tavik_Animation& character = MakeCharacter();
    std::vector<std::string> log;
    auto* const attachment = new RecordingAttachment(log, "a");
    ASSERT_TRUE(attachment->LinkAttachment(&character, "marker_hand", true));
    Tavik_Vector_3 position(-5.0f, -5.0f, -5.0f);
    EXPECT_FALSE(attachment->GetWorldRelativePosition(&position, nullptr));
    EXPECT_FALSE(attachment->GetParentRelativePosition(&position, nullptr));
    EXPECT_FALSE(attachment->GetPosition(&position, nullptr));
    EXPECT_EQ(position, Tavik_Vector_3(-5.0f, -5.0f, -5.0f));
    attachment->Render(0u);
    EXPECT_TRUE(log.empty()) << "nothing is drawn without a placement";
}

TEST_F(AnimationAttachmentTest, ACarriedInstancesRootMotionMovesItAlongTheMarkersAxes) {
    Tavik_Animation& character = MakeCharacter();
    Tavik_Animation& rider = MakeCharacter();
    ASSERT_TRUE(character.LinkAnimation(&rider, "marker_hand", false, 1));
    // Half way through the walk its movement track has carried it one unit along its z axis.
    rider.StartAnim(character_.walk.name.c_str(), true, false, false);
    rider.SetTimer(0.5f, 0);
    Tavik_Vector_3 offset;
    ASSERT_TRUE(rider.GetPrimaryStatus()->GetMovementOffset(rider.GetSkin(), &offset, nullptr));
    ExpectVectorNear(offset, {0.0f, 0.0f, 1.0f}, "movement offset");

    // The hand marker of the turned pose stands at (0, 1.9, -0.9) with its z axis along +x.
    std::vector<Tavik_Hierarchy_Bone_RestFrame> pose = RestFrames(Skin());
    pose[0].m_xOri = AxisAngleQuat(0.0f, 1.0f, 0.0f, kHalfPi);
    Pose(character, pose);
    auto* const carrier = static_cast<Tavik_AnimationAttachment_Animation*>(character.GetAttachments());
    ExpectVectorNear(WorldPosition(*carrier), {1.0f, 1.9f, -0.9f}, "moved along the marker's z axis");
    carrier->m_bApplyRootMotion = false;
    Pose(character, pose);
    ExpectVectorNear(WorldPosition(*carrier), {0.0f, 1.9f, -0.9f}, "without root motion");
}

// ---- Removal and ownership -------------------------------------------------------------------------------------

TEST_F(AnimationAttachmentTest, AnEffectAttachmentLeavesTheListOnTheFrameAfterItsEffectIsGone) {
    Tavik_Animation& character = MakeCharacter();
    // No effect lives under this handle: the effect has ended.
    auto* const effect = new Tavik_AnimationAttachment_BoneRelativePFX(1234u, true);
    ASSERT_TRUE(effect->LinkAttachment_BoneRelative(&character, {}, {}, 2, true));
    EXPECT_EQ(effect->GetBoneID(), 2);
    EXPECT_EQ(character.GetAttachments(), effect);
    EXPECT_EQ(effect->m_uFlags & Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT, 0u);
    NextFrame();
    character.UpdateTimers(0.1f);
    EXPECT_EQ(character.GetAttachments(), nullptr);
}

TEST_F(AnimationAttachmentTest, AnOwnedChildDiesWithItsParentAndAnUnownedOneSurvivesUnlinked) {
    int destroyed = 0;
    Tavik_Animation* const parent = Release(MakeCharacter());
    auto* const owned = new CountedAnimation(kRifleName, destroyed);
    auto* const kept = new CountedAnimation(kRifleName, destroyed);
    ASSERT_TRUE(parent->LinkAnimation(owned, "marker_hand", true, 1));
    ASSERT_TRUE(parent->LinkAnimation(kept, "marker_head", false, 2));
    EXPECT_EQ(owned->m_pxParent, parent);
    EXPECT_EQ(kept->m_pxParent, parent);
    delete parent;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->m_pxParent, nullptr);
    delete kept;
    EXPECT_EQ(destroyed, 2);
}

TEST_F(AnimationAttachmentTest, UnlinkingByChildOrAllAtOnce) {
    Tavik_Animation& character = MakeCharacter();
    Tavik_Animation& first = MakeRifle();
    Tavik_Animation& second = MakeRifle();
    Tavik_Animation& onRifle = MakeRifle();
    ASSERT_TRUE(character.LinkAnimation(&first, "marker_hand", false, 1));
    ASSERT_TRUE(character.LinkAnimation(&second, "marker_head", false, 2));
    ASSERT_TRUE(character.LinkAnimation(&onRifle, "marker_muzzle", false, 3));
    // Both rifles have the muzzle: the first carried instance in list order, the newest, takes it.
    EXPECT_EQ(onRifle.m_pxParent, &second);
    // Found depth first, through the rifle it hangs on.
    ASSERT_TRUE(character.UnlinkAnimation(&onRifle));
    EXPECT_EQ(onRifle.m_pxParent, nullptr);
    EXPECT_EQ(second.GetAttachments(), nullptr);
    EXPECT_FALSE(character.UnlinkAnimation(&onRifle));
    EXPECT_FALSE(character.UnlinkAnimation(nullptr));

    character.UnlinkAllAnimations(true);
    EXPECT_EQ(character.GetAttachments(), nullptr);
    EXPECT_EQ(first.m_pxParent, nullptr);
    EXPECT_EQ(second.m_pxParent, nullptr);
}

// ---- Faults that must not happen -------------------------------------------------------------------------------

TEST_F(AnimationAttachmentTest, AFailedLinkLeavesNoPointerToTheAttachment) {
    Tavik_Animation& character = MakeCharacter();
    int destroyed = 0;
    std::vector<std::string> log;

    // Linked to be deleted on unlinking: the attachment has deleted itself when false comes back.
    auto* const doomed = new RecordingAttachment(log, "doomed", &destroyed);
    EXPECT_FALSE(doomed->LinkAttachment(&character, "marker_tail", true));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(character.GetAttachments(), nullptr);

    // Kept by the caller: still unlinked, and it can be linked properly afterwards.
    auto* const kept = new RecordingAttachment(log, "kept", &destroyed);
    EXPECT_FALSE(kept->LinkAttachment(&character, "marker_tail", false));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->m_pxParent, nullptr);
    EXPECT_EQ(character.GetAttachments(), nullptr);
    ASSERT_TRUE(kept->LinkAttachment(&character, "marker_head", true));
    EXPECT_EQ(character.GetAttachments(), kept);

    // The instance-level link: the child is left alone, with no parent.
    Tavik_Animation& rifle = MakeRifle();
    EXPECT_FALSE(character.LinkAnimation(&rifle, "marker_tail", true, 5));
    EXPECT_EQ(rifle.m_pxParent, nullptr);
    EXPECT_EQ(List(character), (std::vector<const Tavik_AnimationAttachment*>{kept}));
    EXPECT_FALSE(character.LinkAnimation(nullptr, "marker_head", true, 5));
    EXPECT_FALSE(character.LinkAnimation(&rifle, static_cast<const char*>(nullptr), true, 5));

    // An attachment deleted directly while linked takes itself out of the list.
    delete kept;
    EXPECT_EQ(character.GetAttachments(), nullptr);
}

TEST_F(AnimationAttachmentTest, DeletingACarriedInstanceDirectlyNeverDeletesItTwice) {
    Tavik_Animation& character = MakeCharacter();
    int destroyed = 0;
    const struct {
        const char* name;
        bool ownedByParent;           // flag 30: disposed of when the parent dies
        bool deletedWithAttachment;   // the attachment's own end deletes it
    } cases[] = {
        {"owned by the parent", true, false},
        {"deleted with its attachment", false, true},
        {"both", true, true},
    };
    for (const auto& row : cases) {
        destroyed = 0;
        auto* const child = new CountedAnimation(kRifleName, destroyed);
        auto* const carrier = new Tavik_AnimationAttachment_Animation(child, row.ownedByParent);
        carrier->SetDeleteAnimOnUnlink(row.deletedWithAttachment);
        if (row.ownedByParent) {
            carrier->m_uFlags |= Tavik_AnimationAttachment::FLAG_OWNS_CARRIED;
        }
        ASSERT_TRUE(carrier->LinkAttachment(&character, "marker_hand", true)) << row.name;
        delete child;
        EXPECT_EQ(destroyed, 1) << row.name;
        EXPECT_EQ(character.GetAttachments(), nullptr) << row.name << ": the carrier left with it";
    }

    // Carried by an attachment that stays linked (not deleted on unlinking), then the parent dies.
    destroyed = 0;
    Tavik_Animation* const parent = Release(MakeCharacter());
    auto* const child = new CountedAnimation(kRifleName, destroyed);
    auto* const carrier = new Tavik_AnimationAttachment_Animation(child, true);
    ASSERT_TRUE(carrier->LinkAttachment(parent, "marker_hand", false));
    delete child;
    EXPECT_EQ(carrier->GetAttachedAnimation(), nullptr);
    delete parent;
    EXPECT_EQ(destroyed, 1);
    delete carrier;
    EXPECT_EQ(destroyed, 1);
}

TEST_F(AnimationAttachmentTest, BonesAndMarkersAreCheckedAgainstTheSkinWornWhenTheCacheIsRefreshed) {
    Tavik_Animation& character = MakeCharacter();
    Tavik_Animation& rider = MakeRifle();
    std::vector<std::string> log;
    auto* const onHand = new RecordingAttachment(log, "hand");
    ASSERT_TRUE(onHand->LinkAttachment(&character, "marker_hand", true));
    auto* const onBone = new Tavik_AnimationAttachment_BoneRelativeAnimation(&rider, false, true);
    ASSERT_TRUE(onBone->LinkAttachment_BoneRelative(&character, Tavik_Vector_3(0.0f, 0.1f, 0.0f), {}, 5, true));
    RestPose(character);
    ExpectVectorNear(WorldPosition(*onBone), {0.9f, 1.9f, 0.0f}, "0.1 along the hand");
    ExpectVectorNear(WorldPosition(*onHand), kRestHandMarker, "hand marker");

    // The instance now wears the two-bone rifle skin; its tween store keeps its six bones, and the pose
    // writes all six, but neither bone 5 nor marker 1 exists in the skin worn now.
    character.SetSkin(kRifleName);
    ASSERT_EQ(character.GetSkin(), RifleSkin());
    ASSERT_EQ(character.GetTweenStore().GetNumberOfBones(), 6u);
    std::vector<Tavik_Hierarchy_Bone_RestFrame> six = RestFrames(RifleSkin());
    six.resize(6);
    Pose(character, six);
    Tavik_Vector_3 position;
    EXPECT_FALSE(onBone->GetWorldRelativePosition(&position, nullptr));
    EXPECT_FALSE(onHand->GetWorldRelativePosition(&position, nullptr));
    // The rider can no longer be placed, so it takes no part in line-of-sight tests either.
    Tavik_LOS_InputData ray(Tavik_Vector_3(0.9f, -5.0f, 0.0f), Tavik_Vector_3(0.0f, 1.0f, 0.0f), 999u, 100.0f, false);
    Tavik_LOS_OutputData output;
    output.Reset(100.0f);
    character.m_fBoundingSphereRadius = 0.0f;
    EXPECT_FALSE(character.LOSTest(Tavik_Vector_3(), Tavik_Matrix_3x3(), &ray, &output));
}

// ---- Copying ---------------------------------------------------------------------------------------------------

TEST_F(AnimationAttachmentTest, ACopyClonesTheChainWithItsOwnChildrenAndBoneLinksLeaveLineOfSight) {
    Tavik_Animation& character = MakeCharacter();
    Tavik_Animation& rifle = MakeRifle();
    Tavik_Animation& rider = MakeRifle();
    ASSERT_TRUE(character.LinkAnimation(&rifle, "marker_hand", false, 1));
    auto* const onBone = new Tavik_AnimationAttachment_BoneRelativeAnimation(&rider, false, true);
    onBone->SetID(2);
    ASSERT_TRUE(onBone->LinkAttachment_BoneRelative(&character, Tavik_Vector_3(0.0f, 0.1f, 0.0f), {}, 5, true));
    ASSERT_NE(onBone->m_uFlags & Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT, 0u);

    {
        Tavik_Animation copy(&character);
        const std::vector<const Tavik_AnimationAttachment*> list = List(copy);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0]->GetID(), 2);
        EXPECT_EQ(list[1]->GetID(), 1);
        for (const Tavik_AnimationAttachment* attachment : list) {
            EXPECT_EQ(attachment->m_pxParent, &copy);
            Tavik_Animation* const carried = attachment->GetAttachedAnimation();
            ASSERT_NE(carried, nullptr);
            EXPECT_NE(carried, &rifle);
            EXPECT_NE(carried, &rider);
            EXPECT_EQ(carried->m_pxParent, &copy);
            EXPECT_EQ(carried->GetSkin(), RifleSkin());
        }
        EXPECT_EQ(list[0]->m_uFlags & Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT, 0u)
            << "a copied bone link never takes part in line-of-sight tests";
        EXPECT_NE(list[1]->m_uFlags & Tavik_AnimationAttachment::FLAG_LINE_OF_SIGHT, 0u);
        EXPECT_EQ(list[0]->GetBoneID(), 5);
    }
    // The copy's children went with it; the originals are still carried.
    EXPECT_EQ(rifle.m_pxParent, &character);
    EXPECT_EQ(rider.m_pxParent, &character);
    EXPECT_EQ(List(character).size(), 2u);
}

// ---- Coronas, shapes and stuck instances -----------------------------------------------------------------------

TEST_F(AnimationAttachmentTest, ACoronaFollowsItsMarkerAndAnOwnedOneEndsWithTheParent) {
    Tavik_Corona_Handler& coronas = Tavik_Corona_System::s_xHandler;
    Tavik_Animation* const parent = Release(MakeCharacter());
    const int handle = coronas.CreateCorona();
    ASSERT_GE(handle, 0);
    auto* const attachment = new Tavik_AnimationAttachment_Corona(handle, true);
    EXPECT_NE(coronas.GetCorona(handle)->m_uFlags & Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT, 0u);
    ASSERT_TRUE(attachment->LinkAttachment(parent, "marker_hand", true));
    RestPose(*parent);
    attachment->Render(0u);
    const Tavik_Corona* const corona = coronas.GetCorona(handle);
    ExpectVectorNear(corona->m_xPosition, kRestHandMarker, "corona position");
    // The hand marker's z axis (its third column) is the world's +z in the rest pose.
    ExpectVectorNear(corona->m_xDirection, {0.0f, 0.0f, 1.0f}, "corona direction");
    EXPECT_NE(corona->m_uFlags & Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT_THIS_FRAME, 0u);

    {
        // A copy of the parent carries a corona of its own, which it owns.
        Tavik_Animation copy(parent);
        ASSERT_NE(copy.GetAttachments(), nullptr);
        const int copied = static_cast<Tavik_AnimationAttachment_Corona*>(copy.GetAttachments())->m_iCoronaHandle;
        EXPECT_NE(copied, handle);
        ASSERT_NE(coronas.GetCorona(copied), nullptr);
        EXPECT_EQ(coronas.GetNumLive(), 2);
    }
    EXPECT_EQ(coronas.GetNumLive(), 1);
    delete parent;
    EXPECT_EQ(coronas.GetCorona(handle), nullptr);
    EXPECT_EQ(coronas.GetNumLive(), 0);
}

TEST_F(AnimationAttachmentTest, AShapeAttachmentDrawnWithoutShadowsMarksItsShapeInstance) {
    Tavik_Animation& character = MakeCharacter();
    auto* const helmet = new Tavik_AnimationAttachment_Shape(Tavik_GetHashID("helmet"));
    ASSERT_NE(helmet->GetShapeInstance(), nullptr);
    // Kept by the test when unlinked.
    ASSERT_TRUE(helmet->LinkAttachment(&character, "marker_head", false));
    EXPECT_EQ(helmet->GetShapeInstance()->GetParentAnimation(), &character);
    RestPose(character);

    helmet->Render(0u);
    ExpectVectorNear(helmet->GetShapeInstance()->GetPosition(), {0.0f, 2.2f, 0.0f}, "placed at the head marker");
    EXPECT_EQ(helmet->GetShapeInstance()->GetFlags() & Tavik_Shape_Instance::FLAG_NO_SHADOW, 0u);
    helmet->Render(Tavik_AnimationAttachment::RENDER_NO_SHADOW);
    EXPECT_NE(helmet->GetShapeInstance()->GetFlags() & Tavik_Shape_Instance::FLAG_NO_SHADOW, 0u);

    helmet->UnlinkAttachment();
    EXPECT_EQ(character.GetAttachments(), nullptr);
    EXPECT_EQ(helmet->GetShapeInstance()->GetParentAnimation(), nullptr);
    delete helmet;
}

TEST_F(AnimationAttachmentTest, AStuckInstanceKeepsItsStuckPointOnTheMarker) {
    Tavik_Animation& character = MakeCharacter();
    Tavik_Animation& dart = MakeRifle();
    RestPose(character);
    RestPose(dart);
    // The dart was drawn at (0.9, 2.5, 0) unturned and struck with the point of its barrel bone at
    // (0.9, 2.5, 0.6) in the world: 0.1 along the barrel.
    Place(dart, Tavik_Vector_3(0.9f, 2.5f, 0.0f));
    auto* const stuck = new Tavik_AnimationAttachment_Sticky(&dart, false, 1, Tavik_Vector_3(0.9f, 2.5f, 0.6f));
    ASSERT_TRUE(stuck->LinkAttachment(&character, "marker_hand", true));
    NextFrame();
    character.UpdateTimers(0.1f);
    ASSERT_TRUE(stuck->IsComplete());
    ExpectVectorNear(stuck->m_xStickPoint, {0.0f, 0.0f, 0.1f}, "stick point in the barrel's frame");

    // Unturned relative to the character, the dart is placed so that its stuck point (0, 0, 0.6 in its own
    // space) lies on the hand marker.
    RestPose(character);
    Place(character, Tavik_Vector_3(3.0f, 0.0f, 0.0f));
    ExpectVectorNear(WorldPosition(*stuck), kRestHandMarker + Tavik_Vector_3(3.0f, 0.0f, -0.6f), "dart origin");

    // The same pose with the character's bones held in world space (each bone's whole world frame): the
    // stuck point is worked out in the world and the answer is the same.
    std::vector<Tavik_Hierarchy_Bone_RestFrame> world(6);
    const Tavik_Quat armTurn[6] = {{}, {}, {}, AxisAngleQuat(0, 0, 1, -kHalfPi), AxisAngleQuat(0, 0, 1, kHalfPi),
                                   AxisAngleQuat(0, 0, 1, -kHalfPi)};
    for (int bone = 0; bone < 6; ++bone) {
        world[bone].m_xPos = kCharacterRestPositions[bone] + Tavik_Vector_3(3.0f, 0.0f, 0.0f);
        world[bone].m_xOri = armTurn[bone];
    }
    Pose(character, world, true);
    Tavik_Vector_3 position;
    ASSERT_TRUE(stuck->GetPosition(&position, nullptr));
    ExpectVectorNear(position, kRestHandMarker + Tavik_Vector_3(3.0f, 0.0f, -0.6f), "dart origin, world-space bones");
    EXPECT_NE(stuck->m_uFlags & Tavik_AnimationAttachment::FLAG_CACHE_IN_WORLD_SPACE, 0u);
}

}  // namespace Tavik_AnimationAttachment_test_scope
}  // namespace
