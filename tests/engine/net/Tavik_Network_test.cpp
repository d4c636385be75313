// The router on one console (server and client on this machine, no external network): every routing
// code, the pool and its data rooms, the engine's handlers and the end-of-frame client-update cycle.
#include "engine/net/Tavik_Network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace {
namespace Tavik_Network_test_scope {

using entity_test::Events;
using entity_test::Record;
using Strings = std::vector<std::string>;

constexpr uint16_t kGameMessage = 0x8100;  // an id the engine does not know

// The last message the game's client handler saw.
Tavik_Message g_xLastClientMessage;

bool KeepClientMessage(Tavik_Message* message) {
    g_xLastClientMessage = *message;
    return entity_test::RecordClientMessage(message);
}

// Two local players (1000 and 1001), a server half and its client half under GUID 200000.
class OneConsole : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_Network::Initialise(false, true, entity_test::RecordServerMessage, KeepClientMessage, 2, 2, 1, nullptr);
        new entity_test::TestServer(3, 200000, "S");
        new entity_test::TestClient(3, 200000, "C");
        new entity_test::TestPlayer;
        new entity_test::TestPlayer;
        Events().clear();
    }

    static Tavik_Message* Make(uint32_t destination, uint32_t source, uint16_t id = kGameMessage) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        EXPECT_NE(message, nullptr);
        message->m_uDestination = destination;
        message->m_uSource = source;
        return message;
    }
};

struct RouteCase {
    const char* name;
    uint32_t destination;
    uint32_t source;
    Strings expected;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const RouteCase& row, std::ostream* out) { *out << row.name; }

