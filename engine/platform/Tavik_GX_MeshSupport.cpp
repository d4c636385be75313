/*
 * Builds 3x4 matrices and loads a model's position and normal matrices behind the current view,
 * and looks up whether a material is flagged translucent.
 */
#include "engine/platform/Tavik_GX_MeshSupport.h"

#include "console/graphics.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_Material_System.h"

namespace gfx = console::gfx;

void Tavik_GX_MeshSupport::ComposeMatrix34(const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xPosition,
                                           float (&afOut)[3][4]) {
    for (int iRow = 0; iRow < 3; ++iRow) {
        for (int iColumn = 0; iColumn < 3; ++iColumn) {
            afOut[iRow][iColumn] = xOrientation.m[iRow][iColumn];
        }
    }
    afOut[0][3] = xPosition.x;
    afOut[1][3] = xPosition.y;
    afOut[2][3] = xPosition.z;
}

void Tavik_GX_MeshSupport::LoadModelMatrix(const float (&afModel)[3][4]) {
    float afModelView[3][4];
    // The view stands on the left, so a vertex goes through the model matrix first.
    gfx::Concat34(Tavik_GX::s_xViewMatrix, afModel, afModelView);
    gfx::LoadPositionMatrix(afModelView, 0);
    float afInverse[3][4];
    // A matrix that cannot be inverted loads no normal matrix, though the position matrix is
    // already in place.
    if (gfx::Inverse34(afModelView, afInverse)) {
        float afNormal[3][3];
        for (int iRow = 0; iRow < 3; ++iRow) {
            for (int iColumn = 0; iColumn < 3; ++iColumn) {
                // Swapped indices transpose the inverse; its translation column is left out, since
                // normals are directions.
                afNormal[iRow][iColumn] = afInverse[iColumn][iRow];
            }
        }
        gfx::LoadNormalMatrix(afNormal, 0);
    }
}

bool Tavik_GX_MeshSupport::IsMaterialTranslucent(int32_t iMaterial) {
    const Tavik_Material* const pxMaterial = Tavik_Material_System::GetMaterial(iMaterial);
    return pxMaterial != nullptr && (pxMaterial->m_uFlags & Tavik_Material_System::FLAG_TRANSLUCENT) != 0;
}
