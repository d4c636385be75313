// The engine's one sound service. Loaded sounds: samples registered under 32-bit sound ids in two
// handlers (a permanent one for the game's core bank, a resettable one for each level), each with a
// properties record. Active sounds: 128 records addressed by sound handles, which borrow the console's
// voices only while they are audible. Listeners from the cameras in use give positioned sounds their
// volume, pan and fade. Two sound groups, two EQ slots, two pause counters and the streaming channels
// complete it. The console half is the Platform* operations (engine/platform/Tavik_Platform_Sound.cpp),
// the game's half the Project_* hooks and the core bank (game/sound/KX_Project_Sound_System.cpp).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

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

// A box fall-off: full volume within the inner half-extents, silent beyond the outer ones.
struct Tavik_Cuboid3dSoundData {
    Tavik_Vector_3 m_xInner;
    Tavik_Vector_3 m_xOuter;
};

// One sound instance a caller created.
struct Tavik_ActiveSoundSample {
    static constexpr uint32_t FLAG_PITCH_USES_TIME_SCALE = 0x200u;
    static constexpr uint32_t FLAG_USE_EQ = 0x400u;
    static constexpr uint32_t FLAG_USE_ORIENT = 0x800u;
    static constexpr uint32_t FLAG_INVERT_BOUNDING_BOX = 0x1000u;
    static constexpr uint32_t FLAG_USE_BOUNDING_BOX = 0x2000u;
    static constexpr uint32_t FLAG_PAUSED = 0x4000u;
    static constexpr uint32_t FLAG_HARD_PAN_VIEWPORT_MASK = 0x30000u;
    static constexpr uint32_t FLAG_HARD_PAN_VIEWPORT_SHIFT = 16u;
    static constexpr uint32_t FLAG_HARD_PAN = 0x40000u;
    static constexpr uint32_t FLAG_FREE_WHEN_FINISHED = 0x80000u;
    static constexpr uint32_t FLAG_CUBOID_FALLOFF = 0x100000u;
    static constexpr uint32_t FLAG_SPATIAL = 0x200000u;
    static constexpr uint32_t FLAG_POSITIONED = 0x400000u;
    static constexpr uint32_t FLAG_LOOPING = 0x800000u;
    // The top byte counts the consecutive updates in which the sound was inaudible or had finished.
    static constexpr uint32_t FLAG_SILENT_COUNT_MASK = 0xFF000000u;
    static constexpr uint32_t FLAG_SILENT_COUNT_SHIFT = 24u;
    static constexpr uint32_t RESET_FLAGS = FLAG_PITCH_USES_TIME_SCALE | FLAG_SPATIAL;

    int32_t m_iVoice = -1;
    Tavik_Sound_ID m_uSoundID = 0;
    int32_t m_iLoadedIndex = -1;
    float m_fVolume = 1.0f;
    float m_fPitch = 1.0f;
    uint32_t m_uFlags = RESET_FLAGS;
    Tavik_Vector_3 m_xPosition;
    float m_fInnerRadius = 0.0f;
    float m_fOuterRadius = 0.0f;
    Tavik_Cuboid3dSoundData m_xCuboid;
    Tavik_Bounding_Box m_xBoundingBox;
    // Kept inverted: SetSoundOrient(q) stores (x, y, z, -w).
    Tavik_Quat m_xOrientation;
};

// One of the two registries of loaded sounds: sound id -> loaded index and resource name hash ->
// sound id. The resettable handler's trees fall back to the permanent handler's.
class Tavik_Sound_Handler {
public:
    Tavik_Sound_Handler() = default;
    ~Tavik_Sound_Handler();
    Tavik_Sound_Handler(const Tavik_Sound_Handler&) = delete;
    Tavik_Sound_Handler& operator=(const Tavik_Sound_Handler&) = delete;

    // Unloads every sound of this handler (with it current) and empties both trees.
    void Reset();
    // Looks through the fallback too; -1 when the id is not registered.
    int32_t GetLoadedIndex(Tavik_Sound_ID uID);
    Tavik_Sound_ID GetSoundIDFromHash(uint32_t uNameHash);
    bool IsTraversing() const { return m_bTraversing; }

