/*
 * Runs a gun that lies buried until it is activated, then sweeps or tracks, and can be sabotaged
 * or killed. An activation message starts the wake delay, which Update counts down; separately,
 * Update watches the client twin for the emergence event, on which it crushes what is near and
 * stops ignoring objects. After the delay the turret's update aims and this code adds the patrol
 * sweep. Damage, death, update, record and network message share the broken flag, which ends the
 * aiming and keeps the destruction messages from going out twice.
 */
#include "game/machines/KX_ServerEntity_PillBox.h"

#include <cmath>
#include <new>

#include "engine/entities/Tavik_CreateFromRecord.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/machines/KX_MachineCrush.h"
#include "game/machines/KX_ClientEntity_PillBox.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ServerEntity_PillBox> KX_ServerEntity_PillBox::s_xList(4);

// The table order of a damage block's arguments lands them in components 0, 4, 1, 3 and 2.
const KX_DamageBlock KX_ServerEntity_PillBox::s_xResistance(-100.0f, 0.0f, -999.9f, 0.0f, -20.0f);

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr float kGunRaise = 0.5f;
constexpr float kDeathEffectRaise = 0.75f;
constexpr float kCrushRadius = 3.0f;
constexpr float kCrushDamage = 20.0f;
constexpr float kTwitchPauseSpread = 1.45f;
constexpr float kRestTilt = 0.1f;
constexpr uint16_t kEffectFlags = 15;

}  // namespace

bool KX_Msg_PillBox_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    // The turret's fields fill bytes 0 to 64, so the broken byte follows at 65, and the 66 bytes
    // in use round up to the 68 of kDataSize. If a turret field fails to register, the broken byte
    // is not tried.
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize, [](Tavik_NetMsg* descriptor) {
            return KX_Msg_AutomatedTurret_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterIntFieldBits(nullptr, TAVIK_NETMSG_FIELD_UINT_BITS, kOffsetBroken, 8, 1, 1,
                                                    TAVIK_NETMSG_THRESHOLD_ANY_CHANGE);
        });
}

KX_ServerEntity_PillBox::KX_ServerEntity_PillBox(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_AutomatedTurret(guid) {
    m_usClassification = kClassification;
    SetBBIndex(kBox);
    // The weapon can be null. Every use in this class has to allow for that; Update then leaves
    // all but the emergence to the turret.
    m_pxWeapon = KX_Weapon::CreateServerWeapon(guid, kWeapon);
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->SetAI(true);
    }
    // The level is read once, here. From 0.471239 rad/s (27 degrees), level 1 gives 0.706859 and
    // level 2 gives 0.942478; any other level, or no profile, keeps the base speed.
    if (const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0)) {
        const int32_t level = profile->GetDifficultyLevel();
        if (level == 1) {
            m_fPatrolSpeed *= 1.5f;
        } else if (level == 2) {
            m_fPatrolSpeed *= 2.0f;
        }
    }
    s_xList.AddToList(this);
}

KX_ServerEntity_PillBox::~KX_ServerEntity_PillBox() {
    s_xList.Remove(this);
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    m_pxWeapon = nullptr;
}

KX_ServerEntity_PillBox* KX_ServerEntity_PillBox::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Tavik_CreateFromRecord<KX_ServerEntity_PillBox>(guid, data);
}

void KX_ServerEntity_PillBox::GetGunPosition(Tavik_Vector_3& out) const {
    out = GetPosition();
    // World y points down, so subtracting lifts the point: at y = 10 the gun is at 9.5.
    out.y -= kGunRaise;
}

void KX_ServerEntity_PillBox::SetIgnoreDynamics(bool ignore) {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetFlagsTo(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS, ignore);
    }
}

// ---- Record -----------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_PillBox::GetChunkBufferSize() {
    return KX_ServerEntity_AutomatedTurret::GetChunkBufferSize() + kOwnPartSize;
}

