// What the bolts, missiles and bombs of the vehicle sequences ask of the level's simple vehicle (the
// train or dropship a cutscene drives) and of the wave NPCs that fire at it. Each question is one
// function pointer answered from the level's entities; a test, or a vehicle class that learns more,
// installs its own answers through Set and puts the defaults back with Reset.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_ProjectileVehicleLinks {
    // The GUID of the level's simple vehicle, 999 when there is none.
    uint32_t (*m_pfnSimpleVehicleGuid)() = nullptr;
    // The position of the vehicle's cutscene actor; false without a vehicle or actor.
    bool (*m_pfnSimpleVehicleActorPosition)(Tavik_Vector_3& position) = nullptr;
    // Whether the vehicle's driving cutscene is the train's (named "train" with an "engine" actor).
    bool (*m_pfnSimpleVehicleIsTrainEngine)() = nullptr;
    // Where the vehicle's bomb aim point is the given seconds from now; false without a vehicle.
    bool (*m_pfnBombTargetPosAtTimeOffset)(Tavik_Vector_3& position, float timeOffset) = nullptr;
    // The shoot-to-miss flag of the live wave NPC of the GUID; false when the GUID names none.
    bool (*m_pfnWaveNPCShootToMiss)(uint32_t guid, bool& shootToMiss) = nullptr;
    // The flight time its driving cutscene actor gives the missiles of a live attacking-dropship wave NPC;
    // false when the GUID names none or it has no cutscene actor.
    bool (*m_pfnWaveNPCMissileFlightTime)(uint32_t guid, float& flightTime) = nullptr;
    // The current orientation of the cutscene actor that drives the live wave NPC of the GUID (a wreck
    // falls as its owner flew); false when the GUID names none or it has no cutscene actor.
    bool (*m_pfnWaveNPCOrientation)(uint32_t guid, Tavik_Matrix_3x3& orientation) = nullptr;

    // The answers in use; every pointer is set.
    static const KX_ProjectileVehicleLinks& Get();
    // Installs the given answers; a null pointer keeps that question's default.
    static void Set(const KX_ProjectileVehicleLinks& links);
    static void Reset();

    // Shorthands over Get().
    static uint32_t SimpleVehicleGuid() { return Get().m_pfnSimpleVehicleGuid(); }
    static bool HasSimpleVehicle() { return SimpleVehicleGuid() != 999; }
};
