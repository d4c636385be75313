/*
 * Runs a machine that rises out of the ground, fires two guns, sets its passengers down as NPCs
 * and withdraws again: dormant, emerging, deploying, retreating, dormant. A message starts it, and
 * the ends of animations move it on. Those animations, the gun markers and the passenger poses are
 * read from the client entity with the same guid, so without that twin the guns stay silent and
 * the states do not advance. Coming up also clears the spot: projectiles nearby get a new timer
 * and actors inside the machine's boxes are killed.
 */
#include "game/machines/KX_ServerEntity_DrillProbe.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/entities/Tavik_CreateFromRecord.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_ServerEntity_NPCSpawner.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/machines/KX_ClientEntity_DrillProbe.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_FindLiveTwin.h"
#include "game/machines/KX_IsLivePlayerSideActor.h"
#include "game/machines/KX_MachineRecordHead.h"
#include "game/machines/KX_PassToNamedGun.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ServerEntity_DrillProbe> KX_ServerEntity_DrillProbe::s_xList(2);

namespace {

constexpr uint32_t kLogFlags = 2;
// Marks a collision block as out of play: both blocks start with it, the main one loses it at
// switch-on and the second one when the probe surfaces.
constexpr uint16_t kDynamicsInactive = 0x400;
constexpr uint32_t kStartFlags = 0x61;  // no shadow, 0x20 carried as it is, invisible
constexpr float kHealth = 100.0f;
constexpr float kKillDamage = 100.0f;
constexpr float kHalfPi = 1.57079632679f;

// The probe's part of its record after the base part; version 0 has no deployed bytes.
struct ProbePart {
    float m_fTimer = 0.0f;
    uint32_t m_uState = 0;
    uint32_t m_auPassengers[4] = {999, 999, 999, 999};
    uint32_t m_uFlags = 0;
    uint8_t m_aucDeployed[4] = {};

    template <class Archive>
    void Fields(Archive& archive) {
        // The order is the stored layout: 4 + 4 + 16 + 4 bytes, then 4 more from version 1. With
        // the version word this makes the 36 bytes that GetChunkBufferSize adds to the base size.
        archive(m_fTimer, m_uState, m_auPassengers, m_uFlags);
        if (archive.GetVersion() >= 1) {
            archive(m_aucDeployed);
        }
    }
};

// The point must already be in the frame of the box; points exactly on a face count as inside.
bool Inside(const Tavik_Bounding_Box& box, const Tavik_Vector_3& point) {
    return point.x >= box.minX && point.x <= box.maxX && point.y >= box.minY && point.y <= box.maxY &&
           point.z >= box.minZ && point.z <= box.maxZ;
}

float HalfDiagonal(const Tavik_Bounding_Box& box) { return 0.5f * (box.GetMax() - box.GetMin()).Length(); }

// The transpose of the orientation times the vector: a world offset in the object's own frame.
Tavik_Vector_3 IntoFrame(const Tavik_Matrix_3x3& orientation, const Tavik_Vector_3& offset) {
    // For a pure rotation the transpose is the inverse. If the object's third axis, column 2,
    // points along world x, an offset of (5, 0, 0) comes out as z 5.
    const auto& m = orientation.m;
    return Tavik_Vector_3(m[0][0] * offset.x + m[1][0] * offset.y + m[2][0] * offset.z,
                          m[0][1] * offset.x + m[1][1] * offset.y + m[2][1] * offset.z,
                          m[0][2] * offset.x + m[1][2] * offset.y + m[2][2] * offset.z);
}

// The angles NPCs respawn with from the pose quaternion of a passenger's figure.
Tavik_Euler_3 AnglesFromQuat(const Tavik_Quat& q) {
    const float sine = 2.0f * (q.w * q.x - q.y * q.z);
    Tavik_Euler_3 angles;
    // Rounding can push the sine just past 1, where asin gives NaN, so both ends are pinned to a
    // quarter turn.
    angles.x = sine <= -1.0f ? -kHalfPi : (sine >= 1.0f ? kHalfPi : std::asin(sine));
    // A quarter turn about y has w and y at 0.7071, which gives atan2(1, 0), half of pi, while the
    // other two angles are 0.
    angles.y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    angles.z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    return angles;
}

bool HasEnded(const Tavik_Animation* animation) {
    // The animation must not be null. One without a primary status counts as ended, so the probe
    // is not left waiting for it.
    const Tavik_AnimationStatus* const status = animation->GetPrimaryStatus();
    return status == nullptr || status->HasFinished();
}

// The NPC actor a passenger slot names, directly or as the first NPC of the spawner it names.
KX_ServerActor_NPC* PassengerActor(uint32_t guid) {
    if (guid == KX_ServerEntity_DrillProbe::kNone) {
        return nullptr;
    }
    // A slot may name either kind of entity, so NPCs are tried first and spawners second. A
    // spawner with an empty list yields null, and the create message then carries zeros for that
    // slot.
    if (KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::s_xList.FindObject(guid)) {
        return npc;
    }
    const KX_ServerEntity_NPCSpawner* const spawner = KX_ServerEntity_NPCSpawner::s_xList.FindObject(guid);
    if (spawner == nullptr || spawner->GetNPCCount() == 0 || spawner->GetNPCList() == nullptr) {
        return nullptr;
    }
    return KX_ServerActor_NPC::s_xList.FindObject(spawner->GetNPCList()[0]);
}

}  // namespace

