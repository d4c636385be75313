// A 3x3 float matrix stored row by row. As an orientation it maps a local vector v to
// (row0 . v, row1 . v, row2 . v); a child at (R, p) under a parent (M, P) stands at M x R, M x p + P.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"

class Tavik_Euler_3;

class Tavik_Matrix_3x3 {
public:
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    // Starts as the identity.
    constexpr Tavik_Matrix_3x3() = default;
    constexpr Tavik_Matrix_3x3(float f00, float f01, float f02, float f10, float f11, float f12, float f20,
                               float f21, float f22)
        : m{{f00, f01, f02}, {f10, f11, f12}, {f20, f21, f22}} {}
    // From three rows.
    constexpr Tavik_Matrix_3x3(const Tavik_Vector_3& xRow0, const Tavik_Vector_3& xRow1, const Tavik_Vector_3& xRow2)
        : m{{xRow0.x, xRow0.y, xRow0.z}, {xRow1.x, xRow1.y, xRow1.z}, {xRow2.x, xRow2.y, xRow2.z}} {}

    constexpr void SetIdentity() { *this = Tavik_Matrix_3x3(); }
    bool IsFinite() const { return GetRow(0).IsFinite() && GetRow(1).IsFinite() && GetRow(2).IsFinite(); }

    constexpr Tavik_Vector_3 GetRow(int iRow) const { return {m[iRow][0], m[iRow][1], m[iRow][2]}; }
    constexpr Tavik_Vector_3 GetColumn(int iColumn) const { return {m[0][iColumn], m[1][iColumn], m[2][iColumn]}; }
    constexpr void SetRow(int iRow, const Tavik_Vector_3& xRow) {
        m[iRow][0] = xRow.x;
        m[iRow][1] = xRow.y;
        m[iRow][2] = xRow.z;
    }
    constexpr void SetColumn(int iColumn, const Tavik_Vector_3& xColumn) {
        m[0][iColumn] = xColumn.x;
        m[1][iColumn] = xColumn.y;
        m[2][iColumn] = xColumn.z;
    }

    // (row0 . v, row1 . v, row2 . v).
    constexpr Tavik_Vector_3 Transform(const Tavik_Vector_3& xV) const {
        return {m[0][0] * xV.x + m[0][1] * xV.y + m[0][2] * xV.z, m[1][0] * xV.x + m[1][1] * xV.y + m[1][2] * xV.z,
                m[2][0] * xV.x + m[2][1] * xV.y + m[2][2] * xV.z};
    }
    // The transpose applied to v (column . v): the inverse rotation for an orthonormal matrix.
    constexpr Tavik_Vector_3 TransposeTransform(const Tavik_Vector_3& xV) const {
        return {m[0][0] * xV.x + m[1][0] * xV.y + m[2][0] * xV.z, m[0][1] * xV.x + m[1][1] * xV.y + m[2][1] * xV.z,
                m[0][2] * xV.x + m[1][2] * xV.y + m[2][2] * xV.z};
    }
    constexpr Tavik_Vector_3 operator*(const Tavik_Vector_3& xV) const { return Transform(xV); }

    constexpr Tavik_Matrix_3x3 operator*(const Tavik_Matrix_3x3& xOther) const {
        Tavik_Matrix_3x3 xResult;
        for (int iRow = 0; iRow < 3; ++iRow) {
            for (int iColumn = 0; iColumn < 3; ++iColumn) {
                xResult.m[iRow][iColumn] = m[iRow][0] * xOther.m[0][iColumn] + m[iRow][1] * xOther.m[1][iColumn] +
                                           m[iRow][2] * xOther.m[2][iColumn];
            }
        }
        return xResult;
    }
    constexpr Tavik_Matrix_3x3& operator*=(const Tavik_Matrix_3x3& xOther) {
        *this = *this * xOther;
        return *this;
    }

    constexpr Tavik_Matrix_3x3 Transposed() const {
        return {m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]};
    }
    constexpr void Transpose() { *this = Transposed(); }

    constexpr bool operator==(const Tavik_Matrix_3x3& xOther) const {
        for (int iRow = 0; iRow < 3; ++iRow) {
            for (int iColumn = 0; iColumn < 3; ++iColumn) {
                if (m[iRow][iColumn] != xOther.m[iRow][iColumn]) {
                    return false;
                }
            }
        }
        return true;
    }
    constexpr bool operator!=(const Tavik_Matrix_3x3& xOther) const { return !(*this == xOther); }

    // Ry(yaw) x Rx(pitch) x Rz(roll), with c and s the cosines and sines of the angles:
    // row 0 (cy cz + sx sy sz, -cy sz + sx sy cz, cx sy), row 1 (cx sz, cx cz, -sx),
    // row 2 (-sy cz + sx cy sz, sy sz + sx cy cz, cx cy).
    void FromEuler(const Tavik_Euler_3& xAngles);
};
