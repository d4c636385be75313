// The entity system: GUIDs, the frame's update walk, the destroy list, teardown between levels, the
// creation of client entities from messages, the update layouts and the render walk.
#include "engine/entity/Tavik_Entity_System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/cutscene/Tavik_ClientEntity_CutsceneController.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorCamera.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorShape.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorShape.h"
#include "engine/entities/Tavik_ClientEntity_LookAtTrigger.h"
#include "engine/entities/Tavik_Msg_LookAtTrigger.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/testing/PayloadBytes.h"

namespace entity_test {
namespace Tavik_Entity_System_test_scope {
namespace {

using Strings = std::vector<std::string>;

// Builds a message on the stack, outside the network's pool, so no test has to give it back. It is
// routed to client entities by default; tests that deliver to a server half overwrite the
// destination.
Tavik_Message MessageFrom(uint32_t source, uint16_t id, uint16_t classification = 0) {
    Tavik_Message message;
    message.m_uSource = source;
    message.m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    message.m_usID = id;
    message.m_usClassification = classification;
    return message;
}

using EntitySystem = EntityWorld;

TEST_F(EntitySystem, RunTimeGuidsStartAt200000AndStayClearOfLevelGuids) {
    EXPECT_EQ((new TestServer(7))->GetGuid(), 200000u);
    EXPECT_EQ((new TestServer(7))->GetGuid(), 200001u);
    Tavik_Entity_System::RegisterGameCreatedGuid(150000);  // below the run-time range: no effect
    EXPECT_EQ((new TestServer(7))->GetGuid(), 200002u);
    // A registered GUID inside the run-time range moves the counter past itself: after 250000 the
    // next entity gets 250001. The 150000 above left it at 200002.
    Tavik_Entity_System::RegisterGameCreatedGuid(250000);
    EXPECT_EQ((new TestServer(7))->GetGuid(), 250001u);
    EXPECT_EQ((new TestServer(7, 4321))->GetGuid(), 4321u);
    Tavik_Entity_System::Reset();
    // Reset starts the count over, which is why the same first GUID comes back.
    EXPECT_EQ((new TestServer(7))->GetGuid(), 200000u);
}

// Entities are created out of order on purpose, servers as 9 then 3 and clients as 2 then 1, so
// that the expected order can come from the classifications alone. Servers are updated first, then
// the clients that joined.
TEST_F(EntitySystem, UpdateVisitsServersThenOptedInClientsInClassificationOrder) {
    new TestServer(9, 999, "s9");
    new TestServer(3, 999, "s3");
    // Classification 0 keeps it out of the update walk, so it has no event below.
    TestServer* const unclassified = new TestServer(0, 999, "unclassified");
    TestServer* const deadServer = new TestServer(5, 999, "deadServer");
    deadServer->SetAsDestroyed();
    (new TestClient(2, 5000, "c2"))->JoinUpdates();
    (new TestClient(1, 5001, "c1"))->JoinUpdates();
    new TestClient(1, 5002, "quiet");  // never asked to be updated
    TestClient* const deadClient = new TestClient(4, 5003, "deadClient");
    deadClient->JoinUpdates();
    deadClient->SetAsDestroyed();

    Events().clear();
    // One call does both the walk and the flush of the destroy list, so the updates and the
    // deletions land in the same event list.
    Tavik_Entity_System::Update();
    // A destroyed server half is skipped; a client marked this frame still updates, then both go,
    // last marked first.
    EXPECT_EQ(Events(), (Strings{"update s3", "update s9", "update c1", "update c2", "update deadClient",
                                 "~deadClient", "~deadServer"}));
    delete unclassified;  // no walk reaches it, the teardown's included
}

TEST_F(EntitySystem, WithoutAServerOnlyClientEntitiesUpdate) {
    new TestServer(3, 999, "s3");
    (new TestClient(2, 5000, "c2"))->JoinUpdates();
    // A null handler stands for no server running: s3 is alive and classified but gets no update.
    Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
    Events().clear();
    Tavik_Entity_System::Update();
    EXPECT_EQ(Events(), (Strings{"update c2"}));
}

TEST_F(EntitySystem, EntitiesMadeAndDestroyedDuringTheWalk) {
    TestServer* const first = new TestServer(1, 999, "first");
    TestServer* const doomed = new TestServer(2, 999, "doomed");
    new TestServer(6, 999, "last");
    bool spawned = false;
    // The callback captures locals by reference, which holds because both updates run inside this
    // test. The `spawned` guard keeps the second update from creating the two entities again.
    first->m_fnOnUpdate = [&] {
        if (spawned) {
            return;
        }
        spawned = true;
        // Classification 2 is still ahead of the walk, so the entity is skipped when its turn
        // comes and deleted by the flush that ends this update.
        doomed->SetAsDestroyed();
        // The second construction sorts the first one out of the pending chain, into a classification
        // the walk has not reached: it is updated in this very walk. The second waits for the next.
        new TestServer(5, 999, "born");
        // Nothing is constructed after it during this walk, so it stays in the pending chain
        // although classification 8 has not been reached yet. The next update sorts it in and
        // visits it last.
        new TestServer(8, 999, "born later");
    };
    Events().clear();
    Tavik_Entity_System::Update();
    EXPECT_EQ(Events(), (Strings{"update first", "update born", "update last", "~doomed"}));
    Events().clear();
    Tavik_Entity_System::Update();
    EXPECT_EQ(Events(), (Strings{"update first", "update born", "update last", "update born later"}));
}

TEST_F(EntitySystem, MarkingTwiceListsOnce) {
    TestServer* const entity = new TestServer(4);
    entity->SetAsDestroyed();
    entity->SetAsDestroyed();
    // The destroy list has to hold an entity once, since each entry leads to a delete.
    EXPECT_EQ(g_uDestroyListLen, 1u);
    // The entity is not deleted until the update below; the lookup already hides it because it is
    // marked.
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(entity->GetGuid()), nullptr);  // no longer found
    Tavik_Entity_System::Update();
    EXPECT_EQ(g_uDestroyListLen, 0u);
}

TEST_F(EntitySystem, SeventeenDestroysInAFrameTakeTheSweepPath) {
    std::vector<Tavik_Entity*> doomed;
    // Makes nine pairs, 18 entities: servers at the even indices, spread over classifications 3
    // and 4, and clients at the odd ones. Marking indices 0 to 16 takes nine servers and eight
    // clients, which leaves out index 17, the client 6008.
    for (uint32_t index = 0; index < 9; ++index) {
        doomed.push_back(new TestServer(static_cast<uint16_t>(3 + index % 2)));
        doomed.push_back(new TestClient(4, 6000 + index, ""));
    }
    TestServer* const survivor = new TestServer(3, 999, "survivor");
    Tavik_Entity_System::Update();  // sorts everything into the classified lists
    for (uint32_t index = 0; index < 17; ++index) {
        doomed[index]->SetAsDestroyed();
    }
    EXPECT_TRUE(g_bExceededMaxListLen);
    // The list holds 16 entries. The 17th mark does not fit and raises the flag instead, which
    // makes the flush sweep the entity lists for marked entities.
    EXPECT_EQ(g_uDestroyListLen, 16u);
    Events().clear();
    Tavik_Entity_System::Update();
    EXPECT_FALSE(g_bExceededMaxListLen);
    EXPECT_EQ(g_uDestroyListLen, 0u);
    size_t deleted = 0;
    for (const std::string& event : Events()) {
        // A client with an empty name still leaves an event that begins with the tilde, so it is
        // counted too.
        deleted += event[0] == '~' ? 1 : 0;
    }
    EXPECT_EQ(deleted, 17u);
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(survivor->GetGuid()), survivor);
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(6008), doomed[17]);  // the 18th was not marked
}

