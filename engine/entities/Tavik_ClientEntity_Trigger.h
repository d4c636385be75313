// The client half of a trigger: it runs the same per-frame cycle as the server half and sends its
// message sets only where a subclass allows it (SendMessagesOnClient). It stays on the client update
// list for its whole life and skips its cycle while inactive or destroyed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_Activatable.h"

class Tavik_ClientEntity_Trigger : public Tavik_ClientEntity_Activatable {
public:
    static constexpr uint16_t kNoMessageSet = 0xFFFF;

    // Builds the client activatable, joins the client update list and reads the trigger part. The
    // part's own version decides its layout, so the next class part is read from where it starts.
    Tavik_ClientEntity_Trigger(uint32_t guid, Tavik_Chunk_Stream& data);
    // Leaves the client update list.
    ~Tavik_ClientEntity_Trigger() override;

    // Each sends its set from the client half's GUID only when SendMessagesOnClient answers true.
    // OnActivation then calls Reset whatever it answered; OnDestruction then marks the entity destroyed.
    void OnActivation() override;
    void OnDeactivation() override;
    void OnTrigger() override;
    void OnUnTrigger() override;
    void OnDestruction() override;

    // Once per frame while active and not destroyed: OnTrigger when IsTriggered, otherwise OnUnTrigger
    // when IsUnTriggered.
    void Update() override;
    virtual bool IsTriggered() = 0;
    virtual bool IsUnTriggered();
    virtual void Reset();
    // Whether this half sends the sets itself; false in the base.
    virtual bool SendMessagesOnClient();

    uint16_t GetActivationSet() const { return m_usActivationSet; }
    uint16_t GetDeactivationSet() const { return m_usDeactivationSet; }
    uint16_t GetTriggerSet() const { return m_usTriggerSet; }
    uint16_t GetDestructionSet() const { return m_usDestructionSet; }
    uint16_t GetUnTriggerSet() const { return m_usUnTriggerSet; }

protected:
    // Sends one set from this half when SendMessagesOnClient allows it (nothing for 0xFFFF).
    void SendSetIfAllowed(uint16_t messageSet);

    uint16_t m_usActivationSet = kNoMessageSet;
    uint16_t m_usDeactivationSet = kNoMessageSet;
    uint16_t m_usTriggerSet = kNoMessageSet;
    uint16_t m_usDestructionSet = kNoMessageSet;
    uint16_t m_usUnTriggerSet = kNoMessageSet;
};
