// The game's entity services: the client factory (the first message for an unknown GUID makes the
// client twin of its kind under that GUID, or asks the server for the create message), the update
// layouts, the character-type groups and the skins.
#include "game/core/KX_Entity_System.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientActor_Divuro.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/actors/KX_ClientActor_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_Spider.h"
#include "game/actors/KX_ClientActor_Vozizoz.h"
#include "game/actors/KX_ClientActor_Zoru.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/core/KX_NameIDs.h"
#include "game/entities/KX_ClientEntity_AdvancedLight.h"
#include "game/entities/KX_ClientEntity_Corpse.h"
#include "game/entities/KX_ClientEntity_DestructibleJigsawObject.h"
#include "game/entities/KX_ClientEntity_Door.h"
#include "game/entities/KX_ClientEntity_MP_Pickup.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"
#include "game/entities/KX_Msg_MP_Pickup_Create.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/entities/KX_ServerEntity_DestructibleJigsawObject.h"
#include "game/machines/KX_ClientEntity_DecapitatorTeam.h"
#include "game/machines/KX_ClientEntity_DrillProbe.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "game/machines/KX_ClientEntity_TrainMachineGunEmplacement.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"
#include "game/machines/KX_Msg_DrillProbe.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"
#include "game/vehicles/KX_ClientEntity_VirudWreck.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_ClientVehicle_TraitorVirud.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/weapons/KX_ClientEntity_IncendiaryGrenade.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_ClientEntity_StickyGrenade.h"
#include "game/weapons/KX_ClientEntity_ZovadazBolt.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"
#include "tools/testing/PayloadBytes.h"

namespace {
namespace KX_Entity_System_test_scope {

using Bytes = std::vector<uint8_t>;

// The GUID that each message sent through Deliver carries as its source. RecordingServer is built
// with it too, so a request for the create message finds a server half under the same GUID as the
// missing twin.
constexpr uint32_t kSource = 200400;

// Serves as both callbacks given to Tavik_Network::Initialise and accepts whatever it is handed.
// The tests call the entity system directly and don't depend on what it answers.
bool AnyMessage(Tavik_Message*) { return true; }

// Lets a table row hold a class check as a plain function pointer. The cast also succeeds for
// classes derived from T, so a row proves "T or something built on it"; the separate
// classification check narrows that down. A null entity gives false.
template <class T>
bool IsA(Tavik_Entity_Client* entity) {
    return dynamic_cast<T*>(entity) != nullptr;
}

// A server half that notes the messages it is sent.
class RecordingServer : public Tavik_Entity_Server {
public:
    // Gives the recorder the classification that the heavy machine gun rows use. The request test
    // also sends an actor's update, classified 0x8001, to the same GUID and still expects the
    // request to arrive here.
    explicit RecordingServer(uint32_t guid) : Tavik_Entity_Server(guid) { m_usClassification = 0x8019; }
    bool HandleMessage(const Tavik_Message* message) override {
        // Copies the two values out instead of keeping the pointer, so the record can still be
        // read once the message itself is gone. Recording comes before the base class handles the
        // message, so it holds whatever the base answers.
        m_received.push_back({message->m_usID, message->m_uSource});
        return Tavik_Entity_Server::HandleMessage(message);
    }
    struct Received {
        uint16_t id;
        uint32_t source;
    };
    std::vector<Received> m_received;
};

// One console running both halves, as in every game.
class ClientFactory : public ::testing::Test {
protected:
    // Runs before every test and every table row built on this fixture, so each starts with no
    // entities and an unknown kSource. TearDown has to undo each service started here, or state
    // would leak into the next case.
    void SetUp() override {
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_EngineEntity_Factory::Register();
        Tavik_CutsceneEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, AnyMessage, AnyMessage, 1, 1, 1, nullptr);
    }
    void TearDown() override {
        // Reset has to come first: the tests never delete their twins or the RecordingServer, and
        // the counts below are expected to be zero only once it has cleared both lists. Moving it
        // after the expectations would make nearly every test fail.
        Tavik_Entity_System::Reset();
        // Every twin made here is classified, so the teardown between levels finds it.
        EXPECT_EQ(Tavik_Entity_Client::s_xList.GetHashed().GetEntryCount(), 0);
        // Covers the server halves a test allocates with new and leaves behind, such as
        // RecordingServer.
        EXPECT_EQ(Tavik_Entity_Server::s_xList.GetHashed().GetEntryCount(), 0);
        // Read while the network is still up. A request for a create message that was taken from
        // the pool and never given back would show here as a count above zero.
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
    }

