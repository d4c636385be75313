// What a local player tells its server half once per input pass (message 0x8037, 32 bytes, sent under
// the player classification): a status word of commands and weapon bits, where it looks, where it
// stands, the emplacement it mans and the animation other machines should see. The server takes the
// position as sent. The client builder, the server half, the replicated description and the tests
// share this one field list.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_FieldList.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_Player_Commands {
    static constexpr uint16_t kMessageID = 0x8037;
    static constexpr uint16_t kClassification = 0x8000;
    static constexpr uint32_t kDataSize = 32;
    static constexpr uint8_t kFieldCount = 6;
    static constexpr uint8_t kNoAnim = 0x99;
    static constexpr uint32_t kGuidNone = 999;

    // Byte offsets, for the replicated description.
    static constexpr uint8_t kOffsetStatus = 0;
    static constexpr uint8_t kOffsetYaw = 4;
    static constexpr uint8_t kOffsetPitch = 8;
    static constexpr uint8_t kOffsetPosition = 12;
    static constexpr uint8_t kOffsetEmplacement = 24;
    static constexpr uint8_t kOffsetAnim = 28;

    // The command byte (bits 31-24 of the status word).
    static constexpr uint8_t COMMAND_RESPAWN = 0x02;
    static constexpr uint8_t COMMAND_CROUCHED = 0x04;
    static constexpr uint8_t COMMAND_BLIND_FIRING = 0x08;
    static constexpr uint8_t COMMAND_MINE_LAID = 0x10;
    static constexpr uint8_t COMMAND_HUGGING = 0x20;
    static constexpr uint8_t COMMAND_GRENADE_THROWN = 0x80;

    // The rest of the status word.
    static constexpr uint32_t STATUS_IGNORE_DYNAMICS = 1u << 23;
    static constexpr uint32_t kWeaponTypeShift = 17;
    static constexpr uint32_t kWeaponStateShift = 11;
    static constexpr uint32_t kAttachmentTypeShift = 5;
    static constexpr uint32_t kBarrelKindShift = 3;
    static constexpr uint32_t kSixBits = 0x3F;
    static constexpr uint32_t kTwoBits = 0x3;
    static constexpr uint32_t STATUS_UNDERSLUNG_SELECTED = 1u << 2;
    static constexpr uint32_t STATUS_HEALTH_PACK = 1u << 1;
    static constexpr uint32_t STATUS_ACKNOWLEDGE = 1u << 0;

    uint32_t m_uStatus = 0;
    float m_fYaw = 0.0f;
    float m_fPitch = 0.0f;
    Tavik_Vector_3 m_xPosition;
    uint32_t m_uEmplacementGUID = kGuidNone;
    uint8_t m_ucAnim = kNoAnim;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uStatus);
        archive(m_fYaw);
        archive(m_fPitch);
        archive(m_xPosition);
        archive(m_uEmplacementGUID);
        archive(m_ucAnim);
        // Three bytes that carry nothing.
        archive.Pad(3);
    }

    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }

    uint8_t GetCommands() const { return static_cast<uint8_t>(m_uStatus >> 24); }
    void SetCommands(uint8_t commands) { m_uStatus = (m_uStatus & 0x00FFFFFFu) | (static_cast<uint32_t>(commands) << 24); }
    // Writes a field of the status word (the value cut to the field's width).
    void SetStatusBits(uint32_t shift, uint32_t mask, uint32_t value) {
        m_uStatus = (m_uStatus & ~(mask << shift)) | ((value & mask) << shift);
    }
    uint32_t GetStatusBits(uint32_t shift, uint32_t mask) const { return (m_uStatus >> shift) & mask; }
    void SetStatusFlag(uint32_t flag, bool set) { m_uStatus = set ? (m_uStatus | flag) : (m_uStatus & ~flag); }

    // Builds the replicated description of the record for (id, classification). False when it could
    // not be made; it is then not left registered.
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
