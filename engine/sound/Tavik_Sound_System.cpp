#include "engine/sound/Tavik_Sound_System.h"

#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Handle_List.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"

Tavik_Sound_Properties* Tavik_Sound_System::s_pxSoundProperties = nullptr;
Tavik_LoadedSound* Tavik_Sound_System::s_pxLoadedSounds = nullptr;
Tavik_Handle_List* Tavik_Sound_System::s_pxLoadedIndexList = nullptr;
uint32_t Tavik_Sound_System::s_uNextDynamicSIDIndex = 1;
Tavik_StreamedSoundFile Tavik_Sound_System::s_axStreamedSoundFiles[MAX_STREAMED_SOUND_FILES];
uint32_t Tavik_Sound_System::s_uNumStreamedSoundFiles = 0;

namespace {

// Sound id -> loaded index, and resource name hash -> sound id.
Tavik_TemplateHashTree<int32_t> g_xSoundTree;
Tavik_TemplateHashTree<Tavik_Sound_ID> g_xNameTree;

bool IsReady() {
    return Tavik_Sound_System::s_pxSoundProperties != nullptr && Tavik_Sound_System::s_pxLoadedSounds != nullptr &&
           Tavik_Sound_System::s_pxLoadedIndexList != nullptr;
}

uint32_t ReverseBits16(uint32_t uValue) {
    uint32_t uResult = 0;
    for (uint32_t uBit = 0; uBit < 16; ++uBit) {
        uResult = (uResult << 1) | ((uValue >> uBit) & 1u);
    }
    return uResult;
}

// The next assigned id not registered yet; 0 when every one of them is taken.
Tavik_Sound_ID AssignID() {
    for (uint32_t uTry = 0; uTry <= 0xFFFFu; ++uTry) {
        const Tavik_Sound_ID uID =
            Tavik_Sound_System::FIRST_ASSIGNED_ID + ReverseBits16(Tavik_Sound_System::s_uNextDynamicSIDIndex);
        Tavik_Sound_System::s_uNextDynamicSIDIndex = (Tavik_Sound_System::s_uNextDynamicSIDIndex + 1u) & 0xFFFFu;
        if (g_xSoundTree.GetDataByHash(uID) == nullptr) {
            return uID;
        }
    }
    return 0;
}

// Enters a new id with a fresh loaded index; -1 when the id is loaded already or no index is free. The
// tree is only added to once an index is had, so a refusal leaves nothing behind.
int32_t RegisterID(Tavik_Sound_ID uID, uint8_t ucStatus) {
    if (!IsReady() || g_xSoundTree.GetDataByHash(uID) != nullptr) {
        return -1;
    }
    const int32_t iIndex = Tavik_Sound_System::s_pxLoadedIndexList->GetHandle();
    if (iIndex < 0) {
        return -1;
    }
    int32_t* piEntry = g_xSoundTree.AddNode(uID);
    if (piEntry == nullptr) {
        Tavik_Sound_System::s_pxLoadedIndexList->ReleaseHandle(iIndex);
        return -1;
    }
    *piEntry = iIndex;
    Tavik_Sound_System::s_pxSoundProperties[iIndex] = Tavik_Sound_Properties();
    Tavik_LoadedSound& xSound = Tavik_Sound_System::s_pxLoadedSounds[iIndex];
    xSound = Tavik_LoadedSound();
    xSound.m_uID = uID;
    xSound.m_ucStatus = ucStatus;
    return iIndex;
}

void UnloadAll() {
    g_xSoundTree.Clear();
    g_xNameTree.Clear();
    if (Tavik_Sound_System::s_pxLoadedSounds != nullptr) {
        for (int32_t iIndex = 0; iIndex < Tavik_Sound_System::MAX_LOADED_SOUNDS; ++iIndex) {
            Tavik_Sound_System::s_pxLoadedSounds[iIndex] = Tavik_LoadedSound();
        }
    }
    if (Tavik_Sound_System::s_pxLoadedIndexList != nullptr) {
        delete Tavik_Sound_System::s_pxLoadedIndexList;
        Tavik_Sound_System::s_pxLoadedIndexList =
            new (std::nothrow) Tavik_Handle_List(Tavik_Sound_System::MAX_LOADED_SOUNDS);
    }
    for (Tavik_StreamedSoundFile& xFile : Tavik_Sound_System::s_axStreamedSoundFiles) {
        xFile.m_xPath.Clear();
    }
    Tavik_Sound_System::s_uNumStreamedSoundFiles = 0;
}

void FreeLoadedSoundStore() {
    UnloadAll();
    delete[] Tavik_Sound_System::s_pxSoundProperties;
    Tavik_Sound_System::s_pxSoundProperties = nullptr;
    delete[] Tavik_Sound_System::s_pxLoadedSounds;
    Tavik_Sound_System::s_pxLoadedSounds = nullptr;
    delete Tavik_Sound_System::s_pxLoadedIndexList;
    Tavik_Sound_System::s_pxLoadedIndexList = nullptr;
}

}  // namespace

