/*
 * Plays streamed sounds from .bik files through a fixed array of Tavik_Wii_Bink objects, one per
 * channel. The sound system's handle is the channel index: its streaming commands are logged,
 * range-checked and passed to the static class, which looks the object up through GetChannel and
 * forwards the call. Initialise has to come before Create can succeed. While no array exists,
 * commands do nothing and queries answer zero or false. Update has to be called repeatedly, as it
 * passes the update on to the channels after checking the disc.
 */
#include "engine/platform/Tavik_Wii_StreamSound.h"

#include <cstring>
#include <new>

#include "engine/platform/Tavik_PlatformFileAccessUtils.h"
#include "engine/platform/Tavik_Platform_Sound.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/sound/Tavik_Sound_System.h"

// Null doubles as the "no channels" state: before Initialise, after a failed allocation and after
// Shutdown.
Tavik_Wii_Bink* Tavik_Wii_StreamSound::s_axStreamingSounds = nullptr;

// A repeated call keeps the existing array, so channels in use are neither lost nor leaked.
void Tavik_Wii_StreamSound::Initialise() {
    if (s_axStreamingSounds == nullptr) {
        // Without memory there are no streaming channels: GetChannel answers null.
        s_axStreamingSounds = new (std::nothrow) Tavik_Wii_Bink[NUM_CHANNELS];
    }
}

// Deleting null does nothing, so this may run twice or without Initialise.
void Tavik_Wii_StreamSound::Shutdown() {
    // The channels are not released first: destroying an object releases what it holds.
    delete[] s_axStreamingSounds;
    // Cleared so that GetChannel answers null instead of pointing into freed memory, and so that a
    // later Initialise allocates again.
    s_axStreamingSounds = nullptr;
}

Tavik_Wii_Bink* Tavik_Wii_StreamSound::GetChannel(uint32_t uChannel) {
    return s_axStreamingSounds != nullptr && uChannel < NUM_CHANNELS ? &s_axStreamingSounds[uChannel] : nullptr;
}

// Turns a sound name into the path of its stream file: the extension becomes bik and backslashes
// become slashes, so both "music\theme.wav" and "music\theme" give "music/theme.bik". The output
// buffer is written only once the name has passed the length checks.
bool Tavik_Wii_StreamSound::MakeStreamPath(const char* pszName, char* pszPath, uint32_t uPathSize) {
    if (pszName == nullptr || pszPath == nullptr) {
        return false;
    }
    // The 5 spare bytes cover the worst case, a name without an extension: a dot, three letters
    // and the terminator. An 11-character name therefore needs a 16-byte buffer.
    const size_t uLength = std::strlen(pszName);
    // A name longer than the limit fails rather than overflowing the path buffer.
    if (uLength > MAX_NAME_LENGTH || uLength + 5 > uPathSize) {
        return false;
    }
    std::memcpy(pszPath, pszName, uLength + 1);
    char* pcDot = std::strrchr(pszPath, '.');
    if (pcDot == nullptr) {
        // The dot overwrites the terminator here; the copy of "bik" below supplies a new one.
        pcDot = pszPath + uLength;
        *pcDot = '.';
    }
    // Four bytes include the terminator, which cuts off a longer extension: "a.wave" becomes
    // "a.bik".
    std::memcpy(pcDot + 1, "bik", 4);
    for (char* pcCharacter = pszPath; *pcCharacter != '\0'; ++pcCharacter) {
        if (*pcCharacter == '\\') {
            *pcCharacter = '/';
        }
    }
    return true;
}

bool Tavik_Wii_StreamSound::Create(uint32_t uChannel, const char* pszName, int32_t iGroup) {
    // One buffer serves all channels and the next successful conversion overwrites it, so calls
    // must not overlap.
    static char s_acPath[PATH_SIZE];
    Tavik_Wii_Bink* pxChannel = GetChannel(uChannel);
    if (pxChannel == nullptr || !MakeStreamPath(pszName, s_acPath, PATH_SIZE)) {
        return false;
    }
    // The group is set first so that it is already in place when the channel's Create runs.
    pxChannel->SetSoundGroup(iGroup);
    return pxChannel->Create(s_acPath);
}

