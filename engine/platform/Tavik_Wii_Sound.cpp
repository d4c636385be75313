// The console's voice path: which loaded sounds are DSP samples and which are streamed, and which back
// end runs each voice slot.
#include "engine/platform/Tavik_Wii_Sound.h"

#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_AX.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/platform/Tavik_Wii_StreamSound.h"

Tavik_Wii_Sound::LoadStatus Tavik_Wii_Sound::s_axSoundLoadStatus[NUM_LOADED_SOUNDS] = {};
Tavik_Wii_Sound_File_Data Tavik_Wii_Sound::s_axSoundFileData[NUM_LOADED_SOUNDS];
// Zero is SLOT_STREAM, so until Initialise has run each slot points at its stream object and not
// at Tavik_AX.
uint8_t Tavik_Wii_Sound::s_abActiveSoundTypes[NUM_VOICE_SLOTS] = {};
Tavik_Wii_Bink Tavik_Wii_Sound::s_axActiveBinks[NUM_VOICE_SLOTS];

namespace {

bool IsLoadedIndex(int32_t iLoadedIndex) {
    return iLoadedIndex >= 0 && iLoadedIndex < Tavik_Wii_Sound::NUM_LOADED_SOUNDS;
}
bool IsSlot(int32_t iSlot) { return iSlot >= 0 && iSlot < Tavik_Wii_Sound::NUM_VOICE_SLOTS; }

// Indexes the table unchecked; callers test IsSlot first.
bool IsAXSlot(int32_t iSlot) { return Tavik_Wii_Sound::s_abActiveSoundTypes[iSlot] == Tavik_Wii_Sound::SLOT_AX; }

// Resource entries are aligned to 32 bytes by padding with zeros.
constexpr uint32_t kEntryAlignment = 32;
// All four bytes are read and tested for padding, but only the first three tell the kinds apart.
constexpr uint32_t kTagSize = 4;

}  // namespace

int32_t Tavik_Wii_Sound::Initialise() {
    Tavik_AX::Initialise();
    // The menu's sound memory is taken once: a second start of the sound system must not take more.
    if (Tavik_Wii_HomeButtonMenu::m_pSoundMemory == nullptr) {
        Tavik_Wii_HomeButtonMenu::InitialiseSound();
    }
    Tavik_Wii_Bink::Initialise();
    Tavik_Wii_StreamSound::Initialise();
    for (int32_t iLoadedIndex = 0; iLoadedIndex < NUM_LOADED_SOUNDS; ++iLoadedIndex) {
        s_axSoundLoadStatus[iLoadedIndex] = STATUS_FREE;
        s_axSoundFileData[iLoadedIndex] = Tavik_Wii_Sound_File_Data();
    }
    // A slot that has never been used thus sends its calls to Tavik_AX, including the DestroySound
    // calls made by Shutdown.
    for (uint8_t& ucType : s_abActiveSoundTypes) {
        ucType = SLOT_AX;
    }
    // A new start knows no streamed-sound files yet (the core forgot its own at its shutdown).
    s_uNumFilenames = 0;
    s_uPermanentFilenames = 0;
    return NUM_VOICE_SLOTS;
}

// Voices are destroyed before the back ends stop, since DestroySound still has to call whichever
// one runs the slot.
void Tavik_Wii_Sound::Shutdown() {
    for (int32_t iSlot = 0; iSlot < NUM_VOICE_SLOTS; ++iSlot) {
        DestroySound(iSlot);
    }
    Tavik_Wii_StreamSound::Shutdown();
    Tavik_AX::Shutdown();
    for (LoadStatus& eStatus : s_axSoundLoadStatus) {
        eStatus = STATUS_FREE;
    }
}

void Tavik_Wii_Sound::Update() {
    Tavik_AX::Update();
    Tavik_Wii_StreamSound::Update();
    // All stream objects are updated, whichever back end their slots are on at the moment.
    for (Tavik_Wii_Bink& xStream : s_axActiveBinks) {
        xStream.Update();
    }
}

