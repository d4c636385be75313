/*
 * Runs the authoritative side of a player: it builds the object, saves and restores its record,
 * takes in messages and reports the result to the client halves. HandleMessage is the way in; a
 * command message goes through ProcessPlayerCommands and HandleCommands, which set the place, the
 * weapon and the bits of m_uStatus. Update then reads those bits for weapon height, noise and
 * fire, and MakeClientUpdateMessage turns them into outgoing flags. Other objects (rifle volume,
 * double, focus object, parent) are held by GUID and looked up at each use, with 999 standing for
 * none, so one that has gone is simply not found.
 */
#include "game/player/KX_ServerActor_Player.h"

#include <new>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/ai/goals/KX_AI_ChipBuddies.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "game/core/KX_Connection.h"
#include "game/player/KX_Msg_PlantDodeza.h"
#include "game/machines/KX_ServerEntity_TakeFocusObject.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_Msg_ServerPlayer.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"
#include "game/weapons/KX_Weapon.h"

// The constructor adds each player and the destructor removes it, so the list holds no dangling
// entries. FindLive searches it by GUID.
Tavik_Hashed_List<KX_ServerActor_Player> KX_ServerActor_Player::s_xList(8);

const float KX_ServerActor_Player::s_fHoloDecoyLifetime = 45.0f;
const float KX_ServerActor_Player::s_fHoloDecoyCooldownTime = 60.0f;
const float KX_ServerActor_Player::s_fHoloDecoyFadeOutTime = 0.75f;

namespace {

constexpr int32_t kFootstepNoiseType = 5;
constexpr int32_t kRidingNoiseType = 2;

// The messages meant for the player's own machine: camera shakes, HUD texts and fields, hints, chip and
// helmet news, items and the rifle swap. The server half passes them on as they came.
bool IsForOwnersMachine(uint16_t id) {
    // HandleMessage asks this only after the health and ability handlers have declined, so an id
    // that those take is not forwarded from here, even when it is listed.
    switch (id) {
        case 0x8002:
        case 0x8003:
        case 0x8004:
        case 0x8008:
        case 0x8017:
        case 0x801D:
        case 0x8021:
        case 0x8022:
        case 0x8027:
        case 0x8028:
        case 0x8029:
        case 0x802C:
        case 0x8032:
        case 0x8033:
        case 0x8034:
        case KX_Msg_WatchVehicle::kMessageID:
            return true;
        default:
            return false;
    }
}
constexpr uint32_t kLogFlags = 0x1;
// A polygon flag that the default ignored set holds and the players' bodies must collide with.
constexpr uint16_t kBodyUnignoredPolyFlag = 0x1000;

// Teleports pass all three angles. Player commands carry only pitch and yaw, and pass a roll of
// zero.
Tavik_Matrix_3x3 OrientationFromAngles(float pitch, float yaw, float roll) {
    Tavik_Matrix_3x3 orientation;
    orientation.FromEuler(Tavik_Euler_3(pitch, yaw, roll));
    return orientation;
}

}  // namespace

// Sets up only what both ways of making a player share. The rifle volume, the double and the zero
// health of a multiplayer start belong to Create; a player made by CreateFromChunkBuffer gets none
// of them here.
KX_ServerActor_Player::KX_ServerActor_Player(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kPlayerStanding) {
    m_usClassification = kClassification;
    SetBBIndex(KX_BoundingBox_System::kPlayerStanding);
    SetHealth(kStartHealth);
    SetRespawnHealth(kStartHealth);
    // Marked as the client's twin of this body is: it steps up, and it collides with the polygons flagged
    // 0x1000 that other bodies pass through (the body keeps that second flag word as its ignored polygon flags).
    if (Tavik_Dynamic_Object* const body = GetDynamicObject()) {
        body->AddFlags(Tavik_Dynamic_Object::FLAG_STEPPER);
        // Only the one bit is cleared and the others keep their value: an ignored set of 0x1005
        // becomes 0x0005.
        body->SetIgnorePolyFlags(static_cast<uint16_t>(body->GetIgnorePolyFlags() & ~kBodyUnignoredPolyFlag));
    }
    s_xList.AddToList(this);
    // In a story game the one player's chip companions speak; they live as long as he does.
    if (KX_Settings::s_eGameType == 0) {
        // The companions are a single shared object tied to this GUID. Update and the destructor
        // compare that GUID before they touch it, so a player with another GUID neither drives nor
        // ends them.
        KX_AI_ChipBuddies::Create(guid);
    }
}

