/*
 * Tests the multiplayer score table: how a client's mirror follows the server's table over the
 * network, whose messages are accepted, how notices are worded, and how rounds are sorted and
 * totalled. The network tests play both machines in one process. What the router sends is caught
 * in g_axWire, taken with TakeWire, and handed to the other side with Receive after a switch of
 * roles. The order matters, since a switch drops whatever was not taken before it. The notice and
 * round tests need no network and work directly on the texts and the table.
 */
#include "game/core/KX_MP_Scoring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_Msg_Score.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Server.h"
#include "game/core/KX_Settings.h"
#include "tests/game/core/WireTestSupport.h"

// Set to the running thread for the length of a test and restored afterwards.
extern console::os::ThreadId g_pxMainThread;

namespace {
namespace KX_MP_Scoring_test_scope {

constexpr uint32_t kHost = 1000;    // the server console's player
// BecomeServer registers this id with machine 1, and BecomeClient makes it the first id of the
// client console. The two have to agree for the client to speak for this player.
constexpr uint32_t kGuest = 1001;   // the player of the client machine
// Outside the ids 1000 to 1003 that the test of a full table uses, so it stays unknown unless a
// test adds it on purpose.
constexpr uint32_t kStranger = 1005;  // nobody's
constexpr int32_t kClientMachine = 1;
// A fixed clock, moved only by the tests, so the two second limit can be checked to the
// millisecond.
constexpr uint32_t kStartTime = 100000;

// A missing player gives "?" instead of a null dereference, so a name check fails with a readable
// difference.
std::u16string NameOf(const KX_PlayerInfo* info) { return info != nullptr ? std::u16string(info->GetPlayerName()) : u"?"; }

using wire_test::WireMessage;

// What was sent and has not been taken yet. TakeWire removes the entries of one machine, and both
// Become functions empty it.
std::vector<WireMessage> g_axWire;

// The wire: what the router hands the transport, a package of packed messages taken apart again.
void Loopback(const Tavik_Message* message, uint32_t machine) { wire_test::Unpack(message, machine, g_axWire); }

// A multiplayer game between this console (the server, one player) and one client machine (one
// player). The router and the score table are single instances in a process, so the test plays both
// machines in turn: each keeps its own table while the other runs, the router is brought up in the
// role of the machine running, and what a machine's router gave the wire for the other is queued as
// that machine's transport would deliver it.
class ScoreTableTest : public testing::Test {
protected:
    // The score table of the machine that is not running. Its players are out of reach of
    // KX_MP_Scoring::Shutdown until Exchange brings them back.
    struct Table {
        KX_PlayerInfo* m_apxRounds[KX_MP_Scoring::kMaxPlayers] = {};
        KX_PlayerInfo* m_apxTotals[KX_MP_Scoring::kMaxPlayers] = {};
        uint32_t m_uCount = 0;
    };

    void SetUp() override {
        savedMainThread_ = g_pxMainThread;
        g_pxMainThread = console::os::GetCurrentThreadId();
        savedMilliseconds_ = Tavik_Timers::s_uMilliSecondsSinceStart;
        Tavik_Timers::s_uMilliSecondsSinceStart = kStartTime;
        // Saved before BecomeServer starts an external network, which sets this flag.
        savedExternalNetwork_ = Tavik_Network::s_bExternalNetworkActive;
        Tavik_ClassifiedList_System::Initialise();
        KX_Settings::s_eGameType = 1;
        KX_Settings::SetNumberOfLocalPlayers(1);
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        // Clears players left by an earlier test. It has to come before the first exchange, or
        // they would end up in the other machine's table.
        KX_MP_Scoring::Shutdown();
        g_axWire.clear();
        // Set once: it stays in force through the network restarts that each change of roles
        // makes.
        Tavik_Network::Platform_SetLoopback(Loopback);
        BecomeServer();
    }
    void TearDown() override {
        // Empties the running machine's table, swaps in the other machine's and empties that too.
        // One Shutdown would leave the parked players behind.
        KX_MP_Scoring::Shutdown();
        Exchange(offStage_);
        KX_MP_Scoring::Shutdown();
        Tavik_Network::Shutdown();
        // The network's shutdown leaves its external flag as the last start set it: a later story game's
        // pause and time scale would take this console for one in a network game.
        Tavik_Network::s_bExternalNetworkActive = savedExternalNetwork_;
        Tavik_Network::Platform_SetLoopback(nullptr);
        g_axWire.clear();
        Tavik_LocalisedText::Shutdown();
        KX_Lobby::Platform_GetLobby()->Shutdown();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_bIsServer = true;
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        Tavik_Timers::s_uMilliSecondsSinceStart = savedMilliseconds_;
        g_pxMainThread = savedMainThread_;
        // The node pools go back to none, as this test found them: a player made by a later test gets
        // another weapon with them.
        Tavik_ClassifiedList_System::Shutdown();
    }

    // ---- Playing the two machines ----

    void Exchange(Table& other) {
        // Swaps the full capacity, not just the used slots, so empty slots move as well. Rounds,
        // totals and count go together, because a count from one machine with the slots of the
        // other would describe players that are not there.
        for (uint32_t index = 0; index < KX_MP_Scoring::kMaxPlayers; ++index) {
            std::swap(KX_MP_Scoring::s_apxPlayerScores[index], other.m_apxRounds[index]);
            std::swap(KX_MP_Scoring::s_apxTotalScores[index], other.m_apxTotals[index]);
        }
        std::swap(KX_MP_Scoring::s_uNumberOfPlayers, other.m_uCount);
    }