    // Delivers the first message for kSource as the router would, and returns the twin it made.
    Tavik_Entity_Client* Deliver(uint16_t id, uint16_t classification, Bytes data = {}, bool* taken = nullptr) {
        // A message on the stack, not one from the network's pool, so it doesn't add to the in-use
        // count that TearDown checks.
        Tavik_Message message;
        message.m_uSource = kSource;
        message.m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message.m_usID = id;
        message.m_usClassification = classification;
        message.m_fTime = 12.5f;
        message.m_uSize = static_cast<uint32_t>(data.size());
        // An empty payload is passed as a null pointer with size 0, which is the "no data" case of
        // the tables. Otherwise the pointer refers to this function's own copy of the bytes and is
        // good only until Deliver returns.
        message.m_pData = data.empty() ? nullptr : data.data();
        // Whether the message was taken and whether a twin exists are two separate answers.
        // Several rows expect true together with a null twin: the message was recognised, but
        // nothing was made of it.
        const bool result = Tavik_Entity_System::DeliverMessageToClientEntity(&message);
        if (taken != nullptr) {
            *taken = result;
        }
        // The twin is looked up by GUID, not handed back by the factory, so this also proves it
        // was filed under the source's GUID. A twin left by an earlier delivery in the same test
        // would be found as well, so repeated deliveries rely on the earlier ones making nothing.
        return Tavik_Entity_Client::s_xList.FindObject(kSource);
    }
};

// Builds a complete create message in which only the character type varies. The other fields hold
// distinct values, so one that is read from the wrong place shows up in the comparisons.
KX_Msg_Actor_Create ActorCreate(int32_t type) {
    KX_Msg_Actor_Create fields;
    fields.m_xPosition = Tavik_Vector_3(1.0f, -2.0f, 3.5f);
    fields.m_fYaw = 0.75f;
    fields.m_fHealth = 80.0f;
    fields.m_uSkin = 0xABCD1234u;
    fields.m_iCharacterType = type;
    fields.m_uSkinTextureHash = 0x1111u;
    fields.m_xRagdollFallDirection = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    // Paused is set on purpose: the actor tests expect IsPaused() to be true at first, and the
    // test of an already known actor then sends the active flag alone to see it cleared.
    fields.m_ucFlags = KX_Msg_Actor_Create::kFlagActive | KX_Msg_Actor_Create::kFlagPaused;
    return fields;
}

using tools::AsSent;
using tools::CutShort;
using tools::Encode;

// ---- Kinds made from messages ----------------------------------------------------------------------------

Bytes NoData() { return {}; }

// The update a standing prop's server half sends: the physical record of a live object. (An update at
// health 0 is a dead prop's, which its new client twin removes at once.)
Bytes LivePropUpdate() {
    KX_Msg_StaticObject_ClientUpdate update;
    update.m_xPhysical.m_fHealth = 100.0f;
    return Encode(update);
}

// The update of a jigsaw object without pieces, as its server half fills it.
Bytes JigsawUpdateAsSent() {
    // Built only to write a real update and deleted before the bytes are returned, so no server
    // half remains when the message is delivered.
    auto* const jigsaw = new KX_ServerEntity_DestructibleJigsawObject(Tavik_Entity::kGuidNone);
    // Filled with 0xEE so that a byte FillUpdate leaves unwritten stays visibly wrong instead of
    // passing as a zero. The buffer is exactly the fixed part's size, which has to be enough for
    // an object without pieces.
    Bytes bytes(KX_ServerEntity_DestructibleJigsawObject::kUpdateFixedBytes, 0xEE);
    EXPECT_TRUE(jigsaw->FillUpdate(bytes.data(), static_cast<uint32_t>(bytes.size())));
    delete jigsaw;
    return bytes;
}

// One case of the factory table. The payload is held as a function, so it is built while the test
// runs and not when the table is set up. The classification sent and the one expected are separate
// because the factory may settle on another: the door is sent 0 and becomes 19, the large wreck is
// sent 0x804C and becomes 0x804A.
struct MessageKind {
    const char* name;
    uint16_t id;
    uint16_t classification;
    Bytes (*data)();
    bool (*isExpected)(Tavik_Entity_Client*);
    uint16_t expectedClassification;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const MessageKind& row, std::ostream* out) { *out << row.name; }

// The fixture supplies SetUp and TearDown and the interface adds only the parameter, so every row
// gets its own freshly started services.
class MessageKinds : public ClientFactory, public ::testing::WithParamInterface<MessageKind> {};

TEST_P(MessageKinds, MakeTheirClassUnderTheSourceGuid) {
    const MessageKind& row = GetParam();
    // Starts at the value the test doesn't want, so a true can only have come from Deliver.
    bool taken = false;
    Tavik_Entity_Client* const made = Deliver(row.id, row.classification, row.data(), &taken);
    EXPECT_TRUE(taken);
    // An ASSERT, because the checks after it use the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(row.isExpected(made));
    EXPECT_EQ(made->GetClassification(), row.expectedClassification);
    // The twin takes its GUID, 200400, from the message's source. Making it must not use up a
    // number from the client's own counter, which therefore still reads 999.
    EXPECT_EQ(Tavik_Entity_System::NextClientGuid, 999u);
}

// The message id is matched first and the classification then picks the class. Id 84 makes a
// static object for 7 but a corpse for 0x801A, and id 0x805A makes a gun emplacement for 0x8019 or
// 0x8026 but a plain usable object for 0x8008. The same number can serve in both roles: 0x8099 is
// the classification of the unlisted projectile and the message id of the drill probe. A
// projectile update with an unlisted classification falls back to KX_ClientEntity_Projectile and
// keeps its number.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageKinds,
    ::testing::Values(
        MessageKind{"StaticObjectUpdate", 84, 7, LivePropUpdate, IsA<KX_ClientEntity_StaticObject>, 7},
        MessageKind{"CorpseUpdate", 84, 0x801A, LivePropUpdate, IsA<KX_ClientEntity_Corpse>, 0x801A},
        MessageKind{"JigsawUpdate", 84, 0x8053, JigsawUpdateAsSent, IsA<KX_ClientEntity_DestructibleJigsawObject>,
                    0x8053},
        MessageKind{"AdvancedLightCreate", 113, 17, AsSent<Tavik_Msg_AdvancedLightCreate>,
                    IsA<KX_ClientEntity_AdvancedLight>, 17},
        MessageKind{"DoorCreateWithoutClassification", 114, 0, AsSent<Tavik_Msg_DoorCreate>, IsA<KX_ClientEntity_Door>,
                    19},
        MessageKind{"PickupCreate", 0x8054, 0x800E, AsSent<KX_Msg_MP_Pickup_Create>, IsA<KX_ClientEntity_MP_Pickup>,
                    0x800E},
        MessageKind{"HeavyMachineGunCreate", 0x805A, 0x8019, AsSent<KX_Msg_GunEmplacement_Create>,
                    IsA<KX_ClientEntity_HeavyMachineGunEmplacement>, 0x8019},
        MessageKind{"TrainMachineGunCreate", 0x805A, 0x8026, AsSent<KX_Msg_GunEmplacement_Create>,
                    IsA<KX_ClientEntity_TrainMachineGunEmplacement>, 0x8026},
        MessageKind{"OtherUsableObjectCreate", 0x805A, 0x8008, AsSent<KX_Msg_UsableStaticObject_Create>,
                    IsA<KX_ClientEntity_UsableStaticObject>, 0x8008},
        MessageKind{"DecapitatorTeamCreate", 0x8066, 0x8017, AsSent<KX_Msg_DecapitatorTeam_Create>,
                    IsA<KX_ClientEntity_DecapitatorTeam>, 0x8017},
        MessageKind{"SeekingBoltUpdate", 0x8048, 0x8030, AsSent<KX_Msg_Projectile_ClientUpdate>,
                    IsA<KX_ClientEntity_ZovadazBolt>, 0x8030},
        MessageKind{"IncendiaryGrenadeUpdate", 0x8048, 0x802E, AsSent<KX_Msg_Projectile_ClientUpdate>,
                    IsA<KX_ClientEntity_IncendiaryGrenade>, 0x802E},
        MessageKind{"StickyGrenadeCreate", 0x808A, 0x802F, AsSent<KX_Msg_StickyGrenade_Attach>,
                    IsA<KX_ClientEntity_StickyGrenade>, 0x802F},
        MessageKind{"VirudWreckUpdate", 0x8048, 0x804B, AsSent<KX_Msg_Projectile_ClientUpdate>,
                    IsA<KX_ClientEntity_VirudWreck>, 0x804B},
        MessageKind{"LargeWreckUpdate", 0x8048, 0x804C, AsSent<KX_Msg_Projectile_ClientUpdate>,
                    IsA<KX_ClientEntity_VehicleWreck>, 0x804A},
        MessageKind{"UnlistedProjectileUpdate", 0x8048, 0x8099, AsSent<KX_Msg_Projectile_ClientUpdate>,
                    IsA<KX_ClientEntity_Projectile>, 0x8099},
        MessageKind{"VirudCreate", 0x807D, 0x8024, AsSent<KX_Msg_Virud_Create>, IsA<KX_ClientVehicle_Virud>, 0x8024},
        MessageKind{"DrillProbeCreate", 0x8099, 0x8049, AsSent<KX_Msg_DrillProbe_Create>,
                    IsA<KX_ClientEntity_DrillProbe>, 0x8049}),
    [](const ::testing::TestParamInfo<MessageKind>& info) { return std::string(info.param.name); });

