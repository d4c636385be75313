// Level entity type 42: a timeline of timed entries. While active its timer runs on by the game step,
// and each enabled entry whose time the timer passes sends its message set. At its end it stops, or
// with the loop flag wraps round and goes on. Messages restart, stop and resume it, move its timer,
// switch entries on and off and retime them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_Activatable.h"

class Tavik_ServerEntity_TimelineTrigger : public Tavik_ServerEntity_Activatable {
public:
    static constexpr uint16_t kClassification = 42;

    static constexpr uint32_t kFlagLoop = 0x1;
    static constexpr uint16_t kEntryEnabled = 0x8000;
    // The end time before it has been worked out from the entries.
    static constexpr float kEndTimeNotComputed = -1.0f;

    static constexpr uint16_t kMessageRestart = 14;
    static constexpr uint16_t kMessageEnableEntry = 24;
    static constexpr uint16_t kMessageDisableEntry = 25;
    static constexpr uint16_t kMessageSetTimer = 43;
    static constexpr uint16_t kMessageRetimeEntry = 45;
    static constexpr uint16_t kMessageStop = 46;
    static constexpr uint16_t kMessageStart = 47;

    static constexpr uint32_t kPartVersion = 1;
    // The part's bytes besides the entries: version, current time, entry count, flags, skipped-byte count.
    static constexpr uint32_t kPartFixedBytes = 20;
    static constexpr uint32_t kEntryBytes = 12;

    struct Entry {
        uint32_t m_uID = 0;
        float m_fTime = 0.0f;
        uint16_t m_usMessageSet = kNoMessageSet;
        uint16_t m_usFlags = 0;

        template <class Archive> void Fields(Archive& archive) { archive(m_uID, m_fTime, m_usMessageSet, m_usFlags); }
    };

    // The payloads of messages 24 and 25 (an entry id), 43 (a time) and 45 (an entry id and a time).
    struct Msg_EntryID : Tavik_FieldRecord<Msg_EntryID> {
        template <class Archive> void Fields(Archive& archive) { archive(m_uID); }

        Msg_EntryID() = default;
        explicit Msg_EntryID(uint32_t id) : m_uID(id) {}

        uint32_t m_uID = 0;
    };
    struct Msg_Time : Tavik_FieldRecord<Msg_Time> {
        template <class Archive> void Fields(Archive& archive) { archive(m_fSeconds); }

        Msg_Time() = default;
        explicit Msg_Time(float seconds) : m_fSeconds(seconds) {}

        float m_fSeconds = 0.0f;
    };
    struct Msg_EntryTime : Tavik_FieldRecord<Msg_EntryTime> {
        template <class Archive> void Fields(Archive& archive) { archive(m_uID, m_fSeconds); }

        Msg_EntryTime() = default;
        Msg_EntryTime(uint32_t id, float seconds) : m_uID(id), m_fSeconds(seconds) {}

        uint32_t m_uID = 0;
        float m_fSeconds = 0.0f;
    };

    // Builds the activatable and reads the timeline part of its level record. Malformed data (short, an
    // entry count or a skipped-byte count larger than the record holds) leaves the stream in error.
    Tavik_ServerEntity_TimelineTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    // Frees the entries.
    ~Tavik_ServerEntity_TimelineTrigger() override;

    bool HandleMessage(const Tavik_Message* message) override;
    // Moves the timer on by the game step while active and holding entries.
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    // The activatable part, then the timeline part of version 1 with the current time and entries.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;

    // Moves the timer to the time. Moving forward while active sends the sets of the enabled entries
    // passed; a timeline without the loop flag stops once past its last entry, one with it wraps round.
    // Moving backwards sends nothing.
    void SetTimer(float time);

    uint32_t GetEntryCount() const { return m_uEntryCount; }
    const Entry* GetEntries() const { return m_pxEntries; }
    float GetCurrentTime() const { return m_fCurrentTime; }
    uint32_t GetFlags() const { return m_uFlags; }
    float GetEndTime() const { return m_fEndTime; }

private:
    Entry* FindEntry(uint32_t id) const;
    void ComputeEndTimeIfNeeded();
    void SendEntry(const Entry& entry) const;

    uint32_t m_uEntryCount = 0;
    Entry* m_pxEntries = nullptr;
    float m_fCurrentTime = 0.0f;
    uint32_t m_uFlags = 0;
    float m_fEndTime = kEndTimeNotComputed;
};