TEST_F(EntitySystem, AnEntityMarkedByADestructorDuringTheSweepIsNotLeftBehind) {
    // The server sweep runs first; a client's destructor then marks a server half the sweep has passed.
    TestServer* const victim = new TestServer(3, 999, "victim");
    std::vector<TestClient*> clients;
    for (uint32_t index = 0; index < 17; ++index) {
        clients.push_back(new TestClient(4, 7000 + index, ""));
    }
    // Any client would do: by the time client destructors run, the sweep over the servers is over,
    // so the victim can be caught just by what happens after the sweep.
    clients[5]->m_fnOnDestroy = [victim] { victim->SetAsDestroyed(); };
    // Sorts the pending entities into the classified lists before the marks are made.
    Tavik_Entity_System::Update();
    for (TestClient* client : clients) {
        client->SetAsDestroyed();
    }
    ASSERT_TRUE(g_bExceededMaxListLen);
    Events().clear();
    Tavik_Entity_System::FlushDestroyList();
    // The victim goes last, after the clients, and within the same flush; the checks below confirm
    // that neither its list entry nor its mark is left.
    EXPECT_EQ(Events().back(), "~victim");
    EXPECT_EQ(Tavik_Entity_Server::s_xList.GetHashed().GetEntryCount(), 0);
    EXPECT_EQ(g_uDestroyListLen, 0u);
}

