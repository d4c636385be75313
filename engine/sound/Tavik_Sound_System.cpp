/*
 * Creates, mixes and plays sounds over a limited set of console voices. An id registered in a
 * handler leads to a loaded index, which selects the sound's properties and sample; creating a
 * sound fills an active record from these and returns its handle. Update refreshes the listeners
 * and then mixes the records, giving voices to loops that become audible and taking them back
 * after a run of silent updates. Initialise must run first: it loads the core sounds into the
 * permanent handler, which Reset leaves alone, and then makes the resettable handler current.
 * Streams have handles of their own.
 */
#include "engine/sound/Tavik_Sound_System.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Handle_List.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "engine/sound/Tavik_Music_System.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"

using Sample = Tavik_ActiveSoundSample;

// Shared by both handlers, so a loaded index stands for one sound whichever handler holds its id.
Tavik_Handle_List* Tavik_Sound_Handler::s_pxLoadedIndexList = nullptr;

Tavik_Sound_Handler Tavik_Sound_System::s_xPermanentHandler;
Tavik_Sound_Handler Tavik_Sound_System::s_xResettableHandler;
Tavik_Sound_Handler* Tavik_Sound_System::s_pxCurrentHandler = nullptr;
Tavik_Sound_Properties* Tavik_Sound_System::s_pxSoundProperties = nullptr;
Tavik_LoadedSound* Tavik_Sound_System::s_pxLoadedSounds = nullptr;
// Holds the running number behind assigned ids, not an id itself; AssignID reverses its bits.
uint32_t Tavik_Sound_System::s_uNextDynamicSIDIndex = 1;
Tavik_StreamedSoundFile Tavik_Sound_System::s_axStreamedSoundFiles[MAX_STREAMED_SOUND_FILES];
uint32_t Tavik_Sound_System::s_uNumStreamedSoundFiles = 0;
// The number of stream files known when Initialise ended. Reset forgets the files registered after
// them.
uint32_t Tavik_Sound_System::s_uPermanentStreamedSoundFiles = 0;

Tavik_ActiveSoundSample* Tavik_Sound_System::s_pxActiveSoundList = nullptr;
Tavik_Handle_List* Tavik_Sound_System::s_pxActiveSoundHandleList = nullptr;
Tavik_Handle_List* Tavik_Sound_System::s_pxPlayingSoundHandleListWithEQ = nullptr;
// Its handles start at 0, so a voice number from this pool is the handle plus
// s_iMaxPlayingSoundsWithEQ.
Tavik_Handle_List* Tavik_Sound_System::s_pxPlayingSoundHandleListWithoutEQ = nullptr;
int32_t Tavik_Sound_System::s_iMaxPlayingSounds = 0;
int32_t Tavik_Sound_System::s_iMaxPlayingSoundsWithEQ = 0;
float Tavik_Sound_System::s_fSoundGroupVolume[NUM_SOUND_GROUPS] = {1.0f, 1.0f};
Tavik_Handle_List* Tavik_Sound_System::s_pxEQHandleList = nullptr;
Tavik_Sound_System::EQType Tavik_Sound_System::s_aeEQType[NUM_EQ_SLOTS] = {0, 0};
float Tavik_Sound_System::s_afEQLevel[NUM_EQ_SLOTS] = {0.0f, 0.0f};
// Both pause counters nest: the step from 0 to 1 pauses, the step back to 0 resumes, and the steps
// between change only the count.
uint32_t Tavik_Sound_System::s_uNumSystemPauses = 0;
uint32_t Tavik_Sound_System::s_uNumActivePauses = 0;
// The scale last sent to the voices. Update compares against it so that pitches are sent again
// only when the scale changes.
float Tavik_Sound_System::s_fPitchScale = 1.0f;
bool Tavik_Sound_System::s_bPitchUsesGameTimeScale = true;
Tavik_Sound_System::ReverbType Tavik_Sound_System::s_eCurrentReverbType = 0;
bool Tavik_Sound_System::s_b3dSoundEQDefault = true;
Tavik_Handle_List* Tavik_Sound_System::s_pxStreamingSoundList = nullptr;

Tavik_Sound_System::ProjectHooks Tavik_Sound_System::s_xProjectHooks = {
    &Tavik_Sound_System::LoadCoreProjectSounds, &Tavik_Sound_System::Project_ShouldLoadSound,
    &Tavik_Sound_System::Project_Update, &Tavik_Sound_System::Project_Adjust3dVolumePanAndFade,
    &Tavik_Sound_System::Project_Adjust2dVolume};

Tavik_Vector_3 Tavik_Sound_System::s_axSoundCentre[MAX_LISTENERS];
Tavik_Matrix_3x3 Tavik_Sound_System::s_axSoundOrientation[MAX_LISTENERS];
int32_t Tavik_Sound_System::s_iNumSplitScreens = 0;

namespace {

using SS = Tavik_Sound_System;

constexpr float kOnTheListener = 0.001f;
constexpr float kNoListenerDistance = 1.0e30f;

// Volumes for voices and streams pass through here on their way to the console, while the records
// keep the unscaled value. The result is capped at 1.0, which is also what a volume that is not a
// number gives.
float ConsoleVolume(float fVolume) {
    const float fScaled = fVolume * SS::CONSOLE_VOLUME_SCALE;
    return fScaled < 1.0f ? fScaled : 1.0f;
}

// ---- Loaded sounds ---------------------------------------------------------------------------------------------

bool StoreIsReady() {
    // The three are allocated without exceptions, so each may be null by itself. The store counts
    // as ready only when all of them exist.
    return SS::s_pxSoundProperties != nullptr && SS::s_pxLoadedSounds != nullptr &&
           Tavik_Sound_Handler::s_pxLoadedIndexList != nullptr;
}

// Bit 0 ends up as bit 15: 1 gives 0x8000, 2 gives 0x4000 and 3 gives 0xC000. Consecutive inputs
// therefore land far apart, and no two 16-bit inputs share a result.
uint32_t ReverseBits16(uint32_t uValue) {
    uint32_t uResult = 0;
    for (uint32_t uBit = 0; uBit < 16; ++uBit) {
        uResult = (uResult << 1) | ((uValue >> uBit) & 1u);
    }
    return uResult;
}

// The next assigned id not registered yet; 0 when every one of them is taken.
Tavik_Sound_ID AssignID() {
    // The counter wraps at 16 bits, so 65536 tries test each assignable id once. From its start
    // value of 1, the first id tried is FIRST_ASSIGNED_ID + 0x8000.
    for (uint32_t uTry = 0; uTry <= 0xFFFFu; ++uTry) {
        const Tavik_Sound_ID uID = SS::FIRST_ASSIGNED_ID + ReverseBits16(SS::s_uNextDynamicSIDIndex);
        SS::s_uNextDynamicSIDIndex = (SS::s_uNextDynamicSIDIndex + 1u) & 0xFFFFu;
        if (SS::GetLoadedIndex(uID) < 0) {
            return uID;
        }
    }
    return 0;
}

// Enters a new id into the current handler with a fresh loaded index (properties and store record at
// their reset values); -1 when there is no current handler, the id is in that handler already, its
// tree is being walked, no index is free or no node can be had.
int32_t RegisterID(Tavik_Sound_ID uID, uint8_t ucStatus) {
    Tavik_Sound_Handler* const pxHandler = SS::s_pxCurrentHandler;
    if (!StoreIsReady() || pxHandler == nullptr || pxHandler->IsTraversing() ||
        pxHandler->m_xSoundTree.GetOwnDataByHash(uID) != nullptr) {
        return -1;
    }
    const int32_t iIndex = Tavik_Sound_Handler::s_pxLoadedIndexList->GetHandle();
    if (iIndex < 0) {
        return -1;
    }
    int32_t* const piEntry = pxHandler->m_xSoundTree.AddNode(uID);
    if (piEntry == nullptr) {
        // The index was taken before the node, so it has to be handed back here or it would stay
        // taken with no id leading to it.
        Tavik_Sound_Handler::s_pxLoadedIndexList->ReleaseHandle(iIndex);
        return -1;
    }
    *piEntry = iIndex;
    // An index may have served an earlier sound. Without this reset the new id would inherit that
    // sound's volume, radii or substitute.
    SS::s_pxSoundProperties[iIndex] = Tavik_Sound_Properties();
    Tavik_LoadedSound& xSound = SS::s_pxLoadedSounds[iIndex];
    xSound = Tavik_LoadedSound();
    xSound.m_uID = uID;
    xSound.m_ucStatus = ucStatus;
    return iIndex;
}

// Takes a registration back: the node leaves the current handler's tree and the index is free again.
void UnregisterID(Tavik_Sound_ID uID, int32_t iIndex) {
    if (SS::s_pxCurrentHandler != nullptr && !SS::s_pxCurrentHandler->IsTraversing()) {
        SS::s_pxCurrentHandler->m_xSoundTree.RemoveNode(uID);
    }
    SS::s_pxLoadedSounds[iIndex] = Tavik_LoadedSound();
    Tavik_Sound_Handler::s_pxLoadedIndexList->ReleaseHandle(iIndex);
}

// The loaded index whose sample a loaded index plays (itself, or the end of its mapping chain).
int32_t SampleOf(int32_t iLoadedIndex) {
    if (iLoadedIndex < 0 || SS::s_pxSoundProperties == nullptr) {
        return iLoadedIndex;
    }
    // One step is enough, because LoadSoundIDMapping stores the end of the chain as the substitute
    // and not the next link.
    const int32_t iSubstitute = SS::s_pxSoundProperties[iLoadedIndex].m_iSubstitute;
    return iSubstitute >= 0 ? iSubstitute : iLoadedIndex;
}

// ---- Active records ------------------------------------------------------------------------------------------

bool SystemIsReady() {
    // The stream list and the EQ slot list are not part of this test; the functions that use them
    // check for null themselves.
    return SS::s_pxActiveSoundList != nullptr && SS::s_pxActiveSoundHandleList != nullptr &&
           SS::s_pxPlayingSoundHandleListWithEQ != nullptr && SS::s_pxPlayingSoundHandleListWithoutEQ != nullptr;
}

// The record behind a handle in use; null for -1, for a handle outside the table and for a free record,
// so that a handle kept past its record's end changes nothing.
Sample* RecordInUse(int32_t iHandle) {
    if (!SystemIsReady() || iHandle < 0 || iHandle >= SS::MAX_ACTIVE_SOUNDS ||
        !SS::s_pxActiveSoundHandleList->IsInUse(iHandle)) {
        return nullptr;
    }
    return &SS::s_pxActiveSoundList[iHandle];
}

// A mapped sound keeps its own volume, pitch and radii, since this uses the record's own index.
// Only the sample comes from the target, through SampleOf.
const Tavik_Sound_Properties* PropertiesOf(const Sample& xRecord) {
    if (xRecord.m_iLoadedIndex < 0 || SS::s_pxSoundProperties == nullptr) {
        return nullptr;
    }
    return &SS::s_pxSoundProperties[xRecord.m_iLoadedIndex];
}

void SetFlag(Sample& xRecord, uint32_t uFlag, bool bOn) {
    xRecord.m_uFlags = bOn ? (xRecord.m_uFlags | uFlag) : (xRecord.m_uFlags & ~uFlag);
}

// A one-shot that no caller keeps a handle to: its record goes back once the sound has ended.
void PlayAndFreeWhenFinished(int32_t iHandle) {
    SS::PlaySound(iHandle, false);
    // Set whether or not the sound started. A record that got no voice is then freed by the next
    // update instead of staying taken for good.
    SS::s_pxActiveSoundList[iHandle].m_uFlags |= Sample::FLAG_FREE_WHEN_FINISHED;
}

// The switches the game turns on and off by handle; a handle not in use changes nothing.
void SetFlagByHandle(int32_t iHandle, uint32_t uFlag, bool bOn) {
    if (Sample* const pxRecord = RecordInUse(iHandle)) {
        SetFlag(*pxRecord, uFlag, bOn);
    }
}

uint32_t SilentCount(const Sample& xRecord) {
    return (xRecord.m_uFlags & Sample::FLAG_SILENT_COUNT_MASK) >> Sample::FLAG_SILENT_COUNT_SHIFT;
}

void SetSilentCount(Sample& xRecord, uint32_t uCount) {
    // The count shares a word with the flags. It is capped at 255 before the shift, so 300 is
    // stored as 255 and a long silence cannot spill into neighbouring bits.
    xRecord.m_uFlags = (xRecord.m_uFlags & ~Sample::FLAG_SILENT_COUNT_MASK) |
                       ((uCount > 255u ? 255u : uCount) << Sample::FLAG_SILENT_COUNT_SHIFT);
}

// With a record pitch of 1.2 and a scale of 0.5, a sound that follows game time gets 0.6 and any
// other keeps 1.2. The record itself always holds the unscaled pitch.
float ConsolePitch(const Sample& xRecord) {
    return (xRecord.m_uFlags & Sample::FLAG_PITCH_USES_TIME_SCALE) != 0 ? xRecord.m_fPitch * SS::s_fPitchScale
                                                                          : xRecord.m_fPitch;
}

// Voices 0 .. EQ count - 1 come from the EQ pool, the rest from the plain pool.
void ReleaseVoice(int32_t iVoice) {
    if (iVoice < SS::s_iMaxPlayingSoundsWithEQ) {
        SS::s_pxPlayingSoundHandleListWithEQ->ReleaseHandle(iVoice);
    } else {
        SS::s_pxPlayingSoundHandleListWithoutEQ->ReleaseHandle(iVoice - SS::s_iMaxPlayingSoundsWithEQ);
    }
}

// Each kind of sound tries its own pool first and then borrows from the other, so -1 means that no
// voice is free at all. With 4 EQ voices, handle 0 of the plain pool is voice 4.
int32_t TakeVoice(bool bWantsEQ) {
    const int32_t iFirstPlain = SS::s_iMaxPlayingSoundsWithEQ;
    if (bWantsEQ) {
        const int32_t iEQ = SS::s_pxPlayingSoundHandleListWithEQ->GetHandle();
        if (iEQ >= 0) {
            return iEQ;
        }
        const int32_t iPlain = SS::s_pxPlayingSoundHandleListWithoutEQ->GetHandle();
        return iPlain >= 0 ? iPlain + iFirstPlain : -1;
    }
    const int32_t iPlain = SS::s_pxPlayingSoundHandleListWithoutEQ->GetHandle();
    if (iPlain >= 0) {
        return iPlain + iFirstPlain;
    }
    return SS::s_pxPlayingSoundHandleListWithEQ->GetHandle();
}

void GiveUpVoice(Sample& xRecord) {
    if (xRecord.m_iVoice >= 0) {
        // The console lets go of the voice before its number returns to the pool, so the next
        // taker cannot receive one that is still busy. The record stays in use and may take
        // another voice later.
        SS::PlatformDestroySound(xRecord.m_iVoice);
        ReleaseVoice(xRecord.m_iVoice);
        xRecord.m_iVoice = -1;
    }
}

void DestroyRecord(int32_t iHandle) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr) {
        return;
    }
    // Has to come before the record is reset, which would lose the voice number and leave that
    // voice taken.
    GiveUpVoice(*pxRecord);
    *pxRecord = Sample();
    SS::s_pxActiveSoundHandleList->ReleaseHandle(iHandle);
}