void Tavik_Wii_Sound::SetResetPoint() {
    for (LoadStatus& eStatus : s_axSoundLoadStatus) {
        if (eStatus == STATUS_DSP) {
            // The changed status is what protects the sample: UnloadSound refuses it from now on,
            // while CreateSound still accepts it. Streamed entries keep their status, and their
            // files are covered by the count below.
            eStatus = STATUS_PERMANENT_DSP;
        }
    }
    s_uPermanentFilenames = s_uNumFilenames;
}

// Cuts the file registry back to the length noted by SetResetPoint. The load statuses are not
// touched here; they return to free through UnloadSound, Shutdown or a new Initialise.
void Tavik_Wii_Sound::Reset() {
    Tavik_AX::Reset();
    s_uNumFilenames = s_uPermanentFilenames;
}

// Finds the tag, stepping over padding if the first word is zero, and then either records where
// the streamed sound lies or hands the rest of the entry to Tavik_AX. The file must stand at the
// first byte after the entry's name. A refusal does not move the file back to where it was.
bool Tavik_Wii_Sound::LoadSoundFromResource(int32_t iFileHandle, int32_t iSize, int32_t iLoadedIndex) {
    // An index must be unloaded before it can be filled again. The size test ensures that the
    // first tag read stays inside the entry.
    if (!IsLoadedIndex(iLoadedIndex) || s_axSoundLoadStatus[iLoadedIndex] != STATUS_FREE ||
        iSize < static_cast<int32_t>(kTagSize)) {
        return false;
    }
    // The entry's size counts the padding before its tag (the resource chunk's data size covers every
    // byte after the name), so its end bounds everything read from here on; reading the size again from
    // the tag would run into whatever follows the entry.
    const uint32_t uEntryEnd = Tavik_FileAccess::GetFilePosition(iFileHandle) + static_cast<uint32_t>(iSize);
    uint32_t uTagPosition = Tavik_FileAccess::GetFilePosition(iFileHandle);
    uint8_t aucTag[kTagSize] = {};
    if (!Tavik_FileAccess::ReadData(iFileHandle, aucTag, kTagSize)) {
        return false;
    }
    if (aucTag[0] == 0 && aucTag[1] == 0 && aucTag[2] == 0 && aucTag[3] == 0) {
        // Padded: the tag stands at the next multiple of 32 (or right behind a zero word already there).
        const uint32_t uPosition = Tavik_FileAccess::GetFilePosition(iFileHandle);
        // For an entry at 100 with 200 bytes, the end is 300 and the zero word leaves the position
        // at 104. That rounds up to 128, so 24 bytes are skipped and the tag is read at 128.
        const uint32_t uAligned = (uPosition + kEntryAlignment - 1) / kEntryAlignment * kEntryAlignment;
        const uint32_t uPadding = uPosition % kEntryAlignment != 0 ? uAligned - uPosition : 0u;
        // Checked before skipping, so the second tag also lies inside the entry and the
        // subtraction that gives the bytes left cannot wrap below zero.
        if (uPosition + uPadding + kTagSize > uEntryEnd || !Tavik_FileAccess::SkipData(iFileHandle, uPadding)) {
            return false;
        }
        // Taken before the tag is read, because a streamed sound's recorded range starts at its
        // tag.
        uTagPosition = Tavik_FileAccess::GetFilePosition(iFileHandle);
        if (!Tavik_FileAccess::ReadData(iFileHandle, aucTag, kTagSize)) {
            return false;
        }
    }
    const uint32_t uPosition = Tavik_FileAccess::GetFilePosition(iFileHandle);
    const uint32_t uLeftInEntry = uEntryEnd - uPosition;

    // The fourth byte of the tag is not part of it.
    if (aucTag[0] == 'B' && aucTag[1] == 'I' && aucTag[2] == 'K') {
        // Tested before anything is recorded, so the index stays free when refused.
        if (s_uNumFilenames == 0) {
            return false;  // no file registered to stream it from
        }
        s_axSoundLoadStatus[iLoadedIndex] = STATUS_STREAMED;
        Tavik_Wii_Sound_File_Data& xData = s_axSoundFileData[iLoadedIndex];
        xData.m_uOffset = uTagPosition;
        // The size includes the tag: with the tag at 128 and the end at 300 it is 172, while 168
        // bytes remain to be skipped.
        xData.m_uSize = uEntryEnd - uTagPosition;
        // The sound is tied to the file registered last, so a resource file has to be registered
        // before its sounds are loaded, and no other file in between. With two files registered
        // the index is 1.
        xData.m_iFilenameIndex = static_cast<int32_t>(s_uNumFilenames) - 1;
        return Tavik_FileAccess::SkipData(iFileHandle, uLeftInEntry);
    }
    if (aucTag[0] == 'D' && aucTag[1] == 'S' && aucTag[2] == 'P') {
        // The status is set only after the back end has accepted the sample, so a failed load
        // leaves the index free.
        if (!Tavik_AX::LoadSoundFromResource(iFileHandle, static_cast<int32_t>(uLeftInEntry), iLoadedIndex)) {
            return false;
        }
        s_axSoundLoadStatus[iLoadedIndex] = STATUS_DSP;
        return true;
    }
    return false;
}