// The flush takes the last marked entity first, so "unclassified", marked second, goes before
// "first". Deleting "first" then marks "chained" while the flush is running, and it has to be
// picked up before the flush returns. An entity with classification 0 is deleted as well, because
// the destroy list does not depend on the classified lists.
TEST_F(EntitySystem, AnEntityMarkedByADestructorDuringAFlushGoesInTheSameFlush) {
    TestServer* const chained = new TestServer(3, 999, "chained");
    TestServer* const first = new TestServer(3, 999, "first");
    TestServer* const unclassified = new TestServer(0, 999, "unclassified");
    first->m_fnOnDestroy = [chained] { chained->SetAsDestroyed(); };
    first->SetAsDestroyed();
    unclassified->SetAsDestroyed();
    Events().clear();
    Tavik_Entity_System::PruneEntityLists();
    EXPECT_EQ(Events(), (Strings{"~unclassified", "~first", "~chained"}));
}

// The level change has to leave the local player's character alive and listed in three places: the
// client hash, the classified client list and the player registry. The teardown deletes the other
// client before the server half.
TEST_F(EntitySystem, DestroyAllEntitiesKeepsTheLocalPlayersCharacter) {
    TestPlayerCharacter* const player = new TestPlayerCharacter(0x8000);
    ASSERT_EQ(player->GetGuid(), 1000u);
    new TestServer(7);
    new TestClient(7, 5000, "other");
    new TestClient(0, 5001, "unclassified");  // not covered by the teardown's walks
    // Files the new entities under their classifications, since the teardown goes by the
    // classified walks.
    Tavik_Entity_System::Update();

    Events().clear();
    Tavik_Entity_System::Reset();
    EXPECT_EQ(Without("~unclassified"), (Strings{"~other", "~S200000"}));
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(1000), player);
    EXPECT_TRUE(Tavik_Entity_Client::s_xList.GetClassified().Contains(player));
    EXPECT_EQ(Tavik_Entity_Player::s_xList.FindObject(1000), player);
    // The teardown passed it by, so it is removed by hand to keep it out of later tests.
    delete Tavik_Entity_Client::s_xList.FindObject(5001);
}

// Three deliveries but one event: the live target gets the first, GUID 4001 belongs to nobody, and
// once the target is marked its own GUID is refused too. 0x8001 prints as 32769.
TEST_F(EntitySystem, ServerDeliveryNeedsALiveEntityAndARunningServer) {
    TestServer* const entity = new TestServer(3, 4000, "target");
    Tavik_Message message = MessageFrom(999, 0x8001);
    message.m_uDestination = 4000;
    EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToServerEntity(&message));
    message.m_uDestination = 4001;
    EXPECT_FALSE(Tavik_Entity_System::DeliverMessageToServerEntity(&message));
    entity->SetAsDestroyed();
    message.m_uDestination = 4000;
    EXPECT_FALSE(Tavik_Entity_System::DeliverMessageToServerEntity(&message));
    EXPECT_EQ(Events(), (Strings{"target got 32769"}));
}

TEST_F(EntitySystem, TheGameFactoryIsAskedFirstAndTheNewEntityTakesTheSourceGuid) {
    // Declines any id but 0x8044, as a game factory would for messages that are not its own. The
    // client is made without naming a GUID, so the 200123 found below must come from the message's
    // source.
    ClientCreateHook() = [](const Tavik_Message* message) {
        if (message->m_usID != 0x8044) {
            return false;
        }
        new TestClient(0x8001, "made");
        return true;
    };
    Tavik_Message create = MessageFrom(200123, 0x8044);
    EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&create));
    Tavik_Entity_Client* const made = Tavik_Entity_Client::s_xList.FindObject(200123);
    ASSERT_NE(made, nullptr);
    // The source GUID is lent through this static for the creation alone. Were it left set, the
    // next client entity made outside message handling would take 200123 as well.
    EXPECT_EQ(Tavik_Entity_System::NextClientGuid, 999u);
    // Once it exists the entity gets its messages and the factory is not asked again.
    Tavik_Message update = MessageFrom(200123, 0x8043);
    EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&update));
    // The create message itself leaves no "made got" event: the factory handled it, and the new
    // entity's first message is the update. The ids print as 32836 for 0x8044 and 32835 for
    // 0x8043.
    EXPECT_EQ(Events(), (Strings{"game factory 32836", "made got 32835"}));
    // A client entity made outside message handling keeps 999 and is still filed.
    TestClient* const loose = new TestClient(3);
    EXPECT_EQ(loose->GetGuid(), 999u);
}

