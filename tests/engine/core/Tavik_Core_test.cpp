/*
 * Checks the order in which the engine starts, resets and shuts down its systems, by running each
 * phase with the call trace on and comparing the recorded text with a full list. Because whole
 * lists are compared, a missing, extra or swapped call fails the test. The phases depend on each
 * other: the early start comes before the late one, and a started engine has to be shut down
 * before the next test. Further tests cover what start-up makes possible, such as loading a
 * subtitle file, and run the whole program once with its main loop told to quit. The engine, the
 * settings and the trace are shared by the whole process, so the tests put back what they change.
 */
#include "engine/core/Tavik_Core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/settings.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/platform/Tavik_Wii_ROMFont.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "game/core/KX_Core.h"
#include "tests/engine/core/Tavik_CallTraceSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace Tavik_Core_test_scope {

using call_trace_test::Trace;

// Keeps only the calls that name one of the given prefixes, so a table can check one layer of calls.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& prefixes) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        for (const std::string& prefix : prefixes) {
            // Searching backwards from position 0 can only match at the start, so this is a
            // "starts with" test that does not scan the rest of the string.
            if (call.rfind(prefix, 0) == 0) {
                kept.push_back(call);
                // A call that fits two of the prefixes is kept once, and the order of the calls is
                // preserved.
                break;
            }
        }
    }
    return kept;
}

// Each order is traced from the state the engine is in when the program reaches it: the start-up phases
// before it run untraced, and the engine is shut down again afterwards, so that no test leans on the one
// before it or leaves a started engine (and its memory) to the next.
class TavikCoreOrder : public ::testing::Test {
protected:
    // The early start's trace contains the aspect ratio as text, "4.0f / 3.0f", so a setting left
    // over from another test would change the expected list.
    void SetUp() override { console::settings::SetAspectRatio(console::settings::kAspect4x3); }
    // Runs after a failed check too, so a failing order still leaves the engine shut down for the
    // next test.
    void TearDown() override {
        if (m_bStarted) {
            Tavik_Core::Shutdown();
        }
    }
    // Brings the engine up without tracing. With `late` false it stops between the two phases,
    // which is where the late phase has to be traced from.
    void Start(bool late) {
        Tavik_Core::EarlyInitialise();
        if (late) {
            Tavik_Core::LateInitialise();
        }
        m_bStarted = true;
    }
    // True while TearDown() owes the engine a shutdown. Tests that start or stop the engine
    // without Start() have to set it themselves.
    bool m_bStarted = false;
};

TEST_F(TavikCoreOrder, EarlyInitialise) {
    // A call made inside another appears as its own entry: setting the camera's aspect ratio is
    // part of Tavik_Core::PlatformInitialise(), which stands a few entries before it.
    const std::vector<std::string> expected = {
        "Tavik_Timers::Initialise()",
        "Tavik_FileAccess::Initialise()",
        "Tavik_HashedLocalisedText::Initialise()",
        "Tavik_FMVSubtitles::Initialise()",
        "Tavik_Core::PlatformInitialise()",
        "console::disc::Init()",
        "Tavik_Wii_NAND::Initialise()",
        "Tavik_Camera::SetPhysicalScreenAspectRatio(4.0f / 3.0f)",
        "Tavik_Core::PlatformProject_EarlyInitialise()",
        "Tavik_Render::Initialise()",
        "Tavik_Camera::SetToDefaults()",
        "Tavik_Random::Initialise()",
        "Tavik_UserInput::Initialise()",
        "Tavik_Environment_System::Initialise()",
        "Tavik_Module_System::Initialise()",
        "Tavik_Material_System::Initialise()",
        "Tavik_Texture_Management::Initialise()",
        "Tavik_Font_System::Initialise()",
        "Tavik_TiledTextureManagement::Initialise()",
    };
    EXPECT_EQ(Trace([] { Tavik_Core::EarlyInitialise(); }), expected);
    // The traced call started the engine without going through Start(), so the flag is set by hand
    // to have TearDown() shut it down.
    m_bStarted = true;
}

