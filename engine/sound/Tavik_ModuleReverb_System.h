// Reverb per level module: the reverb type of every loaded module and one word the level stores with
// them. The reverb itself is applied by the sound system once it is built; this store keeps the data.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ModuleReverb_System {
public:
    static void Initialise();
    static void Shutdown();
    // Frees the per-module data (between levels).
    static void Reset();

    // Makes room for one reverb type per module, all 0 (any earlier data freed). False when memory
    // runs out.
    static bool AllocateModuleData(int32_t iNumModules);
    // Nothing outside the modules.
    static void SetModuleReverbType(int32_t iModule, uint32_t uType);
    // 0 outside the modules.
    static uint32_t GetModuleReverbType(int32_t iModule);
    static int32_t GetNumModules() { return s_iNumModules; }

    // The word the module-reverb chunk's header carries with the types.
    static uint32_t s_uFirstWord;

private:
    static uint32_t* s_puReverbTypes;
    static int32_t s_iNumModules;
};
