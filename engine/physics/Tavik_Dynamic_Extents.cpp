#include "engine/physics/Tavik_Dynamic_Extents.h"

void Tavik_Dynamic_Extents::SetExtentsHandler(Tavik_ExtentsHandler /*handler*/) {}
