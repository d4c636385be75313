// Renderable client entities: the pose taken from the interpolator once per frame, teleports, pose
// samples without an interpolator, the moving notification and render-list membership.
#include "engine/entity/Tavik_Entity_Renderable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_PosAndOriInterpolator.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace entity_test {
namespace Tavik_Entity_Renderable_test_scope {
namespace {

using Strings = std::vector<std::string>;

// The classification is assigned in the constructor body, after the base constructor has run, so
// the base cannot know it while it is constructing the entity.
class TestRenderable : public Tavik_Entity_Renderable {
public:
    explicit TestRenderable(uint16_t classification) { m_usClassification = classification; }
    ~TestRenderable() override { Record("~R" + std::to_string(GetGuid())); }
    void Render() override {}
    // Keeps the moving flag itself, as classes that care do.
    void SetEntityCurrentlyMoving(bool moving) override {
        // Records before storing and does not compare with the old value, so a redundant call
        // would show up as a second event.
        Record(moving ? "moving" : "stopped");
        SetStateFlag(kStateCurrentlyMoving, moving);
    }
};

// Walks the whole classified list, because a hidden entity still exists and can be found by GUID;
// being listed here is what hiding changes. Null from Next ends the walk.
bool InRenderList(Tavik_Entity_Renderable* entity) {
    Tavik_Classified_List_Walk<Tavik_Entity_Renderable> walk(Tavik_Entity_Renderable::s_xRenderableList);
    while (Tavik_Entity_Renderable* const listed = walk.Next()) {
        if (listed == entity) {
            return true;
        }
    }
    return false;
}

// Frame number and server time are statics that outlive a test, so they are saved and put back
// around each one. Starting at frame 100 lets a test step to 101 to begin a new frame.
class Renderable : public EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        m_fSavedNow = Tavik_Timers::s_fServerAbsoluteTime;
        Tavik_Timers::s_uFrameNumber = 100;
    }
    void TearDown() override {
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedNow;
        EntityWorld::TearDown();
    }
    uint32_t m_uSavedFrame = 0;
    float m_fSavedNow = 0.0f;
};

TEST_F(Renderable, StartsMovingVisibleAndRegistered) {
    // The next client entity takes its GUID from this static. It is set back to none right after
    // the construction so that a later entity does not get 3000 too.
    Tavik_Entity_System::NextClientGuid = 3000;
    auto* const entity = new TestRenderable(20);
    Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
    EXPECT_EQ(entity->GetGuid(), 3000u);
    EXPECT_TRUE(entity->IsCurrentlyMoving());
    EXPECT_EQ(entity->GetInvisibleFlags(), 0);
    EXPECT_EQ(Tavik_Entity_Renderable::s_xList.FindObject(3000), entity);
    EXPECT_TRUE(InRenderList(entity));
    // Deleted directly, without marking and flushing; the destructor alone must take the entity
    // out of the list.
    delete entity;
    EXPECT_EQ(Tavik_Entity_Renderable::s_xList.FindObject(3000), nullptr);
    EXPECT_EQ(Tavik_Entity_Renderable::s_xList.GetHashed().GetEntryCount(), 0);
}