KX_ServerActor_Player::~KX_ServerActor_Player() {
    s_xList.Remove(this);
    // A multiplayer player gone frees the start point he had reserved.
    if (KX_Settings::s_eGameType != 0) {
        if (KX_ServerEntity_StartPoint* const start = KX_ServerEntity_StartPoint::GetStartPointReservedByPlayer(GetGuid())) {
            // 999 is the "no player" value. Without this the start point would stay reserved for a
            // GUID that has left the game.
            start->SetReservedBy(999);
        }
    }
    if (KX_Settings::s_eGameType == 0 && KX_AI_ChipBuddies::s_pxThis != nullptr &&
        KX_AI_ChipBuddies::s_pxThis->GetPlayerGuid() == GetGuid()) {
        KX_AI_ChipBuddies::Destroy();
    }
}

void KX_ServerActor_Player::SetAsDestroyed() {
    KX_ServerEntity_Actor::SetAsDestroyed();
    // The double is a separate entity known only by its GUID, so destroying the player does not
    // take it along by itself. Its client halves are told too, or they would be left standing.
    if (KX_ServerActor_DummyTolvo* const dummy = GetDummyTolvo()) {
        dummy->SetThisAndClientsAsDestroyed();
    }
}

// Returns null only when the player itself cannot be allocated. A double that cannot be allocated
// leaves m_uDummyTolvoGUID at 999 and the player is still returned, so users of GetDummyTolvo must
// expect null.
KX_ServerActor_Player* KX_ServerActor_Player::Create(uint32_t guid, const Tavik_Vector_3& position,
                                                     const Tavik_Matrix_3x3& orientation, bool flag) {
    KX_ServerActor_Player* const player = new (std::nothrow) KX_ServerActor_Player(guid);
    if (player == nullptr) {
        return nullptr;
    }
    player->SetPosition(position);
    player->SetOrientation(orientation);
    if (flag) {
        player->m_uStatus |= STATUS_CROUCHING;
        player->SetBBIndex(KX_BoundingBox_System::kPlayerCrouched);
    }
    if (KX_Settings::s_eGameType == 0) {
        player->TakeRifleVolume();
    } else {
        // A multiplayer player enters through the respawn his first update asks for.
        player->SetHealth(0.0f);
        player->SetRespawnHealth(0.0f);
    }
    // The player keeps the GUID and not the pointer: the double can go away on its own, and
    // GetDummyTolvo then gives null instead of a stale address.
    if (player->GetDummyTolvo() == nullptr) {
        if (KX_ServerActor_DummyTolvo* const dummy = new (std::nothrow) KX_ServerActor_DummyTolvo(guid, kGuidNone)) {
            player->m_uDummyTolvoGUID = dummy->GetGuid();
        }
    }
    return player;
}

// Can be called again without harm: while the stored GUID still finds a live volume it returns at
// once, and neither makes a second volume nor sends the message again.
void KX_ServerActor_Player::TakeRifleVolume() {
    if (KX_ServerEntity_BiochipPlacementVolume::s_xList.FindObject(m_uDodezaVolumeGUID, false) != nullptr) {
        return;
    }
    // A player made again (after a load) takes the rifle volume the level already has.
    KX_ServerEntity_BiochipPlacementVolume* volume = nullptr;
    // The loop ends at the first volume of the rifle's chip type, because its condition also tests
    // that nothing has been found yet. Volumes of other chip types are passed over.
    for (Tavik_Hashed_List_It<KX_ServerEntity_BiochipPlacementVolume> it(KX_ServerEntity_BiochipPlacementVolume::s_xList,
                                                                          false);
         !it.Done() && volume == nullptr; it.Next(false)) {
        if (it.GetCurrent() != nullptr && it.GetCurrent()->GetChipType() == KX_ServerEntity_BiochipPlacementVolume::kChipDodeza) {
            volume = it.GetCurrent();
        }
    }
    if (volume == nullptr) {
        volume = KX_ServerEntity_BiochipPlacementVolume::Create();
    }
    if (volume == nullptr) {
        return;
    }
    // The GUID is stored before TellOwnerRifleVolume runs, since that message carries the member's
    // value. The settings below are applied to a volume found in the level as well as to a new
    // one, so both start out not usable and with the same animations.
    m_uDodezaVolumeGUID = volume->GetGuid();
    volume->SetChipType(KX_ServerEntity_BiochipPlacementVolume::kChipDodeza);
    volume->SetUsableActive(false);
    volume->SetUseAnims(kRifleUseAnim, kRifleSwitchOffAnim, 0);
    TellOwnerRifleVolume();
}

// A failed read still returns the player and reports the failure through the stream's error state,
// so the caller has to check the stream as well as the pointer. When memory runs out the result is
// null and this function leaves the stream untouched.
KX_ServerActor_Player* KX_ServerActor_Player::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerActor_Player* const player = new (std::nothrow) KX_ServerActor_Player(guid);
    if (player != nullptr && !player->m_xCreationData.Keep(data)) {
        data.SetError();
    }
    return player;
}

