#include "engine/entities/Tavik_ServerEntity_CountedVolumeTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ServerEntity_CountedVolumeTrigger::Tavik_ServerEntity_CountedVolumeTrigger(uint32_t guid,
                                                                                 Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    if (data.IsInError() || !data.ReadU32(version) || version != kPartVersion) {
        return;
    }
    uint32_t setCount = 0;
    int32_t volumeCount = 0;
    if (!data.ReadU32(m_uObjectMask) || !data.ReadS32(volumeCount) || !data.ReadU32(setCount) ||
        !data.ReadU32(m_uIncreaseStep) || !data.ReadU32(m_uDecreaseStep) || !data.ReadU32(m_uTargetCount) ||
        !data.ReadU32(m_uFlags) || !data.ReadU32(m_uPreviousCount) || !data.ReadU32(m_uCurrentCount)) {
        return;
    }
    if (!Tavik_ServerEntity_AdvancedVolumeTrigger::ReadVolumes(data, volumeCount, m_pxVolumes)) {
        return;
    }
    m_iVolumeCount = volumeCount;
    // Only the sets this class knows are in the record; a record may hold fewer.
    uint16_t* const sets[kMessageSetCount] = {&m_usIncreaseSet, &m_usDecreaseSet, &m_usTargetSet};
    for (uint32_t index = 0; index < setCount && index < kMessageSetCount; ++index) {
        if (!data.ReadU16(*sets[index])) {
            return;
        }
    }
    data.SkipPadding(2);
}

Tavik_ServerEntity_CountedVolumeTrigger::~Tavik_ServerEntity_CountedVolumeTrigger() { delete[] m_pxVolumes; }

void Tavik_ServerEntity_CountedVolumeTrigger::Update() {
    if (IsDestroyed() || !IsActive()) {
        return;
    }
    m_uPreviousCount = m_uCurrentCount;
    m_uCurrentCount = GetTriggerObjectCount();
    Tavik_ServerEntity_Trigger::Update();
}

uint32_t Tavik_ServerEntity_CountedVolumeTrigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + kPartFixedBytes +
           Tavik_ServerEntity_AdvancedVolumeTrigger::kVolumeBytes * static_cast<uint32_t>(m_iVolumeCount);
}

bool Tavik_ServerEntity_CountedVolumeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           writer.WriteU32(m_uObjectMask) && writer.WriteS32(m_iVolumeCount) && writer.WriteU32(kMessageSetCount) &&
           writer.WriteU32(m_uIncreaseStep) && writer.WriteU32(m_uDecreaseStep) && writer.WriteU32(m_uTargetCount) &&
           writer.WriteU32(m_uFlags) && writer.WriteU32(m_uPreviousCount) && writer.WriteU32(m_uCurrentCount) &&
           Tavik_ServerEntity_AdvancedVolumeTrigger::WriteVolumes(writer, m_pxVolumes, m_iVolumeCount) &&
           writer.WriteU16(m_usIncreaseSet) && writer.WriteU16(m_usDecreaseSet) && writer.WriteU16(m_usTargetSet) &&
           writer.WriteU16(0);
}

void Tavik_ServerEntity_CountedVolumeTrigger::OnTrigger() {
    if ((m_uPendingEvents & kEventIncrease) != 0) {
        SendSet(m_usIncreaseSet);
    } else if ((m_uPendingEvents & kEventDecrease) != 0) {
        SendSet(m_usDecreaseSet);
    }
    if ((m_uPendingEvents & kEventTarget) != 0) {
        SendSet(m_usTargetSet);
    }
    m_uPendingEvents = 0;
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
        if (m_uIncreaseStep != 0 && m_uCurrentCount % m_uIncreaseStep == 0) {
            m_uPendingEvents |= kEventIncrease;
        }
    } else if (m_uCurrentCount < m_uPreviousCount) {
        if (m_uDecreaseStep != 0 && m_uCurrentCount % m_uDecreaseStep == 0) {
            m_uPendingEvents |= kEventDecrease;
        }
    }
    if (m_uCurrentCount != m_uPreviousCount && m_uCurrentCount == m_uTargetCount) {
        m_uPendingEvents |= kEventTarget;
    }
    return m_uPendingEvents != 0;
}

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
