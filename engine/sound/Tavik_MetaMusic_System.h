// The level's adaptive music: tracks, each with thirteen musical states (an intro, three moods, an
// ending per mood and the transitions between moods) that list music files. Requests from messages,
// music zones and the game edit a short queue of (track, state) entries, which plays one after another
// through the music player, changing on bar boundaries where the data asks for it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/sound/Tavik_MetaMusic_Zone.h"

class Tavik_Chunk_Stream;
struct Tavik_Message;

using Tavik_MetaMusicState = int32_t;
using Tavik_MetaMusic_TrackIndex = int32_t;

struct Tavik_MetaMusic_File {
    Tavik_String m_xName;
    float m_fVolume = 1.0f;
};

class Tavik_MetaMusic {
public:
    static constexpr uint32_t NUM_STATES = 13;
    static constexpr uint32_t NUM_MAIN_STATES = 3;  // states 4, 7 and 10
    static constexpr uint32_t FLAG_SHUFFLE = 0x10000000u;

    struct StateEntry {
        int32_t m_iFirstFile = 0;
        int32_t m_iNumFiles = 0;  // 0: nothing for this state
        float m_fFadeInTime = 0.0f;
        float m_fFadeOutTime = 0.0f;
    };

    Tavik_MetaMusic() = default;
    ~Tavik_MetaMusic() { delete[] m_pxFiles; }
    Tavik_MetaMusic(const Tavik_MetaMusic&) = delete;
    Tavik_MetaMusic& operator=(const Tavik_MetaMusic&) = delete;
    // Moves hand the file array over.
    Tavik_MetaMusic(Tavik_MetaMusic&& xOther) noexcept { *this = static_cast<Tavik_MetaMusic&&>(xOther); }
    Tavik_MetaMusic& operator=(Tavik_MetaMusic&& xOther) noexcept;

    // Takes over a file array (allocated with new[]), freeing any earlier one.
    void SetFiles(Tavik_MetaMusic_File* pxFiles, int32_t iNumFiles);

    Tavik_String m_xName;
    uint32_t m_uID = 0;
    float m_fIdleTimeLimit = 0.0f;
    float m_afTempo[NUM_MAIN_STATES] = {};        // beats per minute of states 4, 7 and 10
    float m_afBeatsPerBar[NUM_MAIN_STATES] = {};
    float m_fVolume = 1.0f;
    StateEntry m_axStates[NUM_STATES];
    int32_t m_iNumFiles = 0;
    Tavik_MetaMusic_File* m_pxFiles = nullptr;
    int32_t m_iDefaultState = 4;
    uint32_t m_uFlags = 0;
};

class Tavik_MetaMusic_Handler {
public:
    // Reads what a music chunk carries after its tracks (the music zones); true on success.
    using TailReader = bool (*)(Tavik_Chunk_Stream& xStream);

    Tavik_MetaMusic_Handler();
    ~Tavik_MetaMusic_Handler();
    Tavik_MetaMusic_Handler(const Tavik_MetaMusic_Handler&) = delete;
    Tavik_MetaMusic_Handler& operator=(const Tavik_MetaMusic_Handler&) = delete;

    // Takes over a track array (allocated with new[]), freeing any earlier one.
    void SetTracks(Tavik_MetaMusic* pxTracks, int32_t iNumTracks);
    void Clear();
    int32_t GetNumTracks() const { return m_iNumTracks; }
    // The track at an index, or null outside the array.
    const Tavik_MetaMusic* GetTrack(int32_t iIndex) const;

    // The zone side installs its reader here; null (none yet) makes a chunk with a tail fail.
    void SetTailReader(TailReader pfnReader) { m_pfnTailReader = pfnReader; }
    TailReader GetTailReader() const { return m_pfnTailReader; }
    uint32_t GetHandlerIndex() const { return m_uHandlerIndex; }

    // The music zones; never null after start-up unless memory ran out.
    Tavik_MetaMusic_ZoneController* GetZoneController() const { return m_pxZoneController; }
    // Replaces the zones by an empty controller.
    void ResetZoneController();

    // The running state in a saved game: version, state, track index, then each zone's data.
    bool WriteToChunkStream(Tavik_Chunk_Stream& xStream) const;
    bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream);

private:
    Tavik_MetaMusic_ZoneController* m_pxZoneController = nullptr;
    int32_t m_iNumTracks = 0;
    Tavik_MetaMusic* m_pxTracks = nullptr;
    TailReader m_pfnTailReader = nullptr;
    uint32_t m_uHandlerIndex = 0;
};

struct Tavik_MetaMusic_QueueEntry {
    Tavik_MetaMusic_TrackIndex m_xTrack = -1;
    Tavik_MetaMusicState m_eState = -1;
    uint8_t m_bBarSync = 0;  // starts on a bar of the entry before it rather than when that ends
};

class Tavik_MetaMusic_System {
public:
    static constexpr int32_t QUEUE_SIZE = 8;
    static constexpr float BAR_GRACE = 0.05f;

    // Statics to their start values, then the game's hook; registers the music chunk's reader.
    static void Initialise();
    // Stops the music at once and frees the tracks and zones.
    static void Shutdown();
    static void Reset();
    static void Update();
    // Pause levels nest with Unpause; the release form stops the music instead of pausing it.
    static void Pause(bool bImmediately);
    static void PauseAndReleaseSound(bool bImmediately);
    static void Unpause();
    // Messages 31, 32 and 119 to 121; short data is ignored.
    static void HandleMessage(const Tavik_Message* pxMessage);

