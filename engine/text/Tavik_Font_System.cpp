#include "engine/text/Tavik_Font_System.h"

bool Tavik_Font_System::s_bUsePlatformYScaleFactor = true;

void Tavik_Font_System::Initialise() {}
void Tavik_Font_System::Shutdown() {}
bool Tavik_Font_System::Print(float /*x*/, float /*y*/, uint32_t /*colour*/, uint32_t /*format*/, const char16_t* /*text*/, ...) { return false; }
