// Real receivers sent a float that is not a number, or an infinity, through the router (and, for a peer,
// through the packed header, the receive queue and the network's update): each refuses the message
// whole, reports it once, and keeps its place, orientation and timers as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorCamera.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorShape.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorShape.h"
#include "engine/entities/Tavik_ClientEntity_PhysicsObject.h"
#include "engine/entities/Tavik_Msg_LookAtTrigger.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"
#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/entities/KX_Msg_DestructibleJigsaw_ClientUpdate.h"
#include "game/entities/KX_Msg_MP_Pickup_Create.h"
#include "game/entities/KX_Msg_MarkerPoint_Update.h"
#include "game/entities/KX_Msg_ScavPile_Create.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/machines/KX_Msg_AutomatedTurret_ClientUpdate.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"
#include "game/machines/KX_Msg_Decapitator_ClientUpdate.h"
#include "game/machines/KX_Msg_DrillProbe.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/machines/KX_Msg_Zizadozor_ClientUpdate.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_Msg_ServerPlayer.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"
#include "tests/engine/net/MessageKindWalk.h"
#include "tests/game/machines/EmplacementTestSupport.h"

namespace {
namespace KX_MessageRefusal_test_scope {

using emplacement_test::Bytes;
using emplacement_test::kGun;
using emplacement_test::kPlayer;
using message_kind_walk::Written;

// The GUIDs are kept apart so that a lookup finds just the receiver a row means. In the receiver
// rows kTwin is given a whole pose before the bad one, while kNewTwin is sent nothing but bad
// poses, so any entity found under it is itself the failure.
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

// The Append overloads flatten vectors (3 floats) and matrices (9 floats, row by row) onto one
// list, so that a receiver's whole state compares with a single ==. That comparison is exact, with
// no tolerance: a refused message has to leave the very same values behind.
void Append(std::vector<float>& state, const Tavik_Vector_3& vector) {
    state.insert(state.end(), {vector.x, vector.y, vector.z});
}
void Append(std::vector<float>& state, const Tavik_Matrix_3x3& matrix) {
    for (const auto& row : matrix.m) {
        state.insert(state.end(), std::begin(row), std::end(row));
    }
}

bool IgnoreAnyMessage(Tavik_Message* /*message*/) { return false; }

// The using-declarations make the base fixture's makers public here. The rows' functions are not
// members and reach the world only through a reference, so they could not call the makers
// otherwise.
class RefusalWorld : public emplacement_test::EmplacementWorld {
public:
    using EmplacementWorld::LoadGun;
    using EmplacementWorld::MakeClientPlayer;
    using EmplacementWorld::MakeServerPlayer;

    // A message through the router: to a client entity (its source the entity), a player entity (its
    // source the player) or a server entity (its destination the entity).
    static void Send(uint32_t destination, uint32_t source, uint16_t id, uint16_t classification, const Bytes& data,
                     float time) {
        // The message is created with its size but no data, and the payload is copied into the
        // message's own buffer afterwards, so the caller's bytes may go away once this returns.
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), classification, nullptr);
        // A fatal assertion only leaves this function, not the test that called it. The test body
        // therefore has to look at HasFatalFailure after steps that may fail in here.
        ASSERT_NE(message, nullptr);
        // An empty vector may hand out a null data pointer, and memcpy must not be given one even
        // for zero bytes.
        if (!data.empty()) {
            std::memcpy(message->m_pData, data.data(), data.size());
        }
        message->m_uDestination = destination;
        message->m_uSource = source;
        // The rows choose the stamp themselves. A bad message is stamped later than the ones that
        // made its receiver (2 after 1, or 3 after 2), so that being out of date is not what keeps
        // the receiver unchanged.
        message->m_fTime = time;
        Tavik_Network::Send(message, true, false);
    }
    static void ToClientEntity(uint32_t guid, uint16_t id, uint16_t classification, const Bytes& data, float time) {
        Send(Tavik_Network::ROUTE_CLIENT_ENTITY, guid, id, classification, data, time);
    }

    // This machine becomes a client of a remote server: what the server sends arrives packed, and is
    // read back through the packed header, queued and delivered by the network's update.
    void BecomeClientOfARemoteServer() {
        // Call this only after the receiver has been made: MakeNPC and MakeClientPlayer work over
        // the network as the fixture set it up, and this tears that down before starting again in
        // the client role.
        Tavik_Network::Shutdown();
        Tavik_Network::Initialise(true, false, nullptr, &IgnoreAnyMessage, 1, 4, 1, "server");
        // No server is there to answer, so the flag that client GUIDs have arrived is set by hand.
        Tavik_Network::s_bReceivedValidClientGuids = true;
        m_bClientOfRemoteServer = true;
    }
    // Plays both machines in one call. The message is built as the sender holds it, packed and
    // unpacked where the header allows, rebuilt as a received message, queued, and delivered by
    // the update at the end, so a row can read its receiver's state as soon as this returns.
    static void FromPeer(uint32_t destination, uint32_t source, uint16_t id, uint16_t classification, const Bytes& data,
                         float time) {
        Tavik_Message sent;
        sent.m_usID = id;
        sent.m_usClassification = classification;
        sent.m_uDestination = destination;
        sent.m_uSource = source;
        sent.m_fTime = time;
        // The caller's bytes are const while the message points at writable ones, hence the copy.
        // It has to outlive the packing, and also the final memcpy, because an unpacked message's
        // body points straight into it.
        Bytes payload = data;
        sent.m_pData = payload.data();
        sent.m_uSize = static_cast<uint32_t>(payload.size());
        // What the header can carry travels packed and is read back through it; a message it cannot carry
        // (a game id past what its 8 bits hold) reaches the transport, and the other machine, as itself.
        Tavik_MessageHeader header;
        // Filled in full beforehand for the message that is not packed: its values then go across
        // exactly as given. For a packed one, the unpacking is handed this same header to fill
        // from the wire.
        header.m_usID = id;
        header.m_usClassification = classification;
        header.m_uDestination = destination;
        header.m_uSource = source;
        header.m_fTime = time;
        header.m_uDataLength = sent.m_uSize;
        const uint8_t* body = payload.data();
        // Header and payload together have to fit in these 256 bytes. The assertion on the packed
        // size below stops a row whose message comes out as nothing, before an empty buffer is
        // read back.
        uint8_t wire[256] = {};
        if (Tavik_MessagePacking::CanPackMessage(&sent)) {
            const uint32_t bytes = Tavik_MessagePacking::PackMessageToBuffer(wire, sizeof wire, &sent);
            ASSERT_GT(bytes, 0u);
            // From here the body is the payload as it was read back, and null means the header
            // itself was turned down. Such a message never reaches the queue, yet its row still
            // expects one reported refusal, so that report has to be made by the time this
            // returns.
            body = Tavik_MessagePacking::UnpackBufferToMessageHeader(wire, bytes, header);
            if (body == nullptr) {
                return;  // the transport drops what it cannot read
            }
        }
        Tavik_Message* const received =
            Tavik_Network::CreateMessage(header.m_usID, header.m_uDataLength, header.m_usClassification, nullptr);
        ASSERT_NE(received, nullptr);
        // The length and the other values come from the header as read back, not from the sent
        // message, so whatever the packing did to them is what the receiver meets.
        std::memcpy(received->m_pData, body, header.m_uDataLength);
        received->m_uDestination = header.m_uDestination;
        received->m_uSource = header.m_uSource;
        received->m_fTime = header.m_fTime;
        // Queueing alone delivers nothing. The update that follows takes the message off the queue
        // and hands it to its entity, and without it every peer row would see an unchanged
        // receiver for the wrong reason.
        Tavik_Network::QueueReceivedMessage(received, true);
        Tavik_Network::Update();
    }

