// The proxy trigger: forwarding to its targets in list order while enabled, the filters on adding a
// target (none, duplicates, the wrong classification, no such entity), the list messages, and its
// level record, which is also its saved form.
#include "engine/entities/Tavik_ServerEntity_ProxyTrigger.h"

#include <gtest/gtest.h>

#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "tests/engine/entities/Tavik_LevelLogicTestSupport.h"

namespace level_logic_test {
namespace Tavik_ServerEntity_ProxyTrigger_test_scope {
namespace {

using tools::LogicBlockWriter;

// Builds a proxy trigger from written level bytes, drives it with messages and compares what the
// listening probes report with the expected lines. Ids 52 to 56 change the proxy's own state or
// target list, while other ids go on to the listed targets. Take returns the lines reported since
// it was last called, so a test calls it once before the step it checks. The record tests save or
// reload a proxy and compare the result with what was set up.
constexpr uint32_t kProxy = 5200;
// Three listeners of the proxy's target classification and one of another.
constexpr uint32_t kFirst = 9001;
constexpr uint32_t kSecond = 9002;
constexpr uint32_t kThird = 9003;
constexpr uint32_t kStranger = 9004;

class ProxyTrigger : public LevelLogicWorld {
protected:
    // The probes exist before a test makes its proxy, because an add message whose guid names no
    // entity is skipped.
    void SetUp() override {
        LevelLogicWorld::SetUp();
        new Probe(kFirst, "first");
        new Probe(kSecond, "second");
        new Probe(kThird, "third");
        // A live entity whose classification is one off, so only the classification filter can
        // keep it out; 999 and 12345 are the guids for which no entity exists.
        new Probe(kStranger, "stranger", kProbeClassification + 1);
    }

