/*
 * Runs the server half of a static machine with two independently destroyed turrets. Each frame a
 * turret takes its muzzle and heading from the client twin's model, looks for a player-side actor
 * in range and in front, and fires at it or sweeps. Damage is credited to the turret whose marker
 * lies nearer the hit, and once both turrets are at zero health Update starts the collapse
 * animation. A second collision body is kept at the machine's position and orientation. Turret
 * health and yaw go into both the record and the client update.
 */
#include "game/machines/KX_ServerEntity_Zizadozor.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_CreateFromRecord.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/machines/KX_ClientEntity_Zizadozor.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_FindLiveTwin.h"
#include "game/machines/KX_IsLivePlayerSideActor.h"
#include "game/machines/KX_MachineRecordHead.h"
#include "game/machines/KX_Msg_Zizadozor_ClientUpdate.h"
#include "game/machines/KX_PassToNamedGun.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ServerEntity_Zizadozor> KX_ServerEntity_Zizadozor::s_xList(1);

namespace {
namespace zizadozor_server {

constexpr uint32_t kLogFlags = 2;
constexpr uint32_t kNeverDrawn = 0xFFFFFFFFu;

// One turret's part of the record behind the base part.
struct TurretPart {
    float m_fHealth = 0.0f;
    float m_fYaw = 0.0f;
    uint8_t m_ucSweepFire = 0;

    // One list serves reading and writing. A part takes 4 + 4 + 1 + 3 = 12 bytes; the padding
    // keeps the second turret's floats on a four-byte boundary.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fHealth, m_fYaw, m_ucSweepFire);
        archive.Pad(3);
    }
};

// The client twin's model was drawn this frame or the one before: the turrets read its markers.
bool WasDrawnLately(const Tavik_Animation* model) {
    if (model == nullptr) {
        return false;
    }
    const uint32_t stamp = model->GetLastBonesUpdateFrameStamp();
    // At frame 100 a stamp of 99 passes and 98 fails. The never-drawn value needs its own test,
    // because adding 1 wraps it to 0, which would pass at frame 0.
    return stamp != kNeverDrawn && stamp + 1 >= Tavik_Timers::s_uFrameNumber;
}

}  // namespace zizadozor_server
}  // namespace

// ---- Turrets --------------------------------------------------------------------------------------------

KX_ServerEntity_Zizadozor::Turret::Turret(uint32_t ownerGuid, uint32_t weaponId, uint32_t boneHash)
    : m_pxWeapon(KX_Weapon::CreateServerWeapon(ownerGuid, weaponId)),
      m_fSweepFrequency(0.5f + Tavik_Random::s_xSharedGenerator.GetUniformFloat()),
      m_uBoneHash(boneHash),
      m_uOwner(ownerGuid) {
    // Without a weapon the turret never aims or fires, but its health still counts towards the
    // collapse. The sweep rate drawn above is at least 0.5, where a full swing takes 4 pi, about
    // 12.6, units of scaled time; the random part keeps the two turrets from moving in step.
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->SetAI(true);
    }
}

// The turret owns its weapon, so nobody else may destroy it.
KX_ServerEntity_Zizadozor::Turret::~Turret() { KX_Weapon::DestroyWeapon(m_pxWeapon); }

