// The game's level entity factory: a level entity file read through the real chunk loader makes the
// game's classes for each way of making them, both halves; the props from their own records, the first of
// each kind logged; types taken without making anything; types left to the engine.
#include "game/core/KX_LevelEntityFactory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/disc.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/entities/Tavik_ServerEntity_SoundController.h"
#include "tools/lib/MediaEntityWriter.h"
#include "engine/entities/Tavik_ServerEntity_TimeTrigger.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/ai/KX_ServerEntity_AI_CombatZone.h"
#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"
#include "game/entities/KX_ClientEntity_RagdollTrigger.h"
#include "game/core/KX_PropCensus.h"
#include "game/entities/KX_ServerEntity_AdvancedLight.h"
#include "game/entities/KX_ServerEntity_Corpse.h"
#include "game/entities/KX_ServerEntity_Shield.h"
#include "game/entities/KX_ServerEntity_DestructibleLight.h"
#include "game/entities/KX_ServerEntity_Door.h"
#include "game/entities/KX_ServerEntity_MP_Pickup.h"
#include "game/entities/KX_ServerEntity_MicroMinePlacementVolume.h"
#include "game/entities/KX_ServerEntity_ScavPile.h"
#include "game/entities/KX_ServerEntity_DistanceFogVolume.h"
#include "game/entities/KX_ServerEntity_ExplosionTrigger.h"
#include "game/entities/KX_ServerEntity_RagdollTrigger.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "game/entities/KX_ServerEntity_TimeTrigger.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/machines/KX_ServerEntity_Zizadozor.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_VehicleWreck.h"
#include "game/weapons/KX_ServerEntity_FragGrenade.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "tools/lib/DoorRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/PeripheryPropWriter.h"
#include "tools/lib/PickupRecordWriter.h"
#include "tools/lib/ProjectileRecordWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"
#include "tools/lib/ZizadozorRecordWriter.h"

namespace {
namespace KX_LevelEntityFactory_test_scope {

using Bytes = std::vector<uint8_t>;
using tools::EntityFileWriter;
using tools::EntityRecord;

// Given to Tavik_Network::Initialise for both of its message callbacks. It accepts whatever
// arrives without reading it, so the fixture needs no message rules of its own.
bool AnyMessage(Tavik_Message*) { return true; }

// Checks the class and fetches the data in one step: the cast gives null when the entity is null
// or not a T, and that null is passed on. Each instantiation has the same signature, so a table
// row can hold it as a plain function pointer whatever its class is.
template <class T>
const Tavik_EntityCreationData* DataOf(Tavik_Entity_Server* entity) {
    T* const made = dynamic_cast<T*>(entity);
    return made != nullptr ? &made->GetCreationData() : nullptr;
}
template <class T>
const Tavik_EntityCreationData* ClientDataOf(Tavik_Entity_Client* entity) {
    T* const made = dynamic_cast<T*>(entity);
    return made != nullptr ? &made->GetCreationData() : nullptr;
}

// Copies the data out so that it can be compared with a record's bytes. Null becomes an empty
// vector, so an entity of the wrong class shows up as a mismatch instead of a crash: the records
// compared here have at least 3 bytes each.
Bytes Kept(const Tavik_EntityCreationData* data) {
    return data == nullptr ? Bytes{} : Bytes(data->GetData(), data->GetData() + data->GetSize());
}

// One level record of each row: the server half must be of the row's class, with the row's type, and
// keep the record's creation data.
struct ServerRow {
    const char* label;
    uint16_t type;
    // An instantiation of DataOf for the row's class. It returns null for an entity of another
    // class, so comparing the data checks the class as well.
    const Tavik_EntityCreationData* (*dataOf)(Tavik_Entity_Server*);
};

// The position of a row decides its GUID and so the length of its data. The combat zone, second,
// gets GUID 20004 and 8 bytes; in fourth place it would get 20006, which divides by 7, and only 3
// bytes, fewer than the four it needs.
const ServerRow kServerRows[] = {
    // The class's create function.
    {"Player", 0x8000, DataOf<KX_ServerActor_Player>},
    // Constructed, then filled from the chunk buffer.
    {"CombatZone", 0x8029, DataOf<KX_ServerEntity_AI_CombatZone>},
};

// Brings up the entity lists, the entity system, the factories, the network and the file access
// around each test, with a scratch folder standing for the disc. A test describes its records,
// passes them to LoadLevel and then looks the results up by GUID or by type. All of these systems
// are static, so what SetUp starts TearDown has to stop.
class LevelEntityFactory : public ::testing::Test {
protected:
    void SetUp() override {
        // The classified lists come up first and go down last, so they are there for as long as
        // entities can be entered in them or looked up.
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_EngineEntity_Factory::Register();
        Tavik_CutsceneEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, AnyMessage, AnyMessage, 1, 1, 1, nullptr);
        // Disc reads now go to the folder LoadLevel writes to. The folder is set before file
        // access starts, and TearDown clears it only after file access has stopped.
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
    }
    void TearDown() override {
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        // Entities go before the counts below are taken and before the network and the lists shut
        // down. A count above zero means that a half outlived its test, and it is reported here
        // instead of upsetting the next test's counts.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        EXPECT_EQ(Tavik_Entity_Server::s_xList.GetHashed().GetEntryCount(), 0);
        EXPECT_EQ(Tavik_Entity_Client::s_xList.GetHashed().GetEntryCount(), 0);
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
    }

