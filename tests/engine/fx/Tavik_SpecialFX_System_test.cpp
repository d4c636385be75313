/*
 * Checks which calls the entry points of the effects system make, and in what order, by comparing
 * a recorded trace with lists of call texts. A table pairs operations with their lists and one
 * parameterised test runs its rows, while plain tests on the same fixture vary the fog and sun
 * flags, which decide part of the calls. The fixture starts the system first and then sets those
 * flags to known values. A separate test checks that starting the system registers the chunk
 * readers.
 */
#include "engine/fx/Tavik_SpecialFX_System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_CallTrace.h"
#include "engine/fx/Tavik_Weather_System.h"
#include "engine/render/Tavik_Fog.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "tests/engine/core/Tavik_CallTraceSupport.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_SpecialFX_System_test_scope {

using call_trace_test::Trace;

// A tag whose reader is missing is skipped silently by the loader, so the level would load without its
// sky, weather, water or fog.
TEST(SpecialFXSystem, StartingItRegistersTheReadersOfTheLevelsSkyWeatherWaterAndFog) {
    // Tags are four characters long, hence the space that fills up the last one.
    const char* const tags[] = {"SKYB", "WTHR", "WTPK", "WTCN", "FOG "};
    for (const char* tag : tags) {
        // The reader table is shared by the whole process. Clearing the entries first makes sure
        // that the readers found below come from this start and not from an earlier test.
        Tavik_ChunkLoading_System::SetChunkReader(tools::ChunkWriter::TagID(tag), nullptr);
    }
    Tavik_SpecialFX_System::Initialise();
    for (const char* tag : tags) {
        EXPECT_NE(Tavik_ChunkLoading_System::GetChunkReader(tools::ChunkWriter::TagID(tag)), nullptr) << tag;
    }
    Tavik_SpecialFX_System::Shutdown();
}

// One row of the table: the suffix for the test's name, the static function to run, and the exact
// texts expected from the trace, in order.
struct OrderCase {
    const char* name;
    void (*operation)();
    std::vector<std::string> calls;
};

// Serves both the table test and the plain tests below. The plain ones have no parameter, so they
// must not call GetParam and name their operation themselves.
class SpecialFXOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override {
        Tavik_SpecialFX_System::Initialise();
        m_bFog = Tavik_Fog::s_bFogIsEnabled;
        m_uSunFlags = Tavik_Weather_System::s_uSunFlags;
        // Set after Initialise because starting the weather clears the sun flags. With fog on, the
        // Render row includes the fog hook. With no sun flags the weather draws nothing, so
        // nothing stands between its Render and Render_Late.
        Tavik_Fog::s_bFogIsEnabled = true;
        Tavik_Weather_System::s_uSunFlags = 0;
    }
    void TearDown() override {
        Tavik_Fog::s_bFogIsEnabled = m_bFog;
        Tavik_Weather_System::s_uSunFlags = m_uSunFlags;
        Tavik_SpecialFX_System::Shutdown();
    }
    bool m_bFog = false;
    uint32_t m_uSunFlags = 0;
};