// ---- Guns -----------------------------------------------------------------------------------------------

KX_ServerEntity_DrillProbe::Gun::Gun(uint32_t ownerGuid, uint32_t weaponId, uint32_t marker)
    : m_uMarker(marker), m_uOwner(ownerGuid) {
    m_pxWeapon = KX_Weapon::CreateServerWeapon(ownerGuid, weaponId);
    // Creation may fail and leave the gun without a weapon, which Update and
    // MakeClientUpdateMessage check for.
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->SetAI(true);
    }
}

KX_ServerEntity_DrillProbe::Gun::~Gun() { KX_Weapon::DestroyWeapon(m_pxWeapon); }

void KX_ServerEntity_DrillProbe::Gun::Update() {
    if (m_pxWeapon == nullptr) {
        return;
    }
    // The owner is found by guid at each update instead of by a stored pointer, and the twin is
    // needed for the marker that places the muzzle.
    const KX_ServerEntity_DrillProbe* const probe = s_xList.FindObject(m_uOwner);
    const KX_ClientEntity_DrillProbe* const twin = probe != nullptr ? probe->FindClientTwin() : nullptr;
    if (twin == nullptr) {
        return;
    }
    Tavik_Vector_3 muzzle;
    Tavik_Matrix_3x3 markerOrientation;
    if (!twin->GetShapeInstance().GetMarkerLocationFromHash(m_uMarker, &muzzle, &markerOrientation)) {
        return;
    }
    m_pxWeapon->SetPosition(muzzle);
    // Column 2 of the marker's matrix is its forward axis; it is the centre of the firing cone and
    // the aim while there is no target.
    const Tavik_Vector_3 forward(markerOrientation.m[0][2], markerOrientation.m[1][2], markerOrientation.m[2][2]);
    const uint32_t state = probe->m_uState;
    // Shooting is allowed after kGunDelay seconds of emerging and through the whole of deploying.
    // The timer runs only while emerging, so it is tested in that state alone.
    const bool mayFire = ((state == STATE_EMERGING && probe->m_fTimer > kGunDelay) || state == STATE_DEPLOYING) &&
                         (probe->m_uFlags & FLAG_GUNS_OFF) == 0 &&
                         !KX_CheatSystem::IsCheatActive(kCheatMachinesIgnorePlayers);
    bool target = false;
    if (mayFire) {
        const float range = m_pxWeapon->GetRange();
        for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
             it.Next(false)) {
            const KX_ServerEntity_Actor* const actor = it.GetCurrent();
            if (!KX_IsLivePlayerSideActor(actor)) {
                continue;
            }
            Tavik_Vector_3 point = actor->GetPosition();
            if (const KX_ClientEntity_Actor* const client = KX_ClientEntity_Actor::s_xList.FindObject(actor->GetGuid())) {
                client->GetAutoTargetPosition(point, 0);
            }
            Tavik_Vector_3 aim = point - muzzle;
            const float distance = aim.Length();
            // An actor exactly at the muzzle has no direction; skipping the division leaves a zero
            // vector instead of NaN.
            if (distance > 0.0f) {
                aim = aim * (1.0f / distance);
            }
            // The first actor in list order that is in range and inside the cone is taken, not the
            // nearest. Both vectors have length one, so the dot product is the cosine of the angle
            // between them.
            if (distance > range || forward.Dot(aim) < kGunConeCosine) {
                continue;
            }
            Tavik_Matrix_3x3 orientation;
            Tavik_Maths::OrientationFromDirection(orientation, aim);
            m_pxWeapon->SetOrientation(orientation);
            m_xAim = aim;
            target = true;
            break;
        }
    }
    if (target) {
        m_pxWeapon->RequestBurstFire();
    } else {
        m_xAim = forward;
    }
    // The weapon is updated with or without a target, after its position, orientation and fire
    // request for this frame are set.
    m_pxWeapon->Update();
}

