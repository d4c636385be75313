#include "game/core/KX_LoadEnvironment.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"

const char* KX_LoadEnvironment::DefaultFileToLoad{};

bool KX_LoadEnvironment::Load() {
    if (DefaultFileToLoad == nullptr || DefaultFileToLoad[0] == '\0') {
        return false;
    }
    return Tavik_ChunkLoading_System::LoadTavikFile(DefaultFileToLoad, nullptr);
}