    // What a machine sends before it leaves the stage has been taken by the test or is dropped.
    void BecomeServer() {
        // Both roles use the same static network, so the old role is shut down before the new one
        // starts.
        Tavik_Network::Shutdown();
        // After the shutdown, so that anything sent while shutting down is dropped too.
        g_axWire.clear();
        KX_Settings::s_bIsServer = true;
        Tavik_Network::Initialise(true, true, KX_Server::MessageHandler, KX_Client::MessageHandler, 1, 4, 2, nullptr);
        // The client machine has joined with its one player.
        ASSERT_EQ(Tavik_Network::s_pxClientMachineHandleList->Allocate(), kClientMachine);
        // The network starts anew at every change of roles, so the client machine and its player
        // have to be entered again each time, by hand, as no join is played.
        Tavik_Network_ClientMachineStatus& status = Tavik_Network::s_pxClientMachineStatus[kClientMachine];
        status.m_uPlayerCapacity = 1;
        status.AddPlayer(kGuest);
        ++Tavik_Network::s_uNumberOfMachines;
    }

    void BecomeClient() {
        Tavik_Network::Shutdown();
        g_axWire.clear();
        KX_Settings::s_bIsServer = false;
        // The server handler is null: a client must not act on messages meant for a server.
        Tavik_Network::Initialise(true, false, nullptr, KX_Client::MessageHandler, 1, 4, 1, "server");
        // As when the server's client GUIDs (message 88) have arrived.
        Tavik_Network::s_uInitialClientGuid = kGuest;
        // Set by hand together with the first id, as no server answers here. The client then has
        // 1001 as the id of its local player.
        Tavik_Network::s_bReceivedValidClientGuids = true;
    }

    // Hands the stage to the other machine: its table comes in, the running one is kept aside.
    void SwitchToClient() {
        // Switches must alternate. A second SwitchToClient in a row would swap the server's table
        // back in while the network runs as the client.
        Exchange(offStage_);
        BecomeClient();
    }
    void SwitchToServer() {
        Exchange(offStage_);
        BecomeServer();
    }

    // Everything this machine's router has sent the machine, its buffers flushed first.
    std::vector<WireMessage> TakeWire(uint32_t machine) {
        // The router holds messages back in buffers, and without the flush they would be missing
        // from the wire.
        Tavik_Network::FlushBufferedMessages();
        // Splits the wire in two, keeping the order of sending in both parts. The other machine's
        // messages stay for a later call.
        std::vector<WireMessage> taken;
        std::vector<WireMessage> kept;
        for (WireMessage& entry : g_axWire) {
            (entry.m_uMachine == machine ? taken : kept).push_back(entry);
        }
        g_axWire = kept;
        return taken;
    }

    // The running machine's transport delivers what the other machine sent.
    void Receive(const std::vector<WireMessage>& wire, bool fromServerMachine) {
        for (const WireMessage& entry : wire) {
            // The message is handed to the receive queue further down and is not destroyed here.
            Tavik_Message* const message = Tavik_Network::CreateMessage(
                entry.m_xHeader.m_usID, entry.m_xHeader.m_uDataLength, entry.m_xHeader.m_usClassification, nullptr);
            ASSERT_NE(message, nullptr);
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for a size of zero.
            if (!entry.m_aucData.empty()) {
                std::memcpy(message->m_pData, entry.m_aucData.data(), entry.m_aucData.size());
            }
            // CreateMessage takes only id, size and classification, so the rest of the header is
            // copied from the wire by hand.
            message->m_uDestination = entry.m_xHeader.m_uDestination;
            message->m_uSource = entry.m_xHeader.m_uSource;
            message->m_fTime = entry.m_xHeader.m_fTime;
            Tavik_Network::QueueReceivedMessage(message, fromServerMachine);
        }
        // Queued messages reach the handlers during this update, so the tables can be checked as
        // soon as Receive returns.
        Tavik_Network::Update();
    }

    // Compares the id alone. The player a message is about has to be checked in the table after it
    // is received.
    static uint32_t Count(const std::vector<WireMessage>& wire, uint16_t id) {
        uint32_t count = 0;
        for (const WireMessage& entry : wire) {
            count += entry.m_xHeader.m_usID == id ? 1u : 0u;
        }
        return count;
    }

    // The server's table with both players, and the client's mirror of it. The first update rates
    // every player's latency, which goes out too.
    void StartGameWithBothPlayers() {
        ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kHost, u"Host", nullptr), nullptr);
        ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kGuest, u"Guest", nullptr), nullptr);
        // One millisecond more than the two second limit. At exactly 2000 ms nothing would be sent
        // yet, as the test of the limit shows.
        AdvanceMilliseconds(2001);
        KX_MP_Scoring::Update();
        const std::vector<WireMessage> wire = TakeWire(kClientMachine);
        // One update for each of the two players.
        ASSERT_EQ(Count(wire, KX_Msg_Score_Update::kMessageID), 2u);
        SwitchToClient();
        Receive(wire, true);
        ASSERT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 2u);
        // Ends with the server running and the client's filled mirror parked, which is where the
        // tests that call this helper go on.
        SwitchToServer();
    }

    static void AdvanceMilliseconds(uint32_t milliseconds) { Tavik_Timers::s_uMilliSecondsSinceStart += milliseconds; }

    Table offStage_;
    console::os::ThreadId savedMainThread_{};
    bool savedExternalNetwork_ = false;
    uint32_t savedMilliseconds_ = 0;
};

// ---- The table through the wire ---------------------------------------------------------------------