class Routing : public OneConsole, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, EachCodeReachesItsHandlers) {
    const RouteCase& c = GetParam();
    Tavik_Network::Send(Make(c.destination, c.source), true, true);
    EXPECT_EQ(Events(), c.expected);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

const std::string N = std::to_string(kGameMessage);

INSTANTIATE_TEST_SUITE_P(
    Codes, Routing,
    ::testing::Values(
        RouteCase{"EntityGuid", 200000, 999, {"S got " + N}},
        RouteCase{"UnknownEntityGuid", 200001, 999, {}},
        RouteCase{"Server", 0, 999, {"server handler " + N}},
        RouteCase{"Client", 1, 999, {"client handler " + N}},
        RouteCase{"ClientEntity", 2, 200000, {"C got " + N}},
        RouteCase{"MachineOfLocalPlayer", 3, 1001, {"P1001 got " + N + " dest 1001"}},
        RouteCase{"MachineOfUnknownPlayer", 3, 5555, {}},
        RouteCase{"LocalPlayerEntity", 4, 1000, {"P1000 got " + N + " dest 1000"}},
        RouteCase{"AllPlayers", 5, 999, {"P1000 got " + N + " dest 5", "P1001 got " + N + " dest 5"}},
        RouteCase{"OtherPlayers", 6, 1000, {"P1001 got " + N + " dest 6"}},
        RouteCase{"ServerAndAllClients", 7, 999, {"server handler " + N, "client handler " + N}},
        RouteCase{"AllClients", 8, 999, {"client handler " + N}},
        RouteCase{"RemoteClients", 9, 999, {}},
        RouteCase{"ClientsButTheLocalOwner", 10, 1000, {}},
        RouteCase{"ClientsButAnOwnerElsewhere", 10, 200000, {"client handler " + N}},
        RouteCase{"OwnerOnlyHere", 11, 1001, {"client handler " + N}},
        RouteCase{"OwnerOnlyNowhere", 11, 200000, {}}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST_F(OneConsole, ThePoolRunsOutAtTheThousandAndFirstMessage) {
    std::vector<Tavik_Message*> taken;
    for (uint32_t index = 0; index < Tavik_Network::kMessagePoolSize; ++index) {
        taken.push_back(Tavik_Network::CreateMessage(1, 0, 0, nullptr));
        ASSERT_NE(taken.back(), nullptr) << index;
    }
    EXPECT_EQ(Tavik_Network::CreateMessage(1, 0, 0, nullptr), nullptr);
    EXPECT_EQ(Tavik_Network::CreateMessage(1, 16, 0, nullptr), nullptr);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 1000u);
    Tavik_Network::Send(taken.back(), true, true);  // a sent message comes back
    taken.pop_back();
    Tavik_Message* const again = Tavik_Network::CreateMessage(1, 0, 0, nullptr);
    ASSERT_NE(again, nullptr);
    Tavik_Network::DestroyMessage(again);
    for (Tavik_Message* message : taken) {
        Tavik_Network::DestroyMessage(message);
    }
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(OneConsole, NewMessagesAreAddressedToNobody) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(77, 0, 9, nullptr);
    EXPECT_EQ(message->m_uDestination, 999u);
    EXPECT_EQ(message->m_uSource, 999u);
    EXPECT_EQ(message->m_usID, 77);
    EXPECT_EQ(message->m_usClassification, 9);
    EXPECT_EQ(message->m_pData, nullptr);
    EXPECT_EQ(message->m_uFlags, 0u);
    Tavik_Network::DestroyMessage(message);
}

TEST_F(OneConsole, OneMessageAtATimeHasTheScratchRoomOthersTakeTheHeap) {
    Tavik_Message* const first = Tavik_Network::CreateMessage(1, 100, 0, nullptr);
    Tavik_Message* const second = Tavik_Network::CreateMessage(1, 100, 0, nullptr);
    EXPECT_EQ(first->m_pData, g_acMessageDataBuffer);
    EXPECT_NE(second->m_pData, g_acMessageDataBuffer);
    EXPECT_NE(first->m_uFlags & Tavik_Message::kFlagOwnsData, 0u);
    EXPECT_NE(second->m_uFlags & Tavik_Message::kFlagOwnsData, 0u);
    std::memset(second->m_pData, 0xAB, 100);
    first->m_uDestination = Tavik_Network::ROUTE_REMOTE_CLIENTS;
    Tavik_Network::Send(first, true, true);
    EXPECT_EQ(g_pMessageData, nullptr);
    Tavik_Message* const third = Tavik_Network::CreateMessage(1, 1024, 0, nullptr);
    EXPECT_EQ(third->m_pData, g_acMessageDataBuffer);
    Tavik_Network::DestroyMessage(third);
    Tavik_Message* const large = Tavik_Network::CreateMessage(1, 1025, 0, nullptr);
    EXPECT_NE(large->m_pData, g_acMessageDataBuffer);
    Tavik_Network::DestroyMessage(large);
    Tavik_Network::DestroyMessage(second);
}

TEST_F(OneConsole, NewDataRoomsNeverShowAnEarlierMessagesBytes) {
    const auto allZero = [](const Tavik_Message* message) {
        for (uint32_t index = 0; index < message->m_uSize; ++index) {
            if (message->m_pData[index] != 0) {
                return false;
            }
        }
        return true;
    };
    // Scratch room and heap block, each filled, released and taken again at the same size.
    const uint32_t sizes[] = {64, 1024, 2000};
    for (uint32_t size : sizes) {
        SCOPED_TRACE(size);
        Tavik_Message* first = Tavik_Network::CreateMessage(1, size, 0, nullptr);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_pData == g_acMessageDataBuffer, size <= Tavik_Network::kScratchBufferSize);
        EXPECT_TRUE(allZero(first));
        std::memset(first->m_pData, 0xA5, size);
        Tavik_Network::DestroyMessage(first);
        Tavik_Message* const again = Tavik_Network::CreateMessage(1, size, 0, nullptr);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(allZero(again));
        Tavik_Network::DestroyMessage(again);
    }
    // A heap block taken while the scratch room is busy, after a filled one of the same size was sent.
    Tavik_Message* const holder = Tavik_Network::CreateMessage(1, 8, 0, nullptr);
    ASSERT_EQ(holder->m_pData, g_acMessageDataBuffer);
    Tavik_Message* const sent = Tavik_Network::CreateMessage(kGameMessage, 100, 0, nullptr);
    std::memset(sent->m_pData, 0x5A, 100);
    sent->m_uDestination = Tavik_Network::ROUTE_CLIENT;
    Tavik_Network::Send(sent, true, true);
    Tavik_Message* const heap = Tavik_Network::CreateMessage(1, 100, 0, nullptr);
    ASSERT_NE(heap->m_pData, g_acMessageDataBuffer);
    EXPECT_TRUE(allZero(heap));
    Tavik_Network::DestroyMessage(heap);
    Tavik_Network::DestroyMessage(holder);
}

TEST_F(OneConsole, TheCallersBytesStayTheCallers) {
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Tavik_Message* const message = Tavik_Network::CreateMessage(kGameMessage, 8, 0, bytes);
    EXPECT_EQ(message->m_pData, bytes);
    EXPECT_EQ(message->m_uFlags & Tavik_Message::kFlagOwnsData, 0u);
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT;
    Tavik_Network::Send(message, true, true);
    EXPECT_EQ(g_xLastClientMessage.m_pData, bytes);
    EXPECT_EQ(bytes[7], 8);
    EXPECT_EQ(g_pMessageData, nullptr);  // never took the scratch room
}

TEST_F(OneConsole, ACallerMayKeepAMessageSentToTheServer) {
    Tavik_Message* const message = Make(Tavik_Network::ROUTE_SERVER, 999);
    Tavik_Network::Send(message, false, true);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 1u);
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT;
    Tavik_Network::Send(message, true, true);
    EXPECT_EQ(Events(), (Strings{"server handler " + N, "client handler " + N}));
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(OneConsole, KeepingAMessageThatAllClientsDeliverLocallyIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Tavik_Message* const message = Make(Tavik_Network::ROUTE_ALL_CLIENTS, 999);
    // The nested local delivery releases the message whatever the caller asked: debug builds stop the
    // caller there, release builds keep the rule and the pool stays whole.
    EXPECT_DEBUG_DEATH(Tavik_Network::Send(message, false, true), "release");
#ifdef NDEBUG
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
#else
    Tavik_Network::DestroyMessage(message);
#endif
}

TEST_F(OneConsole, ForwardSendsAMarkedCopyWithItsOwnData) {
    Tavik_Message* const original = Tavik_Network::CreateMessage(kGameMessage, 4, 3, nullptr);
    Tavik_BigEndian::WriteU32(original->m_pData, 0xCAFEF00D);
    original->m_uSource = 200000;
    original->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Forward(original, Tavik_Network::ROUTE_CLIENT, 999, false);
    EXPECT_EQ(g_xLastClientMessage.m_uSource, 200000u);  // 999 keeps the copied source
    EXPECT_NE(g_xLastClientMessage.m_uFlags & Tavik_Message::kFlagForwarded, 0u);
    EXPECT_NE(g_xLastClientMessage.m_uFlags & Tavik_Message::kFlagReliable, 0u);
    EXPECT_NE(g_xLastClientMessage.m_pData, original->m_pData);
    EXPECT_EQ(g_xLastClientMessage.m_usClassification, 3);
    Tavik_Network::Forward(original, Tavik_Network::ROUTE_CLIENT, 1234, false);
    EXPECT_EQ(g_xLastClientMessage.m_uSource, 1234u);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 1u);
    Tavik_Network::Forward(nullptr, Tavik_Network::ROUTE_CLIENT, 999, false);
    Tavik_Network::DestroyMessage(original);
}

