/*
 * Plays a cutscene: a clock, a list of events and a list of actors, with an optional sound track
 * and subtitles. LoadFromChunk fills the settings and sizes the two lists, and AddActor and
 * AddEvent then fill them. Initialise starts playback, Update moves the clock and steps events
 * before actors, and Finish ends it; jumps in time go through the same Update. The string tables
 * keep skin and animation names by index, in room of their own until they outgrow it. The chunk
 * writers and the size count must agree field by field with the loader.
 */
#include "engine/cutscene/Tavik_Cutscene.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Music_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_HashedLocalisedText.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

// ---- Name tables ----------------------------------------------------------------------------------------

// Every cutscene has four tables: they start in their own room, whose entries are null strings already.
Tavik_Cutscene_StringTable::Tavik_Cutscene_StringTable() : m_pxEntries(m_axOwnRoom), m_iCapacity(kInitialCapacity) {}

Tavik_Cutscene_StringTable::~Tavik_Cutscene_StringTable() { ReleaseStorage(); }

// The table's own room is part of the object, so its strings are cleared instead of being deleted.
// Afterwards the table has no slots at all; m_iCount is left to the caller.
void Tavik_Cutscene_StringTable::ReleaseStorage() {
    if (m_pxEntries == m_axOwnRoom) {
        for (Tavik_String& entry : m_axOwnRoom) {
            entry.Clear();
        }
    } else {
        delete[] m_pxEntries;
    }
    m_pxEntries = nullptr;
    m_iCapacity = 0;
}

// Drops the old entries before making room, so this is for refilling a table, not for extending
// it. Capacity 0 succeeds and leaves no slots, while a negative one fails with the table already
// emptied.
bool Tavik_Cutscene_StringTable::Resize(int32_t capacity) {
    ReleaseStorage();
    if (capacity <= 0) {
        return capacity == 0;
    }
    m_pxEntries = capacity <= kInitialCapacity ? m_axOwnRoom : new (std::nothrow) Tavik_String[capacity];
    if (m_pxEntries == nullptr) {
        return false;
    }
    m_iCapacity = capacity;
    return true;
}

bool Tavik_Cutscene_StringTable::Grow() {
    // Doubles the room, so adding many names one by one copies each of them only a few times. A
    // table left without slots starts again at the initial capacity.
    const int32_t capacity = m_iCapacity > 0 ? m_iCapacity * 2 : kInitialCapacity;
    if (capacity <= kInitialCapacity && (m_pxEntries == nullptr || m_pxEntries == m_axOwnRoom)) {
        // Still within the table's own room, whose slots past the old capacity are empty.
        m_pxEntries = m_axOwnRoom;
        m_iCapacity = capacity;
        return true;
    }
    auto* const entries = new (std::nothrow) Tavik_String[capacity];
    if (entries == nullptr) {
        return false;
    }
    // The entries are copied before ReleaseStorage, which clears or frees the strings being
    // copied. A failed allocation has returned by now with the old table intact.
    for (int32_t index = 0; index < m_iCapacity; ++index) {
        entries[index] = m_pxEntries[index];
    }
    ReleaseStorage();
    m_pxEntries = entries;
    m_iCapacity = capacity;
    return true;
}

// An index outside the table reads entry 0 instead of failing, so a caller for whom -1 means
// "none" must test for it first. Null comes back when the table has no slots.
const char* Tavik_Cutscene_StringTable::Get(int32_t index) const {
    if (m_iCapacity == 0) {
        return nullptr;
    }
    if (index < 0 || index >= m_iCapacity) {
        index = 0;
    }
    return m_pxEntries[index].GetText();
}

// Returns -1 when no slot is free, including for a table without slots.
int32_t Tavik_Cutscene_StringTable::FirstEmptySlot() const {
    for (int32_t index = 0; index < m_iCapacity; ++index) {
        if (m_pxEntries[index].IsNull()) {
            return index;
        }
    }
    return -1;
}

// An empty table gives -1, which ReadTable accepts as the highest index of a table with no
// entries.
int32_t Tavik_Cutscene_StringTable::HighestStoredIndex() const {
    for (int32_t index = m_iCapacity - 1; index >= 0; --index) {
        if (!m_pxEntries[index].IsNull()) {
            return index;
        }
    }
    return -1;
}

// A slot that is already null is skipped, so emptying it twice lowers the count once.
void Tavik_Cutscene_StringTable::EmptyEntry(int32_t index) {
    if (m_pxEntries == nullptr || index < 0 || index >= m_iCapacity || m_pxEntries[index].IsNull()) {
        return;
    }
    m_pxEntries[index].Clear();
    --m_iCount;
}

