/*
 * Runs one timed effect slot for each effect kind, with all state in static arrays. BeginEQEffect
 * claims an EQ handle, works out a strength from the player's distance and starts the looping
 * sound; Update then counts the time down, fades both and gives the handles back at zero. A handle
 * of -1 means that nothing is held, and each step tests for it before acting. Initialise must run
 * first, since without it the enabled flag is false and BeginEQEffect and Update do nothing.
 */
#include "game/sound/KX_Sound_EQ.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"

bool KX_Sound_EQ::s_bEQEnabled = false;
const KX_Sound_EQ::Template KX_Sound_EQ::s_axTemplates[KX_EQ_EFFECT_COUNT] = {
    {.eEQType = 2, .fDuration = 4.0f, .fStrength = 1.0f, .fNear = 2.0f, .fFar = 5.0f, .uSound = 1377},
};
KX_Sound_EQ::Effect KX_Sound_EQ::s_axEffects[KX_EQ_EFFECT_COUNT];

namespace {

// Clamps a level to 0 up to kMaxLevel, so the template's full strength of 1.0 reaches the sound
// system as 0.9.
float Limited(float level) {
    if (level < 0.0f) {
        return 0.0f;
    }
    return level > KX_Sound_EQ::kMaxLevel ? KX_Sound_EQ::kMaxLevel : level;
}

}  // namespace

// Split screen has no one listener to filter for, so the effect runs with exactly one local player.
void KX_Sound_EQ::Initialise() {
    s_bEQEnabled = KX_Settings::s_uNumberOfLocalPlayers == 1;
    for (Effect& effect : s_axEffects) {
        // The reset forgets handles without releasing them, so effects still running have to go
        // through Shutdown first.
        effect = Effect();
    }
}

void KX_Sound_EQ::Shutdown() {
    for (Effect& effect : s_axEffects) {
        // The sound is started only after an EQ handle is held, so a slot without one has no sound
        // to destroy either.
        if (effect.iEQHandle != -1) {
            Tavik_Sound_System::ReleaseEQHandle(effect.iEQHandle);
            effect.iEQHandle = -1;
            effect.fTimeLeft = 0.0f;
            if (effect.iSoundHandle != -1) {
                Tavik_Sound_System::DestroySound(effect.iSoundHandle);
                effect.iSoundHandle = -1;
            }
        }
    }
    s_bEQEnabled = false;
}

bool KX_Sound_EQ::BeginEQEffect(KX_EQ_EFFECT_TYPE eType, const Tavik_Vector_3& xPosition) {
    if (!s_bEQEnabled || eType < 0 || eType >= KX_EQ_EFFECT_COUNT) {
        return false;
    }
    const Template& shape = s_axTemplates[eType];
    Effect& effect = s_axEffects[eType];
    // A running effect keeps its handle, so a repeated blast claims no second one. When no handle
    // is to be had the call fails before any of the slot's timing or strength changes.
    if (effect.iEQHandle == -1) {
        effect.iEQHandle = Tavik_Sound_System::GetEQHandle();
        if (effect.iEQHandle == -1) {
            return false;
        }
    }
    // A second blast restarts the time and takes the strength of its own distance.
    effect.fTimeLeft = shape.fDuration;
    if (const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(0)) {
        const float distance = player->GetCurrentPosition().DistanceTo(xPosition);
        float strength = 0.0f;
        // With the explosion's values, a blast at 1.5 gives 1.0, at 3.5 gives 1 - 0.5 * 1.5 / 3 =
        // 0.75, and just short of 5 about 0.5. From 5 on the strength drops straight to 0, yet the
        // effect still holds its handle and the call returns true.
        if (distance < shape.fNear) {
            strength = shape.fStrength;
        } else if (distance < shape.fFar) {
            strength = shape.fStrength * (1.0f - 0.5f * (distance - shape.fNear) / (shape.fFar - shape.fNear));
        }
        effect.fStrength = Limited(strength);
    }
    Tavik_Sound_System::SetEQType(effect.iEQHandle, shape.eEQType, effect.fStrength);
    // The loop is started once per effect. On a restart it is already playing, and its volume
    // follows the new strength at the next Update.
    if (shape.uSound != 0 && effect.iSoundHandle == -1) {
        effect.iSoundHandle = Tavik_Sound_System::PlayLoopingSound(shape.uSound, nullptr, -1.0f, -1.0f);
        if (effect.iSoundHandle != -1) {
            // The ring itself is not filtered.
            Tavik_Sound_System::SetSoundUseEQ(effect.iSoundHandle, false);
            Tavik_Sound_System::SetSoundVolume(effect.iSoundHandle, effect.fStrength * kSoundVolumeScale);
        }
    }
    return true;
}

void KX_Sound_EQ::Update() {
    if (!s_bEQEnabled) {
        return;
    }
    for (int32_t kind = 0; kind < KX_EQ_EFFECT_COUNT; ++kind) {
        Effect& effect = s_axEffects[kind];
        if (effect.iEQHandle == -1) {
            continue;
        }
        effect.fTimeLeft -= Tavik_Timers::s_fGameTime;
        // An explosion holds its strength for three of its four seconds. With a strength of 0.75
        // and 0.4 seconds left, the level is 0.3 and the ring's volume 0.15.
        if (effect.fTimeLeft > 0.0f) {
            // A linear fade over the last second.
            float level = effect.fStrength;
            if (effect.fTimeLeft < 1.0f) {
                level *= effect.fTimeLeft;
            }
            level = Limited(level);
            Tavik_Sound_System::SetEQType(effect.iEQHandle, s_axTemplates[KX_EQ_EFFECT_EXPLOSION].eEQType, level);
            if (effect.iSoundHandle != -1) {
                Tavik_Sound_System::SetSoundVolume(effect.iSoundHandle, level * kSoundVolumeScale);
            }
        } else {
            Tavik_Sound_System::ReleaseEQHandle(effect.iEQHandle);
            // Setting the handle to -1 frees the slot: later updates skip it and the next blast
            // claims a new handle.
            effect.iEQHandle = -1;
            if (effect.iSoundHandle != -1) {
                Tavik_Sound_System::DestroySound(effect.iSoundHandle);
                effect.iSoundHandle = -1;
            }
        }
    }
}
