// Questions game code asks a posed instance (markers, bones, ground, visibility, lighting). Not built
// yet: every pose query answers as an instance that has never been evaluated, visibility never hides
// an instance, and lighting is left as it is.
#include "engine/animation/Tavik_Animation.h"

Tavik_Vector_3 g_xBonePositionWorkspace[80];
Tavik_Matrix_3x3 g_xBoneOrientationWorkspace[80];

bool Tavik_Animation::GetBoneLocation(int, Tavik_Vector_3*, Tavik_Matrix_3x3*, bool) const { return false; }

bool Tavik_Animation::GetMarkerLocation(int, Tavik_Vector_3*, Tavik_Matrix_3x3*, bool) const { return false; }

bool Tavik_Animation::GetMarkerLocationFromHash(unsigned int, Tavik_Vector_3*, Tavik_Matrix_3x3*, bool) const {
    return false;
}

bool Tavik_Animation::IsInModuleVisibleToCurCam(const Tavik_Vector_3&, const Tavik_Matrix_3x3&) const { return true; }

void Tavik_Animation::UpdateLighting(unsigned int) const {}

void Tavik_Animation::UpdateAttachmentLocations() const {}

unsigned int Tavik_Animation::GetRootParentEntityGUID() const {
    const Tavik_Animation* root = this;
    // Links never form a loop; the bound only keeps a damaged chain from hanging the frame.
    for (int depth = 0; depth < 64 && root->m_pxParent != nullptr; ++depth) {
        root = root->m_pxParent;
    }
    return root->m_uOwnerGUID;
}