// Calls fn(handle) for every record in use, from the last in the handle list to the first, so that
// records freed on the way do not disturb the walk.
template <typename FN>
void ForEachActiveHandle(FN&& fn) {
    if (!SystemIsReady()) {
        return;
    }
    for (int32_t iPosition = SS::s_pxActiveSoundHandleList->GetCountInUse() - 1; iPosition >= 0; --iPosition) {
        const int32_t iHandle = SS::s_pxActiveSoundHandleList->GetHandleInUse(iPosition);
        if (iHandle >= 0) {
            fn(iHandle);
        }
    }
}

template <typename FN>
void ForEachOpenStream(FN&& fn) {
    if (SS::s_pxStreamingSoundList == nullptr) {
        return;
    }
    for (int32_t iPosition = SS::s_pxStreamingSoundList->GetCountInUse() - 1; iPosition >= 0; --iPosition) {
        const int32_t iHandle = SS::s_pxStreamingSoundList->GetHandleInUse(iPosition);
        if (iHandle >= 0) {
            fn(iHandle);
        }
    }
}

bool StreamIsOpen(int32_t iHandle) {
    return iHandle >= 0 && SS::s_pxStreamingSoundList != nullptr && SS::s_pxStreamingSoundList->IsInUse(iHandle);
}

// Volume, pan and fade as the sound would play now, and whether it is audible: positioned sounds through
// the listeners, flat ones at their own volume; the game's hook has its say on both.
bool ComputeMix(int32_t iHandle, const Sample& xRecord, float& fVolume, float& fPan, float& fFade) {
    fVolume = 1.0f;
    fPan = 0.5f;
    fFade = 1.0f;
    if ((xRecord.m_uFlags & Sample::FLAG_POSITIONED) != 0) {
        const bool bAudible = SS::Calculate3dVolumePanAndFade(iHandle, &fVolume, &fPan, &fFade);
        // The hook runs even for a sound out of range, because both answers are fetched before
        // they are combined. Either of them can make the sound inaudible.
        const bool bGameAudible = SS::s_xProjectHooks.pfnProject_Adjust3dVolumePanAndFade(iHandle, fVolume, fPan, fFade);
        return bAudible && bGameAudible;
    }
    fPan = SS::Get2dPan(iHandle);
    fVolume = xRecord.m_fVolume;
    // A flat sound has no test of its own: the hook alone decides, so even one at volume 0 may
    // count as audible and hold a voice.
    return SS::s_xProjectHooks.pfnProject_Adjust2dVolume(iHandle, fVolume);
}

bool PlaySoundInternal(Sample& xRecord, float fVolume, float fPan, float fFade) {
    if (xRecord.m_iVoice >= 0) {
        return false;
    }
    const bool bWantsEQ = (xRecord.m_uFlags & Sample::FLAG_USE_EQ) != 0;
    const int32_t iVoice = TakeVoice(bWantsEQ);
    if (iVoice < 0) {
        return false;
    }
    xRecord.m_iVoice = iVoice;
    // SampleOf sends a mapped id to the index that really holds a sample; its own index has none.
    if (!SS::PlatformCreateSound(SampleOf(xRecord.m_iLoadedIndex), iVoice, bWantsEQ, false)) {
        // The console created nothing on this voice, so only the number is returned. Clearing
        // m_iVoice keeps the record from releasing it a second time.
        ReleaseVoice(iVoice);
        xRecord.m_iVoice = -1;
        return false;
    }
    if (!SS::PlatformSetSoundVolumePanAndFade(iVoice, ConsoleVolume(fVolume), fPan, fFade)) {
        return false;
    }
    // Mix and pitch are set before the start, so the sound is right from its first moment.
    SS::PlatformSetSoundPitch(iVoice, ConsolePitch(xRecord));
    const bool bPlaying = SS::PlatformPlaySound(iVoice, (xRecord.m_uFlags & Sample::FLAG_LOOPING) != 0);
    // A paused sound that only now becomes audible (a loop coming into range during a pause) waits for
    // its unpause like the others instead of starting.
    if ((xRecord.m_uFlags & Sample::FLAG_PAUSED) != 0) {
        SS::PlatformPauseSound(iVoice);
    }
    return bPlaying;
}

// Every record that plays the sample of this loaded index: its own, and those of ids mapped onto it,
// whose voices would otherwise go on reading a sample the console has let go of.
void DestroyRecordsPlaying(int32_t iLoadedIndex) {
    ForEachActiveHandle([iLoadedIndex](int32_t iHandle) {
        const Sample& xRecord = SS::s_pxActiveSoundList[iHandle];
        // With index 7 mapped onto 5, a call for 5 ends the records of both, while a call for 7
        // ends only its own.
        if (xRecord.m_iLoadedIndex == iLoadedIndex || SampleOf(xRecord.m_iLoadedIndex) == iLoadedIndex) {
            DestroyRecord(iHandle);
        }
    });
}

// Forgets the files registered after the first uKeep; the console's registry keeps as many, so that an
// index means the same file to both.
void ForgetStreamedSoundFiles(uint32_t uKeep) {
    for (uint32_t uFile = uKeep; uFile < SS::MAX_STREAMED_SOUND_FILES; ++uFile) {
        SS::s_axStreamedSoundFiles[uFile].m_xPath.Clear();
    }
    // The count is only ever lowered: with fewer files than uKeep registered, it stays as it is.
    if (SS::s_uNumStreamedSoundFiles > uKeep) {
        SS::s_uNumStreamedSoundFiles = uKeep;
    }
}

