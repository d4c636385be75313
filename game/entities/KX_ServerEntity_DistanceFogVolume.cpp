/*
 * Makes a fog volume from a level or save record, keeps that record in m_xData and writes it back
 * on saving, with updates and client messages switched off at construction.
 */
#include "game/entities/KX_ServerEntity_DistanceFogVolume.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_DistanceFogVolume::KX_ServerEntity_DistanceFogVolume(uint32_t guid) : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    SetNeverUpdates(true);
    SetNeverUpdateClient();
}

KX_ServerEntity_DistanceFogVolume::~KX_ServerEntity_DistanceFogVolume() = default;

KX_ServerEntity_DistanceFogVolume* KX_ServerEntity_DistanceFogVolume::CreateFromChunkBuffer(uint32_t guid,
                                                                                            Tavik_Chunk_Stream& data) {
    KX_ServerEntity_DistanceFogVolume* const volume = new (std::nothrow) KX_ServerEntity_DistanceFogVolume(guid);
    if (volume == nullptr) {
        data.SetError();
        return nullptr;
    }
    // The record goes straight into the new object, which is deleted on failure, so no caller gets
    // a half-filled volume.
    if (!Tavik_FieldList::Read(data, volume->m_xData)) {
        data.SetError();
        delete volume;
        return nullptr;
    }
    return volume;
}

bool KX_ServerEntity_DistanceFogVolume::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The version is zeroed on a copy, because m_xData may still hold a different version word
    // from the data it was read from.
    KX_DistanceFogVolumeData record = m_xData;
    record.m_uVersion = 0;
    return record.Write(writer);
}

bool KX_ServerEntity_DistanceFogVolume::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // Read into a local first, so that a short record leaves the volume's present data untouched.
    KX_DistanceFogVolumeData record;
    if (!record.Read(reader)) {
        reader.SetError();
        return false;
    }
    m_xData = record;
    return true;
}
