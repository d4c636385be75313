/*
 * Controls a launcher that waits underground until a message arms it, then releases its team of
 * drones. After the arming delay, Update calls TriggerTest, which looks for the nearest living
 * actor of group 1 or 2 and calls LaunchDecaps when that actor is close enough or in front of the
 * head. Disabling the launcher through its head also releases the team. m_uState moves from hidden
 * to armed to launched, while m_uFlags holds the switches that stop it. The moment of emerging and
 * the head's direction are read from the client entity's animation in the same process.
 */
#include "game/machines/KX_ServerEntity_DecapLauncher.h"

#include <cmath>
#include <new>

#include "engine/entities/Tavik_CreateFromRecord.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/machines/KX_MachineCrush.h"
#include "game/machines/KX_ClientEntity_DecapLauncher.h"
#include "game/machines/KX_MachineRecordHead.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"

Tavik_Hashed_List<KX_ServerEntity_DecapLauncher> KX_ServerEntity_DecapLauncher::s_xList(4);

// The table order of a damage block's arguments lands them in components 0, 4, 1, 3 and 2.
const KX_DamageBlock KX_ServerEntity_DecapLauncher::s_xResistance(-100.0f, 0.0f, -999.9f, 0.0f, -20.0f);

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr uint16_t kDynamicsInactive = 0x400;
constexpr float kCrushRadius = 3.0f;
constexpr float kCrushDamage = 20.0f;
constexpr float kLaunchDrop = 1.0f;
constexpr float kLaunchSpread = 2.0f;

// The launcher's part of its record after the base part.
struct LauncherPart {
    uint32_t m_uState = 0;
    uint32_t m_uTeamGuid = 999;
    float m_fArmTimer = 0.0f;
    float m_fLaunchRange = 10.0f;
    float m_fWeakPointPoints = 20.0f;
    uint32_t m_uFlags = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        // The order of these calls is the byte order of the record, for reading and writing alike.
        archive(m_uState, m_uTeamGuid, m_fArmTimer, m_fLaunchRange);
        // An older record has no such field: its flags follow the launch range directly, and the
        // points keep the default of 20.
        if (archive.GetVersion() >= 3) {
            archive(m_fWeakPointPoints);
        }
        archive(m_uFlags);
    }
};

}  // namespace

bool KX_Msg_DecapLauncher_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize, [](Tavik_NetMsg* descriptor) {
            // The base's fields are registered first and the three of this message after them. The
            // first failure stops the chain and is returned as the result.
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField(nullptr, TAVIK_NETMSG_FIELD_UINT32, kOffsetState, 32, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
                   descriptor->RegisterField(nullptr, TAVIK_NETMSG_FIELD_UINT8, kOffsetDisabled, 8, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
                   descriptor->RegisterField(nullptr, TAVIK_NETMSG_FIELD_FLOAT, kOffsetLaunchRange, 32, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}

KX_ServerEntity_DecapLauncher::KX_ServerEntity_DecapLauncher(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
    m_usClassification = kClassification;
    SetBBIndex(kBox);
    SetHealth(kStartHealth);
    SetDamageable(true);
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_STATIC);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetUseRotatedBB(false);
    }
    // Being in the list is what lets FindLauncherForTeam find this launcher. The destructor takes
    // it out again, so the list holds no pointer to a destroyed one.
    s_xList.AddToList(this);
}

KX_ServerEntity_DecapLauncher::~KX_ServerEntity_DecapLauncher() { s_xList.Remove(this); }

KX_ServerEntity_DecapLauncher* KX_ServerEntity_DecapLauncher::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Tavik_CreateFromRecord<KX_ServerEntity_DecapLauncher>(guid, data);
}

// Returns the first launcher in the list with this team, or null when there is none; if several
// share a team, the list order decides.
KX_ServerEntity_DecapLauncher* KX_ServerEntity_DecapLauncher::FindLauncherForTeam(uint32_t teamGuid) {
    for (Tavik_Hashed_List_It<KX_ServerEntity_DecapLauncher> it(s_xList, false); !it.Done(); it.Next(false)) {
        KX_ServerEntity_DecapLauncher* const launcher = it.GetCurrent();
        if (launcher != nullptr && launcher->m_uTeamGuid == teamGuid) {
            return launcher;
        }
    }
    return nullptr;
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_DecapLauncher::GetChunkBufferSize() { return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 28; }

// The version comes first, then the base part, then the launcher's own fields. The version and six
// four-byte fields are the 28 bytes that GetChunkBufferSize adds, so a new field must be counted
// there too.
bool KX_ServerEntity_DecapLauncher::FillInChunkBuffer(Tavik_DataWriter& writer) {
    LauncherPart part;
    part.m_uState = m_uState;
    part.m_uTeamGuid = m_uTeamGuid;
    part.m_fArmTimer = m_fArmTimer;
    part.m_fLaunchRange = m_fLaunchRange;
    part.m_fWeakPointPoints = m_fWeakPointPoints;
    part.m_uFlags = m_uFlags;
    return writer.WriteU32(kRecordVersion) && KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, part, kRecordVersion);
}

