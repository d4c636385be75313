// Makes an entity of a kind that reads its level record field by field: the record's bytes are kept and
// read through a bounded reader by the kind's InitialiseFromChunkBuffer(Tavik_DataReader&). A refused
// record, like a failed allocation, sets the stream's error and makes nothing.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

template <class Entity>
Entity* Tavik_CreateFromRecord(uint32_t guid, Tavik_Chunk_Stream& data) {
    Entity* const entity = new (std::nothrow) Entity(guid);
    Tavik_EntityCreationData record;
    if (entity == nullptr || !record.Keep(data)) {
        data.SetError();
        delete entity;
        return nullptr;
    }
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    if (!entity->InitialiseFromChunkBuffer(reader)) {
        data.SetError();
        delete entity;
        return nullptr;
    }
    return entity;
}
