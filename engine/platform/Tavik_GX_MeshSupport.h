// What the console's mesh renderers (shapes, rigid hierarchies, smooth skins) do alike: load a model's
// matrix behind the view, tell a translucent material, and keep a mesh record only when it loads whole.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_GX_MeshSupport {
public:
    // [R | t]: the orientation's rows with the position as the fourth column.
    static void ComposeMatrix34(const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xPosition,
                                float (&afOut)[3][4]);
    // Loads view x model as position matrix 0 and its inverse transpose as normal matrix 0: the model may
    // carry a mirror or the view a squeeze, which the plain rotation would pass on to the normals.
    static void LoadModelMatrix(const float (&afModel)[3][4]);
    // False for no material.
    static bool IsMaterialTranslucent(int32_t iMaterial);
    // True when none of the parts (strips, material runs: anything with an m_iMaterial) is translucent.
    template <class Part>
    static bool ArePartsOpaque(const Part* pxParts, uint32_t uNumParts) {
        for (uint32_t uPart = 0; uPart < uNumParts; ++uPart) {
            if (IsMaterialTranslucent(pxParts[uPart].m_iMaterial)) {
                return false;
            }
        }
        return true;
    }

    // Reads the record's hash and loads a new mesh under it through load(mesh, reader). A hash already
    // known is refused, and a refused record leaves nothing behind, so a good copy may still come later.
    template <class Mesh, class Load>
    static bool AddRecord(Tavik_TemplateHashTree<Mesh>& xTree, Tavik_DataReader& xReader, Load&& load) {
        uint32_t uHash = 0;
        if (!xReader.ReadU32(uHash) || xTree.GetDataByHash(uHash) != nullptr) {
            return false;
        }
        Mesh* const pxMesh = xTree.AddNode(uHash);
        if (pxMesh == nullptr) {
            return false;
        }
        if (!load(*pxMesh, xReader)) {
            xTree.RemoveNode(uHash);
            return false;
        }
        return true;
    }
};
