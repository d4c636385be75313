#include "engine/core/Tavik_Maths.h"

void Tavik_Maths::OrientationFromDirection(Tavik_Matrix_3x3& xMatrix, const Tavik_Vector_3& xDirection) {
    Tavik_Vector_3 xForward = xDirection;
    if (xForward.Normalise() <= 0.0f) {
        // No direction to look along: a zero matrix would flatten everything it touches.
        xMatrix.SetIdentity();
        return;
    }
    Tavik_Vector_3 xRight;
    if (xForward.x == 0.0f && xForward.z == 0.0f) {
        // Straight up or down: any horizontal axis serves; take x, signed so the frame stays right-handed.
        xRight.Set(-xForward.y, 0.0f, 0.0f);
    } else {
        xRight.Set(xForward.z, 0.0f, -xForward.x);
    }
    xRight.Normalise();
    const Tavik_Vector_3 xUp = -xRight.Cross(xForward);
    xMatrix.SetColumn(0, xRight);
    xMatrix.SetColumn(1, xUp);
    xMatrix.SetColumn(2, xForward);
}
