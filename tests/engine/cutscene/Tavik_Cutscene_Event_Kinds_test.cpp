#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace Tavik_Cutscene_Event_Kinds_test_scope {

using namespace cutscene_test;
using tools::ChunkWriter;
using tools::CutsceneWriter;

std::vector<uint8_t> Text(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize((text.size() / 4 + 1) * 4, 0);
    return bytes;
}

class EventKinds : public CutsceneTest {
protected:
    // Reads one cutscene with the given event chunks; the results of the event chunks.
    std::vector<bool> Load(const std::vector<CutsceneWriter::Event>& events) {
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        CutsceneWriter::Cutscene description;
        description.name = "kinds";
        description.eventCount = static_cast<int32_t>(events.size());
        m_xWriter = ChunkWriter();
        CutsceneWriter::WriteCutscene(m_xWriter, description);
        m_uEventsStart = m_xWriter.Size();
        for (const auto& event : events) {
            CutsceneWriter::WriteEvent(m_xWriter, event);
        }
        const std::vector<uint8_t>& bytes = m_xWriter.Data();
        Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::vector<bool> results;
        Tavik_Chunk_Header header;
        while (stream.ReadChunk_GetNextID(header)) {
            if (!stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
                break;
            }
            results.push_back(Tavik_ChunkLoading_System::GetChunkReader(header.GetID())(header, stream));
            EXPECT_TRUE(stream.ReadChunk_End());
        }
        results.erase(results.begin());
        return results;
    }
    Tavik_Cutscene* Scene() { return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("kinds")); }

    ChunkWriter m_xWriter;
    size_t m_uEventsStart = 0;
};

