// The video trigger: its part read from level records through the entity loader, the name's stored
// sizes, the null name made empty for saving, and firing only by message.
#include "engine/entities/Tavik_ServerEntity_FMVTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace trigger_test {
namespace Tavik_ServerEntity_FMVTrigger_test_scope {
namespace {

using tools::FMVTriggerPart;
using tools::TriggerRecordWriter;

// Must match both the number the loader builds this class for and the one GetClassification
// returns.
constexpr uint16_t kType = 28;

// The order matters: the trigger record comes first and the video part is appended to the same
// vector. Set 3 is the one that shows up in the fired-set strings below.
std::vector<uint8_t> VideoData(const FMVTriggerPart& part, bool active = true) {
    std::vector<uint8_t> data = TriggerRecordWriter::TriggerRecord({.active = active}, {.triggerSet = 3});
    TriggerRecordWriter::FMVTrigger(data, part);
    return data;
}

constexpr uint32_t kTriggerBytes = 16 + 16;  // activatable part without events, trigger part

// The same unchecked lookup as for the control above: null means that the loader kept no entity
// under this guid.
Tavik_ServerEntity_FMVTrigger* Find(uint32_t guid) {
    return static_cast<Tavik_ServerEntity_FMVTrigger*>(Tavik_Entity_Server::s_xList.FindObject(guid));
}

using VideoTriggers = TriggerWorld;

TEST_F(VideoTriggers, TheLoaderMakesOneFromItsRecordWithNameAndWord) {
    ASSERT_TRUE(LoadEntity(5000, kType, VideoData({.version = 3, .word = 0xCAFEF00D, .name = "intro"})));
    Tavik_ServerEntity_FMVTrigger* const video = Find(5000);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetClassification(), kType);
    EXPECT_EQ(std::string(video->GetVideoName().GetTextOrEmpty()), "intro");
    EXPECT_EQ(video->GetWord(), 0xCAFEF00Du);
    EXPECT_TRUE(video->IsActive());
}

// One name with its stored size, terminator and padding included, and whether it is still null
// straight after reading.
struct NameRow {
    const char* label;
    FMVTriggerPart part;
    uint32_t nameBytes;  // in the level data
    bool nullAfterReading;
};
void PrintTo(const NameRow& row, std::ostream* out) { *out << row.label; }

class VideoNames : public VideoTriggers, public testing::WithParamInterface<NameRow> {};

// The cursor moves past the name's stored form exactly; saving writes it back, a null name as four
// zero bytes.
TEST_P(VideoNames, OccupyTheirPaddedSizeAndComeBackFromTheChunkBuffer) {
    const NameRow& row = GetParam();
    std::vector<uint8_t> data = VideoData(row.part);
    ASSERT_EQ(data.size(), kTriggerBytes + 8 + row.nameBytes);
    // Four bytes beyond the record give an over-long read something to consume, so it would show
    // as fewer than 4 bytes left rather than as a stream error.
    data.insert(data.end(), {1, 2, 3, 4});
    LevelData level(data);
    auto* const video = new Tavik_ServerEntity_FMVTrigger(5000, level.Stream());
    ASSERT_FALSE(level.IsInError());
    EXPECT_EQ(level.BytesLeft(), 4u);
    EXPECT_EQ(video->GetVideoName().IsNull(), row.nullAfterReading);

    // Sizing changes the entity: a null name becomes an empty one here. The null check above
    // therefore has to come before this call, and saving after it.
    const uint32_t size = video->GetChunkBufferSize();
    EXPECT_FALSE(video->GetVideoName().IsNull()) << "sizing makes a null name an owned empty one";
    const uint32_t savedNameBytes = row.part.nullName ? 4 : row.nameBytes;
    ASSERT_EQ(size, kTriggerBytes + 8 + savedNameBytes);
    // The 0xEE fill makes any byte the save skips, padding included, differ from the expected
    // record.
    std::vector<uint8_t> buffer(size, 0xEE);
    Tavik_DataWriter writer(buffer.data(), size);
    ASSERT_TRUE(video->FillInChunkBuffer(writer));
    // Built without the null marker, so the null row is compared with an empty name.
    std::vector<uint8_t> expected = VideoData({.word = row.part.word, .name = row.part.name});
    EXPECT_EQ(buffer, expected);
}

// The stored size is the length plus one terminator, rounded up to a multiple of four: "intro"
// needs 6 and takes 8, "abc" needs exactly 4, "abcd" needs 5 and takes 8, and an empty name needs
// 1 and takes 4.
INSTANTIATE_TEST_SUITE_P(
    Names, VideoNames,
    testing::Values(NameRow{"FiveCharactersTakeEightBytes", {.word = 7, .name = "intro"}, 8, false},
                    NameRow{"ThreeCharactersTakeFour", {.name = "abc"}, 4, false},
                    NameRow{"FourCharactersTakeEight", {.name = "abcd"}, 8, false},
                    NameRow{"EmptyTakesFour", {.name = ""}, 4, false},
                    NameRow{"NullMarkerTakesFour", {.word = 9, .nullName = true}, 4, true}),
    [](const testing::TestParamInfo<NameRow>& info) { return info.param.label; });

TEST_F(VideoTriggers, ANameRunningPastTheRecordIsRefused) {
    // This name has 17 characters and takes 20 bytes, so cutting 8 leaves 12 with no terminator
    // inside the record.
    std::vector<uint8_t> data = VideoData({.name = "a_long_video_name"});
    data.resize(data.size() - 8);
    EXPECT_TRUE(LoadEntity(5000, kType, data));
    EXPECT_EQ(Find(5000), nullptr);
    // Six bytes past the trigger part hold the whole version but only two of the word's four
    // bytes.
    data.resize(kTriggerBytes + 6);  // the word itself cut short
    EXPECT_TRUE(LoadEntity(5001, kType, data));
    EXPECT_EQ(Find(5001), nullptr);
}

TEST_F(VideoTriggers, OnlyATriggerMessageWhileActiveFiresItsSetOncePerMessage) {
    ASSERT_TRUE(LoadEntity(5000, kType, VideoData({.name = "intro"})));
    // The same record but inactive, so that its message can be shown to fire nothing.
    ASSERT_TRUE(LoadEntity(5001, kType, VideoData({.name = "outro"}, false)));
    for (int frame = 0; frame < 3; ++frame) {
        Tavik_Entity_System::Update();
    }
    EXPECT_EQ(SetsFired(), Strings{}) << "its condition never fires by itself";
    // Two messages give two firings, so the trigger isn't used up by the first. No update follows,
    // so the set fires while the message is handled.
    SendTo(5000, 5);
    SendTo(5000, 5);
    SendTo(5001, 5);
    EXPECT_EQ(SetsFired(), (Strings{"set 3 from 5000", "set 3 from 5000"}));
}

}  // namespace
}  // namespace Tavik_ServerEntity_FMVTrigger_test_scope
}  // namespace trigger_test
