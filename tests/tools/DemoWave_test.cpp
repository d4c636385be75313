// The demo's kinds wave: its block of the level's static messages lies where the wave's trigger looks
// for it, whatever other blocks the set gains, and holds the traitor general's three plates and then one
// killing blow for each NPC, in kind order.
#include "tools/lib/DemoWaveWriter.h"

#include <gtest/gtest.h>

#include "engine/entity/Tavik_StaticMessage_System.h"
#include "tests/engine/entities/Tavik_LevelLogicTestSupport.h"
#include "tests/tools/DemoLevelChunks.h"
#include "tools/lib/DemoTriggerCircuit.h"

namespace level_logic_test {
namespace DemoWave_test_scope {
namespace {

using Names = tools::DemoWaveNames;

class DemoWave : public LevelLogicWorld {};

TEST_F(DemoWave, TheTriggersBlockHoldsThePlatesAndThenABlowForEachNpcInKindOrder) {
    tools::ChunkWriter chunks;
    tools::AddDemoTriggerMessages(chunks);
    demo_level_test::ReadEntityChunks(chunks);
    Tavik_StaticMessage_Handler& handler = Tavik_StaticMessage_System::s_xHandler;
    const uint32_t block = tools::DemoWaveFirstBlock();
    const uint32_t general = Names::kFirstKindGuid + Names::kKindCount - 1;
    float lastDelay = 0.0f;
    for (uint32_t plate = 0; plate < 3; ++plate) {
        const Tavik_StaticMessage* const message = handler.FindMessage(block, plate);
        ASSERT_NE(message, nullptr) << plate;
        EXPECT_EQ(message->m_usMessageID, 0x801E);
        EXPECT_EQ(message->m_uDestination, general);
        EXPECT_EQ(message->m_usDataSize, 8u) << "the plate (0: the next still on) and the throw flag";
        EXPECT_GT(message->m_fDelay, lastDelay);
        lastDelay = message->m_fDelay;
    }
    for (uint32_t npc = 0; npc < Names::kKindCount; ++npc) {
        const Tavik_StaticMessage* const message = handler.FindMessage(block, 3 + npc);
        ASSERT_NE(message, nullptr) << npc;
        EXPECT_EQ(message->m_usMessageID, 0x804C);
        EXPECT_EQ(message->m_uDestination, Names::kFirstKindGuid + npc);
        EXPECT_EQ(message->m_usDataSize, 48u) << "a whole damage message";
        EXPECT_FLOAT_EQ(message->m_fDelay, Names::kFirstBlowTime - Names::kFiringTime + Names::kBlowInterval * npc);
    }
    EXPECT_EQ(handler.FindMessage(block, 3 + Names::kKindCount), nullptr);
}

}  // namespace
}  // namespace DemoWave_test_scope
}  // namespace level_logic_test
