/*
 * Loads a splitter's outputs from level data, picks which of them a trigger fires, and sends their
 * message sets now or after a delay. OnTrigger chooses, FireOutput works out the delay, and
 * SendOutput hands the set to the static message system. A delay kept by the splitter is parked in
 * m_pfPendingTimers, from where Update later calls SendOutput. That array exists only when loading
 * decided that timers are needed, and the rest of the code takes its presence as the answer.
 * Reading and writing must agree on field order and on the sizes used by GetChunkBufferSize.
 */
#include "engine/entities/Tavik_ServerEntity_SplitterBlock.h"

#include <new>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// One output is two 16-bit words and a 32-bit weight: 2 + 2 + 4 = 8 bytes.
constexpr uint32_t kOutputBytes = 8;
constexpr uint32_t kTimerBytes = 4;
// Flag bits that parts of version 2 and below did not have.
constexpr uint32_t kChoiceFlags =
    Tavik_ServerEntity_SplitterBlock::kFlagRandom | Tavik_ServerEntity_SplitterBlock::kFlagDisableAfterFiring;

// One step of a generator as a 31-bit number.
uint32_t Draw(Tavik_RandomGenerator& generator) { return generator.Step() >> 1; }

}  // namespace

// ---- Payload --------------------------------------------------------------------------------------------

// ---- Level data -----------------------------------------------------------------------------------------

namespace {

// The splitter part's head; the outputs (each with its pending timer when the splitter keeps timers),
// the tail and, from version 5, an empty block follow it.
struct SplitterHead {
    template <class Archive> void Fields(Archive& archive) { archive(m_uVersion, m_uFlags, m_uOutputCount); }

    uint32_t m_uVersion = Tavik_ServerEntity_SplitterBlock::kPartVersion;
    uint32_t m_uFlags = 0;
    uint32_t m_uOutputCount = 0;
};

// Behind the outputs: the delay range from version 3, the sequence cursor from version 4.
struct SplitterTail {
    // The version passed to Read or Write decides which fields exist: version 2 has none, version
    // 3 the two delays (8 bytes), version 4 and later the cursor as well (12 bytes).
    template <class Archive>
    void Fields(Archive& archive) {
        if (archive.GetVersion() >= 3) {
            archive(m_fMinimumDelay, m_fMaximumDelay);
        }
        if (archive.GetVersion() >= 4) {
            archive(m_uSequenceCursor);
        }
    }

    float m_fMinimumDelay = 0.0f;
    float m_fMaximumDelay = 0.0f;
    uint32_t m_uSequenceCursor = 0;
};

using PendingTimer = Tavik_FieldWord<float>;

}  // namespace

// ---- The splitter ---------------------------------------------------------------------------------------

Tavik_ServerEntity_SplitterBlock::Tavik_ServerEntity_SplitterBlock(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data) {
    m_usClassification = kClassification;
    // Nothing more is read once the base has failed. SetError also covers failures that are not
    // the stream's own, such as running out of memory for the outputs.
    if (!data.IsInError() && !ReadSplitterPart(data)) {
        data.SetError();
    }
    // Only the timers need the per-frame update.
    if (!KeepsTimers()) {
        SetNeverUpdates(true);
    }
}

Tavik_ServerEntity_SplitterBlock::~Tavik_ServerEntity_SplitterBlock() {
    delete[] m_pxOutputs;
    delete[] m_pfPendingTimers;
}

// Says whether the flags and count call for timers, and is used only while loading. Later code
// asks KeepsTimers, which looks at the array itself.
bool Tavik_ServerEntity_SplitterBlock::HasTimers() const {
    return m_uOutputCount != 0 && (m_uFlags & kFlagRandomDelay) != 0 && (m_uFlags & kFlagQueueDelays) == 0;
}