// ---- Messages that make nothing here ------------------------------------------------------------------

struct NothingMade {
    const char* name;
    uint16_t id;
    uint16_t classification;
    Bytes (*data)();
    // What the factory must answer although no twin appears. True means it knows the message and
    // has dealt with it, even if the payload was unusable; false means it doesn't know the id or,
    // for id 84, the classification.
    bool taken;
};

void PrintTo(const NothingMade& row, std::ostream* out) { *out << row.name; }

class NothingMadeCases : public ClientFactory, public ::testing::WithParamInterface<NothingMade> {};

TEST_P(NothingMadeCases, LeaveTheGuidWithoutATwin) {
    const NothingMade& row = GetParam();
    // Starts as the opposite of the expected answer, so the last check can't pass on a value that
    // Deliver never wrote.
    bool taken = !row.taken;
    EXPECT_EQ(Deliver(row.id, row.classification, row.data(), &taken), nullptr);
    EXPECT_EQ(taken, row.taken);
}

// Most rows sit close to one that succeeds in the table above. The projectile update is whole but
// has classification 0, where 0x8099 would give a plain projectile; the Virud and drill probe
// creates use the right id and classification but carry no data. For id 84, 0x800D is taken in
// silence while 0x8100 is refused, and 0x8100 is refused as a message id too.
INSTANTIATE_TEST_SUITE_P(
    Table, NothingMadeCases,
    ::testing::Values(NothingMade{"UpdateOf0x800DTaken", 84, 0x800D, NoData, true},
                      NothingMade{"UpdateOfUnknownKindRefused", 84, 0x8100, NoData, false},
                      NothingMade{"PickupObjectUpdateTaken", 111, 5, NoData, true},
                      NothingMade{"RulesMessageTaken", 0x8089, 0, NoData, true},
                      NothingMade{"UnknownGameMessageRefused", 0x8100, 0, NoData, false},
                      NothingMade{"ProjectileWithoutKind", 0x8048, 0, AsSent<KX_Msg_Projectile_ClientUpdate>, true},
                      NothingMade{"ShortProjectileUpdateTaken", 0x8048, 0x8002, CutShort<KX_Msg_Projectile_ClientUpdate, 1>,
                                  true},
                      NothingMade{"ShortStickMessageTaken", 0x808A, 0x802F, CutShort<KX_Msg_StickyGrenade_Attach, 1>, true},
                      NothingMade{"VirudCreateWithoutData", 0x807D, 0x8024, NoData, true},
                      NothingMade{"DrillProbeCreateWithoutData", 0x8099, 0x8049, NoData, true},
                      NothingMade{"ShortDrillProbeCreateTaken", 0x8099, 0x8049, CutShort<KX_Msg_DrillProbe_Create, 1>,
                                  true},
                      // A marker's first update too short to take makes no marker.
                      NothingMade{"ShortMarkerUpdateTaken", 84, 0x8006, [] { return Bytes(8, 0x11); }, true}),
    [](const ::testing::TestParamInfo<NothingMade>& info) { return std::string(info.param.name); });