KX_ServerActor_Player* KX_ServerActor_Player::FindLive(uint32_t guid) { return s_xList.FindObject(guid, false); }

void KX_ServerActor_Player::RestoreHealth() {
    if (GetHealth() < m_fMaxHealth) {
        SetHealth(m_fMaxHealth);
    }
}

// ---- Save record ----------------------------------------------------------------------------------------

template <typename Work>
auto KX_ServerActor_Player::WithoutFire(Work work) {
    const float spread = m_fFireSpreadTimer;
    const float burn = m_fBurnTimeLeft;
    const uint32_t instigator = m_uFireInstigator;
    // All three fire values are saved before this call, because it overwrites them together. They
    // are put back once the work has returned, so the live player burns on as before.
    SetFireState(0.0f, 0.0f, 999);
    const auto result = work();
    SetFireState(spread, burn, instigator);
    return result;
}

uint32_t KX_ServerActor_Player::GetChunkBufferSize() {
    // The record is written without the fire (a restored player does not burn on), and the fire adds to
    // the actor's part while it burns.
    return WithoutFire([this] { return 4 + KX_ServerEntity_Actor::GetChunkBufferSize() + kChunkBytesAfterActor; });
}

bool KX_ServerActor_Player::FillInChunkBuffer(Tavik_DataWriter& writer) {
    writer << kChunkVersion;
    // A restored player gets back the health its reserve would have brought, and never less than two
    // thirds of its start.
    const float health = GetHealth();
    // With a respawn health of 100 the floor is about 66.7. Health 30 with a reserve of 20 gives
    // 50 and is saved as 66.7; health 80 with a reserve of 10 is saved as 90.
    const float twoThirds = GetRespawnHealth() * (2.0f / 3.0f);
    const float saved = health + m_fRegenerationReserve;
    // The actor's part of the record takes the health from the object itself, so the saved value
    // is put in for the length of the write. The real health goes back before the result is
    // tested, so a failed write does not change the living player.
    SetHealth(saved > twoThirds ? saved : twoThirds);
    const bool actorWritten =
        !writer.IsInError() && WithoutFire([this, &writer] { return KX_ServerEntity_Actor::FillInChunkBuffer(writer); });
    SetHealth(health);
    if (!actorWritten) {
        return false;
    }
    const uint32_t flags = (IsCrouched() ? SAVE_CROUCHING : 0u) |
                           ((m_uStatus & STATUS_HIDDEN_AS_HOLOGRAM) != 0 ? SAVE_HIDDEN_AS_HOLOGRAM : 0u) |
                           ((m_uStatus & STATUS_REGENERATION) != 0 ? SAVE_REGENERATION : 0u);
    // The order must match the reads in InitialiseFromChunkBuffer. The flags have their own SAVE_
    // bits, apart from the STATUS_ bits, so the status word can be rearranged without breaking
    // existing records.
    writer << m_uDodezaVolumeGUID << m_uFocusObjectGUID << m_uDummyTolvoGUID << m_fMaxHealth << flags;
    return !writer.IsInError();
}

bool KX_ServerActor_Player::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    reader >> version;
    if (reader.IsInError() || !KX_ServerEntity_Actor::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    // The reserve is not a field of the record: FillInChunkBuffer has already added it to the
    // saved health. Keeping an old reserve here would heal the player twice for the same hit.
    m_fRegenerationReserve = 0.0f;
    m_uStatus &= ~STATUS_UNDERSLUNG_FIRE;
    // Records older than the first with the player's own fields hold the actor's part alone; a later
    // version is read for the fields this one knows.
    if (version < kOldestChunkVersion) {
        TellOwnerRifleVolume();
        return true;
    }
    // The fields are read into locals and copied to the members only once the reader shows no
    // error, so a record that ends early leaves the GUIDs, maximum health and status flags as they
    // were. The actor's part has been applied by then.
    uint32_t volume = 0;
    uint32_t focus = 0;
    uint32_t decoy = 0;
    float maxHealth = m_fMaxHealth;
    uint32_t flags = 0;
    reader >> volume >> focus >> decoy;
    // Versions 11 to 13 have the flags directly after the three GUIDs. Reading a maximum health
    // from them would swallow the flags word, so the current maximum is kept instead.
    if (version >= kChunkVersion) {
        reader >> maxHealth;
    }
    reader >> flags;
    if (reader.IsInError()) {
        return false;
    }
    m_uDodezaVolumeGUID = volume;
    m_uFocusObjectGUID = focus;
    m_uDummyTolvoGUID = decoy;
    m_fMaxHealth = maxHealth;
    // Crouching is saved by every version; the hologram flag from 12 and regeneration from 13.
    m_uStatus &= ~(STATUS_CROUCHING | STATUS_HIDDEN_AS_HOLOGRAM | STATUS_REGENERATION);
    m_uStatus |= (flags & SAVE_CROUCHING) != 0 ? STATUS_CROUCHING : 0u;
    if (version >= 12 && (flags & SAVE_HIDDEN_AS_HOLOGRAM) != 0) {
        m_uStatus |= STATUS_HIDDEN_AS_HOLOGRAM;
    }
    if (version >= 13 && (flags & SAVE_REGENERATION) != 0) {
        m_uStatus |= STATUS_REGENERATION;
    }
    TellOwnerRifleVolume();
    return true;
}

