// Attachments on hand-made skins: slot order and reuse, the full system, hiding and showing, deletion of
// what hangs on a deleted model, re-linking after a skin change, links through hidden models, shadows and
// the pose of an unlinked attachment.
#include "game/actors/KX_Actor_Attachment_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationAttachment_Shape.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/actors/KX_Actor_Attachment.h"
#include "game/actors/KX_Actor_Attachment_Anim.h"
#include "game/actors/KX_Actor_Attachment_Shape.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_Actor_Attachment_System_test_scope {

// The system looks its owner up by this GUID. Only the pose test creates an actor under it; the
// other tests run without an owner.
constexpr uint32_t kOwnerGuid = 6300;

using actor_world::MarkerPlace;

// "body" carries the hand and back markers; "body_lean" (the skin it changes to) only the hand; the
// rifle has a scope rail; the helmet skin has no markers at all.
const std::vector<MarkerPlace> kBodyMarkers = {{"hand_right", {0.5f, -1.0f, 0.2f}}, {"back", {0.0f, -1.4f, -0.3f}}};
// The order fixes the marker indices the tests compare: the hand is index 0 in both skins, while
// the back is index 1 on the body and absent here.
const std::vector<MarkerPlace> kLeanMarkers = {{"hand_right", {0.4f, -0.9f, 0.3f}}};
const std::vector<MarkerPlace> kRifleMarkers = {{"scope_rail", {0.0f, -0.1f, 0.4f}}};

const uint32_t kHand = Tavik_GetHashID("hand_right");
const uint32_t kBack = Tavik_GetHashID("back");
const uint32_t kScopeRail = Tavik_GetHashID("scope_rail");

// Counts its destructions so a test sees who deleted a model, and how often.
class CountedAnimation : public Tavik_Animation {
public:
    // The counter is held by reference, so it must outlive the model. The fixture owns it, and
    // TearDown deletes the system, with the models it holds, before the fixture goes.
    CountedAnimation(const char* skin, int& destroyed) : Tavik_Animation(skin), m_riDestroyed(destroyed) {}
    ~CountedAnimation() override { ++m_riDestroyed; }
    int& m_riDestroyed;
};

// The shared base alone, recording the pose it computes for an unlinked attachment.
class RecordingAttachment : public KX_Actor_Attachment {
public:
    using KX_Actor_Attachment::KX_Actor_Attachment;
    // Stores the pose instead of passing it to an engine attachment, and counts the calls so a
    // test can tell a skipped pose from a repeated one.
    void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) override {
        m_xPosition = position;
        m_xOrientation = orientation;
        ++m_iPoses;
    }
    // Starts away from the origin, so a pose computed at exactly (0, 0, 0) still shows that a
    // write took place.
    Tavik_Vector_3 m_xPosition{-99.0f, -99.0f, -99.0f};
    Tavik_Matrix_3x3 m_xOrientation;
    int m_iPoses = 0;
};

