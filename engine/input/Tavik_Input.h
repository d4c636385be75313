// The controller registry: four slots, the per-sample update of every registered controller, and
// keyed queries on one controller. An empty slot reads as every key released.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Controller;

class Tavik_Input {
public:
    static constexpr uint32_t MAX_CONTROLLERS = 4;

    // The console's controller set-up, and its tear-down (which deletes the controllers).
    static void Initialise();
    static void Shutdown();
    // Every registered controller takes a new sample, then the console half runs (extra-channel
    // disconnection and the home-button menu's controller handling).
    static void Update();

    // The registry does not own the controllers. Callers pass slots 0 to 3.
    static void RegisterController(uint32_t uSlot, Tavik_Controller* pxController);
    static void UnregisterController(uint32_t uSlot);
    // Null for an empty slot or a slot number above 3.
    static Tavik_Controller* GetController(uint32_t uSlot);

    // The key's current value is above 0.0 and its previous value is not.
    static bool IsDebouncedKeyPressed(uint32_t uSlot, uint32_t uKey);
    static float GetKeyValue(uint32_t uSlot, uint32_t uKey);
    // The positive key's value minus the negative key's.
    static float GetAxisValue(uint32_t uSlot, uint32_t uPositiveKey, uint32_t uNegativeKey);

    // Console half.
    static void Platform_Initialise();
    static void Platform_Shutdown();
    static void Platform_Update();

    static Tavik_Controller* m_apxControllers[MAX_CONTROLLERS];
};
