/*
 * Plays a level's adaptive music as a sequence of states: an intro (0), endings (1 to 3), moods
 * (4, 7 and 10) and transitions between moods. Play and state requests rewrite a ring queue of
 * track and state pairs; the frame update times the change, and PlayNextInQueue hands a file to
 * the music player. While a zone holds the music, ordinary requests change a stored state that is
 * restored when the zone lets go. The queue names tracks by index, with -1 for none; messages and
 * stored states use track ids, with 0 for none.
 */
#include "engine/sound/Tavik_MetaMusic_System.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_Chunk_MetaMusic.h"
#include "engine/sound/Tavik_Msg_Music.h"
#include "engine/sound/Tavik_Music_System.h"


// Copies the plain fields but moves the file array: SetFiles frees this track's old files and
// takes the other's pointer, and the other is then emptied so that the array has one owner.
// Assigning a track to itself must return early, or the last steps would empty it.
Tavik_MetaMusic& Tavik_MetaMusic::operator=(Tavik_MetaMusic&& xOther) noexcept {
    if (this == &xOther) {
        return *this;
    }
    m_xName = xOther.m_xName;
    m_uID = xOther.m_uID;
    m_fIdleTimeLimit = xOther.m_fIdleTimeLimit;
    for (uint32_t u = 0; u < NUM_MAIN_STATES; ++u) {
        m_afTempo[u] = xOther.m_afTempo[u];
        m_afBeatsPerBar[u] = xOther.m_afBeatsPerBar[u];
    }
    m_fVolume = xOther.m_fVolume;
    for (uint32_t u = 0; u < NUM_STATES; ++u) {
        m_axStates[u] = xOther.m_axStates[u];
    }
    SetFiles(xOther.m_pxFiles, xOther.m_iNumFiles);
    xOther.m_pxFiles = nullptr;
    xOther.m_iNumFiles = 0;
    m_iDefaultState = xOther.m_iDefaultState;
    m_uFlags = xOther.m_uFlags;
    return *this;
}

// Takes ownership of an array made with new[]. Handing back the array already held keeps it and
// changes just the count, and a null pointer forces the count to 0 whatever was passed.
void Tavik_MetaMusic::SetFiles(Tavik_MetaMusic_File* pxFiles, int32_t iNumFiles) {
    if (pxFiles != m_pxFiles) {
        delete[] m_pxFiles;
    }
    m_pxFiles = pxFiles;
    m_iNumFiles = pxFiles != nullptr ? iNumFiles : 0;
}

// Takes ownership of an array made with new[]. The array must not be the one already held, because
// Clear frees that one first.
void Tavik_MetaMusic_Handler::SetTracks(Tavik_MetaMusic* pxTracks, int32_t iNumTracks) {
    Clear();
    m_pxTracks = pxTracks;
    m_iNumTracks = pxTracks != nullptr ? iNumTracks : 0;
}

void Tavik_MetaMusic_Handler::Clear() {
    delete[] m_pxTracks;
    m_pxTracks = nullptr;
    m_iNumTracks = 0;
}

// Returns null for an index outside the tracks. The -1 that stands for no track thus gives null
// without a test of its own.
const Tavik_MetaMusic* Tavik_MetaMusic_Handler::GetTrack(int32_t iIndex) const {
    return iIndex >= 0 && iIndex < m_iNumTracks ? &m_pxTracks[iIndex] : nullptr;
}

Tavik_MetaMusic_Handler::Tavik_MetaMusic_Handler() { ResetZoneController(); }

Tavik_MetaMusic_Handler::~Tavik_MetaMusic_Handler() {
    Clear();
    delete m_pxZoneController;
}

// Replaces the zones with a new controller. The allocation may fail and leave a null pointer,
// which is why users of the controller test it first.
void Tavik_MetaMusic_Handler::ResetZoneController() {
    delete m_pxZoneController;
    m_pxZoneController = new (std::nothrow) Tavik_MetaMusic_ZoneController();
}

// Saves where the music is heading, not the exact file or position. If a zone holds the music, the
// stored request is written, so that a load goes back to the level's own music and not to the
// zone's; otherwise it is the last queue entry, or the current state when the queue is empty. The
// zones' own data follows after their count.
bool Tavik_MetaMusic_Handler::WriteToChunkStream(Tavik_Chunk_Stream& xStream) const {
    using MM = Tavik_MetaMusic_System;
    Tavik_MetaMusicState eState = -1;
    Tavik_MetaMusic_TrackIndex xTrack = -1;
    if (MM::s_bZone_HasStoredState) {
        eState = MM::s_eZone_StoredTrackState;
        xTrack = MM::s_uZone_StoredTrackHash != 0 ? MM::GetTrackIndex(MM::s_uZone_StoredTrackHash) : -1;
    } else {
        const Tavik_MetaMusic_QueueEntry xLast = MM::GetLastEntry();
        eState = xLast.m_eState;
        xTrack = xLast.m_xTrack;
    }
    const int32_t iZones = m_pxZoneController != nullptr ? m_pxZoneController->GetNumZones() : 0;
    xStream << int32_t(0) << eState << xTrack << iZones;
    for (int32_t i = 0; i < iZones; ++i) {
        m_pxZoneController->GetMusicZone(i)->WriteInGameDataToChunkStream(xStream);
    }
    return !xStream.IsInError();
}

// Reads what WriteToChunkStream wrote, in the same order. The track was saved as an index, so a
// load relies on the level holding its tracks in the same order as when it was saved.
bool Tavik_MetaMusic_Handler::ReadFromChunkStream(Tavik_Chunk_Stream& xStream) {
    using MM = Tavik_MetaMusic_System;
    int32_t iVersion = 0;
    Tavik_MetaMusicState eState = -1;
    Tavik_MetaMusic_TrackIndex xTrack = -1;
    xStream >> iVersion >> eState >> xTrack;
    // The queue and the current track are dropped before the error test, so short data leaves no
    // music queued instead of the old queue.
    MM::ClearQueue();
    MM::s_xCurrentTrack = -1;
    MM::s_eCurrentState = -1;
    if (xStream.IsInError()) {
        return false;
    }
    // A saved state indexes the thirteen state entries: anything else is not queued.
    if (eState >= 0 && eState < static_cast<int32_t>(Tavik_MetaMusic::NUM_STATES) && xTrack != -1) {
        MM::Append(xTrack, eState, true);
    }
    int32_t iZones = 0;
    if (!xStream.ReadS32(iZones)) {
        return false;
    }
    if (m_pxZoneController == nullptr || iZones != m_pxZoneController->GetNumZones()) {
        return true;  // the level's zones changed: their saved data is left unread
    }
    for (int32_t i = 0; i < iZones; ++i) {
        if (!m_pxZoneController->GetMusicZone(i)->ReadInGameDataFromChunkStream(xStream)) {
            return false;
        }
    }
    return true;
}

// ---- The system -------------------------------------------------------------------------------------------------

using MM = Tavik_MetaMusic_System;
using Music = Tavik_Music_System;

