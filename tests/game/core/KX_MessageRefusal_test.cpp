// Real receivers sent a float that is not a number, or an infinity, through the router (and, for a peer,
// through the packed header, the receive queue and the network's update): each refuses the message
// whole, reports it once, and keeps its place, orientation and timers as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorCamera.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "engine/entities/Tavik_ClientEntity_PhysicsObject.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_Msg_ServerPlayer.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "tests/engine/net/MessageKindWalk.h"
#include "tests/game/machines/EmplacementTestSupport.h"

namespace {
namespace KX_MessageRefusal_test_scope {

using emplacement_test::Bytes;
using emplacement_test::kGun;
using emplacement_test::kPlayer;
using message_kind_walk::Written;

constexpr uint32_t kTwin = 7000;
constexpr uint32_t kNewTwin = 7001;
constexpr uint32_t kCameraTwin = 7002;
constexpr uint32_t kNPC = 7100;
constexpr uint32_t kProp = 7200;
constexpr uint32_t kPhysicsObject = 7300;
constexpr uint32_t kVirud = 7400;
constexpr uint16_t kCameraTwinClassification = 12;
constexpr uint16_t kNPCClassification = 0x8001;
constexpr uint16_t kPropClassification = 7;
constexpr uint16_t kVirudCreate = 0x807D;
constexpr uint16_t kRivuInfantryman = 4;

void Append(std::vector<float>& state, const Tavik_Vector_3& vector) {
    state.insert(state.end(), {vector.x, vector.y, vector.z});
}
void Append(std::vector<float>& state, const Tavik_Matrix_3x3& matrix) {
    for (const auto& row : matrix.m) {
        state.insert(state.end(), std::begin(row), std::end(row));
    }
}

bool IgnoreAnyMessage(Tavik_Message* /*message*/) { return false; }

class RefusalWorld : public emplacement_test::EmplacementWorld {
public:
    using EmplacementWorld::LoadGun;
    using EmplacementWorld::MakeClientPlayer;
    using EmplacementWorld::MakeServerPlayer;

    // A message through the router: to a client entity (its source the entity), a player entity (its
    // source the player) or a server entity (its destination the entity).
    static void Send(uint32_t destination, uint32_t source, uint16_t id, uint16_t classification, const Bytes& data,
                     float time) {
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), classification, nullptr);
        ASSERT_NE(message, nullptr);
        if (!data.empty()) {
            std::memcpy(message->m_pData, data.data(), data.size());
        }
        message->m_uDestination = destination;
        message->m_uSource = source;
        message->m_fTime = time;
        Tavik_Network::Send(message, true, false);
    }
    static void ToClientEntity(uint32_t guid, uint16_t id, uint16_t classification, const Bytes& data, float time) {
        Send(Tavik_Network::ROUTE_CLIENT_ENTITY, guid, id, classification, data, time);
    }