// Some kinds can't be built from an update alone, so the factory sends the server half a request
// and makes nothing yet. Both deliveries use the same GUID, which works only because the first
// leaves no twin behind; with one in place the second would not count as a message for an unknown
// GUID.
TEST_F(ClientFactory, TwinsMadeFromTheirCreateMessageAskTheServerForIt) {
    // Not deleted here: the Reset in TearDown removes it, and the server list is then checked to
    // be empty.
    RecordingServer* const server = new RecordingServer(kSource);
    // An emplacement's update: asks as this client.
    EXPECT_EQ(Deliver(84, 0x8019, AsSent<KX_Msg_GunEmplacement_ClientUpdate>()), nullptr);
    // An actor's update: the pool's source stands.
    EXPECT_EQ(Deliver(0x8043, 0x8001, AsSent<KX_Message_Actor_ClientUpdate>()), nullptr);
    // An ASSERT, because the lines after it index both entries. Exactly two also means that each
    // update caused one request and no more.
    ASSERT_EQ(server->m_received.size(), 2u);
    EXPECT_EQ(server->m_received[0].id, KX_Entity_System::kMsgRequestCreate);
    EXPECT_EQ(server->m_received[0].source, Tavik_Network::GetClientID());
    EXPECT_EQ(server->m_received[1].id, KX_Entity_System::kMsgRequestCreate);
    // Only the difference from the client's id is checked, since the value the pool leaves in the
    // source isn't something this test fixes.
    EXPECT_NE(server->m_received[1].source, Tavik_Network::GetClientID());
}

// ---- Actors ----------------------------------------------------------------------------------------------

struct ActorKind {
    const char* name;
    // Goes into the create message's m_iCharacterType. The message id 0x8044 and classification
    // 0x8001 are the same for every row, so this number alone decides the class.
    int32_t characterType;
    bool (*isExpected)(Tavik_Entity_Client*);
    bool fromFields;  // made from the message's fields (else kept as data)
    // Whether the class derives from KX_ClientActor_Human. Only those actors are asked for the
    // ragdoll's fall direction.
    bool human;
};

void PrintTo(const ActorKind& row, std::ostream* out) { *out << row.name; }

class ActorKinds : public ClientFactory, public ::testing::WithParamInterface<ActorKind> {};

