/*
 * Polls a subclass's condition on each Update and answers it by sending static message sets. The
 * constructor takes the set numbers from the level stream, Update picks OnTrigger or OnUnTrigger,
 * and these and the other event hooks all send through SendSetIfAllowed.
 */
#include "engine/entities/Tavik_ClientEntity_Trigger.h"

#include "engine/entities/Tavik_TriggerPart.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ClientEntity_Trigger::Tavik_ClientEntity_Trigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ClientEntity_Activatable(guid, data) {
    AddToUpdateableList();
    // Each version is read in its own layout, as the server half reads it: taking every part as 16
    // bytes would start the next class part inside this one for versions 1 to 3.
    Tavik_TriggerPart part;
    // The base constructor has already consumed its own part of the stream. If this read fails,
    // every set keeps kNoMessageSet and the hooks send nothing.
    if (part.Read(data)) {
        m_usActivationSet = part.m_usActivationSet;
        m_usDeactivationSet = part.m_usDeactivationSet;
        m_usTriggerSet = part.m_usTriggerSet;
        m_usDestructionSet = part.m_usDestructionSet;
        m_usUnTriggerSet = part.m_usUnTriggerSet;
        // A part without this word leaves the active state as the base constructor set it.
        if (part.HasActiveWord()) {
            SetActiveFlag(part.m_uActiveWord != 0);
        }
    }
}

Tavik_ClientEntity_Trigger::~Tavik_ClientEntity_Trigger() { RemoveFromUpdateableList(); }

void Tavik_ClientEntity_Trigger::OnActivation() {
    SendSetIfAllowed(m_usActivationSet);
    // Reset runs after the send, so the activation set goes out before a subclass clears its
    // state.
    Reset();
}

void Tavik_ClientEntity_Trigger::OnDeactivation() { SendSetIfAllowed(m_usDeactivationSet); }

void Tavik_ClientEntity_Trigger::OnTrigger() { SendSetIfAllowed(m_usTriggerSet); }

void Tavik_ClientEntity_Trigger::OnUnTrigger() { SendSetIfAllowed(m_usUnTriggerSet); }

void Tavik_ClientEntity_Trigger::OnDestruction() {
    SendSetIfAllowed(m_usDestructionSet);
    Tavik_ClientEntity_Activatable::OnDestruction();
}

void Tavik_ClientEntity_Trigger::Update() {
    if (IsDestroyed() || !IsActive()) {
        return;
    }
    // The previous result is not remembered: a condition that stays true for 10 updates calls
    // OnTrigger 10 times, so a subclass that wants a single shot must keep track itself.
    // IsUnTriggered is asked only when IsTriggered is false.
    if (IsTriggered()) {
        OnTrigger();
    } else if (IsUnTriggered()) {
        OnUnTrigger();
    }
}

bool Tavik_ClientEntity_Trigger::IsUnTriggered() { return false; }

void Tavik_ClientEntity_Trigger::Reset() {}

bool Tavik_ClientEntity_Trigger::SendMessagesOnClient() { return false; }

void Tavik_ClientEntity_Trigger::SendSetIfAllowed(uint16_t messageSet) {
    if (messageSet != kNoMessageSet && SendMessagesOnClient()) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(messageSet, GetGuid(), 0.0f);
    }
}