TEST_F(TavikCoreOrder, LateInitialise) {
    // Only the early phase runs here. Start() has already set the flag, so the late phase traced
    // below is covered by the same shutdown.
    Start(false);
    // Some entries carry no class name, and "Platform_Initialise()" occurs twice. Such entries are
    // told apart only by their place in the list, so keep each beside its neighbours when adding a
    // system.
    const std::vector<std::string> expected = {
        "Tavik_Core::PlatformProject_LateInitialise()",
        "Tavik_GX::LoadRequiredTextures()",
        "Tavik_TextureAnimation_System::Initialise()",
        "Tavik_Animation_System::Initialise()",
        "Tavik_GI_Solution::Initialise()",
        "Tavik_Lighting_System::Initialise()",
        "Tavik_Dynamics_System::Initialise()",
        "Tavik_Debugging::Initialise()",
        "Tavik_Sound_System::Initialise()",
        "Tavik_AI_Navigation_System::Initialise()",
        "Tavik_SpecialFX_System::Initialise()",
        "Tavik_Shard_System::Initialise()",
        "Tavik_Decal_System::Initialise()",
        "Tavik_Corona_System::Initialise()",
        "Tavik_Skybox::Initialise()",
        "Tavik_Weather_System::Initialise()",
        "Tavik_Fog::Reset()",
        "Platform_Reset()",
        "Tavik_Fog::Initialise()",
        "Platform_Initialise()",
        "Tavik_PFX_System::Initialise()",
        "Tavik_PerlinNoise_System::Initialise()",
        "Tavik_Beam_System::Initialise()",
        "Tavik_FullScreenSFX_System::Initialise()",
        "Tavik_DepthOfField_System::Initialise()",
        "Tavik_Water_System::Initialise()",
        "Platform_Initialise()",
        "Tavik_GX_Fog::Initialise()",
        "Tavik_GX_Water::Initialise()",
        "Project_Initialise()",
        "KX_SFX_Blur::Initialise()",
        "KX_ElectricArc_System::Initialise()",
        "KX_SpecialFX_System::Platform_Initialise()",
        "Tavik_StaticCorona_System::Initialise()",
        "Tavik_ClassifiedList_System::Initialise()",
        "Tavik_Entity_System::Initialise()",
        "Tavik_EngineEntity_Factory::Register()",
        "Tavik_CutsceneEntity_Factory::Register()",
        "Tavik_StaticMessage_System::Initialise()",
        "Tavik_Cutscene_System::Initialise()",
        "Tavik_Shape_System::Initialise()",
        "Tavik_Fragment_System::Initialise()",
        "Tavik_ShapeSound_System::Initialise()",
        "Tavik_ModuleReverb_System::Initialise()",
        "Tavik_Physics_System::Initialise()",
    };
    EXPECT_EQ(Trace([] { Tavik_Core::LateInitialise(); }), expected);
}

