/*
 * Runs a mounted gun that one user holds at a time: taking it builds a server weapon for that
 * user, and giving it back removes the weapon and swings the gun to rest. While it is held, the
 * holder's command messages turn the gun and place the player, and update messages pass the state
 * on to clients. The yaw and pitch limits are offsets from the rest orientation, so reading a
 * record has to settle that orientation before it clamps the aim. Holder and weapon have to change
 * together, whichever path changes them.
 */
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ServerEntity_GunEmplacement> KX_ServerEntity_GunEmplacement::s_xList(32);

namespace {

using Orientation = KX_EmplacementOrientation;  // NOLINT: this file only

// The emplacement's own part of the record from version 1 on; version 3 adds the packed rest orientation.
struct EmplacementRecord {
    template <class Archive>
    void Fields(Archive& archive) {
        // The order of the fields is the layout of the record, so a new field belongs at the end
        // behind its own version test, as the packed rest is.
        archive(m_fMinYaw, m_fMaxYaw, m_fMinPitch, m_fMaxPitch);
        if (archive.GetVersion() >= 3) {
            archive(m_uPackedRest);
        }
    }

    float m_fMinYaw = 0.0f;
    float m_fMaxYaw = 0.0f;
    float m_fMinPitch = 0.0f;
    float m_fMaxPitch = 0.0f;
    uint32_t m_uPackedRest = 0;
};

uint32_t WeaponForClassification(uint16_t classification) {
    switch (classification) {
        case KX_ServerEntity_GunEmplacement::kFlakCannon:
            return 12;
        case KX_ServerEntity_GunEmplacement::kSideGun:
            return 21;
        case KX_ServerEntity_GunEmplacement::kZovadaz:
            return 13;
        case KX_ServerEntity_GunEmplacement::kHellCannon:
            return 18;
        default:
            // Any classification without a case of its own gets weapon 2, so a new kind of gun
            // needs a case here or an override of GetWeaponType.
            return 2;
    }
}

}  // namespace

KX_ServerEntity_GunEmplacement::KX_ServerEntity_GunEmplacement(uint32_t guid, uint16_t classification)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_TakeFocusObject(guid),
      m_fMinYaw(-Orientation::kPi),
      m_fMaxYaw(Orientation::kPi),
      m_fMinPitch(-0.5f * Orientation::kPi),
      m_fMaxPitch(0.5f * Orientation::kPi) {
    // GetWeaponType picks the weapon from the classification, so this has to be set before a
    // weapon is built.
    m_usClassification = classification;
    SetToggle(true);
    SetUseAnims(kUseAnim, kUseAnim, kUseAnim);
    s_xList.AddToList(this);
}

KX_ServerEntity_GunEmplacement::~KX_ServerEntity_GunEmplacement() {
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    m_pxWeapon = nullptr;
    s_xList.Remove(this);
}

uint32_t KX_ServerEntity_GunEmplacement::GetWeaponType() const { return WeaponForClassification(GetClassification()); }

void KX_ServerEntity_GunEmplacement::SetLimits(float minYaw, float maxYaw, float minPitch, float maxPitch) {
    m_fMinYaw = minYaw;
    m_fMaxYaw = maxYaw;
    m_fMinPitch = minPitch;
    m_fMaxPitch = maxPitch;
}

// ---- Holder and use -------------------------------------------------------------------------------------

void KX_ServerEntity_GunEmplacement::ReplaceWeapon(uint32_t userGuid) {
    // The old weapon goes first and the pointer is cleared, so the gun owns at most one weapon and
    // kHolderNone leaves it with none.
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    m_pxWeapon = nullptr;
    if (userGuid != kHolderNone) {
        m_pxWeapon = KX_Weapon::CreateServerWeapon(userGuid, GetWeaponType());
    }
}

// A user who is not a live actor is refused before anything changes, so the present holder keeps
// the gun and its weapon. kHolderNone skips that test and empties the gun. A repeated take by the
// same user still builds a fresh weapon.
bool KX_ServerEntity_GunEmplacement::TakeFocus(uint32_t userGuid) {
    if (userGuid != kHolderNone && !IsLiveActor(userGuid)) {
        return false;
    }
    m_uHolderGUID = userGuid;
    ReplaceWeapon(userGuid);
    return true;
}