template <typename T>
void DeleteArray(T*& pxArray) {
    // Deleting a null pointer does nothing, so Shutdown can run when some or all of these were
    // never allocated. The null left behind makes the readiness tests fail from then on.
    delete[] pxArray;
    pxArray = nullptr;
}

template <typename T>
void DeleteObject(T*& pxObject) {
    delete pxObject;
    pxObject = nullptr;
}

}  // namespace

// ================================================================================================================
// Sound handlers
// ================================================================================================================

Tavik_Sound_Handler::~Tavik_Sound_Handler() {
    // After a Shutdown both trees are empty, so there is work here only for a handler that still
    // holds sounds.
    if (m_xSoundTree.GetNumNodes() != 0 || m_xNameTree.GetNumNodes() != 0) {
        Tavik_Sound_System::s_pxCurrentHandler = this;
        Reset();
        Tavik_Sound_System::s_pxCurrentHandler = nullptr;
    }
}

void Tavik_Sound_Handler::Reset() {
    // While this is set, RegisterID and UnregisterID leave the tree alone, because adding or
    // removing nodes would upset the walk below.
    m_bTraversing = true;
    m_xSoundTree.ForEachChildrenFirst([](uint32_t uID, int32_t& iIndex) {
        if (!StoreIsReady() || iIndex < 0 || iIndex >= SS::MAX_LOADED_SOUNDS) {
            return;
        }
        // Records go before their sample is unloaded, so that no voice is left reading it. This
        // includes records of ids mapped onto this index, whose own nodes may come later in the
        // walk.
        DestroyRecordsPlaying(iIndex);
        // A mapped index owns no sample, so the unload call is skipped for it and its index is
        // simply freed.
        if (SS::s_pxSoundProperties[iIndex].m_iSubstitute < 0 && !SS::PlatformUnloadSound(iIndex)) {
            // The console keeps the sample: the index stays taken until the store itself goes.
            return;
        }
        // Removing the node would disturb the walk; every node is freed right after it anyway.
        (void)uID;
        SS::s_pxLoadedSounds[iIndex] = Tavik_LoadedSound();
        s_pxLoadedIndexList->ReleaseHandle(iIndex);
    });
    m_bTraversing = false;
    m_xSoundTree.Clear();
    m_xNameTree.Clear();
}

int32_t Tavik_Sound_Handler::GetLoadedIndex(Tavik_Sound_ID uID) {
    const int32_t* const piIndex = m_xSoundTree.GetDataByHash(uID);
    return piIndex != nullptr ? *piIndex : -1;
}

Tavik_Sound_ID Tavik_Sound_Handler::GetSoundIDFromHash(uint32_t uNameHash) {
    const Tavik_Sound_ID* const puID = m_xNameTree.GetDataByHash(uNameHash);
    return puID != nullptr ? *puID : 0u;
}

// ================================================================================================================
// Life and frame
// ================================================================================================================

bool Tavik_Sound_System::IsInitialised() { return SystemIsReady() && StoreIsReady(); }

void Tavik_Sound_System::Initialise() {
    if (s_pxActiveSoundList != nullptr || s_pxSoundProperties != nullptr) {
        // A second Initialise first takes the earlier one down, as the allocations below would
        // otherwise overwrite pointers still in use.
        Shutdown();
    }
    // The permanent handler is current only while the core sounds load. Whatever is registered
    // before the switch further down survives each Reset.
    s_pxCurrentHandler = &s_xPermanentHandler;
    // Chaining the trees lets a lookup that starts in the resettable handler go on to the
    // permanent sounds.
    s_xResettableHandler.m_xSoundTree.SetNextTree(&s_xPermanentHandler.m_xSoundTree);
    s_xResettableHandler.m_xNameTree.SetNextTree(&s_xPermanentHandler.m_xNameTree);

    s_pxStreamingSoundList = new (std::nothrow) Tavik_Handle_List(Platform_GetMaxStreamingSounds());

    s_iMaxPlayingSounds = PlatformInitialise();
    if (s_iMaxPlayingSounds < 0) {
        // A negative answer from the platform becomes zero voices. Records can then still be
        // created, but a sound that asks for a voice gets none.
        s_iMaxPlayingSounds = 0;
    }
    s_iMaxPlayingSoundsWithEQ = Platform_GetMaxSoundsWithEQ();
    if (s_iMaxPlayingSoundsWithEQ < 0) {
        s_iMaxPlayingSoundsWithEQ = 0;
    } else if (s_iMaxPlayingSoundsWithEQ > s_iMaxPlayingSounds) {
        // Keeps the size of the plain pool from going negative: if the platform reports 8 voices
        // but 12 with EQ, all 8 go to the EQ pool and the plain pool gets 0.
        s_iMaxPlayingSoundsWithEQ = s_iMaxPlayingSounds;
    }

    s_pxActiveSoundList = new (std::nothrow) Tavik_ActiveSoundSample[MAX_ACTIVE_SOUNDS];
    s_pxActiveSoundHandleList = new (std::nothrow) Tavik_Handle_List(MAX_ACTIVE_SOUNDS);
    s_pxPlayingSoundHandleListWithEQ = new (std::nothrow) Tavik_Handle_List(s_iMaxPlayingSoundsWithEQ);
    s_pxPlayingSoundHandleListWithoutEQ =
        new (std::nothrow) Tavik_Handle_List(s_iMaxPlayingSounds - s_iMaxPlayingSoundsWithEQ);
    s_pxEQHandleList = new (std::nothrow) Tavik_Handle_List(NUM_EQ_SLOTS);
    for (int32_t iSlot = 0; iSlot < NUM_EQ_SLOTS; ++iSlot) {
        s_aeEQType[iSlot] = 0;
        s_afEQLevel[iSlot] = 0.0f;
    }
    s_pxSoundProperties = new (std::nothrow) Tavik_Sound_Properties[MAX_LOADED_SOUNDS];
    s_pxLoadedSounds = new (std::nothrow) Tavik_LoadedSound[MAX_LOADED_SOUNDS];
    Tavik_Sound_Handler::s_pxLoadedIndexList = new (std::nothrow) Tavik_Handle_List(MAX_LOADED_SOUNDS);
    s_uNextDynamicSIDIndex = 1;
    s_fPitchScale = 1.0f;
    s_bPitchUsesGameTimeScale = true;
    s_eCurrentReverbType = 0;
    s_iNumSplitScreens = 0;

    Tavik_Phonon_System::Initialise();
    Tavik_Music_System::Initialise();
    Tavik_MetaMusic_System::Initialise();
    Tavik_StreamingBackgroundSound_System::Initialise();
    // Has to wait until the lists and the store exist, since registering a sound fails without
    // them.
    s_xProjectHooks.pfnLoadCoreProjectSounds();

    s_pxCurrentHandler = &s_xResettableHandler;
    // The console's reset point and the stream file count are taken together, after the core
    // sounds. Reset then brings both sides back to the same set of files.
    PlatformSetResetPoint();
    s_uPermanentStreamedSoundFiles = s_uNumStreamedSoundFiles;
    for (int32_t iGroup = 0; iGroup < NUM_SOUND_GROUPS; ++iGroup) {
        // The volumes are read from the platform rather than imposed on it, so the table starts
        // with the values in force there.
        s_fSoundGroupVolume[iGroup] = Platform_GetSoundGroupVolume(static_cast<SoundGroup>(iGroup));
    }
}

void Tavik_Sound_System::Reset() {
    Tavik_Phonon_System::Reset();
    StopAll();
    Tavik_StreamingBackgroundSound_System::Reset();
    Tavik_MetaMusic_System::Reset();
    // StopAll has freed only the sounds without an owner. This frees the rest, so a handle kept
    // over a Reset no longer leads to its record.
    ForEachActiveHandle([](int32_t iHandle) { DestroyRecord(iHandle); });
    if (s_pxCurrentHandler != nullptr) {
        // The handler being emptied is made current for the time of its reset, and then the
        // caller's choice is restored.
        Tavik_Sound_Handler* const pxPrevious = s_pxCurrentHandler;
        s_pxCurrentHandler = &s_xResettableHandler;
        s_xResettableHandler.Reset();
        s_pxCurrentHandler = pxPrevious;
    }
    ForgetStreamedSoundFiles(s_uPermanentStreamedSoundFiles);
    if (IsInitialised()) {
        PlatformReset();
    }
    s_bPitchUsesGameTimeScale = true;
    // The sounds these pauses applied to are gone, so the counts start afresh. An unpause that
    // arrives late is then ignored.
    s_uNumSystemPauses = 0;
    s_uNumActivePauses = 0;
}

void Tavik_Sound_System::Shutdown() {
    // Noted before anything is deleted, because the last step needs the answer after the pointers
    // have become null.
    const bool bWasInitialised = s_pxActiveSoundList != nullptr || s_pxSoundProperties != nullptr;
    Tavik_Phonon_System::Silence();
    StopAll();
    Tavik_Phonon_System::Shutdown();
    Tavik_MetaMusic_System::Shutdown();
    Tavik_Music_System::Shutdown();
    Tavik_StreamingBackgroundSound_System::Shutdown();
    if (bWasInitialised) {
        // The level's sounds go first, while the permanent trees they are chained to are still
        // filled.
        s_pxCurrentHandler = &s_xResettableHandler;
        s_xResettableHandler.Reset();
        s_pxCurrentHandler = &s_xPermanentHandler;
        s_xPermanentHandler.Reset();
    }
    s_pxCurrentHandler = nullptr;
    // The channels must be stopped while the stream list exists; once it is deleted, this call
    // would return without doing anything.
    EnsureAllStreamingSoundsAreStopped();
    ForgetStreamedSoundFiles(0);
    s_uPermanentStreamedSoundFiles = 0;

    // Deleting waits until here because the handler resets above still free records, voices and
    // indices through these arrays and lists.
    DeleteObject(s_pxStreamingSoundList);
    DeleteArray(s_pxActiveSoundList);
    DeleteObject(s_pxActiveSoundHandleList);
    DeleteObject(s_pxPlayingSoundHandleListWithEQ);
    DeleteObject(s_pxPlayingSoundHandleListWithoutEQ);
    DeleteObject(s_pxEQHandleList);
    DeleteArray(s_pxSoundProperties);
    DeleteArray(s_pxLoadedSounds);
    DeleteObject(Tavik_Sound_Handler::s_pxLoadedIndexList);
    s_iNumSplitScreens = 0;
    if (bWasInitialised) {
        PlatformShutdown();
    }
}

