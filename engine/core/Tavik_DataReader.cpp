/*
 * Reads big-endian values out of a borrowed byte block, moving a position forward as it goes.
 * Reads get their bytes through Take, the one place that checks the remaining length and advances
 * the position. TakeFloats adds the finite-value rule on top and CheckRotation the unit-length
 * rule, and both set the same latched error. Nothing here clears that error, so later reads fail
 * without moving the position.
 */
#include "engine/core/Tavik_DataReader.h"

#include <cmath>
#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

// Forcing the size to 0 for a null pointer makes Take refuse any non-empty read before the pointer
// is used.
Tavik_DataReader::Tavik_DataReader(const void* bytes, uint32_t size, Tavik_FloatRule floats)
    : m_pBytes(static_cast<const uint8_t*>(bytes)), m_uSize(bytes != nullptr ? size : 0), m_eFloats(floats) {}

const uint8_t* Tavik_DataReader::Take(uint32_t count) {
    // The position never passes the size, so this unsigned subtraction cannot wrap, whereas
    // position + count could overflow for a huge count.
    if (m_bError || count > m_uSize - m_uPosition) {
        m_bError = true;
        return nullptr;
    }
    const uint8_t* const bytes = m_pBytes + m_uPosition;
    m_uPosition += count;
    return bytes;
}

bool Tavik_DataReader::ReadU8(uint8_t& value) {
    const uint8_t* const bytes = Take(1);
    value = bytes != nullptr ? Tavik_BigEndian::ReadU8(bytes) : 0;
    return bytes != nullptr;
}

bool Tavik_DataReader::ReadS8(int8_t& value) {
    const uint8_t* const bytes = Take(1);
    value = bytes != nullptr ? Tavik_BigEndian::ReadS8(bytes) : 0;
    return bytes != nullptr;
}

bool Tavik_DataReader::ReadBool(bool& value) {
    uint8_t byte = 0;
    const bool read = ReadU8(byte);
    value = byte != 0;
    return read;
}

bool Tavik_DataReader::ReadU16(uint16_t& value) {
    const uint8_t* const bytes = Take(2);
    value = bytes != nullptr ? Tavik_BigEndian::ReadU16(bytes) : 0;
    return bytes != nullptr;
}

bool Tavik_DataReader::ReadS16(int16_t& value) {
    const uint8_t* const bytes = Take(2);
    value = bytes != nullptr ? Tavik_BigEndian::ReadS16(bytes) : 0;
    return bytes != nullptr;
}

bool Tavik_DataReader::ReadU32(uint32_t& value) {
    const uint8_t* const bytes = Take(4);
    value = bytes != nullptr ? Tavik_BigEndian::ReadU32(bytes) : 0;
    return bytes != nullptr;
}

bool Tavik_DataReader::ReadS32(int32_t& value) {
    const uint8_t* const bytes = Take(4);
    value = bytes != nullptr ? Tavik_BigEndian::ReadS32(bytes) : 0;
    return bytes != nullptr;
}

bool Tavik_DataReader::TakeFloats(float* values, uint32_t count) {
    const uint8_t* const bytes = Take(4 * count);
    bool taken = bytes != nullptr;
    for (uint32_t index = 0; index < count && taken; ++index) {
        values[index] = Tavik_BigEndian::ReadFloat(bytes + 4 * index);
        if (m_eFloats == Tavik_FloatRule::FINITE_ONLY && !std::isfinite(values[index])) {
            m_bRefusedFloat = true;
            m_bError = true;
            taken = false;
        }
    }
    // Values decoded before a refused one are cleared too: 1, 2, NaN becomes 0, 0, 0. The position
    // stays past all the bytes taken.
    if (!taken) {
        for (uint32_t index = 0; index < count; ++index) {
            values[index] = 0.0f;
        }
    }
    return taken;
}

bool Tavik_DataReader::ReadFloat(float& value) { return TakeFloats(&value, 1); }

bool Tavik_DataReader::ReadChar16(char16_t& value) {
    uint16_t unit = 0;
    const bool read = ReadU16(unit);
    value = static_cast<char16_t>(unit);
    return read;
}

bool Tavik_DataReader::ReadVector3(Tavik_Vector_3& value) {
    // All three or none: a vector cut short reads as zero rather than half a position.
    float components[3];
    const bool taken = TakeFloats(components, 3);
    value.x = components[0];
    value.y = components[1];
    value.z = components[2];
    return taken;
}

bool Tavik_DataReader::ReadQuat(Tavik_Quat& value) {
    float components[4];
    const bool taken = TakeFloats(components, 4);
    value.x = components[0];
    value.y = components[1];
    value.z = components[2];
    value.w = components[3];
    return taken && CheckRotation(value);
}

bool Tavik_DataReader::CheckRotation(Tavik_Quat& value) {
    // The field-list reader calls this after four separate float reads whose results it does not
    // look at, so an earlier failure has to be caught here.
    if (m_bError) {
        return false;
    }
    // A sender's rotation comes from its orientation matrix and is unit to within its rounding; only one
    // further off is scaled, so that an honest one reads back bit for bit.
    constexpr float kUnitLengthSquaredTolerance = 1.0e-3f;
    // The tolerance is on the squared length: a length of 1.0004 gives about 1.0008 and is kept,
    // while 1.001 gives about 1.002 and is scaled.
    if (m_eFloats != Tavik_FloatRule::FINITE_ONLY ||
        std::fabs(value.LengthSquared() - 1.0f) <= kUnitLengthSquaredTolerance) {
        return true;
    }
    if (!value.NormaliseAnySize()) {
        m_bRefusedFloat = true;
        m_bError = true;
        value = Tavik_Quat(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    return true;
}

bool Tavik_DataReader::ReadBytes(void* destination, uint32_t count) {
    const uint8_t* const bytes = Take(count);
    // With a null destination the bytes are still consumed, only not copied.
    if (destination != nullptr && count != 0) {
        if (bytes != nullptr) {
            std::memcpy(destination, bytes, count);
        } else {
            std::memset(destination, 0, count);
        }
    }
    return bytes != nullptr;
}

bool Tavik_DataReader::Skip(uint32_t count) { return Take(count) != nullptr; }

bool Tavik_DataReader::HasRoomFor(uint32_t count, uint32_t entryBytes) {
    // The product is taken in 64 bits: 0x40000000 entries of 8 bytes would wrap to 0 in 32 bits
    // and appear to fit. A successful check consumes nothing.
    if (m_bError || static_cast<uint64_t>(count) * entryBytes > m_uSize - m_uPosition) {
        m_bError = true;
        return false;
    }
    return true;
}