    Tavik_TemplateHashTree<int32_t> m_xSoundTree;
    Tavik_TemplateHashTree<Tavik_Sound_ID> m_xNameTree;

    // The 2500 loaded indices both handlers share.
    static Tavik_Handle_List* s_pxLoadedIndexList;

private:
    bool m_bTraversing = false;
};

class Tavik_Sound_System {
public:
    static constexpr int32_t MAX_LOADED_SOUNDS = 2500;
    static constexpr int32_t MAX_ACTIVE_SOUNDS = 128;
    static constexpr int32_t MAX_LISTENERS = 4;
    static constexpr int32_t NUM_EQ_SLOTS = 2;
    static constexpr int32_t NUM_SOUND_GROUPS = 2;
    static constexpr Tavik_Sound_ID ASSIGN_ID = 0x7FFFFFFFu;
    static constexpr Tavik_Sound_ID FIRST_ASSIGNED_ID = 0x10000000u;
    static constexpr uint32_t MAX_STREAMED_SOUND_FILES = 4;
    static constexpr uint32_t STREAMED_SOUND_PATH_LENGTH = 127;
    // The console receives min(volume x this, 1.0): 0.75 is full scale, which leaves headroom.
    static constexpr float CONSOLE_VOLUME_SCALE = 0.75f;
    // A voice is given up once its sound was inaudible or finished for more updates than this.
    static constexpr uint32_t SILENT_UPDATES_BEFORE_GIVING_UP_VOICE = 10;

    enum SoundGroup : int32_t { SOUNDGROUP_SFX = 0, SOUNDGROUP_MUSIC = 1 };
    // Preset numbers; 0 is none. Their meaning belongs to the console layer.
    using EQType = int32_t;
    using ReverbType = uint32_t;

    // ---- Life and frame -----------------------------------------------------------------------------------
    static void Initialise();
    // Between levels: stops the level's sounds and unloads them; the core bank stays.
    static void Reset();
    static void Shutdown();
    // Last step of every frame, after the picture.
    static void Update();
    static bool IsInitialised();

    // ---- Loaded sounds --------------------------------------------------------------------------------------
    // Registers a sample from a resource file: leading slashes of the name are not part of its hash,
    // id ASSIGN_ID takes the next free assigned id. False before Initialise, for an id already loaded
    // in the current handler, when every loaded index is in use, or when the console refuses the
    // sample. Whatever the console leaves unread the caller skips.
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
    static bool LoadReplaceableSound(Tavik_Sound_ID uID);
    static bool ReplaceSound(Tavik_Sound_ID uID, Tavik_Sound_ID uReplacementID);
    // The loaded index of an id (current handler, then its fallback), -1 when it is not loaded.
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

    // ---- Creating and playing ---------------------------------------------------------------------------------
    // Each creation gives -1 when the id is not loaded, no handler is current or all 128 records are
    // in use. The outer radius comes before the inner one; -1.0 takes the id's default.
    static int32_t CreateSound(Tavik_Sound_ID uID);
    static int32_t Create3dSound(Tavik_Sound_ID uID, const Tavik_Vector_3* pxPosition, float fOuterRadius,
                                 float fInnerRadius);
    static int32_t PlayLoopingSound(Tavik_Sound_ID uID, const Tavik_Vector_3* pxPosition, float fOuterRadius,
                                    float fInnerRadius);
    // Fire and forget: the record frees itself when the sound has finished.
    static void PlayOneShotSound(Tavik_Sound_ID uID, const Tavik_Vector_3* pxPosition, float fOuterRadius,
                                 float fInnerRadius, float fVolume, float fPitch);
    static void Play2DSound(Tavik_Sound_ID uID, float fVolume);
    // True when a voice plays it, or for a looping sound that will take a voice once audible.
    static bool PlaySound(int32_t iHandle, bool bLoop);
    static void DestroySound(int32_t& iHandle);
    // The record frees itself once its sound has finished; the caller's handle becomes -1.
    static void FinishedWithSoundHandle(int32_t& iHandle);
    // Destroys every record that frees itself; records callers hold stay.
    static void StopAll();
    // Once per frame for every active record (called by Update).
    static void UpdateSound(int32_t iHandle);

