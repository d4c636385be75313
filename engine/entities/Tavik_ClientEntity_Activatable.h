// The client half of an activatable: the active flag and the five hooks that the engine messages
// (destroy, activate, deactivate, trigger, untrigger) call. Every hook does nothing here except
// OnDestruction, which marks the entity destroyed; the handler sets and clears the flag after the hook.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Client.h"

class Tavik_Chunk_Stream;

class Tavik_ClientEntity_Activatable : public Tavik_Entity_Client {
public:
    // Reads the activatable part of the level record: the version word, the event table (skipped) from
    // version 3, the active word. Malformed data leaves the stream in error.
    Tavik_ClientEntity_Activatable(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ClientEntity_Activatable() override;

    bool HandleMessage(const Tavik_Message* message) override;

    virtual void OnActivation();
    virtual void OnDeactivation();
    virtual void OnTrigger();
    virtual void OnUnTrigger();
    virtual void OnDestruction();

    bool IsActive() const { return m_bActive; }

protected:
    void SetActiveFlag(bool active) { m_bActive = active; }

private:
    bool m_bActive = false;
};
