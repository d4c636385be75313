/*
 * Frames the debriefing with a full-screen picture behind a tabbed menu of one tab. The picture's
 * texture lives from OnActivate to OnDeactivate, and Render finds it by the hash of its name each
 * time, so no index is kept between calls.
 */
#include "game/menus/KX_DebriefMenu_Base.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_Viewport.h"

namespace {
const KX_MenuPageID kTabs[] = {KX_MENUPAGE_DEBRIEF};
}  // namespace

KX_DebriefMenu_Base::KX_DebriefMenu_Base() : KX_TabbedMenu(KX_MENUPAGE_DEBRIEF_BASE) { SetupTabs(kTabs, 1); }

KX_DebriefMenu_Base::~KX_DebriefMenu_Base() = default;

bool KX_DebriefMenu_Base::OnActivate() {
    bool isNew = false;
    Tavik_Texture_Management::AddTextureWithResetGroup(kPictureName, Tavik_Texture_Management::s_uCurResetGroup,
                                                       &isNew);
    // isNew stays false unless the call sets it, so textures are loaded only when this one was
    // really added.
    if (isNew) {
        Tavik_Texture_Management::LoadTextures();
    }
    const bool result = KX_TabbedMenu::OnActivate();
    // Has to follow the base class's activation, which may create buttons; the statistics tab sets
    // up its own.
    RemoveExtraButtons();
    return result;
}

bool KX_DebriefMenu_Base::OnDeactivate() {
    const int32_t picture = Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(kPictureName));
    if (picture >= 0) {
        Tavik_Texture_Management::DestroyTexture(picture);
    }
    return KX_TabbedMenu::OnDeactivate();
}

bool KX_DebriefMenu_Base::Render() {
    const int32_t picture = Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(kPictureName));
    // A negative index means the picture is not there, and the menu is drawn without it.
    if (picture >= 0) {
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        quad.m_iTextureIndex = picture;
        quad.m_uColour = 0xFFFFFFFFu;
        quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
        quad.SetRectXY(0.0f, 0.0f, static_cast<float>(Tavik_Viewport::Width), static_cast<float>(Tavik_Viewport::Height));
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.Render(true);
    }
    // Drawn last, so that the tabs lie over the picture.
    return KX_TabbedMenu::Render();
}
