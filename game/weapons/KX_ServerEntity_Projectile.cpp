/*
 * Makes, launches, tracks and saves the server-side projectiles. CreateAndLaunch() turns an entity
 * type into an object, mostly through the kKinds table, then places it, ties it to its firer and
 * tells the clients. From then on Update() replaces the launch velocity with one measured from the
 * distance moved. Projectiles are found through s_xList, which the constructor and destructor keep
 * in step. Saving goes through WriteProjectileBlock() and ReadProjectileBlock(), which must stay
 * mirror images because derived classes wrap them in records of their own.
 */
#include "game/weapons/KX_ServerEntity_Projectile.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ServerEntity_PatrolBoatWreck.h"
#include "game/vehicles/KX_ServerEntity_VehicleWreck.h"
#include "game/vehicles/KX_ServerEntity_VirudWreck.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_BoatMortarBomblet.h"
#include "game/weapons/KX_ServerEntity_BoatMortarShell.h"
#include "game/weapons/KX_ServerEntity_FragGrenade.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarBomblet.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"
#include "game/weapons/KX_ServerEntity_HellCannonBolt.h"
#include "game/weapons/KX_ServerEntity_IncendiaryGrenade.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"
#include "game/weapons/KX_ServerEntity_NPCMortar.h"
#include "game/weapons/KX_ServerEntity_PosSeekingSunLegionBomb.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"
#include "game/weapons/KX_ServerEntity_SupportArmourRocket.h"
#include "game/weapons/KX_ServerEntity_TrainSeekingSunLegionBomb.h"
#include "game/weapons/KX_ServerEntity_TrainSeekingZovadazBolt.h"
#include "game/weapons/KX_ServerEntity_VirudMissile.h"
#include "game/weapons/KX_ServerEntity_VirudSeekingVirudMissile.h"
#include "game/weapons/KX_ServerEntity_VirudSeekingZovadazBolt.h"
#include "game/weapons/KX_ServerEntity_Vizaz.h"
#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"

Tavik_Hashed_List<KX_ServerEntity_Projectile> KX_ServerEntity_Projectile::s_xList(4);

namespace {

constexpr uint32_t kNoGuid = 999;

// The firer is dropped here because these constructors are given only a GUID; CreateAndLaunch()
// hands it over afterwards through SetFirerGuid(). A failed allocation gives null, which
// CreateAndLaunch() passes on to its caller.
template <class T>
KX_ServerEntity_Projectile* MakePlain(uint32_t /*firer*/) {
    return new (std::nothrow) T(kNoGuid);
}

// For classes whose constructor needs the owner at once, as the upgradeable grenades do to set up
// their KX_Upgradeable_Object part. The owner comes first and the projectile's own GUID second;
// both are uint32_t, so swapping them would compile unnoticed.
template <class T>
KX_ServerEntity_Projectile* MakeOwned(uint32_t firer) {
    return new (std::nothrow) T(firer, kNoGuid);
}

// The type is a template argument because a kKinds entry holds a plain function that takes only
// the firer, which leaves no room to pass the type at run time.
template <uint16_t Type>
KX_ServerEntity_Projectile* MakeWreck(uint32_t owner) {
    return KX_ServerEntity_VehicleWreck::MakeKind(Type, owner);
}

struct ProjectileKind {
    uint16_t m_usType;
    KX_ServerEntity_Projectile* (*m_pfnMake)(uint32_t firer);
};

// The entity types the factory makes; a vehicle wreck is owned by the vehicle that fell.
const ProjectileKind kKinds[] = {
    {0x8002, MakeOwned<KX_ServerEntity_FragGrenade>},
    {0x8014, MakePlain<KX_ServerEntity_MicroMine>},
    {0x801C, MakePlain<KX_ServerEntity_Vizaz>},
    {0x801E, MakeOwned<KX_ServerEntity_ScramblerGrenade>},
    {0x801F, MakePlain<KX_ServerEntity_FragmentMortarShell>},
    {0x8020, MakePlain<KX_ServerEntity_FragmentMortarBomblet>},
    {0x8027, MakePlain<KX_ServerEntity_ZovadazBolt>},
    {0x802D, MakePlain<KX_ServerEntity_PosSeekingSunLegionBomb>},
    {0x802E, MakeOwned<KX_ServerEntity_IncendiaryGrenade>},
    {0x802F, MakeOwned<KX_ServerEntity_StickyGrenade>},
    {0x8030, MakePlain<KX_ServerEntity_TrainSeekingZovadazBolt>},
    {0x8038, MakePlain<KX_ServerEntity_VirudMissile>},
    {0x803A, MakePlain<KX_ServerEntity_HellCannonBolt>},
    {0x803C, MakePlain<KX_ServerEntity_TrainSeekingSunLegionBomb>},
    {0x803E, MakePlain<KX_ServerEntity_SupportArmourRocket>},
    {0x803F, MakePlain<KX_ServerEntity_BoatMortarShell>},
    {0x8040, MakePlain<KX_ServerEntity_BoatMortarBomblet>},
    {0x8042, MakePlain<KX_ServerEntity_VirudSeekingZovadazBolt>},
    {0x8044, MakeWreck<0x8044>},
    {0x8048, MakePlain<KX_ServerEntity_NPCMortar>},
    {0x804B, MakeOwned<KX_ServerEntity_VirudWreck>},
    {0x804C, MakeWreck<0x804C>},
    {0x804D, MakeWreck<0x804D>},
    {0x8050, MakeOwned<KX_ServerEntity_PatrolBoatWreck>},
    {0x8051, MakeWreck<0x8051>},
    {0x8052, MakeWreck<0x8052>},
};

// Exact comparison is enough for the spin test in Update(), since coming to rest assigns exact
// zeros.
bool IsZero(const Tavik_Vector_3& vector) { return vector.x == 0.0f && vector.y == 0.0f && vector.z == 0.0f; }

}  // namespace