// A plain function template, so that its address fits the function pointer in the table below. The
// cast also accepts classes derived from T.
template <class T>
bool IsA(Tavik_Entity_Client* entity) {
    return dynamic_cast<T*>(entity) != nullptr;
}

using tools::AsSent;
using tools::CutShort;
using tools::Encode;

std::vector<uint8_t> NoData() { return {}; }

// A game message's data: the engine knows none of the game's payloads, so only the size of the game's
// actor create is given.
std::vector<uint8_t> GameActorCreateBytes() { return std::vector<uint8_t>(48, 0); }

// One message for the engine's creation step. The answer and the made entity are separate columns
// because a message can be accepted with nothing made, as id 2 is.
struct CreationCase {
    const char* name;
    uint16_t id;
    uint16_t classification;
    std::vector<uint8_t> (*data)();
    bool expected;
    // The class of the client entity made under the source GUID; null: nothing is made.
    bool (*isMade)(Tavik_Entity_Client*);
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const CreationCase& row, std::ostream* out) { *out << row.name; }

class EngineCreationTable : public EntityWorld, public ::testing::WithParamInterface<CreationCase> {};

// Delivers a message from a source that has no client entity yet. The single event shows that the
// game factory was asked once and declined, so the answer and the entity come from the engine's
// own table.
TEST_P(EngineCreationTable, AnswersAfterTheGameFactoryDeclines) {
    const CreationCase& c = GetParam();
    std::vector<uint8_t> data = c.data();
    Tavik_Message message = MessageFrom(200500, c.id, c.classification);
    message.m_uSize = static_cast<uint32_t>(data.size());
    // An empty vector's data() need not be null, so the case without data is spelled out.
    message.m_pData = data.empty() ? nullptr : data.data();
    EXPECT_EQ(Tavik_Entity_System::DeliverMessageToClientEntity(&message), c.expected);
    EXPECT_EQ(Events(), (Strings{"game factory " + std::to_string(c.id)}));
    Tavik_Entity_Client* const made = Tavik_Entity_Client::s_xList.FindObject(200500);
    if (c.isMade == nullptr) {
        EXPECT_EQ(made, nullptr);
    } else {
        // Stops here on null, as the lines below dereference the entity.
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.isMade(made));
        EXPECT_NE(made->GetClassification(), 0);  // walked, and swept away between levels
    }
}

// For id 84 the classification decides what is made: 12 gives the camera, 35 the look-at trigger,
// and 7 is refused. The trailing lambda turns the row names into test names, so they have to be
// unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineCreationTable,
    ::testing::Values(
        CreationCase{"DestroyNeedsNone", 2, 0, NoData, true, nullptr},
        CreationCase{"CutsceneMaskNeedsNone", 95, 0, AsSent<Tavik_Msg_CutsceneControllerMask>, true, nullptr},
        CreationCase{"ObjectOfQuietClassification", 3, 10, NoData, true, nullptr},
        CreationCase{"ObjectOfOtherQuietClassification", 131, 33, NoData, true, nullptr},
        CreationCase{"ObjectOfOtherClassificationRefused", 4, 11, NoData, false, nullptr},
        CreationCase{"UpdateOfCutsceneCamera", 84, 12, AsSent<Tavik_Msg_ServerCutsceneActorCamera>, true,
                     IsA<Tavik_ClientEntity_ServerCutsceneActorCamera>},
        CreationCase{"UpdateOfLookAtTrigger", 84, 35, AsSent<Tavik_Msg_LookAtActive>, true,
                     IsA<Tavik_ClientEntity_LookAtTrigger>},
        CreationCase{"UpdateOfUnknownKindRefused", 84, 7, AsSent<Tavik_Message_PhysicalObject_ClientUpdate>, false,
                     nullptr},
        CreationCase{"CutsceneController", 93, 0, AsSent<Tavik_Msg_CutsceneControllerStart>, true,
                     IsA<Tavik_ClientEntity_CutsceneController>},
        CreationCase{"CutsceneControllerProfilingStart", 92, 0, AsSent<Tavik_Msg_CutsceneControllerStart>, true,
                     IsA<Tavik_ClientEntity_CutsceneController>},
        CreationCase{"HierarchyActorWithItsData", 96, 0, AsSent<Tavik_Msg_ServerCutsceneActorHierarchy>, true,
                     IsA<Tavik_ClientEntity_ServerCutsceneActorHierarchy>},
        CreationCase{"HierarchyActorWithShortDataRefused", 96, 0, CutShort<Tavik_Msg_ServerCutsceneActorHierarchy>,
                     false, nullptr},
        CreationCase{"HierarchyActorWithoutDataRefused", 96, 0, NoData, false, nullptr},
        CreationCase{"ShapeActorWithItsData", 106, 0, AsSent<Tavik_Msg_ServerCutsceneActorShape>, true,
                     IsA<Tavik_ClientEntity_ServerCutsceneActorShape>},
        CreationCase{"ShapeActorWithShortDataRefused", 106, 0, CutShort<Tavik_Msg_ServerCutsceneActorShape>, false,
                     nullptr},
        // Which glass object the message makes is the game's choice; this game makes none.
        CreationCase{"GlassTakenWithNothingMade", 110, 0, NoData, true, nullptr},
        CreationCase{"UnknownEngineIdRefused", 77, 0, NoData, false, nullptr},
        CreationCase{"GameIdRefused", 0x8044, 0, GameActorCreateBytes, false, nullptr}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return std::string(info.param.name); });