bool KX_ServerEntity_PillBox::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Three 4-byte words, the 12 bytes of kOwnPartSize, come before the turret's part.
    // InitialiseFromChunkBuffer reads them in this order, so the three must change together.
    return writer.WriteU32(kRecordVersion) && writer.WriteU32(m_ucBroken != 0 ? 1u : 0u) &&
           writer.WriteFloat(m_fWakeDelay) && KX_ServerEntity_AutomatedTurret::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_PillBox::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        reader.SetError();
        return false;
    }
    // With another version nothing more is read, and the members keep their constructor values.
    if (version != kRecordVersion) {
        return true;
    }
    uint32_t broken = 0;
    float wake = 0.0f;
    if (!reader.ReadU32(broken) || !reader.ReadFloat(wake) ||
        !KX_ServerEntity_AutomatedTurret::InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    m_ucBroken = broken != 0 ? 1 : 0;
    m_fWakeDelay = wake;
    // Set again after the turret's part has been read, so the box is 9 whatever that part did.
    SetBBIndex(kBox);
    // A buried pill box blocks nothing.
    SetIgnoreDynamics(!IsTurretActive());
    return true;
}

// ---- Messages ---------------------------------------------------------------------------------------

bool KX_ServerEntity_PillBox::HandleMessage(const Tavik_Message* message) {
    // Tested before the turret handles the message. A pill box that is already active keeps its
    // running delay, so a repeated activation does not start the five seconds again.
    if (message != nullptr && message->m_usID == kMessageActivate && !IsTurretActive()) {
        m_fWakeDelay = kWakeDelay;
        KX_Connection::Log(kLogFlags, u"Pill box %u wakes", GetGuid());
    }
    return KX_ServerEntity_AutomatedTurret::HandleMessage(message);
}

void KX_ServerEntity_PillBox::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_PillBox_ClientUpdate::kMessageID, KX_Msg_PillBox_ClientUpdate::kDataSize, kClassification, nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_AutomatedTurret_ClientUpdate update;
    FillAutomatedTurret(update);
    // The first derived byte is the one that RegisterFields describes at offset 65.
    update.m_aucDerived[0] = m_ucBroken;
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// ---- Damage -----------------------------------------------------------------------------------------

void KX_ServerEntity_PillBox::TakeDamageByMessage(const KX_Msg_Damage* message) {
    // Buried, it cannot be hurt at all.
    if (message == nullptr || !IsTurretActive()) {
        return;
    }
    // Sabotage happens once. The flag is raised before the client update is made, because the
    // update copies it, and it also tells MakeDeadByMessage that the destruction messages have
    // gone out. The same shot still counts as ordinary damage afterwards.
    if (message->m_uWeapon == kSabotageWeapon && message->m_uPassedWord == kExposedPart &&
        m_ucBroken == 0) {
        m_ucBroken = 1;
        if (GetHealth() > 0.0f) {
            SendOnDestructionMessages();
        }
        MakeClientUpdateMessage();
        KX_GameStats::RegisterDamage(message->m_uAttackerGuid, GetGuid(), kSabotageCredit);
        KX_Connection::Log(kLogFlags, u"Pill box %u is sabotaged", GetGuid());
    }
    KX_ServerEntity_PhysicalObject::TakeDamageByMessage(message);
}

void KX_ServerEntity_PillBox::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // Health is set to zero at the end of this method, so a second call stops here and registers
    // no second kill.
    if (GetHealth() <= 0.0f) {
        return;
    }
    // The pill box lives on when its weapon could not be made.
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->Reset();
    }
    if (message != nullptr && message->m_uAttackerGuid != kNone) {
        KX_GameStats::RegisterKill(message->m_uAttackerGuid, GetGuid(), message->m_uWeapon == kSabotageWeapon);
    }
    // This test has to stay ahead of the block below, which raises the flag and would silence the
    // messages.
    if (m_ucBroken == 0) {
        SendOnDestructionMessages();
    }
    // Weapon 84 kills without the effect and leaves the broken flag as it was; a null message gets
    // the effect.
    if (message == nullptr || message->m_uWeapon != kQuietKillWeapon) {
        Tavik_Vector_3 point = GetPosition();
        point.y -= kDeathEffectRaise;
        KX_SpecialFX_System::MakeGlobalPFX(kDeathEffect, point, KX_SpecialFX_System::s_xEffectOriUp, kNone,
                                           kEffectFlags);
        m_ucBroken = 1;
    }
    SetHealth(0.0f);
    m_fLastVerticalImpulse = 0.0f;
}