bool Tavik_Wii_Sound::UnloadSound(int32_t iLoadedIndex) {
    if (!IsLoadedIndex(iLoadedIndex)) {
        return false;
    }
    switch (s_axSoundLoadStatus[iLoadedIndex]) {
        case STATUS_DSP:
            Tavik_AX::UnloadSound(iLoadedIndex);
            s_axSoundLoadStatus[iLoadedIndex] = STATUS_FREE;
            return true;
        // No sample is held in memory for a streamed sound, so clearing the status is enough.
        case STATUS_STREAMED:
            s_axSoundLoadStatus[iLoadedIndex] = STATUS_FREE;
            return true;
        default:
            return false;
    }
}

// The load status of the sound chooses the back end, and the slot remembers that choice for the
// calls that follow. Since DestroySound goes by the slot's current type, a running voice has to be
// destroyed before its slot is given a sound of the other kind.
bool Tavik_Wii_Sound::CreateSound(int32_t iLoadedIndex, int32_t iSlot, bool /*bUnused1*/, bool /*bUnused2*/) {
    if (!IsSlot(iSlot) || !IsLoadedIndex(iLoadedIndex)) {
        return false;
    }
    switch (s_axSoundLoadStatus[iLoadedIndex]) {
        case STATUS_PERMANENT_DSP:
        case STATUS_DSP:
            s_abActiveSoundTypes[iSlot] = SLOT_AX;
            return Tavik_AX::CreateSound(iSlot, iLoadedIndex);
        case STATUS_STREAMED: {
            const Tavik_Wii_Sound_File_Data& xData = s_axSoundFileData[iLoadedIndex];
            // Guards the array access below; -1 is the value of a record that was never filled in.
            if (xData.m_iFilenameIndex < 0 || static_cast<uint32_t>(xData.m_iFilenameIndex) >= MAX_FILENAMES) {
                return false;
            }
            s_abActiveSoundTypes[iSlot] = SLOT_STREAM;
            Tavik_Wii_Bink& xStream = s_axActiveBinks[iSlot];
            // The stream opens the whole resource file by its disc entry and plays only the range
            // recorded at load time.
            const bool bOpened = xStream.CreateFromResource(s_axSoundFilenames[xData.m_iFilenameIndex].m_iEntryNum,
                                                            xData.m_uOffset, xData.m_uSize);
            xStream.SetSoundGroup(Tavik_Sound_System::SOUNDGROUP_SFX);
            return bOpened;
        }
        default:
            return false;
    }
}