bool KX_ServerEntity_DecapLauncher::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    // Reads the version and the base part, which come before the launcher's fields in the record.
    if (!KX_ReadMachineRecordHead(*this, m_usClassification, reader, version)) {
        return false;
    }
    // With any other version the launcher's own members keep their present values, and the steps
    // below still run.
    if (version == kRecordVersion || version == kOldRecordVersion) {
        // Reading into a temporary means that a record cut short leaves the launcher's own members
        // unchanged.
        LauncherPart part;
        if (!Tavik_FieldList::Read(reader, part, version)) {
            reader.SetError();
            return false;
        }
        // State and flags come from outside: the state goes through KnownState, and flag bits
        // beyond kFlagBits are dropped.
        m_uState = KnownState(part.m_uState);
        m_uTeamGuid = part.m_uTeamGuid;
        m_fArmTimer = part.m_fArmTimer;
        m_fLaunchRange = part.m_fLaunchRange;
        m_fWeakPointPoints = part.m_fWeakPointPoints;
        m_uFlags = part.m_uFlags & kFlagBits;
    }
    // Done after the fields are read, because it needs the final team guid and launch range. It is
    // skipped when the team cannot be found at this point.
    if (KX_ServerEntity_DecapitatorTeam* const team = KX_ServerEntity_DecapitatorTeam::Find(m_uTeamGuid)) {
        team->WidenForLauncher(m_fLaunchRange);
    }
    // The moving-body system ignores a launcher still hidden in the ground.
    if (m_pxDynamicObject != nullptr) {
        // Arming does not clear this flag; Update does so in the frame the launcher breaks out of
        // the ground.
        m_pxDynamicObject->SetFlagsTo(kDynamicsInactive, m_uState == STATE_HIDDEN);
    }
    return true;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ServerEntity_DecapLauncher::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ServerEntity_PhysicalObject::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageArm:
            // Only a hidden launcher can be armed, so a repeated message neither restarts the
            // delay nor brings a launched one back to armed. It is reported as handled either way.
            if (m_uState == STATE_HIDDEN) {
                m_fArmTimer = kArmDelay;
                m_uState = STATE_ARMED;
                KX_Connection::Log(kLogFlags, u"Drone launcher %u is armed", GetGuid());
            }
            return true;
        case kMessageSettings: {
            KX_Msg_DecapLauncher_Settings settings;
            if (!Tavik_MessageData::Read(*message, settings)) {
                return true;
            }
            const uint32_t word = settings.m_uFlags;
            // Neither bit of a pair leaves its flag alone, and the "on" bit wins if both are set.
            if ((word & 0x1) != 0) {
                m_uFlags |= FLAG_AI_DISABLED;
            } else if ((word & 0x2) != 0) {
                m_uFlags &= ~FLAG_AI_DISABLED;
            }
            if ((word & 0x10) != 0) {
                m_uFlags |= FLAG_TARGETING_OFF;
            } else if ((word & 0x20) != 0) {
                m_uFlags &= ~FLAG_TARGETING_OFF;
            }
            // Both ignore flags are replaced by every settings message. The word 0x200 makes the
            // launcher ignore group 1 and count group 2 again, whatever was set before.
            m_uFlags = (m_uFlags & ~(FLAG_IGNORE_GROUP_1 | FLAG_IGNORE_GROUP_2)) |
                       ((word & 0x100) != 0 ? FLAG_IGNORE_GROUP_2 : 0u) | ((word & 0x200) != 0 ? FLAG_IGNORE_GROUP_1 : 0u);
            return true;
        }
        default:
            return KX_ServerEntity_PhysicalObject::HandleMessage(message);
    }
}

void KX_ServerEntity_DecapLauncher::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_DecapLauncher_ClientUpdate::kMessageID, KX_Msg_DecapLauncher_ClientUpdate::kDataSize,
        kClassification, nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_DecapLauncher_ClientUpdate update;
    FillInClientUpdate(update.m_xPhysical);
    update.m_uState = m_uState;
    update.m_ucDisabled = IsDisabled() ? 1 : 0;
    update.m_fLaunchRange = m_fLaunchRange;
    // A message that cannot be filled is destroyed here and not sent.
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// ---- Update ---------------------------------------------------------------------------------------------