// ---- Life -----------------------------------------------------------------------------------------------

KX_ServerEntity_DrillProbe::KX_ServerEntity_DrillProbe(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      m_xGun1(guid, kGun1Weapon, kGun1Marker),
      m_xGun2(guid, kGun2Weapon, kGun2Marker) {
    m_usClassification = kClassification;
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_STATIC);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(kDynamicsInactive);
    }
    SetBBIndex(kBox);
    SetHealth(kHealth);
    SetSkinHash(kSkin);
    m_uAnimationHash = kEmergeAnim;
    ResetCollisionObject();
    SetShapeHash(kShape);
    m_uSecondAnimationWord = kEmergeWord;
    ResetCollisionObject();
    SetPhysicalObjectFlags(GetPhysicalObjectFlags() | kStartFlags);
    const Tavik_Shape* const shape = Tavik_Shape_System::s_xHandler.GetDataByHash(kSecondShape);
    const Tavik_Collision_Object* const collision = shape != nullptr ? shape->GetBounds() : nullptr;
    // The second block exists only when the second shape is loaded and has bounds, so other
    // methods test the pointer before they use it.
    if (collision != nullptr) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxSecondCollision, TAVIK_DYNAMIC_BLOCK_STATIC);
        if (m_pxSecondCollision != nullptr) {
            m_pxSecondCollision->SetCollisionObject(collision);
            m_pxSecondCollision->AddFlags(kDynamicsInactive);
            m_pxSecondCollision->SetUsePerPolyCollision(true);
        }
    }
    s_xList.AddToList(this);
}

KX_ServerEntity_DrillProbe::~KX_ServerEntity_DrillProbe() {
    if (m_pxSecondCollision != nullptr) {
        Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxSecondCollision);
    }
    s_xList.Remove(this);
}

KX_ServerEntity_DrillProbe* KX_ServerEntity_DrillProbe::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Tavik_CreateFromRecord<KX_ServerEntity_DrillProbe>(guid, data);
}

KX_ClientEntity_DrillProbe* KX_ServerEntity_DrillProbe::FindClientTwin() const {
    return KX_FindLiveTwin<KX_ClientEntity_DrillProbe>(GetGuid());
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_DrillProbe::GetChunkBufferSize() {
    return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 36;
}

bool KX_ServerEntity_DrillProbe::FillInChunkBuffer(Tavik_DataWriter& writer) {
    ProbePart part;
    part.m_fTimer = m_fTimer;
    part.m_uState = m_uState;
    part.m_uFlags = m_uFlags;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        part.m_auPassengers[slot] = m_auPassengers[slot];
        part.m_aucDeployed[slot] = m_abDeployed[slot] ? 1 : 0;
    }
    return writer.WriteU32(kRecordVersion) && KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, part, kRecordVersion);
}