TEST_F(OneConsole, SendingToALocalPlayersMachineReachesTheClientEntity) {
    Tavik_Message* const message = Make(999, 200000);
    Tavik_Network::SendToSpecificMachine(message, 1001);
    Tavik_Network::SendToSpecificMachine(Make(999, 200000), 4444);  // nobody owns it: dropped
    EXPECT_EQ(Events(), (Strings{"C got " + N}));
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(OneConsole, TheEngineHandlersPassUnknownIdsToTheGame) {
    Tavik_Network::Send(Make(Tavik_Network::ROUTE_CLIENT, 999, 122), true, true);  // ignored
    Tavik_Network::Send(Make(Tavik_Network::ROUTE_CLIENT, 999, 0x8000), true, true);
    Tavik_Network::Send(Make(Tavik_Network::ROUTE_SERVER, 999, 0x8000), true, true);
    // A skip request from the local player goes to every client but its owner's: here, nobody.
    Tavik_Network::Send(Make(Tavik_Network::ROUTE_SERVER, 1000, Tavik_Network::MSG_SKIP_CUTSCENES), true, true);
    EXPECT_EQ(Events(), (Strings{"client handler 32768", "server handler 32768"}));
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(OneConsole, ClientGuidMessageNeedsItsFourBytes) {
    Tavik_Network::s_bReceivedValidClientGuids = false;
    Tavik_Message* const shortMessage = Tavik_Network::CreateMessage(Tavik_Network::MSG_CLIENT_GUIDS, 2, 0, nullptr);
    shortMessage->m_uDestination = Tavik_Network::ROUTE_CLIENT;
    Tavik_Network::Send(shortMessage, true, true);
    EXPECT_FALSE(Tavik_Network::s_bReceivedValidClientGuids);
    EXPECT_EQ(Tavik_Network::s_uInitialClientGuid, 1000u);

    Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_Network::MSG_CLIENT_GUIDS, 4, 0, nullptr);
    Tavik_BigEndian::WriteU32(message->m_pData, 1004);
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT;
    Tavik_Network::Send(message, true, true);
    EXPECT_TRUE(Tavik_Network::s_bReceivedValidClientGuids);
    EXPECT_EQ(Tavik_Network::s_uInitialClientGuid, 1004u);
    EXPECT_EQ(Tavik_Network::s_uNextClientGuid, 1004u);
    EXPECT_TRUE(Events().empty());
}

TEST_F(OneConsole, PlayerRemovedReadsItsReasonOnlyWhenThereIsOne) {
    struct Case {
        uint32_t size;
        uint32_t expectedReason;
    };
    for (const Case& c : {Case{0, 7}, Case{4, 7}, Case{8, 3}}) {
        Tavik_Network::s_eReasonForDisconnection = 7;
        Tavik_Network::s_bConnectionOkay = true;
        Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_Network::MSG_PLAYER_REMOVED, c.size, 0, nullptr);
        if (c.size == 8) {
            Tavik_BigEndian::WriteU32(message->m_pData, 1000);
            Tavik_BigEndian::WriteU32(message->m_pData + 4, 3);
        } else if (c.size == 4) {
            Tavik_BigEndian::WriteU32(message->m_pData, 1000);
        }
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT;
        Tavik_Network::Send(message, true, true);
        EXPECT_FALSE(Tavik_Network::s_bConnectionOkay) << c.size;
        EXPECT_EQ(Tavik_Network::s_eReasonForDisconnection, c.expectedReason) << c.size;
    }
}

