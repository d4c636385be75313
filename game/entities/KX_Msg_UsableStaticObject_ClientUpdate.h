// The client update (message 84) of a usable static object and of the kinds built on it: the 64-byte
// physical-object record and the usable flags at 64, which carry the refused-use bit for one update.
// Unlike a plain static object's update it has no auto-target markers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_NetMsg;

struct KX_Msg_UsableStaticObject_ClientUpdate {
    static constexpr uint16_t kMessageID = 84;
    static constexpr uint8_t kDataSize = 68;
    static constexpr uint8_t kFieldCount = 12;
    static constexpr uint8_t kOffsetUsableFlags = 64;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    uint32_t m_uUsableFlags = 0;

    // False when fewer than 68 bytes remain.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;

    // Makes and registers the descriptor for (id, classification). False when it could not be made (it
    // is then not left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
    // Adds the twelve fields to a descriptor that a larger update of a subclass makes. False when it has
    // no room.
    static bool RegisterFields(Tavik_NetMsg* descriptor);
};
