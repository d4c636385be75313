// The game's rumble effects on this console, and the engine's console rumble hooks (nothing to add).
#include "game/core/KX_Rumble_System.h"

namespace {

// Registers one HUD effect under uEffect. The template is a local filled by Create before it is
// handed over, and the 0.0f and 1 arguments are the same for each HUD effect, so callers vary just
// the motor effect, level and rate.
void AddHUD(uint32_t uEffect, Tavik_Platform_Rumble* pxEffect, float fMaximumLevel, float fRate) {
    Tavik_HUDRumble_Template xTemplate;
    xTemplate.Create(pxEffect, fMaximumLevel, 0.0f, fRate, 1);
    KX_Rumble_System::CreateBraskRumble(uEffect, xTemplate);
}

}  // namespace

void KX_Rumble_System::PlatformCreateBraskRumbles() {
    Tavik_Platform_Rumble* const pxSingleShot = Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_SINGLESHOT;
    Tavik_Platform_Rumble* const pxHit = Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT;

    // One shared motor effect yields many rumbles: BRASK_RUMBLE_LIGHT_TAP and
    // BRASK_RUMBLE_SHARP_KICK both run at rate 3.0 but peak at 0.2 and 1.0.
    AddHUD(BRASK_RUMBLE_LIGHT_SHOT, pxSingleShot, 0.6f, 1.5f);
    AddHUD(BRASK_RUMBLE_HEAVY_RECOIL, pxSingleShot, 0.7f, 1.0f);
    AddHUD(BRASK_RUMBLE_LAUNCHER_RECOIL, pxSingleShot, 0.6f, 1.5f);
    AddHUD(BRASK_RUMBLE_SHARP_KICK, pxSingleShot, 1.0f, 3.0f);
    AddHUD(BRASK_RUMBLE_FULL_KICK, pxSingleShot, 1.0f, 1.0f);
    AddHUD(BRASK_RUMBLE_MEDIUM_TAP, pxSingleShot, 0.4f, 3.0f);
    AddHUD(BRASK_RUMBLE_LIGHT_TAP, pxSingleShot, 0.2f, 3.0f);
    AddHUD(BRASK_RUMBLE_SHORT_TAP, pxSingleShot, 0.4f, 5.0f);
    AddHUD(BRASK_RUMBLE_HIT_FADE_LONG, pxHit, 0.6f, 0.5f);

    // Needs the world template type, so it is registered directly instead of through AddHUD.
    Tavik_WorldRumble_Template xExplosion;
    xExplosion.Create(Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_EXPLOSION, 1.0f, 0.0f, 2.0f, 1, 25.0f, 1.0f);
    CreateBraskRumble(BRASK_RUMBLE_EXPLOSION, xExplosion);

    // Cleared first so that a missing list cannot leave a pointer from an earlier call.
    BRASK_RUMBLE_SHIELD_HIT_MOTOR = nullptr;
    const int32_t iHandle = Tavik_Rumble::CreateTavikRumble(RUMBLE_BASE_EFFECT_LINEAR, RUMBLE_ADJUST_REVERSE_INPUT,
                                                            1.0f, 0.0f, 1.0f, 1);
    if (Tavik_Rumble_System::s_pxDynamicPlatformRumbleList != nullptr) {
        int32_t iPlatformHandle = -1;
        BRASK_RUMBLE_SHIELD_HIT_MOTOR = Tavik_Rumble_System::s_pxDynamicPlatformRumbleList->Allocate(&iPlatformHandle);
        if (BRASK_RUMBLE_SHIELD_HIT_MOTOR != nullptr) {
            // Turns the handle into a pointer, tying the allocated slot to the rumble created
            // above.
            BRASK_RUMBLE_SHIELD_HIT_MOTOR->m_pxRumble = Tavik_Rumble::GetRumblePointer(iHandle);
        }
    }

    // Must follow the allocation, because AddHUD receives the pointer's value at this moment.
    AddHUD(BRASK_RUMBLE_SHIELD_HIT, BRASK_RUMBLE_SHIELD_HIT_MOTOR, 0.7f, 2.0f);
    AddHUD(BRASK_RUMBLE_HIT_FADE_SHORT, pxHit, 0.9f, 2.0f);
    AddHUD(BRASK_RUMBLE_MENU_SELECT, pxHit, 1.0f, 8.0f);
}

void Tavik_Rumble_System::PlatformProject_Initialise() {}

void Tavik_Rumble_System::PlatformProject_Shutdown() {}
