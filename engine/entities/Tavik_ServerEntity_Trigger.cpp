/*
 * Turns up to five message-set numbers from a level record into static messages sent at a
 * trigger's events. The constructor fills the sets from the stream after the base has read its own
 * part. Update asks the concrete trigger's condition and calls a handler, and the handlers pass
 * their set to SendSet, which sends it under this entity's GUID. MakePart gathers the sets again
 * for the two writers, which differ in how they pad the end.
 */
#include "engine/entities/Tavik_ServerEntity_Trigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_TriggerPart.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ServerEntity_Trigger::Tavik_ServerEntity_Trigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data) {
    Tavik_TriggerPart part;
    // If the part cannot be read, the sets keep kNoMessageSet and the handlers send nothing.
    if (part.Read(data)) {
        m_usActivationSet = part.m_usActivationSet;
        m_usDeactivationSet = part.m_usDeactivationSet;
        m_usTriggerSet = part.m_usTriggerSet;
        m_usDestructionSet = part.m_usDestructionSet;
        m_usUnTriggerSet = part.m_usUnTriggerSet;
        // Not every layout carries this word; without it the active state set up by the base
        // stands.
        if (part.HasActiveWord()) {
            SetActive(part.m_uActiveWord != 0);
        }
    }
    SetNeverUpdateClient();
}

Tavik_ServerEntity_Trigger::~Tavik_ServerEntity_Trigger() = default;

void Tavik_ServerEntity_Trigger::Update() {
    if (IsDestroyed() || !IsActive()) {
        return;
    }
    // The rising edge wins: when it holds, IsUnTriggered is not even asked in that frame.
    if (IsTriggered()) {
        OnTrigger();
    } else if (IsUnTriggered()) {
        OnUnTrigger();
    }
}

uint32_t Tavik_ServerEntity_Trigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + kPartBytes;
}

Tavik_TriggerPart Tavik_ServerEntity_Trigger::MakePart() const {
    Tavik_TriggerPart part;
    part.m_usActivationSet = m_usActivationSet;
    part.m_usDeactivationSet = m_usDeactivationSet;
    part.m_usTriggerSet = m_usTriggerSet;
    part.m_usDestructionSet = m_usDestructionSet;
    part.m_usUnTriggerSet = m_usUnTriggerSet;
    return part;
}

bool Tavik_ServerEntity_Trigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           Tavik_FieldList::Write(writer, MakePart(), kPartVersion);
}

bool Tavik_ServerEntity_Trigger::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // The save stream aligns the part with its own padding value, so the five sets go out in the
    // layout that has no padding of its own.
    constexpr uint32_t kSetsOnlyVersion = 3;
    if (!Tavik_ServerEntity_Activatable::WriteToChunkStream(stream) || !stream.WriteS32(static_cast<int32_t>(kPartVersion)) ||
        !Tavik_FieldList::Write(stream, MakePart(), kSetsOnlyVersion)) {
        return false;
    }
    // The outer modulo turns 4 into 0 at an aligned position. At position 14 this gives 2 bytes,
    // at 16 none.
    const uint32_t padding = (4u - stream.GetPosition() % 4u) % 4u;
    return padding == 0 || stream.WritePadding(padding, Tavik_Chunk_Stream::s_ucPaddingValue);
}

void Tavik_ServerEntity_Trigger::OnActivation() {
    Tavik_ServerEntity_Activatable::OnActivation();
    SendSet(m_usActivationSet);
    Reset();
}

void Tavik_ServerEntity_Trigger::OnDeactivation() {
    Tavik_ServerEntity_Activatable::OnDeactivation();
    SendSet(m_usDeactivationSet);
}

void Tavik_ServerEntity_Trigger::OnTrigger() { SendSet(m_usTriggerSet); }

void Tavik_ServerEntity_Trigger::OnUnTrigger() { SendSet(m_usUnTriggerSet); }

void Tavik_ServerEntity_Trigger::OnDestruction() {
    SendSet(m_usDestructionSet);
    Tavik_ServerEntity_Activatable::OnDestruction();
}

bool Tavik_ServerEntity_Trigger::IsUnTriggered() { return false; }

void Tavik_ServerEntity_Trigger::Reset() {}

void Tavik_ServerEntity_Trigger::SendSet(uint16_t messageSet) const {
    // The handlers call this without testing their set, so the test for an unused one sits here.
    if (messageSet != kNoMessageSet) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(messageSet, GetGuid(), 0.0f);
    }
}