namespace {

// The body of this launcher's client half in this process; null on a server that runs no client.
Tavik_Animation* ClientBody(uint32_t guid) {
    // The list holds client objects of various classes, so the cast also gives null when the guid
    // belongs to something other than a launcher.
    const auto* const client =
        dynamic_cast<const KX_ClientEntity_DecapLauncher*>(KX_ClientEntity_PhysicalObject::s_xList.FindObject(guid));
    return client != nullptr ? client->GetBaseAnimation() : nullptr;
}

}  // namespace

bool KX_ServerEntity_DecapLauncher::HasEmergedThisFrame() const {
    const Tavik_Animation* const animation = ClientBody(GetGuid());
    // The flags are those of the animation's last frame, so this reports the event in the frame it
    // occurs and is no lasting state. Without a client body the answer is false.
    return animation != nullptr && (animation->GetFlagsForLastFrame(0) & kEmergeEvent) != 0;
}

bool KX_ServerEntity_DecapLauncher::GetHeadFacing(Tavik_Vector_3& facing) const {
    Tavik_Animation* const animation = ClientBody(GetGuid());
    const Tavik_AnimationAttachment* const head =
        animation != nullptr ? animation->GetAttachmentByID(static_cast<int>(kHeadBone)) : nullptr;
    Tavik_Matrix_3x3 orientation;
    // On failure facing is left unset, so a caller must check the result before using it.
    if (head == nullptr || !head->GetWorldRelativePosition(nullptr, &orientation)) {
        return false;
    }
    // The third column is the head's forward axis. Dropping its y leaves a level direction that
    // may be shorter than one, so callers must allow for its length.
    facing = Tavik_Vector_3(orientation.m[0][2], 0.0f, orientation.m[2][2]);
    return true;
}

void KX_ServerEntity_DecapLauncher::Update() {
    // This comes before the state and flag checks, so a launcher that was disabled while rising
    // still crushes what stands near and becomes active in the dynamics system.
    if (HasEmergedThisFrame()) {
        KX_Connection::Log(kLogFlags, u"Drone launcher %u breaks out of the ground", GetGuid());
        KillNearbyEntities();
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->ClearFlags(kDynamicsInactive);
        }
    }
    // The arming delay stands still while any of these flags is set and goes on from the same
    // value afterwards. The base update runs on every path, once.
    if (m_uState == STATE_HIDDEN || GetHealth() <= 0.0f ||
        (m_uFlags & (FLAG_DISABLED | FLAG_AI_DISABLED | FLAG_TARGETING_OFF)) != 0) {
        KX_ServerEntity_PhysicalObject::Update();
        return;
    }
    // The test is in the other branch, so it first runs on the update after the one that uses up
    // the delay. A launched launcher no longer tests.
    if (m_fArmTimer > 0.0f) {
        m_fArmTimer -= Tavik_Timers::s_fGameTime;
    } else if (m_uState != STATE_LAUNCHED) {
        TriggerTest();
    }
    KX_ServerEntity_PhysicalObject::Update();
}

void KX_ServerEntity_DecapLauncher::TriggerTest() {
    const Tavik_Vector_3 own = GetPosition();
    float nearest = 1.0e30f;
    Tavik_Vector_3 offset;
    bool found = false;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerEntity_Actor* const actor = it.GetCurrent();
        if (actor == nullptr || actor->GetHealth() <= 0.0f) {
            continue;
        }
        const int32_t group = KX_AI_Tactical_System::CharTypeToAllegiance(actor->GetCharType());
        // Only groups 1 and 2 can set the launcher off, and each can be switched off by its own
        // flag.
        if ((group != 1 && group != 2) || (group == 2 && (m_uFlags & FLAG_IGNORE_GROUP_2) != 0) ||
            (group == 1 && (m_uFlags & FLAG_IGNORE_GROUP_1) != 0)) {
            continue;
        }
        const Tavik_Vector_3 position = actor->GetPosition();
        const float squared = own.SqdDistanceTo(position);
        if (squared < nearest) {
            nearest = squared;
            // The distance above includes height, but the offset is kept level because it is
            // compared with a level facing.
            offset = Tavik_Vector_3(position.x - own.x, 0.0f, position.z - own.z);
            found = true;
        }
    }
    if (!found) {
        return;
    }
    // An actor this close sets off the launch whichever way the head faces and whatever the launch
    // range is.
    if (nearest < kCloseSquared) {
        LaunchDecaps();
        return;
    }
    if (nearest >= m_fLaunchRange * m_fLaunchRange) {
        return;
    }
    // Only the nearest counted actor is tested against the head's facing.
    Tavik_Vector_3 facing;
    // Multiplying by both lengths avoids normalising, and so any division by zero for an actor
    // straight above, which fails the test as 0 > 0. With a facing of (0, 0, 1) and an offset of
    // (3, 0, 4), the dot product is 4 and the lengths are 1 and 5, so it launches if kFacingCosine
    // is below 0.8.
    if (GetHeadFacing(facing) && facing.Dot(offset) > kFacingCosine * facing.Length() * offset.Length()) {
        LaunchDecaps();
    }
}

