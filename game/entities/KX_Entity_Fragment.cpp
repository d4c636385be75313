/*
 * Defines the Project_Create functions of two engine fragment classes, which decide the concrete
 * type made for each. A thrown fragment is built as the game's subclass, whose impact sound does
 * nothing, while an animated fragment is built as the plain engine class.
 */
#include "game/entities/KX_Entity_Fragment.h"

#include <new>

#include "engine/entity/Tavik_Entity_AnimatedFragment.h"

KX_Entity_Fragment::KX_Entity_Fragment(uint32_t uShapeHash, const Tavik_Vector_3& xPosition,
                                       const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xVelocity)
    : Tavik_Entity_Fragment(uShapeHash, xPosition, xOrientation, xVelocity) {}

void KX_Entity_Fragment::MakeImpactSound() {}

Tavik_Entity_Fragment* Tavik_Entity_Fragment::Project_Create(uint32_t uShapeHash, const Tavik_Vector_3& xPosition,
                                                             const Tavik_Matrix_3x3& xOrientation,
                                                             const Tavik_Vector_3& xVelocity) {
    // When memory runs out this gives null and no constructor runs, so the caller has to test the
    // result.
    return new (std::nothrow) KX_Entity_Fragment(uShapeHash, xPosition, xOrientation, xVelocity);
}

Tavik_Entity_AnimatedFragment* Tavik_Entity_AnimatedFragment::Project_Create(uint32_t uSkinHash, uint32_t uAnimHash,
                                                                             const Tavik_Vector_3& xPosition,
                                                                             const Tavik_Matrix_3x3& xOrientation) {
    return new (std::nothrow) Tavik_Entity_AnimatedFragment(uSkinHash, uAnimHash, xPosition, xOrientation);
}