void Tavik_Sound_System::Update() {
    if (!IsInitialised()) {
        return;
    }
    s_xProjectHooks.pfnProject_Update();
    // Listeners are refreshed before any mixing, so that the reverb choice and all positioned
    // sounds of this frame use the same camera positions.
    RefreshListeners();

    // The last listener standing in a reverb wins.
    ReverbType eReverb = 0;
    for (int32_t iListener = 0; iListener < s_iNumSplitScreens; ++iListener) {
        const uint32_t* const puReverb = Tavik_ModuleReverb_System::GetReverbSettings(&s_axSoundCentre[iListener]);
        if (puReverb != nullptr && *puReverb != 0) {
            eReverb = *puReverb;
        }
    }
    // The console is told only when the reverb changes. Leaving all reverb areas counts as a
    // change, to type 0.
    if (eReverb != s_eCurrentReverbType) {
        s_eCurrentReverbType = eReverb;
        Platform_SetReverb(eReverb);
    }

    Tavik_Phonon_System::s_uNumPlayingPhonons = 0;
    Tavik_Phonon_System::s_xHandler.UpdateAllPhonons();

    Tavik_MetaMusic_System::Update();
    Tavik_Music_System::Update();
    Tavik_StreamingBackgroundSound_System::Update();

    // Runs after the subsystems above, so that changes they made to sounds in this frame reach the
    // voices in the same frame.
    ForEachActiveHandle([](int32_t iHandle) { UpdateSound(iHandle); });

    if (s_bPitchUsesGameTimeScale) {
        // A system pause counts as a scale of 0. With a scale of 0.5, a voice whose record holds
        // pitch 1.1 gets 0.55.
        const float fScale = Tavik_Timers::s_bSystemPause ? 0.0f : Tavik_Timers::s_fGameTimeScale;
        if (fScale != s_fPitchScale) {
            s_fPitchScale = fScale;
            ForEachActiveHandle([fScale](int32_t iHandle) {
                const Sample& xRecord = s_pxActiveSoundList[iHandle];
                if ((xRecord.m_uFlags & Sample::FLAG_PAUSED) == 0 &&
                    (xRecord.m_uFlags & Sample::FLAG_PITCH_USES_TIME_SCALE) != 0 && xRecord.m_iVoice >= 0) {
                    PlatformSetSoundPitch(xRecord.m_iVoice, fScale * xRecord.m_fPitch);
                }
            });
        }
    }
    PlatformUpdate();
}

// ================================================================================================================
// Loaded sounds
// ================================================================================================================

bool Tavik_Sound_System::LoadSoundFromResourceFile(int32_t iFileHandle, int32_t iSize, uint32_t uID,
                                                   const char* pszName) {
    if (!StoreIsReady() || s_pxCurrentHandler == nullptr || !s_xProjectHooks.pfnProject_ShouldLoadSound(uID)) {
        return false;
    }
    const char* pszHashed = pszName != nullptr ? pszName : "";
    // Leading slashes are skipped before hashing, so "/door.wav" and "door.wav" are found under
    // the same hash. The stored name keeps them.
    while (*pszHashed == '\\' || *pszHashed == '/') {
        ++pszHashed;
    }
    const uint32_t uNameHash = *pszHashed != '\0' ? Tavik_GetHashID(pszHashed) : 0u;
    // Keeps the id as it was asked for, since uID is replaced below when an id has to be assigned.
    const uint32_t uParameter = uID;
    if (uID == ASSIGN_ID) {
        uID = AssignID();
        if (uID == 0) {
            return false;
        }
    }
    const int32_t iIndex = RegisterID(uID, Tavik_LoadedSound::STATUS_BANK);
    if (iIndex < 0) {
        return false;
    }
    if (!PlatformLoadSoundFromResource(iFileHandle, iSize, iIndex)) {
        // Without this the id would count as loaded although it has no sample, and a later attempt
        // to load it would be refused.
        UnregisterID(uID, iIndex);
        return false;
    }
    Tavik_LoadedSound& xSound = s_pxLoadedSounds[iIndex];
    xSound.m_xName.Set(pszName);
    xSound.m_uSize = iSize > 0 ? static_cast<uint32_t>(iSize) : 0u;
    xSound.m_uParameter = uParameter;
    // A name already in this handler keeps its first sound: a second node under one key could never be
    // found, nor removed by key.
    Tavik_TemplateHashTree<Tavik_Sound_ID>& xNames = s_pxCurrentHandler->m_xNameTree;
    if (uNameHash != 0 && xNames.GetOwnDataByHash(uNameHash) == nullptr) {
        Tavik_Sound_ID* const puEntry = xNames.AddNode(uNameHash);
        if (puEntry != nullptr) {
            *puEntry = uID;
            // Set only when the name entry was made, so a sound whose name was already taken
            // carries no name hash in its properties.
            s_pxSoundProperties[iIndex].m_uNameHash = uNameHash;
        }
    }
    return true;
}

int32_t Tavik_Sound_System::SoundLoadedByPlatformCode(Tavik_Sound_ID uID) {
    // Only the id and an index are set up here. No load is started, because the platform code
    // takes care of the data.
    return RegisterID(uID, Tavik_LoadedSound::STATUS_PLATFORM);
}

void Tavik_Sound_System::LoadSoundIDMapping(Tavik_Sound_ID uID, Tavik_Sound_ID uTarget, uint32_t uTargetHash) {
    if (uTargetHash != 0) {
        // A target hash other than 0 overrides the target id passed in. An unknown name ends the
        // call before anything is registered.
        uTarget = GetSoundIDFromHash(uTargetHash);
        if (uTarget == 0) {
            return;
        }
    }
    int32_t iTarget = GetLoadedIndex(uTarget);
    if (iTarget < 0) {
        return;
    }
    // Substitutes always name a sample-holding index (a mapping is made onto the end of its chain), so
    // the walk is bounded by the number of loaded indices.
    for (int32_t iStep = 0; iStep < MAX_LOADED_SOUNDS && s_pxSoundProperties[iTarget].m_iSubstitute >= 0; ++iStep) {
        iTarget = s_pxSoundProperties[iTarget].m_iSubstitute;
    }
    // The new id is registered only once its target is known, so a mapping onto a missing sound
    // leaves nothing behind.
    const int32_t iIndex = RegisterID(uID, Tavik_LoadedSound::STATUS_MAPPED);
    if (iIndex >= 0) {
        // If B is mapped onto A at index 3, mapping C onto B stores 3 for C directly, so SampleOf
        // never has to follow a chain.
        s_pxSoundProperties[iIndex].m_iSubstitute = iTarget;
    }
}

int32_t Tavik_Sound_System::GetLoadedIndex(Tavik_Sound_ID uID) {
    return StoreIsReady() && s_pxCurrentHandler != nullptr ? s_pxCurrentHandler->GetLoadedIndex(uID) : -1;
}

bool Tavik_Sound_System::SoundIsLoaded(Tavik_Sound_ID uID) { return GetLoadedIndex(uID) >= 0; }

Tavik_Sound_ID Tavik_Sound_System::GetSoundIDFromHash(uint32_t uNameHash) {
    return s_pxCurrentHandler != nullptr ? s_pxCurrentHandler->GetSoundIDFromHash(uNameHash) : 0u;
}

Tavik_Sound_Properties* Tavik_Sound_System::GetSoundPropertiesByID(Tavik_Sound_ID uID) {
    const int32_t iIndex = GetLoadedIndex(uID);
    return iIndex >= 0 ? &s_pxSoundProperties[iIndex] : nullptr;
}

float Tavik_Sound_System::GetDefaultInnerRadius(Tavik_Sound_ID uID) {
    const Tavik_Sound_Properties* pxProperties = GetSoundPropertiesByID(uID);
    // An unknown id gets the radius of freshly made properties, so callers always receive a number
    // and need no failure check.
    return pxProperties != nullptr ? pxProperties->m_fInnerRadius : Tavik_Sound_Properties().m_fInnerRadius;
}

float Tavik_Sound_System::GetDefaultOuterRadius(Tavik_Sound_ID uID) {
    const Tavik_Sound_Properties* pxProperties = GetSoundPropertiesByID(uID);
    return pxProperties != nullptr ? pxProperties->m_fOuterRadius : Tavik_Sound_Properties().m_fOuterRadius;
}

bool Tavik_Sound_System::LoadReplaceableSound(Tavik_Sound_ID uID) {
    const int32_t iIndex = GetLoadedIndex(uID);
    return iIndex >= 0 && PlatformLoadReplaceableSound(iIndex);
}

bool Tavik_Sound_System::ReplaceSound(Tavik_Sound_ID uID, Tavik_Sound_ID uReplacementID) {
    const int32_t iIndex = GetLoadedIndex(uID);
    if (iIndex < 0) {
        return false;
    }
    // A loaded id asked to replace itself succeeds without a console call. An id that is not
    // loaded has already failed above.
    if (uID == uReplacementID) {
        return true;
    }
    const int32_t iReplacement = GetLoadedIndex(uReplacementID);
    return iReplacement >= 0 && PlatformReplaceSound(iIndex, iReplacement);
}

const Tavik_LoadedSound* Tavik_Sound_System::GetLoadedSound(int32_t iLoadedIndex) {
    // A null result covers free entries too, so a caller can go through all indices without asking
    // which ones are in use.
    if (s_pxLoadedSounds == nullptr || iLoadedIndex < 0 || iLoadedIndex >= MAX_LOADED_SOUNDS ||
        s_pxLoadedSounds[iLoadedIndex].m_ucStatus == Tavik_LoadedSound::STATUS_FREE) {
        return nullptr;
    }
    return &s_pxLoadedSounds[iLoadedIndex];
}

int32_t Tavik_Sound_System::GetNumLoadedSounds() {
    return Tavik_Sound_Handler::s_pxLoadedIndexList != nullptr
               ? Tavik_Sound_Handler::s_pxLoadedIndexList->GetCountInUse()
               : 0;
}

bool Tavik_Sound_System::InitStreamedSounds(const char* pszPath) {
    // Room is checked before the console is asked; otherwise the console could register a file
    // that this table has no place for, and their indices would differ.
    if (s_uNumStreamedSoundFiles >= MAX_STREAMED_SOUND_FILES || pszPath == nullptr) {
        return false;
    }
    if (!Platform_InitStreamedSounds(pszPath)) {
        return false;
    }
    char acPath[STREAMED_SOUND_PATH_LENGTH + 1];
    uint32_t uLength = 0;
    // Backslashes become forward slashes, and a path that is too long is cut. The buffer has one
    // character more than the limit, so the terminator always fits.
    for (; pszPath[uLength] != '\0' && uLength < STREAMED_SOUND_PATH_LENGTH; ++uLength) {
        acPath[uLength] = pszPath[uLength] == '\\' ? '/' : pszPath[uLength];
    }
    acPath[uLength] = '\0';
    s_axStreamedSoundFiles[s_uNumStreamedSoundFiles].m_xPath.Set(acPath);
    ++s_uNumStreamedSoundFiles;
    return true;
}

