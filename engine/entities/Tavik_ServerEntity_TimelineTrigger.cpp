/*
 * Moves a timer along a list of timed entries and sends an entry's message set when the timer
 * passes it. Update and the set-timer message both go through SetTimer, which finds the entries
 * between the old and the new time and then either stops or wraps round. The end time is a cached
 * value, worked out from the entries on demand and discarded when one is retimed. Loading reads
 * the activatable part, the head, the entries, the flags and a skipped block, and saving writes
 * them in that order.
 */
#include "engine/entities/Tavik_ServerEntity_TimelineTrigger.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The timeline part's head; the entries, the tail and an empty block follow it.
struct TimelineHead {
    template <class Archive> void Fields(Archive& archive) { archive(m_uVersion, m_fCurrentTime, m_uEntryCount); }

    uint32_t m_uVersion = Tavik_ServerEntity_TimelineTrigger::kPartVersion;
    float m_fCurrentTime = 0.0f;
    uint32_t m_uEntryCount = 0;
};

// Behind the entries: the flags, from version 1.
struct TimelineTail {
    template <class Archive>
    void Fields(Archive& archive) {
        // A version 0 record has no flags word, so its flags stay 0 and it does not loop.
        if (archive.GetVersion() >= 1) {
            archive(m_uFlags);
        }
    }

    uint32_t m_uFlags = 0;
};

}  // namespace

Tavik_ServerEntity_TimelineTrigger::Tavik_ServerEntity_TimelineTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data) {
    m_usClassification = kClassification;
    TimelineHead head;
    // The activatable part has been consumed by the base constructor, so the stream now stands at
    // the timeline's head.
    if (data.IsInError() || !Tavik_FieldList::Read(data, head)) {
        return;
    }
    const uint32_t version = head.m_uVersion;
    const uint32_t entryCount = head.m_uEntryCount;
    m_fCurrentTime = head.m_fCurrentTime;
    // The count sizes the entry array: it must fit in what the record still holds.
    if (!Tavik_LevelDataCursor::HasRoomFor(data, entryCount, kEntryBytes)) {
        return;
    }
    if (entryCount > 0) {
        m_pxEntries = new (std::nothrow) Entry[entryCount];
        if (m_pxEntries == nullptr) {
            data.SetError();
            return;
        }
        // The count is set after the allocation succeeded, so the loops over the entries never run
        // on a null array.
        m_uEntryCount = entryCount;
        for (uint32_t index = 0; index < entryCount; ++index) {
            // On a short record the array stays with the object and is freed by the destructor.
            if (!Tavik_FieldList::Read(data, m_pxEntries[index])) {
                return;
            }
        }
    }
    TimelineTail tail;
    if (!Tavik_FieldList::Read(data, tail, version)) {
        return;
    }
    m_uFlags = tail.m_uFlags;
    Tavik_LevelDataCursor::SkipBlock(data);
}

Tavik_ServerEntity_TimelineTrigger::~Tavik_ServerEntity_TimelineTrigger() { delete[] m_pxEntries; }

bool Tavik_ServerEntity_TimelineTrigger::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    // A destroyed timeline waits for the destroy list: nothing may set it running again.
    if (IsDestroyed()) {
        return true;
    }
    switch (message->m_usID) {
        case kMessageRestart:
            // The time is set directly, not through SetTimer, so nothing is sent here. An entry at
            // time 0 goes with the first update that moves the timer forward.
            m_fCurrentTime = 0.0f;
            SetActive(true);
            return true;
        case kMessageEnableEntry:
        case kMessageDisableEntry: {
            Msg_EntryID payload;
            // A payload too short or an unknown entry changes nothing, yet the message still
            // counts as handled.
            if (Tavik_MessageData::Read(*message, payload)) {
                if (Entry* const entry = FindEntry(payload.m_uID)) {
                    if (message->m_usID == kMessageEnableEntry) {
                        entry->m_usFlags |= kEntryEnabled;
                    } else {
                        entry->m_usFlags &= static_cast<uint16_t>(~kEntryEnabled);
                    }
                }
            }
            return true;
        }
        case kMessageSetTimer: {
            Msg_Time payload;
            // Jumping forward while active sends the enabled entries that are jumped over; jumping
            // back just sets the time.
            if (Tavik_MessageData::Read(*message, payload)) {
                SetTimer(payload.m_fSeconds);
            }
            return true;
        }
        case kMessageRetimeEntry: {
            Msg_EntryTime payload;
            const bool valid = Tavik_MessageData::Read(*message, payload);
            Entry* const entry = valid ? FindEntry(payload.m_uID) : nullptr;
            if (entry != nullptr) {
                // The old time is kept because the test below needs both. With the timer at 5,
                // moving an entry from 8 to 3 sends it now, while moving one from 3 to 4 does not,
                // as it has already been passed. One moved from exactly 5 to 3 is sent too, since
                // SetTimer has not yet reached entries at the current time.
                const float oldTime = entry->m_fTime;
                entry->m_fTime = payload.m_fSeconds;
                // The moved entry may have been, or may now be, the last one, so the cached end
                // time is dropped.
                m_fEndTime = kEndTimeNotComputed;
                // An entry moved from ahead of the timer to behind it would never be passed: it goes now.
                if (IsActive() && payload.m_fSeconds < m_fCurrentTime && oldTime >= m_fCurrentTime) {
                    SendEntry(*entry);
                }
            }
            return true;
        }
        case kMessageStop:
            SetActive(false);
            return true;
        case kMessageStart:
            SetActive(true);
            return true;
        default:
            return Tavik_ServerEntity_Activatable::HandleMessage(message);
    }
}

