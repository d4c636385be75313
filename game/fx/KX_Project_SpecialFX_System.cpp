// The game's half of the special effects' fixed orders: the screen blurs, the electric arcs and the late
// pass that draws over the translucent effects.
#include <initializer_list>

#include "engine/core/Tavik_CallTrace.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/hud/KX_HUD.h"
#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"

void Tavik_SpecialFX_System::Project_Initialise() {
    TAVIK_TRACED(KX_SFX_Blur::Initialise());
    TAVIK_TRACED(KX_ElectricArc_System::Initialise());
    TAVIK_TRACED(KX_SpecialFX_System::Platform_Initialise());
}

void Tavik_SpecialFX_System::Project_Shutdown() {
    TAVIK_TRACED(KX_SFX_Blur::Platform_Shutdown());
    TAVIK_TRACED(KX_ElectricArc_System::Shutdown());
    TAVIK_TRACED(KX_SpecialFX_System::Platform_Shutdown());
}

void Tavik_SpecialFX_System::Project_Reset() {
    TAVIK_TRACED(KX_ElectricArc_System::Reset());
    TAVIK_TRACED(KX_SFX_Blur::Reset());
    TAVIK_TRACED(KX_SpecialFX_System::Platform_Reset());
}

void Tavik_SpecialFX_System::Project_Update() {
    TAVIK_TRACED(KX_SFX_Blur::Update());
    TAVIK_TRACED(KX_ElectricArc_System::Update());
}

void Tavik_SpecialFX_System::Project_Render() {}

namespace {

// A player who manns a flak cannon is drawn late: the gun's own translucent parts would hide him.
bool UsesFlakCannon(const KX_ClientActor_Player& player) {
    const uint32_t focus = player.GetTakeFocusObject();
    if (focus == Tavik_Entity::kGuidNone) {
        return false;
    }
    const Tavik_Entity_Client* const gun = Tavik_Entity_Client::s_xList.FindObject(focus);
    return gun != nullptr && gun->GetClassification() == KX_ClientEntity_FlakCannonEmplacement::kClassification;
}

bool IsSeeThrough(const KX_ClientActor_Player& player) {
    if (player.IsHoloDecoy()) {
        return false;
    }
    return player.GetRenderAlpha() < 1.0f || player.GetWeaponRenderAlpha() < 1.0f || UsesFlakCannon(player);
}

}  // namespace

// See-through players and holograms are drawn twice: depth only first, so that their own back faces do
// not show through, then colour.
void Tavik_SpecialFX_System::Project_RenderLate() {
    {
        Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false);
        for (; !it.Done(); it.Next(false)) {
            if (KX_HUD* const hud = it.GetCurrent()->GetHUD()) {
                hud->GetAimArc().Render();
            }
        }
    }
    for (const bool depthOnly : {true, false}) {
        KX_Special_Skin_Renderer::s_bRenderDepthOnly = depthOnly;
        Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false);
        for (; !it.Done(); it.Next(false)) {
            if (IsSeeThrough(*it.GetCurrent())) {
                it.GetCurrent()->RenderLate();
            }
        }
    }
    for (const bool depthOnly : {true, false}) {
        KX_Special_Skin_Renderer::s_bRenderDepthOnly = depthOnly;
        const uint32_t count = KX_Special_Skin_Renderer::s_uNumHolographicEntities;
        for (uint32_t entry = 0; entry < count && entry < KX_Special_Skin_Renderer::kMaxHolographicEntities; ++entry) {
            KX_ClientEntity_Actor* const actor =
                KX_ClientEntity_Actor::s_xList.FindObject(KX_Special_Skin_Renderer::s_auHolographicEntities[entry]);
            if (actor != nullptr) {
                actor->RenderLate();
            }
        }
    }
    KX_Special_Skin_Renderer::s_bRenderDepthOnly = false;
}