void Tavik_Sound_System::AddStreamingSoundData(uint32_t uUnused, uint32_t uOffset, uint32_t uSize,
                                               Tavik_Sound_ID uID) {
    // Sound data belongs to the file registered last, so InitStreamedSounds has to succeed before
    // the first call.
    if (s_uNumStreamedSoundFiles == 0) {
        return;
    }
    // The console registers the id (SoundLoadedByPlatformCode) and records where the sound lies; a
    // sound it skips (an id already loaded, a region outside its file) is not recorded here either.
    const int32_t iIndex = Platform_AddStreamingSoundData(uUnused, uOffset, uSize, uID);
    if (iIndex < 0 || iIndex >= MAX_LOADED_SOUNDS) {
        return;
    }
    Tavik_LoadedSound& xSound = s_pxLoadedSounds[iIndex];
    // Registration by the platform gave the entry the platform status. It is changed here to mark
    // the sound as streamed.
    xSound.m_ucStatus = Tavik_LoadedSound::STATUS_STREAMED;
    xSound.m_uStreamOffset = uOffset;
    xSound.m_uStreamSize = uSize;
    xSound.m_uStreamFile = s_uNumStreamedSoundFiles - 1;
}

const Tavik_StreamedSoundFile* Tavik_Sound_System::GetStreamedSoundFile(uint32_t uIndex) {
    return uIndex < s_uNumStreamedSoundFiles ? &s_axStreamedSoundFiles[uIndex] : nullptr;
}

// ================================================================================================================
// Creating and playing
// ================================================================================================================

int32_t Tavik_Sound_System::CreateSound(Tavik_Sound_ID uID) {
    if (!SystemIsReady()) {
        return -1;
    }
    const int32_t iLoadedIndex = GetLoadedIndex(uID);
    // Tested before a handle is taken, so an unknown id leaves nothing to give back.
    if (iLoadedIndex < 0) {
        return -1;
    }
    const int32_t iHandle = s_pxActiveSoundHandleList->GetHandle();
    if (iHandle < 0) {
        return -1;
    }
    Sample& xRecord = s_pxActiveSoundList[iHandle];
    // Handles are reused. Without a fresh record, flags such as looping, paused or positioned
    // would carry over from the last sound.
    xRecord = Sample();
    xRecord.m_uSoundID = uID;
    xRecord.m_iLoadedIndex = iLoadedIndex;
    xRecord.m_fVolume = s_pxSoundProperties[iLoadedIndex].m_fVolume;
    xRecord.m_fPitch = s_pxSoundProperties[iLoadedIndex].m_fPitch;
    return iHandle;
}

int32_t Tavik_Sound_System::Create3dSound(Tavik_Sound_ID uID, const Tavik_Vector_3* pxPosition, float fOuterRadius,
                                          float fInnerRadius) {
    const int32_t iHandle = CreateSound(uID);
    // A null position makes a flat sound, with no positioned flag and no radii.
    if (iHandle < 0 || pxPosition == nullptr) {
        return iHandle;
    }
    Sample& xRecord = s_pxActiveSoundList[iHandle];
    xRecord.m_uFlags |= Sample::FLAG_POSITIONED;
    SetFlag(xRecord, Sample::FLAG_USE_EQ, s_b3dSoundEQDefault);
    xRecord.m_xPosition = *pxPosition;
    // A radius of exactly -1.0f asks for the sound's default. The outer radius comes first in this
    // call, whereas SetSoundRadius takes the inner one first.
    xRecord.m_fOuterRadius = fOuterRadius == -1.0f ? GetDefaultOuterRadius(uID) : fOuterRadius;
    xRecord.m_fInnerRadius = fInnerRadius == -1.0f ? GetDefaultInnerRadius(uID) : fInnerRadius;
    return iHandle;
}

int32_t Tavik_Sound_System::PlayLoopingSound(Tavik_Sound_ID uID, const Tavik_Vector_3* pxPosition,
                                             float fOuterRadius, float fInnerRadius) {
    int32_t iHandle = Create3dSound(uID, pxPosition, fOuterRadius, fInnerRadius);
    if (iHandle >= 0 && !PlaySound(iHandle, true)) {
        // A loop that is merely out of range reports success and keeps its handle. Only a loop
        // that failed to start gets here, and DestroySound makes the returned handle -1.
        DestroySound(iHandle);
    }
    return iHandle;
}

void Tavik_Sound_System::PlayOneShotSound(Tavik_Sound_ID uID, const Tavik_Vector_3* pxPosition, float fOuterRadius,
                                          float fInnerRadius, float fVolume, float fPitch) {
    const int32_t iHandle = Create3dSound(uID, pxPosition, fOuterRadius, fInnerRadius);
    if (iHandle < 0) {
        return;
    }
    // Volume and pitch go into the record before the start, so the voice begins with them.
    SetSoundVolume(iHandle, fVolume);
    SetSoundPitch(iHandle, fPitch);
    PlayAndFreeWhenFinished(iHandle);
}

void Tavik_Sound_System::Play2DSound(Tavik_Sound_ID uID, float fVolume) {
    const int32_t iHandle = CreateSound(uID);
    if (iHandle < 0) {
        return;
    }
    SetSoundVolume(iHandle, fVolume);
    PlayAndFreeWhenFinished(iHandle);
}

bool Tavik_Sound_System::PlaySound(int32_t iHandle, bool bLoop) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr) {
        return false;
    }
    // A sound that already holds a voice is not started again, and its looping flag stays as it
    // was whatever bLoop says.
    if (pxRecord->m_iVoice >= 0) {
        return true;
    }
    SetFlag(*pxRecord, Sample::FLAG_LOOPING, bLoop);
    float fVolume = 1.0f;
    float fPan = 0.5f;
    float fFade = 1.0f;
    if (ComputeMix(iHandle, *pxRecord, fVolume, fPan, fFade)) {
        return PlaySoundInternal(*pxRecord, fVolume, fPan, fFade);
    }
    // An inaudible loop counts as playing and takes its voice once it can be heard; a one-shot is lost.
    return bLoop;
}

void Tavik_Sound_System::DestroySound(int32_t& iHandle) {
    DestroyRecord(iHandle);
    iHandle = -1;
}

void Tavik_Sound_System::FinishedWithSoundHandle(int32_t& iHandle) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord != nullptr) {
        // The update frees the record once its voice falls silent. A loop without a voice, being
        // out of range, is freed at the next update as well.
        pxRecord->m_uFlags |= Sample::FLAG_FREE_WHEN_FINISHED;
    }
    iHandle = -1;
}

void Tavik_Sound_System::StopAll() {
    ForEachActiveHandle([](int32_t iHandle) {
        // Only sounds that nobody holds a handle to are ended. Those with an owner play on, so
        // their handles stay valid.
        if ((s_pxActiveSoundList[iHandle].m_uFlags & Sample::FLAG_FREE_WHEN_FINISHED) != 0) {
            DestroyRecord(iHandle);
        }
    });
}

void Tavik_Sound_System::UpdateSound(int32_t iHandle) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr) {
        return;
    }
    Sample& xRecord = *pxRecord;
    // Tested before the mixing, so a finished sound without an owner gives back its record and
    // voice without one more mix.
    if ((xRecord.m_uFlags & Sample::FLAG_FREE_WHEN_FINISHED) != 0 &&
        (xRecord.m_iVoice < 0 || !PlatformSoundIsPlaying(xRecord.m_iVoice))) {
        DestroyRecord(iHandle);
        return;
    }
    const bool bLooping = (xRecord.m_uFlags & Sample::FLAG_LOOPING) != 0;
    // A one-shot without a voice has not been started or did not get one, and an update never
    // starts it.
    if (!bLooping && xRecord.m_iVoice < 0) {
        return;
    }
    float fVolume = 1.0f;
    float fPan = 0.5f;
    float fFade = 1.0f;
    const bool bAudible = ComputeMix(iHandle, xRecord, fVolume, fPan, fFade);
    if (bLooping) {
        if (bAudible) {
            SetSilentCount(xRecord, 0);
            if (xRecord.m_iVoice < 0) {
                PlaySoundInternal(xRecord, fVolume, fPan, fFade);
            } else {
                PlatformSetSoundVolumePanAndFade(xRecord.m_iVoice, ConsoleVolume(fVolume), fPan, fFade);
            }
        } else {
            // A loop out of range keeps its voice for a while, so one moving along the edge of its
            // range does not start over each time it returns.
            SetSilentCount(xRecord, SilentCount(xRecord) + 1);
        }
    } else if (bAudible && !PlatformSoundIsPlaying(xRecord.m_iVoice)) {
        // An audible one-shot whose voice has stopped has ended. The count lets its voice go back
        // to the pool although the owner still holds the record.
        SetSilentCount(xRecord, SilentCount(xRecord) + 1);
    } else {
        // A one-shot that is still playing keeps its voice even out of range. Giving it up would
        // lose the rest, since only loops are started again here.
        PlatformSetSoundVolumePanAndFade(xRecord.m_iVoice, ConsoleVolume(fVolume), fPan, fFade);
        SetSilentCount(xRecord, 0);
    }
    // Only an unbroken run of silent updates longer than the limit takes the voice, as the
    // branches above return the count to 0. The record survives, and a loop gets a new voice once
    // it is audible.
    if (xRecord.m_iVoice >= 0 && SilentCount(xRecord) > SILENT_UPDATES_BEFORE_GIVING_UP_VOICE) {
        GiveUpVoice(xRecord);
    }
}

// ================================================================================================================
// Setters and queries
// ================================================================================================================

