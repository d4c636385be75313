// The player's server half: what it tells its client half, and the local player's messages it takes.
#include "game/player/KX_ServerActor_Player.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlantDodeza.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/player/PlayerSentMessageSupport.h"
#include "tools/lib/NavigationWriter.h"

namespace {
namespace KX_ServerActor_Player_test_scope {

using Server = KX_ServerActor_Player;

// A client twin that keeps the decoy modes it is told.
class ModeListener : public Tavik_Entity_Client {
public:
    // Classified as a player's client half, so that the entity system's reset deletes it.
    explicit ModeListener(uint32_t guid) : Tavik_Entity_Client(guid) {
        m_usClassification = KX_ClientActor_Player::kClassification;
    }
    // Only the mode messages are decoded and kept, each of which must carry the reliable flag. Any
    // other message is accepted and dropped, so the length of m_axModes is the number of mode
    // changes this twin was told of.
    bool HandleMessage(const Tavik_Message* message) override {
        if (message->m_usID == KX_Msg_DummyTolvo_Mode::kMessageID) {
            KX_Msg_DummyTolvo_Mode mode;
            EXPECT_TRUE(Tavik_MessageData::Read(*message, mode));
            EXPECT_NE(message->m_uFlags & Tavik_Message::kFlagReliable, 0u);
            m_axModes.push_back(mode);
        }
        return true;
    }
    std::vector<KX_Msg_DummyTolvo_Mode> m_axModes;
};

// The fixture for tests of a server player in a fresh entity world. Encode turns a payload struct
// into bytes and Deliver hands the server player any leading part of them, so a test can try each
// length a message might have.
class ServerPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
    }
    // The navigation graph a test loaded is dropped first, then the entities and the client
    // players go, and the animation system they were made under is reset last.
    void TearDown() override {
        Tavik_AI_Navigation_System::s_xHandler.Reset();
        Tavik_Entity_System::Reset();
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
    }

    // A message from the player's client half to its server half, its payload cut to `size` bytes.
    static bool Deliver(Server& server, uint16_t id, const std::vector<uint8_t>& payload, uint32_t size) {
        // The copy holds exactly size bytes, so nothing of the cut part lies within reach behind
        // it. The size must not exceed the payload's length, because the range ends at
        // payload.begin() + size.
        std::vector<uint8_t> data(payload.begin(), payload.begin() + size);
        Tavik_Message message;
        message.m_usID = id;
        // The two halves of a player share one GUID, so source and destination are the same number
        // here.
        message.m_uSource = server.GetGuid();
        message.m_uDestination = server.GetGuid();
        message.m_uSize = size;
        // An empty message has a null data pointer as well as size 0, so a handler has to check
        // the size before it reads.
        message.m_pData = size == 0 ? nullptr : data.data();
        return server.HandleMessage(&message);
    }
    template <class Payload>
    static std::vector<uint8_t> Encode(const Payload& payload) {
        // The buffer has exactly the declared size of the payload, so the expectation below also
        // fails when Write needs more room than kDataSize promises.
        std::vector<uint8_t> bytes(Payload::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(payload.Write(writer));
        return bytes;
    }
};

TEST_F(ServerPlayer, ItIsAServerActorAtThePlaceItWasMadeWithFullHealth) {
    // A quarter turn about the y axis, so that an orientation lost on the way would not compare
    // equal by accident.
    Tavik_Matrix_3x3 facing(0, 0, 1, 0, 1, 0, -1, 0, 0);
    Server* const server = Server::Create(1000, Tavik_Vector_3(1.0f, -0.5f, 2.0f), facing, false);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetClassification(), Server::kClassification);
    EXPECT_EQ(KX_ServerEntity_Actor::FindEntity(1000), server);
    EXPECT_EQ(Server::FindLive(1000), server);
    EXPECT_EQ(server->GetPosition(), Tavik_Vector_3(1.0f, -0.5f, 2.0f));
    EXPECT_EQ(server->GetOrientation(), facing);
    EXPECT_FLOAT_EQ(server->GetHealth(), 100.0f);
    EXPECT_FALSE(server->IsDead());
    EXPECT_FALSE(server->IsHoloDecoy());

    // Death and the restore, up to the maximum health whatever health the player was joined with.
    server->SetRespawnHealth(80.0f);
    server->MakeDeadByMessage(nullptr);
    EXPECT_TRUE(server->IsDead());
    server->RestoreHealth();
    EXPECT_FLOAT_EQ(server->GetHealth(), 100.0f);
    // 120 lies above the maximum of 100. The restore must lift health to the maximum without
    // assigning it, or this player would lose 20.
    server->SetHealth(120.0f);
    server->RestoreHealth();
    EXPECT_FLOAT_EQ(server->GetHealth(), 120.0f) << "never lowered";
    // Marking the player destroyed is enough to hide him from FindLive; nothing in this test has
    // deleted him at that point.
    server->SetAsDestroyed();
    EXPECT_EQ(Server::FindLive(1000), nullptr);
}

// The payload is eight bytes, a code and then the player's GUID. HandleMessage returns true for
// each delivery here, counted or not, so only the event count tells whether one was taken.
TEST_F(ServerPlayer, ABioChipEventCountsOnlyWhenWholeAndForThisPlayer) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    KX_Msg_BiochipEvent event;
    event.m_uCode = 5;
    event.m_uPlayerGuid = 1000;
    const std::vector<uint8_t> whole = Encode(event);
    struct Case {
        const char* name;
        uint32_t size;
        uint32_t count;
    };
    // The rows run against the same server player, so the expected counts are running totals. With
    // four bytes the code is there but not the GUID, and an event that names nobody must not be
    // counted.
    for (const Case& row : {Case{"empty", 0, 0}, Case{"the code alone", 4, 0}, Case{"whole", 8, 1}}) {
        EXPECT_TRUE(Deliver(*server, Server::kMessageBiochipEvent, whole, row.size)) << row.name;
        EXPECT_EQ(server->GetBiochipEventCount(), row.count) << row.name;
    }
    EXPECT_EQ(server->GetLastBiochipEvent(), 5u);
    // The message is whole and reaches this server player, but the GUID inside it names player
    // 1001. The handler has to compare the GUID in the payload, because the message's own
    // destination matches.
    event.m_uPlayerGuid = 1001;
    EXPECT_TRUE(Deliver(*server, Server::kMessageBiochipEvent, Encode(event), 8));
    EXPECT_EQ(server->GetBiochipEventCount(), 1u) << "another player's event is not this player's";
}