    // Goes through the byte form of the record, so each caller also exercises the record reader.
    // Callers check the result for null before using it.
    Tavik_ServerEntity_ProxyTrigger* MakeProxy(const tools::ProxyRecord& record) {
        return Make<Tavik_ServerEntity_ProxyTrigger>(kProxy, LogicBlockWriter::kProxyTriggerType,
                                                     LogicBlockWriter::ProxyTrigger(record));
    }
    // Guids are compared as text in list order, so 9001 then 9002 differs from 9002 then 9001.
    static Strings Targets(const Tavik_ServerEntity_ProxyTrigger& proxy) {
        Strings targets;
        for (uint32_t index = 0; index < proxy.GetTargetCount(); ++index) {
            targets.push_back(std::to_string(proxy.GetTarget(index)));
        }
        return targets;
    }
    static Bytes Word(uint32_t value) { return LogicBlockWriter::MessageWord(value); }
};

// Four messages to two targets give eight lines, third before first each time, because the order
// is the record's and not that of the guids. The id 0x8040 is reported as 32832, and its payload
// words 7 and 8 must arrive with it.
TEST_F(ProxyTrigger, ForwardsEveryOtherMessageToItsTargetsInOrderFromItsOwnGuid) {
    ASSERT_NE(MakeProxy({.targetClassification = kProbeClassification, .targets = {kThird, kFirst}}), nullptr);
    Take();
    Send(kProxy, 5);
    Send(kProxy, 3);
    Send(kProxy, 2);
    Send(kProxy, 0x8040, LogicBlockWriter::MessageWords(7, 8));
    EXPECT_EQ(Take(), (Strings{"third: 5 from 5200", "first: 5 from 5200", "third: 3 from 5200", "first: 3 from 5200",
                               "third: 2 from 5200", "first: 2 from 5200", "third: 32832 from 5200 7 8",
                               "first: 32832 from 5200 7 8"}));
    ASSERT_NE(Tavik_Entity_Server::s_xList.FindObject(kProxy), nullptr) << "a destroy message is forwarded, not obeyed";
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

// The start targets enter through the record, which is not filtered; the messages are pairs of id
// and guid, sent in order; the last field is the list expected afterwards.
struct FilterCase {
    const char* label;
    std::vector<uint32_t> startTargets;
    std::vector<std::pair<uint16_t, uint32_t>> messages;
    Strings targets;
};

// GoogleTest finds this by argument-dependent lookup and prints the label on a failure instead of
// the raw bytes of the row.
void PrintTo(const FilterCase& row, std::ostream* out) { *out << row.label; }

class ProxyFilters : public ProxyTrigger, public testing::WithParamInterface<FilterCase> {};

TEST_P(ProxyFilters, EditTheTargetList) {
    const FilterCase& row = GetParam();
    auto* const proxy = MakeProxy({.targetClassification = kProbeClassification, .targets = row.startTargets});
    ASSERT_NE(proxy, nullptr);
    // Order matters: RemoveFirstAndLast starts with 9001, 9002, 9003, loses 9003, then 9001, and
    // the re-added 9001 goes to the end, which leaves 9002, 9001.
    for (const auto& [id, guid] : row.messages) {
        Send(kProxy, id, Word(guid));
    }
    EXPECT_EQ(Targets(*proxy), row.targets);
    // Drops earlier lines so that the count below covers message 5 alone.
    Take();
    Send(kProxy, 5);
    EXPECT_EQ(Take().size(), row.targets.size()) << "each target gets one copy";
}

// Id 54 adds, 55 removes and 56 replaces. Replacing clears the list before the filter is applied,
// so a refused guid leaves it empty instead of keeping 9001 and 9002. The proxy's own guid is
// refused here because its type is not the target classification. Labels become test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyFilters,
    testing::Values(FilterCase{"AddAppends", {kFirst}, {{54, kThird}, {54, kSecond}}, {"9001", "9003", "9002"}},
                    FilterCase{"AddSkipsDuplicatesAndNone", {kFirst}, {{54, kFirst}, {54, 999}}, {"9001"}},
                    FilterCase{"AddSkipsOtherClassificationsAndUnknownGuids", {}, {{54, kStranger}, {54, 12345}}, {}},
                    FilterCase{"AddSkipsItselfWhenNotOfTheClassification", {}, {{54, kProxy}}, {}},
                    FilterCase{"RemoveTakesOneOut", {kFirst, kSecond, kThird}, {{55, kSecond}}, {"9001", "9003"}},
                    FilterCase{"RemoveOfAnUnlistedGuidChangesNothing", {kFirst}, {{55, kThird}}, {"9001"}},
                    FilterCase{"RemoveFirstAndLast",
                               {kFirst, kSecond, kThird},
                               {{55, kThird}, {55, kFirst}, {54, kFirst}},
                               {"9002", "9001"}},
                    FilterCase{"SetReplacesTheList", {kFirst, kSecond}, {{56, kThird}}, {"9003"}},
                    FilterCase{"SetToAFilteredGuidEmptiesTheList", {kFirst, kSecond}, {{56, kStranger}}, {}},
                    FilterCase{"RecordTargetsAreTakenUnfiltered", {kStranger, kThird}, {}, {"9004", "9003"}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.label; });

TEST_F(ProxyTrigger, DisabledOrEmptyProxySwallowsMessagesButStillObeysItsOwn) {
    auto* const proxy = MakeProxy({.flags = 0, .targetClassification = kProbeClassification, .targets = {kFirst}});
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->IsEnabled());
    Take();
    Send(kProxy, 5);
    // Sent while the proxy is disabled: the list still grows, and the new target gets nothing
    // until 52 enables forwarding.
    Send(kProxy, 54, Word(kSecond));
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(Targets(*proxy), (Strings{"9001", "9002"}));
    Send(kProxy, 52);
    Send(kProxy, 5);
    EXPECT_EQ(Take(), (Strings{"first: 5 from 5200", "second: 5 from 5200"}));
    Send(kProxy, 53);
    Send(kProxy, 5);
    EXPECT_EQ(Take(), Strings{});

    // Enabled again first, so that the empty list and not the disabled state is what swallows the
    // messages below.
    Send(kProxy, 52);
    Send(kProxy, 56, Word(999));
    EXPECT_EQ(proxy->GetTargetCount(), 0u);
    // Handed over directly because the return value is what is checked: true for an unknown id
    // with no targets, false for a null message.
    Tavik_Message unknown;
    unknown.m_usID = 0x8040;
    EXPECT_TRUE(proxy->HandleMessage(&unknown)) << "with no targets every message is still taken";
    EXPECT_FALSE(proxy->HandleMessage(nullptr));
    EXPECT_EQ(Take(), Strings{});
}

// While 9005 handles message 5, its set sends 56 back to the proxy, before 9002 has been reached.
// Walking the live list would lose the second line or send the message to 9001; the final list
// shows that the edit itself did take effect.
TEST_F(ProxyTrigger, ATargetThatEditsTheListWhileForwardedIsSafe) {
    // A target whose reaction sets the proxy's list to the first listener alone: the message in flight
    // still reaches the targets that were listed when it arrived.
    struct Editor : Probe {
        Editor() : Probe(9005, "editor") {}
        bool HandleMessage(const Tavik_Message* message) override {
            Probe::HandleMessage(message);
            // Comes after the probe's own handling, so the editor's line is logged before the list
            // changes.
            Tavik_StaticMessage_System::s_xHandler.SendMessages(0, GetGuid(), 0.0f);
            return true;
        }
    };
    new Editor();
    // Becomes set 0, the number that Editor passes to SendMessages.
    Sets({{To(kProxy, 56, Word(kFirst))}});
    auto* const proxy = MakeProxy({.targetClassification = kProbeClassification, .targets = {9005, kSecond}});
    ASSERT_NE(proxy, nullptr);
    Take();
    Send(kProxy, 5);
    EXPECT_EQ(Take(), (Strings{"editor: 5 from 5200", "second: 5 from 5200"}));
    EXPECT_EQ(Targets(*proxy), Strings{"9001"});
}

TEST_F(ProxyTrigger, AProxyListingItselfLoopsOnlyAsFarAsTheDeliveryBoundAllows) {
    // The target classification is the proxy's own type, so the filter that kept it out in the
    // AddSkipsItself row now lets it in.
    auto* const proxy = MakeProxy({.targetClassification = LogicBlockWriter::kProxyTriggerType});
    ASSERT_NE(proxy, nullptr);
    Send(kProxy, 54, Word(kProxy));
    ASSERT_EQ(Targets(*proxy), Strings{"5200"}) << "its own classification lets it list itself";
    Send(kProxy, 5);
    // Every forward to itself nests one delivery deeper; the deepest wait for the next frame.
    EXPECT_EQ(Tavik_Entity_System::GetDeliveryDepth(), 0u);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u) << "nothing held in the message pool";
    EXPECT_GT(Tavik_Entity_System::GetDeferredMessageCount(), 0u);
    // The loop carries on from frame to frame, but the deferred messages must stay within their
    // capacity and no pool message may remain held between frames.
    for (int frame = 0; frame < 3; ++frame) {
        Frame(0.1f);
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
        EXPECT_LE(Tavik_Entity_System::GetDeferredMessageCount(), Tavik_Entity_System::kDeferredCapacity);
    }
    // The proxy obeys 53 itself instead of forwarding it, which breaks the loop; the two frames
    // let the copies still deferred arrive and be swallowed.
    Send(kProxy, 53);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(Tavik_Entity_System::GetDeferredMessageCount(), 0u) << "disabled, it stops forwarding";
}

TEST_F(ProxyTrigger, SavedRecordRebuildsFlagsClassificationTargetsAndEvents) {
    auto* const proxy =
        MakeProxy({.events = {{7, 3}}, .targetClassification = kProbeClassification, .targets = {kSecond}});
    ASSERT_NE(proxy, nullptr);
    // Adding a target and disabling make the live state differ from the record, so a save that
    // merely repeated the record would fail the checks below.
    Send(kProxy, 54, Word(kFirst));
    Send(kProxy, 53);
    ASSERT_FALSE(proxy->IsFilledFromChunkBuffer());
    Tavik_StaticSaveBlock block(1024);
    ASSERT_TRUE(Tavik_Chunk_Entity::Create(proxy, block));
    // The saved chunk is a proxy's level record: it rebuilds the proxy once the original is gone.
    Tavik_Entity_System::DestroyAllEntities();
    // The block begins with this many bytes ahead of the first chunk. The pointer moves past them
    // and the length shrinks by the same amount; moving the pointer alone would let the read run
    // beyond the bytes used.
    constexpr uint32_t kMagic = Tavik_ProtoSaveBlock::MAGIC_SIZE;
    ASSERT_TRUE(
        Tavik_Chunk_Entity::Process(block.GetData() + kMagic, static_cast<uint32_t>(block.GetBytesUsed()) - kMagic));
    // Looked up by guid, since the earlier proxy pointer is no longer valid once all entities are
    // destroyed.
    auto* const copy = dynamic_cast<Tavik_ServerEntity_ProxyTrigger*>(Tavik_Entity_Server::s_xList.FindObject(kProxy));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsEnabled());
    EXPECT_EQ(copy->GetTargetClassification(), kProbeClassification);
    EXPECT_EQ(Targets(*copy), (Strings{"9002", "9001"}));
    // Stops the test here if the count is wrong, before entry 0 is read.
    ASSERT_EQ(copy->GetEventCount(), 1);
    EXPECT_EQ(copy->GetEventTable()[0].m_usEvent, 7);
    EXPECT_EQ(copy->GetEventTable()[0].m_usMessageSet, 3);
}

TEST_F(ProxyTrigger, AnUntouchedProxySavesTheRecordItWasMadeFrom) {
    const tools::ProxyRecord record{
        .events = {{7, 3}, {8, 4}}, .targetClassification = kProbeClassification, .targets = {kSecond, kFirst}};
    auto* const proxy = MakeProxy(record);
    ASSERT_NE(proxy, nullptr);
    Bytes saved(256);
    Tavik_Chunk_Memory_Stream stream(saved.data(), static_cast<uint32_t>(saved.size()), false, false);
    ASSERT_TRUE(proxy->WriteToChunkStream(stream));
    // Cuts the 256-byte buffer down to what was written; the unused tail would make the comparison
    // fail.
    saved.resize(stream.GetPosition());
    EXPECT_EQ(saved, LogicBlockWriter::ProxyTrigger(record));
}

TEST_F(ProxyTrigger, VersionZeroRecordHasNoEventTable) {
    // The event given here must not show up in the proxy. Targets 1, 2 and 3 name no entity, yet
    // they stay because record targets are not filtered.
    auto* const proxy = MakeProxy({.version = 0, .events = {{1, 2}}, .targetClassification = 5, .targets = {1, 2, 3}});
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetEventCount(), 0);
    EXPECT_EQ(proxy->GetTargetClassification(), 5);
    EXPECT_EQ(Targets(*proxy), (Strings{"1", "2", "3"}));
}

