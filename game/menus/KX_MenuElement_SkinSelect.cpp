/*
 * Keeps one live character model and its light for a menu page and draws them in the element's
 * rectangle. OnActivate builds both, and OnDeactivate or the destructor frees them; the chosen
 * character number outlives the model, so a page that is opened again shows the same one.
 * SetCharacterType changes the skin on the existing model and adds or removes the helmet, while
 * Update passes the layer's alpha on. Render borrows the current camera and some global render
 * states, so whatever it changes there has to be put back before it returns.
 */
#include "game/menus/KX_MenuElement_SkinSelect.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/render/Tavik_Render.h"
#include "game/core/KX_GameRules.h"

namespace {
// The model faces +z: the identity orientation.
Tavik_Matrix_3x3 Facing() { return Tavik_Matrix_3x3(); }

// The camera looks along -z: turned half a turn about the vertical axis.
Tavik_Matrix_3x3 LookingBack() {
    // Starts from the identity. Negating both x and z turns (0, 0, 1) into (0, 0, -1) and leaves y
    // upright; negating z alone would mirror the picture instead of turning it.
    Tavik_Matrix_3x3 orientation;
    orientation.m[0][0] = -1.0f;
    orientation.m[2][2] = -1.0f;
    return orientation;
}
}  // namespace

KX_MenuElement_SkinSelect::KX_MenuElement_SkinSelect(Tavik_MenuLayer* layer) : Tavik_MenuElement(layer) {}

// The element can die while its page is still active, so both objects are released here too; after
// OnDeactivate both pointers are null and nothing is left to do.
KX_MenuElement_SkinSelect::~KX_MenuElement_SkinSelect() {
    DeleteModel();
    if (m_pxLight != nullptr) {
        Tavik_Photon_System::DestroyPhoton(m_pxLight);
        m_pxLight = nullptr;
    }
}

// The null pointer afterwards makes a second call harmless and tells SetCharacterType to build a
// new model.
void KX_MenuElement_SkinSelect::DeleteModel() {
    delete m_pxModel;
    m_pxModel = nullptr;
}

// A corner of (0.2, 0.3) with an extent of (0.4, 0.2) gives the centre (0.4, 0.4). Render takes
// half the extent off again to get back to the corner.
void KX_MenuElement_SkinSelect::SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent) {
    m_xExtent = extent;
    SetCentrePos(Tavik_Vector_2(topLeft.x + 0.5f * extent.x, topLeft.y + 0.5f * extent.y));
}

void KX_MenuElement_SkinSelect::SetCharacterType(int32_t character, bool force) {
    if (!force && character == m_eCharacter && m_pxModel != nullptr) {
        return;
    }
    // Stored before anything can fail, so the next OnActivate tries again with this character even
    // if no model could be made now.
    m_eCharacter = character;
    const uint32_t skin = KX_GameRules::GetCharacterSkin(character);
    if (m_pxModel == nullptr) {
        m_pxModel = new (std::nothrow) Tavik_Animation(skin);
        if (m_pxModel == nullptr) {
            return;
        }
    } else {
        m_pxModel->SetSkin(skin, false);
    }
    // Starting at the model's own timer lets a skin change carry on the idle from where it stood
    // instead of from its beginning.
    m_pxModel->PlayAnimToPos(Tavik_GetHashID(kIdleAnimation), m_pxModel->GetTimer(0), 1.0f, kIdleMode, kIdleTween);

    // The attachment itself records whether the helmet is worn. Forcing character 1 twice
    // therefore finds it the second time and adds no other.
    const int helmetId = static_cast<int>(kHelmet);
    Tavik_AnimationAttachment* const helmet = m_pxModel->GetAttachmentByID(helmetId);
    if (character == kHelmetCharacter) {
        if (helmet == nullptr) {
            Tavik_Animation* const child = new (std::nothrow) Tavik_Animation(kHelmet);
            if (child != nullptr) {
                child->StartAnim(Tavik_GetHashID(kHelmetAnimation), true, false, false);
                // A failed link leaves the child to us.
                if (!m_pxModel->LinkAnimation(child, kHelmet, true, helmetId)) {
                    delete child;
                }
            }
        }
    } else if (helmet != nullptr) {
        // Unlinking frees the attachment: the helmet is taken from it first, and kept from dying with it,
        // so that it is deleted exactly once.
        Tavik_Animation* const child = helmet->GetAttachedAnimation();
        // Only the attachment type that carries an animation has this switch, hence the checked
        // cast.
        if (auto* const carrier = dynamic_cast<Tavik_AnimationAttachment_Animation*>(helmet)) {
            carrier->SetDeleteAnimOnUnlink(false);
        }
        helmet->UnlinkAttachment();
        delete child;
    }
}