namespace {

// count, highest index, then (index, string) pairs. The highest index must lie in -1..1024 and every
// entry's index in 0..highest.
bool ReadTable(Tavik_Chunk_Stream& stream, Tavik_Cutscene_StringTable& table) {
    int32_t count = 0;
    int32_t highest = 0;
    if (!Tavik_ReadChunkS32(stream, count, Strings::kBounds) || !Tavik_ReadChunkS32(stream, highest, Strings::kBounds)) {
        return false;
    }
    // Checked before any room is made, so a damaged count cannot ask for a huge table. Every entry
    // must have at least 8 bytes left in the chunk: 100 entries need 800.
    if (count < 0 || count > Tavik_Cutscene::kMaxCount || highest < -1 || highest > Tavik_Cutscene::kMaxCount ||
        static_cast<uint32_t>(count) > stream.GetChunkBytesLeft() / 8) {
        return false;
    }
    table.m_iCount = count;
    // Capacity is one more than the highest index: a highest index of 20 needs 21 slots. A table
    // that is already large enough keeps its room, and -1 never asks for more.
    if (highest >= table.m_iCapacity && !table.Resize(highest + 1)) {
        return false;
    }
    for (int32_t entry = 0; entry < count; ++entry) {
        int32_t index = 0;
        if (!Tavik_ReadChunkS32(stream, index, Strings::kBounds) || index < 0 || index > highest) {
            return false;
        }
        if (!Strings::Read(stream, table.m_pxEntries[index])) {
            return false;
        }
    }
    return true;
}

// Null slots are left out, so each entry carries its own index. The count written first has to
// equal the number of entries that follow, as ReadTable reads exactly that many.
bool WriteTable(Tavik_Chunk_Stream& stream, const Tavik_Cutscene_StringTable& table) {
    bool written = stream.WriteS32(table.m_iCount) && stream.WriteS32(table.HighestStoredIndex());
    for (int32_t index = 0; index < table.m_iCapacity; ++index) {
        if (!table.m_pxEntries[index].IsNull()) {
            written = written && stream.WriteS32(index) && stream.WriteString(table.m_pxEntries[index]);
        }
    }
    return written;
}

// Produces the same layout as WriteTable, but into memory through a cursor that the helpers move
// forward. There is no bounds test, so the buffer must already be large enough.
void SaveTable(char*& cursor, const Tavik_Cutscene_StringTable& table) {
    Strings::SaveU32(cursor, static_cast<uint32_t>(table.m_iCount));
    Strings::SaveU32(cursor, static_cast<uint32_t>(table.HighestStoredIndex()));
    for (int32_t index = 0; index < table.m_iCapacity; ++index) {
        if (!table.m_pxEntries[index].IsNull()) {
            Strings::SaveU32(cursor, static_cast<uint32_t>(index));
            Strings::SaveString(cursor, table.m_pxEntries[index]);
        }
    }
}

uint32_t TableSize(const Tavik_Cutscene_StringTable& table) {
    // The 8 bytes are the count and the highest index; each stored entry adds 4 for its index and
    // the size of its string. This has to change together with SaveTable.
    uint32_t size = 8;
    for (int32_t index = 0; index < table.m_iCapacity; ++index) {
        if (!table.m_pxEntries[index].IsNull()) {
            size += 4 + Strings::Size(table.m_pxEntries[index]);
        }
    }
    return size;
}

// A time from a file, a message or a save: below 0 or not finite is 0.
float SafeTime(float time) { return std::isfinite(time) && time > 0.0f ? time : 0.0f; }

}  // namespace

// ---- Construction ---------------------------------------------------------------------------------------

bool Tavik_Cutscene::ToolsPlayback = false;

Tavik_Cutscene::ProjectHooks Tavik_Cutscene::s_xProjectHooks = {&Tavik_Cutscene::Project_AllocateCutscene};

// The project's hook is asked first and may supply its own class for any type, 0 included. When it
// has none, only type 0 has a default; other types give null, as does a failed allocation.
Tavik_Cutscene* Tavik_Cutscene::AllocateCutscene(int32_t type, const Tavik_String& name) {
    if (s_xProjectHooks.pfnProject_AllocateCutscene != nullptr) {
        if (Tavik_Cutscene* const cutscene = s_xProjectHooks.pfnProject_AllocateCutscene(type, name)) {
            return cutscene;
        }
    }
    return type == 0 ? new (std::nothrow) Tavik_Cutscene(name) : nullptr;
}

Tavik_Cutscene::Tavik_Cutscene(const Tavik_String& name) : m_xName(name) {
    m_uNameHash = Tavik_GetHashID(m_xName.GetTextOrEmpty());
}

Tavik_Cutscene::~Tavik_Cutscene() {
    // A derived kind's Finish has already gone with its part of the object; the base one ends playback.
    if (m_bPlaying) {
        // Playback ends before anything is deleted, because Finish still calls the actors and
        // events and reads the profile.
        Tavik_Cutscene::Finish();
    }
    delete m_pxProfile;
    m_pxProfile = nullptr;
    DestroyParts();
    Tavik_Cutscene_System::s_xHandler.ForgetCutscene(this);
}

void Tavik_Cutscene::DestroyParts() {
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        delete m_ppxActors[index];
    }
    for (int32_t index = 0; index < m_iEventCount; ++index) {
        delete m_ppxEvents[index];
    }
    delete[] m_ppxActors;
    delete[] m_ppxEvents;
    m_ppxActors = nullptr;
    m_ppxEvents = nullptr;
    m_iActorCount = 0;
    m_iEventCount = 0;
    // -1 marks the number of cameras as unknown, so ControlsCamera counts again.
    m_iCameraActorCount = -1;
}