struct MalformedCase {
    const char* label;
    tools::ProxyRecord record;
    // Bytes taken off the end of the record. It must not exceed the record's size, or the unsigned
    // subtraction in the test would wrap.
    size_t cut;
};

void PrintTo(const MalformedCase& row, std::ostream* out) { *out << row.label; }

class ProxyTriggerMalformed : public ProxyTrigger, public testing::WithParamInterface<MalformedCase> {};

TEST_P(ProxyTriggerMalformed, IsRefused) {
    Bytes data = LogicBlockWriter::ProxyTrigger(GetParam().record);
    data.resize(data.size() - GetParam().cut);
    EXPECT_FALSE(Load(kProxy, LogicBlockWriter::kProxyTriggerType, data));
}

// The count fields overrule the true counts. At four bytes a guid, 0x40000000 targets come to 2 to
// the power 32, which is 0 in 32 bits, so a size check that multiplies in 32 bits would let it
// through. 0xFFFFFFFF is -1 as a signed count. A cut of 2 halves the last guid, and a cut of 4
// from a record without targets removes the count.
INSTANTIATE_TEST_SUITE_P(
    Records, ProxyTriggerMalformed,
    testing::Values(MalformedCase{"TargetCountPastTheRecord", {.targets = {1, 2}, .targetCountField = 3}, 0},
                    MalformedCase{"HugeTargetCount", {.targets = {1}, .targetCountField = 0x40000000}, 0},
                    MalformedCase{"NegativeEventCount", {.events = {{1, 1}}, .eventCountField = 0xFFFFFFFF}, 0},
                    MalformedCase{"EventCountPastTheRecord", {.events = {{1, 1}}, .eventCountField = 100}, 0},
                    MalformedCase{"TargetCutShort", {.targets = {1, 2}}, 2},
                    MalformedCase{"NoTargetCount", {}, 4}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.label; });

}  // namespace
}  // namespace Tavik_ServerEntity_ProxyTrigger_test_scope
}  // namespace level_logic_test
