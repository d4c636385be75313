// One field list per message payload and save record. A type with a fixed layout states its fields once,
// in wire order, in a template member `Fields(Archive& archive)`; the reader, the writer and the size
// counter below all walk that one list, so Read, Write and the size can never disagree:
//
//     struct Tavik_Msg_Example : Tavik_Payload<Tavik_Msg_Example, 90, 8> {
//         uint32_t m_uGuid = 999;
//         Tavik_Vector_3 m_xPosition;
//         uint8_t m_ucFlags = 0;
//
//         template <class Archive>
//         void Fields(Archive& archive) {
//             archive(m_uGuid, m_xPosition, m_ucFlags);
//             archive.Pad(3);
//         }
//     };
//
// An archive takes integers, floats, UTF-16 characters, vectors, quaternions, 3x3 matrices (row by row),
// bounding boxes (min x, max x, min y, max y, min z, max z), arrays of these and nested types with a field
// list of their own. Besides fields it knows padding (`Pad`), padding a sender writes after the last field
// a receiver needs (`TrailingPad`), a part a reader takes only when all of it is there (`Optional`) and a
// terminated UTF-16 name of fixed length (`Text`). A Tavik_String field is a stored string (its
// characters, a NUL and zeros to a multiple of 4; a marker word for no string), read through a cursor's
// ReadString and written through its WriteString. Trailing padding and optional parts come last. A
// versioned record visits a later field only from the version that added it (`archive.GetVersion()`); an
// archive made without a version stands for the newest. A list whose shape depends on what it reads
// (a count that sizes an array) asks `Archive::kReading`, and a reader refuses the rest with `Fail()`.
#pragma once

#include <cmath>
#include <type_traits>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_StoredString.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_FieldSizer;

// What a read that fails leaves in its record: the defaults (a payload read into a fresh record), or the
// fields as they were (a record read over live state, such as a client's copy of an update).
enum class Tavik_ShortRead { RESET, KEEP };

// A type that lists its own fields.
template <class T>
concept Tavik_HasFieldList = requires(T& value, Tavik_FieldSizer& sizer) { value.Fields(sizer); };

// What every archive does alike: it splits fields down to the single values that Derived handles.
template <class Derived>
class Tavik_FieldArchive {
public:
    static constexpr uint32_t kNewestVersion = 0xFFFFFFFFu;

    explicit Tavik_FieldArchive(uint32_t version) : m_uVersion(version) {}

    uint32_t GetVersion() const { return m_uVersion; }

    template <class... Field>
    void operator()(Field&... fields) {
        (Visit(fields), ...);
    }

private:
    template <class T>
    void Visit(T& value) {
        if constexpr (Tavik_HasFieldList<T>) {
            value.Fields(Self());
        } else if constexpr (std::is_array_v<T>) {
            for (auto& element : value) {
                Visit(element);
            }
        } else if constexpr (std::is_same_v<T, Tavik_Vector_3>) {
            (*this)(value.x, value.y, value.z);
        } else if constexpr (std::is_same_v<T, Tavik_Quat>) {
            (*this)(value.x, value.y, value.z, value.w);
            // An archive that judges values (a reader over a message) takes the four as one rotation.
            if constexpr (requires { Self().Rotation(value); }) {
                Self().Rotation(value);
            }
        } else if constexpr (std::is_same_v<T, Tavik_Matrix_3x3>) {
            Visit(value.m);
        } else if constexpr (std::is_same_v<T, Tavik_Bounding_Box>) {
            (*this)(value.minX, value.maxX, value.minY, value.maxY, value.minZ, value.maxZ);
        } else if constexpr (std::is_same_v<T, Tavik_String>) {
            Self().String(value);
        } else {
            Self().Value(value);
        }
    }
    Derived& Self() { return static_cast<Derived&>(*this); }

    uint32_t m_uVersion;
};

// Counts the bytes of a field list: all of them, and those a read cannot do without (everything before
// the trailing padding and the optional parts).
class Tavik_FieldSizer : public Tavik_FieldArchive<Tavik_FieldSizer> {
public:
    static constexpr bool kReading = false;

    explicit Tavik_FieldSizer(uint32_t version = kNewestVersion) : Tavik_FieldArchive(version) {}