TEST_P(ActorKinds, MakeTheActorOfTheCharacterType) {
    const ActorKind& row = GetParam();
    // Kept beside the encoded bytes so that the finished actor can be compared with the values
    // that went in.
    const KX_Msg_Actor_Create fields = ActorCreate(row.characterType);
    const Bytes data = Encode(fields);
    // The cast gives null both when no twin was made and when the twin isn't an actor, so the
    // ASSERT below covers the two cases.
    auto* const actor = dynamic_cast<KX_ClientEntity_Actor*>(Deliver(0x8044, 0x8001, data));
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(row.isExpected(actor));
    // An actor is either set up at once from the decoded fields, or left uninitialised with the
    // message's bytes stored for later. In the second case the stored data has to equal the
    // payload byte for byte.
    if (row.fromFields) {
        EXPECT_TRUE(actor->IsInitialised());
        EXPECT_EQ(actor->GetInitialPosition(), fields.m_xPosition);
        EXPECT_EQ(actor->GetInitialYaw(), fields.m_fYaw);
        EXPECT_EQ(actor->GetInitialHealth(), fields.m_fHealth);
        EXPECT_EQ(actor->GetSkin(), fields.m_uSkin);
        EXPECT_EQ(actor->GetSkinTexture(), -1);  // no texture of that name is loaded
    } else {
        EXPECT_FALSE(actor->IsInitialised());
        EXPECT_EQ(Bytes(actor->GetCreationData().GetData(),
                        actor->GetCreationData().GetData() + actor->GetCreationData().GetSize()),
                  data);
    }
    // Expected on both paths, since ActorCreate sets kFlagPaused.
    EXPECT_TRUE(actor->IsPaused());
    auto* const human = dynamic_cast<KX_ClientActor_Human*>(actor);
    // Checked in both directions: a turret or a creature that turned out to be human would fail as
    // surely as an infantryman that didn't.
    EXPECT_EQ(human != nullptr, row.human);
    if (human != nullptr) {
        EXPECT_EQ(human->GetRagdollFallDirection(), fields.m_xRagdollFallDirection);
    }
}

// Type 37 is a vehicle, yet it is made by the actor's create message and has to pass the cast to
// KX_ClientEntity_Actor like the others.
INSTANTIATE_TEST_SUITE_P(
    Table, ActorKinds,
    ::testing::Values(ActorKind{"PlayerCharacterByCreate", 3, IsA<KX_ClientActor_Tolvo>, true, true},
                      ActorKind{"InfantrymanByCreate", 22, IsA<KX_ClientActor_RivuInfantryman>, true, true},
                      ActorKind{"TurretByCreate", 5, IsA<KX_ClientActor_DodezaTurret>, true, false},
                      ActorKind{"CreatureByCreate", 19, IsA<KX_ClientActor_Spider>, true, false},
                      ActorKind{"VozizozInitialised", 8, IsA<KX_ClientActor_Vozizoz>, true, true},
                      ActorKind{"GISoldierInitialised", 21, IsA<KX_ClientActor_Zoru>, true, true},
                      ActorKind{"NamedSniperInitialised", 35, IsA<KX_ClientActor_Divuro>, true, true},
                      ActorKind{"VehicleByCreate", 37, IsA<KX_ClientVehicle_TraitorVirud>, true, false}),
    [](const ::testing::TestParamInfo<ActorKind>& info) { return std::string(info.param.name); });

TEST_F(ClientFactory, ActorTypesWithoutAClassAndShortMessagesMakeNothing) {
    // Includes values outside the table, 0 and -1, as well as types that do have a meaning
    // elsewhere: 10 counts as norther and armoured in the group test below and still has no client
    // class. Since none of them makes a twin, the whole loop can reuse one GUID.
    for (int32_t type : {0, 2, 6, 7, 10, 14, 23, 26, 38, -1}) {
        bool taken = false;
        EXPECT_EQ(Deliver(0x8044, 0x8001, Encode(ActorCreate(type)), &taken), nullptr) << type;
        EXPECT_TRUE(taken) << type;
    }
    // Type 4 does make an actor when its message is whole, as the next test shows, so here only
    // the missing last byte can be what stops it.
    Bytes cut = Encode(ActorCreate(4));
    cut.resize(KX_Msg_Actor_Create::kDataSize - 1);
    bool taken = false;
    EXPECT_EQ(Deliver(0x8044, 0x8001, cut, &taken), nullptr);
    EXPECT_TRUE(taken);
    EXPECT_EQ(Deliver(0x8044, 0x8001, {}, &taken), nullptr);
    EXPECT_TRUE(taken);
}

// A second create message for a GUID that already has a twin must update that twin, even though
// its type, 6, could not make an actor by itself.
TEST_F(ClientFactory, AnActorAlreadyKnownTakesTheFallDirectionAndPausedFlagOfATypeWithoutClass) {
    ASSERT_NE(Deliver(0x8044, 0x8001, Encode(ActorCreate(4))), nullptr);
    auto* const known = dynamic_cast<KX_ClientActor_Human*>(Tavik_Entity_Client::s_xList.FindObject(kSource));
    ASSERT_NE(known, nullptr);

    // Both values differ from those the first message set: the fall direction goes from (0, 0, -1)
    // to (1, 0, 0), and the flags go from active and paused to active only. A message that was
    // ignored would leave the old ones in place and fail the checks.
    KX_Msg_Actor_Create again = ActorCreate(6);
    again.m_xRagdollFallDirection = Tavik_Vector_3(1.0f, 0.0f, 0.0f);
    again.m_ucFlags = KX_Msg_Actor_Create::kFlagActive;
    Bytes data = Encode(again);
    Tavik_Message message;
    message.m_uSource = kSource;
    message.m_usID = 0x8044;
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.data();
    // Calls the game's factory directly instead of going through Deliver, so that the create
    // message reaches it although the GUID is already known.
    EXPECT_TRUE(KX_Entity_System::ClientCreateEntity(&message));
    EXPECT_EQ(known->GetRagdollFallDirection(), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(known->IsPaused());
    // The same pointer as before: the actor was changed in place, neither replaced nor removed.
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(kSource), known);
}

