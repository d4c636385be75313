// The game's thrown debris piece. Pieces land silently in this game, so only the impact sound differs
// from the engine's fragment.
#pragma once

#include "engine/entity/Tavik_Entity_Fragment.h"

class KX_Entity_Fragment : public Tavik_Entity_Fragment {
public:
    KX_Entity_Fragment(uint32_t uShapeHash, const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                       const Tavik_Vector_3& xVelocity);

    void MakeImpactSound() override;
};
