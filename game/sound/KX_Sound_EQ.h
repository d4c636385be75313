// The game's timed EQ effect: a blast near the only local player filters the game's sound through one of
// the sound system's EQ slots and plays a looping ring, both with a strength that falls with the
// player's distance from the blast and fades out over the effect's last second.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/sound/Tavik_Sound_System.h"

class Tavik_Vector_3;

// The kinds of EQ effect; an explosion is the only one.
enum KX_EQ_EFFECT_TYPE : int32_t {
    KX_EQ_EFFECT_EXPLOSION = 0,
    KX_EQ_EFFECT_COUNT = 1,
};

class KX_Sound_EQ {
public:
    struct Template {
        Tavik_Sound_System::EQType eEQType;
        float fDuration;   // seconds of game time
        float fStrength;   // at close range
        float fNear;       // full strength closer than this
        float fFar;        // no effect from here on
        Tavik_Sound_ID uSound;  // the looping ring; 0 none
    };
    struct Effect {
        int32_t iEQHandle = -1;
        float fTimeLeft = 0.0f;
        float fStrength = 0.0f;  // 0 to 0.9
        int32_t iSoundHandle = -1;
    };
    static constexpr float kMaxLevel = 0.9f;
    static constexpr float kSoundVolumeScale = 0.5f;

    static void Initialise();
    static void Shutdown();
    static void Update();
    // Starts (or restarts) the effect for a blast at a position; true when it runs.
    static bool BeginEQEffect(KX_EQ_EFFECT_TYPE eType, const Tavik_Vector_3& xPosition);

    static bool s_bEQEnabled;
    static const Template s_axTemplates[KX_EQ_EFFECT_COUNT];
    static Effect s_axEffects[KX_EQ_EFFECT_COUNT];
};