TEST_F(ServerPlayer, PlantAndDecoyMessagesOfAnyLengthAreTakenWithoutHarm) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    KX_Msg_PlantDodeza plant;
    plant.m_xSpot = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
    const std::vector<uint8_t> planted = Encode(plant);
    const std::vector<uint8_t> request(KX_Msg_HoloDecoyRequest::kDataSize, 0);
    // The upper bound is included, so the last round delivers the whole message after every
    // shorter length has been tried.
    for (uint32_t size = 0; size <= KX_Msg_PlantDodeza::kDataSize; ++size) {
        EXPECT_TRUE(Deliver(*server, Server::kMessagePlantDodeza, planted, size)) << size;
    }
    // The sizes cover no data, the first four bytes and one byte too few. The end requests in the
    // same loop come while no decoy is projected, and they must not bring one about either.
    for (uint32_t size : {0u, 4u, KX_Msg_HoloDecoyRequest::kDataSize - 1}) {
        EXPECT_TRUE(Deliver(*server, Server::kMessageDecoyRequest, request, size)) << size;
        EXPECT_TRUE(Deliver(*server, Server::kMessageDecoyEnd, request, size)) << size;
    }
    EXPECT_FALSE(server->IsHoloDecoy()) << "a request cut short projects nobody";
    EXPECT_TRUE(Deliver(*server, Server::kMessageDecoyRequest, request, KX_Msg_HoloDecoyRequest::kDataSize));
    EXPECT_TRUE(server->IsHoloDecoy()) << "a whole request of state 0 projects the player";
}

// Each whole request is passed on to the client twins as one mode message holding the request's
// code, its first position and the y of its first Euler angles as the yaw. The range stays on the
// server player.
TEST_F(ServerPlayer, ADecoyRequestTellsTheClientTwinsTheModePlaceAndHeading) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    // The twin has the server player's GUID, so messages to his client entity reach it. It is not
    // deleted here: the entity system's reset in TearDown does that.
    auto* const twin = new ModeListener(1000);
    KX_Msg_HoloDecoyRequest request;
    request.m_uCode = 0;
    request.m_fRange = 45.0f;
    request.m_xFirstPosition = Tavik_Vector_3(0.0f, -0.5f, 3.0f);
    request.m_xFirstEuler = Tavik_Vector_3(0.1f, 1.25f, 0.2f);
    EXPECT_TRUE(Deliver(*server, Server::kMessageDecoyRequest, Encode(request), KX_Msg_HoloDecoyRequest::kDataSize));
    ASSERT_EQ(twin->m_axModes.size(), 1u);
    EXPECT_EQ(twin->m_axModes[0].m_uMode, 0u);
    EXPECT_EQ(twin->m_axModes[0].m_xPosition, Tavik_Vector_3(0.0f, -0.5f, 3.0f));
    EXPECT_FLOAT_EQ(twin->m_axModes[0].m_fYaw, 1.25f);
    EXPECT_FLOAT_EQ(server->GetDecoyRange(), 45.0f);

    // A range below 0.1 keeps the last one; a request cut short says nothing.
    request.m_uCode = 2;
    request.m_fRange = 0.0f;
    // A range of 0 is under the limit, so 45 stays in force. The rest of the request still counts,
    // and mode 2 goes out.
    EXPECT_TRUE(Deliver(*server, Server::kMessageDecoyRequest, Encode(request), KX_Msg_HoloDecoyRequest::kDataSize));
    EXPECT_FLOAT_EQ(server->GetDecoyRange(), 45.0f);
    EXPECT_TRUE(Deliver(*server, Server::kMessageDecoyRequest, Encode(request), KX_Msg_HoloDecoyRequest::kDataSize - 1));
    // Three requests give two modes: the one without a usable range is still announced, the one
    // missing its last byte is not.
    ASSERT_EQ(twin->m_axModes.size(), 2u);
    EXPECT_EQ(twin->m_axModes[1].m_uMode, 2u);
    // No message is left in use, so each one sent during the test has been given back to the
    // network after delivery.
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

// The first end request starts a fade of 0.75 s, which Update runs down by the frame's length. The
// twins hear of the end only when it reaches zero, as mode 2 at the player's own position.
TEST_F(ServerPlayer, TheDecoyEndsOnceTheFadeStartedByTheFirstEndRequestRunsOut) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(2.0f, 0.0f, 1.0f), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    auto* const twin = new ModeListener(1000);
    // The step is a static that other tests share, so it is saved here and put back at the end.
    const float savedStep = Tavik_Timers::s_fGameTime;
    // With frames of 0.5 s the fade goes from 0.75 to 0.25 in the first update. The second would
    // take it to -0.25, so it is held at 0 and the decoy ends there.
    Tavik_Timers::s_fGameTime = 0.5f;
    EXPECT_TRUE(Deliver(*server, Server::kMessageDecoyEnd, {}, 0));
    EXPECT_FLOAT_EQ(server->GetDecoyFlickerTime(), 0.75f);
    server->Update();
    EXPECT_FLOAT_EQ(server->GetDecoyFlickerTime(), 0.25f);
    // An end request carries no data that matters and may come again during the fade. If it set
    // the time back to 0.75, repeated requests could put the end off for good.
    EXPECT_TRUE(Deliver(*server, Server::kMessageDecoyEnd, {}, 0));
    EXPECT_FLOAT_EQ(server->GetDecoyFlickerTime(), 0.25f) << "a second request within the fade starts nothing";
    EXPECT_TRUE(twin->m_axModes.empty());
    server->Update();
    EXPECT_FLOAT_EQ(server->GetDecoyFlickerTime(), 0.0f);
    ASSERT_EQ(twin->m_axModes.size(), 1u);
    EXPECT_EQ(twin->m_axModes[0].m_uMode, 2u);
    EXPECT_EQ(twin->m_axModes[0].m_xPosition, Tavik_Vector_3(2.0f, 0.0f, 1.0f)) << "nobody moves";
    // The fade is already at zero, and a further update must not announce the end again.
    server->Update();
    EXPECT_EQ(twin->m_axModes.size(), 1u);
    Tavik_Timers::s_fGameTime = savedStep;
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

