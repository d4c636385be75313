// The level entity chunk and the entity factory: which halves a record makes, the game asked first,
// the overwrite rule, the run-time GUID counter, records too short for their class, and level files
// read through the real chunk loader.
#include "engine/entity/Tavik_Chunk_Entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/entities/Tavik_ClientEntity_SoundController.h"
#include "engine/entities/Tavik_ServerEntity_SoundController.h"
#include "engine/entities/Tavik_ServerEntity_Tannoy.h"
#include "engine/entities/Tavik_ServerNode_LiftSpline.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/MediaEntityWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace entity_test {
namespace Tavik_Chunk_Entity_test_scope {
namespace {

using tools::EntityFileWriter;
using tools::EntityRecord;
using Strings = std::vector<std::string>;

// Feeds entity records, built in memory by the tools' writers, to Tavik_Chunk_Entity::Process and
// looks in the server and client lists to see which halves came out. The fixture starts each test
// with both game hooks empty, so the engine's factory does the work unless a test sets a callback;
// the recorded events tell which hook was asked and in what order. Tests that stop the server or
// set hooks change global state, which TearDown puts back. The last test sends a whole compressed
// level file through the chunk loader instead of a single record.
constexpr uint16_t kSoundController = 14;  // an engine kind with both halves
constexpr uint16_t kGameReader = 0x8100;   // a game kind of the tests: reads three floats

const std::vector<uint8_t> kData = {1, 2, 3, 4, 5, 6, 7, 8};
// A sound controller's record: both halves read it, each from its start.
const uint32_t kControllerHash = 0x01020304u;
const std::vector<uint8_t> kControllerData = tools::MediaEntityWriter::SoundController({.active = false}, kControllerHash);

// A game server class that reads a fixed record: three floats.
class ReadingServer : public TestServer {
public:
    // Reads in the constructor, so the entity already exists when a read fails. The factory can
    // therefore notice a short record only afterwards and has to remove the entity again.
    ReadingServer(uint32_t guid, Tavik_Chunk_Stream& data) : TestServer(kGameReader, guid) {
        for (float& value : m_afValues) {
            data.ReadFloat(value);
        }
    }
    // Zeroed before the constructor's body runs, so a float that could not be read shows as 0 and
    // not as leftover memory.
    float m_afValues[3] = {};
};

class ReadingClient : public TestClient {
public:
    // Gets no GUID as an argument, yet a load leaves it in the client list under the record's
    // GUID.
    explicit ReadingClient(Tavik_Chunk_Stream& data) : TestClient(kGameReader) {
        for (float& value : m_afValues) {
            data.ReadFloat(value);
        }
    }
    float m_afValues[3] = {};
};

// A server entity that lets a level record overwrite it.
class OverwritableServer : public TestServer {
public:
    OverwritableServer(uint16_t classification, uint32_t guid, bool allow)
        : TestServer(classification, guid), m_bAllow(allow) {}
    bool AllowOverwriteOnLoad() const override { return m_bAllow; }
    bool m_bAllow;
};

// Sets just the id and the destination; the other fields keep the writer's defaults.
tools::StaticMessageRecord Message(uint16_t id, uint32_t destination) {
    tools::StaticMessageRecord record;
    record.id = id;
    record.destination = destination;
    return record;
}

// Each value takes four bytes, so three of them make the 12 bytes ReadingServer wants, and two
// make a record that is too short.
std::vector<uint8_t> Floats(std::initializer_list<float> values) {
    tools::ChunkWriter writer;
    for (float value : values) {
        writer.Float(value);
    }
    return writer.Data();
}

class EntityFactory : public EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_StaticMessage_System::Initialise();
        // The hooks are shared by the whole test program, so they are emptied here as well as in
        // TearDown.
        ServerChunkHook() = nullptr;
        ClientChunkHook() = nullptr;
    }
    void TearDown() override {
        ServerChunkHook() = nullptr;
        ClientChunkHook() = nullptr;
        // Undoes StopServer. Without it, later tests would run as if on a machine with no server
        // and get no server halves.
        Tavik_Network::s_pfnProject_ServerMessageHandler = RecordServerMessage;
        Tavik_StaticMessage_System::Shutdown();
        EntityWorld::TearDown();
    }

