// One field of a replicated update message's data record: where it lies in the record, how it is
// judged to have changed enough to be sent, and how its value travels in an update package. The
// record is the message's data block, big-endian like every message payload.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_BitPacker;
class Tavik_BitUnpacker;

// Field types; the two types of each pair (0/1, 2/3, 4/5, 13/14) behave identically.
enum Tavik_NetMsg_FieldType : uint8_t {
    TAVIK_NETMSG_FIELD_UINT8 = 0,                // 1 byte, raw 8 bits
    TAVIK_NETMSG_FIELD_INT8 = 1,
    TAVIK_NETMSG_FIELD_UINT16 = 2,               // 2 bytes, raw 16 bits
    TAVIK_NETMSG_FIELD_INT16 = 3,
    TAVIK_NETMSG_FIELD_UINT32 = 4,               // 4 bytes, raw 32 bits
    TAVIK_NETMSG_FIELD_INT32 = 5,
    TAVIK_NETMSG_FIELD_FLOAT = 6,                // 4 bytes, raw 32 bits
    TAVIK_NETMSG_FIELD_VECTOR = 7,               // 3 floats, raw 96 bits
    TAVIK_NETMSG_FIELD_EULER = 8,                // 3 floats, raw 96 bits
    TAVIK_NETMSG_FIELD_QUAT = 9,                 // 4 floats, raw 128 bits
    TAVIK_NETMSG_FIELD_UPRIGHT_QUAT = 10,        // 4 floats, 16 bits
    TAVIK_NETMSG_FIELD_COMPRESSED_POSITION = 11, // 3 floats, 38 bits
    TAVIK_NETMSG_FIELD_QUANTISED_FLOAT = 12,     // 1 float, packed bits over [minimum, maximum]
    TAVIK_NETMSG_FIELD_UINT_BITS = 13,           // data bits, the low packed bits
    TAVIK_NETMSG_FIELD_INT_BITS = 14,
    TAVIK_NETMSG_FIELD_COMPRESSED_QUAT = 15,     // 4 floats, 32 bits
    TAVIK_NETMSG_FIELD_BITFIELD = 16,            // 32-bit word, packed bits at the bit shift
    TAVIK_NETMSG_FIELD_WIDE_STRING = 17,         // UTF-16 buffer, 9 bits plus the characters
    TAVIK_NETMSG_FIELD_GUID = 18,                // 32-bit word, range code and value
    TAVIK_NETMSG_FIELD_TYPE_COUNT = 19
};

// When a field is sent in a partial update.
enum Tavik_NetMsg_ThresholdType : uint8_t {
    TAVIK_NETMSG_THRESHOLD_FULL_UPDATES_ONLY = 0,  // never on change; only in full updates
    TAVIK_NETMSG_THRESHOLD_ANY_CHANGE = 1,         // on any change (exact comparison)
    TAVIK_NETMSG_THRESHOLD_BEYOND = 2,             // when the change exceeds the threshold
    TAVIK_NETMSG_THRESHOLD_WHILE_SET = 3           // integers: while not 0; floats: while not the threshold
};

class Tavik_NetMsg_Field {
public:
    uint8_t m_ucType = 0;
    uint8_t m_ucDataBits = 0;    // size in the record in bits (a wide string: its buffer in bytes)
    uint8_t m_ucPackedBits = 0;  // width on the wire for quantised floats, packed integers, bit fields
    uint8_t m_ucOffset = 0;      // byte offset in the record
    uint8_t m_ucBitShift = 0;    // lowest bit of a bit field inside its word
    uint8_t m_ucThresholdType = 0;
    uint8_t m_ucSize = 0;        // copy of the data bits; a wide string's change test copies this many bytes
    float m_fThreshold = 0.0f;   // squared for vectors and compressed positions
    float m_fMinimum = 0.0f;     // range of a quantised float
    float m_fMaximum = 0.0f;

    // Bytes the field occupies in the record.
    uint32_t GetRecordBytes() const;

    // Runs the field's change test between the current record and the last-sent record; when it
    // reports a change the current value is copied over the last-sent one.
    bool HasChanged(const uint8_t* current, uint8_t* lastSent) const;

    // Appends the field's value, read from the record, to every update package being built for the
    // current message. Unless all fields are being written, the message's pending entry header and
    // the 5-bit field id go first.
    void AddDataToMessage(uint32_t uFieldID, const uint8_t* pucRecord, bool bAllFields) const;
    // The value alone in the field's wire encoding.
    void PackValue(const uint8_t* pucRecord, Tavik_BitPacker& xPacker) const;
    // Bits PackValue writes for this record.
    uint32_t GetPackedValueBits(const uint8_t* pucRecord) const;
    // Reads one value in the field's wire encoding and stores it at the field's offset in the record.
    // False when the value is not finite: of the encodings only the raw floats (a float, a vector, Euler
    // angles, a quaternion) can carry such a value, and the entry that holds one is refused whole.
    bool ExtractFieldData(uint8_t* pucRecord, Tavik_BitUnpacker& xUnpacker) const;

    // Change tests between the current and the last-sent value; each copies the current value over the
    // last-sent one on a change.
    bool HasIntegerChanged(const uint8_t* current, uint8_t* lastSent) const;
    bool HasFloatChanged(const uint8_t* current, uint8_t* lastSent) const;
    bool HasEuler3Changed(const uint8_t* current, uint8_t* lastSent) const;
    bool HasVectorChanged(const uint8_t* current, uint8_t* lastSent) const;
    bool HasQuatChanged(const uint8_t* current, uint8_t* lastSent) const;
    bool HasBitFieldChanged(const uint8_t* current, uint8_t* lastSent) const;
    bool HasWideStringChanged(const uint8_t* current, uint8_t* lastSent) const;

    // Quantised float in uBits bits over [fMinimum, fMaximum]; a value off the minimum never
    // travels as the minimum.
    static uint32_t QuantiseFloat(float fValue, float fMinimum, float fMaximum, uint32_t uBits);
    static float DequantiseFloat(uint32_t uQuantised, float fMinimum, float fMaximum, uint32_t uBits);

    // To the nearest whole number as the wire formats round: add 0.5 to a positive value, subtract
    // 0.5 from one that is not, truncate towards zero. Saturates outside the 32-bit range; NaN is 0.
    static int32_t NearestWhole(float fValue);
};
