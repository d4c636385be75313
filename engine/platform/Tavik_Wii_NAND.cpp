#include "engine/platform/Tavik_Wii_NAND.h"

int32_t Tavik_Wii_NAND::s_eState{};

void Tavik_Wii_NAND::Initialise() {}
void Tavik_Wii_NAND::Shutdown() {}