    // Writes the records as a level entity file and reads it through the chunk loader.
    bool LoadLevel(const std::vector<EntityRecord>& records) {
        tools::ChunkWriter chunks;
        for (const EntityRecord& record : records) {
            EntityFileWriter::Entity(chunks, record);
        }
        // Closes the chunk list after the last record; an empty list of records still gets one.
        chunks.Terminator();
        // The chunks are stored with zlib, so each load goes through decompression as well as
        // chunk reading. Every call writes the same file name, so a second call in one test
        // replaces the first level.
        m_xDisc.WriteFile("level.tvkBE",
                          tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Zlib));
        // The result is handed back unchecked: most tests assert it, while those with a cut or
        // refused record look only at what was left behind.
        return LoadTavikFile("level.tvkBE");
    }

    // FindObject gives null when no entity has the GUID, and the tests rely on this to show that a
    // record made nothing.
    static Tavik_Entity_Server* Server(uint32_t guid) { return Tavik_Entity_Server::s_xList.FindObject(guid); }
    static Tavik_Entity_Client* Client(uint32_t guid) { return Tavik_Entity_Client::s_xList.FindObject(guid); }
    static int ServerCount() { return Tavik_Entity_Server::s_xList.GetHashed().GetEntryCount(); }
    static int ClientCount() { return Tavik_Entity_Client::s_xList.GetHashed().GetEntryCount(); }
    // The only live server entity of a type (null when there is none or more than one).
    static Tavik_Entity_Server* OnlyServerOfType(uint16_t type) {
        Tavik_Entity_Server* found = nullptr;
        int count = 0;
        // Walks the whole list, because an entity that did not take its record's GUID can be found
        // only by its classification.
        for (Tavik_Hashed_List_ConstIt<Tavik_Entity_Server> it(Tavik_Entity_Server::s_xList.GetHashed()); !it.Done();
             it.Next()) {
            if (it.GetCurrent()->GetClassification() == type) {
                found = it.GetCurrent();
                ++count;
            }
        }
        // With two matches found would hold the later one; returning null instead makes the
        // caller's check fail, so an unwanted duplicate is not overlooked.
        return count == 1 ? found : nullptr;
    }

    // A member of the fixture, so it is built before SetUp and destroyed after TearDown: the
    // folder exists for as long as file access may use it.
    tools::ScratchDisc m_xDisc;
};