    // ---- Setters: handle -1, and a handle whose record is free, are ignored -------------------------------------
    static void SetSoundVolume(int32_t iHandle, float fVolume);
    static void SetSoundPitch(int32_t iHandle, float fPitch);
    static void SetSoundPitchUsesTimeScale(int32_t iHandle, bool bUsesTimeScale, float fPitch);
    static void SetSoundPosition(int32_t iHandle, const Tavik_Vector_3& xPosition, bool bUseEQ);
    // Inner before outer here; -1.0 takes the id's default.
    static void SetSoundRadius(int32_t iHandle, float fInnerRadius, float fOuterRadius);
    static void SetSoundCuboidParameters(int32_t iHandle, const Tavik_Vector_3& xInner, const Tavik_Vector_3& xOuter);
    static void SetSoundUseCuboidFalloff(int32_t iHandle, bool bUse);
    static void SetSoundSpatial(int32_t iHandle, bool bSpatial);
    static void SetSoundHardPan(int32_t iHandle, uint32_t uViewport);
    static void SetSoundBoundingBox(int32_t iHandle, const Tavik_Bounding_Box& xBox);
    static void SetSoundUseBoundingBox(int32_t iHandle, bool bUse);
    static void SetSoundInvertBoundingBox(int32_t iHandle, bool bInvert);
    static void SetSoundOrient(int32_t iHandle, const Tavik_Quat& xOrientation);
    static void SetSoundUseOrient(int32_t iHandle, bool bUse);
    static void SetSoundUseEQ(int32_t iHandle, bool bUse);

    // ---- Queries ------------------------------------------------------------------------------------------------
    static bool SoundIsPlaying(int32_t iHandle);
    static bool SoundIsLooping(int32_t iHandle);
    static Tavik_Sound_ID GetSoundID(int32_t iHandle);
    static Tavik_Sound_ID GetSoundIDFromSoundHandle(int32_t iHandle);
    // Whether a record is in use (false for -1 and out-of-range handles).
    static bool SoundHandleIsInUse(int32_t iHandle);
    // The record behind a handle in use, null otherwise.
    static const Tavik_ActiveSoundSample* GetActiveSound(int32_t iHandle);
    static int32_t GetNumActiveSounds();

    // ---- Single sounds, groups, EQ ------------------------------------------------------------------------------
    static void PauseSound(int32_t iHandle);
    static void UnpauseSound(int32_t iHandle);
    static void SetSoundGroupVolume(SoundGroup eGroup, float fVolume);
    static float GetSoundGroupVolume(SoundGroup eGroup);
    // A free EQ slot (0 first, then 1), -1 when both are taken.
    static int32_t GetEQHandle();
    static void ReleaseEQHandle(int32_t& iHandle);
    static void SetEQType(int32_t iHandle, EQType eType, float fLevel);

    // ---- Pauses: each pause is undone by one unpause of its kind; an unmatched unpause is ignored ---------------
    // Gameplay pause (cutscenes, the bio-chip menu).
    static void PauseAll();
    static void UnpauseAll();
    // System pause (pause menu, disc error, home-button menu, video): also emitters, ambience, streams
    // and the adaptive music. With bRelease the streams and the music are stopped instead of paused.
    static void PauseAllSystems(bool bRelease);
    static void UnpauseAllSystems();

    // ---- Positioned sound ---------------------------------------------------------------------------------------
    // Volume, pan (0 left .. 1 right) and fade (0 behind .. 1 ahead) of a positioned record averaged over
    // the listeners; true when the volume is not zero.
    static bool Calculate3dVolumePanAndFade(int32_t iHandle, float* pfVolume, float* pfPan, float* pfFade);
    static float GetCuboidVolumeFalloff(const Tavik_Cuboid3dSoundData* pxCuboid, const Tavik_Vector_3* pxOffset);
    // The radial fall-off factor (0..1) at the nearest listener; outer radius first.
    static float IsPositionInRange(const Tavik_Vector_3& xPosition, float fOuterRadius, float fInnerRadius);
    // The outer radius at which the nearest listener would hear the fall-off factor fTargetVolume; a
    // target of 1 or more beyond the inner radius needs an unbounded radius (1e30).
    static float GetRequiredOuterRadius(const Tavik_Vector_3& xPosition, float fTargetVolume, float fInnerRadius);
    // Whether any listener lies strictly inside the sphere.
    static bool IsSphereInRange(const Tavik_Vector_3& xCentre, float fRadius);
    // The pan of a record that is not positioned: 0.5, or its hard-pan viewport's side of the screen.
    static float Get2dPan(int32_t iHandle);
    // Copies the cameras in use into the listener slots (a step of Update).
    static void RefreshListeners();

