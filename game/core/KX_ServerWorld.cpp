/*
 * Answers questions about server entities by GUID, and passes respawns and start point
 * reservations on to the entities. Callers reach it through Get, which returns the installed world
 * or else the default one defined here. Most queries follow one path: look the GUID up in a
 * registry, return false when nothing fits, otherwise fill the output and return true. Apart from
 * GetResistance, a query that returns false leaves its output untouched. The two walks copy each
 * object's data into a small record and pass it to a visitor.
 */
#include "game/core/KX_ServerWorld.h"

#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/core/KX_DamageBlock.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "game/player/KX_ServerActor_Player.h"

// The default answers. The hittable objects answer through their registry (their resistance, their
// classification and the head position their client half gives); the server players that are not yet
// hittable objects answer as hittables without resistance, their position standing for the head.
// Physical objects are walked through their registry, and their
// collision boxes come from the box system. NPCs answer from their registry and their AI (friend or foe
// through its tactics). A respawn goes through the server player's own respawn, begun respawn and flare.

namespace {

KX_ServerWorld g_xDefaultWorld;

}  // namespace

KX_ServerWorld* KX_ServerWorld::s_pxInstalled = nullptr;

KX_ServerWorld& KX_ServerWorld::Get() { return s_pxInstalled != nullptr ? *s_pxInstalled : g_xDefaultWorld; }

// Keeps the pointer and takes no ownership: the installed world must stay alive until another
// Install replaces it.
void KX_ServerWorld::Install(KX_ServerWorld* world) { s_pxInstalled = world; }

bool KX_ServerWorld::GetServerEntityClassification(uint32_t guid, uint16_t& classification) {
    // The true argument lets the lookup find entities already flagged destroyed, which the false
    // in IsLivePlayerDecoy leaves out.
    const Tavik_Entity_Server* const entity = Tavik_Entity_Server::s_xList.FindObject(guid, true);
    if (entity == nullptr) {
        return false;
    }
    classification = entity->GetClassification();
    return true;
}

bool KX_ServerWorld::GetResistance(uint32_t guid, KX_DamageBlock& resistance) {
    // Zeroed before any lookup, so the caller gets a defined block on every path: a hittable
    // without resistance, a plain player, and an unknown GUID, where the result is false.
    resistance = KX_DamageBlock::s_xZeroDamageBlock;
    if (const KX_ServerEntity_HittableObject* const hittable = KX_ServerEntity_HittableObject::s_xList.FindObject(guid)) {
        if (const KX_DamageBlock* const own = hittable->GetResistance()) {
            resistance = *own;
        }
        return true;
    }
    // A player outside the hittable registry still counts as hittable, with the zero block set
    // above.
    return IsLivePlayer(guid);
}

bool KX_ServerWorld::GetHittableClassification(uint32_t guid, uint16_t& classification) {
    // The registry is asked first, so a player found there answers as a hittable and the player
    // list serves only the rest.
    if (const KX_ServerEntity_HittableObject* const hittable = KX_ServerEntity_HittableObject::s_xList.FindObject(guid)) {
        classification = hittable->GetClassification();
        return true;
    }
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(guid);
    if (player == nullptr) {
        return false;
    }
    classification = player->GetClassification();
    return true;
}

// Visits the hittable registry first, then the players missing from it, so that a player listed in
// both is not visited twice and, say, dealt the same blast twice.
void KX_ServerWorld::WalkHittables(HittableVisitor& visitor) {
    // Each iterator holds its list's guard for the whole walk.
    {
        // The enclosing braces end this iterator, and with it the registry's guard, before the
        // player walk begins.
        Tavik_Hashed_List_It<KX_ServerEntity_HittableObject> iterator(KX_ServerEntity_HittableObject::s_xList, false);
        for (; !iterator.Done(); iterator.Next(false)) {
            const KX_ServerEntity_HittableObject* const hittable = iterator.GetCurrent();
            if (hittable == nullptr || hittable->IsDestroyed()) {
                continue;
            }
            Hittable entry;
            entry.m_uGuid = hittable->GetGuid();
            // Without a client half to ask, a body's own position stands for its head.
            if (const KX_ServerEntity_PhysicalObject* const body = hittable->AsPhysicalObject()) {
                entry.m_xHeadPosition = body->GetPosition();
            }
            // Must come after the body's position is set: a head position given here replaces that
            // fallback, while the reverse order would overwrite the head with the body.
            hittable->GetHeadPosition(entry.m_xHeadPosition);
            visitor.Visit(entry);
        }
    }
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::GetList(), false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        // A player in the hittable registry belongs to the first walk and is skipped here.
        if (player == nullptr || player->IsDestroyed() ||
            KX_ServerEntity_HittableObject::s_xList.FindObject(player->GetGuid()) != nullptr) {
            continue;
        }
        Hittable hittable;
        hittable.m_uGuid = player->GetGuid();
        hittable.m_xHeadPosition = player->GetPosition();
        visitor.Visit(hittable);
    }
}

