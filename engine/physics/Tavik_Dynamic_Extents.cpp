/*
 * Decides which collision shape a dynamic object gets: the installed handler is asked first, and a
 * shared default box stands in for a missing handler or a null answer, so callers get a non-null
 * pointer that they must not delete.
 */
#include "engine/physics/Tavik_Dynamic_Extents.h"

const Tavik_Collision_Box g_xDefaultBox(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f);
const Tavik_Collision_Box g_xCameraCollBox(-0.15f, 0.15f, -0.15f, 0.15f, -0.15f, 0.15f);

Tavik_ExtentsHandler Tavik_Dynamic_Extents::s_pfnProjectHandler = nullptr;

// Passing null removes the handler and brings back the default box for later requests.
void Tavik_Dynamic_Extents::SetExtentsHandler(Tavik_ExtentsHandler pfnHandler) { s_pfnProjectHandler = pfnHandler; }

const Tavik_Collision_Object* Tavik_Dynamic_Extents::GetCollisionObject(int32_t iIndex, uint32_t uShapeHash,
                                                                         uint32_t uGuid) {
    if (s_pfnProjectHandler != nullptr) {
        // A dynamic object must never be left without a shape, whatever the handler answers.
        const Tavik_Collision_Object* pxObject = s_pfnProjectHandler(iIndex, uShapeHash, uGuid);
        if (pxObject != nullptr) {
            return pxObject;
        }
    }
    return &g_xDefaultBox;
}

const Tavik_Collision_Object* Tavik_Dynamic_Extents::GetDefaultBox() { return &g_xDefaultBox; }
