/*
 * Keeps one sound record per shape hash and, when an object of a shape breaks, plays that shape's
 * sound and forgets it. The chunk reader registered in Initialise must be in place before a level
 * loads, and clearing the handler frees the records.
 */
#include "engine/sound/Tavik_ShapeSound_System.h"

#include "engine/core/Tavik_Random.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_ShapeSound.h"
#include "engine/sound/Tavik_Sound_System.h"

Tavik_ShapeSound_Handler Tavik_ShapeSound_System::s_xHandler;

void Tavik_ShapeSound_Handler::AddShapeSounds(const Tavik_ShapeSounds& xRecord) {
    if (IsReadOnly() || GetDataByHash(xRecord.m_uShapeHash) != nullptr) {
        return;
    }
    Tavik_ShapeSounds* pxRecord = AddNode(xRecord.m_uShapeHash);
    if (pxRecord != nullptr) {
        *pxRecord = xRecord;
    }
}

void Tavik_ShapeSound_Handler::PlayDestroyedSound(uint32_t uShapeHash, const Tavik_Vector_3& xPosition) {
    const Tavik_ShapeSounds* const pxRecord = GetShapeSounds(uShapeHash);
    if (pxRecord == nullptr || pxRecord->m_uDestroyedSoundID == 0) {
        return;
    }
    // Both radii are -1.0f, which Create3dSound replaces with the sound's own default radii.
    int32_t iHandle = Tavik_Sound_System::Create3dSound(pxRecord->m_uDestroyedSoundID, &xPosition, -1.0f, -1.0f);
    if (iHandle == -1) {
        return;
    }
    // A little pitch spread keeps a row of identical objects from sounding alike as they break.
    Tavik_Sound_System::SetSoundPitch(iHandle, 0.9f + 0.2f * Tavik_Random::s_xSharedGenerator.GetUniformFloat());
    Tavik_Sound_System::PlaySound(iHandle, false);
    // Comes last because it sets iHandle to -1. The sound update frees the record afterwards, even
    // when PlaySound got no voice.
    Tavik_Sound_System::FinishedWithSoundHandle(iHandle);
}

void Tavik_ShapeSound_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SHSN"), &Tavik_RunChunkReader<Tavik_Chunk_ShapeSound>);
}

void Tavik_ShapeSound_System::Shutdown() { s_xHandler.Clear(); }

void Tavik_ShapeSound_System::Reset() { s_xHandler.Clear(); }