Tavik_MetaMusic_Handler Tavik_MetaMusic_System::s_xHandler;
Tavik_MetaMusic_System::ProjectHooks Tavik_MetaMusic_System::s_xProjectHooks = {
    &Tavik_MetaMusic_System::Project_Initialise,
    &Tavik_MetaMusic_System::Project_Update,
    &Tavik_MetaMusic_System::Project_Shutdown,
    &Tavik_MetaMusic_System::Project_HandleMessage,
    &Tavik_MetaMusic_System::Project_GetNumberOfAttackingNPCs,
};
Tavik_MetaMusic_TrackIndex Tavik_MetaMusic_System::s_xCurrentTrack = -1;
Tavik_MetaMusicState Tavik_MetaMusic_System::s_eCurrentState = -1;
Tavik_MetaMusic_TrackIndex Tavik_MetaMusic_System::s_xLastTrackRequested = -1;
// Hash of the file this system last started, 0 for none. UpdateForHandler compares it with the
// player's hash to notice that something else has started music.
uint32_t Tavik_MetaMusic_System::s_uCurrentFilenameHash = 0;
float Tavik_MetaMusic_System::s_fIdleTimer = 0.0f;
// Position in the current file at which the next queue entry starts. A negative value means it has
// not been worked out for the entry at the head.
float Tavik_MetaMusic_System::s_fTransitionPosition = -1.0f;
float Tavik_MetaMusic_System::s_fPreviousPosition = 0.0f;
// Number of pauses not yet undone; the frame update does nothing while it is not 0.
int32_t Tavik_MetaMusic_System::s_iPauseCount = 0;
// True while the player is paused by this system. It is false after the sound was released, and
// Unpause uses that to choose between resuming and starting a new file.
bool Tavik_MetaMusic_System::s_bPausedMusicSystem = false;
Tavik_MetaMusic_QueueEntry Tavik_MetaMusic_System::s_axQueue[QUEUE_SIZE];
// Slot of the queue's head. The entries run from here for s_iQueueLength slots and wrap round at
// QUEUE_SIZE.
int32_t Tavik_MetaMusic_System::s_iQueuePosition = 0;
int32_t Tavik_MetaMusic_System::s_iQueueLength = 0;
uint32_t Tavik_MetaMusic_System::s_uZone_TriggerLevel = 0;
uint32_t Tavik_MetaMusic_System::s_uZone_CurrentID = 0;
uint32_t Tavik_MetaMusic_System::s_uZone_CurrentHandler = 0;
float Tavik_MetaMusic_System::s_fZone_Timer = 0.0f;
// True while a zone holds the music. The three stored values below describe what to return to and
// mean something only while this is set.
bool Tavik_MetaMusic_System::s_bZone_HasStoredState = false;
uint32_t Tavik_MetaMusic_System::s_uZone_StoredLastTrackHash = 0;
uint32_t Tavik_MetaMusic_System::s_uZone_StoredTrackHash = 0;
Tavik_MetaMusicState Tavik_MetaMusic_System::s_eZone_StoredTrackState = -1;

namespace {

// Times, tempi and volumes from level data: negative or not a number counts as 0, so nothing undefined
// reaches the bar timing or a stream's volume.
float Sane(float fValue) { return std::isfinite(fValue) && fValue > 0.0f ? fValue : 0.0f; }

// Must hold before a state is used as an index into the state entries or the tables below, since
// states can come from level data, saves and messages.
bool IsStateIndex(Tavik_MetaMusicState eState) {
    return eState >= 0 && eState < static_cast<int32_t>(Tavik_MetaMusic::NUM_STATES);
}

// The mood a state leads to (-1 for endings and non-states); the intro leads to the default state.
Tavik_MetaMusicState MoodOf(Tavik_MetaMusicState eState, Tavik_MetaMusic_TrackIndex xTrack) {
    // A transition counts as the mood it leads to: state 5 goes from 4 to 7 and gives 7, state 11
    // goes from 10 to 4 and gives 4. The -2 for the intro is not returned, because state 0 is
    // answered by the default state.
    static constexpr Tavik_MetaMusicState kMoods[Tavik_MetaMusic::NUM_STATES] = {-2, -1, -1, -1, 4, 7, 10,
                                                                                7,  4,  10, 10, 4, 7};
    if (!IsStateIndex(eState)) {
        return -1;
    }
    if (eState == 0) {
        return MM::GetDefaultState(xTrack);
    }
    return kMoods[eState];
}

// The ending a state closes with; the intro closes with its default state's ending.
Tavik_MetaMusicState EndingOf(Tavik_MetaMusicState eState, Tavik_MetaMusic_TrackIndex xTrack) {
    // Moods 4, 7 and 10 close with 1, 2 and 3, and a transition closes as the mood it leads to:
    // state 6, from 4 to 10, gives 3. Endings give themselves.
    static constexpr Tavik_MetaMusicState kEndings[Tavik_MetaMusic::NUM_STATES] = {1, 1, 2, 3, 1, 2, 3,
                                                                                  2, 1, 3, 3, 1, 2};
    if (!IsStateIndex(eState)) {
        return 1;
    }
    if (eState == 0) {
        const Tavik_MetaMusicState eDefault = MM::GetDefaultState(xTrack);
        return eDefault == 0 ? 1 : kEndings[eDefault];
    }
    return kEndings[eState];
}

// Gives null for a missing track as well as for a state outside the table, so the helpers below
// can pass on unresolved tracks and -1 states.
const Tavik_MetaMusic::StateEntry* EntryOf(const Tavik_MetaMusic* pxTrack, Tavik_MetaMusicState eState) {
    return pxTrack != nullptr && IsStateIndex(eState) ? &pxTrack->m_axStates[eState] : nullptr;
}

// False also for an unknown track or state, so callers can use it as the one test for whether an
// entry can be played.
bool HasFiles(Tavik_MetaMusic_TrackIndex xTrack, Tavik_MetaMusicState eState) {
    const Tavik_MetaMusic::StateEntry* pxEntry = EntryOf(MM::ResolveTrack(xTrack), eState);
    return pxEntry != nullptr && pxEntry->m_iNumFiles > 0;
}

float FadeIn(const Tavik_MetaMusic* pxTrack, Tavik_MetaMusicState eState) {
    const Tavik_MetaMusic::StateEntry* pxEntry = EntryOf(pxTrack, eState);
    return pxEntry != nullptr ? Sane(pxEntry->m_fFadeInTime) : 0.0f;
}

float FadeOut(const Tavik_MetaMusic* pxTrack, Tavik_MetaMusicState eState) {
    const Tavik_MetaMusic::StateEntry* pxEntry = EntryOf(pxTrack, eState);
    return pxEntry != nullptr ? Sane(pxEntry->m_fFadeOutTime) : 0.0f;
}

// Gives the place of a mood in the tempo and beats arrays, or -1 for states that have no bar
// timing.
int32_t MainSlot(Tavik_MetaMusicState eState) { return eState == 4 ? 0 : eState == 7 ? 1 : eState == 10 ? 2 : -1; }

}  // namespace

