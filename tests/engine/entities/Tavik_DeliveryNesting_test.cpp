// Direct deliveries nest only so deep: level data that wires triggers into loops with no delay (a set
// that re-triggers its own trigger, two triggers that fire each other, a set that fans out to itself)
// costs bounded stack and bounded work per frame, and the deliveries past the bound go out next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/entities/Tavik_ServerEntity_Trigger.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace trigger_test {
namespace Tavik_DeliveryNesting_test_scope {
namespace {

using tools::TriggerRecordWriter;

constexpr uint32_t kDepth = Tavik_Entity_System::kMaxDeliveryDepth;

// A trigger that never fires by itself and counts how often its trigger set is sent, with the deepest
// nesting of deliveries seen.
class CountingTrigger : public Tavik_ServerEntity_Trigger {
public:
    CountingTrigger(uint32_t guid, Tavik_Chunk_Stream& data) : Tavik_ServerEntity_Trigger(guid, data) {
        m_usClassification = kTestClassification;
    }
    bool IsTriggered() override { return false; }
    void OnTrigger() override {
        ++m_iTriggers;
        s_uDeepest = std::max(s_uDeepest, Tavik_Entity_System::GetDeliveryDepth());
        Tavik_ServerEntity_Trigger::OnTrigger();
    }
    int m_iTriggers = 0;
    static uint32_t s_uDeepest;
};
uint32_t CountingTrigger::s_uDeepest = 0;

class DeliveryNesting : public TriggerWorld {
protected:
    void SetUp() override {
        TriggerWorld::SetUp();
        CountingTrigger::s_uDeepest = 0;
        m_uDroppedBefore = Tavik_Entity_System::GetDroppedMessageCount();
    }
    // An active trigger whose trigger set is the given block.
    static CountingTrigger* MakeTrigger(uint32_t guid, uint16_t triggerSet) {
        LevelData data(TriggerRecordWriter::TriggerRecord({.active = true}, {.triggerSet = triggerSet}));
        return new CountingTrigger(guid, data.Stream());
    }
    // The level's static messages: block b sends message 5 to each GUID of blocks[b]. Replaces the
    // fixture's sets.
    static void LoadBlocks(const std::vector<std::vector<uint32_t>>& blocks) {
        Tavik_StaticMessage_System::Shutdown();
        std::vector<std::vector<tools::StaticMessageRecord>> records;
        for (const std::vector<uint32_t>& targets : blocks) {
            records.emplace_back();
            for (const uint32_t target : targets) {
                records.back().push_back(MessageTo(target, 5));
            }
        }
        ASSERT_TRUE(LoadStaticMessages(records));
    }
    uint32_t m_uDroppedBefore = 0;
};

TEST_F(DeliveryNesting, ASetThatReTriggersItsOwnTriggerGoesOnNextFrameInsteadOfNestingDeeper) {
    LoadBlocks({{5000}});
    CountingTrigger* const trigger = MakeTrigger(5000, 0);
    SendTo(5000, 5);
    EXPECT_EQ(trigger->m_iTriggers, static_cast<int>(kDepth));
    EXPECT_EQ(CountingTrigger::s_uDeepest, kDepth);
    EXPECT_EQ(Tavik_Entity_System::GetDeliveryDepth(), 0u);
    EXPECT_EQ(Tavik_Entity_System::GetDeferredMessageCount(), 1u);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u) << "a waiting delivery holds no message record";