    template <class T>
    void Value(const T&) {
        static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, char16_t>, "a single value");
        Pad(sizeof(T));
    }
    void Pad(uint32_t count) {
        m_uTotal += count;
        m_uRequired = m_uTotal;
    }
    void TrailingPad(uint32_t count) { m_uTotal += count; }
    template <class Part>
    void Optional(Part&& part) {
        Tavik_FieldSizer inner(GetVersion());
        part(inner);
        m_uTotal += inner.m_uTotal;
    }
    template <uint32_t N>
    void Text(char16_t (&)[N]) {
        Pad(2 * N);
    }
    void String(const Tavik_String& value) { Pad(Tavik_StoredString::Size(value)); }

    uint32_t GetTotal() const { return m_uTotal; }
    uint32_t GetRequired() const { return m_uRequired; }

private:
    uint32_t m_uTotal = 0;
    uint32_t m_uRequired = 0;
};

// Finds where one field of a record lies on the wire: the byte offset at which the record's list visits
// it, so that a layout stated elsewhere by offset (a replicated update's fields) comes from the same list.
class Tavik_FieldLocator : public Tavik_FieldArchive<Tavik_FieldLocator> {
public:
    static constexpr bool kReading = false;
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    explicit Tavik_FieldLocator(const void* field, uint32_t version = kNewestVersion)
        : Tavik_FieldArchive(version), m_pField(field) {}

    template <class T>
    void Value(const T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, char16_t>, "a single value");
        Reach(&value);
        Pad(sizeof(T));
    }
    void Pad(uint32_t count) { m_uOffset += count; }
    void TrailingPad(uint32_t count) { Pad(count); }
    template <class Part>
    void Optional(Part&& part) {
        part(*this);
    }
    template <uint32_t N>
    void Text(char16_t (&text)[N]) {
        Reach(&text[0]);
        Pad(2 * N);
    }
    void String(const Tavik_String& value) {
        Reach(&value);
        Pad(Tavik_StoredString::Size(value));
    }

    // The offset of the field, kNotFound when the list never visits it.
    uint32_t GetOffset() const { return m_uFound; }

private:
    // A field that is a vector, a matrix or an array is met at its first single value.
    void Reach(const void* value) {
        if (value == m_pField && m_uFound == kNotFound) {
            m_uFound = m_uOffset;
        }
    }

    const void* m_pField;
    uint32_t m_uOffset = 0;
    uint32_t m_uFound = kNotFound;
};

// Looks at every float of a field list: false when any is not a number or infinite. A record whose
// floats place, turn or size something is refused whole on that, where it is read.
class Tavik_FieldFiniteCheck : public Tavik_FieldArchive<Tavik_FieldFiniteCheck> {
public:
    static constexpr bool kReading = false;

    explicit Tavik_FieldFiniteCheck(uint32_t version = kNewestVersion) : Tavik_FieldArchive(version) {}

    template <class T>
    void Value(const T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, char16_t>, "a single value");
        if constexpr (std::is_floating_point_v<T>) {
            m_bFinite = m_bFinite && std::isfinite(value);
        }
    }
    void Pad(uint32_t) {}
    void TrailingPad(uint32_t) {}
    template <class Part>
    void Optional(Part&& part) {
        part(*this);
    }
    template <uint32_t N>
    void Text(char16_t (&)[N]) {}
    void String(const Tavik_String&) {}

    bool AllFinite() const { return m_bFinite; }

private:
    bool m_bFinite = true;
};

// Reads a field list from a bounded cursor (a Tavik_DataReader, or a chunk stream for save data). A read
// past the end latches the cursor's error; the caller checks it once at the end.
template <class Cursor>
class Tavik_FieldReader : public Tavik_FieldArchive<Tavik_FieldReader<Cursor>> {
public:
    static constexpr bool kReading = true;

    explicit Tavik_FieldReader(Cursor& cursor, uint32_t version = Tavik_FieldReader::kNewestVersion)
        : Tavik_FieldArchive<Tavik_FieldReader<Cursor>>(version), m_xCursor(cursor) {}

