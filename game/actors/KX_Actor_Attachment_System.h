// The objects hung on one actor's bones (weapons on the back, helmets, lights).
// Not built yet: a shell with its real name, so the client actor creates, re-links and updates it.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Actor_Attachment_System {
public:
    explicit KX_Actor_Attachment_System(uint32_t ownerGuid) : m_uOwnerGuid(ownerGuid) {}

    // Links every attachment again to the owner's animation (after a skin change).
    void ReattachAll() {}
    void Update() {}

    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }

private:
    uint32_t m_uOwnerGuid;
};