// Holds one posed body and one attachment system for each test. Models from Model() belong to the
// test until an addition succeeds, then to the system, and m_iModelsDestroyed follows that
// handover.
class ActorAttachments : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Animation_System::Initialise();
        // The skins must be registered before the body is built, because the animation is given
        // its skin by name. A failed assertion here leaves both pointers null, which TearDown can
        // still delete.
        ASSERT_NE(actor_world::MakeOneBoneSkin("body", kBodyMarkers), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("body_lean", kLeanMarkers), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("rifle", kRifleMarkers), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("helmet_model"), nullptr);
        m_pxBody = new Tavik_Animation("body");
        Pose(*m_pxBody);
    }
    void TearDown() override {
        // The system goes first, since its attachments hang in the body's list, and the registry
        // that holds the skins goes last. A test that deletes the system itself must null the
        // pointer.
        delete m_pxSystem;
        delete m_pxBody;
        Tavik_Animation_System::Reset();
    }

    // The bone at rest, as an evaluation would leave it.
    void Pose(Tavik_Animation& animation) {
        Tavik_Hierarchy_Tween& tween = animation.GetTweenStore();
        ASSERT_GE(tween.GetNumberOfBones(), 1u);
        // Only frame 0 is written, which covers the whole hierarchy because each test skin has a
        // single bone.
        tween.m_pxOutputFrames[0] = Tavik_Hierarchy_Bone_RestFrame{};
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
        // The stamp is raised before use, so each pose gets a new one: the body has 501 after
        // SetUp and the next pose gets 502.
        animation.ForceLastBonesUpdateFrameStamp(++m_uPoseStamp);
    }

    // Creates the system on the first call and returns the same one afterwards. This lets the pose
    // test create the owning actor before the system exists.
    KX_Actor_Attachment_System& System() {
        if (m_pxSystem == nullptr) {
            m_pxSystem = new KX_Actor_Attachment_System(kOwnerGuid);
        }
        return *m_pxSystem;
    }

    // The caller owns the result until AddAttachment returns true. A refused model has to be
    // deleted by the test.
    CountedAnimation* Model(const char* skin) { return new CountedAnimation(skin, m_iModelsDestroyed); }

    // The engine attachment that carries `model` on `parent`, or null.
    static const Tavik_AnimationAttachment* CarrierOf(const Tavik_Animation& parent, const Tavik_Animation* model) {
        // Walks the parent's own list only and compares pointers, so two models with the same skin
        // stay distinct, and a model hung on another attached model is not found from the body.
        for (const Tavik_AnimationAttachment* attachment = parent.GetAttachments(); attachment != nullptr;
             attachment = attachment->m_pxNext) {
            if (attachment->GetAttachedAnimation() == model) {
                return attachment;
            }
        }
        return nullptr;
    }

    Tavik_Animation* m_pxBody = nullptr;
    KX_Actor_Attachment_System* m_pxSystem = nullptr;
    int m_iModelsDestroyed = 0;
    uint32_t m_uPoseStamp = 500;
};

// ---- Slots ----------------------------------------------------------------------------------------------------

TEST_F(ActorAttachments, SlotsAreHandedOutInOrderAndTheLastFreedIsReusedFirst) {
    KX_Actor_Attachment_System& system = System();
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 11, kHand, Model("rifle")));
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 12, kBack, Model("rifle")));
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 13, kBack, Model("rifle")));
    EXPECT_EQ(system.GetSlotOfAttachment(11), 0);
    EXPECT_EQ(system.GetSlotOfAttachment(12), 1);
    EXPECT_EQ(system.GetSlotOfAttachment(13), 2);

    // Frees the middle slot. The later attachment is not moved down, so slot 1 stays empty until
    // something new is added.
    system.DeleteAttachment(12);
    EXPECT_EQ(m_iModelsDestroyed, 1);
    EXPECT_FALSE(system.AttachmentExists(12));
    EXPECT_EQ(system.GetAttachmentInSlot(1), nullptr);
    EXPECT_EQ(system.GetAttachmentCount(), 2);

    ASSERT_TRUE(system.AddAttachment(m_pxBody, 14, kBack, Model("rifle")));
    // The new attachment fills the gap at slot 1 rather than taking slot 3, which has never been
    // used.
    EXPECT_EQ(system.GetSlotOfAttachment(14), 1);
    EXPECT_EQ(system.GetAttachmentCount(), 3);

    // The system deletes every model it still owns.
    delete m_pxSystem;
    // Without this, TearDown would delete the system a second time.
    m_pxSystem = nullptr;
    // One model went with the explicit deletion of 12, and the other three (11, 13 and 14) go with
    // the system.
    EXPECT_EQ(m_iModelsDestroyed, 4);
    EXPECT_EQ(m_pxBody->GetAttachments(), nullptr);
}