    // Passes exactly the record's own bytes. The result says whether the record was accepted, not
    // whether an entity was made: a type nobody knows still gives true.
    static bool Load(const EntityRecord& record) {
        const std::vector<uint8_t> bytes = EntityFileWriter::EntityBytes(record);
        return Tavik_Chunk_Entity::Process(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // The factory takes a missing server message handler to mean that no server runs on this
    // machine.
    static void StopServer() { Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr; }
    static Tavik_Entity_Server* Server(uint32_t guid) { return Tavik_Entity_Server::s_xList.FindObject(guid); }
    static Tavik_Entity_Client* Client(uint32_t guid) { return Tavik_Entity_Client::s_xList.FindObject(guid); }
};

// ---- Which halves ------------------------------------------------------------------------------------

struct HalvesRow {
    const char* label;
    // Bit 1 leaves out the server half and bit 2 the client half, so 3 leaves out both.
    uint32_t flags;
    bool serverRuns;
    bool expectServer;
    bool expectClient;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const HalvesRow& row, std::ostream* out) { *out << row.label; }

class EntityFactoryHalves : public EntityFactory, public testing::WithParamInterface<HalvesRow> {};

TEST_P(EntityFactoryHalves, FlagsAndMachineDecideWhichHalvesAreMade) {
    const HalvesRow& row = GetParam();
    if (!row.serverRuns) {
        StopServer();
    }
    ASSERT_TRUE(Load({.guid = 5000, .type = kSoundController, .flags = row.flags, .data = kControllerData}));

    // The casts check the class as well as the presence: an entity of another class under the GUID
    // would count as missing.
    auto* const server = dynamic_cast<Tavik_ServerEntity_SoundController*>(Server(5000));
    auto* const client = dynamic_cast<Tavik_ClientEntity_SoundController*>(Client(5000));
    EXPECT_EQ(server != nullptr, row.expectServer);
    EXPECT_EQ(client != nullptr, row.expectClient);
    // Each half reads the same creation data from its start.
    if (server != nullptr) {
        EXPECT_EQ(server->GetClassification(), kSoundController);
        EXPECT_EQ(server->GetPhononHash(), kControllerHash);
    }
    if (client != nullptr) {
        EXPECT_EQ(client->GetPhononHash(), kControllerHash);
    }
    // Holds for every row, including those that make no client: no GUID may stay pending once the
    // record is done.
    EXPECT_EQ(Tavik_Entity_System::NextClientGuid, Tavik_Entity::kGuidNone);
}

// The first four rows go through the flag values with a server running. The last two show that a
// machine without one makes no server half even with flags 0, while flag 2 still rules out the
// client half there.
INSTANTIATE_TEST_SUITE_P(Flags, EntityFactoryHalves,
                         testing::Values(HalvesRow{"Both", 0, true, true, true},
                                         HalvesRow{"NoServerHalf", 1, true, false, true},
                                         HalvesRow{"NoClientHalf", 2, true, true, false},
                                         HalvesRow{"Neither", 3, true, false, false},
                                         HalvesRow{"ClientOnlyMachine", 0, false, false, true},
                                         HalvesRow{"ClientOnlyMachineNoClientHalf", 2, false, false, false}),
                         [](const testing::TestParamInfo<HalvesRow>& info) { return info.param.label; });

TEST_F(EntityFactory, TypeSixReachesTheGameHookWhereNoServerRuns) {
    // No callback is set in this test, but the hooks record their call before they look for one,
    // so the event list still shows who was asked.
    ASSERT_TRUE(Load({.guid = 5001, .type = 6, .flags = 3, .data = {}}));
    EXPECT_EQ(Events(), Strings{}) << "with a server, flags 3 make nothing";

    StopServer();
    // The same record as above. Type 6 gets the server hook here in spite of flag 1 and the absent
    // server, while flag 2 still keeps the client hook out.
    ASSERT_TRUE(Load({.guid = 5001, .type = 6, .flags = 3, .data = {}}));
    EXPECT_EQ(Events(), (Strings{"game server hook 5001"}));
    Events().clear();
    ASSERT_TRUE(Load({.guid = 5002, .type = 7, .flags = 0, .data = {}}));
    EXPECT_EQ(Events(), (Strings{"game client hook 5002"})) << "other types get no server hook without a server";
}

TEST_F(EntityFactory, TheGameIsAskedFirstAndTheEngineMakesTheRest) {
    ServerChunkHook() = [](const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
        // Turns down other types, so the sound controller 6001 must come from the engine.
        if (record.GetType() != kGameReader) {
            return false;
        }
        new ReadingServer(record.GetGuid(), data);
        return true;
    };
    ASSERT_TRUE(Load({.guid = 6000, .type = kGameReader, .data = Floats({1.0f, 2.0f, 3.0f})}));
    ASSERT_TRUE(Load({.guid = 6001, .type = kSoundController, .data = kControllerData}));
    ASSERT_TRUE(Load({.guid = 6002, .type = 99, .data = kData}));  // known to nobody

    auto* const game = dynamic_cast<ReadingServer*>(Server(6000));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->m_afValues[2], 3.0f);
    EXPECT_NE(dynamic_cast<Tavik_ServerEntity_SoundController*>(Server(6001)), nullptr);
    EXPECT_EQ(Server(6002), nullptr);
    EXPECT_EQ(Client(6002), nullptr);
    // Both hooks are asked for each record, the server's first, and it makes no difference whether
    // the game, the engine or nobody makes the entity.
    EXPECT_EQ(Without("~"), (Strings{"game server hook 6000", "game client hook 6000", "game server hook 6001",
                                     "game client hook 6001", "game server hook 6002", "game client hook 6002"}));
}

TEST_F(EntityFactory, EngineKindsOfEveryConstructionAreMade) {
    // constructed, then initialised
    ASSERT_TRUE(Load({.guid = 7000, .type = 39, .data = tools::MediaEntityWriter::Tannoy({.announcements = {{.sound = 7}}})}));
    tools::SplinePart path;
    // The four points are what GetPointCount is expected to return below.
    path.points = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}};
    path.orientations = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    path.distances = {0.0f, 1.0f, 2.0f};
    // create function, derived node
    ASSERT_TRUE(Load({.guid = 7001, .type = 64, .data = tools::MediaEntityWriter::LiftSpline(path, {})}));
    auto* const tannoy = dynamic_cast<Tavik_ServerEntity_Tannoy*>(Server(7000));
    ASSERT_NE(tannoy, nullptr);
    EXPECT_EQ(tannoy->GetSettings().m_iCount, 1);
    EXPECT_NE(Client(7000), nullptr) << "the tannoy has a client half";
    auto* const spline = dynamic_cast<Tavik_ServerNode_LiftSpline*>(Server(7001));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->GetClassification(), 64);
    EXPECT_EQ(spline->GetPointCount(), 4);
    EXPECT_EQ(Client(7001), nullptr) << "nodes have no client half";
    // Types outside the engine's table make nothing when the game does not take them: the damage
    // volume (22) is the game's own class on the engine's base.
    ASSERT_TRUE(Load({.guid = 7002, .type = 22, .data = {0, 0, 0, 4}}));
    // The load itself succeeded, so a type left to the game is passed over and not treated as an
    // error.
    EXPECT_EQ(Server(7002), nullptr);
}