// Replaces any existing parts, but only once both new arrays exist; a bad count or a failed
// allocation leaves the old parts as they were.
bool Tavik_Cutscene::AllocateSlots(int32_t actorCount, int32_t eventCount) {
    if (actorCount < 0 || actorCount > kMaxCount || eventCount < 0 || eventCount > kMaxCount) {
        return false;
    }
    // A count of 0 still gets one slot, so the array pointers are not null after success.
    auto** const actors = new (std::nothrow) Tavik_Cutscene_Actor*[actorCount > 0 ? actorCount : 1]();
    auto** const events = new (std::nothrow) Tavik_Cutscene_Event*[eventCount > 0 ? eventCount : 1]();
    if (actors == nullptr || events == nullptr) {
        delete[] actors;
        delete[] events;
        return false;
    }
    DestroyParts();
    m_ppxActors = actors;
    m_ppxEvents = events;
    // The counts grow as parts are read: slots a file announced but never filled are never called.
    m_iActorCapacity = actorCount;
    m_iEventCapacity = eventCount;
    return true;
}

// On true the cutscene owns the actor and deletes it in DestroyParts; on false the caller still
// holds it. Capacity was fixed by AllocateSlots, so an actor beyond the announced number is
// refused.
bool Tavik_Cutscene::AddActor(Tavik_Cutscene_Actor* actor) {
    if (actor == nullptr || m_iActorCount >= m_iActorCapacity) {
        return false;
    }
    m_ppxActors[m_iActorCount++] = actor;
    m_iCameraActorCount = -1;
    // A new actor may answer a GUID lookup.
    ++Tavik_Cutscene_EntityGuid::s_uGeneration;
    return true;
}

// Ownership passes as in AddActor: the event belongs to the cutscene only when this returns true.
bool Tavik_Cutscene::AddEvent(Tavik_Cutscene_Event* event) {
    if (event == nullptr || m_iEventCount >= m_iEventCapacity) {
        return false;
    }
    m_ppxEvents[m_iEventCount++] = event;
    return true;
}

Tavik_Cutscene_Actor* Tavik_Cutscene::GetActor(int32_t index) const {
    return index >= 0 && index < m_iActorCount ? m_ppxActors[index] : nullptr;
}

Tavik_Cutscene_Event* Tavik_Cutscene::GetEvent(int32_t index) const {
    return index >= 0 && index < m_iEventCount ? m_ppxEvents[index] : nullptr;
}

// Duration 0 means no end: Update then neither finishes nor loops by itself. Negative and
// non-finite values become 0 as well.
void Tavik_Cutscene::SetDuration(float duration) {
    m_fDuration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
}

void Tavik_Cutscene::SetStartTime(float startTime) { m_fStartTime = SafeTime(startTime); }

// The result tells whether the name could be stored, not whether there is a track. Null and an
// empty name both succeed and leave the cutscene without one.
bool Tavik_Cutscene::SetSoundTrack(const char* name) {
    m_bHasSoundTrack = false;
    if (name == nullptr) {
        m_xSoundTrackName.Clear();
        return true;
    }
    if (!m_xSoundTrackName.Set(name)) {
        return false;
    }
    // A name that would not fit the localised name buffer gives no track rather than a cut one.
    m_bHasSoundTrack = name[0] != '\0' && m_xSoundTrackName.GetLength() < kSoundNameCapacity;
    return true;
}

// ---- Playback -------------------------------------------------------------------------------------------

void Tavik_Cutscene::PreDestructionCleanup() {
    Tavik_StaticMessage_System::s_xHandler.DeleteMessageBlock(m_usEndMessageBlock);
    // Once the block is deleted its number must not be used again, so PerformEndOfCutsceneTasks
    // has nothing to send after this.
    m_usEndMessageBlock = kNoMessageBlock;
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        m_ppxActors[index]->PreDestructionCleanup();
    }
    for (int32_t index = 0; index < m_iEventCount; ++index) {
        m_ppxEvents[index]->PreDestructionCleanup(this);
    }
}

void Tavik_Cutscene::Initialise() {
    // Starting a cutscene that is already playing ends the old run first, so its actors and sound
    // are not started twice.
    if (m_bPlaying) {
        Finish();
    }
    m_fCurrentTime = 0.0f;
    m_bPlaying = true;
    m_bHasPlayed = true;
    m_bUpdated = false;
    m_uSubtitleTextId = 0;
    m_fSubtitleEndTime = 0.0f;
    m_pxActiveCamera = nullptr;
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        m_ppxActors[index]->Initialise();
    }
    // A second pass, so that every actor has been initialised before the first attachment is set
    // up, whatever the order of the list.
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        m_ppxActors[index]->InitialiseAttachments();
    }
    // The answer is remembered because Finish must release camera control only if this start took
    // it.
    m_bTookCameraControl = ControlsCamera();
    if (m_bTookCameraControl) {
        Tavik_Render::s_bCutsceneHasCameraControl = true;
    }
    // The longest actor track sets the length: last points at 4, 9.5 and 7 seconds give 9.5. This
    // runs after the actors are initialised and before anything uses the duration.
    if ((m_uFlags & kFlagDurationFromTracks) != 0) {
        float duration = 0.0f;
        for (int32_t index = 0; index < m_iActorCount; ++index) {
            const float last = m_ppxActors[index]->GetLastPointTime();
            if (last > duration) {
                duration = last;
            }
        }
        SetDuration(duration);
    }
    for (int32_t index = 0; index < m_iEventCount; ++index) {
        m_ppxEvents[index]->Initialise();
    }
    if (ShouldUseSoundTrack()) {
        StartSoundTrack();
    }
    Tavik_Report("Cutscene %s starts\n", m_xName.GetTextOrEmpty());
    // Jumping to the start time runs a full Update from 0, so events before it are stepped on the
    // way. Everything above must be ready by then.
    if (m_fStartTime != 0.0f && m_bPlaying) {
        AdvanceToTime(m_fStartTime);
    }
    Tavik_Cutscene_System::s_xHandler.CutsceneStarted(this);
}

