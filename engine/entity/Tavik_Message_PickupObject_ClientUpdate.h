// The replicated layout of a pickup's update record (message 111, any classification): the 64-byte
// physical-object record, then a word at 64 that the game's pickups fill and that is sent on any change.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

struct Tavik_Message_PickupObject_ClientUpdate
    : Tavik_Message_PhysicalObjectWord_ClientUpdate<Tavik_Message_PickupObject_ClientUpdate> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPhysical, m_uValue); }

    static constexpr uint16_t kMessageID = 111;

    uint32_t m_uValue = 0;

    // Makes the descriptor for (id, classification). False when it could not be made (it is then not
    // left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