bool KX_ServerEntity_DrillProbe::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!KX_ReadMachineRecordHead(*this, m_usClassification, reader, version)) {
        return false;
    }
    // A newer version leaves the probe's own fields as they are, but the steps after this block
    // still run and nothing is reported as an error.
    if (version <= kRecordVersion) {
        ProbePart part;
        // Read into a local first, so a short record fails before the probe's own fields are
        // touched.
        if (!Tavik_FieldList::Read(reader, part, version)) {
            reader.SetError();
            return false;
        }
        m_fTimer = part.m_fTimer;
        m_uState = KnownState(part.m_uState);
        m_uFlags = part.m_uFlags;
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            m_auPassengers[slot] = part.m_auPassengers[slot];
            // Version 0 has no deployed bytes, so the flags already held are kept instead of the
            // zeros in the local copy.
            if (version >= 1) {
                m_abDeployed[slot] = part.m_aucDeployed[slot] != 0;
            }
        }
    }
    ResetCollisionObject();
    if (m_pxSecondCollision != nullptr) {
        // The second block has a pose of its own, so the one just loaded is copied over to it. It
        // is solid straight away only if the probe was saved with its surfaced flag set.
        m_pxSecondCollision->SetPosition(GetPosition());
        m_pxSecondCollision->SetOrientation(GetOrientation());
        m_pxSecondCollision->SetFlagsTo(kDynamicsInactive, (m_uFlags & FLAG_SURFACED) == 0);
    }
    return true;
}

// ---- Messages -------------------------------------------------------------------------------------------

void KX_ServerEntity_DrillProbe::FillCreate(KX_Msg_DrillProbe_Create& create) const {
    create.m_xPosition = GetPosition();
    create.m_uPackedOrientation = KX_EmplacementOrientation::PackOrientation(GetOrientation());
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        const KX_ServerActor_NPC* const npc = PassengerActor(m_auPassengers[slot]);
        const KX_Weapon* const weapon = npc != nullptr ? npc->GetWeapon() : nullptr;
        create.m_auSkinTextures[slot] = npc != nullptr ? npc->GetTextureHash() : 0u;
        create.m_auSkins[slot] = npc != nullptr ? npc->GetSkin() : 0u;
        create.m_auWeaponSkins[slot] = weapon != nullptr ? weapon->GetSkinHash() : 0u;
    }
    create.m_ucOrderedExits = (m_uFlags & FLAG_ORDERED_EXITS) != 0 ? 1 : 0;
    create.m_ucSurfaced = (m_uFlags & FLAG_SURFACED) != 0 ? 1 : 0;
}

bool KX_ServerEntity_DrillProbe::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageSwitchOn:
            // Repeats while the probe is up are accepted and ignored. Otherwise the timer would go
            // back to zero and the emerging animation start over.
            if (m_uState == STATE_DORMANT) {
                m_uState = STATE_EMERGING;
                if (m_pxDynamicObject != nullptr) {
                    m_pxDynamicObject->ClearFlags(kDynamicsInactive);
                }
                SetPhysicalObjectFlags(GetPhysicalObjectFlags() & ~FLAG_INVISIBLE);
                if (Tavik_Message* const show = Tavik_Network::CreateMessage(kMessageShow, 0, kClassification, nullptr)) {
                    show->m_uFlags |= Tavik_Message::kFlagReliable;
                    Send(show, Tavik_Network::ROUTE_CLIENT_ENTITY);
                }
                // Both the gun delay and the clearing delay count from here.
                m_fTimer = 0.0f;
                // UpdateEmerging waits for the end of exactly this animation, so the state and the
                // hash must change together.
                ChangeAnim(kEmergeAnim, kEmergeWord, 0, 0.2f, 0.0f, 1.0f);
                KX_Connection::Log(kLogFlags, u"Drill probe %u is switched on", GetGuid());
            }
            return true;
        case kMessageRetreat:
            // A retreat order counts while passengers are being deployed; in another state it is
            // accepted but not remembered for later.
            if (m_uState == STATE_DEPLOYING) {
                StartRetreat();
            }
            return true;
        case kMessageRequestCreate: {
            KX_Msg_DrillProbe_Create create;
            FillCreate(create);
            Tavik_Message* const reply =
                Tavik_Network::CreateMessage(create.kMessageID, create.kDataSize, kClassification, nullptr);
            if (reply == nullptr) {
                return true;
            }
            if (!Tavik_MessageData::Write(create, *reply)) {
                Tavik_Network::DestroyMessage(reply);
                return true;
            }
            reply->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
            reply->m_uSource = GetGuid();
            Tavik_Network::SendToSpecificMachine(reply, message->m_uSource);
            return true;
        }
        case kMessageWeaponHit:
        case kMessageTracerFire: {
            return KX_PassToNamedGun(*message, kGun1Weapon, m_xGun1.GetWeapon(), kGun2Weapon, m_xGun2.GetWeapon());
        }
        default:
            return false;
    }
}

