/*
 * Turns level entity records into entities: a type number picks a maker function from one of two
 * tables, and the maker reads the record from the chunk stream. Server and client halves have
 * separate tables because one type can have both, as 0x8015 and 0x8046 do, and each entry point
 * searches only its own. Most rows use one template that settles at compile time how the class
 * takes its record; the rest use small hand-written makers. Makers return nothing, so a failed
 * read travels in the stream's error state, while the returned bool says only whether the type was
 * found. The server side also reports the entities it made to the census.
 */
#include "game/core/KX_LevelEntityFactory.h"

#include <new>
#include <type_traits>

#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/KX_ServerEntity_AI_CombatZone.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "game/ai/KX_ServerEntity_AI_Openpoint.h"
#include "game/ai/KX_ServerEntity_NPCSpawner.h"
#include "game/core/KX_PropCensus.h"
#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"
#include "game/entities/KX_ClientEntity_RagdollTrigger.h"
#include "game/entities/KX_ServerEntity_AdvancedLight.h"
#include "game/entities/KX_ServerEntity_AdvancedVolumeTrigger.h"
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ServerEntity_Checkpoint.h"
#include "game/entities/KX_ServerEntity_Corpse.h"
#include "game/entities/KX_ServerEntity_CountedVolumeTrigger.h"
#include "game/entities/KX_ServerEntity_DamageVolume.h"
#include "game/entities/KX_ServerEntity_DestructibleJigsawObject.h"
#include "game/entities/KX_ServerEntity_DestructibleLight.h"
#include "game/entities/KX_ServerEntity_DistanceFogVolume.h"
#include "game/entities/KX_ServerEntity_Door.h"
#include "game/entities/KX_ServerEntity_ExplosionTrigger.h"
#include "game/entities/KX_ServerEntity_MP_Pickup.h"
#include "game/entities/KX_ServerEntity_MarkerPoint.h"
#include "game/entities/KX_ServerEntity_MicroMinePlacementVolume.h"
#include "game/entities/KX_ServerEntity_PlayerCountTrigger.h"
#include "game/entities/KX_ServerEntity_RagdollTrigger.h"
#include "game/entities/KX_ServerEntity_ScavPile.h"
#include "game/entities/KX_ServerEntity_Shield.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "game/entities/KX_ServerEntity_TeleportTrigger.h"
#include "game/entities/KX_ServerEntity_TimeTrigger.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"
#include "game/machines/KX_ServerEntity_DrillProbe.h"
#include "game/machines/KX_ServerEntity_FlakCannonEmplacement.h"
#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"
#include "game/machines/KX_ServerEntity_HellCannonEmplacement.h"
#include "game/machines/KX_ServerEntity_PillBox.h"
#include "game/machines/KX_ServerEntity_Submarine.h"
#include "game/machines/KX_ServerEntity_TrainMachineGunEmplacement.h"
#include "game/machines/KX_ServerEntity_VirudSideGunEmplacement.h"
#include "game/machines/KX_ServerEntity_Zizadozor.h"
#include "game/machines/KX_ServerEntity_ZovadazEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_VehicleWreck.h"
#include "game/vehicles/KX_ServerEntity_VirudWreck.h"
#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"
#include "game/vehicles/KX_ServerVehicle_PatrolBoat.h"
#include "game/vehicles/KX_ServerVehicle_TraitorVirud.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "game/weapons/KX_ServerEntity_BoatMortarBomblet.h"
#include "game/weapons/KX_ServerEntity_BoatMortarShell.h"
#include "game/weapons/KX_ServerEntity_FragGrenade.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarBomblet.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"
#include "game/weapons/KX_ServerEntity_HellCannonBolt.h"
#include "game/weapons/KX_ServerEntity_IncendiaryGrenade.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"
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

