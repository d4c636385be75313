// The console half of the sound system until the voice mixer exists: the Platform* operations record
// their calls and answer as the console does, keeping per voice, per stream channel and per sample what
// the mixer would hold.
#include "engine/platform/Tavik_Platform_Sound.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/sound/Tavik_Sound_System.h"

using Call = Tavik_Platform_SoundCall;
using Recorder = Tavik_Platform_SoundRecorder;
using SS = Tavik_Sound_System;

bool Recorder::s_bEnabled = false;
uint32_t Recorder::s_uCount = 0;
uint32_t Recorder::s_uDropped = 0;
Call Recorder::s_axCalls[Recorder::kCapacity];
bool Recorder::s_bRefuseSampleLoads = false;
bool Recorder::s_bRefuseVoices = false;
bool Recorder::s_bRefuseStreamOpens = false;

namespace {

Recorder::Voice g_axVoices[Recorder::kNumVoices + 1];
Recorder::Stream g_axStreams[Recorder::kNumStreams + 1];
Recorder::SampleStatus g_aeSamples[Recorder::kNumSamples];

bool IsVoice(int32_t iVoice) { return iVoice >= 0 && iVoice < Recorder::kNumVoices; }
bool IsStream(int32_t iChannel) { return iChannel >= 0 && iChannel < Recorder::kNumStreams; }
bool IsSample(int32_t iLoadedIndex) { return iLoadedIndex >= 0 && iLoadedIndex < Recorder::kNumSamples; }

// The voice a create made and no destroy has cleared yet, or null: the console refuses the rest.
Recorder::Voice* CreatedVoice(int32_t iVoice) {
    return IsVoice(iVoice) && g_axVoices[iVoice].m_bCreated ? &g_axVoices[iVoice] : nullptr;
}

// Pause and unpause: recorded as asked, refused for a voice not created.
bool SetVoicePaused(Call::Kind eKind, int32_t iVoice, bool bPaused) {
    Recorder::Record(eKind, iVoice);
    Recorder::Voice* const pxVoice = CreatedVoice(iVoice);
    if (pxVoice == nullptr) {
        return false;
    }
    pxVoice->m_bPaused = bPaused;
    return true;
}

// Samples the console half registered itself (streamed sounds) are let go of like level samples.
bool IsRegisteredByConsole(int32_t iLoadedIndex) {
    const Tavik_LoadedSound* const pxSound = SS::GetLoadedSound(iLoadedIndex);
    return pxSound != nullptr && (pxSound->m_ucStatus == Tavik_LoadedSound::STATUS_PLATFORM ||
                                  pxSound->m_ucStatus == Tavik_LoadedSound::STATUS_STREAMED);
}

}  // namespace

void Recorder::Clear() {
    s_uCount = 0;
    s_uDropped = 0;
}

void Recorder::Record(Call::Kind eKind, int32_t iA, int32_t iB, float fF0, float fF1, float fF2) {
    if (!s_bEnabled) {
        return;
    }
    if (s_uCount >= kCapacity) {
        ++s_uDropped;
        return;
    }
    Call& xCall = s_axCalls[s_uCount++];
    xCall.m_eKind = eKind;
    xCall.m_iA = iA;
    xCall.m_iB = iB;
    xCall.m_fF0 = fF0;
    xCall.m_fF1 = fF1;
    xCall.m_fF2 = fF2;
}

const Call& Recorder::Get(uint32_t uIndex) {
    static const Call s_xNone{};
    return uIndex < s_uCount ? s_axCalls[uIndex] : s_xNone;
}

uint32_t Recorder::CountOf(Call::Kind eKind) {
    uint32_t uFound = 0;
    for (uint32_t uIndex = 0; uIndex < s_uCount; ++uIndex) {
        uFound += s_axCalls[uIndex].m_eKind == eKind ? 1u : 0u;
    }
    return uFound;
}

Recorder::Voice& Recorder::GetVoice(int32_t iVoice) { return g_axVoices[IsVoice(iVoice) ? iVoice : kNumVoices]; }

Recorder::Stream& Recorder::GetStream(int32_t iChannel) {
    return g_axStreams[IsStream(iChannel) ? iChannel : kNumStreams];
}

Recorder::SampleStatus Recorder::GetSampleStatus(int32_t iLoadedIndex) {
    return IsSample(iLoadedIndex) ? g_aeSamples[iLoadedIndex] : SAMPLE_NONE;
}

void Recorder::ResetState() {
    for (Voice& xVoice : g_axVoices) {
        xVoice = Voice();
    }
    for (Stream& xStream : g_axStreams) {
        xStream = Stream();
    }
    for (SampleStatus& eStatus : g_aeSamples) {
        eStatus = SAMPLE_NONE;
    }
    s_bRefuseSampleLoads = false;
    s_bRefuseVoices = false;
    s_bRefuseStreamOpens = false;
}

// ---- Voices and samples ------------------------------------------------------------------------------------------

int32_t SS::PlatformInitialise() {
    Recorder::Record(Call::INITIALISE);
    for (Recorder::Voice& xVoice : g_axVoices) {
        xVoice = Recorder::Voice();
    }
    for (Recorder::SampleStatus& eStatus : g_aeSamples) {
        eStatus = Recorder::SAMPLE_NONE;
    }
    return Recorder::kNumVoices;
}

