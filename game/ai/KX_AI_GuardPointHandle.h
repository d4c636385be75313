// The name a guard keeps for the guard point he holds: his zone's GUID and the point's number in that
// zone. It is looked up at each use, so a name kept after its zone has gone matches nothing, even when a
// later zone's points take the freed memory.
#pragma once

#include "engine/core/Tavik_Base.h"

struct KX_AI_GuardPointHandle {
    static constexpr uint32_t kNoZone = 999;

    uint32_t m_uZoneGuid = kNoZone;
    // The point's place in the zone's file order: the first point read is 0.
    uint32_t m_uIndex = 0;

    bool IsHeld() const { return m_uZoneGuid != kNoZone; }
    bool operator==(const KX_AI_GuardPointHandle& other) const = default;
};