void KX_ServerEntity_PillBox::KillNearbyEntities() {
    // kCrushSquared is the square of kCrushRadius (3 * 3 = 9), so the two must change together.
    KX_MachineCrush(*this, kClassification, kCrushWeapon, kCrushSquared, kCrushRadius, kCrushDamage);
}

// ---- Update -----------------------------------------------------------------------------------------

bool KX_ServerEntity_PillBox::HasEmergedThisFrame() const {
    // Both halves share a guid, which is how the twin is found. A null lookup result casts to
    // null, and without a twin or a body animation the answer is false.
    const auto* const client =
        dynamic_cast<const KX_ClientEntity_PillBox*>(KX_ClientEntity_PhysicalObject::s_xList.FindObject(GetGuid()));
    const Tavik_Animation* const body = client != nullptr ? client->GetBodyAnim() : nullptr;
    return body != nullptr && (body->GetFlagsForLastFrame(0) & kEmergeEvent) != 0;
}

void KX_ServerEntity_PillBox::Update() {
    // Stands ahead of the early returns, so the emergence counts even for a pill box without a
    // weapon. The crush comes first, before the body stops ignoring objects.
    if (HasEmergedThisFrame()) {
        KX_Connection::Log(kLogFlags, u"Pill box %u emerges", GetGuid());
        KillNearbyEntities();
        SetIgnoreDynamics(false);
    }
    if (!IsTurretActive() || GetHealth() <= 0.0f || m_pxWeapon == nullptr) {
        KX_ServerEntity_AutomatedTurret::Update();
        return;
    }
    // The turret's update is skipped here, so there is no tracking or patrol, and the weapon has
    // to be updated directly.
    if (m_ucBroken != 0) {
        RandomSweep(kTwitchPauseSpread);
        m_pxWeapon->Update();
        return;
    }
    // The frame that brings the delay to zero still skips the turret's update. At 0.25 s a frame,
    // five seconds take 20 updates and the turret first runs in the 21st.
    if (m_fWakeDelay > 0.0f) {
        m_fWakeDelay -= Tavik_Timers::s_fGameTime;
    } else {
        KX_ServerEntity_AutomatedTurret::Update();
        const Tavik_Euler_3 rest = KX_EmplacementOrientation::SplitEuler(m_xRestOrientation);
        // While there is a target the offset follows the actual yaw, so the patrol later resumes
        // from where the tracking ended instead of jumping back.
        if (HasTarget()) {
            m_fPatrolOffset = KX_EmplacementOrientation::SplitEuler(GetOrientation()).y - rest.y;
        } else {
            m_fPatrolOffset += m_fPatrolSpeed * Tavik_Timers::s_fGameTime;
            // Turned back without being pulled in: the turning point varies with the frame time.
            if (std::fabs(m_fPatrolOffset) > kPatrolLimit) {
                // The side decides the direction, not a plain sign flip, so a gun still beyond the
                // limit in the next frame keeps coming back. At the base speed and 0.1 s a frame,
                // 1.08 grows to 1.127, which passes 1.09956; the speed turns negative and the next
                // offset is 1.08 again.
                m_fPatrolSpeed = m_fPatrolOffset < 0.0f ? std::fabs(m_fPatrolSpeed) : -std::fabs(m_fPatrolSpeed);
            }
            SetOrientation(KX_EmplacementOrientation::BuildEuler(
                Tavik_Euler_3(kRestTilt * rest.x, rest.y + m_fPatrolOffset, kRestTilt * rest.z)));
        }
    }
    // The body stays level; the weapon was placed with the aim's pitch before this.
    const Tavik_Euler_3 now = KX_EmplacementOrientation::SplitEuler(GetOrientation());
    // Only pitch is cleared, yaw and roll are kept; this also runs during the wake delay.
    SetOrientation(KX_EmplacementOrientation::BuildEuler(Tavik_Euler_3(0.0f, now.y, now.z)));
}
