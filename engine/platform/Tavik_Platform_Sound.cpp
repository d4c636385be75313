// The sound system's console half for voices, samples, groups and effects: each Platform* operation
// goes to the voice path (Tavik_Wii_Sound). The streaming channels' operations live with them
// (Tavik_Wii_StreamSound.cpp). Every call is also noted in the call log when that is on.
#include "engine/platform/Tavik_Platform_Sound.h"

#include "engine/platform/Tavik_AX.h"
#include "engine/platform/Tavik_Wii_Sound.h"
#include "engine/platform/Tavik_Wii_StreamSound.h"
#include "engine/sound/Tavik_Sound_System.h"

using Call = Tavik_Platform_SoundCall;
using Recorder = Tavik_Platform_SoundRecorder;
using SS = Tavik_Sound_System;

// Forwards the sound core's voice and sample operations to Tavik_Wii_Sound and hands its results
// back unchanged. Operations that change something first leave a record in a fixed array, so the
// log shows what was asked and in which order, not whether it worked. The array fills from the
// front and s_uCount marks its valid part, which is all that the lookups read. EQ and reverb
// requests end at the log, while a group volume is stored and passed on to the effects output and
// the streams.
bool Recorder::s_bEnabled = false;
uint32_t Recorder::s_uCount = 0;
uint32_t Recorder::s_uDropped = 0;
Call Recorder::s_axCalls[Recorder::kCapacity];

// Only the counters go back to zero. Old entries stay in the array but are out of reach, and
// recording stays on or off as it was.
void Recorder::Clear() {
    s_uCount = 0;
    s_uDropped = 0;
}

void Recorder::Record(Call::Kind eKind, int32_t iA, int32_t iB, float fF0, float fF1, float fF2) {
    if (!s_bEnabled) {
        return;
    }
    // A full log keeps the oldest calls, not the newest: 1030 calls after a Clear leave 1024
    // records and a dropped count of 6.
    if (s_uCount >= kCapacity) {
        ++s_uDropped;
        return;
    }
    // Every field is written, because after a Clear the slot may still hold an older call.
    Call& xCall = s_axCalls[s_uCount++];
    xCall.m_eKind = eKind;
    xCall.m_iA = iA;
    xCall.m_iB = iB;
    xCall.m_fF0 = fF0;
    xCall.m_fF1 = fF1;
    xCall.m_fF2 = fF2;
}

// An index past the end yields a default record, whose kind is INITIALISE. Compare with GetCount
// first to tell it from a real one.
const Call& Recorder::Get(uint32_t uIndex) {
    static const Call s_xNone{};
    return uIndex < s_uCount ? s_axCalls[uIndex] : s_xNone;
}

// Dropped calls are not included, so once the log has overflowed the result may be too low.
uint32_t Recorder::CountOf(Call::Kind eKind) {
    uint32_t uFound = 0;
    for (uint32_t uIndex = 0; uIndex < s_uCount; ++uIndex) {
        uFound += s_axCalls[uIndex].m_eKind == eKind ? 1u : 0u;
    }
    return uFound;
}

const Call* Recorder::FindLast(Call::Kind eKind, int32_t iA) {
    // The index runs one above the entry it reads, so the unsigned counter stops at 0 without
    // wrapping and an empty log falls straight through to null.
    for (uint32_t uIndex = s_uCount; uIndex > 0; --uIndex) {
        if (s_axCalls[uIndex - 1].m_eKind == eKind && s_axCalls[uIndex - 1].m_iA == iA) {
            // Points into the store itself, so the contents change once the log is cleared and the
            // slot is filled again.
            return &s_axCalls[uIndex - 1];
        }
    }
    return nullptr;
}

// ---- Voices and samples ------------------------------------------------------------------------------------------

int32_t SS::PlatformInitialise() {
    Recorder::Record(Call::INITIALISE);
    return Tavik_Wii_Sound::Initialise();
}

void SS::PlatformShutdown() {
    Recorder::Record(Call::SHUTDOWN);
    Tavik_Wii_Sound::Shutdown();
}

void SS::PlatformReset() {
    Recorder::Record(Call::RESET);
    Tavik_Wii_Sound::Reset();
}

void SS::PlatformSetResetPoint() {
    Recorder::Record(Call::SET_RESET_POINT);
    Tavik_Wii_Sound::SetResetPoint();
}

void SS::PlatformUpdate() {
    Recorder::Record(Call::UPDATE);
    Tavik_Wii_Sound::Update();
}

bool SS::PlatformLoadSoundFromResource(int32_t iFileHandle, int32_t iSize, int32_t iLoadedIndex) {
    // The loaded index goes first, ahead of the size, because FindLast matches on the first
    // argument.
    Recorder::Record(Call::LOAD_SOUND, iLoadedIndex, iSize);
    return Tavik_Wii_Sound::LoadSoundFromResource(iFileHandle, iSize, iLoadedIndex);
}

