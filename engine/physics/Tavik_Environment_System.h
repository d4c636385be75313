// Environments: the record of each loaded level as the engine sees it (its name, the descriptions of its
// modules and its start positions), kept in a registry keyed by the hash of the name, with one current
// environment that the module system and the game's join and respawn code read.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

// Three words per module, read from the level's module list.
struct Tavik_Environment_Module {
    // Low 6 bits: the bit of the environment's linked-group mask the module sets when newly linked in.
    uint32_t m_uGroup = 0;
    // ORed into the environment's linked flags when the module is linked in.
    uint32_t m_uLinkedFlags = 0;
    // Module flags (MODULE_FLAG_*).
    uint32_t m_uFlags = 0;

    static constexpr uint32_t MODULE_FLAG_SCENERY = 0x2;
    bool IsScenery() const { return (m_uFlags & MODULE_FLAG_SCENERY) != 0; }
};

// A place where a player can start.
struct Tavik_Environment_StartPosition {
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    // Stored with the start position by newer level files; nothing reads it yet.
    uint32_t m_uValue = 0;
};

class Tavik_Environment {
public:
    // Where a start position that was never set stands.
    static constexpr float kDefaultStartHeight = -0.2f;

    // The start position and orientation of a slot; null when the index is not below the count.
    const Tavik_Vector_3* GetStartPosition(int32_t iIndex) const;
    const Tavik_Matrix_3x3* GetStartOrientation(int32_t iIndex) const;
    // The whole record of a slot; null when the index is not below the count.
    Tavik_Environment_StartPosition* GetStartPositionRecord(int32_t iIndex);
    int32_t GetNumStartPositions() const { return m_iNumStartPositions; }
    // Makes the start-position array iCount entries long: entries already held keep their values, new
    // ones are the default (identity orientation, position (0, -0.2, 0), value 0). False, with the array
    // unchanged, when the memory cannot be had.
    bool ResizeStartPositions(int32_t iCount);

    // Gives the environment iCount zeroed module descriptions of its own (any earlier ones are freed).
    // False, with no descriptions, when the memory cannot be had.
    bool AllocateModuleDescriptions(int32_t iCount);
    int32_t GetNumModules() const { return m_iNumModules; }
    // The description of a module; null when the index is outside the descriptions.
    Tavik_Environment_Module* GetModuleDescription(int32_t iIndex);
    const Tavik_Environment_Module* GetModuleDescription(int32_t iIndex) const;

    // Frees the descriptions (when they belong to the environment), the start positions and the name.
    void Free();

    Tavik_Environment() = default;
    // An environment owns its arrays, whichever way its registry node goes.
    ~Tavik_Environment() { Free(); }
    Tavik_Environment(const Tavik_Environment&) = delete;
    Tavik_Environment& operator=(const Tavik_Environment&) = delete;

    Tavik_String m_xName;
    int32_t m_iNumModules = 0;
    Tavik_Environment_Module* m_pxModuleDescriptions = nullptr;
    int32_t m_iNumStartPositions = 0;
    Tavik_Environment_StartPosition* m_pxStartPositions = nullptr;
    bool m_bDescriptionsAllocated = false;
    // Per-frame accumulators written by the module link walk and cleared by the system's Update.
    uint32_t m_uLinkedFlags = 0;
    uint32_t m_uLinkedGroupMask = 0;
};

class Tavik_Environment_System {
public:
    static void Initialise();
    static void Shutdown();
    // Between levels: every environment is freed and there is no current environment.
    static void Reset();
    // Once per frame: clears the current environment's accumulators (nothing without one).
    static void Update();

    // The environment of that name, created when missing (and made current when none is). Names that
    // hash alike name one environment. Null only when it is missing and the registry is read-only, or
    // when memory runs out.
    static Tavik_Environment* CreateEnvironment(const char* pszName);

    // The console half: the level geometry's release and update.
    static void Platform_Reset();
    static void Platform_Shutdown();
    static void Platform_Update();

    static Tavik_TemplateHashTree<Tavik_Environment> s_xEnvironmentTree;
    static Tavik_Environment* s_pxCurrentEnvironment;
};