// ---- Lookups ----------------------------------------------------------------------------------------------------

const Tavik_MetaMusic* Tavik_MetaMusic_System::ResolveTrack(Tavik_MetaMusic_TrackIndex xIndex) {
    // Indexes refer to the tracks of handler 0; for another handler index there is no track to
    // find.
    return s_xHandler.GetHandlerIndex() == 0 ? s_xHandler.GetTrack(xIndex) : nullptr;
}

// Searches in order, so with a duplicate id the first track wins. An unknown id gives -1.
Tavik_MetaMusic_TrackIndex Tavik_MetaMusic_System::GetTrackIndex(uint32_t uID) {
    for (int32_t i = 0; i < s_xHandler.GetNumTracks(); ++i) {
        if (s_xHandler.GetTrack(i)->m_uID == uID) {
            return i;
        }
    }
    return -1;
}

// The result is a usable state index even for an unknown track, so callers may index a table with
// it unchecked.
Tavik_MetaMusicState Tavik_MetaMusic_System::GetDefaultState(Tavik_MetaMusic_TrackIndex xIndex) {
    const Tavik_MetaMusic* pxTrack = ResolveTrack(xIndex);
    // A default state that names none of the thirteen entries reads as the first mood.
    if (pxTrack == nullptr || !IsStateIndex(pxTrack->m_iDefaultState)) {
        return 4;
    }
    return pxTrack->m_iDefaultState;
}

// Expects two different moods. Any other pair, such as one with a state that is no mood, gets 5.
Tavik_MetaMusicState Tavik_MetaMusic_System::GetTransitionState(Tavik_MetaMusicState eFrom, Tavik_MetaMusicState eTo) {
    if (eFrom == 4 && eTo == 7) return 5;
    if (eFrom == 4 && eTo == 10) return 6;
    if (eFrom == 7 && eTo == 4) return 8;
    if (eFrom == 7 && eTo == 10) return 9;
    if (eFrom == 10 && eTo == 4) return 11;
    if (eFrom == 10 && eTo == 7) return 12;
    return 5;
}

// Chooses whose fade applies. Between different tracks it is the next state's fade-in if nothing
// plays or the change is on a bar, else the fade-out of the current state's ending. Within one
// track, a change of mood takes the fade-in of the transition: from 4 to 10 that is state 6.
// Unresolved tracks count as none, so two of them give 0.
float Tavik_MetaMusic_System::GetFadeTime(Tavik_MetaMusic_TrackIndex xCurrent, Tavik_MetaMusicState eCurrentState,
                                          Tavik_MetaMusic_TrackIndex xNext, Tavik_MetaMusicState eNextState,
                                          bool bBarSync) {
    const Tavik_MetaMusic* pxCurrent = ResolveTrack(xCurrent);
    const Tavik_MetaMusic* pxNext = ResolveTrack(xNext);
    if (pxCurrent == nullptr && pxNext == nullptr) {
        return 0.0f;
    }
    if (pxCurrent != pxNext) {
        if (pxCurrent == nullptr) {
            return FadeIn(pxNext, eNextState);
        }
        if (pxNext == nullptr || !bBarSync) {
            return FadeOut(pxCurrent, EndingOf(eCurrentState, xCurrent));
        }
        return FadeIn(pxNext, eNextState);
    }
    if (IsMainState(eCurrentState)) {
        if (IsMainState(eNextState)) {
            return FadeIn(pxNext, eCurrentState == eNextState ? eNextState
                                                               : GetTransitionState(eCurrentState, eNextState));
        }
        return FadeIn(pxNext, eNextState);
    }
    // The current state is an intro, an ending or a transition here. Without bar sync its own
    // fade-in time is used for the change into the next state.
    return bBarSync ? FadeIn(pxNext, eNextState) : FadeIn(pxCurrent, eCurrentState);
}

// Finds the bar line to change on. At tempo 120 with 4 beats a bar lasts 60 / 120 * 4 = 2 seconds;
// position 5 lies in the bar that began at 4, so the answer is 6 unless 4 + BAR_GRACE reaches 5.
// Within the grace the line just passed is returned, which lets the change happen at once.
float Tavik_MetaMusic_System::GetBarTransition(float fPosition, float fTempo, float fBeatsPerBar) {
    const float fBar = Sane(fTempo) > 0.0f ? 60.0f / fTempo * Sane(fBeatsPerBar) : 0.0f;
    // Without a usable bar length the position itself is returned, which means to change now. It
    // also keeps the division below from dividing by zero.
    if (!(fBar > 0.0f) || !std::isfinite(fBar)) {
        return fPosition;
    }
    float fTransition = fBar * std::trunc(fPosition / fBar);
    if (fTransition + BAR_GRACE < fPosition) {
        fTransition += fBar;
    }
    return fTransition;
}

// ---- The queue --------------------------------------------------------------------------------------------------

void Tavik_MetaMusic_System::ClearQueue() {
    // The slots and the head stay as they are, since the length alone says what is valid. The
    // transition time belongs to the old head and must go with it.
    s_iQueueLength = 0;
    s_fTransitionPosition = -1.0f;
}

void Tavik_MetaMusic_System::Append(Tavik_MetaMusic_TrackIndex xTrack, Tavik_MetaMusicState eState, bool bBarSync) {
    if (s_iQueueLength >= QUEUE_SIZE) {
        return;  // a full queue drops further requests
    }
    // The first free slot lies one past the last entry, wrapped round the end of the array.
    Tavik_MetaMusic_QueueEntry& xEntry = s_axQueue[(s_iQueuePosition + s_iQueueLength) % QUEUE_SIZE];
    xEntry.m_xTrack = xTrack;
    xEntry.m_eState = eState;
    xEntry.m_bBarSync = bBarSync ? 1 : 0;
    ++s_iQueueLength;
}

// Keeps entries 0 to iEntry, so TrimAfter(1) leaves two of four and TrimAfter(-1) empties the
// queue. The transition time is reset only when the queue becomes empty; otherwise the head is the
// same entry and its timing still holds.
void Tavik_MetaMusic_System::TrimAfter(int32_t iEntry) {
    s_iQueueLength = iEntry + 1 < s_iQueueLength ? iEntry + 1 : s_iQueueLength;
    if (s_iQueueLength == 0) {
        s_fTransitionPosition = -1.0f;
    }
}

// Tells where the music will end up once the queue has played out. With an empty queue that is the
// current state, or -1 for both values when nothing plays.
Tavik_MetaMusic_QueueEntry Tavik_MetaMusic_System::GetLastEntry() {
    if (s_iQueueLength > 0) {
        return GetQueueEntry(s_iQueueLength - 1);
    }
    Tavik_MetaMusic_QueueEntry xEntry;
    xEntry.m_xTrack = s_xCurrentTrack;
    xEntry.m_eState = s_eCurrentState;
    return xEntry;
}

// Clears just the record of what plays: the player is not stopped and the queue is kept, so
// callers deal with those themselves.
void Tavik_MetaMusic_System::ForgetCurrentTrack() {
    s_xCurrentTrack = -1;
    s_eCurrentState = -1;
    s_uCurrentFilenameHash = 0;
}