TEST_F(TavikCoreOrder, ShutdownIsItsOwnOrderWithPhysicsLast) {
    Start(true);
    // Cleared before the traced shutdown, so that TearDown() does not shut the engine down a
    // second time.
    m_bStarted = false;
    // This is not the start-up order reversed, so do not derive one list from the other.
    // Tavik_Timers is the first system to start but the eighth entry here, while
    // Tavik_Physics_System is last in both.
    const std::vector<std::string> expected = {
        "Tavik_Render::EarlyShutdown()",
        "Tavik_ModuleReverb_System::Shutdown()",
        "Tavik_ShapeSound_System::Shutdown()",
        "Tavik_HashedLocalisedText::Shutdown()",
        "Tavik_FMVSubtitles::Shutdown()",
        "Tavik_Fragment_System::Shutdown()",
        "Tavik_Shape_System::Shutdown()",
        "Tavik_Timers::Shutdown()",
        "Tavik_Cutscene_System::Shutdown()",
        "Tavik_StaticCorona_System::Shutdown()",
        "Tavik_Entity_System::Shutdown()",
        "Tavik_ClassifiedList_System::Shutdown()",
        "Tavik_SpecialFX_System::Shutdown()",
        "Project_Shutdown()",
        "KX_SFX_Blur::Platform_Shutdown()",
        "KX_ElectricArc_System::Shutdown()",
        "KX_SpecialFX_System::Platform_Shutdown()",
        "Platform_Shutdown()",
        "Tavik_GX_Fog::Shutdown()",
        "Tavik_GX_Water::Shutdown()",
        "Tavik_Water_System::Shutdown()",
        "Tavik_DepthOfField_System::Shutdown()",
        "Tavik_FullScreenSFX_System::Shutdown()",
        "Tavik_Beam_System::Shutdown()",
        "Tavik_Weather_System::Shutdown()",
        "Platform_Shutdown()",
        "Tavik_Fog::Shutdown()",
        "Tavik_Skybox::Shutdown()",
        "Tavik_Corona_System::Shutdown()",
        "Tavik_Decal_System::Shutdown()",
        "Tavik_Shard_System::Shutdown()",
        "Tavik_PFX_System::Shutdown()",
        "Tavik_AI_Navigation_System::Shutdown()",
        "Tavik_StaticMessage_System::Shutdown()",
        "Tavik_Dynamics_System::Shutdown()",
        "Tavik_GI_Solution::Shutdown()",
        "Tavik_Lighting_System::Shutdown()",
        "Tavik_Sound_System::Shutdown()",
        "Tavik_Animation_System::Shutdown()",
        "Tavik_TextureAnimation_System::Shutdown()",
        "Tavik_TiledTextureManagement::Shutdown()",
        "Tavik_Texture_Management::Shutdown()",
        "Tavik_Material_System::Shutdown()",
        "Tavik_UserInput::Shutdown()",
        "Tavik_Environment_System::Shutdown()",
        "Tavik_Module_System::Shutdown()",
        "Tavik_Font_System::Shutdown()",
        "Tavik_LocalisedText::Shutdown()",
        "Tavik_FileAccess::Shutdown()",
        "Tavik_Render::LateShutdown()",
        "Tavik_Core::PlatformShutdown()",
        "Tavik_Wii_NAND::Shutdown()",
        "Tavik_Physics_System::Shutdown()",
    };
    EXPECT_EQ(Trace([] { Tavik_Core::Shutdown(); }), expected);
}