    void Value(uint8_t& value) { m_xCursor.ReadU8(value); }
    void Value(int8_t& value) { m_xCursor.ReadS8(value); }
    void Value(bool& value) {
        uint8_t byte = 0;
        m_xCursor.ReadU8(byte);
        value = byte != 0;
    }
    void Value(uint16_t& value) { m_xCursor.ReadU16(value); }
    void Value(int16_t& value) { m_xCursor.ReadS16(value); }
    void Value(uint32_t& value) { m_xCursor.ReadU32(value); }
    void Value(int32_t& value) { m_xCursor.ReadS32(value); }
    void Value(float& value) { m_xCursor.ReadFloat(value); }
    void Value(char16_t& value) { m_xCursor.ReadChar16(value); }
    void String(Tavik_String& value) { m_xCursor.ReadString(value); }
    // A cursor that judges the values it reads (a message's) judges a quaternion as a rotation; a file's
    // cursor keeps what it read.
    void Rotation(Tavik_Quat& value) {
        if constexpr (requires { m_xCursor.CheckRotation(value); }) {
            m_xCursor.CheckRotation(value);
        }
    }

    void Pad(uint32_t count) { m_xCursor.Skip(count); }
    // What the cursor still holds, to check a count against before it sizes anything.
    uint32_t BytesLeft() const { return m_xCursor.BytesLeft(); }
    // Where the cursor stands: a run of plain bytes that a record takes where it lies (a view, not a
    // copy) starts here, and the record then passes over it with Pad.
    const uint8_t* Current() const { return m_xCursor.GetCurrent(); }
    // The list refuses what it read (a count too large for the data, memory that could not be had).
    void Fail() { m_xCursor.SetError(); }
    bool HasFailed() const { return m_xCursor.IsInError(); }
    // What follows the last needed field is not the receiver's concern.
    void TrailingPad(uint32_t) {}
    // Taken only when the whole part remains; otherwise its fields keep their values.
    template <class Part>
    void Optional(Part&& part) {
        Tavik_FieldSizer sizer(this->GetVersion());
        part(sizer);
        if (m_xCursor.BytesLeft() >= sizer.GetTotal()) {
            part(*this);
        }
    }
    // The name comes from another machine or a file: it is printed and copied, so it must end inside
    // its field. A name that fills the field is cut by one character.
    template <uint32_t N>
    void Text(char16_t (&text)[N]) {
        (*this)(text);
        text[N - 1] = 0;
    }

private:
    Cursor& m_xCursor;
};

// Writes a field list to a bounded cursor (a Tavik_DataWriter, or a chunk stream for save data). It only
// reads the fields, though it walks the same non-const list as the reader.
template <class Cursor>
class Tavik_FieldWriter : public Tavik_FieldArchive<Tavik_FieldWriter<Cursor>> {
public:
    static constexpr bool kReading = false;

    explicit Tavik_FieldWriter(Cursor& cursor, uint32_t version = Tavik_FieldWriter::kNewestVersion)
        : Tavik_FieldArchive<Tavik_FieldWriter<Cursor>>(version), m_xCursor(cursor) {}

    void Value(uint8_t value) { m_xCursor.WriteU8(value); }
    void Value(int8_t value) { m_xCursor.WriteU8(static_cast<uint8_t>(value)); }
    void Value(bool value) { m_xCursor.WriteU8(value ? 1 : 0); }
    void Value(uint16_t value) { m_xCursor.WriteU16(value); }
    void Value(int16_t value) { m_xCursor.WriteS16(value); }
    void Value(uint32_t value) { m_xCursor.WriteU32(value); }
    void Value(int32_t value) { m_xCursor.WriteS32(value); }
    void Value(float value) { m_xCursor.WriteFloat(value); }
    void Value(char16_t value) { m_xCursor.WriteU16(static_cast<uint16_t>(value)); }
    void String(const Tavik_String& value) { m_xCursor.WriteString(value); }

    void Pad(uint32_t count) {
        for (uint32_t index = 0; index < count; ++index) {
            m_xCursor.WriteU8(0);
        }
    }
    void TrailingPad(uint32_t count) { Pad(count); }
    template <class Part>
    void Optional(Part&& part) {
        part(*this);
    }
    // Written as a terminated string: whatever follows the terminator goes out as zeros, and the last
    // character is always the terminator.
    template <uint32_t N>
    void Text(char16_t (&text)[N]) {
        bool ended = false;
        for (uint32_t index = 0; index < N; ++index) {
            const char16_t character = (ended || index + 1 == N) ? u'\0' : text[index];
            ended = ended || character == 0;
            Value(character);
        }
    }

private:
    Cursor& m_xCursor;
};