TEST_F(ScoreTableTest, TheClientMirrorsTheServersTableOverTheWire) {
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kHost, u"Host", nullptr), nullptr);
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kGuest, u"Guest", nullptr), nullptr);
    // The host's choice goes to his own server and on to the other clients.
    KX_MP_Scoring::GetPlayerInfo(kHost)->SetCharacter(2, 1);
    const std::vector<WireMessage> wire = TakeWire(kClientMachine);
    EXPECT_EQ(Count(wire, KX_Msg_Score_AddPlayer::kMessageID), 2u);
    EXPECT_EQ(Count(wire, KX_Msg_Score_Character::kMessageID), 1u);

    SwitchToClient();
    Receive(wire, true);
    ASSERT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 2u);
    const KX_PlayerInfo* const host = KX_MP_Scoring::GetPlayerInfo(kHost);
    const KX_PlayerInfo* const guest = KX_MP_Scoring::GetPlayerInfo(kGuest);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(NameOf(host), u"Host");
    EXPECT_EQ(NameOf(guest), u"Guest");
    EXPECT_EQ(host->m_uJoinTime, kStartTime);
    EXPECT_EQ(host->m_eCharacter, 2);
    EXPECT_EQ(host->m_eUnderslungType, 1);
    // The totals table has a second entry as well: a join fills both tables.
    ASSERT_NE(KX_MP_Scoring::GetPlayerTotalsByIndex(1), nullptr);
    // Known players need nothing more from the server.
    EXPECT_EQ(Count(TakeWire(0), KX_MP_Scoring::MSG_SCORE_REQUEST), 0u);
}

TEST_F(ScoreTableTest, CountersBeyondTheWireWidthArriveCutWhileTheServerKeepsThem) {
    StartGameWithBothPlayers();
    KX_PlayerInfo* const guest = KX_MP_Scoring::GetPlayerInfo(kGuest);
    // Too large for the 16 bits the wire has for kills: 70000 - 65536 = 4464 arrives. Deaths have
    // 8 bits, so 300 arrives as 300 - 256 = 44, and points have 16, so 65537 arrives as 1. Damage
    // dealt has 32 bits and arrives whole.
    guest->m_uKills = 70000;
    guest->m_uDeaths = 300;
    guest->m_uPoints = 65537;
    guest->m_uDamageDealt = 123456;
    guest->SetPlayerStatus(KX_MP_PLAYER_STATUS_PLAYING);
    AdvanceMilliseconds(2001);
    KX_MP_Scoring::Update();
    const std::vector<WireMessage> wire = TakeWire(kClientMachine);
    // The host did not change, so the guest's update is the only one.
    ASSERT_EQ(Count(wire, KX_Msg_Score_Update::kMessageID), 1u);
    EXPECT_EQ(guest->m_uKills, 70000u);
    // Sending the update clears the mark, so the same change does not go out twice.
    EXPECT_FALSE(guest->m_bChanged);

    SwitchToClient();
    Receive(wire, true);
    const KX_PlayerInfo* const mirrored = KX_MP_Scoring::GetPlayerInfo(kGuest);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->m_uKills, 70000u & 0xFFFFu);
    EXPECT_EQ(mirrored->m_uDeaths, 300u & 0xFFu);
    EXPECT_EQ(mirrored->m_uPoints, 1u);
    EXPECT_EQ(mirrored->m_uDamageDealt, 123456u);
    EXPECT_EQ(mirrored->GetPlayerStatus(), KX_MP_PLAYER_STATUS_PLAYING);
}

TEST_F(ScoreTableTest, EachPlayersChangesGoOutAtMostOncePerTwoSeconds) {
    StartGameWithBothPlayers();
    KX_PlayerInfo* const guest = KX_MP_Scoring::GetPlayerInfo(kGuest);
    guest->m_uKills = 1;
    guest->MarkChanged();
    AdvanceMilliseconds(2001);
    KX_MP_Scoring::Update();
    // This update starts the guest's two second wait, from which the steps below are counted.
    ASSERT_EQ(Count(TakeWire(kClientMachine), KX_Msg_Score_Update::kMessageID), 1u);

    const struct {
        uint32_t advance;
        // The advances add up to 500, 2000, 2001 and 2001 ms. At exactly 2000 the change still
        // waits, and at 2001 it goes out. The last step sends nothing.
        uint32_t sent;
    } steps[] = {{500, 0}, {1500, 0}, {1, 1}, {0, 0}};
    // Changed once, before the loop. The change must survive the two updates that come too early
    // instead of being lost.
    guest->m_uKills = 2;
    guest->MarkChanged();
    for (const auto& step : steps) {
        AdvanceMilliseconds(step.advance);
        KX_MP_Scoring::Update();
        EXPECT_EQ(Count(TakeWire(kClientMachine), KX_Msg_Score_Update::kMessageID), step.sent)
            << "after " << step.advance << " more ms";
    }
}