    // This machine becomes a client of a remote server: what the server sends arrives packed, and is
    // read back through the packed header, queued and delivered by the network's update.
    void BecomeClientOfARemoteServer() {
        Tavik_Network::Shutdown();
        Tavik_Network::Initialise(true, false, nullptr, &IgnoreAnyMessage, 1, 4, 1, "server");
        Tavik_Network::s_bReceivedValidClientGuids = true;
        m_bClientOfRemoteServer = true;
    }
    static void FromPeer(uint32_t destination, uint32_t source, uint16_t id, uint16_t classification, const Bytes& data,
                         float time) {
        Tavik_Message sent;
        sent.m_usID = id;
        sent.m_usClassification = classification;
        sent.m_uDestination = destination;
        sent.m_uSource = source;
        sent.m_fTime = time;
        Bytes payload = data;
        sent.m_pData = payload.data();
        sent.m_uSize = static_cast<uint32_t>(payload.size());
        // What the header can carry travels packed and is read back through it; a message it cannot carry
        // (a game id past what its 8 bits hold) reaches the transport, and the other machine, as itself.
        Tavik_MessageHeader header;
        header.m_usID = id;
        header.m_usClassification = classification;
        header.m_uDestination = destination;
        header.m_uSource = source;
        header.m_fTime = time;
        header.m_uDataLength = sent.m_uSize;
        const uint8_t* body = payload.data();
        uint8_t wire[256] = {};
        if (Tavik_MessagePacking::CanPackMessage(&sent)) {
            const uint32_t bytes = Tavik_MessagePacking::PackMessageToBuffer(wire, sizeof wire, &sent);
            ASSERT_GT(bytes, 0u);
            body = Tavik_MessagePacking::UnpackBufferToMessageHeader(wire, bytes, header);
            if (body == nullptr) {
                return;  // the transport drops what it cannot read
            }
        }
        Tavik_Message* const received =
            Tavik_Network::CreateMessage(header.m_usID, header.m_uDataLength, header.m_usClassification, nullptr);
        ASSERT_NE(received, nullptr);
        std::memcpy(received->m_pData, body, header.m_uDataLength);
        received->m_uDestination = header.m_uDestination;
        received->m_uSource = header.m_uSource;
        received->m_fTime = header.m_fTime;
        Tavik_Network::QueueReceivedMessage(received, true);
        Tavik_Network::Update();
    }

    emplacement_test::GunPlayer* m_pxClientPlayer = nullptr;
    KX_ServerActor_Player* m_pxServerPlayer = nullptr;
    KX_ServerEntity_HeavyMachineGunEmplacement* m_pxGun = nullptr;
    bool m_bClientOfRemoteServer = false;
};

// One receiver: how it is made, the message it is sent with one float made `value`, and what of it must
// stay as it was (read after one frame of its own where it has one).
struct ReceiverRow {
    const char* name;
    void (*make)(RefusalWorld& world);
    void (*send)(RefusalWorld& world, float value);
    std::vector<float> (*state)(RefusalWorld& world);
};

void PrintTo(const ReceiverRow& row, std::ostream* out) { *out << row.name; }

// ---- The receivers ---------------------------------------------------------------------------------------

Tavik_Msg_ServerCutsceneActorHierarchy TwinPose() {
    Tavik_Msg_ServerCutsceneActorHierarchy pose;
    pose.m_uCutsceneHash = 0x1234u;
    pose.m_xPosition = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
    pose.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
    pose.m_fTrackSpeed = 1.0f;
    pose.m_fCutsceneTime = 4.0f;
    return pose;
}

std::vector<float> TwinState(uint32_t guid) {
    auto* const twin = dynamic_cast<Tavik_ClientEntity_ServerCutsceneActorHierarchy*>(
        Tavik_Entity_Client::s_xList.FindObject(guid));
    if (twin == nullptr) {
        return {0.0f};  // none made
    }
    std::vector<float> state{1.0f, twin->GetLastServerTime()};
    Append(state, twin->GetCurrentPosition());
    Append(state, twin->GetCurrentOrientation());
    return state;
}

std::vector<float> CameraState(RefusalWorld& world) {
    KX_GameCamera* const camera = world.m_pxClientPlayer->GetCamera();
    camera->Update();
    std::vector<float> state{static_cast<float>(camera->GetMode()), static_cast<float>(camera->GetNumActiveShakes())};
    Append(state, camera->GetPosition());
    Append(state, camera->GetOrientation());
    return state;
}

std::vector<float> EntityState(uint32_t guid) {
    auto* const entity = dynamic_cast<Tavik_Entity_Renderable*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    if (entity == nullptr) {
        return {0.0f};
    }
    std::vector<float> state{1.0f};
    Append(state, entity->GetCurrentPosition());
    Append(state, entity->GetCurrentOrientation());
    return state;
}