bool Tavik_ServerEntity_SplitterBlock::ReadSplitterPart(Tavik_Chunk_Stream& data) {
    SplitterHead head;
    if (!Tavik_FieldList::Read(data, head)) {
        return false;
    }
    const uint32_t version = head.m_uVersion;
    const uint32_t outputCount = head.m_uOutputCount;
    uint32_t flags = head.m_uFlags;
    if (version <= 2) {
        flags &= ~kChoiceFlags;
    }
    // HasTimers reads the members, so flags and count are set just for this call. The count then
    // goes back to 0, so that an early return does not leave a count without an array behind it.
    m_uFlags = flags;
    m_uOutputCount = outputCount;
    const bool timers = HasTimers();
    m_uOutputCount = 0;
    const uint32_t perOutput = kOutputBytes + (timers ? kTimerBytes : 0);
    // The count comes from the data, so it is checked against the stream before it sizes an
    // allocation. With timers each output takes 12 bytes, otherwise 8: 10 outputs need 120 or 80.
    if (!Tavik_ChunkCanHold(data, outputCount, perOutput)) {
        return false;
    }
    Output* const outputs = outputCount > 0 ? new (std::nothrow) Output[outputCount] : nullptr;
    float* const pendingTimers = timers ? new (std::nothrow) float[outputCount] : nullptr;
    if ((outputCount > 0 && outputs == nullptr) || (timers && pendingTimers == nullptr)) {
        delete[] outputs;
        delete[] pendingTimers;
        return false;
    }
    for (uint32_t index = 0; index < outputCount; ++index) {
        // Each output is followed directly by its own timer, so the two reads must stay
        // interleaved. Their results are not acted on one by one; the stream's error state is
        // checked at the end.
        Tavik_FieldList::Read(data, outputs[index]);
        if (version < 2) {
            outputs[index].m_usFlags &= kOutputEnabled;
        }
        PendingTimer timer;
        if (timers && Tavik_FieldList::Read(data, timer)) {
            pendingTimers[index] = timer.m_xValue;
        }
    }
    m_pxOutputs = outputs;
    m_pfPendingTimers = pendingTimers;
    m_uOutputCount = outputCount;
    // The tail starts from the current members, so fields that the read does not fill keep those
    // values.
    SplitterTail tail{m_fMinimumDelay, m_fMaximumDelay, m_uSequenceCursor};
    if (!Tavik_FieldList::Read(data, tail, version, Tavik_ShortRead::KEEP)) {
        return false;
    }
    // An older tail leaves what it does not hold as it was.
    if (version >= 3) {
        m_fMinimumDelay = tail.m_fMinimumDelay;
        m_fMaximumDelay = tail.m_fMaximumDelay;
    }
    if (version >= 4) {
        m_uSequenceCursor = tail.m_uSequenceCursor;
    }
    if (version >= 5 && !Tavik_LevelDataCursor::SkipBlock(data)) {
        return false;
    }
    return !data.IsInError();
}

float Tavik_ServerEntity_SplitterBlock::GetPendingTimer(uint32_t index) const {
    return KeepsTimers() && index < m_uOutputCount ? m_pfPendingTimers[index] : 0.0f;
}

uint32_t Tavik_ServerEntity_SplitterBlock::GetChunkBufferSize() {
    const uint32_t perOutput = kOutputBytes + (KeepsTimers() ? kTimerBytes : 0);
    // The 28 bytes are the head (three words, 12), the tail (two delays and the cursor, 12) and
    // the length word of the empty block (4). Three outputs with timers add 3 * 12, giving 64 on
    // top of the activatable's size.
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + 28 + perOutput * m_uOutputCount;
}

bool Tavik_ServerEntity_SplitterBlock::FillInChunkBuffer(Tavik_DataWriter& writer) {
    if (!Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer)) {
        return false;
    }
    // The current version is written whatever version was loaded. That is sound for old flags
    // because loading has already cleared the bits those versions lacked, so they cannot come back
    // to life here.
    Tavik_FieldList::Write(writer, SplitterHead{kPartVersion, m_uFlags, m_uOutputCount});
    for (uint32_t index = 0; index < m_uOutputCount; ++index) {
        Tavik_FieldList::Write(writer, m_pxOutputs[index]);
        if (KeepsTimers()) {
            Tavik_FieldList::Write(writer, PendingTimer{m_pfPendingTimers[index]});
        }
    }
    Tavik_FieldList::Write(writer, SplitterTail{m_fMinimumDelay, m_fMaximumDelay, m_uSequenceCursor}, kPartVersion);
    Tavik_FieldList::Write(writer, Tavik_Field_U32{0});  // the empty block
    return !writer.IsInError();
}

bool Tavik_ServerEntity_SplitterBlock::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (IsDestroyed() || (message->m_usID != kMessageEnableOutput && message->m_usID != kMessageDisableOutput)) {
        return Tavik_ServerEntity_Activatable::HandleMessage(message);
    }
    Tavik_Msg_SplitterBlock_Output payload;
    // A payload that cannot be read or an index out of range still counts as handled, so it is not
    // passed to the activatable.
    if (!Tavik_MessageData::Read(*message, payload) || payload.m_uIndex >= m_uOutputCount) {
        return true;
    }
    Output& output = m_pxOutputs[payload.m_uIndex];
    if (message->m_usID == kMessageEnableOutput) {
        output.m_usFlags |= kOutputEnabled;
    } else {
        output.m_usFlags &= static_cast<uint16_t>(~kOutputEnabled);
        // Update does not look at the enabled flag, so a waiting output has to be cancelled here
        // or it would still be sent. A delay already given to the static message queue is not
        // recalled.
        if (KeepsTimers()) {
            m_pfPendingTimers[payload.m_uIndex] = 0.0f;
        }
    }
    return true;
}

