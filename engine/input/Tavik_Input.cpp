/*
 * Maps slots to controllers created elsewhere and answers key queries through them. Update makes
 * the registered controllers take new samples, and the queries then compare or combine the stored
 * values without sampling again. They share GetController, so an empty slot and a slot number out
 * of range both end in a neutral answer.
 */
#include "engine/input/Tavik_Input.h"

#include "engine/input/Tavik_Controller.h"

Tavik_Controller* Tavik_Input::m_apxControllers[Tavik_Input::MAX_CONTROLLERS] = {};

void Tavik_Input::Initialise() { Platform_Initialise(); }

void Tavik_Input::Shutdown() { Platform_Shutdown(); }

void Tavik_Input::Update() {
    // Controllers go first, so the platform step that follows finds their new samples in place.
    for (Tavik_Controller* pxController : m_apxControllers) {
        if (pxController != nullptr) {
            pxController->Update();
        }
    }
    Platform_Update();
}

void Tavik_Input::RegisterController(uint32_t uSlot, Tavik_Controller* pxController) {
    // Replaces whatever the slot held without deleting it.
    m_apxControllers[uSlot] = pxController;
}

void Tavik_Input::UnregisterController(uint32_t uSlot) { m_apxControllers[uSlot] = nullptr; }

Tavik_Controller* Tavik_Input::GetController(uint32_t uSlot) {
    return uSlot < MAX_CONTROLLERS ? m_apxControllers[uSlot] : nullptr;
}

bool Tavik_Input::IsDebouncedKeyPressed(uint32_t uSlot, uint32_t uKey) {
    const Tavik_Controller* const pxController = GetController(uSlot);
    if (pxController == nullptr) {
        return false;
    }
    // Tavik_Controller's press test narrowed to one key; a key beyond the controller's count reads
    // 0.0 in both samples and so gives false.
    return pxController->GetKeyValue(uKey) > 0.0f && !(pxController->GetPreviousKeyValue(uKey) > 0.0f);
}

float Tavik_Input::GetKeyValue(uint32_t uSlot, uint32_t uKey) {
    const Tavik_Controller* const pxController = GetController(uSlot);
    return pxController != nullptr ? pxController->GetKeyValue(uKey) : 0.0f;
}

float Tavik_Input::GetAxisValue(uint32_t uSlot, uint32_t uPositiveKey, uint32_t uNegativeKey) {
    const Tavik_Controller* const pxController = GetController(uSlot);
    if (pxController == nullptr) {
        return 0.0f;
    }
    // Opposite keys cancel out: 0.8 against 0.3 gives 0.5, and two equal values give 0.0.
    return pxController->GetKeyValue(uPositiveKey) - pxController->GetKeyValue(uNegativeKey);
}
