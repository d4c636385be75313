// DSP-ADPCM samples on the console's voices. A sample's header is kept as stored; its data lives in the
// second memory bank and the DSP reads it there by nibble address. Every address a voice is given is
// checked against the sample's own data when the sample is loaded, so a voice never reads outside it.
#include "engine/platform/Tavik_AX.h"

#include <cmath>
#include <cstring>

#include "console/audio.h"
#include "console/settings.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_MemoryManagement_System.h"
#include "engine/core/Tavik_Round.h"
#include "engine/platform/Tavik_Wii_MEM2.h"

namespace audio = console::audio;

Tavik_AX_LoadedSound* Tavik_AX::s_apxLoadedSounds[NUM_LOADED_SOUNDS] = {};
Tavik_AX_ActiveSound Tavik_AX::s_axActiveSounds[NUM_VOICE_SLOTS];
uint8_t* Tavik_AX::s_pcZeroBuffer = nullptr;
uint32_t Tavik_AX::s_uZeroBuffer = 0;
int32_t Tavik_AX::s_iSoundFXVolume = 0;
bool Tavik_AX::s_bInitialised = false;

namespace {

// Header fields (byte offsets of the 96-byte header).
constexpr uint32_t kSampleRate = 8;
constexpr uint32_t kLoopStart = 16;
constexpr uint32_t kEnd = 20;
constexpr uint32_t kCoefficients = 28;
constexpr uint32_t kGain = 60;
constexpr uint32_t kPredictorScale = 62;
constexpr uint32_t kHistory1 = 64;
constexpr uint32_t kHistory2 = 66;

constexpr float kOutputRate = 32000.0f;
// The level of -96 dB, below which a volume is silence.
constexpr float kSilentVolume = 0.0000158489f;

bool IsSlot(int32_t iSlot) { return iSlot >= 0 && iSlot < Tavik_AX::NUM_VOICE_SLOTS; }
bool IsLoadedIndex(int32_t iLoadedIndex) { return iLoadedIndex >= 0 && iLoadedIndex < Tavik_AX::NUM_LOADED_SOUNDS; }

audio::Voice* VoiceOf(int32_t iSlot) { return IsSlot(iSlot) ? Tavik_AX::s_axActiveSounds[iSlot].m_pxVoice : nullptr; }

const Tavik_AX_LoadedSound* SoundOf(int32_t iSlot) {
    const int32_t iLoadedIndex = Tavik_AX::s_axActiveSounds[iSlot].m_iLoadedIndex;
    return IsLoadedIndex(iLoadedIndex) ? Tavik_AX::s_apxLoadedSounds[iLoadedIndex] : nullptr;
}

uint32_t SampleRate(const Tavik_AX_LoadedSound& xSound) {
    return Tavik_BigEndian::ReadU32(xSound.m_aucHeader + kSampleRate);
}

// The header's promises about its data, checked before any of them is used: the playable range lies
// inside the data, and the rate gives a finite pitch ratio.
bool HeaderFitsData(const uint8_t* pucHeader, uint32_t uDataBytes) {
    const uint32_t uLoopStart = Tavik_BigEndian::ReadU32(pucHeader + kLoopStart);
    const uint32_t uEnd = Tavik_BigEndian::ReadU32(pucHeader + kEnd);
    const uint64_t uNibbles = uint64_t{uDataBytes} * 2;
    return Tavik_BigEndian::ReadU32(pucHeader + kSampleRate) > 0 && uLoopStart <= uEnd && uEnd < uNibbles;
}

void FreeSound(int32_t iLoadedIndex) {
    Tavik_AX_LoadedSound* const pxSound = Tavik_AX::s_apxLoadedSounds[iLoadedIndex];
    if (pxSound == nullptr) {
        return;
    }
    if (pxSound->m_pucData != nullptr) {
        audio::UnmapDspMemory(pxSound->m_pucData);
        Tavik_Wii_MEM2::Free(pxSound->m_pucData);
    }
    Tavik_Free(pxSound);
    Tavik_AX::s_apxLoadedSounds[iLoadedIndex] = nullptr;
}

// The DSP's byte address of a block, mapping it first when it lies outside the banks.
uint32_t DspAddressOf(const void* pBlock, size_t uBytes) {
    const uint32_t uAddress = audio::GetDspByteAddress(pBlock);
    return uAddress != 0 ? uAddress : audio::MapDspMemory(pBlock, uBytes);
}

// Levels and pans come from the sound system's sums over positions that a corrupt cutscene track, level
// record or message can make infinite or NaN, so the truncation is one that is defined for every input.
int32_t Truncate(float fValue) { return Tavik_TruncateToInt32(fValue); }

// A pan or fade that is not a number says nothing about where the sound is: it plays where a flat sound
// plays, in the centre and in front.
constexpr float kCentrePan = 0.5f;
constexpr float kFrontFade = 1.0f;
float FiniteOr(float fValue, float fDefault) { return std::isfinite(fValue) ? fValue : fDefault; }

}  // namespace

