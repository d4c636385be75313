/*
 * Damage, fire, attachment, teleports and saved state of server objects meet here. A damage
 * message goes through HandleMessage to TakeDamageByMessage, which may push the body, light a fire
 * and lower the health; lethal damage, a plain kill and a burnt-out fire all end in
 * MakeDeadByMessage. Update runs the fire timers, then the engine's update, then places a rigidly
 * attached object from the relative pose AttachToObject stored. Rigid attachment and the
 * independent dynamics share m_uParentEntity, and FLAG_PARENT_RELATIVE tells them apart. Saving
 * and loading go through one record whose flag bits say which optional parts follow.
 */
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

#include <type_traits>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_DamageBlock.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

namespace {

constexpr uint32_t kNoGuid = Tavik_Entity::kGuidNone;
// Only these two bits travel between m_uObjectFlags and the record; the record's burning and
// parent bits share the same word, so both directions mask with this.
constexpr uint32_t kSavedObjectFlags =
    KX_ServerEntity_PhysicalObject::OBJECT_FLAG_SAVED | KX_ServerEntity_PhysicalObject::OBJECT_FLAG_NO_PUSH;
// The weapon id whose kills the statistics count apart.
constexpr uint32_t kFlaggedKillWeapon = 4;
// Impulse per point of damage: 40 damage adds an impulse of length 2.0 along the hit direction.
constexpr float kPushPerDamage = 0.05f;
constexpr float kFireDeathDamage = 1000.0f;

// Stops the walk at the first kill move that has the GUID in `user` as a participant.
bool FindKillMoveParticipant(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* user) {
    // The type test must come before the cast below, which checks nothing itself. Returning true
    // lets the walk go on to the next cutscene.
    if (cutscene == nullptr || *cutscene == nullptr ||
        (*cutscene)->GetCutsceneType() != KX_Cutscene_KillMove::kCutsceneType) {
        return true;
    }
    const auto* const killMove = static_cast<const KX_Cutscene_KillMove*>(*cutscene);
    if (!killMove->HasParticipant(*static_cast<const uint32_t*>(user))) {
        return true;
    }
    // The return value only steers the walk, so the answer goes back to IsInKillMove through this
    // static.
    KX_ServerEntity_PhysicalObject::s_bIsKillMoveParticipant = true;
    return false;
}

// The orientation as the three angles the teleport message carries; straight up or down has no roll.
Tavik_Vector_3 EulerFromOrientation(const Tavik_Matrix_3x3& m) {
    Tavik_Euler_3 angles;
    angles.FromMatrix(m);
    return {angles.x, angles.y, angles.z};
}

}  // namespace

// ---- Hittable object ---------------------------------------------------------------------------------------------

Tavik_Hashed_List<KX_ServerEntity_HittableObject> KX_ServerEntity_HittableObject::s_xList(32);

// Tavik_Entity_Server is a virtual base, so the most derived class constructs it and the kNoGuid
// named here is never used. A derived class that leaves the GUID out of its own initialiser list
// would not get one from here.
KX_ServerEntity_HittableObject::KX_ServerEntity_HittableObject() : Tavik_Entity_Server(kNoGuid) {
    s_xList.AddToList(this);
}

KX_ServerEntity_HittableObject::~KX_ServerEntity_HittableObject() { s_xList.Remove(this); }

void KX_ServerEntity_HittableObject::GetHeadPosition(Tavik_Vector_3& out) const {
    const KX_ClientEntity_HittableObject* const client = KX_ClientEntity_HittableObject::s_xList.FindObject(GetGuid());
    if (client != nullptr) {
        client->GetHeadPosition(out);
    }
}

// ---- Physical object ---------------------------------------------------------------------------------------------

float KX_ServerEntity_PhysicalObject::s_fFallingDamageThreshold = 12.5f;
float KX_ServerEntity_PhysicalObject::s_fFallingDamageScale = 10.0f;
bool KX_ServerEntity_PhysicalObject::s_bIsKillMoveParticipant = false;
Tavik_Hashed_List<KX_ServerEntity_PhysicalObject> KX_ServerEntity_PhysicalObject::s_xList(32);

// Both engine bases named here are virtual, so these arguments count only if this class itself is
// the most derived one; a subclass has to name them again with its own values.
KX_ServerEntity_PhysicalObject::KX_ServerEntity_PhysicalObject()
    : Tavik_Entity_Server(kNoGuid), Tavik_ServerEntity_PhysicalObject(-1) {
    SetHealth(kStartHealth);
    s_xList.AddToList(this);
}

