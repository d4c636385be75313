// The smallest skin a model in tests and benchmarks can stand on: one bone at the origin, at rest,
// registered under its name. The caller adds what its model needs on that bone (markers, a section box,
// a radius).
#pragma once

#include <cstdint>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"

namespace tools {

// Null when the name is taken or the skin cannot be made.
inline Tavik_Hierarchy_Skin* NewOneBoneSkin(const char* name) {
    Tavik_Hierarchy_Skin* skin = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewSkin(name, skin) || skin == nullptr) {
        return nullptr;
    }
    skin->m_iNumBones = 1;
    skin->m_piParentIndices = new int32_t[1]{-1};
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[1];
    skin->m_pxRestPos = new Tavik_Vector_3[1];
    skin->m_pxRestOri = new Tavik_Matrix_3x3[1];
    skin->CalculateRestPose();
    return skin;
}

}  // namespace tools