std::vector<float> PlayerState(RefusalWorld& world) {
    std::vector<float> state = CameraState(world);
    Append(state, world.m_pxClientPlayer->GetCurrentPosition());
    Append(state, world.m_pxClientPlayer->GetCurrentOrientation());
    return state;
}

std::vector<float> ServerPlayerState(RefusalWorld& world) {
    KX_ServerActor_Player* const player = world.m_pxServerPlayer;
    std::vector<float> state{static_cast<float>(player->GetStatus())};
    Append(state, player->GetPosition());
    Append(state, player->GetOrientation());
    Append(state, player->GetVelocity());
    return state;
}

KX_Message_Actor_ClientUpdate ActorUpdate() {
    KX_Message_Actor_ClientUpdate update;
    update.m_xPosition = Tavik_Vector_3(1.0f, 0.0f, 2.0f);
    update.m_fHealth = 100.0f;
    update.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
    return update;
}

void MakeNPC(RefusalWorld& /*world*/) {
    KX_Msg_Actor_Create create;
    create.m_xPosition = Tavik_Vector_3(1.0f, 0.0f, 2.0f);
    create.m_fHealth = 100.0f;
    create.m_iCharacterType = kRivuInfantryman;
    RefusalWorld::ToClientEntity(kNPC, KX_Msg_Actor_Create::kMessageID, kNPCClassification, Written(create), 1.0f);
    ASSERT_NE(KX_ClientEntity_Actor::s_xList.FindObject(kNPC), nullptr);
    RefusalWorld::ToClientEntity(kNPC, KX_Message_Actor_ClientUpdate::kMessageID, kNPCClassification,
                                 Written(ActorUpdate()), 2.0f);
}

void MakeProp(RefusalWorld& /*world*/) {
    KX_Msg_StaticObject_ClientUpdate update;
    update.m_xPhysical.m_xPosition = Tavik_Vector_3(4.0f, 0.0f, 1.0f);
    update.m_xPhysical.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
    update.m_xPhysical.m_fHealth = 10.0f;
    RefusalWorld::ToClientEntity(kProp, KX_Msg_StaticObject_ClientUpdate::kMessageID, kPropClassification,
                                 Written(update), 1.0f);
    ASSERT_NE(Tavik_Entity_Client::s_xList.FindObject(kProp), nullptr);
}

Tavik_Message_PhysicalObject_ClientUpdate PhysicalUpdate(const Tavik_Vector_3& position) {
    Tavik_Message_PhysicalObject_ClientUpdate update;
    update.m_xPosition = position;
    update.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
    update.m_fHealth = 10.0f;
    return update;
}

void MakeServerPlayer(RefusalWorld& world) {
    world.m_pxServerPlayer = RefusalWorld::MakeServerPlayer();
    ASSERT_NE(world.m_pxServerPlayer, nullptr);
}

void MakeClientPlayer(RefusalWorld& world) {
    world.m_pxClientPlayer = world.MakeClientPlayer();
    ASSERT_NE(world.m_pxClientPlayer, nullptr);
}