// Both initialisers name virtual bases, so they take effect only when this class is itself the
// most derived one; a subclass has to repeat them, as the grenades do.
KX_ServerEntity_Projectile::KX_ServerEntity_Projectile(uint32_t guid, uint16_t classification)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
    m_usClassification = classification;
    SetHealth(1.0f);
    SetDamageable(true);
    m_uPhysicalObjectFlags |= FLAG_PHYSICS;
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
    // Registering during construction means list walks already find a new projectile before it is
    // launched; the sticky grenade's count in OnLaunch() relies on this.
    s_xList.AddToList(this);
}

KX_ServerEntity_Projectile::~KX_ServerEntity_Projectile() { s_xList.Remove(this); }

bool KX_ServerEntity_Projectile::IsLivePlayer(uint32_t guid) {
    return guid != kNoGuid && KX_ServerActor_Player::FindLive(guid) != nullptr;
}

KX_ServerEntity_Projectile* KX_ServerEntity_Projectile::CreateAndLaunch(uint16_t type, const Tavik_Vector_3& position,
                                                                        const Tavik_Vector_3& velocity, uint32_t firer,
                                                                        bool addFirerVelocity,
                                                                        const Tavik_Vector_3& targetPosition) {
    KX_ServerEntity_Projectile* projectile = nullptr;
    // This type is made outside the table because its maker needs the position and the target,
    // which the table's functions do not take.
    if (type == KX_ServerEntity_VirudSeekingVirudMissile::kClassification) {
        projectile = KX_ServerEntity_VirudSeekingVirudMissile::Make(position, targetPosition, firer);
    }
    for (const ProjectileKind& kind : kKinds) {
        if (projectile != nullptr) {
            break;
        }
        if (kind.m_usType == type) {
            projectile = kind.m_pfnMake(firer);
            break;
        }
    }
    if (projectile == nullptr) {
        return nullptr;
    }
    // The firer must be set before OnLaunch(), as the sticky grenade compares firers there to
    // count its thrower's grenades.
    projectile->SetFirerGuid(firer);
    projectile->SetPosition(position);
    // Starting the last position at the launch point keeps the first Update() from measuring a
    // jump from the origin.
    projectile->m_xLastPosition = position;
    // A zero velocity has no direction to normalise, so such a projectile keeps the orientation it
    // was made with.
    if (projectile->ShouldOrientToLaunchDir() && velocity.LengthSquared() > 0.0f) {
        Tavik_Matrix_3x3 facing;
        Tavik_Maths::OrientationFromDirection(facing, velocity.Normalised());
        projectile->SetOrientation(facing);
    }
    projectile->UpdateSpinAngle();
    // The casts match derived classes too and the first match wins, so a class derived from one of
    // these gets its target through that branch.
    if (auto* const boatShell = dynamic_cast<KX_ServerEntity_BoatMortarShell*>(projectile)) {
        boatShell->SetTargetPosition(targetPosition);
    } else if (auto* const rocket = dynamic_cast<KX_ServerEntity_SupportArmourRocket*>(projectile)) {
        rocket->SetTargetPosition(targetPosition);
    } else if (auto* const round = dynamic_cast<KX_ServerEntity_NPCMortar*>(projectile)) {
        round->SetTargetPosition(targetPosition);
    } else if (auto* const bolt = dynamic_cast<KX_ServerEntity_ZovadazBolt*>(projectile)) {
        bolt->SetTargetPosition(targetPosition);
    }

    // With addFirerVelocity set, a launch at (0, 0, 20) from a firer moving at (0, 0, 5) leaves at
    // (0, 0, 25). A firer found in neither list adds nothing.
    Tavik_Vector_3 launchVelocity = velocity;
    if (addFirerVelocity && firer != kNoGuid) {
        const KX_ServerEntity_PhysicalObject* const firerObject =
            KX_ServerEntity_PhysicalObject::s_xList.FindObject(firer, false);
        if (firerObject != nullptr) {
            launchVelocity = launchVelocity + firerObject->GetVelocity();
        } else if (const KX_ServerEntity_WaveNPC* const carrier = KX_ServerEntity_WaveNPC::FindWaveNPC(firer)) {
            // A wave NPC's bombs and missiles leave with the carrier's own speed.
            Tavik_Vector_3 carried;
            if (!carrier->IsDestroyed() && carrier->GetActorVelocity(carried)) {
                launchVelocity = launchVelocity + carried;
            }
        }
    }
    if (projectile->m_pxDynamicObject != nullptr) {
        // Seeding both velocities lets code that reads them before the first Update() see the
        // launch speed instead of zero.
        projectile->SetLinImpulse(launchVelocity);
        projectile->m_xVelocity = launchVelocity;
        projectile->m_xPreviousVelocity = launchVelocity;
    }
    // OnLaunch() runs before the message is built, so changes it makes to the projectile are in
    // place when the update is filled from it.
    projectile->OnLaunch();
    projectile->MakeClientUpdateMessage();
    // The large wrecks throw their loose pieces once they are placed and announced.
    if (auto* const virudWreck = dynamic_cast<KX_ServerEntity_VirudWreck*>(projectile)) {
        virudWreck->CreateGibs();
    } else if (auto* const boatWreck = dynamic_cast<KX_ServerEntity_PatrolBoatWreck*>(projectile)) {
        boatWreck->CreateGibs();
    }
    return projectile;
}

