// The module reverb chunk and its store.
#include "engine/sound/Tavik_Chunk_ModuleReverb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {

using level_test::ReadChunks;
using tools::ChunkWriter;
using tools::LevelWorldWriter;

struct ReverbCase {
    const char* name;
    bool environment;
    std::vector<uint32_t> types;  // one per module in the chunk
    bool accepted;
    std::vector<uint32_t> stored;  // per loaded module afterwards (empty: no data)
};

const ReverbCase kReverbCases[] = {
    {"OnePerLoadedModule", true, {4, 5, 6}, true, {4, 5, 6}},
    {"CountDiffersLeavesTypesUnset", true, {4, 5}, true, {0, 0, 0}},
    {"CountZeroKeepsNoData", true, {}, true, {}},
    {"NoEnvironment", false, {4, 5, 6}, false, {}},
};

class ModuleReverbChunkTest : public level_test::LevelWorldTest, public testing::WithParamInterface<ReverbCase> {};

TEST_P(ModuleReverbChunkTest, StoresTypesOnlyForTheLoadedModules) {
    if (GetParam().environment) {
        ChunkWriter modules;
        LevelWorldWriter::ModuleList(modules, "level", level_test::ThreeModuleWorld().modules);
        ASSERT_EQ(ReadChunks(modules), std::vector<bool>{true});
    }
    ChunkWriter writer;
    LevelWorldWriter::ModuleReverb(writer, GetParam().types, 0x1234);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{GetParam().accepted});
    ASSERT_EQ(Tavik_ModuleReverb_System::GetNumModules(), static_cast<int32_t>(GetParam().stored.size()));
    for (size_t module = 0; module < GetParam().stored.size(); ++module) {
        EXPECT_EQ(Tavik_ModuleReverb_System::GetModuleReverbType(static_cast<int32_t>(module)), GetParam().stored[module]);
    }
    EXPECT_EQ(Tavik_ModuleReverb_System::s_uFirstWord, GetParam().environment ? 0x1234u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleReverbChunkTest, testing::ValuesIn(kReverbCases),
                         [](const testing::TestParamInfo<ReverbCase>& info) { return std::string(info.param.name); });

class ModuleReverbStore : public level_test::LevelWorldTest {};

TEST_F(ModuleReverbStore, ReverbCountBeyondTheChunkIsRefusedWithoutReadingPastIt) {
    ChunkWriter modules;
    LevelWorldWriter::ModuleList(modules, "level", level_test::ThreeModuleWorld().modules);
    ASSERT_EQ(ReadChunks(modules), std::vector<bool>{true});
    ChunkWriter writer;
    writer.Begin("MRVB", 0, 0, {3, 0}).U32(1).U32(2).End();
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
    EXPECT_EQ(Tavik_ModuleReverb_System::GetModuleReverbType(0), 0u);
    Tavik_ModuleReverb_System::Reset();
    EXPECT_EQ(Tavik_ModuleReverb_System::GetNumModules(), 0);
    EXPECT_EQ(Tavik_ModuleReverb_System::GetModuleReverbType(0), 0u);
}

}  // namespace