    // ---- Streaming channels -------------------------------------------------------------------------------------
    // A channel, or -1 when none is free or the console cannot open the file. Plays nothing yet.
    static int32_t CreateStreamingSound(const char* pszName, SoundGroup eGroup);
    static void PlayStreamingSound(int32_t iHandle, bool bLoop, bool bSecond);
    static void PauseStreamingSound(int32_t iHandle);
    static void ResumeStreamingSound(int32_t iHandle);
    static void StopStreamingSound(int32_t iHandle);
    // Stops and frees the channel.
    static void ReleaseStreamingSound(int32_t iHandle);
    static void StreamingSoundSetVolume(int32_t iHandle, float fVolume);
    static bool StreamingSoundIsReady(int32_t iHandle);
    static bool StreamingSoundIsFinished(int32_t iHandle);
    static float GetStreamingSoundPosition(int32_t iHandle);
    static float GetStreamingSoundLength(int32_t iHandle);
    // Stops every open channel (they stay open) and waits for the console.
    static void EnsureAllStreamingSoundsAreStopped();
    static int32_t GetNumStreamingSoundsInUse();

    // ---- Defined by the game --------------------------------------------------------------------------------------
    // Loads the core bank into the permanent handler; what the resource loader returns.
    static int32_t LoadCoreProjectSounds();
    static bool Project_ShouldLoadSound(Tavik_Sound_ID uID);
    static void Project_Update();
    static bool Project_Adjust3dVolumePanAndFade(int32_t iHandle, float& fVolume, float& fPan, float& fFade);
    static bool Project_Adjust2dVolume(int32_t iHandle, float& fVolume);
    // The engine calls the five hooks above through this table, which starts at the game's definitions
    // (tests replace entries as engine/core/Tavik_ProjectHooks.h describes).
    struct ProjectHooks {
        int32_t (*pfnLoadCoreProjectSounds)();
        bool (*pfnProject_ShouldLoadSound)(Tavik_Sound_ID uID);
        void (*pfnProject_Update)();
        bool (*pfnProject_Adjust3dVolumePanAndFade)(int32_t iHandle, float& fVolume, float& fPan, float& fFade);
        bool (*pfnProject_Adjust2dVolume)(int32_t iHandle, float& fVolume);
    };
    static ProjectHooks s_xProjectHooks;

