/*
 * Scales quaternions to unit length, turns vectors by them, and converts between them and an axis
 * with an angle, a pair of directions or a 3x3 matrix. Rotate and ToMatrix use the components as
 * they stand, so the quaternion must already have unit length. Of the conversions into a
 * quaternion, only RotationFromAToB normalises its result; the others rely on a unit axis or an
 * orthonormal matrix.
 */
#include "engine/core/Tavik_Quat.h"

#include <cmath>

float Tavik_Quat::Normalise() {
    const float fLength = std::sqrt(LengthSquared());
    if (fLength > 0.0f) {
        x /= fLength;
        y /= fLength;
        z /= fLength;
        w /= fLength;
    }
    return fLength;
}

bool Tavik_Quat::NormaliseAnySize() {
    const float fLargest = std::fmax(std::fmax(std::fabs(x), std::fabs(y)), std::fmax(std::fabs(z), std::fabs(w)));
    if (!(fLargest > 0.0f)) {
        return false;
    }
    // Divided by its largest component first, it lies between 1 and 2 long, whatever it was.
    x /= fLargest;
    y /= fLargest;
    z /= fLargest;
    w /= fLargest;
    // The squares of (0, 3e30, 0, 4e30) would overflow; divided by 4e30 it is (0, 0.75, 0, 1), of
    // length 1.25, and ends as (0, 0.6, 0, 0.8).
    Normalise();
    return true;
}

Tavik_Vector_3 Tavik_Quat::Rotate(const Tavik_Vector_3& xV) const {
    const Tavik_Vector_3 xU(x, y, z);
    // For a unit quaternion, v + w t + u x t with t = 2 (u x v) equals the full product. A quarter
    // turn about z, (0, 0, 0.707, 0.707), gives (1, 0, 0) a t of (0, 1.414, 0) and the result (0,
    // 1, 0).
    const Tavik_Vector_3 xT = xU.Cross(xV) * 2.0f;
    return xV + xT * w + xU.Cross(xT);
}

void Tavik_Quat::FromAxisAngle(const Tavik_Vector_3& xAxis, float fAngle) {
    const float fHalf = 0.5f * fAngle;
    const float fSin = std::sin(fHalf);
    Set(xAxis.x * fSin, xAxis.y * fSin, xAxis.z * fSin, std::cos(fHalf));
}

float Tavik_Quat::ToRotation(Tavik_Vector_3& xAxis) const {
    xAxis.Set(x, y, z);
    if (xAxis.LengthSquared() < 0.000001f) {
        xAxis.y = 1.0f;
        return 0.0f;
    }
    xAxis.Normalise();
    // A slightly unnormalised quaternion can carry |w| just above 1; acos would give NaN there.
    const float fW = w > 1.0f ? 1.0f : (w < -1.0f ? -1.0f : w);
    float fAngle = 2.0f * std::acos(fW);
    const float fPi = 3.14159265f;
    // acos gives 0 to pi, so the doubled angle can reach 2 pi; w = -0.707 gives 4.71, brought back
    // to -1.57 about the same axis.
    if (fAngle > fPi) {
        fAngle -= 2.0f * fPi;
    }
    return fAngle;
}

void Tavik_Quat::RotationFromAToB(const Tavik_Vector_3& xA, const Tavik_Vector_3& xB) {
    const float fDot = xA.Dot(xB);
    const Tavik_Vector_3 xCross = xA.Cross(xB);
    // a x b is sin(angle) long and this is 1 + cos(angle); their ratio is the tangent of the half
    // angle, so normalising is enough. From x to y, (0, 0, 1, 1) becomes (0, 0, 0.707, 0.707).
    const float fW = 1.0f + fDot;
    // Opposite vectors have no rotation axis of their own. Rounding rarely makes their dot product
    // exactly -1 (it lands a little either side), so anything that leaves (a x b, 1 + d) all but
    // zero counts as opposite; normalising that rounding noise would give a wrong rotation.
    if (fDot <= -1.0f || xCross.LengthSquared() + fW * fW <= 1e-12f) {
        // (z, 0, -x) is at right angles to a but shrinks towards zero as a nears the y axis, where
        // the x axis serves instead.
        if (std::fabs(xA.y) > 0.999f) {
            Set(-xA.y, 0.0f, 0.0f, 0.0f);
        } else {
            Set(xA.z, 0.0f, -xA.x, 0.0f);
        }
    } else {
        Set(xCross.x, xCross.y, xCross.z, fW);
    }
    Normalise();
}

