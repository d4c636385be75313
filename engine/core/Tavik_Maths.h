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

class Tavik_Bounding_Box;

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

    // The angle moved by whole turns to within one turn above fLow ([fLow, fLow + 2 pi), the top end
    // reached only by rounding), in one step however many turns away it is: subtracting a turn at a time
    // would never end on an infinite angle, nor on one so large that a turn no longer changes it. An
    // angle that is not finite counts as 0.
    static float WrapAngle(float fAngle, float fLow);

    // How many whole steps of fStep fit in fLength, held to 0 to iMaxSteps: the count for a run laid
    // piece by piece, where a length or a step from a file may be anything. Counting first means a step
    // too small to change the length, or an infinite length, still gives a run that ends. A step that is
    // not above 0, or a length or step that is not a number, gives 0.
    static int32_t WholeStepsWithin(float fLength, float fStep, int32_t iMaxSteps);

    // The orientation looking along xDirection: its columns are the right, up and forward axes, with
    // forward the direction normalised and right horizontal. A zero direction gives the identity.
    static void OrientationFromDirection(Tavik_Matrix_3x3& xMatrix, const Tavik_Vector_3& xDirection);

    // ---- Ray primitives: every ray test of the engine rests on these. Distances are in units of the
    // direction's length; no maximum distance is applied here, callers compare with their own.

    // True when the ray's line passes within fRadius of the centre, in front of or around the origin.
    // *pfDistance (when given) receives the entry distance, 0 when the origin is inside the sphere.
    // The trailing flag is not used.
    static bool RayIntersectsSphere(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                    const Tavik_Vector_3& xCentre, float fRadius, float* pfDistance,
                                    bool bFlag = false);
    // The distance along the ray's line to the triangle (edges and corners included), or 1.0e30 when
    // the line misses it or runs parallel to its plane. Negative distances (a triangle behind the
    // origin) are returned as they are. *pbFrontFacing (when given) is set on a hit: true when the ray
    // meets the side towards which (P1 − P0) × (P2 − P0) points.
    static float RayIntersectsTri(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                  const Tavik_Vector_3& xP0, const Tavik_Vector_3& xP1, const Tavik_Vector_3& xP2,
                                  bool* pbFrontFacing);
    static constexpr float NO_TRI_HIT = 1.0e30f;
    // True when the ray meets the box. From inside: distance 0, point = origin, started inside, normal
    // = −direction. Otherwise the entry distance, point, and the unit normal of the entry face (against
    // the ray). Every output pointer may be null.
    static bool RayIntersectsBoundingBox(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                         const Tavik_Bounding_Box& xBox, float* pfDistance, Tavik_Vector_3* pxPoint,
                                         bool* pbStartedInside, Tavik_Vector_3* pxNormal);
};
