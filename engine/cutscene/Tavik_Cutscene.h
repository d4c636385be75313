// One cutscene: a named scene with its own clock, made of actors that follow tracks and events that
// fire at set times. It may own the camera, stream a sound track, show a subtitle and, at its end,
// send a block of static messages. The game's kinds (types from 1000) derive from it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"

class Tavik_Chunk_Header;
class Tavik_Chunk_Stream;
class Tavik_Cutscene_Actor;
class Tavik_Cutscene_Actor_Camera;
class Tavik_Cutscene_Event;

// A sparse table of names addressed by index (skin names, animation names and their files).
struct Tavik_Cutscene_StringTable {
    static constexpr int32_t kInitialCapacity = 8;

    Tavik_Cutscene_StringTable();
    ~Tavik_Cutscene_StringTable();
    Tavik_Cutscene_StringTable(const Tavik_Cutscene_StringTable&) = delete;
    Tavik_Cutscene_StringTable& operator=(const Tavik_Cutscene_StringTable&) = delete;

    // Drops every entry and makes room for the given number (false, with no storage, when it cannot be had).
    bool Resize(int32_t capacity);
    // Doubles the capacity keeping the entries; false when the memory cannot be had.
    bool Grow();
    // The entry at an index; an index outside the table reads the first entry; null for an empty table.
    const char* Get(int32_t index) const;
    // The first slot without storage, or -1 when every slot has storage.
    int32_t FirstEmptySlot() const;
    // The highest index whose entry has storage, -1 when none.
    int32_t HighestStoredIndex() const;
    // Frees the entry at an index inside the table that is in use (one fewer in use); nothing otherwise.
    void EmptyEntry(int32_t index);

    Tavik_String* m_pxEntries = nullptr;
    int32_t m_iCount = 0;
    int32_t m_iCapacity = 0;

private:
    // Frees the entries and the storage (none left).
    void ReleaseStorage();

    // Room for the first kInitialCapacity entries inside the table, so that a cutscene's four tables
    // cost no allocation until one of them needs more.
    Tavik_String m_axOwnRoom[kInitialCapacity];
};

class Tavik_Cutscene {
public:
    static constexpr int32_t kFirstGameType = 1000;
    static constexpr uint32_t kNoMessageBlock = 0xFFFF;

    static constexpr uint32_t kFlagDurationFromTracks = 0x1;
    static constexpr uint32_t kFlagLoop = 0x2;
    static constexpr uint32_t kFlagWidescreenBars = 0x4;
    static constexpr uint32_t kFlagInitialCutscene = 0x8;
    static constexpr uint32_t kFlagIgnoreModuleLinking = 0x10;
    static constexpr uint32_t kFlagSkippable = 0x200;
    static constexpr uint32_t kFlagSendAllMessages = 0x400;
    static constexpr uint32_t kDefaultFlags = kFlagWidescreenBars | kFlagSkippable;

    // Counts and table indices from a file above this are refused.
    static constexpr int32_t kMaxCount = 1024;
    // A sound-track name longer than this has no track (it would not fit the localised name buffer).
    static constexpr uint32_t kSoundNameCapacity = 256;
    // Set while the editing tools play a cutscene: the game then leaves the other sounds running.
    static bool ToolsPlayback;

    struct Profile {
        bool m_bEnabled = false;
        uint32_t m_uTotalTriangles = 0;
        uint32_t m_uMostTriangles = 0;
        float m_fLowestFrameRate = 1.0e30f;
        float m_fFrameRateSum = 0.0f;
        uint32_t m_uFrames = 0;
    };

    // The game's kinds come from its hook; tests install another one here.
    struct ProjectHooks {
        Tavik_Cutscene* (*pfnProject_AllocateCutscene)(int32_t type, const Tavik_String& name);
    };
    static ProjectHooks s_xProjectHooks;
    static Tavik_Cutscene* Project_AllocateCutscene(int32_t type, const Tavik_String& name);
    // The horizontal field of view, in radians, a camera starts with when its record names none.
    static float Project_GetDefaultInitialFOV();

    // The game's hook first; type 0 is this class; any other type gives null.
    static Tavik_Cutscene* AllocateCutscene(int32_t type, const Tavik_String& name);

    explicit Tavik_Cutscene(const Tavik_String& name);
    virtual ~Tavik_Cutscene();
    Tavik_Cutscene(const Tavik_Cutscene&) = delete;
    Tavik_Cutscene& operator=(const Tavik_Cutscene&) = delete;