namespace {

using MakeFunction = void (*)(uint32_t uGuid, uint16_t usType, Tavik_Chunk_Stream& xData);

// Pairs an entity type with its maker. A plain function pointer lets template instances and
// hand-written makers share a table, so every maker must keep the same three parameters even when
// it ignores some. The type has to stay an unsigned 16-bit value: 0x8000 is 32768, one more than a
// signed 16-bit field can hold.
struct Row {
    uint16_t m_usType;
    MakeFunction m_pfnMake;
};

// The one way a level entity is made from its record. A class that has its own creation from a record
// is made through it; one whose constructor reads the record is constructed so; any other is
// constructed with the GUID and then fills itself from the data, and a fill that fails puts the data in
// error. Each entity is made with the record's GUID and moves the data past its record.
template <class T>
void Make(uint32_t uGuid, uint16_t /*usType*/, Tavik_Chunk_Stream& xData) {
    // The tests run at compile time and in order, so a class with both a matching
    // CreateFromChunkBuffer and a constructor that takes the stream goes through the former.
    // Changing a class's signatures can therefore move it silently to another branch. Only the
    // two-argument form counts here; a creation function that needs the type as well gets its own
    // maker, as the vehicle wreck does.
    if constexpr (requires { T::CreateFromChunkBuffer(uGuid, xData); }) {
        T::CreateFromChunkBuffer(uGuid, xData);
    } else if constexpr (std::is_constructible_v<T, uint32_t, Tavik_Chunk_Stream&>) {
        // The constructor does the reading in this branch, so it has no return value to report a
        // bad record with; only the stream's error state can tell the caller.
        T* const pxEntity = new (std::nothrow) T(uGuid, xData);
        // The pointer is dropped on purpose, and the cast only marks it as used. The server path
        // looks the entity up again by GUID in Tavik_Entity_Server::s_xList.
        static_cast<void>(pxEntity);
    } else {
        // The nothrow form gives null when memory runs out instead of throwing, which is why the
        // next line tests the pointer before filling the entity.
        T* const pxEntity = new (std::nothrow) T(uGuid);
        if (pxEntity != nullptr && !pxEntity->InitialiseFromChunkBuffer(xData)) {
            // Setting the error is the only way out for this failure, since makers return void.
            // MakeServerEntity checks it and then leaves the entity out of the census.
            xData.SetError();
        }
    }
}

// The kinds whose record says more than the class: these make their entity their own way.

// The wreck takes the record's type as its own.
void MakeVehicleWreck(uint32_t uGuid, uint16_t usType, Tavik_Chunk_Stream& xData) {
    // Types 0x8044, 0x804C and 0x804D all come here, so the type is passed on; without it the
    // three kinds of wreck could not be told apart.
    KX_ServerEntity_VehicleWreck::CreateFromChunkBuffer(uGuid, usType, xData);
}

// The saved vehicle's health and route flags, kept for the entity its route makes; nothing is built here.
void MakeSimpleVehicle(uint32_t /*uGuid*/, uint16_t /*usType*/, Tavik_Chunk_Stream& xData) {
    // The record still has to be read although its GUID goes unused. No entity is built under that
    // GUID here, so this call gives the census nothing to count.
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle::LoadFromChunkBuffer(xData);
}

// A corpse: no owner (a run-time GUID), nothing collides with it.
void MakeCorpse(uint32_t /*uGuid*/, uint16_t /*usType*/, Tavik_Chunk_Stream& xData) {
    // The record's GUID is not passed on; kGuidNone takes its place. The lookup MakeServerEntity
    // does afterwards still uses the record's GUID.
    KX_ServerEntity_Corpse::CreateFromChunkBuffer(Tavik_Entity::kGuidNone, xData);
}

// Taken, nothing made: the data is left to the caller.
void TakeWithoutMaking(uint32_t /*uGuid*/, uint16_t /*usType*/, Tavik_Chunk_Stream& /*xData*/) {}

// The local player's client actor (0x8004) is restored, not made.
void RestoreLocalPlayer(uint32_t uGuid, uint16_t /*usType*/, Tavik_Chunk_Stream& xData) {
    // Reached only through the client table: 0x8004 has no server row, so MakeServerEntity returns
    // false for it and leaves the stream unread.
    KX_ClientActor_Player::InitialiseFromChunkBuffer(uGuid, xData);
}

// The server halves, by entity type. Every type not here is left to the engine.
const Row kServerRows[] = {
    {1, Make<KX_ServerEntity_TimeTrigger>},
    {7, Make<KX_ServerEntity_StaticObject>},
    {8, TakeWithoutMaking},
    {9, Make<KX_ServerEntity_DestructibleLight>},
    {17, Make<KX_ServerEntity_AdvancedLight>},
    {19, Make<KX_ServerEntity_Door>},
    {20, Make<KX_ServerEntity_AdvancedVolumeTrigger>},
    {22, Make<KX_ServerEntity_DamageVolume>},
    {41, Make<KX_ServerEntity_StartPoint>},
    {44, Make<KX_ServerEntity_CountedVolumeTrigger>},
    {0x8000, Make<KX_ServerActor_Player>},
    {0x8001, Make<KX_ServerActor_NPC>},
    {0x8002, Make<KX_ServerEntity_FragGrenade>},
    {0x8003, Make<KX_ServerEntity_AITeam>},
    {0x8006, Make<KX_ServerEntity_MarkerPoint>},
    {0x8008, Make<KX_ServerEntity_UsableStaticObject>},
    {0x800A, Make<KX_ServerEntity_ExplosionTrigger>},
    {0x800B, Make<KX_ServerEntity_FlakCannonEmplacement>},
    {0x800D, TakeWithoutMaking},
    {0x800E, Make<KX_ServerEntity_MP_Pickup>},
    {0x800F, TakeWithoutMaking},
    {0x8010, Make<KX_ServerEntity_Checkpoint>},
    {0x8012, Make<KX_ServerEntity_AI_GuardZone>},
    {0x8013, Make<KX_ServerEntity_BiochipPlacementVolume>},
    {0x8014, Make<KX_ServerEntity_MicroMine>},
    {0x8015, Make<KX_ServerEntity_DistanceFogVolume>},
    {0x8016, Make<KX_ServerEntity_Decapitator>},
    {0x8017, Make<KX_ServerEntity_DecapitatorTeam>},
    {0x8018, TakeWithoutMaking},
    {0x8019, Make<KX_ServerEntity_HeavyMachineGunEmplacement>},
    {0x801A, MakeCorpse},
    {0x801B, Make<KX_ServerEntity_MicroMinePlacementVolume>},
    {0x801C, Make<KX_ServerEntity_Vizaz>},
    {0x801D, MakeSimpleVehicle},
    {0x801E, Make<KX_ServerEntity_ScramblerGrenade>},
    {0x801F, Make<KX_ServerEntity_FragmentMortarShell>},
    {0x8020, Make<KX_ServerEntity_FragmentMortarBomblet>},
    {0x8021, Make<KX_ServerEntity_ScavPile>},
    {0x8022, TakeWithoutMaking},
    {0x8023, Make<KX_ServerEntity_NPCSpawner>},
    {0x8024, Make<KX_ServerVehicle_Virud>},
    {0x8025, Make<KX_ServerVehicle_PatrolBoat>},
    {0x8026, Make<KX_ServerEntity_TrainMachineGunEmplacement>},
    {0x8027, Make<KX_ServerEntity_ZovadazBolt>},
    {0x8028, Make<KX_ServerEntity_PillBox>},
    {0x8029, Make<KX_ServerEntity_AI_CombatZone>},
    {0x802A, TakeWithoutMaking},
    {0x802D, Make<KX_ServerEntity_PosSeekingSunLegionBomb>},
    {0x802E, Make<KX_ServerEntity_IncendiaryGrenade>},
    {0x802F, Make<KX_ServerEntity_StickyGrenade>},
    {0x8030, Make<KX_ServerEntity_TrainSeekingZovadazBolt>},
    {0x8031, Make<KX_ServerEntity_VirudSideGunEmplacement>},
    {0x8032, Make<KX_ServerEntity_TeleportTrigger>},
    {0x8033, Make<KX_ServerEntity_DecapitatorLeader>},
    {0x8034, Make<KX_ServerEntity_AI_Openpoint>},
    {0x8035, Make<KX_ServerEntity_ZovadazEmplacement>},
    {0x8036, Make<KX_ServerEntity_PlayerCountTrigger>},
    {0x8037, Make<KX_ServerVehicle_AttackVirud>},
    {0x8038, Make<KX_ServerEntity_VirudMissile>},
    {0x8039, Make<KX_ServerEntity_HellCannonEmplacement>},
    {0x803A, Make<KX_ServerEntity_HellCannonBolt>},
    {0x803B, Make<KX_ServerActor_DummyTolvo>},
    {0x803C, Make<KX_ServerEntity_TrainSeekingSunLegionBomb>},
    {0x803D, Make<KX_ServerEntity_DecapLauncher>},
    {0x803E, Make<KX_ServerEntity_SupportArmourRocket>},
    {0x803F, Make<KX_ServerEntity_BoatMortarShell>},
    {0x8040, Make<KX_ServerEntity_BoatMortarBomblet>},
    {0x8041, Make<KX_ServerEntity_VehicleBombTarget>},
    {0x8042, Make<KX_ServerEntity_VirudSeekingZovadazBolt>},
    {0x8043, Make<KX_ServerEntity_Submarine>},
    {0x8044, MakeVehicleWreck},
    {0x8045, Make<KX_ServerEntity_VirudSeekingVirudMissile>},
    {0x8046, Make<KX_ServerEntity_RagdollTrigger>},
    {0x8047, Make<KX_ServerEntity_Zizadozor>},
    {0x8049, Make<KX_ServerEntity_DrillProbe>},
    {0x804B, Make<KX_ServerEntity_VirudWreck>},
    {0x804C, MakeVehicleWreck},
    {0x804D, MakeVehicleWreck},
    {0x804E, Make<KX_ServerVehicle_TraitorVirud>},
    {0x804F, Make<KX_ServerEntity_Shield>},
    {0x8053, Make<KX_ServerEntity_DestructibleJigsawObject>},
};

// The client halves.
const Row kClientRows[] = {
    {0x8004, RestoreLocalPlayer},
    {0x8015, Make<KX_ClientEntity_DistanceFogVolume>},
    {0x8046, Make<KX_ClientEntity_RagdollTrigger>},
};

// Finds the type's row and runs its maker. N is deduced from the array, so rows can be added to
// either table without keeping a count.
template <size_t N>
bool MakeFromTable(const Row (&axRows)[N], uint32_t uGuid, uint16_t usType, Tavik_Chunk_Stream& xData) {
    // A linear search, so rows need not be sorted. The first match wins, and a second row for the
    // same type would never be reached.
    for (const Row& xRow : axRows) {
        if (xRow.m_usType == usType) {
            // The type goes along with the GUID because one maker can serve several rows.
            xRow.m_pfnMake(uGuid, usType, xData);
            // True means the type has a row, whatever the maker did. Type 8, for example, reaches
            // TakeWithoutMaking and returns true with nothing made and the stream where it was.
            return true;
        }
    }
    // No maker has run at this point, so the stream is unread and the caller can still offer the
    // record elsewhere.
    return false;
}

}  // namespace