TEST_F(LevelEntityFactory, EachWayOfMakingMakesTheGameClassWithTheRecordsTypeAndData) {
    std::vector<EntityRecord> records;
    // From 20003: each record's length follows its GUID, and the combat zone needs its four bytes.
    uint32_t guid = 20003;
    // Builds one record for each row in table order, so that records[i] and kServerRows[i] belong
    // together in the checks below.
    for (const ServerRow& row : kServerRows) {
        // Data of varied lengths, not a multiple of 4 for some, different for every record.
        Bytes data;
        // The length runs from 3 to 9 bytes. GUID 20003 leaves 4 when divided by 7 and gets 7
        // bytes; 20004 leaves 5 and gets 8.
        for (uint32_t i = 0; i < 3 + guid % 7; ++i) {
            // The low byte of the sum is kept: for GUID 20003 the bytes are 35, 48, 61 and so on,
            // for 20004 they start at 36. Data given to the wrong entity would therefore not
            // compare equal.
            data.push_back(static_cast<uint8_t>(guid + i * 13));
        }
        // The GUID moves on only here, after the data has been derived from it, so record i has
        // GUID 20003 + i.
        records.push_back({.guid = guid++, .type = row.type, .flags = 0x2, .data = data});
    }
    ASSERT_TRUE(LoadLevel(records));

    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(kServerRows[i].label);
        Tavik_Entity_Server* const entity = Server(records[i].guid);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetClassification(), kServerRows[i].type);
        // One comparison covers both the class and the bytes, since Kept gives an empty vector
        // when dataOf finds another class.
        EXPECT_EQ(Kept(kServerRows[i].dataOf(entity)), records[i].data);
    }
    // The count equals the number of records, so no record made an extra server entity besides the
    // one found by its GUID.
    EXPECT_EQ(ServerCount(), static_cast<int>(records.size()));
    EXPECT_EQ(ClientCount(), 0) << "flag 0x2: no client half";
    // GUIDs by row label.
    auto guidOf = [&records](const std::string& label) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (label == kServerRows[i].label) {
                return records[i].guid;
            }
        }
        return 0u;
    };
    EXPECT_EQ(dynamic_cast<Tavik_ServerEntity_TimeTrigger*>(Server(guidOf("TimeTriggerInPlaceOfTheEngineOne"))),
              nullptr)
        << "not the engine's kind";
}

// Only the first turret is given a health, 45; the second keeps the writer's default and has to
// come back with 90. The two values differ, so turrets read in the wrong order or from the same
// place would fail.
TEST_F(LevelEntityFactory, ATwinTurretMachineIsMadeFromItsRecord) {
    ASSERT_TRUE(LoadLevel({{.guid = 20100, .type = 0x8047, .flags = 0x2,
                            .data = tools::ZizadozorRecordWriter::Record({.turrets = {{{.health = 45.0f}, {}}}})}}));
    auto* const machine = dynamic_cast<KX_ServerEntity_Zizadozor*>(Server(20100));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetClassification(), 0x8047);
    EXPECT_FLOAT_EQ(machine->GetTurret(0).GetHealth(), 45.0f);
    EXPECT_FLOAT_EQ(machine->GetTurret(1).GetHealth(), 90.0f);
}

// The fog and ragdoll records set no flags and yield both a server and a client half from one
// block of data. Each half is looked up under the same GUID in its own list.
TEST_F(LevelEntityFactory, ClientHalvesOfTheGameKindsAreMadeFromTheSameData) {
    // The two radii differ, and the client half is checked for the outer one and the server half
    // for the inner one, so a mix-up of the two fields would be seen in either half.
    const Bytes fog = tools::PeripheryPropWriter::FogVolume({.innerRadius = 3.0f, .outerRadius = 9.0f});
    // The ragdoll trigger's halves read the engine's volume trigger record and the filter part behind it.
    Bytes ragdoll = tools::VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
        {}, {}, {.volumes = {{.box = {0, 1, 0, 1, 0, 1}}}});
    // Two words follow the engine's trigger record: a zero, then the filter. The filter has only
    // its top bit set, and both halves must return it unchanged, which also shows that they
    // stopped reading the trigger part at the right place.
    tools::TriggerRecordWriter::U32(ragdoll, 0);
    tools::TriggerRecordWriter::U32(ragdoll, 0x80000000u);
    ASSERT_TRUE(LoadLevel({{.guid = 30000, .type = 0x8015, .data = fog},
                           {.guid = 30001, .type = 0x8046, .data = ragdoll},
                           {.guid = 30002, .type = 0x8006, .flags = 0x1, .data = tools::PeripheryPropWriter::MarkerPoint({})}}));

    auto* const clientFog = dynamic_cast<KX_ClientEntity_DistanceFogVolume*>(Client(30000));
    ASSERT_NE(clientFog, nullptr);
    EXPECT_FLOAT_EQ(clientFog->GetData().m_fOuterRadius, 9.0f);
    auto* const clientRagdollTrigger = dynamic_cast<KX_ClientEntity_RagdollTrigger*>(Client(30001));
    ASSERT_NE(clientRagdollTrigger, nullptr);
    EXPECT_EQ(clientRagdollTrigger->GetRagdollFilter(), 0x80000000u);
    auto* const serverFog = dynamic_cast<KX_ServerEntity_DistanceFogVolume*>(Server(30000));
    ASSERT_NE(serverFog, nullptr) << "the server half reads it too";
    EXPECT_FLOAT_EQ(serverFog->GetData().m_fInnerRadius, 3.0f);
    auto* const serverRagdollTrigger = dynamic_cast<KX_ServerEntity_RagdollTrigger*>(Server(30001));
    ASSERT_NE(serverRagdollTrigger, nullptr);
    EXPECT_EQ(serverRagdollTrigger->GetRagdollFilter(), 0x80000000u);
    EXPECT_EQ(Client(30002), nullptr) << "a marker point's client half comes from its messages";
    // Two client halves for three records: the marker point added none, under its own GUID or any
    // other.
    EXPECT_EQ(ClientCount(), 2);
}