// ---- Existing entities ----------------------------------------------------------------------------------

struct OverwriteRow {
    const char* label;
    uint16_t existingType;
    // What the entity already in place answers from AllowOverwriteOnLoad.
    bool allow;
    bool processedAgain;
};

void PrintTo(const OverwriteRow& row, std::ostream* out) { *out << row.label; }

class EntityFactoryOverwrite : public EntityFactory, public testing::WithParamInterface<OverwriteRow> {};

TEST_P(EntityFactoryOverwrite, AnExistingEntityIsProcessedAgainOnlyWhenItAllowsItAndHasTheType) {
    const OverwriteRow& row = GetParam();
    // Takes the record's GUID before the load, so the factory meets a live server entity there.
    new OverwritableServer(row.existingType, 8000, row.allow);
    ASSERT_TRUE(Load({.guid = 8000, .type = kSoundController, .data = kControllerData}));
    // The entity put in place is not a sound controller, so the cast succeeds only if the record
    // has replaced it.
    EXPECT_EQ(dynamic_cast<Tavik_ServerEntity_SoundController*>(Server(8000)) != nullptr, row.processedAgain);
    // When the rule refuses, the server half is skipped before the game is asked, which leaves the
    // client hook as the first event.
    EXPECT_EQ(Without("~").front(), row.processedAgain ? "game server hook 8000" : "game client hook 8000");
    EXPECT_NE(Client(8000), nullptr) << "no client entity had the GUID: the client half is made";
}

