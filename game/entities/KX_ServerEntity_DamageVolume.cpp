/*
 * Hurts, switches off or camera-freezes actors inside a box, and tells the AI which waypoints lie
 * in that box. Update runs on the volume's own frame slot, walks the player and NPC lists, tests
 * actor boxes against m_xBox and passes those that touch to ApplyDamageToActor, which sends a
 * damage message instead of changing health itself. Loading reads the record first and then
 * registers the waypoints, because the box and the enabled flag are needed for that. The handle in
 * m_iDangerousWaypoints ties loading, switching and destruction together, with -1 meaning that no
 * set is held.
 */
#include "game/entities/KX_ServerEntity_DamageVolume.h"

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Movement_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"

uint32_t KX_ServerEntity_DamageVolume::g_uUpdateStart = 0;

namespace {
// Version 1 has a word in the place where version 3 keeps the freeze flag; ReadRecord reads it
// only to step past it.
constexpr uint32_t kVersionWithSkippedWord = 1;
constexpr uint16_t kPlayerClassification = 0x8000;

// The actor's dynamic box, placed at its position.
Tavik_Bounding_Box ActorBox(const KX_ServerEntity_Actor& actor) {
    const Tavik_Vector_3 position = actor.GetPosition();
    const Tavik_Collision_Object* const collision =
        KX_BoundingBox_System::GetDynamicBoundingBox(actor.GetBBIndex(), actor.GetShapeHash(), actor.GetGuid());
    // Without a collision object the actor shrinks to a point at its position, so it can still be
    // hit when that point is in the volume.
    if (collision == nullptr) {
        return Tavik_Bounding_Box(position, position);
    }
    // The stored box is relative to the actor, and only the position is added, no rotation. A
    // minimum of (-1, 0, -1) for an actor at (10, 0, 5) becomes (9, 0, 4).
    const Tavik_Bounding_Box& box = collision->GetBoundingBox();
    return Tavik_Bounding_Box(box.GetMin() + position, box.GetMax() + position);
}

// Inclusive on both ends: a point exactly on a face is inside.
bool ContainsWithFaces(const Tavik_Bounding_Box& box, const Tavik_Vector_3& point) {
    const Tavik_Vector_3 low = box.GetMin();
    const Tavik_Vector_3 high = box.GetMax();
    return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y && point.z >= low.z &&
           point.z <= high.z;
}
}  // namespace

KX_ServerEntity_DamageVolume::KX_ServerEntity_DamageVolume(uint32_t guid) : Tavik_ServerEntity_DamageVolume(guid) {
    m_usClassification = kClassification;
    m_uUpdateSlot = g_uUpdateStart;
    // Hands out slots in turn so that volumes spread their work over eight frames: from 0 the
    // slots run 0, 1, ... 7, and the ninth volume gets 0 again.
    g_uUpdateStart = (g_uUpdateStart + 1) % 8;
}

KX_ServerEntity_DamageVolume::~KX_ServerEntity_DamageVolume() {
    if (m_iDangerousWaypoints != -1) {
        KX_AI_Movement_System::RemoveDangerousWaypoints(m_iDangerousWaypoints);
    }
}

// The flag is saved before the engine handles the message, so that a real change can be told from
// a message that leaves it alone. Only a change reaches the movement system.
bool KX_ServerEntity_DamageVolume::HandleMessage(const Tavik_Message* message) {
    const bool wasEnabled = m_bEnabled;
    const bool handled = Tavik_ServerEntity_DamageVolume::HandleMessage(message);
    if (wasEnabled != m_bEnabled && m_iDangerousWaypoints != -1) {
        KX_AI_Movement_System::SetDangerousWaypointsActive(m_iDangerousWaypoints, m_bEnabled);
    }
    return handled;
}

uint32_t KX_ServerEntity_DamageVolume::GetChunkBufferSize() {
    // The 8 bytes are the version word and the freeze word that FillInChunkBuffer puts first; the
    // two methods must change together.
    return Tavik_ServerEntity_DamageVolume::GetChunkBufferSize() + 8;
}