void Tavik_Cutscene::StartSoundTrack() {
    Tavik_MetaMusic_System::Pause(false);
    if (CutsceneSoundTrackIsExclusive()) {
        Tavik_StreamingBackgroundSound_System::StopAll();
    }
    const int32_t channels = Tavik_Sound_System::Platform_GetMaxStreamingSounds();
    // Frees a streaming channel only when all are taken, in growing steps: the secondary music
    // first, then the meta music's sound, and at last every streaming sound.
    if (Tavik_Sound_System::GetNumStreamingSoundsInUse() >= channels) {
        if (!Tavik_Music_System::StopSecondary()) {
            Tavik_MetaMusic_System::PauseAndReleaseSound(true);
            Tavik_MetaMusic_System::Unpause();
            if (Tavik_Sound_System::GetNumStreamingSoundsInUse() >= channels) {
                Tavik_Sound_System::EnsureAllStreamingSoundsAreStopped();
            }
        }
    }
    Tavik_Cutscene_System::s_bPlayingSoundTrack = true;
    char buffer[kSoundNameCapacity] = {};
    LocaliseSoundName(m_xSoundTrackName.GetTextOrEmpty(), buffer, sizeof(buffer));
    m_iSoundTrackHandle = Tavik_Sound_System::CreateStreamingSound(buffer, Tavik_Sound_System::SOUNDGROUP_SFX);
    // Without a handle the cutscene plays on silently, and Update does not hold the clock for it.
    if (m_iSoundTrackHandle != -1) {
        Tavik_Sound_System::PlayStreamingSound(m_iSoundTrackHandle, false, true);
        Tavik_Sound_System::StreamingSoundSetVolume(m_iSoundTrackHandle, m_fSoundTrackVolume * GetVolume());
        // The track is started and paused at once. Update resumes it when it is ready, which keeps
        // sound and picture starting together. A track volume of 0.8 at a general volume of 0.5
        // plays at 0.4.
        m_bSoundTrackWaiting = true;
        Tavik_Sound_System::PauseStreamingSound(m_iSoundTrackHandle);
    }
}

