// Templates: key lookup in the two lists, their part in its versions, malformed records, and the chunk
// buffer.
#include "engine/entities/Tavik_ServerEntity_Template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_MessageData.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace trigger_test {
namespace Tavik_ServerEntity_Template_test_scope {
namespace {

using tools::TemplatePart;
using tools::TriggerRecordWriter;

// Delivers key messages to templates and checks which message set they fire, then how their
// records are read, refused and saved. Message 17 searches the first list and 18 the second,
// taking the key from the start of the payload; the first equal key decides the set. LoadEntity
// reports success even when a template's record is refused, so the tests use Find, which looks in
// the class's own list, to learn whether a template was made.
constexpr uint16_t kType = 34;

Tavik_ServerEntity_Template* Find(uint32_t guid) { return Tavik_ServerEntity_Template::s_xList.FindObject(guid); }

// First list: key 7 twice (sets 1 and 2), key 9 (set 3); second list: key 7 (set 4), key 0 (set 5).
const TemplatePart kLists = {.first = {{7, 1}, {7, 2}, {9, 3}}, .second = {{7, 4}, {0, 5}}};

class Templates : public TriggerWorld {
protected:
    // Sends message 17 or 18 with the payload bytes to the template.
    static bool Deliver(Tavik_ServerEntity_Template* entity, uint16_t id, const std::vector<uint8_t>& payload) {
        Tavik_Message message;
        message.m_usID = id;
        // A copy gives the message a writable buffer, and it lives until HandleMessage has
        // returned.
        std::vector<uint8_t> bytes = payload;
        // An empty vector may return a pointer that is not null, so the case without a payload
        // sets null itself.
        message.m_pData = bytes.empty() ? nullptr : bytes.data();
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        return entity->HandleMessage(&message);
    }
    static std::vector<uint8_t> Key(uint32_t key) {
        std::vector<uint8_t> bytes;
        TriggerRecordWriter::U32(bytes, key);
        return bytes;
    }
};

// Being handled and firing a set are checked apart: a key without a match still counts as handled.
struct KeyRow {
    const char* label;
    uint16_t message;
    std::vector<uint8_t> payload;
    bool handled;
    Strings sets;
};
void PrintTo(const KeyRow& row, std::ostream* out) { *out << row.label; }

class TemplateKeys : public Templates, public testing::WithParamInterface<KeyRow> {};

TEST_P(TemplateKeys, FireTheFirstMatchingEntryOfTheirList) {
    const KeyRow& row = GetParam();
    ASSERT_TRUE(LoadEntity(5000, kType, TriggerRecordWriter::Template(kLists)));
    Tavik_ServerEntity_Template* const entity = Find(5000);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(Deliver(entity, row.message, row.payload), row.handled);
    EXPECT_EQ(SetsFired(), row.sets);
}

// Stands outside the fixture because the table below is built at namespace scope, where the
// protected Key cannot be reached.
std::vector<uint8_t> KeyBytes(uint32_t key, std::vector<uint8_t> extra = {}) {
    std::vector<uint8_t> bytes;
    TriggerRecordWriter::U32(bytes, key);
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return bytes;
}

// Key 7 stands in both lists: 17 fires set 1, the earlier of its two entries, and 18 fires set 4.
// Key 9 is only in the first list, so 18 finds nothing. Key 0 is an ordinary key, so a missing or
// three-byte payload must not be read as 0, which would fire set 5 on message 18.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateKeys,
    testing::Values(KeyRow{"FirstListFirstOfTwoEqualKeys", 17, KeyBytes(7), true, {"set 1 from 5000"}},
                    KeyRow{"FirstListLaterKey", 17, KeyBytes(9), true, {"set 3 from 5000"}},
                    KeyRow{"SecondList", 18, KeyBytes(7), true, {"set 4 from 5000"}},
                    KeyRow{"SecondListKeyZero", 18, KeyBytes(0), true, {"set 5 from 5000"}},
                    KeyRow{"KeyOnlyInTheOtherList", 18, KeyBytes(9), true, {}},
                    KeyRow{"NoMatchIsStillHandled", 17, KeyBytes(8), true, {}},
                    KeyRow{"OnlyTheFirstWordIsTheKey", 17, KeyBytes(9, {0, 0, 0, 7}), true, {"set 3 from 5000"}},
                    KeyRow{"ShortPayloadFiresNothing", 17, {0, 0, 7}, true, {}},
                    KeyRow{"NoPayloadFiresNothing", 18, {}, true, {}},
                    KeyRow{"OtherMessagesAreNotHandled", 5, KeyBytes(7), false, {}},
                    KeyRow{"DestroyIsNotTakenEither", 2, {}, false, {}}),
    [](const testing::TestParamInfo<KeyRow>& info) { return info.param.label; });

// Turns the usual answer round: a live template returns false for ids such as 5 and 2, while a
// destroyed one returns true even for 99, and key 7 no longer fires a set.
TEST_F(Templates, ADestroyedTemplateTakesEveryMessageAndFiresNothing) {
    ASSERT_TRUE(LoadEntity(5000, kType, TriggerRecordWriter::Template(kLists)));
    Tavik_ServerEntity_Template* const entity = Find(5000);
    ASSERT_NE(entity, nullptr);
    entity->SetAsDestroyed();
    EXPECT_TRUE(Deliver(entity, 17, Key(7)));
    EXPECT_TRUE(Deliver(entity, 99, {}));
    EXPECT_EQ(SetsFired(), Strings{});
}

TEST_F(Templates, AreNeverUpdatedAndSendNoClientUpdates) {
    ASSERT_TRUE(LoadEntity(5000, kType, TriggerRecordWriter::Template(kLists)));
    Tavik_ServerEntity_Template* const entity = Find(5000);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetClassification(), kType);
    EXPECT_FALSE(OnUpdateList(entity));
    EXPECT_EQ(Tavik_Entity_System::s_xPeriodicClientUpdateList.FindEntry(entity), nullptr);
    // From here on only the guid may be used. An entry left in the list would point at freed
    // memory.
    delete entity;
    EXPECT_EQ(Find(5000), nullptr) << "the destructor leaves the class's list";
}

