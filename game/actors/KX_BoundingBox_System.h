// Actor bounding boxes.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Collision_Object;

class KX_BoundingBox_System {
public:
    static const Tavik_Collision_Object* GetDynamicBoundingBox(int32_t index, uint32_t shapeHash, uint32_t guid);
};