void KX_ServerEntity_GunEmplacement::ReturnFocus(uint32_t userGuid) {
    KX_ServerEntity_TakeFocusObject::ReturnFocus(userGuid);
    ResetOrientation();
}

uint32_t KX_ServerEntity_GunEmplacement::Use(uint32_t userGuid) {
    // The time is stamped before the base class decides, so a refused use also restarts the period
    // that NoUsePeriodExpired measures.
    m_fLastUseTime = Tavik_Timers::s_fLocalScaledTime;
    return KX_ServerEntity_TakeFocusObject::Use(userGuid);
}

bool KX_ServerEntity_GunEmplacement::NoUsePeriodExpired() const {
    return Tavik_Timers::s_fLocalScaledTime - m_fLastUseTime > kNoUsePeriod;
}

// Tests bearing only, not range or line of sight. The angle is taken from the rest orientation and
// not from the current aim, so the answer does not change as the gun turns.
bool KX_ServerEntity_GunEmplacement::CanShootAt(const Tavik_Vector_3& position) const {
    Tavik_Vector_3 direction = position - GetPosition();
    const float length = direction.Length();
    // A target exactly at the gun's position would divide by zero; its direction stays the zero
    // vector, and the dot product is then 0.
    if (length > 0.0f) {
        direction = direction * (1.0f / length);
    }
    return direction.Dot(m_xRestOrientation.GetColumn(2)) >= kBearingCosine;
}

// ---- Aim ----------------------------------------------------------------------------------------------

void KX_ServerEntity_GunEmplacement::ResetOrientation() {
    // Rest means offset 0 from the rest orientation, or the nearest limit when 0 is out of range.
    // With pitch limits of 0.2268928 to 1.4137167 the gun settles 0.2268928 radians (13 degrees)
    // above its rest pitch, while yaw limits of -pi to pi leave the yaw at rest.
    const Tavik_Euler_3 rest = Orientation::SplitEuler(m_xRestOrientation);
    SetOrientation(Orientation::BuildEuler(Tavik_Euler_3(rest.x + Orientation::Clamp(0.0f, m_fMinPitch, m_fMaxPitch),
                                                         rest.y + Orientation::Clamp(0.0f, m_fMinYaw, m_fMaxYaw),
                                                         rest.z)));
}

// Limits are offsets from rest, so they are added to the rest angles before the comparison. Roll
// is not limited and passes through from the given orientation.
void KX_ServerEntity_GunEmplacement::ClampAndSetOrientation(const Tavik_Matrix_3x3& orientation, float yawLow,
                                                            float yawHigh, float pitchLow, float pitchHigh) {
    Tavik_Euler_3 angles = Orientation::SplitEuler(orientation);
    angles.y = Orientation::WrapPositive(angles.y);
    angles.x = Orientation::WrapPositive(angles.x);
    const Tavik_Euler_3 rest = Orientation::SplitEuler(m_xRestOrientation);
    // Wrapped limits can come out in reverse order, so a plain clamp would not do: with rest yaw 0
    // and limits of -0.5 and 0.5, the low one wraps to about 5.78 and the high one stays 0.5.
    angles.y = Orientation::ClampWrapped(angles.y, Orientation::WrapPositive(rest.y + yawLow), Orientation::WrapPositive(rest.y + yawHigh));
    angles.x = Orientation::ClampWrapped(angles.x, Orientation::WrapPositive(rest.x + pitchLow),
                            Orientation::WrapPositive(rest.x + pitchHigh));
    // When there is a physics body the angles are set on it, and the entity's own orientation is
    // set directly only without one.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetOrientationFromEuler(angles);
    } else {
        SetOrientation(Orientation::BuildEuler(angles));
    }
}

// ---- Entity ---------------------------------------------------------------------------------------------

