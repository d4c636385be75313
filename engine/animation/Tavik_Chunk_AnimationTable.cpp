/*
 * Fills one state of an animation table from a chunk, creating the table when its hash is new. The
 * header gives the rows and columns; the body gives the table hash, a copy word, a source hash
 * when that word is the marker, the state hash and then the entries. Entries copied from the
 * source go in first, so the chunk's own entries override them.
 */
#include "engine/animation/Tavik_Chunk_AnimationTable.h"

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_AnimationTable::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetSize() == HEADER_SIZE) {
        return true;
    }
    const uint32_t uNumRows = m_xHeader.GetExtraWord(0);
    const uint32_t uNumColumns = m_xHeader.GetExtraWord(1);
    Tavik_AnimTable_Handler& xHandler = Tavik_AnimTable_System::s_xHandler;

    uint32_t uTableHash = 0;
    if (!Tavik_ReadChunkU32(xStream, uTableHash)) {
        return false;
    }
    Tavik_AnimTable* pxTable = xHandler.GetDataByHash(uTableHash);
    if (pxTable == nullptr) {
        pxTable = xHandler.AddNewTable(uTableHash, uNumRows, uNumColumns);
        if (pxTable == nullptr) {
            return false;
        }
    }
    uint32_t uCopyWord = 0;
    if (!Tavik_ReadChunkU32(xStream, uCopyWord)) {
        return false;
    }
    Tavik_AnimTable* pxSource = nullptr;
    // The source hash is in the stream only behind the marker. After any other copy word the next
    // word is already the state hash.
    if (uCopyWord == COPY_MARKER) {
        uint32_t uSourceHash = 0;
        if (!Tavik_ReadChunkU32(xStream, uSourceHash)) {
            return false;
        }
        pxSource = xHandler.GetDataByHash(uSourceHash);
    }
    uint32_t uStateHash = 0;
    if (!Tavik_ReadChunkU32(xStream, uStateHash)) {
        return false;
    }
    const uint32_t uState = Tavik_AnimTable_System::ConvertHashToAnimState(uStateHash);

    // A state that already holds entries is never overwritten.
    if (uState < pxTable->m_uNumStates && uState < Tavik_AnimTable::MAX_STATES && pxTable->HasStateGrid(uState) &&
        pxTable->GetEntry(uState, 0, 0) != 0) {
        return false;
    }
    // A source hash that finds no table leaves pxSource null, and the chunk goes on without a
    // copy.
    if (pxSource != nullptr && pxSource != pxTable) {
        // A source of 4 rows and 3 columns fits a table of 5 by 3, but a table of 4 by 2 is
        // refused.
        if (pxTable->m_uNumRows < pxSource->m_uNumRows || pxTable->m_uNumColumns < pxSource->m_uNumColumns) {
            return false;
        }
        if (uState < pxSource->m_uNumStates) {
            for (uint32_t uRow = 0; uRow < pxSource->m_uNumRows; ++uRow) {
                for (uint32_t uColumn = 0; uColumn < pxSource->m_uNumColumns; ++uColumn) {
                    pxTable->SetEntry(uState, uRow, uColumn, pxSource->GetEntry(uState, uRow, uColumn));
                }
            }
        }
    }
    // The chunk's entries, row by row; one that is missing ends them (every later one is missing too).
    for (uint32_t uRow = 0; uRow < uNumRows; ++uRow) {
        for (uint32_t uColumn = 0; uColumn < uNumColumns; ++uColumn) {
            uint32_t uEntry = 0;
            if (!Tavik_ReadChunkU32(xStream, uEntry)) {
                return true;
            }
            if (uEntry != UNCHANGED_ENTRY) {
                pxTable->SetEntry(uState, uRow, uColumn, uEntry);
            }
        }
    }
    return true;
}