// ---- Wave NPCs ----------------------------------------------------------------------------------------

KX_Msg_WaveNPC_ClientUpdateStandard WaveUpdate(int32_t kind) {
    // A complete wave NPC update in which only the kind varies, so the tests below can tell a
    // refused kind from a bad payload.
    KX_Msg_WaveNPC_ClientUpdateStandard update;
    update.m_uCutsceneHash = 0xC0FFEEu;
    update.m_sSkinIndex = 3;
    update.m_sAnimationIndex = 7;
    update.m_iAnimationMode = 2;
    update.m_fAnimationStart = 1.5f;
    update.m_uFlags = 0x1;
    update.m_xPosition = Tavik_Vector_3(10.0f, -4.0f, 22.0f);
    // With y = 1 and w = 0 this turns by 180 degrees about y. The first row of its matrix starts
    // with 1 - 2(y*y + z*z) = -1, which is the (-1, 0, 0) expected of the NPC's orientation.
    update.m_xOrientation = Tavik_Quat(0.0f, 1.0f, 0.0f, 0.0f);
    update.m_iKind = kind;
    return update;
}

TEST_F(ClientFactory, AWaveNPCIsMadeOfItsUpdateAndStandsAtItsPose) {
    // Classification 0x8030 makes a seeking bolt when it comes with message 0x8048. With 0x806E it
    // makes a wave NPC, so the message id has to be considered before the classification.
    auto* const npc = dynamic_cast<KX_ClientEntity_WaveNPC*>(Deliver(0x806E, 0x8030, Encode(WaveUpdate(7))));
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->GetKind(), 7);
    EXPECT_EQ(npc->GetCutsceneHash(), 0xC0FFEEu);
    EXPECT_EQ(npc->GetSkinIndex(), 3);
    EXPECT_EQ(npc->GetAnimationIndex(), 7);
    // WaveUpdate names no texture, and the NPC has to report that as 0.
    EXPECT_EQ(npc->GetTextureHash(), 0u);
    EXPECT_EQ(npc->GetCurrentPosition(), Tavik_Vector_3(10.0f, -4.0f, 22.0f));
    // A half turn about y.
    EXPECT_EQ(npc->GetCurrentOrientation().GetRow(0), Tavik_Vector_3(-1.0f, 0.0f, 0.0f));
}

TEST_F(ClientFactory, AWaveNPCOfKindFourOrACutUpdateMakesNothing) {
    bool taken = false;
    // The payload is the one that makes an NPC for kind 7, so the kind alone is the reason for the
    // refusal. Kind 9 below is refused in the same way, and because neither leaves a twin each
    // delivery still meets an unknown GUID.
    EXPECT_EQ(Deliver(0x806E, 0x8030, Encode(WaveUpdate(4)), &taken), nullptr);
    EXPECT_TRUE(taken);
    EXPECT_EQ(Deliver(0x806E, 0x8030, Encode(WaveUpdate(9)), &taken), nullptr);
    Bytes cut = Encode(WaveUpdate(0));
    cut.resize(56);  // the engine's part of the layout only
    EXPECT_EQ(Deliver(0x806E, 0x8030, cut, &taken), nullptr);
    EXPECT_TRUE(taken);
}

// ---- Update layouts ------------------------------------------------------------------------------------

// The twin-turret machine's update: the physical-object record, both turrets' health and yaw and their
// firing bytes, 17 fields over 84 bytes.
TEST(ZizadozorUpdateLayout, IsThePhysicalRecordAndSixTurretFields) {
    // The descriptors are kept in a registry shared by the whole test program. Clearing it first
    // ensures that Find returns what this test registered; clearing it again at the end keeps the
    // layout away from the tests that follow.
    Tavik_NetMsg::DestroyAll();
    EXPECT_TRUE(KX_Entity_System::HasUpdateLayout(84, 0x8047));
    EXPECT_TRUE(KX_Entity_System::RegisterUpdateMessage(84, 0x8047));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(84, 0x8047);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetDataSize(), 84u);
    // The six turret fields leave 17 - 6 = 11 for the physical record. The projectile layout below
    // agrees, with 13 fields less the velocity and the type, so a change to the shared record has
    // to move both numbers.
    EXPECT_EQ(descriptor->GetNumFields(), 17u);
    Tavik_NetMsg::DestroyAll();
}

// The projectile update: the physical-object record, the velocity and the entity type over 80 bytes, for
// any classification.
TEST(ProjectileUpdateLayout, IsThePhysicalRecordVelocityAndType) {
    Tavik_NetMsg::DestroyAll();
    // 0x8099 is the classification the factory table treats as an unlisted projectile. The layout
    // has to be filed under that very number for Find to return it.
    EXPECT_TRUE(KX_Entity_System::RegisterUpdateMessage(0x8048, 0x8099));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(0x8048, 0x8099);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetDataSize(), 80u);
    EXPECT_EQ(descriptor->GetNumFields(), 13u);
    Tavik_NetMsg::DestroyAll();
}