void Tavik_Sound_System::SetSoundVolume(int32_t iHandle, float fVolume) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr) {
        return;
    }
    const Tavik_Sound_Properties* const pxProperties = PropertiesOf(*pxRecord);
    // The volume is relative to the sound's own property: 0.5 asked of a sound with property 0.8
    // stores 0.4. It is worked out from the property and not from the record, so repeated calls do
    // not add up.
    pxRecord->m_fVolume = pxProperties != nullptr ? fVolume * pxProperties->m_fVolume : fVolume;
    // A positioned sound's volume reaches its voice through the next update's mixing.
    if (pxRecord->m_iVoice >= 0 && (pxRecord->m_uFlags & Sample::FLAG_POSITIONED) == 0) {
        PlatformSetSoundVolumePanAndFade(pxRecord->m_iVoice, ConsoleVolume(pxRecord->m_fVolume), Get2dPan(iHandle),
                                         1.0f);
    }
}

void Tavik_Sound_System::SetSoundPitch(int32_t iHandle, float fPitch) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr) {
        return;
    }
    const Tavik_Sound_Properties* const pxProperties = PropertiesOf(*pxRecord);
    // Relative to the property in the same way as the volume. The record stores the pitch without
    // the time scale, which ConsolePitch applies on the way to the voice.
    pxRecord->m_fPitch = pxProperties != nullptr ? fPitch * pxProperties->m_fPitch : fPitch;
    if (pxRecord->m_iVoice >= 0) {
        PlatformSetSoundPitch(pxRecord->m_iVoice, ConsolePitch(*pxRecord));
    }
}

void Tavik_Sound_System::SetSoundPitchUsesTimeScale(int32_t iHandle, bool bUsesTimeScale, float fPitch) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr) {
        return;
    }
    SetFlag(*pxRecord, Sample::FLAG_PITCH_USES_TIME_SCALE, bUsesTimeScale);
    // The pitch argument counts only when the time scale is switched off; otherwise it is not
    // read.
    if (!bUsesTimeScale) {
        SetSoundPitch(iHandle, fPitch);
    }
}

void Tavik_Sound_System::SetSoundPosition(int32_t iHandle, const Tavik_Vector_3& xPosition, bool bUseEQ) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr) {
        return;
    }
    // A flat sound becomes positioned by this call, but its radii stay as they are and need
    // SetSoundRadius. The new place is heard from the next update on.
    pxRecord->m_uFlags |= Sample::FLAG_POSITIONED;
    pxRecord->m_xPosition = xPosition;
    SetFlag(*pxRecord, Sample::FLAG_USE_EQ, bUseEQ);
}

void Tavik_Sound_System::SetSoundRadius(int32_t iHandle, float fInnerRadius, float fOuterRadius) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr) {
        return;
    }
    pxRecord->m_fInnerRadius = fInnerRadius == -1.0f ? GetDefaultInnerRadius(pxRecord->m_uSoundID) : fInnerRadius;
    pxRecord->m_fOuterRadius = fOuterRadius == -1.0f ? GetDefaultOuterRadius(pxRecord->m_uSoundID) : fOuterRadius;
}

void Tavik_Sound_System::SetSoundCuboidParameters(int32_t iHandle, const Tavik_Vector_3& xInner,
                                                  const Tavik_Vector_3& xOuter) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord != nullptr) {
        pxRecord->m_xCuboid.m_xInner = xInner;
        pxRecord->m_xCuboid.m_xOuter = xOuter;
    }
}

void Tavik_Sound_System::SetSoundUseCuboidFalloff(int32_t iHandle, bool bUse) {
    SetFlagByHandle(iHandle, Sample::FLAG_CUBOID_FALLOFF, bUse);
}

void Tavik_Sound_System::SetSoundSpatial(int32_t iHandle, bool bSpatial) {
    SetFlagByHandle(iHandle, Sample::FLAG_SPATIAL, bSpatial);
}

void Tavik_Sound_System::SetSoundHardPan(int32_t iHandle, uint32_t uViewport) {
    if (Sample* const pxRecord = RecordInUse(iHandle)) {
        // Only the low two bits of the viewport are kept, so 5 would select viewport 1. Only flat
        // sounds use the hard pan; positioned mixing does not look at it.
        pxRecord->m_uFlags = (pxRecord->m_uFlags & ~Sample::FLAG_HARD_PAN_VIEWPORT_MASK) | Sample::FLAG_HARD_PAN |
                             ((uViewport & 3u) << Sample::FLAG_HARD_PAN_VIEWPORT_SHIFT);
    }
}

void Tavik_Sound_System::SetSoundBoundingBox(int32_t iHandle, const Tavik_Bounding_Box& xBox) {
    if (Sample* const pxRecord = RecordInUse(iHandle)) {
        pxRecord->m_xBoundingBox = xBox;
    }
}

void Tavik_Sound_System::SetSoundUseBoundingBox(int32_t iHandle, bool bUse) {
    SetFlagByHandle(iHandle, Sample::FLAG_USE_BOUNDING_BOX, bUse);
}

void Tavik_Sound_System::SetSoundInvertBoundingBox(int32_t iHandle, bool bInvert) {
    SetFlagByHandle(iHandle, Sample::FLAG_INVERT_BOUNDING_BOX, bInvert);
}

void Tavik_Sound_System::SetSoundOrient(int32_t iHandle, const Tavik_Quat& xOrientation) {
    if (Sample* const pxRecord = RecordInUse(iHandle)) {
        // Negating w turns a unit quaternion into one for the inverse rotation.
        // Calculate3dVolumePanAndFade negates it back, so other readers of this field must do the
        // same.
        pxRecord->m_xOrientation = Tavik_Quat(xOrientation.x, xOrientation.y, xOrientation.z, -xOrientation.w);
    }
}

void Tavik_Sound_System::SetSoundUseOrient(int32_t iHandle, bool bUse) {
    SetFlagByHandle(iHandle, Sample::FLAG_USE_ORIENT, bUse);
}

void Tavik_Sound_System::SetSoundUseEQ(int32_t iHandle, bool bUse) {
    SetFlagByHandle(iHandle, Sample::FLAG_USE_EQ, bUse);
}

bool Tavik_Sound_System::SoundIsPlaying(int32_t iHandle) {
    const Sample* const pxRecord = RecordInUse(iHandle);
    // A loop waiting out of range has no voice and counts as not playing here, although PlaySound
    // reported success for it.
    return pxRecord != nullptr && pxRecord->m_iVoice >= 0 && PlatformSoundIsPlaying(pxRecord->m_iVoice);
}

bool Tavik_Sound_System::SoundIsLooping(int32_t iHandle) {
    const Sample* const pxRecord = RecordInUse(iHandle);
    return pxRecord != nullptr && (pxRecord->m_uFlags & Sample::FLAG_LOOPING) != 0;
}

Tavik_Sound_ID Tavik_Sound_System::GetSoundID(int32_t iHandle) {
    const Sample* const pxRecord = RecordInUse(iHandle);
    return pxRecord != nullptr ? pxRecord->m_uSoundID : 0u;
}

Tavik_Sound_ID Tavik_Sound_System::GetSoundIDFromSoundHandle(int32_t iHandle) { return GetSoundID(iHandle); }

bool Tavik_Sound_System::SoundHandleIsInUse(int32_t iHandle) { return RecordInUse(iHandle) != nullptr; }

const Tavik_ActiveSoundSample* Tavik_Sound_System::GetActiveSound(int32_t iHandle) { return RecordInUse(iHandle); }

int32_t Tavik_Sound_System::GetNumActiveSounds() {
    return s_pxActiveSoundHandleList != nullptr ? s_pxActiveSoundHandleList->GetCountInUse() : 0;
}

// ================================================================================================================
// Single sounds, groups, EQ, pauses
// ================================================================================================================

void Tavik_Sound_System::PauseSound(int32_t iHandle) {
    Sample* const pxRecord = RecordInUse(iHandle);
    // Pauses of a single sound do not nest: a second one is ignored, and one unpause undoes them.
    if (pxRecord == nullptr || (pxRecord->m_uFlags & Sample::FLAG_PAUSED) != 0) {
        return;
    }
    // The flag is set even without a voice. A loop that comes into range during the pause then has
    // its new voice paused at once by PlaySoundInternal.
    pxRecord->m_uFlags |= Sample::FLAG_PAUSED;
    if (pxRecord->m_iVoice >= 0) {
        PlatformPauseSound(pxRecord->m_iVoice);
    }
}

void Tavik_Sound_System::UnpauseSound(int32_t iHandle) {
    Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr || (pxRecord->m_uFlags & Sample::FLAG_PAUSED) == 0) {
        return;
    }
    pxRecord->m_uFlags &= ~Sample::FLAG_PAUSED;
    if (pxRecord->m_iVoice >= 0) {
        PlatformUnpauseSound(pxRecord->m_iVoice);
    }
}

void Tavik_Sound_System::SetSoundGroupVolume(SoundGroup eGroup, float fVolume) {
    if (eGroup < 0 || eGroup >= NUM_SOUND_GROUPS) {
        return;
    }
    Platform_SetSoundGroupVolume(eGroup, fVolume);
    // GetSoundGroupVolume answers from this copy, so it has to change together with the console's
    // value.
    s_fSoundGroupVolume[eGroup] = fVolume;
}

float Tavik_Sound_System::GetSoundGroupVolume(SoundGroup eGroup) {
    return eGroup >= 0 && eGroup < NUM_SOUND_GROUPS ? s_fSoundGroupVolume[eGroup] : 0.0f;
}

int32_t Tavik_Sound_System::GetEQHandle() { return s_pxEQHandleList != nullptr ? s_pxEQHandleList->GetHandle() : -1; }

void Tavik_Sound_System::ReleaseEQHandle(int32_t& iHandle) {
    // A slot that is not in use is left alone and only the caller's handle is cleared, so
    // releasing twice does no harm.
    if (iHandle < 0 || iHandle >= NUM_EQ_SLOTS || s_pxEQHandleList == nullptr || !s_pxEQHandleList->IsInUse(iHandle)) {
        iHandle = -1;
        return;
    }
    s_aeEQType[iHandle] = 0;
    s_afEQLevel[iHandle] = 0.0f;
    // The EQ is switched off before the slot returns to the list, so the next owner starts from
    // type 0 at level 0.
    Platform_SetEQType(iHandle, 0, 0.0f);
    s_pxEQHandleList->ReleaseHandle(iHandle);
    iHandle = -1;
}

void Tavik_Sound_System::SetEQType(int32_t iHandle, EQType eType, float fLevel) {
    if (iHandle < 0 || iHandle >= NUM_EQ_SLOTS) {
        return;
    }
    s_aeEQType[iHandle] = eType;
    s_afEQLevel[iHandle] = fLevel;
    Platform_SetEQType(iHandle, eType, fLevel);
}