// Picks one of three states each frame: aim at a target, sweep, or rest along the machine's
// heading. The weapon's own Update comes last, after position, orientation and any burst request
// have been set for this frame.
void KX_ServerEntity_Zizadozor::Turret::Update() {
    if (m_pxWeapon == nullptr) {
        return;
    }
    if (m_fHealth <= 0.0f || m_ucEnabled == 0 || KX_CheatSystem::IsCheatActive(kCheatMachinesIgnorePlayers)) {
        // A dead or disabled turret, or one under the cheat, still has its weapon updated but asks
        // for no new burst.
        m_pxWeapon->Update();
        return;
    }
    // The muzzle and the machine's heading come from the client model, so the turret works only while
    // that model is being drawn.
    const KX_ClientEntity_Zizadozor* const twin = KX_ClientEntity_Zizadozor::s_xList.FindObject(m_uOwner);
    if (twin == nullptr || twin->IsDestroyed() || !zizadozor_server::WasDrawnLately(twin->GetAnimation())) {
        // Here the weapon is not updated either, so the whole turret pauses until the model is
        // drawn again.
        return;
    }
    Tavik_Vector_3 muzzle;
    if (!twin->GetShapeInstance().GetMarkerLocationFromHash(m_uBoneHash, &muzzle, nullptr)) {
        // A model without the turret's marker gives the turret no place to search from: it stays idle.
        m_pxWeapon->Update();
        return;
    }
    // The muzzle is set before the search and holds for sweeping fire as well as for aimed fire.
    m_pxWeapon->SetPosition(muzzle);
    const Tavik_Matrix_3x3 machine = twin->GetCurrentOrientation();
    // The third column of the orientation is the machine's forward axis, against which the cone is
    // measured.
    const Tavik_Vector_3 forward(machine.m[0][2], machine.m[1][2], machine.m[2][2]);
    const Tavik_Euler_3 machineAngles = KX_EmplacementOrientation::SplitEuler(machine);
    const float range = m_pxWeapon->GetRange();

    bool target = false;
    // The first actor in list order that passes the tests is taken, not the nearest one, so the
    // order of the actor list decides between several.
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerEntity_Actor* const actor = it.GetCurrent();
        if (!KX_IsLivePlayerSideActor(actor)) {
            continue;
        }
        const Tavik_Vector_3 offset = actor->GetPosition() - muzzle;
        const float distance = offset.Length();
        // The zero-distance test must stand before the division that makes the offset a unit
        // vector. The dot product is then the cosine of the angle off the heading: 1 straight
        // ahead, 0 square to the side, and anything below kConeCosine lies outside the cone. The
        // cone follows the machine, not the turret's present yaw.
        if (distance > range || distance <= 0.0f || forward.Dot(offset * (1.0f / distance)) < kConeCosine) {
            continue;
        }
        Tavik_Matrix_3x3 aim;
        Tavik_Maths::OrientationFromDirection(aim, offset);
        m_pxWeapon->SetOrientation(aim);
        // The yaw is kept in world terms, as in the sweep and rest cases, so the record and the
        // client update need no knowledge of which state set it.
        m_fYaw = KX_EmplacementOrientation::SplitEuler(aim).y;
        target = true;
        break;
    }
    const bool sweeping = m_ucSweepFire != 0;
    if (!target && sweeping) {
        // The swing is centred on the machine's heading: with a heading of 1.0 the yaw runs from
        // 1.0 - kSweepAmplitude to 1.0 + kSweepAmplitude. Pitch and roll are the machine's own.
        m_fYaw = machineAngles.y + kSweepAmplitude * std::cos(m_fSweepFrequency * Tavik_Timers::s_fLocalScaledTime);
        m_pxWeapon->SetOrientation(
            KX_EmplacementOrientation::BuildEuler(Tavik_Euler_3(machineAngles.x, m_fYaw, machineAngles.z)));
    }
    if (target || sweeping) {
        // A sweeping turret fires without having a target.
        m_pxWeapon->RequestBurstFire();
    } else {
        // At rest only the stored yaw returns to the heading; the weapon keeps its last
        // orientation.
        m_fYaw = machineAngles.y;
    }
    m_pxWeapon->Update();
}

// ---- Life -----------------------------------------------------------------------------------------------

KX_ServerEntity_Zizadozor::KX_ServerEntity_Zizadozor(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      m_xTurret0(guid, kTurret0Weapon, kTurret0Bone),
      m_xTurret1(guid, kTurret1Weapon, kTurret1Bone) {
    m_usClassification = kClassification;
    // The main body is allocated before the box, model and health are set on the entity.
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_STATIC);
    SetBBIndex(kBox);
    SetModel();
    SetHealth(kStartHealth);
    // The second body exists only if its box is found and a block can be had, so later uses test
    // the pointer.
    if (const Tavik_Collision_Object* const second = Tavik_Dynamic_Extents::GetCollisionObject(kSecondBox, 0, 999)) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxSecondCollision, TAVIK_DYNAMIC_BLOCK_STATIC);
        if (m_pxSecondCollision != nullptr) {
            m_pxSecondCollision->SetCollisionObject(second);
            m_pxSecondCollision->SetPosition(GetPosition());
            m_pxSecondCollision->SetOrientation(GetOrientation());
        }
    }
    s_xList.AddToList(this);
}

KX_ServerEntity_Zizadozor::~KX_ServerEntity_Zizadozor() {
    // The second body was allocated by this class, so it is released here; the main one is left to
    // the base.
    if (m_pxSecondCollision != nullptr) {
        Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxSecondCollision);
    }
    s_xList.Remove(this);
}

