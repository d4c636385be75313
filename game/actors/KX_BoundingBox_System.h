// Actor bounding boxes.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Dynamic_Object;
class Tavik_Bounding_Box;

class KX_BoundingBox_System {
public:
    static bool GetDynamicBoundingBox(Tavik_Dynamic_Object* object, Tavik_Bounding_Box* box);
};
