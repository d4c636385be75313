// A trigger: an activatable that tests a condition of its own every frame while it is active and sends
// static message sets when it is activated, deactivated, triggered, untriggered or destroyed. Concrete
// triggers supply the condition through IsTriggered (true for one frame per rising edge) and, where they
// have one, IsUnTriggered.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_Activatable.h"
#include "engine/entities/Tavik_TriggerPart.h"

class Tavik_ServerEntity_Trigger : public Tavik_ServerEntity_Activatable {
public:
    // The trigger part's version word as written: five sets and two bytes of padding. Versions 1 and 2
    // hold four sets (version 1 then the active word), version 3 five sets without padding.
    static constexpr uint32_t kPartVersion = 4;
    static constexpr uint32_t kPartBytes = 16;

    // Builds the activatable, then reads the trigger part. Malformed data leaves the stream in error.
    Tavik_ServerEntity_Trigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_Trigger() override;

    // Once per frame while active: OnTrigger when IsTriggered, otherwise OnUnTrigger when IsUnTriggered.
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    // The activatable part, then u32 4, the five sets and a u16 0.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The activatable's save record, then s32 4, the five sets and padding to a multiple of 4.
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    // Each sends its set from the trigger's GUID with no extra delay (0xFFFF sends nothing).
    // OnActivation activates, sends the activation set, then calls Reset; OnDeactivation deactivates,
    // then sends; OnDestruction sends, then marks the entity destroyed.
    void OnActivation() override;
    void OnDeactivation() override;
    void OnTrigger() override;
    void OnUnTrigger() override;
    void OnDestruction() override;

    // The condition's rising edge.
    virtual bool IsTriggered() = 0;
    // The condition's falling edge; never in the base.
    virtual bool IsUnTriggered();
    // Clears the condition's state on activation; nothing in the base.
    virtual void Reset();

    uint16_t GetActivationSet() const { return m_usActivationSet; }
    uint16_t GetDeactivationSet() const { return m_usDeactivationSet; }
    uint16_t GetTriggerSet() const { return m_usTriggerSet; }
    uint16_t GetDestructionSet() const { return m_usDestructionSet; }
    uint16_t GetUnTriggerSet() const { return m_usUnTriggerSet; }

protected:
    // The five sets as the trigger part lists them.
    Tavik_TriggerPart MakePart() const;
    // Sends one set from this trigger (nothing for 0xFFFF).
    void SendSet(uint16_t messageSet) const;

    uint16_t m_usActivationSet = kNoMessageSet;
    uint16_t m_usDeactivationSet = kNoMessageSet;
    uint16_t m_usTriggerSet = kNoMessageSet;
    uint16_t m_usDestructionSet = kNoMessageSet;
    uint16_t m_usUnTriggerSet = kNoMessageSet;
};
