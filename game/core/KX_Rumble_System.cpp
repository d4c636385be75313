/*
 * Stores rumble templates in two parallel tables, one for HUD and one for world effects, indexed
 * by the same effect number. Initialise leaves the filling to PlatformCreateBraskRumbles, and the
 * getters hand out pointers into the tables.
 */
#include "game/core/KX_Rumble_System.h"

Tavik_HUDRumble_Template KX_Rumble_System::s_axHUDRumbleTemplates[KX_Rumble_System::BRASK_RUMBLE_EFFECT_COUNT];
Tavik_WorldRumble_Template KX_Rumble_System::s_axWorldRumbleTemplates[KX_Rumble_System::BRASK_RUMBLE_EFFECT_COUNT];
Tavik_Platform_Rumble* KX_Rumble_System::BRASK_RUMBLE_SHIELD_HIT_MOTOR = nullptr;

void KX_Rumble_System::Initialise() { PlatformCreateBraskRumbles(); }

void KX_Rumble_System::Update() {}

void KX_Rumble_System::CreateBraskRumble(uint32_t uEffect, const Tavik_HUDRumble_Template& xTemplate) {
    // Copies over whatever the slot held; uEffect indexes directly, so it must be below
    // BRASK_RUMBLE_EFFECT_COUNT.
    s_axHUDRumbleTemplates[uEffect] = xTemplate;
}

void KX_Rumble_System::CreateBraskRumble(uint32_t uEffect, const Tavik_WorldRumble_Template& xTemplate) {
    s_axWorldRumbleTemplates[uEffect] = xTemplate;
}

Tavik_HUDRumble_Template* KX_Rumble_System::GetHUDRumbleTemplate(uint32_t uEffect) {
    return &s_axHUDRumbleTemplates[uEffect];
}

Tavik_WorldRumble_Template* KX_Rumble_System::GetWorldRumbleTemplate(uint32_t uEffect) {
    return &s_axWorldRumbleTemplates[uEffect];
}