TEST_F(ScoreTableTest, AnUpdateForAnUnknownPlayerAsksForTheWholeTableWhichRepairsTheMirror) {
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kHost, u"Host", nullptr), nullptr);
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kGuest, u"Guest", nullptr), nullptr);
    TakeWire(kClientMachine);  // the joins are lost on the way
    // Marked by hand, so that both players have an update to send although the client has never
    // heard of them.
    for (uint32_t index = 0; index < KX_MP_Scoring::GetNumberOfPlayers(); ++index) {
        KX_MP_Scoring::GetPlayerInfoByIndex(index)->MarkChanged();
    }
    AdvanceMilliseconds(2001);
    KX_MP_Scoring::Update();
    const std::vector<WireMessage> updates = TakeWire(kClientMachine);
    ASSERT_EQ(Count(updates, KX_Msg_Score_Update::kMessageID), 2u);

    SwitchToClient();
    Receive(updates, true);
    // An update alone does not create a player, since it carries no name. The client asks the
    // server instead.
    EXPECT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 0u);
    const std::vector<WireMessage> requests = TakeWire(0);
    EXPECT_EQ(Count(requests, KX_MP_Scoring::MSG_SCORE_REQUEST), 2u);  // one per such message

    SwitchToServer();
    Receive(requests, false);
    const std::vector<WireMessage> table = TakeWire(kClientMachine);
    // Two requests, each answered with the whole table of two players, give four joins.
    EXPECT_EQ(Count(table, KX_Msg_Score_AddPlayer::kMessageID), 4u);

    SwitchToClient();
    Receive(table, true);
    // Each player arrived twice, and a join for a known id must not add a second entry.
    EXPECT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 2u);
    EXPECT_EQ(NameOf(KX_MP_Scoring::GetPlayerInfo(kHost)), u"Host");
}

TEST_F(ScoreTableTest, ARemovalReachesTheMirror) {
    StartGameWithBothPlayers();
    KX_MP_Scoring::Server_RemovePlayer(kHost);
    KX_MP_Scoring::Server_RemovePlayer(kStranger);  // unknown: nothing happens, nothing is sent
    EXPECT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 1u);
    const std::vector<WireMessage> wire = TakeWire(kClientMachine);
    ASSERT_EQ(Count(wire, KX_Msg_Score_RemovePlayer::kMessageID), 1u);

    SwitchToClient();
    Receive(wire, true);
    // The host was added first and the guest second. With the host gone, the guest's entry is the
    // one left at index 0 in both tables.
    ASSERT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 1u);
    EXPECT_EQ(KX_MP_Scoring::GetPlayerInfo(kHost), nullptr);
    EXPECT_NE(KX_MP_Scoring::GetPlayerInfo(kGuest), nullptr);
    // The tables stay paired by id after the last entry moved into the freed slot.
    EXPECT_EQ(KX_MP_Scoring::GetPlayerTotalsByIndex(0)->m_uPlayerId, kGuest);
}

TEST_F(ScoreTableTest, AClientsCharacterChoiceReachesTheServer) {
    StartGameWithBothPlayers();
    SwitchToClient();
    // The same call as on the server, but on a client it sends the choice to machine 0.
    KX_MP_Scoring::GetPlayerInfo(kGuest)->SetCharacter(3, 2);
    const std::vector<WireMessage> wire = TakeWire(0);
    ASSERT_EQ(Count(wire, KX_Msg_Score_Character::kMessageID), 1u);

    SwitchToServer();
    Receive(wire, false);
    const KX_PlayerInfo* const guest = KX_MP_Scoring::GetPlayerInfo(kGuest);
    EXPECT_EQ(guest->m_eCharacter, 3);
    EXPECT_EQ(guest->m_eUnderslungType, 2);
    // Passed on to the clients but its owner: none here.
    EXPECT_EQ(Count(TakeWire(kClientMachine), KX_Msg_Score_Character::kMessageID), 0u);
}

// ---- Four players at most -------------------------------------------------------------------------

TEST_F(ScoreTableTest, AFifthPlayerIsRefusedByTheServerAndByTheMirror) {
    // Fills the table with the ids 1000 to 1003, as many as kMaxPlayers allows.
    for (uint32_t id = kHost; id < kHost + 4; ++id) {
        EXPECT_NE(KX_MP_Scoring::Server_AddPlayer(id, u"P", nullptr), nullptr) << id;
    }
    EXPECT_EQ(KX_MP_Scoring::Server_AddPlayer(kHost + 4, u"Fifth", nullptr), nullptr);
    EXPECT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 4u);
    const std::vector<WireMessage> wire = TakeWire(kClientMachine);
    // Four and not five: a refused player is not announced to the clients.
    EXPECT_EQ(Count(wire, KX_Msg_Score_AddPlayer::kMessageID), 4u);

    SwitchToClient();
    for (uint32_t id = 2000; id < 2004; ++id) {
        EXPECT_NE(KX_MP_Scoring::Client_CreatePlayer(id), nullptr) << id;
    }
    // A known id returns its existing entry even when the table is full. Only a new id, such as
    // 2004, needs a free slot.
    EXPECT_EQ(KX_MP_Scoring::Client_CreatePlayer(2002), KX_MP_Scoring::GetPlayerInfo(2002));
    EXPECT_EQ(KX_MP_Scoring::Client_CreatePlayer(2004), nullptr);
    // Empties the mirror, so that the joins below fill it from nothing and the fifth is the one
    // without room.
    KX_MP_Scoring::Shutdown();
    // Joins of five players over the wire: the fifth finds no room.
    std::vector<WireMessage> joins = wire;
    // A real join taken from the wire, changed into one for the id 1009. This gives a well-formed
    // message, so it can be refused for lack of room but not for its format.
    WireMessage fifth = wire.front();
    KX_Msg_Score_AddPlayer add;
    Tavik_DataReader reader(fifth.m_aucData.data(), static_cast<uint32_t>(fifth.m_aucData.size()));
    ASSERT_TRUE(add.Read(reader));
    // The id stands three times in a join: in the message itself, in its score part and in its
    // character part. All three are changed so that the parts agree.
    add.m_uPlayerId = kHost + 9;
    add.m_xScore.m_uPlayerId = kHost + 9;
    add.m_xCharacter.m_uPlayerId = kHost + 9;
    // Written back over the same bytes. The size does not change, so the header copied with it
    // still fits.
    Tavik_DataWriter writer(fifth.m_aucData.data(), static_cast<uint32_t>(fifth.m_aucData.size()));
    ASSERT_TRUE(add.Write(writer));
    joins.push_back(fifth);
    Receive(joins, true);
    EXPECT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 4u);
    EXPECT_EQ(KX_MP_Scoring::GetPlayerInfo(kHost + 9), nullptr);
    // Rounds and totals must hold the same player at the same index. A fifth player taken into
    // only one of them would break that.
    for (uint32_t index = 0; index < 4; ++index) {
        EXPECT_EQ(KX_MP_Scoring::GetPlayerInfoByIndex(index)->m_uPlayerId,
                  KX_MP_Scoring::GetPlayerTotalsByIndex(index)->m_uPlayerId);
    }
}

