// The sound system's two streaming channels on the console: each channel is a video-kit stream object
// playing a whole sound file from the disc, whatever extension the caller named it with.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Wii_Bink;

class Tavik_Wii_StreamSound {
public:
    static constexpr uint32_t NUM_CHANNELS = 2;
    // Longest name Create takes: a name without a dot still fits ".bik" and its terminator.
    static constexpr uint32_t MAX_NAME_LENGTH = 251;
    static constexpr uint32_t PATH_SIZE = 256;

    static void Initialise();
    static void Shutdown();
    // Opens the file (its extension forced to "bik", backslashes turned to slashes) on a channel.
    // False for a channel above 1, an over-long name, a file not on the disc or a full open queue.
    static bool Create(uint32_t uChannel, const char* pszName, int32_t iGroup);
    static void Play(uint32_t uChannel, bool bLoop);
    static void Stop(uint32_t uChannel);
    static void Pause(uint32_t uChannel);
    static void Resume(uint32_t uChannel);
    static void Release(uint32_t uChannel);
    static void SetVolume(uint32_t uChannel, float fVolume);
    static float GetLength(uint32_t uChannel);
    static float GetPosition(uint32_t uChannel);
    static bool IsFinished(uint32_t uChannel);
    static void Update();
    static void UpdateVolume();

    // The path Create would open for a name: false when the name is too long. (Tests.)
    static bool MakeStreamPath(const char* pszName, char* pszPath, uint32_t uPathSize);
    // The channel's stream object; null for a channel above 1 or before Initialise.
    static Tavik_Wii_Bink* GetChannel(uint32_t uChannel);

    static Tavik_Wii_Bink* s_axStreamingSounds;
};
