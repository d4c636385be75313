// Client ragdolls: the choice of the body to remove, the budget that makes room for a new one, the fade,
// impulses, a body with nothing simulated, and gear that keeps following the body.
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/physics/PhysicsLevelTestSupport.h"
#include "tests/engine/physics/RagdollTestSupport.h"
#include "tests/engine/render/CameraTestSupport.h"

namespace {
namespace Tavik_ClientEntity_Ragdoll_test_scope {

using ragdoll_test::HumanDescription;
using ragdoll_test::HumanLayout;

// Opens the bits the budget pass sets, so that the choice can be tried on any combination.
class ProbeRagdoll : public Tavik_ClientEntity_Ragdoll {
public:
    using Tavik_ClientEntity_Ragdoll::Tavik_ClientEntity_Ragdoll;
    void Set(bool inVisibleModule, bool inView, bool fading, uint32_t creationFrame) {
        m_bInVisibleModule = inVisibleModule;
        m_bInView = inView;
        m_fFade = fading ? 0.5f : -1.0f;
        m_uCreationFrame = creationFrame;
    }
};

class ClientRagdollTest : public ragdoll_test::RagdollSkeletonTest, public physics_test::PhysicsLevel {
protected:
    void SetUp() override {
        RagdollSkeletonTest::SetUp();
        SetUpLevel();
        camera_test::ResetCameras();
        ASSERT_EQ(Tavik_ClientEntity_Ragdoll::s_uTotalNumberOfRagdolls, 0u);
    }
    void TearDown() override {
        m_xRagdolls.clear();
        TearDownLevel();
        RagdollSkeletonTest::TearDown();
        camera_test::ResetCameras();
    }

    // A body made at the frame, simulated when the source is a human; null source: no animation at all.
    ProbeRagdoll* Make(const Tavik_Animation* source, const Tavik_Vector_3& position, uint32_t frame) {
        Tavik_Timers::s_uFrameNumber = frame;
        m_xRagdolls.push_back(std::make_unique<ProbeRagdoll>(position, Tavik_Matrix_3x3(), source, 0u,
                                                             HumanDescription(), false));
        return m_xRagdolls.back().get();
    }
    // What the entity system's destroy flush does to the bodies marked destroyed.
    void DeleteDestroyed() {
        std::erase_if(m_xRagdolls, [](const std::unique_ptr<ProbeRagdoll>& ragdoll) { return ragdoll->IsDestroyed(); });
    }

