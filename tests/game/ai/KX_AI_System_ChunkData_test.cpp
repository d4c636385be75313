// The AI block that ends an NPC's record: written and read byte for byte, patrol points reversed on
// reading, the pending order and its padding, scripted behaviours only while the goal is scripted, one
// goal after a load, every truncation refused, a live NPC's route replaced rather than doubled, and the
// older blocks of the scripted behaviours.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_DeliverDialogue.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_GetToPosition.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_StayPut.h"
#include "tests/game/ai/ScriptedSupport.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/AIOrderWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace {
namespace KX_AI_System_ChunkData_test_scope {

using Bytes = std::vector<uint8_t>;
using scripted_test::ScriptGoal;

// Write and Read are the two halves of a round trip, and both insist that the block's size is
// exact. The tests either save an NPC from MakeSavedNPC or read a block built by the tools, which
// can hold versions and counts that the game itself would not write.
class AIBlock : public scripted_test::ScriptedWorld {
protected:
    static Bytes Write(KX_AI_System& ai) {
        // The fill of 0xEE makes a byte the writer skips show up, where a zeroed buffer would hide
        // it as padding.
        Bytes bytes(ai.GetChunkBufferSize(), 0xEE);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(ai.FillInChunkBuffer(writer));
        // GetChunkBufferSize has to agree exactly with what FillInChunkBuffer writes, so a change
        // to one needs the same change in the other.
        EXPECT_EQ(writer.GetPosition(), bytes.size());
        return bytes;
    }
    static bool Read(KX_AI_System& ai, const Bytes& bytes) {
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool read = ai.InitialiseFromChunkBuffer(reader);
        // Bytes left over count as failure too, which catches a reader that stops short of what
        // the writer wrote.
        return read && reader.BytesLeft() == 0;
    }
    static void AddPoint(KX_AI_System& ai, float x) {
        auto* point = new KX_AI_PatrolPoint();
        point->m_xPosition = {x, 0.0f, 1.0f};
        point->m_xFacing = {0.0f, 0.0f, 1.0f};
        point->m_fLookConeAngle = 1.0f;
        point->m_fStandTime = x;
        // Each point goes in at the head of the list, so the last one added comes first.
        point->m_pxNext = ai.GetGuardParameters().m_pxPatrolPoints;
        ai.GetGuardParameters().m_pxPatrolPoints = point;
    }
    static std::vector<float> PointXs(KX_AI_System& ai) {
        std::vector<float> xs;
        for (const KX_AI_PatrolPoint* point = ai.GetGuardParameters().m_pxPatrolPoints; point != nullptr;
             point = point->m_pxNext) {
            xs.push_back(point->m_xPosition.x);
        }
        return xs;
    }
    static uint32_t Word(const Bytes& bytes, size_t offset) { return Tavik_BigEndian::ReadU32(bytes.data() + offset); }
    static uint16_t Half(const Bytes& bytes, size_t offset) { return Tavik_BigEndian::ReadU16(bytes.data() + offset); }

