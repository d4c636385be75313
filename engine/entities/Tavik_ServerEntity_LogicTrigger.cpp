/*
 * Combines a list of true or false inputs with AND or OR and sends a message set when the combined
 * result flips. Input messages reach ChangeInput, which evaluates the gate before and after the
 * change, so no result has to be stored. The inputs are an owned array read from the level record,
 * and their current states are written back when the gate is saved. Each gate is in the shared
 * list from construction to destruction.
 */
#include "engine/entities/Tavik_ServerEntity_LogicTrigger.h"

#include <new>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_LogicTrigger> Tavik_ServerEntity_LogicTrigger::s_xList(32);

// ---- Payload --------------------------------------------------------------------------------------------

// ---- The gate -------------------------------------------------------------------------------------------

namespace {

// The logic part's head: the inputs and an empty block follow it. Every version has this layout.
struct LogicHead {
    template <class Archive>
    void Fields(Archive& archive) {
        // Three 4-byte words and two 2-byte set numbers, 16 bytes in all, in the order they lie in
        // the record.
        archive(m_uVersion, m_uMode, m_uInputCount, m_usTrueSet, m_usFalseSet);
    }

    uint32_t m_uVersion = Tavik_ServerEntity_LogicTrigger::kPartVersion;
    uint32_t m_uMode = Tavik_ServerEntity_LogicTrigger::kModeAnd;
    uint32_t m_uInputCount = 0;
    uint16_t m_usTrueSet = Tavik_ServerEntity_LogicTrigger::kNoMessageSet;
    uint16_t m_usFalseSet = Tavik_ServerEntity_LogicTrigger::kNoMessageSet;
};

}  // namespace

Tavik_ServerEntity_LogicTrigger::Tavik_ServerEntity_LogicTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data) {
    m_usClassification = kClassification;
    // Listed before the logic part is read, so a gate whose data fails is listed too and the
    // destructor can remove it without a check.
    s_xList.AddToList(this);
    if (!data.IsInError() && !ReadLogicPart(data)) {
        data.SetError();
    }
}

Tavik_ServerEntity_LogicTrigger::~Tavik_ServerEntity_LogicTrigger() {
    s_xList.Remove(this);
    delete[] m_pxInputs;
}

// Reads the head, checks the sizes, then fills the input array. On false the gate has no inputs,
// though mode and sets may already hold the record's values.
bool Tavik_ServerEntity_LogicTrigger::ReadLogicPart(Tavik_Chunk_Stream& data) {
    LogicHead head;
    if (!Tavik_FieldList::Read(data, head)) {
        return false;
    }
    m_uMode = head.m_uMode;
    m_usTrueSet = head.m_usTrueSet;
    m_usFalseSet = head.m_usFalseSet;
    // The count comes from the record and is not yet proven. The capacity check has to come first:
    // only after it holds can the product be subtracted from the bytes left without wrapping.
    const uint32_t inputCount = head.m_uInputCount;
    // The inputs and the skipped block's length word must be in the record before anything is sized.
    if (!Tavik_ChunkCanHold(data, inputCount, kInputBytes) ||
        data.GetChunkBytesLeft() - inputCount * kInputBytes < 4) {
        return false;
    }
    // With no inputs the pointer stays null, which the loops and delete[] both accept.
    if (inputCount > 0) {
        m_pxInputs = new (std::nothrow) Input[inputCount];
        if (m_pxInputs == nullptr) {
            return false;
        }
    }
    for (uint32_t index = 0; index < inputCount; ++index) {
        // Single reads go unchecked because the bytes were found to be there above; the stream's
        // error state is asked at the end.
        Tavik_FieldList::Read(data, m_pxInputs[index]);
    }
    m_uInputCount = inputCount;
    // The count and the array are dropped together, since every loop trusts the count to match the
    // array.
    if (!Tavik_LevelDataCursor::SkipBlock(data)) {
        delete[] m_pxInputs;
        m_pxInputs = nullptr;
        m_uInputCount = 0;
        return false;
    }
    return !data.IsInError();
}

