// Maps the module numbers of a per-module chunk (links, reverb) to loaded modules. No level supplies a
// conversion table, so a chunk applies only when it describes exactly the modules that were loaded.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ModuleIndex_Conversion {
public:
    // Valid when the chunk's module count equals the loaded count.
    static void CheckNumberOfModules(uint32_t uChunkModules, uint32_t uLoadedModules);
    // -1 when the conversion is not valid or the index is outside the modules, else the index.
    static int32_t ConvertIndex(uint32_t uIndex);
    static void ClearArray();

    static uint32_t NumberOfModules;
    static int32_t* ConversionArray;
    static bool ConversionValid;
};