TEST_F(LevelEntityFactory, ACorpseIsAStaticObjectWithoutTheRecordsGuidOrCollisions) {
    // Both records are written from this one static object description, so the differences checked
    // below come from the entity types and not from the data.
    tools::StaticObjectRecord record;
    record.physical.health = 35.0f;
    ASSERT_TRUE(LoadLevel({{.guid = 40000, .type = 0x801A, .data = tools::PeripheryPropWriter::CorpseRecord(record)},
                           {.guid = 40001, .type = 0x804F, .data = tools::PeripheryPropWriter::ShieldRecord(record)}}));

    EXPECT_EQ(Server(40000), nullptr);
    // The corpse does not answer to GUID 40000, so it is looked up by its type; the lookup also
    // fails if the record made two corpses.
    auto* const corpse = dynamic_cast<KX_ServerEntity_Corpse*>(OnlyServerOfType(0x801A));
    ASSERT_NE(corpse, nullptr);
    EXPECT_TRUE(corpse->GetNoCollisionsFlag());
    EXPECT_FLOAT_EQ(corpse->GetHealth(), 35.0f) << "read from the record";

    // A shield is a static object under the record's GUID that keeps its collisions; its leading word
    // is not taken for the static object's version.
    auto* const shield = dynamic_cast<KX_ServerEntity_Shield*>(Server(40001));
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->GetClassification(), 0x804F);
    EXPECT_FALSE(shield->GetNoCollisionsFlag());
    EXPECT_FLOAT_EQ(shield->GetHealth(), 35.0f);
}

// ---- The props -------------------------------------------------------------------------------------------

// The usable static object's record around a plain prop, as the usable kinds carry it.
Bytes UsableStaticRecord() {
    tools::UsableStaticObjectRecord usable;
    // The inner record is a static object with every part left at the writer's defaults. The
    // pickup and salvage pile rows wrap the result once more in records of their own.
    usable.staticRecord = tools::StaticObjectRecordWriter::Record({});
    return tools::UsableStaticObjectRecordWriter::Record(usable);
}

// One prop kind, with a way to build its record and a test for its class. Several rows may share
// an entity type, but the label has to be unique because it becomes part of the test's name.
struct PropRow {
    const char* label;
    uint16_t type;
    // A function instead of finished bytes, so the record is written when the test runs and not
    // while the table is being initialised. Lambdas without captures convert to this pointer type.
    Bytes (*record)();
    // An instantiation of IsA for the expected class.
    bool (*isExpected)(Tavik_Entity_Server*);
};

// A class derived from T passes too, so the test compares the classification beside it.
template <class T>
bool IsA(Tavik_Entity_Server* entity) {
    return dynamic_cast<T*>(entity) != nullptr;
}

// Type 7 appears twice, with and without a destructibility part: both must end in the same class.
// Types 17 and 19 are low numbers like the engine's own, and here they have to give the game's
// classes.
const PropRow kPropRows[] = {
    {"StaticObject", 7, [] { return tools::StaticObjectRecordWriter::Record({}); }, IsA<KX_ServerEntity_StaticObject>},
    {"DestructibleStaticObject", 7,
     [] {
         tools::StaticObjectRecord record;
         // A part with default values is still a part: this assignment is all that separates the
         // row from the plain static object above.
         record.statics.destructibility = tools::DestructibilityPart{};
         return tools::StaticObjectRecordWriter::Record(record);
     },
     IsA<KX_ServerEntity_StaticObject>},
    {"DestructibleLight", 9, [] { return tools::StaticObjectRecordWriter::DestructibleLightRecord({}, {}); },
     IsA<KX_ServerEntity_DestructibleLight>},
    {"AdvancedLightInPlaceOfTheEngineLight", 17,
     [] { return tools::StaticObjectRecordWriter::AdvancedLightRecord({}, {}, {}); }, IsA<KX_ServerEntity_AdvancedLight>},
    {"Door", 19,
     [] {
         // The door writer fills a buffer passed to it instead of returning one, hence the local
         // variable.
         Bytes data;
         tools::DoorRecordWriter::GameDoorRecord(data, {}, {}, {}, {});
         return data;
     },
     IsA<KX_ServerEntity_Door>},
    {"UsableStaticObject", 0x8008, UsableStaticRecord, IsA<KX_ServerEntity_UsableStaticObject>},
    {"MultiplayerPickup", 0x800E, [] { return tools::PickupRecordWriter::Pickup({}, UsableStaticRecord()); },
     IsA<KX_ServerEntity_MP_Pickup>},
    {"MicroMinePlacementVolume", 0x801B, UsableStaticRecord, IsA<KX_ServerEntity_MicroMinePlacementVolume>},
    {"SalvagePile", 0x8021, [] { return tools::PickupRecordWriter::ScavPile({}, UsableStaticRecord()); },
     IsA<KX_ServerEntity_ScavPile>},
};