TEST_F(ActorAttachments, RefusedAdditionsLeaveTheModelWithTheCaller) {
    KX_Actor_Attachment_System& system = System();
    // IDs start at 1 and slots at 0, so ID 24 ends up in slot 23, the last one.
    for (uint32_t id = 1; id <= KX_Actor_Attachment_System::kMaxAttachments; ++id) {
        ASSERT_TRUE(system.AddAttachment(m_pxBody, id, kBack, Model("rifle"))) << id;
    }
    Tavik_Shape shape;
    shape.m_uHash = Tavik_GetHashID("helmet");

    // The 25th, of either kind, finds no slot; a present ID is refused even with room.
    CountedAnimation* const extra = Model("rifle");
    EXPECT_FALSE(system.AddAttachment(m_pxBody, 100, kHand, extra));
    EXPECT_FALSE(system.AddAttachment(m_pxBody, 101, kHand, &shape));
    EXPECT_FALSE(system.AttachmentExists(100));
    EXPECT_FALSE(system.AttachmentExists(101));
    EXPECT_EQ(CarrierOf(*m_pxBody, extra), nullptr);
    // Makes room first, so that the next refusal can only come from ID 3 being present already and
    // not from a full table.
    system.DeleteAttachment(24);
    CountedAnimation* const duplicate = Model("rifle");
    EXPECT_FALSE(system.AddAttachment(m_pxBody, 3, kHand, duplicate));
    // The one destruction is that of ID 24. Neither refused model has been deleted, so the test
    // still owns both.
    EXPECT_EQ(m_iModelsDestroyed, 1);
    EXPECT_EQ(system.GetAttachmentCount(), 23);

    delete extra;
    delete duplicate;
    EXPECT_EQ(m_iModelsDestroyed, 3);
    // The freed slot is still there for a proper addition.
    EXPECT_TRUE(system.AddAttachment(m_pxBody, 200, kHand, Model("rifle")));
    // Slot 23 is the one ID 24 gave up.
    EXPECT_EQ(system.GetSlotOfAttachment(200), 23);
}

TEST_F(ActorAttachments, LookupsAnswerForTheirOwnKindOnly) {
    KX_Actor_Attachment_System& system = System();
    Tavik_Shape shape;
    shape.m_uHash = Tavik_GetHashID("helmet");
    CountedAnimation* const rifle = Model("rifle");
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 1, kHand, rifle));
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 2, kBack, &shape));

    // Each ID is asked for as both kinds. The wrong getter must answer null, so a caller can use
    // the result to tell a model from a shape.
    EXPECT_EQ(system.GetAnimAttachment(1), rifle);
    EXPECT_EQ(system.GetShapeAttachment(1), nullptr);
    Tavik_AnimationAttachment_Shape* const helmet = system.GetShapeAttachment(2);
    ASSERT_NE(helmet, nullptr);
    EXPECT_EQ(system.GetAnimAttachment(2), nullptr);
    // The engine attachment carries the attachment ID and hangs on the body at the marker.
    EXPECT_EQ(helmet->GetID(), 2);
    EXPECT_EQ(helmet->m_pxParent, m_pxBody);
    EXPECT_EQ(system.GetCurrentMarkerPointForAttachment(1), kHand);
    EXPECT_EQ(system.GetCurrentMarkerPointForAttachment(2), kBack);

    // An absent ID does nothing and answers nothing.
    EXPECT_EQ(system.GetAnimAttachment(9), nullptr);
    EXPECT_EQ(system.GetShapeAttachment(9), nullptr);
    // Zero stands for no marker here, so a caller cannot tell an absent ID from an attachment
    // without a marker by this value alone.
    EXPECT_EQ(system.GetCurrentMarkerPointForAttachment(9), 0u);
    EXPECT_FALSE(system.IsAttachmentHidden(9));
    system.HideAttachment(9, true);
    system.MoveAttachment(m_pxBody, 9, kHand);
    system.SetAttachmentHasShadow(9, false);
    system.DeleteAttachment(9);
    // None of the four calls above may create or remove an entry, so the two real attachments
    // remain.
    EXPECT_EQ(system.GetAttachmentCount(), 2);
}

// ---- Hiding, moving, deleting ---------------------------------------------------------------------------------