    virtual void PreDestructionCleanup();
    virtual void Initialise();
    virtual void Finish();
    virtual void SkipToEndOfCutscene();
    virtual float GetVolume() const { return 1.0f; }
    virtual void PerformEndOfCutsceneTasks();
    // A negative step stands for the frame's game step.
    virtual void Update(float step);
    virtual void Render();
    virtual void RenderShadows();
    virtual void RenderSubtitle(const char16_t* text, float fade) const;
    virtual bool ShouldRenderWidescreenBars() const;
    virtual bool IsAllowedToPlay() const { return true; }
    virtual bool ShouldUseSoundTrack() const { return m_bHasSoundTrack; }
    virtual int32_t GetCutsceneType() const { return 0; }
    virtual void SetProfiling(bool on);
    // Reads the payload behind the name, type and server-flag word; false on anything malformed.
    virtual bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream);
    virtual void SaveToChunk(char*& cursor);
    virtual uint32_t GetChunkSize();
    virtual bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const;
    virtual void LocaliseSoundName(const char* name, char* buffer, uint32_t capacity) const;
    virtual bool CutsceneSoundTrackIsExclusive() const { return true; }

    // Fast-forwards a playing cutscene to a time in one catch-up step (an earlier time restarts it).
    void AdvanceToTime(float time);
    void SetSubtitle(uint32_t textId, float endTime);
    void RenderSubtitles();
    // The subtitle's opacity now (0 to 1), and false when none shows.
    bool GetSubtitleFade(float& fade) const;
    // Top of the subtitle rectangle as a fraction of the screen: inside the lower bar when it is taller
    // than an eighth of the screen.
    static float GetSubtitleTop();
    // Kinds that hold the camera without camera actors answer for themselves.
    virtual bool ControlsCamera() const;
    bool WouldCutsceneBePlayingAtThisTime(float time) const;
    void SendAllMessages();
    Tavik_Cutscene_Actor* FindCutsceneActor(uint32_t guid) const;
    Tavik_Cutscene_Actor* GetActorByName(const char* name) const;
    Tavik_Cutscene_Actor* GetActorByNameIgnoringCase(const char* name) const;
    bool SetActiveCamera(Tavik_Cutscene_Actor_Camera* camera);

    // Sizes the actor and event arrays (all slots empty); false when a count is outside 0..1024 or the
    // memory cannot be had.
    bool AllocateSlots(int32_t actorCount, int32_t eventCount);
    // Stores a loaded part in the next free slot; false when every slot is taken.
    bool AddActor(Tavik_Cutscene_Actor* actor);
    bool AddEvent(Tavik_Cutscene_Event* event);

    const Tavik_String& GetName() const { return m_xName; }
    uint32_t GetNameHash() const { return m_uNameHash; }
    bool IsPlaying() const { return m_bPlaying; }
    bool HasPlayed() const { return m_bHasPlayed; }
    bool IsServerCutscene() const { return m_bServerFlag; }
    bool IsCatchingUp() const { return m_bCatchingUp; }
    float GetCurrentTime() const { return m_fCurrentTime; }
    float GetStartTime() const { return m_fStartTime; }
    float GetDuration() const { return m_fDuration; }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetConditionMask() const { return m_uConditionMask; }
    void SetConditionMask(uint32_t mask) { m_uConditionMask = mask; }
    uint32_t GetEndMessageBlock() const { return m_usEndMessageBlock; }
    int32_t GetActorCount() const { return m_iActorCount; }
    int32_t GetEventCount() const { return m_iEventCount; }
    int32_t GetActorCapacity() const { return m_iActorCapacity; }
    int32_t GetEventCapacity() const { return m_iEventCapacity; }
    Tavik_Cutscene_Actor* GetActor(int32_t index) const;
    Tavik_Cutscene_Event* GetEvent(int32_t index) const;
    Tavik_Cutscene_Actor_Camera* GetActiveCamera() const { return m_pxActiveCamera; }
    const Profile* GetProfile() const { return m_pxProfile; }
    int32_t GetSoundTrackHandle() const { return m_iSoundTrackHandle; }
    bool IsSoundTrackWaiting() const { return m_bSoundTrackWaiting; }
    uint32_t GetSubtitleTextId() const { return m_uSubtitleTextId; }

    // Run-time setters for the game's kinds, controllers and tests.
    void SetDuration(float duration);
    void SetStartTime(float startTime);
    void SetFlags(uint32_t flags) { m_uFlags = flags; }
    void SetEndMessageBlock(uint32_t block) { m_usEndMessageBlock = static_cast<uint16_t>(block); }
    void SetServerFlag(bool server) { m_bServerFlag = server; }
    bool SetSoundTrack(const char* name);

    Tavik_String m_xFolderName;
    Tavik_Cutscene_StringTable m_xSkinNames;
    Tavik_Cutscene_StringTable m_xSkinFileNames;
    Tavik_Cutscene_StringTable m_xAnimationNames;
    Tavik_Cutscene_StringTable m_xAnimationFileNames;
    float m_afHeaderVector[3] = {0.0f, 0.0f, 0.0f};
    float m_fSoundTrackVolume = 1.0f;

protected:
    Tavik_String m_xName;
    uint32_t m_uNameHash = 0;
    int32_t m_iActorCount = 0;
    int32_t m_iActorCapacity = 0;
    Tavik_Cutscene_Actor** m_ppxActors = nullptr;
    int32_t m_iEventCount = 0;
    int32_t m_iEventCapacity = 0;
    Tavik_Cutscene_Event** m_ppxEvents = nullptr;
    Tavik_String m_xSoundTrackName;
    int32_t m_iSoundTrackHandle = -1;
    float m_fStartTime = 0.0f;
    float m_fDuration = 0.0f;
    uint32_t m_uFlags = kDefaultFlags;
    bool m_bServerFlag = false;
    uint16_t m_usEndMessageBlock = kNoMessageBlock;
    bool m_bPlaying = false;
    bool m_bHasPlayed = false;
    float m_fCurrentTime = 0.0f;
    bool m_bHasSoundTrack = false;
    bool m_bUpdated = false;
    uint32_t m_uSubtitleTextId = 0;
    float m_fSubtitleStartTime = 0.0f;
    float m_fSubtitleEndTime = 0.0f;
    bool m_bSoundTrackWaiting = false;
    bool m_bCatchingUp = false;
    uint32_t m_uConditionMask = 0xFFFFFFFFu;
    Tavik_Cutscene_Actor_Camera* m_pxActiveCamera = nullptr;
    Profile* m_pxProfile = nullptr;
    mutable int32_t m_iCameraActorCount = -1;
    // Whether this start took the camera flag, so that the end clears it even when camera control was
    // switched off while the cutscene played.
    bool m_bTookCameraControl = false;

private:
    void StartSoundTrack();
    void DestroyParts();
};