const ReceiverRow kReceivers[] = {
    {"SkinnedCutsceneTwinPose",
     [](RefusalWorld&) {
         RefusalWorld::ToClientEntity(kTwin, Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID, 0, Written(TwinPose()),
                                      1.0f);
     },
     [](RefusalWorld&, float value) {
         Tavik_Msg_ServerCutsceneActorHierarchy pose = TwinPose();
         pose.m_xPosition.x = value;
         pose.m_fCutsceneTime = 5.0f;
         RefusalWorld::ToClientEntity(kTwin, Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID, 0, Written(pose),
                                      2.0f);
     },
     [](RefusalWorld&) { return TwinState(kTwin); }},
    {"SkinnedCutsceneTwinFirstPose", [](RefusalWorld&) {},
     [](RefusalWorld&, float value) {
         Tavik_Msg_ServerCutsceneActorHierarchy pose = TwinPose();
         pose.m_xOrientation.y = value;
         RefusalWorld::ToClientEntity(kNewTwin, Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID, 0, Written(pose),
                                      1.0f);
     },
     [](RefusalWorld&) { return TwinState(kNewTwin); }},
    {"CutsceneCameraTwinFieldOfView",
     [](RefusalWorld&) {
         Tavik_Msg_ServerCutsceneActorCamera pose;
         pose.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
         pose.m_fFieldOfView = 1.0f;
         RefusalWorld::ToClientEntity(kCameraTwin, Tavik_Msg_ServerCutsceneActorCamera::kMessageID,
                                      kCameraTwinClassification, Written(pose), 1.0f);
     },
     [](RefusalWorld&, float value) {
         Tavik_Msg_ServerCutsceneActorCamera pose;
         pose.m_xPosition = Tavik_Vector_3(5.0f, 0.0f, 0.0f);
         pose.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
         pose.m_fFieldOfView = value;
         RefusalWorld::ToClientEntity(kCameraTwin, Tavik_Msg_ServerCutsceneActorCamera::kMessageID,
                                      kCameraTwinClassification, Written(pose), 2.0f);
     },
     [](RefusalWorld&) {
         std::vector<float> state = EntityState(kCameraTwin);
         auto* const camera = dynamic_cast<Tavik_ClientEntity_ServerCutsceneActorCamera*>(
             Tavik_Entity_Client::s_xList.FindObject(kCameraTwin));
         state.push_back(camera != nullptr ? camera->GetFieldOfView() : -1.0f);
         return state;
     }},
    {"WatchVehicle0x8096", MakeClientPlayer,
     [](RefusalWorld& world, float value) {
         KX_Msg_WatchVehicle watch;
         watch.m_xCameraPosition = Tavik_Vector_3(value, 1.0f, 2.0f);
         watch.m_uGuid = kVirud;
         RefusalWorld::Send(Tavik_Network::ROUTE_LOCAL_PLAYER_ENTITY, world.m_pxClientPlayer->GetGuid(),
                            KX_Msg_WatchVehicle::kMessageID, 0, Written(watch), 2.0f);
     },
     CameraState},
    {"FallingDamageShake0x8002", MakeClientPlayer,
     [](RefusalWorld& world, float value) {
         KX_Msg_FallingDamage shake;
         shake.m_fAmplitude = value;
         shake.m_fFrequency = 10.0f;
         shake.m_fDuration = 1.0f;
         shake.m_fRadius = 2.0f;
         RefusalWorld::Send(Tavik_Network::ROUTE_LOCAL_PLAYER_ENTITY, world.m_pxClientPlayer->GetGuid(),
                            KX_Msg_FallingDamage::kMessageID, 0, Written(shake), 2.0f);
     },
     CameraState},
    {"TroopDropshipCreate", [](RefusalWorld&) {},
     [](RefusalWorld&, float value) {
         KX_Msg_Virud_Create create;
         create.m_xPosition = Tavik_Vector_3(value, -20.0f, 3.0f);
         create.m_fHealth = 200.0f;
         RefusalWorld::ToClientEntity(kVirud, kVirudCreate, 0, Written(create), 1.0f);
     },
     [](RefusalWorld&) {
         return std::vector<float>{KX_ClientVehicle_Virud::FindVirud(kVirud) != nullptr ? 1.0f : 0.0f};
     }},
    {"ActorUpdate0x8043", MakeNPC,
     [](RefusalWorld&, float value) {
         KX_Message_Actor_ClientUpdate update = ActorUpdate();
         update.m_xPosition = Tavik_Vector_3(value, 0.0f, 2.0f);
         RefusalWorld::ToClientEntity(kNPC, KX_Message_Actor_ClientUpdate::kMessageID, kNPCClassification,
                                      Written(update), 3.0f);
     },
     [](RefusalWorld&) { return EntityState(kNPC); }},
    {"PhysicsObjectUpdate",
     [](RefusalWorld&) {
         const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
         Tavik_Entity_System::NextClientGuid = kPhysicsObject;
         new Tavik_ClientEntity_PhysicsObject();
         Tavik_Entity_System::NextClientGuid = waiting;
         RefusalWorld::ToClientEntity(kPhysicsObject, Tavik_ClientEntity_PhysicsObject::kMessageClientUpdate,
                                      kPropClassification, Written(PhysicalUpdate({2.0f, 0.0f, 2.0f})), 1.0f);
     },
     [](RefusalWorld&, float value) {
         RefusalWorld::ToClientEntity(kPhysicsObject, Tavik_ClientEntity_PhysicsObject::kMessageClientUpdate,
                                      kPropClassification, Written(PhysicalUpdate({2.0f, value, 2.0f})), 2.0f);
     },
     [](RefusalWorld&) { return EntityState(kPhysicsObject); }},
    {"ObjectTeleport", MakeProp,
     [](RefusalWorld&, float value) {
         KX_Msg_Teleport teleport;
         teleport.m_xPosition = Tavik_Vector_3(8.0f, 0.0f, 1.0f);
         teleport.m_xEuler = Tavik_Vector_3(0.0f, value, 0.0f);
         RefusalWorld::ToClientEntity(kProp, KX_Msg_Teleport::kMessageID, kPropClassification, Written(teleport), 2.0f);
     },
     [](RefusalWorld&) { return EntityState(kProp); }},
    {"ObjectUpdate", MakeProp,
     [](RefusalWorld&, float value) {
         KX_Msg_StaticObject_ClientUpdate update;
         update.m_xPhysical = PhysicalUpdate({4.0f, 0.0f, value});
         RefusalWorld::ToClientEntity(kProp, KX_Msg_StaticObject_ClientUpdate::kMessageID, kPropClassification,
                                      Written(update), 2.0f);
     },
     [](RefusalWorld&) { return EntityState(kProp); }},
    {"ServerPlayerCommands", MakeServerPlayer,
     [](RefusalWorld& world, float value) {
         KX_Msg_Player_Commands commands;
         commands.m_fYaw = value;
         commands.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 9.0f);
         RefusalWorld::Send(world.m_pxServerPlayer->GetGuid(), world.m_pxServerPlayer->GetGuid(),
                            KX_Msg_Player_Commands::kMessageID, KX_Msg_Player_Commands::kClassification,
                            Written(commands), 2.0f);
     },
     ServerPlayerState},
    {"ServerPlayerTeleport", MakeServerPlayer,
     [](RefusalWorld& world, float value) {
         KX_Msg_Teleport teleport;
         teleport.m_xPosition = Tavik_Vector_3(9.0f, value, 0.0f);
         RefusalWorld::Send(world.m_pxServerPlayer->GetGuid(), 8000, KX_Msg_Teleport::kMessageID, 0,
                            Written(teleport), 2.0f);
     },
     ServerPlayerState},
    {"EmplacementGunnerCommands",
     [](RefusalWorld& world) {
         MakeServerPlayer(world);
         world.m_pxGun = RefusalWorld::LoadGun(emplacement_test::GunRecord(3));
         ASSERT_NE(world.m_pxGun, nullptr);
         ASSERT_TRUE(world.m_pxGun->TakeFocus(kPlayer));
     },
     [](RefusalWorld&, float value) {
         KX_Msg_GunEmplacement_HolderCommand commands;
         commands.m_fPitch = value;
         commands.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 9.0f);
         commands.m_uEmplacementGUID = kGun;
         RefusalWorld::Send(kGun, kPlayer, KX_Msg_GunEmplacement_HolderCommand::kMessageID,
                            KX_Msg_Player_Commands::kClassification, Written(commands), 2.0f);
     },
     [](RefusalWorld& world) {
         std::vector<float> state = ServerPlayerState(world);
         Append(state, world.m_pxGun->GetOrientation());
         return state;
     }},
    {"PeerActorUpdate0x8043",
     [](RefusalWorld& world) {
         MakeNPC(world);
         world.BecomeClientOfARemoteServer();
     },
     [](RefusalWorld&, float value) {
         KX_Message_Actor_ClientUpdate update = ActorUpdate();
         update.m_xPosition = Tavik_Vector_3(value, 0.0f, 2.0f);
         RefusalWorld::FromPeer(Tavik_Network::ROUTE_CLIENT_ENTITY, kNPC, KX_Message_Actor_ClientUpdate::kMessageID,
                                kNPCClassification, Written(update), 3.0f);
     },
     [](RefusalWorld&) { return EntityState(kNPC); }},
    {"PeerActorUpdateTimeStamp",
     [](RefusalWorld& world) {
         MakeNPC(world);
         world.BecomeClientOfARemoteServer();
     },
     [](RefusalWorld&, float value) {
         KX_Message_Actor_ClientUpdate update = ActorUpdate();
         update.m_xPosition = Tavik_Vector_3(6.0f, 0.0f, 2.0f);
         RefusalWorld::FromPeer(Tavik_Network::ROUTE_CLIENT_ENTITY, kNPC, KX_Message_Actor_ClientUpdate::kMessageID,
                                kNPCClassification, Written(update), value);
     },
     [](RefusalWorld&) { return EntityState(kNPC); }},
    {"PeerBeginRespawnTimeStamp",
     [](RefusalWorld& world) {
         MakeClientPlayer(world);
         world.BecomeClientOfARemoteServer();
     },
     [](RefusalWorld& world, float value) {
         KX_Msg_BeginRespawn begin;
         begin.m_xPosition = Tavik_Vector_3(3.0f, 0.0f, 4.0f);
         begin.m_xFocus = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
         RefusalWorld::FromPeer(Tavik_Network::ROUTE_LOCAL_PLAYER_ENTITY, world.m_pxClientPlayer->GetGuid(),
                                KX_Msg_BeginRespawn::kMessageID, 0, Written(begin), value);
     },
     PlayerState},
    {"PeerBeginRespawn0x8082",
     [](RefusalWorld& world) {
         MakeClientPlayer(world);
         world.BecomeClientOfARemoteServer();
     },
     [](RefusalWorld& world, float value) {
         KX_Msg_BeginRespawn begin;
         begin.m_xPosition = Tavik_Vector_3(3.0f, 0.0f, value);
         begin.m_xFocus = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
         RefusalWorld::FromPeer(Tavik_Network::ROUTE_LOCAL_PLAYER_ENTITY, world.m_pxClientPlayer->GetGuid(),
                                KX_Msg_BeginRespawn::kMessageID, 0, Written(begin), 2.0f);
     },
     PlayerState},
};

class RealReceiver : public RefusalWorld, public testing::WithParamInterface<ReceiverRow> {};

TEST_P(RealReceiver, KeepsItsPlaceOrientationAndTimersAndReportsTheRefusalOnce) {
    const ReceiverRow& row = GetParam();
    message_kind_walk::RefusalRecorder refusals;
    row.make(*this);
    ASSERT_FALSE(HasFatalFailure());
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(value);
        const std::vector<float> before = row.state(*this);
        for (const float component : before) {
            ASSERT_TRUE(std::isfinite(component)) << "the receiver starts out finite";
        }
        refusals.m_axRefusals.clear();
        row.send(*this, value);
        const std::vector<float> after = row.state(*this);
        EXPECT_EQ(after, before) << "the receiver stays as it was";
        EXPECT_EQ(refusals.m_axRefusals.size(), 1u) << "the refusal is reported once";
    }
}

INSTANTIATE_TEST_SUITE_P(Receivers, RealReceiver, testing::ValuesIn(kReceivers),
                         [](const testing::TestParamInfo<ReceiverRow>& info) { return std::string(info.param.name); });

}  // namespace KX_MessageRefusal_test_scope
}  // namespace