    std::vector<std::unique_ptr<ProbeRagdoll>> m_xRagdolls;
};

// ---- Which body goes first --------------------------------------------------------------------------------------

TEST_F(ClientRagdollTest, RemovalPreferenceTable) {
    struct Side {
        bool inVisibleModule;
        bool inView;
        bool fading;
        uint32_t frame;
    };
    struct Case {
        const char* name;
        Side self;
        Side other;
        bool expected;
    };
    const Case cases[] = {
        {"OutOfEveryVisibleModuleGoesFirst", {false, false, false, 9}, {true, true, true, 1}, true},
        {"InAVisibleModuleStays", {true, false, true, 1}, {false, false, false, 9}, false},
        {"OutOfViewGoesFirst", {true, false, false, 9}, {true, true, true, 1}, true},
        {"InViewStays", {true, true, true, 1}, {true, false, false, 9}, false},
        {"FadingGoesFirst", {true, true, true, 9}, {true, true, false, 1}, true},
        {"NotFadingStays", {false, false, false, 1}, {false, false, true, 9}, false},
        {"OlderGoesFirst", {true, true, false, 1}, {true, true, false, 2}, true},
        {"NewerStays", {true, true, false, 2}, {true, true, false, 1}, false},
        {"SameFrameKeepsTheEarlierCandidate", {false, false, false, 3}, {false, false, false, 3}, false},
    };
    ProbeRagdoll* self = Make(nullptr, {}, 1);
    ProbeRagdoll* other = Make(nullptr, {}, 1);
    for (const Case& row : cases) {
        self->Set(row.self.inVisibleModule, row.self.inView, row.self.fading, row.self.frame);
        other->Set(row.other.inVisibleModule, row.other.inView, row.other.fading, row.other.frame);
        EXPECT_EQ(self->IsBetterToRemoveThan(other, false), row.expected) << row.name;
    }
    EXPECT_TRUE(self->IsBetterToRemoveThan(nullptr, false));
}

// The budget's walk sees each body as the cameras do: a floor module at the origin that camera 0 (standing
// on it, so that its update starts there) sees, one
// body in front of the camera, one on the module behind it, one far off every module. Each pass takes the
// body that matters least; marking it destroyed hands the choice to the next.
TEST_F(ClientRagdollTest, BudgetWalkPrefersOutOfModuleThenOutOfViewThenOldest) {
    Load({physics_test::FloorModule({0.0f, 0.0f, 0.0f}, 20.0f)});
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    Tavik_Module_System::Update(nullptr, nullptr);
    Tavik_Animation& human = MakeHuman();

    // Standing 0.5 into the floor, so that each body's box meets the floor module's.
    ProbeRagdoll* inView = Make(&human, {0.0f, 0.5f, 8.0f}, 100);
    ProbeRagdoll* behind = Make(&human, {0.0f, 0.5f, -8.0f}, 200);
    ProbeRagdoll* farOff = Make(&human, {300.0f, 0.5f, 8.0f}, 300);
    ASSERT_NE(farOff->GetPhysicsRagdollPointer(), nullptr);

    Tavik_ClientEntity_Ragdoll::RemoveMostObsoleteRagdoll(false, false);
    EXPECT_TRUE(farOff->IsFading()) << "the youngest, but off every visible module";
    EXPECT_FALSE(farOff->IsDestroyed());
    EXPECT_FALSE(behind->IsFading());
    EXPECT_FALSE(inView->IsFading());
    EXPECT_FALSE(farOff->IsInVisibleModule());
    EXPECT_TRUE(behind->IsInVisibleModule());
    EXPECT_FALSE(behind->IsInView());
    EXPECT_TRUE(inView->IsInVisibleModule());
    EXPECT_TRUE(inView->IsInView());

    farOff->SetAsDestroyed();
    Tavik_ClientEntity_Ragdoll::RemoveMostObsoleteRagdoll(true, false);
    EXPECT_TRUE(behind->IsDestroyed()) << "out of view, though younger than the one in view";
    EXPECT_FALSE(inView->IsDestroyed());

    Tavik_ClientEntity_Ragdoll::RemoveMostObsoleteRagdoll(true, false);
    EXPECT_TRUE(inView->IsDestroyed());
}

TEST_F(ClientRagdollTest, AFadingBodyGoesBeforeAnOlderOneAndAmongEqualsTheOldest) {
    ProbeRagdoll* oldest = Make(nullptr, {}, 10);
    ProbeRagdoll* middle = Make(nullptr, {}, 20);
    ProbeRagdoll* newest = Make(nullptr, {}, 30);
    Tavik_ClientEntity_Ragdoll::RemoveMostObsoleteRagdoll(true, false);
    EXPECT_TRUE(oldest->IsDestroyed());
    newest->SetAsFadingOut();
    Tavik_ClientEntity_Ragdoll::RemoveMostObsoleteRagdoll(true, false);
    EXPECT_TRUE(newest->IsDestroyed());
    EXPECT_FALSE(middle->IsDestroyed());
}

// ---- The budget -------------------------------------------------------------------------------------------------

TEST_F(ClientRagdollTest, NineteenthBodyFadesTheOldestAndTheTwentiethDestroysAtOnce) {
    for (uint32_t body = 0; body < 18; ++body) {
        Make(nullptr, {}, 1000 + body);
    }
    for (const auto& ragdoll : m_xRagdolls) {
        EXPECT_FALSE(ragdoll->IsFading());
    }
    // The new body is the oldest of all by its frame, but it is listed only after the budget's pass.
    ProbeRagdoll* nineteenth = Make(nullptr, {}, 5);
    EXPECT_EQ(Tavik_ClientEntity_Ragdoll::s_uTotalNumberOfRagdolls, 19u);
    EXPECT_FALSE(nineteenth->IsFading());
    EXPECT_TRUE(m_xRagdolls[0]->IsFading());
    EXPECT_FALSE(m_xRagdolls[0]->IsDestroyed());
    EXPECT_FALSE(m_xRagdolls[1]->IsFading());

    // At twenty the body already fading is the first choice, and it goes at once.
    Make(nullptr, {}, 2000);
    EXPECT_TRUE(m_xRagdolls[0]->IsDestroyed());
    EXPECT_FALSE(m_xRagdolls[1]->IsDestroyed());
    EXPECT_FALSE(m_xRagdolls[1]->IsFading());

    DeleteDestroyed();
    EXPECT_EQ(Tavik_ClientEntity_Ragdoll::s_uTotalNumberOfRagdolls, 19u);
    m_xRagdolls.clear();
    EXPECT_EQ(Tavik_ClientEntity_Ragdoll::s_uTotalNumberOfRagdolls, 0u);
}

TEST_F(ClientRagdollTest, FifthSimulatedBodyDestroysTheOldestAwakeOne) {
    Tavik_Animation& human = MakeHuman();
    ProbeRagdoll* asleep = Make(&human, {0.0f, -20.0f, 0.0f}, 10);
    asleep->Deactivate();
    std::vector<ProbeRagdoll*> awake;
    for (uint32_t body = 0; body < 4; ++body) {
        awake.push_back(Make(&human, {3.0f * float(body + 1), -20.0f, 0.0f}, 20 + body));
    }
    ASSERT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls(), 4);
    ProbeRagdoll* without = Make(nullptr, {}, 1);  // nothing simulated: not a candidate of this pass either
    EXPECT_TRUE(awake[0]->IsDestroyed());
    EXPECT_FALSE(asleep->IsDestroyed()) << "asleep, so not counted against the active budget";
    EXPECT_FALSE(without->IsDestroyed());
    for (size_t body = 1; body < awake.size(); ++body) {
        EXPECT_FALSE(awake[body]->IsDestroyed()) << body;
    }
    EXPECT_EQ(Tavik_ClientEntity_Ragdoll::s_uTotalNumberOfRagdolls, 6u);

