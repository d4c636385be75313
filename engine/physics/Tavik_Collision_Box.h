// A collision box made from explicit bounds: flat axes are thickened and the bounding-sphere radius
// reaches the box's corners.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/physics/Tavik_Collision_Object.h"

class Tavik_Collision_Box : public Tavik_Collision_Object {
public:
    Tavik_Collision_Box(float fMinX, float fMaxX, float fMinY, float fMaxY, float fMinZ, float fMaxZ);
    explicit Tavik_Collision_Box(const Tavik_Bounding_Box& xBox);

    // Stores the bounds, thickens flat axes (ResetBB) and sets the radius to the distance from the
    // box centre to its maximum corner.
    void ChangeBB(const Tavik_Bounding_Box& xBox);
};
