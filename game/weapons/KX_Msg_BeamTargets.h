// The beam rifle's chain (message 0x804A): a count byte, then that many target GUIDs in chain order, packed
// without alignment (1 + 4n bytes). A count past 4 or past the GUIDs the data holds reads as what is there.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct Tavik_Message;

struct KX_Msg_BeamTargets : Tavik_FieldRecord<KX_Msg_BeamTargets> {
    static constexpr uint16_t kMessageID = 0x804A;
    static constexpr uint32_t kMaxTargets = 4;

    uint32_t m_uCount = 0;
    uint32_t m_auTargets[kMaxTargets] = {999, 999, 999, 999};

    // A reliable message from the pool with the chain written in, or null when the pool is empty.
    static Tavik_Message* CreateMsgAndFillInData(const uint32_t* targets, uint32_t count);

    // Read: min(n, 4, (size - 1) / 4) GUIDs, the rest 999; no data is no chain.
    template <class Archive>
    void Fields(Archive& archive) {
        uint8_t count = static_cast<uint8_t>(m_uCount < kMaxTargets ? m_uCount : kMaxTargets);
        archive(count);
        if constexpr (Archive::kReading) {
            // The count is the sender's word: only the GUIDs the data really holds are read.
            const uint32_t held = archive.BytesLeft() / 4;
            uint32_t taken = count < kMaxTargets ? count : kMaxTargets;
            count = static_cast<uint8_t>(taken < held ? taken : held);
        }
        m_uCount = count;
        for (uint32_t index = 0; index < m_uCount; ++index) {
            archive(m_auTargets[index]);
        }
    }
};