TEST_F(OneConsole, TheEndOfFrameRunsAFullCycleEveryNinetyMilliseconds) {
    entity_test::TestServer* const entity = static_cast<entity_test::TestServer*>(
        Tavik_Entity_Server::s_xList.FindObject(200000));
    const float savedFrameTime = Tavik_Timers::s_fFrameTime;
    Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
    Tavik_Network::s_fTimeSinceLastClientUpdates = 0.085f;
    Tavik_Network::EndOfFrameUpdate();
    EXPECT_EQ(Tavik_Network::s_fTimeSinceLastClientUpdates, 0.0f);
    EXPECT_EQ(entity->m_iClientUpdates, 1);  // the full cycle reached the lone entity
    Tavik_Network::EndOfFrameUpdate();       // a share: one entity at 60 fps rounds to none
    EXPECT_EQ(entity->m_iClientUpdates, 1);
    EXPECT_FLOAT_EQ(Tavik_Network::s_fTimeSinceLastClientUpdates, 1.0f / 60.0f);
    Tavik_Network::ForceClientUpdateAtEndOfFrame();
    Tavik_Network::EndOfFrameUpdate();
    EXPECT_EQ(entity->m_iClientUpdates, 2);
    Tavik_Timers::s_fFrameTime = savedFrameTime;
}

TEST_F(OneConsole, PlayersAndMachinesOfTheConsole) {
    EXPECT_EQ(Tavik_Network::GetClientID(), 1000u);
    EXPECT_EQ(Tavik_Network::GetPlayerGuid(1), 1001u);
    EXPECT_EQ(Tavik_Network::GetPlayerGuid(2), 999u);
    EXPECT_EQ(Tavik_Network::GetMachineForPlayer(1001, false), 0);
    EXPECT_EQ(Tavik_Network::GetMachineForPlayer(1002, true), -1);
    EXPECT_FALSE(Tavik_Network::RemovePlayer(1000, 1));  // a player of this machine
    EXPECT_FALSE(Tavik_Network::IsWaitingForClientGuid());
}

TEST(Tavik_Network, NewClientGuidsOnAServerWithOnePlayer) {
    Tavik_Network::Initialise(false, true, entity_test::RecordServerMessage, entity_test::RecordClientMessage, 1, 1, 1,
                              nullptr);
    EXPECT_EQ(Tavik_Network::GetNewClientGuid(0), 1000u);
    EXPECT_EQ(Tavik_Network::s_uNextGuidForNewClients, 1001u);
    EXPECT_EQ(Tavik_Network::GetNewClientGuid(0), 1001u);
    EXPECT_EQ(Tavik_Network::s_uNextGuidForNewClients, 1002u);
    EXPECT_EQ(Tavik_Network::GetNewClientGuid(1), 1002u);  // a joining machine's
    EXPECT_EQ(Tavik_Network::s_uNextClientGuid, 1003u);
    Tavik_Network::Shutdown();
    EXPECT_EQ(Tavik_Network::CreateMessage(1, 0, 0, nullptr), nullptr);  // no pool after shutdown
}

