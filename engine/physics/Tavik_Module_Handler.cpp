#include "engine/physics/Tavik_Module_Handler.h"

void Tavik_Module_Handler::Project_UpdateLinkedInListForPlayers() {}
