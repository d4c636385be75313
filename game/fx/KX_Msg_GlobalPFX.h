// The payloads of the effects that the server makes for every client: a particle effect (0x8050) and an
// impact with its decal (0x8051). Each lists its fields once, in wire order, for reading and writing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_GlobalPFX {
    static constexpr uint16_t kMessageID = 0x8050;
    static constexpr uint32_t kDataSize = 24;

    uint32_t m_uEffect = 0;
    Tavik_Vector_3 m_xPosition;
    uint32_t m_uRotation = 0;  // PackRotation's word
    uint16_t m_usFlags = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uEffect, m_xPosition, m_uRotation, m_usFlags);
        archive.Pad(2);
    }
    // False, the fields back at their defaults, when fewer than 24 bytes remain.
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }

    // A unit rotation in 32 bits: the largest component is left out (the first of x, y, z, w on a tie)
    // and rebuilt by the receiver as the non-negative root, so the other three are negated when it is
    // negative. Three 10-bit values at bits 22, 12 and 2 hold components k, k + 1 and k + 2 (modulo 4)
    // over -1/sqrt(2) to 1/sqrt(2); k is in bits 1-0.
    static uint32_t PackRotation(const Tavik_Quat& rotation);
    static Tavik_Quat UnpackRotation(uint32_t packed);
};

struct KX_Msg_GlobalImpactPFX {
    static constexpr uint16_t kMessageID = 0x8051;
    static constexpr uint32_t kDataSize = 28;

    uint32_t m_uEffect = 0;
    Tavik_Vector_3 m_xPosition;
    uint8_t m_aucNormal[3] = {};  // 24-bit compressed surface normal
    uint16_t m_usDirection = 0;   // 16-bit compressed incoming direction
    uint16_t m_usDecalType = 0;
    uint16_t m_usFlags = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uEffect, m_xPosition, m_aucNormal);
        archive.Pad(1);
        archive(m_usDirection, m_usDecalType, m_usFlags);
        archive.Pad(2);
    }
    // False, the fields back at their defaults, when fewer than 28 bytes remain.
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }
};
