// The kinds of wave NPC. The number is the wave actor's kind field and travels to the client in every
// standard update, where it picks the client half's class.
#pragma once

#include "engine/core/Tavik_Base.h"

enum KX_WAVENPC_TYPE : int32_t {
    KX_WAVENPC_SANDR = 0,
    KX_WAVENPC_ZOVADAZMAN = 1,
    KX_WAVENPC_SUNLEGION = 2,
    KX_WAVENPC_DUZARER_RIDER_DISMOUNTED = 3,
    KX_WAVENPC_NO_ENTITY = 4,  // the actor makes no entity for it
    KX_WAVENPC_FLAK_CANNON = 5,
    KX_WAVENPC_HEAVY_ARMOURED_RIVU = 6,
    KX_WAVENPC_ATTACK_VIRUD = 7,
    KX_WAVENPC_TRAITOR_GENERAL_VIRUD = 8,
    KX_WAVENPC_BASE = 9,  // the base class alone; never made
};
