// Sound banks, voices, groups and listeners. What is built so far is the loaded-sound store that level
// files fill: each loaded sound has a sound id, a loaded index (0..2499) and a properties record (pitch
// and volume factors, default radii, the sample it plays through an id mapping); the streamed-sound
// registry records which sounds are played straight from a resource file. Playing, the console's voice
// path and the permanent core bank are not built yet: samples are registered and their bytes skipped.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"

class Tavik_Handle_List;

using Tavik_Sound_ID = uint32_t;

struct Tavik_Sound_Properties {
    // Loaded index whose sample plays instead of this one's (id mappings); -1 plays its own.
    int32_t m_iSubstitute = -1;
    // Hash of the sample's resource name; 0 none.
    uint32_t m_uNameHash = 0;
    float m_fPitch = 1.0f;
    float m_fVolume = 1.0f;
    float m_fInnerRadius = 1.0f;
    float m_fOuterRadius = 20.0f;
};

// What the store keeps of a loaded index besides its properties.
struct Tavik_LoadedSound {
    enum STATUS : uint8_t {
        STATUS_FREE = 0,
        STATUS_BANK = 1,      // a sample from a sound-bank resource
        STATUS_MAPPED = 2,    // an id mapping: plays its substitute's sample
        STATUS_PLATFORM = 3,  // registered by the console half, which holds the sample itself
        STATUS_STREAMED = 4,  // played from a resource file (see the streamed-sound registry)
    };
    Tavik_Sound_ID m_uID = 0;
    uint8_t m_ucStatus = STATUS_FREE;
    // The bank resource's name, its data size and the id word it was stored with (0x7FFFFFFF asks
    // for an assigned id).
    Tavik_String m_xName;
    uint32_t m_uSize = 0;
    uint32_t m_uParameter = 0;
    // Streamed sounds: where the embedded file lies in the registry's file.
    uint32_t m_uStreamOffset = 0;
    uint32_t m_uStreamSize = 0;
    uint32_t m_uStreamFile = 0;
};

// A resource file that streamed sounds are played from.
struct Tavik_StreamedSoundFile {
    Tavik_String m_xPath;
};

class Tavik_Sound_System {
public:
    static constexpr int32_t MAX_LOADED_SOUNDS = 2500;
    static constexpr Tavik_Sound_ID ASSIGN_ID = 0x7FFFFFFFu;
    static constexpr Tavik_Sound_ID FIRST_ASSIGNED_ID = 0x10000000u;
    static constexpr uint32_t MAX_STREAMED_SOUND_FILES = 4;
    static constexpr uint32_t STREAMED_SOUND_PATH_LENGTH = 127;

    static void Initialise();
    static void Shutdown();
    // Unloads every sound the level brought and forgets its streamed-sound files.
    static void Reset();
    static void Update();
    // Pauses every sound system (nested calls count; only the first acts), and undoes one pause.
    static void PauseAllSystems(bool bRelease);
    static void UnpauseAllSystems();

    // ---- Loaded sounds --------------------------------------------------------------------------------------
    // Registers a sample from a resource file: leading slashes of the name are not part of its hash,
    // id ASSIGN_ID takes the next free assigned id. False before Initialise, for an id already loaded
    // or when every loaded index is in use. The file handle and size are the sample's; its bytes are
    // left for the caller to skip.
    static bool LoadSoundFromResourceFile(int32_t iFileHandle, int32_t iSize, uint32_t uID, const char* pszName);
    // Registers an id whose sample the console half holds; its loaded index, or -1.
    static int32_t SoundLoadedByPlatformCode(Tavik_Sound_ID uID);
    // Gives the id a loaded index of its own that plays the target's sample (at the end of a chain of
    // mappings). A non-zero target hash names the target by its resource name instead of by id.
    static void LoadSoundIDMapping(Tavik_Sound_ID uID, Tavik_Sound_ID uTarget, uint32_t uTargetHash);
    static bool SoundIsLoaded(Tavik_Sound_ID uID);
    // The id loaded from the resource of that name hash; 0 when none.
    static Tavik_Sound_ID GetSoundIDFromHash(uint32_t uNameHash);
    static Tavik_Sound_Properties* GetSoundPropertiesByID(Tavik_Sound_ID uID);
    static float GetDefaultInnerRadius(Tavik_Sound_ID uID);
    static float GetDefaultOuterRadius(Tavik_Sound_ID uID);
    // The loaded index of an id, -1 when it is not loaded.
    static int32_t GetLoadedIndex(Tavik_Sound_ID uID);
    // The record of a loaded index, null for a free or out-of-range one.
    static const Tavik_LoadedSound* GetLoadedSound(int32_t iLoadedIndex);
    static int32_t GetNumLoadedSounds();

    // ---- Streamed sounds --------------------------------------------------------------------------------------
    // Registers the next file that streamed sounds play from (backslashes become slashes, the path is
    // cut to 127 characters). False when all four entries are taken: a fifth file is refused rather
    // than written past the registry.
    static bool InitStreamedSounds(const char* pszPath);
    // Records a streamed sound in the file registered last; the first word is not used.
    static void AddStreamingSoundData(uint32_t uUnused, uint32_t uOffset, uint32_t uSize, Tavik_Sound_ID uID);
    static uint32_t GetNumStreamedSoundFiles() { return s_uNumStreamedSoundFiles; }
    static const Tavik_StreamedSoundFile* GetStreamedSoundFile(uint32_t uIndex);

    static Tavik_Sound_Properties* s_pxSoundProperties;
    static Tavik_LoadedSound* s_pxLoadedSounds;
    static Tavik_Handle_List* s_pxLoadedIndexList;
    static uint32_t s_uNextDynamicSIDIndex;
    static Tavik_StreamedSoundFile s_axStreamedSoundFiles[MAX_STREAMED_SOUND_FILES];
    static uint32_t s_uNumStreamedSoundFiles;
};
