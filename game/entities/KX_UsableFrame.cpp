/*
 * Converts orientations to yaw or quaternion form, keeps yaw sums within one turn, and carries a
 * volume from an object's frame into the world.
 */
#include "game/entities/KX_UsableFrame.h"

#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Quat.h"

namespace KX_UsableFrame {

float YawOf(const Tavik_Matrix_3x3& orientation) {
    Tavik_Euler_3 angles;
    angles.FromMatrix(orientation);
    return angles.y;
}

Tavik_Quat QuatOf(const Tavik_Matrix_3x3& orientation) {
    return Tavik_Quat::FromRotationMatrix(orientation);
}

float AddYaw(float yaw, float turn) {
    float result = yaw + turn;
    // A sum of 7.0 becomes about 0.717; exactly one full turn is left as it is.
    if (result > kFullTurn) {
        result -= kFullTurn;
    }
    return result;
}

float SubtractYaw(float yaw, float turn) {
    float result = yaw - turn;
    if (result < 0.0f) {
        result += kFullTurn;
    }
    return result;
}

Tavik_OrientedVolume VolumeToWorld(const Tavik_OrientedVolume& volume, const Tavik_Vector_3& centre,
                                   const Tavik_Matrix_3x3& orientation, const Tavik_Vector_3& position) {
    Tavik_OrientedVolume world = volume;
    // The centre is turned before the position is added; the box itself only shifts, and its turn
    // is held in m_xOrientation.
    world.m_xBox.Translate(orientation.Transform(centre) + position);
    world.m_xOrientation = QuatOf(orientation) * volume.m_xOrientation;
    return world;
}

}  // namespace KX_UsableFrame