// Each field gets a value of its own, so that two swapped fields cannot pass unnoticed, and the
// skin index is negative to show that its sign survives the encoding.
TEST_F(EntitySystem, CutsceneActorsTakeTheirValuesAndFirstPoseFromTheirMessage) {
    Tavik_Msg_ServerCutsceneActorHierarchy hierarchy;
    hierarchy.m_uCutsceneHash = 0x12345678u;
    hierarchy.m_sSkinIndex = -2;
    hierarchy.m_sAnimationIndex = 9;
    hierarchy.m_iAnimationMode = 0x20000001;
    hierarchy.m_fAnimationStart = 0.25f;
    hierarchy.m_uFlags = 0x2;
    hierarchy.m_xPosition = Tavik_Vector_3(4.0f, -1.0f, 7.0f);
    hierarchy.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 1.0f, 0.0f);  // a half turn about z
    hierarchy.m_uTextureHash = 0xBEEFu;
    std::vector<uint8_t> data = Encode(hierarchy);
    Tavik_Message message = MessageFrom(200601, 96);
    message.m_uSize = static_cast<uint32_t>(data.size());
    // The message just points at the vector's bytes, so the vector has to stay alive and unchanged
    // until the delivery has returned.
    message.m_pData = data.data();
    ASSERT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&message));
    auto* const actor =
        dynamic_cast<Tavik_ClientEntity_ServerCutsceneActorHierarchy*>(Tavik_Entity_Client::s_xList.FindObject(200601));
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetCutsceneHash(), 0x12345678u);
    EXPECT_EQ(actor->GetSkinIndex(), -2);
    EXPECT_EQ(actor->GetAnimationIndex(), 9);
    EXPECT_EQ(actor->GetAnimationMode(), 0x20000001);
    EXPECT_EQ(actor->GetAnimationStart(), 0.25f);
    EXPECT_EQ(actor->GetFlags(), 0x2u);
    EXPECT_EQ(actor->GetTextureHash(), 0xBEEFu);
    EXPECT_FALSE(actor->IsAttached());
    // No interpolator: the pose is taken as it comes.
    EXPECT_EQ(actor->GetInterpolator(), nullptr);
    EXPECT_EQ(actor->GetCurrentPosition(), Tavik_Vector_3(4.0f, -1.0f, 7.0f));
    // A half turn about z sends x to -x, so the first row becomes (-1, 0, 0); an orientation that
    // was not applied would leave (1, 0, 0).
    EXPECT_EQ(actor->GetCurrentOrientation().GetRow(0), Tavik_Vector_3(-1.0f, 0.0f, 0.0f));

    Tavik_Msg_ServerCutsceneActorShape shape;
    shape.m_uCutsceneHash = 0x12345678u;
    shape.m_uShapeHash = 0xCAFEu;
    shape.m_xPosition = Tavik_Vector_3(-3.0f, 0.5f, 2.0f);
    data = Encode(shape);
    // Replaces the whole message, so the size and the data pointer must be set again. The old
    // pointer could not be kept anyway, as assigning to the vector may have moved its bytes.
    message = MessageFrom(200602, 106);
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.data();
    ASSERT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&message));
    auto* const prop =
        dynamic_cast<Tavik_ClientEntity_ServerCutsceneActorShape*>(Tavik_Entity_Client::s_xList.FindObject(200602));
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->GetShapeHash(), 0xCAFEu);
    EXPECT_EQ(prop->GetCurrentPosition(), Tavik_Vector_3(-3.0f, 0.5f, 2.0f));
}