// ---- Senders ----------------------------------------------------------------------------------------

struct SenderCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    uint8_t origin;
    // The player the header names as the sender. The ready message carries no other id.
    uint32_t source;
    uint32_t player;  // the id in the data (0x807A)
    // Whether the character choice is accepted. It also decides the ready flag where source and
    // player are the same.
    bool acts;
};

void PrintTo(const SenderCase& row, std::ostream* out) { *out << row.name; }

class ScoreSenderTest : public ScoreTableTest, public testing::WithParamInterface<SenderCase> {
protected:
    // Builds a message with the origin and source of the row and skips the queue, so the handler
    // sees exactly these values. The caller fills the data and destroys the message. The check is
    // an EXPECT because an ASSERT does not compile in a function that returns a value.
    Tavik_Message* Make(uint16_t id, uint32_t size) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, size, 0, nullptr);
        EXPECT_NE(message, nullptr);
        message->m_uDestination = Tavik_Network::ROUTE_SERVER;
        message->m_uSource = GetParam().source;
        message->m_uOrigin = GetParam().origin;
        return message;
    }
};

TEST_P(ScoreSenderTest, CharacterAndReadyMessagesActOnlyForPlayersOfTheSendingMachine) {
    const SenderCase& row = GetParam();
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kHost, u"Host", nullptr), nullptr);
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kGuest, u"Guest", nullptr), nullptr);

    KX_Msg_Score_Character choice;
    choice.m_uPlayerId = row.player;
    choice.m_ucCharacter = 3;
    choice.m_ucUnderslungType = 2;
    Tavik_Message* message = Make(KX_Msg_Score_Character::kMessageID, KX_Msg_Score_Character::kDataSize);
    // Writes the choice into the message's data, which Make has sized to fit it.
    ASSERT_TRUE(Tavik_MessageData::Write(choice, *message));
    KX_Server::MessageHandler(message);
    Tavik_Network::DestroyMessage(message);
    // Null for the rows about nobody. There it is enough that the handler added no entry for the
    // unknown id.
    const KX_PlayerInfo* const chosen = KX_MP_Scoring::GetPlayerInfo(row.player);
    if (chosen != nullptr) {
        EXPECT_EQ(chosen->m_eCharacter == 3, row.acts);
    }
    // An accepted choice is passed on to the clients but its owner's machine: the host's reaches the
    // client machine, the guest's does not go back to him.
    EXPECT_EQ(Count(TakeWire(kClientMachine), KX_Msg_Score_Character::kMessageID),
              (row.acts && row.player == kHost) ? 1u : 0u);

    // The ready flag is the source's own.
    const uint8_t ready = 1;
    message = Make(KX_Lobby::kMsgLobbyReady, 1);
    message->m_pData[0] = ready;
    KX_Server::MessageHandler(message);
    Tavik_Network::DestroyMessage(message);
    const KX_PlayerInfo* const sender = KX_MP_Scoring::GetPlayerInfo(row.source);
    // Skipped for the guest who names the host. His character choice is refused, but his ready
    // flag is his own and may well be set, so row.acts says nothing about it.
    if (sender != nullptr && row.source == row.player) {
        EXPECT_EQ(sender->GetIsReady(), row.acts);
    }
    // Whoever sent the message, the other player's flag must stay off. For a stranger, the host's
    // is checked.
    EXPECT_FALSE(KX_MP_Scoring::GetPlayerInfo(row.source == kHost ? kGuest : kHost)->GetIsReady());
}

// A client machine is believed only for a player registered with it and named as both source and
// subject. Local origin is this console's own code, which may act for a remote player too, as long
// as that player is in the table. Messages marked as coming from a server machine change nothing
// on a server.
INSTANTIATE_TEST_SUITE_P(
    Senders, ScoreSenderTest,
    testing::Values(SenderCase{"ClientMachineForItsOwnPlayer", Tavik_Message::ORIGIN_CLIENT_MACHINE, kGuest, kGuest, true},
                    SenderCase{"ClientMachineClaimingTheHost", Tavik_Message::ORIGIN_CLIENT_MACHINE, kHost, kHost, false},
                    SenderCase{"ClientMachineForAnotherPlayer", Tavik_Message::ORIGIN_CLIENT_MACHINE, kGuest, kHost, false},
                    SenderCase{"ClientMachineForNobody", Tavik_Message::ORIGIN_CLIENT_MACHINE, kStranger, kStranger, false},
                    SenderCase{"ThisConsoleForItsPlayer", Tavik_Message::ORIGIN_LOCAL, kHost, kHost, true},
                    // The server's own code passes on a joining player's choice.
                    SenderCase{"ServerCodeForTheRemotePlayer", Tavik_Message::ORIGIN_LOCAL, kGuest, kGuest, true},
                    SenderCase{"ServerCodeForNobody", Tavik_Message::ORIGIN_LOCAL, kStranger, kStranger, false},
                    SenderCase{"ServerMachineOrigin", Tavik_Message::ORIGIN_SERVER_MACHINE, kGuest, kGuest, false}),
    [](const testing::TestParamInfo<SenderCase>& info) { return std::string(info.param.name); });

