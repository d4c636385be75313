// Shared by the engine's and the game's walks over their lists of message kinds: each kind is written as
// its sender writes it, then each of its floats in turn is made a NaN, +inf and -inf on the wire, and the
// message is read back through the reading layer. Every one of those reads must be refused, reported
// once, and leave the payload as a short read would (at its defaults, or as it was).
//
// A kind whose length follows its data (a count, or the bytes left) hides the floats of its variable part
// from a default record; such a kind names a sample that fills that part (Sample below), and the walk
// fails for one that has none.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_StoredString.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

namespace message_kind_walk {

using Bytes = std::vector<uint8_t>;

// The byte offset of every float a field list visits, in wire order, as the writer lays them out.
class FloatOffsets : public Tavik_FieldArchive<FloatOffsets> {
public:
    static constexpr bool kReading = false;

    FloatOffsets() : Tavik_FieldArchive(kNewestVersion) {}

    template <class T>
    void Value(const T&) {
        static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, char16_t>, "a single value");
        if constexpr (std::is_floating_point_v<T>) {
            m_auOffsets.push_back(m_uOffset);
        }
        m_uOffset += sizeof(T);
    }
    void Pad(uint32_t count) { m_uOffset += count; }
    void TrailingPad(uint32_t count) { m_uOffset += count; }
    template <class Part>
    void Optional(Part&& part) {
        part(*this);
    }
    template <uint32_t N>
    void Text(char16_t (&)[N]) {
        m_uOffset += 2 * N;
    }
    void String(const Tavik_String& value) { m_uOffset += Tavik_StoredString::Size(value); }

    std::vector<uint32_t> m_auOffsets;
    uint32_t m_uOffset = 0;
};

// A record that fills the variable part of a kind whose length follows its data; the default record for
// every other kind. A kind with a variable part specialises HasSample and Sample.
template <class Kind>
struct HasSample : std::false_type {};
template <class Kind>
Kind Sample() {
    return Kind{};
}

template <class Kind>
constexpr uint16_t MessageIdOf() {
    if constexpr (requires { Kind::kMessageID; }) {
        return static_cast<uint16_t>(Kind::kMessageID);
    } else {
        return 0;
    }
}

template <class Kind>
Bytes Written(const Kind& record) {
    Bytes bytes(Tavik_FieldList::GetSize(record));
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(Tavik_FieldList::Write(writer, record));
    return bytes;
}

template <class Kind>
Tavik_Message MessageOver(Bytes& bytes) {
    Tavik_Message message;
    message.m_usID = MessageIdOf<Kind>();
    message.m_uSource = 1234;
    message.m_pData = bytes.empty() ? nullptr : bytes.data();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    return message;
}

// Whether the kind reads a different length from longer data: read from buffers of one pattern that are
// just long enough for a default record, and longer, the outcome (read or not, and the size of what was
// read) differs.
template <class Kind>
bool LengthFollowsData() {
    const uint32_t required = Tavik_FieldList::GetRequiredSize(Kind{});
    for (const uint8_t pattern : {uint8_t{0x00}, uint8_t{0x01}}) {
        uint32_t sizes[2] = {};
        bool read[2] = {};
        for (uint32_t attempt = 0; attempt < 2; ++attempt) {
            const Bytes bytes(required + (attempt == 0 ? 0u : 88u), pattern);
            Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
            Kind record;
            read[attempt] = record.Read(reader);
            sizes[attempt] = read[attempt] ? Tavik_FieldList::GetSize(record) : 0u;
        }
        if (read[0] != read[1] || sizes[0] != sizes[1]) {
            return true;
        }
    }
    return false;
}

// The refusals the reading layer reports while a walk runs; the report it found is put back after.
class RefusalRecorder {
public:
    RefusalRecorder() : m_pfnSaved(Tavik_MessageData::s_pfnReportRefusal) {
        s_pxCurrent = this;
        Tavik_MessageData::s_pfnReportRefusal = &Record;
    }
    ~RefusalRecorder() {
        Tavik_MessageData::s_pfnReportRefusal = m_pfnSaved;
        s_pxCurrent = nullptr;
    }
    RefusalRecorder(const RefusalRecorder&) = delete;
    RefusalRecorder& operator=(const RefusalRecorder&) = delete;

