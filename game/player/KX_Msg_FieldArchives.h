// The three archives a payload's field list is visited with: a bounded reader, a bounded writer and a
// size counter. A payload states its fields once, in wire order, in a static template
// `Fields(self, archive)`; Read, Write and the size all come from that one list.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Vector_3.h"

// Bytes on the wire that carry nothing: written as zeros, skipped on reading.
template <uint32_t COUNT>
struct KX_Msg_Padding {};

struct KX_Msg_ReadArchive {
    Tavik_DataReader& m_xReader;
    template <typename Field>
    void operator()(Field& field) {
        m_xReader >> field;
    }
    template <uint32_t COUNT>
    void operator()(KX_Msg_Padding<COUNT>& /*padding*/) {
        m_xReader.Skip(COUNT);
    }
};

struct KX_Msg_WriteArchive {
    Tavik_DataWriter& m_xWriter;
    template <typename Field>
    void operator()(const Field& field) {
        m_xWriter << field;
    }
    template <uint32_t COUNT>
    void operator()(const KX_Msg_Padding<COUNT>& /*padding*/) {
        m_xWriter.WriteZeros(COUNT);
    }
};

struct KX_Msg_SizeArchive {
    uint32_t m_uBytes = 0;
    void operator()(const Tavik_Vector_3& /*field*/) { m_uBytes += 12; }
    template <typename Field>
    void operator()(const Field& /*field*/) {
        m_uBytes += sizeof(Field);
    }
    template <uint32_t COUNT>
    void operator()(const KX_Msg_Padding<COUNT>& /*padding*/) {
        m_uBytes += COUNT;
    }
};

// Read, Write and the size of a payload type from its field list. A short read leaves the payload at
// its defaults and fails.
struct KX_Msg_Fields {
    template <typename Payload>
    static bool Read(Payload& payload, Tavik_DataReader& reader) {
        KX_Msg_ReadArchive archive{reader};
        Payload::Fields(payload, archive);
        if (reader.IsInError()) {
            payload = Payload{};
            return false;
        }
        return true;
    }
    template <typename Payload>
    static bool Write(const Payload& payload, Tavik_DataWriter& writer) {
        KX_Msg_WriteArchive archive{writer};
        Payload::Fields(payload, archive);
        return !writer.IsInError();
    }
    template <typename Payload>
    static uint32_t Size() {
        Payload payload{};
        KX_Msg_SizeArchive archive;
        Payload::Fields(payload, archive);
        return archive.m_uBytes;
    }
};
