// The beam rifle's chain (message 0x804A): a count byte, then that many target GUIDs in chain order, packed
// without alignment (1 + 4n bytes). A count past 4 or past the GUIDs the data holds reads as what is there.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

struct KX_Msg_BeamTargets {
    static constexpr uint16_t kMessageID = 0x804A;
    static constexpr uint32_t kMaxTargets = 4;

    uint32_t m_uCount = 0;
    uint32_t m_auTargets[kMaxTargets] = {999, 999, 999, 999};

    // A reliable message from the pool with the chain written in, or null when the pool is empty.
    static Tavik_Message* CreateMsgAndFillInData(const uint32_t* targets, uint32_t count);
    // The chain a message holds: min(n, 4, (size - 1) / 4) GUIDs, the rest 999. False without data.
    bool Read(const Tavik_Message& message);
};