TEST(Tavik_Network, ReceivedMessagesAreDeliveredInOrderWithTheirOrigin) {
    Tavik_Network::Initialise(true, true, entity_test::RecordServerMessage, KeepClientMessage, 1, 4, 4, nullptr);
    Events().clear();
    Tavik_Message* const fromClient = Tavik_Network::CreateMessage(kGameMessage, 0, 0, nullptr);
    fromClient->m_uDestination = Tavik_Network::ROUTE_CLIENT;
    Tavik_Message* const fromServer = Tavik_Network::CreateMessage(kGameMessage + 1, 0, 0, nullptr);
    fromServer->m_uDestination = Tavik_Network::ROUTE_SERVER;
    Tavik_Network::Platform_LockMessageQueue();
    Tavik_Network::QueueReceivedMessage(fromClient, false);
    Tavik_Network::QueueReceivedMessage(fromServer, true);
    Tavik_Network::Platform_UnlockMessageQueue();
    EXPECT_TRUE(Events().empty());
    Tavik_Network::Update();
    EXPECT_EQ(Events(), (Strings{"client handler " + N, "server handler " + std::to_string(kGameMessage + 1)}));
    EXPECT_EQ(g_xLastClientMessage.m_uOrigin, Tavik_Message::ORIGIN_CLIENT_MACHINE);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
    Tavik_Network::Shutdown();
}

// What this machine's transport was handed: message id, destination and machine.
std::vector<std::string> g_axTransported;

void RecordTransported(const Tavik_Message* message, uint32_t machine) {
    g_axTransported.push_back(std::to_string(message->m_usID) + " to " + std::to_string(message->m_uDestination) +
                              " via machine " + std::to_string(machine));
}

// A client machine whose transport records what it is handed, with a server half of its own.
class ClientMachine : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_Network::Initialise(true, false, nullptr, KeepClientMessage, 1, 4, 1, "server");
        Tavik_Network::Platform_SetLoopback(RecordTransported);
        g_axTransported.clear();
        new entity_test::TestServer(3, 200000, "S");
        Events().clear();
    }
    void TearDown() override {
        Tavik_Network::Platform_SetLoopback(nullptr);
        EntityWorld::TearDown();
    }
};

// A message for an entity goes to the server's machine, even when a half of that GUID lives here, and
// its record goes back to the pool.
TEST_F(ClientMachine, SendsEntityMessagesToTheServer) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(kGameMessage, 0, 0, nullptr);
    message->m_uDestination = 200000;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
    Tavik_Network::FlushBufferedMessages();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(g_axTransported, Strings{N + " to 200000 via machine 0"});
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

}  // namespace Tavik_Network_test_scope
}  // namespace

// The router run alone: with no entity system to hand them to, entity routes reach nobody, the
// update cycle runs nothing and every layout gets the default heartbeat; the messages still go back to
// the pool. The entity system's own start-up puts its callbacks back.
namespace {
namespace Tavik_Network_test_scope {
TEST_F(OneConsole, WithoutEntityCallbacksEntityRoutesReachNobody) {
    Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
    Tavik_Network::SetUpdateLayouts(Tavik_Network_UpdateLayouts{});
    for (const uint32_t destination :
         {200000u, uint32_t{Tavik_Network::ROUTE_CLIENT_ENTITY}, uint32_t{Tavik_Network::ROUTE_LOCAL_PLAYER_ENTITY},
          uint32_t{Tavik_Network::ROUTE_ALL_PLAYERS}, uint32_t{Tavik_Network::ROUTE_OTHER_PLAYERS}}) {
        Tavik_Network::Send(Make(destination, 200000), true, true);
        EXPECT_TRUE(Events().empty()) << destination;
    }
    Tavik_Network::s_fTimeSinceLastClientUpdates = 1.0f;
    Tavik_Network::EndOfFrameUpdate();
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(Tavik_Network::RegisterUpdateMessage(84, 7));
    EXPECT_EQ(Tavik_Network::GetUpdateHeartbeat(0x8043, 0), Tavik_Network::kDefaultUpdateHeartbeat);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);

    Tavik_Entity_System::Initialise();
    Tavik_Network::Send(Make(200000, 999), true, true);
    EXPECT_EQ(Events(), Strings{"S got " + N});
    EXPECT_EQ(Tavik_Network::GetUpdateHeartbeat(0x8043, 0), 2.5f);  // the test game's own heartbeat
}
}  // namespace Tavik_Network_test_scope
}  // namespace
