// The depth-sorted render list of the entity pass: shapes and animated models drawn between Start and
// End are recorded, sorted (opaque ones by texture, translucent ones far to near, per camera) and drawn
// at End.
// Not built yet: a shell; models draw at once and nothing is recorded.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Animation;

class Tavik_SortedRender {
public:
    // Opens the list for a render pass.
    static void Start();
    // Closes the list and draws what it recorded.
    static void End();
    // Records an animated model, handed back unchanged to the bone evaluation's Render when drawn.
    static void AddAnimation(Tavik_Animation* animation, const Tavik_Vector_3& position,
                             const Tavik_Matrix_3x3& orientation, uint32_t cameraMask, uint32_t flags,
                             const Tavik_Vector_3& centre, float radius);

    // True between Start and End: renderers then hand their items to the list.
    static bool m_bActive;
};
