// Glass shards over a floor at y = 0 (y points down): steps wait for 0.04 game seconds and then cover all
// the time gathered, nothing moves while the system is paused, free corners keep their speed but for the
// damping, touching the floor halves the horizontal speed, two slow contacts put a shard to rest, the
// effect fades by its first shard, the last death finishes it and the next render releases it, and
// blocks of 64 shards go as their last shard returns.
#include "engine/fx/Tavik_Shard_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Render.h"
#include "tests/engine/render/CameraTestSupport.h"

namespace {
namespace Tavik_Shard_System_test_scope {

// The floor: a corner that would pass below y = 0 stops on it and bounces by the elasticity.
void FloorMove(Tavik_Vector_3& position, Tavik_Vector_3& velocity, float step, float elasticity) {
    position = position + velocity * step;
    // y grows downward, so a positive y is under the floor. A corner exactly at 0 has not touched
    // it yet.
    if (position.y > 0.0f) {
        position.y = 0.0f;
        velocity.y = -velocity.y * elasticity;
    }
}

// Runs the shard system on the flat floor above, with no level loaded, by swapping the move
// function and driving the timer globals by hand. Those are process-wide, so each test saves them
// and puts them back, and starts and shuts down the system around itself.
class ShardTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedStep_ = Tavik_Timers::s_fGameTime;
        savedScale_ = Tavik_Timers::s_fGameTimeScale;
        savedPause_ = Tavik_Timers::s_bSystemPause;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Shard_System::s_pfnMoveShard = &FloorMove;
        Tavik_Shard_System::Initialise();
    }
    void TearDown() override {
        Tavik_Shard_System::Shutdown();
        Tavik_Shard_System::s_pfnMoveShard = savedMove_;
        Tavik_Timers::s_fGameTime = savedStep_;
        Tavik_Timers::s_fGameTimeScale = savedScale_;
        Tavik_Timers::s_bSystemPause = savedPause_;
    }
    // A triangle with corners around (x, y, z), its springs at rest, every corner at one velocity.
    static Tavik_Shard* AddShard(Tavik_Shard_Effect& effect, const Tavik_Vector_3& at, const Tavik_Vector_3& velocity,
                                 float life) {
        Tavik_Shard* const shard = effect.AddShard();
        // A fatal ASSERT needs a function returning void, so the failure is only recorded here and
        // null is handled by hand.
        EXPECT_NE(shard, nullptr);
        if (shard == nullptr) {
            return nullptr;
        }
        shard->m_fLife = life;
        shard->m_axCorner[0] = at;
        shard->m_axCorner[1] = at + Tavik_Vector_3(0.2f, 0.0f, 0.0f);
        shard->m_axCorner[2] = at + Tavik_Vector_3(0.0f, 0.0f, 0.2f);
        for (int corner = 0; corner < 3; ++corner) {
            shard->m_axVelocity[corner] = velocity;
            // Edge i runs from corner i to the next, the third wrapping back to corner 0: 0.2,
            // about 0.283 and 0.2. Rest lengths equal to the present lengths mean the springs pull
            // nothing at the start, so the speeds the tests read come from motion, gravity and
            // contact alone.
            const Tavik_Vector_3 edge = shard->m_axCorner[(corner + 1) % 3] - shard->m_axCorner[corner];
            shard->m_afRestLength[corner] = std::sqrt(edge.Dot(edge));
        }
        return shard;
    }
    // The game time set here is the length of one frame, not a running clock: two calls with 0.03
    // add up to 0.06.
    static void Step(float seconds) {
        Tavik_Timers::s_fGameTime = seconds;
        Tavik_Shard_System::Update();
    }
    float savedStep_ = 0.0f;
    float savedScale_ = 1.0f;
    bool savedPause_ = false;
    // Read when the fixture is constructed, which is before SetUp puts FloorMove in its place.
    Tavik_Shard_System::MoveShardFunction savedMove_ = Tavik_Shard_System::s_pfnMoveShard;
};

