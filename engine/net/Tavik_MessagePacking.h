// The packed message header: turns a Tavik_Message into a compact bit-packed header followed by its
// data bytes, and reads such a header back. Also packs the single message ids, classifications and
// GUIDs that update packages reuse. All packing is most significant bit first.
//
// Wire layout: an 8-bit message id; then, each behind a 1-bit present flag, a 7-bit classification,
// the destination and the source (each a 2-bit range code and 2, 12, 18 or 24 value bits), the 32-bit
// time (always present) and an 11-bit data length. The header ends at the next byte boundary (6 to
// 15 bytes) and the data bytes follow.
//
// The narrow fields cannot hold everything the game uses: game message ids above 0x8074, game
// classifications above 0x803B, GUIDs from 2^24 and data lengths from 2048 bytes. Such a message is
// refused (nothing is written) rather than packed with a wrong value; CanPackMessage lets a sender
// find this out first and send the message by other means.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_BitPacker;
class Tavik_BitUnpacker;
struct Tavik_Message;

struct Tavik_MessageHeader {
    uint16_t m_usID = 0;
    uint16_t m_usClassification = 0;  // 0 when the header carries none
    uint32_t m_uDestination = 999;    // 999 when the header carries none
    uint32_t m_uSource = 999;         // 999 when the header carries none
    float m_fTime = 0.0f;
    uint32_t m_uDataLength = 0;  // bytes of data behind the header
};

class Tavik_MessagePacking {
public:
    static constexpr uint32_t MAX_HEADER_BYTES = 15;
    static constexpr uint32_t MIN_HEADER_BYTES = 6;
    static constexpr uint32_t MAX_DATA_LENGTH = 2047;
    // Highest ids and classifications that the 8-bit id and the 7-bit classification can carry.
    static constexpr uint16_t MAX_ENGINE_MSG_ID = 138;
    static constexpr uint16_t MAX_GAME_MSG_ID = 0x8074;
    static constexpr uint16_t MAX_ENGINE_CLASSIFICATION = 67;
    static constexpr uint16_t MAX_GAME_CLASSIFICATION = 0x803B;
    static constexpr uint32_t MAX_GUID = 0xFFFFFF;

    // Header and data packed into the buffer; returns the byte count, or 0 (nothing written) when
    // they do not fit the capacity or the message cannot be expressed (see CanPackMessage).
    static uint32_t PackMessageToBuffer(uint8_t* pBuffer, uint32_t uCapacity, const Tavik_Message* pMessage);

    // Reads the header at the start of a buffer of uSize bytes. Returns the first data byte (the
    // buffer's start plus the header's byte count), or null when the header runs past the buffer, its
    // time is not finite, or its data length claims more bytes than the buffer holds behind it; the
    // header record is then left as a default header.
    static const uint8_t* UnpackBufferToMessageHeader(const uint8_t* pBuffer, uint32_t uSize,
                                                      Tavik_MessageHeader& xHeader);

    // Whether the header can carry the message exactly: its id, classification, destination and
    // source fit their fields and its data length is below 2048 bytes.
    static bool CanPackMessage(const Tavik_Message* pMessage);
    // Bytes of the packed header of a message (6 to 15).
    static uint32_t GetPackedHeaderSize(const Tavik_Message* pMessage);

    static bool CanPackMsgID(uint16_t usID);
    static bool CanPackEntityClassification(uint16_t usClassification);
    static bool CanPackGuid(uint32_t uGuid) { return uGuid <= MAX_GUID; }

    // A 2-bit range code and the value in 2, 12, 18 or 24 bits. Returns false and writes nothing for
    // a GUID from 2^24.
    static bool PackGuid(uint32_t uGuid, Tavik_BitPacker& xPacker);
    static uint32_t UnpackGuid(Tavik_BitUnpacker& xUnpacker);
    // Bits that PackGuid writes for a GUID (range code included).
    static uint32_t GetBitsRequiredForGuid(uint32_t uGuid);

    // 8 bits. Returns false and writes nothing for an id the 8 bits cannot express.
    static bool PackMsgID(uint16_t usID, Tavik_BitPacker& xPacker);
    static uint16_t UnpackMsgID(Tavik_BitUnpacker& xUnpacker);
    static uint32_t GetBitsRequiredForMsgID(uint16_t /*usID*/) { return 8; }

    // 7 bits. Returns false and writes nothing for a classification the 7 bits cannot express.
    static bool PackEntityClassification(uint16_t usClassification, Tavik_BitPacker& xPacker);
    static uint16_t UnpackEntityClassification(Tavik_BitUnpacker& xUnpacker);

    // The values as they travel, for writers that pack them through other means.
    static uint32_t GetPackedMsgID(uint16_t usID);
    static uint32_t GetPackedEntityClassification(uint16_t usClassification);
    // Range code (0 to 3) of a GUID and the width of the value that follows it.
    static uint32_t GetGuidRangeCode(uint32_t uGuid);
    static uint32_t GetGuidValueBits(uint32_t uRangeCode);
};