TEST_F(Renderable, ThePoseIsAskedOfTheInterpolatorOncePerFrame) {
    auto* const entity = new TestRenderable(20);
    Tavik_Timers::s_fServerAbsoluteTime = 0.0f;
    entity->ProcessNewPositionAndOrientationData({1.0f, 0.0f, 0.0f}, Tavik_Quat(), 0.0f);
    EXPECT_EQ(entity->GetCurrentPosition(), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    // A new sample within the frame does not move the cached pose; the next frame does.
    entity->ProcessNewPositionAndOrientationData({9.0f, 0.0f, 0.0f}, Tavik_Quat(), 0.6f);
    EXPECT_EQ(entity->GetCurrentPosition(), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    // Just the frame number changes here. The clock stays at 0 although the second sample is
    // stamped 0.6, and the pose still moves from 1 to 9, so the frame number is what makes the
    // cached pose stale.
    Tavik_Timers::s_uFrameNumber = 101;
    EXPECT_EQ(entity->GetCurrentPosition(), Tavik_Vector_3(9.0f, 0.0f, 0.0f));
    EXPECT_EQ(entity->GetLastReportedPosition(), Tavik_Vector_3(9.0f, 0.0f, 0.0f));
}

TEST_F(Renderable, ATeleportIsSeenAtOnce) {
    auto* const entity = new TestRenderable(20);
    entity->ProcessNewPositionAndOrientationData({1.0f, 0.0f, 0.0f}, Tavik_Quat(), 0.0f);
    // Reading the pose first fills the cache for frame 100. The teleport happens in the same
    // frame, so it has to replace the cached pose as well for the next read to see it.
    EXPECT_EQ(entity->GetCurrentPosition(), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    const Tavik_Matrix_3x3 turned(0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    entity->TeleportTo({4.0f, 5.0f, 6.0f}, turned);
    EXPECT_EQ(entity->GetCurrentPosition(), Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(entity->GetCurrentOrientation(), turned);
    // Starts at ones so that the zeros below prove the call wrote the velocity.
    Tavik_Vector_3 velocity(1.0f, 1.0f, 1.0f);
    entity->GetCurrentVelocity(velocity);
    EXPECT_EQ(velocity, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
}

TEST_F(Renderable, WithoutAnInterpolatorSamplesAreTakenDirectly) {
    auto* const entity = new TestRenderable(20);
    entity->DeleteInterpolator();
    Tavik_Quat turn;
    // A quarter turn about z, so an orientation left at identity would fail the comparison.
    turn.FromAxisAngle({0.0f, 0.0f, 1.0f}, 1.5707964f);
    entity->ProcessNewPositionAndOrientationData({2.0f, 3.0f, 4.0f}, turn, 0.0f);
    EXPECT_EQ(entity->GetCurrentPosition(), Tavik_Vector_3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(entity->GetCurrentOrientation(), turn.ToMatrix());
    EXPECT_EQ(entity->GetLastReportedPosition(), Tavik_Vector_3(2.0f, 3.0f, 4.0f));
    // An entity with an interpolator starts out moving; without one it reads as not moving, and
    // the empty event list below shows that no notification brought that about.
    EXPECT_FALSE(entity->IsCurrentlyMoving());
    Tavik_Vector_3 velocity(1.0f, 1.0f, 1.0f);
    entity->GetCurrentVelocity(velocity);
    EXPECT_EQ(velocity, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Events(), Strings{}) << "no moving notification";
}

TEST_F(Renderable, MovingIsReportedOnlyWhenItChanges) {
    auto* const entity = new TestRenderable(20);
    entity->ProcessNewPositionAndOrientationData({1.0f, 0.0f, 0.0f}, Tavik_Quat(), 0.0f);
    EXPECT_EQ(Events(), Strings{}) << "it starts out moving";
    // The override records "stopped" itself, hence the clear that follows.
    entity->SetEntityCurrentlyMoving(false);
    Events().clear();
    // The first sample finds the flag down and reports "moving"; the override stores the flag, so
    // the second sample finds it up and stays quiet.
    entity->ProcessNewPositionAndOrientationData({2.0f, 0.0f, 0.0f}, Tavik_Quat(), 0.1f);
    entity->ProcessNewPositionAndOrientationData({3.0f, 0.0f, 0.0f}, Tavik_Quat(), 0.2f);
    EXPECT_EQ(Events(), (Strings{"moving"}));
}

TEST_F(Renderable, InvisibleReasonsKeepItOutOfTheRenderListUntilTheLastIsCleared) {
    auto* const entity = new TestRenderable(20);
    // Each reason is held apart from the others. Plain flag on, cutscene on, plain flag off leaves
    // the cutscene reason, so the entity stays out; clearing that one too brings it back into the
    // list.
    entity->SetInvisibleFlag(true);
    EXPECT_FALSE(InRenderList(entity));
    entity->SetInvisibleByCutscene(true);
    entity->SetInvisibleFlag(false);
    EXPECT_FALSE(InRenderList(entity)) << "the cutscene still hides it";
    entity->SetInvisibleByCutscene(false);
    EXPECT_TRUE(InRenderList(entity));
    entity->SetInvisibleByPhysicalFlag(true);
    // Equality, not a bit test: the two earlier reasons must have left nothing behind.
    EXPECT_EQ(entity->GetInvisibleFlags(), Tavik_Entity_Renderable::kInvisiblePhysical);
    EXPECT_FALSE(InRenderList(entity));
}

}  // namespace
}  // namespace Tavik_Entity_Renderable_test_scope
}  // namespace entity_test