KX_ServerEntity_PhysicalObject::~KX_ServerEntity_PhysicalObject() {
    s_xList.Remove(this);
    // A rider or a carrier deleted while the independent dynamics hold its body (by a script's destroy,
    // say) must not stay in that system.
    KX_Dynamics::ForgetDynamicObject(m_pxDynamicObject);
}

const KX_DamageBlock* KX_ServerEntity_PhysicalObject::GetResistance() const { return nullptr; }

// The flag is cleared before each walk because the callback only ever sets it; without that, one
// hit would make every later call answer true. The static is shared by all objects, so its value
// means something only straight after the walk.
bool KX_ServerEntity_PhysicalObject::IsInKillMove(uint32_t guid) {
    s_bIsKillMoveParticipant = false;
    Tavik_Cutscene_System::TraverseCurrentCutscenes(&FindKillMoveParticipant, &guid);
    return s_bIsKillMoveParticipant;
}

void KX_ServerEntity_PhysicalObject::Update() {
    if (IsBurning()) {
        UpdateFire();
    }
    Tavik_ServerEntity_PhysicalObject::Update();
    // While another system drives the body, the last recorded impulse is kept instead of being
    // overwritten.
    if (m_pxDynamicObject != nullptr && !m_pxDynamicObject->IsExcludedFromMainUpdate()) {
        m_fLastVerticalImpulse = m_pxDynamicObject->GetLinImpulse().y;
    }
    // A rider of the independent dynamics system is placed by that system; only a rigid attachment is
    // followed here (its relative placement would otherwise pin the rider to the parent's origin).
    if (m_uParentEntity == kNoGuid || (m_uPhysicalObjectFlags & FLAG_PARENT_RELATIVE) != 0) {
        return;
    }
    // The parent is looked up by GUID on each update and no pointer is kept, so a deleted parent
    // leaves nothing dangling. The object then stays where it is, still linked, and follows again
    // if an object with that GUID registers.
    KX_ServerEntity_PhysicalObject* const parent = s_xList.FindObject(m_uParentEntity);
    if (parent == nullptr) {
        return;
    }
    const Tavik_Matrix_3x3 parentOrientation = parent->GetOrientation();
    // The reverse of AttachToObject: the stored offset is turned into the world by the parent's
    // orientation. With an unturned parent at (10, 0, 5) and an offset of (0, 0, 2), the object
    // lands at (10, 0, 7).
    const Tavik_Vector_3 position = parent->GetPosition() + parentOrientation.Transform(m_xRelativePosition);
    SetLinVelocity(parent->GetVelocity());
    SetPosition(position);
    SetOrientation(parentOrientation * m_xRelativeOrientation);
}

bool KX_ServerEntity_PhysicalObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return Tavik_ServerEntity_PhysicalObject::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageDamage: {
            // A damage message without its whole payload carries no damage.
            KX_Msg_Damage damage;
            if (!message->HasData(KX_Msg_Damage::kDataSize) || !Tavik_MessageData::Read(*message, damage)) {
                return false;
            }
            TakeDamageByMessage(&damage);
            return true;
        }
        case kMessageKill:
            // The test makes a repeated kill harmless even where a subclass overrides MakeDead;
            // the message counts as handled either way.
            if (GetHealth() > 0.0f) {
                MakeDead();
            }
            return true;
        case kMessageImpactReport: {
            KX_Msg_ImpactRelay relay;
            if (!message->HasData(KX_Msg_ImpactReport::kDataSize) || !Tavik_MessageData::Read(*message, relay.m_xReport)) {
                return true;
            }
            // The hit position is in this object's frame, so the receivers need the GUID to know
            // which object it belongs to.
            relay.m_uObjectGuid = GetGuid();
            Tavik_Message* const out =
                Tavik_Network::CreateMessage(KX_Msg_ImpactRelay::kMessageID, KX_Msg_ImpactRelay::kDataSize, 0, nullptr);
            if (out == nullptr) {
                return true;
            }
            if (!out->HasData(KX_Msg_ImpactRelay::kDataSize) || !Tavik_MessageData::Write(relay, *out)) {
                // A message that could not be filled is never sent, so it has to be destroyed
                // here.
                Tavik_Network::DestroyMessage(out);
                return true;
            }
            // The reporter made its effect already; everyone else sees it through the relay.
            out->m_uDestination = Tavik_Network::ROUTE_CLIENTS_BUT_OWNER;
            out->m_uSource = message->m_uSource;
            Tavik_Network::Send(out, true, true);
            return true;
        }
        default:
            return Tavik_ServerEntity_PhysicalObject::HandleMessage(message);
    }
}