// Sends whatever GUID is held, 999 included. It has to be called after m_uDodezaVolumeGUID
// changes, as nothing here watches that member.
void KX_ServerActor_Player::TellOwnerRifleVolume() {
    if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageRifleVolume, 4, GetClassification(), nullptr)) {
        Tavik_DataWriter writer(message->m_pData, message->m_uSize);
        writer << m_uDodezaVolumeGUID;
        Send(message, Tavik_Network::ROUTE_MACHINE_OF_PLAYER);
    }
}

// ---- Place ----------------------------------------------------------------------------------------------

Tavik_Vector_3 KX_ServerActor_Player::GetPosition() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetPosition() : m_xPosition;
}

Tavik_Matrix_3x3 KX_ServerActor_Player::GetOrientation() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetOrientation() : m_xOrientation;
}

void KX_ServerActor_Player::SetPosition(const Tavik_Vector_3& position) {
    // The copy is written along with the base call so that GetPosition still has an answer when
    // the player has no dynamics object. SetOrientation keeps its copy for the same reason.
    m_xPosition = position;
    KX_ServerEntity_Actor::SetPosition(position);
}

void KX_ServerActor_Player::SetOrientation(const Tavik_Matrix_3x3& orientation) {
    m_xOrientation = orientation;
    KX_ServerEntity_Actor::SetOrientation(orientation);
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ServerActor_Player::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    // A held emplacement sees his messages first; it declines those it leaves to him.
    if (m_uFocusObjectGUID != KX_ServerEntity_TakeFocusObject::kHolderNone) {
        if (KX_ServerEntity_TakeFocusObject* const focus = KX_ServerEntity_TakeFocusObject::FindEntity(m_uFocusObjectGUID)) {
            if (focus->HandleMessage(message)) {
                return true;
            }
        }
    }
    // Each payload is read whole or not at all: a short one is taken without effect.
    if (HandleHealthMessage(message) || HandleAbilityMessage(message)) {
        return true;
    }
    if (IsForOwnersMachine(message->m_usID)) {
        Tavik_Network::Forward(message, Tavik_Network::ROUTE_MACHINE_OF_PLAYER, GetGuid(), false);
        return true;
    }
    switch (message->m_usID) {
        case kMessageDestroy:
            if (!Tavik_Network::IsExternalNetworkActive()) {
                SetThisAndClientsAsDestroyed();
            } else if (!m_bDestroyPending) {
                // The far machines are given time to hear of it first.
                m_bDestroyPending = true;
                m_fDestroyDelay = kDeferredDestroyTime;
            }
            return true;
        case kMessageCreateRequest:
            MakeCreateMessage();
            return true;
        case 0x8015:
        case 0x808B:
            // Meant for other kinds of actor: a player takes them without effect.
            return true;
        case kMessagePlantDodeza: {
            KX_Msg_PlantDodeza plant;
            if (Tavik_MessageData::Read(*message, plant)) {
                PlantDodezaAtPosition(plant.m_xSpot, plant.m_fYaw);
            }
            return true;
        }
        case kMessageBiochipEvent: {
            KX_Msg_BiochipEvent event;
            if (!Tavik_MessageData::Read(*message, event)) {
                return true;
            }
            // Only events that name this player are recorded in his own counters, while the
            // companions below are handed the event whichever GUID it holds.
            if (event.m_uPlayerGuid == GetGuid()) {
                m_uLastBiochipEvent = event.m_uCode;
                ++m_uBiochipEventCount;
            }
            // The rifle's own events carry no player: the companions get both words as they came.
            KX_AI_ChipBuddies::Event(event.m_uCode, event.m_uPlayerGuid);
            return true;
        }
        case kMessageDecoyRequest: {
            KX_Msg_HoloDecoyRequest request;
            if (Tavik_MessageData::Read(*message, request)) {
                ProcessDummyTolvoMode(request);
            }
            return true;
        }
        case KX_ServerEntity_MicroMine::kMessageDetonate:
            // The owner's detonate order reaches every one of his live mines.
            for (Tavik_Hashed_List_It<KX_ServerEntity_MicroMine> it(KX_ServerEntity_MicroMine::s_xList, false);
                 !it.Done(); it.Next(false)) {
                if (it.GetCurrent()->GetFirerGuid() == GetGuid()) {
                    it.GetCurrent()->HandleMessage(message);
                }
            }
            return true;
        case KX_Msg_Player_Commands::kMessageID: {
            // Short commands are taken without effect, the weapon step included.
            // So are commands whose place or aim is not finite: the server takes the place as sent.
            KX_Msg_Player_Commands commands;
            if (Tavik_MessageData::Read(*message, commands)) {
                ProcessPlayerCommands(commands, message->m_fTime);
                // While he works an emplacement its weapon fires, not the one he carries.
                KX_Weapon* const weapon = GetCurrentWeapon();
                if (weapon != nullptr && m_uFocusObjectGUID == KX_ServerEntity_TakeFocusObject::kHolderNone) {
                    weapon->HandleMessage(message);
                }
            }
            return true;
        }
        case kMessageRegenerationOff:
            m_uStatus &= ~STATUS_REGENERATION;
            return true;
        case kMessageRegenerationOn:
            m_uStatus |= STATUS_REGENERATION;
            return true;
        case kMessageDecoyVisible:
            m_uStatus &= ~STATUS_HIDDEN_AS_HOLOGRAM;
            return true;
        case kMessageMaxHealth: {
            KX_Msg_ServerPlayer_MaxHealth payload;
            if (!Tavik_MessageData::Read(*message, payload)) {
                return true;
            }
            // A message whose source is this player is not sent back to his own machine. One from
            // elsewhere is passed on, so that the owner learns the new maximum.
            if (message->m_uSource != GetGuid()) {
                Tavik_Network::Forward(message, Tavik_Network::ROUTE_MACHINE_OF_PLAYER, GetGuid(), true);
            }
            m_fMaxHealth = payload.m_fMaxHealth;
            // The refill also moves the respawn health, which sets the floor used by
            // FillInChunkBuffer: a refill to 150 raises the least saved health from about 66.7 to
            // 100. Without the refill only the limit changes and the current health is left alone,
            // even above it.
            if (payload.m_ucRefill != 0) {
                SetHealth(m_fMaxHealth);
                SetRespawnHealth(m_fMaxHealth);
            }
            return true;
        }
        case kMessageTeleport: {
            KX_Msg_Teleport teleport;
            if (!Tavik_MessageData::Read(*message, teleport)) {
                return true;
            }
            // The commands keep their old place until the owner acknowledges the teleport.
            m_uStatus |= STATUS_TELEPORT_PENDING;
            if ((teleport.m_ucFlags & KX_Msg_Teleport::kFlagCrouched) != 0) {
                m_uStatus |= STATUS_CROUCHING;
            } else {
                m_uStatus &= ~STATUS_CROUCHING;
            }
            SetPosition(teleport.m_xPosition);
            SetOrientation(OrientationFromAngles(teleport.m_xEuler.x, teleport.m_xEuler.y, teleport.m_xEuler.z));
            if (m_pxDynamicObject != nullptr) {
                // Clears the movement the body had at the old place, so that it is not carried
                // over to the new one.
                m_pxDynamicObject->ResetMovement();
            }
            Tavik_Network::Forward(message, Tavik_Network::ROUTE_CLIENT_ENTITY, GetGuid(), false);
            return true;
        }
        default:
            return KX_ServerEntity_Actor::HandleMessage(message);
    }
}

