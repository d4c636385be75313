#include "game/actors/KX_BoundingBox_System.h"

const Tavik_Collision_Object* KX_BoundingBox_System::GetDynamicBoundingBox(int32_t /*index*/, uint32_t /*shapeHash*/,
                                                                           uint32_t /*guid*/) {
    return nullptr;
}
