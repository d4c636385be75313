// Level entity type 13: a counter. Each trigger message adds one to the count; entries with thresholds
// send their message sets when the count passes them. Its condition never fires by itself: it counts
// only by message. Server half only.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_Trigger.h"

// Message 48: the count becomes this value.
struct Tavik_Msg_CountedTrigger_SetCount : Tavik_Payload<Tavik_Msg_CountedTrigger_SetCount, 48, 4> {
    template <class Archive> void Fields(Archive& archive) { archive(m_iValue); }

    int32_t m_iValue = 0;
};

// Messages 49 and 50: enable or disable the first entry with this id.
struct Tavik_Msg_CountedTrigger_Entry : Tavik_FieldRecord<Tavik_Msg_CountedTrigger_Entry> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uEntryID); }

    static constexpr uint32_t kDataSize = 4;

    uint32_t m_uEntryID = 0;
};

// Message 51: the first entry with this id takes a new threshold.
struct Tavik_Msg_CountedTrigger_SetThreshold : Tavik_Payload<Tavik_Msg_CountedTrigger_SetThreshold, 51, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uEntryID, m_iThreshold); }

    uint32_t m_uEntryID = 0;
    int32_t m_iThreshold = 0;
};

class Tavik_ServerEntity_CountedTrigger : public Tavik_ServerEntity_Trigger {
public:
    static constexpr uint16_t kClassification = 13;

    static constexpr uint16_t kMessageResetCount = 14;
    static constexpr uint16_t kMessageSetCount = 48;
    static constexpr uint16_t kMessageEnableEntry = 49;
    static constexpr uint16_t kMessageDisableEntry = 50;
    static constexpr uint16_t kMessageSetThreshold = 51;

    // The counted part's version word as written. Versions 0 and 1 are the older single-threshold form.
    static constexpr uint32_t kPartVersion = 2;
    static constexpr uint32_t kEntryBytes = 12;

    static constexpr uint16_t kEntryEnabled = 0x8000;
    static constexpr uint16_t kEntryRepeatable = 0x4000;

    struct Entry {
        uint32_t m_uID = 0;
        int32_t m_iThreshold = 0;
        uint16_t m_usMessageSet = kNoMessageSet;
        uint16_t m_usFlags = 0;

        template <class Archive>
        void Fields(Archive& archive) {
            archive(m_uID, m_iThreshold, m_usMessageSet, m_usFlags);
        }
    };

    // Builds the trigger, then reads the counted part. Malformed data (short, or an entry count or
    // skipped block larger than the record holds) leaves the stream in error and no entries.
    Tavik_ServerEntity_CountedTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_CountedTrigger() override;

    // Messages 14 and 48 to 51 (see the payloads above); the rest go to the activatable. A destroyed
    // counter reports every message handled and does nothing.
    bool HandleMessage(const Tavik_Message* message) override;
    uint32_t GetChunkBufferSize() override;
    // The trigger's part, then the counted part of version 2 (count, entries, an empty skipped block).
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Adds one to the count and fires the entries passed; the trigger set is not sent.
    void OnTrigger() override;
    // Never: the counter is driven only by messages.
    bool IsTriggered() override;

    // While active and when to is above from: every enabled entry with from < threshold <= to, in
    // order, is disabled unless repeatable and sends its set.
    void TriggerMessages(int32_t from, int32_t to);

    int32_t GetCount() const { return m_iCount; }
    uint32_t GetEntryCount() const { return m_uEntryCount; }
    const Entry* GetEntries() const { return m_pxEntries; }

private:
    bool ReadCountedPart(Tavik_Chunk_Stream& data);
    Entry* FindEntry(uint32_t id);
    void FireEntry(Entry& entry);

    int32_t m_iCount = 0;
    uint32_t m_uEntryCount = 0;
    Entry* m_pxEntries = nullptr;
};
