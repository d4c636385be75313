// The scripted orders' payloads read from the bytes the level tools write, and refused when one byte
// short (the behaviours then take their no-payload path).
#include "game/ai/KX_Msg_AI_Orders.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "tools/lib/AIOrderWriter.h"

namespace {
namespace KX_Msg_AI_Orders_test_scope {

// Takes the bytes of each order from the tools' writer, decodes them with the payload's own Read
// and compares field by field. ReadBytes does one decode; ReadWholeAndCut uses it twice, on the
// full bytes and on a copy one byte shorter, and hands back the full result for the test to check.
// A change to the layout therefore has to be made in the writer and the payload together.
template <class Payload>
bool ReadBytes(const std::vector<uint8_t>& bytes, Payload& payload) {
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return payload.Read(reader);
}

// Reads whole, and fails (fields back at their defaults) when cut by one byte.
template <class Payload>
Payload ReadWholeAndCut(const std::vector<uint8_t>& bytes) {
    // Ties the writer's length to the size the payload declares. Bytes left over after a
    // successful Read would otherwise go unnoticed.
    EXPECT_EQ(bytes.size(), Payload::kDataSize);
    Payload payload;
    EXPECT_TRUE(ReadBytes(bytes, payload));
    // A separate payload takes the short read, so the one returned keeps its full values.
    Payload cut;
    std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(ReadBytes(shorter, cut));
    return payload;
}

TEST(ScriptedOrderPayloads, GetToPositionReadsItsTwelveWords) {
    // The position fills three of the twelve words, and the other nine fields take one each.
    const auto order = ReadWholeAndCut<KX_Msg_AI_ScrGetToPosition>(tools::AIOrderWriter::GetToPosition(
        {.position = {1.5f, -2.0f, 3.0f}, .heading = 0.5f, .scatterRadius = 4.0f, .flags = 0x1F, .speed = 2,
         .arrivalAction = 9, .repeatCount = 3, .animationKind = 4, .subjectGuid = 777, .staticMessageIndex = 2}));
    EXPECT_EQ(order.m_fX, 1.5f);
    EXPECT_EQ(order.m_fY, -2.0f);
    EXPECT_EQ(order.m_fZ, 3.0f);
    EXPECT_EQ(order.m_fHeading, 0.5f);
    EXPECT_EQ(order.m_fScatterRadius, 4.0f);
    EXPECT_EQ(order.m_uFlags, 0x1Fu);
    EXPECT_EQ(order.m_uSpeed, 2u);
    EXPECT_EQ(order.m_uArrivalAction, 9u);
    EXPECT_EQ(order.m_uRepeatCount, 3u);
    EXPECT_EQ(order.m_uAnimationKind, 4u);
    EXPECT_EQ(order.m_uSubjectGuid, 777u);
    EXPECT_EQ(order.m_iStaticMessageIndex, 2);
}

TEST(ScriptedOrderPayloads, GetToCoverReadsIndexFlagsRangeSpeedAndFightMode) {
    const auto order = ReadWholeAndCut<KX_Msg_AI_ScrGetToCover>(tools::AIOrderWriter::GetToCover(
        {.coverpointIndex = -1, .flags = 0x2, .combatRange = 12.5f, .speed = 1, .fightMode = 1}));
    // The index is signed: -1 has to come back as -1, not as a large unsigned number.
    EXPECT_EQ(order.m_iCoverpointIndex, -1);
    EXPECT_EQ(order.m_uFlags, 0x2u);
    EXPECT_EQ(order.m_fCombatRange, 12.5f);
    EXPECT_EQ(order.m_uSpeed, 1u);
    EXPECT_EQ(order.m_uFightMode, 1u);
}

TEST(ScriptedOrderPayloads, FollowActorHasTheLeaderAtEightAndTheDistancesAtTwelveAndSixteen) {
    const std::vector<uint8_t> bytes =
        tools::AIOrderWriter::FollowActor({.flags = 1, .leaderGuid = 0x01020304, .nearDistance = 4.0f, .farDistance = 8.0f});
    // Words are stored with the high byte first: 0x01020304 has 0x01 at offset 8 and 0x04 at
    // offset 11. Checking raw bytes matters, because a writer and reader that both used the
    // opposite order would still agree with each other.
    EXPECT_EQ(bytes[8], 0x01);
    EXPECT_EQ(bytes[11], 0x04);
    const auto order = ReadWholeAndCut<KX_Msg_AI_ScrFollowActor>(bytes);
    EXPECT_EQ(order.m_uFlags, 1u);
    EXPECT_EQ(order.m_uLeaderGuid, 0x01020304u);
    EXPECT_EQ(order.m_fNearDistance, 4.0f);
    EXPECT_EQ(order.m_fFarDistance, 8.0f);
}

TEST(ScriptedOrderPayloads, TheOneWordOrdersReadTheirWord) {
    // All three orders are fed by the same OneWord writer, so their kDataSize must be the same for
    // the length check to pass.
    EXPECT_EQ(ReadWholeAndCut<KX_Msg_AI_ScrStayPut>(tools::AIOrderWriter::OneWord(1)).m_uFlags, 1u);
    EXPECT_EQ(ReadWholeAndCut<KX_Msg_AI_ScrFightInCombatZone>(tools::AIOrderWriter::OneWord(5701)).m_uCombatZoneGuid,
              5701u);
    EXPECT_EQ(ReadWholeAndCut<KX_Msg_AI_ScrUseEmplacement>(tools::AIOrderWriter::OneWord(900)).m_uEmplacementGuid, 900u);
}

TEST(ScriptedOrderPayloads, DeliverDialogueReadsItsSixWords) {
    // The six values all differ, so two fields read in swapped order would fail the checks.
    const auto order = ReadWholeAndCut<KX_Msg_AI_ScrDeliverDialogue>(tools::AIOrderWriter::DeliverDialogue(
        {.sound = 20001, .addresseeGuid = 1000, .flags = 3, .speechWord = 7, .talkDistanceSq = 9.0f,
         .staticMessageIndex = 1}));
    EXPECT_EQ(order.m_uSound, 20001u);
    EXPECT_EQ(order.m_uAddresseeGuid, 1000u);
    EXPECT_EQ(order.m_uFlags, 3u);
    EXPECT_EQ(order.m_uSpeechWord, 7u);
    // The distance stays squared as stored: 9 stands for a distance of 3, and Read takes no root.
    EXPECT_EQ(order.m_fTalkDistanceSq, 9.0f);
    EXPECT_EQ(order.m_iStaticMessageIndex, 1);
}

}  // namespace KX_Msg_AI_Orders_test_scope
}  // namespace
