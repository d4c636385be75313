#include "engine/core/Tavik_FileAccess.h"

void Tavik_FileAccess::Initialise() {}
void Tavik_FileAccess::Shutdown() {}
