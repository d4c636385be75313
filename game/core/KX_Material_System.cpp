#include "game/core/KX_Material_System.h"

void KX_Material_System::Initialise() {}
void KX_Material_System::Shutdown() {}