Tavik_Matrix_3x3 Tavik_Quat::ToMatrix() const {
    const float fXX = x * x;
    const float fYY = y * y;
    const float fZZ = z * z;
    const float fXY = x * y;
    const float fXZ = x * z;
    const float fYZ = y * z;
    const float fWX = w * x;
    const float fWY = w * y;
    const float fWZ = w * z;
    return {1.0f - 2.0f * (fYY + fZZ), 2.0f * (fXY - fWZ),        2.0f * (fXZ + fWY),
            2.0f * (fXY + fWZ),        1.0f - 2.0f * (fXX + fZZ), 2.0f * (fYZ - fWX),
            2.0f * (fXZ - fWY),        2.0f * (fYZ + fWX),        1.0f - 2.0f * (fXX + fYY)};
}

void Tavik_Quat::FromMatrix(const Tavik_Matrix_3x3& xMatrix) {
    const float(&m)[3][3] = xMatrix.m;
    const float fTrace = m[0][0] + m[1][1] + m[2][2];
    // Work from the largest of w, x, y, z so the square root's argument stays well away from zero.
    if (fTrace > 0.0f) {
        // A rotation's trace is 4 w w - 1, so fS is 4 w, and each difference of mirrored elements
        // is 4 w times one component.
        const float fS = std::sqrt(fTrace + 1.0f) * 2.0f;
        Set((m[2][1] - m[1][2]) / fS, (m[0][2] - m[2][0]) / fS, (m[1][0] - m[0][1]) / fS, 0.25f * fS);
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float fS = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        Set(0.25f * fS, (m[0][1] + m[1][0]) / fS, (m[0][2] + m[2][0]) / fS, (m[2][1] - m[1][2]) / fS);
    } else if (m[1][1] > m[2][2]) {
        const float fS = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        Set((m[0][1] + m[1][0]) / fS, 0.25f * fS, (m[1][2] + m[2][1]) / fS, (m[0][2] - m[2][0]) / fS);
    } else {
        const float fS = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        Set((m[0][2] + m[2][0]) / fS, (m[1][2] + m[2][1]) / fS, 0.25f * fS, (m[1][0] - m[0][1]) / fS);
    }
}

Tavik_Quat Tavik_Quat::FromRotationMatrix(const Tavik_Matrix_3x3& xMatrix) {
    constexpr float kSmallestRootable = 1e-15f;
    const float(&m)[3][3] = xMatrix.m;
    Tavik_Quat result;
    const float fTrace = m[0][0] + m[1][1] + m[2][2];
    if (fTrace > 0.0f) {
        const float fRoot = std::sqrt(fTrace + 1.0f);
        result.w = fRoot * 0.5f;
        const float fScale = 0.5f / fRoot;
        result.x = (m[2][1] - m[1][2]) * fScale;
        result.y = (m[0][2] - m[2][0]) * fScale;
        result.z = (m[1][0] - m[0][1]) * fScale;
        return result;
    }
    int i = 0;
    if (m[1][1] > m[0][0]) {
        i = 1;
    }
    if (m[2][2] > m[i][i]) {
        i = 2;
    }
    // i, j and k run cyclically, so one set of formulas serves all three diagonal cases; i = 2
    // gives j = 0 and k = 1.
    static constexpr int kNext[3] = {1, 2, 0};
    const int j = kNext[i];
    const int k = kNext[j];
    const float fValue = m[i][i] - m[j][j] - m[k][k] + 1.0f;
    const float fRoot = fValue > kSmallestRootable ? std::sqrt(fValue) : 0.0f;
    float afQ[3] = {};
    afQ[i] = fRoot * 0.5f;
    // A zero root gives a zero scale, not a division by zero.
    const float fScale = fRoot > 0.0f ? 0.5f / fRoot : 0.0f;
    result.w = (m[k][j] - m[j][k]) * fScale;
    afQ[j] = (m[j][i] + m[i][j]) * fScale;
    afQ[k] = (m[k][i] + m[i][k]) * fScale;
    result.x = afQ[0];
    result.y = afQ[1];
    result.z = afQ[2];
    return result;
}
