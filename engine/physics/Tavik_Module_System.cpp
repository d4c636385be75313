#include "engine/physics/Tavik_Module_System.h"

bool Tavik_Module_System::UseModLinks = true;

void Tavik_Module_System::Initialise() {}
void Tavik_Module_System::Shutdown() {}
void Tavik_Module_System::Reset() {}
void Tavik_Module_System::Update(const void* /*pxPosition*/, const void* /*pxModule*/) {}
void Tavik_Module_System::Render() {}