bool KX_ServerWorld::GetScoreValue(uint32_t guid, float& value) {
    // Only an actor that was given a value answers; the others (the vehicles among them) are scored by
    // their kind.
    const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(guid);
    // A negative score marks an actor that was given none. Zero is a real value: it returns true
    // with 0, whereas -1 returns false.
    if (actor == nullptr || actor->GetScoreValue() < 0.0f) {
        return false;
    }
    value = actor->GetScoreValue();
    return true;
}

// The object supplies its box index and shape hash, and the box system picks the collision object
// from those and the GUID. The corners are copied out, so the caller keeps no pointer into the box
// system.
bool KX_ServerWorld::GetDynamicBoundingBox(uint32_t guid, Tavik_Vector_3& boxMin, Tavik_Vector_3& boxMax) {
    const KX_ServerEntity_PhysicalObject* const object =
        guid != kNoGuid ? KX_ServerEntity_PhysicalObject::s_xList.FindObject(guid) : nullptr;
    if (object == nullptr || object->IsDestroyed()) {
        return false;
    }
    // The box system always answers (its first character box when nothing better is known).
    const Tavik_Collision_Object* const collision =
        KX_BoundingBox_System::GetDynamicBoundingBox(object->GetBBIndex(), object->GetShapeHash(), guid);
    if (collision == nullptr) {
        return false;
    }
    boxMin = collision->GetBoundingBox().GetMin();
    boxMax = collision->GetBoundingBox().GetMax();
    return true;
}

bool KX_ServerWorld::IsLivePlayer(uint32_t guid) {
    return guid != kNoGuid && KX_ServerActor_Player::FindLive(guid) != nullptr;
}

// A decoy is recognised by its classification alone, so the general server entity list is enough
// for the lookup.
bool KX_ServerWorld::IsLivePlayerDecoy(uint32_t guid) {
    if (guid == kNoGuid) {
        return false;
    }
    const Tavik_Entity_Server* const entity = Tavik_Entity_Server::s_xList.FindObject(guid, false);
    return entity != nullptr && entity->GetClassification() == KX_ServerActor_DummyTolvo::kClassification;
}

// Stops at the first match. A player at exactly 0 health does not count, and with no players the
// answer is false.
bool KX_ServerWorld::AnyLivePlayerWithHealth() {
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::GetList(), false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        if (player != nullptr && !player->IsDestroyed() && player->GetHealth() > 0.0f) {
            return true;
        }
    }
    return false;
}

bool KX_ServerWorld::GetNPCCharacterType(uint32_t guid, int32_t& characterType) {
    const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
    if (npc == nullptr) {
        return false;
    }
    characterType = npc->GetCharType();
    return true;
}

// The level is read from this NPC's own tactical system, so two NPCs may answer differently for
// the same character type. An NPC without an AI gives false.
bool KX_ServerWorld::GetNPCAllegianceLevel(uint32_t guid, int32_t characterType, int32_t& level) {
    const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
    if (npc == nullptr || npc->GetAISystem() == nullptr) {
        return false;
    }
    level = npc->GetAISystem()->GetTacticalSystem().GetAllegianceLevel(characterType);
    return true;
}

// Needs no NPC: the mapping depends on the character type alone.
int32_t KX_ServerWorld::CharTypeToAllegiance(int32_t characterType) {
    return KX_AI_Tactical_System::CharTypeToAllegiance(characterType);
}

namespace {

// Turns kNoGuid into null without a lookup. The callers treat null differently: RespawnPlayer
// accepts it, BeginPlayerRespawn refuses.
const KX_ServerEntity_StartPoint* FindStartPointOrNone(uint32_t guid) {
    constexpr uint32_t kNoGuid = KX_ServerWorld::kNoGuid;
    return guid != kNoGuid ? KX_ServerEntity_StartPoint::FindStartPoint(guid) : nullptr;
}

}  // namespace

