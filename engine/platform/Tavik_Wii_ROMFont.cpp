#include "engine/platform/Tavik_Wii_ROMFont.h"

void Tavik_Wii_ROMFont::Initialise() {}
