// The update of a prop that breaks piece by piece (message 84, classification 0x8053): the static object's
// update, the piece count, the fragment set and the break effect, then one status byte per piece (0 broken).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"

struct KX_Msg_DestructibleJigsaw_ClientUpdate : Tavik_FieldRecord<KX_Msg_DestructibleJigsaw_ClientUpdate> {
    static constexpr uint16_t kMessageID = 84;
    static constexpr uint32_t kFixedBytes = 84;
    // What the message's 11-bit length leaves for the status bytes.
    static constexpr uint32_t kMaxPieces = 2047 - kFixedBytes;

    KX_Msg_StaticObject_ClientUpdate m_xStatic;
    uint32_t m_uNumPieces = 0;
    uint32_t m_uFragmentSet = 0;
    uint32_t m_uBreakEffect = 0;
    // The status bytes (read: every byte behind the fixed part, at most kMaxPieces). Read, they are the
    // message's own bytes, taken where they lie: plain bytes need no judging, and a copy of the longest
    // run a message can hold would be made and cleared for every update. Valid while the message is.
    uint32_t m_uStatusCount = 0;
    const uint8_t* m_pucStatus = nullptr;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xStatic, m_uNumPieces, m_uFragmentSet, m_uBreakEffect);
        if constexpr (Archive::kReading) {
            const uint32_t left = archive.BytesLeft();
            m_uStatusCount = left < kMaxPieces ? left : kMaxPieces;
            m_pucStatus = archive.Current();
            archive.Pad(m_uStatusCount);
        } else {
            for (uint32_t piece = 0; piece < m_uStatusCount && m_pucStatus != nullptr; ++piece) {
                archive(m_pucStatus[piece]);
            }
        }
    }
};