// ---- Requests ---------------------------------------------------------------------------------------------------

void Tavik_MetaMusic_System::PlayTrack(uint32_t uID, bool bImmediately) {
    PlayTrackByIndex(GetTrackIndex(uID), bImmediately);
}

void Tavik_MetaMusic_System::PlayTrackByIndex(const Tavik_MetaMusic_TrackIndex& xIndex, bool bImmediately) {
    // The reference may name one of the system's own variables, as when RestartLastTrack passes
    // s_xLastTrackRequested, and the code below writes to such variables. The copy stays fixed.
    const Tavik_MetaMusic_TrackIndex xTrack = xIndex;
    if (ResolveTrack(xTrack) == nullptr) {
        return;  // an id that matches no track neither plays nor stops anything
    }
    s_xLastTrackRequested = xTrack;
    // The track already plays and is not closing, so it is not started again. The leading queue
    // entries that stay in this track are kept and the rest dropped, which cancels a pending stop:
    // with state 4 playing and ending 1 queued, iKeep is 0, the queue is emptied and state 4 plays
    // on.
    if (xTrack == s_xCurrentTrack && !IsEndingState(s_eCurrentState)) {
        int32_t iKeep = 0;
        while (iKeep < s_iQueueLength && GetQueueEntry(iKeep).m_xTrack == xTrack &&
               !IsEndingState(GetQueueEntry(iKeep).m_eState)) {
            ++iKeep;
        }
        TrimAfter(iKeep - 1);
        const Tavik_MetaMusicState eLast = GetLastEntry().m_eState;
        // The track must come to rest in a mood. If what remains ends in a transition, the mood it
        // leads to is added, such as 10 after 6 or 9; after an intro it is the default state.
        if (!IsMainState(eLast)) {
            Tavik_MetaMusicState eFollow = GetDefaultState(xTrack);
            if (eLast == 8 || eLast == 11) {
                eFollow = 4;
            } else if (eLast == 5 || eLast == 12) {
                eFollow = 7;
            } else if (eLast == 6 || eLast == 9) {
                eFollow = 10;
            }
            Append(xTrack, eFollow, false);
        }
        s_fIdleTimer = 0.0f;
        return;
    }
    // A track already waiting in the queue is left to its turn, and the request adds nothing.
    for (int32_t i = 0; i < s_iQueueLength; ++i) {
        if (GetQueueEntry(i).m_xTrack == xTrack) {
            return;
        }
    }
    // The old track's ending must enter the queue before the new track's intro and default state.
    // An intro without files does no harm, because PlayNextInQueue passes over entries it cannot
    // play.
    StopTrack(bImmediately);
    Append(xTrack, 0, false);
    Append(xTrack, GetDefaultState(xTrack), false);
}

// Acts only when no track is current, so it cannot interrupt music that is playing.
void Tavik_MetaMusic_System::RestartLastTrack() {
    if (s_xCurrentTrack == -1 && s_xLastTrackRequested >= 0) {
        PlayTrackByIndex(s_xLastTrackRequested, false);
    }
}

// Closes the current track with its ending, or cuts it off if bImmediately is set. With no current
// track it still empties the queue, which cancels tracks that were requested but have not started.
void Tavik_MetaMusic_System::StopTrack(bool bImmediately) {
    if (s_xCurrentTrack == -1) {
        ClearQueue();
        return;
    }
    if (bImmediately) {
        ClearQueue();
        Music::Stop(0.0f);
        ForgetCurrentTrack();
        return;
    }
    // k = -1 stands for the state now playing and the later values for queue entries. The loop
    // takes the first place an ending can follow and drops what was queued behind it.
    for (int32_t k = -1; k < s_iQueueLength; ++k) {
        const Tavik_MetaMusic_QueueEntry xEntry =
            k < 0 ? Tavik_MetaMusic_QueueEntry{s_xCurrentTrack, s_eCurrentState, 0} : GetQueueEntry(k);
        const Tavik_MetaMusicState eState = xEntry.m_eState;
        if (IsMainState(eState)) {
            TrimAfter(k);
            Append(xEntry.m_xTrack, EndingOf(eState, xEntry.m_xTrack), true);
            return;
        }
        if (IsEndingState(eState)) {
            TrimAfter(k);
            return;  // an ending is already on its way
        }
        if (!IsStateIndex(eState)) {
            continue;
        }
        const Tavik_MetaMusicState eEnding = EndingOf(eState, xEntry.m_xTrack);
        // An intro normally plays out before the ending follows. If its default state has no
        // files, the ending is taken on bar sync instead.
        const bool bBarSync = eState == 0 && !HasFiles(xEntry.m_xTrack, GetDefaultState(xEntry.m_xTrack));
        bool bTaken = k >= 0;
        if (!bTaken) {
            const Tavik_MetaMusic_TrackIndex xNext = HasFiles(xEntry.m_xTrack, eEnding) ? xEntry.m_xTrack : -1;
            // The playing intro or transition can lead into the ending only if the fade still
            // fits. With 1 second left and a fade of 2 it cannot, and the search moves on to the
            // next queue entry. A looping file or a silent player sets no such limit.
            bTaken = Music::GetCurrentTrackHash() == 0 || Music::IsCurrentTrackLooping() ||
                     GetFadeTime(s_xCurrentTrack, s_eCurrentState, xNext, eEnding, bBarSync) <=
                         Music::GetCurrentTrackLength() - Music::GetCurrentTrackPosition();
        }
        if (bTaken) {
            TrimAfter(k);
            Append(xEntry.m_xTrack, eEnding, bBarSync);
            return;
        }
    }
    // Nothing was found to close from. PlayNextInQueue with an empty queue fades the player out
    // and forgets the track.
    ClearQueue();
    PlayNextInQueue();
}