void Tavik_ServerEntity_TimelineTrigger::Update() {
    if (IsDestroyed() || !IsActive() || m_uEntryCount == 0) {
        return;
    }
    SetTimer(m_fCurrentTime + Tavik_Timers::s_fGameTime);
}

uint32_t Tavik_ServerEntity_TimelineTrigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + kPartFixedBytes + kEntryBytes * m_uEntryCount;
}

// The entries are written from the live array, after the current time and their count. The cached
// end time is not written, as it can be worked out again from the entries.
bool Tavik_ServerEntity_TimelineTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    bool written = Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer) &&
                   Tavik_FieldList::Write(writer, TimelineHead{kPartVersion, m_fCurrentTime, m_uEntryCount});
    for (uint32_t index = 0; written && index < m_uEntryCount; ++index) {
        written = Tavik_FieldList::Write(writer, m_pxEntries[index]);
    }
    return written && Tavik_FieldList::Write(writer, TimelineTail{m_uFlags}, kPartVersion) &&
           Tavik_FieldList::Write(writer, Tavik_Field_U32{0});  // the empty block
}

void Tavik_ServerEntity_TimelineTrigger::SetTimer(float time) {
    const float oldTime = m_fCurrentTime;
    m_fCurrentTime = time;
    // An inactive timeline takes the new time without sending anything. The negated comparison
    // also turns away a NaN time.
    if (!IsActive() || m_uEntryCount == 0 || !(time > oldTime)) {
        return;
    }
    const bool loop = (m_uFlags & kFlagLoop) != 0;
    if (!loop) {
        // The end time must be known before the stop test. That test is strict: with the last
        // entry at 10 and the timer at exactly 10, the entry has not gone yet, so the timeline
        // stays active for one more step.
        ComputeEndTimeIfNeeded();
        // Past the last entry the timeline stops, but the entries passed on the way still go.
        if (m_fCurrentTime > m_fEndTime) {
            SetActive(false);
        }
    }
    for (uint32_t index = 0; index < m_uEntryCount; ++index) {
        const Entry& entry = m_pxEntries[index];
        // The start of the interval is included and its end is not. Going from 1.0 to 1.5 sends an
        // entry at 1.0 and leaves one at 1.5 to the next step, so consecutive steps neither repeat
        // nor skip an entry.
        if (oldTime <= entry.m_fTime && entry.m_fTime < m_fCurrentTime) {
            SendEntry(entry);
        }
    }
    // For a looping timeline this is the first place in the call where the end time is needed;
    // otherwise it returns at once if the cached value still holds.
    ComputeEndTimeIfNeeded();
    if (!loop) {
        return;
    }
    while (IsActive() && m_fCurrentTime > m_fEndTime) {
        // When no entry lies later than 0 there is no length to wrap by, and fmod by zero would
        // give NaN. The timer goes back to 0, so an entry there is sent again on the next step.
        if (!(m_fEndTime > 0.0f)) {
            m_fCurrentTime = 0.0f;
            break;
        }
        // With an end time of 10, a timer at 12 wraps to 2, and the entries from 0 up to but not
        // including 2 are sent as well. Those between the old time and the end went in the loop
        // above. Whole laps within one step add no further sends.
        m_fCurrentTime = std::fmod(m_fCurrentTime, m_fEndTime);
        for (uint32_t index = 0; index < m_uEntryCount; ++index) {
            const Entry& entry = m_pxEntries[index];
            if (0.0f <= entry.m_fTime && entry.m_fTime < m_fCurrentTime) {
                SendEntry(entry);
            }
        }
    }
}

// With duplicate IDs the first entry wins, and null means there is none. The pointer leads into
// the entity's own array, so changes made through it are lasting.
Tavik_ServerEntity_TimelineTrigger::Entry* Tavik_ServerEntity_TimelineTrigger::FindEntry(uint32_t id) const {
    for (uint32_t index = 0; index < m_uEntryCount; ++index) {
        if (m_pxEntries[index].m_uID == id) {
            return &m_pxEntries[index];
        }
    }
    return nullptr;
}

// A negative value marks the end time as not computed. The search starts at 0, so a computed one
// cannot be negative: entries at 4, 10 and 7 give 10, and a list with only negative times gives 0.
// Disabled entries count too, so switching one off does not shorten the timeline.
void Tavik_ServerEntity_TimelineTrigger::ComputeEndTimeIfNeeded() {
    if (m_fEndTime >= 0.0f) {
        return;
    }
    float endTime = 0.0f;
    for (uint32_t index = 0; index < m_uEntryCount; ++index) {
        if (m_pxEntries[index].m_fTime > endTime) {
            endTime = m_pxEntries[index].m_fTime;
        }
    }
    m_fEndTime = endTime;
}

// A disabled entry is dropped when the timer passes it, not held back: enabling it later sends
// nothing until the timer passes it again.
void Tavik_ServerEntity_TimelineTrigger::SendEntry(const Entry& entry) const {
    if ((entry.m_usFlags & kEntryEnabled) == 0 || entry.m_usMessageSet == kNoMessageSet) {
        return;
    }
    Tavik_StaticMessage_System::s_xHandler.SendMessages(entry.m_usMessageSet, m_uGuid, 0.0f);
}

// ---- Payloads ---------------------------------------------------------------------------------------------