// The event count matters only for rows whose template is made, as the test returns early for the
// others.
struct TemplateRecordRow {
    const char* label;
    TemplatePart part;
    bool made;
    int32_t events;
};
void PrintTo(const TemplateRecordRow& row, std::ostream* out) { *out << row.label; }

class TemplateRecords : public Templates, public testing::WithParamInterface<TemplateRecordRow> {};

TEST_P(TemplateRecords, AreReadInTheirVersionsAndRefusedWhenMalformed) {
    const TemplateRecordRow& row = GetParam();
    // True is expected for the malformed rows as well; the refusal shows in the lookup that
    // follows.
    ASSERT_TRUE(LoadEntity(5000, kType, TriggerRecordWriter::Template(row.part)));
    Tavik_ServerEntity_Template* const entity = Find(5000);
    ASSERT_EQ(entity != nullptr, row.made);
    if (!row.made) {
        return;
    }
    EXPECT_EQ(entity->GetFirstCount(), static_cast<int32_t>(row.part.first.size()));
    EXPECT_EQ(entity->GetSecondCount(), static_cast<int32_t>(row.part.second.size()));
    EXPECT_EQ(entity->GetEventCount(), row.events);
    EXPECT_EQ(entity->IsActive(), row.part.active);
}

// Entries take 8 bytes, so 0x10000000 of them need 0x80000000 bytes, which is negative as a signed
// 32-bit size. A skipped length of 0xFFFFFFFF added to a 32-bit position wraps to one byte
// earlier, so a check on the sum alone would accept it; the remaining length has to be compared
// instead.
INSTANTIATE_TEST_SUITE_P(
    Versions, TemplateRecords,
    testing::Values(
        TemplateRecordRow{"Version7WithEventTable",
                          {.first = {{1, 1}}, .second = {{2, 2}}, .events = {{3, 4}, {5, 6}}}, true, 2},
        TemplateRecordRow{"Version5HasNoEventTable", {.version = 5, .active = false, .first = {{1, 1}}}, true, 0},
        TemplateRecordRow{"SkippedBlockIsPassedOver",
                          {.first = {{1, 1}}, .skippedBlock = {9, 9, 9, 9, 9, 9, 9, 9}, .events = {{3, 4}}}, true, 1},
        TemplateRecordRow{"EmptyLists", {.active = false}, true, 0},
        TemplateRecordRow{"NegativeFirstCount", {.first = {{1, 1}}, .firstCountField = -3}, false, 0},
        TemplateRecordRow{"NegativeSecondCount", {.second = {{1, 1}}, .secondCountField = -5}, false, 0},
        TemplateRecordRow{"FirstCountPastTheRecord", {.first = {{1, 1}}, .firstCountField = 0x10000000}, false, 0},
        TemplateRecordRow{"SecondCountPastTheRecord", {.second = {{1, 1}}, .secondCountField = 40}, false, 0},
        TemplateRecordRow{"SkippedBlockPastTheRecord", {.skippedLengthField = 0x7FFFFFF0}, false, 0},
        TemplateRecordRow{"HugeSkippedBlock", {.skippedLengthField = 0xFFFFFFFF}, false, 0}),
    [](const testing::TestParamInfo<TemplateRecordRow>& info) { return info.param.label; });