    // These are filled by the make step of the rows that need them and stay null in the others. A
    // send or state function that uses one, such as CameraState with the client player, may only
    // stand in a row whose make step sets it.
    emplacement_test::GunPlayer* m_pxClientPlayer = nullptr;
    KX_ServerActor_Player* m_pxServerPlayer = nullptr;
    KX_ServerEntity_HeavyMachineGunEmplacement* m_pxGun = nullptr;
    bool m_bClientOfRemoteServer = false;
};

// One receiver: how it is made, the message it is sent with one float made `value`, and what of it must
// stay as it was (read after one frame of its own where it has one).
struct ReceiverRow {
    // Doubles as the test's name in gtest, so it has to be unique within the table and made of
    // letters, digits and underscores only.
    const char* name;
    // These are plain function pointers, so the lambdas in the table can capture nothing. Whatever
    // the make step has to pass on to the send and state steps goes through the world.
    void (*make)(RefusalWorld& world);
    void (*send)(RefusalWorld& world, float value);
    // Called before and after each send, so reading the state twice with no message between must
    // give equal lists. Anything that runs on by itself from frame to frame does not belong in it.
    std::vector<float> (*state)(RefusalWorld& world);
};

// gtest finds this by argument-dependent lookup and prints the row by its name. Without it a
// failing row would be shown as the raw bytes of its pointers.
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

// A twin that exists gives 14 floats: a leading 1, its last server time, 3 for the place and 9 for
// the orientation. A missing one gives the single 0, so making or losing a twin also shows as a
// difference. The cast yields null for an unknown GUID and for an entity of another class alike.
std::vector<float> TwinState(uint32_t guid) {
    auto* const twin = dynamic_cast<Tavik_ClientEntity_ServerCutsceneActorHierarchy*>(
        Tavik_Entity_Client::s_xList.FindObject(guid));
    if (twin == nullptr) {
        return {0.0f};  // none made
    }
    // The last server time is part of the state so that a pose which is refused but still moves
    // the twin's clock on is caught, even when the twin has not moved.
    std::vector<float> state{1.0f, twin->GetLastServerTime()};
    Append(state, twin->GetCurrentPosition());
    Append(state, twin->GetCurrentOrientation());
    return state;
}

// The camera runs one update before it is read, so that a change it was told of but only acts on
// in its own frame shows up. The mode and the number of shakes catch a message that was taken but
// has not yet moved the view.
std::vector<float> CameraState(RefusalWorld& world) {
    KX_GameCamera* const camera = world.m_pxClientPlayer->GetCamera();
    camera->Update();
    std::vector<float> state{static_cast<float>(camera->GetMode()), static_cast<float>(camera->GetNumActiveShakes())};
    Append(state, camera->GetPosition());
    Append(state, camera->GetOrientation());
    return state;
}

// Reads through the renderable base class, so the same function serves the NPC, the prop, the
// physics object and the camera twin. As with the skinned twin, a leading 1 or a lone 0 tells an
// entity that exists from one that does not.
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

// Joins the camera's state to the player's own place and orientation, because a respawn message
// carries both a position and a focus and either half could be applied without the other.
std::vector<float> PlayerState(RefusalWorld& world) {
    std::vector<float> state = CameraState(world);
    Append(state, world.m_pxClientPlayer->GetCurrentPosition());
    Append(state, world.m_pxClientPlayer->GetCurrentOrientation());
    return state;
}

// Status and velocity are compared along with the place, so that a command which is refused for
// its position but still changes how the player moves is caught.
std::vector<float> ServerPlayerState(RefusalWorld& world) {
    KX_ServerActor_Player* const player = world.m_pxServerPlayer;
    std::vector<float> state{static_cast<float>(player->GetStatus())};
    Append(state, player->GetPosition());
    Append(state, player->GetOrientation());
    Append(state, player->GetVelocity());
    return state;
}

// The place is the one MakeNPC puts in its create message, so an ordinary update leaves the NPC
// where it stands and a row's changed place stands out.
KX_Message_Actor_ClientUpdate ActorUpdate() {
    KX_Message_Actor_ClientUpdate update;
    update.m_xPosition = Tavik_Vector_3(1.0f, 0.0f, 2.0f);
    update.m_fHealth = 100.0f;
    update.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
    return update;
}

// Uses times 1 for the create and 2 for the first update; rows built on this send at 3 or later.
// The assertion after the create matters because an update alone is not relied on to make the
// actor.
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

// There is no create message for this one: the first update for an unknown GUID makes the entity,
// as the assertion checks. That leaves time 1 used up, and the rows send their bad message at 2.
void MakeProp(RefusalWorld& /*world*/) {
    KX_Msg_StaticObject_ClientUpdate update;
    update.m_xPhysical.m_xPosition = Tavik_Vector_3(4.0f, 0.0f, 1.0f);
    update.m_xPhysical.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
    update.m_xPhysical.m_fHealth = 10.0f;
    RefusalWorld::ToClientEntity(kProp, KX_Msg_StaticObject_ClientUpdate::kMessageID, kPropClassification,
                                 Written(update), 1.0f);
    ASSERT_NE(Tavik_Entity_Client::s_xList.FindObject(kProp), nullptr);
}

// A whole update around the given place, with a unit quaternion and some health. The object rows,
// the projectile and several create payloads build on it, so a change here reaches all of them.
Tavik_Message_PhysicalObject_ClientUpdate PhysicalUpdate(const Tavik_Vector_3& position) {
    Tavik_Message_PhysicalObject_ClientUpdate update;
    update.m_xPosition = position;
    update.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
    update.m_fHealth = 10.0f;
    return update;
}

// Fits the fixture's maker to the signature a row's make step needs, and keeps the player in the
// world, where the send and state steps find it.
void MakeServerPlayer(RefusalWorld& world) {
    world.m_pxServerPlayer = RefusalWorld::MakeServerPlayer();
    ASSERT_NE(world.m_pxServerPlayer, nullptr);
}

