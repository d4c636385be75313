// The game's ragdoll shapes: the skins whose characters may become ragdolls when they die, and the
// description that fits each skeleton (the player's own body, the rider, and every other human).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/physics/Tavik_Physics_Ragdoll_Description.h"

class Tavik_Animation;

class KX_Ragdoll {
public:
    static constexpr unsigned int NUM_SUPPORTED_SKINS = 21;

    // Ids of the skins that support a ragdoll: the enemies and GIs of the data, then the player
    // characters' own skins, so that a dead player falls as a ragdoll too.
    static const uint32_t g_auSupportedHashIDs[NUM_SUPPORTED_SKINS];

    static const Tavik_Physics_Ragdoll_Description g_xRagdollDesc_Tolvo;
    static const Tavik_Physics_Ragdoll_Description g_xRagdollDesc_DefaultHuman;
    static const Tavik_Physics_Ragdoll_Description g_xRagdollDesc_DuzarerRider;

    // Whether a dying character with this skin becomes a ragdoll.
    static bool DoesSkinSupportRagdoll(unsigned int skinHash);
    // The description for the animation's skin; the human one for any other skin, and also for a null
    // animation or one without a skin.
    static const Tavik_Physics_Ragdoll_Description& GetRagdollDescriptionForAnimation(const Tavik_Animation* animation);
};
