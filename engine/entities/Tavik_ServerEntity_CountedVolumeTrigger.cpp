/*
 * Turns the difference between two successive object counts into message sets. Update shifts the
 * old count aside, takes a new one and hands over to the base trigger. IsTriggered compares the
 * two counts and leaves its findings in m_uPendingEvents, which OnTrigger spends by sending sets.
 * The triggered mark in m_uFlags then links OnTrigger to IsUnTriggered. The constructor and
 * FillInChunkBuffer read and write the same part layout, so they must change together.
 */
#include "engine/entities/Tavik_ServerEntity_CountedVolumeTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The counted volume part's head behind its version word: the volumes and then the message sets follow
// it. Only version 0 is known; a part of another version is left unread.
struct CountedHead {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uObjectMask, m_iVolumeCount, m_uSetCount, m_uIncreaseStep, m_uDecreaseStep,
                m_uTargetCount, m_uFlags, m_uPreviousCount, m_uCurrentCount);
    }

    uint32_t m_uObjectMask = 0;
    int32_t m_iVolumeCount = 0;
    // FillInChunkBuffer relies on this default and never sets the field, since it writes exactly
    // this many sets.
    uint32_t m_uSetCount = Tavik_ServerEntity_CountedVolumeTrigger::kMessageSetCount;
    uint32_t m_uIncreaseStep = 0;
    uint32_t m_uDecreaseStep = 0;
    uint32_t m_uTargetCount = 0;
    uint32_t m_uFlags = 0;
    uint32_t m_uPreviousCount = 0;
    uint32_t m_uCurrentCount = 0;
};

// The sets this class writes, padded to a whole word.
struct MessageSets {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_ausSets);
        archive.Pad(2);
    }

    uint16_t m_ausSets[Tavik_ServerEntity_CountedVolumeTrigger::kMessageSetCount] = {};
};

}  // namespace

Tavik_ServerEntity_CountedVolumeTrigger::Tavik_ServerEntity_CountedVolumeTrigger(uint32_t guid,
                                                                                 Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    // The version is looked at before the rest: a part of another version is not read further.
    Tavik_Field_U32 version;
    // The base constructor has already read from this stream, so its failure must be caught before
    // the version is fetched.
    if (data.IsInError() || !Tavik_FieldList::Read(data, version) || version.m_xValue != kPartVersion) {
        return;
    }
    // The head is kept only when the whole of it is there.
    CountedHead head;
    if (!Tavik_FieldList::Read(data, head)) {
        return;
    }
    m_uObjectMask = head.m_uObjectMask;
    m_uIncreaseStep = head.m_uIncreaseStep;
    m_uDecreaseStep = head.m_uDecreaseStep;
    m_uTargetCount = head.m_uTargetCount;
    m_uFlags = head.m_uFlags;
    m_uPreviousCount = head.m_uPreviousCount;
    m_uCurrentCount = head.m_uCurrentCount;
    if (!Tavik_ServerEntity_AdvancedVolumeTrigger::ReadVolumes(data, head.m_iVolumeCount, m_pxVolumes)) {
        return;
    }
    // Stored only after the volumes were read. On failure the count stays 0, and Contains and the
    // size calculation see no volumes.
    m_iVolumeCount = head.m_iVolumeCount;
    // Only the sets this class knows are in the record; a record may hold fewer.
    uint16_t* const sets[kMessageSetCount] = {&m_usIncreaseSet, &m_usDecreaseSet, &m_usTargetSet};
    // Stops at the smaller of the two counts. With two sets in the record the target set stays
    // kNoMessageSet.
    for (uint32_t index = 0; index < head.m_uSetCount && index < kMessageSetCount; ++index) {
        Tavik_Field_U16 set;
        if (!Tavik_FieldList::Read(data, set)) {
            return;
        }
        *sets[index] = set.m_xValue;
    }
    data.SkipPadding(2);
}

Tavik_ServerEntity_CountedVolumeTrigger::~Tavik_ServerEntity_CountedVolumeTrigger() { delete[] m_pxVolumes; }

void Tavik_ServerEntity_CountedVolumeTrigger::Update() {
    if (IsDestroyed() || !IsActive()) {
        return;
    }
    // The order matters: the old count must be saved before it is overwritten, and the base must
    // run last because IsTriggered and IsUnTriggered compare both values. The early return leaves
    // both counts frozen, so changes during an inactive spell appear as a single jump in the next
    // active frame.
    m_uPreviousCount = m_uCurrentCount;
    m_uCurrentCount = GetTriggerObjectCount();
    Tavik_ServerEntity_Trigger::Update();
}