TEST_F(TavikCoreOrder, ResetBetweenLevelsLeavesLongLivedSystemsAlone) {
    // A reset is made on a fully started engine. The engine stays started afterwards, and
    // TearDown() shuts it down.
    Start(true);
    const std::vector<std::string> expected = {
        "Tavik_Render::Reset()",
        "Tavik_Core::PlatformReset()",
        "Tavik_Entity_System::Reset()",
        "Tavik_NetMsg_System::Reset()",
        "Tavik_Dynamics_System::Reset()",
        "Tavik_AI_Navigation_System::Reset()",
        "Tavik_StaticMessage_System::Reset()",
        "Tavik_Environment_System::Reset()",
        "Tavik_Cutscene_System::Reset()",
        "Tavik_Skybox::ClearSkyboxObjectList()",
        "Tavik_Animation_System::Reset()",
        "Tavik_Module_System::Reset()",
        "Tavik_LocalisedText::ResetPages(0)",
        "Tavik_StaticCorona_System::Reset()",
        "Tavik_TextureAnimation_System::Reset()",
        "Tavik_TiledTextureManagement::Reset()",
        "Tavik_Texture_Management::Reset()",
        "Tavik_Material_System::Reset()",
        "Tavik_Timers::Reset()",
        "Tavik_SpecialFX_System::Reset()",
        "Project_Reset()",
        "KX_ElectricArc_System::Reset()",
        "KX_SFX_Blur::Reset()",
        "KX_SpecialFX_System::Platform_Reset()",
        "Platform_Reset()",
        "Tavik_DepthOfField_System::Reset()",
        "Tavik_FullScreenSFX_System::Reset()",
        "Tavik_Beam_System::Reset()",
        "Tavik_Weather_System::Reset()",
        "Tavik_Fog::Reset()",
        "Platform_Reset()",
        "Tavik_Skybox::Reset()",
        "Tavik_Corona_System::Reset()",
        "Tavik_Decal_System::Reset()",
        "Tavik_Shard_System::Reset()",
        "Tavik_PFX_System::Reset()",
        "Tavik_Water_System::Reset()",
        "Tavik_Sound_System::Reset()",
        "Tavik_GI_Solution::Reset()",
        "Tavik_Lighting_System::Reset()",
        "Tavik_Shape_System::Reset()",
        "Tavik_Fragment_System::Reset()",
        "Tavik_ShapeSound_System::Reset()",
        "Tavik_ModuleReverb_System::Reset()",
        "Tavik_Physics_System::Reset()",
    };
    // Kept in a variable because it is checked twice, and a second reset would be a different run.
    const std::vector<std::string> calls = Trace([] { Tavik_Core::Reset(); });
    EXPECT_EQ(calls, expected);
    // The full list above already leaves these systems out. Naming them keeps the rule in force
    // when someone extends that list: a reset added for one of them still fails here, with the
    // system's name in the message.
    for (const char* untouched : {"Tavik_FileAccess", "Tavik_UserInput", "Tavik_Font_System",
                                  "Tavik_HashedLocalisedText", "Tavik_ClassifiedList_System", "Tavik_Random"}) {
        EXPECT_TRUE(Only(calls, {untouched}).empty()) << untouched;
    }
}

// A video's subtitle file, loaded as the menus load one before the video plays: its SUBT chunk is read
// by the reader that the engine's start-up registered, and the engine's shutdown frees the table.
TEST(TavikCoreStartUp, AVideoSubtitleFileLoadsOnceTheEngineHasStarted) {
    tools::ScratchDisc disc;
    tools::ChunkWriter chunks;
    // Each entry gives the start time, the end time and the text hash, as the checks below read
    // them back. The second one has a hash of 0 and still counts as a subtitle.
    tools::TextFileWriter::Subtitles(chunks, {{1.0f, 3.0f, 0x1234u}, {4.0f, 5.0f, 0u}});
    // Ends the chunk list, so it has to follow the last chunk and come before Data() is taken for
    // the file.
    chunks.Terminator();
    disc.WriteFile("subtitle/intro.tvkBE",
                   tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
    console::disc::SetFolder(disc.Path());
    // No reader until the engine starts.
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SUBT"), nullptr);

    // The reader was cleared just above, so the load below can only succeed through one registered
    // by this call, not through one left behind by an earlier test.
    Tavik_Core::EarlyInitialise();
    // The path has a backslash where the file was written with a forward slash, so the load also
    // depends on both naming the same file.
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile("subtitle\\intro.tvkBE", nullptr));
    // A fatal check, because the lines below index the table up to entry 1 and must not run on a
    // shorter one.
    ASSERT_EQ(Tavik_FMVSubtitles::s_iNumSubtitles, 2);
    EXPECT_FLOAT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[0].m_fEnd, 3.0f);
    EXPECT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[0].m_uTextHash, 0x1234u);
    EXPECT_FLOAT_EQ(Tavik_FMVSubtitles::s_pxSubtitles[1].m_fStart, 4.0f);

    // This test does not use the fixture, so no TearDown() shuts the engine down for it.
    Tavik_Core::Shutdown();
    // The count and the pointer are both cleared, so code that loops over the count cannot reach
    // into the freed table.
    EXPECT_EQ(Tavik_FMVSubtitles::s_iNumSubtitles, 0);
    EXPECT_EQ(Tavik_FMVSubtitles::s_pxSubtitles, nullptr);
    // The disc folder is a process-wide setting, so it stops naming the scratch disc before `disc`
    // goes out of scope.
    console::disc::SetFolder("");
}