void SS::PlatformShutdown() { Recorder::Record(Call::SHUTDOWN); }

void SS::PlatformReset() { Recorder::Record(Call::RESET); }

void SS::PlatformSetResetPoint() {
    Recorder::Record(Call::SET_RESET_POINT);
    for (Recorder::SampleStatus& eStatus : g_aeSamples) {
        if (eStatus == Recorder::SAMPLE_LEVEL) {
            eStatus = Recorder::SAMPLE_PERMANENT;
        }
    }
}

void SS::PlatformUpdate() { Recorder::Record(Call::UPDATE); }

// The sample's bytes are left where they are; the resource reader skips what was not read.
bool SS::PlatformLoadSoundFromResource(int32_t /*iFileHandle*/, int32_t iSize, int32_t iLoadedIndex) {
    Recorder::Record(Call::LOAD_SOUND, iLoadedIndex, iSize);
    if (!IsSample(iLoadedIndex) || iSize < 0 || Recorder::s_bRefuseSampleLoads) {
        return false;
    }
    g_aeSamples[iLoadedIndex] = Recorder::SAMPLE_LEVEL;
    return true;
}

// Samples kept by the reset point are never let go of.
bool SS::PlatformUnloadSound(int32_t iLoadedIndex) {
    Recorder::Record(Call::UNLOAD_SOUND, iLoadedIndex);
    if (!IsSample(iLoadedIndex)) {
        return false;
    }
    if (g_aeSamples[iLoadedIndex] == Recorder::SAMPLE_LEVEL) {
        g_aeSamples[iLoadedIndex] = Recorder::SAMPLE_NONE;
        return true;
    }
    return g_aeSamples[iLoadedIndex] == Recorder::SAMPLE_NONE && IsRegisteredByConsole(iLoadedIndex);
}

bool SS::PlatformCreateSound(int32_t iLoadedIndex, int32_t iVoice, bool bUseEQ, bool /*bUnused*/) {
    Recorder::Record(Call::CREATE_SOUND, iLoadedIndex, iVoice, bUseEQ ? 1.0f : 0.0f);
    if (!IsVoice(iVoice) || !IsSample(iLoadedIndex) || Recorder::s_bRefuseVoices) {
        return false;
    }
    if (g_aeSamples[iLoadedIndex] == Recorder::SAMPLE_NONE && !IsRegisteredByConsole(iLoadedIndex)) {
        return false;
    }
    Recorder::Voice& xVoice = g_axVoices[iVoice];
    xVoice = Recorder::Voice();
    xVoice.m_bCreated = true;
    xVoice.m_bEQ = bUseEQ;
    xVoice.m_iSample = iLoadedIndex;
    return true;
}

bool SS::PlatformPlaySound(int32_t iVoice, bool bLoop) {
    Recorder::Record(Call::PLAY_SOUND, iVoice, bLoop ? 1 : 0);
    Recorder::Voice* const pxVoice = CreatedVoice(iVoice);
    if (pxVoice == nullptr) {
        return false;
    }
    pxVoice->m_bPlaying = true;
    pxVoice->m_bLooping = bLoop;
    return true;
}

bool SS::PlatformDestroySound(int32_t iVoice) {
    Recorder::Record(Call::DESTROY_SOUND, iVoice);
    if (IsVoice(iVoice)) {
        g_axVoices[iVoice] = Recorder::Voice();
    }
    return true;
}

bool SS::PlatformSoundIsPlaying(int32_t iVoice) { return IsVoice(iVoice) && g_axVoices[iVoice].m_bPlaying; }

bool SS::PlatformSetSoundVolumePanAndFade(int32_t iVoice, float fVolume, float fPan, float fFade) {
    Recorder::Record(Call::SET_VOLUME_PAN_AND_FADE, iVoice, 0, fVolume, fPan, fFade);
    Recorder::Voice* const pxVoice = CreatedVoice(iVoice);
    if (pxVoice == nullptr) {
        return false;
    }
    // The console silences every voice while the system pause is on.
    pxVoice->m_fVolume = Tavik_Timers::s_bSystemPause ? 0.0f : fVolume;
    pxVoice->m_fPan = fPan;
    pxVoice->m_fFade = fFade;
    return true;
}

bool SS::PlatformSetSoundPitch(int32_t iVoice, float fPitch) {
    Recorder::Record(Call::SET_PITCH, iVoice, 0, fPitch);
    Recorder::Voice* const pxVoice = CreatedVoice(iVoice);
    if (pxVoice == nullptr) {
        return false;
    }
    pxVoice->m_fPitch = fPitch;
    return true;
}

bool SS::PlatformPauseSound(int32_t iVoice) { return SetVoicePaused(Call::PAUSE_SOUND, iVoice, true); }

bool SS::PlatformUnpauseSound(int32_t iVoice) { return SetVoicePaused(Call::UNPAUSE_SOUND, iVoice, false); }

