/*
 * Turns one controller's pointer and keys into menu input and draws the pointer picture.
 * PlatformProject_Initialise registers the device, Update refreshes the key states, and the query
 * methods answer from them. Key ids, cursor and drawing all go through GetControllerIndex,
 * evaluated anew on each call, so they move together when another player takes control of the
 * menus.
 */
#include "game/platform/KX_MenuWiiInput.h"

#include <cmath>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/menus/KX_Menus.h"

KX_MenuWiiInput g_xWiiMenuController;
Tavik_MenuControllerInput g_xGCMenuController(&g_xWII_CONTROLLER_KEYS);

int32_t KX_MenuWiiInput::s_iTexture = -1;

namespace {

constexpr uint32_t kNumControllers = 4;
constexpr const char* kPointerTextureName = "\\frontend\\wii\\pointer.tga";
// Half the pointer picture's size in pixels, before the widescreen squeeze.
constexpr float kPointerHalfSize = 20.0f;
constexpr uint32_t kOffscreenCrossColour = 0xFFFF0000u;

}  // namespace

bool Tavik_MenuSystem::PlatformProject_Initialise() {
    Tavik_MenuInputDevice* const apxDevices[] = {&g_xWiiMenuController};
    // The count has to match the number of entries in the array.
    SetInputDevices(apxDevices, 1);
    return true;
}

// "Any player" once chose cursor record 3 and key ids past the end of the snapshot, so no A press
// registered after an unpause; every value outside the four controllers now means the first.
uint32_t KX_MenuWiiInput::GetControllerIndex() {
    // Players 0 to 3 map to themselves; 4, 9999 or a wrapped negative value gives 0, so the result
    // can always index a controller.
    const uint32_t uPlayer = KX_Menus::s_uPlayerInControl;
    return uPlayer < kNumControllers ? uPlayer : 0;
}

uint32_t KX_MenuWiiInput::GetKeyID(uint32_t uControllerKey) {
    return Tavik_ControllerKeyID(GetControllerIndex(), uControllerKey);
}

bool KX_MenuWiiInput::Initialise() {
    m_bPointerMode = true;
    return true;
}

// A, UP and DOWN are the keys the tests below ask about; a test for a further key needs its own
// refresh here.
bool KX_MenuWiiInput::Update() {
    UpdateKeyState(GetKeyID(TAVIK_CONTROLLER_KEY_A));
    UpdateKeyState(GetKeyID(TAVIK_CONTROLLER_KEY_B));
    UpdateKeyState(GetKeyID(TAVIK_CONTROLLER_KEY_UP));
    UpdateKeyState(GetKeyID(TAVIK_CONTROLLER_KEY_DOWN));
    return true;
}

Tavik_Vector_2 KX_MenuWiiInput::GetCurrentVector(PressType /*eType*/) {
    // Selecting the cursor sets s_uCurrentCursorIndex, which the next line reads; without it the
    // position could be another controller's.
    Tavik_Cursor::SetCursorIndex(GetControllerIndex());
    const Tavik_Cursor_PosInfo& xCursor = Tavik_Cursor::s_axCursorPosInfo[Tavik_Cursor::s_uCurrentCursorIndex];
    Tavik_Vector_2 xPosition{xCursor.m_fX, xCursor.m_fY};
    if (Tavik_Camera::s_bIsWidescreen) {
        // The 2-D layout is squeezed towards the middle on a 16:9 display; the pointer is not.
        xPosition.x = 0.5f + kWidescreenStretch * (xPosition.x - 0.5f);
    }
    return xPosition;
}

bool KX_MenuWiiInput::IsPrimaryKeyDepressed(PressType eType) {
    return GetKeyState(GetKeyID(TAVIK_CONTROLLER_KEY_A), eType, kRepeatDelay, kRepeatInterval);
}

// DOWN is tested first, so it wins when both keys report a press.
int32_t KX_MenuWiiInput::GetScrollDir() {
    if (GetKeyState(GetKeyID(TAVIK_CONTROLLER_KEY_DOWN), PRESS_REPEAT, kRepeatDelay, kRepeatInterval)) {
        return SCROLL_DOWN;
    }
    if (GetKeyState(GetKeyID(TAVIK_CONTROLLER_KEY_UP), PRESS_REPEAT, kRepeatDelay, kRepeatInterval)) {
        return SCROLL_UP;
    }
    return SCROLL_NONE;
}

// An inactive controller draws nothing and still returns true.
bool KX_MenuWiiInput::Render() {
    const uint32_t uController = GetControllerIndex();
    if (!Tavik_UserInput::Platform_IsControllerActive(uController)) {
        return true;
    }
    // The pointer is drawn unsqueezed.
    const Tavik_Render::UnsqueezedDrawing xUnsqueezed;

    Tavik_Cursor::SetCursorIndex(uController);
    int32_t iX = 0;
    int32_t iY = 0;
    Tavik_Cursor::GetScreenSpaceCoords(iX, iY);
    const float fX = static_cast<float>(iX);
    const float fY = static_cast<float>(iY);
    // Narrows only the width: with a squeeze of 0.75 the picture is 30 by 40 pixels, otherwise 40
    // by 40.
    const float fScaleX = Tavik_Camera::s_bIsWidescreen ? Tavik_Render::kWidescreenSqueeze : 1.0f;

    // Looked up on first drawing and then kept. A lookup that gives -1 is repeated on the next
    // frame.
    if (s_iTexture == -1) {
        s_iTexture = Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(kPointerTextureName));
    }

    uint32_t uAlpha = 255;
    if (Tavik_Cursor::IsCursorOffscreen()) {
        // The absolute sine swings between 0 and 255, peaking at time 0.785 and back at 0 at 1.57.
        // The rounded value fits a byte, so the mask cuts nothing off.
        const float fPulse = 255.0f * std::fabs(std::sin(2.0f * Tavik_Timers::s_fLocalUnscaledTime));
        uAlpha = static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(fPulse)) & 0xFFu;
        const float fHalfX = kPointerHalfSize * fScaleX;
        // The two lines are the diagonals of the picture's rectangle, drawn before the picture
        // itself.
        Tavik_Render::Render2DLine({fX - fHalfX, fY - kPointerHalfSize}, {fX + fHalfX, fY + kPointerHalfSize},
                                   kOffscreenCrossColour);
        Tavik_Render::Render2DLine({fX + fHalfX, fY - kPointerHalfSize}, {fX - fHalfX, fY + kPointerHalfSize},
                                   kOffscreenCrossColour);
    }

    Tavik_Overlay_Quad& xQuad = Tavik_Render::Overlay;
    xQuad.m_iTextureIndex = s_iTexture;
    // White with the alpha in the top byte: 128 gives 0x80FFFFFF.
    xQuad.m_uColour = 0x00FFFFFFu | (uAlpha << 24);
    xQuad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    xQuad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    // Left, top, width and height, which centres the picture on the pointer: at 320, 240 without
    // the squeeze it is 300, 220, 40, 40.
    xQuad.SetRectXY(fX - kPointerHalfSize * fScaleX, fY - kPointerHalfSize, 2.0f * kPointerHalfSize * fScaleX,
                    2.0f * kPointerHalfSize);
    xQuad.Render(true);
    return true;
}