void Tavik_ServerEntity_SplitterBlock::Update() {
    if (!IsActive() || !KeepsTimers()) {
        return;
    }
    const float step = Tavik_Timers::s_fGameTime;
    for (uint32_t index = 0; index < m_uOutputCount; ++index) {
        float& timer = m_pfPendingTimers[index];
        // Zero marks an output that is not waiting. A timer of 0.05 with steps of 0.02 goes to
        // 0.03, 0.01 and then below zero, where it is reset and its output sent once.
        if (timer <= 0.0f) {
            continue;
        }
        timer -= step;
        if (timer <= 0.0f) {
            timer = 0.0f;
            SendOutput(index, 0.0f);
        }
    }
}

void Tavik_ServerEntity_SplitterBlock::OnDeactivation() {
    // Update stands still while inactive, so timers left running would resume at the next
    // activation.
    for (uint32_t index = 0; KeepsTimers() && index < m_uOutputCount; ++index) {
        m_pfPendingTimers[index] = 0.0f;
    }
    Tavik_ServerEntity_Activatable::OnDeactivation();
}

void Tavik_ServerEntity_SplitterBlock::OnTrigger() {
    if ((m_uFlags & kFlagSequential) != 0) {
        // The sequential flag wins when the random flag is set too. The cursor names the next
        // output to try and is wrapped before use, which also covers a loaded value past the end.
        // With three outputs, cursor 2 and output 2 disabled, the search wraps, fires output 0 and
        // leaves the cursor at 1. Limiting the tries to the output count ends the search when all
        // are disabled.
        for (uint32_t tries = 0; tries < m_uOutputCount; ++tries) {
            if (m_uSequenceCursor >= m_uOutputCount) {
                m_uSequenceCursor = 0;
            }
            const uint32_t index = m_uSequenceCursor++;
            if ((m_pxOutputs[index].m_usFlags & kOutputEnabled) != 0) {
                FireOutput(index);
                return;
            }
        }
        return;
    }
    if ((m_uFlags & kFlagRandom) != 0) {
        uint32_t total = 0;
        for (uint32_t index = 0; index < m_uOutputCount; ++index) {
            if ((m_pxOutputs[index].m_usFlags & kOutputEnabled) != 0) {
                total += m_pxOutputs[index].m_uWeight;
            }
        }
        // No enabled output has any weight, so nothing fires; this also keeps the modulo below
        // from dividing by zero.
        if (total == 0) {
            return;
        }
        uint32_t remainder = Draw(Tavik_Random::s_xSharedGenerator) % total;
        for (uint32_t index = 0; index < m_uOutputCount; ++index) {
            const Output& output = m_pxOutputs[index];
            if ((output.m_usFlags & kOutputEnabled) == 0) {
                continue;
            }
            // Walks the weights until the remainder falls inside one. With enabled weights 1 and 3
            // the total is 4; a remainder of 2 passes the first, becomes 1 and lands in the
            // second. An output of weight 0 cannot be picked.
            if (remainder < output.m_uWeight) {
                FireOutput(index);
                return;
            }
            remainder -= output.m_uWeight;
        }
        return;
    }
    for (uint32_t index = 0; index < m_uOutputCount; ++index) {
        if ((m_pxOutputs[index].m_usFlags & kOutputEnabled) != 0) {
            FireOutput(index);
        }
    }
}

void Tavik_ServerEntity_SplitterBlock::FireOutput(uint32_t index) {
    float delay = 0.0f;
    if ((m_uFlags & kFlagRandomDelay) != 0) {
        const float draw = static_cast<float>(Draw(Tavik_Random::s_xSeededGenerator));
        // Scales the 31-bit draw by 2^31: delays 1 to 3 with a draw of 2^30 give 2. The largest
        // draws round up to 2^31 as floats, so the maximum itself can come out.
        delay = m_fMinimumDelay + (m_fMaximumDelay - m_fMinimumDelay) * draw / 2147483648.0f;
    }
    // A zero delay is sent at once, since zero in the timer array means not waiting. Without
    // timers the delay travels on to the message queue.
    if (delay != 0.0f && KeepsTimers()) {
        // A second firing before the first is due keeps the sooner of the two.
        float& timer = m_pfPendingTimers[index];
        timer = timer <= 0.0f || delay < timer ? delay : timer;
        return;
    }
    SendOutput(index, delay);
}

void Tavik_ServerEntity_SplitterBlock::SendOutput(uint32_t index, float delay) {
    const uint16_t messageSet = m_pxOutputs[index].m_usMessageSet;
    if (messageSet != kNoMessageSet) {
        Tavik_Report("Splitter %u: output %u, set %u\n", GetGuid(), index, messageSet);
        Tavik_StaticMessage_System::s_xHandler.SendMessages(messageSet, GetGuid(), delay);
    }
    // The output is switched off when it is sent, not when it is fired, so one waiting in a timer
    // stays enabled until it falls due. This happens even when it has no message set.
    if ((m_uFlags & kFlagDisableAfterFiring) != 0) {
        m_pxOutputs[index].m_usFlags &= static_cast<uint16_t>(~kOutputEnabled);
    }
}
