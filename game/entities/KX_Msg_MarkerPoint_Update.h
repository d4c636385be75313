// The client update of an objective marker point (message 84, classification 0x8006, 52 bytes): where
// it stands, what it follows, its packed radar colour, its objective and state and its three flags.
// The server fills it, the client reads it back; its replicated description carries every field but
// the counter.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_MarkerPoint_Update : Tavik_Payload<KX_Msg_MarkerPoint_Update, 84, 52> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_xOffset, m_uFollowedGuid, m_uPackedColour, m_uObjectiveNumber, m_uObjectiveText,
                m_iCounter, m_uState, m_ucTurnWithEntity, m_ucOwnColour, m_ucCarried);
        archive.Pad(1);
    }

    static constexpr uint8_t kFieldCount = 10;

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xOffset;
    uint32_t m_uFollowedGuid = 999;
    uint32_t m_uPackedColour = 0;
    uint32_t m_uObjectiveNumber = 0;
    uint32_t m_uObjectiveText = 0;
    int32_t m_iCounter = 0;
    uint32_t m_uState = 0;
    uint8_t m_ucTurnWithEntity = 0;  // flag bit 31
    uint8_t m_ucOwnColour = 0;       // flag bit 30
    uint8_t m_ucCarried = 0;         // flag bit 29

    // Alpha, red, green, blue from the top byte down, each component rounded to 0..255 (a level colour
    // outside 0..1 is held at the ends rather than spilling into the next byte).
    static uint32_t PackColour(const float (&colour)[4]);
    // Registers the description of the update for (id, classification). False when it could not be made.
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