// An object asked to attach to itself is treated like one with no parent, since following itself
// would add its own offset on each update. FLAG_PARENT_RELATIVE is left alone, and while it is set
// Update does not follow the parent, so a rider must leave the independent dynamics first.
bool KX_ServerEntity_PhysicalObject::AttachToObject(uint32_t parentGuid) {
    KX_ServerEntity_PhysicalObject* const parent = parentGuid == GetGuid() ? nullptr : s_xList.FindObject(parentGuid);
    if (parent == nullptr) {
        SetPhysicalObjectFlags(m_uPhysicalObjectFlags & ~FLAG_ATTACHED);
        m_uParentEntity = kNoGuid;
        m_xRelativePosition = Tavik_Vector_3();
        m_xRelativeOrientation.SetIdentity();
        return false;
    }
    m_uParentEntity = parentGuid;
    const Tavik_Matrix_3x3 parentOrientation = parent->GetOrientation();
    // For a rotation the transpose is the inverse, so this brings the world offset into the
    // parent's frame. With an unturned parent at (10, 0, 0) and this object at (12, 1, 0), (2, 1,
    // 0) is stored.
    m_xRelativePosition = parentOrientation.TransposeTransform(GetPosition() - parent->GetPosition());
    m_xRelativeOrientation = parentOrientation.Transposed() * GetOrientation();
    SetPhysicalObjectFlags(m_uPhysicalObjectFlags | FLAG_ATTACHED);
    return true;
}

void KX_ServerEntity_PhysicalObject::UseParentRelativeDynamics(uint32_t parentGuid,
                                                                const Tavik_Matrix_3x3& relativeOrientation,
                                                                const Tavik_Vector_3& relativePosition) {
    SetPhysicalObjectFlags((m_uPhysicalObjectFlags & ~FLAG_ATTACHED) | FLAG_PARENT_RELATIVE);
    m_uParentEntity = parentGuid;
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(parentGuid, GetGuid(), m_pxDynamicObject, relativeOrientation,
                                                     relativePosition);
    // The system placed the body; the engine object and the client follow it there.
    TeleportTo(GetPosition(), GetOrientation());
}

void KX_ServerEntity_PhysicalObject::StopUsingParentRelativeDynamics() {
    // The removal needs the parent's GUID, so it must come before m_uParentEntity is cleared.
    KX_Dynamics::RemoveFromIndependentDynamicsSystem(m_uParentEntity, GetGuid());
    SetPhysicalObjectFlags(m_uPhysicalObjectFlags & ~FLAG_PARENT_RELATIVE);
    m_uParentEntity = kNoGuid;
}

void KX_ServerEntity_PhysicalObject::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // This guard makes death happen once: a second lethal hit counts no kill and sends no
    // destruction messages. Health must therefore still be above zero on entry, so callers leave
    // it to this method to set it to 0.
    if (GetHealth() <= 0.0f) {
        return;
    }
    if (message != nullptr && message->m_uAttackerGuid != kNoGuid) {
        KX_GameStats::RegisterKill(message->m_uAttackerGuid, GetGuid(), message->m_uWeapon == kFlaggedKillWeapon);
    }
    SendOnDestructionMessages();
    SetHealth(0.0f);
    m_fLastVerticalImpulse = 0.0f;
}

// Without a message there is no attacker, so no kill is registered.
void KX_ServerEntity_PhysicalObject::MakeDead() { MakeDeadByMessage(nullptr); }

// Push, fire and loss of health are separate steps, so a hit can push or ignite an object that
// IsDamageable keeps from losing health. An object in a kill move ignores all of them.
void KX_ServerEntity_PhysicalObject::TakeDamageByMessage(const KX_Msg_Damage* message) {
    if (message == nullptr || IsInKillMove(GetGuid())) {
        return;
    }
    const float total = message->m_fTotalDamage;
    if ((message->m_uFlags & DAMAGE_FLAG_PUSH) != 0 && (m_uObjectFlags & OBJECT_FLAG_NO_PUSH) == 0 &&
        m_pxDynamicObject != nullptr) {
        Tavik_Vector_3 push = message->m_xDirection;
        const float length = push.Length();
        // A zero direction is left as it is, which avoids dividing by zero and adds no push.
        if (length > 0.0f) {
            push = push / length;
        }
        m_pxDynamicObject->SetLinImpulse(m_pxDynamicObject->GetLinImpulse() + push * (kPushPerDamage * total));
    }
    // An object already burning keeps its timers and its first instigator; further burning hits do
    // not prolong the fire.
    if ((message->m_uFlags & DAMAGE_FLAG_BURNING) != 0 && !IsBurning()) {
        SetOnFire(message->m_uAttackerGuid);
    }
    // The kill flag skips both the damage statistics and the IsDamageable test.
    if ((message->m_uFlags & DAMAGE_FLAG_KILL) != 0) {
        MakeDeadByMessage(message);
        return;
    }
    const float health = GetHealth();
    // No more than the remaining health is recorded: 50 damage against 30 health counts as 30.
    KX_GameStats::RegisterDamage(message->m_uAttackerGuid, GetGuid(), total > health ? health : total);
    if (!IsDamageable() || health <= 0.0f) {
        return;
    }
    const float remaining = health - total;
    if (remaining <= 0.0f) {
        MakeDeadByMessage(message);
    } else {
        SetHealth(remaining);
    }
}