void KX_ServerActor_Player::ProcessPlayerCommands(const KX_Msg_Player_Commands& commands, float time) {
    // The count and the copy of the last commands are kept for a dead player too. The stance,
    // place, weapon and animation change only while he has health.
    ++m_uCommandsReceived;
    m_xLastCommands = commands;
    if (GetHealth() > 0.0f) {
        HandleCommands(commands.GetCommands());
        // Tested before the position is used, so the command that carries the acknowledgement is
        // also the first whose place is accepted. The command byte has already been applied above,
        // teleport or not.
        if ((m_uStatus & STATUS_TELEPORT_PENDING) != 0 &&
            (commands.m_uStatus & KX_Msg_Player_Commands::STATUS_ACKNOWLEDGE) != 0) {
            m_uStatus &= ~STATUS_TELEPORT_PENDING;
        }
        if ((m_uStatus & STATUS_TELEPORT_PENDING) == 0) {
            // The client owns the player's position: the server takes it as sent. Two commands with the
            // same (or an older) stamp give no time to divide by: the last velocity stays.
            const float elapsed = time - m_fLastCommandTime;
            if (elapsed > 0.0f) {
                // Has to come before SetPosition, because GetPosition must still give the old
                // place. A move of 0.5 in 0.1 seconds gives a velocity of 5 per second.
                m_xVelocity = (commands.m_xPosition - GetPosition()) * (1.0f / elapsed);
            }
            // The dynamics leave the body where the client put it.
            if (m_pxDynamicObject != nullptr) {
                m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
            }
            SetPosition(commands.m_xPosition);
            SetOrientation(OrientationFromAngles(commands.m_fPitch, commands.m_fYaw, 0.0f));
        }
        const uint32_t weaponId =
            commands.GetStatusBits(KX_Msg_Player_Commands::kWeaponTypeShift, KX_Msg_Player_Commands::kSixBits);
        const KX_Weapon* const current = GetCurrentWeapon();
        // Bare hands count as weapon type 0 on both sides, so an id of 0 with no weapon held
        // changes nothing. An id of 0 while a weapon is held puts it away by setting null.
        if (KX_Weapon::IsDifferentWeapon(current != nullptr ? current->GetType() : 0u, weaponId)) {
            SetCurrentWeapon(weaponId != 0 ? KX_Weapon::CreateServerWeapon(GetGuid(), weaponId) : nullptr);
            KX_Connection::Log(kLogFlags, u"Server player %u takes up weapon %u", GetGuid(), weaponId);
        }
        // The animation takes bits 8 to 15 of the status word, so the old byte is masked out
        // before the new one is merged. An animation of 0x12 is stored as 0x1200, and
        // GetPrimaryAnimByte shifts it back down.
        m_uStatus = (m_uStatus & ~(0xFFu << kStatusAnimShift)) | (static_cast<uint32_t>(commands.m_ucAnim) << kStatusAnimShift);
        if ((commands.m_uStatus & KX_Msg_Player_Commands::STATUS_HEALTH_PACK) != 0) {
            SetAnimFlag(kAnimFlagHealthPack);
        }
    }
    // Stamped for dead players and during a pending teleport as well. The first velocity
    // afterwards is then divided by the time since the previous command, not by the whole pause.
    m_fLastCommandTime = time;
}

