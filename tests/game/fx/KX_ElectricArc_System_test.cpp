// Electric arcs: a segment struck per advancing frame from the three arc templates at a tenth to under
// half their radius, none while the game time stands still (the light still follows the ends), lives
// that expire (0 at once, 0.1 after its time) or never (negative), 32 arcs at most, and handles that keep
// counting across a reset.
#include "game/fx/KX_ElectricArc_System.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "game/fx/KX_BeamTemplates.h"

namespace {
namespace KX_ElectricArc_System_test_scope {

// Runs the arc system on real beam and light pools, with a game time the test sets by hand. Step
// writes the frame length and updates the arcs; a test then reads back the beams struck, the arc's
// light, or whether a handle still finds its arc. The time, templates, tiles and pools are global,
// so SetUp and TearDown have to bracket each test.
class ElectricArcTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedStep_ = Tavik_Timers::s_fGameTime;
        Tavik_Photon_System::Initialise();
        // The arc segments' tiles, so that their templates can make beams.
        for (uint32_t index = 0; index < 3; ++index) {
            Tavik_TiledTextureInfo tile;
            // Non-zero edges give the tile an area: a quarter of the texture each way.
            tile.m_fRight = tile.m_fBottom = 0.25f;
            Tavik_TiledTextureManagement::AddTile(
                KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::ELECTRIC_ARC_FIRST + index].m_uTileHash, tile);
        }
        // Has to follow the AddTile calls, since the templates take their tiles by hash.
        Tavik_Beam_System::SetupTemplates(KX_BeamTemplates::s_axTemplates, KX_BeamTemplates::kNumTemplates);
        Tavik_Beam_System::Reset();
        KX_ElectricArc_System::Initialise();
    }
    void TearDown() override {
        // Arcs go first, because one made with a light still points into the photon system shut
        // down below.
        KX_ElectricArc_System::Shutdown();
        Tavik_Beam_System::Reset();
        Tavik_TiledTextureManagement::Shutdown();
        // Run again once the tiles are gone, so that the static templates do not keep what this
        // fixture's tiles gave them.
        Tavik_Beam_System::SetupTemplates(KX_BeamTemplates::s_axTemplates, KX_BeamTemplates::kNumTemplates);
        Tavik_Photon_System::Shutdown();
        Tavik_Timers::s_fGameTime = savedStep_;
    }
    static void Step(float seconds) {
        Tavik_Timers::s_fGameTime = seconds;
        KX_ElectricArc_System::Update();
    }
    // An arc 4 long whose negative life keeps it until it is destroyed or reset; returns its
    // handle, or -1 when refused.
    static int32_t Held(bool withLight = false) {
        return KX_ElectricArc_System::CreateArc({0.0f, -1.0f, 0.0f}, {4.0f, -1.0f, 0.0f}, -2.0f, withLight, false);
    }
    float savedStep_ = 0.0f;
};

TEST_F(ElectricArcTest, EachAdvancingFrameStrikesAThinSegmentOfAnArcTexture) {
    ASSERT_GE(Held(), 0);
    const Tavik_Beam_Template* const first = &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::ELECTRIC_ARC_FIRST];
    bool kinds[3] = {};
    // The arc runs from x = 0 to x = 4, so a segment starting at x = 0 counts as forwards and one
    // starting elsewhere as backwards.
    bool forwards = false;
    bool backwards = false;
    // Texture and direction vary by chance; with even picks, 60 frames miss one of three textures
    // about once in ten billion runs.
    for (int frame = 0; frame < 60; ++frame) {
        const uint32_t before = Tavik_Beam_System::GetNumActiveBeams();
        Step(1.0f / 60.0f);
        ASSERT_EQ(Tavik_Beam_System::GetNumActiveBeams(), before + 1) << frame;
        // A new beam joins at the end of the active list, so the count from before the step is its
        // index.
        const Tavik_Beam* const segment = Tavik_Beam_System::GetActiveBeam(before);
        ASSERT_NE(segment, nullptr);
        // The three arc templates lie side by side, so the pointer difference is the texture's
        // number, 0 to 2.
        const ptrdiff_t kind = segment->m_pxTemplate - first;
        ASSERT_GE(kind, 0);
        ASSERT_LT(kind, 3);
        kinds[kind] = true;
        EXPECT_FLOAT_EQ(segment->m_fLife, KX_SFX_ElectricArc::kSegmentLife);
        float nearRadius = 0.0f;
        float farRadius = 0.0f;
        segment->CalcCurRadii(nearRadius, farRadius);
        EXPECT_GE(nearRadius, 0.06f - 1e-6f);
        EXPECT_LT(nearRadius, 0.26f);
        EXPECT_EQ(nearRadius, farRadius);
        (segment->m_xStart.x == 0.0f ? forwards : backwards) = true;
        // The beams run out by themselves: keep the pool from filling over the frames.
        Tavik_Beam_System::DeallocateBeam(segment->m_uID);
    }
    EXPECT_TRUE(kinds[0] && kinds[1] && kinds[2]) << "all three textures";
    EXPECT_TRUE(forwards && backwards) << "struck both ways";
}

