// Something that happens at a moment of a cutscene. The base class owns the firing rule every kind
// shares: an event fires when the cutscene's clock reaches its time, or (with a flag-source actor)
// whenever that actor's last animation frame raises one of its frame flags; a condition bit of the
// cutscene may block it, and it may be marked never to fire while the cutscene catches up.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"

class Tavik_Chunk_Header;
class Tavik_Chunk_Stream;
class Tavik_Cutscene;
class Tavik_Cutscene_Actor;

class Tavik_Cutscene_Event {
protected:
    // What a cutscene's update reads of every event, first in the object beside its table pointer, so
    // that the walk over a few hundred events touches about one cache line of each.
    bool m_bTriggered = false;
    float m_fTriggerTime = 0.0f;

public:
    Tavik_Cutscene_Actor* m_pxFlagSourceActor = nullptr;

    static constexpr int32_t kTypeTrigger = 4;
    static constexpr int32_t kLastEngineType = 19;
    static constexpr uint32_t kFlagNotDuringCatchUp = 0x80000000u;
    // Room for the CTEV header in the chunk size.
    static constexpr uint32_t kHeaderSize = 24;

    struct ProjectHooks {
        Tavik_Cutscene_Event* (*pfnProject_AllocateEvent)(int32_t type, Tavik_Cutscene* cutscene);
    };
    static ProjectHooks s_xProjectHooks;
    static Tavik_Cutscene_Event* Project_AllocateEvent(int32_t type, Tavik_Cutscene* cutscene);

    // The game's hook first, for every type; then the engine's kinds 0 to 19; any other type gives null.
    static Tavik_Cutscene_Event* AllocateEvent(int32_t type, Tavik_Cutscene* cutscene);

    // The mask bit that condition number n names: bit (n - 1) mod 64, none for 32..63; 0 for no bit.
    static uint32_t ConditionBit(int32_t condition);

    Tavik_Cutscene_Event(int32_t type, Tavik_Cutscene* cutscene);
    virtual ~Tavik_Cutscene_Event() = default;
    Tavik_Cutscene_Event(const Tavik_Cutscene_Event&) = delete;
    Tavik_Cutscene_Event& operator=(const Tavik_Cutscene_Event&) = delete;

    virtual void PreDestructionCleanup(Tavik_Cutscene* /*cutscene*/) {}
    virtual void Initialise();
    virtual void Finish() {}
    virtual void Trigger(Tavik_Cutscene* cutscene);
    virtual void UpdateAfterTrigger(Tavik_Cutscene* cutscene);
    virtual void LoadFiles() {}
    virtual uint32_t GetChunkSize() const;
    virtual void SaveToChunk(char*& cursor) const;
    // Reads the common record (the kinds read theirs behind it); false on anything malformed.
    virtual bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream);
    virtual bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const;

    // The firing step, once per cutscene update in list order.
    void Update(Tavik_Cutscene* cutscene);

    int32_t GetType() const { return m_iType; }
    Tavik_Cutscene* GetCutscene() const { return m_pxCutscene; }
    bool IsTriggered() const { return m_bTriggered; }
    float GetTriggerTime() const { return m_fTriggerTime; }
    bool IsFrameFlagEvent() const { return m_pxFlagSourceActor != nullptr; }
    // Makes the event fire again when the clock reaches the new trigger time (a loop-back re-arms the
    // events of its loop this way).
    void Rearm(float triggerTime) {
        m_bTriggered = false;
        m_fTriggerTime = triggerTime;
    }

    float m_fTime = 0.0f;
    Tavik_Cutscene_Actor* m_pxTargetActor = nullptr;
    Tavik_String m_xTargetActorName;
    int32_t m_iReserved = -1;
    uint32_t m_uFrameFlagMask = 1;
    Tavik_String m_xFlagSourceActorName;
    int32_t m_iCondition = 0;
    uint32_t m_uEventFlags = 0;

protected:
    // Consumes the event without performing it (blocked by its condition or by a catch-up).
    void Consume(Tavik_Cutscene* cutscene);

    // The common record, in file order, as the chunk's version has it; writers give every field and an
    // empty block at the end. The kinds' own fields follow it.
    template <class Archive>
    void CommonFields(Archive& archive) {
        const uint32_t version = archive.GetVersion();
        archive(m_xTargetActorName);
        if (version >= 4) {
            archive(m_iReserved);
        }
        if (version >= 8) {
            archive(m_xFlagSourceActorName, m_uFrameFlagMask);
        }
        if (version >= 10) {
            archive(m_uEventFlags);
        }
        if (version >= 11) {
            archive(m_iCondition);
        }
        if (version >= 9) {
            int32_t extraBytes = 0;
            archive(extraBytes);
            if constexpr (Archive::kReading) {
                // Bytes a later layout added, passed over when the record holds them.
                if (extraBytes < 0 || static_cast<uint32_t>(extraBytes) > archive.BytesLeft()) {
                    archive.Fail();
                    return;
                }
                archive.Pad(static_cast<uint32_t>(extraBytes));
            }
        }
    }

    Tavik_Cutscene* m_pxCutscene;
    int32_t m_iType;
};