void KX_ServerEntity_DrillProbe::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_DrillProbe_ClientUpdate::kMessageID, KX_Msg_DrillProbe_ClientUpdate::kDataSize, kClassification, nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_DrillProbe_ClientUpdate update;
    FillInClientUpdate(update.m_xPhysical);
    update.m_xGun1Aim = m_xGun1.GetAim();
    update.m_xGun2Aim = m_xGun2.GetAim();
    update.m_ucGun1Firing = m_xGun1.GetWeapon() != nullptr && m_xGun1.GetWeapon()->IsFiring() ? 1 : 0;
    update.m_ucGun2Firing = m_xGun2.GetWeapon() != nullptr && m_xGun2.GetWeapon()->IsFiring() ? 1 : 0;
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// ---- Update ---------------------------------------------------------------------------------------------

void KX_ServerEntity_DrillProbe::Update() {
    KX_ServerEntity_PhysicalObject::Update();
    // The guns run before the state step, so they see the timer and state as the last frame or a
    // message left them. On the frame the probe surfaces they still act on the emerging state.
    m_xGun1.Update();
    m_xGun2.Update();
    switch (m_uState) {
        case STATE_EMERGING:
            UpdateEmerging();
            break;
        case STATE_DEPLOYING:
            UpdateDeploying();
            break;
        case STATE_RETREATING:
            UpdateRetreating();
            break;
        default:
            break;
    }
}

void KX_ServerEntity_DrillProbe::StartRetreat() {
    // With the flag the first animation plays here and UpdateRetreating starts the second; without
    // it the probe goes straight to the final one. Both ways end on kFinalRetreatAnim, the one
    // that leads back to dormant.
    if ((m_uFlags & FLAG_TWO_STAGE_RETREAT) != 0) {
        ChangeAnim(kFirstRetreatAnim, kFirstRetreatWord, 2, 0.2f, 0.0f, 1.0f);
    } else {
        ChangeAnim(kFinalRetreatAnim, kFinalRetreatWord, 2, 0.2f, 0.0f, 1.0f);
    }
    m_uState = STATE_RETREATING;
    KX_Connection::Log(kLogFlags, u"Drill probe %u retreats", GetGuid());
}

void KX_ServerEntity_DrillProbe::UpdateEmerging() {
    const KX_ClientEntity_DrillProbe* const twin = FindClientTwin();
    const Tavik_Animation* const animation = twin != nullptr ? twin->GetAnimation() : nullptr;
    if (animation == nullptr) {
        return;
    }
    bool destroy = false;
    // The twin tells when an animation has ended, and the server's hash tells which one it was
    // meant to be.
    if (GetAnimationHash() == kEmergeAnim && HasEnded(animation)) {
        ChangeAnim(kSurfacedAnim, kSurfacedWord, 0, 0.2f, 0.0f, 1.0f);
        m_uState = STATE_DEPLOYING;
        m_uFlags |= FLAG_SURFACED;
        // Clears marks left from an earlier trip, or the passengers of those slots would be
        // skipped.
        for (bool& deployed : m_abDeployed) {
            deployed = false;
        }
        if (m_pxSecondCollision != nullptr) {
            // Made solid before DestroyNearbyEntities runs below, so this pass tests the second
            // box too.
            m_pxSecondCollision->ClearFlags(kDynamicsInactive);
            destroy = true;
        }
        KX_Connection::Log(kLogFlags, u"Drill probe %u surfaces", GetGuid());
    }
    const float before = m_fTimer;
    m_fTimer += Tavik_Timers::s_fGameTime;
    // True in the one frame that crosses the delay. The timer is part of the record, so a probe
    // loaded with it already past does not clear the spot a second time on this account.
    if (before < kClearDelay && m_fTimer >= kClearDelay) {
        destroy = true;
    }
    if (destroy) {
        DestroyNearbyEntities();
    }
}