void KX_ServerEntity_PhysicalObject::TakeFallingDamage(float amount) {
    if (amount < kMinimumFallingDamage) {
        return;
    }
    KX_DamageBlock damage;
    damage[KX_DamageBlock::COMPONENT_FALLING] = amount;
    const Tavik_Vector_3 zero;
    // Health is not touched here; the damage goes out with kNoGuid as the attacker, so no object
    // is named as the cause of a fall.
    KX_Damage_System::DealDamage(kNoGuid, GetGuid(), zero, damage, KX_WEAPON_NONE, 0,
                                 KX_Damage_System::kFallPassedWord, zero, 0);
}

void KX_ServerEntity_PhysicalObject::SetOnFire(uint32_t instigator) {
    m_fFireSpreadTimer = kFireSpreadInterval;
    m_uFireInstigator = instigator;
    // Dropping the lowest bit leaves a draw below 2^31, so the division gives a fraction from 0 to
    // 1 and the fire lasts 2.5 to 4 seconds. A draw of 1073741824 gives 0.5 and thus 3.25 seconds,
    // enough for one spread at about 2 seconds but not for a second at 4.
    const uint32_t draw = Tavik_Random::s_xSeededGenerator.Step() >> 1;
    m_fBurnTimeLeft = 2.5f + 1.5f * (static_cast<float>(draw) / 2147483648.0f);
}

void KX_ServerEntity_PhysicalObject::UpdateFire() {
    m_fFireSpreadTimer -= Tavik_Timers::s_fGameTime;
    m_fBurnTimeLeft -= Tavik_Timers::s_fGameTime;
    // Spreading comes before the burn-out test because StopBeingOnFire clears the instigator,
    // which SpreadFire passes on to its victims.
    if (m_fFireSpreadTimer <= 0.0f) {
        m_fFireSpreadTimer = kFireSpreadInterval;
        SpreadFire();
    }
    if (m_fBurnTimeLeft <= 0.0f) {
        StopBeingOnFire(true);
    }
}

void KX_ServerEntity_PhysicalObject::SpreadFire() {
    const Tavik_Vector_3 position = GetPosition();
    const uint32_t ownGuid = GetGuid();
    // The burning damage reaches its victims at once on this machine; the iterator defers any removal
    // their deaths cause until the walk ends.
    for (Tavik_Hashed_List_It<KX_ServerEntity_PhysicalObject> it(s_xList, false); !it.Done(); it.Next(false)) {
        KX_ServerEntity_PhysicalObject* const other = it.GetCurrent();
        // Writing the health test as a negated comparison also skips a health that is not a
        // number.
        if (other == nullptr || other->GetGuid() == ownGuid || !(other->GetHealth() > 0.0f)) {
            continue;
        }
        // The range is compared squared, which saves a square root, and the limit itself is
        // outside: an offset of (0.5, 0, 0.5) gives 0.5 and burns, while (1, 0, 0) gives 1.0 and
        // does not.
        if (other->GetPosition().SqdDistanceTo(position) < kFireSpreadSquaredRange) {
            KX_Damage_System::DealBurningDamage(other->GetGuid(), m_uFireInstigator);
        }
    }
}

// Passing false puts the fire out without harm. With true, a damageable object dies unless
// ShouldDieFromFire says otherwise, and the kill goes to whoever lit the fire, so the instigator
// is copied into the message before it is reset.
void KX_ServerEntity_PhysicalObject::StopBeingOnFire(bool fireBurntOut) {
    if (fireBurntOut && IsDamageable() && ShouldDieFromFire()) {
        KX_Msg_Damage death;
        death.m_uFlags = 0;
        death.m_fTotalDamage = kFireDeathDamage;
        death.m_uAttackerGuid = m_uFireInstigator;
        death.m_uWeapon = 0;
        death.m_iBoneId = 0;
        death.m_uPassedWord = 0;
        MakeDeadByMessage(&death);
    }
    m_fFireSpreadTimer = 0.0f;
    m_fBurnTimeLeft = 0.0f;
    m_uFireInstigator = kNoGuid;
}

