// A plain log of the sound system's calls into its console half (off unless switched on), kept so that
// tests can see what the core asked of the console and in which order. The console half itself is
// Tavik_Wii_Sound (voices) and Tavik_Wii_StreamSound (streaming channels). A fixed store; nothing is
// allocated.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Platform_SoundCall {
    enum Kind : uint8_t {
        INITIALISE,
        SHUTDOWN,
        RESET,
        SET_RESET_POINT,
        UPDATE,
        LOAD_SOUND,                 // a: loaded index, b: size
        UNLOAD_SOUND,               // a: loaded index
        CREATE_SOUND,               // a: loaded index, b: voice, f0: wants EQ (1 or 0)
        PLAY_SOUND,                 // a: voice, b: loop
        DESTROY_SOUND,              // a: voice
        SET_VOLUME_PAN_AND_FADE,    // a: voice, f0 volume, f1 pan, f2 fade
        SET_PITCH,                  // a: voice, f0 pitch
        PAUSE_SOUND,                // a: voice
        UNPAUSE_SOUND,              // a: voice
        SET_EQ_TYPE,                // a: EQ handle, b: type, f0: level
        SET_REVERB,                 // a: type
        SET_GROUP_VOLUME,           // a: group, f0: volume
        CREATE_STREAM,              // a: channel, b: group
        PLAY_STREAM,                // a: channel, b: loop, f0: the second flag (1 or 0)
        PAUSE_STREAM,               // a: channel
        RESUME_STREAM,              // a: channel
        STOP_STREAM,                // a: channel
        RELEASE_STREAM,             // a: channel
        SET_STREAM_VOLUME,          // a: channel, f0: volume
        ENSURE_STREAMS_STOPPED,
    };
    Kind m_eKind = INITIALISE;
    int32_t m_iA = 0;
    int32_t m_iB = 0;
    float m_fF0 = 0.0f;
    float m_fF1 = 0.0f;
    float m_fF2 = 0.0f;
};

class Tavik_Platform_SoundRecorder {
public:
    static constexpr uint32_t kCapacity = 1024;

    static void Enable(bool bEnable) { s_bEnabled = bEnable; }
    static bool IsEnabled() { return s_bEnabled; }
    // Forgets every record (and the count of those that did not fit).
    static void Clear();
    // Kept when recording is on and there is room; otherwise only counted as dropped.
    static void Record(Tavik_Platform_SoundCall::Kind eKind, int32_t iA = 0, int32_t iB = 0, float fF0 = 0.0f,
                       float fF1 = 0.0f, float fF2 = 0.0f);
    static uint32_t GetCount() { return s_uCount; }
    static const Tavik_Platform_SoundCall& Get(uint32_t uIndex);
    static uint32_t GetDroppedCount() { return s_uDropped; }
    // How many kept records are of that kind.
    static uint32_t CountOf(Tavik_Platform_SoundCall::Kind eKind);
    // The newest kept record of that kind whose first argument is iA; null when there is none.
    static const Tavik_Platform_SoundCall* FindLast(Tavik_Platform_SoundCall::Kind eKind, int32_t iA);

private:
    static bool s_bEnabled;
    static uint32_t s_uCount;
    static uint32_t s_uDropped;
    static Tavik_Platform_SoundCall s_axCalls[kCapacity];
};
