/*
 * Judges, encodes and decodes single fields of a big-endian data record, with the field's type
 * choosing the path through each switch. For sending, HasChanged compares the current record with
 * the last-sent one and brings the latter up to date on a change, while the value itself is turned
 * into wire pieces by one shared encoder. For receiving, ExtractFieldData reads those pieces back
 * and stores them in a record. No type tag or description travels with a value, so both ends must
 * use the same field settings.
 */
#include "engine/net/Tavik_NetMsg_Field.h"

#include <cmath>
#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/net/Tavik_BitPacker.h"
#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_Comp_Quat_Fast.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_NetMsg_CompressedPositionData.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/net/Tavik_NetMsg_UprightQuatData.h"

namespace {

using BE = Tavik_BigEndian;

// Seven bits count up to 127 characters, enough for every buffer a field can describe: its size is
// held in one byte, so it is at most 255 bytes, and 255 / 2 - 1 leaves room for 126.
constexpr uint32_t STRING_COUNT_BITS = 7;
constexpr uint32_t STRING_WIDTH_CODE_BITS = 2;

// Raw float components, stored as they came; false when one of them is not finite (all exponent bits
// set: an infinity or not a number).
bool ExtractRawFloats(uint8_t* pucValue, uint32_t uCount, Tavik_BitUnpacker& xUnpacker) {
    constexpr uint32_t kExponentBits = 0x7F800000u;
    bool bFinite = true;
    for (uint32_t uComponent = 0; uComponent < uCount; ++uComponent) {
        // The read comes before the test, so every component is consumed even after a non-finite
        // one and the unpacker ends behind the whole value. By the time false is returned the
        // record has been overwritten; a caller that refuses the value cannot count on finding the
        // old one there.
        const uint32_t uBits = xUnpacker.Unpack(32);
        BE::WriteU32(pucValue + uComponent * 4, uBits);
        bFinite = bFinite && (uBits & kExponentBits) != kExponentBits;
    }
    return bFinite;
}

// Shifting a 32-bit value by 32 is undefined in C++, hence the separate answer for the full width.
// Three bits give 0x7, zero bits give 0.
uint32_t LowBitsMask(uint32_t uBits) {
    return uBits >= 32 ? 0xFFFFFFFFu : (1u << uBits) - 1u;
}

// An unsigned big-endian integer of 1 to 4 bytes.
uint32_t ReadUnsigned(const uint8_t* pucBytes, uint32_t uBytes) {
    uint32_t uValue = 0;
    for (uint32_t uIndex = 0; uIndex < uBytes && uIndex < 4; ++uIndex) {
        uValue = (uValue << 8) | pucBytes[uIndex];
    }
    return uValue;
}

// Fills the field from its last byte backwards, so the lowest byte lands last: 0x0102 written to
// three bytes becomes 00 01 02.
void WriteUnsigned(uint8_t* pucBytes, uint32_t uBytes, uint32_t uValue) {
    for (uint32_t uIndex = uBytes; uIndex > 0; --uIndex) {
        pucBytes[uIndex - 1] = static_cast<uint8_t>(uValue);
        uValue >>= 8;
    }
}

Tavik_Quat ReadQuat(const uint8_t* pucBytes) {
    return {BE::ReadFloat(pucBytes), BE::ReadFloat(pucBytes + 4), BE::ReadFloat(pucBytes + 8),
            BE::ReadFloat(pucBytes + 12)};
}

void WriteQuat(uint8_t* pucBytes, const Tavik_Quat& xQuat) {
    BE::WriteFloat(pucBytes, xQuat.x);
    BE::WriteFloat(pucBytes + 4, xQuat.y);
    BE::WriteFloat(pucBytes + 8, xQuat.z);
    BE::WriteFloat(pucBytes + 12, xQuat.w);
}

Tavik_Vector_3 ReadVector(const uint8_t* pucBytes) {
    return {BE::ReadFloat(pucBytes), BE::ReadFloat(pucBytes + 4), BE::ReadFloat(pucBytes + 8)};
}

void WriteVector(uint8_t* pucBytes, const Tavik_Vector_3& xVector) {
    BE::WriteFloat(pucBytes, xVector.x);
    BE::WriteFloat(pucBytes + 4, xVector.y);
    BE::WriteFloat(pucBytes + 8, xVector.z);
}

// Characters a wide-string buffer of uBufferBytes can hold before its terminator.
uint32_t WideStringRoom(uint32_t uBufferBytes) {
    // A 24-byte buffer holds 11 characters, the last two bytes being kept for the terminator.
    // Without the size test a buffer under two bytes would wrap 0 - 1 to a huge unsigned count.
    return uBufferBytes >= 2 ? uBufferBytes / 2 - 1 : 0;
}

uint32_t WideStringLength(const uint8_t* pucBytes, uint32_t uBufferBytes) {
    const uint32_t uRoom = WideStringRoom(uBufferBytes);
    uint32_t uLength = 0;
    // The room is tested before the read, so a buffer with no terminator ends the count at its
    // capacity instead of running into the bytes behind it.
    while (uLength < uRoom && BE::ReadU16(pucBytes + uLength * 2) != 0) {
        ++uLength;
    }
    return uLength;
}

// The bytes of an integer field, compared whole.
struct IntegerBytes {
    // Points into a record and owns nothing, so it is valid only as long as that buffer and shows
    // any later write to it.
    const uint8_t* bytes;
    uint32_t count;

