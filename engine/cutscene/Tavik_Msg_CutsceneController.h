// The payloads of the cutscene controller messages, each stated once in wire order for the reader, the
// writer and the size. 93 starts (or joins) a cutscene on the client twin and 92 starts it with
// profiling; 19 starts at a time; 22 and 23 set and clear a condition; 95 replaces the condition mask.
#pragma once

#include "engine/core/Tavik_FieldList.h"

namespace Tavik_Msg_CutsceneControllerFields {

// The bytes a payload's field list takes on the wire.
template <class Payload>
uint32_t Size() {
    return Tavik_FieldList::GetSize(Payload{});
}

}  // namespace Tavik_Msg_CutsceneControllerFields

// 92 and 93: name hash, start time, condition mask, flags byte (bit 0: automatic start at level begin
// for 93, initial cutscene for 92) and three zero bytes.
struct Tavik_Msg_CutsceneControllerStart : Tavik_FieldRecord<Tavik_Msg_CutsceneControllerStart> {
    static constexpr uint16_t kMessageStart = 93;
    static constexpr uint16_t kMessageProfileStart = 92;
    static constexpr uint32_t kDataSize = 16;

    uint32_t m_uCutsceneHash = 0;
    float m_fStartTime = 0.0f;
    uint32_t m_uConditionMask = 0;
    uint8_t m_ucFlags = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uCutsceneHash, m_fStartTime, m_uConditionMask, m_ucFlags);
        archive.Pad(3);
    }
};

// 19: start at a time.
struct Tavik_Msg_CutsceneControllerStartAt : Tavik_Payload<Tavik_Msg_CutsceneControllerStartAt, 19, 4> {
    float m_fStartTime = 0.0f;
    template <class Archive> void Fields(Archive& archive) { archive(m_fStartTime); }
};

// 22 and 23: the condition number n (bit n - 1 of the mask).
struct Tavik_Msg_CutsceneControllerCondition : Tavik_FieldRecord<Tavik_Msg_CutsceneControllerCondition> {
    static constexpr uint16_t kMessageSet = 22;
    static constexpr uint16_t kMessageClear = 23;
    static constexpr uint32_t kDataSize = 4;
    uint32_t m_uCondition = 0;
    template <class Archive> void Fields(Archive& archive) { archive(m_uCondition); }
};

// 95: the whole condition mask for the client twin.
struct Tavik_Msg_CutsceneControllerMask : Tavik_Payload<Tavik_Msg_CutsceneControllerMask, 95, 4> {
    uint32_t m_uConditionMask = 0;
    template <class Archive> void Fields(Archive& archive) { archive(m_uConditionMask); }
};

// The profile request a client sends the server: the cutscene's name hash.
struct Tavik_Msg_CutsceneProfileRequest : Tavik_FieldRecord<Tavik_Msg_CutsceneProfileRequest> {
    static constexpr uint32_t kDataSize = 4;
    uint32_t m_uCutsceneHash = 0;
    template <class Archive> void Fields(Archive& archive) { archive(m_uCutsceneHash); }
};