// The player character's update: the actor record's fields and the underslung byte, 56 bytes.
TEST(PlayerUpdateLayout, IsTheActorsRecordAndOneByteMore) {
    Tavik_NetMsg::DestroyAll();
    EXPECT_TRUE(KX_Entity_System::RegisterUpdateMessage(0x8043, 0x8000));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(0x8043, 0x8000);
    ASSERT_NE(descriptor, nullptr);
    // The common actor record is 52 bytes, as a later test checks. One more byte brings it to 56
    // and not 53, so the size counts the padding as well.
    EXPECT_EQ(descriptor->GetDataSize(), 56u);
    // The four animation-flag words count as one field each.
    EXPECT_EQ(descriptor->GetNumFields(), KX_Message_Actor_ClientUpdate::kFieldCount + 1u);
    Tavik_NetMsg::DestroyAll();
}

// The props' updates: the static object's 72-byte record, and the usable static object's 68-byte one
// for it and every kind built on it.
struct BuiltLayout {
    const char* name;
    uint16_t classification;
    uint32_t dataSize;
};

void PrintTo(const BuiltLayout& row, std::ostream* out) { *out << row.name; }

// Each row runs as a test of its own, so the registry is emptied around every one and a layout
// registered for one classification can't answer for another.
class PropUpdateLayouts : public ::testing::TestWithParam<BuiltLayout> {
protected:
    void SetUp() override { Tavik_NetMsg::DestroyAll(); }
    void TearDown() override { Tavik_NetMsg::DestroyAll(); }
};

TEST_P(PropUpdateLayouts, RegisterTheirRecordUnderThePairAskedFor) {
    const BuiltLayout& row = GetParam();
    // The pair is registered twice, first through the engine's hook and then through the game's
    // function. Both calls must succeed, so asking again for a layout that is already there is not
    // an error.
    EXPECT_TRUE(Tavik_Entity_System::Project_RegisterUpdateMessage(84, row.classification));
    EXPECT_TRUE(KX_Entity_System::RegisterUpdateMessage(84, row.classification));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(84, row.classification);
    ASSERT_NE(descriptor, nullptr);
    // Several kinds share the usable object's 68-byte record. This check makes sure that the
    // salvage pile's descriptor, for instance, carries 0x8021 and not the 0x8008 of the kind it is
    // built on.
    EXPECT_EQ(descriptor->GetClassification(), row.classification);
    EXPECT_EQ(descriptor->GetDataSize(), row.dataSize);
}

INSTANTIATE_TEST_SUITE_P(Table, PropUpdateLayouts,
                         ::testing::Values(BuiltLayout{"StaticObject", 7, 72},
                                           BuiltLayout{"UsableStaticObject", 0x8008, 68},
                                           BuiltLayout{"MultiplayerPickup", 0x800E, 68},
                                           BuiltLayout{"MicroMinePlacementVolume", 0x801B, 68},
                                           BuiltLayout{"SalvagePile", 0x8021, 68}),
                         [](const ::testing::TestParamInfo<BuiltLayout>& info) { return std::string(info.param.name); });

// Every actor without a longer record of its own updates through the common actor record.
TEST(KXEntitySystemUpdateLayouts, AnyOtherActorGetsTheActorRecord) {
    Tavik_NetMsg::DestroyAll();
    EXPECT_TRUE(KX_Entity_System::RegisterUpdateMessage(0x8043, 0x8001));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(0x8043, 0x8001);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetClassification(), 0x8001u) << "filed under the pair asked for";
    EXPECT_EQ(descriptor->GetDataSize(), 52u);
    EXPECT_EQ(descriptor->GetNumFields(), 14u);
    Tavik_NetMsg::DestroyAll();
}

// A false return means that the game has no layout for the pair. The message id and the
// classification must match together: 7 is known with id 84 but not with 85, and id 84 is known
// but not with 0x8100.
TEST(KXEntitySystemUpdateLayouts, PairsOutsideTheTableAreLeftToTheEngine) {
    EXPECT_FALSE(KX_Entity_System::HasUpdateLayout(84, 0x8100));
    EXPECT_FALSE(Tavik_Entity_System::Project_RegisterUpdateMessage(84, 0x8100));
    EXPECT_FALSE(Tavik_Entity_System::Project_RegisterUpdateMessage(85, 7));
    // Asked for a pair that does have a layout, so the zero isn't merely the answer for an unknown
    // one.
    EXPECT_EQ(Tavik_Entity_System::Project_GetUpdateHeartbeat(84, 7), 0.0f);
}

// ---- Character types and skins -----------------------------------------------------------------------------