void KX_ServerEntity_DrillProbe::UpdateDeploying() {
    const KX_ClientEntity_DrillProbe* const twin = FindClientTwin();
    if (twin == nullptr) {
        return;
    }
    // Starts true and is spoilt by a passenger still on its way out. With two empty slots, one
    // released earlier and one finishing now it stays true, and a probe without passengers counts
    // as empty at once.
    bool allOut = true;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        const Tavik_Animation* const passenger = twin->GetPassenger(slot);
        if (m_auPassengers[slot] == kNone || passenger == nullptr) {
            continue;
        }
        // A passenger is out when its exit animation, not an earlier one, has ended.
        const bool out = KX_ClientEntity_DrillProbe::IsPassengerExitAnim(passenger->GetPrimaryAnimHashID()) &&
                         HasEnded(passenger);
        if (!out) {
            if (!m_abDeployed[slot]) {
                allOut = false;
            }
            continue;
        }
        if (m_abDeployed[slot]) {
            continue;
        }
        // Marked before the lookup, so a guid that names nobody is logged once and not tried again
        // in each frame.
        m_abDeployed[slot] = true;
        const Tavik_Vector_3 position = twin->GetPassengerPosition(slot);
        const Tavik_Quat rotation = twin->GetPassengerRotation(slot);
        const uint32_t guid = m_auPassengers[slot];
        // An NPC is respawned at the pose its figure ended in; a spawner is moved there and told
        // to spawn, so the real actor takes over where the figure stopped.
        if (KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::s_xList.FindObject(guid)) {
            const Tavik_Euler_3 angles = AnglesFromQuat(rotation);
            npc->Respawn(&position, &angles);
            KX_Connection::Log(kLogFlags, u"Drill probe %u releases passenger %u of slot %u at (%.2f, %.2f, %.2f)",
                               GetGuid(), guid, slot, position.x, position.y, position.z);
        } else if (KX_ServerEntity_NPCSpawner* const spawner = KX_ServerEntity_NPCSpawner::s_xList.FindObject(guid)) {
            spawner->SetPosition(position);
            spawner->SetOrientation(MatrixFromQuat(rotation));
            spawner->SpawnNPC();
            KX_Connection::Log(kLogFlags,
                               u"Drill probe %u releases the passenger of slot %u through spawner %u at (%.2f, %.2f, %.2f)",
                               GetGuid(), slot, guid, position.x, position.y, position.z);
        } else {
            KX_Connection::Log(kLogFlags, u"Drill probe %u has no passenger %u for slot %u", GetGuid(), guid, slot);
        }
    }
    if (allOut && (m_uFlags & FLAG_RETREAT_WHEN_EMPTY) != 0) {
        StartRetreat();
    }
}

void KX_ServerEntity_DrillProbe::UpdateRetreating() {
    const KX_ClientEntity_DrillProbe* const twin = FindClientTwin();
    const Tavik_Animation* const animation = twin != nullptr ? twin->GetAnimation() : nullptr;
    if (animation == nullptr || !HasEnded(animation)) {
        return;
    }
    // The first stage hands over to the final one and the state stays retreating; the end of the
    // final one makes the probe dormant, so it can be switched on again.
    if (GetAnimationHash() == kFirstRetreatAnim) {
        ChangeAnim(kFinalRetreatAnim, kFinalRetreatWord, 0, 0.2f, 0.0f, 1.0f);
    } else if (GetAnimationHash() == kFinalRetreatAnim) {
        m_uState = STATE_DORMANT;
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->AddFlags(kDynamicsInactive);
        }
        SetPhysicalObjectFlags(GetPhysicalObjectFlags() | FLAG_INVISIBLE);
        KX_Connection::Log(kLogFlags, u"Drill probe %u is dormant again", GetGuid());
    }
}

