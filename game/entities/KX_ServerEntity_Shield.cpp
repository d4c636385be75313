/*
 * Reads and writes a static object's record with one version word in front of it. The factory
 * constructs the shield and hands it the stream. The reader and stream overloads take the same two
 * steps, each passing its own source on to the static object, and a failure at either step puts
 * that source in error and returns false.
 */
#include "game/entities/KX_ServerEntity_Shield.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_Shield::KX_ServerEntity_Shield(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_StaticObject(guid, true) {
    m_usClassification = kClassification;
}

KX_ServerEntity_Shield::~KX_ServerEntity_Shield() = default;

KX_ServerEntity_Shield* KX_ServerEntity_Shield::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_Shield* const shield = new (std::nothrow) KX_ServerEntity_Shield(guid);
    if (shield == nullptr) {
        data.SetError();
        return nullptr;
    }
    // The shield exists before its record is read, so a refusal has to delete it here; the caller
    // gets either a filled shield or null.
    if (!shield->InitialiseFromChunkBuffer(data)) {
        data.SetError();
        delete shield;
        return nullptr;
    }
    return shield;
}

uint32_t KX_ServerEntity_Shield::GetChunkBufferSize() {
    return Tavik_FieldList::GetSize(Tavik_Field_U32{}) + KX_ServerEntity_StaticObject::GetChunkBufferSize();
}

bool KX_ServerEntity_Shield::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{kVersion}) &&
           KX_ServerEntity_StaticObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_Shield::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    Tavik_Field_U32 version;
    // The version word must be present, but its value is not compared: the static object's record
    // is read the same way after any version.
    if (!Tavik_FieldList::Read(reader, version) || !KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    return true;
}

bool KX_ServerEntity_Shield::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    Tavik_Field_U32 version;
    if (data.IsInError() || !Tavik_FieldList::Read(data, version) ||
        !KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(data)) {
        data.SetError();
        return false;
    }
    return true;
}