void Tavik_Cutscene::Update(float step) {
    // A catch-up ignores the wait, since a held clock would keep it from reaching its target time.
    if (m_iSoundTrackHandle != -1 && m_bSoundTrackWaiting && !m_bCatchingUp) {
        // m_bUpdated also has to be set, so at least one whole Update has posed the actors at the
        // held time before the sound begins.
        if (Tavik_Sound_System::StreamingSoundIsReady(m_iSoundTrackHandle) && m_bUpdated) {
            Tavik_Sound_System::ResumeStreamingSound(m_iSoundTrackHandle);
            m_bSoundTrackWaiting = false;
        }
        // The clock stands still while the track waits, including the call that resumes it.
        step = 0.0f;
    }
    // The exact comparison works because the clock is set to m_fDuration itself below. Ending one
    // call later means the last moment is stepped, and can be drawn, before the cutscene finishes.
    if (m_fDuration != 0.0f && m_fCurrentTime == m_fDuration) {
        Finish();
        PerformEndOfCutsceneTasks();
        return;
    }
    // A negative step stands for the game's frame time.
    if (step < 0.0f) {
        step = Tavik_Timers::s_fGameTime;
    }
    if (!std::isfinite(step)) {
        step = 0.0f;
    }
    m_fCurrentTime += step;
    if (m_fDuration != 0.0f && m_fCurrentTime >= m_fDuration) {
        if ((m_uFlags & kFlagLoop) != 0) {
            // fmod rather than repeated subtraction: a huge step would take as many turns as loops.
            const float wrapped = std::fmod(m_fCurrentTime, m_fDuration);
            // Initialise would jump to the start time through a nested Update, so the start time
            // is set to 0 for the restart and put back after it. With a duration of 10, a clock of
            // 9.5 and a step of 1, the new turn begins at 0.5 and the parts are stepped by 0.5.
            const float startTime = m_fStartTime;
            m_fStartTime = 0.0f;
            Finish();
            if (m_bServerFlag) {
                Tavik_Entity_System::PruneEntityLists();
            }
            Initialise();
            m_fStartTime = startTime;
            m_fCurrentTime = wrapped;
            step = wrapped;
        } else {
            // The step is cut to the part that fits, so actors do not move past the end. With a
            // duration of 10, a clock of 9.8 and a step of 0.5, the clock would be 10.3; the step
            // becomes 0.2 and the clock 10.
            step -= m_fCurrentTime - m_fDuration;
            if (step < 0.0f) {
                step = 0.0f;
            }
            m_fCurrentTime = m_fDuration;
        }
    }
    // The parts are fixed once loaded: what the events and actors do in their steps never changes the
    // two lists.
    Tavik_Cutscene_Event* const* const eventsEnd = m_ppxEvents + m_iEventCount;
    // Events go before actors, so what an event changes is seen by the actors in the same step.
    for (Tavik_Cutscene_Event* const* entry = m_ppxEvents; entry != eventsEnd; ++entry) {
        Tavik_Cutscene_Event* const event = *entry;
        // The firing step's first tests, made here so that the many events that wait for a later time
        // and those already fired cost no call into the step: a fired event only has its after-trigger
        // step, a time event whose time has not come does nothing. The clock is read afresh for each
        // event, as the step reads it.
        if (event->IsTriggered()) {
            event->UpdateAfterTrigger(this);
        } else if (event->IsFrameFlagEvent() || !(event->GetTriggerTime() > m_fCurrentTime)) {
            event->Update(this);
        }
    }
    Tavik_Cutscene_Actor* const* const actorsEnd = m_ppxActors + m_iActorCount;
    for (Tavik_Cutscene_Actor* const* entry = m_ppxActors; entry != actorsEnd; ++entry) {
        (*entry)->Update(step);
    }
    if (m_pxProfile != nullptr && m_pxProfile->m_bEnabled) {
        // Adds up what the renderer's counters hold at this moment. The sums and the frame count
        // are kept apart, so an average can be formed from them afterwards.
        uint32_t triangles = 0;
        for (uint32_t counter = 0; counter < Tavik_Render::kNumTriangleCounters; ++counter) {
            triangles += static_cast<uint32_t>(Tavik_Render::s_aiNumberOfTrianglesRendered[counter]);
        }
        m_pxProfile->m_uTotalTriangles += triangles;
        if (triangles > m_pxProfile->m_uMostTriangles) {
            m_pxProfile->m_uMostTriangles = triangles;
        }
        if (Tavik_Timers::s_fFrameRate < m_pxProfile->m_fLowestFrameRate) {
            m_pxProfile->m_fLowestFrameRate = Tavik_Timers::s_fFrameRate;
        }
        m_pxProfile->m_fFrameRateSum += Tavik_Timers::s_fFrameRate;
        ++m_pxProfile->m_uFrames;
    }
    m_bUpdated = true;
}

void Tavik_Cutscene::AdvanceToTime(float time) {
    if (!m_bPlaying) {
        return;
    }
    time = SafeTime(time);
    // Going back is done by a restart, since events that have fired cannot be undone. The second
    // test covers a restart that did not leave the cutscene playing.
    if (time < m_fCurrentTime) {
        Finish();
        Initialise();
        if (!m_bPlaying) {
            return;
        }
    }
    // The flag stays set for the whole jump, so Update does not hold the clock for a waiting sound
    // track.
    m_bCatchingUp = true;
    Update(time - m_fCurrentTime);
    m_bCatchingUp = false;
}

void Tavik_Cutscene::SkipToEndOfCutscene() {
    if (!m_bPlaying) {
        return;
    }
    // A cutscene without an end, or one that loops, has no last moment to run to. It is simply
    // finished, and its end messages are not sent from here.
    if (m_fDuration == 0.0f || (m_uFlags & kFlagLoop) != 0) {
        Finish();
        return;
    }
    m_bCatchingUp = true;
    // The extra second makes sure the clock passes the end in spite of rounding, and Update cuts
    // it back. With a duration of 10 and a clock of 4, the step of 7 becomes 6 and the events on
    // the way are still stepped.
    Update(m_fDuration + 1.0f - m_fCurrentTime);
    m_bCatchingUp = false;
    // The clock now rests on the duration, so this call takes the ending branch, which also sends
    // the end messages. A waiting sound track cannot delay it, as that branch does not depend on
    // the step. If the clock was already at the end, the first call has finished the cutscene.
    if (m_bPlaying) {
        Update(-1.0f);
    }
}

void Tavik_Cutscene::Finish() {
    if (!m_bPlaying) {
        return;
    }
    // Cleared before the parts are told, so a Finish called from one of them returns at once.
    m_bPlaying = false;
    for (int32_t index = 0; index < m_iEventCount; ++index) {
        m_ppxEvents[index]->Finish();
    }
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        m_ppxActors[index]->Finish();
    }
    // Stops and releases the track, then lets the meta music that StartSoundTrack paused go on.
    // The playing flag is cleared even when no handle was made, as the start sets it in that case
    // too.
    if (ShouldUseSoundTrack()) {
        Tavik_Cutscene_System::s_bPlayingSoundTrack = false;
        if (m_iSoundTrackHandle != -1) {
            Tavik_Sound_System::StopStreamingSound(m_iSoundTrackHandle);
            Tavik_Sound_System::ReleaseStreamingSound(m_iSoundTrackHandle);
            m_iSoundTrackHandle = -1;
        }
        m_bSoundTrackWaiting = false;
        Tavik_MetaMusic_System::Unpause();
    }
    // Re-testing ControlsCamera here would leave the flag set for good when camera control was switched
    // off while this cutscene played (a kill move): clear what this start set.
    if (m_bTookCameraControl) {
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        m_bTookCameraControl = false;
    }
    Tavik_Cutscene_System::s_xHandler.CutsceneFinished(this);
    Tavik_Report("Cutscene %s ends at %.2f s\n", m_xName.GetTextOrEmpty(), static_cast<double>(m_fCurrentTime));
    if (m_pxProfile != nullptr && m_pxProfile->m_bEnabled) {
        m_pxProfile->m_bEnabled = false;
    }
}