void MakeClientPlayer(RefusalWorld& world) {
    world.m_pxClientPlayer = world.MakeClientPlayer();
    ASSERT_NE(world.m_pxClientPlayer, nullptr);
}

// Where the message has room for it, a row puts a good but different value beside the bad one, so
// that a receiver which applies the fields one by one and stops at the bad one is seen to have
// changed. Rows whose names begin with Peer go through the packed header and the queue; the others
// go straight to the router.
const ReceiverRow kReceivers[] = {
    {"SkinnedCutsceneTwinPose",
     [](RefusalWorld&) {
         RefusalWorld::ToClientEntity(kTwin, Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID, 0, Written(TwinPose()),
                                      1.0f);
     },
     [](RefusalWorld&, float value) {
         Tavik_Msg_ServerCutsceneActorHierarchy pose = TwinPose();
         pose.m_xPosition.x = value;
         // The cutscene time moves from 4 to 5 and the message time from 1 to 2, so the pose is
         // newer than the twin's by either clock and only its x is left as a reason to turn it
         // down.
         pose.m_fCutsceneTime = 5.0f;
         RefusalWorld::ToClientEntity(kTwin, Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID, 0, Written(pose),
                                      2.0f);
     },
     [](RefusalWorld&) { return TwinState(kTwin); }},
    {"SkinnedCutsceneTwinFirstPose", [](RefusalWorld&) {},
     [](RefusalWorld&, float value) {
         Tavik_Msg_ServerCutsceneActorHierarchy pose = TwinPose();
         // This is the first message for its GUID, so the state is a lone 0 both before and after:
         // a bad quaternion must not leave behind a half-made twin.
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
         // The place is good and differs from the first pose's, so a camera twin that took the
         // place and refused only the field of view would fail the comparison.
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
         // The -1 stands for no camera of that class under the GUID. It cannot be mistaken for the
         // field of view of 1 that the make step sent.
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
         // Only the amplitude is bad. If the shake were started all the same, the count of active
         // shakes in CameraState would rise even if the camera had not moved yet.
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
         // Nothing is made beforehand, so the state is only whether a vehicle exists under the
         // GUID: 0 before the bad create, and 0 after it.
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
         // The entity takes its GUID from this counter as it is constructed. The counter is set to
         // the wanted GUID for that one construction and put back afterwards, so that later
         // entities are numbered as if this had not happened. The pointer is not kept, since the
         // entity is found by GUID from then on.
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
         // The prop stands at (4, 0, 1), so this good place would show at once if the teleport
         // moved it before looking at the bad angle.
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
         // The yaw is bad and the position beside it is good and 9 units along z, so commands
         // applied in part would show in the player's place.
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
         // The order counts: the player has to exist before it can take the gun's focus, and it
         // takes the focus here so that the commands sent later come from the one who holds the
         // gun.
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
         // The holder's command carries a position for the player and a pitch for the gun, so both
         // are read. Refusing the message for one of them but not the other would still fail.
         std::vector<float> state = ServerPlayerState(world);
         Append(state, world.m_pxGun->GetOrientation());
         return state;
     }},
    {"PeerActorUpdate0x8043",
     [](RefusalWorld& world) {
         // The NPC is made first, while messages still go straight through the fixture's own
         // network; only then does this machine turn into a client.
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
         // The payload is good throughout and would move the NPC from x 1 to x 6. Only the stamp
         // in the header is bad, so a check that looks at the payload's floats alone would let
         // this message through.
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
         // Both the place and the focus are good here, and the stamp is the bad value. The row
         // after this one does the reverse: a good stamp of 2 with a bad z in the place.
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
    // The recorder is in place before the receiver is made, but anything it notes during the
    // making is cleared before each send, so only the bad message is counted.
    message_kind_walk::RefusalRecorder refusals;
    row.make(*this);
    // An assertion that fails inside the make step ends only that step. Without this check the
    // test would go on with receivers that were never made and follow null pointers.
    ASSERT_FALSE(HasFatalFailure());
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(value);
        const std::vector<float> before = row.state(*this);
        // A NaN is unequal even to itself, so a state that already held one would fail the
        // comparison below for a reason that has nothing to do with the message.
        for (const float component : before) {
            ASSERT_TRUE(std::isfinite(component)) << "the receiver starts out finite";
        }
        refusals.m_axRefusals.clear();
        row.send(*this, value);
        // The same receiver goes on to the next value, and its state is read afresh as the
        // starting point each time, so a change made by one value is reported once and not again
        // for those after it.
        const std::vector<float> after = row.state(*this);
        EXPECT_EQ(after, before) << "the receiver stays as it was";
        EXPECT_EQ(refusals.m_axRefusals.size(), 1u) << "the refusal is reported once";
    }
}

INSTANTIATE_TEST_SUITE_P(Receivers, RealReceiver, testing::ValuesIn(kReceivers),
                         [](const testing::TestParamInfo<ReceiverRow>& info) { return std::string(info.param.name); });

// ---- Creates: a client entity is made only from a payload that reads whole -----------------------------

constexpr uint32_t kMadeGuid = 7500;
// Each refused attempt takes the next GUID up. With two floats, three values each, and the short
// payload, one test uses at most 7600 to 7606, which stays clear of the entity made under 7500.
constexpr uint32_t kFirstUnmadeGuid = 7600;

// A create message's payload as its sender writes it, where its floats lie, and how much of it a reader
// cannot do without.
struct CreatePayload {
    // The floats are given as byte offsets into these bytes, so a test can overwrite one in place
    // without knowing the record's type.
    Bytes bytes;
    std::vector<uint32_t> floats;
    uint32_t required = 0;
};
// The offsets, the bytes and the required size all come from the same filled record, so they
// describe one layout. A record that carries a list, such as the jigsaw's statuses, has to be
// filled before it is passed in.
template <class Kind>
CreatePayload PayloadOf(Kind record) {
    message_kind_walk::FloatOffsets offsets;
    record.Fields(offsets);
    return {Written(record), offsets.m_auOffsets, Tavik_FieldList::GetRequiredSize(record)};
}

// One way a message makes a client entity; the variant picks a character type where one create message
// serves many classes.
struct CreateRow {
    // A string rather than a literal, because many rows build their names at run time from a
    // number.
    std::string name;
    // The id alone does not settle what is made: many rows share id 84 and differ in the
    // classification, which then picks the class.
    uint16_t id;
    uint16_t classification;
    // A plain function pointer cannot carry a loop's variable, so the loops that build rows hand
    // it over through the variant instead. Payloads that need no such choice ignore the argument.
    CreatePayload (*payload)(int32_t variant);
    int32_t variant = 0;
};
void PrintTo(const CreateRow& row, std::ostream* out) { *out << row.name; }

CreatePayload StaticObjectUpdate(int32_t /*variant*/) {
    KX_Msg_StaticObject_ClientUpdate update;
    update.m_xPhysical = PhysicalUpdate({4.0f, 0.0f, 1.0f});
    return PayloadOf(update);
}
CreatePayload UsableCreate(int32_t /*variant*/) { return PayloadOf(KX_Msg_UsableStaticObject_Create{}); }
// The limits are set so that each least angle lies below its greatest, -1 to 1 for yaw and -0.5 to
// 0.5 for pitch, and the emplacement made from the whole message has a range to turn in.
CreatePayload GunEmplacementCreate(int32_t /*variant*/) {
    KX_Msg_GunEmplacement_Create create;
    create.m_fMinYaw = -1.0f;
    create.m_fMaxYaw = 1.0f;
    create.m_fMinPitch = -0.5f;
    create.m_fMaxPitch = 0.5f;
    return PayloadOf(create);
}
CreatePayload DroneUpdate(int32_t /*variant*/) { return PayloadOf(KX_Msg_Decapitator_ClientUpdate{}); }
CreatePayload ProjectileUpdate(int32_t /*variant*/) {
    KX_Msg_Projectile_ClientUpdate update;
    update.m_xPhysical = PhysicalUpdate({1.0f, -2.0f, 3.0f});
    update.m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 5.0f);
    return PayloadOf(update);
}
// One character type has a create record of its own and gets it here; any other type is written
// into the common record. Both go out under the same message id and classification.
CreatePayload ActorCreate(int32_t characterType) {
    if (characterType == KX_Msg_DummyTolvo_Create::kCharacterType) {
        KX_Msg_DummyTolvo_Create create;
        create.m_xPosition = Tavik_Vector_3(1.0f, 0.0f, 2.0f);
        create.m_fHealth = 100.0f;
        return PayloadOf(create);
    }
    KX_Msg_Actor_Create create;
    create.m_xPosition = Tavik_Vector_3(1.0f, 0.0f, 2.0f);
    create.m_fHealth = 100.0f;
    create.m_iCharacterType = characterType;
    return PayloadOf(create);
}