bool KX_ServerWorld::RespawnPlayer(uint32_t playerGuid, uint32_t startPointGuid) {
    KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(playerGuid);
    if (player == nullptr) {
        return false;
    }
    // Without the start point the player comes back at the level's start.
    player->Respawn(FindStartPointOrNone(startPointGuid));
    return true;
}

// Unlike RespawnPlayer, this needs a start point as well as a live player; if either is missing it
// returns false and nothing begins.
bool KX_ServerWorld::BeginPlayerRespawn(uint32_t playerGuid, uint32_t startPointGuid, float delay) {
    KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(playerGuid);
    const KX_ServerEntity_StartPoint* const startPoint = FindStartPointOrNone(startPointGuid);
    if (player == nullptr || startPoint == nullptr) {
        return false;
    }
    player->BeginRespawn(startPoint, delay);
    return true;
}

bool KX_ServerWorld::StartPlayerFlare(uint32_t playerGuid, const Tavik_Vector_3& position) {
    KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(playerGuid);
    if (player == nullptr) {
        return false;
    }
    player->StartFlare(position);
    return true;
}

bool KX_ServerWorld::GetPlayerRespawnPosition(uint32_t playerGuid, Tavik_Vector_3& position) {
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(playerGuid);
    if (player == nullptr) {
        return false;
    }
    // Where the reserved start point puts the player; a player without one stands where he is.
    position = player->GetPosition();
    // The position passed in already holds the player's current place, and the reserved start
    // point may be null.
    player->GetRespawnPosition(position, KX_ServerEntity_StartPoint::GetStartPointReservedByPlayer(playerGuid));
    return true;
}

// Hands back a GUID instead of the entity, with kNoGuid (999) standing for null, so callers need
// not hold a pointer to a start point.
uint32_t KX_ServerWorld::GetValidStartPoint(uint32_t playerGuid) {
    const KX_ServerEntity_StartPoint* const startPoint = KX_ServerEntity_StartPoint::GetValidStartPoint(playerGuid);
    return startPoint != nullptr ? startPoint->GetGuid() : kNoGuid;
}

uint32_t KX_ServerWorld::GetStartPointReservedByPlayer(uint32_t playerGuid) {
    const KX_ServerEntity_StartPoint* const startPoint =
        KX_ServerEntity_StartPoint::GetStartPointReservedByPlayer(playerGuid);
    return startPoint != nullptr ? startPoint->GetGuid() : kNoGuid;
}

// An unknown start point, or kNoGuid as the first argument, is passed over silently; kNoGuid as
// the second argument is what clears a reservation.
void KX_ServerWorld::SetStartPointReservingPlayer(uint32_t startPointGuid, uint32_t playerGuid) {
    KX_ServerEntity_StartPoint* const startPoint =
        startPointGuid != kNoGuid ? KX_ServerEntity_StartPoint::FindStartPoint(startPointGuid) : nullptr;
    if (startPoint != nullptr) {
        startPoint->SetReservedBy(playerGuid);
    }
}

bool KX_ServerWorld::GetStartPointPosition(uint32_t startPointGuid, Tavik_Vector_3& position) {
    const KX_ServerEntity_StartPoint* const startPoint =
        startPointGuid != kNoGuid ? KX_ServerEntity_StartPoint::FindStartPoint(startPointGuid) : nullptr;
    if (startPoint == nullptr) {
        return false;
    }
    position = startPoint->GetPosition();
    return true;
}

// The visitor decides and the walk carries it out: Visit sees a copy of the object's data, and its
// return value says whether the object dies.
void KX_ServerWorld::WalkPhysicalObjects(PhysicalObjectVisitor& visitor) {
    Tavik_Hashed_List_It<KX_ServerEntity_PhysicalObject> iterator(KX_ServerEntity_PhysicalObject::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        KX_ServerEntity_PhysicalObject* const object = iterator.GetCurrent();
        // Only destroyed objects are skipped. One with 0 health that is not yet flagged still
        // reaches the visitor, which must check m_fHealth if that matters.
        if (object == nullptr || object->IsDestroyed()) {
            continue;
        }
        PhysicalObject entry;
        entry.m_uGuid = object->GetGuid();
        entry.m_xPosition = object->GetPosition();
        entry.m_bHasHealth = true;
        entry.m_fHealth = object->GetHealth();
        if (visitor.Visit(entry)) {
            // Done after Visit has returned and while the iterator still guards the list, so the
            // object can die without breaking the walk.
            object->MakeDeadByMessage(nullptr);
        }
    }
}
