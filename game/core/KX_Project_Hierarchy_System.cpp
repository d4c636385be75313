// The game's side of the bone evaluation: skins are allocated plainly, and the skin and hierarchy draws
// go to the console halves.
// A burning actor's flames follow its skin's bones from here, where the pose of this draw is at hand.
// The game's special draws (depth-only, holographic, translucent and destructible renders) are not built
// yet: every skin and hierarchy takes the normal draw with the instance's alpha.
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"

#include <new>

namespace {

// The instance's texture in place of its material's first; the instance carries none yet.
constexpr int32_t kNoTextureOverride = -1;

}  // namespace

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
    const float alpha = instance->GetAlpha() < 1.0f ? instance->GetAlpha() : 1.0f;
    Platform_RenderSkin(instance, alpha, kNoTextureOverride, cameraMask, flags, centre, radius);
}

void Tavik_Hierarchy_System::Project_RenderHierarchy(const Tavik_Animation* instance, uint32_t cameraMask,
                                                     uint32_t flags, const Tavik_Vector_3& centre, float radius) {
    if (instance == nullptr) {
        return;
    }
    Platform_RenderHierarchy(instance, cameraMask, flags, centre, radius);
}