void KX_ServerEntity_Zizadozor::SetModel() {
    SetSkinHash(kSkin);
    m_uAnimationHash = kAnimation;
    ResetCollisionObject();
    SetShapeHash(kShapeWord);
    m_uSecondAnimationWord = kSecondAnimationWord;
    ResetCollisionObject();
}

KX_ServerEntity_Zizadozor* KX_ServerEntity_Zizadozor::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Tavik_CreateFromRecord<KX_ServerEntity_Zizadozor>(guid, data);
}

// Both halves share one GUID, and the twin is found in this process's own client list. Where there
// is no client half, TakeDamageByMessage has no markers and does no damage.
KX_ClientEntity_Zizadozor* KX_ServerEntity_Zizadozor::FindClientTwin() const {
    return KX_FindLiveTwin<KX_ClientEntity_Zizadozor>(GetGuid());
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_Zizadozor::GetChunkBufferSize() {
    // The own bytes must match what FillInChunkBuffer adds to the base part: a version word of 4
    // and two turret parts of 12, 28 in all.
    return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + kOwnRecordBytes;
}

bool KX_ServerEntity_Zizadozor::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The version goes before the base part and the turrets after it; InitialiseFromChunkBuffer
    // relies on this order.
    if (!writer.WriteU32(kRecordVersion) || !KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer)) {
        return false;
    }
    for (uint32_t index = 0; index < 2; ++index) {
        zizadozor_server::TurretPart part;
        part.m_fHealth = GetTurret(index).GetHealth();
        part.m_fYaw = GetTurret(index).GetYaw();
        part.m_ucSweepFire = GetTurret(index).IsSweepFireOn() ? 1 : 0;
        if (!Tavik_FieldList::Write(writer, part, kRecordVersion)) {
            return false;
        }
    }
    return true;
}

bool KX_ServerEntity_Zizadozor::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!KX_ReadMachineRecordHead(*this, m_usClassification, reader, version)) {
        return false;
    }
    // With any other version the turrets keep the values they were constructed with.
    if (version == kRecordVersion) {
        // Both parts are read before either is applied, so a record that breaks off in the second
        // leaves both turrets untouched.
        zizadozor_server::TurretPart parts[2];
        for (zizadozor_server::TurretPart& part : parts) {
            if (!Tavik_FieldList::Read(reader, part, version)) {
                reader.SetError();
                return false;
            }
        }
        for (uint32_t index = 0; index < 2; ++index) {
            GetTurret(index).SetHealth(parts[index].m_fHealth);
            GetTurret(index).SetYaw(parts[index].m_fYaw);
            GetTurret(index).SetSweepFire(parts[index].m_ucSweepFire != 0);
        }
    }
    // The base part may have moved the machine, so the second body has to be brought along.
    if (m_pxSecondCollision != nullptr) {
        m_pxSecondCollision->SetPosition(GetPosition());
        m_pxSecondCollision->SetOrientation(GetOrientation());
    }
    return true;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ServerEntity_Zizadozor::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageWeaponHit:
        case kMessageTracerFire: {
            // Both turrets' weapons are offered together with their weapon numbers, by which the
            // message is matched to one of them.
            return KX_PassToNamedGun(*message, kTurret0Weapon, m_xTurret0.GetWeapon(), kTurret1Weapon,
                                     m_xTurret1.GetWeapon());
        }
        case kMessageSweepFireOn:
        case kMessageSweepFireOff: {
            Msg_SweepFire sweep;
            if (!Tavik_MessageData::Read(*message, sweep)) {
                return false;
            }
            const uint32_t which = sweep.m_uTurret;
            // Zero means turret 0 and any other number turret 1, so a message naming 5 acts on
            // turret 1 and is logged as 1.
            Turret& turret = which == 0 ? m_xTurret0 : m_xTurret1;
            turret.SetSweepFire(message->m_usID == kMessageSweepFireOn);
            KX_Connection::Log(zizadozor_server::kLogFlags,
                               message->m_usID == kMessageSweepFireOn ? u"Zizadozor %u turret %u sweeps and fires"
                                                                      : u"Zizadozor %u turret %u stops sweeping",
                               GetGuid(), which == 0 ? 0u : 1u);
            return true;
        }
        case kMessageKill:
            // The turrets are disabled before the base handles the kill, and the message counts as
            // handled whatever the base returns.
            m_xTurret0.Disable();
            m_xTurret1.Disable();
            KX_ServerEntity_PhysicalObject::HandleMessage(message);
            return true;
        default:
            return KX_ServerEntity_PhysicalObject::HandleMessage(message);
    }
}