// The owner is stored even when the rest is skipped, so GetFirerGuid() also works for a projectile
// without a body or a firer that is not an actor. The body to pass through is looked up once,
// here, so it is set only if the firer has a body at this moment.
void KX_ServerEntity_Projectile::SetFirerGuid(uint32_t guid) {
    SetOwnerGuid(guid);
    if (guid == kNoGuid || m_pxDynamicObject == nullptr) {
        return;
    }
    const KX_ServerEntity_Actor* const firer = KX_ServerEntity_Actor::s_xList.FindObject(guid, false);
    if (firer == nullptr || firer->GetDynamicObject() == nullptr) {
        return;
    }
    // The local player's own body is the one the thrower's grenade would meet on this machine.
    int32_t handle = firer->GetDynamicObject()->GetRawHandle();
    const KX_ClientActor_Player* const clientPlayer = KX_ClientActor_Player::s_xList.FindObject(guid, false);
    if (clientPlayer != nullptr && clientPlayer->GetDynamicObjectHandle() != -1) {
        handle = clientPlayer->GetDynamicObjectHandle();
    }
    m_pxDynamicObject->SetHandleToIgnore(handle);
}

// The movement is measured before the two base updates run, so the velocity covers the time since
// the previous call and is ready for whatever those updates trigger.
void KX_ServerEntity_Projectile::Update() {
    // Only a spinning projectile is tested for rest. The limit of 1.0e-6 is a square, so it means
    // an impulse shorter than 0.001. Clearing the spin also keeps this branch from running again
    // unless something sets a new spin.
    if (!IsZero(m_xSpinVelocity) && m_pxDynamicObject != nullptr) {
        const Tavik_Vector_3& impulse = m_pxDynamicObject->GetLinImpulse();
        if (impulse.x * impulse.x + impulse.y * impulse.y + impulse.z * impulse.z < kRestImpulseSquared) {
            m_xSpinVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
            m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
        }
    }
    m_xPreviousVelocity = m_xVelocity;
    const float step = Tavik_Timers::GetGameTimeSlice();
    const Tavik_Vector_3 position = GetPosition();
    // Moving 0.5 units in a slice of 0.05 gives a speed of 10. A slice of zero would divide by
    // zero, so the last measured velocity is kept.
    if (step != 0.0f) {
        m_xVelocity = (position - m_xLastPosition) * (1.0f / step);
    }
    m_xLastPosition = position;
    Tavik_ServerEntity_ProjectileObject::Update();
    KX_ServerEntity_PhysicalObject::Update();
}