// GoogleTest calls this to show the parameter in its messages; without it the row would be printed
// as raw bytes, mostly pointers.
void PrintTo(const PropRow& row, std::ostream* out) { *out << row.label; }

// Adds the parameter to the common fixture, so each row gets a level and an entity system of its
// own.
class LevelEntityFactoryProps : public LevelEntityFactory, public testing::WithParamInterface<PropRow> {};

TEST_P(LevelEntityFactoryProps, AreMadeFromTheirRecordsAndTheFirstOfAKindIsLogged) {
    const PropRow& row = GetParam();
    // The census is static and remembers kinds across tests. Without the reset an earlier row of
    // the same type, as with the two of type 7, could already have set the mark checked below.
    KX_PropCensus::Reset();
    const Bytes data = row.record();
    // The record twice: the second of a kind makes no second line.
    ASSERT_TRUE(LoadLevel({{.guid = 45000, .type = row.type, .flags = 0x2, .data = data},
                           {.guid = 45001, .type = row.type, .flags = 0x2, .data = data}}));
    // Both copies must exist under their own GUIDs: having logged the kind once must not keep the
    // second from being made.
    for (uint32_t guid : {45000u, 45001u}) {
        Tavik_Entity_Server* const made = Server(guid);
        ASSERT_NE(made, nullptr) << guid;
        EXPECT_TRUE(row.isExpected(made));
        EXPECT_EQ(made->GetClassification(), row.type);
    }
    EXPECT_TRUE(KX_PropCensus::WasReported(row.type, KX_PropCensus::HALF_SERVER));
    // The records carry flag 0x2 and so have no client half; the census keeps the halves apart,
    // and only the server's may be marked.
    EXPECT_FALSE(KX_PropCensus::WasReported(row.type, KX_PropCensus::HALF_CLIENT));
}

INSTANTIATE_TEST_SUITE_P(Table, LevelEntityFactoryProps, testing::ValuesIn(kPropRows),
                         [](const testing::TestParamInfo<PropRow>& info) { return std::string(info.param.label); });

// Shows that the census follows success: a door record that ends halfway leaves neither an entity
// nor a mark for type 19.
TEST_F(LevelEntityFactory, APropWhoseRecordIsCutShortIsNeitherMadeNorLogged) {
    // Clears a mark the door row of the table may have left, which would make the last check fail.
    KX_PropCensus::Reset();
    Bytes data;
    tools::DoorRecordWriter::GameDoorRecord(data, {}, {}, {}, {});
    // Half of a complete record, so the reader starts on valid data and runs out partway through.
    data.resize(data.size() / 2);
    LoadLevel({{.guid = 46000, .type = 19, .flags = 0x2, .data = data}});
    EXPECT_EQ(Server(46000), nullptr);
    EXPECT_FALSE(KX_PropCensus::WasReported(19, KX_PropCensus::HALF_SERVER));
}