    bool operator!=(const IntegerBytes& other) const { return std::memcmp(bytes, other.bytes, count) != 0; }
    bool IsSet() const {
        for (uint32_t index = 0; index < count; ++index) {
            if (bytes[index] != 0) {
                return true;
            }
        }
        return false;
    }
};

// A wide-string field up to its terminator.
struct WideString {
    const uint8_t* units;
    uint32_t length;

    bool operator!=(const WideString& other) const {
        // Equal lengths keep the loop inside both strings. Units behind a terminator play no part,
        // so leftovers of an older, longer string do not count as a change.
        if (length != other.length) {
            return true;
        }
        for (uint32_t index = 0; index < length; ++index) {
            if (BE::ReadU16(units + index * 2) != BE::ReadU16(other.units + index * 2)) {
                return true;
            }
        }
        return false;
    }
};

constexpr auto kNeverBeyond = [](const auto& /*now*/, const auto& /*sent*/) { return false; };
constexpr auto kNeverWhileSet = [](const auto& /*now*/) { return false; };

// The shape every change test shares: "any change" compares exactly, "beyond" and "while set" ask the
// type's own test (a type without one never changes by it), and a change copies copyBytes of the
// current value over the last-sent one.
template <typename Read, typename Beyond, typename WhileSet>
bool ChangeByThreshold(const Tavik_NetMsg_Field& field, const uint8_t* current, uint8_t* lastSent,
                       uint32_t copyBytes, Read&& read, Beyond&& beyond, WhileSet&& whileSet) {
    // The last-sent value moves only when a change is reported, so slow drift adds up instead of
    // slipping through. With a float threshold of 0.5 and steps of 0.3 from 0, the value 0.3 is
    // held back, then 0.6 is reported and becomes the new reference. The test therefore has a side
    // effect: asking again with the same records usually answers false.
    const uint8_t* currentValue = current + field.m_ucOffset;
    uint8_t* lastSentValue = lastSent + field.m_ucOffset;
    // For integers and strings these are views into the two records, so the comparison has to
    // finish before the copy below; afterwards both views would show the same bytes.
    const auto now = read(currentValue);
    const auto sent = read(lastSentValue);
    bool changed = false;
    switch (field.m_ucThresholdType) {
        case TAVIK_NETMSG_THRESHOLD_ANY_CHANGE:
            changed = now != sent;
            break;
        case TAVIK_NETMSG_THRESHOLD_BEYOND:
            changed = beyond(now, sent);
            break;
        case TAVIK_NETMSG_THRESHOLD_WHILE_SET:
            changed = whileSet(now);
            break;
        // Fields sent only in full updates end here: nothing is reported and their last-sent value
        // stays as it was.
        default:
            break;
    }
    if (changed) {
        // The copy must cover all that the read looks at, or the part left behind could be
        // reported as a change at every test.
        std::memcpy(lastSentValue, currentValue, copyBytes);
    }
    return changed;
}

// Writes the field's value through xWrite(value, bits), one piece after another.
template <typename Writer>
void EncodeValue(const Tavik_NetMsg_Field& xField, const uint8_t* pucRecord, Writer&& xWrite) {
    // AddDataToMessage, PackValue and GetPackedValueBits all run through this switch, so a counted
    // size cannot differ from what is written. The order and width of the pieces are the wire
    // format: a case changed here needs the same change in ExtractFieldData.
    const uint8_t* pucValue = pucRecord + xField.m_ucOffset;
    switch (xField.m_ucType) {
        case TAVIK_NETMSG_FIELD_UINT8:
        case TAVIK_NETMSG_FIELD_INT8:
            xWrite(pucValue[0], 8);
            break;
        case TAVIK_NETMSG_FIELD_UINT16:
        case TAVIK_NETMSG_FIELD_INT16:
            xWrite(BE::ReadU16(pucValue), 16);
            break;
        case TAVIK_NETMSG_FIELD_UINT32:
        case TAVIK_NETMSG_FIELD_INT32:
        case TAVIK_NETMSG_FIELD_FLOAT:
            xWrite(BE::ReadU32(pucValue), 32);
            break;
        case TAVIK_NETMSG_FIELD_VECTOR:
        case TAVIK_NETMSG_FIELD_EULER:
            for (uint32_t uComponent = 0; uComponent < 3; ++uComponent) {
                xWrite(BE::ReadU32(pucValue + uComponent * 4), 32);
            }
            break;
        case TAVIK_NETMSG_FIELD_QUAT:
            for (uint32_t uComponent = 0; uComponent < 4; ++uComponent) {
                xWrite(BE::ReadU32(pucValue + uComponent * 4), 32);
            }
            break;
        case TAVIK_NETMSG_FIELD_UPRIGHT_QUAT: {
            Tavik_NetMsg_UprightQuatData xData;
            xData.FromQuat(ReadQuat(pucValue));
            xWrite(xData.GetValue(), Tavik_NetMsg_UprightQuatData::NUM_BITS);
            break;
        }
        case TAVIK_NETMSG_FIELD_COMPRESSED_POSITION: {
            Tavik_NetMsg_CompressedPositionData xData;
            xData.FromVector(ReadVector(pucValue));
            xWrite(xData.GetX(), Tavik_NetMsg_CompressedPositionData::GetNumBitsX());
            xWrite(xData.GetY(), Tavik_NetMsg_CompressedPositionData::GetNumBitsY());
            xWrite(xData.GetZ(), Tavik_NetMsg_CompressedPositionData::GetNumBitsZ());
            break;
        }
        case TAVIK_NETMSG_FIELD_QUANTISED_FLOAT:
            xWrite(Tavik_NetMsg_Field::QuantiseFloat(BE::ReadFloat(pucValue), xField.m_fMinimum, xField.m_fMaximum,
                                                     xField.m_ucPackedBits),
                   xField.m_ucPackedBits);
            break;
        case TAVIK_NETMSG_FIELD_UINT_BITS:
        case TAVIK_NETMSG_FIELD_INT_BITS:
            // Only the low packed bits survive: 37 in a field with 5 packed bits is 100101 in
            // binary and travels as 5. The packed width must therefore hold the largest value the
            // field can take.
            xWrite(ReadUnsigned(pucValue, xField.m_ucDataBits / 8u) & LowBitsMask(xField.m_ucPackedBits),
                   xField.m_ucPackedBits);
            break;
        case TAVIK_NETMSG_FIELD_COMPRESSED_QUAT: {
            Tavik_Comp_Quat_Fast xData;
            xData.FromQuat(ReadQuat(pucValue));
            xWrite(xData.GetValue(), Tavik_Comp_Quat_Fast::NUM_BITS);
            break;
        }
        case TAVIK_NETMSG_FIELD_BITFIELD:
            // The field is shifted down so that its piece starts at bit 0: with shift 4 and width
            // 3, the word 0x50 gives 5. The shift must stay below 32, as a larger one is undefined
            // for a 32-bit word.
            xWrite((BE::ReadU32(pucValue) >> xField.m_ucBitShift) & LowBitsMask(xField.m_ucPackedBits),
                   xField.m_ucPackedBits);
            break;
        case TAVIK_NETMSG_FIELD_WIDE_STRING: {
            const uint32_t uLength = WideStringLength(pucValue, xField.m_ucDataBits);
            uint32_t uWidthCode = 0;
            // One width serves the whole string, set by its widest character. The scan can stop at
            // the first character above 0xFF, but has to go on after one above 0x7F because a
            // wider one may follow. The characters 0x41 and 0xE9 give code 1 and cost 7 + 2 + 2 *
            // 8 = 25 bits.
            for (uint32_t uIndex = 0; uIndex < uLength; ++uIndex) {
                const uint32_t uCharacter = BE::ReadU16(pucValue + uIndex * 2);
                if (uCharacter > 0xFF) {
                    uWidthCode = 2;
                    break;
                }
                if (uCharacter > 0x7F) {
                    uWidthCode = 1;
                }
            }
            const uint32_t uWidth = uWidthCode == 2 ? 16 : (uWidthCode == 1 ? 8 : 7);
            xWrite(uLength, STRING_COUNT_BITS);
            xWrite(uWidthCode, STRING_WIDTH_CODE_BITS);
            for (uint32_t uIndex = 0; uIndex < uLength; ++uIndex) {
                xWrite(BE::ReadU16(pucValue + uIndex * 2), uWidth);
            }
            break;
        }
        case TAVIK_NETMSG_FIELD_GUID: {
            const uint32_t uGuid = BE::ReadU32(pucValue);
            const uint32_t uRangeCode = Tavik_MessagePacking::GetGuidRangeCode(uGuid);
            // The range code goes first because the width of the value depends on it, and a reader
            // has to know that width before it can take the value.
            xWrite(uRangeCode, 2);
            xWrite(uGuid, Tavik_MessagePacking::GetGuidValueBits(uRangeCode));
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t Tavik_NetMsg_Field::NearestWhole(float fValue) {
    if (std::isnan(fValue)) {
        return 0;
    }
    const float fShifted = fValue > 0.0f ? fValue + 0.5f : fValue - 0.5f;
    // As a float, 2147483647 is rounded up to 2147483648, so this catches the first value that no
    // longer fits. Casting a float outside the int32_t range would be undefined.
    if (fShifted >= 2147483647.0f) {
        return INT32_MAX;
    }
    if (fShifted <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(fShifted);
}

// Scaling truncates rather than rounds. Eight bits over [0, 1] make 255 steps, so 0.5 scales to
// 127.5, travels as 127 and reads back as about 0.498. A value of 0.001 scales to 0.255 and would
// truncate to 0, but is raised to 1 so that a receiver can tell it from the exact minimum.
uint32_t Tavik_NetMsg_Field::QuantiseFloat(float fValue, float fMinimum, float fMaximum, uint32_t uBits) {
    if (uBits == 0) {
        return 0;
    }
    const uint32_t uSteps = LowBitsMask(uBits);
    float fClamped = fValue;
    if (!(fClamped >= fMinimum)) {  // a NaN goes to the minimum too
        fClamped = fMinimum;
    }
    if (fClamped > fMaximum) {
        fClamped = fMaximum;
    }
    const float fRange = fMaximum - fMinimum;
    // A range of zero width would divide by zero; it gives 0 instead, which reads back as the
    // minimum.
    const float fScaled = fRange > 0.0f ? (fClamped - fMinimum) / fRange * static_cast<float>(uSteps) : 0.0f;
    uint32_t uQuantised = 0;
    // With 32 bits the step count becomes 4294967296 as a float, which no longer fits a uint32_t.
    // Taking uSteps directly at the top keeps the cast below within its range.
    if (fScaled >= static_cast<float>(uSteps)) {
        uQuantised = uSteps;
    } else if (fScaled > 0.0f) {
        uQuantised = static_cast<uint32_t>(fScaled);
    }
    // A value off the minimum never reads back as the minimum.
    if (uQuantised == 0 && fClamped != fMinimum) {
        uQuantised = 1;
    }
    return uQuantised;
}

// Needs the same range and width that QuantiseFloat was given. Zero maps to the minimum and all
// ones to the maximum, up to float rounding; a width of 0 bits carries nothing and would divide by
// zero, so it gives the minimum.
float Tavik_NetMsg_Field::DequantiseFloat(uint32_t uQuantised, float fMinimum, float fMaximum, uint32_t uBits) {
    const uint32_t uSteps = LowBitsMask(uBits);
    if (uSteps == 0) {
        return fMinimum;
    }
    return static_cast<float>(uQuantised) / static_cast<float>(uSteps) * (fMaximum - fMinimum) + fMinimum;
}

// This is the size in the record, not on the wire: a quantised float takes 4 bytes however few
// bits it packs into. The data size is in bits for packed integers but in bytes for a wide string,
// so 24 means 3 bytes for the one and 24 for the other.
uint32_t Tavik_NetMsg_Field::GetRecordBytes() const {
    switch (m_ucType) {
        case TAVIK_NETMSG_FIELD_UINT8:
        case TAVIK_NETMSG_FIELD_INT8:
            return 1;
        case TAVIK_NETMSG_FIELD_UINT16:
        case TAVIK_NETMSG_FIELD_INT16:
            return 2;
        case TAVIK_NETMSG_FIELD_UINT32:
        case TAVIK_NETMSG_FIELD_INT32:
        case TAVIK_NETMSG_FIELD_FLOAT:
        case TAVIK_NETMSG_FIELD_QUANTISED_FLOAT:
        case TAVIK_NETMSG_FIELD_BITFIELD:
        case TAVIK_NETMSG_FIELD_GUID:
            return 4;
        case TAVIK_NETMSG_FIELD_VECTOR:
        case TAVIK_NETMSG_FIELD_EULER:
        case TAVIK_NETMSG_FIELD_COMPRESSED_POSITION:
            return 12;
        case TAVIK_NETMSG_FIELD_QUAT:
        case TAVIK_NETMSG_FIELD_UPRIGHT_QUAT:
        case TAVIK_NETMSG_FIELD_COMPRESSED_QUAT:
            return 16;
        case TAVIK_NETMSG_FIELD_UINT_BITS:
        case TAVIK_NETMSG_FIELD_INT_BITS:
            return m_ucDataBits / 8u;
        case TAVIK_NETMSG_FIELD_WIDE_STRING:
            return m_ucDataBits;
        default:
            return 0;
    }
}

// Types are grouped by how the value lies in the record, not by how it travels. Quantised and
// compressed values are thus compared at full precision, and a change too small to alter their
// packed bits can still be reported.
bool Tavik_NetMsg_Field::HasChanged(const uint8_t* current, uint8_t* lastSent) const {
    switch (m_ucType) {
        case TAVIK_NETMSG_FIELD_UINT8:
        case TAVIK_NETMSG_FIELD_INT8:
        case TAVIK_NETMSG_FIELD_UINT16:
        case TAVIK_NETMSG_FIELD_INT16:
        case TAVIK_NETMSG_FIELD_UINT32:
        case TAVIK_NETMSG_FIELD_INT32:
        case TAVIK_NETMSG_FIELD_UINT_BITS:
        case TAVIK_NETMSG_FIELD_INT_BITS:
        case TAVIK_NETMSG_FIELD_GUID:
            return HasIntegerChanged(current, lastSent);
        case TAVIK_NETMSG_FIELD_FLOAT:
        case TAVIK_NETMSG_FIELD_QUANTISED_FLOAT:
            return HasFloatChanged(current, lastSent);
        case TAVIK_NETMSG_FIELD_VECTOR:
        case TAVIK_NETMSG_FIELD_COMPRESSED_POSITION:
            return HasVectorChanged(current, lastSent);
        case TAVIK_NETMSG_FIELD_EULER:
            return HasEuler3Changed(current, lastSent);
        case TAVIK_NETMSG_FIELD_QUAT:
        case TAVIK_NETMSG_FIELD_UPRIGHT_QUAT:
        case TAVIK_NETMSG_FIELD_COMPRESSED_QUAT:
            return HasQuatChanged(current, lastSent);
        case TAVIK_NETMSG_FIELD_BITFIELD:
            return HasBitFieldChanged(current, lastSent);
        case TAVIK_NETMSG_FIELD_WIDE_STRING:
            return HasWideStringChanged(current, lastSent);
        default:
            return false;
    }
}

// The width comes from m_ucDataBits for every integer type, even those whose record size
// GetRecordBytes fixes by type. It has to be filled in for them too: a 0 would compare no bytes
// and never report a change.
bool Tavik_NetMsg_Field::HasIntegerChanged(const uint8_t* current, uint8_t* lastSent) const {
    const uint32_t bytes = m_ucDataBits / 8u;
    return ChangeByThreshold(
        *this, current, lastSent, bytes, [bytes](const uint8_t* value) { return IntegerBytes{value, bytes}; },
        kNeverBeyond, [](const IntegerBytes& value) { return value.IsSet(); });
}

// The threshold has two roles. For "beyond" it is the largest difference still ignored; for "while
// set" it is the resting value, and any other value is reported at each test even if it has not
// moved.
bool Tavik_NetMsg_Field::HasFloatChanged(const uint8_t* current, uint8_t* lastSent) const {
    return ChangeByThreshold(
        *this, current, lastSent, 4, BE::ReadFloat,
        [this](float now, float sent) { return std::fabs(now - sent) > m_fThreshold; },
        [this](float now) { return now != m_fThreshold; });
}

// Each component is judged alone, so with a threshold of 0.1 a change of 0.09 in all three goes
// unreported.
bool Tavik_NetMsg_Field::HasEuler3Changed(const uint8_t* current, uint8_t* lastSent) const {
    return ChangeByThreshold(
        *this, current, lastSent, 12, ReadVector,
        [this](const Tavik_Vector_3& now, const Tavik_Vector_3& sent) {
            return std::fabs(now.x - sent.x) > m_fThreshold || std::fabs(now.y - sent.y) > m_fThreshold ||
                   std::fabs(now.z - sent.z) > m_fThreshold;
        },
        kNeverWhileSet);
}

// To hold back moves shorter than 2 units the field must store 4. Unlike the float and Euler tests
// this one also fires at exactly the threshold, so a threshold of 0 reports even a position that
// has not moved.
bool Tavik_NetMsg_Field::HasVectorChanged(const uint8_t* current, uint8_t* lastSent) const {
    return ChangeByThreshold(
        *this, current, lastSent, 12, ReadVector,
        // The threshold is held squared.
        [this](const Tavik_Vector_3& now, const Tavik_Vector_3& sent) { return now.SqdDistanceTo(sent) >= m_fThreshold; },
        kNeverWhileSet);
}

// For unit quaternions the dot product is the cosine of half the angle between the two rotations,
// and its sign is dropped because q and -q are the same rotation. A threshold of 0.01 reports once
// the value falls below 0.99, a turn of about 16 degrees.
bool Tavik_NetMsg_Field::HasQuatChanged(const uint8_t* current, uint8_t* lastSent) const {
    return ChangeByThreshold(
        *this, current, lastSent, 16, ReadQuat,
        [this](const Tavik_Quat& now, const Tavik_Quat& sent) { return std::fabs(now.Dot(sent)) < 1.0f - m_fThreshold; },
        kNeverWhileSet);
}

// Stays outside ChangeByThreshold because what it saves is not a copy of the current word: with
// shift 4 and width 3, the word 0x50 is remembered as 5. Threshold types other than "any change"
// report nothing for a bit field.
bool Tavik_NetMsg_Field::HasBitFieldChanged(const uint8_t* current, uint8_t* lastSent) const {
    if (m_ucThresholdType != TAVIK_NETMSG_THRESHOLD_ANY_CHANGE) {
        return false;
    }
    const uint32_t bits = (BE::ReadU32(current + m_ucOffset) >> m_ucBitShift) & LowBitsMask(m_ucPackedBits);
    if (bits == BE::ReadU32(lastSent + m_ucOffset)) {
        return false;
    }
    // The last-sent word keeps the field's bits alone, as they were sent.
    BE::WriteU32(lastSent + m_ucOffset, bits);
    return true;
}

// The string length is bounded by m_ucDataBits but the copy by m_ucSize, so the two must hold the
// same number.
bool Tavik_NetMsg_Field::HasWideStringChanged(const uint8_t* current, uint8_t* lastSent) const {
    const uint32_t bufferBytes = m_ucDataBits;
    return ChangeByThreshold(
        *this, current, lastSent, m_ucSize,
        [bufferBytes](const uint8_t* value) { return WideString{value, WideStringLength(value, bufferBytes)}; },
        kNeverBeyond, kNeverWhileSet);
}

// Neither call names a target: both append to the message Tavik_NetMsg_System is currently
// building, so the id has to be added before the value it announces.
void Tavik_NetMsg_Field::AddDataToMessage(uint32_t uFieldID, const uint8_t* pucRecord, bool bAllFields) const {
    Tavik_NetMsg_System::AddMessageDataFieldID(uFieldID, bAllFields);
    EncodeValue(*this, pucRecord,
                [](uint32_t uValue, uint32_t uBits) { Tavik_NetMsg_System::AddMessageDataBitsDirect(uValue, uBits); });
}

void Tavik_NetMsg_Field::PackValue(const uint8_t* pucRecord, Tavik_BitPacker& xPacker) const {
    EncodeValue(*this, pucRecord, [&xPacker](uint32_t uValue, uint32_t uBits) { xPacker.Pack(uValue, uBits); });
}

// Runs the full encoder with a writer that only adds up widths. The record is needed because
// strings and GUIDs vary in size with their content; a compressed position gives 14 + 10 + 14 =
// 38.
uint32_t Tavik_NetMsg_Field::GetPackedValueBits(const uint8_t* pucRecord) const {
    uint32_t uTotal = 0;
    EncodeValue(*this, pucRecord, [&uTotal](uint32_t /*uValue*/, uint32_t uBits) { uTotal += uBits; });
    return uTotal;
}

bool Tavik_NetMsg_Field::ExtractFieldData(uint8_t* pucRecord, Tavik_BitUnpacker& xUnpacker) const {
    uint8_t* pucValue = pucRecord + m_ucOffset;
    switch (m_ucType) {
        case TAVIK_NETMSG_FIELD_UINT8:
        case TAVIK_NETMSG_FIELD_INT8:
            pucValue[0] = static_cast<uint8_t>(xUnpacker.Unpack(8));
            break;
        case TAVIK_NETMSG_FIELD_UINT16:
        case TAVIK_NETMSG_FIELD_INT16:
            BE::WriteU16(pucValue, static_cast<uint16_t>(xUnpacker.Unpack(16)));
            break;
        case TAVIK_NETMSG_FIELD_UINT32:
        case TAVIK_NETMSG_FIELD_INT32:
            BE::WriteU32(pucValue, xUnpacker.Unpack(32));
            break;
        case TAVIK_NETMSG_FIELD_FLOAT:
            return ExtractRawFloats(pucValue, 1, xUnpacker);
        case TAVIK_NETMSG_FIELD_VECTOR:
        case TAVIK_NETMSG_FIELD_EULER:
            return ExtractRawFloats(pucValue, 3, xUnpacker);
        case TAVIK_NETMSG_FIELD_QUAT:
            return ExtractRawFloats(pucValue, 4, xUnpacker);
        case TAVIK_NETMSG_FIELD_UPRIGHT_QUAT: {
            Tavik_NetMsg_UprightQuatData xData;
            xData.SetValue(static_cast<uint16_t>(xUnpacker.Unpack(Tavik_NetMsg_UprightQuatData::NUM_BITS)));
            Tavik_Quat xQuat;
            xData.ToQuat(xQuat);
            WriteQuat(pucValue, xQuat);
            break;
        }
        case TAVIK_NETMSG_FIELD_COMPRESSED_POSITION: {
            Tavik_NetMsg_CompressedPositionData xData;
            // The three reads are separate statements because C++ leaves the evaluation order of
            // function arguments open; placed inside the Set call, they could take x, y and z from
            // the wrong bits.
            const uint32_t uX = xUnpacker.Unpack(Tavik_NetMsg_CompressedPositionData::GetNumBitsX());
            const uint32_t uY = xUnpacker.Unpack(Tavik_NetMsg_CompressedPositionData::GetNumBitsY());
            const uint32_t uZ = xUnpacker.Unpack(Tavik_NetMsg_CompressedPositionData::GetNumBitsZ());
            xData.Set(uX, uY, uZ);
            Tavik_Vector_3 xPosition;
            xData.ToVector(xPosition);
            WriteVector(pucValue, xPosition);
            break;
        }
        case TAVIK_NETMSG_FIELD_QUANTISED_FLOAT:
            BE::WriteFloat(pucValue, DequantiseFloat(xUnpacker.Unpack(m_ucPackedBits), m_fMinimum, m_fMaximum,
                                                     m_ucPackedBits));
            break;
        case TAVIK_NETMSG_FIELD_UINT_BITS:
        case TAVIK_NETMSG_FIELD_INT_BITS:
            WriteUnsigned(pucValue, m_ucDataBits / 8u, xUnpacker.Unpack(m_ucPackedBits));
            break;
        case TAVIK_NETMSG_FIELD_COMPRESSED_QUAT: {
            Tavik_Comp_Quat_Fast xData;
            xData.SetValue(xUnpacker.Unpack(Tavik_Comp_Quat_Fast::NUM_BITS));
            Tavik_Quat xQuat;
            xData.ToQuat(xQuat);
            WriteQuat(pucValue, xQuat);
            break;
        }
        case TAVIK_NETMSG_FIELD_BITFIELD: {
            // Merges the field into its word so that neighbouring bits survive. With shift 4 and
            // width 3 the mask is 0x70; storing 5 in a word of 0xFF keeps 0x8F, adds 0x50 and
            // gives 0xDF.
            const uint32_t uMask = LowBitsMask(m_ucPackedBits) << m_ucBitShift;
            const uint32_t uBits = xUnpacker.Unpack(m_ucPackedBits) << m_ucBitShift;
            BE::WriteU32(pucValue, (BE::ReadU32(pucValue) & ~uMask) | (uBits & uMask));
            break;
        }
        case TAVIK_NETMSG_FIELD_WIDE_STRING: {
            const uint32_t uCount = xUnpacker.Unpack(STRING_COUNT_BITS);
            const uint32_t uWidthCode = xUnpacker.Unpack(STRING_WIDTH_CODE_BITS);
            const uint32_t uRoom = WideStringRoom(m_ucDataBits);
            // The count comes from the wire and may exceed this buffer. With room for 11, a count
            // of 20 stores 11 characters and reads the other 9 without storing them.
            const uint32_t uLength = uCount < uRoom ? uCount : uRoom;
            const uint32_t uWidth = uWidthCode == 2 ? 16 : (uWidthCode == 1 ? 8 : 7);
            for (uint32_t uIndex = 0; uIndex < uLength; ++uIndex) {
                BE::WriteU16(pucValue + uIndex * 2, static_cast<uint16_t>(xUnpacker.Unpack(uWidth)));
            }
            // Characters counted beyond the buffer are still on the wire: read past them, so that the
            // fields behind the string are read from their own bits.
            for (uint32_t uIndex = uLength; uIndex < uCount; ++uIndex) {
                xUnpacker.Unpack(uWidth);
            }
            // The limited length keeps the terminator inside the buffer: in 24 bytes it lands at
            // byte 22 at the latest. Bytes behind it keep their old content, and a buffer under
            // two bytes gets no terminator at all.
            if (m_ucDataBits >= 2) {
                BE::WriteU16(pucValue + uLength * 2, 0);
            }
            break;
        }
        case TAVIK_NETMSG_FIELD_GUID:
            BE::WriteU32(pucValue, Tavik_MessagePacking::UnpackGuid(xUnpacker));
            break;
        default:
            break;
    }
    // Encodings other than the raw floats end here, as does an unknown type, which reads nothing
    // and leaves the record unchanged.
    return true;
}