void Tavik_AX::Initialise() {
    if (s_pcZeroBuffer == nullptr) {
        s_pcZeroBuffer = static_cast<uint8_t*>(Tavik_Memalign(8, ZERO_BUFFER_SIZE));
    }
    if (s_pcZeroBuffer != nullptr) {
        std::memset(s_pcZeroBuffer, 0, ZERO_BUFFER_SIZE);
        audio::FlushDataCache(s_pcZeroBuffer, ZERO_BUFFER_SIZE);
        // A nibble address past the frame header: a one-shot that has run out rests here.
        s_uZeroBuffer = DspAddressOf(s_pcZeroBuffer, ZERO_BUFFER_SIZE) * 2 + 2;
    }

    audio::Init();
    audio::MixInit();
    audio::SetDspSampleRate(0);
    audio::RegisterFrameCallback(AXAudioFrameCallBack);

    for (int32_t iLoadedIndex = 0; iLoadedIndex < NUM_LOADED_SOUNDS; ++iLoadedIndex) {
        FreeSound(iLoadedIndex);
    }
    for (Tavik_AX_ActiveSound& xSlot : s_axActiveSounds) {
        xSlot = Tavik_AX_ActiveSound();
    }
    s_bInitialised = true;

    switch (console::settings::GetSoundMode()) {
        case console::settings::kSoundStereo:
            audio::SetMode(0);
            audio::MixSetSoundMode(audio::kSoundModeStereo);
            break;
        case console::settings::kSoundSurround:
            audio::SetMode(2);
            audio::MixSetSoundMode(audio::kSoundModeDpl2);
            break;
        default:
            audio::SetMode(0);
            audio::MixSetSoundMode(audio::kSoundModeMono);
            break;
    }
}

void Tavik_AX::Shutdown() {
    for (int32_t iSlot = 0; iSlot < NUM_VOICE_SLOTS; ++iSlot) {
        DestroySound(iSlot);
    }
    audio::Quit();
    if (s_pcZeroBuffer != nullptr) {
        audio::UnmapDspMemory(s_pcZeroBuffer);
        Tavik_Free(s_pcZeroBuffer);
    }
    s_pcZeroBuffer = nullptr;
    s_uZeroBuffer = 0;
    // The samples go with the console's voices: a later start begins with none.
    for (int32_t iLoadedIndex = 0; iLoadedIndex < NUM_LOADED_SOUNDS; ++iLoadedIndex) {
        FreeSound(iLoadedIndex);
    }
    s_iSoundFXVolume = 0;
    s_bInitialised = false;
}

bool Tavik_AX::LoadSoundFromResource(int32_t iFileHandle, int32_t iSize, int32_t iLoadedIndex) {
    if (!s_bInitialised) {
        Initialise();
    }
    // The entry must hold the header and some data, and no more than the file still has.
    if (!IsLoadedIndex(iLoadedIndex) || s_apxLoadedSounds[iLoadedIndex] != nullptr ||
        iSize < static_cast<int32_t>(MIN_SAMPLE_SIZE) || !Tavik_FileAccess::IsOpen(iFileHandle)) {
        return false;
    }
    if (Tavik_FileAccess::GetDecoderKind(iFileHandle) == Tavik_DecoderWrapper::KIND_NONE) {
        const uint32_t uFileSize = Tavik_FileAccess::Platform_GetFileSize(iFileHandle);
        const uint32_t uPosition = Tavik_FileAccess::GetFilePosition(iFileHandle);
        if (uPosition > uFileSize || static_cast<uint32_t>(iSize) > uFileSize - uPosition) {
            return false;
        }
    }
    const uint32_t uDataBytes = static_cast<uint32_t>(iSize) - Tavik_AX_LoadedSound::HEADER_SIZE;

    Tavik_AX_LoadedSound* const pxSound = static_cast<Tavik_AX_LoadedSound*>(Tavik_Malloc(sizeof(Tavik_AX_LoadedSound)));
    if (pxSound == nullptr) {
        return false;
    }
    pxSound->m_pucData = nullptr;
    s_apxLoadedSounds[iLoadedIndex] = pxSound;
    if (!Tavik_FileAccess::ReadData(iFileHandle, pxSound->m_aucHeader, Tavik_AX_LoadedSound::HEADER_SIZE) ||
        !HeaderFitsData(pxSound->m_aucHeader, uDataBytes)) {
        FreeSound(iLoadedIndex);
        return false;
    }
    // Without room in the second bank the header block goes too: nothing of the sound stays behind.
    pxSound->m_pucData = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(uDataBytes, false));
    if (pxSound->m_pucData == nullptr) {
        FreeSound(iLoadedIndex);
        return false;
    }
    if (!Tavik_FileAccess::ReadData(iFileHandle, pxSound->m_pucData, uDataBytes) ||
        DspAddressOf(pxSound->m_pucData, uDataBytes) == 0) {
        FreeSound(iLoadedIndex);
        return false;
    }
    audio::FlushDataCache(pxSound->m_pucData, uDataBytes);
    return true;
}