// Only the stores of level sound data are started so far; voices, banks and music join in their order.
void Tavik_Sound_System::Initialise() {
    FreeLoadedSoundStore();
    s_pxSoundProperties = new (std::nothrow) Tavik_Sound_Properties[MAX_LOADED_SOUNDS];
    s_pxLoadedSounds = new (std::nothrow) Tavik_LoadedSound[MAX_LOADED_SOUNDS];
    s_pxLoadedIndexList = new (std::nothrow) Tavik_Handle_List(MAX_LOADED_SOUNDS);
    s_uNextDynamicSIDIndex = 1;
    Tavik_Phonon_System::Initialise();
    Tavik_MetaMusic_System::Initialise();
    Tavik_StreamingBackgroundSound_System::Initialise();
}

void Tavik_Sound_System::Shutdown() {
    Tavik_Phonon_System::Silence();
    Tavik_Phonon_System::Shutdown();
    Tavik_MetaMusic_System::Shutdown();
    Tavik_StreamingBackgroundSound_System::Shutdown();
    FreeLoadedSoundStore();
}

void Tavik_Sound_System::Reset() {
    Tavik_Phonon_System::Reset();
    Tavik_StreamingBackgroundSound_System::Reset();
    Tavik_MetaMusic_System::Reset();
    UnloadAll();
}

void Tavik_Sound_System::Update() {}
void Tavik_Sound_System::PauseAllSystems(bool /*bRelease*/) {}
void Tavik_Sound_System::UnpauseAllSystems() {}

bool Tavik_Sound_System::LoadSoundFromResourceFile(int32_t /*iFileHandle*/, int32_t iSize, uint32_t uID,
                                                   const char* pszName) {
    if (!IsReady()) {
        return false;
    }
    const char* pszHashed = pszName != nullptr ? pszName : "";
    while (*pszHashed == '\\' || *pszHashed == '/') {
        ++pszHashed;
    }
    const uint32_t uNameHash = *pszHashed != '\0' ? Tavik_GetHashID(pszHashed) : 0u;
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
    Tavik_LoadedSound& xSound = s_pxLoadedSounds[iIndex];
    xSound.m_xName.Set(pszName);
    xSound.m_uSize = iSize > 0 ? static_cast<uint32_t>(iSize) : 0u;
    xSound.m_uParameter = uParameter;
    if (uNameHash != 0 && g_xNameTree.GetDataByHash(uNameHash) == nullptr) {
        Tavik_Sound_ID* puEntry = g_xNameTree.AddNode(uNameHash);
        if (puEntry != nullptr) {
            *puEntry = uID;
            s_pxSoundProperties[iIndex].m_uNameHash = uNameHash;
        }
    }
    return true;
}

int32_t Tavik_Sound_System::SoundLoadedByPlatformCode(Tavik_Sound_ID uID) {
    return RegisterID(uID, Tavik_LoadedSound::STATUS_PLATFORM);
}

