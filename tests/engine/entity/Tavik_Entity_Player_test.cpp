// Player entities: their GUIDs, their announcement to the server and their registry.
#include "engine/entity/Tavik_Entity_Player.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace entity_test {
namespace Tavik_Entity_Player_test_scope {
namespace {

using Strings = std::vector<std::string>;
using PlayerEntity = EntityWorld;

// Works as the project's server handler, so each call leaves one event line. The payload is read
// as a big-endian word just when HasData(4) confirms four bytes; a shorter message logs 0 instead
// of reading past its data.
bool RecordAnnouncement(Tavik_Message* message) {
    Record("server handler " + std::to_string(message->m_usID) + " carrying " +
           std::to_string(message->HasData(4) ? Tavik_BigEndian::ReadU32(message->m_pData) : 0) +
           ((message->m_uFlags & Tavik_Message::kFlagReliable) != 0 ? " reliably" : ""));
    return true;
}

TEST_F(PlayerEntity, PlayersTakeTheMachinesGuidsAndAnnounceThemselves) {
    // Has to be installed before the players are built: the announcements are expected with no
    // further call in between.
    Tavik_Network::s_pfnProject_ServerMessageHandler = RecordAnnouncement;
    TestPlayerCharacter* const first = new TestPlayerCharacter(0x8000);
    // Both player classes draw from one run of GUIDs, so the character gets 1000 and the plain
    // player 1001.
    TestPlayer* const second = new TestPlayer;
    EXPECT_EQ(first->GetGuid(), 1000u);
    EXPECT_EQ(second->GetGuid(), 1001u);
    EXPECT_EQ(Events(), (Strings{"server handler 89 carrying 1000 reliably", "server handler 89 carrying 1001 reliably"}));
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(PlayerEntity, APlayersCharacterIsFoundByItsPlayerGuid) {
    TestPlayerCharacter* const player = new TestPlayerCharacter(0x8000);
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(1000), player);
    EXPECT_EQ(Tavik_Entity_Player::GetList().FindObject(1000), player);
    // 999 is the GUID that stands for none, so looking it up gives null even with a player listed.
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(999), nullptr);
}

TEST_F(PlayerEntity, ADestroyedPlayerStaysListedUntilTheWalkCloses) {
    TestPlayer* const leaving = new TestPlayer;
    TestPlayer* const staying = new TestPlayer;
    {
        // The open iterator defers the unlinking. Deleting `leaving` inside the block makes its
        // GUID unfindable at once, but the entry count stays at 2 until the iterator goes out of
        // scope.
        Tavik_Hashed_List_ConstIt<Tavik_Entity_Player> it(Tavik_Entity_Player::s_xList);
        delete leaving;
        EXPECT_EQ(Tavik_Entity_Player::s_xList.GetEntryCount(), 2);
        EXPECT_EQ(Tavik_Entity_Player::s_xList.FindObject(1000), nullptr);
    }
    EXPECT_EQ(Tavik_Entity_Player::s_xList.GetEntryCount(), 1);
    EXPECT_EQ(Tavik_Entity_Player::s_xList.FindObject(1001), staying);
}

TEST_F(PlayerEntity, DeliveryToAllAndOtherPlayers) {
    Tavik_Message message;
    message.m_usID = 0x8020;
    // The source names the first player, which is how the delivery to others knows whom to leave
    // out.
    message.m_uSource = 1000;
    EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToAllPlayers(&message));  // none yet: still succeeds
    new TestPlayer;
    new TestPlayer;
    Events().clear();
    Tavik_Entity_System::DeliverMessageToAllPlayers(&message);
    Tavik_Entity_System::DeliverMessageToOtherPlayers(&message);
    // The first two events come from the delivery to all, the third from the delivery to others,
    // which skips source 1000. 0x8020 prints as 32800.
    EXPECT_EQ(Events(), (Strings{"P1000 got 32800 dest 999", "P1001 got 32800 dest 999", "P1001 got 32800 dest 999"}));
}

}  // namespace
}  // namespace Tavik_Entity_Player_test_scope
}  // namespace entity_test