// Like the other voice calls, this rejects a bad slot and then follows the slot's type. The stream
// branch returns true without a result from the stream object, so success there means only that
// the call was passed on.
bool Tavik_Wii_Sound::PlaySound(int32_t iSlot, bool bLoop) {
    if (!IsSlot(iSlot)) {
        return false;
    }
    if (IsAXSlot(iSlot)) {
        return Tavik_AX::PlaySound(iSlot, bLoop);
    }
    s_axActiveBinks[iSlot].Play(bLoop);
    return true;
}

bool Tavik_Wii_Sound::DestroySound(int32_t iSlot) {
    if (!IsSlot(iSlot)) {
        return false;
    }
    if (IsAXSlot(iSlot)) {
        return Tavik_AX::DestroySound(iSlot);
    }
    // The slot's type is left as it is, so later calls still go to the stream object until
    // CreateSound or Initialise changes it.
    s_axActiveBinks[iSlot].Release();
    return true;
}

bool Tavik_Wii_Sound::PauseSound(int32_t iSlot) {
    if (!IsSlot(iSlot)) {
        return false;
    }
    if (IsAXSlot(iSlot)) {
        return Tavik_AX::PauseSound(iSlot);
    }
    s_axActiveBinks[iSlot].Pause();
    return true;
}

bool Tavik_Wii_Sound::UnpauseSound(int32_t iSlot) {
    if (!IsSlot(iSlot)) {
        return false;
    }
    if (IsAXSlot(iSlot)) {
        return Tavik_AX::UnpauseSound(iSlot);
    }
    s_axActiveBinks[iSlot].Resume();
    return true;
}

bool Tavik_Wii_Sound::IsSoundPlaying(int32_t iSlot) {
    if (!IsSlot(iSlot)) {
        return false;
    }
    if (IsAXSlot(iSlot)) {
        return Tavik_AX::IsSoundPlaying(iSlot);
    }
    return !s_axActiveBinks[iSlot].IsFinished();
}

bool Tavik_Wii_Sound::SetSoundPitch(int32_t iSlot, float fPitch) {
    if (!IsSlot(iSlot)) {
        return false;
    }
    // Pitch has no effect on a streamed slot, yet the result is true, so callers cannot tell from
    // it that the pitch was ignored.
    return IsAXSlot(iSlot) ? Tavik_AX::SetPitch(iSlot, fPitch) : true;
}

bool Tavik_Wii_Sound::SetSoundVolumePanAndFade(int32_t iSlot, float fVolume, float fPan, float fFade) {
    if (!IsSlot(iSlot)) {
        return false;
    }
    // Only the local copy is silenced and the requested volume is not kept, so it must be sent
    // again once the pause ends.
    if (Tavik_Timers::s_bSystemPause) {
        fVolume = 0.0f;
    }
    if (IsAXSlot(iSlot)) {
        // The calls stop at the first failure: if the volume is refused, pan and fade are not
        // sent.
        return Tavik_AX::SetVolume(iSlot, fVolume) && Tavik_AX::SetPan(iSlot, fPan) && Tavik_AX::SetFade(iSlot, fFade);
    }
    // A stream takes the volume only; pan and fade are dropped.
    s_axActiveBinks[iSlot].SetVolume(fVolume);
    return true;
}

Tavik_Wii_Sound::LoadStatus Tavik_Wii_Sound::GetLoadStatus(int32_t iLoadedIndex) {
    // An index out of range also reads as free, so this result alone does not show that the index
    // can be loaded.
    return IsLoadedIndex(iLoadedIndex) ? s_axSoundLoadStatus[iLoadedIndex] : STATUS_FREE;
}

Tavik_Wii_Sound::SlotType Tavik_Wii_Sound::GetSlotType(int32_t iSlot) {
    // A slot out of range reads as SLOT_AX, the same type Initialise gives to every slot.
    return IsSlot(iSlot) ? static_cast<SlotType>(s_abActiveSoundTypes[iSlot]) : SLOT_AX;
}
