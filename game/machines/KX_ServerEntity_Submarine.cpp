/*
 * Runs a submarine that, while switched on and alive, regularly fires a bolt at a random point in
 * an active bomb target. Messages set and clear the active flag; Update counts the fire timer down
 * and calls Fire when it runs out. Damage passes only for two weapons, and death starts the
 * sinking animation. A level record is read over the constructor's values, after which the model
 * is set once more.
 */
#include "game/machines/KX_ServerEntity_Submarine.h"

#include <new>

#include "engine/entities/Tavik_CreateFromRecord.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/machines/KX_MachineRecordHead.h"
#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"

Tavik_Hashed_List<KX_ServerEntity_Submarine> KX_ServerEntity_Submarine::s_xList(2);

namespace {
namespace submarine_server {

constexpr uint32_t kLogFlags = 2;
constexpr uint16_t kMessageClientUpdate = 84;

}  // namespace submarine_server
}  // namespace

KX_ServerEntity_Submarine::KX_ServerEntity_Submarine(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
    m_usClassification = kClassification;
    // The first shot waits a random part of the interval, so submarines created together do not
    // fire in step.
    m_fFireTimer = kDefaultFireInterval * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    SetBBIndex(kBox);
    SetHealth(kStartHealth);
    SetModel();
    SetDamageable(true);
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_STATIC);
    s_xList.AddToList(this);
}

KX_ServerEntity_Submarine::~KX_ServerEntity_Submarine() { s_xList.Remove(this); }

void KX_ServerEntity_Submarine::SetModel() {
    SetSkinHash(kSkin);
    m_uAnimationHash = kAnimation;
    ResetCollisionObject();
    SetShapeHash(kShapeWord);
    m_uSecondAnimationWord = kSecondAnimationWord;
    ResetCollisionObject();
}

KX_ServerEntity_Submarine* KX_ServerEntity_Submarine::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Tavik_CreateFromRecord<KX_ServerEntity_Submarine>(guid, data);
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_Submarine::GetChunkBufferSize() {
    return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + kOwnRecordBytes;
}

bool KX_ServerEntity_Submarine::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The version goes first, the physical object's part next and three own words last. The
    // version and those words make 16 bytes, which kOwnRecordBytes has to cover, and the reader
    // depends on this order.
    return writer.WriteU32(kRecordVersion) && KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer) &&
           writer.WriteFloat(m_fFireTimer) && writer.WriteFloat(m_fFireInterval) && writer.WriteU32(m_uFlags);
}

bool KX_ServerEntity_Submarine::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!KX_ReadMachineRecordHead(*this, m_usClassification, reader, version)) {
        return false;
    }
    // A record of any other version that the head reader accepts leaves timer, interval and flags
    // as they were constructed.
    if (version == kRecordVersion) {
        float timer = 0.0f;
        float interval = 0.0f;
        uint32_t flags = 0;
        // Read into locals first, so a record that ends early changes none of the three members.
        if (!reader.ReadFloat(timer) || !reader.ReadFloat(interval) || !reader.ReadU32(flags)) {
            reader.SetError();
            return false;
        }
        m_fFireTimer = timer;
        m_fFireInterval = interval;
        // Bits other than the active one are dropped, whatever the record holds.
        m_uFlags = flags & FLAG_ACTIVE;
    }
    // Whatever model the record named, the submarine is drawn and collides as itself.
    SetModel();
    return true;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ServerEntity_Submarine::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageActivate:
            // Only the change from off to on draws a new random delay. A repeated activation
            // leaves the running timer alone, so it can neither hasten nor put off the next shot.
            if (!IsActive()) {
                m_uFlags |= FLAG_ACTIVE;
                m_fFireTimer = m_fFireInterval * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
                KX_Connection::Log(submarine_server::kLogFlags, u"Submarine %u is switched on", GetGuid());
            }
            return true;
        case kMessageDeactivate:
            // The timer keeps its value, but Update does not count it while inactive and the next
            // activation draws a new one.
            m_uFlags &= ~FLAG_ACTIVE;
            return true;
        default:
            return KX_ServerEntity_PhysicalObject::HandleMessage(message);
    }
}

void KX_ServerEntity_Submarine::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        submarine_server::kMessageClientUpdate, Tavik_Message_PhysicalObject_ClientUpdate::kDataSize,
        kClassification, nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_Message_PhysicalObject_ClientUpdate update;
    FillInClientUpdate(update);
    // A message that could not be filled is destroyed here, since it never reaches Send.
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// ---- Damage and death -----------------------------------------------------------------------------------

void KX_ServerEntity_Submarine::TakeDamageByMessage(const KX_Msg_Damage* message) {
    // Damage from any other weapon is dropped before the base class sees it.
    if (message == nullptr || (message->m_uWeapon != kZovadazWeapon && message->m_uWeapon != kViduRazizaWeapon)) {
        return;
    }
    KX_ServerEntity_PhysicalObject::TakeDamageByMessage(message);
}

void KX_ServerEntity_Submarine::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // A submarine already at zero health stops here, so a later message cannot start the sinking
    // again.
    if (GetHealth() <= 0.0f) {
        return;
    }
    KX_ServerEntity_PhysicalObject::MakeDeadByMessage(message);
    // The sinking hull no longer stands in the way of moving bodies.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetFlagsTo(Tavik_Dynamic_Object::FLAG_INACTIVE, true);
    }
    ChangeAnim(s_uHASHID_SUBMARINE_SINK_ANIM, kSinkSecondWord, 0, kSinkBlend, 0.0f, 1.0f);
    KX_Connection::Log(submarine_server::kLogFlags, u"Submarine %u sinks", GetGuid());
}

// ---- Update ---------------------------------------------------------------------------------------------

void KX_ServerEntity_Submarine::Update() {
    // The base update also runs for a submarine that is sunk or switched off; only the fire timer
    // stands still.
    KX_ServerEntity_PhysicalObject::Update();
    if (GetHealth() <= 0.0f || !IsActive()) {
        return;
    }
    // With an interval of 8 s and frames of 0.1 s, a timer at 0.05 falls to -0.05, is set back to
    // 8 and a shot is tried. The overshoot is not carried over, so the real interval can be up to
    // a frame longer.
    m_fFireTimer -= Tavik_Timers::s_fGameTime;
    if (m_fFireTimer > 0.0f) {
        return;
    }
    // Reloaded whether or not a target is found, so an idle submarine tries again an interval later.
    m_fFireTimer = m_fFireInterval;
    Fire();
}

void KX_ServerEntity_Submarine::Fire() {
    Tavik_Vector_3 launch = GetPosition();
    launch.y -= kLaunchHeight;  // world y points down
    Tavik_Vector_3 target;
    // Without a point in an active target nothing is launched, and the timer has already been
    // reloaded.
    if (!KX_ServerEntity_VehicleBombTarget::GetRandomPointInActiveTarget(target)) {
        return;
    }
    KX_ServerEntity_Projectile* const projectile = KX_ServerEntity_Projectile::CreateAndLaunch(
        kBoltType, launch, Tavik_Vector_3(0.0f, 0.0f, 0.0f), GetGuid(), false, target);
    // The cast gives null both when no projectile was made and when it is of another type, so the
    // arc is set and the shot logged only for an actual bolt.
    if (auto* const bolt = dynamic_cast<KX_ServerEntity_ZovadazBolt*>(projectile)) {
        bolt->SetArcHeightFactor(kBoltArc);
        KX_Connection::Log(submarine_server::kLogFlags, u"Submarine %u fires a bolt at (%.2f, %.2f, %.2f)", GetGuid(), target.x, target.y,
                           target.z);
    }
}
