/*
 * Fills the empty shape sound store from a counted list of records, adding each as it is read, so
 * records read before an error stay.
 */
#include "engine/sound/Tavik_Chunk_ShapeSound.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_ShapeSound_System.h"

bool Tavik_Chunk_ShapeSound::Process(Tavik_Chunk_Stream& xStream) {
    Tavik_ShapeSound_Handler& xHandler = Tavik_ShapeSound_System::s_xHandler;
    if (xHandler.GetNumNodes() != 0) {
        return false;
    }
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    // Dividing the bytes left avoids the overflow that multiplying a huge count by 12 could cause.
    if (uCount > xStream.GetChunkBytesLeft() / RECORD_SIZE) {
        return false;
    }
    for (uint32_t uRecord = 0; uRecord < uCount; ++uRecord) {
        Tavik_ShapeSounds xRecord;
        xStream >> xRecord.m_uShapeHash >> xRecord.m_uSecondWord >> xRecord.m_uDestroyedSoundID;
        if (xStream.IsInError()) {
            return false;
        }
        xHandler.AddShapeSounds(xRecord);
    }
    return true;
}
