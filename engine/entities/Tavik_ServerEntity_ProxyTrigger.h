// Level entity type 52: forwards every message it receives to a list of target entities while it is
// enabled. Messages 52 to 56 enable and disable it and edit the list; a target joins only when a live
// server entity of the proxy's target classification holds its GUID. It has no active state of its own,
// so activation messages are forwarded like any other. Server half only.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Entity_Server.h"

// Messages 54, 55 and 56: the target GUID to add, remove, or be the only one.
struct Tavik_Msg_ProxyTrigger_Target : Tavik_FieldRecord<Tavik_Msg_ProxyTrigger_Target> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uGuid); }

    static constexpr uint32_t kDataSize = 4;

    uint32_t m_uGuid = 999;
};

class Tavik_ServerEntity_ProxyTrigger : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 52;

    static constexpr uint16_t kMessageEnable = 52;
    static constexpr uint16_t kMessageDisable = 53;
    static constexpr uint16_t kMessageAddTarget = 54;
    static constexpr uint16_t kMessageRemoveTarget = 55;
    static constexpr uint16_t kMessageSetTarget = 56;

    // The record's version word as written; version 0 has no event table.
    static constexpr int32_t kRecordVersion = 1;
    static constexpr uint32_t kFlagEnabled = 0x1;

    // Enabled, with no targets and target classification 0.
    explicit Tavik_ServerEntity_ProxyTrigger(uint32_t uGuid);
    ~Tavik_ServerEntity_ProxyTrigger() override;

    // Makes the entity for a level or saved record, read with ReadFromChunkStream. Null when memory
    // runs out; a malformed record leaves the stream in error, so the loader refuses the entity.
    static Tavik_ServerEntity_ProxyTrigger* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);

    // Messages 52 to 56 as above; every other message is forwarded (when enabled) or dropped, and
    // reported handled. A destroyed proxy reports every message handled and does nothing.
    bool HandleMessage(const Tavik_Message* message) override;
    bool IsFilledFromChunkBuffer() const override;
    bool CanBeSavedToChunk() const override;
    // The record: s32 version, the event-table save part (from version 1), u32 flags, s32 target
    // classification, u32 target count and the GUIDs, which are appended to the list already held.
    // False (stream in error) on a short record or a count larger than it holds.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    bool IsEnabled() const { return (m_uFlags & kFlagEnabled) != 0; }
    int32_t GetTargetClassification() const { return m_iTargetClassification; }
    uint32_t GetTargetCount() const { return m_uTargetCount; }
    // The target at a list position (999 past the end).
    uint32_t GetTarget(uint32_t index) const;

protected:
    // For the kinds derived from this one, which set their own classification.
    Tavik_ServerEntity_ProxyTrigger(uint32_t uGuid, uint16_t usClassification);

private:
    struct Target {
        uint32_t m_uGuid;
        Target* m_pxPrevious;
        Target* m_pxNext;
    };

    // The checked add of messages 54 and 56.
    void AddTarget(uint32_t guid);
    // Appends without checks (level data). False when memory runs out.
    bool AppendTarget(uint32_t guid);
    void RemoveTarget(uint32_t guid);
    void ClearTargets();
    bool HasTarget(uint32_t guid) const;
    void ForwardToTargets(const Tavik_Message* message) const;

    Target* m_pxFirstTarget = nullptr;
    Target* m_pxLastTarget = nullptr;
    uint32_t m_uTargetCount = 0;
    int32_t m_iTargetClassification = 0;
    uint32_t m_uFlags = kFlagEnabled;
};