    // A scripted NPC ordered to a point, with three patrol points, zones and a pending 6-byte order.
    KX_ServerActor_NPC* MakeSavedNPC() {
        KX_ServerActor_NPC* const npc = MakeScriptedNPC(10);
        KX_AI_System& ai = *npc->GetAISystem();
        KX_AI_GuardParameters& guard = ai.GetGuardParameters();
        guard.m_uGuardZoneGuid = 5700;
        guard.m_uCombatZoneGuid = 5701;
        guard.m_uPresetEmplacementGuid = 900;
        guard.m_bReserved = true;
        // Added at the head in the order 3, 2, 1, so the list runs 1, 2, 3.
        AddPoint(ai, 3.0f);
        AddPoint(ai, 2.0f);
        AddPoint(ai, 1.0f);
        // Behaviours are saved only while the goal is scripted, so the flag must be set for the
        // order below to reach the block.
        Goal(npc)->m_bScripted = true;
        Order(npc, KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, 0x800A,
              tools::AIOrderWriter::GetToPosition({.position = {5, 0, 5}, .flags = 0x1, .staticMessageIndex = 4}));
        // Six bytes is not a multiple of four, which brings the padding into play. This message
        // stays pending beside the order already given.
        scripted_test::OrderMessage pending(0x800D, {1, 2, 3, 4, 5, 6});
        ai.HandleMessage(pending.m_pxMessage);
        return npc;
    }
};

TEST_F(AIBlock, ARoundTripKeepsEveryByteWithThePointsReversedOnEachRead) {
    KX_AI_System& saved = *MakeSavedNPC()->GetAISystem();
    const Bytes bytes = Write(saved);
    // This is the block's version, which only happens to equal the 10 the NPC was made with.
    EXPECT_EQ(Word(bytes, 0), 10u);
    EXPECT_EQ(Word(bytes, 4), ai_test::kTeamGuid);
    EXPECT_EQ(Word(bytes, 8), 5700u);
    EXPECT_EQ(Word(bytes, 12), 5701u);
    EXPECT_EQ(Word(bytes, 16), 900u);
    EXPECT_EQ(Word(bytes, 20), 1u);
    EXPECT_EQ(Word(bytes, 24), 3u);
    EXPECT_EQ(Half(bytes, 28), KX_AI_LTG_INFANTRYMAN);
    // Three words of behaviour ids run from 36 to 47, one for each slot. An empty slot is 0.
    EXPECT_EQ(Word(bytes, 36), 39u) << "the scripted behaviour in slot 0";
    EXPECT_EQ(Word(bytes, 40), 0u);
    EXPECT_EQ(Half(bytes, 48), 0x800D);
    // The size is the true length, without the padding: 6 is rounded up to 8, so the message runs
    // from 52 + 3 * 32 = 148 to 156.
    EXPECT_EQ(Half(bytes, 50), 6u);
    // Three points of 32 bytes from offset 52, then the six bytes of the order and two of padding.
    EXPECT_EQ(Bytes(bytes.begin() + 148, bytes.begin() + 156), (Bytes{1, 2, 3, 4, 5, 6, 0, 0}));

    KX_AI_System& loaded = *MakeScriptedNPC(11)->GetAISystem();
    ASSERT_TRUE(Read(loaded, bytes));
    EXPECT_EQ(PointXs(saved), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(PointXs(loaded), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(loaded.GetTeamGuid(), ai_test::kTeamGuid);
    EXPECT_TRUE(loaded.GetGuardParameters().m_bReserved);
    ASSERT_NE(loaded.GetPendingScriptedMessage(), nullptr);
    EXPECT_EQ(loaded.GetPendingScriptedMessage()->m_usID, 0x800D);
    ASSERT_EQ(loaded.GetPendingScriptedMessage()->m_uSize, 6u);
    EXPECT_EQ(loaded.GetPendingScriptedMessage()->m_pData[5], 6);
    auto* restored = dynamic_cast<KX_AI_Behaviour_Scr_GetToPosition*>(loaded.GetBehaviour(0));
    ASSERT_NE(restored, nullptr);
    // A loaded behaviour starts in a state of its own, with the saved order intact.
    EXPECT_EQ(restored->GetState(), KX_AI_Behaviour_Scr_GetToPosition::STATE_RESTORED);
    EXPECT_EQ(restored->GetOrder().m_fX, 5.0f);
    EXPECT_EQ(restored->GetOrder().m_iStaticMessageIndex, 4);

    // A second read turns the points back: the block is the saved one byte for byte.
    KX_AI_System& again = *MakeScriptedNPC(12)->GetAISystem();
    ASSERT_TRUE(Read(again, Write(loaded)));
    // Equality holds though the NPCs were made with 10 and 12, so the block carries nothing that
    // identifies its NPC.
    EXPECT_EQ(Write(again), bytes);
}

TEST_F(AIBlock, AnUnscriptedGoalRecordsNoBehavioursAndWritesNoBehaviourBlock) {
    KX_ServerActor_NPC* const npc = MakeSavedNPC();
    KX_AI_System& ai = *npc->GetAISystem();
    const uint32_t scriptedSize = ai.GetChunkBufferSize();
    Goal(npc)->m_bScripted = false;
    const Bytes bytes = Write(ai);
    // The behaviour itself still exists; only its block is left out, and that is the whole
    // difference in size. Its id word stays in the layout as 0, so the reader expects no block.
    EXPECT_EQ(bytes.size(), scriptedSize - KX_AI_Behaviour_Scr_GetToPosition::kChunkBytes);
    EXPECT_EQ(Word(bytes, 36), 0u);
    KX_AI_System& loaded = *MakeScriptedNPC(11)->GetAISystem();
    ASSERT_TRUE(Read(loaded, bytes));
    EXPECT_EQ(loaded.GetBehaviour(0), nullptr);
}

TEST_F(AIBlock, SeveralGoalsComeBackAsTheActiveOneAlone) {
    KX_AI_System& saved = *MakeSavedNPC()->GetAISystem();
    const Bytes bytes = Write(saved);
    KX_AI_System& loaded = *MakeScriptedNPC(11)->GetAISystem();
    loaded.AddLongTermGoal(KX_AI_LTG_DEFAULT);
    loaded.AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
    ASSERT_EQ(loaded.GetGoalList().CountGoals(), 3u);
    ASSERT_TRUE(Read(loaded, bytes));
    // Loading replaces the goal list rather than adding to it, and the survivor is of the type
    // recorded in the block.
    EXPECT_EQ(loaded.GetGoalList().CountGoals(), 1u);
    EXPECT_EQ(loaded.GetActiveGoal()->GetType(), KX_AI_LTG_INFANTRYMAN);
}

TEST_F(AIBlock, ALiveNPCLoadingACheckpointKeepsThreePointsNotSix) {
    KX_AI_System& saved = *MakeSavedNPC()->GetAISystem();
    const Bytes bytes = Write(saved);
    // The NPC reads its own block back, so its three old points are still there when the three
    // saved ones arrive.
    ASSERT_TRUE(Read(saved, bytes));
    EXPECT_EQ(saved.CountPatrolPoints(), 3u);
    // The old points are gone, so a current point kept across the load would lie outside the new
    // list.
    EXPECT_EQ(saved.GetGuardParameters().m_pxCurrentPatrolPoint, nullptr);
}

TEST_F(AIBlock, EveryTruncationFailsAndTheReadStaysInsideTheBytes) {
    KX_AI_System& saved = *MakeSavedNPC()->GetAISystem();
    const Bytes bytes = Write(saved);
    for (size_t length = 0; length < bytes.size(); ++length) {
        KX_AI_System& loaded = *MakeScriptedNPC(static_cast<uint32_t>(100 + length))->GetAISystem();
        // Exact-size copies, so that a read past the end shows under the sanitizer.
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        Tavik_DataReader reader(cut.data(), static_cast<uint32_t>(cut.size()));
        // Called directly rather than through Read, whose check for leftover bytes could turn an
        // early success into the expected false.
        EXPECT_FALSE(loaded.InitialiseFromChunkBuffer(reader)) << "cut to " << length;
    }
}

TEST_F(AIBlock, CountsBeyondTheBytesLeftChangeNothing) {
    struct Case {
        const char* name;
        int64_t patrolCount;
        int64_t messageSize;
    };
    // After the cut, 104 bytes follow the first 52: four points need 128, and 65535 message bytes
    // cannot fit in the 8 behind three points. The huge count times 32 wraps to -32 as a signed
    // 32-bit product, so a check done that way would let it through.
    const Case cases[] = {{"patrol count", 4, -1}, {"huge patrol count", 0x7FFFFFFF, -1}, {"message size", 3, 0xFFFF}};
    for (const Case& c : cases) {
        tools::AIBlockRecord record{.teamGuid = 5703, .patrol = {{}, {}, {}}, .pendingMessageId = 0x800D,
                                    .pendingMessageData = {0, 0, 0, 0, 0, 0, 0, 1}, .patrolCountField = c.patrolCount,
                                    .messageSizeField = c.messageSize};
        Bytes bytes = tools::AIBlockWriter::Block(record);
        // Drop the sub-blocks so that the counts reach past the end.
        bytes.resize(52 + 3 * 32 + 8);
        KX_AI_System& loaded = *MakeScriptedNPC(20)->GetAISystem();
        EXPECT_FALSE(Read(loaded, bytes)) << c.name;
        // The block says 5703 but the old team stays, so both counts are checked before the team
        // is applied.
        EXPECT_EQ(loaded.GetTeamGuid(), ai_test::kTeamGuid) << c.name;
        EXPECT_EQ(loaded.CountPatrolPoints(), 0u) << c.name;
        EXPECT_EQ(loaded.GetPendingScriptedMessage(), nullptr) << c.name;
        // The list gives up its last entry, this NPC, before the delete, so no dangling pointer is
        // left for the fixture.
        m_apxNPCs.pop_back();
        delete loaded.GetOwnerNPC();
    }
}

TEST_F(AIBlock, AnotherVersionReadsOnlyItsVersionWord) {
    KX_AI_System& loaded = *MakeScriptedNPC(11)->GetAISystem();
    const Bytes bytes = tools::AIBlockWriter::Block({.version = 9, .teamGuid = 5703});
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Another version is not an error: the call succeeds, applies nothing and stops after 4 bytes.
    // The rest is left to the caller, so Read, which wants every byte used, would not do here.
    EXPECT_TRUE(loaded.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.GetPosition(), 4u);
    EXPECT_EQ(loaded.GetTeamGuid(), ai_test::kTeamGuid);
}

// Floats are given to this helper as bit patterns: 0x40000000 is 2.0 and 0x41100000 is 9.0.
Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes bytes;
    for (uint32_t word : words) {
        tools::TriggerRecordWriter::U32(bytes, word);
    }
    return bytes;
}

// The tools' block for a scripted NPC with the given behaviour in slot 0 and its block.
Bytes ScriptedBlock(uint32_t behaviour, const Bytes& behaviourBlock) {
    return tools::AIBlockWriter::Block({.teamGuid = 5703, .goalType = 0, .scriptedBehaviours = {behaviour, 0, 0},
                                        .goalBlock = Words({4, 1}), .behaviourBlocks = behaviourBlock});
}

TEST_F(AIBlock, AnOlderGoToBlockHasNoStaticMessagesAndAnOlderLineNoSpeechWord) {
    KX_AI_System& moving = *MakeScriptedNPC(11)->GetAISystem();
    // The first word is the version, 0, and the second is x, 2.0. Nothing in these twelve words
    // gives a static message index, so it has to become -1, not 0.
    ASSERT_TRUE(Read(moving, ScriptedBlock(39, Words({0, 0x40000000, 0, 0, 0, 0, 0x11, 1, 2, 0, 0, 999}))));
    auto* order = dynamic_cast<KX_AI_Behaviour_Scr_GetToPosition*>(moving.GetBehaviour(0));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetOrder().m_fX, 2.0f);
    EXPECT_EQ(order->GetOrder().m_uFlags, 0x11u);
    EXPECT_EQ(order->GetOrder().m_iStaticMessageIndex, -1);

    KX_AI_System& talking = *MakeScriptedNPC(12)->GetAISystem();
    // Version 1 has no speech word, which then reads as 0, and the last word is the static message
    // index. The 9.0 is already the square of the distance, 3, so it is not squared again on
    // loading.
    ASSERT_TRUE(Read(talking, ScriptedBlock(45, Words({1, 20001, 1000, 3, 0x41100000, 2}))));
    auto* line = dynamic_cast<KX_AI_Behaviour_Scr_DeliverDialogue*>(talking.GetBehaviour(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetSound(), 20001u);
    EXPECT_EQ(line->GetSpeechWord(), 0u);
    EXPECT_EQ(line->GetTalkDistanceSq(), 9.0f);
    EXPECT_EQ(line->GetStaticMessageIndex(), 2);
}

TEST_F(AIBlock, ABehaviourBlockOfAnUnknownVersionOrClassStopsTheRead) {
    struct Case {
        const char* name;
        uint32_t behaviour;
        Bytes block;
    };
    // A behaviour block opens with its version and has no length word, so one of unknown form
    // cannot be stepped over and the read has to fail. Behaviour 30 has no class to read its block
    // at all.
    const Case cases[] = {
        {"get-to v2", 39, Words({2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 999, 0xFFFFFFFF})},
        {"stay-put v1", 42, Words({1, 1})},
        {"dialogue v3", 45, Words({3, 1, 2, 3, 4, 5, 6})},
        {"no such behaviour", 30, Words({0})},
    };
    for (const Case& c : cases) {
        KX_AI_System& loaded = *MakeScriptedNPC(13)->GetAISystem();
        EXPECT_FALSE(Read(loaded, ScriptedBlock(c.behaviour, c.block))) << c.name;
        m_apxNPCs.pop_back();
        // Whatever behaviours the read had built go while their NPC still exists.
        loaded.DeleteAllBehaviours();
        delete loaded.GetOwnerNPC();
    }
}

TEST_F(AIBlock, TheNPCRecordEndsWithTheBlockAndARecordWithoutOneLeavesTheAI) {
    const tools::NPCRecord plain{.actor = {.charType = 4}};
    tools::NPCRecord guard = plain;
    guard.aiBlock = tools::AIBlockWriter::Block(5703, 5700, 5701, {{.position = {1, 0, 0}}, {.position = {2, 0, 0}},
                                                                   {.position = {3, 0, 0}}});
    KX_ServerActor_NPC* const npc = MakeScriptedNPC(14);
    const Bytes plainBytes = tools::NPCRecordWriter::Record(plain);
    Tavik_DataReader plainReader(plainBytes.data(), static_cast<uint32_t>(plainBytes.size()));
    // A record may end before the block: the read succeeds and the team stays as it was.
    ASSERT_TRUE(npc->InitialiseFromChunkBuffer(plainReader));
    EXPECT_EQ(npc->GetAISystem()->GetTeamGuid(), ai_test::kTeamGuid);

    const Bytes guardBytes = tools::NPCRecordWriter::Record(guard);
    Tavik_DataReader guardReader(guardBytes.data(), static_cast<uint32_t>(guardBytes.size()));
    ASSERT_TRUE(npc->InitialiseFromChunkBuffer(guardReader));
    EXPECT_EQ(guardReader.BytesLeft(), 0u);
    KX_AI_System& ai = *npc->GetAISystem();
    EXPECT_EQ(ai.GetTeamGuid(), 5703u);
    EXPECT_EQ(ai.GetGuardParameters().m_uGuardZoneGuid, 5700u);
    EXPECT_EQ(ai.GetGuardParameters().m_uCombatZoneGuid, 5701u);
    EXPECT_EQ(PointXs(ai), (std::vector<float>{3, 2, 1}));

    // The NPC writes its whole record, block included, and reads it back to the same bytes.
    Bytes written(npc->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(npc->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), written.size());
    // The block ends the record, so the byte dropped here belongs to the AI block, and its failure
    // has to fail the whole NPC.
    Bytes cut(written.begin(), written.end() - 1);
    Tavik_DataReader cutReader(cut.data(), static_cast<uint32_t>(cut.size()));
    EXPECT_FALSE(npc->InitialiseFromChunkBuffer(cutReader));
}

}  // namespace KX_AI_System_ChunkData_test_scope
}  // namespace
