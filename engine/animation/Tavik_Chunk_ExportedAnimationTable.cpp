/*
 * Loads a complete animation table in one pass. Four words give its hash and its counts of states,
 * rows and columns, and the entries follow state by state, row by row. A hash that is already
 * taken is refused before anything is registered.
 */
#include "engine/animation/Tavik_Chunk_ExportedAnimationTable.h"

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_ExportedAnimationTable::Process(Tavik_Chunk_Stream& xStream) {
    uint32_t uTableHash = 0;
    uint32_t uNumStates = 0;
    uint32_t uNumRows = 0;
    uint32_t uNumColumns = 0;
    if (!Tavik_ReadChunkU32(xStream, uTableHash) || !Tavik_ReadChunkU32(xStream, uNumStates) ||
        !Tavik_ReadChunkU32(xStream, uNumRows) || !Tavik_ReadChunkU32(xStream, uNumColumns)) {
        return false;
    }
    Tavik_AnimTable_Handler& xHandler = Tavik_AnimTable_System::s_xHandler;
    if (xHandler.GetDataByHash(uTableHash) != nullptr) {
        return false;
    }
    // Every entry of every state must be in the chunk; a short one is refused before it registers.
    const uint64_t uNumEntries = uint64_t(uNumStates) * uNumRows * uNumColumns;
    if (xStream.IsInError() || uNumEntries > xStream.GetChunkBytesLeft() / 4) {
        return false;
    }
    Tavik_AnimTable* const pxTable = xHandler.AddNewTable(uTableHash, uNumRows, uNumColumns);
    // The test for zero entries also keeps the subtractions of 1 below from wrapping.
    if (pxTable == nullptr || uNumEntries == 0) {
        return false;
    }
    // For 2 states of 3 rows and 4 columns this writes state 1, row 2, column 3.
    if (uNumStates <= Tavik_AnimTable::MAX_STATES) {
        pxTable->SetEntry(uNumStates - 1, uNumRows - 1, uNumColumns - 1, 0);
    }
    for (uint32_t uState = 0; uState < uNumStates; ++uState) {
        for (uint32_t uRow = 0; uRow < uNumRows; ++uRow) {
            for (uint32_t uColumn = 0; uColumn < uNumColumns; ++uColumn) {
                uint32_t uEntry = 0;
                xStream.ReadU32(uEntry);
                // Entries of states past the eighth are read and dropped.
                pxTable->SetEntry(uState, uRow, uColumn, uEntry);
            }
        }
    }
    // The reads in the loop are not checked one by one; a failure among them shows here in the
    // stream's error state.
    return !xStream.IsInError();
}