// A saved wreck is made by the wreck's create function, which takes the record's type as its own and
// reads the projectile's record; one cut short makes nothing.
TEST_F(LevelEntityFactory, ASavedWreckComesBackAsAWreckOfTheRecordsType) {
    Bytes data;
    {
        // The wreck is saved with type 0x804C but loaded below under 0x8044 and 0x804D, so the
        // classifications show that the record's type is used and not the one it had when saved.
        // The inner scope destroys it before the level is loaded.
        KX_ServerEntity_VehicleWreck saved(0x7CD451D7u, 0, 6, 999, 0x804C, 47500);
        saved.SetTimer(4.5f);
        // The buffer must have its full size before the writer gets it, because the writer works
        // on the pointer and length it is given.
        data.resize(saved.GetChunkBufferSize());
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(saved.FillInChunkBuffer(writer));
    }
    // The first 24 bytes only. This record keeps the wreck's original type, so the cut alone
    // explains why no entity comes of it.
    const Bytes cut(data.begin(), data.begin() + 24);
    // The load as a whole is expected to succeed although its last record makes nothing: one short
    // wreck does not cost the level its other entities.
    ASSERT_TRUE(LoadLevel({{.guid = 47000, .type = 0x8044, .flags = 0x2, .data = data},
                           {.guid = 47001, .type = 0x804D, .flags = 0x2, .data = data},
                           {.guid = 47002, .type = 0x804C, .flags = 0x2, .data = cut}}));
    for (const auto& [guid, type] : {std::pair{47000u, 0x8044}, std::pair{47001u, 0x804D}}) {
        auto* const wreck = dynamic_cast<KX_ServerEntity_VehicleWreck*>(Server(guid));
        ASSERT_NE(wreck, nullptr) << guid;
        EXPECT_EQ(wreck->GetClassification(), type);
        // Compared exactly, since 4.5 has an exact binary form and passes through the record
        // unchanged.
        EXPECT_EQ(wreck->GetTimer(), 4.5f);
        EXPECT_EQ(wreck->GetSkinHash(), 0x7CD451D7u);
    }
    EXPECT_EQ(Server(47002), nullptr);
}

TEST_F(LevelEntityFactory, ASimpleCutsceneVehicleRecordCarriesItsHealthAndRouteFlagsAndMakesNoEntity) {
    // The results of this record are static values of the class. The source starts at 0 so that
    // the 1 checked below can only come from this load.
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_eStoredHealthSource = 0;
    // Version 1, 1250.0, route flags 0x40000000.
    const Bytes data = {0, 0, 0, 1, 0x44, 0x9C, 0x40, 0x00, 0x40, 0, 0, 0};
    // The record is accepted even though no entity results; the two lookups that follow, by GUID
    // and by type, rule out one made under another GUID.
    ASSERT_TRUE(LoadLevel({{.guid = 41000, .type = 0x801D, .flags = 0x2, .data = data}}));
    EXPECT_EQ(Server(41000), nullptr);
    EXPECT_EQ(OnlyServerOfType(0x801D), nullptr);
    EXPECT_EQ(KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_eStoredHealthSource, 1);
    EXPECT_EQ(KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_fStoredVehicleHealth, 1250.0f);
    EXPECT_EQ(KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_uCutsceneFlags, 0x40000000u);
    // Static values outlive the test, so the source and the flags are put back to 0 for whatever
    // runs next.
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_eStoredHealthSource = 0;
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_uCutsceneFlags = 0;
}

// ---- Taken without making, and left to the engine -------------------------------------------------------

// The hooks over one record in memory, its header read, as the engine hands it over.
struct RecordStream {
    // Builds the record's bytes, opens a stream over them and reads past the chunk ID and the
    // entity header, leaving the stream at the first byte of the entity's own data. With six bytes
    // of data, six are then left in the chunk.
    explicit RecordStream(const EntityRecord& record)
        : bytes(EntityFileWriter::EntityBytes(record)), stream(bytes.data(), static_cast<uint32_t>(bytes.size())) {
        Tavik_Chunk_Header header;
        EXPECT_TRUE(stream.ReadChunk_GetNextID(header));
        EXPECT_TRUE(stream.ReadChunk_GetNextHeader(header, EntityFileWriter::kEntityHeaderSize));
    }
    // Declared before stream on purpose: members are initialised in the order of declaration, and
    // the stream is built from this vector's pointer and size.
    Bytes bytes;
    Tavik_Chunk_Memory_Stream stream;
};

class LevelEntityFactoryTypes : public LevelEntityFactory, public testing::WithParamInterface<uint16_t> {};

// Rows are named by their entity type in hexadecimal, as the factories' tables write them.
std::string TypeName(const testing::TestParamInfo<uint16_t>& info) {
    // Room enough: Type, four hexadecimal digits and the terminator take 9 characters, and a
    // 16-bit value never needs more digits. Type 8 becomes Type0008 and 0x800D becomes Type800D.
    char name[16];
    std::snprintf(name, sizeof name, "Type%04X", static_cast<unsigned>(info.param));
    return name;
}
// This class and the next add nothing; they are separate so that each behaviour can have its own
// list of types.
class LevelEntityFactoryTaken : public LevelEntityFactoryTypes {};
class LevelEntityFactoryLeft : public LevelEntityFactoryTypes {};