void KX_ServerEntity_DrillProbe::DestroyNearbyEntities() {
    const Tavik_Vector_3 own = GetPosition();
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false); !it.Done();
         it.Next(false)) {
        KX_ServerEntity_Projectile* const projectile = it.GetCurrent();
        if (projectile == nullptr) {
            continue;
        }
        const float squared = own.SqdDistanceTo(projectile->GetPosition());
        if (squared < kProjectileRadiusSquared) {
            // The timer falls with the square of the distance: 1 at the probe's position, 0.75 at
            // half the radius, close to 0 at its edge. Projectiles on or beyond the edge keep
            // theirs.
            projectile->SetTimer(1.0f - squared / kProjectileRadiusSquared);
        }
    }
    const Tavik_Collision_Object* const main = m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetCollisionObject() : nullptr;
    const Tavik_Collision_Object* const second =
        m_pxSecondCollision != nullptr ? m_pxSecondCollision->GetCollisionObject() : nullptr;
    // Actors are crushed only if both collision objects are there; the projectiles above have been
    // dealt with by then.
    if (main == nullptr || second == nullptr) {
        return;
    }
    const Tavik_Bounding_Box& boxA = main->GetBoundingBox();
    const Tavik_Bounding_Box& boxB = second->GetBoundingBox();
    const bool secondSolid = !m_pxSecondCollision->HasFlags(kDynamicsInactive);
    // The longer half diagonal of the boxes in play gives a sphere for a cheap first rejection,
    // before the offset is turned into the probe's frame.
    float reach = HalfDiagonal(boxA);
    if (secondSolid) {
        reach = std::max(reach, HalfDiagonal(boxB));
    }
    const Tavik_Matrix_3x3 orientation = GetOrientation();
    const Tavik_Vector_3 centre = (boxA.GetMin() + boxA.GetMax()) * 0.5f;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        KX_ServerEntity_Actor* const actor = it.GetCurrent();
        if (actor == nullptr || !actor->IsDamageable() || !actor->IsActive() || actor->GetHealth() <= 0.0f) {
            continue;
        }
        const Tavik_Vector_3 offset = actor->GetPosition() - own;
        if (offset.LengthSquared() > reach * reach) {
            continue;
        }
        const Tavik_Vector_3 local = IntoFrame(orientation, offset);
        Tavik_Vector_3 towardCentre = centre - local;
        const float distance = towardCentre.Length();
        // An actor right at the centre has no direction to move in; the zero vector leaves the
        // point where it is.
        if (distance != 0.0f) {
            towardCentre = towardCentre * (1.0f / distance);
        }
        // An actor without a collision object has no width to move in by.
        float width = 0.0f;
        const Tavik_Dynamic_Object* const body = actor->GetDynamicObject();
        if (const Tavik_Collision_Object* const shape = body != nullptr ? body->GetCollisionObject() : nullptr) {
            const Tavik_Bounding_Box& box = shape->GetBoundingBox();
            width = std::max(box.maxX - box.minX, box.maxZ - box.minZ);
        }
        // The point is moved towards the main box's centre by the actor's width, so someone
        // overlapping from outside is caught too. The step ends at the centre: with width 1 it
        // moves 1 at distance 3, but 0.5 at distance 0.5.
        const Tavik_Vector_3 tested = local + towardCentre * std::min(distance, width);
        if (!Inside(boxA, tested) && !(secondSolid && Inside(boxB, tested))) {
            continue;
        }
        KX_Msg_Damage damage;
        damage.m_xDirection = offset;
        damage.m_uFlags = 0;
        damage.m_fTotalDamage = kKillDamage;
        damage.m_uAttackerGuid = GetGuid();
        damage.m_uWeapon = kGun1Weapon;
        damage.m_iBoneId = 0;
        damage.m_uPassedWord = 0;
        damage.m_xPosition = own;
        actor->MakeDeadByMessage(&damage);
        KX_Connection::Log(kLogFlags, u"Drill probe %u crushes %u", GetGuid(), actor->GetGuid());
    }
}
