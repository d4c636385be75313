// The depth-sorted render list of the entity pass: shapes and animated models drawn between Start and
// End are recorded, sorted (opaque ones by texture, translucent ones far to near, per camera) and drawn
// at End.
// Not built yet: a shell; models draw at once and nothing is recorded.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_SortedRender {
public:
    // Opens the list for a render pass.
    static void Start();
    // Closes the list and draws what it recorded.
    static void End();

    // True between Start and End: renderers then hand their items to the list.
    static bool m_bActive;
};