// For these types the server hook answers true, meaning the record is dealt with, although no
// entity appears. The client hook answers false for the same types.
TEST_P(LevelEntityFactoryTaken, IsTakenAndMakesNothing) {
    RecordStream record({.guid = 50000, .type = GetParam(), .data = {1, 2, 3, 4}});
    EXPECT_TRUE(KX_LevelEntityFactory::MakeServerEntity(50000, GetParam(), record.stream));
    EXPECT_EQ(ServerCount(), 0);
    EXPECT_FALSE(KX_LevelEntityFactory::MakeClientEntity(50000, GetParam(), record.stream));
    EXPECT_EQ(ClientCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, LevelEntityFactoryTaken,
                         testing::Values(8, 0x800D, 0x800F, 0x8018, 0x8022, 0x802A), TypeName);

TEST_P(LevelEntityFactoryLeft, IsLeftToTheEngineWithItsDataUnread) {
    // Six bytes of data, the number that must still be unread after the call.
    RecordStream record({.guid = 50001, .type = GetParam(), .data = {1, 2, 3, 4, 5, 6}});
    EXPECT_FALSE(KX_LevelEntityFactory::MakeServerEntity(50001, GetParam(), record.stream));
    // A refusal must not move the stream, because whoever handles the record next has to find its
    // data from the start.
    EXPECT_EQ(record.stream.GetChunkBytesLeft(), 6u);
    EXPECT_EQ(ServerCount(), 0);
}

// Engine kinds the game does not replace, and game types it does not make from level records.
INSTANTIATE_TEST_SUITE_P(Types, LevelEntityFactoryLeft,
                         testing::Values(0, 3, 6, 14, 39, 53, 64, 0x8004, 0x8005, 0x8007, 0x8009, 0x800C, 0x8011,
                                         0x802B, 0x802C, 0x8048, 0x804A, 0x8050, 0x8051, 0x8052, 0x8054, 0xFFFF),
                         TypeName);

TEST_F(LevelEntityFactory, AnEngineKindStillComesFromTheEngineInALevelFile) {
    // Type 14 is among those the game's hook refuses, and here the same type goes through a whole
    // level load, where the engine's class must result. The second record makes nothing, yet the
    // load still succeeds.
    ASSERT_TRUE(LoadLevel({{.guid = 60000, .type = 14, .flags = 0x2, .data = tools::MediaEntityWriter::SoundController({}, 6001)},
                           {.guid = 60001, .type = 0x8004, .flags = 0x2, .data = {1, 2, 3, 4}}}));
    EXPECT_NE(dynamic_cast<Tavik_ServerEntity_SoundController*>(Server(60000)), nullptr);
    EXPECT_EQ(Server(60001), nullptr) << "the local player's record makes no server half";
}

// ---- Grenades and mines: their records are their save blocks ----

class GrenadeRecords : public LevelEntityFactory {
protected:
    // The dynamics system is added on top of the common fixture and is up before a test makes its
    // first grenade.
    void SetUp() override {
        LevelEntityFactory::SetUp();
        Tavik_Dynamics_System::Initialise();
    }
    void TearDown() override {
        // The common part goes first here as well, because it destroys the entities: they are gone
        // before the dynamics system shuts down.
        LevelEntityFactory::TearDown();
        Tavik_Dynamics_System::Shutdown();
    }
    // A frag grenade lying at the position with the time left on its fuse, thrown by nobody.
    static tools::ServerProjectilePart Lying(std::array<float, 3> position, float timer) {
        // The owner is left at the writer's default, which the grenade test reads back as firer
        // 999.
        tools::ServerProjectilePart grenade;
        grenade.engine.timer = timer;
        grenade.physical.position = position;
        return grenade;
    }
};

// Reads a full grenade record back field by field: the fuse, the thrower, the upgrades and the
// place. The last position must equal the position too, so that a grenade lying still does not
// start with a jump from somewhere else.
TEST_F(GrenadeRecords, AFragGrenadeRecordMakesALiveGrenadeWithItsFuseAndPlace) {
    const Bytes record = tools::ProjectileRecordWriter::UpgradeableGrenade(Lying({3.2f, 0.0f, 6.5f}, 3.0f),
                                                                           {.objectType = 7, .levels = {2}});
    ASSERT_TRUE(LoadLevel({{.guid = 5210, .type = 0x8002, .data = record}}));
    auto* const grenade = dynamic_cast<KX_ServerEntity_FragGrenade*>(Server(5210));
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->GetClassification(), 0x8002);
    EXPECT_FLOAT_EQ(grenade->GetTimer(), 3.0f);
    EXPECT_EQ(grenade->GetFirerGuid(), 999u);
    EXPECT_EQ(grenade->GetUpgradeOwner(), 999u);
    EXPECT_EQ(grenade->GetUpgradeLevel(0), 2u);
    EXPECT_FLOAT_EQ(grenade->GetBlastRadius(), 8.0f);
    EXPECT_EQ(grenade->GetPosition(), Tavik_Vector_3(3.2f, 0.0f, 6.5f));
    EXPECT_EQ(grenade->GetLastPosition(), Tavik_Vector_3(3.2f, 0.0f, 6.5f)) << "the first velocity is measured from here";
}

