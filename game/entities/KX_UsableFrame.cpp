#include "game/entities/KX_UsableFrame.h"

#include <cmath>

#include "engine/core/Tavik_Quat.h"

namespace KX_UsableFrame {

float YawOf(const Tavik_Matrix_3x3& orientation) {
    const float(&m)[3][3] = orientation.m;
    const float sinePitch = -m[1][2];
    if (sinePitch >= 1.0f) {
        return std::atan2(m[0][1], m[2][1]);
    }
    if (sinePitch <= -1.0f) {
        return std::atan2(-m[2][0], m[0][0]);
    }
    return std::atan2(m[0][2], m[2][2]);
}

Tavik_Quat QuatOf(const Tavik_Matrix_3x3& orientation) {
    return Tavik_Quat::FromRotationMatrix(orientation);
}

float AddYaw(float yaw, float turn) {
    float result = yaw + turn;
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
    const Tavik_Vector_3 worldCentre = orientation.Transform(centre) + position;
    world.m_xBox.minX += worldCentre.x;
    world.m_xBox.maxX += worldCentre.x;
    world.m_xBox.minY += worldCentre.y;
    world.m_xBox.maxY += worldCentre.y;
    world.m_xBox.minZ += worldCentre.z;
    world.m_xBox.maxZ += worldCentre.z;
    world.m_xOrientation = QuatOf(orientation) * volume.m_xOrientation;
    return world;
}

}  // namespace KX_UsableFrame
