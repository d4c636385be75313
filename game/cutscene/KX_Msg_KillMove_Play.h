// Message 0x805F: a kill move starts. The attacker's server half sends it to the attacker's client
// halves, which start the kill-move cutscene from it. The head is 12 bytes; after it come two bytes per
// camera shot (the chosen camera candidate), as many as the kill move has shots.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_KillMove_Play : Tavik_Payload<KX_Msg_KillMove_Play, 0x805F, 12> {
    // What the message's 11-bit length leaves for the shots behind the head.
    static constexpr uint32_t kMaxShots = (2047 - kDataSize) / 2;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uVictimGUID, m_uNameHash, m_ucCamerasDisabled);
        archive.Pad(3);
        // Read: every whole index behind the head; the kill move checks them against its own shots.
        if constexpr (Archive::kReading) {
            const uint32_t held = archive.BytesLeft() / 2;
            m_uShotCount = held < kMaxShots ? held : kMaxShots;
        }
        for (uint32_t shot = 0; shot < m_uShotCount && shot < kMaxShots; ++shot) {
            archive(m_ausShots[shot]);
        }
    }

    uint32_t m_uVictimGUID = 999;
    // The name hash of the kill-move cutscene.
    uint32_t m_uNameHash = 0;
    uint8_t m_ucCamerasDisabled = 0;
    // The camera candidate of each shot, as indices into the kill move's whole list.
    uint32_t m_uShotCount = 0;
    uint16_t m_ausShots[kMaxShots] = {};
};