void Tavik_Wii_StreamSound::Play(uint32_t uChannel, bool bLoop) {
    if (Tavik_Wii_Bink* pxChannel = GetChannel(uChannel)) {
        pxChannel->Play(bLoop);
    }
}

void Tavik_Wii_StreamSound::Stop(uint32_t uChannel) {
    if (Tavik_Wii_Bink* pxChannel = GetChannel(uChannel)) {
        pxChannel->Stop();
    }
}

void Tavik_Wii_StreamSound::Pause(uint32_t uChannel) {
    if (Tavik_Wii_Bink* pxChannel = GetChannel(uChannel)) {
        pxChannel->Pause();
    }
}

void Tavik_Wii_StreamSound::Resume(uint32_t uChannel) {
    if (Tavik_Wii_Bink* pxChannel = GetChannel(uChannel)) {
        pxChannel->Resume();
    }
}

void Tavik_Wii_StreamSound::Release(uint32_t uChannel) {
    if (Tavik_Wii_Bink* pxChannel = GetChannel(uChannel)) {
        pxChannel->Release();
    }
}

void Tavik_Wii_StreamSound::SetVolume(uint32_t uChannel, float fVolume) {
    if (Tavik_Wii_Bink* pxChannel = GetChannel(uChannel)) {
        pxChannel->SetVolume(fVolume);
    }
}

// Zero also stands for a missing channel, so the result alone does not show that a stream exists.
float Tavik_Wii_StreamSound::GetLength(uint32_t uChannel) {
    const Tavik_Wii_Bink* pxChannel = GetChannel(uChannel);
    return pxChannel != nullptr ? pxChannel->GetLength() : 0.0f;
}

float Tavik_Wii_StreamSound::GetPosition(uint32_t uChannel) {
    const Tavik_Wii_Bink* pxChannel = GetChannel(uChannel);
    return pxChannel != nullptr ? pxChannel->GetPosition() : 0.0f;
}

// A missing channel answers false, so a caller that waits for the end of a stream must know that
// its channel exists.
bool Tavik_Wii_StreamSound::IsFinished(uint32_t uChannel) {
    const Tavik_Wii_Bink* pxChannel = GetChannel(uChannel);
    return pxChannel != nullptr && pxChannel->IsFinished();
}

void Tavik_Wii_StreamSound::Update() {
    // Done once per update, ahead of the channels, and even when there are none.
    Tavik_PlatformFileAccessUtils::CheckDiscStatus(nullptr);
    for (uint32_t uChannel = 0; uChannel < NUM_CHANNELS; ++uChannel) {
        if (Tavik_Wii_Bink* pxChannel = GetChannel(uChannel)) {
            pxChannel->Update();
        }
    }
}

void Tavik_Wii_StreamSound::UpdateVolume() {
    for (uint32_t uChannel = 0; uChannel < NUM_CHANNELS; ++uChannel) {
        if (Tavik_Wii_Bink* pxChannel = GetChannel(uChannel)) {
            pxChannel->UpdateVolume();
        }
    }
}

// ==== The sound system's streaming operations on this console ===================================================
// Channels are tested unsigned, so a negative one counts as above 1. Each call is noted in the call log
// when that is on.

namespace {

using Call = Tavik_Platform_SoundCall;
using Recorder = Tavik_Platform_SoundRecorder;

// Tests the range only: a handle that passes can still find no channel when the array was not
// allocated.
bool IsChannel(int32_t iHandle) { return static_cast<uint32_t>(iHandle) < Tavik_Wii_StreamSound::NUM_CHANNELS; }

}  // namespace

int32_t Tavik_Sound_System::Platform_GetMaxStreamingSounds() {
    return static_cast<int32_t>(Tavik_Wii_StreamSound::NUM_CHANNELS);
}

