// The replicated layout of a switch's update record (message 84, classification 23): the 64-byte
// physical-object record, then a float at 64 sent when it changes by more than 0.1 and a word at 68
// sent on any change. The entity system registers it when it first meets the pair; the engine has no
// switch entity of its own that sends it.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message_Switch_ClientUpdate {
    static constexpr uint8_t kDataSize = 72;
    static constexpr uint8_t kFieldCount = 13;
    static constexpr uint8_t kOffsetValue = 64;  // float
    static constexpr uint8_t kOffsetState = 68;  // word

    // Makes the descriptor for (id, classification). False when it could not be made (it is then not
    // left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
