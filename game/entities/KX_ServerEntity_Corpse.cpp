/*
 * Keeps a static object free of collisions while loading and saving it with one extra word.
 * CreateFromChunkBuffer builds the corpse and then reads its record, and both readers clear the
 * collisions last, after the base has applied its own flags.
 */
#include "game/entities/KX_ServerEntity_Corpse.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_Corpse::KX_ServerEntity_Corpse(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_StaticObject(guid, true) {
    m_usClassification = kClassification;
}

KX_ServerEntity_Corpse::~KX_ServerEntity_Corpse() = default;

KX_ServerEntity_Corpse* KX_ServerEntity_Corpse::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_Corpse* const corpse = new (std::nothrow) KX_ServerEntity_Corpse(guid);
    if (corpse == nullptr) {
        data.SetError();
        return nullptr;
    }
    if (!corpse->InitialiseFromChunkBuffer(data)) {
        data.SetError();
        // The caller gets either a fully read corpse or null with the stream in error, so the
        // partly read one is deleted here.
        delete corpse;
        return nullptr;
    }
    return corpse;
}

uint32_t KX_ServerEntity_Corpse::GetChunkBufferSize() {
    // The size is taken from the same field type that FillInChunkBuffer writes, so the two agree
    // without a number kept by hand.
    return KX_ServerEntity_StaticObject::GetChunkBufferSize() + Tavik_FieldList::GetSize(Tavik_Field_U32{});
}

bool KX_ServerEntity_Corpse::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return KX_ServerEntity_StaticObject::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, Tavik_Field_U32{kVersion});
}

bool KX_ServerEntity_Corpse::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    Tavik_Field_U32 version;
    // The base's part must be read first, since the version word follows it. The word's value is
    // not checked; only a failed read refuses the record.
    if (!KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(reader) || !Tavik_FieldList::Read(reader, version)) {
        reader.SetError();
        return false;
    }
    // The record's flags word may have put the collisions back: nobody bumps into a corpse.
    SetNoCollisionsFlag(true);
    return true;
}

// CreateFromChunkBuffer calls this overload, as its argument is a Tavik_Chunk_Stream. It repeats
// the steps of the reader version, so a change to the record has to be made in both.
bool KX_ServerEntity_Corpse::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    Tavik_Field_U32 version;
    if (!KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(data) || !Tavik_FieldList::Read(data, version)) {
        data.SetError();
        return false;
    }
    SetNoCollisionsFlag(true);
    return true;
}
