#include "engine/animation/Tavik_AnimTable_System.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"

namespace {

// Tables are a few dozen rows and columns; a size beyond this is a broken file, not a table, and
// would otherwise cost a grid of that size per state at the first entry written.
constexpr uint64_t MAX_TABLE_ENTRIES = 1u << 16;

}  // namespace

Tavik_AnimTable_Handler Tavik_AnimTable_System::s_xHandler;
Tavik_AnimTable_System::ProjectHooks Tavik_AnimTable_System::s_xProjectHooks = {
    &Tavik_AnimTable_System::Project_ConvertHashToAnimState,
};

// ---- Tavik_AnimTable ------------------------------------------------------------------------------------

Tavik_AnimTable::~Tavik_AnimTable() { FreeGrids(); }

uint32_t Tavik_AnimTable::GetEntry(uint32_t uState, uint32_t uRow, uint32_t uColumn) const {
    if (uState >= m_uNumStates || uState >= MAX_STATES || uRow >= m_uNumRows || uColumn >= m_uNumColumns ||
        m_apuStateGrids[uState] == nullptr) {
        return OUTSIDE_ENTRY;
    }
    return m_apuStateGrids[uState][uRow][uColumn];
}

bool Tavik_AnimTable::EnsureStateGrid(uint32_t uState) {
    if (uState >= MAX_STATES) {
        return false;
    }
    if (m_apuStateGrids[uState] != nullptr) {
        return true;
    }
    if (m_uNumStates < uState + 1) {
        m_uNumStates = uState + 1;
    }
    // A table without rows or columns has no entry to hold; every read of it is outside anyway.
    if (m_uNumRows == 0 || m_uNumColumns == 0) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    uint32_t** const ppuRows = new (std::nothrow) uint32_t*[m_uNumRows];
    uint32_t* const puEntries = new (std::nothrow) uint32_t[size_t(m_uNumRows) * m_uNumColumns]();
    Tavik_ResourceAllocator::PopResource();
    if (ppuRows == nullptr || puEntries == nullptr) {
        delete[] ppuRows;
        delete[] puEntries;
        return false;
    }
    // One block holds every row; the row pointers index into it.
    for (uint32_t uRow = 0; uRow < m_uNumRows; ++uRow) {
        ppuRows[uRow] = puEntries + size_t(uRow) * m_uNumColumns;
    }
    m_apuStateGrids[uState] = ppuRows;
    return true;
}

bool Tavik_AnimTable::SetEntry(uint32_t uState, uint32_t uRow, uint32_t uColumn, uint32_t uValue) {
    if (!EnsureStateGrid(uState) || uRow >= m_uNumRows || uColumn >= m_uNumColumns) {
        return false;
    }
    m_apuStateGrids[uState][uRow][uColumn] = uValue;
    return true;
}

void Tavik_AnimTable::FreeGrids() {
    for (uint32_t** &ppuGrid : m_apuStateGrids) {
        if (ppuGrid != nullptr) {
            delete[] ppuGrid[0];
            delete[] ppuGrid;
            ppuGrid = nullptr;
        }
    }
    m_uNumStates = 0;
}

// ---- Tavik_AnimTable_Handler ----------------------------------------------------------------------------

Tavik_AnimTable_Handler::~Tavik_AnimTable_Handler() { ReleaseAll(); }

Tavik_AnimTable* Tavik_AnimTable_Handler::AddNewTable(uint32_t uHash, uint32_t uRows, uint32_t uColumns) {
    if (m_xTables.IsReadOnly() || m_xTables.GetDataByHash(uHash) != nullptr ||
        uint64_t(uRows) * uColumns > MAX_TABLE_ENTRIES) {
        return nullptr;
    }
    Tavik_AnimTable* const pxTable = m_xTables.AddNode(uHash);
    if (pxTable != nullptr) {
        pxTable->m_uTableHash = uHash;
        pxTable->m_uNumRows = uRows;
        pxTable->m_uNumColumns = uColumns;
    }
    return pxTable;
}

void Tavik_AnimTable_Handler::ReleaseAll() {
    const bool bWasReadOnly = m_xTables.IsReadOnly();
    m_xTables.SetReadOnly(true);
    // Freeing a node destroys its table and with it the grids.
    m_xTables.Clear();
    m_xTables.SetReadOnly(bWasReadOnly);
}

// ---- Tavik_AnimTable_System -----------------------------------------------------------------------------

void Tavik_AnimTable_System::Initialise() {}

void Tavik_AnimTable_System::Reset() { s_xHandler.ReleaseAll(); }

void Tavik_AnimTable_System::Shutdown() { s_xHandler.ReleaseAll(); }

uint32_t Tavik_AnimTable_System::ConvertHashToAnimState(uint32_t uStateHash) {
    const int32_t iState = s_xProjectHooks.pfnProject_ConvertHashToAnimState(uStateHash);
    return iState == -1 ? 0u : static_cast<uint32_t>(iState);
}
