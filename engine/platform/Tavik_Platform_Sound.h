// The console half of the sound system as it stands until the voice mixer is built: every Platform*
// call can be kept as one record (off unless switched on), and the answers are the console's: 48
// voices, none with an EQ, two stream channels, samples loaded before the reset point kept for good.
// What each voice and channel was last told is kept too, and tests may change whether a voice still
// plays or a stream has finished, and make loads, voices or stream opens fail. A fixed store; nothing
// is allocated.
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
    static constexpr int32_t kNumVoices = 48;
    static constexpr int32_t kNumStreams = 2;
    static constexpr int32_t kNumSamples = 2500;
    static constexpr uint32_t kStreamNameLength = 127;

    // What a voice slot was last told.
    struct Voice {
        bool m_bCreated = false;
        bool m_bPlaying = false;  // tests clear it to make a sound finish
        bool m_bPaused = false;
        bool m_bLooping = false;
        bool m_bEQ = false;
        int32_t m_iSample = -1;
        float m_fVolume = 0.0f;
        float m_fPan = 0.5f;
        float m_fFade = 1.0f;
        float m_fPitch = 1.0f;
    };
    struct Stream {
        bool m_bOpen = false;
        bool m_bPlaying = false;
        bool m_bPaused = false;
        bool m_bLooping = false;
        bool m_bFinished = false;  // tests set it to make a stream end
        int32_t m_iGroup = 0;
        float m_fVolume = 0.0f;
        float m_fPosition = 0.0f;
        float m_fLength = 0.0f;
        char m_acName[kStreamNameLength + 1] = {};
    };
    enum SampleStatus : uint8_t { SAMPLE_NONE = 0, SAMPLE_PERMANENT = 1, SAMPLE_LEVEL = 2 };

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

    // Voice, stream and sample state, and the answers tests may change. Out-of-range indices reach a
    // spare entry that nothing reads.
    static Voice& GetVoice(int32_t iVoice);
    static Stream& GetStream(int32_t iChannel);
    static SampleStatus GetSampleStatus(int32_t iLoadedIndex);
    // Back to the console's first state: every voice and channel free, no samples, nothing refused.
    static void ResetState();

    static bool s_bRefuseSampleLoads;
    static bool s_bRefuseVoices;
    static bool s_bRefuseStreamOpens;

private:
    static bool s_bEnabled;
    static uint32_t s_uCount;
    static uint32_t s_uDropped;
    static Tavik_Platform_SoundCall s_axCalls[kCapacity];
};