void Tavik_Sound_System::PauseAll() {
    ++s_uNumActivePauses;
    if (s_uNumActivePauses != 1) {
        return;
    }
    // Only records in use at this moment are paused. A sound created during the pause plays on.
    ForEachActiveHandle([](int32_t iHandle) { PauseSound(iHandle); });
}

// The counters never wrap: an unpause without its pause is ignored rather than leaving the count near
// 2^32, where no later pause could ever act again.
void Tavik_Sound_System::UnpauseAll() {
    if (s_uNumActivePauses == 0) {
        return;
    }
    --s_uNumActivePauses;
    if (s_uNumActivePauses != 0) {
        return;
    }
    ForEachActiveHandle([](int32_t iHandle) { UnpauseSound(iHandle); });
}

void Tavik_Sound_System::PauseAllSystems(bool bRelease) {
    ++s_uNumSystemPauses;
    // The count rises even before the system is initialised, so that the matching unpause balances
    // it. As nested calls return here, only the first pause decides whether the streams are
    // released.
    if (s_uNumSystemPauses != 1 || !IsInitialised()) {
        return;
    }
    PauseAll();
    Tavik_Phonon_System::s_bDisablePhonons = true;
    Tavik_StreamingBackgroundSound_System::Pause();
    ForEachOpenStream([](int32_t iStream) { Platform_PauseStreamingSound(iStream); });
    if (bRelease) {
        // The music gives up its sound first, then the remaining open channels are stopped, and
        // the last call has the platform make sure that they are.
        Tavik_MetaMusic_System::PauseAndReleaseSound(true);
        ForEachOpenStream([](int32_t iStream) { Platform_StopStreamingSound(iStream); });
        Platform_EnsureAllStreamingSoundsAreStopped();
    } else {
        Tavik_MetaMusic_System::Pause(true);
    }
}

void Tavik_Sound_System::UnpauseAllSystems() {
    if (s_uNumSystemPauses == 0) {
        return;
    }
    --s_uNumSystemPauses;
    if (s_uNumSystemPauses != 0 || !IsInitialised()) {
        return;
    }
    UnpauseAll();
    Tavik_Phonon_System::s_bDisablePhonons = false;
    Tavik_StreamingBackgroundSound_System::Unpause();
    Tavik_MetaMusic_System::Unpause();
    ForEachOpenStream([](int32_t iStream) { Platform_ResumeStreamingSound(iStream); });
}

// ================================================================================================================
// Positioned sound
// ================================================================================================================

void Tavik_Sound_System::RefreshListeners() {
    // Without cameras there are no listeners. Positioned sounds then come out at volume 0 and
    // count as inaudible unless they are flat.
    s_iNumSplitScreens = 0;
    const int32_t iNumCameras =
        Tavik_Camera::s_iNumberOfCameras < MAX_LISTENERS ? Tavik_Camera::s_iNumberOfCameras : MAX_LISTENERS;
    for (int32_t iCamera = 0; iCamera < iNumCameras; ++iCamera) {
        // This loop leaves the last camera current. Code that needs a particular camera afterwards
        // must select it again, as Get2dPan does.
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        s_axSoundCentre[s_iNumSplitScreens] = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
        s_axSoundOrientation[s_iNumSplitScreens] = Tavik_Camera::s_pxCurrentCamera->m_xOrientation;
        ++s_iNumSplitScreens;
    }
}

bool Tavik_Sound_System::Calculate3dVolumePanAndFade(int32_t iHandle, float* pfVolume, float* pfPan, float* pfFade) {
    const Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr || pfVolume == nullptr || pfPan == nullptr || pfFade == nullptr) {
        return false;
    }
    const Sample& xRecord = *pxRecord;
    const uint32_t uFlags = xRecord.m_uFlags;
    const bool bUseBox = (uFlags & Sample::FLAG_USE_BOUNDING_BOX) != 0;
    const bool bInvertBox = (uFlags & Sample::FLAG_INVERT_BOUNDING_BOX) != 0;
    const bool bCuboid = (uFlags & Sample::FLAG_CUBOID_FALLOFF) != 0;
    const bool bOriented = (uFlags & Sample::FLAG_USE_ORIENT) != 0;
    const bool bSpatial = (uFlags & Sample::FLAG_SPATIAL) != 0;
    const float fInner = xRecord.m_fInnerRadius;
    const float fOuter = xRecord.m_fOuterRadius;
    const Tavik_Bounding_Box& xBox = xRecord.m_xBoundingBox;

    // The sums are averaged over all listeners: a sound at full volume for one of two and out of
    // range for the other ends at 0.5 times its own volume.
    float fVolumeSum = 0.0f;
    float fPanSum = 0.0f;
    float fFadeSum = 0.0f;
    const int32_t iNumListeners = s_iNumSplitScreens;
    for (int32_t iListener = 0; iListener < iNumListeners; ++iListener) {
        const Tavik_Vector_3& xCentre = s_axSoundCentre[iListener];
        const Tavik_Vector_3 xDelta = xRecord.m_xPosition - xCentre;
        const float fDistance = xDelta.Length();
        // A sound this close has no usable direction, so it gets full volume in the middle. The
        // box and cuboid tests are passed over as well.
        if (fDistance < kOnTheListener) {
            fVolumeSum += 1.0f;
            fPanSum += 0.5f;
            fFadeSum += 0.5f;
            continue;
        }
        if (bUseBox) {
            const bool bInside = xBox.minX <= xCentre.x && xCentre.x <= xBox.maxX && xBox.minY <= xCentre.y &&
                                 xCentre.y <= xBox.maxY && xBox.minZ <= xCentre.z && xCentre.z <= xBox.maxZ;
            // A normal box shuts out listeners outside it, an inverted one those inside. Such a
            // listener adds no volume but still counts in the average.
            if (bInside == bInvertBox) {
                continue;
            }
        }
        float fFactor = 0.0f;
        if (bCuboid) {
            Tavik_Vector_3 xOffset = xDelta;
            if (bOriented) {
                // The stored orientation has w negated; undo that, then rotate by the inverse.
                const Tavik_Vector_3 xAxis(xRecord.m_xOrientation.x, xRecord.m_xOrientation.y,
                                           xRecord.m_xOrientation.z);
                // With the axis part a, this works out 2(a·v)a + (w² - a·a)v - 2w(a×v), which
                // turns the offset into the cuboid's own axes. For a quarter turn about y, with
                // a.y and w both 0.7071, the offset (1, 0, 0) becomes (0, 0, 1).
                const float fW = -xRecord.m_xOrientation.w;
                const Tavik_Vector_3 xCross(xAxis.y * xDelta.z - xAxis.z * xDelta.y,
                                            xAxis.z * xDelta.x - xAxis.x * xDelta.z,
                                            xAxis.x * xDelta.y - xAxis.y * xDelta.x);
                xOffset = xAxis * (2.0f * xAxis.Dot(xDelta)) + xDelta * (fW * fW - xAxis.Dot(xAxis)) -
                          xCross * (2.0f * fW);
            }
            fFactor = GetCuboidVolumeFalloff(&xRecord.m_xCuboid, &xOffset);
        } else if (fDistance < fInner) {
            fFactor = 1.0f;
        } else if (fDistance < fOuter) {
            // A linear falloff: with inner radius 10 and outer radius 30, a distance of 15 gives
            // 0.75. Equal radii never reach this division, because a distance is then either below
            // both or below neither.
            fFactor = (fOuter - fDistance) / (fOuter - fInner);
        }
        fVolumeSum += fFactor;
        // A sound that is not spatial still fades with distance but stays in the centre and in
        // front for this listener.
        if (!bSpatial) {
            fPanSum += 0.5f;
            fFadeSum += 1.0f;
            continue;
        }
        const Tavik_Matrix_3x3& xOrientation = s_axSoundOrientation[iListener];
        const float fForwardX = xOrientation.m[0][2];
        const float fForwardZ = xOrientation.m[2][2];
        // Directions are measured in the horizontal plane, with 0 along positive z and growing
        // towards positive x. Height affects the distance but not the pan.
        const float fAngle = std::atan2(xDelta.x, xDelta.z);
        // A listener looking straight up or down has no horizontal heading, so 0 is used.
        const float fHeading = (fForwardX == 0.0f && fForwardZ == 0.0f) ? 0.0f : std::atan2(fForwardX, fForwardZ);
        float fRelative = fAngle - fHeading;
        if (fRelative < 0.0f) {
            // Both angles lie between -pi and pi. One added turn is therefore enough to make the
            // difference non-negative, which the quadrant tests below rely on.
            fRelative += Tavik_Maths::TWO_PI;
        }
        // Both run from -pi/2 to pi/2: lateral from left to right, frontal from behind to ahead. A
        // sound at 90 degrees has lateral pi/2 and frontal 0; one at 315 degrees has -pi/4 and
        // pi/4.
        float fLateral;
        float fFrontal;
        if (fRelative > 3.0f * Tavik_Maths::HALF_PI) {
            fLateral = fRelative - Tavik_Maths::TWO_PI;
            fFrontal = fRelative - 3.0f * Tavik_Maths::HALF_PI;
        } else if (fRelative > Tavik_Maths::PI) {
            fLateral = Tavik_Maths::PI - fRelative;
            fFrontal = fRelative - 3.0f * Tavik_Maths::HALF_PI;
        } else if (fRelative > Tavik_Maths::HALF_PI) {
            fLateral = Tavik_Maths::PI - fRelative;
            fFrontal = Tavik_Maths::HALF_PI - fRelative;
        } else {
            fLateral = fRelative;
            fFrontal = Tavik_Maths::HALF_PI - fRelative;
        }
        // Within the inner radius the sound drifts to the centre and the side as the listener closes in.
        if (fDistance <= fInner) {
            // The inner radius cannot be 0 here, since the distance is at least 0.001. With inner
            // radius 10, a sound 5 away on the right pans to 0.75 instead of 1.0.
            const float fCloseness = fDistance / fInner;
            fLateral *= fCloseness;
            fFrontal *= fCloseness;
        }
        // Maps -pi/2..pi/2 onto 0..1. Straight ahead gives pan 0.5 and fade 1.0, straight behind
        // gives pan 0.5 and fade 0.0.
        fPanSum += (fLateral + Tavik_Maths::HALF_PI) / Tavik_Maths::PI;
        fFadeSum += (fFrontal + Tavik_Maths::HALF_PI) / Tavik_Maths::PI;
    }
    fVolumeSum *= xRecord.m_fVolume;
    // Without listeners the sums are still 0, and skipping the division keeps them from becoming
    // something that is not a number.
    if (iNumListeners > 0) {
        const float fCount = static_cast<float>(iNumListeners);
        fVolumeSum /= fCount;
        fPanSum /= fCount;
        fFadeSum /= fCount;
    }
    *pfVolume = fVolumeSum;
    // A listener or a sound at a place that is not a number (a corrupt cutscene track or level record)
    // gives no direction, and no comparison would catch it below: such a sound sits where a flat one does,
    // in the centre and in front.
    *pfPan = std::isnan(fPanSum) ? 0.5f : (fPanSum < 0.0f ? 0.0f : (fPanSum > 1.0f ? 1.0f : fPanSum));
    *pfFade = std::isnan(fFadeSum) ? 1.0f : (fFadeSum < 0.0f ? 0.0f : (fFadeSum > 1.0f ? 1.0f : fFadeSum));
    return fVolumeSum != 0.0f;
}

