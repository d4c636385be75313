// The explosion announced to every client: where it went off, how far it reached, how hard it hit and
// whether it burned. The sender, the client's handler and the tests share this one layout of the
// message's 24 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_ClientExplosion {
    static constexpr uint16_t kMessageID = 0x8094;
    static constexpr uint32_t kDataSize = 24;

    Tavik_Vector_3 m_xCentre;
    float m_fRadius = 0.0f;
    // The sum of the explosion's five damage components before any scaling.
    float m_fTotalDamage = 0.0f;
    // 1 when the explosion's fire component is above 0.
    uint8_t m_ucBurning = 0;

    // The whole layout from the reader; false when it is short (the fields are then zero).
    bool Read(Tavik_DataReader& reader);
    // The whole layout, the three bytes after the burning flag written as zeros.
    bool Write(Tavik_DataWriter& writer) const;
};
