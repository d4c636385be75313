/*
 * Keeps one health value per piece of a prop, and loads, saves, damages and reports those pieces.
 * A level record passes through the static object's part and then ReadJigsawPart, which fills the
 * health array that TakeDamageByMessage later lowers. FillUpdate turns the same array into one
 * status byte per piece for the clients. The array and m_uNumPieces must always change together,
 * since the loops and index checks trust the count.
 */
#include "game/entities/KX_ServerEntity_DestructibleJigsawObject.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"

namespace {

// The words before the pieces, and after them.
struct JigsawHead {
    // The order given here is the order in the record, for reading and writing alike, so moving a
    // member changes the saved layout.
    template <class Archive> void Fields(Archive& archive) { archive(m_uVersion, m_fValue, m_uNumPieces); }

    uint32_t m_uVersion = 0;
    float m_fValue = 0.0f;
    uint32_t m_uNumPieces = 0;
};

struct JigsawTail {
    // Used in both the level record and the client update, so a new member would change both
    // layouts, along with kTailBytes and kUpdateFixedBytes.
    template <class Archive> void Fields(Archive& archive) { archive(m_uFragmentSet, m_uBreakEffect); }

    uint32_t m_uFragmentSet = 0;
    uint32_t m_uBreakEffect = 0;
};

constexpr uint32_t kPieceBytes = 4;
constexpr uint32_t kTailBytes = 8;
constexpr uint8_t kIntact = 1;
constexpr uint8_t kBroken = 0;

}  // namespace

Tavik_Hashed_List<KX_ServerEntity_DestructibleJigsawObject> KX_ServerEntity_DestructibleJigsawObject::s_xList(32);

// The first three are virtual bases, which the most derived class must build itself; the arguments
// that the static object's constructor has for them are not used when this class is built.
KX_ServerEntity_DestructibleJigsawObject::KX_ServerEntity_DestructibleJigsawObject(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_StaticObject(guid, true) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

KX_ServerEntity_DestructibleJigsawObject::~KX_ServerEntity_DestructibleJigsawObject() {
    s_xList.Remove(this);
    FreePieces();
}

// Leaves an empty but valid state, null with count 0, so it can be called again or on an object
// that never had pieces.
void KX_ServerEntity_DestructibleJigsawObject::FreePieces() {
    delete[] m_pfPieceHealths;
    m_pfPieceHealths = nullptr;
    m_uNumPieces = 0;
}

KX_ServerEntity_DestructibleJigsawObject* KX_ServerEntity_DestructibleJigsawObject::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    auto* const object = new (std::nothrow) KX_ServerEntity_DestructibleJigsawObject(guid);
    if (object == nullptr) {
        data.SetError();
        return nullptr;
    }
    // Deleting the refused object also takes it off s_xList, which its constructor had joined.
    if (!object->InitialiseFromChunkBuffer(data)) {
        data.SetError();
        delete object;
        return nullptr;
    }
    return object;
}

// ---- Level and save data ---------------------------------------------------------------------------------

uint32_t KX_ServerEntity_DestructibleJigsawObject::GetChunkBufferSize() {
    // The 20 bytes are the three head words (12) and the two tail words (8). Three pieces
    // therefore add 3 * 4 + 20 = 32 bytes to the static object's record.
    return KX_ServerEntity_StaticObject::GetChunkBufferSize() + kPieceBytes * m_uNumPieces + 20;
}

bool KX_ServerEntity_DestructibleJigsawObject::WriteJigsawPart(Tavik_DataWriter& writer) const {
    JigsawHead head;
    head.m_uVersion = kVersion;
    head.m_fValue = m_fValue;
    head.m_uNumPieces = m_uNumPieces;
    if (!Tavik_FieldList::Write(writer, head)) {
        return false;
    }
    // The healths are written as they stand, so a damaged prop is saved with its broken pieces at
    // 0.
    for (uint32_t piece = 0; piece < m_uNumPieces; ++piece) {
        if (!Tavik_FieldList::Write(writer, Tavik_FieldWord<float>{m_pfPieceHealths[piece]})) {
            return false;
        }
    }
    return Tavik_FieldList::Write(writer, JigsawTail{.m_uFragmentSet = m_uFragmentSet, .m_uBreakEffect = m_uBreakEffect});
}

bool KX_ServerEntity_DestructibleJigsawObject::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return KX_ServerEntity_StaticObject::FillInChunkBuffer(writer) && WriteJigsawPart(writer);
}

// Everything is read into locals and stored only at the end, so a refused record leaves the
// present pieces untouched. The version word is read but not compared.
bool KX_ServerEntity_DestructibleJigsawObject::ReadJigsawPart(Tavik_DataReader& reader) {
    JigsawHead head;
    if (!Tavik_FieldList::Read(reader, head)) {
        return false;
    }
    const uint32_t count = head.m_uNumPieces;
    // The count sizes an allocation: it must fit the record it came in, and an update must be able to
    // carry a status byte for every piece.
    if (count > kMaxPieces || reader.BytesLeft() < count * kPieceBytes + kTailBytes) {
        reader.SetError();
        return false;
    }
    // A prop with no pieces gets a null array; the count of 0 keeps the loops and the index checks
    // away from it.
    float* const healths = count != 0 ? new (std::nothrow) float[count] : nullptr;
    if (count != 0 && healths == nullptr) {
        reader.SetError();
        return false;
    }
    // The results of these reads are not tested because the byte check above already covers all
    // the healths and the tail.
    for (uint32_t piece = 0; piece < count; ++piece) {
        Tavik_FieldWord<float> health;
        Tavik_FieldList::Read(reader, health);
        healths[piece] = health.m_xValue;
    }
    JigsawTail tail;
    if (!Tavik_FieldList::Read(reader, tail)) {
        delete[] healths;
        return false;
    }
    // From here nothing can fail, so the old array can be given up for the new one.
    FreePieces();
    m_fValue = head.m_fValue;
    m_uNumPieces = count;
    m_pfPieceHealths = healths;
    m_uFragmentSet = tail.m_uFragmentSet;
    m_uBreakEffect = tail.m_uBreakEffect;
    return true;
}

