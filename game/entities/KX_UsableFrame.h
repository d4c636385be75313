// The turns between the world frame and the frame of a usable object that rides a parent: both halves
// keep use data in the object's own frame while riding and answer queries in the world frame.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/physics/Tavik_OrientedVolume.h"

namespace KX_UsableFrame {

constexpr float kFullTurn = 6.2831855f;

// The yaw (Euler y angle) of an orientation, with the straight-up and straight-down forms.
float YawOf(const Tavik_Matrix_3x3& orientation);
// The orientation as a quaternion (trace method).
Tavik_Quat QuatOf(const Tavik_Matrix_3x3& orientation);
// Yaw sums wrap into 0 .. 2 pi by one turn at most.
float AddYaw(float yaw, float turn);
float SubtractYaw(float yaw, float turn);
// A volume held in the object's frame (box about the origin, its centre apart) in the world frame.
Tavik_OrientedVolume VolumeToWorld(const Tavik_OrientedVolume& volume, const Tavik_Vector_3& centre,
                                   const Tavik_Matrix_3x3& orientation, const Tavik_Vector_3& position);

}  // namespace KX_UsableFrame
