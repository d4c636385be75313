/*
 * Writes big-endian values into a caller's buffer, in the byte order and field order that
 * Tavik_DataReader reads back. Take reserves the space for each write and moves the position
 * before any byte is stored, so a value is written whole or not at all. Signed, bool and character
 * writes pass through the unsigned ones.
 */
#include "engine/core/Tavik_DataWriter.h"

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

Tavik_DataWriter::Tavik_DataWriter(void* bytes, uint32_t capacity)
    : m_pBytes(static_cast<uint8_t*>(bytes)), m_uCapacity(bytes != nullptr ? capacity : 0) {}

uint8_t* Tavik_DataWriter::Take(uint32_t count) {
    // Once one write has failed, smaller ones are refused as well: with 2 bytes left, a failed
    // WriteU32 also stops a following WriteU8, which would otherwise land at the offset of the
    // missing field.
    if (m_bError || count > m_uCapacity - m_uPosition) {
        m_bError = true;
        return nullptr;
    }
    uint8_t* const bytes = m_pBytes + m_uPosition;
    m_uPosition += count;
    return bytes;
}

bool Tavik_DataWriter::WriteU8(uint8_t value) {
    uint8_t* const bytes = Take(1);
    if (bytes != nullptr) {
        Tavik_BigEndian::WriteU8(bytes, value);
    }
    return bytes != nullptr;
}

// The cast keeps the bit pattern, so -1 goes out as 0xFF and ReadS8 gets -1 back.
bool Tavik_DataWriter::WriteS8(int8_t value) { return WriteU8(static_cast<uint8_t>(value)); }
bool Tavik_DataWriter::WriteBool(bool value) { return WriteU8(value ? 1 : 0); }

bool Tavik_DataWriter::WriteU16(uint16_t value) {
    uint8_t* const bytes = Take(2);
    if (bytes != nullptr) {
        Tavik_BigEndian::WriteU16(bytes, value);
    }
    return bytes != nullptr;
}

bool Tavik_DataWriter::WriteS16(int16_t value) { return WriteU16(static_cast<uint16_t>(value)); }

bool Tavik_DataWriter::WriteU32(uint32_t value) {
    uint8_t* const bytes = Take(4);
    if (bytes != nullptr) {
        Tavik_BigEndian::WriteU32(bytes, value);
    }
    return bytes != nullptr;
}

bool Tavik_DataWriter::WriteS32(int32_t value) { return WriteU32(static_cast<uint32_t>(value)); }

bool Tavik_DataWriter::WriteFloat(float value) {
    uint8_t* const bytes = Take(4);
    if (bytes != nullptr) {
        Tavik_BigEndian::WriteFloat(bytes, value);
    }
    return bytes != nullptr;
}

bool Tavik_DataWriter::WriteChar16(char16_t value) { return WriteU16(static_cast<uint16_t>(value)); }

bool Tavik_DataWriter::WriteVector3(const Tavik_Vector_3& value) {
    // All 12 bytes are reserved at once; three separate WriteFloat calls could leave x and y
    // behind when z does not fit.
    uint8_t* const bytes = Take(12);
    if (bytes != nullptr) {
        Tavik_BigEndian::WriteFloat(bytes, value.x);
        Tavik_BigEndian::WriteFloat(bytes + 4, value.y);
        Tavik_BigEndian::WriteFloat(bytes + 8, value.z);
    }
    return bytes != nullptr;
}

bool Tavik_DataWriter::WriteQuat(const Tavik_Quat& value) {
    uint8_t* const bytes = Take(16);
    if (bytes != nullptr) {
        Tavik_BigEndian::WriteFloat(bytes, value.x);
        Tavik_BigEndian::WriteFloat(bytes + 4, value.y);
        Tavik_BigEndian::WriteFloat(bytes + 8, value.z);
        Tavik_BigEndian::WriteFloat(bytes + 12, value.w);
    }
    return bytes != nullptr;
}

bool Tavik_DataWriter::WriteBytes(const void* source, uint32_t count) {
    uint8_t* const bytes = Take(count);
    if (bytes != nullptr && count != 0) {
        // A null source means zeros, which WriteZeros relies on.
        if (source != nullptr) {
            std::memcpy(bytes, source, count);
        } else {
            std::memset(bytes, 0, count);
        }
    }
    return bytes != nullptr;
}

bool Tavik_DataWriter::WriteZeros(uint32_t count) { return WriteBytes(nullptr, count); }