void KX_ServerEntity_DecapLauncher::LaunchDecaps() {
    // Set before the team is looked up, so even a launcher without a team counts as launched and
    // does not trigger on each following update.
    m_uState = STATE_LAUNCHED;
    KX_Connection::Log(kLogFlags, u"Drone launcher %u launches team %u", GetGuid(), m_uTeamGuid);
    SendMessagesForEvent(kLaunchEvent);
    KX_ServerEntity_DecapitatorTeam* const team = KX_ServerEntity_DecapitatorTeam::Find(m_uTeamGuid);
    if (team == nullptr) {
        return;
    }
    team->SetState(DECAPITATOR_SEARCHING);
    Tavik_Vector_3 start = GetPosition();
    // Up is negative y, so the drones start one unit above the launcher's position.
    start.y -= kLaunchDrop;
    // Without a dynamic object the drones are given -1 in place of a handle.
    const int32_t handle = m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetRawHandle() : -1;
    for (uint32_t slot = 0; slot < KX_ServerEntity_DecapitatorTeam::kMaxMembers; ++slot) {
        // A slot whose guid finds no drone is passed over, so a team that is not full, or has lost
        // members, still launches the rest. Each drone gets a random value of its own.
        if (KX_ServerEntity_Decapitator* const drone = KX_ServerEntity_Decapitator::s_xList.FindObject(team->GetMember(slot))) {
            drone->BeginLaunch(start, kLaunchSpread * Tavik_Random::s_xSharedGenerator.GetUniformFloat(), handle);
        }
    }
}

// ---- Damage ---------------------------------------------------------------------------------------------

void KX_ServerEntity_DecapLauncher::Disable() {
    // Only the first disabling counts: a head hit on a launcher already disabled (or dead) must not
    // re-park the drones or send its destruction messages again.
    if (IsDisabled()) {
        return;
    }
    m_uFlags |= FLAG_DISABLED;
    LaunchDecaps();
    // A launcher that is already dead sends no destruction messages from here.
    if (GetHealth() > 0.0f) {
        SendOnDestructionMessages();
    }
    // Sent at once so that clients learn of the new state and the disabled mark together.
    MakeClientUpdateMessage();
}

void KX_ServerEntity_DecapLauncher::TakeDamageByMessage(const KX_Msg_Damage* message) {
    // A hidden launcher takes no damage at all, neither to its health nor to its head.
    if (message == nullptr || m_uState == STATE_HIDDEN) {
        return;
    }
    if (message->m_uPassedWord == kHeadBone) {
        // The disabling weapon needs one hit on the head; other weapons wear down the weak point
        // by a fixed amount per hit, whatever damage the message carries.
        if (message->m_uWeapon == kDisablingWeapon) {
            Disable();
        } else {
            m_fWeakPointPoints -= kWeakPointHit;
            if (m_fWeakPointPoints <= 0.0f) {
                Disable();
            }
        }
    }
    // Head hits also reach the normal health. This comes after Disable, so if the same hit then
    // kills, MakeDeadByMessage finds the flag set and does not send the destruction messages a
    // second time.
    KX_ServerEntity_PhysicalObject::TakeDamageByMessage(message);
}

void KX_ServerEntity_DecapLauncher::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // A launcher dies only once; without this check a further message would register the kill
    // again.
    if (GetHealth() <= 0.0f) {
        return;
    }
    if (message != nullptr && message->m_uAttackerGuid != kNone) {
        KX_GameStats::RegisterKill(message->m_uAttackerGuid, GetGuid(), message->m_uWeapon == kDisablingWeapon);
    }
    // The messages go out once in a launcher's life, either here or in Disable, and the flag is
    // what tells the two apart.
    if (!IsDisabled()) {
        m_uFlags |= FLAG_DISABLED;
        SendOnDestructionMessages();
    }
    SetHealth(0.0f);
}

void KX_ServerEntity_DecapLauncher::KillNearbyEntities() {
    // Update calls this in the frame of emerging, so the crush happens once per emerge event and
    // not for as long as the launcher stands there.
    KX_MachineCrush(*this, kClassification, kCrushWeapon, kCrushSquared, kCrushRadius, kCrushDamage);
}