bool KX_ServerEntity_DamageVolume::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kVersion) && writer.WriteU32(m_bFreezeCameraOnFall ? 1u : 0u) &&
           Tavik_ServerEntity_DamageVolume::FillInChunkBuffer(writer);
}

// One body for both the reader and the stream, so the two loading paths cannot drift apart. A
// false return can leave the freeze flag already changed, as it is set before the engine's part is
// read.
template <class Cursor>
bool KX_ServerEntity_DamageVolume::ReadRecord(Cursor& cursor) {
    uint32_t version = 0;
    uint32_t word = 0;
    if (cursor.IsInError() || !cursor.ReadU32(version)) {
        return false;
    }
    // Only versions 1 and 3 carry a second word. For another version the engine's record is taken
    // to start right after the version word, so reading one here would shift everything behind it.
    if ((version == kVersion || version == kVersionWithSkippedWord) && !cursor.ReadU32(word)) {
        return false;
    }
    // A version 1 word is dropped, and the freeze flag keeps the value it had, false on a new
    // volume.
    if (version == kVersion) {
        m_bFreezeCameraOnFall = word != 0;
    }
    if (!Tavik_ServerEntity_DamageVolume::InitialiseFromChunkBuffer(cursor)) {
        return false;
    }
    MarkDangerousWaypoints();
    return true;
}

bool KX_ServerEntity_DamageVolume::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadRecord(reader); }

bool KX_ServerEntity_DamageVolume::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& stream) { return ReadRecord(stream); }

void KX_ServerEntity_DamageVolume::MarkDangerousWaypoints() {
    // Reading a record into a volume that already holds a set must release that set first, or the
    // old waypoints would stay registered with no handle left to remove them.
    if (m_iDangerousWaypoints != -1) {
        KX_AI_Movement_System::RemoveDangerousWaypoints(m_iDangerousWaypoints);
    }
    // The count and the waypoint array are static and shared by all volumes, so the count is
    // cleared before the callback gathers this box's waypoints. The result has to be used before
    // another test starts.
    KX_AI_Movement_System::s_ucTestWaypointCount = 0;
    Tavik_AI_Navigation_System::s_xHandler.TestWaypointsInBB(m_xBox, &KX_AI_Movement_System::TestWaypointCallback);
    KX_AI_Movement_System::AddDangerousWaypoints(m_iDangerousWaypoints, KX_AI_Movement_System::s_ucTestWaypointCount,
                                                 KX_AI_Movement_System::s_ausTestWaypoints, kDangerWeight);
    // A disabled volume keeps its set registered but not switched on here; HandleMessage activates
    // it when the volume is enabled.
    if (m_iDangerousWaypoints != -1 && m_bEnabled) {
        KX_AI_Movement_System::SetDangerousWaypointsActive(m_iDangerousWaypoints, true);
    }
}

bool KX_ServerEntity_DamageVolume::Touches(const Tavik_Bounding_Box& box) const {
    // Touching counts: the boxes overlap unless one lies wholly past the other on some axis.
    const Tavik_Vector_3 low = m_xBox.GetMin();
    const Tavik_Vector_3 high = m_xBox.GetMax();
    const Tavik_Vector_3 otherLow = box.GetMin();
    const Tavik_Vector_3 otherHigh = box.GetMax();
    // With the volume at x 0 to 10, a box at x 10 to 12 passes on that axis and one at 10.5 to 12
    // fails. All three axes must pass.
    return high.x >= otherLow.x && low.x <= otherHigh.x && high.y >= otherLow.y && low.y <= otherHigh.y &&
           high.z >= otherLow.z && low.z <= otherHigh.z;
}

void KX_ServerEntity_DamageVolume::SendFreezeCamera(uint32_t playerGuid) const {
    // The message has no data: the player is named by the source field, since the destination
    // holds a route and not a guid.
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageFreezeCamera, 0, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_MACHINE_OF_PLAYER;
    message->m_uSource = playerGuid;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
}