bool SS::PlatformLoadReplaceableSound(int32_t /*iLoadedIndex*/) { return true; }
bool SS::PlatformReplaceSound(int32_t /*iLoadedIndex*/, int32_t /*iReplacementIndex*/) { return true; }
int32_t SS::Platform_GetMaxActiveReplaceableSounds() { return 2; }
int32_t SS::Platform_GetReplaceableSoundSize() { return 0; }
int32_t SS::Platform_GetMaxSoundsWithEQ() { return 0; }

void SS::Platform_SetEQType(int32_t iHandle, EQType eType, float fLevel) {
    Recorder::Record(Call::SET_EQ_TYPE, iHandle, eType, fLevel);
}

void SS::Platform_SetReverb(ReverbType eType) { Recorder::Record(Call::SET_REVERB, static_cast<int32_t>(eType)); }

float SS::Platform_GetSoundGroupVolume(SoundGroup /*eGroup*/) { return 1.0f; }

void SS::Platform_SetSoundGroupVolume(SoundGroup eGroup, float fVolume) {
    Recorder::Record(Call::SET_GROUP_VOLUME, eGroup, 0, fVolume);
    if (eGroup >= 0 && eGroup < NUM_SOUND_GROUPS) {
        s_fSoundGroupVolume[eGroup] = fVolume;
    }
}

// ---- Stream channels -----------------------------------------------------------------------------------------

int32_t SS::Platform_GetMaxStreamingSounds() { return Recorder::kNumStreams; }

bool SS::Platform_CreateStreamingSound(int32_t iHandle, const char* pszName, SoundGroup eGroup) {
    Recorder::Record(Call::CREATE_STREAM, iHandle, eGroup);
    if (!IsStream(iHandle) || pszName == nullptr || Recorder::s_bRefuseStreamOpens) {
        return false;
    }
    Recorder::Stream& xStream = g_axStreams[iHandle];
    xStream = Recorder::Stream();
    xStream.m_bOpen = true;
    xStream.m_iGroup = eGroup;
    uint32_t uLength = 0;
    for (; pszName[uLength] != '\0' && uLength < Recorder::kStreamNameLength; ++uLength) {
        xStream.m_acName[uLength] = pszName[uLength];
    }
    xStream.m_acName[uLength] = '\0';
    return true;
}

void SS::Platform_PlayStreamingSound(int32_t iHandle, bool bLoop, bool bSecond) {
    Recorder::Record(Call::PLAY_STREAM, iHandle, bLoop ? 1 : 0, bSecond ? 1.0f : 0.0f);
    if (IsStream(iHandle) && g_axStreams[iHandle].m_bOpen) {
        g_axStreams[iHandle].m_bPlaying = true;
        g_axStreams[iHandle].m_bPaused = false;
        g_axStreams[iHandle].m_bLooping = bLoop;
    }
}

void SS::Platform_PauseStreamingSound(int32_t iHandle) {
    Recorder::Record(Call::PAUSE_STREAM, iHandle);
    if (IsStream(iHandle) && g_axStreams[iHandle].m_bOpen) {
        g_axStreams[iHandle].m_bPaused = true;
    }
}

void SS::Platform_ResumeStreamingSound(int32_t iHandle) {
    Recorder::Record(Call::RESUME_STREAM, iHandle);
    if (IsStream(iHandle) && g_axStreams[iHandle].m_bOpen) {
        g_axStreams[iHandle].m_bPaused = false;
    }
}

void SS::Platform_StopStreamingSound(int32_t iHandle) {
    Recorder::Record(Call::STOP_STREAM, iHandle);
    if (IsStream(iHandle) && g_axStreams[iHandle].m_bOpen) {
        g_axStreams[iHandle].m_bPlaying = false;
        g_axStreams[iHandle].m_bPaused = false;
    }
}

void SS::Platform_ReleaseStreamingSound(int32_t iHandle) {
    Recorder::Record(Call::RELEASE_STREAM, iHandle);
    if (IsStream(iHandle)) {
        g_axStreams[iHandle] = Recorder::Stream();
    }
}

void SS::Platform_SetStreamingSoundVolume(int32_t iHandle, float fVolume) {
    Recorder::Record(Call::SET_STREAM_VOLUME, iHandle, 0, fVolume);
    if (IsStream(iHandle) && g_axStreams[iHandle].m_bOpen) {
        g_axStreams[iHandle].m_fVolume = fVolume;
    }
}

bool SS::Platform_StreamingSoundIsReady(int32_t /*iHandle*/) { return true; }

bool SS::Platform_StreamingSoundIsFinished(int32_t iHandle) {
    return IsStream(iHandle) && g_axStreams[iHandle].m_bFinished;
}

float SS::Platform_GetStreamingSoundPosition(int32_t iHandle) {
    return IsStream(iHandle) ? g_axStreams[iHandle].m_fPosition : 0.0f;
}

float SS::Platform_GetStreamingSoundLength(int32_t iHandle) {
    return IsStream(iHandle) ? g_axStreams[iHandle].m_fLength : 0.0f;
}

void SS::Platform_EnsureAllStreamingSoundsAreStopped() { Recorder::Record(Call::ENSURE_STREAMS_STOPPED); }