    // Deleting the body releases its simulation.
    DeleteDestroyed();
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls(), 3);
}

// ---- Nothing simulated -------------------------------------------------------------------------------------------

TEST_F(ClientRagdollTest, BodyWithoutASimulationCountsAsNotVisibleAndIgnoresImpulses) {
    Load({physics_test::FloorModule({0.0f, 0.0f, 0.0f}, 20.0f)});
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, 0.0f, -5.0f));
    Tavik_Module_System::Update(nullptr, nullptr);
    Tavik_Animation& human = MakeHuman();
    Tavik_Animation& chain = MakeChain(3);

    // A chain is no human: the simulation refuses it, and the body keeps its copied animation only.
    ProbeRagdoll* unsimulated = Make(&chain, {0.0f, 0.5f, 5.0f}, 10);
    ProbeRagdoll* simulated = Make(&human, {0.0f, 0.5f, 5.0f}, 20);
    ASSERT_EQ(unsimulated->GetPhysicsRagdollHandle(), -1);
    ASSERT_NE(unsimulated->GetAnimation(), nullptr);
    EXPECT_EQ(unsimulated->GetPhysicsRagdollPointer(), nullptr);
    EXPECT_TRUE(unsimulated->GetBB().IsEmpty());
    EXPECT_EQ(unsimulated->GetSkin(), chain.GetSkin());
    unsimulated->ApplyImpulse(Tavik_Vector_3(0.0f, 0.0f, 5.0f));
    unsimulated->ApplyImpulse(0, Tavik_Vector_3(0.0f, 0.0f, 5.0f));
    unsimulated->Deactivate();

    Tavik_ClientEntity_Ragdoll::RemoveMostObsoleteRagdoll(false, false);
    EXPECT_FALSE(unsimulated->IsInVisibleModule());
    EXPECT_FALSE(unsimulated->IsInView());
    EXPECT_TRUE(simulated->IsInView());
    EXPECT_TRUE(unsimulated->IsFading());
    EXPECT_FALSE(simulated->IsFading());

    // A body with no animation at all draws nothing and still fades.
    ProbeRagdoll* bare = Make(nullptr, {}, 30);
    EXPECT_EQ(bare->GetSkin(), nullptr);
    bare->SetAsFadingOut();
    Tavik_Timers::s_fGameTime = 0.75f;
    bare->Render();
    EXPECT_NEAR(bare->GetFade(), 0.75f, 1e-4f);
}

