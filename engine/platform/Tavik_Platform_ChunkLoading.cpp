// The console half of the chunk loader: scratch memory for readers and the home-button pause.
#include "engine/resource/Tavik_ChunkLoading_System.h"

#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"

void* Tavik_ChunkLoading_System::Platform_GetTempChunkMemory(uint32_t uSize) { return Tavik_Malloc(uSize); }

void Tavik_ChunkLoading_System::Platform_ReturnTempChunkMemory(void* pBlock) { Tavik_Free(pBlock); }

bool Tavik_ChunkLoading_System::Platform_ShouldPauseLoading() {
    return s_pxProgressDisplay != nullptr && Tavik_Wii_HomeButtonMenu::IsActive();
}
