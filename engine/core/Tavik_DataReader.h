// A bounded big-endian view of message data and save records. It knows where its bytes end: every read
// says whether it succeeded, a read that would pass the end fails, leaves its destination zeroed and
// latches the view's error, so a run of reads can be checked once at its end. Counts taken from the
// data are checked against BytesLeft (or HasRoomFor) before they size or drive anything.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Vector_3;
class Tavik_Quat;

// Which floats a reader takes. Files keep every bit pattern and their readers judge their own values;
// data from another half or another machine (a message) is refused when a float of it is not a number
// or infinite, since one such value spreads to everything worked out from it. Under the same rule a
// rotation (a quaternion) is taken at unit length, whatever size it came at: one of no length turns
// nothing and is refused as such a float is.
enum class Tavik_FloatRule : uint8_t { ANY, FINITE_ONLY };

class Tavik_DataReader {
public:
    // A null pointer reads as no bytes at all.
    Tavik_DataReader(const void* bytes, uint32_t size, Tavik_FloatRule floats = Tavik_FloatRule::ANY);

    bool ReadU8(uint8_t& value);
    bool ReadS8(int8_t& value);
    bool ReadBool(bool& value);  // one byte, any non-zero value is true
    bool ReadU16(uint16_t& value);
    bool ReadS16(int16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadS32(int32_t& value);
    bool ReadFloat(float& value);
    bool ReadChar16(char16_t& value);
    bool ReadVector3(Tavik_Vector_3& value);
    bool ReadQuat(Tavik_Quat& value);  // x, y, z, w, checked as a rotation (below)
    bool ReadBytes(void* destination, uint32_t count);
    bool Skip(uint32_t count);

    // Stream forms of the reads above, for payloads read field after field and checked once at the end
    // with IsInError.
    Tavik_DataReader& operator>>(uint8_t& value) { ReadU8(value); return *this; }
    Tavik_DataReader& operator>>(int8_t& value) { ReadS8(value); return *this; }
    Tavik_DataReader& operator>>(bool& value) { ReadBool(value); return *this; }
    Tavik_DataReader& operator>>(uint16_t& value) { ReadU16(value); return *this; }
    Tavik_DataReader& operator>>(int16_t& value) { ReadS16(value); return *this; }
    Tavik_DataReader& operator>>(uint32_t& value) { ReadU32(value); return *this; }
    Tavik_DataReader& operator>>(int32_t& value) { ReadS32(value); return *this; }
    Tavik_DataReader& operator>>(float& value) { ReadFloat(value); return *this; }
    Tavik_DataReader& operator>>(Tavik_Vector_3& value) { ReadVector3(value); return *this; }
    Tavik_DataReader& operator>>(Tavik_Quat& value) { ReadQuat(value); return *this; }

    // True when count entries of entryBytes each fit in what is left; otherwise latches the error, so a
    // corrupt count fails before anything is allocated or looped over.
    bool HasRoomFor(uint32_t count, uint32_t entryBytes);

    uint32_t BytesLeft() const { return m_bError ? 0 : m_uSize - m_uPosition; }
    uint32_t GetPosition() const { return m_uPosition; }
    uint32_t GetSize() const { return m_uSize; }
    // The bytes at the position (for a payload that hands its rest on whole).
    const uint8_t* GetCurrent() const { return m_pBytes != nullptr ? m_pBytes + m_uPosition : nullptr; }
    bool IsInError() const { return m_bError; }
    void SetError() { m_bError = true; }
    // A quaternion just read, as a rotation: under the finite-only rule brought to unit length (one
    // already unit to a float's rounding is left exactly as it came), and refused when it has no length.
    // Under any other rule it is left as it is. False once the reader is in error.
    bool CheckRotation(Tavik_Quat& value);
    // True once a float read failed for a value that is not finite, or a rotation for having no length
    // (a reader that takes finite floats only): the read failed as a short one does, its destination
    // zeroed and the error latched.
    bool HasRefusedFloat() const { return m_bRefusedFloat; }

private:
    // The bytes of the next read, or null (with the error latched) when fewer than count remain.
    const uint8_t* Take(uint32_t count);
    // Decodes count floats from the next bytes into values: all of them, or (when they are short, or
    // one is not finite where only finite ones are taken) none, every value zeroed and the error latched.
    bool TakeFloats(float* values, uint32_t count);

    const uint8_t* m_pBytes;
    uint32_t m_uSize;
    uint32_t m_uPosition = 0;
    bool m_bError = false;
    bool m_bRefusedFloat = false;
    Tavik_FloatRule m_eFloats;
};