void Tavik_Cutscene::PerformEndOfCutsceneTasks() {
    // Sent only where a server message handler is installed. Finish does not call this, so a
    // cutscene that is stopped early or loops does not send its end messages by that path.
    if (m_usEndMessageBlock != kNoMessageBlock && Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(m_usEndMessageBlock, 999, 0.0f);
    }
}

// Gives the effect of the cutscene's messages without playing it: trigger events fire in list
// order whatever their times, except those barred from a catch-up, and the end messages follow.
void Tavik_Cutscene::SendAllMessages() {
    for (int32_t index = 0; index < m_iEventCount; ++index) {
        Tavik_Cutscene_Event* const event = m_ppxEvents[index];
        if (event->GetType() == Tavik_Cutscene_Event::kTypeTrigger &&
            (event->m_uEventFlags & Tavik_Cutscene_Event::kFlagNotDuringCatchUp) == 0) {
            event->Trigger(this);
        }
    }
    PerformEndOfCutsceneTasks();
}

bool Tavik_Cutscene::ControlsCamera() const {
    if (Tavik_ClientCutscene_Actor_Camera::Disable) {
        return false;
    }
    // The count is made on first need and kept until the actor list changes. Disable is tested
    // before it, so switching that on or off takes effect at once.
    if (m_iCameraActorCount < 0) {
        m_iCameraActorCount = 0;
        for (int32_t index = 0; index < m_iActorCount; ++index) {
            if (m_ppxActors[index]->IsCamera()) {
                ++m_iCameraActorCount;
            }
        }
    }
    return m_iCameraActorCount > 0;
}

bool Tavik_Cutscene::ShouldRenderWidescreenBars() const {
    return ControlsCamera() && (m_uFlags & kFlagWidescreenBars) != 0;
}

bool Tavik_Cutscene::WouldCutsceneBePlayingAtThisTime(float time) const {
    // The end itself is outside: with a duration of 10, 9.99 is still playing and 10 is not.
    return m_fDuration == 0.0f || (m_uFlags & kFlagLoop) != 0 || time < m_fDuration;
}

Tavik_Cutscene_Actor* Tavik_Cutscene::FindCutsceneActor(uint32_t guid) const {
    // 999 is "no entity": an actor bound to nothing is never found by it.
    if (guid == Tavik_Cutscene_Actor::kNoGuid) {
        return nullptr;
    }
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        if (m_ppxActors[index]->m_uEntityGuid == guid) {
            return m_ppxActors[index];
        }
    }
    return nullptr;
}

Tavik_Cutscene_Actor* Tavik_Cutscene::GetActorByName(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        if (!m_ppxActors[index]->m_xName.IsNull() && std::strcmp(m_ppxActors[index]->m_xName.GetText(), name) == 0) {
            return m_ppxActors[index];
        }
    }
    return nullptr;
}

Tavik_Cutscene_Actor* Tavik_Cutscene::GetActorByNameIgnoringCase(const char* name) const {
    // An empty name finds nothing here, and actors without a name are passed over. When several
    // actors match, the first in the list is returned.
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        const char* const actorName = m_ppxActors[index]->m_xName.GetText();
        if (actorName != nullptr && actorName[0] != '\0' && strcasecmp(actorName, name) == 0) {
            return m_ppxActors[index];
        }
    }
    return nullptr;
}

// Refused outside playback, because Initialise clears the active camera and a choice made before
// it would be lost.
bool Tavik_Cutscene::SetActiveCamera(Tavik_Cutscene_Actor_Camera* camera) {
    if (camera == nullptr || !camera->IsCamera() || !m_bPlaying) {
        return false;
    }
    m_pxActiveCamera = camera;
    return true;
}

void Tavik_Cutscene::Render() {
    if (!m_bPlaying) {
        return;
    }
    // A draw may come before the first Update after a start. The zero step poses the actors
    // without moving the clock.
    if (!m_bUpdated) {
        Update(0.0f);
    }
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        m_ppxActors[index]->Render();
    }
}

void Tavik_Cutscene::RenderShadows() {
    if (!m_bPlaying) {
        return;
    }
    if (!m_bUpdated) {
        Update(0.0f);
    }
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        m_ppxActors[index]->RenderShadow();
    }
}

// ---- Subtitles ------------------------------------------------------------------------------------------

void Tavik_Cutscene::SetSubtitle(uint32_t textId, float endTime) {
    // The start is the clock at this moment and the end is a cutscene time, not a length: a
    // subtitle set at 2.0 to last 3 seconds needs an end of 5.0. Text id 0 means no subtitle.
    m_uSubtitleTextId = textId;
    m_fSubtitleStartTime = m_fCurrentTime;
    m_fSubtitleEndTime = endTime;
}