bool KX_ServerEntity_DestructibleJigsawObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    if (!KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(reader) || !ReadJigsawPart(reader)) {
        reader.SetError();
        return false;
    }
    return true;
}

bool KX_ServerEntity_DestructibleJigsawObject::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    // The loader's stream is bounded by the record: the rest of it is taken whole, so the piece count can
    // be checked against the bytes that really follow.
    Tavik_EntityCreationData record;
    if (data.IsInError() || !record.Keep(data)) {
        data.SetError();
        return false;
    }
    // The reader works on the bytes held by the local record, so it must not be used beyond this
    // method.
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    if (!InitialiseFromChunkBuffer(reader)) {
        data.SetError();
        return false;
    }
    return true;
}

// ---- Damage ----------------------------------------------------------------------------------------------

void KX_ServerEntity_DestructibleJigsawObject::TakeDamageByMessage(const KX_Msg_Damage* message) {
    // A dead prop ignores further hits, so MakeDeadByMessage is not reached again through it.
    if (message == nullptr || GetHealth() <= 0.0f) {
        return;
    }
    // Weapon hits name the piece by the hit location they reported (up to 127); anything else names 0.
    // An index that names no piece changes nothing.
    const int32_t index = message->m_iBoneId;
    if (index < 0 || static_cast<uint32_t>(index) >= m_uNumPieces) {
        return;
    }
    float& health = m_pfPieceHealths[index];
    // A broken piece cannot break twice, and an unbreakable one loses no health at all.
    if (health <= 0.0f || health >= kUnbreakable) {
        return;
    }
    health -= message->m_fTotalDamage;
    // Stops at exactly 0: a piece at 30 that takes 50 ends at 0, not -20.
    if (health < 0.0f) {
        health = 0.0f;
    }
    // Clients are told only whether a piece is whole, so a hit that leaves it standing needs no
    // forced update.
    if (health > 0.0f) {
        return;
    }
    // One piece above 0 keeps the prop alive. An unbreakable piece counts too, so a prop that has
    // one does not die by this path.
    for (uint32_t piece = 0; piece < m_uNumPieces; ++piece) {
        if (m_pfPieceHealths[piece] > 0.0f) {
            // Clients learn of the break at the next heartbeat.
            ForceUpdateMessage();
            return;
        }
    }
    MakeDeadByMessage(message);
}

// ---- Client update ---------------------------------------------------------------------------------------

bool KX_ServerEntity_DestructibleJigsawObject::FillUpdate(uint8_t* data, uint32_t size) const {
    // The size must match exactly, for example 84 + 5 = 89 bytes for five pieces; this also keeps
    // the status bytes written below inside the buffer.
    if (data == nullptr || size != kUpdateFixedBytes + m_uNumPieces) {
        return false;
    }
    KX_Msg_StaticObject_ClientUpdate update;
    update.FillRTStatic(*this);
    Tavik_DataWriter writer(data, size);
    if (!update.Write(writer) || !Tavik_FieldList::Write(writer, Tavik_Field_U32{m_uNumPieces}) ||
        !Tavik_FieldList::Write(writer, JigsawTail{.m_uFragmentSet = m_uFragmentSet, .m_uBreakEffect = m_uBreakEffect})) {
        return false;
    }
    // The status bytes bypass the writer and go straight in behind the fixed part, so
    // kUpdateFixedBytes has to equal what was written above: 72 + 4 + 8.
    for (uint32_t piece = 0; piece < m_uNumPieces; ++piece) {
        data[kUpdateFixedBytes + piece] = m_pfPieceHealths[piece] > 0.0f ? kIntact : kBroken;
    }
    return true;
}

void KX_ServerEntity_DestructibleJigsawObject::MakeClientUpdateMessage() {
    // The sent mark is never set here, so the update goes at every heartbeat.
    if (!Tavik_Network::IsExternalNetworkActive() && HasSentUpdate()) {
        return;
    }
    // ReadJigsawPart caps the count at 1963, so this is at most 84 + 1963 = 2047 bytes, the
    // message limit.
    const uint32_t size = kUpdateFixedBytes + m_uNumPieces;
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_StaticObject_ClientUpdate::kMessageID, size,
                                                                GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    if (!FillUpdate(message->m_pData, message->m_uSize)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    // The update that reports the death is sent reliably, because losing it could leave clients
    // with a prop that still stands.
    if (GetHealth() == 0.0f) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    // Comes last so that the update is filled from the members and sent before the object can be
    // destroyed.
    DestroyIfDeadAndBare();
}
