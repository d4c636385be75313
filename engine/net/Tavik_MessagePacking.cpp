/*
 * Packs a message into a bit-level header followed by its raw data bytes, and takes such a buffer
 * apart again. Packing decides first and writes afterwards: PackMessageToBuffer asks
 * CanPackMessage, sizes the header with GetPackedHeaderSize and builds it in a Tavik_BitPacker of
 * its own, so a refused message leaves the caller's buffer untouched. Sizing, packing and
 * unpacking walk the same optional fields, so a change to the layout must be made in all three.
 * The methods are static and share only the constants below.
 */
#include "engine/net/Tavik_MessagePacking.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/net/Tavik_BitPacker.h"
#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

namespace {

// The game's ids start at 0x8000 and are moved down to follow the engine's, which stay below 139.
constexpr uint32_t GAME_MSG_ID_BIAS = 0x7F75;      // 0x8000 travels as 139
constexpr uint32_t FIRST_PACKED_GAME_MSG_ID = 139;
constexpr uint32_t GAME_CLASSIFICATION_BIAS = 0x7FBC;  // 0x8000 travels as 68
constexpr uint32_t FIRST_PACKED_GAME_CLASSIFICATION = 68;
constexpr uint32_t GAME_BASE = 0x8000;
// Stands for no GUID: a destination or source of 999 is left out of the header, and the reader
// gets 999 back from the default of Tavik_MessageHeader.
constexpr uint32_t GUID_NONE = 999;

constexpr uint32_t ID_BITS = 8;
constexpr uint32_t CLASSIFICATION_BITS = 7;
constexpr uint32_t RANGE_CODE_BITS = 2;
constexpr uint32_t TIME_BITS = 32;
constexpr uint32_t LENGTH_BITS = 11;
constexpr uint32_t PRESENT_FLAGS = 5;

constexpr uint32_t s_auGuidValueBits[4] = {2, 12, 18, 24};

}  // namespace

// Picks the first range that holds the GUID: 3 gives code 0, 4 and 2047 give 1, 2048 gives 2,
// 0x40000 gives 3. Code 1 stops at 0x7FF although its 12 value bits could hold 4095, so 3000 takes
// 18 value bits.
uint32_t Tavik_MessagePacking::GetGuidRangeCode(uint32_t uGuid) {
    if (uGuid <= 3) {
        return 0;
    }
    if (uGuid <= 0x7FF) {
        return 1;
    }
    if (uGuid <= 0x3FFFF) {
        return 2;
    }
    return 3;
}

uint32_t Tavik_MessagePacking::GetGuidValueBits(uint32_t uRangeCode) {
    // The mask keeps the index inside the four-entry table whatever code is passed in.
    return s_auGuidValueBits[uRangeCode & 3];
}

uint32_t Tavik_MessagePacking::GetBitsRequiredForGuid(uint32_t uGuid) {
    return RANGE_CODE_BITS + GetGuidValueBits(GetGuidRangeCode(uGuid));
}

// Each side of 0x8000 has its own limit, so 139 to 0x7FFF is refused as well: 139 sent as it is
// would be read back as 0x8000.
bool Tavik_MessagePacking::CanPackMsgID(uint16_t usID) {
    return usID < GAME_BASE ? usID <= MAX_ENGINE_MSG_ID : usID <= MAX_GAME_MSG_ID;
}

bool Tavik_MessagePacking::CanPackEntityClassification(uint16_t usClassification) {
    return usClassification < GAME_BASE ? usClassification <= MAX_ENGINE_CLASSIFICATION
                                        : usClassification <= MAX_GAME_CLASSIFICATION;
}

// Expects an id that CanPackMsgID accepts. The highest, 0x8074, becomes 255 and just fills the 8
// bits; 0x8075 would become 256 and need a ninth.
uint32_t Tavik_MessagePacking::GetPackedMsgID(uint16_t usID) {
    return usID < GAME_BASE ? usID : usID - GAME_MSG_ID_BIAS;
}

uint32_t Tavik_MessagePacking::GetPackedEntityClassification(uint16_t usClassification) {
    return usClassification < GAME_BASE ? usClassification : usClassification - GAME_CLASSIFICATION_BIAS;
}

bool Tavik_MessagePacking::PackGuid(uint32_t uGuid, Tavik_BitPacker& xPacker) {
    if (!CanPackGuid(uGuid)) {
        return false;
    }
    const uint32_t uRangeCode = GetGuidRangeCode(uGuid);
    xPacker.Pack(uRangeCode, RANGE_CODE_BITS);
    // The value goes out whole, not as a distance from the start of its range, so UnpackGuid needs
    // no correction. GUID 2000 takes 2 + 12 = 14 bits.
    xPacker.Pack(uGuid, GetGuidValueBits(uRangeCode));
    return true;
}