// Steers the last requested track to another mood by rewriting the queue. The idle timer restarts
// even if the request is then refused, so a request for a mood counts as activity.
void Tavik_MetaMusic_System::ChangeState(Tavik_MetaMusicState eTarget) {
    s_fIdleTimer = 0.0f;
    const Tavik_MetaMusic_QueueEntry xLast = GetLastEntry();
    if (IsEndingState(xLast.m_eState) || xLast.m_eState == -1 || ResolveTrack(xLast.m_xTrack) == nullptr ||
        !IsMainState(eTarget)) {
        return;
    }
    const Tavik_MetaMusic_TrackIndex xTrack = xLast.m_xTrack;
    // Moods 4 and 10 fall back to 7 when they have no files of their own. If 7 has none either,
    // the music stays as it is.
    if (!HasFiles(xTrack, eTarget)) {
        if ((eTarget == 4 || eTarget == 10) && HasFiles(xTrack, 7)) {
            eTarget = 7;
        } else {
            return;
        }
    }
    // Looks for the earliest point of the track from which the target can be reached, starting
    // with the state now playing (k = -1). Entries of another track, such as one still closing,
    // are passed over and stay in the queue.
    for (int32_t k = -1; k < s_iQueueLength; ++k) {
        const Tavik_MetaMusic_QueueEntry xEntry =
            k < 0 ? Tavik_MetaMusic_QueueEntry{s_xCurrentTrack, s_eCurrentState, 0} : GetQueueEntry(k);
        if (xEntry.m_xTrack != xTrack) {
            continue;
        }
        const Tavik_MetaMusicState eMood = MoodOf(xEntry.m_eState, xTrack);
        if (eMood < 0) {
            continue;
        }
        // Later entries are dropped before the comparison, so asking for the mood already playing
        // cancels a change that was waiting.
        TrimAfter(k);
        if (xEntry.m_eState == eTarget) {
            return;
        }
        // A mood can be left on a bar line, while an intro or transition plays out first. From
        // mood 4 to target 10 the queue becomes 6 on the bar and then 10; during transition 5,
        // which leads to 7, a request for 4 queues 8 and then 4.
        const bool bMain = IsMainState(xEntry.m_eState);
        bool bTransition = false;
        if (eMood != eTarget) {
            Append(xTrack, GetTransitionState(eMood, eTarget), bMain);
            bTransition = true;
        }
        Append(xTrack, eTarget, bMain && !bTransition);
        return;
    }
}

// Starts the first queue entry that can be played and throws away those before it that cannot. If
// none is left, the player fades out and the track is forgotten.
void Tavik_MetaMusic_System::PlayNextInQueue() {
    // Read before the loop takes entries off, so the fade follows the same head entry whose flag
    // AdvanceQueue used for its timing. An empty queue counts as bar sync.
    const bool bBarSync = s_iQueueLength == 0 || GetQueueEntry(0).m_bBarSync != 0;
    while (s_iQueueLength > 0) {
        const Tavik_MetaMusic_QueueEntry xEntry = GetQueueEntry(0);
        s_iQueuePosition = (s_iQueuePosition + 1) % QUEUE_SIZE;
        --s_iQueueLength;
        const Tavik_MetaMusic* pxTrack = ResolveTrack(xEntry.m_xTrack);
        const Tavik_MetaMusic::StateEntry* pxState = EntryOf(pxTrack, xEntry.m_eState);
        if (pxState == nullptr || pxState->m_iNumFiles <= 0) {
            continue;
        }
        // Picks one of the state's files at random: with first file 3 and 4 files, an index from 3
        // to 6.
        const int32_t iFile = pxState->m_iFirstFile +
                              static_cast<int32_t>(Tavik_Random::s_xSharedGenerator.Step() %
                                                   static_cast<uint32_t>(pxState->m_iNumFiles));
        if (iFile < 0 || iFile >= pxTrack->m_iNumFiles || pxTrack->m_pxFiles[iFile].m_xName.GetLength() == 0) {
            continue;
        }
        const Tavik_MetaMusic_File& xFile = pxTrack->m_pxFiles[iFile];
        // Must come before the current track and state are overwritten, because the fade depends
        // on both the old state and the new one.
        float fFade = GetFadeTime(s_xCurrentTrack, s_eCurrentState, xEntry.m_xTrack, xEntry.m_eState, bBarSync);
        // A file that does not loop cannot fade for longer than it has left, so the fade is
        // shortened to the time remaining and kept from going below 0.
        if (Music::GetCurrentTrackHash() != 0 && !Music::IsCurrentTrackLooping()) {
            const float fLeft = Music::GetCurrentTrackLength() - Music::GetCurrentTrackPosition();
            fFade = fLeft < fFade ? fLeft : fFade;
            fFade = fFade > 0.0f ? fFade : 0.0f;
        }
        s_xCurrentTrack = xEntry.m_xTrack;
        s_eCurrentState = xEntry.m_eState;
        s_fTransitionPosition = -1.0f;
        // Kept so that the next frames recognise the player's file as this system's own.
        s_uCurrentFilenameHash = Tavik_GetHashID(xFile.m_xName.GetTextOrEmpty());
        const float fVolume = Sane(pxTrack->m_fVolume) * Sane(xFile.m_fVolume);
        const bool bMain = IsMainState(xEntry.m_eState);
        // A mood loops its one file. A shuffled track with several files for the mood plays each
        // through without looping, so that the next can be picked at random.
        const bool bLoop =
            bMain && !((pxTrack->m_uFlags & Tavik_MetaMusic::FLAG_SHUFFLE) != 0 && pxState->m_iNumFiles > 1);
        Tavik_Report("Music \"%s\" starts (state %d)\n", xFile.m_xName.GetTextOrEmpty(), static_cast<int>(xEntry.m_eState));
        Music::Play(xFile.m_xName.GetTextOrEmpty(), fVolume, bLoop, fFade);
        // Queued only if nothing else waits; otherwise the entries already there decide what
        // follows.
        if (bMain && !bLoop && s_iQueueLength == 0) {
            Append(xEntry.m_xTrack, xEntry.m_eState, false);  // the mood's next file follows this one
        }
        return;
    }
    // With no next track this gives the fade-out of the current state's ending, or 0 when nothing
    // was playing.
    Music::Stop(GetFadeTime(s_xCurrentTrack, s_eCurrentState, -1, -1, bBarSync));
    ForgetCurrentTrack();
    s_fIdleTimer = 0.0f;
    s_fTransitionPosition = -1.0f;
}

// ---- The frame --------------------------------------------------------------------------------------------------

void Tavik_MetaMusic_System::SetStartValues() {
    // Resets the running state alone. The loaded tracks, the zones and the player are not touched,
    // so callers stop the music themselves if they need to.
    s_xCurrentTrack = -1;
    s_eCurrentState = -1;
    s_xLastTrackRequested = -1;
    s_uCurrentFilenameHash = 0;
    s_fIdleTimer = 0.0f;
    s_fTransitionPosition = -1.0f;
    s_fPreviousPosition = 0.0f;
    s_iPauseCount = 0;
    s_bPausedMusicSystem = false;
    for (Tavik_MetaMusic_QueueEntry& xEntry : s_axQueue) {
        xEntry = Tavik_MetaMusic_QueueEntry{};
    }
    s_iQueuePosition = 0;
    s_iQueueLength = 0;
    s_uZone_TriggerLevel = 0;
    s_uZone_CurrentID = 0;
    s_uZone_CurrentHandler = 0;
    s_fZone_Timer = 0.0f;
    s_bZone_HasStoredState = false;
    s_uZone_StoredLastTrackHash = 0;
    s_uZone_StoredTrackHash = 0;
    s_eZone_StoredTrackState = -1;
}

namespace {

// Without a controller this returns false, which makes the chunk with the zone data fail instead
// of being passed over.
bool ReadZoneSection(Tavik_Chunk_Stream& xStream) {
    Tavik_MetaMusic_ZoneController* pxController = MM::s_xHandler.GetZoneController();
    return pxController != nullptr && pxController->ReadFromChunkStream(xStream);
}

}  // namespace

