// The DSP-sample back end of the console's voice path: DSP-ADPCM samples kept in the second memory
// bank, played on the console's voices (one per voice slot) through its per-voice mixer. Main thread
// only; the console's audio callbacks only update the mixer and forget dropped voices.
#pragma once

#include <cstdint>

namespace console::audio {
struct Voice;
}

// The 96-byte header of a DSP-ADPCM sample as stored in a resource file, followed by the address of
// its data in the second memory bank.
struct Tavik_AX_LoadedSound {
    static constexpr uint32_t HEADER_SIZE = 96;
    uint8_t m_aucHeader[HEADER_SIZE];
    uint8_t* m_pucData;
};

struct Tavik_AX_ActiveSound {
    console::audio::Voice* m_pxVoice = nullptr;
    int32_t m_iLoadedIndex = -1;
    uint8_t m_ucPaused = 0;
};

class Tavik_AX {
public:
    static constexpr int32_t NUM_VOICE_SLOTS = 48;
    static constexpr int32_t NUM_LOADED_SOUNDS = 2500;
    static constexpr uint32_t ZERO_BUFFER_SIZE = 256;
    // The smallest entry that holds a header and one frame of data.
    static constexpr uint32_t MIN_SAMPLE_SIZE = 100;
    // The lowest voice priority: the console may take such a voice back for a more important one.
    static constexpr uint32_t VOICE_PRIORITY = 1;

    static void Initialise();
    static void Shutdown();
    static void Reset() {}
    static void Update() {}
    static bool IsInitialised() { return s_bInitialised; }

    // iSize counts the header and the data. The header is checked (see the .cpp) before any of it is
    // trusted; the data goes to the second memory bank.
    static bool LoadSoundFromResource(int32_t iFileHandle, int32_t iSize, int32_t iLoadedIndex);
    static bool UnloadSound(int32_t iLoadedIndex);
    static bool CreateSound(int32_t iSlot, int32_t iLoadedIndex);
    static bool PlaySound(int32_t iSlot, bool bLoop);
    static bool PauseSound(int32_t iSlot);
    static bool UnpauseSound(int32_t iSlot);
    static bool DestroySound(int32_t iSlot);
    static bool IsSoundPlaying(int32_t iSlot);
    static bool SetVolume(int32_t iSlot, float fVolume);
    static void SetSoundFXVolume(float fVolume);
    static bool SetPitch(int32_t iSlot, float fPitch);
    static bool SetPan(int32_t iSlot, float fPan);
    static bool SetFade(int32_t iSlot, float fFade);

    // 20 log10(v), or -96 at and below the level of -96 dB.
    static float Decibels(float fVolume);
    // The voice a slot holds (null when none), for the console's observers.
    static console::audio::Voice* GetVoice(int32_t iSlot);

    static void VoiceDropCallback(console::audio::Voice* pxVoice, uintptr_t uContext);
    static void AXAudioFrameCallBack();

    static Tavik_AX_LoadedSound* s_apxLoadedSounds[NUM_LOADED_SOUNDS];
    static Tavik_AX_ActiveSound s_axActiveSounds[NUM_VOICE_SLOTS];
    static uint8_t* s_pcZeroBuffer;
    static uint32_t s_uZeroBuffer;
    static int32_t s_iSoundFXVolume;
    static bool s_bInitialised;
};