// Permission and type are both needed: type 14 without permission stays, and type 15 stays even
// though it gives permission, because the record is of type 14.
INSTANTIATE_TEST_SUITE_P(Rule, EntityFactoryOverwrite,
                         testing::Values(OverwriteRow{"Refuses", kSoundController, false, false},
                                         OverwriteRow{"AllowsSameType", kSoundController, true, true},
                                         OverwriteRow{"AllowsOtherType", 15, true, false}),
                         [](const testing::TestParamInfo<OverwriteRow>& info) { return info.param.label; });

TEST_F(EntityFactory, AnExistingClientEntityFollowsTheSameRule) {
    // Has the record's type, so the refusal comes from the client not allowing an overwrite. The
    // server half is decided separately and its hook is still called.
    new TestClient(kSoundController, 8100, "kept");
    ASSERT_TRUE(Load({.guid = 8100, .type = kSoundController, .data = kControllerData}));
    EXPECT_EQ(Without("~"), (Strings{"game server hook 8100"})) << "the client half is skipped";
    // The name belongs to the object made by the test, so it shows that this very client survived.
    EXPECT_EQ(dynamic_cast<TestClient*>(Client(8100))->m_strName, "kept");
}

TEST_F(EntityFactory, LevelGuidsRaiseTheRunTimeGuidCounter) {
    ASSERT_TRUE(Load({.guid = 150000, .type = 99, .data = {}}));
    // 150000 lies below the counter's starting value, so nothing moves. The next GUID, 250000, is
    // above it and sets the counter to one more, and 240000 afterwards does not lower it.
    EXPECT_EQ(Tavik_Entity_System::NextGameCreatedGuid, 200000u);
    ASSERT_TRUE(Load({.guid = 250000, .type = 99, .data = {}}));  // no factory knows the type: the GUID still counts
    EXPECT_EQ(Tavik_Entity_System::NextGameCreatedGuid, 250001u);
    ASSERT_TRUE(Load({.guid = 240000, .type = 99, .data = {}}));
    EXPECT_EQ(Tavik_Entity_System::NextGameCreatedGuid, 250001u);
}

// ---- Short and broken records -----------------------------------------------------------------------------

TEST_F(EntityFactory, ARecordShorterThanItsClassReadsIsRefusedOnBothHalves) {
    // Starts at -1 so that the 0 expected for the third float must have been copied from the
    // entity.
    float serverRead[3] = {-1.0f, -1.0f, -1.0f};
    ServerChunkHook() = [&serverRead](const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
        auto* const entity = new ReadingServer(record.GetGuid(), data);
        // Copied out while the entity still exists: the factory removes it once the hook has
        // returned and the failed read is noticed.
        std::memcpy(serverRead, entity->m_afValues, sizeof(serverRead));
        return true;
    };
    ClientChunkHook() = [](const Tavik_Chunk_Entity&, Tavik_Chunk_Stream& data) {
        new ReadingClient(data);
        return true;
    };
    // Eight bytes for a class that reads twelve; the bytes behind the record are not the record's.
    tools::ChunkWriter chunks;
    EntityFileWriter::Entity(chunks, {.guid = 9000, .type = kGameReader, .data = Floats({1.0f, 2.0f})});
    // Sits directly behind the record. If the stream ran past the record's end, the third float
    // would read 99 instead of 0.
    chunks.Float(99.0f);
    // Leaves out the extra float: 24 bytes of header and 8 of data give 32.
    const uint32_t recordSize = static_cast<uint32_t>(chunks.Size() - 4);
    ASSERT_TRUE(Tavik_Chunk_Entity::Process(chunks.Data().data(), recordSize));

    EXPECT_EQ(serverRead[1], 2.0f);
    EXPECT_EQ(serverRead[2], 0.0f) << "the read past the record's end fails and reads nothing";
    EXPECT_EQ(Server(9000), nullptr);
    EXPECT_EQ(Client(9000), nullptr);
    // The refused entity must also be gone from the hash table, not merely fail the lookup by
    // GUID.
    EXPECT_EQ(Tavik_Entity_Server::s_xList.GetHashed().GetEntryCount(), 0);

    // With the same hooks still set, a record of full length makes both halves, so one short
    // record does not spoil the next.
    ASSERT_TRUE(Load({.guid = 9001, .type = kGameReader, .data = Floats({1.0f, 2.0f, 3.0f})}));
    EXPECT_NE(Server(9001), nullptr);
    EXPECT_NE(Client(9001), nullptr);
}

