// The payloads of the cutscene controller messages, each stated once in wire order for the reader, the
// writer and the size. 93 starts (or joins) a cutscene on the client twin and 92 starts it with
// profiling; 19 starts at a time; 22 and 23 set and clear a condition; 95 replaces the condition mask.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

namespace Tavik_Msg_CutsceneControllerFields {

// Reads every field the payload visits; false, with the payload back at its defaults, when short.
template <class Payload>
bool Read(Payload& payload, Tavik_DataReader& reader) {
    payload.VisitFields([&](auto& field) { reader >> field; });
    if (reader.IsInError()) {
        payload = Payload{};
        return false;
    }
    return true;
}

template <class Payload>
bool Write(const Payload& payload, Tavik_DataWriter& writer) {
    Payload copy = payload;
    copy.VisitFields([&](auto& field) { writer << field; });
    return !writer.IsInError();
}

template <class Payload>
constexpr uint32_t Size() {
    Payload payload{};
    uint32_t size = 0;
    payload.VisitFields([&](auto& field) { size += static_cast<uint32_t>(sizeof(field)); });
    return size;
}

}  // namespace Tavik_Msg_CutsceneControllerFields

// 92 and 93: name hash, start time, condition mask, flags byte (bit 0: automatic start at level begin
// for 93, initial cutscene for 92) and three zero bytes.
struct Tavik_Msg_CutsceneControllerStart {
    static constexpr uint16_t kMessageStart = 93;
    static constexpr uint16_t kMessageProfileStart = 92;
    static constexpr uint32_t kDataSize = 16;

    uint32_t m_uCutsceneHash = 0;
    float m_fStartTime = 0.0f;
    uint32_t m_uConditionMask = 0;
    uint8_t m_ucFlags = 0;
    uint8_t m_aucPadding[3] = {0, 0, 0};

    template <class Visit>
    void VisitFields(Visit&& visit) {
        visit(m_uCutsceneHash);
        visit(m_fStartTime);
        visit(m_uConditionMask);
        visit(m_ucFlags);
        visit(m_aucPadding[0]);
        visit(m_aucPadding[1]);
        visit(m_aucPadding[2]);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_Msg_CutsceneControllerFields::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_Msg_CutsceneControllerFields::Write(*this, writer); }
};

// 19: start at a time.
struct Tavik_Msg_CutsceneControllerStartAt {
    static constexpr uint16_t kMessageID = 19;
    static constexpr uint32_t kDataSize = 4;
    float m_fStartTime = 0.0f;
    template <class Visit>
    void VisitFields(Visit&& visit) {
        visit(m_fStartTime);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_Msg_CutsceneControllerFields::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_Msg_CutsceneControllerFields::Write(*this, writer); }
};

// 22 and 23: the condition number n (bit n - 1 of the mask).
struct Tavik_Msg_CutsceneControllerCondition {
    static constexpr uint16_t kMessageSet = 22;
    static constexpr uint16_t kMessageClear = 23;
    static constexpr uint32_t kDataSize = 4;
    uint32_t m_uCondition = 0;
    template <class Visit>
    void VisitFields(Visit&& visit) {
        visit(m_uCondition);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_Msg_CutsceneControllerFields::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_Msg_CutsceneControllerFields::Write(*this, writer); }
};

// 95: the whole condition mask for the client twin.
struct Tavik_Msg_CutsceneControllerMask {
    static constexpr uint16_t kMessageID = 95;
    static constexpr uint32_t kDataSize = 4;
    uint32_t m_uConditionMask = 0;
    template <class Visit>
    void VisitFields(Visit&& visit) {
        visit(m_uConditionMask);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_Msg_CutsceneControllerFields::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_Msg_CutsceneControllerFields::Write(*this, writer); }
};

// The profile request a client sends the server: the cutscene's name hash.
struct Tavik_Msg_CutsceneProfileRequest {
    static constexpr uint32_t kDataSize = 4;
    uint32_t m_uCutsceneHash = 0;
    template <class Visit>
    void VisitFields(Visit&& visit) {
        visit(m_uCutsceneHash);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_Msg_CutsceneControllerFields::Read(*this, reader); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_Msg_CutsceneControllerFields::Write(*this, writer); }
};