void KX_ServerEntity_DamageVolume::Update() {
    // A volume in slot 3 works on frames 3, 11, 19 and so on. The damage formula counts on this
    // spacing of eight, so the two must change together.
    if (IsDestroyed() || !m_bEnabled || Tavik_Timers::s_uFrameNumber % 8 != m_uUpdateSlot) {
        return;
    }
    if ((m_uTargetOptions & kTargetPlayers) != 0) {
        Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::s_xList, false);
        for (; !iterator.Done(); iterator.Next(false)) {
            KX_ServerActor_Player* const player = iterator.GetCurrent();
            if (player == nullptr || player->IsDestroyed()) {
                continue;
            }
            // Living players are tested by their box and damaged; dead ones go on to the camera
            // check below and take no more damage.
            if (player->GetHealth() > 0.0f) {
                if (Touches(ActorBox(*player))) {
                    ApplyDamageToActor(player);
                }
                continue;
            }
            if (!m_bFreezeCameraOnFall) {
                continue;
            }
            // The body's position is known to the client actor with the same guid, so nothing is
            // sent when that actor is not in the list or gives no ragdoll position.
            const KX_ClientActor_Player* const client = KX_ClientActor_Player::s_xList.FindObject(player->GetGuid());
            Tavik_Vector_3 ragdoll;
            if (client != nullptr && client->GetRagdollPosition(ragdoll) && ContainsWithFaces(m_xBox, ragdoll)) {
                SendFreezeCamera(player->GetGuid());
            }
        }
    }
    const bool deactivate = (m_uEffectOptions & kEffectDeactivateNPCs) != 0;
    // Deactivation works without the NPC target bit and takes the place of damage: with both set,
    // a touching NPC is switched off and not hurt.
    if (!deactivate && (m_uTargetOptions & kTargetNPCs) == 0) {
        return;
    }
    Tavik_Hashed_List_It<KX_ServerActor_NPC> iterator(KX_ServerActor_NPC::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        KX_ServerActor_NPC* const npc = iterator.GetCurrent();
        if (npc == nullptr || npc->IsDestroyed() || !Touches(ActorBox(*npc))) {
            continue;
        }
        if (deactivate) {
            npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, false);
        } else {
            ApplyDamageToActor(npc);
        }
    }
}

void KX_ServerEntity_DamageVolume::ApplyDamageToActor(KX_ServerEntity_Actor* actor) const {
    // A killing volume goes on even with damage 0, because the kill flag does the work and not the
    // amount.
    if (actor == nullptr || (!m_bKillOutright && m_fDamage == 0.0f)) {
        return;
    }
    const bool isPlayer = actor->GetClassification() == kPlayerClassification;
    KX_Msg_Damage damage;
    damage.m_xDirection = -actor->GetOrientation().GetRow(1);
    // Burning has separate option bits for players and NPCs, but both lead to the same flag in the
    // message.
    const uint32_t burnBit = isPlayer ? kEffectBurnPlayers : kEffectBurnNPCs;
    damage.m_uFlags = ((m_uEffectOptions & burnBit) != 0 ? kDamageFlagBurning : 0u) | (m_bKillOutright ? kDamageFlagKill : 0u);
    // The frame time is scaled up to cover the seven skipped frames. With damage 2 and a frame of
    // 0.02 seconds one hit is 280 * 2 * 0.02 = 11.2; at 50 frames a second that is 6.25 hits, or
    // 70 a second.
    damage.m_fTotalDamage = kDamageScale * m_fDamage * Tavik_Timers::s_fGameTime;
    damage.m_uAttackerGuid = GetGuid();
    damage.m_uWeapon = m_bSpecialDamage ? kSpecialWeapon : 0u;
    // The bone, the caller's word and the position are not filled: they go out as zeros.
    damage.m_iBoneId = 0;
    damage.m_uPassedWord = 0;
    damage.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    // A volume that kills outright freezes the camera along with the hit, without waiting for the
    // ragdoll test in Update.
    if (m_bKillOutright && isPlayer && m_bFreezeCameraOnFall) {
        SendFreezeCamera(actor->GetGuid());
    }
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_Damage::kMessageID, KX_Msg_Damage::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    // A message that cannot be filled is destroyed here, as it will not reach Send.
    if (!message->HasData(KX_Msg_Damage::kDataSize) || !Tavik_MessageData::Write(damage, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    message->m_uDestination = actor->GetGuid();
    message->m_uSource = GetGuid();
    Tavik_Network::Send(message, true, true);
}
