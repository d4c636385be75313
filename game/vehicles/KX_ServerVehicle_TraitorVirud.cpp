/*
 * Runs the server side of an armed dropship that follows a track, breaks off to hover and turn
 * towards a near player, and fires a nose cannon. An active update goes through the vehicle's
 * update, the hover step, the target search and then the aiming, so the cannon works from the pose
 * already reached in that frame. One timer, m_fHoverTimer, serves both states: it times the hover
 * itself and then the pause before the next one. UpdateSight leaves its target in m_uGunTarget,
 * where 999 means none; Update aims at it and the client update carries it.
 */
#include "game/vehicles/KX_ServerVehicle_TraitorVirud.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_CheatSystem.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_DropshipClientUpdate.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_VehicleSight.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// Index into the cheat table. While it is set, GetTargetPlayer finds nobody and UpdateSight takes
// up no new target.
constexpr int32_t kTraitorCheatIgnorePlayers = 8;

}  // namespace

// Given in the dropship's own axes and turned by its orientation in GetCannonPosition: unrotated
// at (10, -20, 30), the muzzle is at (10.5, -20, 33).
const Tavik_Vector_3 KX_ServerVehicle_TraitorVirud::xCANNON_POS(0.5f, 0.0f, 3.0f);
Tavik_Hashed_List<KX_ServerVehicle_TraitorVirud> KX_ServerVehicle_TraitorVirud::s_xList(2);

// The first two bases are virtual ones, so this class has to initialise them itself. The last
// sight check starts at the current time, which overrides the header's default of 0.
KX_ServerVehicle_TraitorVirud::KX_ServerVehicle_TraitorVirud(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(kBoundingBox),
      KX_ServerActor_Vehicle(guid, kBoundingBox),
      m_fLastSightCheck(Tavik_Timers::s_fLocalScaledTime) {
    m_usClassification = kClassification;
    SetCharType(kCharType);
    SetSkin(kSkin);
    // Creation can yield no weapon; the dropship then flies unarmed, which is why Update tests the
    // cannon for null.
    if (KX_Weapon* const cannon = KX_Weapon::CreateServerWeapon(guid, kCannonWeapon)) {
        cannon->SetAI(true);
        SetCurrentWeapon(cannon);
    }
    SetHealth(kHealth);
    SetRespawnHealth(kHealth);
    SetBBIndex(kBoundingBox);
    SetSkinHash(kSkin);
    m_uAnimationHash = kRestAnimation;
    ResetCollisionObject();
    s_xList.AddToList(this);
}

// Leaving the list here keeps FindTraitorVirud from returning a destroyed dropship.
KX_ServerVehicle_TraitorVirud::~KX_ServerVehicle_TraitorVirud() { s_xList.Remove(this); }

KX_ServerVehicle_TraitorVirud* KX_ServerVehicle_TraitorVirud::CreateFromChunkBuffer(uint32_t guid,
                                                                                    Tavik_Chunk_Stream& data) {
    auto* const dropship = new (std::nothrow) KX_ServerVehicle_TraitorVirud(guid);
    if (dropship != nullptr) {
        // The dropship is returned even if its record fails to read, so the caller has to look at
        // the stream's error state.
        ReadCreationRecord(*dropship, data);
    }
    return dropship;
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerVehicle_TraitorVirud::GetChunkBufferSize() {
    // The own part is four bytes of version and four of flags; it has to grow with whatever
    // FillInChunkBuffer writes.
    return KX_ServerActor_Vehicle::GetChunkBufferSize() + kOwnChunkBytes;
}

bool KX_ServerVehicle_TraitorVirud::FillInChunkBuffer(Tavik_DataWriter& writer) {
    writer << kChunkVersion;
    if (writer.IsInError() || !KX_ServerActor_Vehicle::FillInChunkBuffer(writer)) {
        return false;
    }
    writer << m_uFlags;
    return !writer.IsInError();
}

bool KX_ServerVehicle_TraitorVirud::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // After a refused vehicle record the reader is not behind it: the flags would come from its middle.
    const bool vehicleReadable = KX_ServerActor_Vehicle::IsReadableRecord(reader);
    if (!KX_ServerActor_Vehicle::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    if (vehicleReadable && version == kChunkVersion) {
        uint32_t flags = 0;
        // Read into a local, so that a record cut short here leaves the present flags alone.
        if (!reader.ReadU32(flags)) {
            return false;
        }
        m_uFlags = flags;
    }
    return true;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ServerVehicle_TraitorVirud::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == kMessageActivate) {
        m_uFlags &= ~FLAG_PLAYER_SEEN;
        KX_ServerActor_Vehicle::HandleMessage(message);
        // An activation counts as handled whatever the vehicle's handler answered.
        return true;
    }
    return KX_ServerActor_Vehicle::HandleMessage(message);
}

void KX_ServerVehicle_TraitorVirud::MakeClientUpdateMessage() {
    KX_Msg_Virud_ClientUpdate update;
    update.m_uGunTarget = m_uGunTarget;
    KX_DropshipClientUpdate::Send(*this, update);
}

void KX_ServerVehicle_TraitorVirud::Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) {
    KX_ServerActor_Vehicle::Respawn(position, orientation);
    m_uFlags &= ~FLAG_PLAYER_SEEN;
}

// ---- Frame ----------------------------------------------------------------------------------------------