// ---- Fade --------------------------------------------------------------------------------------------------------

TEST_F(ClientRagdollTest, FadeTakesThreeSecondsOfGameTimeAndCarriesTheAlpha) {
    Tavik_Animation& chain = MakeChain(3);
    ProbeRagdoll* body = Make(&chain, {}, 10);
    Tavik_Animation* animation = body->GetAnimation();
    ASSERT_NE(animation, nullptr);

    // Not fading: time passes without effect.
    Tavik_Timers::s_fGameTime = 5.0f;
    body->Update();
    EXPECT_FALSE(body->IsFading());
    EXPECT_EQ(animation->GetAlpha(), 1.0f);

    body->SetAsFadingOut();
    EXPECT_EQ(body->GetFade(), 1.0f);
    Tavik_Timers::s_fGameTime = 1.5f;
    body->Update();
    EXPECT_NEAR(body->GetFade(), 0.5f, 1e-4f);
    EXPECT_EQ(animation->GetAlpha(), body->GetFade());
    // A second request does not start the fade again.
    body->SetAsFadingOut();
    EXPECT_NEAR(body->GetFade(), 0.5f, 1e-4f);

    // Three seconds in, a trace of alpha is left; the next moment the body is gone.
    body->Update();
    EXPECT_GT(body->GetFade(), 0.0f);
    EXPECT_FALSE(body->IsDestroyed());
    Tavik_Timers::s_fGameTime = 0.01f;
    body->Update();
    EXPECT_TRUE(body->IsDestroyed());
    EXPECT_EQ(body->GetFade(), 0.0f);
    EXPECT_EQ(animation->GetAlpha(), 0.0f);
}

// ---- Impulses ----------------------------------------------------------------------------------------------------

TEST_F(ClientRagdollTest, ImpulseAtABoneGoesToItsNearestNodeAsWellAsToAll) {
    Tavik_Physics_System::s_fPreviousPhysicsTime = 0.02f;
    Tavik_Animation& human = MakeHuman();
    ProbeRagdoll* body = Make(&human, {0.0f, -20.0f, 0.0f}, 10);
    Tavik_Physics_Ragdoll* ragdoll = body->GetPhysicsRagdollPointer();
    ASSERT_NE(ragdoll, nullptr);
    const uint32_t nodes = ragdoll->GetNodeCount();
    auto pushes = [&](auto&& apply) {
        std::vector<float> before;
        for (uint32_t node = 0; node < nodes; ++node) {
            before.push_back(ragdoll->GetNode(node).GetPrevPosition().z);
        }
        apply();
        std::vector<float> moved;
        for (uint32_t node = 0; node < nodes; ++node) {
            moved.push_back(before[node] - ragdoll->GetNode(node).GetPrevPosition().z);
        }
        return moved;
    };
    const Tavik_Vector_3 impulse(0.0f, 0.0f, 17.0f);

    // Bone 6 (the head) is ragdoll node 4.
    const std::vector<float> atHead = pushes([&] { body->ApplyImpulse(6, impulse); });
    const float share = atHead[0];
    ASSERT_GT(share, 0.0f);
    for (uint32_t node = 0; node < nodes; ++node) {
        const float expected = node == 4 ? share * (1.0f + float(nodes)) : share;
        EXPECT_NEAR(atHead[node], expected, share * 1e-3f) << "node " << node;
    }

    struct Case {
        const char* name;
        int32_t bone;
    };
    for (const Case& row : {Case{"NegativeBone", -1}, Case{"PastTheSkin", 23}}) {
        const std::vector<float> spread = pushes([&] { body->ApplyImpulse(row.bone, impulse); });
        for (uint32_t node = 0; node < nodes; ++node) {
            EXPECT_NEAR(spread[node], share, share * 1e-3f) << row.name << " node " << node;
        }
    }
}