bool Tavik_AX::UnloadSound(int32_t iLoadedIndex) {
    if (IsLoadedIndex(iLoadedIndex)) {
        FreeSound(iLoadedIndex);
    }
    return true;
}

bool Tavik_AX::CreateSound(int32_t iSlot, int32_t iLoadedIndex) {
    if (!IsSlot(iSlot)) {
        return false;
    }
    Tavik_AX_ActiveSound& xSlot = s_axActiveSounds[iSlot];
    if (xSlot.m_pxVoice != nullptr) {
        return true;
    }
    xSlot.m_iLoadedIndex = iLoadedIndex;
    const Tavik_AX_LoadedSound* const pxSound = SoundOf(iSlot);
    if (pxSound == nullptr) {
        return false;
    }
    audio::Voice* const pxVoice = audio::AcquireVoice(VOICE_PRIORITY, VoiceDropCallback, static_cast<uintptr_t>(iSlot));
    if (pxVoice == nullptr) {
        return false;
    }
    xSlot.m_pxVoice = pxVoice;
    // Effects sends off; every SetVolume unmutes the channel.
    audio::MixInitChannel(pxVoice, audio::kMixModeMute, 0, audio::kLevelOff, audio::kLevelOff, audio::kLevelOff, 64,
                          127, 0);

    const uint8_t* const pucHeader = pxSound->m_aucHeader;
    audio::AdpcmParameters xAdpcm;
    for (uint32_t uIndex = 0; uIndex < 16; ++uIndex) {
        xAdpcm.coefficients[uIndex] = Tavik_BigEndian::ReadS16(pucHeader + kCoefficients + uIndex * 2);
    }
    xAdpcm.gain = Tavik_BigEndian::ReadU16(pucHeader + kGain);
    xAdpcm.predictorScale = Tavik_BigEndian::ReadU16(pucHeader + kPredictorScale);
    xAdpcm.history1 = Tavik_BigEndian::ReadS16(pucHeader + kHistory1);
    xAdpcm.history2 = Tavik_BigEndian::ReadS16(pucHeader + kHistory2);
    audio::AdpcmLoopContext xLoop;
    xLoop.predictorScale = xAdpcm.predictorScale;
    xLoop.history1 = xAdpcm.history1;
    xLoop.history2 = xAdpcm.history2;
    audio::SetVoiceAdpcm(pxVoice, xAdpcm);
    audio::SetVoiceAdpcmLoop(pxVoice, xLoop);
    audio::SetVoiceType(pxVoice, audio::kVoiceTypeNormal);
    audio::SetVoiceSrcType(pxVoice, 4);
    audio::SetVoiceSrcRatio(pxVoice, static_cast<float>(SampleRate(*pxSound)) / kOutputRate);
    audio::SetVoiceState(pxVoice, audio::kVoiceStopped);
    return true;
}