// Gives names such as GunEmplacement0x8019. The longest text is 0x with eight digits and the
// closing null, 11 characters, which fits the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Built by a function and not laid out as a constant table, because the families of gun
// emplacements, wave NPCs, actors and projectiles are added by loops. To cover a new member of a
// family, add its number to the loop's list.
std::vector<CreateRow> CreateRows() {
    std::vector<CreateRow> rows = {
        {"CutsceneCameraTwin", Tavik_Msg_ServerCutsceneActorCamera::kMessageID, kCameraTwinClassification,
         [](int32_t) {
             Tavik_Msg_ServerCutsceneActorCamera pose;
             pose.m_xPosition = Tavik_Vector_3(5.0f, 0.0f, 0.0f);
             pose.m_fFieldOfView = 1.0f;
             return PayloadOf(pose);
         }},
        {"CutsceneSkinnedTwin", Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID, 0,
         [](int32_t) { return PayloadOf(TwinPose()); }},
        {"CutsceneShapeTwin", Tavik_Msg_ServerCutsceneActorShape::kMessageID, 0,
         [](int32_t) { return PayloadOf(Tavik_Msg_ServerCutsceneActorShape{}); }},
        {"CutsceneController", Tavik_Msg_CutsceneControllerStart::kMessageStart, 3,
         [](int32_t) { return PayloadOf(Tavik_Msg_CutsceneControllerStart{}); }},
        {"LookAtTrigger", Tavik_Msg_LookAtActive::kMessageID, 35,
         [](int32_t) { return PayloadOf(Tavik_Msg_LookAtActive{}); }},
        {"StaticObject", 84, kPropClassification, StaticObjectUpdate},
        {"DestructibleLight", 84, 9,
         [](int32_t) {
             Tavik_Message_DestructibleLight_ClientUpdate update;
             update.m_xPhysical = PhysicalUpdate({0.0f, -3.0f, 0.0f});
             return PayloadOf(update);
         }},
        {"ObjectiveMarker", 84, 0x8006, [](int32_t) { return PayloadOf(KX_Msg_MarkerPoint_Update{}); }},
        {"Drone", 84, 0x8016, DroneUpdate},
        {"Corpse", 84, 0x801A, StaticObjectUpdate},
        {"CutsceneSimpleVehicle", 84, 0x801D, [](int32_t) { return PayloadOf(KX_Msg_SimpleVehicle_ClientUpdate{}); }},
        {"PillBox", 84, 0x8028, [](int32_t) { return PayloadOf(KX_Msg_AutomatedTurret_ClientUpdate{}); }},
        {"LeadDrone", 84, 0x8033, DroneUpdate},
        {"DroneLauncher", 84, 0x803D, [](int32_t) { return PayloadOf(KX_Msg_DecapLauncher_ClientUpdate{}); }},
        {"Submarine", 84, 0x8043,
         [](int32_t) { return PayloadOf(PhysicalUpdate({0.0f, 2.0f, 40.0f})); }},
        {"TwinTurretMachine", 84, 0x8047, [](int32_t) { return PayloadOf(KX_Msg_Zizadozor_ClientUpdate{}); }},
        {"Shield", 84, 0x804F, StaticObjectUpdate},
        {"JigsawObject", 84, 0x8053,
         [](int32_t) {
             // The update holds only a pointer to the statuses, so the array has to be alive when
             // PayloadOf writes them out. Its two entries match the piece count and the status
             // count set below; change all three together.
             static const uint8_t kIntact[2] = {1, 1};
             KX_Msg_DestructibleJigsaw_ClientUpdate update;
             update.m_xStatic.m_xPhysical = PhysicalUpdate({2.0f, 0.0f, 2.0f});
             update.m_uNumPieces = 2;
             update.m_uStatusCount = 2;
             update.m_pucStatus = kIntact;
             return PayloadOf(update);
         }},
        {"AdvancedLight", Tavik_Msg_AdvancedLightCreate::kMessageID, 17,
         [](int32_t) { return PayloadOf(Tavik_Msg_AdvancedLightCreate{}); }},
        {"Door", Tavik_Msg_DoorCreate::kMessageID, 19, [](int32_t) { return PayloadOf(Tavik_Msg_DoorCreate{}); }},
        {"MultiplayerPickup", KX_Msg_MP_Pickup_Create::kMessageID, 0x800E,
         [](int32_t) { return PayloadOf(KX_Msg_MP_Pickup_Create{}); }},
        {"BiochipVolume", KX_Msg_BiochipVolume_Create::kMessageID, 0x8013,
         [](int32_t) { return PayloadOf(KX_Msg_BiochipVolume_Create{}); }},
        {"UsableObject", KX_Msg_GunEmplacement_Create::kMessageID, 0x8008, UsableCreate},
        {"MicroMineVolume", KX_Msg_GunEmplacement_Create::kMessageID, 0x801B, UsableCreate},
        {"SalvagePile", KX_Msg_ScavPile_Create::kMessageID, 0x8021,
         [](int32_t) { return PayloadOf(KX_Msg_ScavPile_Create{}); }},
        {"DroneTeam", KX_Msg_DecapitatorTeam_Create::kMessageID, 0x8066,
         [](int32_t) { return PayloadOf(KX_Msg_DecapitatorTeam_Create{}); }},
        {"TroopDropship", kVirudCreate, 0,
         [](int32_t) {
             KX_Msg_Virud_Create create;
             create.m_xPosition = Tavik_Vector_3(0.0f, -20.0f, 3.0f);
             create.m_fHealth = 200.0f;
             return PayloadOf(create);
         }},
        {"StuckGrenade", KX_Msg_StickyGrenade_Attach::kMessageID, 0x802F,
         [](int32_t) { return PayloadOf(KX_Msg_StickyGrenade_Attach{}); }},
        {"DrillProbe", KX_Msg_DrillProbe_Create::kMessageID, 0x8049,
         [](int32_t) { return PayloadOf(KX_Msg_DrillProbe_Create{}); }},
    };
    // These classifications share one message id and one record. The classification goes into the
    // name as well, because gtest needs a different name for each row.
    for (const uint16_t classification : {0x8019, 0x800B, 0x8026, 0x8031, 0x8035, 0x8039}) {
        rows.push_back({"GunEmplacement" + Hex(classification), KX_Msg_GunEmplacement_Create::kMessageID,
                        classification, GunEmplacementCreate});
    }
    // Every kind of wave NPC its standard update makes.
    for (const int32_t kind :
         {KX_ClientEntity_WaveNPC::kKindSandR, KX_ClientEntity_WaveNPC::kKindZovadazMan,
          KX_ClientEntity_WaveNPC::kKindSunLegion, KX_ClientEntity_WaveNPC::kKindDuzarerRiderDismounted,
          KX_ClientEntity_WaveNPC::kKindFlakCannon, KX_ClientEntity_WaveNPC::kKindHeavyArmouredRivu,
          KX_ClientEntity_WaveNPC::kKindAttackVirud, KX_ClientEntity_WaveNPC::kKindTraitorGeneralVirud}) {
        // The kind is used twice: in the name, to keep it unique, and as the variant, from which
        // the lambda fills the update's kind. The lambda cannot capture it, since the row stores a
        // plain function pointer.
        rows.push_back({"WaveNPCOfKind" + std::to_string(kind), KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID, 0,
                        [](int32_t variant) {
                            KX_Msg_WaveNPC_ClientUpdateStandard update;
                            update.m_xPosition = Tavik_Vector_3(3.0f, 0.0f, 3.0f);
                            update.m_iKind = variant;
                            return PayloadOf(update);
                        },
                        kind});
    }
    // Every character type the actor create message makes a client actor of.
    for (const int32_t type : {3, 4, 5, 8, 9, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27, 28, 29, 30, 31,
                               32, 33, 34, 35, 36, 37}) {
        // The type travels as the variant too, and ActorCreate picks the record from it, so type 3
        // becomes the row ActorOfType3.
        rows.push_back({"ActorOfType" + std::to_string(type), KX_Msg_Actor_Create::kMessageID, kNPCClassification,
                        ActorCreate, type});
    }
    // Every projectile classification the projectile update makes a twin of, and one it makes a plain
    // projectile of.
    for (const uint16_t classification :
         {0x8002, 0x801C, 0x801E, 0x801F, 0x8020, 0x8027, 0x8030, 0x8042, 0x802D, 0x803C, 0x802E, 0x802F, 0x8038,
          0x8045, 0x803A, 0x803E, 0x803F, 0x8044, 0x8048, 0x804B, 0x804C, 0x8051, 0x804D, 0x8050, 0x8052, 0x8014}) {
        rows.push_back({"Projectile" + Hex(classification), KX_Msg_Projectile_ClientUpdate::kMessageID, classification,
                        ProjectileUpdate});
    }
    return rows;
}