class Tavik_FieldList {
public:
    static constexpr uint32_t kNewestVersion = Tavik_FieldSizer::kNewestVersion;

    // The bytes the record's list takes on the wire, trailing padding and optional parts included.
    template <class Record>
    static uint32_t GetSize(const Record& record, uint32_t version = kNewestVersion) {
        Tavik_FieldSizer sizer(version);
        const_cast<Record&>(record).Fields(sizer);
        return sizer.GetTotal();
    }
    // The bytes a read needs before it can succeed.
    template <class Record>
    static uint32_t GetRequiredSize(const Record& record, uint32_t version = kNewestVersion) {
        Tavik_FieldSizer sizer(version);
        const_cast<Record&>(record).Fields(sizer);
        return sizer.GetRequired();
    }

    // Where field (a member of record) lies in the record's list; kNotFound when the list does not visit it.
    template <class Record, class Field>
    static uint32_t GetOffset(const Record& record, const Field& field, uint32_t version = kNewestVersion) {
        Tavik_FieldLocator locator(&field, version);
        const_cast<Record&>(record).Fields(locator);
        return locator.GetOffset();
    }

    // True when every float the record's list visits is finite.
    template <class Record>
    static bool AreFinite(const Record& record, uint32_t version = kNewestVersion) {
        Tavik_FieldFiniteCheck check(version);
        const_cast<Record&>(record).Fields(check);
        return check.AllFinite();
    }

    // The whole record or nothing: the fields are read into a fresh record that is kept only when every
    // field was read. A short record fails (cursor in error) and leaves the record at its defaults, or as
    // it was, so no caller acts on half a record.
    template <class Cursor, class Record>
    static bool Read(Cursor& cursor, Record& record, uint32_t version = kNewestVersion,
                     Tavik_ShortRead shortRead = Tavik_ShortRead::RESET) {
        Record read{};
        if constexpr (requires { cursor.BytesLeft(); }) {
            if (!cursor.IsInError() && cursor.BytesLeft() < GetRequiredSize(read, version)) {
                cursor.SetError();
            }
        }
        if (!cursor.IsInError()) {
            Tavik_FieldReader<Cursor> archive(cursor, version);
            read.Fields(archive);
        }
        if (cursor.IsInError()) {
            if (shortRead == Tavik_ShortRead::RESET) {
                record = Record{};
            }
            return false;
        }
        record = read;
        return true;
    }

    // The whole record, or (when the cursor has no room for all of it) nothing, with the cursor in error.
    template <class Cursor, class Record>
    static bool Write(Cursor& cursor, const Record& record, uint32_t version = kNewestVersion) {
        if constexpr (requires { cursor.BytesLeft(); }) {
            if (!cursor.IsInError() && cursor.BytesLeft() < GetSize(record, version)) {
                cursor.SetError();
            }
        }
        if (cursor.IsInError()) {
            return false;
        }
        Tavik_FieldWriter<Cursor> archive(cursor, version);
        const_cast<Record&>(record).Fields(archive);
        return !cursor.IsInError();
    }
};

// The Read and Write that senders, receivers and tests call on a record type, both walking the type's own
// field list: `struct Tavik_Example_Record : Tavik_FieldRecord<Tavik_Example_Record> { ... }`.
template <class Record, Tavik_ShortRead OnShortRead = Tavik_ShortRead::RESET>
struct Tavik_FieldRecord {
    bool Read(Tavik_DataReader& reader) {
        return Tavik_FieldList::Read(reader, static_cast<Record&>(*this), Tavik_FieldList::kNewestVersion, OnShortRead);
    }
    bool Write(Tavik_DataWriter& writer) const {
        return Tavik_FieldList::Write(writer, static_cast<const Record&>(*this));
    }
};

// A message payload: a record with its message id and its size on the wire, the size a handler asks of a
// message before it reads one: `struct Tavik_Msg_Example : Tavik_Payload<Tavik_Msg_Example, 90, 8> { ... }`.
template <class Record, uint16_t ID, uint32_t Size, Tavik_ShortRead OnShortRead = Tavik_ShortRead::RESET>
struct Tavik_Payload : Tavik_FieldRecord<Record, OnShortRead> {
    static constexpr uint16_t kMessageID = ID;
    static constexpr uint32_t kDataSize = Size;
};
