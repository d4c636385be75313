// The noises that AI characters can hear: gunshots, impacts, explosions and footsteps that game code
// registers with a place, a reach and a lifetime. The AI's hearing walks the list (newest first); the
// system ages it once a frame and drops the noises whose lifetime has run out. Nothing is played here:
// the sound id only travels with the record.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/sound/Tavik_Sound_System.h"

class Tavik_ResizingMempool;

// Chosen by the caller and read by the AI; the engine gives the values no meaning.
enum Tavik_AI_Sound_Type : int32_t {
    TAVIK_AI_SOUND_TYPE_NONE = 0,
};

struct Tavik_AI_SoundForAI {
    Tavik_Vector_3 m_xPosition;
    // How far the noise carries.
    float m_fRadius = 0.0f;
    // GUID of the entity that made the noise.
    uint32_t m_uSource = 0;
    Tavik_Sound_ID m_uSound = 0;
    Tavik_AI_Sound_Type m_eType = TAVIK_AI_SOUND_TYPE_NONE;
    // Passed through for the AI.
    uint8_t m_ucFlag = 0;
    // Seconds.
    float m_fLifetime = 0.0f;
    // Tavik_Timers::s_fLocalScaledTime when the noise was registered.
    float m_fTriggerTime = 0.0f;
    Tavik_AI_SoundForAI* m_pxNext = nullptr;
};

class Tavik_AI_Sound_System {
public:
    static constexpr uint32_t kRecordsPerBlock = 32;

    // Empty list; creates the record pool.
    static void Initialise();
    // Removes every noise, then frees the pool.
    static void Shutdown();
    // Removes every noise; the pool stays.
    static void Reset();
    // Drops every noise older than its lifetime (by local scaled time, so a paused game ages none).
    static void Update();

    // Registers a noise at the head of the list. Ignored without a pool or when no record can be had.
    static void TriggerSoundForAI(const Tavik_Vector_3& position, float radius, unsigned source, Tavik_Sound_ID sound,
                                  Tavik_AI_Sound_Type kind, bool flag, float lifetime);
    // Unlinks the record and gives it back to the pool; null and records not in the list are ignored.
    static void RemoveSound(Tavik_AI_SoundForAI* sound);

    // The newest noise; each record's m_pxNext leads to the next older one.
    static Tavik_AI_SoundForAI* m_pxFirstSound;
    // Null before Initialise and after Shutdown.
    static Tavik_ResizingMempool* m_pxSoundMempool;
};