void KX_ServerEntity_Zizadozor::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_Zizadozor_ClientUpdate::kMessageID, KX_Msg_Zizadozor_ClientUpdate::kDataSize, kClassification, nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Zizadozor_ClientUpdate update;
    FillInClientUpdate(update.m_xPhysical);
    for (uint32_t index = 0; index < 2; ++index) {
        const Turret& turret = GetTurret(index);
        update.m_afTurretHealth[index] = turret.GetHealth();
        update.m_afTurretYaw[index] = turret.GetYaw();
        // A turret without a weapon is reported as not firing.
        update.m_aucTurretFiring[index] = turret.GetWeapon() != nullptr && turret.GetWeapon()->IsFiring() ? 1 : 0;
    }
    if (!Tavik_MessageData::Write(update, *message)) {
        // Send is not reached on this path, so the message has to be destroyed here.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// ---- Damage ---------------------------------------------------------------------------------------------

void KX_ServerEntity_Zizadozor::TakeDamageByMessage(const KX_Msg_Damage* message) {
    // The body itself is never hurt: the base's damage road is not taken.
    if (message == nullptr || (message->m_uWeapon != kZovadazWeapon && message->m_uWeapon != kHeavyDamageWeapon)) {
        return;
    }
    const KX_ClientEntity_Zizadozor* const twin = FindClientTwin();
    if (twin == nullptr) {
        return;
    }
    Tavik_Vector_3 markers[2];
    // Both markers are needed to decide which turret was hit; if either is missing the damage is
    // dropped.
    if (!twin->GetShapeInstance().GetMarkerLocationFromHash(kTurret0Bone, &markers[0], nullptr) ||
        !twin->GetShapeInstance().GetMarkerLocationFromHash(kTurret1Bone, &markers[1], nullptr)) {
        return;
    }
    // A hit exactly half-way goes to turret 1.
    const bool first = message->m_xPosition.SqdDistanceTo(markers[0]) < message->m_xPosition.SqdDistanceTo(markers[1]);
    Turret& turret = first ? m_xTurret0 : m_xTurret1;
    // A turret already lost takes no more damage, so its event is sent once, and the hit is not
    // passed to the other turret.
    if (turret.GetHealth() <= 0.0f) {
        return;
    }
    turret.SetHealth(turret.GetHealth() - message->m_fTotalDamage);
    if (turret.GetHealth() > 0.0f) {
        return;
    }
    // Health of 30 less damage of 50 gives -20, which is set to exactly 0 because Update compares
    // with 0 before starting the collapse.
    turret.SetHealth(0.0f);
    if (turret.GetWeapon() != nullptr) {
        // A burst already under way would otherwise go on after the turret is lost.
        turret.GetWeapon()->RequestAbortBurstFire();
    }
    KX_Connection::Log(zizadozor_server::kLogFlags, u"Zizadozor %u loses turret %u", GetGuid(), first ? 0u : 1u);
    // Each turret has its own event, so a level can react to the loss of either one.
    SendMessagesForEvent(turret.GetBoneHash() == kTurret0Bone ? kTurret0Event : kTurret1Event);
}

// ---- Update ---------------------------------------------------------------------------------------------

void KX_ServerEntity_Zizadozor::Update() {
    // The base update runs first and also during a cutscene; the collapse test, the second body
    // and the turrets wait until it ends.
    KX_ServerEntity_PhysicalObject::Update();
    // The turrets stand still while a cutscene holds the camera.
    if (Tavik_Render::s_bCutsceneHasCameraControl) {
        return;
    }
    // The animation test keeps the collapse from being started again each frame once it is
    // playing.
    if (m_xTurret0.GetHealth() == 0.0f && m_xTurret1.GetHealth() == 0.0f && GetAnimationHash() != kCollapseAnim) {
        ChangeAnim(kCollapseAnim, kCollapseAnim, 0, 0.0f, 0.0f, 1.0f);
        KX_Connection::Log(zizadozor_server::kLogFlags, u"Zizadozor %u collapses", GetGuid());
    }
    // Follows the base update, so the second body takes this frame's position.
    if (m_pxSecondCollision != nullptr) {
        m_pxSecondCollision->SetPosition(GetPosition());
        m_pxSecondCollision->SetOrientation(GetOrientation());
    }
    m_xTurret0.Update();
    m_xTurret1.Update();
}