Tavik_Vector_3 KX_ServerVehicle_TraitorVirud::GetCannonPosition() const {
    return GetPosition() + GetOrientation() * xCANNON_POS;
}

void KX_ServerVehicle_TraitorVirud::Update() {
    KX_ServerActor_Vehicle::Update();
    if (!IsActive()) {
        return;
    }
    // Counts down on the track as well as in a hover, so the pause between hovers runs out in
    // flight.
    m_fHoverTimer -= Tavik_Timers::GetGameTimeSlice();
    if (m_uState == STATE_HOVERING) {
        UpdateHovering();
    }
    UpdateSight();
    KX_Weapon* const cannon = GetCurrentWeapon();
    if (cannon == nullptr) {
        return;
    }
    const Tavik_Vector_3 muzzle = GetCannonPosition();
    cannon->SetPosition(muzzle);
    if (m_uGunTarget != 999) {
        // A target that has left the actor list is not aimed at; the cannon's own update below
        // still runs.
        if (const KX_ServerEntity_Actor* const target = KX_ServerEntity_Actor::s_xList.FindObject(m_uGunTarget)) {
            KX_VehicleSight::AimCannon(*cannon, target->GetPosition() - muzzle);
        }
    }
    UpdateCannonWeapon(*cannon);
}

void KX_ServerVehicle_TraitorVirud::UpdateMoving(const KX_Vehicle_Track* track) {
    KX_ServerActor_Vehicle::UpdateMoving(track);
    // The timer must have run below zero, so a hover cannot start again during the pause set at
    // the end of the last one.
    if (GetTargetPlayer() != nullptr && m_fHoverTimer < 0.0f) {
        m_uState = STATE_HOVERING;
        // A random hover length: a draw of 0.5 gives 2 seconds.
        m_fHoverTimer = 1.0f + 2.0f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    }
}

KX_ServerActor_Player* KX_ServerVehicle_TraitorVirud::GetTargetPlayer() const {
    if (KX_CheatSystem::s_abCheatStatus[kTraitorCheatIgnorePlayers]) {
        return nullptr;
    }
    return KX_VehicleSight::FindNearPlayer(GetPosition(), kHoverRange, GetGuid());
}

void KX_ServerVehicle_TraitorVirud::UpdateSight() {
    if (!KX_VehicleSight::CannonSearchDue(Tavik_Timers::GetGameTimeSlice(), kSightInterval, m_fSightHold,
                                          m_fLastSightCheck, m_uGunTarget)) {
        return;
    }
    if (KX_CheatSystem::s_abCheatStatus[kTraitorCheatIgnorePlayers]) {
        return;
    }
    const KX_ServerEntity_Actor* const target =
        KX_VehicleSight::FindCannonTargetAhead(GetCannonPosition(), GetOrientation(), kSightRange, GetGuid());
    if (target == nullptr) {
        return;
    }
    m_uGunTarget = target->GetGuid();
    m_fSightHold = kSightHold;
    // Other actors can be targets too, but only one found in the player list sets the flag and
    // sends the messages.
    if ((m_uFlags & FLAG_PLAYER_SEEN) == 0 && KX_ServerActor_Player::s_xList.FindObject(m_uGunTarget) != nullptr) {
        m_uFlags |= FLAG_PLAYER_SEEN;
        SendStaticMessages(KX_NPCACTOR_STATICMESSAGE_SIGHTING);
    }
}

void KX_ServerVehicle_TraitorVirud::UpdateHovering() {
    const Tavik_Quat current = Tavik_Quat::FromRotationMatrix(GetOrientation());
    // Time is up: the goal is now the track's orientation at the present distance, and the hover
    // lasts until the dropship has turned back to it.
    if (m_fHoverTimer <= 0.0f) {
        const KX_Vehicle_Track* const track = FindCurrentTrack();
        if (track == nullptr) {
            return;
        }
        Tavik_Matrix_3x3 trackOrientation;
        track->GetOrientationFromDistance(m_fDistance, &trackOrientation);
        m_xHoverOrientation = Tavik_Quat::FromRotationMatrix(trackOrientation);
        // The dot product of unit quaternions is the cosine of half the angle between them, so
        // 0.99 means within about 16 degrees. The absolute value is needed because q and -q are
        // the same rotation.
        if (std::fabs(m_xHoverOrientation.Dot(current)) >= 0.99f) {
            m_fHoverTimer = kHoverPause;
            m_uState = STATE_FOLLOWING_TRACK;
        }
    } else if (const KX_ServerActor_Player* const player = GetTargetPlayer()) {
        Tavik_Matrix_3x3 towards;
        Tavik_Maths::OrientationFromDirection(towards, player->GetPosition() - GetPosition());
        Tavik_Euler_3 angles;
        angles.FromMatrix(towards);
        // Limits the pitch to 0.392699 radians, 22.5 degrees, either way; with a player steeply
        // below or above, the yaw still follows in full.
        angles.x = std::fmax(-kMaxHoverPitch, std::fmin(kMaxHoverPitch, angles.x));
        Tavik_Matrix_3x3 clamped;
        clamped.FromEuler(angles);
        m_xHoverOrientation = Tavik_Quat::FromRotationMatrix(clamped);
    }
    // With no player found during the hover, the last goal stays in force and the turn towards it
    // goes on.
    const Tavik_Quat turned = KX_VehicleSight::Slerp(current, m_xHoverOrientation, Tavik_Timers::GetGameTimeSlice());
    SetOrientation(turned.ToMatrix());
}
