// The client update (message 84) of a usable static object and of the kinds built on it: the 64-byte
// physical-object record and the usable flags at 64, which carry the refused-use bit for one update.
// Unlike a plain static object's update it has no auto-target markers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

class Tavik_NetMsg;

struct KX_Msg_UsableStaticObject_ClientUpdate
    : Tavik_Message_PhysicalObjectWord_ClientUpdate<KX_Msg_UsableStaticObject_ClientUpdate, Tavik_ShortRead::KEEP> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPhysical, m_uUsableFlags); }

    static constexpr uint16_t kMessageID = 84;

    uint32_t m_uUsableFlags = 0;

    // Adds the twelve fields to a descriptor that a larger update of a subclass makes. False when it has
    // no room.
    static bool RegisterFields(Tavik_NetMsg* descriptor);
    // Makes and registers the descriptor for (id, classification). False when it could not be made (it
    // is then not left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
