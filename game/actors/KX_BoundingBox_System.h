// The game's fixed table of collision boxes for everything that moves through the engine's dynamics
// (characters standing and crouched, creatures, armoured suits, projectiles, vehicles) and the handler
// through which the engine asks for an object's box.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/physics/Tavik_Collision_Box.h"

class Tavik_Collision_Object;

class KX_BoundingBox_System {
public:
    static constexpr int32_t kNumBoxes = 28;
    // The box index of an object that has no predefined box.
    static constexpr int32_t kNoBox = -1;

    // Rows a caller names by meaning rather than by number.
    static constexpr int32_t kHumanoidStanding = 0;
    static constexpr int32_t kHumanoidCrouched = 1;
    static constexpr int32_t kPlayerStanding = 2;
    static constexpr int32_t kPlayerCrouched = 3;
    static constexpr int32_t kSmallProjectile = 4;
    static constexpr int32_t kSmallStanding = 24;
    static constexpr int32_t kSmallCrouched = 25;

    // The engine's extents handler: a predefined row when the index names one, else the collision of
    // the shape, else that of the skin of the game physical object with that GUID, else row 0.
    // Never null.
    static const Tavik_Collision_Object* GetDynamicBoundingBox(int32_t index, uint32_t shapeHash, uint32_t guid);
    // That row of the table, unchecked: callers pass 0..27.
    static Tavik_Collision_Box* GetPredefinedDynamicExtents(int32_t index);
    // The standing twin of a crouched box (1 → 0, 3 → 2, 25 → 24); any other index unchanged.
    static int32_t GetStandingBBIdx(int32_t index);
    // The crouched twin of a standing box (0 → 1, 2 → 3, 24 → 25); any other index unchanged.
    static int32_t GetCrouchedBBIdx(int32_t index);

    static Tavik_Collision_Box s_axCollisionBoxes[kNumBoxes];
};