// ---- Gear on the body --------------------------------------------------------------------------------------------

// The copy's attachments have their world-space render flag cleared, never their own pinning set: a pack
// hung on the chest follows the body the simulation moves, wherever the body lies.
TEST_F(ClientRagdollTest, GearOnTheCopyFollowsTheSimulatedBody) {
    Tavik_Animation& human = MakeHuman();
    PoseAtRest(human, HumanLayout());
    Tavik_Animation& pack = MakeChain(3);
    // A pack 0.2 in front of the chest (bone 4), given in the body's object space.
    ASSERT_TRUE(human.LinkAnimation_BoneRelativeObjectSpace(new Tavik_Animation(&pack), Tavik_Vector_3(0.0f, -1.4f, 0.2f),
                                                            Tavik_Quat(), 4, true, 7));

    ProbeRagdoll* body = Make(&human, {20.0f, -10.0f, 0.0f}, 10);
    Tavik_Physics_Ragdoll* ragdoll = body->GetPhysicsRagdollPointer();
    ASSERT_NE(ragdoll, nullptr);
    Tavik_AnimationAttachment* gear = body->GetAnimation()->GetAttachmentByID(7);
    ASSERT_NE(gear, nullptr);
    EXPECT_NE(gear, human.GetAttachmentByID(7)) << "the body carries its own copy";
    EXPECT_EQ(gear->m_uRenderFlagsToClear & Tavik_ClientEntity_Ragdoll::kRenderBonesInWorldSpace,
              Tavik_ClientEntity_Ragdoll::kRenderBonesInWorldSpace);
    EXPECT_EQ(gear->m_uRenderFlagsToSet, 0u);
    EXPECT_EQ(gear->m_uFlags & 0x08000000u, 0u) << "the gear's position is not pinned in world space";
    EXPECT_EQ(human.GetAttachmentByID(7)->m_uRenderFlagsToClear, 0u) << "the source keeps its gear as it was";

    // Wherever the simulation has the chest, the pack is 0.2 from it.
    Tavik_Vector_3 moved;
    for (const Tavik_Vector_3 shift : {Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(-6.0f, 2.0f, 3.0f)}) {
        moved += shift;
        for (uint32_t node = 0; node < ragdoll->GetNodeCount(); ++node) {
            ragdoll->GetNode(node).GetPosition() += shift;
        }
        Tavik_Timers::s_uFrameNumber += 1;
        ragdoll->UpdateAnimation();
        Tavik_Vector_3 chest;
        ASSERT_TRUE(body->GetAnimation()->GetBoneLocation(4, &chest, nullptr, true));
        EXPECT_NEAR(chest.x, 20.0f + moved.x, 0.05f);
        EXPECT_NEAR(chest.z, moved.z, 0.05f);
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        ASSERT_TRUE(gear->GetWorldRelativePosition(&position, &orientation));
        EXPECT_NEAR((position - chest).Length(), 0.2f, 1e-3f) << "moved by " << moved.x << "," << moved.y << ","
                                                              << moved.z;
    }
}

}  // namespace Tavik_ClientEntity_Ragdoll_test_scope
}  // namespace
