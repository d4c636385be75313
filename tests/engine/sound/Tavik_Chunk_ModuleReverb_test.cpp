// The module reverb chunk, its store, and the reverb type that applies where a listener stands.
#include "engine/sound/Tavik_Chunk_ModuleReverb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/platform/Tavik_Platform_Sound.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace Tavik_Chunk_ModuleReverb_test_scope {

using level_test::ReadChunks;
using tools::ChunkWriter;
using tools::LevelWorldWriter;

// An entry with this value, -1 in the level data, has no type of its own and takes the store's
// default.
constexpr uint32_t kDefault = Tavik_ModuleReverb_Handler::USE_DEFAULT;

Tavik_ModuleReverb_Handler& Store() { return Tavik_ModuleReverb_System::s_xHandler; }

// Types and stored differ in length when the chunk doesn't match the loaded modules. Accepted is
// about the chunk as a whole, which can be taken even though none of its types are kept.
struct ReverbCase {
    const char* name;
    bool environment;
    std::vector<uint32_t> types;  // one per module in the chunk
    bool accepted;
    std::vector<uint32_t> stored;  // per loaded module afterwards (empty: no data)
};

// Three modules are loaded wherever environment is true. Two types for three modules still make a
// table of three, but each entry stays at kDefault because the types can't be matched to modules.
// Without entries, or without modules, there is no table, yet the header's default is stored in
// every case.
const ReverbCase kReverbCases[] = {
    {"OnePerLoadedModule", true, {4, 5, 6}, true, {4, 5, 6}},
    {"CountDiffersLeavesTypesUnset", true, {4, 5}, true, {kDefault, kDefault, kDefault}},
    {"CountZeroKeepsNoData", true, {}, true, {}},
    {"NoEnvironmentKeepsOnlyTheDefault", false, {4, 5, 6}, true, {}},
};

class ModuleReverbChunkTest : public level_test::LevelWorldTest, public testing::WithParamInterface<ReverbCase> {};

TEST_P(ModuleReverbChunkTest, StoresTypesOnlyForTheLoadedModules) {
    if (GetParam().environment) {
        ChunkWriter modules;
        LevelWorldWriter::ModuleList(modules, "level", level_test::ThreeModuleWorld().modules);
        // ReadChunks gives one result per chunk, so a single true means that the module list was
        // taken. It has to come first, as the reverb chunk is measured against the modules already
        // loaded.
        ASSERT_EQ(ReadChunks(modules), std::vector<bool>{true});
    }
    ChunkWriter writer;
    LevelWorldWriter::ModuleReverb(writer, GetParam().types, 0x1234);
    // A conversion left standing by an earlier chunk must not survive this one.
    Tavik_ModuleIndex_Conversion::CheckNumberOfModules(3, 3);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{GetParam().accepted});
    EXPECT_FALSE(Tavik_ModuleIndex_Conversion::ConversionValid);
    // This is an assert because the loop below reads one entry for each expected value, which
    // means little if the sizes differ.
    ASSERT_EQ(Store().GetNumModules(), static_cast<int32_t>(GetParam().stored.size()));
    for (size_t module = 0; module < GetParam().stored.size(); ++module) {
        EXPECT_EQ(Store().GetModuleReverbType(static_cast<int32_t>(module)), GetParam().stored[module]);
    }
    EXPECT_EQ(Store().m_eDefaultReverbType, 0x1234u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleReverbChunkTest, testing::ValuesIn(kReverbCases),
                         [](const testing::TestParamInfo<ReverbCase>& info) { return std::string(info.param.name); });

class ModuleReverbStore : public level_test::LevelWorldTest {
protected:
    // The three-module level, its reverb chunk giving the corridor -1, and the default type 3.
    static void LoadLevel() {
        tools::LevelWorld world = level_test::ThreeModuleWorld();
        // Only the corridor's entry is replaced. The hall keeps the 7 it has in the shared test
        // world, which gives the tests one module with its own type and one that falls back to the
        // default.
        world.modules[1].reverb = kDefault;
        world.reverbHeaderWord = 3;
        ASSERT_EQ(ReadChunks(level_test::WorldChunks(world)), std::vector<bool>(6, true));
    }
    static uint32_t At(const Tavik_Vector_3& position) {
        const uint32_t* type = Tavik_ModuleReverb_System::GetReverbSettings(&position);
        // A null result becomes a value that no test expects, so a missing type shows up as a
        // failed comparison instead of a crash.
        return type != nullptr ? *type : 0xDEADu;
    }
};

