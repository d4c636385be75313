#include "game/core/KX_ServerWorld.h"

#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/core/KX_DamageBlock.h"
#include "game/player/KX_ServerActor_Player.h"

// The default answers. Of the entities asked about, only the server players exist so far: they are the
// hittable objects (without resistance, their position standing for the head), and a respawn raises a
// player's health again. NPC allegiances, start points, physical objects and collision boxes are not
// known until their classes are built; until then the answers are "none".

namespace {

KX_ServerWorld g_xDefaultWorld;

}  // namespace

KX_ServerWorld* KX_ServerWorld::s_pxInstalled = nullptr;

KX_ServerWorld& KX_ServerWorld::Get() { return s_pxInstalled != nullptr ? *s_pxInstalled : g_xDefaultWorld; }

void KX_ServerWorld::Install(KX_ServerWorld* world) { s_pxInstalled = world; }

bool KX_ServerWorld::GetResistance(uint32_t guid, KX_DamageBlock& resistance) {
    resistance = KX_DamageBlock::s_xZeroDamageBlock;
    return IsLivePlayer(guid);
}

bool KX_ServerWorld::GetHittableClassification(uint32_t guid, uint16_t& classification) {
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(guid);
    if (player == nullptr) {
        return false;
    }
    classification = player->GetClassification();
    return true;
}

void KX_ServerWorld::WalkHittables(HittableVisitor& visitor) {
    // The iterator holds the list's guard for the whole walk.
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::GetList(), false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        if (player == nullptr || player->IsDestroyed()) {
            continue;
        }
        Hittable hittable;
        hittable.m_uGuid = player->GetGuid();
        hittable.m_xHeadPosition = player->GetPosition();
        visitor.Visit(hittable);
    }
}

bool KX_ServerWorld::GetScoreValue(uint32_t /*guid*/, float& /*value*/) { return false; }

bool KX_ServerWorld::GetDynamicBoundingBox(uint32_t /*guid*/, Tavik_Vector_3& /*boxMin*/, Tavik_Vector_3& /*boxMax*/) {
    return false;
}

bool KX_ServerWorld::IsLivePlayer(uint32_t guid) {
    return guid != kNoGuid && KX_ServerActor_Player::FindLive(guid) != nullptr;
}

bool KX_ServerWorld::IsLivePlayerDecoy(uint32_t guid) {
    if (guid == kNoGuid) {
        return false;
    }
    const Tavik_Entity_Server* const entity = Tavik_Entity_Server::s_xList.FindObject(guid, false);
    return entity != nullptr && entity->GetClassification() == KX_ServerActor_DummyTolvo::kClassification;
}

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

bool KX_ServerWorld::GetNPCCharacterType(uint32_t /*guid*/, int32_t& /*characterType*/) { return false; }

bool KX_ServerWorld::GetNPCAllegianceLevel(uint32_t /*guid*/, int32_t /*characterType*/, int32_t& /*level*/) {
    return false;
}

int32_t KX_ServerWorld::CharTypeToAllegiance(int32_t /*characterType*/) { return -1; }

bool KX_ServerWorld::RespawnPlayer(uint32_t playerGuid, uint32_t /*startPointGuid*/) {
    KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(playerGuid);
    if (player == nullptr) {
        return false;
    }
    player->RestoreHealth();
    return true;
}

bool KX_ServerWorld::BeginPlayerRespawn(uint32_t playerGuid, uint32_t /*startPointGuid*/, float /*delay*/) {
    return KX_ServerActor_Player::FindLive(playerGuid) != nullptr;
}

bool KX_ServerWorld::StartPlayerFlare(uint32_t playerGuid, const Tavik_Vector_3& /*position*/) {
    return KX_ServerActor_Player::FindLive(playerGuid) != nullptr;
}

bool KX_ServerWorld::GetPlayerRespawnPosition(uint32_t playerGuid, Tavik_Vector_3& position) {
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(playerGuid);
    if (player == nullptr) {
        return false;
    }
    position = player->GetPosition();
    return true;
}

uint32_t KX_ServerWorld::GetValidStartPoint(uint32_t /*playerGuid*/) { return kNoGuid; }

uint32_t KX_ServerWorld::GetStartPointReservedByPlayer(uint32_t /*playerGuid*/) { return kNoGuid; }

void KX_ServerWorld::SetStartPointReservingPlayer(uint32_t /*startPointGuid*/, uint32_t /*playerGuid*/) {}

bool KX_ServerWorld::GetStartPointPosition(uint32_t /*startPointGuid*/, Tavik_Vector_3& /*position*/) { return false; }

void KX_ServerWorld::WalkPhysicalObjects(PhysicalObjectVisitor& /*visitor*/) {}