void KX_ServerEntity_GunEmplacement::Update() {
    // An unheld gun does not run its weapon, but the base update runs either way.
    if (m_uHolderGUID != kHolderNone && m_pxWeapon != nullptr) {
        m_pxWeapon->Update();
    }
    KX_ServerEntity_TakeFocusObject::Update();
}

bool KX_ServerEntity_GunEmplacement::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_Msg_TakeFocus::kMessageID: {
            // The weapon is built for a user only once the take succeeds (TakeFocus does it): a request
            // naming no live actor leaves the holder armed as he was. A give-back still disarms the gun.
            KX_Msg_TakeFocus request;
            // Only a message whose source is this gun itself can disarm it here. The base handler
            // gets the message afterwards in every case.
            if (message->m_uSource == GetGuid() && Tavik_MessageData::Read(*message, request) &&
                request.m_uUserGUID == kHolderNone) {
                ReplaceWeapon(kHolderNone);
            }
            return KX_ServerEntity_TakeFocusObject::HandleMessage(message);
        }
        case KX_Msg_Player_Commands::kMessageID:
            HandlePlayerCommands(*message);
            // The command counts as handled even when HandlePlayerCommands ignores it for a short
            // payload or another emplacement's GUID.
            return true;
        case kMessageWeaponHit:
        case kMessageTracerFire:
            // Weapon messages can arrive when nobody holds the gun; with no weapon to take them,
            // the base class decides.
            if (m_pxWeapon != nullptr) {
                return m_pxWeapon->HandleMessage(message);
            }
            return KX_ServerEntity_TakeFocusObject::HandleMessage(message);
        default:
            return KX_ServerEntity_TakeFocusObject::HandleMessage(message);
    }
}

void KX_ServerEntity_GunEmplacement::HandlePlayerCommands(const Tavik_Message& message) {
    // Only the first 28 bytes are this object's; a shorter payload is no command.
    KX_Msg_GunEmplacement_HolderCommand commands;
    if (!Tavik_MessageData::Read(message, commands) || commands.m_uEmplacementGUID != GetGuid()) {
        return;
    }
    // The weapon gets the whole message, and gets it before the gun turns, so it handles the
    // command while the gun still has its previous orientation.
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->HandleMessage(&message);
    }
    // The holder's client clamps the aim; the server takes it as sent.
    SetOrientation(Orientation::BuildEuler(Tavik_Euler_3(commands.m_fPitch, commands.m_fYaw, 0.0f)));
    // The aim has been applied by now; when the holder is not a live player there is no player to
    // place, and the rest is skipped.
    KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(m_uHolderGUID);
    if (player == nullptr) {
        return;
    }
    player->SetPosition(commands.m_xPosition);
    if (Tavik_Dynamic_Object* const body = player->GetDynamicObject()) {
        body->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    // The bit is passed on both ways, so a command without it takes the player out of the crouched
    // box.
    player->SetCrouchedBox((commands.m_uStatus & kCommandCrouched) != 0);
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_GunEmplacement::GetChunkBufferSize() {
    // kPartSize has to cover what FillInChunkBuffer writes ahead of the take-focus part: the
    // version word, the four limits and the packed rest. Change the two together.
    return KX_ServerEntity_TakeFocusObject::GetChunkBufferSize() + kPartSize;
}

bool KX_ServerEntity_GunEmplacement::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Writing uses the current version whatever version was read, so an old record gains a stored
    // rest orientation when it is saved again.
    EmplacementRecord record;
    record.m_fMinYaw = m_fMinYaw;
    record.m_fMaxYaw = m_fMaxYaw;
    record.m_fMinPitch = m_fMinPitch;
    record.m_fMaxPitch = m_fMaxPitch;
    record.m_uPackedRest = Orientation::PackOrientation(m_xRestOrientation);
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{kRecordVersion}) &&
           Tavik_FieldList::Write(writer, record, kRecordVersion) && WriteTakeFocusRecord(writer);
}