TEST_F(EntityFactory, AnOverwrittenEntityIsKeptWhenTheGameOnlyRereadsIt) {
    // The game re-reads the existing entity (as a surviving player character is): a short record cannot
    // delete what was there before.
    auto* const existing = new OverwritableServer(kGameReader, 9100, true);
    ServerChunkHook() = [](const Tavik_Chunk_Entity&, Tavik_Chunk_Stream& data) {
        float value = 0.0f;
        data.ReadFloat(value);
        // The record holds a single float, so this second read fails and marks the record as
        // short.
        data.ReadFloat(value);
        return true;
    };
    ASSERT_TRUE(Load({.guid = 9100, .type = kGameReader, .data = Floats({1.0f})}));
    // Same pointer as before: a short record costs only the entities it made itself, and this hook
    // made none.
    EXPECT_EQ(Server(9100), existing);
}

struct BrokenRecord {
    const char* label;
    // The length passed to Process, independent of the size written in the record.
    uint32_t bytesGiven;
    uint32_t sizeField;
};

void PrintTo(const BrokenRecord& row, std::ostream* out) { *out << row.label; }

class EntityFactoryBroken : public EntityFactory, public testing::WithParamInterface<BrokenRecord> {};

TEST_P(EntityFactoryBroken, RecordsThatDoNotHoldTheirHeaderAreRefused) {
    const BrokenRecord& row = GetParam();
    std::vector<uint8_t> bytes = EntityFileWriter::EntityBytes({.guid = 9200, .type = kSoundController, .data = kControllerData});
    tools::ChunkWriter patch;
    patch.U32(row.sizeField);
    // The size field is at byte 4 of the record, right behind the id.
    std::memcpy(bytes.data() + 4, patch.Data().data(), 4);
    // A record with a broken header is refused with false, unlike one whose data is merely too
    // short for its class, which is accepted and then loses its entities.
    EXPECT_FALSE(Tavik_Chunk_Entity::Process(bytes.data(), row.bytesGiven));
    EXPECT_EQ(Server(9200), nullptr);
    EXPECT_EQ(Client(9200), nullptr);
}

// The header takes 24 bytes. The first row gives just 20 bytes, the second gives 32 but claims a
// size of 20, and the third claims 40 with 32 given.
INSTANTIATE_TEST_SUITE_P(Records, EntityFactoryBroken,
                         testing::Values(BrokenRecord{"FewerBytesThanTheHeader", 20, 32},
                                         BrokenRecord{"SizeFieldBelowTheHeader", 32, 20},
                                         BrokenRecord{"SizeFieldPastTheBytes", 32, 40}),
                         [](const testing::TestParamInfo<BrokenRecord>& info) { return info.param.label; });

// ---- GUIDs that would collide ----------------------------------------------------------------------------

