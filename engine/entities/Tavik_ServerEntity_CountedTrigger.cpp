/*
 * Counts triggers and sends a message set for each enabled entry whose threshold the count passes.
 * Loading turns the old single-threshold form into one entry, so all later code works on the entry
 * array alone. OnTrigger and the set-count message both hand the old and new count to
 * TriggerMessages, while a lowered threshold can fire its entry directly. Either way FireEntry
 * does the sending and switches off entries that fire once.
 */
#include "engine/entities/Tavik_ServerEntity_CountedTrigger.h"

#include <new>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Older counters held one threshold; it becomes one entry that fires every time it is passed.
constexpr uint16_t kOldFormEntryFlags =
    Tavik_ServerEntity_CountedTrigger::kEntryEnabled | Tavik_ServerEntity_CountedTrigger::kEntryRepeatable;

// The count wraps rather than overflowing; a wrapped count is below the old one and fires nothing.
int32_t AddOne(int32_t count) { return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u); }

}  // namespace

// ---- Payloads -------------------------------------------------------------------------------------------

// ---- The counter ----------------------------------------------------------------------------------------

Tavik_ServerEntity_CountedTrigger::Tavik_ServerEntity_CountedTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    // ReadCountedPart can fail without a stream error, as when memory runs out, so the failure is
    // recorded here.
    if (!data.IsInError() && !ReadCountedPart(data)) {
        data.SetError();
    }
}

Tavik_ServerEntity_CountedTrigger::~Tavik_ServerEntity_CountedTrigger() { delete[] m_pxEntries; }

namespace {

// The counted part's head behind its version word. Versions 0 and 1 held one threshold (and from 1 the
// triggers still needed); later ones the count so far and the entry count, the entries and an empty
// block following.
struct CountedHead {
    // Fields that a version lacks keep their zero. Version 0 therefore leaves m_uRemaining at 0,
    // which must not be read as a threshold already reached.
    template <class Archive>
    void Fields(Archive& archive) {
        const uint32_t version = archive.GetVersion();
        if (version > 1) {
            archive(m_iCount, m_uEntryCount);
            return;
        }
        archive(m_uThreshold);
        if (version == 1) {
            archive(m_uRemaining);
        }
    }

    int32_t m_iCount = 0;
    uint32_t m_uEntryCount = 0;
    uint32_t m_uThreshold = 0;
    uint32_t m_uRemaining = 0;
};

}  // namespace

bool Tavik_ServerEntity_CountedTrigger::ReadCountedPart(Tavik_Chunk_Stream& data) {
    Tavik_Field_U32 versionWord;
    CountedHead head;
    if (!Tavik_FieldList::Read(data, versionWord) || !Tavik_FieldList::Read(data, head, versionWord.m_xValue)) {
        return false;
    }
    const uint32_t version = versionWord.m_xValue;
    if (version <= 1) {
        const uint32_t threshold = head.m_uThreshold;
        // In version 1 a threshold of 5 with 2 still needed gives a count of 3, so the second
        // trigger from now fires the entry.
        const uint32_t remaining = head.m_uRemaining;
        m_pxEntries = new (std::nothrow) Entry[1];
        if (m_pxEntries == nullptr) {
            return false;
        }
        m_pxEntries[0] = Entry{0, static_cast<int32_t>(threshold), m_usTriggerSet, kOldFormEntryFlags};
        m_uEntryCount = 1;
        // The set moves to the entry, so that reaching the threshold sends it once and only there.
        m_usTriggerSet = kNoMessageSet;
        // Version 0 kept no progress; version 1 kept the triggers still needed.
        m_iCount = version == 1 ? static_cast<int32_t>(threshold - remaining) : 0;
        return true;
    }
    const int32_t count = head.m_iCount;
    const uint32_t entryCount = head.m_uEntryCount;
    // The entries and the skipped block's length word must be in the record before anything is sized.
    if (!Tavik_ChunkCanHold(data, entryCount, kEntryBytes) ||
        data.GetChunkBytesLeft() - entryCount * kEntryBytes < 4) {
        // The subtraction runs only once the entries are known to fit, so it cannot wrap below
        // zero. Nothing has been allocated by this point.
        return false;
    }
    // With no entries the pointer stays null, and the loops, bounded by the entry count, do not
    // touch it.
    if (entryCount > 0) {
        m_pxEntries = new (std::nothrow) Entry[entryCount];
        if (m_pxEntries == nullptr) {
            return false;
        }
    }
    for (uint32_t index = 0; index < entryCount; ++index) {
        // The result is not checked here; the error test at the end of the method covers every
        // entry.
        Tavik_FieldList::Read(data, m_pxEntries[index]);
    }
    m_uEntryCount = entryCount;
    m_iCount = count;
    if (!Tavik_LevelDataCursor::SkipBlock(data)) {
        delete[] m_pxEntries;
        // The destructor deletes this pointer too, so it must be null after the free.
        m_pxEntries = nullptr;
        m_uEntryCount = 0;
        return false;
    }
    // If an entry failed to read, the array stays with the object and its destructor frees it.
    return !data.IsInError();
}

uint32_t Tavik_ServerEntity_CountedTrigger::GetChunkBufferSize() {
    // The 16 bytes are four words: version, count, entry count and the length of the empty block.
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + 16 + kEntryBytes * m_uEntryCount;
}