bool Tavik_Cutscene::GetSubtitleFade(float& fade) const {
    fade = 0.0f;
    if (m_uSubtitleTextId == 0 || m_fCurrentTime > m_fSubtitleEndTime) {
        return false;
    }
    const float elapsed = m_fCurrentTime - m_fSubtitleStartTime;
    const float remaining = m_fSubtitleEndTime - m_fCurrentTime;
    // The nearer end of the subtitle decides the fade, over a quarter of a second. From 2.0 to
    // 5.0, both 2.1 and 4.9 give 0.4, and 3.5 gives 1. A subtitle shorter than half a second never
    // becomes opaque: one of 0.4 seconds peaks at 0.8.
    const float nearest = elapsed < remaining ? elapsed : remaining;
    fade = nearest / 0.25f < 1.0f ? nearest / 0.25f : 1.0f;
    return true;
}

void Tavik_Cutscene::RenderSubtitles() {
    float fade = 0.0f;
    if (!GetSubtitleFade(fade)) {
        return;
    }
    const char16_t* const text = Tavik_HashedLocalisedText::GetString(m_uSubtitleTextId);
    if (text != nullptr) {
        RenderSubtitle(text, fade);
    }
}

float Tavik_Cutscene::GetSubtitleTop() {
    // Heights run downwards from 0 to 1. A bar of 0.1 would begin at 0.9, so the text starts at
    // 0.875; a bar of 0.2 moves it up to 0.8, the top of the bar.
    const float barTop = 1.0f - Tavik_Cutscene_System::GetWidescreenBarHeight();
    return barTop < 0.875f ? barTop : 0.875f;
}

void Tavik_Cutscene::RenderSubtitle(const char16_t* text, float fade) const {
    Tavik_Font_System::SetFont(static_cast<int32_t>(Tavik_Cutscene_System::s_uSubtitleFontIndex));
    Tavik_Bounding_Rectangle rectangle;
    rectangle.m_fLeft = 0.06f;
    rectangle.m_fRight = 0.94f;
    rectangle.m_fTop = GetSubtitleTop();
    rectangle.m_fBottom = 1.0f;
    // The fade becomes the top byte over white: 0.4 gives 102, or 0x66, and so the colour
    // 0x66FFFFFF.
    const uint32_t alpha = static_cast<uint32_t>(std::lround(255.0f * fade)) & 0xFFu;
    const uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
    Tavik_Font_System::Print(&rectangle, 0.0f, 0.0f, 0.75f, 0.9f, colour, 0xC5u, text);
}

// ---- Profiling ------------------------------------------------------------------------------------------

void Tavik_Cutscene::SetProfiling(bool on) {
    // Profiling stays off on a machine without a client message handler.
    if (Tavik_Network::s_pfnProject_ClientMessageHandler == nullptr) {
        on = false;
    }
    if (!on) {
        if (m_pxProfile != nullptr) {
            m_pxProfile->m_bEnabled = false;
        }
        return;
    }
    // The record is made on first use and kept until the destructor. Switching profiling on clears
    // the old figures, while switching it off leaves them readable.
    if (m_pxProfile == nullptr) {
        m_pxProfile = new (std::nothrow) Profile;
        if (m_pxProfile == nullptr) {
            return;
        }
    }
    *m_pxProfile = Profile{};
    m_pxProfile->m_bEnabled = true;
}

void Tavik_Cutscene::LocaliseSoundName(const char* name, char* buffer, uint32_t capacity) const {
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    // The copy stops one short of the capacity and the last byte is set by hand, since strncpy
    // adds no terminator when it fills its room. With a capacity of 4, "music" becomes "mus".
    std::strncpy(buffer, name != nullptr ? name : "", capacity - 1);
    buffer[capacity - 1] = '\0';
}

// ---- Chunk image ----------------------------------------------------------------------------------------