TEST_F(Templates, AShortRecordIsRefusedWhereverItIsCut) {
    const std::vector<uint8_t> whole = TriggerRecordWriter::Template({.first = {{1, 1}}, .events = {{3, 4}}});
    // Steps of two bytes cut both between fields and inside them, starting from an empty record.
    // The full length is left out because that record is valid.
    for (size_t length = 0; length < whole.size(); length += 2) {
        // A guid for each cut, so a template wrongly made at one length cannot be taken for the
        // result of another.
        const uint32_t guid = 5000 + static_cast<uint32_t>(length);
        ASSERT_TRUE(LoadEntity(guid, kType, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))));
        EXPECT_EQ(Find(guid), nullptr) << "cut at " << length;
    }
}

TEST_F(Templates, TheChunkBufferIsTheVersion7Record) {
    const TemplatePart part = {.first = {{7, 1}, {9, 3}}, .second = {{7, 4}}, .events = {{3, 4}}};
    const std::vector<uint8_t> level = TriggerRecordWriter::Template(part);
    ASSERT_TRUE(LoadEntity(5000, kType, level));
    Tavik_ServerEntity_Template* const entity = Find(5000);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->CanBeSavedToChunk());
    // The factor 3 is the number of list entries, two in the first list and one in the second; the
    // total is 56 bytes.
    ASSERT_EQ(entity->GetChunkBufferSize(), 12u + 20u + 8u * 3u);
    std::vector<uint8_t> buffer(entity->GetChunkBufferSize());
    Tavik_DataWriter writer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_TRUE(entity->FillInChunkBuffer(writer));
    EXPECT_EQ(buffer, level);

    // A version-5 record with a skipped block is saved as version 7 without it.
    TemplatePart older = part;
    // Still holds the same lists as the first record; the events go because version 5 has no event
    // table.
    older.version = 5;
    older.skippedBlock = {1, 2, 3, 4};
    older.events.clear();
    ASSERT_TRUE(LoadEntity(5001, kType, TriggerRecordWriter::Template(older)));
    Tavik_ServerEntity_Template* const fromOlder = Find(5001);
    ASSERT_NE(fromOlder, nullptr);
    std::vector<uint8_t> olderBuffer(fromOlder->GetChunkBufferSize());
    Tavik_DataWriter olderWriter(olderBuffer.data(), static_cast<uint32_t>(olderBuffer.size()));
    ASSERT_TRUE(fromOlder->FillInChunkBuffer(olderWriter));
    // The expected record starts from the part that was never given an older version or a skipped
    // block, so only its events need clearing.
    TemplatePart saved = part;
    saved.events.clear();
    EXPECT_EQ(olderBuffer, TriggerRecordWriter::Template(saved));
}

}  // namespace
}  // namespace Tavik_ServerEntity_Template_test_scope
}  // namespace trigger_test