TEST_F(EntityFactory, TheHighestGuidIsRefusedSoRunTimeGuidsNeverMeetLevelOnes) {
    ASSERT_TRUE(Load({.guid = 200000, .type = kSoundController, .data = kControllerData}));
    const uint32_t counter = Tavik_Entity_System::NextGameCreatedGuid;
    // The counter is set to one above a level GUID, and 0xFFFFFFFF + 1 would wrap to 0. The record
    // is refused before it makes an entity or touches the counter.
    EXPECT_FALSE(Load({.guid = 0xFFFFFFFFu, .type = kSoundController, .data = kControllerData}));
    EXPECT_EQ(Server(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(Tavik_Entity_System::NextGameCreatedGuid, counter) << "the counter does not wrap to 0";

    // The entity made at run time has a GUID of its own, and deleting it leaves nothing to visit.
    TestServer* const made = new TestServer(3);
    EXPECT_NE(made->GetGuid(), 200000u);
    EXPECT_EQ(Server(made->GetGuid()), made);
    made->SetAsDestroyed();
    Tavik_Entity_System::FlushDestroyList();
    // Runs the client updates after the flush, to show that the deleted entity has left no entry
    // behind in the update list.
    Tavik_Entity_System::s_xPeriodicClientUpdateList.FinishClientUpdates();
    EXPECT_NE(Server(200000), nullptr);
}

struct CounterRow {
    const char* label;
    uint32_t counter;       // where the run-time counter stands
    uint32_t levelGuid;     // a level entity's GUID (client half only when clientOnly)
    bool clientOnly;
    uint32_t expected;      // the GUID the next run-time entity takes
};

void PrintTo(const CounterRow& row, std::ostream* out) { *out << row.label; }

class EntityFactoryCounter : public EntityFactory, public testing::WithParamInterface<CounterRow> {};

TEST_P(EntityFactoryCounter, RunTimeGuidsSkipLiveAndReservedOnes) {
    const CounterRow& row = GetParam();
    // With flag 1 the GUID is held by a client entity alone, which must block it just as a server
    // entity does.
    ASSERT_TRUE(Load({.guid = row.levelGuid, .type = kSoundController, .flags = row.clientOnly ? 1u : 0u,
                      .data = kControllerData}));
    // Has to come after the load, which raises the counter above the level GUID; setting it back
    // is what forces the new entity to meet numbers already in use.
    Tavik_Entity_System::NextGameCreatedGuid = row.counter;
    TestServer* const made = new TestServer(3);
    EXPECT_EQ(made->GetGuid(), row.expected);
    delete made;
}

// In the first two rows 300000 is taken, so 300001 is next. From 0 the search passes the low
// numbers and the live 12 and stops at 13. From 999 it passes that number, which no loaded entity
// holds, and the live 1000, giving 1001.
INSTANTIATE_TEST_SUITE_P(
    Guids, EntityFactoryCounter,
    testing::Values(CounterRow{"LiveServerGuid", 300000, 300000, false, 300001},
                    CounterRow{"LiveClientOnlyGuid", 300000, 300000, true, 300001},
                    CounterRow{"RoutingCodesAfterAWrap", 0, 12, false, 13},
                    CounterRow{"NoneGuid", 999, 1000, false, 1001}),
    [](const testing::TestParamInfo<CounterRow>& info) { return info.param.label; });

// ---- Through the chunk loader ------------------------------------------------------------------------------

TEST_F(EntityFactory, ALevelEntityFileLoadsThroughTheChunkLoader) {
    tools::ScratchDisc disc;
    // Points the disc at the scratch folder before file access starts; the end of the test shuts
    // file access down and resets the folder while the scratch disc still exists.
    console::disc::SetFolder(disc.Path());
    Tavik_FileAccess::Initialise();

    tools::ChunkWriter chunks;
    // A chunk that makes no entity, placed first so that the loader has to get past it to reach
    // the entities.
    EntityFileWriter::ToolsData(chunks, {9, 9, 9, 9, 9, 9});
    EntityFileWriter::Entity(chunks, {.guid = 10000, .type = kSoundController, .data = kControllerData});
    EntityFileWriter::Entity(chunks, {.guid = 10001, .type = 1, .flags = 1, .data = kData});
    // Lies above the counter's starting value of 200000, so the load through the file must raise
    // the counter to 210001, as a direct call would.
    EntityFileWriter::Entity(chunks, {.guid = 210000, .type = 53, .data = tools::MediaEntityWriter::Node({})});
    EntityFileWriter::StaticMessages(chunks, {.version = 5, .set = 1, .blocks = {{Message(40, 10000)}}});
    chunks.Terminator();
    // Stored compressed, so the load also covers unpacking the file before the chunks are read.
    disc.WriteFile("level.tvkBE",
                   tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Zlib));

    EXPECT_TRUE(LoadTavikFile("level.tvkBE"));
    EXPECT_NE(dynamic_cast<Tavik_ServerEntity_SoundController*>(Server(10000)), nullptr);
    EXPECT_NE(Client(10000), nullptr);
    EXPECT_EQ(Server(10001), nullptr) << "flag 1: no server half";
    EXPECT_NE(Server(210000), nullptr);
    EXPECT_EQ(Tavik_Entity_System::NextGameCreatedGuid, 210001u);
    // The message chunk names set 1 and holds one block with one message, so the handler should
    // show exactly that under the same set number.
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetSet(1).GetBlockCount(), 1);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetSet(1).GetMessageCount(0), 1);

    Tavik_FileAccess::Shutdown();
    console::disc::SetFolder("");
}

}  // namespace
}  // namespace Tavik_Chunk_Entity_test_scope
}  // namespace entity_test