bool KX_MenuElement_SkinSelect::OnActivate() {
    // Forced, so that a model left from an earlier call also gets its skin, idle and helmet set
    // again.
    SetCharacterType(m_eCharacter, true);
    if (m_pxLight == nullptr) {
        m_pxLight = Tavik_Photon_System::CreatePhoton();
    }
    if (m_pxLight != nullptr) {
        // In front of the model, on the side it faces. The model's origin at height 200 is 5 up
        // and 5 back from here, about 7.1 away and so within the range of 10.
        m_pxLight->m_xPosition = Tavik_Vector_3(0.0f, kLightY, kLightZ);
        m_pxLight->m_fRange = kLightRange;
        m_pxLight->m_fRed = 1.0f;
        m_pxLight->m_fGreen = 1.0f;
        m_pxLight->m_fBlue = 1.0f;
        m_pxLight->m_uFlags |= Tavik_Photon::FLAG_ON;
    }
    return true;
}

bool KX_MenuElement_SkinSelect::OnDeactivate() {
    DeleteModel();
    if (m_pxLight != nullptr) {
        Tavik_Photon_System::DestroyPhoton(m_pxLight);
        m_pxLight = nullptr;
    }
    return true;
}

bool KX_MenuElement_SkinSelect::Update() {
    if (m_pxModel != nullptr && m_pxLayer != nullptr) {
        // Repeated on every update so that the model fades together with its page.
        m_pxModel->SetAlpha(m_pxLayer->m_fAlpha, true);
    }
    return true;
}

bool KX_MenuElement_SkinSelect::Render() {
    if (m_pxModel == nullptr || m_pxModel->GetSkin() == nullptr || Tavik_Camera::s_pxCurrentCamera == nullptr) {
        return true;
    }
    // Earlier drawing is flushed before the camera changes under it, and the depth buffer is
    // cleared so that depths left by that drawing cannot hide the model.
    Tavik_Render::FlushDisplay();
    Tavik_Render::Platform_AllowFullScreenRendering();
    Tavik_Render::Platform_ClearZBuffer();

    Tavik_CameraData& camera = *Tavik_Camera::s_pxCurrentCamera;
    // These are copies, not references, because the setters below overwrite the camera itself.
    const Tavik_ViewingArea savedArea = camera.m_xViewingArea;
    const Tavik_Vector_3 savedPosition = camera.m_xPosition;
    const Tavik_Matrix_3x3 savedOrientation = camera.m_xOrientation;
    // The camera stores half the angle but the setter takes the whole, so it is doubled for the
    // way back.
    const float savedFieldOfView = 2.0f * camera.m_fHalfHorizontalFOV;

    // The model is drawn into the element's rectangle where the page's own drawing puts it: in 16:9 that
    // is squeezed about the screen's middle like every menu quad, so the model stays inside the frame the
    // page draws round it, and the projection (which follows the area's shape and the screen's) squeezes
    // it as it squeezes the page.
    Tavik_ViewingArea area;
    area.m_fX = m_xCentre.x - 0.5f * m_xExtent.x;
    area.m_fY = m_xCentre.y - 0.5f * m_xExtent.y;
    area.m_fWidth = m_xExtent.x;
    area.m_fHeight = m_xExtent.y;
    if (Tavik_Render::s_bRenderForWidescreen) {
        // The left edge is a position and is moved towards the middle; the width is a length and
        // is only scaled. Heights stay as they are.
        area.m_fX = Tavik_Render::SqueezedScreenFraction(area.m_fX);
        area.m_fWidth *= Tavik_Render::kWidescreenSqueeze;
    }
    Tavik_Camera::SetViewingArea(area);
    // The second argument is the rectangle's shape: 0.3 wide and 0.6 high gives 0.5. An element
    // whose extent was never set has no height, and 1 avoids the division by zero.
    Tavik_Camera::SetHorizontalFieldOfView(kFieldOfView, area.m_fHeight > 0.0f ? area.m_fWidth / area.m_fHeight : 1.0f);
    // Stands 1.25 in front of the model and 1.7 below its origin, looking back at it.
    Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, kCameraY, kCameraZ));
    Tavik_Camera::SetOrientation(LookingBack());
    Platform_CameraSettingsChanged();
    Tavik_Render::Platform_ApplyCameraSettings();

    const bool savedNoCulling = Tavik_Hierarchy_System::s_bNoCulling;
    const bool savedDepthWrite = Tavik_Render::CurrentStates.m_bZBufferWriteEnabled;
    Tavik_Hierarchy_System::s_bNoCulling = true;
    Tavik_Render::CurrentStates.SetZBufferWriteEnabled(true);
    // The frame time goes in here and not in the element's Update, so the idle moves on as the
    // element is drawn.
    m_pxModel->Update(Tavik_Vector_3(0.0f, kModelY, 0.0f), Facing(), Tavik_Timers::s_fFrameTime, 0x40000000u);
    Tavik_Render::CurrentStates.SetZBufferWriteEnabled(savedDepthWrite);
    Tavik_Hierarchy_System::s_bNoCulling = savedNoCulling;

    // The page's camera goes back and is applied again, or later drawing would use the model's
    // view.
    Tavik_Camera::SetViewingArea(savedArea);
    Tavik_Camera::SetPosition(savedPosition);
    Tavik_Camera::SetOrientation(savedOrientation);
    Tavik_Camera::SetHorizontalFieldOfView(savedFieldOfView, 1.0f);
    Platform_CameraSettingsChanged();
    Tavik_Render::Platform_ApplyCameraSettings();
    Tavik_Render::FlushDisplay();
    Tavik_Render::Platform_AllowFullScreenRendering();
    return true;
}