    std::vector<Tavik_MessageRefusal> m_axRefusals;

private:
    static void Record(const Tavik_MessageRefusal& refusal) {
        if (s_pxCurrent != nullptr) {
            s_pxCurrent->m_axRefusals.push_back(refusal);
        }
    }

    static inline RefusalRecorder* s_pxCurrent = nullptr;
    Tavik_MessageData::RefusalReport m_pfnSaved;
};

// What one kind's walk found: how many floats it carries, and every read that was not refused as it
// should have been.
struct Outcome {
    uint32_t m_uFloats = 0;
    std::vector<std::string> m_axFaults;
};

template <class Kind>
Outcome Walk(const char* name) {
    Outcome outcome;
    if (LengthFollowsData<Kind>() && !HasSample<Kind>::value) {
        outcome.m_axFaults.push_back(std::string(name) +
                                     ": its length follows its data; give it a sample that fills it");
        return outcome;
    }
    const Kind sample = Sample<Kind>();
    const Bytes sent = Written(sample);
    FloatOffsets offsets;
    const_cast<Kind&>(sample).Fields(offsets);
    outcome.m_uFloats = static_cast<uint32_t>(offsets.m_auOffsets.size());

    RefusalRecorder recorder;
    {
        Bytes whole = sent;
        const Tavik_Message message = MessageOver<Kind>(whole);
        Kind read;
        if (Tavik_MessageData::Read(message, read).GetOutcome() != Tavik_MessageRead::READ) {
            outcome.m_axFaults.push_back(std::string(name) + ": its own sample does not read back");
        }
    }
    const Bytes untouched = Written(Kind{});
    const float kNotFinite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
    for (uint32_t index = 0; index < offsets.m_auOffsets.size(); ++index) {
        for (const float value : kNotFinite) {
            const std::string where = std::string(name) + " float " + std::to_string(index) + " at byte " +
                                      std::to_string(offsets.m_auOffsets[index]) + " set to " + std::to_string(value);
            Bytes bytes = sent;
            Tavik_BigEndian::WriteFloat(bytes.data() + offsets.m_auOffsets[index], value);
            const Tavik_Message message = MessageOver<Kind>(bytes);
            recorder.m_axRefusals.clear();
            Kind read;
            const Tavik_MessageRead result = Tavik_MessageData::Read(message, read);
            if (!result.IsRefused() || result) {
                outcome.m_axFaults.push_back(where + ": not refused");
            }
            Kind again;
            const bool refusedAgain = Tavik_MessageData::Read(message, again).IsRefused();
            if (!refusedAgain || recorder.m_axRefusals.size() != 1 ||
                recorder.m_axRefusals[0].m_usID != message.m_usID ||
                recorder.m_axRefusals[0].m_uSource != message.m_uSource) {
                outcome.m_axFaults.push_back(where + ": not refused and reported once, however often it is read");
            }
            if (Written(read) != untouched) {
                outcome.m_axFaults.push_back(where + ": the payload keeps part of what was refused");
            }
        }
    }
    return outcome;
}

// One row of a walk: a kind's name and its walk.
struct KindRow {
    const char* name;
    Outcome (*walk)(const char* name);
};

inline void PrintTo(const KindRow& row, std::ostream* out) { *out << row.name; }

// A test name from a kind's name: letters, digits and underscores only.
inline std::string RowName(const char* name) {
    std::string result;
    for (const char* character = name; *character != 0; ++character) {
        const bool plain = (*character >= 'a' && *character <= 'z') || (*character >= 'A' && *character <= 'Z') ||
                           (*character >= '0' && *character <= '9');
        result += plain ? *character : '_';
    }
    return result;
}

}  // namespace message_kind_walk

#define MESSAGE_KIND_WALK_ROW(Kind) message_kind_walk::KindRow{#Kind, &message_kind_walk::Walk<Kind>},