void Tavik_Sound_System::LoadSoundIDMapping(Tavik_Sound_ID uID, Tavik_Sound_ID uTarget, uint32_t uTargetHash) {
    if (uTargetHash != 0) {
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
    const int32_t iIndex = RegisterID(uID, Tavik_LoadedSound::STATUS_MAPPED);
    if (iIndex >= 0) {
        s_pxSoundProperties[iIndex].m_iSubstitute = iTarget;
    }
}

int32_t Tavik_Sound_System::GetLoadedIndex(Tavik_Sound_ID uID) {
    const int32_t* piIndex = g_xSoundTree.GetDataByHash(uID);
    return piIndex != nullptr ? *piIndex : -1;
}

bool Tavik_Sound_System::SoundIsLoaded(Tavik_Sound_ID uID) { return IsReady() && GetLoadedIndex(uID) >= 0; }

Tavik_Sound_ID Tavik_Sound_System::GetSoundIDFromHash(uint32_t uNameHash) {
    const Tavik_Sound_ID* puID = g_xNameTree.GetDataByHash(uNameHash);
    return puID != nullptr ? *puID : 0u;
}

Tavik_Sound_Properties* Tavik_Sound_System::GetSoundPropertiesByID(Tavik_Sound_ID uID) {
    const int32_t iIndex = GetLoadedIndex(uID);
    return iIndex >= 0 && s_pxSoundProperties != nullptr ? &s_pxSoundProperties[iIndex] : nullptr;
}

float Tavik_Sound_System::GetDefaultInnerRadius(Tavik_Sound_ID uID) {
    const Tavik_Sound_Properties* pxProperties = GetSoundPropertiesByID(uID);
    return pxProperties != nullptr ? pxProperties->m_fInnerRadius : Tavik_Sound_Properties().m_fInnerRadius;
}

float Tavik_Sound_System::GetDefaultOuterRadius(Tavik_Sound_ID uID) {
    const Tavik_Sound_Properties* pxProperties = GetSoundPropertiesByID(uID);
    return pxProperties != nullptr ? pxProperties->m_fOuterRadius : Tavik_Sound_Properties().m_fOuterRadius;
}

const Tavik_LoadedSound* Tavik_Sound_System::GetLoadedSound(int32_t iLoadedIndex) {
    if (s_pxLoadedSounds == nullptr || iLoadedIndex < 0 || iLoadedIndex >= MAX_LOADED_SOUNDS ||
        s_pxLoadedSounds[iLoadedIndex].m_ucStatus == Tavik_LoadedSound::STATUS_FREE) {
        return nullptr;
    }
    return &s_pxLoadedSounds[iLoadedIndex];
}

int32_t Tavik_Sound_System::GetNumLoadedSounds() {
    return s_pxLoadedIndexList != nullptr ? s_pxLoadedIndexList->GetCountInUse() : 0;
}

bool Tavik_Sound_System::InitStreamedSounds(const char* pszPath) {
    if (s_uNumStreamedSoundFiles >= MAX_STREAMED_SOUND_FILES || pszPath == nullptr) {
        return false;
    }
    char acPath[STREAMED_SOUND_PATH_LENGTH + 1];
    uint32_t uLength = 0;
    for (; pszPath[uLength] != '\0' && uLength < STREAMED_SOUND_PATH_LENGTH; ++uLength) {
        acPath[uLength] = pszPath[uLength] == '\\' ? '/' : pszPath[uLength];
    }
    acPath[uLength] = '\0';
    s_axStreamedSoundFiles[s_uNumStreamedSoundFiles].m_xPath.Set(acPath);
    ++s_uNumStreamedSoundFiles;
    return true;
}

void Tavik_Sound_System::AddStreamingSoundData(uint32_t /*uUnused*/, uint32_t uOffset, uint32_t uSize,
                                               Tavik_Sound_ID uID) {
    if (s_uNumStreamedSoundFiles == 0) {
        return;
    }
    const int32_t iIndex = SoundLoadedByPlatformCode(uID);
    if (iIndex < 0) {
        return;
    }
    Tavik_LoadedSound& xSound = s_pxLoadedSounds[iIndex];
    xSound.m_ucStatus = Tavik_LoadedSound::STATUS_STREAMED;
    xSound.m_uStreamOffset = uOffset;
    xSound.m_uStreamSize = uSize;
    xSound.m_uStreamFile = s_uNumStreamedSoundFiles - 1;
}

const Tavik_StreamedSoundFile* Tavik_Sound_System::GetStreamedSoundFile(uint32_t uIndex) {
    return uIndex < s_uNumStreamedSoundFiles ? &s_axStreamedSoundFiles[uIndex] : nullptr;
}