void KX_ServerActor_Player::SetCrouchedBox(bool crouched) {
    if (crouched) {
        SetBBIndex(KX_BoundingBox_System::kPlayerCrouched);
        m_uStatus |= STATUS_CROUCHING;
    } else if ((m_uStatus & STATUS_CROUCHING) != 0) {
        SetBBIndex(KX_BoundingBox_System::kPlayerStanding);
        m_uStatus &= ~STATUS_CROUCHING;
    }
}

void KX_ServerActor_Player::HandleCommands(uint8_t commands) {
    SetCrouchedBox((commands & KX_Msg_Player_Commands::COMMAND_CROUCHED) != 0);
    // Read before the bits are cleared below. The first command of a roll gives ROLLING without
    // WAS_ROLLING, the next gives both, and the command that ends it leaves WAS_ROLLING alone.
    // Update needs the first of these patterns to recognise the start of a roll.
    const bool wasRolling = (m_uStatus & STATUS_ROLLING) != 0;
    m_uStatus &= ~(STATUS_BLIND_FIRING | STATUS_IN_COVER | STATUS_WAS_ROLLING | STATUS_ROLLING);
    m_uStatus |= (commands & KX_Msg_Player_Commands::COMMAND_BLIND_FIRING) != 0 ? STATUS_BLIND_FIRING : 0u;
    m_uStatus |= (commands & KX_Msg_Player_Commands::COMMAND_HUGGING) != 0 ? STATUS_IN_COVER : 0u;
    m_uStatus |= wasRolling ? STATUS_WAS_ROLLING : 0u;
    m_uStatus |= (commands & COMMAND_ROLLING) != 0 ? STATUS_ROLLING : 0u;
    if ((commands & KX_Msg_Player_Commands::COMMAND_GRENADE_THROWN) != 0) {
        SetAnimFlag(kAnimFlagGrenadeThrown);
    }
    // One mine for every command that holds the drop: the timer restarts while it has run out.
    if ((commands & KX_Msg_Player_Commands::COMMAND_MINE_LAID) != 0) {
        // A negative timer means that no launch is running, and zero makes one due. The timer is
        // left alone while a spread is pending, both here and in the release branch below, so a
        // command with or without the drop bit neither restarts nor cancels the spread.
        if (m_fMineTimer < 0.0f && !m_bMineSpreadPending) {
            m_fMineTimer = 0.0f;
        }
        m_uMinesRemaining = 1;
    } else if (m_fMineTimer >= 0.0f && !m_bMineSpreadPending) {
        m_fMineTimer = -1.0f;
    }
}