uint32_t Tavik_ServerEntity_LogicTrigger::GetChunkBufferSize() {
    // With 3 inputs this adds 16 for the head, 24 for the inputs and 4 for the empty block's
    // length word, 44 in all.
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + Tavik_FieldList::GetSize(LogicHead{}) +
           kInputBytes * m_uInputCount + Tavik_FieldList::GetSize(Tavik_Field_U32{});
}

bool Tavik_ServerEntity_LogicTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    if (!Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer)) {
        return false;
    }
    // The current version is written whatever version was read, as the layout does not differ.
    Tavik_FieldList::Write(writer, LogicHead{kPartVersion, m_uMode, m_uInputCount, m_usTrueSet, m_usFalseSet});
    for (uint32_t index = 0; index < m_uInputCount; ++index) {
        Tavik_FieldList::Write(writer, m_pxInputs[index]);
    }
    Tavik_FieldList::Write(writer, Tavik_Field_U32{0});  // the empty block
    return !writer.IsInError();
}

bool Tavik_ServerEntity_LogicTrigger::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    // A destroyed gate no longer changes inputs; even messages 20 and 21 then go to the
    // activatable.
    if (IsDestroyed() || (message->m_usID != kMessageSetInput && message->m_usID != kMessageClearInput)) {
        return Tavik_ServerEntity_Activatable::HandleMessage(message);
    }
    Tavik_Msg_LogicTrigger_Input payload;
    // A payload that cannot be read changes nothing, yet the message still counts as handled.
    if (Tavik_MessageData::Read(*message, payload)) {
        ChangeInput(payload.m_uInputID, message->m_usID == kMessageSetInput);
    }
    return true;
}

bool Tavik_ServerEntity_LogicTrigger::EvaluateState() const {
    if (m_uInputCount == 0 || (m_uMode != kModeAnd && m_uMode != kModeOr)) {
        return false;
    }
    // The first input that settles the result ends the loop: a false one for AND, a true one for
    // OR.
    for (uint32_t index = 0; index < m_uInputCount; ++index) {
        const bool inputTrue = (m_pxInputs[index].m_uState & kInputTrue) != 0;
        if (m_uMode == kModeAnd && !inputTrue) {
            return false;
        }
        if (m_uMode == kModeOr && inputTrue) {
            return true;
        }
    }
    // Nothing settled it: under AND every input was true, under OR none was.
    return m_uMode == kModeAnd;
}

// If several inputs share an id, only the first in the array changes; an unknown id is ignored.
void Tavik_ServerEntity_LogicTrigger::ChangeInput(uint32_t id, bool state) {
    Input* input = nullptr;
    for (uint32_t index = 0; index < m_uInputCount && input == nullptr; ++index) {
        if (m_pxInputs[index].m_uID == id) {
            input = &m_pxInputs[index];
        }
    }
    if (input == nullptr) {
        return;
    }
    const bool before = EvaluateState();
    // Only bit 31 changes; the other state bits are kept and saved with the input.
    input->m_uState = state ? (input->m_uState | kInputTrue) : (input->m_uState & ~kInputTrue);
    const bool after = EvaluateState();
    // The input keeps its new state even when nothing is sent. In an OR gate with one input
    // already true, setting a second gives true before and after, so no set goes. A flip while
    // inactive is likewise not announced.
    if (after == before || !IsActive()) {
        return;
    }
    const uint16_t messageSet = after ? m_usTrueSet : m_usFalseSet;
    if (messageSet != kNoMessageSet) {
        Tavik_Report("Logic trigger %u: %s, set %u\n", GetGuid(), after ? "true" : "false", messageSet);
        Tavik_StaticMessage_System::s_xHandler.SendMessages(messageSet, GetGuid(), 0.0f);
    }
}
