/*
 * Keeps the coronas placed in a level as records in one heap array and mirrors them into live
 * coronas of Tavik_Corona_System's pool. A record refers to its live corona by handle, with -1 for
 * none. AllocateOnLoad extends the array, UpdateCorona copies a record's values into its live
 * corona, and Free gives the live coronas back before it deletes the records.
 */
#include "engine/fx/Tavik_StaticCorona_System.h"

#include <limits>
#include <new>

#include "engine/fx/Tavik_Chunk_Corona.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_StaticCorona_Handler Tavik_StaticCorona_System::s_xHandler;

void Tavik_StaticCorona::UpdateCorona() {
    Tavik_Corona_Handler& pool = Tavik_Corona_System::s_xHandler;
    if (m_iTexture == -1) {
        pool.DestroyCorona(m_iCorona);
        return;
    }
    // The live corona is created on the first update. If the pool has none to give, the handle
    // stays -1 and the next update tries again.
    if (m_iCorona == -1) {
        m_iCorona = pool.CreateCorona();
        if (m_iCorona == -1) {
            return;
        }
    }
    Tavik_Corona* const corona = pool.GetCorona(m_iCorona);
    if (corona == nullptr) {
        return;
    }
    corona->m_xPosition = m_xPosition;
    corona->m_uFlags |= Tavik_Corona::FLAG_UPDATED_THIS_FRAME;
    corona->m_xDirection = m_xDirection;
    corona->m_fSize = m_fSize;
    corona->m_iTextureIndex = m_iTexture;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        corona->m_afColour[channel] = m_afColour[channel];
    }
    // Each row pairs a record flag with the corona flag it controls. Clear bits are carried over
    // too, so a flag taken off the record also leaves the live corona.
    const uint32_t mapped[4][2] = {{FLAG_DIRECTIONAL, Tavik_Corona::FLAG_DIRECTIONAL},
                                   {FLAG_IGNORES_DISTANCE, Tavik_Corona::FLAG_IGNORES_DISTANCE},
                                   {FLAG_NO_NEAR_FADE, Tavik_Corona::FLAG_NO_NEAR_FADE},
                                   {FLAG_MODULE_CULLING, Tavik_Corona::FLAG_LINKED_TO_MODULES}};
    for (const auto& pair : mapped) {
        if ((m_uFlags & pair[0]) == 0) {
            corona->m_uFlags &= ~pair[1];
            continue;
        }
        // The module list is calculated only when the flag goes from clear to set, so this test
        // must come before the bit is set below.
        if (pair[1] == Tavik_Corona::FLAG_LINKED_TO_MODULES && (corona->m_uFlags & pair[1]) == 0) {
            corona->CalculateModuleList();
        }
        corona->m_uFlags |= pair[1];
    }
}

bool Tavik_StaticCorona_Handler::IncreaseAllocation(uint32_t count) {
    // Written as a subtraction because m_uCount + count could wrap and pass as a small size.
    if (count > std::numeric_limits<uint32_t>::max() - m_uCount) {
        return false;
    }
    Tavik_StaticCorona* const records = new (std::nothrow) Tavik_StaticCorona[m_uCount + count];
    if (records == nullptr) {
        return false;
    }
    // The old array is replaced only after the copy, so a failed allocation leaves it intact.
    // Growth moves the records, which ends the validity of pointers from GetCorona.
    for (uint32_t index = 0; index < m_uCount; ++index) {
        records[index] = m_pxRecords[index];
    }
    delete[] m_pxRecords;
    m_pxRecords = records;
    m_uCount += count;
    return true;
}

// Returns the index of the first new record: with 5 held and a count of 3 it returns 5, and
// records 5 to 7 are in use.
int32_t Tavik_StaticCorona_Handler::AllocateOnLoad(uint32_t count) {
    const uint32_t first = m_uCount;
    if (!IncreaseAllocation(count)) {
        return -1;
    }
    for (uint32_t index = first; index < m_uCount; ++index) {
        m_pxRecords[index].m_uFlags &= ~Tavik_StaticCorona::FLAG_FREE;
    }
    return static_cast<int32_t>(first);
}

Tavik_StaticCorona* Tavik_StaticCorona_Handler::GetCorona(uint32_t index) {
    if (m_pxRecords == nullptr || index >= m_uCount || (m_pxRecords[index].m_uFlags & Tavik_StaticCorona::FLAG_FREE) != 0) {
        return nullptr;
    }
    return &m_pxRecords[index];
}

// Leaves a null array and a count of 0, so calling it again does nothing.
void Tavik_StaticCorona_Handler::Free() {
    for (uint32_t index = 0; index < m_uCount; ++index) {
        Tavik_StaticCorona& record = m_pxRecords[index];
        if ((record.m_uFlags & Tavik_StaticCorona::FLAG_FREE) == 0 && record.m_iCorona != -1) {
            Tavik_Corona_System::s_xHandler.DestroyCorona(record.m_iCorona);
        }
    }
    delete[] m_pxRecords;
    m_pxRecords = nullptr;
    m_uCount = 0;
}

void Tavik_StaticCorona_System::Initialise() {
    s_xHandler.Free();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CRNA"), &Tavik_RunChunkReader<Tavik_Chunk_Corona>);
}

void Tavik_StaticCorona_System::Shutdown() { s_xHandler.Free(); }

// Coronas live for one level: the placed ones go first, then the pool is emptied for every owner.
void Tavik_StaticCorona_System::Reset() {
    // In the other order, Free would pass on handles from before the pool was emptied.
    s_xHandler.Free();
    Tavik_Corona_System::s_xHandler.Reset();
}
