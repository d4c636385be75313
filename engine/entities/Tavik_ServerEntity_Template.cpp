/*
 * Loads, saves and answers for an entity that turns a key into a message set. The constructor
 * fills two entry lists from the level record, and HandleMessage picks one of them by message
 * number and hands it to SendFirstMatch. FillInChunkBuffer writes the same sequence of parts that
 * the constructor reads, so the two must change together, along with the size in
 * GetChunkBufferSize. Instances add themselves to the shared s_xList on construction and leave it
 * on destruction.
 */
#include "engine/entities/Tavik_ServerEntity_Template.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_Template> Tavik_ServerEntity_Template::s_xList(32);

namespace {

// Records are written with kPartVersion 7, so a saved template takes the event table path when it
// is read back.
constexpr uint32_t kFirstEventTableVersion = 6;

// The template's head; the two lists, an empty block and (from version 6) the event table follow it.
struct TemplateHead {
    template <class Archive> void Fields(Archive& archive) { archive(m_uVersion, m_uActive); }

    uint32_t m_uVersion = Tavik_ServerEntity_Template::kPartVersion;
    uint32_t m_uActive = 0;
};

// The head, the two list counts and the block's length word.
const uint32_t kOwnBytes = Tavik_FieldList::GetSize(TemplateHead{}) + 3 * Tavik_FieldList::GetSize(Tavik_Field_U32{});

// One list: an s32 count and that many entries of {u32 key, u16 set, 2 unused bytes}. The count is
// checked against the record before the array is sized by it.
bool ReadList(Tavik_Chunk_Stream& data, int32_t& count, Tavik_ServerEntity_Template::Entry*& list) {
    // The outputs are cleared first, so an early return leaves an empty list that can be destroyed
    // and searched.
    count = 0;
    list = nullptr;
    Tavik_Field_S32 countWord;
    if (!Tavik_FieldList::Read(data, countWord)) {
        return false;
    }
    const int32_t readCount = countWord.m_xValue;
    // The sign test guards the cast below it: a negative count would turn into a very large
    // unsigned one.
    if (readCount < 0 ||
        !Tavik_LevelDataCursor::HasRoomFor(data, static_cast<uint32_t>(readCount), Tavik_ServerEntity_Template::kEntryBytes)) {
        data.SetError();
        return false;
    }
    if (readCount == 0) {
        return true;
    }
    list = new (std::nothrow) Tavik_ServerEntity_Template::Entry[static_cast<uint32_t>(readCount)];
    if (list == nullptr) {
        // A template without its list would answer keys wrongly: the record is refused instead.
        data.SetError();
        return false;
    }
    // The count is set once the array exists, so a count above zero always comes with a list to
    // index.
    count = readCount;
    for (int32_t index = 0; index < count; ++index) {
        // The result is not looked at for each entry; the stream's error state is asked once after
        // the loop. On failure the array stays with the caller, whose destructor frees it.
        Tavik_FieldList::Read(data, list[index]);
    }
    return !data.IsInError();
}

// Writing stops at the first entry that fails, and the failure is passed up.
bool WriteList(Tavik_DataWriter& writer, int32_t count, const Tavik_ServerEntity_Template::Entry* list) {
    bool written = Tavik_FieldList::Write(writer, Tavik_Field_S32{count});
    for (int32_t index = 0; written && index < count; ++index) {
        written = Tavik_FieldList::Write(writer, list[index]);
    }
    return written;
}

}  // namespace

Tavik_ServerEntity_Template::Tavik_ServerEntity_Template(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_Entity_Server(guid) {
    // Registration comes before any reading, so the early returns below still leave an object
    // whose destructor can remove it from the list.
    s_xList.AddToList(this);
    SetNeverUpdates(true);
    m_usClassification = kClassification;
    SetNeverUpdateClient();

    TemplateHead head;
    if (!Tavik_FieldList::Read(data, head)) {
        return;
    }
    const uint32_t version = head.m_uVersion;
    m_bActive = head.m_uActive != 0;
    // If the first list fails, the second is not attempted and keeps its initial zero count and
    // null pointer.
    if (!ReadList(data, m_iFirstCount, m_pxFirstList) || !ReadList(data, m_iSecondCount, m_pxSecondList)) {
        return;
    }
    // The block's contents are not used, but it has to be stepped over to reach the event table
    // behind it.
    if (!Tavik_LevelDataCursor::SkipBlock(data)) {
        return;
    }
    if (version >= kFirstEventTableVersion) {
        Tavik_LevelDataCursor::ReadEventTable(data, *this);
    }
}

Tavik_ServerEntity_Template::~Tavik_ServerEntity_Template() {
    s_xList.Remove(this);
    delete[] m_pxFirstList;
    delete[] m_pxSecondList;
}

// The destroyed test comes first, so a destroyed template returns true even for a null message.
// Other message numbers are refused here and not passed to the base class.
bool Tavik_ServerEntity_Template::HandleMessage(const Tavik_Message* message) {
    if (IsDestroyed()) {
        return true;
    }
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID != kMessageFirstList && message->m_usID != kMessageSecondList) {
        return false;
    }
    // A message too short to hold a key fires nothing, but is the template's all the same.
    Tavik_Msg_TemplateKey key;
    if (Tavik_MessageData::Read(*message, key)) {
        if (message->m_usID == kMessageFirstList) {
            SendFirstMatch(m_pxFirstList, m_iFirstCount, key.m_uKey);
        } else {
            SendFirstMatch(m_pxSecondList, m_iSecondCount, key.m_uKey);
        }
    }
    return true;
}

bool Tavik_ServerEntity_Template::CanBeSavedToChunk() const { return true; }

// The fixed part is two head words, two counts and one block length, 20 bytes. With two entries in
// the first list and one in the second, 8 * 3 = 24 more are added to the base's size.
uint32_t Tavik_ServerEntity_Template::GetChunkBufferSize() {
    return Tavik_Entity_Server::GetChunkBufferSize() + kOwnBytes +
           kEntryBytes * static_cast<uint32_t>(m_iFirstCount + m_iSecondCount);
}

// The zero word is the length of an empty block, which SkipBlock expects on reading. The base's
// part goes last, where the constructor reads the event table.
bool Tavik_ServerEntity_Template::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_FieldList::Write(writer, TemplateHead{kPartVersion, m_bActive ? 1u : 0u}) &&
           WriteList(writer, m_iFirstCount, m_pxFirstList) && WriteList(writer, m_iSecondCount, m_pxSecondList) &&
           Tavik_FieldList::Write(writer, Tavik_Field_U32{0}) && Tavik_Entity_Server::FillInChunkBuffer(writer);
}

// The scan runs in list order and stops at the first hit: if key 5 appears with set 10 and later
// with set 11, only set 10 is sent. An unknown key sends nothing, and an empty list is never
// dereferenced.
void Tavik_ServerEntity_Template::SendFirstMatch(const Entry* list, int32_t count, uint32_t key) const {
    for (int32_t index = 0; index < count; ++index) {
        if (list[index].m_uKey == key) {
            Tavik_StaticMessage_System::s_xHandler.SendMessages(list[index].m_usMessageSet, m_uGuid, 0.0f);
            return;
        }
    }
}
