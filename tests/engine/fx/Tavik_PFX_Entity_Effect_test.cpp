// Template-driven effects over their life: camera visibility, the cycle (stop, loop, death), source
// groups and ages, and the box that follows a moving effect.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {
namespace Tavik_PFX_Entity_Effect_test_scope {

// Registers a small effect template, makes effects from it and steps whole frames to watch them
// age. Tests hold ids and look the effect up again after running, because an effect that finishes
// is removed and a kept pointer would dangle.
class PfxEffects : public PfxTest {
protected:
    // An effect of the duration (one source of its own duration) and flags, at the position.
    void RegisterTimed(float effectDuration, float sourceDuration, uint32_t effectFlags, float life = 1.0f) {
        // Particle life is separate from the durations because particles outlive emission: with
        // the default of 1 s, the last ones die about a second after the source stops.
        tools::PfxParticleTemplate particle;
        particle.life = life;
        tools::PfxSourceTemplate source = Source("source");
        source.duration = sourceDuration;
        tools::PfxEffectTemplate effect;
        effect.duration = effectDuration;
        effect.flags = effectFlags;
        effect.sources = {Entry("source")};
        RegisterEffect(effect, {source}, particle);
    }
    static Tavik_PFX_Entity_Effect* Find(uint32_t id) { return Tavik_PFX_System::s_xHandler.GetEffect(id); }
    // The low four bits of the flags are the camera mask, one bit per camera, so the default 0x0F
    // admits cameras 0 to 3.
    static uint32_t Make(const Tavik_Vector_3& position = Tavik_Vector_3(0.0f, 0.0f, 5.0f), uint16_t flags = 0x0F) {
        return Tavik_PFX_Entity_Effect::Create(position, Tavik_Matrix_3x3(), Hash("effect"), nullptr, flags);
    }
    static void Run(float seconds) {
        // Rounds to the nearest frame, since the float quotient can land just under a whole number
        // and truncation would then lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / kStep));
        for (int frame = 0; frame < frames; ++frame) {
            Frame();
        }
    }
    static uint32_t Particles(uint32_t id) {
        Tavik_PFX_Entity_Effect* effect = Find(id);
        uint32_t count = 0;
        // An effect that is gone counts as 0 particles, the same as one that is alive but empty,
        // so tests check Find as well where the difference matters.
        for (uint32_t source = 0; effect != nullptr && source < effect->GetNumSources(); ++source) {
            count += effect->GetSource(static_cast<int32_t>(source))->m_uNumParticles;
        }
        return count;
    }
};

TEST_F(PfxEffects, VisibilityFollowsTheCameraMaskTheViewAndTheSkyBox) {
    RegisterTimed(10.0f, 10.0f, 0x40000000u);
    // The three effects share one template and differ only in mask or position, so a difference in
    // visibility or emission comes from those alone.
    const uint32_t seen = Make();
    const uint32_t masked = Make(Tavik_Vector_3(0.0f, 0.0f, 5.0f), 0x00);
    const uint32_t behind = Make(Tavik_Vector_3(0.0f, 0.0f, -30.0f));
    Run(0.5f);
    EXPECT_EQ(Find(seen)->GetCameraFlags(true), 0x01);
    EXPECT_GT(Particles(seen), 0u);
    EXPECT_EQ(Find(masked)->GetCameraFlags(false), 0x00) << "a camera mask of 0 is never visible";
    EXPECT_EQ(Particles(masked), 0u) << "and never emits";
    EXPECT_EQ(Find(behind)->GetCameraFlags(true), 0x00);

    // A sky-box effect at the origin is drawn around the camera wherever it stands.
    PlaceCamera(0, Tavik_Vector_3(5000.0f, -300.0f, 12000.0f));
    // The extra bit 0x0400 marks the sky-box effect. The next effect has the same position without
    // it and serves as the control, being thousands of units from the camera.
    const uint32_t sky = Make(Tavik_Vector_3(0.0f, 0.0f, 5.0f), 0x040F);
    const uint32_t world = Make(Tavik_Vector_3(0.0f, 0.0f, 5.0f));
    Frame();
    EXPECT_EQ(Find(sky)->GetCameraFlags(true), 0x01);
    EXPECT_EQ(Find(world)->GetCameraFlags(true), 0x00);

    // A second camera that sees the effect adds its bit.
    Tavik_Camera::SetNumberOfCameras(2);
    // Both cameras have the effect at z = 5 ahead of them, 5 and 8 units away. Camera 0 gives bit
    // 0x01 and camera 1 gives 0x02, together 0x03.
    PlaceCamera(0, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    PlaceCamera(1, Tavik_Vector_3(0.0f, 0.0f, -3.0f));
    Frame();
    EXPECT_EQ(Find(seen)->GetCameraFlags(true), 0x03);
    // The number of cameras stays at 2; clearing the active flag alone must drop the bit.
    Tavik_Camera::s_axCameraStorage[1].m_bActive = false;
    Frame();
    EXPECT_EQ(Find(seen)->GetCameraFlags(true), 0x01) << "an inactive camera sees nothing";
}

TEST_F(PfxEffects, TheAnswerIsKeptForTheFrameUntilTheBoxChanges) {
    RegisterTimed(10.0f, 10.0f, 0x40000000u);
    Tavik_PFX_Entity_Effect* effect = Find(Make());
    ASSERT_NE(effect, nullptr);
    // Taken as a copy, so it can be handed back below as an equal box. No frame may be stepped in
    // this test, since a new frame would work the answer out afresh anyway.
    const Tavik_Bounding_Box box = effect->GetBoundingBox();
    EXPECT_EQ(effect->GetCameraFlags(true), 0x01);
    // Moving the camera away within the frame changes nothing until the box changes.
    PlaceCamera(0, Tavik_Vector_3(0.0f, 0.0f, 100.0f));
    effect->SetBoundingBox(box);
    EXPECT_EQ(effect->GetCameraFlags(true), 0x01) << "the same box keeps the frame's answer";
    Tavik_Bounding_Box moved = box;
    // A shift of 0.001 is far too small to alter visibility by itself. The answer turns to 0x00
    // because the camera, now at z = 100, has the effect behind it, and the changed box makes the
    // effect look again.
    moved.Translate(Tavik_Vector_3(0.0f, 0.0f, 0.001f));
    effect->SetBoundingBox(moved);
    EXPECT_EQ(effect->GetCameraFlags(true), 0x00) << "a new box forces a new answer the same frame";
}

TEST_F(PfxEffects, ANonLoopingEffectDiesAfterItsParticles) {
    RegisterTimed(2.0f, 2.0f, 0);
    const uint32_t id = Make();
    ASSERT_NE(id, 0u);
    // The checks fall at 1.9, 2.1, 2.6 and 3.2 s. Emission ends at 2 s and particles live 1 s, so
    // the last should be gone by about 3 s.
    Run(1.9f);
    EXPECT_EQ(Find(id)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    Run(0.2f);
    ASSERT_NE(Find(id), nullptr);
    EXPECT_EQ(Find(id)->m_uState, Tavik_PFX_Effect::STATE_STOPPING) << "stops emitting after 2 s";
    const uint32_t left = Particles(id);
    EXPECT_GT(left, 0u) << "its particles live on";
    Run(0.5f);
    ASSERT_NE(Find(id), nullptr);
    EXPECT_LT(Particles(id), left);
    Run(0.6f);
    EXPECT_EQ(Find(id), nullptr) << "gone once the last particle died";
}

TEST_F(PfxEffects, ALoopingEffectRunsOnUntilStopped) {
    RegisterTimed(1.0f, 1.0f, 0x40000000u);
    const uint32_t soft = Make();
    // The bit 0x0100 sets this effect apart from the soft one; it is the one expected to stay
    // registered after its stop.
    const uint32_t hard = Make(Tavik_Vector_3(0.0f, 0.0f, 5.0f), 0x010F);
    Run(3.5f);
    EXPECT_EQ(Find(soft)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_GT(Particles(soft), 0u);
    // After three and a half cycles the age is still below one cycle, so it wraps at each loop
    // instead of growing.
    EXPECT_LT(Find(soft)->GetAge(), 1.0f);
    // A soft stop lets living particles finish over the next second. A hard stop drops them at
    // once, which is why the dormant state and the count of 0 are checked before another frame
    // runs.
    Find(soft)->Stop(false);
    Find(hard)->Stop(true);
    EXPECT_EQ(Find(hard)->m_uState, Tavik_PFX_Effect::STATE_DORMANT);
    EXPECT_EQ(Particles(hard), 0u);
    Run(0.5f);
    ASSERT_NE(Find(soft), nullptr);
    EXPECT_EQ(Find(soft)->m_uState, Tavik_PFX_Effect::STATE_STOPPING);
    Run(1.0f);
    EXPECT_EQ(Find(soft), nullptr) << "its particles finished";
    ASSERT_NE(Find(hard), nullptr) << "kept: dormant and registered";
    // The same id is started again, without creating a new effect.
    Find(hard)->Start();
    Run(0.5f);
    EXPECT_GT(Particles(hard), 0u) << "and it can start again";
}

TEST_F(PfxEffects, OrientationTurnsOnlyItsGroupAndAgeScalesToEachSource) {
    tools::PfxSourceTemplate shortSource = Source("short");
    shortSource.duration = 2.0f;
    tools::PfxSourceTemplate longSource = Source("long");
    longSource.duration = 4.0f;
    tools::PfxEffectTemplate effect;
    effect.duration = 4.0f;
    // The second argument is the group: the short source is in group 2 and the long one in group
    // 0. The offset gives the short source a position that a turn must move.
    tools::PfxEffectSource grouped = Entry("short", 2);
    grouped.offset = {1.0f, 0.0f, 0.0f};
    effect.sources = {grouped, Entry("long", 0)};
    RegisterEffect(effect, {shortSource, longSource});
    Tavik_PFX_Entity_Effect* pfx = Find(Make(Tavik_Vector_3(0.0f, 0.0f, 5.0f)));
    ASSERT_NE(pfx, nullptr);
    Tavik_Matrix_3x3 quarter;
    // Each column is where an axis ends up, so x maps to -z. The offset (1, 0, 0) becomes (0, 0,
    // -1), which puts the source at z = 5 - 1 = 4.
    quarter.SetColumn(0, {0.0f, 0.0f, -1.0f});
    quarter.SetColumn(1, {0.0f, 1.0f, 0.0f});
    quarter.SetColumn(2, {1.0f, 0.0f, 0.0f});
    pfx->SetOrientation(quarter, 2);
    EXPECT_EQ(*pfx->GetOrientation(), Tavik_Matrix_3x3()) << "group 2 leaves the effect's own orientation";
    EXPECT_EQ(pfx->GetSource(0)->m_xOrientation, quarter);
    EXPECT_NEAR(pfx->GetSource(0)->m_xPosition.z, 4.0f, 1e-6f) << "its offset turned with it";
    EXPECT_EQ(pfx->GetSource(1)->m_xOrientation, Tavik_Matrix_3x3());
    // Group 0 does change the effect's own orientation, and the long source follows it.
    pfx->SetOrientation(quarter, 0);
    EXPECT_EQ(*pfx->GetOrientation(), quarter);
    EXPECT_EQ(pfx->GetSource(1)->m_xOrientation, quarter);

    // A source's age is the effect's age times the effect duration over the source duration: 0.5 *
    // 4 / 2 = 1.0 for the short source and 0.5 * 4 / 4 = 0.5 for the long one.
    pfx->SetAge(0.5f);
    EXPECT_FLOAT_EQ(pfx->GetSource(0)->m_fAge, 1.0f) << "a 2 s source of a 4 s effect";
    EXPECT_FLOAT_EQ(pfx->GetSource(1)->m_fAge, 0.5f);
    EXPECT_EQ(pfx->GetSource(2), nullptr);
    EXPECT_EQ(pfx->GetSource(-1), nullptr) << "negative indices name no source";
}

TEST_F(PfxEffects, AMovingEffectsBoxCoversWhereItsParticlesMayStill) {
    RegisterTimed(10.0f, 10.0f, 0x40000000u, 1.0f);
    Tavik_PFX_Entity_Effect* pfx = Find(Make(Tavik_Vector_3(0.0f, 0.0f, 5.0f)));
    ASSERT_NE(pfx, nullptr);
    for (int step = 1; step <= 30; ++step) {
        // The position is computed from the step number, so rounding errors do not add up over the
        // 30 moves. The last one ends at x = 3.
        pfx->SetPosition(Tavik_Vector_3(0.1f * static_cast<float>(step), 0.0f, 5.0f), false);
        Frame();
    }
    const Tavik_Bounding_Box& box = pfx->GetBoundingBox();
    EXPECT_LE(box.minX, 0.0f) << "the start of the trail";
    EXPECT_GE(box.maxX, 3.0f) << "and where it is now";
    // The movement is that of the last step alone, 3.0 - 2.9, not the whole distance of 3.
    EXPECT_NEAR(pfx->m_xMovement.x, 0.1f, 1e-5f);
    // The jump from x = 3 to 50 would otherwise count as a movement of 47 units.
    pfx->SetPosition(Tavik_Vector_3(50.0f, 0.0f, 5.0f), true);
    EXPECT_EQ(pfx->m_xMovement, Tavik_Vector_3()) << "a teleport is no movement";
}

TEST_F(PfxEffects, AHUDTemplateMakesHUDEffectsWithoutDepthTest) {
    RegisterTimed(1.0f, 1.0f, 0x00400000u);
    Tavik_PFX_Entity_Effect* pfx = Find(Make());
    ASSERT_NE(pfx, nullptr);
    // Make passes only 0x0F, so these three bits have to come from the template's flag. Comparing
    // the masked value with the full mask requires all of them, not just one.
    EXPECT_EQ(pfx->GetFlags() & 0x1810, 0x1810);
    EXPECT_EQ(pfx->GetRenderType(), 1);
}


// A minimal concrete effect with no sources or particles: Render and Update do nothing, which
// leaves the base class's box and module culling to be tested alone.
class BoxOnlyEffect : public Tavik_PFX_Effect {
public:
    BoxOnlyEffect() : Tavik_PFX_Effect(0x0F) {}
    void Render() override {}
    void Update() override {}
};

// A box over more modules than the list holds gives module culling up after 30 rebuilds in a row and
// tries again 1,200 frames later; meanwhile the staggered exact test answers.
TEST_F(PfxEffects, SeventeenModulesAbandonTheModuleListFor1200Frames) {
    Tavik_Module_System::Initialise();
    tools::LevelWorld world;
    for (int module = 0; module < 17; ++module) {
        tools::LevelModule room;
        room.name = "room" + std::to_string(module);
        // Rooms are centred 3 units apart, from x = 0 to x = 48.
        room.position = {3.0f * static_cast<float>(module), 0.0f, 10.0f};
        room.mesh = tools::LevelWorldWriter::BoxRoom(2.0f, 2.0f, 2.0f);
        world.modules.push_back(room);
    }
    tools::ChunkWriter chunks;
    tools::LevelWorldWriter::World(chunks, world);
    ASSERT_TRUE(Load(chunks));
    // The test depends on the full 17: with fewer rooms loaded the list might fit and culling
    // would never be given up.
    ASSERT_EQ(Tavik_Module_System::s_xHandler.GetNumModules(), 17);

    BoxOnlyEffect* effect = new BoxOnlyEffect;
    // The box runs from x = -1 to 50 at the rooms' depth, so it takes in the centres of all 17.
    effect->SetBoundingBox(Tavik_Bounding_Box(-1.0f, 50.0f, -1.0f, 0.0f, 9.0f, 11.0f));
    // The frame number is set by hand from here on. The answer is kept within a frame, so each
    // call needs a new number to work it out again.
    const uint32_t start = Tavik_Timers::s_uFrameNumber;
    // The first rebuild follows none; each of the next 30 follows one in the frame before.
    for (uint32_t frame = 1; frame <= 30; ++frame) {
        Tavik_Timers::s_uFrameNumber = start + frame;
        effect->GetCameraFlags(false);
        ASSERT_FALSE(effect->IsModuleListValid()) << "17 do not fit: rebuilt every frame";
        ASSERT_FALSE(effect->IsModuleCullingAbandoned()) << frame;
    }
    // This is the 31st rebuild and the 30th to follow directly on another, which reaches the
    // limit.
    Tavik_Timers::s_uFrameNumber = start + 31;
    effect->GetCameraFlags(false);
    EXPECT_TRUE(effect->IsModuleCullingAbandoned()) << "after 30 rebuilds in a row";
    // Tests both sides of the boundary, 1,199 and 1,200 frames after giving up. The frames between
    // are skipped without a call, so the wait goes by frame number and not by the number of
    // queries.
    Tavik_Timers::s_uFrameNumber = start + 31 + 1199;
    effect->GetCameraFlags(false);
    EXPECT_TRUE(effect->IsModuleCullingAbandoned());
    Tavik_Timers::s_uFrameNumber = start + 31 + 1200;
    effect->GetCameraFlags(false);
    // The 17 modules still do not fit, yet one failed retry does not give culling up again: the
    // run of rebuilds starts over.
    EXPECT_FALSE(effect->IsModuleCullingAbandoned()) << "tried again 1,200 frames later";

    // A box that fits keeps its list while it stays the same.
    effect->SetBoundingBox(Tavik_Bounding_Box(-1.0f, 1.0f, -1.0f, 0.0f, 9.0f, 11.0f));
    // The new box ends at x = 1, while the second room is centred on x = 3, so the list has far
    // fewer modules to hold.
    Tavik_Timers::s_uFrameNumber += 5;
    effect->GetCameraFlags(false);
    EXPECT_TRUE(effect->IsModuleListValid());

    // Effects are cleared first, while the modules they are culled against are still loaded.
    Tavik_PFX_System::ClearAllEffects();
    Tavik_Environment_System::Reset();
    Tavik_Module_System::Reset();
}

}  // namespace Tavik_PFX_Entity_Effect_test_scope
}  // namespace
