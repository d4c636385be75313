// A bounded log of the particle effects that were asked for. The effect entry points note each request
// here, whether or not an effect could be made, so that the callers' choices (which template, where,
// facing which way, with which flags, for which entity) can be checked. Keeps the total count and the latest kCapacity requests; Reset
// empties it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_PFX_Record {
public:
    static constexpr uint32_t kCapacity = 32;

    enum class Kind : uint8_t {
        Effect,      // Tavik_PFX_Entity_Effect::Create: template, position, direction, flags
        Fire,        // Tavik_PFX_Entity_Fire::Create: position and the burning entity's GUID
    };

    struct Entry {
        Kind eKind = Kind::Effect;
        uint32_t uTemplateHash = 0;
        Tavik_Vector_3 xPosition;
        Tavik_Vector_3 xDirection;
        uint16_t uFlags = 0;
        uint32_t uGuid = 0;
    };

    static void Add(const Entry& xEntry);
    // A request known by its place and entity alone (a fire).
    static void Add(Kind eKind, const Tavik_Vector_3& xPosition, uint32_t uGuid);
    static void Reset();

    // Every request since the last Reset, including those that no longer fit.
    static uint32_t GetTotalCount() { return s_uTotalCount; }
    // Requests held: min(total, kCapacity).
    static uint32_t GetHeldCount();
    // The held request by age: 0 is the latest, GetHeldCount() - 1 the oldest held. Null past the end.
    static const Entry* GetRecent(uint32_t uAge);
    // How many held requests are of the kind (and, when uTemplateHash is not 0, of that template).
    static uint32_t CountHeld(Kind eKind, uint32_t uTemplateHash = 0);

private:
    static Entry s_axEntries[kCapacity];
    static uint32_t s_uTotalCount;
    static uint32_t s_uNextSlot;
};