void Tavik_MetaMusic_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("MMUS"), &Tavik_RunChunkReader<Tavik_Chunk_MetaMusic>);
    s_xHandler.SetTailReader(&ReadZoneSection);
    SetStartValues();
    s_xProjectHooks.pfnProject_Initialise();
}

// The music stops before the tracks are freed. The zone controller is replaced, not just deleted,
// so the next level has an empty one to read into.
void Tavik_MetaMusic_System::Shutdown() {
    StopTrack(true);
    s_xHandler.Clear();
    s_xHandler.ResetZoneController();
    s_iPauseCount = 0;
    ForgetCurrentTrack();
    s_xProjectHooks.pfnProject_Shutdown();
}

void Tavik_MetaMusic_System::Reset() {
    // A pause made by this system must be undone here, because SetStartValues clears the pause
    // count and nothing would unpause the player later.
    if (s_bPausedMusicSystem) {
        Music::Unpause(false);
        s_bPausedMusicSystem = false;
    }
    Shutdown();
    // The chunk readers stay registered: only the running state starts afresh.
    SetStartValues();
    s_xProjectHooks.pfnProject_Initialise();
}

void Tavik_MetaMusic_System::Update() { UpdateForHandler(0, &s_xHandler); }

// Works in two steps: while s_fTransitionPosition is negative it fixes the point of change, and on
// this and later frames it waits for the player to get there. The queue must not be empty.
void Tavik_MetaMusic_System::AdvanceQueue(const Tavik_MetaMusic* pxTrack) {
    const float fPosition = Music::GetCurrentTrackPosition();
    const float fLength = Music::GetCurrentTrackLength();
    if (s_fTransitionPosition < 0.0f) {
        Tavik_MetaMusic_TrackIndex xNext = -1;
        Tavik_MetaMusicState eNext = -1;
        // The fade is measured to the first entry that has files, since PlayNextInQueue will pass
        // over the others.
        for (int32_t i = 0; i < s_iQueueLength; ++i) {
            if (HasFiles(GetQueueEntry(i).m_xTrack, GetQueueEntry(i).m_eState)) {
                xNext = GetQueueEntry(i).m_xTrack;
                eNext = GetQueueEntry(i).m_eState;
                break;
            }
        }
        const bool bBarSync = GetQueueEntry(0).m_bBarSync != 0;
        const float fFade = GetFadeTime(s_xCurrentTrack, s_eCurrentState, xNext, eNext, bBarSync);
        // A mood waits for its next bar line. States without bar timing change at the current
        // position, that is, in this frame.
        if (bBarSync) {
            const int32_t iSlot = MainSlot(s_eCurrentState);
            float fTransition = fPosition;
            if (iSlot >= 0 && pxTrack != nullptr) {
                fTransition = GetBarTransition(fPosition, pxTrack->m_afTempo[iSlot], pxTrack->m_afBeatsPerBar[iSlot]);
                // In a file that does not loop, the bar line may come too late for the fade. With
                // length 60, a fade of 2 and a bar line at 59, the change is brought forward to
                // 58.
                if (fTransition != fPosition && !Music::IsCurrentTrackLooping() && fLength > 0.0f &&
                    fLength - fFade < fTransition) {
                    fTransition = fLength - fFade;
                }
            }
            s_fTransitionPosition = fTransition;
        } else if (fLength > 0.0f) {
            // Without bar sync the fade ends together with the file: length 60 and fade 2 give 58.
            // While the length is 0 the point stays unset and is tried again next frame.
            s_fTransitionPosition = fLength - fFade;
        }
        s_fPreviousPosition = fPosition;
    }
    // A position smaller than last frame's means the file has looped, possibly past the point
    // between two frames, so that counts as reaching it.
    if (s_fTransitionPosition >= 0.0f && (fPosition >= s_fTransitionPosition || fPosition < s_fPreviousPosition)) {
        PlayNextInQueue();
    }
    s_fPreviousPosition = fPosition;
}

// Runs one frame. The project hook and the zones come first, so that what they request can take
// effect in the same frame; then the queue moves on, and last the idle limit is checked.
void Tavik_MetaMusic_System::UpdateForHandler(uint32_t uHandlerIndex, Tavik_MetaMusic_Handler* pxHandler) {
    if (s_iPauseCount != 0) {
        return;
    }
    const uint32_t uPlayerHash = Music::GetCurrentTrackHash();
    if (s_uCurrentFilenameHash != 0 && uPlayerHash != 0 && s_uCurrentFilenameHash != uPlayerHash) {
        // Other music took the player: leave it rather than fight over it.
        ForgetCurrentTrack();
        ClearQueue();
        return;
    }
    s_xProjectHooks.pfnProject_Update();
    UpdateMusicZones(pxHandler);

    const Tavik_MetaMusic* pxTrack = uHandlerIndex == 0 ? ResolveTrack(s_xCurrentTrack) : nullptr;
    if (s_iQueueLength > 0) {
        // With nothing playing there is no file to time against, so the next entry starts at once.
        // Otherwise a fade still running is left to finish before the next change is timed.
        if ((pxTrack == nullptr || Music::GetCurrentTrackHash() == 0) &&
            (s_xCurrentTrack == -1 || uHandlerIndex == 0)) {
            PlayNextInQueue();
        } else if (!Music::IsCurrentTrackFading()) {
            AdvanceQueue(pxTrack);
        }
    } else if (pxTrack != nullptr && !Music::IsCurrentTrackFading() && !Music::IsCurrentTrackLooping()) {
        // The queue is empty and the file does not loop. If the player has already finished, only
        // the record of the track is left to clear.
        if (Music::GetCurrentTrackHash() == 0) {
            ForgetCurrentTrack();
        } else {
            const float fRemaining = Music::GetCurrentTrackLength() - Music::GetCurrentTrackPosition();
            // The file is faded out at its end with no more time than it has left: with 1.5
            // seconds remaining and a fade-out of 2, the stop takes 1.5.
            if (fRemaining <= FadeOut(pxTrack, EndingOf(s_eCurrentState, s_xCurrentTrack))) {
                Music::Stop(fRemaining);
                ForgetCurrentTrack();
            }
        }
    }

    // Resolved afresh, because the queue or the end of a file may have changed the current track
    // above.
    const Tavik_MetaMusic* pxIdleTrack = ResolveTrack(s_xCurrentTrack);
    if (pxIdleTrack != nullptr && IsMainState(s_eCurrentState)) {
        s_fIdleTimer += Tavik_Timers::s_fGameTime;
        const float fLimit = Sane(pxIdleTrack->m_fIdleTimeLimit);
        // A limit of 0 means the track may play on for ever. Play requests for the current track
        // and calls to ChangeState restart the timer.
        if (fLimit != 0.0f && s_fIdleTimer > fLimit) {
            StopTrack(false);
            s_fIdleTimer = 0.0f;
        }
    } else {
        s_fIdleTimer = 0.0f;
    }
}

// ---- Pauses -----------------------------------------------------------------------------------------------------