TEST(TavikCorePlatform, AspectRatioSettingChoosesTheScreenShape) {
    struct Case {
        uint8_t setting;
        float expected;
    };
    // The last row passes 7 and still expects 4:3: a setting that is not the 16:9 one gives the
    // narrow screen.
    for (const Case& c : {Case{console::settings::kAspect16x9, 16.0f / 9.0f},
                          Case{console::settings::kAspect4x3, 4.0f / 3.0f}, Case{7, 4.0f / 3.0f}}) {
        console::settings::SetAspectRatio(c.setting);
        // Called on its own, without the rest of the start-up, since this is the step that turns
        // the setting into the camera's ratio.
        Tavik_Core::PlatformInitialise();
        // The cast makes a failure print the setting as a number. A uint8_t would be printed as a
        // character.
        EXPECT_FLOAT_EQ(Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio, c.expected) << int(c.setting);
    }
    // The setting outlives the test, so it goes back to the value that the fixture uses as well.
    console::settings::SetAspectRatio(console::settings::kAspect4x3);
}

TEST(TavikCoreProgram, ProgramWhoseMainLoopStopsAtOnceStillShutsDownFully) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
    // Set before the program runs, so that its main loop has its reason to stop from the
    // beginning. Trace() returns only once RunProgram() does.
    KX_Core::s_bReadyToQuit = true;
    // The program's start loads the ROM font for the rest of the process: the test gives back the copy
    // this start loaded and puts back whatever was loaded before, so a second start here leaks nothing.
    void* const fontBefore = Tavik_Wii_ROMFont::s_pxFontData;
    // RunProgram() both starts the engine and shuts it down, so this test makes neither call
    // itself.
    const std::vector<std::string> calls = Trace([] { Tavik_Core::RunProgram(); });
    // A changed pointer means that this run loaded a font of its own, and only that copy is freed.
    // With an unchanged pointer the font belongs to whoever loaded it earlier and must stay.
    if (Tavik_Wii_ROMFont::s_pxFontData != fontBefore) {
        Tavik_Wii_MEM2::Free(Tavik_Wii_ROMFont::s_pxFontData);
        Tavik_Wii_ROMFont::s_pxFontData = fontBefore;
    }
    // The flag is global. Left set, it would also end the main loop of a later run at once.
    KX_Core::s_bReadyToQuit = false;
    // Drops the calls of the individual systems, whose order the tests above check in full, and
    // keeps the phase boundaries. The first prefix takes in every traced call of its class; the
    // others name one method each.
    const std::vector<std::string> phases = Only(
        calls, {"Tavik_Wii_ROMFont::", "Tavik_Core::EarlyInitialise", "KX_Core::EarlyInitialise",
                "Tavik_Core::LateInitialise", "KX_Core::LateInitialise", "KX_Core::Shutdown", "Tavik_Core::Shutdown"});
    // The engine goes first in both start phases and last at shutdown, so the game's own phases
    // run while the engine is up.
    const std::vector<std::string> expected = {
        "Tavik_Wii_ROMFont::Initialise()", "Tavik_Core::EarlyInitialise()", "KX_Core::EarlyInitialise()",
        "Tavik_Core::LateInitialise()",    "KX_Core::LateInitialise()",     "KX_Core::Shutdown()",
        "Tavik_Core::Shutdown()",
    };
    EXPECT_EQ(phases, expected);
    // The engine's shutdown ran to its end.
    ASSERT_FALSE(calls.empty());
    // This is also the final entry of the full shutdown list above, so a shutdown that broke off
    // early would end on another call. back() needs a non-empty vector, hence the fatal check
    // before it.
    EXPECT_EQ(calls.back(), "Tavik_Physics_System::Shutdown()");
}

}  // namespace Tavik_Core_test_scope
}  // namespace