// The same message does two jobs here: it causes the trigger to be created and is then delivered
// to it. Without the second step the trigger would exist but miss its first active flag.
TEST_F(EntitySystem, AnEntityMadeToBeHandedTheMessageIsHandedIt) {
    // The look-at trigger's server half sends its active flag in a one-byte update.
    Tavik_Msg_LookAtActive update;
    update.m_ucActive = 1;
    std::vector<uint8_t> data = Encode(update);
    Tavik_Message message = MessageFrom(200603, Tavik_Msg_LookAtActive::kMessageID, 35);
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.data();
    ASSERT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&message));
    auto* const trigger =
        dynamic_cast<Tavik_ClientEntity_LookAtTrigger*>(Tavik_Entity_Client::s_xList.FindObject(200603));
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsActive()) << "the update it was made from set its active flag";
}

TEST_F(EntitySystem, AShortStartMakesNoController) {
    // Malformed on purpose: the controller's start cut to 4 of its 16 bytes.
    std::vector<uint8_t> data = AsSent<Tavik_Msg_CutsceneControllerStart>();
    data.resize(4);
    Tavik_Message message = MessageFrom(200604, Tavik_Msg_CutsceneControllerStart::kMessageStart);
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.data();
    // Unlike a short hierarchy or shape actor message, which is refused, a short start still
    // counts as handled. The return value therefore does not say whether a controller was made.
    EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&message)) << "the message is taken";
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(200604), nullptr)
        << "a start short of its 16 bytes makes nothing";
}

// Pairs the engine has no layout for (the physical-object update under another classification, another
// id under the physical object's): none gets a descriptor, so their updates are refused rather than sent
// as empty records.
TEST_F(EntitySystem, PairsWithoutAnEngineLayoutRegisterNothing) {
    // Clears the descriptors registered so far, so that a descriptor found below can have come
    // just from this test's own calls.
    Tavik_NetMsg::DestroyAll();
    // The first two pairs keep the physical object's id 84 and change its classification; the last
    // keeps classification 7 and changes the id.
    const std::pair<uint16_t, uint16_t> pairs[] = {{84, 8}, {84, 9}, {85, 7}};
    for (const auto& [id, classification] : pairs) {
        EXPECT_FALSE(Tavik_Entity_System::RegisterUpdateMessage(id, classification)) << id << "/" << classification;
        EXPECT_EQ(Tavik_NetMsg::Find(id, classification), nullptr) << id << "/" << classification;
    }
}

TEST_F(EntitySystem, MessagesFromAnotherClientMachineCreateNothing) {
    // This factory would accept whatever it is asked, so a refusal cannot come from the factory
    // declining.
    ClientCreateHook() = [](const Tavik_Message*) {
        new TestClient(5, "forged");
        return true;
    };
    Tavik_Message forged = MessageFrom(200777, 0x8044);
    forged.m_uOrigin = Tavik_Message::ORIGIN_CLIENT_MACHINE;
    EXPECT_FALSE(Tavik_Entity_System::DeliverMessageToClientEntity(&forged));
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(200777), nullptr);
    EXPECT_TRUE(Events().empty());  // the factory was not even asked

    // Same source and same id as before, with a different origin: the origin alone turns the
    // refusal into a creation.
    Tavik_Message fromServer = MessageFrom(200777, 0x8044);
    fromServer.m_uOrigin = Tavik_Message::ORIGIN_SERVER_MACHINE;
    EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&fromServer));
    EXPECT_NE(Tavik_Entity_Client::s_xList.FindObject(200777), nullptr);
}

// Client entities made outside message handling share GUID 999, so a source of 999 does not
// identify one of them. The message goes to the factory instead, and "client-only" records
// nothing.
TEST_F(EntitySystem, ASourceOfNoneNeverReachesAnExistingEntity) {
    new TestClient(3, 999, "client-only");
    ClientCreateHook() = [](const Tavik_Message*) {
        new TestClient(5, "made for none");
        return true;
    };
    Tavik_Message message = MessageFrom(999, 0x8044);
    EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&message));
    EXPECT_EQ(Events(), (Strings{"game factory 32836"}));
    // The new entity kept GUID 999 as well.
    uint32_t withNone = 0;
    // Counts by walking, because a lookup by GUID returns one entity at most and could not tell
    // two holders of 999 apart.
    Tavik_Classified_List_Walk<Tavik_Entity_Client> walk(Tavik_Entity_Client::s_xList.GetClassified());
    while (Tavik_Entity_Client* client = walk.Next()) {
        withNone += client->GetGuid() == 999 ? 1 : 0;
    }
    EXPECT_EQ(withNone, 2u);
}

