// One menu page on the menu system's stack: its elements, its transition in and out, and its handling of
// the menu input devices. Pages derive from it; the page that creates a layer owns and deletes it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_LinkList.h"
#include "engine/menu/Tavik_MenuAction.h"

class Tavik_MenuElement;

// Menu input devices a layer keeps a selection for (one is used on this console).
constexpr int32_t TAVIK_MAX_MENU_INPUT_DEVICES = 4;

enum TAVIK_MENULAYER_PHASE : uint32_t {
    TAVIK_MENULAYER_ACTIVE = 0,
    TAVIK_MENULAYER_TRANSITION_IN = 1,
    TAVIK_MENULAYER_TRANSITION_OUT = 2,
    TAVIK_MENULAYER_CLOSED = 3,
};

class Tavik_MenuLayer {
public:
    // Flag bit 0: directional selection wraps around the ends of the page.
    static constexpr uint32_t FLAG_WRAP_SELECTION = 1u;
    // The fraction of its alpha a layer that uses the lower-layer fade keeps while another is above it.
    static constexpr float kLowerLayerAlpha = 0.55f;
    // How fast that alpha moves, per second.
    static constexpr float kAlphaFadeRate = 2.5f;

    Tavik_MenuLayer() = default;
    Tavik_MenuLayer(const Tavik_MenuLayer&) = delete;
    Tavik_MenuLayer& operator=(const Tavik_MenuLayer&) = delete;

    virtual ~Tavik_MenuLayer();
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    // Elements, transition, alpha and, on the active top layer, input. Derived pages call it first.
    virtual bool Update();
    // Every element from the oldest to the newest; true only if all did.
    virtual bool Render();
    // Every element's OnActivate, newest first; true only if all did.
    virtual bool OnActivate();
    // Every element's OnDeactivate, newest first; true only if all did.
    virtual bool OnDeactivate();
    virtual bool RequestTransitionOut();
    // The transition progress (0 invisible .. 1 fully in), not the phase number.
    virtual float GetPhase() { return m_fTransitionProgress; }
    virtual bool DoItemAction(uint32_t uItem);
    // True consumes that device's input for the frame.
    virtual bool HandleControllerInput(int32_t iDevice);
    // Hands the transition progress to every element's ModifyAlphaValue, oldest first.
    virtual bool UpdateTransition();
    virtual bool ShouldUseLowerLayerAlphaFade() { return false; }

    // What the menu system calls: OnActivate or OnDeactivate, each only when the layer is not already in
    // that state, so a layer closed twice (or closed at once and then unlinked) deactivates once, and a
    // layer brought in twice never builds its elements twice. A call that does nothing answers true.
    bool Activate();
    bool Deactivate();
    bool GetIsActivated() const { return m_bActivated; }

    // Starts the transition in from nothing (phase 1, timer 0).
    void BeginTransitionIn();

    Tavik_MenuLayer* m_pxNextLayer = nullptr;
    Tavik_MenuLayer* m_pxPrevLayer = nullptr;
    const Tavik_MenuAction* m_pxBackAction = &s_xGotoPrevLayer;
    Tavik_LinkList<Tavik_MenuElement*> m_xElements;
    Tavik_MenuElement* m_apxSelectedElement[TAVIK_MAX_MENU_INPUT_DEVICES] = {};
    uint32_t m_ePhase = TAVIK_MENULAYER_CLOSED;
    float m_fTransitionTimer = 0.0f;
    float m_fTransitionProgress = 0.0f;
    float m_fAlpha = 0.0f;
    uint32_t m_uFlags = 0;

    // The default back action: go back to the previous layer.
    static const Tavik_MenuAction s_xGotoPrevLayer;
    // Seconds a transition in or out takes.
    static float s_fTransitionTime;

private:
    bool m_bActivated = false;
};
