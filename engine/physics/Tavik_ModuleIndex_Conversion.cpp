/*
 * Decides whether per-module chunk data fits the loaded level; CheckNumberOfModules has to run
 * first, because ConvertIndex refuses every index until the counts have matched.
 */
#include "engine/physics/Tavik_ModuleIndex_Conversion.h"

uint32_t Tavik_ModuleIndex_Conversion::NumberOfModules = 0;
int32_t* Tavik_ModuleIndex_Conversion::ConversionArray = nullptr;
bool Tavik_ModuleIndex_Conversion::ConversionValid = false;

void Tavik_ModuleIndex_Conversion::CheckNumberOfModules(uint32_t uChunkModules, uint32_t uLoadedModules) {
    NumberOfModules = uLoadedModules;
    ConversionValid = uChunkModules == uLoadedModules;
}

int32_t Tavik_ModuleIndex_Conversion::ConvertIndex(uint32_t uIndex) {
    // With 12 modules loaded, a chunk for 10 gives -1 throughout, while a chunk for 12 passes 0 to
    // 11 unchanged.
    if (!ConversionValid || uIndex >= NumberOfModules) {
        return -1;
    }
    return static_cast<int32_t>(uIndex);
}

void Tavik_ModuleIndex_Conversion::ClearArray() {
    delete[] ConversionArray;
    ConversionArray = nullptr;
    NumberOfModules = 0;
    ConversionValid = false;
}