    for (int frame = 1; frame <= 3; ++frame) {
        Tavik_Entity_System::Update();
        EXPECT_EQ(trigger->m_iTriggers, (frame + 1) * static_cast<int>(kDepth)) << "frame " << frame;
        EXPECT_EQ(Tavik_Entity_System::GetDeferredMessageCount(), 1u);
    }
    EXPECT_EQ(CountingTrigger::s_uDeepest, kDepth);
    EXPECT_EQ(Tavik_Entity_System::GetDroppedMessageCount(), m_uDroppedBefore);
}

TEST_F(DeliveryNesting, TwoTriggersThatFireEachOtherAlternateWithinTheBound) {
    LoadBlocks({{5001}, {5000}});
    CountingTrigger* const first = MakeTrigger(5000, 0);
    CountingTrigger* const second = MakeTrigger(5001, 1);
    SendTo(5000, 5);
    EXPECT_EQ(first->m_iTriggers + second->m_iTriggers, static_cast<int>(kDepth));
    EXPECT_EQ(first->m_iTriggers, static_cast<int>(kDepth / 2));
    EXPECT_EQ(Tavik_Entity_System::GetDeferredMessageCount(), 1u);
    Tavik_Entity_System::Update();
    EXPECT_EQ(first->m_iTriggers + second->m_iTriggers, static_cast<int>(2 * kDepth));
    EXPECT_EQ(CountingTrigger::s_uDeepest, kDepth);
}

TEST_F(DeliveryNesting, AChainShorterThanTheBoundIsDeliveredWhole) {
    // 5000 fires 5001, which fires 5002, ... up to 5000 + kDepth - 1, which fires nothing.
    std::vector<std::vector<uint32_t>> blocks;
    for (uint32_t link = 0; link + 1 < kDepth; ++link) {
        blocks.push_back({5001 + link});
    }
    blocks.push_back({});
    LoadBlocks(blocks);
    std::vector<CountingTrigger*> chain;
    for (uint32_t link = 0; link < kDepth; ++link) {
        chain.push_back(MakeTrigger(5000 + link, static_cast<uint16_t>(link)));
    }
    SendTo(5000, 5);
    for (CountingTrigger* const trigger : chain) {
        EXPECT_EQ(trigger->m_iTriggers, 1) << trigger->GetGuid();
    }
    EXPECT_EQ(Tavik_Entity_System::GetDeferredMessageCount(), 0u);
}

TEST_F(DeliveryNesting, ASetThatFansOutToItselfCostsBoundedWorkPerFrameAndNoMessageRecords) {
    LoadBlocks({{5000, 5000}});
    CountingTrigger* const trigger = MakeTrigger(5000, 0);
    const int perFrameLimit = static_cast<int>(Tavik_Entity_System::kNestedDeliveriesPerFrame + kDepth +
                                               Tavik_Entity_System::kDeferredCapacity * kDepth);
    SendTo(5000, 5);
    int previous = trigger->m_iTriggers;
    EXPECT_LE(previous, perFrameLimit);
    for (int frame = 0; frame < 4; ++frame) {
        Tavik_Entity_System::Update();
        EXPECT_LE(trigger->m_iTriggers - previous, perFrameLimit) << "frame " << frame;
        EXPECT_GT(trigger->m_iTriggers, previous) << "the loop goes on, frame by frame";
        previous = trigger->m_iTriggers;
        EXPECT_LE(Tavik_Entity_System::GetDeferredMessageCount(), Tavik_Entity_System::kDeferredCapacity);
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
    }
    EXPECT_EQ(CountingTrigger::s_uDeepest, kDepth);
    EXPECT_GT(Tavik_Entity_System::GetDroppedMessageCount(), m_uDroppedBefore);
}

TEST_F(DeliveryNesting, WaitingDeliveriesKeepTheirDataAndAResetDropsThem) {
    // A recorder that re-sends what it gets to itself, with a data byte that counts the hops.
    class Echo : public entity_test::TestServer {
    public:
        Echo() : TestServer(9, 6000, "echo") {}
        bool HandleMessage(const Tavik_Message* message) override {
            Record("echo " + std::to_string(message->m_pData[0]));
            uint8_t next = static_cast<uint8_t>(message->m_pData[0] + 1);
            Tavik_Message* const copy = Tavik_Network::CreateMessage(77, 1, 0, &next);
            copy->m_uDestination = 6000;
            copy->m_uSource = 6000;
            Tavik_Network::Send(copy, true, true);
            return true;
        }
    };
    new Echo();
    uint8_t first = 0;
    Tavik_Message* const message = Tavik_Network::CreateMessage(77, 1, 0, &first);
    message->m_uDestination = 6000;
    Tavik_Network::Send(message, true, true);
    ASSERT_EQ(Events().size(), kDepth);
    EXPECT_EQ(Events().back(), "echo " + std::to_string(kDepth - 1));
    Events().clear();
    Tavik_Entity_System::Update();
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().front(), "echo " + std::to_string(kDepth)) << "the waiting copy carries its own data";
    EXPECT_EQ(Tavik_Entity_System::GetDeferredMessageCount(), 1u);
    Tavik_Entity_System::DropDeferredMessages();
    EXPECT_EQ(Tavik_Entity_System::GetDeferredMessageCount(), 0u);
}

}  // namespace
}  // namespace Tavik_DeliveryNesting_test_scope
}  // namespace trigger_test