void KX_ServerEntity_PhysicalObject::TeleportTo(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    SetPosition(position);
    SetOrientation(orientation);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ResetMovement();
    }
    // The server half has moved by now, so if no message can be made or filled only the client
    // half's notice is lost.
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_Teleport::kMessageID, KX_Msg_Teleport::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Teleport teleport;
    teleport.m_xEuler = EulerFromOrientation(orientation);
    teleport.m_xPosition = position;
    teleport.m_ucFlags = 0;
    if (!message->HasData(KX_Msg_Teleport::kDataSize) || !Tavik_MessageData::Write(teleport, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// ---- Save and level data -----------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_PhysicalObject::GetChunkBufferSize() {
    // The 4 is the version word. An object that has a parent and is not burning needs 4 + 4 + 52 =
    // 60 bytes before the engine's part. The size changes with fire and parent, so it holds only
    // for the object's present state.
    return 4 + Tavik_FieldList::GetSize(MakeRecord()) + Tavik_ServerEntity_PhysicalObject::GetChunkBufferSize();
}

// Each optional part must be filled together with its flag bit, because the record's field list
// writes a part only when the bit is set.
KX_PhysicalObject_Record KX_ServerEntity_PhysicalObject::MakeRecord() const {
    KX_PhysicalObject_Record record;
    record.m_uSaveFlags = m_uObjectFlags & kSavedObjectFlags;
    if (IsBurning()) {
        record.m_uSaveFlags |= SAVE_FLAG_BURNING;
        record.m_xFire = {m_fFireSpreadTimer, m_fBurnTimeLeft, m_uFireInstigator};
    }
    if (m_uParentEntity != kNoGuid) {
        record.m_uSaveFlags |= SAVE_FLAG_PARENT;
        record.m_xParent = {m_uParentEntity, m_xRelativePosition, m_xRelativeOrientation};
    }
    return record;
}

bool KX_ServerEntity_PhysicalObject::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Version, record, engine part: ReadPart expects exactly this order.
    writer << kChunkVersion;
    if (!Tavik_FieldList::Write(writer, MakeRecord())) {
        return false;
    }
    return Tavik_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadPart(reader); }

bool KX_ServerEntity_PhysicalObject::ReadLevelData(Tavik_Chunk_Stream& data) { return ReadPart(data); }

// One reader serves both save data and the loader's stream, so a change to the format is made once
// for both.
template <class Cursor>
bool KX_ServerEntity_PhysicalObject::ReadPart(Cursor& cursor) {
    uint32_t version = 0;
    if (cursor.IsInError() || !cursor.ReadU32(version)) {
        return false;
    }
    // Another version has no part of this class; the record is read whole before anything is kept, so a
    // record cut short changes nothing of this class.
    if (version == kChunkVersion || version == kOldChunkVersion) {
        KX_PhysicalObject_Record record;
        if (!Tavik_FieldList::Read(cursor, record, version)) {
            return false;
        }
        // The old record carries the attachment and the two saved flags, never burning.
        m_uObjectFlags = (m_uObjectFlags & ~kSavedObjectFlags) | (record.m_uSaveFlags & kSavedObjectFlags);
        // Parts absent from the record hold their defaults, so loading a record without fire or
        // parent also puts out a fire and drops a link the object had before.
        m_fFireSpreadTimer = record.m_xFire.m_fSpreadTimer;
        m_fBurnTimeLeft = record.m_xFire.m_fTimeLeft;
        m_uFireInstigator = record.m_xFire.m_uInstigator;
        m_uParentEntity = record.m_xParent.m_uGuid;
        m_xRelativePosition = record.m_xParent.m_xPosition;
        m_xRelativeOrientation = record.m_xParent.m_xOrientation;
    }
    bool engineRead = false;
    // The engine's part is read for unknown versions too, directly after the version word.
    if constexpr (std::is_same_v<Cursor, Tavik_DataReader>) {
        engineRead = Tavik_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(cursor);
    } else {
        engineRead = Tavik_ServerEntity_PhysicalObject::ReadLevelData(cursor);
    }
    // Set after the engine's read, so nothing that read does to the flags word can undo it. The
    // parent is not looked up here and need not exist yet; Update finds it later.
    if (m_uParentEntity != kNoGuid) {
        SetPhysicalObjectFlags(m_uPhysicalObjectFlags | FLAG_ATTACHED);
    }
    return engineRead;
}