bool Tavik_ServerEntity_CountedTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    if (!Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer)) {
        return false;
    }
    CountedHead head;
    head.m_iCount = m_iCount;
    head.m_uEntryCount = m_uEntryCount;
    // The current layout is written whatever was loaded, so an old counter is saved as a list of
    // one entry. Single results are dropped because the writer's error state is tested once at the
    // end.
    Tavik_FieldList::Write(writer, Tavik_Field_U32{kPartVersion});
    Tavik_FieldList::Write(writer, head, kPartVersion);
    for (uint32_t index = 0; index < m_uEntryCount; ++index) {
        Tavik_FieldList::Write(writer, m_pxEntries[index]);
    }
    Tavik_FieldList::Write(writer, Tavik_Field_U32{0});  // the empty block
    return !writer.IsInError();
}

bool Tavik_ServerEntity_CountedTrigger::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (IsDestroyed()) {
        // A destroyed counter reports each message as handled but changes nothing.
        return true;
    }
    switch (message->m_usID) {
        case kMessageResetCount:
            // Only the count goes back. Entries that fired once and switched themselves off stay
            // off until an enable message arrives.
            m_iCount = 0;
            return true;
        case kMessageSetCount: {
            Tavik_Msg_CountedTrigger_SetCount payload;
            if (Tavik_MessageData::Read(*message, payload)) {
                const int32_t previous = m_iCount;
                // The count moves even while the counter is inactive. TriggerMessages sends
                // nothing then, and thresholds passed in that time are not made up on activation.
                m_iCount = payload.m_iValue;
                TriggerMessages(previous, payload.m_iValue);
            }
            return true;
        }
        case kMessageEnableEntry:
        case kMessageDisableEntry: {
            Tavik_Msg_CountedTrigger_Entry payload;
            // An unreadable payload or an unknown ID gives null; the message then has no effect
            // but still counts as handled.
            Entry* const entry = Tavik_MessageData::Read(*message, payload) ? FindEntry(payload.m_uEntryID) : nullptr;
            if (entry != nullptr) {
                if (message->m_usID == kMessageEnableEntry) {
                    // Enabling does not fire by itself, even when the count is already past the
                    // threshold; it has to be passed again.
                    entry->m_usFlags |= kEntryEnabled;
                } else {
                    entry->m_usFlags &= static_cast<uint16_t>(~kEntryEnabled);
                }
            }
            return true;
        }
        case kMessageSetThreshold: {
            Tavik_Msg_CountedTrigger_SetThreshold payload;
            Entry* const entry = Tavik_MessageData::Read(*message, payload) ? FindEntry(payload.m_uEntryID) : nullptr;
            if (entry != nullptr) {
                // The old threshold tells whether the count had already reached it. At count 5,
                // moving 8 to 4 fires, but moving 4 to 3 does not, since 5 was already past 4.
                const int32_t previous = entry->m_iThreshold;
                entry->m_iThreshold = payload.m_iThreshold;
                // A threshold lowered to or below a count already reached fires at once.
                if (IsActive() && (entry->m_usFlags & kEntryEnabled) != 0 && payload.m_iThreshold <= m_iCount &&
                    m_iCount < previous) {
                    FireEntry(*entry);
                }
            }
            return true;
        }
        default:
            return Tavik_ServerEntity_Trigger::HandleMessage(message);
    }
}

void Tavik_ServerEntity_CountedTrigger::OnTrigger() {
    const int32_t previous = m_iCount;
    // At 2147483647 the next count is -2147483648, which TriggerMessages sees as a fall and
    // ignores.
    m_iCount = AddOne(previous);
    TriggerMessages(previous, m_iCount);
}

// The counter has no condition of its own to test; its count moves through OnTrigger and the count
// messages.
bool Tavik_ServerEntity_CountedTrigger::IsTriggered() { return false; }

// Covers the thresholds above from, up to and including to: going from 2 to 5 fires 3, 4 and 5 but
// not 2, which an earlier step reached. Entries fire in array order, not in order of threshold,
// and a falling or unchanged count fires nothing.
void Tavik_ServerEntity_CountedTrigger::TriggerMessages(int32_t from, int32_t to) {
    if (!IsActive() || to <= from) {
        return;
    }
    for (uint32_t index = 0; index < m_uEntryCount; ++index) {
        Entry& entry = m_pxEntries[index];
        if ((entry.m_usFlags & kEntryEnabled) != 0 && from < entry.m_iThreshold && entry.m_iThreshold <= to) {
            FireEntry(entry);
        }
    }
}

// With duplicate IDs the first entry wins. The pointer leads into the counter's own array, so
// changes made through it last.
Tavik_ServerEntity_CountedTrigger::Entry* Tavik_ServerEntity_CountedTrigger::FindEntry(uint32_t id) {
    for (uint32_t index = 0; index < m_uEntryCount; ++index) {
        if (m_pxEntries[index].m_uID == id) {
            return &m_pxEntries[index];
        }
    }
    return nullptr;
}

void Tavik_ServerEntity_CountedTrigger::FireEntry(Entry& entry) {
    if ((entry.m_usFlags & kEntryRepeatable) == 0) {
        // Switched off before the set goes out, so the entry cannot fire again if the sending
        // leads back to this counter.
        entry.m_usFlags &= static_cast<uint16_t>(~kEntryEnabled);
    }
    // An entry without a set sends nothing, but by now a one-time entry has been used up all the
    // same.
    if (entry.m_usMessageSet != kNoMessageSet) {
        Tavik_Report("Counted trigger %u: count %d passes %d, set %u\n", GetGuid(), m_iCount, entry.m_iThreshold,
                     entry.m_usMessageSet);
        SendSet(entry.m_usMessageSet);
    }
}