TEST_F(ActorAttachments, HidingUnlinksTheModelButItsTimersRunOn) {
    KX_Actor_Attachment_System& system = System();
    CountedAnimation* const rifle = Model("rifle");
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 7, kHand, rifle));
    const Tavik_AnimationAttachment* const carrier = CarrierOf(*m_pxBody, rifle);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->GetID(), 7);
    // Kept as a plain value, because the carrier is looked up afresh after the model is shown
    // again.
    const int handMarker = carrier->m_iMarker;

    system.HideAttachment(7, true);
    EXPECT_TRUE(system.IsAttachmentHidden(7));
    EXPECT_EQ(CarrierOf(*m_pxBody, rifle), nullptr);
    EXPECT_FALSE(system.FindAttachment(7)->IsLinked());

    // Nothing draws the hidden model, so the system keeps its clock going, once per frame.
    ++Tavik_Timers::s_uFrameNumber;
    system.Update();
    // The frame number was raised just before the update, so an equal stamp proves that this very
    // call advanced the model's timers.
    EXPECT_EQ(rifle->m_uTimersFrameStamp, Tavik_Timers::s_uFrameNumber);

    // Showing takes neither parent nor marker, so the attachment must have kept both while hidden
    // to return to the same place.
    system.HideAttachment(7, false);
    const Tavik_AnimationAttachment* const again = CarrierOf(*m_pxBody, rifle);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_iMarker, handMarker);
    EXPECT_TRUE(system.FindAttachment(7)->IsLinked());
    // A shown, linked model is timed by its parent, not by the system.
    ++Tavik_Timers::s_uFrameNumber;
    system.Update();
    // The stamp still holds the previous frame. Were the system to time linked models as well, it
    // would compete with the parent for the same clock.
    EXPECT_NE(rifle->m_uTimersFrameStamp, Tavik_Timers::s_uFrameNumber);
    EXPECT_EQ(m_iModelsDestroyed, 0);
}

TEST_F(ActorAttachments, HidingAShapeUnlinksItAndShowingLinksItAgain) {
    KX_Actor_Attachment_System& system = System();
    Tavik_Shape shape;
    shape.m_uHash = Tavik_GetHashID("helmet");
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 5, kBack, &shape));
    Tavik_AnimationAttachment_Shape* const helmet = system.GetShapeAttachment(5);
    // The helmet is the only attachment, so comparing it with the head of the list is enough to
    // show that it is linked.
    ASSERT_EQ(m_pxBody->GetAttachments(), helmet);

    system.HideAttachment(5, true);
    EXPECT_EQ(m_pxBody->GetAttachments(), nullptr);
    system.HideAttachment(5, false);
    // The same engine attachment returns to the list, so a pointer from GetShapeAttachment
    // survives a hide and show.
    EXPECT_EQ(m_pxBody->GetAttachments(), helmet);
    EXPECT_FALSE(system.IsAttachmentHidden(5));

    system.DeleteAttachment(5);
    EXPECT_EQ(m_pxBody->GetAttachments(), nullptr);
}

TEST_F(ActorAttachments, MovingRelinksAtTheNewParentsMarker) {
    KX_Actor_Attachment_System& system = System();
    CountedAnimation* const rifle = Model("rifle");
    // This second parent is a local and dies before TearDown deletes the system. The attachment is
    // therefore deleted at the end of the test, while its parent still exists.
    Tavik_Animation other("body");
    Pose(other);
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 7, kHand, rifle));
    system.MoveAttachment(&other, 7, kBack);
    EXPECT_EQ(CarrierOf(*m_pxBody, rifle), nullptr);
    const Tavik_AnimationAttachment* const carrier = CarrierOf(other, rifle);
    ASSERT_NE(carrier, nullptr);
    // The back is the second marker of the body skin, hence index 1; the hand it moved from has
    // index 0.
    EXPECT_EQ(carrier->m_iMarker, 1);
    EXPECT_EQ(system.GetCurrentMarkerPointForAttachment(7), kBack);
    EXPECT_EQ(system.FindAttachment(7)->GetParent(), &other);
    system.DeleteAttachment(7);
    EXPECT_EQ(other.GetAttachments(), nullptr);
}