// Both arguments are read and written. On failure they stay as they were; on success the position
// becomes that of the waypoint and the angles keep only their y, with x and z set to zero.
TEST_F(ServerPlayer, AFreeWaypointIsFoundByWalkingAwayFromOccupiedOnes) {
    Tavik_Vector_3 position(0.5f, 0.0f, 0.0f);
    Tavik_Euler_3 angles(0.3f, 1.5f, 0.2f);
    EXPECT_FALSE(Server::GetFreeWaypointNearPosition(position, angles)) << "no waypoints";
    EXPECT_EQ(position, Tavik_Vector_3(0.5f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(angles.x, 0.3f);

    // Three waypoints in a row, linked both ways.
    tools::NavigationGraph graph;
    // The waypoints lie 4 apart on the x axis. From x = 0.5 the first one is 0.5 away and the
    // second 3.5, so every search in this test starts at the first.
    graph.waypoints = {{{0, 0, 0}, 1.0f}, {{4, 0, 0}, 1.0f}, {{8, 0, 0}, 1.0f}};
    tools::NavigationWriter::Connect(graph, 0, 1);
    tools::NavigationWriter::Connect(graph, 1, 2);
    ai_test::LoadGraph(graph);

    EXPECT_TRUE(Server::GetFreeWaypointNearPosition(position, angles));
    EXPECT_EQ(position, Tavik_Vector_3(0.0f, 0.0f, 0.0f)) << "the nearest waypoint is free";
    EXPECT_FLOAT_EQ(angles.x, 0.0f);
    EXPECT_FLOAT_EQ(angles.y, 1.5f);
    EXPECT_FLOAT_EQ(angles.z, 0.0f);

    // A body within a metre of the nearest waypoint sends the search along its only link.
    ASSERT_NE(Server::Create(1000, Tavik_Vector_3(0.3f, 0.0f, 0.0f), Tavik_Matrix_3x3(), false), nullptr);
    // The call before moved the position onto the waypoint, so it is set again. The body at x =
    // 0.3 is 0.3 from waypoint 0 and blocks it. The only link leads to waypoint 1, so the result
    // at x = 4 does not depend on a random draw.
    position = Tavik_Vector_3(0.5f, 0.0f, 0.0f);
    EXPECT_TRUE(Server::GetFreeWaypointNearPosition(position, angles));
    EXPECT_EQ(position, Tavik_Vector_3(4.0f, 0.0f, 0.0f));
}

// Stored graphs may link a waypoint to itself or repeat a link. With a body on every waypoint it reaches,
// the search ends all the same; where a link leads on rather than back, it is the one taken.
struct WanderCase {
    const char* name;
    std::vector<Tavik_Vector_3> waypoints;
    std::vector<std::pair<uint16_t, uint16_t>> links;  // one way each, in file order
    std::vector<uint16_t> occupied;                    // waypoints with a body on them
    std::vector<uint16_t> endings;                     // the waypoints the search may end at
};

// In the second row both waypoints are occupied and all links lead back, so the search can only
// swing between 0 and 1 and may stop at either. In the third, waypoint 1 has two links back to 0
// and one on to 2; since 0 and 1 are occupied, ending anywhere but 2 would mean the way on was
// missed.
const WanderCase kWanderCases[] = {
    {"TwoLinksToItself", {{0, 0, 0}}, {{0, 0}, {0, 0}}, {0}, {0}},
    {"EveryLinkLeadsBack", {{0, 0, 0}, {4, 0, 0}}, {{0, 1}, {1, 0}, {1, 0}}, {0, 1}, {0, 1}},
    {"TheOneLinkOnAmongLinksBack",
     {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}},
     {{0, 1}, {1, 0}, {1, 0}, {1, 2}},
     {0, 1},
     {2}},
    {"ALinkToItselfLeadsNowhereNew", {{0, 0, 0}, {4, 0, 0}}, {{0, 0}, {0, 1}, {1, 0}}, {0}, {1}},
};

class ServerPlayerWander : public ServerPlayer, public ::testing::WithParamInterface<WanderCase> {};

TEST_P(ServerPlayerWander, EndsWhateverTheLinksHold) {
    const WanderCase& row = GetParam();
    tools::NavigationGraph graph;
    for (const Tavik_Vector_3& position : row.waypoints) {
        graph.waypoints.push_back({position, 1.0f});
    }
    for (const auto& [from, to] : row.links) {
        // Link adds a single direction, so a row can describe repeated links, links to the
        // waypoint itself and ways without a return.
        tools::NavigationWriter::Link(graph, from, to);
    }
    ai_test::LoadGraph(graph);
    uint32_t guid = 1000;
    // Each body stands exactly on its waypoint and takes the next GUID, as all of them are alive
    // together.
    for (uint16_t waypoint : row.occupied) {
        ASSERT_NE(Server::Create(guid++, row.waypoints[waypoint], Tavik_Matrix_3x3(), false), nullptr);
    }
    // The search picks links at random, so each graph is walked with several seeds. The position
    // is set anew for each, near waypoint 0, because the search overwrites it.
    for (uint32_t seed : {1u, 2u, 77u, 12345u}) {
        Tavik_Random::s_xSeededGenerator.Seed(seed);
        Tavik_Vector_3 position(0.2f, 0.0f, 0.0f);
        Tavik_Euler_3 angles(0.0f, 0.5f, 0.0f);
        // Success is expected even where every waypoint is occupied, as in the first two rows.
        // There a search that gives up still yields the waypoint it stands at, so true does not
        // prove that the place is free.
        ASSERT_TRUE(Server::GetFreeWaypointNearPosition(position, angles)) << "seed " << seed;
        bool known = false;
        for (uint16_t ending : row.endings) {
            known = known || position == row.waypoints[ending];
        }
        EXPECT_TRUE(known) << "seed " << seed << " ends at (" << position.x << ", " << position.y << ", "
                           << position.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, ServerPlayerWander, ::testing::ValuesIn(kWanderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On an ordinary graph, where some link always leads on, the search follows the generator's draws link by
// link: link (r >> 1) mod links, drawn again while it leads back. Written out here from the graph as
// loaded, with a copy of the generator, it must end at the same waypoint and leave the generator where
// the search leaves it, seed after seed.
TEST_F(ServerPlayer, TheSearchOnATwoWayGraphFollowsTheDrawsLinkByLink) {
    // A square with one diagonal, linked both ways; a body on every corner but the last.
    const std::vector<Tavik_Vector_3> corners = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    tools::NavigationGraph graph;
    for (const Tavik_Vector_3& corner : corners) {
        graph.waypoints.push_back({corner, 1.0f});
    }
    // The sides and the diagonal from 0 to 2 give corners 0 and 2 three links each and corners 1
    // and 3 two. No corner has only a way back, so the plain rule of drawing again is enough here.
    for (const auto& [a, b] : std::vector<std::pair<uint16_t, uint16_t>>{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}) {
        tools::NavigationWriter::Connect(graph, a, b);
    }
    ai_test::LoadGraph(graph);
    // Corners 0 to 2 are occupied, which leaves corner 3 as the only free ending.
    for (uint16_t corner = 0; corner < 3; ++corner) {
        ASSERT_NE(Server::Create(1000u + corner, corners[corner], Tavik_Matrix_3x3(), false), nullptr);
    }
    const Tavik_AI_Navigation_Handler& navigation = Tavik_AI_Navigation_System::s_xHandler;

    uint32_t differing = 0;
    for (uint32_t seed = 0; seed < 1000; ++seed) {
        Tavik_Random::s_xSeededGenerator.Seed(seed);
        // The generator is copied after seeding, so both start from the same state. The loop below
        // advances the copy by hand, and the search later advances the shared one.
        Tavik_RandomGenerator drawn = Tavik_Random::s_xSeededGenerator;
        // The walk starts at corner 0 because the position given to the search, x = 0.2, is
        // nearest to it.
        uint16_t current = 0;
        uint16_t previous = Tavik_AI_Navigation_Handler::NO_WAYPOINT;
        // The walk stops at the free corner or after the server's own step limit. With an unlucky
        // seed it can run out on an occupied corner, and the search must then stop on the same
        // one.
        for (uint32_t step = 0; step < Server::kMaxWaypointWander && current != 3; ++step) {
            const Tavik_AI_NavVertex* const waypoint = navigation.GetWaypoint(current);
            ASSERT_NE(waypoint, nullptr);
            const uint32_t links = waypoint->m_ucNumConnections;
            uint16_t next = 0;
            do {
                // The lowest bit of the draw is dropped before the remainder is taken. With three
                // links a draw of 10 becomes 5 and picks link 2, where 10 itself would have picked
                // link 1. The links are counted in the order the graph was loaded, so that order
                // matters too.
                next = waypoint->m_pxConnections[(drawn.Step() >> 1) % links].m_uTarget;
            } while (next == previous && links > 1);
            previous = current;
            current = next;
        }

        Tavik_Vector_3 position(0.2f, 0.0f, 0.0f);
        Tavik_Euler_3 angles(0.0f, 0.5f, 0.0f);
        ASSERT_TRUE(Server::GetFreeWaypointNearPosition(position, angles));
        // The generator's state is compared as well as the place. A search that drew once too
        // often could still reach the same corner, and would then shift all later random results.
        const bool same = position == corners[current] && Tavik_Random::s_xSeededGenerator.m_uA == drawn.m_uA &&
                          Tavik_Random::s_xSeededGenerator.m_uB == drawn.m_uB;
        differing += same ? 0u : 1u;
        EXPECT_TRUE(same) << "seed " << seed;
        // The loop stops at the sixth difference, so a broken search does not fill the output with
        // a thousand failures.
        if (differing > 5) {
            break;
        }
    }
    EXPECT_EQ(differing, 0u);
}

// The client update cycle on one console: the actor update places the local player where the server
// made him, and the player-only update reports his health to his own machine.
TEST_F(ServerPlayer, TheClientUpdatesPlaceTheLocalPlayerAndReportHisHealth) {
    KX_ClientActor_Player* const client = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(client, nullptr);
    const uint32_t guid = client->GetGuid();
    // The server half takes the GUID the client half was given, which is what pairs the two for
    // the messages below.
    Server* const server = Server::Create(guid, Tavik_Vector_3(3.0f, -1.0f, 4.0f), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    server->SetHealth(80.0f);
    Tavik_Timers::s_fServerAbsoluteTime += 1.0f;
    // This one call brings both the place and the health to the client, so the general update also
    // sends the private status. Delivery happens within the call, and the client can be checked
    // straight away.
    server->MakeClientUpdateMessage();
    EXPECT_TRUE(client->TestPlayerFlag(KX_ClientActor_Player::kFlagPlaced));
    EXPECT_EQ(client->GetCurrentPosition(), Tavik_Vector_3(3.0f, -1.0f, 4.0f));
    EXPECT_FLOAT_EQ(client->m_fReportedHealth, 80.0f);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(ServerPlayer, APrivateStatusIsSentThreeTimesAfterAChangeAndAgainAfterThreeSeconds) {
    KX_ClientActor_Player* const client = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(client, nullptr);
    Server* const server = Server::Create(client->GetGuid(), Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    server->SetHealth(60.0f);
    // Each call is one periodic update; the client's reported health shows whether a status arrived.
    auto arrived = [&] {
        // No status reports -1, so if the value is still there after the update, nothing arrived.
        // It has to be set before each call, because the health itself stays at 60.
        client->m_fReportedHealth = -1.0f;
        server->MakeClientUpdateMessageForPlayer();
        return client->m_fReportedHealth == 60.0f;
    };
    EXPECT_TRUE(arrived()) << "a change";
    EXPECT_TRUE(arrived()) << "second of three";
    EXPECT_TRUE(arrived()) << "third of three";
    int silent = 0;
    // The clock needs about thirty steps of 0.1 to reach 3.0 and one more to pass it, so 31
    // updates stay quiet and the next one sends. The limit of 100 ends the loop if no status ever
    // comes.
    while (!arrived() && silent < 100) {
        ++silent;
    }
    EXPECT_EQ(silent, 31) << "the clock grows by 0.1 per quiet update and must pass 3.0";
    // The new health counts as a change, so the status goes out with the very next update and does
    // not wait for the three seconds. At 0.5 the player is alive, and he is reported with 1.
    server->SetHealth(0.5f);
    client->m_fReportedHealth = -1.0f;
    server->MakeClientUpdateMessageForPlayer();
    EXPECT_FLOAT_EQ(client->m_fReportedHealth, 1.0f) << "a living player never reads as 0";
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

// ---- Commands ----

using Msg = KX_Msg_Player_Commands;

// Builds a command message as a client would send it, by default without a weapon and at the
// origin. The weapon's id is packed into the message's status bits, so it has to fit the field
// that kWeaponTypeShift and kSixBits describe.
Msg Commands(uint8_t commandByte, uint32_t weaponId = 0, const Tavik_Vector_3& position = Tavik_Vector_3()) {
    Msg commands;
    commands.SetCommands(commandByte);
    commands.SetStatusBits(Msg::kWeaponTypeShift, Msg::kSixBits, weaponId);
    commands.m_xPosition = position;
    return commands;
}

struct CommandBitCase {
    const char* name;
    uint8_t command;
    uint32_t status;
    int32_t box;
};

// Crouching is the only one of these commands that changes the bounding box; blind fire, cover and
// rolling leave the standing one.
const CommandBitCase kCommandBits[] = {
    {"Nothing", 0, 0, KX_BoundingBox_System::kPlayerStanding},
    {"Crouched", Msg::COMMAND_CROUCHED, Server::STATUS_CROUCHING, KX_BoundingBox_System::kPlayerCrouched},
    {"BlindFiring", Msg::COMMAND_BLIND_FIRING, Server::STATUS_BLIND_FIRING, KX_BoundingBox_System::kPlayerStanding},
    {"InCover", Msg::COMMAND_HUGGING, Server::STATUS_IN_COVER, KX_BoundingBox_System::kPlayerStanding},
    {"Rolling", Server::COMMAND_ROLLING, Server::STATUS_ROLLING, KX_BoundingBox_System::kPlayerStanding},
};

TEST_F(ServerPlayer, CommandBitsSetTheStatusWordAndTheBox) {
    // STATUS_WAS_ROLLING belongs to the mask although no row expects it, so the rolling row also
    // proves that a first roll command does not set it.
    constexpr uint32_t kCommandStatus = Server::STATUS_CROUCHING | Server::STATUS_BLIND_FIRING | Server::STATUS_IN_COVER |
                                        Server::STATUS_WAS_ROLLING | Server::STATUS_ROLLING;
    for (const CommandBitCase& row : kCommandBits) {
        // The player is made crouched. The rows without the crouch command therefore show that a
        // command clears the old status and brings the standing box back, not merely that nothing
        // was set.
        Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), true);
        ASSERT_NE(server, nullptr);
        server->HandleCommands(row.command);
        EXPECT_EQ(server->GetStatus() & kCommandStatus, row.status) << row.name;
        EXPECT_EQ(server->GetBBIndex(), row.box) << row.name;
        // Every row makes its player under GUID 1000, so the last one has to be gone before the
        // next is made.
        delete server;
    }
}

// STATUS_WAS_ROLLING holds what the command before said. For the commands roll, roll, none it
// reads off, on, on, while STATUS_ROLLING reads on, on, off, so the end of a roll can be seen for
// one command.
TEST_F(ServerPlayer, RollingLagsByOneCommandAndGrenadeAndHealthPackRaiseTheirAnimFlags) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    server->HandleCommands(Server::COMMAND_ROLLING);
    EXPECT_EQ(server->GetStatus() & Server::STATUS_WAS_ROLLING, 0u);
    server->HandleCommands(Server::COMMAND_ROLLING);
    EXPECT_NE(server->GetStatus() & Server::STATUS_WAS_ROLLING, 0u);
    server->HandleCommands(0);
    EXPECT_NE(server->GetStatus() & Server::STATUS_WAS_ROLLING, 0u);
    EXPECT_EQ(server->GetStatus() & Server::STATUS_ROLLING, 0u);

    EXPECT_FALSE(server->CheckAnimFlag(Server::kAnimFlagGrenadeThrown));
    Msg commands = Commands(Msg::COMMAND_GRENADE_THROWN);
    // The grenade comes in the command byte and the health pack in the status bits. Both end up as
    // anim flags of the server player.
    commands.SetStatusFlag(Msg::STATUS_HEALTH_PACK, true);
    server->ProcessPlayerCommands(commands, 1.0f);
    EXPECT_TRUE(server->CheckAnimFlag(Server::kAnimFlagGrenadeThrown));
    EXPECT_TRUE(server->CheckAnimFlag(Server::kAnimFlagHealthPack));
}

TEST_F(ServerPlayer, TheCommandsWeaponIsMirroredAndTheRifleModesAreOneWeapon) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    server->ProcessPlayerCommands(Commands(0, KX_WEAPON_DODEZA), 1.0f);
    KX_Weapon* const rifle = server->GetCurrentWeapon();
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->GetType(), static_cast<uint32_t>(KX_WEAPON_DODEZA));
    EXPECT_TRUE(rifle->IsServer());
    // The pointers are compared, not just the types: going from one rifle mode to the other must
    // keep the same weapon object and not build a new one.
    server->ProcessPlayerCommands(Commands(0, KX_WEAPON_DODEZA_SNIPER), 2.0f);
    EXPECT_EQ(server->GetCurrentWeapon(), rifle) << "3 and 4 are one rifle";
    server->ProcessPlayerCommands(Commands(0, KX_WEAPON_SHOTGUN), 3.0f);
    ASSERT_NE(server->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(server->GetCurrentWeapon()->GetType(), static_cast<uint32_t>(KX_WEAPON_SHOTGUN));
    server->ProcessPlayerCommands(Commands(0, KX_WEAPON_NONE), 4.0f);
    EXPECT_EQ(server->GetCurrentWeapon(), nullptr);
}

TEST_F(ServerPlayer, CommandsThroughTheMessageReachTheWeaponAndShortOnesNothing) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    Msg commands = Commands(0, KX_WEAPON_DODEZA, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    commands.SetStatusBits(Msg::kWeaponStateShift, Msg::kSixBits, KX_Weapon::STATE_HOLSTERED);
    const std::vector<uint8_t> bytes = Encode(commands);
    // One byte is missing, and neither the weapon nor the position changes. The message is refused
    // as a whole and is not applied up to the cut.
    EXPECT_TRUE(Deliver(*server, Msg::kMessageID, bytes, Msg::kDataSize - 1));
    EXPECT_EQ(server->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(server->GetPosition(), Tavik_Vector_3());
    EXPECT_TRUE(Deliver(*server, Msg::kMessageID, bytes, Msg::kDataSize));
    ASSERT_NE(server->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(server->GetCurrentWeapon()->GetRequestedState(), static_cast<int32_t>(KX_Weapon::STATE_HOLSTERED));
    // The command only leaves a requested state with the weapon. It takes the player's update to
    // carry the request out and to move the weapon along, to 1.75 below the player's own y.
    server->Update();
    EXPECT_TRUE(server->GetCurrentWeapon()->IsHolstered());
    EXPECT_EQ(server->GetCurrentWeapon()->GetPosition(), Tavik_Vector_3(1.0f, -1.75f, 0.0f)) << "held at the hands";
}

TEST_F(ServerPlayer, VelocityComesFromTheTimeBetweenCommandsAndAStaleStampKeepsIt) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    server->ProcessPlayerCommands(Commands(0, 0, Tavik_Vector_3(0.0f, 0.0f, 0.0f)), 1.0f);
    // The player covers 1.0 along x in 0.5 s, hence a velocity of 2.0.
    server->ProcessPlayerCommands(Commands(0, 0, Tavik_Vector_3(1.0f, 0.0f, 0.0f)), 1.5f);
    EXPECT_EQ(server->GetVelocity(), Tavik_Vector_3(2.0f, 0.0f, 0.0f));
    // With the same stamp the time between the commands is zero, and with the older one below it
    // is negative. Neither gives a usable velocity, so the last one is kept, but the position is
    // still taken from every command.
    server->ProcessPlayerCommands(Commands(0, 0, Tavik_Vector_3(3.0f, 0.0f, 0.0f)), 1.5f);
    EXPECT_EQ(server->GetVelocity(), Tavik_Vector_3(2.0f, 0.0f, 0.0f)) << "same stamp";
    server->ProcessPlayerCommands(Commands(0, 0, Tavik_Vector_3(4.0f, 0.0f, 0.0f)), 1.0f);
    EXPECT_EQ(server->GetVelocity(), Tavik_Vector_3(2.0f, 0.0f, 0.0f)) << "older stamp";
    EXPECT_EQ(server->GetPosition(), Tavik_Vector_3(4.0f, 0.0f, 0.0f));
}

TEST_F(ServerPlayer, ATeleportFreezesTheCommandedPlaceUntilAcknowledged) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    std::vector<uint8_t> teleport(KX_Msg_Teleport::kDataSize, 0);
    Tavik_DataWriter writer(teleport.data(), KX_Msg_Teleport::kDataSize);
    // The second vector is where the player stands afterwards; the first is left at zero.
    writer << Tavik_Vector_3() << Tavik_Vector_3(9.0f, 0.0f, 0.0f) << static_cast<uint8_t>(0x80);
    EXPECT_TRUE(Deliver(*server, Server::kMessageTeleport, teleport, KX_Msg_Teleport::kDataSize - 1));
    EXPECT_EQ(server->GetStatus() & Server::STATUS_TELEPORT_PENDING, 0u) << "a short teleport does nothing";
    EXPECT_TRUE(Deliver(*server, Server::kMessageTeleport, teleport, KX_Msg_Teleport::kDataSize));
    EXPECT_NE(server->GetStatus() & Server::STATUS_TELEPORT_PENDING, 0u);
    EXPECT_TRUE(server->IsCrouched());
    EXPECT_EQ(server->GetPosition(), Tavik_Vector_3(9.0f, 0.0f, 0.0f));

    // A command sent before the client knew of the teleport still carries the old place. Taking it
    // would pull the player back from x = 9 to x = 1.
    server->ProcessPlayerCommands(Commands(Msg::COMMAND_CROUCHED, 0, Tavik_Vector_3(1.0f, 0.0f, 0.0f)), 1.0f);
    EXPECT_EQ(server->GetPosition(), Tavik_Vector_3(9.0f, 0.0f, 0.0f));
    Msg acknowledged = Commands(Msg::COMMAND_CROUCHED, 0, Tavik_Vector_3(9.5f, 0.0f, 0.0f));
    // The acknowledging command ends the freeze and already counts itself: its own position, 9.5,
    // is taken at once.
    acknowledged.SetStatusFlag(Msg::STATUS_ACKNOWLEDGE, true);
    server->ProcessPlayerCommands(acknowledged, 2.0f);
    EXPECT_EQ(server->GetStatus() & Server::STATUS_TELEPORT_PENDING, 0u);
    EXPECT_EQ(server->GetPosition(), Tavik_Vector_3(9.5f, 0.0f, 0.0f));
}

TEST_F(ServerPlayer, ADeadPlayersCommandsChangeNothingButTheirTime) {
    Server* const server = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    server->SetHealth(0.0f);
    // The position, weapon and crouch of this command are all ignored, but its stamp of 3.0 is
    // remembered.
    server->ProcessPlayerCommands(Commands(Msg::COMMAND_CROUCHED, KX_WEAPON_DODEZA, Tavik_Vector_3(5.0f, 0.0f, 0.0f)), 3.0f);
    EXPECT_EQ(server->GetPosition(), Tavik_Vector_3());
    EXPECT_EQ(server->GetCurrentWeapon(), nullptr);
    EXPECT_FALSE(server->IsCrouched());
    server->SetHealth(100.0f);
    // The player is still at the origin and the last stamp is 3.0, so moving 1.0 in 0.5 s gives
    // 2.0. Had the dead player's stamp been dropped, the time would be measured from an earlier
    // point and the velocity would come out differently.
    server->ProcessPlayerCommands(Commands(0, 0, Tavik_Vector_3(1.0f, 0.0f, 0.0f)), 3.5f);
    EXPECT_EQ(server->GetVelocity(), Tavik_Vector_3(2.0f, 0.0f, 0.0f)) << "timed from the dead player's last command";
}

TEST_F(ServerPlayer, ThePrivateStatusCountsTheRegenerationReserve) {
    KX_ClientActor_Player* const client = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(client, nullptr);
    Server* const server = Server::Create(client->GetGuid(), Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    // Health and reserve together come to 0.7, which is reported as 1. With both at zero the
    // client is told 0, so the lower limit of 1 holds only while something is left.
    server->SetHealth(0.4f);
    server->SetRegenerationReserve(0.3f);
    client->m_fReportedHealth = -1.0f;
    server->MakeClientUpdateMessageForPlayer();
    EXPECT_FLOAT_EQ(client->m_fReportedHealth, 1.0f);
    server->SetHealth(0.0f);
    server->SetRegenerationReserve(0.0f);
    client->m_fReportedHealth = -1.0f;
    server->MakeClientUpdateMessageForPlayer();
    EXPECT_FLOAT_EQ(client->m_fReportedHealth, 0.0f);
}

// The delivery hook is a plain function pointer and cannot capture anything, so the updates are
// gathered in a static. It outlives a test and has to be cleared before use.
std::vector<std::vector<uint8_t>>& Updates() {
    static std::vector<std::vector<uint8_t>> updates;
    return updates;
}

bool KeepUpdate(Tavik_Message* message) {
    if (message->m_usID == KX_Message_Tolvo_ClientUpdate::kMessageID && message->m_pData != nullptr) {
        // The bytes are copied, since the message and its data are only lent for the length of the
        // call.
        Updates().emplace_back(message->m_pData, message->m_pData + message->m_uSize);
    }
    return true;
}

TEST_F(ServerPlayer, TheUpdateCarriesTheWeaponItsUnderslungTypeAndNoAnimFlagsWhenDead) {
    Tavik_Network_EntityDelivery delivery;
    delivery.m_pfnDeliverToClientEntity = &KeepUpdate;
    // From here on, messages to client entities go to KeepUpdate, so the test can look at the raw
    // bytes of an update without a client player.
    Tavik_Network::SetEntityDelivery(delivery);
    Updates().clear();
    Server* const server = Server::Create(1000, Tavik_Vector_3(1.0f, 2.0f, 3.0f), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);

    server->MakeClientUpdateMessage();
    Msg sniper = Commands(Msg::COMMAND_HUGGING, KX_WEAPON_DODEZA_SNIPER);
    sniper.m_ucAnim = 12;
    server->ProcessPlayerCommands(sniper, 1.0f);
    auto* const rifle = dynamic_cast<KX_Weapon_Dodeza*>(server->GetCurrentWeapon());
    ASSERT_NE(rifle, nullptr);
    rifle->SetMode(KX_Weapon_Dodeza::MODE_SNIPER);
    rifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN);
    server->SetUnderslungFiring(true);
    server->SetAnimFlag(5);
    server->MakeClientUpdateMessage();
    // The flag is raised once more before the third update, so that there is something for the
    // player's death to hold back. Otherwise its empty bytes would prove nothing.
    server->SetAnimFlag(5);
    server->SetHealth(0.0f);
    server->MakeClientUpdateMessage();
    // The hook is taken out before the first ASSERT that follows, because a failing ASSERT leaves
    // the test and would leave the hook in place for others.
    Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});

    ASSERT_EQ(Updates().size(), 3u);
    for (const std::vector<uint8_t>& bytes : Updates()) {
        EXPECT_EQ(bytes.size(), 56u);
    }
    // The updates were kept in the order they were sent: without a weapon, armed, and dead. The
    // offsets used below are fixed places in the 56 bytes, so any change to the message's layout
    // has to be followed here.
    const std::vector<uint8_t>& unarmed = Updates()[0];
    EXPECT_EQ(unarmed[44], 0) << "no weapon";
    EXPECT_EQ(unarmed[48], 0x99) << "no animation yet";
    EXPECT_EQ(unarmed[52], 0);
    EXPECT_EQ(unarmed[51] & 0x20, 0);

    const std::vector<uint8_t>& armed = Updates()[1];
    EXPECT_EQ(armed[44], KX_WEAPON_DODEZA_SNIPER);
    EXPECT_EQ(armed[48], 12);
    EXPECT_EQ(armed[52], KX_WEAPON_SHOTGUN);
    EXPECT_EQ(armed[51] & 0x20, 0x20) << "underslung fire";
    EXPECT_EQ(armed[50] & 0x10, 0x10) << "in cover";
    uint32_t animBits = 0;
    // The anim flags fill the 16 bytes from 24 to 39. Only the presence of some bit is checked,
    // not which one flag 5 takes.
    for (uint32_t offset = 24; offset < 40; ++offset) {
        animBits |= armed[offset];
    }
    EXPECT_NE(animBits, 0u) << "the anim flags travel";

    const std::vector<uint8_t>& dead = Updates()[2];
    for (uint32_t offset = 24; offset < 40; ++offset) {
        EXPECT_EQ(dead[offset], 0) << offset;
    }
}

// ---- Save record ----

TEST_F(ServerPlayer, TheRecordRoundTripsWithTheHealthTheReserveWouldBring) {
    Server* const saved = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), true);
    ASSERT_NE(saved, nullptr);
    saved->SetHealth(40.0f);
    saved->SetRegenerationReserve(35.0f);
    std::vector<uint8_t> bytes(saved->GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(saved->FillInChunkBuffer(writer));
    // GetChunkBufferSize has to name exactly what FillInChunkBuffer writes, and no byte may be
    // left over.
    EXPECT_EQ(writer.BytesLeft(), 0u);
    // The version comes first, as four bytes with the highest in front, so 14 stands in the last
    // of them.
    EXPECT_EQ(bytes[3], 14);
    EXPECT_FLOAT_EQ(saved->GetHealth(), 40.0f) << "the health is put back after writing";
    saved->SetHealth(10.0f);
    saved->SetRegenerationReserve(0.0f);
    std::vector<uint8_t> low(saved->GetChunkBufferSize(), 0);
    Tavik_DataWriter lowWriter(low.data(), static_cast<uint32_t>(low.size()));
    ASSERT_TRUE(saved->FillInChunkBuffer(lowWriter));
    delete saved;

    Server* const restored = Server::Create(1001, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(restored, nullptr);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_FLOAT_EQ(restored->GetHealth(), 75.0f);
    EXPECT_TRUE(restored->IsCrouched());
    EXPECT_FLOAT_EQ(restored->GetMaxHealth(), 100.0f);
    // The reserve is already part of the restored 75. If it came back as well, the player would be
    // healed twice.
    EXPECT_EQ(restored->GetRegenerationReserve(), 0.0f);
    Tavik_DataReader lowReader(low.data(), static_cast<uint32_t>(low.size()));
    // The same player is loaded a second time, now from a record written with health 10 and no
    // reserve. That is too little, and he comes back with two thirds of 100, about 66.67.
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(lowReader));
    EXPECT_NEAR(restored->GetHealth(), 100.0f * 2.0f / 3.0f, 1e-4f) << "at least two thirds of the start";
}

// An older record: the version, the actor's record, three GUIDs and the flags (no maximum health).
std::vector<uint8_t> OldRecord(Server& source, uint32_t version, uint32_t flags) {
    // Four bytes for the version come before the actor's record and 16 after it, for three GUIDs
    // and the flags. The qualified calls go past the player's own versions of these methods, which
    // would write a record of today's form.
    std::vector<uint8_t> bytes(4 + source.KX_ServerEntity_Actor::GetChunkBufferSize() + 16, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    writer << version;
    EXPECT_TRUE(source.KX_ServerEntity_Actor::FillInChunkBuffer(writer));
    writer << 5000u << 999u << 999u << flags;
    EXPECT_FALSE(writer.IsInError());
    return bytes;
}

TEST_F(ServerPlayer, OlderRecordsReadTheFlagsTheirVersionHad) {
    Server* const source = Server::Create(1000, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(source, nullptr);
    // Every version gets the same word with all three flags set. Version 11 may only use
    // crouching, 12 also the hologram and 13 also regeneration, so a reader that took the bits
    // without looking at the version would fail the first row.
    const uint32_t allFlags = Server::SAVE_CROUCHING | Server::SAVE_HIDDEN_AS_HOLOGRAM | Server::SAVE_REGENERATION;
    struct Row {
        uint32_t version;
        bool hologram;
        bool regeneration;
    } rows[] = {{11, false, false}, {12, true, false}, {13, true, true}};
    for (const Row& row : rows) {
        // The players of the earlier rows are still alive, so the version is added to the GUID to
        // keep them apart.
        Server* const restored = Server::Create(1001 + row.version, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
        ASSERT_NE(restored, nullptr);
        const std::vector<uint8_t> bytes = OldRecord(*source, row.version, allFlags);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader)) << row.version;
        EXPECT_EQ(reader.BytesLeft(), 0u) << row.version;
        EXPECT_EQ(restored->GetDodezaVolumeGUID(), 5000u) << row.version;
        EXPECT_TRUE(restored->IsCrouched()) << row.version;
        EXPECT_EQ((restored->GetStatus() & Server::STATUS_HIDDEN_AS_HOLOGRAM) != 0, row.hologram) << row.version;
        EXPECT_EQ((restored->GetStatus() & Server::STATUS_REGENERATION) != 0, row.regeneration) << row.version;
    }
    // Below 11 nothing past the actor's record is read; the owner still hears of the volume it keeps.
    {
        Server* const restored = Server::Create(1110, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
        ASSERT_NE(restored, nullptr);
        const uint32_t volumeBefore = restored->GetDodezaVolumeGUID();
        const std::vector<uint8_t> bytes = OldRecord(*source, 10, allFlags);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        player_sent_test::SentMessages().clear();
        ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
        // The 16 bytes left over are the three GUIDs and the flags, which a version 10 record is
        // not expected to have.
        EXPECT_EQ(reader.BytesLeft(), 16u);
        EXPECT_EQ(restored->GetDodezaVolumeGUID(), volumeBefore);
    }
    // A later version is read for the fields version 14 has.
    {
        Server* const restored = Server::Create(1115, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
        ASSERT_NE(restored, nullptr);
        std::vector<uint8_t> bytes(source->GetChunkBufferSize(), 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(source->FillInChunkBuffer(writer));
        // Byte 3 is the low byte of the version, so this turns a current record into one of
        // version 15 without touching the rest.
        bytes[3] = 15;
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
        EXPECT_EQ(reader.BytesLeft(), 0u);
        EXPECT_EQ(restored->GetMaxHealth(), source->GetMaxHealth());
    }
    // A record cut inside the GUIDs fails.
    std::vector<uint8_t> cut = OldRecord(*source, 13, allFlags);
    // Of the last 16 bytes 10 remain: two whole GUIDs and half of the third. The volume's GUID
    // could thus be read in full, yet the player must keep his old one, so nothing may be stored
    // until the whole group has been read.
    cut.resize(cut.size() - 6);
    Server* const restored = Server::Create(1200, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(restored, nullptr);
    const uint32_t volumeBefore = restored->GetDodezaVolumeGUID();
    Tavik_DataReader cutReader(cut.data(), static_cast<uint32_t>(cut.size()));
    EXPECT_FALSE(restored->InitialiseFromChunkBuffer(cutReader));
    EXPECT_EQ(restored->GetDodezaVolumeGUID(), volumeBefore);
}

}  // namespace KX_ServerActor_Player_test_scope
}  // namespace