struct RefusedRecord {
    const char* name;
    uint16_t type;
    // Held by value, so each row owns its bytes once the table has been built.
    Bytes data;
};

void PrintTo(const RefusedRecord& row, std::ostream* out) { *out << row.name; }

// Works on its own copy and removes bytes from the end. drop must not exceed the size: the
// subtraction is unsigned and would wrap to a huge length.
Bytes CutShort(Bytes data, size_t drop) {
    data.resize(data.size() - drop);
    return data;
}

// A complete scrambler record apart from its version, so the version is the only thing a refusal
// can rest on.
Bytes ScramblerOfVersion(uint32_t version) {
    return tools::ProjectileRecordWriter::UpgradeableGrenade({}, {.objectType = 8}, version);
}

// A complete mine record with default values, from which the table cuts a single byte.
Bytes MineRecord() {
    Bytes data;
    tools::ProjectileRecordWriter::Projectile(data, {});
    return data;
}

class RefusedGrenadeRecords : public GrenadeRecords, public ::testing::WithParamInterface<RefusedRecord> {};

TEST_P(RefusedGrenadeRecords, LeaveNoGrenadeBehind) {
    const RefusedRecord& row = GetParam();
    // The load's result is not checked; what counts is that nothing stays behind.
    LoadLevel({{.guid = 5211, .type = row.type, .data = row.data}});
    EXPECT_EQ(Server(5211), nullptr);
    // The lookup by GUID would miss a projectile left in the list under another GUID, so the
    // projectile list itself must be empty.
    EXPECT_EQ(KX_ServerEntity_Projectile::s_xList.GetEntryCount(), 0);
}

// Each row fails at a different point: the first lacks the last 4 bytes of its upgrades, the
// second stops after 12 bytes, the third is complete but of version 2, and the mine lacks one
// byte. The second row's last two bytes, 3 and 0xE7, are 999 in big-endian order.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedGrenadeRecords,
    ::testing::Values(
        RefusedRecord{"FragWithoutItsUpgrades", 0x8002,
                      CutShort(tools::ProjectileRecordWriter::UpgradeableGrenade({}, {.objectType = 7}), 4)},
        RefusedRecord{"FragCutInItsProjectileBlock", 0x8002, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0xE7}},
        RefusedRecord{"ScramblerOfVersion2", 0x801E, ScramblerOfVersion(2)},
        RefusedRecord{"MineCutShort", 0x8014, CutShort(MineRecord(), 1)}),
    [](const ::testing::TestParamInfo<RefusedRecord>& info) { return std::string(info.param.name); });

// The mine's record is the projectile block with nothing behind it, unlike the frag grenade's,
// which goes on with upgrades.
TEST_F(GrenadeRecords, AMineRecordIsItsProjectileBlock) {
    tools::ServerProjectilePart mine;
    // Not 999, the value an unset owner gives, so the firer checked below must have come from the
    // record.
    mine.engine.owner = 1000;
    mine.physical.position = {1.0f, 0.0f, 2.0f};
    Bytes data;
    tools::ProjectileRecordWriter::Projectile(data, mine);
    ASSERT_TRUE(LoadLevel({{.guid = 5212, .type = 0x8014, .data = data}}));
    auto* const loaded = dynamic_cast<KX_ServerEntity_MicroMine*>(Server(5212));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFirerGuid(), 1000u);
    EXPECT_EQ(loaded->GetPosition(), Tavik_Vector_3(1.0f, 0.0f, 2.0f));
}

}  // namespace KX_LevelEntityFactory_test_scope
}  // namespace
