#include "engine/sound/Tavik_ShapeSound_System.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_ShapeSound.h"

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

void Tavik_ShapeSound_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SHSN"), &Tavik_RunChunkReader<Tavik_Chunk_ShapeSound>);
}

void Tavik_ShapeSound_System::Shutdown() { s_xHandler.Clear(); }

void Tavik_ShapeSound_System::Reset() { s_xHandler.Clear(); }