    // ---- Console half (engine/platform/Tavik_Platform_Sound.cpp) ----------------------------------------------------
    // Voice slots are 0 .. voice count - 1; loaded indices 0..2499.
    static int32_t PlatformInitialise();
    static void PlatformShutdown();
    static void PlatformReset();
    // Everything loaded so far survives level resets at the console.
    static void PlatformSetResetPoint();
    static void PlatformUpdate();
    static bool PlatformLoadSoundFromResource(int32_t iFileHandle, int32_t iSize, int32_t iLoadedIndex);
    static bool PlatformUnloadSound(int32_t iLoadedIndex);
    static bool PlatformCreateSound(int32_t iLoadedIndex, int32_t iVoice, bool bUseEQ, bool bUnused);
    static bool PlatformPlaySound(int32_t iVoice, bool bLoop);
    static bool PlatformDestroySound(int32_t iVoice);
    static bool PlatformSoundIsPlaying(int32_t iVoice);
    static bool PlatformSetSoundVolumePanAndFade(int32_t iVoice, float fVolume, float fPan, float fFade);
    static bool PlatformSetSoundPitch(int32_t iVoice, float fPitch);
    static bool PlatformPauseSound(int32_t iVoice);
    static bool PlatformUnpauseSound(int32_t iVoice);
    static bool PlatformLoadReplaceableSound(int32_t iLoadedIndex);
    static bool PlatformReplaceSound(int32_t iLoadedIndex, int32_t iReplacementIndex);
    static int32_t Platform_GetMaxActiveReplaceableSounds();
    static int32_t Platform_GetReplaceableSoundSize();
    static int32_t Platform_GetMaxSoundsWithEQ();
    static void Platform_SetEQType(int32_t iHandle, EQType eType, float fLevel);
    static void Platform_SetReverb(ReverbType eType);
    static float Platform_GetSoundGroupVolume(SoundGroup eGroup);
    static void Platform_SetSoundGroupVolume(SoundGroup eGroup, float fVolume);
    static int32_t Platform_GetMaxStreamingSounds();
    static bool Platform_CreateStreamingSound(int32_t iHandle, const char* pszName, SoundGroup eGroup);
    static void Platform_PlayStreamingSound(int32_t iHandle, bool bLoop, bool bSecond);
    static void Platform_PauseStreamingSound(int32_t iHandle);
    static void Platform_ResumeStreamingSound(int32_t iHandle);
    static void Platform_StopStreamingSound(int32_t iHandle);
    static void Platform_ReleaseStreamingSound(int32_t iHandle);
    static void Platform_SetStreamingSoundVolume(int32_t iHandle, float fVolume);
    static bool Platform_StreamingSoundIsReady(int32_t iHandle);
    static bool Platform_StreamingSoundIsFinished(int32_t iHandle);
    static float Platform_GetStreamingSoundPosition(int32_t iHandle);
    static float Platform_GetStreamingSoundLength(int32_t iHandle);
    static void Platform_EnsureAllStreamingSoundsAreStopped();
    // The console's registry of streamed-sound files: false when it refuses the file; the loaded
    // index the console registered the sound under, or -1 when it skipped it.
    static bool Platform_InitStreamedSounds(const char* pszPath);
    static int32_t Platform_AddStreamingSoundData(uint32_t uUnused, uint32_t uOffset, uint32_t uSize, Tavik_Sound_ID uID);

    // ---- State --------------------------------------------------------------------------------------------------
    static Tavik_Sound_Handler s_xPermanentHandler;
    static Tavik_Sound_Handler s_xResettableHandler;
    // The handler that loads and looks up: the permanent one while the core bank loads, the
    // resettable one after, none after Shutdown.
    static Tavik_Sound_Handler* s_pxCurrentHandler;
    static Tavik_Sound_Properties* s_pxSoundProperties;
    static Tavik_LoadedSound* s_pxLoadedSounds;
    static uint32_t s_uNextDynamicSIDIndex;
    static Tavik_StreamedSoundFile s_axStreamedSoundFiles[MAX_STREAMED_SOUND_FILES];
    static uint32_t s_uNumStreamedSoundFiles;
    // The files registered while the core bank loaded: kept across level resets, as the console keeps them.
    static uint32_t s_uPermanentStreamedSoundFiles;

    static Tavik_ActiveSoundSample* s_pxActiveSoundList;
    static Tavik_Handle_List* s_pxActiveSoundHandleList;
    static Tavik_Handle_List* s_pxPlayingSoundHandleListWithEQ;
    static Tavik_Handle_List* s_pxPlayingSoundHandleListWithoutEQ;
    static int32_t s_iMaxPlayingSounds;
    static int32_t s_iMaxPlayingSoundsWithEQ;
    static float s_fSoundGroupVolume[NUM_SOUND_GROUPS];
    static Tavik_Handle_List* s_pxEQHandleList;
    static EQType s_aeEQType[NUM_EQ_SLOTS];
    static float s_afEQLevel[NUM_EQ_SLOTS];
    static uint32_t s_uNumSystemPauses;
    static uint32_t s_uNumActivePauses;
    static float s_fPitchScale;
    static bool s_bPitchUsesGameTimeScale;
    static ReverbType s_eCurrentReverbType;
    static bool s_b3dSoundEQDefault;
    static Tavik_Handle_List* s_pxStreamingSoundList;

    // Listeners: one per camera in use, refreshed at the start of every Update.
    static Tavik_Vector_3 s_axSoundCentre[MAX_LISTENERS];
    static Tavik_Matrix_3x3 s_axSoundOrientation[MAX_LISTENERS];
    static int32_t s_iNumSplitScreens;
};