bool Made(uint32_t guid) { return Tavik_Entity_Client::s_xList.FindObject(guid) != nullptr; }

class ClientCreate : public RefusalWorld, public testing::WithParamInterface<CreateRow> {};

// The whole message makes the entity; the same message with its first or its last float not finite, or
// too short for what the entity reads, makes nothing, and a refused one is reported once.
TEST_P(ClientCreate, MakesItsEntityOnlyFromAPayloadThatReadsWhole) {
    const CreateRow& row = GetParam();
    message_kind_walk::RefusalRecorder refusals;
    const CreatePayload payload = row.payload(row.variant);
    RefusalWorld::ToClientEntity(kMadeGuid, row.id, row.classification, payload.bytes, 1.0f);
    ASSERT_TRUE(Made(kMadeGuid)) << "the whole message makes its entity";
    EXPECT_TRUE(refusals.m_axRefusals.empty());

    uint32_t guid = kFirstUnmadeGuid;
    std::vector<uint32_t> refusedFloats;
    if (!payload.floats.empty()) {
        // The first and the last float stand for the rest: a reader that checks only the start of
        // its record is caught by the last one. A payload with a single float names the same
        // offset twice, which repeats the check and does no harm.
        refusedFloats = {payload.floats.front(), payload.floats.back()};
    }
    for (const uint32_t offset : refusedFloats) {
        for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity()}) {
            SCOPED_TRACE(testing::Message() << "float at byte " << offset << " set to " << value);
            Bytes bytes = payload.bytes;
            // Written big-endian, as the payload's own floats are. Infinity is 7F 80 00 00 on the
            // wire; stored the other way round it would read back as a tiny finite number, and the
            // message would be accepted.
            Tavik_BigEndian::WriteFloat(bytes.data() + offset, value);
            refusals.m_axRefusals.clear();
            RefusalWorld::ToClientEntity(guid, row.id, row.classification, bytes, 1.0f);
            EXPECT_FALSE(Made(guid)) << "a refused payload makes nothing";
            EXPECT_EQ(refusals.m_axRefusals.size(), 1u) << "the refusal is reported once";
            // A fresh GUID for each attempt, so that an entity wrongly made by one attempt cannot
            // make the next look wrong as well.
            ++guid;
        }
    }
    // This guards the subtraction below: a required size of 0 is unsigned and would wrap round to
    // a huge length instead of giving -1.
    ASSERT_GT(payload.required, 0u);
    // One byte less than the reader needs, the longest payload that is still too short. If 20
    // bytes are required, the first 19 are sent, and anything optional after them is gone too.
    const Bytes cut(payload.bytes.begin(), payload.bytes.begin() + (payload.required - 1));
    refusals.m_axRefusals.clear();
    RefusalWorld::ToClientEntity(guid, row.id, row.classification, cut, 1.0f);
    EXPECT_FALSE(Made(guid)) << "a payload too short for its reader makes nothing";
    // The two failures are kept apart: a float that is not finite is reported as a refusal, while
    // a payload that is merely short makes nothing and leaves the recorder empty.
    EXPECT_TRUE(refusals.m_axRefusals.empty()) << "a short payload is no refusal";
}