bool KX_ServerEntity_Projectile::HandleMessage(const Tavik_Message* message) {
    // This compares a message ID; the same number in kKinds is an entity type, and the two are
    // unrelated.
    if (message != nullptr && message->m_usID == kMessageRespawn) {
        SetThisAndClientsAsDestroyed();
        return true;
    }
    return KX_ServerEntity_PhysicalObject::HandleMessage(message);
}

void KX_ServerEntity_Projectile::MakeDeadByMessage(const KX_Msg_Damage* message) {
    KX_ServerEntity_PhysicalObject::MakeDeadByMessage(message);
    // The call is virtual, so the projectile ends in the way its own class defines. It comes after
    // the base has handled the death, and an override has to cope with that state.
    TimerReachedZero();
}

void KX_ServerEntity_Projectile::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_Projectile_ClientUpdate::kMessageID, KX_Msg_Projectile_ClientUpdate::kDataSize, GetClassification(),
        nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Projectile_ClientUpdate update;
    update.FillProjectile(*this);
    // Until Send() the message belongs to this method, so a failed write has to destroy it or it
    // would leak.
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// Has to agree with what WriteProjectileBlock() writes, so a field added to the block needs
// kOwnChunkBytes raised with it.
uint32_t KX_ServerEntity_Projectile::GetChunkBufferSize() {
    return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + kOwnChunkBytes;
}

// The chain fixes the order of the parts and stops at the first failed write, so a false result
// can leave part of the block in the writer.
bool KX_ServerEntity_Projectile::WriteProjectileBlock(Tavik_DataWriter& writer) {
    return writer.WriteU32(kChunkVersion) && Tavik_ServerEntity_ProjectileObject::FillInChunkBuffer(writer) &&
           KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_Projectile::ReadProjectileBlock(Tavik_DataReader& reader) {
    uint32_t version = 0;
    // The version word has to be consumed even though its value is not tested, or the engine
    // record would be read four bytes too early.
    if (!reader.ReadU32(version) || !Tavik_ServerEntity_ProjectileObject::InitialiseFromChunkBuffer(reader) ||
        !KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    // Measuring the first frame against a last position of zero would send clients (and tumbles) a
    // velocity of position / dt; the body's place is where the projectile was.
    m_xLastPosition = GetPosition();
    return true;
}

// Kept apart from the block method so that a derived override can place the bare block inside its
// own record.
bool KX_ServerEntity_Projectile::FillInChunkBuffer(Tavik_DataWriter& writer) { return WriteProjectileBlock(writer); }

bool KX_ServerEntity_Projectile::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return ReadProjectileBlock(reader);
}

bool KX_ServerEntity_Projectile::ReadSaveRecord(Tavik_Chunk_Stream& data) {
    Tavik_EntityCreationData record;
    if (!record.Keep(data)) {
        data.SetError();
        return false;
    }
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    // This is a virtual call, so the most derived class reads the record. That needs a fully built
    // object, which is why KeepIfRead() starts the read after construction and no constructor
    // does.
    if (!InitialiseFromChunkBuffer(reader)) {
        // The local reader knows only the record's bytes, so its failure has to be passed on to
        // the stream by hand.
        data.SetError();
        return false;
    }
    return true;
}