bool KX_ServerActor_Player::ShouldMakeMovementNoiseForAI() const {
    // A hidden hologram makes no sound the AI could hear.
    return GetHealth() > 0.0f && !(IsHoloDecoy() && (m_uStatus & STATUS_HIDDEN_AS_HOLOGRAM) != 0);
}

void KX_ServerActor_Player::CreateMovementNoiseForAI() {
    // Riding needs both the flag and a real parent. The noise then carries 100 units in place of
    // 15 and has its own noise type, while the sound id stays the same.
    const bool riding = (GetPhysicalObjectFlags() & FLAG_PARENT_RELATIVE) != 0 && m_uParentEntity != 999;
    Tavik_AI_Sound_System::TriggerSoundForAI(GetPosition(), riding ? kRidingNoiseRange : kFootstepRange, GetGuid(),
                                             kFootstepSound,
                                             static_cast<Tavik_AI_Sound_Type>(riding ? kRidingNoiseType : kFootstepNoiseType),
                                             true, 1.0f);
}

void KX_ServerActor_Player::MakeCreateMessage() {
    KX_ServerEntity_Actor::MakeCreateMessage();
    // Makes sure that the next MakeClientUpdateMessage is not skipped in an Internet game, so that
    // a newly created client twin soon gets the player's present state.
    m_bUpdateDue = true;
}

void KX_ServerActor_Player::UseParentRelativeDynamics(uint32_t parentGuid, const Tavik_Matrix_3x3& relativeOrientation,
                                                      const Tavik_Vector_3& relativePosition) {
    // The parent and the flag are recorded even if no message can be made.
    // CreateMovementNoiseForAI reads both, and StopUsingParentRelativeDynamics resets both.
    m_uParentEntity = parentGuid;
    SetPhysicalObjectFlags(GetPhysicalObjectFlags() | FLAG_PARENT_RELATIVE);
    KX_Msg_RideParent ride;
    ride.m_uParentGuid = parentGuid;
    ride.m_xOrientation = relativeOrientation;
    ride.m_xPosition = relativePosition;
    if (Tavik_Message* const message =
            Tavik_Network::CreateMessage(KX_Msg_RideParent::kMessageID, KX_Msg_RideParent::kDataSize, GetClassification(), nullptr)) {
        if (Tavik_MessageData::Write(ride, *message)) {
            Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
        } else {
            // A message that will not be sent has to be destroyed here, since nothing else holds
            // it.
            Tavik_Network::DestroyMessage(message);
        }
    }
}

void KX_ServerActor_Player::StopUsingParentRelativeDynamics() {
    m_uParentEntity = 999;
    SetPhysicalObjectFlags(GetPhysicalObjectFlags() & ~FLAG_PARENT_RELATIVE);
    if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageStopRiding, 0, GetClassification(), nullptr)) {
        Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    }
}

void KX_ServerActor_Player::Update() {
    // In an Internet game this allows one client update per Update: MakeClientUpdateMessage clears
    // it and returns early until it is set again.
    m_bUpdateDue = true;
    if (GetHealth() <= 0.0f && KX_Settings::s_eGameType != 0) {
        KX_GameRules::RequestRespawn(GetGuid());
    }
    if (m_bDestroyPending) {
        m_fDestroyDelay -= Tavik_Timers::s_fGameTime;
        if (m_fDestroyDelay <= 0.0f) {
            m_bDestroyPending = false;
            SetThisAndClientsAsDestroyed();
        }
    }
    if (KX_Weapon* const weapon = GetCurrentWeapon()) {
        // The weapon is held at the hands: y points down, so raising subtracts.
        const float height = IsCrouched() ? kCrouchedWeaponHeight : kWeaponHeight;
        // With the feet at y = 10 the weapon is held at 8.25 when standing and at 9.25 when
        // crouched. It is placed before its own update, so that it works from this frame's
        // position.
        weapon->SetPositionAndOrientation(GetPosition() - Tavik_Vector_3(0.0f, height, 0.0f), GetOrientation());
        weapon->Update();
    }
    HandleMicromines();
    if (KX_Settings::s_eGameType == 0 && KX_AI_ChipBuddies::s_pxThis != nullptr &&
        KX_AI_ChipBuddies::s_pxThis->GetPlayerGuid() == GetGuid()) {
        KX_AI_ChipBuddies::Update();
    }
    UpdateRegeneration();
    UpdateDecoyFlicker();
    if (m_fHitMessageDelay > 0.0f) {
        m_fHitMessageDelay -= Tavik_Timers::s_fGameTime;
        m_fHitMessageDelay = m_fHitMessageDelay < 0.0f ? 0.0f : (m_fHitMessageDelay > 1.0f ? 1.0f : m_fHitMessageDelay);
    }
    // The first frame of a roll may put a fire out.
    if (IsBurning() && (m_uStatus & STATUS_ROLLING) != 0 && (m_uStatus & STATUS_WAS_ROLLING) == 0 &&
        Tavik_Random::s_xSharedGenerator.GetUniformFloat() < kRollDousesFire) {
        KX_ServerEntity_PhysicalObject::StopBeingOnFire(false);
    }
    KX_ServerEntity_Actor::Update();
}

