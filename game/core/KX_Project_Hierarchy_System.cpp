// The game's side of the bone evaluation: skins are allocated plainly, and the skin and hierarchy draws
// go to the console halves.
// A burning actor's flames follow its skin's bones from here, where the pose of this draw is at hand.
// Then one draw is chosen: depth only while the late pass lays down depth, a hologram for an entity in the
// holographic set (judged by the entity at the root of the chain of parents, so a held weapon goes with
// its holder), translucent below full alpha, else the normal draw (or the destructible draw for a rigid
// hierarchy that asks for it).
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/fx/KX_Special_Skin_Renderer.h"

#include <new>

void Tavik_Hierarchy_System::Project_Initialise() {}
void Tavik_Hierarchy_System::Project_Reset() {}
void Tavik_Hierarchy_System::Project_Shutdown() {}

Tavik_Hierarchy_Skin* Tavik_Hierarchy_System::Project_AllocateSkin() { return new (std::nothrow) Tavik_Hierarchy_Skin; }

void Tavik_Hierarchy_System::Project_RenderSkin(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t flags,
                                                const Tavik_Vector_3& centre, float radius) {
    if (instance == nullptr) {
        return;
    }
    if (instance->m_uOwnerGUID != Tavik_Animation::NO_OWNER_GUID) {
        const KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(instance->m_uOwnerGUID);
        if (actor != nullptr && actor->GetFireEffect() != 0) {
            // An id is only a number: the effect behind it is checked to be a fire before use.
            Tavik_PFX_Entity_Fire* const fire = dynamic_cast<Tavik_PFX_Entity_Fire*>(
                Tavik_PFX_System::s_xHandler.GetAnyEffect(actor->GetFireEffect()));
            if (fire != nullptr) {
                fire->UpdatePosition(instance, instance->m_xPosition);
            }
        }
    }
    const float alpha = instance->GetAlpha();
    // The instance's skin texture replaces its material's first texture in whichever draw is chosen.
    const int32_t textureOverride = instance->GetSkinTexture();
    if (KX_Special_Skin_Renderer::s_bRenderDepthOnly) {
        KX_Special_Skin_Renderer::Platform_RenderDepthOnlySkin(instance, alpha, textureOverride, cameraMask, flags,
                                                               centre, radius, s_bJustRenderForCurCam);
    } else if (KX_Special_Skin_Renderer::IsEntityHolographic(instance->GetRootParentEntityGUID())) {
        KX_Special_Skin_Renderer::Platform_RenderHologramSkin(instance, alpha, textureOverride, cameraMask, flags,
                                                              centre, radius, s_bJustRenderForCurCam);
    } else if (alpha < 1.0f) {
        KX_Special_Skin_Renderer::Platform_RenderTranslucentSkin(instance, alpha, textureOverride, cameraMask,
                                                                 flags, centre, radius, s_bJustRenderForCurCam);
    } else {
        Platform_RenderSkin(instance, 1.0f, textureOverride, cameraMask, flags, centre, radius);
    }
}

void Tavik_Hierarchy_System::Project_RenderHierarchy(const Tavik_Animation* instance, uint32_t cameraMask,
                                                     uint32_t flags, const Tavik_Vector_3& centre, float radius) {
    if (instance == nullptr) {
        return;
    }
    if (KX_Special_Skin_Renderer::s_bRenderDepthOnly) {
        KX_Special_Skin_Renderer::Platform_RenderDepthOnlyHierarchy(instance, cameraMask, flags, centre, radius,
                                                                    s_bJustRenderForCurCam);
    } else if (KX_Special_Skin_Renderer::IsEntityHolographic(instance->GetRootParentEntityGUID())) {
        KX_Special_Skin_Renderer::Platform_RenderHologramHierarchy(instance, cameraMask, flags, centre, radius,
                                                                   s_bJustRenderForCurCam);
    } else if (instance->GetAlpha() < 1.0f) {
        KX_Special_Skin_Renderer::Platform_RenderTranslucentHierarchy(instance, cameraMask, flags, centre, radius,
                                                                      s_bJustRenderForCurCam);
    } else if ((flags & RENDERFLAG_DESTRUCTIBLE) != 0) {
        KX_Special_Skin_Renderer::Platform_RenderDestructibleHierarchy(instance, cameraMask, flags, centre, radius,
                                                                       s_bJustRenderForCurCam);
    } else {
        Platform_RenderHierarchy(instance, cameraMask, flags, centre, radius);
    }
}
