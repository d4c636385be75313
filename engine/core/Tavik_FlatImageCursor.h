// Writes big-endian fields one after another into memory the caller has sized beforehand (from the same
// field list's size), moving the caller's cursor on: the flat image a record leaves in a save buffer.
#pragma once

#include <cstring>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_StoredString.h"
#include "engine/core/Tavik_String.h"

class Tavik_FlatImageCursor {
public:
    explicit Tavik_FlatImageCursor(char*& cursor) : m_rpCursor(cursor) {}

    bool WriteU8(uint8_t value) {
        *reinterpret_cast<uint8_t*>(m_rpCursor) = value;
        m_rpCursor += 1;
        return true;
    }
    bool WriteU16(uint16_t value) {
        Tavik_BigEndian::WriteU16(reinterpret_cast<uint8_t*>(m_rpCursor), value);
        m_rpCursor += 2;
        return true;
    }
    bool WriteS16(int16_t value) { return WriteU16(static_cast<uint16_t>(value)); }
    bool WriteU32(uint32_t value) {
        Tavik_BigEndian::WriteU32(reinterpret_cast<uint8_t*>(m_rpCursor), value);
        m_rpCursor += 4;
        return true;
    }
    bool WriteS32(int32_t value) { return WriteU32(static_cast<uint32_t>(value)); }
    bool WriteFloat(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return WriteU32(bits);
    }
    // A stored string: its characters, a NUL and zeros to the next multiple of 4; the null string as its
    // marker word.
    bool WriteString(const Tavik_String& string) {
        if (string.IsNull()) {
            return WriteU32(Tavik_StoredString::kNullMarker);
        }
        const uint32_t size = Tavik_StoredString::Size(string);
        std::memset(m_rpCursor, 0, size);
        std::memcpy(m_rpCursor, string.GetText(), string.GetLength());
        m_rpCursor += size;
        return true;
    }

    // The caller sized the memory: a write never fails.
    bool IsInError() const { return false; }
    void SetError() {}

private:
    char*& m_rpCursor;
};