TEST_F(ScoreTableTest, AClientTakesScoreTableMessagesOnlyFromTheServer) {
    SwitchToClient();
    KX_Msg_Score_AddPlayer add;
    add.m_uPlayerId = kStranger;
    add.m_xScore.m_uPlayerId = kStranger;
    add.m_xCharacter.m_uPlayerId = kStranger;
    // Copies 12 bytes: five characters and the terminator, two bytes each.
    std::memcpy(add.m_awcName, u"Rogue", sizeof(u"Rogue"));
    // The refused origin has to come first. After the server's message the player exists, and a
    // wrongly accepted second one would not show.
    for (uint8_t origin : {Tavik_Message::ORIGIN_CLIENT_MACHINE, Tavik_Message::ORIGIN_SERVER_MACHINE}) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Score_AddPlayer::kMessageID,
                                                                    KX_Msg_Score_AddPlayer::kDataSize, 0, nullptr);
        ASSERT_TRUE(Tavik_MessageData::Write(add, *message));
        message->m_uOrigin = origin;
        KX_Client::MessageHandler(message);
        Tavik_Network::DestroyMessage(message);
        EXPECT_EQ(KX_MP_Scoring::GetPlayerInfo(kStranger) != nullptr, origin == Tavik_Message::ORIGIN_SERVER_MACHINE)
            << "origin " << static_cast<int>(origin);
    }
    // A short payload is no data: nothing is read from it.
    Tavik_Message* const shortRemoval = Tavik_Network::CreateMessage(KX_Msg_Score_RemovePlayer::kMessageID, 3, 0, nullptr);
    // Three bytes cannot hold a 32-bit player id, so the handler must give up before reading.
    std::memset(shortRemoval->m_pData, 0, 3);
    shortRemoval->m_uOrigin = Tavik_Message::ORIGIN_SERVER_MACHINE;
    KX_Client::MessageHandler(shortRemoval);
    Tavik_Network::DestroyMessage(shortRemoval);
    // The player added by the server's message in the loop is still there, and he is the only one.
    EXPECT_EQ(KX_MP_Scoring::GetNumberOfPlayers(), 1u);
}

// ---- Names and notices ------------------------------------------------------------------------------

TEST(KXScoreMessages, AJoiningNameThatFillsItsFieldIsCutToFifteenCharacters) {
    uint8_t bytes[KX_Msg_Score_AddPlayer::kDataSize] = {};
    Tavik_DataWriter writer(bytes, sizeof bytes);
    writer.WriteU32(kGuest);
    // Writes sixteen characters, A to P, and leaves no terminator in the field. Reading must put
    // one in the last place, so P is lost and A to O remain.
    for (uint32_t index = 0; index < KX_Msg_Score_AddPlayer::kNameLength; ++index) {
        writer.WriteChar16(u'A' + static_cast<char16_t>(index));  // no terminator anywhere
    }
    // The id takes 4 bytes and the name 16 x 2 = 32, which makes the 36 already written.
    writer.WriteZeros(KX_Msg_Score_AddPlayer::kDataSize - 36);
    ASSERT_FALSE(writer.IsInError());
    KX_Msg_Score_AddPlayer add;
    Tavik_DataReader reader(bytes, sizeof bytes);
    ASSERT_TRUE(add.Read(reader));
    EXPECT_EQ(std::u16string(add.m_awcName), u"ABCDEFGHIJKLMNO");

    // Short by one byte: no data.
    Tavik_DataReader shortReader(bytes, sizeof bytes - 1);
    EXPECT_FALSE(add.Read(shortReader));
    // The same object held the guest's id from the first read, so the zero shows that a failed
    // read leaves no old data behind.
    EXPECT_EQ(add.m_uPlayerId, 0u);
}

TEST(KXScoreMessages, AnUpdateKeepsItsFieldsInPlace) {
    KX_PlayerInfo info(kGuest, 5);
    info.m_uDamageDealt = 0x01020304;
    info.m_uTeamKills = 5;
    info.m_uDeaths = 6;
    info.m_uSuicides = 7;
    info.m_uGrenadesThrown = 8;
    info.m_uMinesLaid = 9;
    info.m_uWeapon4Kills = 10;
    info.m_uKillMoves = 11;
    info.m_eStatus = 3;
    info.m_uLatencyRating = 2;
    info.m_uKills = 0x1234;
    info.m_uBonusPoints = 0x5678;
    info.m_uPoints = 0x9ABC;
    KX_Msg_Score_Update update;
    update.FillFrom(info);
    uint8_t bytes[KX_Msg_Score_Update::kDataSize];
    // A filler that is not in the expected bytes, so a byte the writer skips shows up as a
    // difference instead of passing for a zero.
    std::memset(bytes, 0xEE, sizeof bytes);
    Tavik_DataWriter writer(bytes, sizeof bytes);
    ASSERT_TRUE(update.Write(writer));
    // Numbers go out with the high byte first: player 1001 is 00 00 03 E9. After two 32-bit values
    // come nine single bytes. The zero that follows, at offset 17, is padding and puts the 16-bit
    // values at the even offset 18. Kills, bonus points and points fill the rest up to 24 bytes.
    const uint8_t expected[] = {0x00, 0x00, 0x03, 0xE9, 0x01, 0x02, 0x03, 0x04, 5,    6,    7,    8,
                                9,    10,   11,   3,    2,    0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
}

// Loads texts full of printf conversions, which have to come out as plain characters.
class PlayerNoticeTest : public testing::Test {
protected:
    void SetUp() override {
        // Makes room for the ids before the strings are added. The largest id written here as a
        // number is 900.
        ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1000));
        ASSERT_TRUE(Tavik_LocalisedText::AddString(KX_MP_Scoring::kStringPlayerJoined, u"%s joined %d%% %n"));
        ASSERT_TRUE(Tavik_LocalisedText::AddString(KX_MP_Scoring::kStringPlayerLeft, u"Gone:"));
        ASSERT_TRUE(Tavik_LocalisedText::AddString(900, u"%ls left %s %x"));
    }
    void TearDown() override { Tavik_LocalisedText::Shutdown(); }
};

