// The music player: streamed music tracks played one at a time through the sound system's streaming
// channels, with quadratic fades in and out, a cross-fade when a new track replaces a playing one and a
// soft pause. The primary slot holds the current track, the secondary one still fading out (or nothing).
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

using Tavik_Music_TrackID = uint32_t;

class Tavik_Music_System {
public:
    static constexpr uint32_t NUM_TRACKS = 2;
    static constexpr float SOFT_PAUSE_TIME = 0.5f;
    static constexpr float SHUTDOWN_FADE_TIME = 1.0f;

    enum State : uint32_t {
        STATE_IDLE = 0,
        STATE_PLAYING = 1,
        STATE_FADING_IN = 2,
        STATE_FADING_OUT = 3,           // then stopped and released
        STATE_FADING_OUT_TO_PAUSE = 4,  // then paused
        STATE_PAUSED = 5,
    };

    struct ActiveTrack {
        uint32_t m_uState = STATE_IDLE;
        Tavik_Music_TrackID m_uTrackID = 0;  // 0 when played by file name
        int32_t m_iHandle = -1;
        bool m_bLooping = false;
        float m_fFadeTimeLeft = 0.0f;
        float m_fFadeDuration = 0.0f;
        uint32_t m_uHash = 0;
        float m_fVolume = 1.0f;

        void Update(bool bForceVolume);
        void Pause(bool bImmediately);
        void Resume(bool bImmediately);
        void Clear();
        void StartFadeOut(float fFadeTime);
        void SetOutputVolume(float fGain) const;
    };

    static void Initialise();
    static void Shutdown();
    static void Update();
    static void Play(Tavik_Music_TrackID uID, float fVolume, bool bLoop, float fFadeTime);
    // The path is used whole; a null name only stops the music.
    static void Play(const char* pszFileName, float fVolume, bool bLoop, float fFadeTime);
    static void Stop(float fFadeTime);
    // Frees the secondary slot's stream (a cutscene needs the channel); true when it had one.
    static bool StopSecondary();
    static void Pause(bool bImmediately);
    static void Unpause(bool bImmediately);
    // Message 118; short data is ignored.
    static void HandleMessage(const Tavik_Message* pxMessage);

    static Tavik_Music_TrackID GetCurrentTrack();
    static void GetCurrentTrackData(Tavik_Music_TrackID& uID, bool& bLoop);
    static uint32_t GetCurrentTrackHash();
    static float GetCurrentTrackPosition();
    static float GetCurrentTrackLength();
    static bool IsCurrentTrackFading();
    static bool IsCurrentTrackLooping();
    static int32_t GetNumberOfSoundHandlesUsed();

    // Fade gains for the part r (time left / duration) of a fade still to run.
    static float FadeInGain(float fRemaining) { return 1.0f - fRemaining * fRemaining; }
    static float FadeOutGain(float fRemaining) { return 1.0f - (1.0f - fRemaining) * (1.0f - fRemaining); }

    static const ActiveTrack& GetPrimary() { return s_axActiveTracks[s_uPrimaryTrack]; }
    static const ActiveTrack& GetSecondary() { return s_axActiveTracks[1u - s_uPrimaryTrack]; }

    static ActiveTrack s_axActiveTracks[NUM_TRACKS];
    static uint32_t s_uPrimaryTrack;
    static const char* const s_aszFilenames[NUM_TRACKS];
    static const char* const s_szPath;
    static float s_fCurrentTrackVolumeBias;
    static float s_fMixerVolume;

private:
    static void StartTrack(Tavik_Music_TrackID uID, const char* pszPath, uint32_t uHash, float fVolume, bool bLoop,
                           float fFadeTime);
    static void ReplacePrimary(float fFadeTime);
};