void Tavik_MetaMusic_System::Pause(bool bImmediately) {
    // Pauses nest: the first one acts on the player, later ones are just counted, and each needs
    // its own Unpause.
    if (s_iPauseCount == 0) {
        Music::Pause(bImmediately);
        s_bPausedMusicSystem = true;
    }
    ++s_iPauseCount;
}

// Pauses by stopping the file instead of holding it. The current track and state are kept on
// purpose, because Unpause uses them to start the mood again. A player that was already paused is
// stopped without a fade.
void Tavik_MetaMusic_System::PauseAndReleaseSound(bool bImmediately) {
    const bool bWasPaused = s_bPausedMusicSystem;
    if (s_bPausedMusicSystem) {
        Music::Unpause(false);
    }
    Music::Stop(bImmediately || bWasPaused ? 0.0f : Music::SOFT_PAUSE_TIME);
    s_bPausedMusicSystem = false;
    ++s_iPauseCount;
}

void Tavik_MetaMusic_System::Unpause() {
    // An Unpause too many must not take the count below 0, or the frame update would stay blocked.
    if (s_iPauseCount > 0) {
        --s_iPauseCount;
    }
    if (s_iPauseCount > 0) {
        return;
    }
    if (s_bPausedMusicSystem) {
        Music::Unpause(false);
        s_bPausedMusicSystem = false;
        return;
    }
    // The sound was released: start the current mood (or intro) again from a new file.
    bool bFound = false;
    // The current state is put back at the front by moving the head one slot backwards; adding
    // QUEUE_SIZE - 1 keeps the index from going negative. If the queue is full there is no slot
    // for it, and play goes on with the entry at the head.
    if ((IsMainState(s_eCurrentState) || s_eCurrentState == 0) && HasFiles(s_xCurrentTrack, s_eCurrentState)) {
        if (s_iQueueLength < QUEUE_SIZE) {
            s_iQueuePosition = (s_iQueuePosition + QUEUE_SIZE - 1) % QUEUE_SIZE;
            ++s_iQueueLength;
            s_axQueue[s_iQueuePosition] = Tavik_MetaMusic_QueueEntry{s_xCurrentTrack, s_eCurrentState, 1};
        }
        bFound = true;
    } else {
        // An ending or a transition is not worth restarting. The queue skips ahead to its first
        // playable mood or intro: if that is entry 2 of 3, the head moves on by 2 and one entry is
        // left.
        for (int32_t i = 0; i < s_iQueueLength && !bFound; ++i) {
            const Tavik_MetaMusic_QueueEntry& xEntry = GetQueueEntry(i);
            if ((IsMainState(xEntry.m_eState) || xEntry.m_eState == 0) && HasFiles(xEntry.m_xTrack, xEntry.m_eState)) {
                s_iQueuePosition = (s_iQueuePosition + i) % QUEUE_SIZE;
                s_iQueueLength -= i;
                bFound = true;
            }
        }
    }
    if (!bFound) {
        ClearQueue();
    }
    // The released file no longer plays, so the current track is set to none and the new file gets
    // its own fade-in.
    s_xCurrentTrack = -1;
    s_eCurrentState = -1;
    PlayNextInQueue();
}

// ---- Messages ---------------------------------------------------------------------------------------------------

void Tavik_MetaMusic_System::HandleMessage(const Tavik_Message* pxMessage) {
    // The project hook sees each message first; if it returns true, the message is dealt with and
    // goes no further.
    if (pxMessage == nullptr || s_xProjectHooks.pfnProject_HandleMessage(pxMessage)) {
        return;
    }
    switch (pxMessage->m_usID) {
        // Message 31 switches the named zone on and message 32 switches it off. An unknown zone id
        // is ignored.
        case 31:
        case 32: {
            Tavik_Msg_MusicZone xZone;
            Tavik_MetaMusic_ZoneController* pxController = s_xHandler.GetZoneController();
            if (Tavik_Msg_MusicZone::ReadFrom(pxMessage, xZone) && pxController != nullptr) {
                if (Tavik_MetaMusic_Zone* pxZone = pxController->GetMusicZoneByID(xZone.m_uZoneID)) {
                    pxZone->SetActive(pxMessage->m_usID == 31);
                }
            }
            break;
        }
        case Tavik_Msg_MetaMusicPlay::kMessageID: {
            Tavik_Msg_MetaMusicPlay xPlay;
            if (!Tavik_Msg_MetaMusicPlay::ReadFrom(pxMessage, xPlay)) {
                break;
            }
            if (s_bZone_HasStoredState) {
                if (xPlay.m_uOverride == 0) {
                    // A zone holds the music: the request waits until it lets go.
                    s_uZone_StoredLastTrackHash = xPlay.m_uTrackID;
                    s_uZone_StoredTrackHash = xPlay.m_uTrackID;
                    s_eZone_StoredTrackState = GetDefaultState(GetTrackIndex(xPlay.m_uTrackID));
                    break;
                }
                // An override takes the music from the zone. The stored state is restored first,
                // so the new request acts on the level's own music and no longer on a stored copy.
                RestoreZoneState();
            }
            // Track id 0 is a request to stop. The override flag decides whether the change is cut
            // or goes through the ending.
            if (xPlay.m_uTrackID == 0) {
                StopTrack(xPlay.m_uOverride != 0);
            } else if (const Tavik_MetaMusic_TrackIndex xIndex = GetTrackIndex(xPlay.m_uTrackID); xIndex >= 0) {
                PlayTrackByIndex(xIndex, xPlay.m_uOverride != 0);
            }
            break;
        }
        case Tavik_Msg_MetaMusicState::kMessageID: {
            Tavik_Msg_MetaMusicState xState;
            // Only the three moods are states to change to.
            if (!Tavik_Msg_MetaMusicState::ReadFrom(pxMessage, xState) || !IsMainState(xState.m_uState)) {
                break;
            }
            if (s_bZone_HasStoredState) {
                // While a zone holds the music the new mood is just noted, and it takes effect
                // when the zone lets go.
                s_eZone_StoredTrackState = xState.m_uState;
            } else {
                ChangeState(xState.m_uState);
            }
            break;
        }
        case Tavik_Msg_MetaMusicRestart::kMessageID: {
            Tavik_Msg_MetaMusicRestart xRestart;
            if (!Tavik_Msg_MetaMusicRestart::ReadFrom(pxMessage, xRestart)) {
                break;
            }
            if (s_bZone_HasStoredState) {
                s_uZone_StoredTrackHash = s_uZone_StoredLastTrackHash;
                s_eZone_StoredTrackState = GetDefaultState(GetTrackIndex(s_uZone_StoredLastTrackHash));
            } else {
                RestartLastTrack();
            }
            break;
        }
        default:
            break;
    }
}

// ---- Music zones ------------------------------------------------------------------------------------------------