TEST_F(ActorAttachments, DeletingAModelDeletesEverythingHungOnIt) {
    KX_Actor_Attachment_System& system = System();
    Tavik_Shape shape;
    shape.m_uHash = Tavik_GetHashID("torch");
    CountedAnimation* const rifle = Model("rifle");
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 1, kHand, rifle));
    // Hung on the rifle directly, and on the body at a marker only the carried rifle has.
    ASSERT_TRUE(system.AddAttachment(rifle, 2, kScopeRail, Model("helmet_model")));
    // The body is passed as parent, but its skin has no scope rail. The search goes on into the
    // attached rifle, which becomes the real parent, so this one must fall with the rifle too.
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 3, kScopeRail, Model("helmet_model")));
    ASSERT_TRUE(system.AddAttachment(rifle, 4, kScopeRail, &shape));
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 5, kBack, Model("helmet_model")));
    EXPECT_EQ(system.FindAttachment(3)->GetParent(), rifle);

    system.DeleteAttachment(1);
    // The three are the rifle and the two helmet models hung on it. The torch is a shape and is
    // not counted here.
    EXPECT_EQ(m_iModelsDestroyed, 3);
    for (uint32_t gone : {1u, 2u, 3u, 4u}) {
        EXPECT_FALSE(system.AttachmentExists(gone)) << gone;
    }
    EXPECT_TRUE(system.AttachmentExists(5));
    EXPECT_EQ(system.GetAttachmentCount(), 1);
    // Only the backpack's carrier is left on the body.
    ASSERT_NE(m_pxBody->GetAttachments(), nullptr);
    // Together with the line above this means exactly one entry: the rifle's carrier is gone and
    // nothing was left behind by the cascade.
    EXPECT_EQ(m_pxBody->GetAttachments()->m_pxNext, nullptr);
}

TEST_F(ActorAttachments, AMarkerOnAHiddenModelIsStillFound) {
    KX_Actor_Attachment_System& system = System();
    CountedAnimation* const rifle = Model("rifle");
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 1, kHand, rifle));
    system.HideAttachment(1, true);

    // The rifle is out of the body's list, so only the hidden-model search finds the rail.
    CountedAnimation* const scope = Model("helmet_model");
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 2, kScopeRail, scope));
    // Linked means linked to its direct parent. The scope counts as linked to the rifle even
    // though the rifle itself is off the body.
    EXPECT_TRUE(system.FindAttachment(2)->IsLinked());
    EXPECT_EQ(system.FindAttachment(2)->GetParent(), rifle);
    EXPECT_NE(CarrierOf(*rifle, scope), nullptr);
}

// ---- Skin changes and the per-frame pose -------------------------------------------------------------------------

TEST_F(ActorAttachments, AfterASkinChangeOneWhoseMarkerIsGoneIsHiddenOnTheNextUpdate) {
    KX_Actor_Attachment_System& system = System();
    CountedAnimation* const rifle = Model("rifle");
    CountedAnimation* const pack = Model("helmet_model");
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 1, kHand, rifle));
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 2, kBack, pack));

    m_pxBody->SetSkin(Tavik_GetHashID("body_lean"));
    Pose(*m_pxBody);
    // Changing the skin alone is not enough: the markers have to be looked up again by hash in the
    // new skin, because indices from the old one need not match.
    system.ReattachAll();
    const Tavik_AnimationAttachment* const carrier = CarrierOf(*m_pxBody, rifle);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->m_iMarker, 0);
    EXPECT_FALSE(system.FindAttachment(2)->IsLinked());
    // Re-linking only leaves the attachment unlinked. The hidden state follows when the next
    // update fails to find the marker, so between the two calls it is neither linked nor hidden.
    EXPECT_FALSE(system.IsAttachmentHidden(2));

    system.Update();
    EXPECT_TRUE(system.IsAttachmentHidden(2));
    EXPECT_FALSE(system.IsAttachmentHidden(1));
    EXPECT_EQ(CarrierOf(*m_pxBody, pack), nullptr);
}