bool Tavik_AX::PlaySound(int32_t iSlot, bool bLoop) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    const Tavik_AX_LoadedSound* const pxSound = pxVoice != nullptr ? SoundOf(iSlot) : nullptr;
    if (pxSound == nullptr || pxSound->m_pucData == nullptr) {
        return false;
    }
    const uint32_t uBase = audio::GetDspByteAddress(pxSound->m_pucData) * 2;
    const uint32_t uLoopStart = Tavik_BigEndian::ReadU32(pxSound->m_aucHeader + kLoopStart) + uBase;
    const uint32_t uEnd = Tavik_BigEndian::ReadU32(pxSound->m_aucHeader + kEnd) + uBase;
    const uint32_t uLoop = bLoop ? uLoopStart : s_uZeroBuffer;
    audio::SetVoiceAddr(pxVoice, audio::VoiceAddresses::Adpcm(bLoop, uLoop, uEnd, uLoopStart));
    audio::SetVoiceState(pxVoice, audio::kVoiceRunning);
    s_axActiveSounds[iSlot].m_ucPaused = 0;
    return true;
}

bool Tavik_AX::PauseSound(int32_t iSlot) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    if (pxVoice == nullptr) {
        return false;
    }
    audio::MixMute(pxVoice);
    audio::SetVoiceState(pxVoice, audio::kVoiceStopped);
    s_axActiveSounds[iSlot].m_ucPaused = 1;
    return true;
}

bool Tavik_AX::UnpauseSound(int32_t iSlot) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    if (pxVoice == nullptr) {
        return false;
    }
    // A one-shot that ran out rests on the zero buffer and stays stopped.
    if (audio::GetVoiceCurrentAddress(pxVoice) != s_uZeroBuffer) {
        audio::MixUnMute(pxVoice);
        audio::SetVoiceState(pxVoice, audio::kVoiceRunning);
    }
    s_axActiveSounds[iSlot].m_ucPaused = 0;
    return true;
}

bool Tavik_AX::DestroySound(int32_t iSlot) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    if (pxVoice != nullptr) {
        audio::MixReleaseChannel(pxVoice);
        audio::FreeVoice(pxVoice);
        s_axActiveSounds[iSlot].m_pxVoice = nullptr;
    }
    return true;
}

bool Tavik_AX::IsSoundPlaying(int32_t iSlot) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    if (pxVoice == nullptr) {
        return false;
    }
    return s_axActiveSounds[iSlot].m_ucPaused != 0 || audio::GetVoiceState(pxVoice) == audio::kVoiceRunning;
}

float Tavik_AX::Decibels(float fVolume) {
    return fVolume > kSilentVolume ? 20.0f * std::log10(fVolume) : -96.0f;
}

bool Tavik_AX::SetVolume(int32_t iSlot, float fVolume) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    if (pxVoice == nullptr) {
        return false;
    }
    audio::MixSetInput(pxVoice, Truncate(10.0f * (static_cast<float>(s_iSoundFXVolume) + Decibels(fVolume))));
    audio::MixUnMute(pxVoice);
    return true;
}

void Tavik_AX::SetSoundFXVolume(float fVolume) { s_iSoundFXVolume = Truncate(Decibels(fVolume)); }

bool Tavik_AX::SetPitch(int32_t iSlot, float fPitch) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    const Tavik_AX_LoadedSound* const pxSound = pxVoice != nullptr ? SoundOf(iSlot) : nullptr;
    if (pxSound == nullptr) {
        return false;
    }
    // The console caps the ratio, so no pitch makes a voice decode without bound.
    audio::SetVoiceSrcRatio(pxVoice, 0.00003125f * fPitch * static_cast<float>(SampleRate(*pxSound)));
    return true;
}

bool Tavik_AX::SetPan(int32_t iSlot, float fPan) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    if (pxVoice == nullptr) {
        return false;
    }
    audio::MixSetPan(pxVoice, Truncate(127.0f * FiniteOr(fPan, kCentrePan)));
    return true;
}

bool Tavik_AX::SetFade(int32_t iSlot, float fFade) {
    audio::Voice* const pxVoice = VoiceOf(iSlot);
    if (pxVoice == nullptr) {
        return false;
    }
    audio::MixSetSPan(pxVoice, Truncate(127.0f * FiniteOr(fFade, kFrontFade)));
    return true;
}

audio::Voice* Tavik_AX::GetVoice(int32_t iSlot) { return VoiceOf(iSlot); }

void Tavik_AX::VoiceDropCallback(audio::Voice* /*pxVoice*/, uintptr_t uContext) {
    if (uContext < static_cast<uintptr_t>(NUM_VOICE_SLOTS)) {
        s_axActiveSounds[uContext].m_pxVoice = nullptr;
    }
}

void Tavik_AX::AXAudioFrameCallBack() { audio::MixUpdateSettings(); }