// Nested calls are listed after the call that makes them, and arguments appear as source text, as
// in Update(Tavik_Timers::s_fGameTime), not as values. Shutdown is not the exact reverse of
// Initialise: the project and platform parts do go first, but Tavik_PFX_System goes last although
// it starts midway. The fog test below picks a row by its position, so a row added or moved before
// Render has to be matched there.
const OrderCase kOrderCases[] = {
    {"Initialise",
     &Tavik_SpecialFX_System::Initialise,
     {"Tavik_Shard_System::Initialise()", "Tavik_Decal_System::Initialise()", "Tavik_Corona_System::Initialise()",
      "Tavik_Skybox::Initialise()", "Tavik_Weather_System::Initialise()", "Tavik_Fog::Reset()", "Platform_Reset()",
      "Tavik_Fog::Initialise()", "Platform_Initialise()", "Tavik_PFX_System::Initialise()",
      "Tavik_PerlinNoise_System::Initialise()", "Tavik_Beam_System::Initialise()",
      "Tavik_FullScreenSFX_System::Initialise()", "Tavik_DepthOfField_System::Initialise()",
      "Tavik_Water_System::Initialise()", "Platform_Initialise()", "Tavik_GX_Fog::Initialise()",
      "Tavik_GX_Water::Initialise()", "Project_Initialise()", "KX_SFX_Blur::Initialise()",
      "KX_ElectricArc_System::Initialise()", "KX_SpecialFX_System::Platform_Initialise()"}},
    {"Shutdown",
     &Tavik_SpecialFX_System::Shutdown,
     {"Project_Shutdown()", "KX_SFX_Blur::Platform_Shutdown()", "KX_ElectricArc_System::Shutdown()",
      "KX_SpecialFX_System::Platform_Shutdown()", "Platform_Shutdown()", "Tavik_GX_Fog::Shutdown()",
      "Tavik_GX_Water::Shutdown()", "Tavik_Water_System::Shutdown()", "Tavik_DepthOfField_System::Shutdown()",
      "Tavik_FullScreenSFX_System::Shutdown()", "Tavik_Beam_System::Shutdown()", "Tavik_Weather_System::Shutdown()",
      "Platform_Shutdown()", "Tavik_Fog::Shutdown()", "Tavik_Skybox::Shutdown()", "Tavik_Corona_System::Shutdown()",
      "Tavik_Decal_System::Shutdown()", "Tavik_Shard_System::Shutdown()", "Tavik_PFX_System::Shutdown()"}},
    {"Reset",
     &Tavik_SpecialFX_System::Reset,
     {"Project_Reset()", "KX_ElectricArc_System::Reset()", "KX_SFX_Blur::Reset()",
      "KX_SpecialFX_System::Platform_Reset()", "Platform_Reset()", "Tavik_DepthOfField_System::Reset()",
      "Tavik_FullScreenSFX_System::Reset()", "Tavik_Beam_System::Reset()", "Tavik_Weather_System::Reset()",
      "Tavik_Fog::Reset()", "Platform_Reset()", "Tavik_Skybox::Reset()", "Tavik_Corona_System::Reset()",
      "Tavik_Decal_System::Reset()", "Tavik_Shard_System::Reset()", "Tavik_PFX_System::Reset()",
      "Tavik_Water_System::Reset()"}},
    {"Update",
     &Tavik_SpecialFX_System::Update,
     {"Tavik_Shard_System::Update()", "Tavik_Weather_System::Update()", "Tavik_Beam_System::Update()",
      "Tavik_PFX_System::Update()", "Tavik_FullScreenSFX_System::Update()", "Tavik_DepthOfField_System::Update()",
      "Tavik_Water_System::Update(Tavik_Timers::s_fGameTime)", "Platform_Update()", "Project_Update()",
      "KX_SFX_Blur::Update()", "KX_ElectricArc_System::Update()"}},
    {"RenderEarly",
     &Tavik_SpecialFX_System::RenderEarly,
     {"Platform_RenderEarly()", "Tavik_GX_Water::RenderReflectionTexture()"}},
    {"RenderDecals", &Tavik_SpecialFX_System::RenderDecals, {"Tavik_Decal_System::Render()"}},
    {"RenderSkyboxEffects",
     &Tavik_SpecialFX_System::RenderSkyboxEffects,
     {"Tavik_PFX_System::Render(TAVIK_PFX_RENDER_SKYBOX)", "Tavik_PFX_System::RenderHeatHaze()"}},
    {"Render",
     &Tavik_SpecialFX_System::Render,
     {"Project_Render()", "Tavik_Fog::Platform_Render()", "Tavik_Shard_System::Render()",
      "Tavik_Water_System::Render()", "Tavik_Corona_System::Render()", "Tavik_Beam_System::Render()",
      "Platform_Render()", "Tavik_GX_Fog::Render()", "Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD)",
      "Tavik_PFX_System::RenderHeatHaze()", "Project_RenderLate()", "Tavik_DepthOfField_System::Render()",
      "Tavik_FullScreenSFX_System::Render_Early()", "Tavik_Weather_System::Render()",
      "Tavik_FullScreenSFX_System::Render_Late()"}},
    {"RenderHUDEffects",
     &Tavik_SpecialFX_System::RenderHUDEffects,
     {"Tavik_PFX_System::Render(TAVIK_PFX_RENDER_HUD)", "Tavik_PFX_System::RenderHeatHaze()"}},
};

TEST_P(SpecialFXOrder, MakesItsCallsInTheirFixedOrder) {
    // The fixture has already started the system, so the Initialise row starts it a second time,
    // and after the Shutdown row TearDown shuts it down again. Both operations have to bear being
    // repeated.
    EXPECT_EQ(Trace(GetParam().operation), GetParam().calls);
}

// The row's name ends the test's name, as in MakesItsCallsInTheirFixedOrder/Render, so names must
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Operations, SpecialFXOrder, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// The console's fog pass stays: it checks the flag itself and returns at once.
TEST_F(SpecialFXOrder, FogOffSkipsOnlyTheEnginesFogHook) {
    Tavik_Fog::s_bFogIsEnabled = false;
    // Row 7, counted from 0, is Render. Its second entry is Tavik_Fog::Platform_Render(), the one
    // call erased below, while Tavik_GX_Fog::Render() stays in the list.
    std::vector<std::string> expected = kOrderCases[7].calls;
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(Trace(&Tavik_SpecialFX_System::Render), expected);
}

TEST_F(SpecialFXOrder, TheWeatherDrawsHorizonThenSunThenLensFlareByItsFlags) {
    struct Case {
        uint32_t flags;
        std::vector<std::string> calls;
    };
    // 0x7 and 0x5 differ only in bit 0x2, so that bit alone decides the lens flare. Bits 0x1 and
    // 0x4 together bring the horizon and sun glare.
    const Case cases[] = {
        {0, {}},
        {Tavik_Weather_System::SUN_FLAG_LENS_FLARE, {"Platform_RenderLensFlare()"}},
        {0x7, {"Platform_RenderHorizonGlare()", "Platform_RenderSunGlare()", "Platform_RenderLensFlare()"}},
        {0x5, {"Platform_RenderHorizonGlare()", "Platform_RenderSunGlare()"}},
    };
    for (const Case& row : cases) {
        Tavik_Weather_System::s_uSunFlags = row.flags;
        EXPECT_EQ(Trace(&Tavik_Weather_System::Render), row.calls) << row.flags;
    }
}

// The chunk reader fills the flags after start-up; a new start-up clears them.
TEST_F(SpecialFXOrder, StartingTheWeatherClearsTheSunFlags) {
    // The fixture leaves the flags at 0, so they need another value first or the check would prove
    // nothing.
    Tavik_Weather_System::s_uSunFlags = 0x7;
    Tavik_Weather_System::Initialise();
    EXPECT_EQ(Tavik_Weather_System::s_uSunFlags, 0u);
}

}  // namespace Tavik_SpecialFX_System_test_scope
}  // namespace
