// Level entity type 38: an AND or OR gate over named inputs that messages 20 and 21 set and clear. It
// sends one message set when its result becomes true and another when it becomes false, while it is
// active; the result is not stored but evaluated around each input change. Server half only.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_Activatable.h"
#include "engine/entity/Tavik_Hashed_List.h"

// Messages 20 and 21: the input with this id becomes true or false.
struct Tavik_Msg_LogicTrigger_Input : Tavik_FieldRecord<Tavik_Msg_LogicTrigger_Input> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uInputID); }

    static constexpr uint32_t kDataSize = 4;

    uint32_t m_uInputID = 0;
};

class Tavik_ServerEntity_LogicTrigger : public Tavik_ServerEntity_Activatable {
public:
    static constexpr uint16_t kClassification = 38;

    static constexpr uint16_t kMessageSetInput = 20;
    static constexpr uint16_t kMessageClearInput = 21;

    static constexpr uint32_t kModeAnd = 0;
    static constexpr uint32_t kModeOr = 1;

    // The logic part's version word as written; every version has the same layout.
    static constexpr uint32_t kPartVersion = 1;
    static constexpr uint32_t kInputBytes = 8;
    static constexpr uint32_t kInputTrue = 0x80000000u;

    struct Input {
        uint32_t m_uID = 0;
        uint32_t m_uState = 0;  // bit 31: true

        template <class Archive> void Fields(Archive& archive) { archive(m_uID, m_uState); }
    };

    // Builds the activatable, then reads the logic part. Malformed data (short, or an input count or
    // skipped block larger than the record holds) leaves the stream in error and no inputs.
    Tavik_ServerEntity_LogicTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_LogicTrigger() override;

    // Messages 20 and 21 change an input (and send a set when the result changes while active); the
    // rest go to the activatable.
    bool HandleMessage(const Tavik_Message* message) override;
    uint32_t GetChunkBufferSize() override;
    // The activatable part, then the logic part (mode, inputs with their states, an empty skipped block).
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;

    // False with no inputs; AND: every input true; OR: any input true; any other mode: false.
    bool EvaluateState() const;

    uint32_t GetMode() const { return m_uMode; }
    uint32_t GetInputCount() const { return m_uInputCount; }
    const Input* GetInputs() const { return m_pxInputs; }
    uint16_t GetTrueSet() const { return m_usTrueSet; }
    uint16_t GetFalseSet() const { return m_usFalseSet; }

    // Every live logic trigger by GUID.
    static Tavik_Hashed_List<Tavik_ServerEntity_LogicTrigger> s_xList;

private:
    bool ReadLogicPart(Tavik_Chunk_Stream& data);
    void ChangeInput(uint32_t id, bool state);

    uint32_t m_uMode = kModeAnd;
    uint32_t m_uInputCount = 0;
    Input* m_pxInputs = nullptr;
    uint16_t m_usTrueSet = kNoMessageSet;
    uint16_t m_usFalseSet = kNoMessageSet;
};
