// The writing half of Tavik_DataReader: big-endian values into a buffer of fixed capacity. A write that
// does not fit writes nothing and latches the error, so a payload or save record is never cut short
// silently; every later write fails too.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Vector_3;
class Tavik_Quat;

class Tavik_DataWriter {
public:
    // A null buffer has no capacity.
    Tavik_DataWriter(void* bytes, uint32_t capacity);

    bool WriteU8(uint8_t value);
    bool WriteS8(int8_t value);
    bool WriteBool(bool value);
    bool WriteU16(uint16_t value);
    bool WriteS16(int16_t value);
    bool WriteU32(uint32_t value);
    bool WriteS32(int32_t value);
    bool WriteFloat(float value);
    bool WriteChar16(char16_t value);
    bool WriteVector3(const Tavik_Vector_3& value);
    bool WriteQuat(const Tavik_Quat& value);
    bool WriteBytes(const void* source, uint32_t count);
    bool WriteZeros(uint32_t count);

    // Stream forms of the writes above; a run of them is checked once at the end with IsInError.
    Tavik_DataWriter& operator<<(uint8_t value) { WriteU8(value); return *this; }
    Tavik_DataWriter& operator<<(int8_t value) { WriteS8(value); return *this; }
    Tavik_DataWriter& operator<<(bool value) { WriteBool(value); return *this; }
    Tavik_DataWriter& operator<<(uint16_t value) { WriteU16(value); return *this; }
    Tavik_DataWriter& operator<<(int16_t value) { WriteS16(value); return *this; }
    Tavik_DataWriter& operator<<(uint32_t value) { WriteU32(value); return *this; }
    Tavik_DataWriter& operator<<(int32_t value) { WriteS32(value); return *this; }
    Tavik_DataWriter& operator<<(float value) { WriteFloat(value); return *this; }
    Tavik_DataWriter& operator<<(const Tavik_Vector_3& value) { WriteVector3(value); return *this; }
    Tavik_DataWriter& operator<<(const Tavik_Quat& value) { WriteQuat(value); return *this; }

    uint32_t BytesLeft() const { return m_bError ? 0 : m_uCapacity - m_uPosition; }
    uint32_t GetPosition() const { return m_uPosition; }
    uint32_t GetCapacity() const { return m_uCapacity; }
    const uint8_t* GetBuffer() const { return m_pBytes; }
    bool IsInError() const { return m_bError; }
    void SetError() { m_bError = true; }

private:
    uint8_t* Take(uint32_t count);

    uint8_t* m_pBytes;
    uint32_t m_uCapacity;
    uint32_t m_uPosition = 0;
    bool m_bError = false;
};
