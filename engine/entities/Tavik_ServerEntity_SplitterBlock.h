// Level entity type 11: fans a trigger out to one of several outputs (in sequence, or weighted at
// random) or to all of them, each optionally after a random delay. An output is a message set with an
// enabled flag and a weight; a delayed output waits either in the splitter's own timer or in the static
// message queue. Server half only.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_Activatable.h"

// Messages 6 and 7: the output at this index is enabled or disabled.
struct Tavik_Msg_SplitterBlock_Output : Tavik_FieldRecord<Tavik_Msg_SplitterBlock_Output> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uIndex); }

    static constexpr uint32_t kDataSize = 4;

    uint32_t m_uIndex = 0;
};

class Tavik_ServerEntity_SplitterBlock : public Tavik_ServerEntity_Activatable {
public:
    static constexpr uint16_t kClassification = 11;

    static constexpr uint16_t kMessageEnableOutput = 6;
    static constexpr uint16_t kMessageDisableOutput = 7;

    // The splitter part's version word as written. Versions 2 and below lose flag bits 0 and 1, below 2
    // the output flags keep only their enabled bit, delays come with 3, the cursor with 4, the skipped
    // block with 5.
    static constexpr uint32_t kPartVersion = 6;

    static constexpr uint32_t kFlagRandom = 0x1;
    static constexpr uint32_t kFlagDisableAfterFiring = 0x2;
    static constexpr uint32_t kFlagRandomDelay = 0x4;
    static constexpr uint32_t kFlagSequential = 0x8;
    // Delays wait in the static message queue instead of the splitter's own timers.
    static constexpr uint32_t kFlagQueueDelays = 0x100;

    static constexpr uint16_t kOutputEnabled = 0x8000;

    struct Output {
        uint16_t m_usMessageSet = kNoMessageSet;
        uint16_t m_usFlags = 0;
        uint32_t m_uWeight = 0;

        template <class Archive> void Fields(Archive& archive) { archive(m_usMessageSet, m_usFlags, m_uWeight); }
    };

    // Builds the activatable, then reads the splitter part. Malformed data (short, or an output count
    // or skipped block larger than the record holds) leaves the stream in error and no outputs. A
    // splitter that keeps no timers leaves the update list.
    Tavik_ServerEntity_SplitterBlock(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_SplitterBlock() override;

    // Messages 6 and 7 (an index past the outputs does nothing); the rest go to the activatable.
    bool HandleMessage(const Tavik_Message* message) override;
    // Counts the pending timers down by the game step and sends the outputs that fall due.
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    // The activatable part, then the splitter part of version 6 (outputs with their timers, delays,
    // cursor, an empty skipped block).
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Pending outputs are lost.
    void OnDeactivation() override;
    // Fires the next output in sequence, one weighted at random, or every enabled output.
    void OnTrigger() override;

    // Whether the splitter counts its own delays (random delays not handed to the message queue).
    bool KeepsTimers() const { return m_pfPendingTimers != nullptr; }

    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetOutputCount() const { return m_uOutputCount; }
    const Output* GetOutputs() const { return m_pxOutputs; }
    // The seconds an output still waits (0.0 when none, or without timers).
    float GetPendingTimer(uint32_t index) const;
    float GetMinimumDelay() const { return m_fMinimumDelay; }
    float GetMaximumDelay() const { return m_fMaximumDelay; }
    uint32_t GetSequenceCursor() const { return m_uSequenceCursor; }

private:
    bool ReadSplitterPart(Tavik_Chunk_Stream& data);
    bool HasTimers() const;
    void FireOutput(uint32_t index);
    void SendOutput(uint32_t index, float delay);

    uint32_t m_uFlags = 0;
    uint32_t m_uOutputCount = 0;
    Output* m_pxOutputs = nullptr;
    float* m_pfPendingTimers = nullptr;
    float m_fMinimumDelay = 0.0f;
    float m_fMaximumDelay = 0.0f;
    uint32_t m_uSequenceCursor = 0;
};