INSTANTIATE_TEST_SUITE_P(Creates, ClientCreate, testing::ValuesIn(CreateRows()),
                         [](const testing::TestParamInfo<CreateRow>& info) { return info.param.name; });

// ---- A refused death or respawn: the two halves agree after it -----------------------------------------

constexpr uint32_t kServerNPC = 7700;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// What the server sends to its client halves meets, for one kind of message, a float made not a number
// on the way, as a line between two machines could deliver it.
class LineNoise {
public:
    // The member copies the table before the body runs, so both it and the static copy hold the
    // real functions. Only the two client-side entries are then replaced, and the rest of the
    // table keeps working as it did.
    LineNoise(uint16_t id, uint32_t offset) : m_xSaved(Tavik_Network::s_xEntityDelivery) {
        s_xDelivery = m_xSaved;
        s_usID = id;
        s_uOffset = offset;
        Tavik_Network::s_xEntityDelivery.m_pfnDeliverToClientEntity = &ToClientEntity;
        Tavik_Network::s_xEntityDelivery.m_pfnDeliverToPlayerEntity = &ToPlayerEntity;
    }
    ~LineNoise() { Tavik_Network::s_xEntityDelivery = m_xSaved; }
    // A copy would put the saved table back a second time, at whatever moment it happened to be
    // destroyed.
    LineNoise(const LineNoise&) = delete;
    LineNoise& operator=(const LineNoise&) = delete;

private:
    // Touches only messages of the chosen id that hold all four bytes of the float at the offset.
    // With offset 0 a message needs at least 4 bytes. Anything else passes on unchanged, so an
    // update sent along with the spoilt message arrives whole.
    static void Spoil(Tavik_Message* message) {
        if (message != nullptr && message->m_usID == s_usID && message->m_pData != nullptr &&
            message->m_uSize >= s_uOffset + 4) {
            Tavik_BigEndian::WriteFloat(message->m_pData + s_uOffset, kNaN);
        }
    }
    static bool ToClientEntity(Tavik_Message* message) {
        // The bytes are spoilt before the real delivery is called, so the receiver reads the bad
        // float as if it had come that way.
        Spoil(message);
        return s_xDelivery.m_pfnDeliverToClientEntity(message);
    }
    static bool ToPlayerEntity(Tavik_Message* message) {
        Spoil(message);
        return s_xDelivery.m_pfnDeliverToPlayerEntity(message);
    }

    // Static because the delivery table holds plain function pointers, which have no object to
    // look their settings up in.
    static inline Tavik_Network_EntityDelivery s_xDelivery;
    static inline uint16_t s_usID = 0;
    static inline uint32_t s_uOffset = 0;
    Tavik_Network_EntityDelivery m_xSaved;
};

// Each side's life as the other must see it: dead or not, and the health.
std::vector<float> LifeOf(const KX_ServerEntity_Actor& server) {
    return {server.GetHealth() <= 0.0f ? 1.0f : 0.0f, server.GetHealth()};
}
std::vector<float> LifeOf(const KX_ClientEntity_Actor& client) {
    return {client.IsActorDead() ? 1.0f : 0.0f, client.GetHealth()};
}

// A death whose record carries a shot direction that is not a number (the server's own record, made
// from the damage that killed it).
KX_Msg_Damage DamageWithoutADirection() {
    KX_Msg_Damage damage;
    damage.m_xDirection = Tavik_Vector_3(kNaN, 0.0f, 0.0f);
    damage.m_fTotalDamage = 150.0f;
    damage.m_uWeapon = 1;
    return damage;
}

class LifeOfBothHalves : public RefusalWorld {
protected:
    void SetUp() override {
        RefusalWorld::SetUp();
        // The server clock is global, so its value is kept and put back in TearDown; otherwise the
        // tests that run after this one would start from the time reached here.
        m_fSavedClock = Tavik_Timers::s_fServerAbsoluteTime;
        Tavik_Timers::s_fServerAbsoluteTime = 1.0f;
        Tavik_Timers::s_fLocalScaledTime = 1.0f;
    }
    void TearDown() override {
        RefusalWorld::TearDown();
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedClock;
    }
    // The server's frames go by: each message it sends (its updates on the server clock, its deaths on the
    // local one) is newer than the last.
    static void NextFrame() {
        Tavik_Timers::s_fServerAbsoluteTime += 0.1f;
        Tavik_Timers::s_fLocalScaledTime += 0.1f;
    }

    // A server NPC, its client twin made by its own create message, and its first update.
    KX_ServerActor_NPC* MakeNPCPair() {
        auto* const npc = new KX_ServerActor_NPC(kServerNPC);
        npc->SetCharType(kRivuInfantryman);
        npc->SetPosition(Tavik_Vector_3(1.0f, 0.0f, 2.0f));
        npc->SetHealth(100.0f);
        npc->MakeCreateMessage();
        NextFrame();
        npc->MakeClientUpdateMessage();
        return npc;
    }
    static KX_ClientEntity_Actor* TwinOf(uint32_t guid) { return KX_ClientEntity_Actor::s_xList.FindObject(guid); }

    // The server player and the local player under his GUID, after the server's first update.
    struct PlayerPair {
        KX_ServerActor_Player* server = nullptr;
        emplacement_test::GunPlayer* player = nullptr;
    };
    PlayerPair MakePlayerPair() {
        // Braces evaluate their members from left to right, so the server player is made before
        // the local one.
        PlayerPair pair{MakeServerPlayer(), MakeClientPlayer()};
        // A server player that could not be made is handed back as null for the test's own
        // assertion to report, instead of being used here.
        if (pair.server != nullptr) {
            NextFrame();
            pair.server->MakeClientUpdateMessage();
        }
        return pair;
    }

    // An ordinary death on the server, its record whole.
    static void KillOnTheServer(KX_ServerEntity_Actor& server) {
        KX_Msg_Damage damage;
        damage.m_fTotalDamage = 150.0f;
        NextFrame();
        server.MakeDeadByMessage(&damage);
    }

    float m_fSavedClock = 0.0f;
};

