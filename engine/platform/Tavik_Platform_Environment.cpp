// The console halves that reach the level-geometry renderer: the module handler's drawing, the environment
// system's reset, shutdown and update, and the resource-file chunk's level geometry.
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/platform/Tavik_GX_Environment.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"

void Tavik_Module_Handler::Platform_Render() { Tavik_GX_Environment::Render(false); }

void Tavik_Environment_System::Platform_Reset() { Tavik_GX_Environment::Reset(); }

void Tavik_Environment_System::Platform_Shutdown() { Tavik_GX_Environment::Shutdown(); }

void Tavik_Environment_System::Platform_Update() { Tavik_GX_Environment::Update(); }

bool Tavik_Chunk_ResourceFile::Platform_LoadLevelGeometry(const uint8_t* pucBytes, uint32_t uSize) {
    return Tavik_GX_Environment::Initialise(pucBytes, uSize);
}
