// The two micro-mine requests a local player sends its own server half: a mine laid by hand at a
// placement volume (0x803B) and a mine thrown from the aiming state (0x803F). The sender, the server
// half and the tests share these field lists.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_FieldList.h"

// The placement volume the mine goes to (the server lays it at the volume's place).
struct KX_Msg_MicroMineAtVolume {
    static constexpr uint16_t kMessageID = 0x803B;
    static constexpr uint32_t kDataSize = 4;

    uint32_t m_uVolumeGUID = 999;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uVolumeGUID);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }
};

// The launch velocity of a thrown mine and how many mines the player holds.
struct KX_Msg_MineLaunch {
    static constexpr uint16_t kMessageID = 0x803F;
    static constexpr uint32_t kDataSize = 16;

    Tavik_Vector_3 m_xVelocity;
    uint32_t m_uMineCount = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xVelocity);
        archive(m_uMineCount);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }
};