TEST_F(ModuleReverbStore, ReverbCountBeyondTheChunkIsRefusedWithoutReadingPastIt) {
    ChunkWriter modules;
    LevelWorldWriter::ModuleList(modules, "level", level_test::ThreeModuleWorld().modules);
    ASSERT_EQ(ReadChunks(modules), std::vector<bool>{true});
    ChunkWriter writer;
    // The header claims three entries but only two words follow. Three modules are loaded, so the
    // count itself is right and the refusal can come only from the chunk's length.
    writer.Begin("MRVB", 0, 0, {3, 0}).U32(1).U32(2).End();
    Tavik_ModuleIndex_Conversion::CheckNumberOfModules(3, 3);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
    EXPECT_FALSE(Tavik_ModuleIndex_Conversion::ConversionValid) << "a refused chunk clears the conversion too";
    EXPECT_EQ(Store().GetModuleReverbType(0), kDefault);
    Tavik_ModuleReverb_System::Reset();
    EXPECT_EQ(Store().GetNumModules(), 0);
    // Asking for a module when there is no table gives kDefault too, so callers need not check for
    // a table first.
    EXPECT_EQ(Store().GetModuleReverbType(0), kDefault);
}

TEST_F(ModuleReverbStore, AListenerGetsItsModulesTypeOrTheDefault) {
    LoadLevel();
    struct Case {
        const char* name;
        Tavik_Vector_3 position;
        uint32_t type;
    };
    // The last two positions lie in no module, so they get the default 3 just as the corridor
    // does, though the corridor gets there through its entry.
    const Case cases[] = {
        {"in the hall", {0.0f, -1.0f, 0.0f}, 7},
        {"in the corridor, whose entry is -1", {20.0f, -1.0f, 0.0f}, 3},
        {"between the rooms", {10.0f, -1.0f, 0.0f}, 3},
        {"far outside the level", {0.0f, -1.0f, 900.0f}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(At(c.position), c.type);
    }
    // Without a position there is no type at all, not even the default: the result is null.
    EXPECT_EQ(Tavik_ModuleReverb_System::GetReverbSettings(nullptr), nullptr);
}

TEST_F(ModuleReverbStore, ATableThatNoLongerMatchesTheModulesGivesTheDefault) {
    LoadLevel();
    ASSERT_EQ(At({0.0f, -1.0f, 0.0f}), 7u);
    ASSERT_TRUE(Store().AllocateModuleData(2));
    Store().SetModuleReverbType(0, 8);
    // The default is set last because building a new table over an old one puts it back to 0, as
    // ASecondTableInALevelResetsTheDefault shows. The answer 4 is then neither the hall's old 7
    // nor the 8 now in entry 0.
    Store().m_eDefaultReverbType = 4;
    EXPECT_EQ(At({0.0f, -1.0f, 0.0f}), 4u) << "two entries for three modules";
}

TEST_F(ModuleReverbStore, StoringOutsideTheTableChangesNothing) {
    ASSERT_TRUE(Store().AllocateModuleData(3));
    // For a table of three, -1 lies just below the range and 3 just past it. Index 2, the last
    // valid one, is stored into afterwards to show that the limit isn't too tight.
    for (int32_t module : {-1, 3, 1000}) {
        Store().SetModuleReverbType(module, 9);
    }
    for (int32_t module = 0; module < 3; ++module) {
        EXPECT_EQ(Store().GetModuleReverbType(module), kDefault);
    }
    Store().SetModuleReverbType(2, 9);
    EXPECT_EQ(Store().GetModuleReverbType(2), 9u);
    // Allocating for 0 modules succeeds and removes the table that was there.
    ASSERT_TRUE(Store().AllocateModuleData(0));
    EXPECT_FALSE(Store().HasTable());
    Store().SetModuleReverbType(0, 9);  // no table: nothing to store into
    EXPECT_EQ(Store().GetNumModules(), 0);
}

TEST_F(ModuleReverbStore, ASecondTableInALevelResetsTheDefault) {
    LoadLevel();
    // The carried default is what the chunk's header says, and the default type is what the store
    // holds once the whole chunk has been read. They differ where a table was rebuilt.
    struct Step {
        const char* name;
        std::vector<uint32_t> types;
        uint32_t carriedDefault;
        uint32_t defaultType;
        uint32_t inHall;
        uint32_t inCorridor;
    };
    // The steps build on each other, since the level is loaded only once. In the first, the hall
    // keeps 7 from the level's own table while the corridor follows the new default 5. In the
    // last, two types for three modules leave the entries unset, so both rooms get the default, by
    // then 0.
    const Step steps[] = {
        // Only the default changes; the table stays.
        {"a chunk without entries", {}, 5, 5, 7, 5},
        // A second table replaces the first; rebuilding it sets the default back to 0 after the
        // header gave it.
        {"a second chunk", {1, 2, kDefault}, 6, 0, 1, 2},
        {"a second chunk whose corridor takes the default", {1, kDefault, 2}, 6, 0, 1, 0},
        {"a chunk for other modules", {1, 2}, 8, 0, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ChunkWriter writer;
        LevelWorldWriter::ModuleReverb(writer, step.types, step.carriedDefault);
        ASSERT_EQ(ReadChunks(writer), std::vector<bool>{true});
        EXPECT_EQ(Store().m_eDefaultReverbType, step.defaultType);
        EXPECT_EQ(At({0.0f, -1.0f, 0.0f}), step.inHall);
        EXPECT_EQ(At({20.0f, -1.0f, 0.0f}), step.inCorridor);
    }
}

TEST_F(ModuleReverbStore, TheSoundSystemHandsTheConsoleTheListenersReverbWhenItChanges) {
    Tavik_ProjectHooksOverride<Tavik_Sound_System::ProjectHooks> hooks(Tavik_Sound_System::s_xProjectHooks);
    // The sound system starts without the project's own sounds, which this test doesn't need.
    hooks->pfnLoadCoreProjectSounds = [] { return 0; };
    Tavik_Platform_SoundRecorder::Clear();
    Tavik_Platform_SoundRecorder::Enable(true);
    Tavik_Sound_System::Initialise();
    LoadLevel();
    struct Step {
        const char* name;
        Tavik_Vector_3 listener;
        uint32_t current;
        uint32_t consoleCalls;
    };
    // What counts is the type and not the position: the second step moves the listener but stays
    // at 7, so the console hears nothing. The third goes from 7 to 3 and makes one call.
    const Step steps[] = {
        {"walks into the hall", {0.0f, -1.0f, 0.0f}, 7, 1},
        {"stays in the hall", {1.0f, -1.0f, 1.0f}, 7, 0},
        {"moves to the corridor's default", {20.0f, -1.0f, 0.0f}, 3, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Look(step.listener, Tavik_Vector_3(0.0f, 0.0f, 1.0f));
        // The log is emptied after the listener is placed and before Update, so the count covers
        // this step's update alone.
        Tavik_Platform_SoundRecorder::Clear();
        Tavik_Sound_System::Update();
        EXPECT_EQ(Tavik_Sound_System::s_eCurrentReverbType, step.current);
        EXPECT_EQ(Tavik_Platform_SoundRecorder::CountOf(Tavik_Platform_SoundCall::SET_REVERB), step.consoleCalls);
    }
    Tavik_Sound_System::Shutdown();
    // The recorder is shared by the whole process, so it is switched off and emptied for the tests
    // that follow.
    Tavik_Platform_SoundRecorder::Enable(false);
    Tavik_Platform_SoundRecorder::Clear();
}

}  // namespace Tavik_Chunk_ModuleReverb_test_scope
}  // namespace