bool SS::PlatformUnloadSound(int32_t iLoadedIndex) {
    Recorder::Record(Call::UNLOAD_SOUND, iLoadedIndex);
    return Tavik_Wii_Sound::UnloadSound(iLoadedIndex);
}

bool SS::PlatformCreateSound(int32_t iLoadedIndex, int32_t iVoice, bool bUseEQ, bool bUnused) {
    // The first argument here is the loaded index, unlike the other voice calls, so FindLast
    // cannot look up a creation by its voice.
    Recorder::Record(Call::CREATE_SOUND, iLoadedIndex, iVoice, bUseEQ ? 1.0f : 0.0f);
    return Tavik_Wii_Sound::CreateSound(iLoadedIndex, iVoice, bUseEQ, bUnused);
}

bool SS::PlatformPlaySound(int32_t iVoice, bool bLoop) {
    Recorder::Record(Call::PLAY_SOUND, iVoice, bLoop ? 1 : 0);
    return Tavik_Wii_Sound::PlaySound(iVoice, bLoop);
}

bool SS::PlatformDestroySound(int32_t iVoice) {
    Recorder::Record(Call::DESTROY_SOUND, iVoice);
    return Tavik_Wii_Sound::DestroySound(iVoice);
}

// A query changes nothing and is left out of the log.
bool SS::PlatformSoundIsPlaying(int32_t iVoice) { return Tavik_Wii_Sound::IsSoundPlaying(iVoice); }

bool SS::PlatformSetSoundVolumePanAndFade(int32_t iVoice, float fVolume, float fPan, float fFade) {
    Recorder::Record(Call::SET_VOLUME_PAN_AND_FADE, iVoice, 0, fVolume, fPan, fFade);
    return Tavik_Wii_Sound::SetSoundVolumePanAndFade(iVoice, fVolume, fPan, fFade);
}

bool SS::PlatformSetSoundPitch(int32_t iVoice, float fPitch) {
    Recorder::Record(Call::SET_PITCH, iVoice, 0, fPitch);
    return Tavik_Wii_Sound::SetSoundPitch(iVoice, fPitch);
}

bool SS::PlatformPauseSound(int32_t iVoice) {
    Recorder::Record(Call::PAUSE_SOUND, iVoice);
    return Tavik_Wii_Sound::PauseSound(iVoice);
}

bool SS::PlatformUnpauseSound(int32_t iVoice) {
    Recorder::Record(Call::UNPAUSE_SOUND, iVoice);
    return Tavik_Wii_Sound::UnpauseSound(iVoice);
}

// The console keeps no replaceable sounds and no per-voice EQ or reverb.
bool SS::PlatformLoadReplaceableSound(int32_t /*iLoadedIndex*/) { return true; }
// Reports success without doing anything, so callers carry on as if the swap had been made.
bool SS::PlatformReplaceSound(int32_t /*iLoadedIndex*/, int32_t /*iReplacementIndex*/) { return true; }
int32_t SS::Platform_GetMaxActiveReplaceableSounds() { return 2; }
int32_t SS::Platform_GetReplaceableSoundSize() { return 0; }
int32_t SS::Platform_GetMaxSoundsWithEQ() { return 0; }

void SS::Platform_SetEQType(int32_t iHandle, EQType eType, float fLevel) {
    Recorder::Record(Call::SET_EQ_TYPE, iHandle, eType, fLevel);
}

void SS::Platform_SetReverb(ReverbType eType) { Recorder::Record(Call::SET_REVERB, static_cast<int32_t>(eType)); }

// Full volume whatever the group; the levels set below are kept in s_fSoundGroupVolume and are not
// read here.
float SS::Platform_GetSoundGroupVolume(SoundGroup /*eGroup*/) { return 1.0f; }

void SS::Platform_SetSoundGroupVolume(SoundGroup eGroup, float fVolume) {
    Recorder::Record(Call::SET_GROUP_VOLUME, eGroup, 0, fVolume);
    // A group outside the range is logged but not stored, which keeps the write inside the array.
    if (eGroup >= 0 && eGroup < NUM_SOUND_GROUPS) {
        s_fSoundGroupVolume[eGroup] = fVolume;
    }
    if (eGroup == SOUNDGROUP_SFX) {
        Tavik_AX::SetSoundFXVolume(fVolume);
    }
    // Runs after the store above, so the new level is already in place when the streams refresh.
    // It is called for every group, not just those that streams use.
    Tavik_Wii_StreamSound::UpdateVolume();
}