uint32_t Tavik_MessagePacking::UnpackGuid(Tavik_BitUnpacker& xUnpacker) {
    const uint32_t uRangeCode = xUnpacker.Unpack(RANGE_CODE_BITS);
    return xUnpacker.Unpack(GetGuidValueBits(uRangeCode));
}

bool Tavik_MessagePacking::PackMsgID(uint16_t usID, Tavik_BitPacker& xPacker) {
    if (!CanPackMsgID(usID)) {
        return false;
    }
    xPacker.Pack(GetPackedMsgID(usID), ID_BITS);
    return true;
}

uint16_t Tavik_MessagePacking::UnpackMsgID(Tavik_BitUnpacker& xUnpacker) {
    const uint32_t uValue = xUnpacker.Unpack(ID_BITS);
    // Undoes GetPackedMsgID: 138 stays 138, 139 becomes 0x8000 and 255 becomes 0x8074.
    return static_cast<uint16_t>(uValue < FIRST_PACKED_GAME_MSG_ID ? uValue : uValue + GAME_MSG_ID_BIAS);
}

bool Tavik_MessagePacking::PackEntityClassification(uint16_t usClassification, Tavik_BitPacker& xPacker) {
    if (!CanPackEntityClassification(usClassification)) {
        return false;
    }
    xPacker.Pack(GetPackedEntityClassification(usClassification), CLASSIFICATION_BITS);
    return true;
}

uint16_t Tavik_MessagePacking::UnpackEntityClassification(Tavik_BitUnpacker& xUnpacker) {
    const uint32_t uValue = xUnpacker.Unpack(CLASSIFICATION_BITS);
    // The same split for 7 bits: 67 stays 67, 68 becomes 0x8000 and 127 becomes 0x803B.
    return static_cast<uint16_t>(uValue < FIRST_PACKED_GAME_CLASSIFICATION ? uValue
                                                                            : uValue + GAME_CLASSIFICATION_BIAS);
}

bool Tavik_MessagePacking::CanPackMessage(const Tavik_Message* pMessage) {
    if (pMessage == nullptr || !CanPackMsgID(pMessage->m_usID) ||
        !CanPackEntityClassification(pMessage->m_usClassification)) {
        return false;
    }
    if (pMessage->m_uDestination != GUID_NONE && !CanPackGuid(pMessage->m_uDestination)) {
        return false;
    }
    if (pMessage->m_uSource != GUID_NONE && !CanPackGuid(pMessage->m_uSource)) {
        return false;
    }
    // Null data is accepted as long as the size is 0.
    if (pMessage->m_uSize > MAX_DATA_LENGTH || (pMessage->m_uSize > 0 && pMessage->m_pData == nullptr)) {
        return false;
    }
    return true;
}

// Must count exactly what PackMessageToBuffer writes, under the same conditions. With no optional
// field it is 8 + 5 + 32 = 45 bits, so 6 bytes; with all of them and two 26-bit GUIDs it is 115
// bits, so 15 bytes.
uint32_t Tavik_MessagePacking::GetPackedHeaderSize(const Tavik_Message* pMessage) {
    uint32_t uBits = ID_BITS + PRESENT_FLAGS + TIME_BITS;
    if (pMessage->m_usClassification != 0) {
        uBits += CLASSIFICATION_BITS;
    }
    if (pMessage->m_uDestination != GUID_NONE) {
        uBits += GetBitsRequiredForGuid(pMessage->m_uDestination);
    }
    if (pMessage->m_uSource != GUID_NONE) {
        uBits += GetBitsRequiredForGuid(pMessage->m_uSource);
    }
    if (pMessage->m_uSize != 0) {
        uBits += LENGTH_BITS;
    }
    return (uBits + 7) / 8;
}