TEST_F(ShardTest, AShortFrameWaitsAndTheNextStepsTheSumAndPauseHoldsEverything) {
    Tavik_Shard_Effect* const effect = Tavik_Shard_System::CreateEffect(0xFFFFFFFFu, Tavik_Shard_Effect::kNoTexture, 0.0f);
    ASSERT_NE(effect, nullptr);
    Tavik_Shard* const shard = AddShard(*effect, {0.0f, -5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f);
    Step(0.03f);
    EXPECT_EQ(shard->m_axCorner[0].x, 0.0f) << "under one step";
    Step(0.03f);
    // At speed 1 the corner covers 0.06. Damping the speed before the move would give about
    // 0.05991, outside the tolerance, so the move has to use the speed the step began with.
    EXPECT_NEAR(shard->m_axCorner[0].x, 0.06f, 1e-5f) << "both frames at once";
    EXPECT_NEAR(shard->m_fLife, 10.0f - 0.06f, 1e-5f);
    const float x = shard->m_axCorner[0].x;
    Tavik_Timers::s_bSystemPause = true;
    Step(0.0f);
    Step(0.0f);
    EXPECT_EQ(shard->m_axCorner[0].x, x);
    // The box holds every corner.
    EXPECT_NEAR(effect->m_afBox[1] - effect->m_afBox[0], 0.2f, 1e-4f);
}

TEST_F(ShardTest, AFreeCornerIsOnlyDampedAndTouchingTheFloorHalvesTheHorizontalSpeed) {
    Tavik_Shard_Effect* const effect = Tavik_Shard_System::CreateEffect(0xFFFFFFFFu, Tavik_Shard_Effect::kNoTexture, 0.0f);
    Tavik_Shard* const flying = AddShard(*effect, {0.0f, -5.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, 10.0f);
    // Starts on the floor and heads down, so the first step already carries every corner past y =
    // 0.
    Tavik_Shard* const landing = AddShard(*effect, {3.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 2.0f}, 10.0f);
    Step(0.04f);
    for (int corner = 0; corner < 3; ++corner) {
        // 5 x (1 - 0.001) = 4.995. The corners share one speed, so the triangle keeps its shape
        // and the springs add nothing.
        EXPECT_NEAR(flying->m_axVelocity[corner].x, 5.0f * (1.0f - 0.025f * 0.04f), 1e-4f) << corner;
        // 13 x 0.04 = 0.52, positive because down is positive. The speed gained in this step is
        // not damped: that would give 0.51948.
        EXPECT_NEAR(flying->m_axVelocity[corner].y, 13.0f * 0.04f, 1e-5f) << "gravity";
        // Halving replaces the damping for a touching corner. 4 x 0.5 = 2 passes, while damping it
        // as well would give 1.998 and fail.
        EXPECT_NEAR(landing->m_axVelocity[corner].x, 2.0f, 1e-4f) << corner;
        EXPECT_NEAR(landing->m_axVelocity[corner].z, 1.0f, 1e-4f) << corner;
    }
    EXPECT_LE(landing->m_fRestTimer, 0.0f) << "too fast to rest";
}

TEST_F(ShardTest, TwoSlowContactsPutAShardToRestAndItStaysDrawnUntilItsLifeEnds) {
    Tavik_Shard_Effect* const effect = Tavik_Shard_System::CreateEffect(0xFFFFFFFFu, Tavik_Shard_Effect::kNoTexture, 0.0f);
    // All three corners lie on the floor and move down, so the two slow contacts both fall within
    // the first step and one Step is enough to bring the shard to rest.
    Tavik_Shard* const shard = AddShard(*effect, {0.0f, 0.0f, 0.0f}, {0.1f, 1.0f, 0.0f}, 1.0f);
    Step(0.04f);
    EXPECT_NEAR(shard->m_fRestTimer, 1.0f - 0.04f, 1e-5f) << "set to the life, then run down with it";
    const Tavik_Vector_3 rested = shard->m_axCorner[1];
    Step(0.04f);
    Step(0.04f);
    // Compared exactly: a resting shard is no longer moved at all, not merely moved very little.
    EXPECT_EQ(shard->m_axCorner[1], rested);
    // Three steps use 0.12 of a life of 1.0, so the shard still counts.
    EXPECT_EQ(effect->m_iNumShards, 1);
}

TEST_F(ShardTest, TheFirstShardFadesTheEffectAndTheLastDeathFinishesIt) {
    Tavik_Shard_Effect* const effect = Tavik_Shard_System::CreateEffect(0x80FFFFFFu, Tavik_Shard_Effect::kNoTexture, 1.0f);
    // Copied now because the last checks look the effect up after Render has released it, when its
    // pointer may no longer be used.
    const int32_t handle = effect->m_iHandle;
    // One step leaves 0.54 - 0.04 = 0.50 of life, which against a fade time of 1.0 gives a fade of
    // 1 - 0.5 = 0.5.
    AddShard(*effect, {0.0f, -5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.54f);
    AddShard(*effect, {1.0f, -5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 5.0f);
    Step(0.04f);
    EXPECT_NEAR(effect->m_fFade, 0.5f, 1e-5f) << "by the first shard's life: 0.5 of 1.0 left";
    // Twelve steps bring the first shard from 0.50 to 0.02, for a fade of 0.98. The thirteenth
    // kills it.
    for (int frame = 0; frame < 13; ++frame) {
        Step(0.04f);
    }
    ASSERT_EQ(effect->m_iNumShards, 1) << "the first died; the second took its place";
    // The second shard has 5.0 - 14 x 0.04 = 4.44 left, far above the fade time of 1.0, so the
    // last value stays.
    EXPECT_NEAR(effect->m_fFade, 0.98f, 1e-4f) << "kept while the new first shard is beyond the fade time";
    // About 99 steps take 4.44 below 0.5. The cap of 200 only keeps a shard that does not age from
    // hanging the test.
    for (int frame = 0; frame < 200 && effect->m_apxShards[0]->m_fLife >= 0.5f; ++frame) {
        Step(0.04f);
    }
    EXPECT_NEAR(effect->m_fFade, 1.0f - effect->m_apxShards[0]->m_fLife, 1e-4f) << "the second shard fades it now";
    for (int frame = 0; frame < 200 && effect->m_iNumShards > 0; ++frame) {
        Step(0.04f);
    }
    // The effect may still be read through its pointer here, since it is released by Render and
    // not by the step in which its last shard died.
    EXPECT_NE(effect->m_uFlags & Tavik_Shard_Effect::FLAG_FINISHED, 0u);
    EXPECT_EQ(Tavik_Shard_System::s_iNumberOfActiveShards, 0);
    EXPECT_NE(Tavik_Shard_System::GetEffect(handle), nullptr) << "kept until the next render";
    camera_test::ResetCameras();
    Tavik_Shard_System::Render();
    EXPECT_EQ(Tavik_Shard_System::GetEffect(handle), nullptr);
    EXPECT_EQ(Tavik_Shard_System::s_xShardEffectList.GetCountInUse(), 0);
}

TEST_F(ShardTest, BlocksOfSixtyFourGoWithTheirLastShard) {
    Tavik_Shard_Effect* const first = Tavik_Shard_System::CreateEffect(0xFFFFFFFFu, Tavik_Shard_Effect::kNoTexture, 0.0f);
    Tavik_Shard_Effect* const second = Tavik_Shard_System::CreateEffect(0xFFFFFFFFu, Tavik_Shard_Effect::kNoTexture, 0.0f);
    for (uint32_t index = 0; index < Tavik_Shard_Effect::kMaxShards; ++index) {
        ASSERT_NE(first->AddShard(), nullptr);
    }
    EXPECT_EQ(first->AddShard(), nullptr) << "64 a effect";
    // The refused 65th shard must not have opened a block of its own.
    EXPECT_EQ(Tavik_Shard_System::GetNumberOfBlocks(), 1);
    ASSERT_NE(second->AddShard(), nullptr);
    EXPECT_EQ(Tavik_Shard_System::GetNumberOfBlocks(), 2);
    // 64 in the first effect and one in the second: the count runs over the whole system.
    EXPECT_EQ(Tavik_Shard_System::s_iNumberOfActiveShards, 65);
    second->Clear();
    EXPECT_EQ(Tavik_Shard_System::GetNumberOfBlocks(), 1) << "the second block's only shard came back";
    // Reset also takes the effects themselves, so neither pointer may be used after it.
    Tavik_Shard_System::Reset();
    EXPECT_EQ(Tavik_Shard_System::GetNumberOfBlocks(), 0);
    EXPECT_EQ(Tavik_Shard_System::s_iNumberOfActiveShards, 0);
    EXPECT_EQ(Tavik_Shard_System::s_xShardEffectList.GetCountInUse(), 0);
}

// Drawn as one alpha-blended triangle a shard, in the effect's colour with its alpha faded, only in the
// cameras whose view holds the effect's box.
TEST_F(ShardTest, EachShardIsOneTriangleInTheFadedColourForTheCamerasThatSeeIt) {
    namespace gfx = console::gfx;
    camera_test::ResetCameras();
    // The colour is packed as alpha, red, green, blue: 0x80 is the alpha. The shards of this
    // effect lie at z = 5, those of the other at z = -5.
    Tavik_Shard_Effect* const ahead = Tavik_Shard_System::CreateEffect(0x80FF4020u, Tavik_Shard_Effect::kNoTexture, 1.0f);
    AddShard(*ahead, {0.0f, -1.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, 10.0f);
    AddShard(*ahead, {0.5f, -1.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, 10.0f);
    Tavik_Shard_Effect* const behind = Tavik_Shard_System::CreateEffect(0xFFFFFFFFu, Tavik_Shard_Effect::kNoTexture, 0.0f);
    AddShard(*behind, {0.0f, -1.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, 10.0f);
    Step(0.04f);
    // Set by hand after the step: with nearly 10 seconds of life against a fade time of 1.0, the
    // shards would not start the fade themselves.
    ahead->m_fFade = 0.5f;
    // Leaves only what Render issues in the log, so the draws can be counted.
    gfx::ClearLog();
    Tavik_Shard_System::Render();
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 2u) << "the effect behind the camera is culled";
    for (const gfx::Command& draw : draws) {
        ASSERT_EQ(draw.vertices.size(), 3u);
        // The recorded vertex holds red, green, blue, alpha, so the alpha that leads the packed
        // colour comes last here.
        EXPECT_EQ(draw.vertices[0].colour[0][0], 0xFF);
        EXPECT_EQ(draw.vertices[0].colour[0][1], 0x40);
        EXPECT_EQ(draw.vertices[0].colour[0][2], 0x20);
        EXPECT_EQ(draw.vertices[0].colour[0][3], 64) << "128 x (1 - 0.5)";
    }
    EXPECT_EQ(gfx::DescribeLog({"SetTevOp"}).back(), "SetTevOp(0,4)") << "no texture: the colour alone";
    EXPECT_TRUE(Tavik_Render::CurrentStates.m_bZBufferWriteEnabled) << "depth writes back on";
}

}  // namespace Tavik_Shard_System_test_scope
}  // namespace
