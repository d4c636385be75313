/*
 * Passes a fixed spin and life to the ephemeron constructor, then overwrites the classification it
 * set (50) with 49.
 */
#include "engine/entity/Tavik_Entity_Fragment.h"

Tavik_Entity_Fragment::Tavik_Entity_Fragment(uint32_t uShapeHash, const Tavik_Vector_3& xPosition,
                                             const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xVelocity)
    : Tavik_Entity_Ephemeron(uShapeHash, xPosition, xOrientation, xVelocity, kSpin, kLife) {
    m_usClassification = kClassification;
}