// A server half's destructor delivers a message that the factory would gladly answer. Creating a
// client at that moment would leave an entity from the old level behind, so the delivery is
// refused before the factory is asked; "~leaving" is the sole event.
TEST_F(EntitySystem, NoClientEntityIsCreatedWhileEverythingIsBeingDestroyed) {
    ClientCreateHook() = [](const Tavik_Message*) {
        new TestClient(5, "late");
        return true;
    };
    TestServer* const server = new TestServer(3, 999, "leaving");
    server->m_fnOnDestroy = [] {
        Tavik_Message goodbye = MessageFrom(200900, 0x8044);
        EXPECT_FALSE(Tavik_Entity_System::DeliverMessageToClientEntity(&goodbye));
    };
    // Sorts the server half into its classified list so that the teardown's walk reaches it and
    // runs the destructor callback.
    Tavik_Entity_System::Update();
    Events().clear();
    Tavik_Entity_System::Reset();
    EXPECT_EQ(Events(), (Strings{"~leaving"}));
}

// The delivery reports success, but neither the entity nor the game factory sees the message. Had
// it counted as undelivered, a late update could have created the entity anew while the old one
// waits for its deletion.
TEST_F(EntitySystem, DestroyedClientEntitiesSwallowTheirMessages) {
    TestClient* const client = new TestClient(3, 200300, "gone");
    client->SetAsDestroyed();
    Tavik_Message message = MessageFrom(200300, 0x8043);
    EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToClientEntity(&message));
    EXPECT_TRUE(Events().empty());
}

TEST_F(EntitySystem, UpdateHeartbeatFallsBackToFiveSeconds) {
    EXPECT_EQ(Tavik_Entity_System::GetUpdateHeartbeat(84, 7), 5.0f);
    // A pair with a heartbeat of its own gets that value, so the five seconds above are not simply
    // the answer for everything.
    EXPECT_EQ(Tavik_Entity_System::GetUpdateHeartbeat(0x8043, 0x8000), 2.5f);
}

// ---- Drawing ---------------------------------------------------------------------------------------------

class DrawnRenderable : public Tavik_Entity_Renderable {
public:
    DrawnRenderable(uint16_t classification, std::string name) : m_strName(std::move(name)) {
        m_usClassification = classification;
    }
    void Render() override { Record("draw " + m_strName); }

private:
    std::string m_strName;
};

class EntityDrawing : public EntityWorld {
protected:
    // The debug switch is a global, so it is put back here, where it also happens when a fatal
    // assertion ends a test early.
    void TearDown() override {
        dbg_bRenderAllEntities = false;
        EntityWorld::TearDown();
    }
};

// The renderables are created in the reverse of the drawing order. The plain client has the lowest
// classification of the three but is no renderable, so the pass never comes to it.
TEST_F(EntityDrawing, EachPassDrawsEveryVisibleRenderableOnceInClassificationOrder) {
    new DrawnRenderable(30, "second");
    new DrawnRenderable(10, "first");
    new TestClient(5, "not drawable");
    Tavik_Entity_System::Render();
    EXPECT_EQ(Events(), (Strings{"draw first", "draw second"}));
    // The game draws one pass a frame; the next frame draws them again, once each.
    Events().clear();
    Tavik_Entity_System::Render();
    EXPECT_EQ(Events(), (Strings{"draw first", "draw second"}));
}

TEST_F(EntityDrawing, DestroyedAndHiddenRenderablesAreNotDrawn) {
    DrawnRenderable* const destroyed = new DrawnRenderable(10, "destroyed");
    DrawnRenderable* const hidden = new DrawnRenderable(20, "hidden");
    new DrawnRenderable(30, "shown");
    // Marked but not yet flushed, so the entity still exists during the first two passes and the
    // pass itself has to leave it out.
    destroyed->SetAsDestroyed();
    hidden->SetInvisibleFlag(true);
    Tavik_Entity_System::Render();
    EXPECT_EQ(Events(), (Strings{"draw shown"}));

    // The debug switch draws the hidden ones too, but never a destroyed one.
    Events().clear();
    dbg_bRenderAllEntities = true;
    Tavik_Entity_System::Render();
    EXPECT_EQ(Events(), (Strings{"draw hidden", "draw shown"}));

    // Once the frame's flush has deleted it, it is gone from the walk as well.
    Tavik_Entity_System::FlushDestroyList();
    Events().clear();
    dbg_bRenderAllEntities = false;
    Tavik_Entity_System::Render();
    EXPECT_EQ(Events(), (Strings{"draw shown"}));
}