void Tavik_MetaMusic_System::CalculateFinalDummyState(uint32_t& uLastID, uint32_t& uTrackID,
                                                      Tavik_MetaMusicState& eState) {
    // Describes the music by track ids, so that the result does not depend on indexes. An
    // unresolved track becomes 0.
    const Tavik_MetaMusic* pxLast = ResolveTrack(s_xLastTrackRequested);
    uLastID = pxLast != nullptr ? pxLast->m_uID : 0;
    const Tavik_MetaMusic_QueueEntry xEntry = GetLastEntry();
    const Tavik_MetaMusic* pxTrack = ResolveTrack(xEntry.m_xTrack);
    uTrackID = pxTrack != nullptr ? pxTrack->m_uID : 0;
    eState = xEntry.m_eState;
    // A track that is closing is stored as no music, so leaving the zone does not bring it back.
    if (IsEndingState(eState)) {
        uTrackID = 0;
        eState = -1;
    }
}

// Works out what a message would do to a stored state without touching the player or the queue.
// The three values are the last requested id, the track id and the state.
void Tavik_MetaMusic_System::UpdateDummyState(uint32_t& uLastID, uint32_t& uTrackID, Tavik_MetaMusicState& eState,
                                              const Tavik_Message* pxMessage) {
    if (pxMessage == nullptr) {
        return;
    }
    if (pxMessage->m_usID == Tavik_Msg_MetaMusicPlay::kMessageID) {
        Tavik_Msg_MetaMusicPlay xPlay;
        // A request for the track already stored changes nothing, so the mood it had reached is
        // kept.
        if (Tavik_Msg_MetaMusicPlay::ReadFrom(pxMessage, xPlay) && uTrackID != xPlay.m_uTrackID) {
            uLastID = xPlay.m_uTrackID;
            uTrackID = xPlay.m_uTrackID;
            eState = GetDefaultState(GetTrackIndex(xPlay.m_uTrackID));
        }
    } else if (pxMessage->m_usID == Tavik_Msg_MetaMusicState::kMessageID) {
        Tavik_Msg_MetaMusicState xState;
        if (Tavik_Msg_MetaMusicState::ReadFrom(pxMessage, xState) && IsMainState(xState.m_uState)) {
            eState = xState.m_uState;
        }
    } else if (pxMessage->m_usID == Tavik_Msg_MetaMusicRestart::kMessageID) {
        if (uLastID != uTrackID) {
            uTrackID = uLastID;
            eState = GetDefaultState(GetTrackIndex(uLastID));
        }
    }
}

// The order matters: the track is requested first, because ChangeState works on the last entry in
// the queue. Track id 0 queues an ending instead, and ChangeState then refuses the mood.
void Tavik_MetaMusic_System::RestoreSystemState(uint32_t uLastID, uint32_t uTrackID, Tavik_MetaMusicState eState) {
    if (uTrackID == 0) {
        StopTrack(false);
    } else if (const Tavik_MetaMusic_TrackIndex xIndex = GetTrackIndex(uTrackID); xIndex >= 0) {
        PlayTrackByIndex(xIndex, false);
    }
    if (IsMainState(eState)) {
        ChangeState(eState);
    }
    // Set last, because PlayTrackByIndex above records the restored track as the last request.
    s_xLastTrackRequested = GetTrackIndex(uLastID);
}

// Call it only while no state is stored, as UpdateMusicZones does; a second call would save the
// zone's own music over the level's.
void Tavik_MetaMusic_System::StoreZoneState() {
    CalculateFinalDummyState(s_uZone_StoredLastTrackHash, s_uZone_StoredTrackHash, s_eZone_StoredTrackState);
    s_bZone_HasStoredState = true;
}

void Tavik_MetaMusic_System::RestoreZoneState() {
    s_bZone_HasStoredState = false;
    RestoreSystemState(s_uZone_StoredLastTrackHash, s_uZone_StoredTrackHash, s_eZone_StoredTrackState);
}

void Tavik_MetaMusic_System::UpdateMusicZones(Tavik_MetaMusic_Handler* pxHandler) {
    const Tavik_MetaMusic_ZoneController* pxController = pxHandler->GetZoneController();
    if (pxController == nullptr || Tavik_Camera::s_pxCurrentCamera == nullptr) {
        return;
    }
    const uint32_t uHandler = pxHandler->GetHandlerIndex();
    const Tavik_MetaMusic_Zone* pxZone = static_cast<const Tavik_MetaMusic_Zone*>(
        pxController->GetZoneFromPosition(Tavik_Camera::s_pxCurrentCamera->m_xPosition));
    // A zone the game's own rules run is not the engine's to trigger.
    if (pxZone == nullptr || (pxZone->GetFlags() & Tavik_Zone::FLAG_DEFAULT_ZONE) != 0 || pxZone->m_bHeldByProject) {
        // No zone applies here. The shared zone values are cleared only by the handler they belong
        // to, and music that a zone took over goes back to its stored state.
        if (s_uZone_CurrentHandler == uHandler) {
            s_uZone_CurrentID = 0;
            s_uZone_CurrentHandler = 0;
            s_uZone_TriggerLevel = 0;
            if (s_bZone_HasStoredState) {
                Tavik_Report("Music zone left\n");
                RestoreZoneState();
            }
        }
        return;
    }
    const int32_t iNPCs = s_xProjectHooks.pfnProject_GetNumberOfAttackingNPCs();
    s_fZone_Timer += Tavik_Timers::s_fGameTime;
    // Entering another zone starts again at level 0 with the timer at 0. A stored state is kept,
    // so going straight from one zone to the next still leads back to the level's music in the
    // end.
    if (pxZone->GetID() != s_uZone_CurrentID || uHandler != s_uZone_CurrentHandler) {
        s_uZone_CurrentID = pxZone->GetID();
        s_uZone_CurrentHandler = uHandler;
        s_uZone_TriggerLevel = 0;
        s_fZone_Timer = 0.0f;
    }
    const int32_t iCurrent = static_cast<int32_t>(s_uZone_TriggerLevel);
    // The zone chooses a level from the number of attackers, the present level and the time since
    // the level last changed.
    const int32_t iLevel = pxZone->GetTriggerLevel(iNPCs, iCurrent, s_fZone_Timer);
    if (iLevel == 0) {
        if (s_bZone_HasStoredState) {
            RestoreZoneState();
        }
        s_uZone_TriggerLevel = 0;
    } else if (iLevel > iCurrent) {
        // Stored at the first trigger only. When the level rises from 1 to 2 the zone's own music
        // is playing, and saving that would lose what to return to.
        if (!s_bZone_HasStoredState) {
            StoreZoneState();
        }
        Tavik_Report("Music zone %u triggers level %d\n", pxZone->GetID(), static_cast<int>(iLevel));
        pxZone->Trigger(iLevel);
        s_fZone_Timer = 0.0f;
        s_uZone_TriggerLevel = static_cast<uint32_t>(iLevel);
    } else if (iLevel < iCurrent) {
        // A level that falls but stays above 0 triggers only while the zone still holds the music.
        // After an override has taken the music away just the level is noted, and the zone takes
        // hold again at the next rise.
        if (s_bZone_HasStoredState) {
            pxZone->Trigger(iLevel);
        }
        s_fZone_Timer = 0.0f;
        s_uZone_TriggerLevel = static_cast<uint32_t>(iLevel);
    }
}