TEST(KXEntitySystemCharacterTypes, GroupsAsTheTableGivesThem) {
    // These groups cut across the two sides below. Infantrymen 4, 11 and 33 are northers while 8
    // is vozizoz; the armoured types listed here are all northers, and the GI types are all
    // vozizoz.
    const std::set<int32_t> infantry = {4, 8, 11, 33}, sergeant = {9, 23, 34}, armoured = {10, 25, 26, 27},
                            gi = {3, 21, 30, 31, 32, 36}, creature = {19, 20, 24};
    // No type is in both this set and the next, but some are in neither: creatures 19 and 20 have
    // no side, while creature 24 is a norther. Code that treats "not a norther" as "vozizoz" would
    // be wrong for those two.
    const std::set<int32_t> norther = {4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 24, 25, 26, 27, 28, 33, 34, 35};
    const std::set<int32_t> vozizoz = {3, 5, 6, 7, 8, 21, 23, 29, 30, 31, 32, 36};
    // Runs past both ends of the sets, whose lowest member is 3 and highest 36. Negative and too
    // large types must therefore answer false to every question instead of reading outside a
    // table.
    for (int32_t type = -2; type <= 40; ++type) {
        EXPECT_EQ(KX_Entity_System::IsInfantryman(type), infantry.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsSergeant(type), sergeant.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsNorther(type), norther.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsVozizoz(type), vozizoz.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsArmoured(type), armoured.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsGI(type), gi.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsCreature(type), creature.count(type) == 1) << type;
    }
}

TEST(KXEntitySystemSkins, TheTripodIsFoundByItsShortName) {
    EXPECT_STREQ(KX_Entity_System::GetSkinNameFromHash(Tavik_GetHashID("tripod"), false), "dodeza_tripod");
    // The skin is filed under the hash of "tripod" only, so hashing the name that the lookup
    // returns doesn't lead back to it. An unknown hash gives null, not some default skin.
    EXPECT_EQ(KX_Entity_System::GetSkinNameFromHash(Tavik_GetHashID("dodeza_tripod"), false), nullptr);
    EXPECT_EQ(KX_Entity_System::GetSkinNameFromHash(12345u, false), nullptr);
}

// The skins keyed by fixed ids are found by those ids; the hashes of their names find nothing.
TEST(KXEntitySystemSkins, FixedIdSkinsAreFoundByTheirIdsNotTheirNames) {
    // Pairs each fixed id with the exact spelling, capitals included, that the lookup must return.
    const struct {
        uint32_t key;
        const char* name;
    } cases[] = {
        {KX_NameID::kRivuSarge, "rivu_sarge"},
        {KX_NameID::kRivuHeavySupportArmour, "Rivu_Heavy_Support_Armour"},
        {KX_NameID::kAttackVirud, "Attack_Virud"},
        {KX_NameID::kTraitorVirud, "Traitor_Virud"},
        {KX_NameID::kGIZoru, "GI_zoru"},
        {KX_NameID::kZoru, "zoru"},
        {KX_NameID::kDazidi, "dazidi"},
        {KX_NameID::kDovure, "dovure"},
        {KX_NameID::kRivu, "rivu"},
        {KX_NameID::kVirud, "virud"},
    };
    // Each skin is checked three ways: its id gives the name, the hash of that name gives nothing,
    // and GetSkinHashFromName turns the name into the id. Code that starts from a name therefore
    // has to use GetSkinHashFromName, since a plain hash would miss these skins.
    for (const auto& c : cases) {
        // The checks share the same lines for all the skins, so a failure needs the name to tell
        // which one it was.
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(KX_Entity_System::GetSkinNameFromHash(c.key, false), c.name);
        EXPECT_EQ(KX_Entity_System::GetSkinNameFromHash(Tavik_GetHashID(c.name), false), nullptr);
        // A name read from data stands for the key the skin is filed under.
        EXPECT_EQ(KX_Entity_System::GetSkinHashFromName(c.name), c.key);
    }
    // Names compare as their hashes would: any case; a longer or shorter name is another skin.
    EXPECT_EQ(KX_Entity_System::GetSkinHashFromName("RIVU_Sarge"), KX_NameID::kRivuSarge);
    // This name and the next are one character longer and one shorter than "rivu". Comparing only
    // the common beginning would wrongly give either of them that skin's fixed id; a name without
    // a fixed id gets its ordinary hash.
    EXPECT_EQ(KX_Entity_System::GetSkinHashFromName("rivu_"), Tavik_GetHashID("rivu_"));
    EXPECT_EQ(KX_Entity_System::GetSkinHashFromName("riv"), Tavik_GetHashID("riv"));
    EXPECT_EQ(KX_Entity_System::GetSkinHashFromName("rivu_sniper"), Tavik_GetHashID("rivu_sniper"));
    // A missing name gives 0 and is not hashed.
    EXPECT_EQ(KX_Entity_System::GetSkinHashFromName(nullptr), 0u);
    // Completes the round trip for a skin without a fixed id: the hash that GetSkinHashFromName
    // returns for it is also the key it is found by.
    EXPECT_STREQ(KX_Entity_System::GetSkinNameFromHash(Tavik_GetHashID("rivu_sniper"), false), "rivu_sniper")
        << "the others by their names' hashes";
}

}  // namespace KX_Entity_System_test_scope
}  // namespace