// The first %s or %ls is replaced by the name and %% becomes a single %, while other conversions
// stay as written. A text without a place for the name gets a space and the name at its end:
// "Gone:" becomes "Gone: Bob". The name goes in as it is, so "%s%n%x" is not looked through again.
// A null name counts as empty.
TEST_F(PlayerNoticeTest, TheLanguageTextIsNeverAFormat) {
    char16_t text[KX_MP_Scoring::kNoticeLength];
    const struct {
        int32_t id;
        const char16_t* name;
        const char16_t* expected;
    } cases[] = {
        {KX_MP_Scoring::kStringPlayerJoined, u"Bob", u"Bob joined %d% %n"},
        {KX_MP_Scoring::kStringPlayerJoined, u"%s%n%x", u"%s%n%x joined %d% %n"},
        {KX_MP_Scoring::kStringPlayerLeft, u"Bob", u"Gone: Bob"},
        {900, u"Eve", u"Eve left %s %x"},
        {KX_MP_Scoring::kStringPlayerJoined, nullptr, u" joined %d% %n"},
    };
    for (const auto& entry : cases) {
        ASSERT_TRUE(KX_MP_Scoring::FormatPlayerNotice(entry.id, entry.name, text, KX_MP_Scoring::kNoticeLength));
        EXPECT_EQ(std::u16string(text), std::u16string(entry.expected)) << entry.id;
    }
    // No text was loaded for 961. The call fails and empties the buffer, so the notice of the last
    // case is not left in it.
    EXPECT_FALSE(KX_MP_Scoring::FormatPlayerNotice(961, u"Bob", text, KX_MP_Scoring::kNoticeLength));
    EXPECT_EQ(text[0], 0);
}

TEST_F(PlayerNoticeTest, AnUnterminatedNameStopsAtFifteenCharactersAndTheTextAtItsRoom) {
    // Forty characters and no terminator, so reading has to stop by count and not at a zero.
    char16_t name[40];
    for (char16_t& character : name) {
        character = u'N';
    }
    char16_t text[KX_MP_Scoring::kNoticeLength];
    ASSERT_TRUE(KX_MP_Scoring::FormatPlayerNotice(KX_MP_Scoring::kStringPlayerLeft, name, text, KX_MP_Scoring::kNoticeLength));
    EXPECT_EQ(std::u16string(text), u"Gone: " + std::u16string(15, u'N'));
    // Eight places are seven characters and the terminator, which "Gone: B" fills exactly. A cut
    // text still counts as success.
    char16_t small[8];
    ASSERT_TRUE(KX_MP_Scoring::FormatPlayerNotice(KX_MP_Scoring::kStringPlayerLeft, u"Bob", small, 8));
    EXPECT_EQ(std::u16string(small), u"Gone: B");
}

// ---- Rounds, sorting and the next player ----------------------------------------------------------

class ScoreRoundsTest : public testing::Test {
protected:
    void SetUp() override {
        savedMilliseconds_ = Tavik_Timers::s_uMilliSecondsSinceStart;
        Tavik_Timers::s_uMilliSecondsSinceStart = kStartTime;
        // A sort made by an earlier test in this same millisecond would hold this test's first sort back.
        KX_MP_Scoring::s_uTimeLastSorted = kStartTime - 1;
        KX_Settings::s_eGameType = 1;
        KX_MP_Scoring::Shutdown();
        // Created out of order on purpose. Neither the order by id nor one by score matches 1003,
        // 1001, 1002, so a sort that does nothing is noticed.
        for (uint32_t id : {1003u, 1001u, 1002u}) {
            ASSERT_NE(KX_MP_Scoring::Client_CreatePlayer(id), nullptr);
        }
    }
    void TearDown() override {
        KX_MP_Scoring::Shutdown();
        KX_Settings::s_eGameType = 0;
        // The bonus test changes the time taken and the lives, and these resets keep that from
        // later tests.
        KX_GameStats::Reset();
        KX_GameRules::Reset();
        Tavik_Timers::s_uMilliSecondsSinceStart = savedMilliseconds_;
    }
    // Reads the round table. The totals table has an order of its own.
    static std::vector<uint32_t> Order() {
        std::vector<uint32_t> ids;
        for (uint32_t index = 0; index < KX_MP_Scoring::GetNumberOfPlayers(); ++index) {
            ids.push_back(KX_MP_Scoring::GetPlayerInfoByIndex(index)->m_uPlayerId);
        }
        return ids;
    }
    uint32_t savedMilliseconds_ = 0;
};