// The death's record and the death itself are taken apart here: the record with the bad direction
// has to be refused as a whole, and the client actor has to die nevertheless. Otherwise the server
// would have a dead NPC that still stood on the client.
TEST_F(LifeOfBothHalves, ARefusedDeathStillKillsTheNPCsClientHalf) {
    KX_ServerActor_NPC* const npc = MakeNPCPair();
    KX_ClientEntity_Actor* const twin = TwinOf(kServerNPC);
    ASSERT_NE(twin, nullptr);
    ASSERT_EQ(LifeOf(*twin), LifeOf(*npc)) << "both halves start alive";
    message_kind_walk::RefusalRecorder refusals;
    const KX_Msg_Damage damage = DamageWithoutADirection();
    NextFrame();
    npc->MakeDeadByMessage(&damage);
    EXPECT_EQ(refusals.m_axRefusals.size(), 1u) << "the death's record is refused, and reported once";
    EXPECT_EQ(LifeOf(*twin), LifeOf(*npc)) << "the client half is dead as the server's is";
    // Agreement alone would also hold if neither half had died, so the values are spelled out:
    // dead, with health 0.
    EXPECT_EQ(LifeOf(*twin), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(LifeOfBothHalves, ARefusedRespawnStillBringsTheNPCsClientHalfBack) {
    KX_ServerActor_NPC* const npc = MakeNPCPair();
    KX_ClientEntity_Actor* const twin = TwinOf(kServerNPC);
    ASSERT_NE(twin, nullptr);
    KillOnTheServer(*npc);
    ASSERT_TRUE(twin->IsActorDead());
    message_kind_walk::RefusalRecorder refusals;
    {
        // The respawn's place is spoilt on the way.
        LineNoise noise(KX_Msg_Actor_Respawn::kMessageID, 0);
        const Tavik_Vector_3 place(6.0f, 0.0f, 7.0f);
        const Tavik_Euler_3 facing(0.0f, 0.5f, 0.0f);
        NextFrame();
        // The respawn sends its messages from inside this call, so the noise has to be alive
        // around it. It ends with the block, before the later update is sent.
        npc->Respawn(&place, &facing);
    }
    // The update that goes out with the respawn does not add to the count, because the noise
    // spoils only messages with the respawn's id.
    EXPECT_EQ(refusals.m_axRefusals.size(), 1u);
    // The server's respawn sends its update at once: it brings the health across and shows the actor.
    EXPECT_EQ(LifeOf(*twin), LifeOf(*npc)) << "the client half is back as the server's is";
    EXPECT_EQ(LifeOf(*twin), (std::vector<float>{0.0f, 100.0f}));
    // Life and health could be right on an actor that is still hidden, so its visibility is
    // checked separately.
    EXPECT_FALSE(twin->IsInvisible());
    // A later, ordinary update is sent as well, to show that the recovery is not undone once
    // normal traffic goes on.
    NextFrame();
    npc->MakeClientUpdateMessage();
    EXPECT_EQ(LifeOf(*twin), LifeOf(*npc)) << "and stays so";
}

TEST_F(LifeOfBothHalves, ARefusedDeathStillKillsTheLocalPlayer) {
    const auto [server, player] = MakePlayerPair();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(LifeOf(*player), LifeOf(*server)) << "both halves start alive";
    message_kind_walk::RefusalRecorder refusals;
    const KX_Msg_Damage damage = DamageWithoutADirection();
    NextFrame();
    server->MakeDeadByMessage(&damage);
    EXPECT_EQ(refusals.m_axRefusals.size(), 1u);
    EXPECT_EQ(LifeOf(*player), LifeOf(*server)) << "the local player is dead as his server half is";
    // The player keeps a state of its own besides the actor's life, and a death that reached only
    // the actor would leave him in play with no health.
    EXPECT_EQ(player->GetPlayerState(), KX_PLAYER_STATE_DEAD);
}

TEST_F(LifeOfBothHalves, ARefusedRespawnLeavesTheLocalPlayerForTheServersNextUpdateToPlace) {
    const auto [server, player] = MakePlayerPair();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(player, nullptr);
    KillOnTheServer(*server);
    ASSERT_TRUE(player->IsActorDead());
    message_kind_walk::RefusalRecorder refusals;
    // Declared outside the block because it is needed again at the end, where the player's place
    // is compared with it.
    const Tavik_Vector_3 place(6.0f, 0.0f, 7.0f);
    {
        LineNoise noise(KX_Msg_Actor_Respawn::kMessageID, 0);
        const Tavik_Euler_3 facing(0.0f, 0.5f, 0.0f);
        NextFrame();
        server->Respawn(&place, &facing);
    }
    EXPECT_EQ(refusals.m_axRefusals.size(), 1u);
    // Checked before any further update is sent: being alive and in play must come from the
    // respawn message even though its record was refused. Health and place are looked at only
    // after the next update, which is what brings them.
    EXPECT_FALSE(player->IsActorDead()) << "the respawn brings the player back without its record";
    EXPECT_EQ(player->GetPlayerState(), KX_PLAYER_STATE_NORMAL) << "in play again";
    NextFrame();
    server->MakeClientUpdateMessage();
    EXPECT_EQ(LifeOf(*player), LifeOf(*server)) << "the next update brings the server's health across";
    EXPECT_EQ(LifeOf(*player), (std::vector<float>{0.0f, 100.0f}));
    const Tavik_Vector_3 where = player->GetCurrentPosition();
    // The comparison is exact, which suits these whole numbers, as a float holds 6, 0 and 7
    // without rounding.
    EXPECT_EQ((std::vector<float>{where.x, where.y, where.z}), (std::vector<float>{place.x, place.y, place.z}))
        << "and places him where the server has him";
}

// ---- One finite value does not throw a receiver off ----------------------------------------------------

class FiniteExtremes : public RefusalWorld {};

// A peer's update stamped further ahead of this machine's clock than a peer can honestly be is refused
// where it is received; the ordinary updates after it apply as if it had never come.
TEST_F(FiniteExtremes, AnUpdateStampedFarAheadIsRefusedAndTheOrdinaryOnesAfterItApply) {
    // Qualified, so that the free function is called whatever names the fixture inherits.
    KX_MessageRefusal_test_scope::MakeNPC(*this);
    ASSERT_FALSE(HasFatalFailure());
    BecomeClientOfARemoteServer();
    const KX_ClientEntity_Actor* const npc = KX_ClientEntity_Actor::s_xList.FindObject(kNPC);
    ASSERT_NE(npc, nullptr);
    message_kind_walk::RefusalRecorder refusals;
    // Stamps and health run on through all three far stamps. The first pass applies health 90 at
    // about 3.0 and 89 at about 3.1, the next 88 and 87, the last 86 and 85, so each ordinary
    // update is newer than the one before and can be told from it.
    float stamp = 3.0f;
    float health = 90.0f;
    for (const float far : {1.0e9f, 1.0e30f, std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(far);
        KX_Message_Actor_ClientUpdate update = ActorUpdate();
        // No ordinary update here carries 5, so finding it on the NPC means that the far-stamped
        // message was applied.
        update.m_fHealth = 5.0f;
        refusals.m_axRefusals.clear();
        RefusalWorld::FromPeer(Tavik_Network::ROUTE_CLIENT_ENTITY, kNPC, KX_Message_Actor_ClientUpdate::kMessageID,
                               kNPCClassification, Written(update), far);
        EXPECT_EQ(refusals.m_axRefusals.size(), 1u) << "the stamp is refused, and reported once";
        EXPECT_NE(npc->GetHealth(), 5.0f);
        // The ordinary stamps lie far below the refused one. A receiver that had kept the far
        // stamp as its latest would take these for old messages and drop them, and its health
        // would stay where it was.
        for (uint32_t next = 0; next < 2; ++next) {
            update.m_fHealth = health;
            RefusalWorld::FromPeer(Tavik_Network::ROUTE_CLIENT_ENTITY, kNPC, KX_Message_Actor_ClientUpdate::kMessageID,
                                   kNPCClassification, Written(update), stamp);
            EXPECT_EQ(npc->GetHealth(), health) << "an ordinary update after it applies";
            stamp += 0.1f;
            health -= 1.0f;
        }
    }
}

// A pose's quaternion is taken at unit length, whatever its size: the receiver's orientation stays a
// rotation. Each row poses one receiver from a quaternion and reads its orientation back.
struct PoseRow {
    // The pose step is given only the quaternion, so its place, time and other fields are fixed in
    // the row. The GUID says which entity the test reads back afterwards.
    const char* name;
    void (*make)(RefusalWorld& world);
    void (*pose)(const Tavik_Quat& orientation);
    uint32_t guid;
};
void PrintTo(const PoseRow& row, std::ostream* out) { *out << row.name; }

// The skinned twin's pose, turned as given, to the twin of the GUID.
void SendTwinPose(uint32_t guid, const Tavik_Quat& orientation, float time) {
    Tavik_Msg_ServerCutsceneActorHierarchy pose = TwinPose();
    pose.m_xOrientation = orientation;
    pose.m_fCutsceneTime += time;
    RefusalWorld::ToClientEntity(guid, Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID, 0, Written(pose), time);
}

// The rows cover the two moments at which an orientation is taken: the first pose, which makes the
// entity and so needs no make step, and a pose sent to an entity that already exists.
const PoseRow kPoses[] = {
    {"SkinnedTwin", [](RefusalWorld&) { SendTwinPose(kTwin, Tavik_Quat(), 1.0f); },
     [](const Tavik_Quat& orientation) { SendTwinPose(kTwin, orientation, 2.0f); }, kTwin},
    {"SkinnedTwinFirstPose", [](RefusalWorld&) {},
     [](const Tavik_Quat& orientation) { SendTwinPose(kNewTwin, orientation, 1.0f); }, kNewTwin},
    {"CameraTwinFirstPose", [](RefusalWorld&) {},
     [](const Tavik_Quat& orientation) {
         Tavik_Msg_ServerCutsceneActorCamera pose;
         pose.m_xOrientation = orientation;
         pose.m_fFieldOfView = 1.0f;
         RefusalWorld::ToClientEntity(kCameraTwin, Tavik_Msg_ServerCutsceneActorCamera::kMessageID,
                                      kCameraTwinClassification, Written(pose), 1.0f);
     },
     kCameraTwin},
    {"ObjectUpdate", MakeProp,
     [](const Tavik_Quat& orientation) {
         KX_Msg_StaticObject_ClientUpdate update;
         update.m_xPhysical = PhysicalUpdate({4.0f, 0.0f, 1.0f});
         update.m_xPhysical.m_xOrientation = orientation;
         RefusalWorld::ToClientEntity(kProp, KX_Msg_StaticObject_ClientUpdate::kMessageID, kPropClassification,
                                      Written(update), 2.0f);
     },
     kProp},
};

class HugeQuaternion : public RefusalWorld, public testing::WithParamInterface<PoseRow> {};

TEST_P(HugeQuaternion, TurnsTheReceiverByTheRotationItNames) {
    const PoseRow& row = GetParam();
    row.make(*this);
    ASSERT_FALSE(HasFatalFailure());
    // (h, 0, 0, 1) for a huge h names, to a float's precision, the half turn about x.
    const Tavik_Matrix_3x3 halfTurn = Tavik_Quat(1.0f, 0.0f, 0.0f, 0.0f).ToMatrix();
    // Squaring either size overflows a float: 1e30 squared is 1e60, against a greatest value of
    // about 3.4e38. A length worked out that way would be infinite, and dividing by it would lose
    // the rotation, so the quaternion has to be scaled in some other manner.
    for (const float huge : {1.0e30f, std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(huge);
        row.pose(Tavik_Quat(huge, 0.0f, 0.0f, 1.0f));
        auto* const entity = dynamic_cast<Tavik_Entity_Renderable*>(Tavik_Entity_Client::s_xList.FindObject(row.guid));
        // For the first-pose rows this also shows that the huge quaternion made its entity and was
        // not refused, as one with an infinite component would be.
        ASSERT_NE(entity, nullptr);
        const Tavik_Matrix_3x3 orientation = entity->GetCurrentOrientation();
        for (uint32_t rowIndex = 0; rowIndex < 3; ++rowIndex) {
            for (uint32_t column = 0; column < 3; ++column) {
                // After scaling, w is 1/h, so about 1e-30 for the smaller size. What it adds to
                // the matrix is far below the tolerance of 1e-6, which is left for ordinary
                // rounding.
                EXPECT_NEAR(orientation.m[rowIndex][column], halfTurn.m[rowIndex][column], 1.0e-6f)
                    << rowIndex << ", " << column;
            }
        }
        // Back to the rest pose for the next size.
        row.pose(Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(Poses, HugeQuaternion, testing::ValuesIn(kPoses),
                         [](const testing::TestParamInfo<PoseRow>& info) { return std::string(info.param.name); });

// A quaternion of no length names no rotation: the pose is refused whole, and reported once, and a twin
// that would be made from it is not.
TEST_F(FiniteExtremes, AQuaternionOfNoLengthIsRefused) {
    message_kind_walk::RefusalRecorder refusals;
    // Each component is finite, so a check for NaN and infinity alone would let this through. It
    // has to be caught by its length, which cannot be scaled to 1.
    const Tavik_Quat none(0.0f, 0.0f, 0.0f, 0.0f);
    SendTwinPose(kNewTwin, none, 1.0f);
    // The lone 0 is what TwinState gives when there is no twin under the GUID.
    EXPECT_EQ(TwinState(kNewTwin), std::vector<float>{0.0f}) << "no twin is made from it";
    EXPECT_EQ(refusals.m_axRefusals.size(), 1u);

    SendTwinPose(kTwin, Tavik_Quat(), 1.0f);
    const std::vector<float> before = TwinState(kTwin);
    // The refusal counted above is dropped here, so the last expectation counts only the second
    // pose.
    refusals.m_axRefusals.clear();
    // Sent at time 2, after the good pose at 1, so that its age gives the twin no reason to ignore
    // it.
    SendTwinPose(kTwin, none, 2.0f);
    EXPECT_EQ(TwinState(kTwin), before) << "a twin that has a pose keeps it";
    EXPECT_EQ(refusals.m_axRefusals.size(), 1u);
}

}  // namespace KX_MessageRefusal_test_scope
}  // namespace
