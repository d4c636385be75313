// The replicated layout of a pickup's update record (message 111, any classification): the 64-byte
// physical-object record, then a word at 64 that the game's pickups fill and that is sent on any change.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct Tavik_Message_PickupObject_ClientUpdate {
    static constexpr uint16_t kMessageID = 111;
    static constexpr uint8_t kDataSize = 68;
    static constexpr uint8_t kFieldCount = 12;
    static constexpr uint8_t kOffsetValue = 64;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    uint32_t m_uValue = 0;

    // False, with the record back at its defaults, on fewer than 68 bytes.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;

    // Makes the descriptor for (id, classification). False when it could not be made (it is then not
    // left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
