// Animation tables: per character, a grid of clip name hashes for each animation state, rows and
// columns chosen by the game's actors. Filled by the ATBL and ATEX chunks, found by table hash.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_TemplateHashTree.h"

class Tavik_AnimTable {
public:
    static constexpr uint32_t MAX_STATES = 8;
    // What a read outside the table gives; readers treat it like an empty entry.
    static constexpr uint32_t OUTSIDE_ENTRY = 0xDB3;

    Tavik_AnimTable() = default;
    ~Tavik_AnimTable();
    Tavik_AnimTable(const Tavik_AnimTable&) = delete;
    Tavik_AnimTable& operator=(const Tavik_AnimTable&) = delete;

    // The clip hash at (state, row, column); 0 for no clip, OUTSIDE_ENTRY outside the table.
    uint32_t GetEntry(uint32_t uState, uint32_t uRow, uint32_t uColumn) const;
    // Writes one entry of states 0..7, creating the state's grid (all 0) on first use; entries
    // outside the rows and columns are dropped. False when nothing was written.
    bool SetEntry(uint32_t uState, uint32_t uRow, uint32_t uColumn, uint32_t uValue);
    // Makes sure the state has a grid (states 0..7). False when it has none afterwards.
    bool EnsureStateGrid(uint32_t uState);
    bool HasStateGrid(uint32_t uState) const { return uState < MAX_STATES && m_apuStateGrids[uState] != nullptr; }
    // Frees every grid; the sizes stay.
    void FreeGrids();

    uint32_t m_uTableHash = 0;
    uint32_t** m_apuStateGrids[MAX_STATES] = {};  // per state: m_uNumRows row pointers, or null
    uint32_t m_uNumStates = 0;                     // one more than the highest state with a grid
    uint32_t m_uNumRows = 0;
    uint32_t m_uNumColumns = 0;
};

class Tavik_AnimTable_Handler {
public:
    Tavik_AnimTable_Handler() = default;
    ~Tavik_AnimTable_Handler();
    Tavik_AnimTable_Handler(const Tavik_AnimTable_Handler&) = delete;
    Tavik_AnimTable_Handler& operator=(const Tavik_AnimTable_Handler&) = delete;

    // Null when a table with the hash exists or the registry is being released.
    Tavik_AnimTable* AddNewTable(uint32_t uHash, uint32_t uRows, uint32_t uColumns);
    Tavik_AnimTable* GetDataByHash(uint32_t uHash) { return m_xTables.GetDataByHash(uHash); }
    // Frees every table and empties the registry.
    void ReleaseAll();

    Tavik_TemplateHashTree<Tavik_AnimTable> m_xTables;
};

class Tavik_AnimTable_System {
public:
    static void Initialise();
    static void Reset();
    static void Shutdown();

    // The game's state number (0 to 7) for a state hash, -1 for an unknown one (game hook).
    static int32_t Project_ConvertHashToAnimState(uint32_t uStateHash);
    // The hook's answer (called through s_xProjectHooks) with -1 turned into 0.
    static uint32_t ConvertHashToAnimState(uint32_t uStateHash);

    // The game's hooks, replaceable by tests (Tavik_ProjectHooksOverride).
    struct ProjectHooks {
        int32_t (*pfnProject_ConvertHashToAnimState)(uint32_t uStateHash);
    };
    static ProjectHooks s_xProjectHooks;

    static Tavik_AnimTable_Handler s_xHandler;
};