TEST_F(ActorAttachments, ShadowSwitchesReachTheModelAndTheShapeInstance) {
    KX_Actor_Attachment_System& system = System();
    Tavik_Shape shape;
    shape.m_uHash = Tavik_GetHashID("helmet");
    CountedAnimation* const rifle = Model("rifle");
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 1, kHand, rifle));
    ASSERT_TRUE(system.AddAttachment(m_pxBody, 2, kBack, &shape));
    const Tavik_Shape_Instance* const instance = system.GetShapeAttachment(2)->GetShapeInstance();
    ASSERT_NE(instance, nullptr);

    // The flags are stored in the negative, so switching a shadow off sets a bit and switching it
    // on clears it. Both directions are checked, on a model and on a shape.
    system.SetAttachmentHasShadow(1, false);
    system.SetAttachmentHasShadow(2, false);
    EXPECT_NE(rifle->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
    EXPECT_NE(instance->GetFlags() & Tavik_Shape_Instance::FLAG_NO_SHADOW, 0u);
    system.SetAttachmentHasShadow(1, true);
    system.SetAttachmentHasShadow(2, true);
    EXPECT_EQ(rifle->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
    EXPECT_EQ(instance->GetFlags() & Tavik_Shape_Instance::FLAG_NO_SHADOW, 0u);
}

// The owner is a real client actor, found by GUID, so this case sets up the entity registries.
class ActorAttachmentPose : public ActorAttachments {
protected:
    // The entity registries must stand before anything else is made, and TearDown takes things
    // down in the reverse order.
    void SetUp() override {
        actor_world::StartEntityWorld();
        ActorAttachments::SetUp();
    }
    void TearDown() override {
        ActorAttachments::TearDown();
        actor_world::StopEntityWorld();
    }
};

TEST_F(ActorAttachmentPose, AnUnlinkedAttachmentIsPosedAtItsMarkerInTheOwnersFrame) {
    // Set right before the actor is constructed, so that it takes the GUID the system was given
    // and can be found as the owner.
    Tavik_Entity_System::NextClientGuid = kOwnerGuid;
    auto* const owner = new KX_ClientEntity_Actor();
    const float yaw = 1.5707964f;
    owner->Initialise(Tavik_Vector_3(10.0f, 0.0f, 5.0f), yaw, 100.0f, Tavik_GetHashID("body"));
    KX_Actor_Attachment_System& system = System();

    // Built directly and never added through AddAttachment, so it takes no slot and the system
    // does not update it; the test has to call Update itself.
    RecordingAttachment attachment(&system, 77);
    attachment.Initialise(m_pxBody, kHand);
    system.Update();
    attachment.Update();
    ASSERT_EQ(attachment.m_iPoses, 1);
    // The hand (0.5, -1, 0.2) turned a quarter about y: x' = z, z' = -x.
    EXPECT_NEAR(attachment.m_xPosition.x, 10.0f + 0.2f, 1e-4f);
    // The turn is about y, so the marker's height of -1 passes through unchanged on an owner
    // standing at height 0.
    EXPECT_NEAR(attachment.m_xPosition.y, -1.0f, 1e-4f);
    EXPECT_NEAR(attachment.m_xPosition.z, 5.0f - 0.5f, 1e-4f);
    // The same quarter turn applied to a direction: (0, 0, 1) becomes (1, 0, 0), which shows that
    // the orientation follows the owner and not just the position.
    const Tavik_Vector_3 forward = attachment.m_xOrientation * Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);

    // A marker the parent lacks hides it; a hidden attachment is not posed.
    attachment.Initialise(m_pxBody, kScopeRail);
    attachment.Update();
    EXPECT_TRUE(attachment.IsHidden());
    attachment.Update();
    // Two updates add only one pose. The first still poses while it finds the marker missing and
    // hides the attachment; the second finds it hidden and skips it.
    EXPECT_EQ(attachment.m_iPoses, 2);

    // Without a marker the pose is the origin, unturned.
    RecordingAttachment loose(&system, 78);
    loose.Update();
    // The owner stands at (10, 0, 5), so a zero position shows that its place is not added when
    // there is no marker.
    EXPECT_EQ(loose.m_xPosition, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(loose.m_xOrientation, Tavik_Matrix_3x3());
    // The actor must go before TearDown stops the entity world it is registered in.
    delete owner;
}

}  // namespace KX_Actor_Attachment_System_test_scope
}  // namespace