// The call is logged before the handle is tested, so the log also holds refused calls. False
// covers a bad handle, an unusable name and a failure in the channel itself.
bool Tavik_Sound_System::Platform_CreateStreamingSound(int32_t iHandle, const char* pszName, SoundGroup eGroup) {
    Recorder::Record(Call::CREATE_STREAM, iHandle, eGroup);
    return IsChannel(iHandle) && Tavik_Wii_StreamSound::Create(static_cast<uint32_t>(iHandle), pszName, eGroup);
}

// bSecond reaches only the log, as 1 or 0; playback depends on bLoop alone.
void Tavik_Sound_System::Platform_PlayStreamingSound(int32_t iHandle, bool bLoop, bool bSecond) {
    Recorder::Record(Call::PLAY_STREAM, iHandle, bLoop ? 1 : 0, bSecond ? 1.0f : 0.0f);
    if (IsChannel(iHandle)) {
        Tavik_Wii_StreamSound::Play(static_cast<uint32_t>(iHandle), bLoop);
    }
}

void Tavik_Sound_System::Platform_PauseStreamingSound(int32_t iHandle) {
    Recorder::Record(Call::PAUSE_STREAM, iHandle);
    if (IsChannel(iHandle)) {
        Tavik_Wii_StreamSound::Pause(static_cast<uint32_t>(iHandle));
    }
}

void Tavik_Sound_System::Platform_ResumeStreamingSound(int32_t iHandle) {
    Recorder::Record(Call::RESUME_STREAM, iHandle);
    if (IsChannel(iHandle)) {
        Tavik_Wii_StreamSound::Resume(static_cast<uint32_t>(iHandle));
    }
}

void Tavik_Sound_System::Platform_StopStreamingSound(int32_t iHandle) {
    Recorder::Record(Call::STOP_STREAM, iHandle);
    if (IsChannel(iHandle)) {
        Tavik_Wii_StreamSound::Stop(static_cast<uint32_t>(iHandle));
    }
}

void Tavik_Sound_System::Platform_ReleaseStreamingSound(int32_t iHandle) {
    Recorder::Record(Call::RELEASE_STREAM, iHandle);
    if (IsChannel(iHandle)) {
        Tavik_Wii_StreamSound::Release(static_cast<uint32_t>(iHandle));
    }
}

void Tavik_Sound_System::Platform_SetStreamingSoundVolume(int32_t iHandle, float fVolume) {
    Recorder::Record(Call::SET_STREAM_VOLUME, iHandle, 0, fVolume);
    if (IsChannel(iHandle)) {
        Tavik_Wii_StreamSound::SetVolume(static_cast<uint32_t>(iHandle), fVolume);
    }
}

// True for any handle, even one never created, so a failed stream shows only in the result of
// Platform_CreateStreamingSound.
bool Tavik_Sound_System::Platform_StreamingSoundIsReady(int32_t /*iHandle*/) { return true; }

// These three have no range check on the console; here an unknown channel answers as an empty one.
bool Tavik_Sound_System::Platform_StreamingSoundIsFinished(int32_t iHandle) {
    // A handle of -1 becomes 4294967295, which GetChannel refuses, so the answer is false.
    return Tavik_Wii_StreamSound::IsFinished(static_cast<uint32_t>(iHandle));
}

float Tavik_Sound_System::Platform_GetStreamingSoundPosition(int32_t iHandle) {
    return Tavik_Wii_StreamSound::GetPosition(static_cast<uint32_t>(iHandle));
}

float Tavik_Sound_System::Platform_GetStreamingSoundLength(int32_t iHandle) {
    return Tavik_Wii_StreamSound::GetLength(static_cast<uint32_t>(iHandle));
}

void Tavik_Sound_System::Platform_EnsureAllStreamingSoundsAreStopped() {
    Recorder::Record(Call::ENSURE_STREAMS_STOPPED);
}