TEST_F(ScoreRoundsTest, SortingOrdersByScoreThenIdAndRunsOncePerMillisecond) {
    KX_MP_Scoring::GetPlayerInfo(1002)->m_uPoints = 50;
    // 1002 leads with 50 points. The other two are level at 0, so the lower id, 1001, comes first.
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_SCORE);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{1002, 1001, 1003}));
    // Same order, same millisecond: the table is left as it is.
    KX_MP_Scoring::GetPlayerInfo(1003)->m_uPoints = 90;
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_SCORE);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{1002, 1001, 1003}));
    // One millisecond later the same sort runs again and sees the 90 points of 1003.
    ++Tavik_Timers::s_uMilliSecondsSinceStart;
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_SCORE);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{1003, 1002, 1001}));
    // Another sort order in the same millisecond is not held back: the limit applies to repeating
    // the same one.
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_ID);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{1001, 1002, 1003}));
    // Sorted with the smallest status time first: 10, 20, 30 gives 1002, 1003, 1001.
    KX_MP_Scoring::GetPlayerInfo(1001)->m_uStatusTime = 30;
    KX_MP_Scoring::GetPlayerInfo(1002)->m_uStatusTime = 10;
    KX_MP_Scoring::GetPlayerInfo(1003)->m_uStatusTime = 20;
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_STATUS);
    EXPECT_EQ(Order(), (std::vector<uint32_t>{1002, 1003, 1001}));
}

TEST_F(ScoreRoundsTest, ARoundFoldsIntoTheTotalsAndBonusesRewardTimeAndLives) {
    // 90.4 seconds left on the clock and 2 lives (as a client knows them): 904 + 200 points each.
    const uint8_t savedLimit = KX_GameRules::GetTimeLimit(KX_GameRules::GetMapType(0));
    KX_Settings::s_uLevel = 0;
    // One step of time limit, with all but 90.4 s of it used up, leaves 90.4 s. At 10 points a
    // second and 100 a life that is 904 + 200 = 1104.
    KX_GameRules::SetTimeLimit(KX_GameRules::GetMapType(0), 1);
    KX_GameStats::s_fTimeTaken = KX_GameRules::kSecondsPerTimeLimitStep - 90.4f;
    KX_GameRules::s_uLivesRemaining_Client = 2;
    const uint32_t expected = 1104;
    KX_MP_Scoring::ApplyEndOfRoundBonuses();
    // The limit is put back as soon as the bonuses are worked out, as it would otherwise stay
    // changed for later tests.
    KX_GameRules::SetTimeLimit(KX_GameRules::GetMapType(0), savedLimit);
    for (uint32_t index = 0; index < 3; ++index) {
        EXPECT_EQ(KX_MP_Scoring::GetPlayerInfoByIndex(index)->m_uBonusPoints, expected);
        EXPECT_TRUE(KX_MP_Scoring::GetPlayerInfoByIndex(index)->m_bChanged);
    }

    // Stays valid through the sort and the next round: the table holds pointers, and sorting moves
    // these and not the players.
    KX_PlayerInfo* const round = KX_MP_Scoring::GetPlayerInfo(1001);
    round->m_uKills = 4;
    round->m_uDamageTaken = 9;
    round->SetPlayerStatus(KX_MP_PLAYER_STATUS_PLAYING);
    KX_MP_Scoring::EndRound();
    EXPECT_EQ(round->GetPlayerStatus(), KX_MP_PLAYER_STATUS_NOT_READY);
    // Sorting may reorder the two tables differently; the round still lands in its own totals.
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_SCORE);
    // Cleared first, so that the true found after NextRound can only come from it.
    KX_MP_Scoring::s_bDisplayingMPObjective = false;
    // Compared with the value before, since the round number is shared and earlier tests may have
    // raised it.
    const uint32_t roundsBefore = KX_MP_Scoring::s_uRoundNumber;
    KX_MP_Scoring::NextRound();
    EXPECT_EQ(KX_MP_Scoring::s_uRoundNumber, roundsBefore + 1);
    EXPECT_TRUE(KX_MP_Scoring::s_bDisplayingMPObjective);
    EXPECT_EQ(round->m_uKills, 0u);
    for (uint32_t index = 0; index < 3; ++index) {
        const KX_PlayerInfo* const totals = KX_MP_Scoring::GetPlayerTotalsByIndex(index);
        // The kills go to 1001 by id, wherever the sort has put its entry, and the other two
        // players stay at 0.
        EXPECT_EQ(totals->m_uKills, totals->m_uPlayerId == 1001 ? 4u : 0u);
        EXPECT_EQ(totals->m_uBonusPoints, expected);
        // Damage taken was 9 in the round and is not carried into the totals.
        EXPECT_EQ(totals->m_uDamageTaken, 0u);
    }
}

TEST_F(ScoreRoundsTest, TheNextPlayerNeedsALiveActorOrAWrap) {
    // No client actors exist here: only the wrap names anybody.
    EXPECT_EQ(KX_MP_Scoring::GetNextPlayer(1003, false), KX_MP_Scoring::kNoPlayer);
    // With a wrap allowed the search ends at 1003, the first player created, from 1002 as well as
    // from 1003 itself.
    EXPECT_EQ(KX_MP_Scoring::GetNextPlayer(1003, true), 1003u);
    EXPECT_EQ(KX_MP_Scoring::GetNextPlayer(1002, true), 1003u);
    KX_MP_Scoring::Shutdown();
    // With an empty table even a wrap finds nobody.
    EXPECT_EQ(KX_MP_Scoring::GetNextPlayer(1003, true), KX_MP_Scoring::kNoPlayer);
    // This console tracks no departed players.
    EXPECT_EQ(KX_MP_Scoring::GetDepartedPlayerInfoByIndex(0), nullptr);
    EXPECT_EQ(KX_MP_Scoring::GetDepartedPlayerInfo(1001), nullptr);
}

}  // namespace KX_MP_Scoring_test_scope
}  // namespace
