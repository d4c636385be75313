/*
 * Runs an animated piece of debris from creation to its destroyed mark. The constructor fixes the
 * pose, starts the clip and joins the update list; each Update then checks the clip, lowers
 * m_fFade and passes it to the shape as alpha, until the fade is used up.
 */
#include "engine/entity/Tavik_Entity_AnimatedFragment.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Timers.h"

Tavik_Entity_AnimatedFragment::Tavik_Entity_AnimatedFragment(uint32_t uSkinHash, uint32_t uAnimHash,
                                                             const Tavik_Vector_3& xPosition,
                                                             const Tavik_Matrix_3x3& xOrientation) {
    m_usClassification = kClassification;
    // Client-only and standing still: the entity keeps the pose it was made at.
    DeleteInterpolator();
    Tavik_Entity_Renderable::TeleportTo(xPosition, xOrientation);
    m_xShapeInstance.SetSkinAndAnimID(uSkinHash, uAnimHash, 0, 0.0f);
    // The shape keeps its own pose, apart from the entity's, so both are set.
    m_xShapeInstance.SetNewPosAndOri(xPosition, xOrientation);
    m_fFade = 1.0f;
    AddToUpdateableList();
}

Tavik_Entity_AnimatedFragment::~Tavik_Entity_AnimatedFragment() { RemoveFromUpdateableList(); }

void Tavik_Entity_AnimatedFragment::Update() {
    const Tavik_Animation* const pxAnimation = m_xShapeInstance.GetAnimation();
    if (pxAnimation == nullptr || pxAnimation->GetPrimaryAnimHashID() == 0) {
        // With no clip to wait for, the fade drops to 0 and the entity is marked destroyed in this
        // same update.
        m_fFade = 0.0f;
    } else {
        const Tavik_AnimationStatus* const pxStatus = pxAnimation->GetPrimaryStatus();
        // The clip's timer stops at exactly 1.0 once it has played to its end.
        if (pxStatus != nullptr && pxStatus->GetTime() == 1.0f) {
            // While the clip is still running, or has no status, the fade is left alone. With a
            // game time of 0.25 per update it goes 0.75, 0.5, 0.25, 0, and the fourth update
            // destroys the entity.
            m_fFade -= Tavik_Timers::s_fGameTime;
            if (m_fFade < 0.0f) {
                m_fFade = 0.0f;
            }
        }
    }
    if (m_fFade > 0.0f) {
        m_xShapeInstance.SetAlpha(m_fFade < 1.0f ? m_fFade : 1.0f);
    } else {
        SetAsDestroyed();
    }
}

void Tavik_Entity_AnimatedFragment::Render() { m_xShapeInstance.Render(0); }