uint32_t Tavik_MessagePacking::PackMessageToBuffer(uint8_t* pBuffer, uint32_t uCapacity,
                                                   const Tavik_Message* pMessage) {
    if (pBuffer == nullptr || !CanPackMessage(pMessage)) {
        return 0;
    }
    const uint32_t uHeaderBytes = GetPackedHeaderSize(pMessage);
    // Cannot wrap, since CanPackMessage has limited the data to 2047 bytes: the sum is at most
    // 2062.
    const uint32_t uTotal = uHeaderBytes + pMessage->m_uSize;
    if (uTotal > uCapacity) {
        return 0;
    }

    // The header is built apart from pBuffer, and a packer with less room than the longest header
    // is given up before the buffer is touched.
    Tavik_BitPacker xPacker(MAX_HEADER_BYTES);
    if (xPacker.GetCapacity() < MAX_HEADER_BYTES) {
        return 0;
    }
    // The results of the Pack calls from here on can be ignored, because CanPackMessage has
    // already checked each value.
    PackMsgID(pMessage->m_usID, xPacker);

    const bool bHasClassification = pMessage->m_usClassification != 0;
    xPacker.Pack(bHasClassification ? 1u : 0u, 1);
    if (bHasClassification) {
        PackEntityClassification(pMessage->m_usClassification, xPacker);
    }
    const bool bHasDestination = pMessage->m_uDestination != GUID_NONE;
    xPacker.Pack(bHasDestination ? 1u : 0u, 1);
    if (bHasDestination) {
        PackGuid(pMessage->m_uDestination, xPacker);
    }
    const bool bHasSource = pMessage->m_uSource != GUID_NONE;
    xPacker.Pack(bHasSource ? 1u : 0u, 1);
    if (bHasSource) {
        PackGuid(pMessage->m_uSource, xPacker);
    }
    xPacker.Pack(1, 1);
    // The float's bit pattern is sent, so the time arrives without rounding.
    xPacker.Pack(std::bit_cast<uint32_t>(pMessage->m_fTime), TIME_BITS);
    const bool bHasLength = pMessage->m_uSize != 0;
    xPacker.Pack(bHasLength ? 1u : 0u, 1);
    if (bHasLength) {
        xPacker.Pack(pMessage->m_uSize, LENGTH_BITS);
    }

    const uint8_t* pHeader = nullptr;
    uint32_t uPackedBytes = 0;
    xPacker.GetResult(pHeader, uPackedBytes);
    // Copies the size computed beforehand, not uPackedBytes; the data is placed and the total
    // returned on the strength of that same number.
    std::memcpy(pBuffer, pHeader, uHeaderBytes);
    // The data pointer may be null when the size is 0, and memcpy must not be given a null pointer
    // even for no bytes.
    if (pMessage->m_uSize > 0) {
        std::memcpy(pBuffer + uHeaderBytes, pMessage->m_pData, pMessage->m_uSize);
    }
    return uTotal;
}

const uint8_t* Tavik_MessagePacking::UnpackBufferToMessageHeader(const uint8_t* pBuffer, uint32_t uSize,
                                                                 Tavik_MessageHeader& xHeader) {
    xHeader = Tavik_MessageHeader{};
    if (pBuffer == nullptr) {
        return nullptr;
    }
    Tavik_BitUnpacker xUnpacker(pBuffer, uSize < MAX_HEADER_BYTES ? uSize : MAX_HEADER_BYTES);
    // Fields are gathered in a local record and copied to xHeader only after the last check, so a
    // failure leaves the caller with the defaults.
    Tavik_MessageHeader xRead;
    xRead.m_usID = UnpackMsgID(xUnpacker);
    if (xUnpacker.Unpack(1) != 0) {
        xRead.m_usClassification = UnpackEntityClassification(xUnpacker);
    }
    if (xUnpacker.Unpack(1) != 0) {
        xRead.m_uDestination = UnpackGuid(xUnpacker);
    }
    if (xUnpacker.Unpack(1) != 0) {
        xRead.m_uSource = UnpackGuid(xUnpacker);
    }
    xUnpacker.Unpack(1);  // the time is always there, whatever this bit says
    xRead.m_fTime = std::bit_cast<float>(xUnpacker.Unpack(TIME_BITS));
    if (xUnpacker.Unpack(1) != 0) {
        xRead.m_uDataLength = xUnpacker.Unpack(LENGTH_BITS);
    }
    // One check serves for all the reads above; until it passes, nothing in xRead can be relied
    // on.
    if (xUnpacker.HasReadPastEnd()) {
        return nullptr;
    }
    // The time comes as raw bits from another machine and is handed on to pose interpolators and the
    // server clock: a stamp that is not a number or infinite makes the header unreadable.
    if (!std::isfinite(xRead.m_fTime)) {
        Tavik_MessageData::Report({xRead.m_usID, xRead.m_usClassification, xRead.m_uSource, "message header time"});
        return nullptr;
    }
    const uint32_t uHeaderBytes = (xUnpacker.GetReadPosition() + 7) / 8;
    // The subtraction cannot wrap: the reads stayed inside the buffer, so the header, rounded up
    // to whole bytes, is no longer than uSize.
    if (xRead.m_uDataLength > uSize - uHeaderBytes) {
        return nullptr;
    }
    xHeader = xRead;
    return pBuffer + uHeaderBytes;
}
