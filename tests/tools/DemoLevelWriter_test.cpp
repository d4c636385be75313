// The demo level's world loads whole: every world, atmosphere and sound chunk it carries is taken by its
// reader, and the rooms, trees, links and start positions come out where the level places them; its
// emitters start and stop as a camera walks from one room into the other.
#include "tools/lib/DemoLevelWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"
#include "tests/tools/LevelLoadFixture.h"

namespace {
namespace DemoLevelWriter_test_scope {

class DemoLevelLoad : public LevelLoadTest {};

TEST_F(DemoLevelLoad, NoReaderRefusesAChunk) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    const std::vector<std::string> tags = TagsRead();
    for (const char* tag : {"EMOD", "LBAB", "MLIN", "MRVB", "STPS", "FOG ", "SKYB", "LITE", "WTHR", "RSCF", "PHON"}) {
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag << " was not read";
    }
}

TEST_F(DemoLevelLoad, RoomsLinksAndStartPositions) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    Tavik_Module_Handler& handler = Tavik_Module_System::s_xHandler;
    ASSERT_EQ(handler.GetNumModules(), 2);
    for (int32_t module = 0; module < 2; ++module) {
        ASSERT_NE(handler.GetCollisionMeshForModule(module), nullptr) << module;
        EXPECT_NE(handler.GetPolygonTree(module), nullptr) << module;
    }
    EXPECT_TRUE(handler.IsModuleLinked(0, 1));
    EXPECT_TRUE(handler.IsModuleLinked(1, 0));
    EXPECT_EQ(handler.GetModuleIndexFromPosition({-5.0f, -1.0f, 5.0f}, -1, false), 0);
    EXPECT_EQ(handler.GetModuleIndexFromPosition({17.0f, -1.0f, 2.0f}, -1, false), 1);
    EXPECT_EQ(handler.GetModuleIndexFromPosition({0.0f, -1.0f, 30.0f}, -1, false), -1);

    Tavik_Environment* environment = Tavik_Environment_System::s_pxCurrentEnvironment;
    ASSERT_NE(environment, nullptr);
    ASSERT_EQ(environment->GetNumStartPositions(), 2);
    // Each start position stands in a room, just above its floor.
    EXPECT_EQ(handler.GetModuleIndexFromPosition(*environment->GetStartPosition(0), -1, false), 0);
    EXPECT_EQ(handler.GetModuleIndexFromPosition(*environment->GetStartPosition(1), -1, false), 1);
}

std::string g_sLog;

TEST_F(DemoLevelLoad, EmittersStartAndStopAsTheCameraWalksBetweenTheRooms) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    ASSERT_EQ(Tavik_Phonon_System::s_xHandler.GetNumPhonons(), 2u);
    g_sLog.clear();
    // The emitters' lines only (the music's have their own test).
    console::os::SetReportSink([](const char* text) {
        if (std::strncmp(text, "Emitter", 7) == 0) g_sLog += text;
    });
    Tavik_Camera::SetNumberOfCameras(1);
    Tavik_Camera::SetCurrentCamera(0);
    struct Step {
        const char* name;
        Tavik_Vector_3 camera;
        const char* log;
    };
    const Step steps[] = {
        {"at the hall's start position", {0.0f, -1.0f, 0.0f}, "Emitter 6001 starts\n"},
        {"across the hall", {7.0f, -1.0f, 0.0f}, ""},
        {"in the side room", {13.0f, -1.0f, 0.0f}, "Emitter 6001 stops\nEmitter 6002 starts\n"},
        {"back in the hall", {0.0f, -1.0f, 0.0f}, "Emitter 6001 starts\nEmitter 6002 stops\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Tavik_Camera::SetPosition(step.camera);
        g_sLog.clear();
        Tavik_Sound_System::Update();
        EXPECT_EQ(g_sLog, step.log);
    }
    Tavik_Camera::SetPosition(Tavik_Vector_3());
    console::os::SetReportSink([](const char*) {});
}


TEST_F(DemoLevelLoad, TheHallsMusicZoneStartsTheThemeAndGivesItBackInTheSideRoom) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    ASSERT_EQ(Tavik_MetaMusic_System::s_xHandler.GetNumTracks(), 1);
    ASSERT_EQ(Tavik_MetaMusic_System::s_xHandler.GetZoneController()->GetNumZones(), 1);
    EXPECT_EQ(Tavik_StreamingBackgroundSound_System::s_iNumberOfSounds, 1);
    EXPECT_STREQ(Tavik_StreamingBackgroundSound_System::s_xDefaultFilename.GetText(), "sounds\\ambience\\demo_wind.wav");
    g_sLog.clear();
    console::os::SetReportSink([](const char* text) {
        if (std::strncmp(text, "Music", 5) == 0) g_sLog += text;
    });
    Tavik_Camera::SetNumberOfCameras(1);
    Tavik_Camera::SetCurrentCamera(0);
    struct Step {
        const char* name;
        Tavik_Vector_3 camera;
        const char* log;
    };
    const Step steps[] = {
        {"in the hall", {0.0f, -1.0f, 0.0f},
         "Music zone 1 triggers level 1\nMusic \"sounds\\music\\demo_intro.wav\" starts (state 0)\n"},
        // No stream files beside this level: the intro plays nothing, so its mood follows at once.
        {"across the hall", {7.0f, -1.0f, 0.0f}, "Music \"sounds\\music\\demo_mood.wav\" starts (state 4)\n"},
        {"in the side room", {13.0f, -1.0f, 0.0f}, "Music zone left\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Tavik_Camera::SetPosition(step.camera);
        g_sLog.clear();
        Tavik_Sound_System::Update();
        EXPECT_EQ(g_sLog, step.log);
    }
    Tavik_MetaMusic_System::StopTrack(true);
    Tavik_Camera::SetPosition(Tavik_Vector_3());
    console::os::SetReportSink([](const char*) {});
}

// Every entity the demo level's writers add has a GUID of its own: two writers choosing one number would
// leave one of their entities unmade (the entity system keeps the first), and nothing else would say so.
TEST(DemoLevelEntities, EveryRecordHasAGuidOfItsOwn) {
    const std::vector<uint8_t> bytes = tools::DemoLevelEntityChunks();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    std::map<uint32_t, uint32_t> typeOfGuid;
    uint32_t records = 0;
    while (stream.ReadChunk_GetNextID(header)) {
        const bool entity = header.GetID() == tools::ChunkWriter::TagID("ENTI");
        ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, entity ? Tavik_Chunk_Entity::kHeaderSize : 20));
        if (entity) {
            ++records;
            const uint32_t guid = header.GetExtraWord(0);
            const uint32_t type = header.GetExtraWord(1) >> 16;
            const auto [it, added] = typeOfGuid.emplace(guid, type);
            EXPECT_TRUE(added) << "GUID " << guid << " is taken by entity types 0x" << std::hex << it->second
                               << " and 0x" << type;
        }
        ASSERT_TRUE(stream.ReadChunk_End());
    }
    EXPECT_GT(records, 50u);
}

}  // namespace DemoLevelWriter_test_scope
}  // namespace
