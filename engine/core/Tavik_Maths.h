// Named constants shared by all subsystems and building an orientation from a direction.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_AMatrix3x3.h"
#include "engine/core/Tavik_AMatrix4x4.h"
#include "engine/core/Tavik_AVector3.h"
#include "engine/core/Tavik_AVector4.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_IntVector2.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Maths {
public:
    static constexpr float PI = 3.14159265f;
    static constexpr float TWO_PI = 6.28318531f;
    static constexpr float HALF_PI = 1.57079633f;

    // Constant-initialised, so static constructors of other files may use them.
    static constexpr Tavik_Vector_2 ZeroVector2{};
    static constexpr Tavik_Vector_3 ZeroVector3{};
    static constexpr Tavik_Euler_3 ZeroEuler3{};
    static constexpr Tavik_AVector3 ZeroAVector3{};
    static constexpr Tavik_IntVector2 ZeroIntVector2{};
    static constexpr Tavik_AVector4 ZeroAVector4W0{0.0f, 0.0f, 0.0f, 0.0f};
    static constexpr Tavik_AVector4 ZeroAVector4W1{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Tavik_Matrix_3x3 IdentityMatrix3x3{};
    static constexpr Tavik_AMatrix3x3 IdentityAMatrix3x3{};
    static constexpr Tavik_AMatrix4x4 IdentityAMatrix4x4{};
    static constexpr Tavik_Quat IdentityQuat{};

    // The orientation looking along xDirection: its columns are the right, up and forward axes, with
    // forward the direction normalised and right horizontal. A zero direction gives the identity.
    static void OrientationFromDirection(Tavik_Matrix_3x3& xMatrix, const Tavik_Vector_3& xDirection);
};