// Makes the server half of a record's entity and counts it. A caller must not read true as proof
// that an entity exists: it is also returned for types that are taken without making anything and
// for records that failed to read, so the stream's error state has to be checked separately.
bool KX_LevelEntityFactory::MakeServerEntity(uint32_t uGuid, uint16_t usType, Tavik_Chunk_Stream& xData) {
    if (!MakeFromTable(kServerRows, uGuid, usType, xData)) {
        return false;
    }
    // A record its class could not read leaves nothing behind, so only a whole entity is counted.
    if (!xData.IsInError() && Tavik_Entity_Server::s_xList.FindObject(uGuid) != nullptr) {
        // Both checks come after the maker because it is what sets the error and creates the
        // entity. The lookup by GUID also keeps out types such as 0x800D, whose maker builds
        // nothing for it to find.
        KX_PropCensus::NoteMade(usType, KX_PropCensus::HALF_SERVER);
    }
    // Still true when the record was bad, because the type was handled here and must not be passed
    // on as unknown.
    return true;
}

// Makes the client half and works like the server call, but without the census step. Type 0x8015
// makes a KX_ClientEntity_DistanceFogVolume here and a KX_ServerEntity_DistanceFogVolume there,
// while a type with only a server row, such as 19, returns false.
bool KX_LevelEntityFactory::MakeClientEntity(uint32_t uGuid, uint16_t usType, Tavik_Chunk_Stream& xData) {
    return MakeFromTable(kClientRows, uGuid, usType, xData);
}
