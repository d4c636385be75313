#include "game/actors/KX_BoundingBox_System.h"

bool KX_BoundingBox_System::GetDynamicBoundingBox(Tavik_Dynamic_Object* /*object*/, Tavik_Bounding_Box* /*box*/) { return false; }
