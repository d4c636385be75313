/*
 * Drives a particle trail that follows a moving casing, using an effect handle instead of a kept
 * pointer. The handle and an ended flag together form a small state: no handle and not ended means
 * start a trail, a handle means move it, and ended means do nothing. The effect system may drop
 * the effect between updates, so both the update and the destructor look the handle up afresh and
 * accept finding nothing.
 */
#include "game/entities/KX_ClientEntity_ShellCasing.h"

#include <new>

#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"

KX_ClientEntity_ShellCasing* KX_ClientEntity_ShellCasing::Create(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                                                 const Tavik_Vector_3& xPosition,
                                                                 const Tavik_Vector_3& xVelocity, bool bFloorMode,
                                                                 float fLifetime, float fSpin) {
    return new (std::nothrow)
        KX_ClientEntity_ShellCasing(uHash, xOrientation, xPosition, xVelocity, bFloorMode, fLifetime, fSpin);
}

KX_ClientEntity_ShellCasing::KX_ClientEntity_ShellCasing(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                                         const Tavik_Vector_3& xPosition,
                                                         const Tavik_Vector_3& xVelocity, bool bFloorMode,
                                                         float fLifetime, float fSpin)
    : KX_ClientEntity_Ephemeron(uHash, xOrientation, xPosition, xVelocity, bFloorMode, fLifetime, fSpin) {}

KX_ClientEntity_ShellCasing::~KX_ClientEntity_ShellCasing() {
    if (Tavik_PFX_Entity_Effect* const pxTrail = Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect)) {
        // The casing does not own the effect, so it marks it as ending and does not delete it.
        pxTrail->m_uState = Tavik_PFX_Entity_Effect::STATE_ENDING;
    }
}

void KX_ClientEntity_ShellCasing::UpdateSFX() {
    const Tavik_Vector_3 xPosition = GetCurrentPosition();
    const Tavik_Matrix_3x3 xOrientation = GetCurrentOrientation();
    if (m_uTrailEffect != 0) {
        if (Tavik_PFX_Entity_Effect* const pxTrail = Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect)) {
            pxTrail->SetPosition(xPosition, xOrientation, false);
            return;
        }
        // The effect system has ended the trail: forget it (its handle may be given to another effect)
        // and leave the casing without one rather than restart a trail that has run its course.
        m_uTrailEffect = 0;
        // Clearing the handle alone would look like a casing that never had a trail, and the next
        // update would start a new one.
        m_bTrailEnded = true;
        return;
    }
    if (m_bTrailEnded) {
        return;
    }
    // Should this yield 0, the ended flag is still false, so the next update tries again.
    m_uTrailEffect =
        Tavik_PFX_Entity_Effect::Create(xPosition, xOrientation.GetColumn(2), kTrailTemplate, nullptr, kTrailFlags);
}

void KX_ClientEntity_ShellCasing::ResolveToFloor() {
    // Lies flat: no pitch, heading and roll kept.
    Tavik_Vector_3 xAngles = m_xAngles;
    // Only x changes in the copy: angles (0.4, 1.2, 0.3) become (0.0, 1.2, 0.3).
    xAngles.x = 0.0f;
    SetAngles(xAngles);
    ComeToRest();
}
