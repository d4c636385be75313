// The matrix helpers of the graphics stand-in. Matrices are row-major and act on column vectors; a 3 x 4
// matrix is a rotation (or any linear part) in its first three columns and a translation in the fourth.
#include <cmath>
#include <cstring>

#include "console/graphics.h"

namespace console::gfx {

// Builds and combines the renderer's matrices; the functions share no state and hand each result
// back through an array the caller owns. MakePerspective and MakeOrtho fill a 4 x 4 projection
// that takes view space, with the camera looking down negative z, to a depth of -1 at nearZ and 0
// at farZ. MakeLookAt yields the 3 x 4 view matrix that goes before them, and the remaining
// helpers compose, invert or transpose such 3 x 4 matrices.
void MakePerspective(float matrix[4][4], float fovYDegrees, float aspect, float nearZ, float farZ) {
    std::memset(matrix, 0, sizeof(float) * 16);
    const float halfAngle = fovYDegrees * 0.5f * 3.14159265f / 180.0f;
    const float cotangent = 1.0f / std::tan(halfAngle);
    const float depth = 1.0f / (farZ - nearZ);
    matrix[0][0] = cotangent / aspect;
    matrix[1][1] = cotangent;
    matrix[2][2] = -nearZ * depth;
    // With nearZ 1 and farZ 3, depth is 0.5: a point at z = -1 gives 0.5 - 1.5 = -1 over w = 1,
    // and one at z = -3 gives 1.5 - 1.5 = 0.
    matrix[2][3] = -(farZ * nearZ) * depth;
    matrix[3][2] = -1.0f;
}

void MakeOrtho(float matrix[4][4], float top, float bottom, float left, float right, float nearZ, float farZ) {
    std::memset(matrix, 0, sizeof(float) * 16);
    matrix[0][0] = 2.0f / (right - left);
    matrix[0][3] = -(right + left) / (right - left);
    matrix[1][1] = 2.0f / (top - bottom);
    matrix[1][3] = -(top + bottom) / (top - bottom);
    matrix[2][2] = -1.0f / (farZ - nearZ);
    // Depth is linear here because w stays 1; top, right and farZ must differ from their opposites
    // or the divisions fail.
    matrix[2][3] = -farZ / (farZ - nearZ);
    matrix[3][3] = 1.0f;
}

void MakeLookAt(float matrix[3][4], const float cameraPosition[3], const float up[3], const float target[3]) {
    // The vector runs from the target back to the camera, so the target ends up on the negative z
    // axis.
    float look[3] = {cameraPosition[0] - target[0], cameraPosition[1] - target[1], cameraPosition[2] - target[2]};
    auto normalise = [](float v[3]) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector is left as it is, which avoids a division by zero but leaves a row of
        // zeros in the matrix.
        if (length > 0.0f) {
            v[0] /= length;
            v[1] /= length;
            v[2] /= length;
        }
    };
    normalise(look);
    float right[3] = {up[1] * look[2] - up[2] * look[1], up[2] * look[0] - up[0] * look[2],
                      up[0] * look[1] - up[1] * look[0]};
    normalise(right);
    // No normalising is needed: look and right are already perpendicular unit vectors.
    const float vertical[3] = {look[1] * right[2] - look[2] * right[1], look[2] * right[0] - look[0] * right[2],
                               look[0] * right[1] - look[1] * right[0]};
    const float* rows[3] = {right, vertical, look};
    for (int row = 0; row < 3; ++row) {
        matrix[row][0] = rows[row][0];
        matrix[row][1] = rows[row][1];
        matrix[row][2] = rows[row][2];
        // Rotating the negated camera position puts the camera itself at the origin.
        matrix[row][3] = -(rows[row][0] * cameraPosition[0] + rows[row][1] * cameraPosition[1] +
                           rows[row][2] * cameraPosition[2]);
    }
}

void MakeIdentity34(float matrix[3][4]) {
    std::memset(matrix, 0, sizeof(float) * 12);
    matrix[0][0] = matrix[1][1] = matrix[2][2] = 1.0f;
}

// The result applies b first and then a, with an implied fourth row of 0 0 0 1.
void Concat34(const float a[3][4], const float b[3][4], float result[3][4]) {
    // Working in a local copy lets result be the same array as a or b.
    float product[3][4];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            product[row][column] = a[row][0] * b[0][column] + a[row][1] * b[1][column] + a[row][2] * b[2][column] +
                                   (column == 3 ? a[row][3] : 0.0f);
        }
    }
    std::memcpy(result, product, sizeof product);
}

bool Inverse34(const float m[3][4], float result[3][4]) {
    const float determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                              m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // Only an exact zero counts as singular; result is then left untouched.
    if (determinant == 0.0f) {
        return false;
    }
    const float inverse = 1.0f / determinant;
    float r[3][4];
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inverse;
    r[0][1] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]) * inverse;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inverse;
    r[1][0] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) * inverse;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inverse;
    r[1][2] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]) * inverse;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inverse;
    r[2][1] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) * inverse;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inverse;
    for (int row = 0; row < 3; ++row) {
        // The inverse translation is the old one negated and taken through the inverse linear
        // part: a scale of 2 with translation 6 becomes 0.5 with -3.
        r[row][3] = -(r[row][0] * m[0][3] + r[row][1] * m[1][3] + r[row][2] * m[2][3]);
    }
    std::memcpy(result, r, sizeof r);
    return true;
}

// Drops the translation; for a pure rotation the transpose is also its inverse.
void Transpose34(const float m[3][4], float result[3][4]) {
    float t[3][4];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            t[row][column] = m[column][row];
        }
        t[row][3] = 0.0f;
    }
    std::memcpy(result, t, sizeof t);
}

}  // namespace console::gfx