TEST_F(EventKinds, NewestRecordsReadBackAndWriteTheSameBytes) {
    const struct {
        const char* name;
        int32_t type;
        std::vector<uint8_t> fields;
    } cases[] = {
        {"AnimationChange", 0, tools::WordBytes({1, 0x3F000000, 2, 0x3F800000, 0x40000000})},
        {"TimeScale", 1, tools::WordBytes({0x3F000000})},
        {"FieldOfView", 2, tools::WordBytes({0x3F800000, 0x42200000})},
        {"SecondaryAnimation", 3, tools::WordBytes({1, 0, 2, 0, 0, 0x3F000000, 0x40000000})},
        {"Trigger", 4, tools::WordBytes({0x12340000})},
        {"LoopBack", 5, tools::WordBytes({0x40000000, 3})},
        {"AttachmentShow", 6, tools::WordBytes({77})},
        {"NextScriptLine", 8, {}},
        {"Beam", 9, std::vector<uint8_t>(112, 0)},
        {"Fade", 10, tools::WordBytes({0, 0, 0, 0x3F800000, 1})},
        {"AttachmentRestart", 11, tools::WordBytes({78})},
        {"DepthOfField", 12, tools::WordBytes({0x40000000, 0x41000000})},
        {"TextureAnimation", 14, tools::WordBytes({3, 0x3F800000, 5})},
        {"Subtitle", 15, tools::WordBytes({0xABCD, 0x40400000})},
        {"Sound", 16, Text("sfx_boom")},
        {"ChangeCamera", 17, {}},
        {"ChangeCameraTarget", 18, Text("target")},
        {"AttachmentControl", 19, tools::WordBytes({2, 5, 1, 7, 3})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CutsceneWriter::Event event;
        event.type = row.type;
        event.target = "abc";
        event.kindFields = row.fields;
        ASSERT_EQ(Load({event}), std::vector<bool>{true});
        Tavik_Cutscene_Event* const loaded = Scene()->GetEvent(0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetType(), row.type);

        const std::vector<uint8_t>& bytes = m_xWriter.Data();
        const std::vector<uint8_t> chunk(bytes.begin() + static_cast<long>(m_uEventsStart), bytes.end());
        EXPECT_EQ(loaded->GetChunkSize(), chunk.size());
        std::vector<char> image(chunk.size(), 0x55);
        char* cursor = image.data();
        loaded->SaveToChunk(cursor);
        ASSERT_EQ(static_cast<size_t>(cursor - image.data()), chunk.size() - 24);
        EXPECT_EQ(std::memcmp(image.data(), chunk.data() + 24, chunk.size() - 24), 0);
        Tavik_Chunk_Memory_Stream stream(1024);
        ASSERT_TRUE(loaded->WriteToChunkStream(stream));
        EXPECT_EQ(stream.GetPosition(), chunk.size() - 24);
    }
}

TEST_F(EventKinds, OlderRecordsLeaveTheirLaterFieldsAtTheirDefaults) {
    CutsceneWriter::Event v6{.version = 6, .type = 0, .kindFields = tools::WordBytes({1, 0, 2})};
    CutsceneWriter::Event v7{.version = 7, .type = 0, .kindFields = tools::WordBytes({1, 0, 2, 0x3F800000, 0x40000000})};
    CutsceneWriter::Event loop5{.version = 5, .type = 5, .kindFields = tools::WordBytes({0x40000000})};
    ASSERT_EQ(Load({v6, v7, loop5}), (std::vector<bool>{true, true, true}));
    auto* const old = static_cast<Tavik_Cutscene_Event_AnimationChange*>(Scene()->GetEvent(0));
    auto* const newer = static_cast<Tavik_Cutscene_Event_AnimationChange*>(Scene()->GetEvent(1));
    auto* const loop = static_cast<Tavik_Cutscene_Event_LoopBack*>(Scene()->GetEvent(2));
    EXPECT_EQ(old->m_iAnimationIndex, 2);
    EXPECT_EQ(old->m_fEndPosition, 0.0f);
    EXPECT_FLOAT_EQ(newer->m_fEndPosition, 2.0f);
    EXPECT_FLOAT_EQ(loop->m_fLoopLength, 2.0f);
    EXPECT_EQ(loop->m_iLoopStartEvent, -1);
}

TEST_F(EventKinds, NamedAnimationsTakeTheFirstFreeSlots) {
    std::vector<uint8_t> fields = tools::WordBytes({1});
    for (uint8_t byte : Text("wave")) fields.push_back(byte);
    for (uint8_t byte : tools::WordBytes({0x3F000000})) fields.push_back(byte);
    for (uint8_t byte : Text("")) fields.push_back(byte);
    std::vector<uint8_t> unnamed = tools::WordBytes({1});
    for (uint8_t byte : Text("")) unnamed.push_back(byte);
    for (uint8_t byte : tools::WordBytes({0})) unnamed.push_back(byte);
    for (uint8_t byte : Text("")) unnamed.push_back(byte);
    ASSERT_EQ(Load({{.version = 4, .type = 0, .kindFields = fields}, {.version = 4, .type = 0, .kindFields = unnamed}}),
              (std::vector<bool>{true, true}));
    auto* const named = static_cast<Tavik_Cutscene_Event_AnimationChange*>(Scene()->GetEvent(0));
    EXPECT_EQ(named->m_iAnimationIndex, 0);
    EXPECT_STREQ(Scene()->m_xAnimationNames.Get(0), "wave");
    EXPECT_STREQ(Scene()->m_xAnimationFileNames.Get(0), "");
    EXPECT_FLOAT_EQ(named->m_fTweenTime, 0.5f);
    EXPECT_EQ(static_cast<Tavik_Cutscene_Event_AnimationChange*>(Scene()->GetEvent(1))->m_iAnimationIndex, -1);
}

TEST_F(EventKinds, AttachmentControlWritesOnlyRecordsWithAnAction) {
    ASSERT_EQ(Load({{.type = 19, .kindFields = tools::WordBytes({3, 5, 1, 6, 0, 7, 3})}}), std::vector<bool>{true});
    Tavik_Cutscene_Event* const event = Scene()->GetEvent(0);
    Tavik_Chunk_Memory_Stream stream(1024);
    ASSERT_TRUE(event->WriteToChunkStream(stream));
    const uint32_t common = 4 + 4 + 4 + 4 + 4 + 4 + 4;  // empty names, reserved, mask, flags, condition, extra
    ASSERT_EQ(stream.GetPosition(), common + 20);
    std::vector<uint8_t> written(stream.GetPosition());
    const std::vector<uint8_t> expected = tools::WordBytes({2, 5, 1, 7, 3});
    char* cursor = nullptr;
    std::vector<char> image(event->GetChunkSize() - 24);
    cursor = image.data();
    event->SaveToChunk(cursor);
    EXPECT_EQ(std::memcmp(image.data() + common, expected.data(), expected.size()), 0);

    // A count the chunk cannot hold is refused before anything is allocated.
    EXPECT_EQ(Load({{.type = 19, .kindFields = tools::WordBytes({0x10000000, 5, 1})}}), std::vector<bool>{false});
    EXPECT_EQ(Load({{.type = 4, .kindFields = {}}}), std::vector<bool>{false}) << "a trigger without its block";
}

}  // namespace Tavik_Cutscene_Event_Kinds_test_scope
}  // namespace
