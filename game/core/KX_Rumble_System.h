// The game's catalogue of rumble effects: HUD templates for effects felt by one player and world
// templates for effects placed in the world, indexed by effect number. Game code passes a template
// to Tavik_Rumble_System::AddHUDRumble or AddWorldRumble.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/input/Tavik_Rumble_System.h"

class KX_Rumble_System {
public:
    enum BraskRumbleEffect : uint32_t {
        BRASK_RUMBLE_LIGHT_SHOT = 0,
        BRASK_RUMBLE_HEAVY_RECOIL = 1,      // shotgun, hell cannon
        BRASK_RUMBLE_LAUNCHER_RECOIL = 2,   // grenade and vizaz launchers
        BRASK_RUMBLE_SHARP_KICK = 3,        // flak cannon, pistol, animation-flag events
        BRASK_RUMBLE_FULL_KICK = 4,         // dodeza, the local player being damaged
        BRASK_RUMBLE_MEDIUM_TAP = 5,
        BRASK_RUMBLE_LIGHT_TAP = 6,
        BRASK_RUMBLE_SHORT_TAP = 7,
        BRASK_RUMBLE_SHIELD_HIT = 8,
        BRASK_RUMBLE_HIT_FADE_SHORT = 9,
        BRASK_RUMBLE_HIT_FADE_LONG = 10,
        BRASK_RUMBLE_EXPLOSION = 11,        // world rumble
        BRASK_RUMBLE_MENU_SELECT = 12,
        BRASK_RUMBLE_EFFECT_COUNT = 13,
    };

    // Fills the catalogue; runs after Tavik_Rumble_System::Initialise, whose shutdown frees the effects
    // the templates point to.
    static void Initialise();
    static void PlatformCreateBraskRumbles();
    static void Update();

    static void CreateBraskRumble(uint32_t uEffect, const Tavik_HUDRumble_Template& xTemplate);
    static void CreateBraskRumble(uint32_t uEffect, const Tavik_WorldRumble_Template& xTemplate);
    // The table entry; callers pass effect numbers 0 to 12. The table an effect does not use holds an
    // all-zero template, which never sounds.
    static Tavik_HUDRumble_Template* GetHUDRumbleTemplate(uint32_t uEffect);
    static Tavik_WorldRumble_Template* GetWorldRumbleTemplate(uint32_t uEffect);

    static Tavik_HUDRumble_Template s_axHUDRumbleTemplates[BRASK_RUMBLE_EFFECT_COUNT];
    static Tavik_WorldRumble_Template s_axWorldRumbleTemplates[BRASK_RUMBLE_EFFECT_COUNT];
    // The same fall as the engine's standard hit, the game's own effect.
    static Tavik_Platform_Rumble* BRASK_RUMBLE_SHIELD_HIT_MOTOR;
};
