// The root of every entity half: the GUID shared by an entity's server and client halves, its
// classification (the entity type that orders the walks), the destroyed mark, the destroy protocol and
// the message entry point. Entities are never deleted directly: SetAsDestroyed marks one, and the entity
// system deletes it when it flushes its destroy list.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

class Tavik_Entity {
public:
    static constexpr uint32_t kGuidNone = 999;
    static constexpr uint16_t kFlagDestroyed = 0x8000;
    static constexpr uint16_t kMessageDestroy = 2;

    Tavik_Entity() = default;
    // Leaves the destroy list.
    virtual ~Tavik_Entity();
    Tavik_Entity(const Tavik_Entity&) = delete;
    Tavik_Entity& operator=(const Tavik_Entity&) = delete;

    // Marks the entity and puts it on the destroy list; a second call does nothing.
    virtual void SetAsDestroyed();
    // Message 2 destroys the entity; everything else (and no message) is not handled here.
    virtual bool HandleMessage(const Tavik_Message* message);
    virtual void Update();
    // True lets a level record for this live entity be processed again instead of skipped.
    virtual bool AllowOverwriteOnLoad() const;

    uint32_t GetGuid() const { return m_uGuid; }
    uint16_t GetClassification() const { return m_usClassification; }
    bool IsDestroyed() const { return (m_usFlags & kFlagDestroyed) != 0; }

    // Addresses the message (destination 999 stands for this entity's own GUID), sets this entity as
    // the source and sends it with release and time stamp. The message belongs to the router afterwards.
    void Send(Tavik_Message* message, uint32_t destination);

protected:
    friend class Tavik_Entity_System;

    uint32_t m_uGuid = kGuidNone;
    uint16_t m_usClassification = 0;  // 0 until the concrete class sets its type
    uint16_t m_usFlags = 0;
};