void KX_ServerActor_Player::MakeClientUpdateMessage() {
    // Returning here also skips the clearing of the animation flags and the private status. A flag
    // raised between two sent updates therefore stays set and goes out with the next one.
    if (Tavik_Network::s_bIsPlayingOnInternet && !m_bUpdateDue) {
        return;
    }
    m_bUpdateDue = false;
    if (IsCrouched()) {
        // Crouching is a lasting state, but the flags are cleared after each update, so it is
        // raised anew each time. This must come before FillTolvo gathers the player's state.
        SetAnimFlag(kAnimFlagCrouching);
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Message_Tolvo_ClientUpdate::kMessageID, KX_Message_Tolvo_ClientUpdate::kDataSize, GetClassification(), nullptr);
    if (message != nullptr) {
        KX_Message_Tolvo_ClientUpdate update;
        update.FillTolvo(*this);
        if ((m_uStatus & STATUS_IN_COVER) != 0) {
            update.m_usFlags |= KX_Message_Tolvo_ClientUpdate::FLAG_IN_COVER;
        }
        if (m_bDestroyPending) {
            update.m_usFlags |= KX_Message_Tolvo_ClientUpdate::FLAG_DESTROY_PENDING;
        }
        update.m_ucPrimaryAnim = GetPrimaryAnimByte();
        if (GetHealth() <= 0.0f) {
            // A dead player sends no animation flags, so one raised just before his death does not
            // play on the body.
            for (uint32_t& word : update.m_auAnimFlags) {
                word = 0;
            }
        }
        if (Tavik_MessageData::Write(update, *message)) {
            Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
        } else {
            Tavik_Network::DestroyMessage(message);
        }
    }
    // The flags are one-shot events such as a thrown grenade. Left set, they would be reported
    // again in the next update. They are cleared even when no message could be made.
    GetAnimFlags().ClearAll();
    MakeClientUpdateMessageForPlayer();
}

void KX_ServerActor_Player::MakeClientUpdateMessageForPlayer() {
    m_bMicroMinesPlaced = KX_ServerEntity_MicroMine::GetNumMines(GetGuid()) > 0;
    // The reserve is added in, so the owner is told the health he will have once it has flowed
    // back. Moving points from the reserve to health leaves the sum, and so the word, unchanged
    // and causes no new send.
    const uint32_t word = KX_Msg_PlayerOnlyUpdate::PackWord(GetHealth() + m_fRegenerationReserve, m_bMicroMinesPlaced);
    if (word != m_uLastPrivateStatus) {
        // A changed word goes out on this call and the next two, if it stays the same. A further
        // change during those repeats starts the count again at three.
        m_uPrivateStatusResendsLeft = kPrivateStatusResends;
    } else if (m_uPrivateStatusResendsLeft == 0 && m_fPrivateStatusClock <= kPrivateStatusResendTime) {
        // The clock advances by a fixed 0.1 per call and not by elapsed time, so an unchanged word
        // is repeated after about thirty quiet calls. That repeat is a single send, as the count
        // of resends stays at zero.
        m_fPrivateStatusClock += kPrivateStatusClockStep;
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_PlayerOnlyUpdate::kMessageID, KX_Msg_PlayerOnlyUpdate::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_PlayerOnlyUpdate update;
    update.m_uWord = word;
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    // The router finds the owner's machine by the source, the player's GUID. The status carries this
    // machine's scaled clock rather than the network's stamp.
    message->m_uDestination = Tavik_Network::ROUTE_MACHINE_OF_PLAYER;
    message->m_uSource = GetGuid();
    message->m_fTime = Tavik_Timers::s_fLocalScaledTime;
    Tavik_Network::Send(message, true, false);
    if (m_uPrivateStatusResendsLeft > 0) {
        --m_uPrivateStatusResendsLeft;
    }
    m_fPrivateStatusClock = 0.0f;
    // Stored only after the send. If the message could not be made or written, the word still
    // differs on the next call and is tried again with its full count of resends.
    m_uLastPrivateStatus = word;
}