    static void PlayTrack(uint32_t uID, bool bImmediately);
    static void PlayTrackByIndex(const Tavik_MetaMusic_TrackIndex& xIndex, bool bImmediately);
    static void RestartLastTrack();
    static void StopTrack(bool bImmediately);
    // Only the moods 4, 7 and 10 are targets.
    static void ChangeState(Tavik_MetaMusicState eTarget);
    static float GetFadeTime(Tavik_MetaMusic_TrackIndex xCurrent, Tavik_MetaMusicState eCurrentState,
                             Tavik_MetaMusic_TrackIndex xNext, Tavik_MetaMusicState eNextState, bool bBarSync);
    static Tavik_MetaMusicState GetTransitionState(Tavik_MetaMusicState eFrom, Tavik_MetaMusicState eTo);
    // The first bar line at or after a playing position (a line up to BAR_GRACE behind still counts);
    // without bar timing (a tempo or beat count of 0, or not a number) the position itself.
    static float GetBarTransition(float fPosition, float fTempo, float fBeatsPerBar);

    // For the game's zones: the music as it will stand once the queue has played, a request folded into
    // such a record, and putting it back.
    static void CalculateFinalDummyState(uint32_t& uLastID, uint32_t& uTrackID, Tavik_MetaMusicState& eState);
    static void UpdateDummyState(uint32_t& uLastID, uint32_t& uTrackID, Tavik_MetaMusicState& eState,
                                 const Tavik_Message* pxMessage);
    static void RestoreSystemState(uint32_t uLastID, uint32_t uTrackID, Tavik_MetaMusicState eState);

    static bool IsMainState(Tavik_MetaMusicState eState) { return eState == 4 || eState == 7 || eState == 10; }
    static bool IsEndingState(Tavik_MetaMusicState eState) { return eState >= 1 && eState <= 3; }
    // The track at an index (none outside the array), the index of an id (-1 for none).
    static const Tavik_MetaMusic* ResolveTrack(Tavik_MetaMusic_TrackIndex xIndex);
    static Tavik_MetaMusic_TrackIndex GetTrackIndex(uint32_t uID);
    // The track's default state, 4 when it does not resolve or names no state.
    static Tavik_MetaMusicState GetDefaultState(Tavik_MetaMusic_TrackIndex xIndex);

    // Queue views for tests and the saved state.
    static int32_t GetQueueLength() { return s_iQueueLength; }
    static const Tavik_MetaMusic_QueueEntry& GetQueueEntry(int32_t iIndex) {
        return s_axQueue[(s_iQueuePosition + iIndex) % QUEUE_SIZE];
    }
    static Tavik_MetaMusic_QueueEntry GetLastEntry();

    // Defined by the game (game/sound/KX_Project_MetaMusic_System.cpp), called through the table below.
    static void Project_Initialise();
    static void Project_Update();
    static void Project_Shutdown();
    static bool Project_HandleMessage(const Tavik_Message* pxMessage);
    static int32_t Project_GetNumberOfAttackingNPCs();
    struct ProjectHooks {
        void (*pfnProject_Initialise)();
        void (*pfnProject_Update)();
        void (*pfnProject_Shutdown)();
        bool (*pfnProject_HandleMessage)(const Tavik_Message* pxMessage);
        int32_t (*pfnProject_GetNumberOfAttackingNPCs)();
    };
    static ProjectHooks s_xProjectHooks;

    static Tavik_MetaMusic_Handler s_xHandler;
    static Tavik_MetaMusic_TrackIndex s_xCurrentTrack;
    static Tavik_MetaMusicState s_eCurrentState;
    static Tavik_MetaMusic_TrackIndex s_xLastTrackRequested;
    static uint32_t s_uCurrentFilenameHash;
    static float s_fIdleTimer;
    static float s_fTransitionPosition;
    static float s_fPreviousPosition;
    static int32_t s_iPauseCount;
    static bool s_bPausedMusicSystem;
    static Tavik_MetaMusic_QueueEntry s_axQueue[QUEUE_SIZE];
    static int32_t s_iQueuePosition;
    static int32_t s_iQueueLength;
    static uint32_t s_uZone_TriggerLevel;
    static uint32_t s_uZone_CurrentID;
    static uint32_t s_uZone_CurrentHandler;
    static float s_fZone_Timer;
    static bool s_bZone_HasStoredState;
    static uint32_t s_uZone_StoredLastTrackHash;
    static uint32_t s_uZone_StoredTrackHash;
    static Tavik_MetaMusicState s_eZone_StoredTrackState;

private:
    friend class Tavik_MetaMusic_Handler;  // its saved state rebuilds the queue
    static void SetStartValues();
    static void UpdateForHandler(uint32_t uHandlerIndex, Tavik_MetaMusic_Handler* pxHandler);
    static void UpdateMusicZones(Tavik_MetaMusic_Handler* pxHandler);
    static void PlayNextInQueue();
    // Works out where the playing file hands over to the queue's head and hands over there.
    static void AdvanceQueue(const Tavik_MetaMusic* pxTrack);
    static void StoreZoneState();
    static void RestoreZoneState();
    static void ClearQueue();
    static void Append(Tavik_MetaMusic_TrackIndex xTrack, Tavik_MetaMusicState eState, bool bBarSync);
    // Keeps the entries up to and including the n-th (-1: the current track, which empties the queue).
    static void TrimAfter(int32_t iEntry);
    static void ForgetCurrentTrack();
};