bool Tavik_Cutscene::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    // The reads below follow the order in which the two writers put the fields, starting at the
    // folder name; the name, type and server flag that they write before it are not read here. A
    // failure returns at once and leaves what was read so far in place.
    const uint32_t version = header.GetVersion();
    // The sound track's name is read where it is kept, and judged as SetSoundTrack judges a name.
    m_bHasSoundTrack = false;
    if (!Strings::Read(stream, m_xFolderName) || !Strings::Read(stream, m_xSoundTrackName)) {
        return false;
    }
    m_bHasSoundTrack = !m_xSoundTrackName.IsNull() && m_xSoundTrackName.GetLength() > 0 &&
                       m_xSoundTrackName.GetLength() < kSoundNameCapacity;
    float duration = 0.0f;
    if (!Tavik_ReadChunkFloat(stream, duration, Strings::kBounds)) {
        return false;
    }
    SetDuration(duration);
    Tavik_Cutscene_StringTable* const tables[] = {&m_xSkinNames, &m_xSkinFileNames, &m_xAnimationNames,
                                                  &m_xAnimationFileNames};
    for (Tavik_Cutscene_StringTable* table : tables) {
        if (!ReadTable(stream, *table)) {
            return false;
        }
    }
    uint32_t block = 0;
    if (!Tavik_ReadChunkU32(stream, m_uFlags, Strings::kBounds) || !Tavik_ReadChunkU32(stream, block, Strings::kBounds)) {
        return false;
    }
    // Only the low 16 bits name the message block.
    m_usEndMessageBlock = static_cast<uint16_t>(block & 0xFFFFu);
    if (version >= 10 && version <= 15 && !Tavik_SkipChunkBytes(stream, 4, Strings::kBounds)) {
        return false;
    }
    // A counted run of words that is skipped; both writers store a count of 0. The product is
    // taken in 64 bits, because 0x40000000 words would wrap to 0 bytes in 32 and pass the test.
    int32_t extraWords = 0;
    if (!Tavik_ReadChunkS32(stream, extraWords, Strings::kBounds) || extraWords < 0 ||
        static_cast<uint64_t>(extraWords) * 4u > stream.GetChunkBytesLeft() ||
        !Tavik_SkipChunkBytes(stream, static_cast<uint32_t>(extraWords) * 4u, Strings::kBounds)) {
        return false;
    }
    if (!Tavik_ReadChunkFloat(stream, m_fSoundTrackVolume, Strings::kBounds)) {
        return false;
    }
    // Older versions have no start time in the chunk, so the cutscene keeps the one it has.
    if (version >= 15) {
        float startTime = 0.0f;
        if (!Tavik_ReadChunkFloat(stream, startTime, Strings::kBounds)) {
            return false;
        }
        SetStartTime(startTime);
    }
    // The part counts come from the header, not from the stream. A word too large for a signed
    // number turns negative and is refused by AllocateSlots.
    if (!AllocateSlots(static_cast<int32_t>(header.GetExtraWord(0)), static_cast<int32_t>(header.GetExtraWord(1)))) {
        return false;
    }
    for (uint32_t axis = 0; axis < 3; ++axis) {
        const uint32_t bits = header.GetExtraWord(2 + axis);
        // The header words hold the bits of floats, so they are copied as bits and not converted
        // as numbers.
        std::memcpy(&m_afHeaderVector[axis], &bits, 4);
    }
    return true;
}

// Once one write fails, the chain skips the rest and the result is false. Actors and events are
// not written here.
bool Tavik_Cutscene::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    bool written = stream.WriteString(m_xName) && stream.WriteS32(GetCutsceneType()) &&
                   stream.WriteU32(m_bServerFlag ? 1u : 0u) && stream.WriteString(m_xFolderName) &&
                   stream.WriteString(m_xSoundTrackName) && stream.WriteFloat(m_fDuration);
    written = written && WriteTable(stream, m_xSkinNames) && WriteTable(stream, m_xSkinFileNames) &&
              WriteTable(stream, m_xAnimationNames) && WriteTable(stream, m_xAnimationFileNames);
    return written && stream.WriteU32(m_uFlags) && stream.WriteU32(m_usEndMessageBlock) && stream.WriteU32(0) &&
           stream.WriteFloat(m_fSoundTrackVolume) && stream.WriteFloat(m_fStartTime);
}

// Must keep the same fields in the same order as WriteToChunkStream. The cursor carries no limit,
// so the caller's buffer has to be sized with GetChunkSize beforehand.
void Tavik_Cutscene::SaveToChunk(char*& cursor) {
    Strings::SaveString(cursor, m_xName);
    Strings::SaveU32(cursor, static_cast<uint32_t>(GetCutsceneType()));
    Strings::SaveU32(cursor, m_bServerFlag ? 1u : 0u);
    Strings::SaveString(cursor, m_xFolderName);
    Strings::SaveString(cursor, m_xSoundTrackName);
    Strings::SaveFloat(cursor, m_fDuration);
    SaveTable(cursor, m_xSkinNames);
    SaveTable(cursor, m_xSkinFileNames);
    SaveTable(cursor, m_xAnimationNames);
    SaveTable(cursor, m_xAnimationFileNames);
    Strings::SaveU32(cursor, m_uFlags);
    Strings::SaveU32(cursor, m_usEndMessageBlock);
    Strings::SaveU32(cursor, 0);
    Strings::SaveFloat(cursor, m_fSoundTrackVolume);
    Strings::SaveFloat(cursor, m_fStartTime);
}

// Call this before SaveToChunk, not after: with no usable sound track it replaces the name by an
// empty one, and the save must write the name that was measured here.
uint32_t Tavik_Cutscene::GetChunkSize() {
    if (!m_bHasSoundTrack || m_xSoundTrackName.IsNull()) {
        m_xSoundTrackName.Set("");
    }
    // Apart from the leading 36 bytes, the terms follow SaveToChunk: the 8 are the type and server
    // flag, the next 4 the duration, and the last five the flags, message block, zero count,
    // volume and start time.
    return 36 + Strings::Size(m_xName) + 8 + Strings::Size(m_xFolderName) + Strings::Size(m_xSoundTrackName) + 4 +
           TableSize(m_xSkinNames) + TableSize(m_xSkinFileNames) + TableSize(m_xAnimationNames) +
           TableSize(m_xAnimationFileNames) + 4 + 4 + 4 + 4 + 4;
}
