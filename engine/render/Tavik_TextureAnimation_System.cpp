#include "engine/render/Tavik_TextureAnimation_System.h"

void Tavik_TextureAnimation_System::Initialise() {}
void Tavik_TextureAnimation_System::Shutdown() {}
void Tavik_TextureAnimation_System::Reset() {}
