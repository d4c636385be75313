/*
 * Holds the state of a damage box and carries it to and from level data. Both
 * InitialiseFromChunkBuffer overloads run the same ReadPart template, which accepts older layouts
 * by version, while FillInChunkBuffer writes only the current one. Messages change nothing but the
 * enabled flag, which is saved with the rest. Each volume is in s_xList from construction to
 * destruction.
 */
#include "engine/entities/Tavik_ServerEntity_DamageVolume.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_DamageVolume> Tavik_ServerEntity_DamageVolume::s_xList(4);

namespace {
constexpr uint32_t kFirstVersionWithEventTable = 4;
constexpr uint32_t kFirstVersionWithSpecialDamage = 3;
}  // namespace

Tavik_ServerEntity_DamageVolume::Tavik_ServerEntity_DamageVolume(uint32_t guid)
    : Tavik_Entity_Server(guid), m_xBox(1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
    SetNeverUpdateClient();
}

Tavik_ServerEntity_DamageVolume::~Tavik_ServerEntity_DamageVolume() { s_xList.Remove(this); }

bool Tavik_ServerEntity_DamageVolume::HandleMessage(const Tavik_Message* message) {
    // A null message skips both tests and is passed on to the base.
    if (message != nullptr && message->m_usID == kMessageEnable) {
        m_bEnabled = true;
        return true;
    }
    if (message != nullptr && message->m_usID == kMessageDisable) {
        m_bEnabled = false;
        return true;
    }
    return Tavik_Entity_Server::HandleMessage(message);
}

void Tavik_ServerEntity_DamageVolume::Update() {}

bool Tavik_ServerEntity_DamageVolume::CanBeSavedToChunk() const { return true; }

uint32_t Tavik_ServerEntity_DamageVolume::GetChunkBufferSize() {
    // The 44 bytes are version 4, box 24, damage 4, flags 4 and two option words 8.
    return Tavik_Entity_Server::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_DamageVolume::FillInChunkBuffer(Tavik_DataWriter& writer) {
    Body body;
    body.m_xBox = m_xBox;
    body.m_fDamage = m_fDamage;
    body.m_uFlags = (m_bKillOutright ? kFlagKillOutright : 0) | (m_bEnabled ? kFlagEnabled : 0) |
                    (m_bSpecialDamage ? kFlagSpecialDamage : 0);
    body.m_uTargetOptions = m_uTargetOptions;
    body.m_uEffectOptions = m_uEffectOptions;
    // The version must precede the base's data, because ReadPart uses it to decide whether an
    // event table follows.
    return writer.WriteU32(kPartVersion) && Tavik_Entity_Server::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, body);
}

template <class Cursor>
bool Tavik_ServerEntity_DamageVolume::ReadPart(Cursor& cursor) {
    uint32_t version = 0;
    if (cursor.IsInError() || !cursor.ReadU32(version)) {
        return false;
    }
    if (version >= kFirstVersionWithEventTable && !Tavik_LevelDataCursor::ReadEventTable(cursor, *this)) {
        return false;
    }
    // Read into a local first, so the fields below change only once the whole body has arrived.
    Body body;
    if (!Tavik_FieldList::Read(cursor, body)) {
        return false;
    }
    m_xBox = body.m_xBox;
    m_fDamage = body.m_fDamage;
    m_bKillOutright = (body.m_uFlags & kFlagKillOutright) != 0;
    m_bEnabled = (body.m_uFlags & kFlagEnabled) != 0;
    // In a version 2 part this bit is ignored even if set, and the flag becomes false.
    m_bSpecialDamage = version >= kFirstVersionWithSpecialDamage && (body.m_uFlags & kFlagSpecialDamage) != 0;
    m_uTargetOptions = body.m_uTargetOptions;
    m_uEffectOptions = body.m_uEffectOptions;
    return true;
}

bool Tavik_ServerEntity_DamageVolume::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadPart(reader); }

bool Tavik_ServerEntity_DamageVolume::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& stream) { return ReadPart(stream); }