uint32_t Tavik_ServerEntity_CountedVolumeTrigger::GetChunkBufferSize() {
    // The fixed 48 bytes are the version (4), nine head words (36), three sets (6) and padding
    // (2). This must match what FillInChunkBuffer writes.
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + kPartFixedBytes +
           Tavik_ServerEntity_AdvancedVolumeTrigger::kVolumeBytes * static_cast<uint32_t>(m_iVolumeCount);
}

bool Tavik_ServerEntity_CountedVolumeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    CountedHead head;
    head.m_uObjectMask = m_uObjectMask;
    head.m_iVolumeCount = m_iVolumeCount;
    head.m_uIncreaseStep = m_uIncreaseStep;
    head.m_uDecreaseStep = m_uDecreaseStep;
    head.m_uTargetCount = m_uTargetCount;
    head.m_uFlags = m_uFlags;
    head.m_uPreviousCount = m_uPreviousCount;
    head.m_uCurrentCount = m_uCurrentCount;
    const MessageSets sets{{m_usIncreaseSet, m_usDecreaseSet, m_usTargetSet}};
    // The base part goes first because the base constructor reads first. The chain stops at the
    // first write that fails.
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, Tavik_Field_U32{kPartVersion}) && Tavik_FieldList::Write(writer, head) &&
           Tavik_ServerEntity_AdvancedVolumeTrigger::WriteVolumes(writer, m_pxVolumes, m_iVolumeCount) &&
           Tavik_FieldList::Write(writer, sets);
}

void Tavik_ServerEntity_CountedVolumeTrigger::OnTrigger() {
    // IsTriggered raises at most one of these two, but the target event is independent, so one
    // change can send two sets.
    if ((m_uPendingEvents & kEventIncrease) != 0) {
        SendSet(m_usIncreaseSet);
    } else if ((m_uPendingEvents & kEventDecrease) != 0) {
        SendSet(m_usDecreaseSet);
    }
    if ((m_uPendingEvents & kEventTarget) != 0) {
        SendSet(m_usTargetSet);
    }
    m_uPendingEvents = 0;
    // The mark lives in the flags word that is written to the record, so a saved trigger still
    // knows it has fired.
    m_uFlags |= kFlagTriggered;
}

void Tavik_ServerEntity_CountedVolumeTrigger::OnUnTrigger() {
    Tavik_ServerEntity_Trigger::OnUnTrigger();
    if ((m_uFlags & kFlagDeactivateAfterUnTrigger) != 0) {
        OnDeactivation();
    }
}

bool Tavik_ServerEntity_CountedVolumeTrigger::IsTriggered() {
    m_uPendingEvents = 0;
    if (m_uCurrentCount > m_uPreviousCount) {
        // Only the count arrived at matters, not the multiples passed: with a step of 5, going
        // from 4 to 5 fires, while 4 to 6 does not. A step of 0 turns the event off and also
        // guards the modulo.
        if (m_uIncreaseStep != 0 && m_uCurrentCount % m_uIncreaseStep == 0) {
            m_uPendingEvents |= kEventIncrease;
        }
    } else if (m_uCurrentCount < m_uPreviousCount) {
        // Zero is a multiple of every step, so a fall to 0 fires for any non-zero decrease step.
        if (m_uDecreaseStep != 0 && m_uCurrentCount % m_uDecreaseStep == 0) {
            m_uPendingEvents |= kEventDecrease;
        }
    }
    // The change is required so that a count resting on the target does not fire again each frame.
    if (m_uCurrentCount != m_uPreviousCount && m_uCurrentCount == m_uTargetCount) {
        m_uPendingEvents |= kEventTarget;
    }
    return m_uPendingEvents != 0;
}

// Clears the mark when it answers true, so each firing is undone once. With both steps 0 and a
// target of 3, going from 2 to 3 fires, resting at 3 answers false, and moving on to 4 answers
// true.
bool Tavik_ServerEntity_CountedVolumeTrigger::IsUnTriggered() {
    if ((m_uFlags & kFlagTriggered) == 0) {
        return false;
    }
    if (m_uIncreaseStep == 0 && m_uDecreaseStep == 0 &&
        (m_uCurrentCount == m_uPreviousCount || m_uCurrentCount == m_uTargetCount)) {
        return false;
    }
    m_uFlags &= ~kFlagTriggered;
    return true;
}

uint32_t Tavik_ServerEntity_CountedVolumeTrigger::GetTriggerObjectCount() { return 0; }

bool Tavik_ServerEntity_CountedVolumeTrigger::Contains(const Tavik_Vector_3& point) const {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::AnyVolumeContains(m_pxVolumes, m_iVolumeCount, point);
}