TEST_F(ElectricArcTest, StoppedTimeStrikesNothingAndTheLightOnlyFollowsTheEnds) {
    const int32_t handle = Held(true);
    KX_SFX_ElectricArc* const arc = KX_ElectricArc_System::GetArc(handle);
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(arc->m_pxLight, nullptr);
    EXPECT_EQ(arc->m_pxLight->m_fRange, 4.0f);
    EXPECT_EQ(arc->m_pxLight->m_xPosition, Tavik_Vector_3(2.0f, -1.0f, 0.0f));
    // The ends are now 6 apart and their midpoint is (0, -1, 3), where the light must move even in
    // a step of no time.
    arc->m_xEnd = Tavik_Vector_3(0.0f, -1.0f, 6.0f);
    Step(0.0f);
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 0u);
    EXPECT_EQ(arc->m_pxLight->m_fRange, 4.0f) << "no flicker while time stands";
    EXPECT_EQ(arc->m_pxLight->m_xPosition, Tavik_Vector_3(0.0f, -1.0f, 3.0f));
    EXPECT_EQ(arc->m_fLife, -2.0f);
    Step(0.02f);
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 1u);
    // The range flickers within 1 of 4 although the ends are 6 apart: it does not come from the
    // arc's length.
    EXPECT_GE(arc->m_pxLight->m_fRange, 3.0f);
    EXPECT_LT(arc->m_pxLight->m_fRange, 5.0f);
    // Destroying the arc gives its light back.
    const uint32_t lights = Tavik_Photon_System::GetNumberOfDynamicPhotons();
    KX_ElectricArc_System::DestroyArc(handle);
    EXPECT_EQ(KX_ElectricArc_System::GetArc(handle), nullptr);
    EXPECT_EQ(Tavik_Photon_System::GetNumberOfDynamicPhotons(), lights - 1);
}

TEST_F(ElectricArcTest, LivesRunOutToTheUpdateThatReachesZeroAndNegativeOnesNever) {
    struct Case {
        const char* name;
        float life;
        int updatesToLive;  // -1: never destroyed
    };
    // A life of 0.1 goes to 0.05, then to exactly 0, and the arc is destroyed in that second
    // update. A life of 0 goes in its first, so only lives negative from the start are held.
    const Case cases[] = {{"life 0: updated once and destroyed", 0.0f, 1},
                          {"life 0.1 in steps of 0.05", 0.1f, 2},
                          {"negative: held", -2.0f, -1}};
    for (const Case& c : cases) {
        // Clears the previous case's arcs and beams, so that the beam count below belongs to this
        // case alone.
        KX_ElectricArc_System::Reset();
        Tavik_Beam_System::Reset();
        const int32_t handle = KX_ElectricArc_System::CreateArc({0, 0, 0}, {1, 0, 0}, c.life, false, false);
        ASSERT_GE(handle, 0) << c.name;
        int updates = 0;
        // The cap ends the loop for the held arc, after 200 steps or 10 seconds of game time.
        while (KX_ElectricArc_System::GetArc(handle) != nullptr && updates < 200) {
            Step(0.05f);
            ++updates;
        }
        EXPECT_EQ(updates, c.updatesToLive < 0 ? 200 : c.updatesToLive) << c.name;
        EXPECT_GE(Tavik_Beam_System::GetNumActiveBeams(), 1u) << c.name << ": even the last update strikes";
    }
}

TEST_F(ElectricArcTest, TheThirtyThirdIsRefusedAndHandlesKeepCountingAcrossAReset) {
    std::vector<int32_t> handles;
    for (uint32_t index = 0; index < KX_ElectricArc_System::kMaxArcs; ++index) {
        handles.push_back(Held());
        ASSERT_GE(handles.back(), 0);
    }
    // A refusal uses up no handle: the last line of this test expects the number right after the
    // 32nd.
    EXPECT_EQ(Held(), -1);
    EXPECT_EQ(KX_ElectricArc_System::GetNumberOfArcs(), KX_ElectricArc_System::kMaxArcs);
    KX_ElectricArc_System::DestroyArc(handles[3]);
    // Destroying a handle twice, or -1, must do nothing; the count below drops by one only.
    KX_ElectricArc_System::DestroyArc(handles[3]);
    KX_ElectricArc_System::DestroyArc(-1);
    EXPECT_EQ(KX_ElectricArc_System::GetNumberOfArcs(), KX_ElectricArc_System::kMaxArcs - 1);
    EXPECT_NE(KX_ElectricArc_System::GetArc(handles[31]), nullptr) << "the last one moved into the gap";
    KX_ElectricArc_System::Reset();
    EXPECT_EQ(KX_ElectricArc_System::s_ppxCurrentArcs, nullptr);
    EXPECT_EQ(KX_ElectricArc_System::GetArc(handles[0]), nullptr);
    // Reset left the array null, so CreateArc has to provide it again without another Initialise.
    // Numbering goes on, so a handle kept from before the reset cannot name the new arc.
    EXPECT_EQ(Held(), handles.back() + 1);
}

}  // namespace KX_ElectricArc_System_test_scope
}  // namespace
