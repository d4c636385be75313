// One thrown piece of a broken object: an ephemeron with a full turn of spin and three seconds of life.
// The game supplies the class actually created through Project_Create.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Ephemeron.h"

class Tavik_Entity_Fragment : public Tavik_Entity_Ephemeron {
public:
    static constexpr uint16_t kClassification = 49;
    static constexpr float kSpin = 6.2831855f;
    static constexpr float kLife = 3.0f;

    Tavik_Entity_Fragment(uint32_t uShapeHash, const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                          const Tavik_Vector_3& xVelocity);

    // The game's fragment entity for the piece; null when memory runs out.
    static Tavik_Entity_Fragment* Project_Create(uint32_t uShapeHash, const Tavik_Vector_3& xPosition,
                                                 const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xVelocity);
};
