/*
 * Keeps one shared table of function pointers that projectile code calls to learn about the simple
 * vehicle and the wave NPCs. Until others are installed, the table holds the Default functions,
 * which look the entity up at the time of the question and report failure when it is absent. Set
 * and Reset write into the same table that Get hands out, so a change reaches the next question
 * asked.
 */
#include "game/weapons/KX_ProjectileVehicleLinks.h"

#include <strings.h>

#include "engine/cutscene/Tavik_Cutscene.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

namespace {

// The simple vehicle answers from its entity and cutscene actor, the wave NPCs from their server halves
// and the cutscene actors that drive them.
uint32_t DefaultVehicleGuid() {
    // The pointer is read afresh on every call, so nothing here holds on to a vehicle between
    // questions.
    const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const vehicle =
        KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
    // A destroyed vehicle counts as none here and gives 999, the value HasSimpleVehicle compares
    // against. The actor lookup below does not make this test.
    return vehicle != nullptr && !vehicle->IsDestroyed() ? vehicle->GetGuid() : 999u;
}
const KX_ServerCutscene_Actor_SimpleVehicle* VehicleActor() {
    const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const vehicle =
        KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
    return vehicle != nullptr ? vehicle->GetActor() : nullptr;
}
bool DefaultActorPosition(Tavik_Vector_3& position) {
    const KX_ServerCutscene_Actor_SimpleVehicle* const actor = VehicleActor();
    if (actor == nullptr) {
        return false;
    }
    // The position is written only on success; on false the caller's value is left as it was.
    position = actor->GetPosition();
    return true;
}
bool DefaultIsTrainEngine() {
    const KX_ServerCutscene_Actor_SimpleVehicle* const actor = VehicleActor();
    const Tavik_Cutscene* const cutscene = actor != nullptr ? actor->GetCutscene() : nullptr;
    // The text is tested before strcasecmp, which must not be given null. "TRAIN" matches and
    // "train2" does not, and the name alone is not enough without the engine actor.
    return cutscene != nullptr && cutscene->GetName().GetText() != nullptr &&
           strcasecmp(cutscene->GetName().GetText(), "train") == 0 &&
           cutscene->GetActorByNameIgnoringCase("engine") != nullptr;
}
bool DefaultBombTarget(Tavik_Vector_3& position, float timeOffset) {
    const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const vehicle =
        KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
    return vehicle != nullptr && vehicle->GetBombTargetPosAtTimeOffset(&position, timeOffset);
}
bool DefaultShootToMiss(uint32_t guid, bool& shootToMiss) {
    const KX_ServerEntity_WaveNPC* const npc = KX_ServerEntity_WaveNPC::FindWaveNPC(guid);
    if (npc == nullptr) {
        return false;
    }
    // The flag travels through the reference and the return value only says that the NPC was
    // found, so an NPC shooting to hit returns true with the flag false.
    shootToMiss = npc->IsShootingToMiss();
    return true;
}
bool DefaultFlightTime(uint32_t guid, float& flightTime) {
    const KX_ServerEntity_WaveNPC* const npc = KX_ServerEntity_WaveNPC::FindWaveNPC(guid);
    // A wave NPC of a kind other than these two is refused even when it has an actor, and
    // flightTime then stays untouched.
    if (npc == nullptr || npc->GetWaveActor() == nullptr ||
        (npc->GetKind() != KX_WAVENPC_ATTACK_VIRUD && npc->GetKind() != KX_WAVENPC_TRAITOR_GENERAL_VIRUD)) {
        return false;
    }
    flightTime = npc->GetMissileLeadTime();
    return true;
}
bool DefaultOrientation(uint32_t guid, Tavik_Matrix_3x3& orientation) {
    const KX_ServerEntity_WaveNPC* const npc = KX_ServerEntity_WaveNPC::FindWaveNPC(guid);
    if (npc == nullptr || npc->GetWaveActor() == nullptr) {
        return false;
    }
    orientation = npc->GetWaveActor()->GetOrientation();
    return true;
}

KX_ProjectileVehicleLinks Defaults() {
    KX_ProjectileVehicleLinks links;
    links.m_pfnSimpleVehicleGuid = &DefaultVehicleGuid;
    links.m_pfnSimpleVehicleActorPosition = &DefaultActorPosition;
    links.m_pfnSimpleVehicleIsTrainEngine = &DefaultIsTrainEngine;
    links.m_pfnBombTargetPosAtTimeOffset = &DefaultBombTarget;
    links.m_pfnWaveNPCShootToMiss = &DefaultShootToMiss;
    links.m_pfnWaveNPCMissileFlightTime = &DefaultFlightTime;
    links.m_pfnWaveNPCOrientation = &DefaultOrientation;
    return links;
}

KX_ProjectileVehicleLinks& Current() {
    // Built on the first call, so code that runs during static initialisation already finds the
    // defaults in place.
    static KX_ProjectileVehicleLinks links = Defaults();
    return links;
}

template <class F>
void Keep(F& into, F from, F fallback) {
    into = from != nullptr ? from : fallback;
}

}  // namespace

const KX_ProjectileVehicleLinks& KX_ProjectileVehicleLinks::Get() { return Current(); }

// Nulls fall back to the defaults, not to the answers in use. Installing only a GUID answer and
// then only an orientation answer therefore leaves the GUID answer at its default.
void KX_ProjectileVehicleLinks::Set(const KX_ProjectileVehicleLinks& links) {
    const KX_ProjectileVehicleLinks defaults = Defaults();
    KX_ProjectileVehicleLinks& current = Current();
    Keep(current.m_pfnSimpleVehicleGuid, links.m_pfnSimpleVehicleGuid, defaults.m_pfnSimpleVehicleGuid);
    Keep(current.m_pfnSimpleVehicleActorPosition, links.m_pfnSimpleVehicleActorPosition,
         defaults.m_pfnSimpleVehicleActorPosition);
    Keep(current.m_pfnSimpleVehicleIsTrainEngine, links.m_pfnSimpleVehicleIsTrainEngine,
         defaults.m_pfnSimpleVehicleIsTrainEngine);
    Keep(current.m_pfnBombTargetPosAtTimeOffset, links.m_pfnBombTargetPosAtTimeOffset,
         defaults.m_pfnBombTargetPosAtTimeOffset);
    Keep(current.m_pfnWaveNPCShootToMiss, links.m_pfnWaveNPCShootToMiss, defaults.m_pfnWaveNPCShootToMiss);
    Keep(current.m_pfnWaveNPCMissileFlightTime, links.m_pfnWaveNPCMissileFlightTime,
         defaults.m_pfnWaveNPCMissileFlightTime);
    Keep(current.m_pfnWaveNPCOrientation, links.m_pfnWaveNPCOrientation, defaults.m_pfnWaveNPCOrientation);
}

// Overwrites the table in place, so a reference obtained earlier from Get stays valid and sees the
// defaults.
void KX_ProjectileVehicleLinks::Reset() { Current() = Defaults(); }
