// The game's menu pointer: follows the pointer of the controller that has menu control, clicks with its
// A button and draws the pointer picture. It is the only menu input device registered with the menu
// system; the directional device over the first controller's keys is kept beside it, unregistered.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuControllerInput.h"
#include "engine/menu/Tavik_MenuInputDevice.h"

class KX_MenuWiiInput : public Tavik_MenuInputDevice {
public:
    // What KX_Menus::Platform_GiveControlToPlayer is given to hand the menus to the first controller.
    static constexpr uint32_t kAnyPlayer = 9999;
    // The pointer picture's key repeat: the A button and the scroll keys.
    static constexpr float kRepeatDelay = 0.5f;
    static constexpr float kRepeatInterval = 0.5f;
    // On a 16:9 display the 2-D layout is squeezed by 0.75; the pointer is stretched back by 1 / 0.75.
    static constexpr float kWidescreenStretch = 1.33333f;

    KX_MenuWiiInput() : Tavik_MenuInputDevice(true) {}

    Tavik_Vector_2 GetCurrentVector(PressType eType) override;
    bool IsPrimaryKeyDepressed(PressType eType) override;
    bool IsBackKeyDepressed(PressType /*eType*/) override { return false; }
    bool IsStartKeyDepressed(PressType /*eType*/) override { return false; }
    bool Initialise() override;
    bool Update() override;
    bool Render() override;
    int32_t GetScrollDir() override;

    // The controller (0 to 3) whose pointer and keys serve the menus: the player given menu control
    // (KX_Menus::s_uPlayerInControl), with "any player" (9999) and anything else beyond the four
    // controllers meaning the first.
    static uint32_t GetControllerIndex();
    // The key id of one key of that controller's block.
    static uint32_t GetKeyID(uint32_t uControllerKey);

    // The pointer picture's texture, -1 until first drawn.
    static int32_t s_iTexture;
};

// The registered pointer device and the unregistered directional one.
extern KX_MenuWiiInput g_xWiiMenuController;
extern Tavik_MenuControllerInput g_xGCMenuController;
