// The engine's menu system: the stack of current menu layers, the menu input devices and the running of
// menu action chains. The layer added last is on top; only the top layer reads input, every layer is
// updated each frame (from the top down) and drawn from the bottom up. The system links and unlinks
// layers but never creates or deletes one.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_LinkList.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "engine/menu/Tavik_MenuLayer.h"

class Tavik_MenuInputDevice;

class Tavik_MenuSystem {
public:
    static bool Initialise();
    static bool Shutdown();
    static bool Update();
    static bool Render();

    // Runs the chain to its end; the caller is the layer on whose behalf the actions run (null for game
    // code). False when any action failed.
    static bool HandleMessage(const Tavik_MenuAction* pxChain, Tavik_MenuLayer* pxCaller);
    // Puts the layer on top and brings it in (phase 1, timer 0, no previous layer). False for a null
    // layer, a layer that is already current, or when no list node can be had.
    static bool AddCurrentLayer(Tavik_MenuLayer* pxLayer);
    // The i-th current layer counted from the top (0 the top), or null.
    static Tavik_MenuLayer* GetLayer(uint32_t uIndex);
    static bool GetIsTopLayer(const Tavik_MenuLayer* pxLayer);
    static bool IsCurrentLayer(const Tavik_MenuLayer* pxLayer);
    static uint32_t GetNumCurrentLayers() { return s_apxCurrentLayers.GetCount(); }
    static bool IsAnyCurrentLayers() { return !s_apxCurrentLayers.IsEmpty(); }
    static Tavik_MenuInputDevice* GetInputDevice(int32_t iIndex);
    // Replaces the registered devices (at most TAVIK_MAX_MENU_INPUT_DEVICES are kept).
    static void SetInputDevices(Tavik_MenuInputDevice* const* apxDevices, int32_t iCount);

    // Game hooks. Project_Initialise runs in Initialise before the devices are initialised (the game's
    // console half registers its devices there); Project_HandleMessage sees every action first and
    // answers true when the game handled it.
    static bool Project_Initialise();
    static bool Project_HandleMessage(const Tavik_MenuAction& xAction, Tavik_MenuLayer* pxCaller);
    // The game's console half of Project_Initialise: registers the menu input devices.
    static bool PlatformProject_Initialise();

    // Every call of the two game hooks goes through this table (tests replace entries as
    // engine/core/Tavik_ProjectHooks.h describes).
    struct ProjectHooks {
        bool (*pfnProject_Initialise)();
        bool (*pfnProject_HandleMessage)(const Tavik_MenuAction& xAction, Tavik_MenuLayer* pxCaller);
    };
    static ProjectHooks s_xProjectHooks;

    // Head: the bottom (oldest) layer; tail: the top (newest).
    static Tavik_LinkList<Tavik_MenuLayer*> s_apxCurrentLayers;
    static Tavik_MenuInputDevice* s_apxInputDevices[TAVIK_MAX_MENU_INPUT_DEVICES];
    static int32_t s_iNumInputDevices;
    static bool s_bRenderInputDevices;
};