bool KX_ServerEntity_GunEmplacement::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // The version word is peeked: a record of version 0 has no part of its own, and its first word is
    // the take-focus part's.
    Tavik_DataReader peek = reader;
    uint32_t version = 0;
    if (!peek.ReadU32(version)) {
        // The failed read was on the copy, so the error has to be set on the caller's reader as
        // well.
        reader.SetError();
        return false;
    }
    bool restFromBody = false;
    if (version != 0) {
        // The peek did not move the real reader. The word is skipped only when it belongs to this
        // part; for version 0 it must stay for ReadTakeFocusRecord, and the limits keep their
        // earlier values.
        reader.Skip(4);
        if (version <= kRecordVersion) {
            EmplacementRecord record;
            if (!Tavik_FieldList::Read(reader, record, version)) {
                reader.SetError();
                return false;
            }
            SetLimits(record.m_fMinYaw, record.m_fMaxYaw, record.m_fMinPitch, record.m_fMaxPitch);
            if (version >= 3) {
                m_xRestOrientation = Orientation::UnpackOrientation(record.m_uPackedRest);
            } else {
                // Versions 1 and 2 store no rest orientation. It is taken from the entity's own
                // orientation, which must wait until the take-focus part has been read.
                restFromBody = true;
            }
        }
    }
    if (!ReadTakeFocusRecord(reader)) {
        reader.SetError();
        return false;
    }
    // This has to come before the clamp below, which measures the limits from the rest
    // orientation.
    if (restFromBody) {
        m_xRestOrientation = GetOrientation();
    }
    // A record can name a holder without TakeFocus having run, so the weapon is built here. The
    // null test keeps a weapon that already exists from being overwritten and lost.
    if (m_uHolderGUID != kHolderNone && m_pxWeapon == nullptr) {
        m_pxWeapon = KX_Weapon::CreateServerWeapon(m_uHolderGUID, GetWeaponType());
    }
    ClampAndSetOrientation(GetOrientation(), m_fMinYaw, m_fMaxYaw, m_fMinPitch, m_fMaxPitch);
    // Set again after the read, so the constructor's choices hold whatever the record left in
    // them.
    SetUseAnims(kUseAnim, kUseAnim, kUseAnim);
    SetToggle(true);
    return true;
}

// ---- Messages to clients --------------------------------------------------------------------------------

void KX_ServerEntity_GunEmplacement::FillCreate(KX_Msg_GunEmplacement_Create& create) const {
    FillCreateMessage(create.m_xUsable);
    create.m_fMinYaw = m_fMinYaw;
    create.m_fMaxYaw = m_fMaxYaw;
    create.m_fMinPitch = m_fMinPitch;
    create.m_fMaxPitch = m_fMaxPitch;
    // Clients get the rest orientation as Euler angles, not in the packed form of the record. They
    // need it with the limits because the holder's client does the clamping.
    create.m_xRest = Orientation::SplitEuler(m_xRestOrientation);
}

void KX_ServerEntity_GunEmplacement::MakeCreateMessage(uint32_t machine) {
    KX_Msg_GunEmplacement_Create create;
    FillCreate(create);
    SendCreateMessage(create, machine);
}

void KX_ServerEntity_GunEmplacement::FillUpdate(KX_Msg_GunEmplacement_ClientUpdate& update) const {
    FillClientUpdate(update.m_xFocus);
    const KX_ServerEntity_Actor* const holder = KX_ServerEntity_Actor::FindEntity(m_uHolderGUID);
    // The flag goes out as 0 when no actor is found for the holder, which covers an unheld gun.
    update.m_ucHolderAnimFlag = holder != nullptr && holder->CheckAnimFlag(kHolderAnimFlag) ? 1 : 0;
}

void KX_ServerEntity_GunEmplacement::MakeClientUpdateMessage() {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_GunEmplacement_ClientUpdate::kMessageID,
                                     KX_Msg_GunEmplacement_ClientUpdate::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_GunEmplacement_ClientUpdate update;
    FillUpdate(update);
    if (!Tavik_MessageData::Write(update, *message)) {
        // Until Send takes it, the message belongs to this method, so a failed write has to
        // destroy it here.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    // Cleared only once an update has been sent; both early returns leave the refused use standing
    // for a later one.
    ClearRefusedUse();
}