// The volume is the smallest of the three axis factors. With 2 inside and 4 outside on each axis,
// the offset (3, 1, 0) gives 0.5, because x lies halfway through the falloff. The sizes are
// measured from the centre, so they are half the cuboid's full extents.
float Tavik_Sound_System::GetCuboidVolumeFalloff(const Tavik_Cuboid3dSoundData* pxCuboid,
                                                 const Tavik_Vector_3* pxOffset) {
    if (pxCuboid == nullptr || pxOffset == nullptr) {
        return 0.0f;
    }
    float fResult = 1.0f;
    for (int iAxis = 0; iAxis < 3; ++iAxis) {
        const float fDistance = std::fabs((*pxOffset)[iAxis]);
        const float fInner = pxCuboid->m_xInner[iAxis];
        const float fOuter = pxCuboid->m_xOuter[iAxis];
        float fFactor;
        if (fDistance > fOuter) {
            return 0.0f;
        }
        if (fDistance < fInner) {
            fFactor = 1.0f;
        } else if (fDistance < fOuter) {
            fFactor = (fOuter - fDistance) / (fOuter - fInner);
        } else {
            // Reached when the distance equals the outer size. This also covers equal inner and
            // outer sizes, so the division above never has a zero divisor.
            fFactor = 0.0f;
        }
        if (fFactor < fResult) {
            fResult = fFactor;
        }
    }
    return fResult;
}

// Returns a falloff from 0 to 1 rather than a yes or no, and takes the nearest listener alone,
// where the mixing of a sound averages over all of them.
float Tavik_Sound_System::IsPositionInRange(const Tavik_Vector_3& xPosition, float fOuterRadius, float fInnerRadius) {
    float fNearestSquared = kNoListenerDistance;
    for (int32_t iListener = 0; iListener < s_iNumSplitScreens; ++iListener) {
        const float fSquared = xPosition.SqdDistanceTo(s_axSoundCentre[iListener]);
        if (fSquared < fNearestSquared) {
            fNearestSquared = fSquared;
        }
    }
    // Squares are compared first, so the root is taken only within range. With no listeners the
    // starting value of 1.0e30 normally ends the call here.
    if (fNearestSquared >= fOuterRadius * fOuterRadius) {
        return 0.0f;
    }
    const float fDistance = fNearestSquared <= 1.0e-15f ? 0.0f : std::sqrt(fNearestSquared);
    if (fDistance < fInnerRadius) {
        return 1.0f;
    }
    if (fDistance < fOuterRadius) {
        return (fOuterRadius - fDistance) / (fOuterRadius - fInnerRadius);
    }
    return 0.0f;
}

float Tavik_Sound_System::GetRequiredOuterRadius(const Tavik_Vector_3& xPosition, float fTargetVolume,
                                                 float fInnerRadius) {
    float fNearest = kNoListenerDistance;
    for (int32_t iListener = 0; iListener < s_iNumSplitScreens; ++iListener) {
        const float fDistance = xPosition.DistanceTo(s_axSoundCentre[iListener]);
        if (fDistance < fNearest) {
            fNearest = fDistance;
        }
    }
    if (fNearest - fInnerRadius < 0.0f) {
        // The nearest listener is already inside the inner radius, so any larger outer radius will
        // do. An inner radius of 5 gives 20, and one of 25 gives 26.
        return fInnerRadius >= 20.0f ? fInnerRadius + 1.0f : 20.0f;
    }
    // Full volume (or more) is heard only inside the inner radius: no outer radius reaches a listener
    // beyond it, so the answer is the farthest distance there is rather than a division by zero or a
    // negative radius.
    if (!(fTargetVolume < 1.0f)) {
        return kNoListenerDistance;
    }
    // This is the linear falloff solved for the outer radius. With inner radius 10, the nearest
    // listener at 20 and target 0.5 it gives 30, and (30 - 20) / (30 - 10) is 0.5 again.
    return fInnerRadius + (fNearest - fInnerRadius) / (1.0f - fTargetVolume);
}

bool Tavik_Sound_System::IsSphereInRange(const Tavik_Vector_3& xCentre, float fRadius) {
    const float fRadiusSquared = fRadius * fRadius;
    for (int32_t iListener = 0; iListener < s_iNumSplitScreens; ++iListener) {
        // A listener exactly on the surface does not count, and without listeners the answer is
        // false.
        if (xCentre.SqdDistanceTo(s_axSoundCentre[iListener]) < fRadiusSquared) {
            return true;
        }
    }
    return false;
}

float Tavik_Sound_System::Get2dPan(int32_t iHandle) {
    const Sample* const pxRecord = RecordInUse(iHandle);
    if (pxRecord == nullptr || (pxRecord->m_uFlags & Sample::FLAG_HARD_PAN) == 0) {
        return 0.5f;
    }
    // Selecting the viewport's camera changes the current camera for whatever runs next; it is not
    // put back.
    Tavik_Camera::SetCurrentCamera((pxRecord->m_uFlags & Sample::FLAG_HARD_PAN_VIEWPORT_MASK) >>
                                   Sample::FLAG_HARD_PAN_VIEWPORT_SHIFT);
    const Tavik_ViewingArea& xArea = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea;
    const float fFreeWidth = 1.0f - xArea.m_fWidth;
    // Divides the viewport's left edge by the room it has to move in. At half width, x 0 gives 0.0
    // and x 0.5 gives 1.0, while a full-width viewport has no room and stays in the centre.
    return fFreeWidth == 0.0f ? 0.5f : xArea.m_fX / fFreeWidth;
}

// ================================================================================================================
// Streaming channels
// ================================================================================================================

int32_t Tavik_Sound_System::CreateStreamingSound(const char* pszName, SoundGroup eGroup) {
    if (s_pxStreamingSoundList == nullptr) {
        return -1;
    }
    const int32_t iHandle = s_pxStreamingSoundList->GetHandle();
    if (iHandle < 0) {
        return -1;
    }
    if (!Platform_CreateStreamingSound(iHandle, pszName, eGroup)) {
        s_pxStreamingSoundList->ReleaseHandle(iHandle);
        return -1;
    }
    // A new stream starts at full volume, whatever StreamingSoundSetVolume last gave the same
    // handle.
    Platform_SetStreamingSoundVolume(iHandle, ConsoleVolume(1.0f));
    return iHandle;
}

// Handles of channels that are not open (-1, or one kept after its release) are ignored like -1.
void Tavik_Sound_System::PlayStreamingSound(int32_t iHandle, bool bLoop, bool bSecond) {
    if (StreamIsOpen(iHandle)) {
        Platform_PlayStreamingSound(iHandle, bLoop, bSecond);
    }
}

void Tavik_Sound_System::PauseStreamingSound(int32_t iHandle) {
    if (StreamIsOpen(iHandle)) {
        Platform_PauseStreamingSound(iHandle);
    }
}

void Tavik_Sound_System::ResumeStreamingSound(int32_t iHandle) {
    if (StreamIsOpen(iHandle)) {
        Platform_ResumeStreamingSound(iHandle);
    }
}

void Tavik_Sound_System::StopStreamingSound(int32_t iHandle) {
    if (StreamIsOpen(iHandle)) {
        // Stopping keeps the handle taken; the owner still has to call ReleaseStreamingSound.
        Platform_StopStreamingSound(iHandle);
    }
}

void Tavik_Sound_System::ReleaseStreamingSound(int32_t iHandle) {
    if (StreamIsOpen(iHandle)) {
        // The console lets go of the channel before its number returns to the list, so the next
        // CreateStreamingSound cannot be given one that is still held.
        Platform_ReleaseStreamingSound(iHandle);
        s_pxStreamingSoundList->ReleaseHandle(iHandle);
    }
}

void Tavik_Sound_System::StreamingSoundSetVolume(int32_t iHandle, float fVolume) {
    if (StreamIsOpen(iHandle)) {
        Platform_SetStreamingSoundVolume(iHandle, ConsoleVolume(fVolume));
    }
}

bool Tavik_Sound_System::StreamingSoundIsReady(int32_t iHandle) {
    // A channel that is not open counts as ready, so a caller waiting for readiness does not wait
    // for ever on a failed or released stream.
    return !StreamIsOpen(iHandle) || Platform_StreamingSoundIsReady(iHandle);
}

bool Tavik_Sound_System::StreamingSoundIsFinished(int32_t iHandle) {
    // A channel that is not open never counts as finished, so a caller should not wait for this
    // after releasing it.
    return StreamIsOpen(iHandle) && Platform_StreamingSoundIsFinished(iHandle);
}

float Tavik_Sound_System::GetStreamingSoundPosition(int32_t iHandle) {
    return StreamIsOpen(iHandle) ? Platform_GetStreamingSoundPosition(iHandle) : 0.0f;
}

float Tavik_Sound_System::GetStreamingSoundLength(int32_t iHandle) {
    return StreamIsOpen(iHandle) ? Platform_GetStreamingSoundLength(iHandle) : 0.0f;
}

void Tavik_Sound_System::EnsureAllStreamingSoundsAreStopped() {
    if (s_pxStreamingSoundList == nullptr) {
        return;
    }
    // Each channel is asked to stop before the platform makes sure of them all. Their handles stay
    // taken until the owners release them.
    ForEachOpenStream([](int32_t iStream) { Platform_StopStreamingSound(iStream); });
    Platform_EnsureAllStreamingSoundsAreStopped();
}

int32_t Tavik_Sound_System::GetNumStreamingSoundsInUse() {
    return s_pxStreamingSoundList != nullptr ? s_pxStreamingSoundList->GetCountInUse() : 0;
}