// The destroyer is drawn first, at classification 10, and marks the victim at 20 before the pass
// gets there. The victim must be skipped and the walk must still go on to 30.
TEST_F(EntityDrawing, ARenderableThatDestroysAnotherDuringThePassKeepsTheWalkWhole) {
    DrawnRenderable* const victim = new DrawnRenderable(20, "victim");
    // Draws itself before marking the target, so its own event comes first. The target pointer is
    // not owned and is valid here because marking does not delete.
    struct Destroyer : DrawnRenderable {
        Destroyer(DrawnRenderable* target) : DrawnRenderable(10, "destroyer"), m_pxTarget(target) {}
        void Render() override {
            DrawnRenderable::Render();
            m_pxTarget->SetAsDestroyed();
        }
        DrawnRenderable* m_pxTarget;
    };
    new Destroyer(victim);
    new DrawnRenderable(30, "last");
    Tavik_Entity_System::Render();
    EXPECT_EQ(Events(), (Strings{"draw destroyer", "draw last"}));
}

// A further kind table is asked after those registered before it, only for what they leave, and
// once however often it registers (every fixture registers the engine's tables again).
int g_iExtraKindQuestions = 0;
// Decides the extra table's answer to a client creation, so one function can play both the
// accepting and the declining table.
bool g_bExtraKindsAnswer = false;

// Counts the question before answering, so a declined question is counted too.
bool ExtraClientCreate(Tavik_Message* /*message*/) {
    ++g_iExtraKindQuestions;
    return g_bExtraKindsAnswer;
}

// Always declines by returning null, but shares the counter with the client function so that the
// test can see it was asked.
Tavik_Entity_Server* ExtraServerEntity(uint32_t /*guid*/, uint16_t /*type*/, Tavik_Chunk_Stream& /*data*/) {
    ++g_iExtraKindQuestions;
    return nullptr;
}

TEST_F(EntitySystem, KindTablesAreAskedInRegistrationOrderAndOnceEach) {
    // Static, because nothing here takes the registration back and the table's address has to stay
    // valid after the test.
    static Tavik_EntityKindTable extraKinds;
    extraKinds.m_pfnClientCreateEntity = &ExtraClientCreate;
    extraKinds.m_pfnMakeServerEntity = &ExtraServerEntity;
    EXPECT_TRUE(Tavik_Entity_System::RegisterEntityKinds(&extraKinds));
    // Registering again succeeds but must not add a second entry; the counts of 1 and then 2 below
    // would come out higher if it did.
    EXPECT_TRUE(Tavik_Entity_System::RegisterEntityKinds(&extraKinds));
    EXPECT_FALSE(Tavik_Entity_System::RegisterEntityKinds(nullptr));
    g_iExtraKindQuestions = 0;
    g_bExtraKindsAnswer = true;

    Tavik_Message glass = MessageFrom(200700, 110);
    EXPECT_TRUE(Tavik_Entity_System::ClientCreateEntity(&glass));
    // Id 110 is answered by the engine's table even though it makes nothing, which is enough to
    // end the search.
    EXPECT_EQ(g_iExtraKindQuestions, 0);  // an engine kind: the later table is not asked

    // An id that the engine's table leaves open, so the question is passed on to the extra table,
    // which accepts it.
    Tavik_Message unknown = MessageFrom(200701, 0x7123);
    EXPECT_TRUE(Tavik_Entity_System::ClientCreateEntity(&unknown));
    EXPECT_EQ(g_iExtraKindQuestions, 1);

    uint8_t record[4] = {};
    Tavik_Chunk_Memory_Stream data(record, sizeof(record));
    EXPECT_EQ(Tavik_Entity_System::MakeEngineServerEntity(200702, 0x7123, data), nullptr);
    // One more question, this time through the server function. It declines, so the overall result
    // is null.
    EXPECT_EQ(g_iExtraKindQuestions, 2);
    // Makes the extra table decline from here on, so that it does not claim client messages in
    // later tests.
    g_bExtraKindsAnswer = false;
}

}  // namespace
}  // namespace Tavik_Entity_System_test_scope
}  // namespace entity_test
