/*
 * Keeps the stack of open menu layers and moves them in and out. The tail of s_apxCurrentLayers is
 * the top layer: updates walk down from it, drawing goes up to it. HandleMessage mostly records
 * requests in the layers, as a next layer or a phase, and the following Update carries them out by
 * appending, turning round or unlinking layers before it updates those left. Layers and devices
 * are held by pointer and not deleted here, so they must outlive their place in the tables.
 */
#include "engine/menu/Tavik_MenuSystem.h"

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"

Tavik_LinkList<Tavik_MenuLayer*> Tavik_MenuSystem::s_apxCurrentLayers;
Tavik_MenuInputDevice* Tavik_MenuSystem::s_apxInputDevices[TAVIK_MAX_MENU_INPUT_DEVICES] = {};
int32_t Tavik_MenuSystem::s_iNumInputDevices = 0;
bool Tavik_MenuSystem::s_bRenderInputDevices = true;

// Initialise and HandleMessage call through these pointers without a null test, so a replacement
// table must fill both entries.
Tavik_MenuSystem::ProjectHooks Tavik_MenuSystem::s_xProjectHooks = {
    &Tavik_MenuSystem::Project_Initialise,
    &Tavik_MenuSystem::Project_HandleMessage,
};

namespace {

// Set while Update runs: code that the update runs may call it again, which then does nothing.
bool g_bUpdating = false;

using LayerNode = Tavik_LinkList<Tavik_MenuLayer*>::Node;

// The target comes in on the caller's next update; "back" from the target returns to the caller.
void NameNextLayer(Tavik_MenuLayer* pxCaller, Tavik_MenuLayer* pxTarget) {
    pxCaller->m_pxNextLayer = pxTarget;
    pxTarget->m_pxPrevLayer = pxCaller;
}

}  // namespace

bool Tavik_MenuSystem::Initialise() {
    s_apxCurrentLayers.Clear();
    // Runs after the list is cleared, so layers the hook adds survive, and before the device loop,
    // so devices it registers are initialised below.
    bool bResult = s_xProjectHooks.pfnProject_Initialise();
    for (int32_t iDevice = 0; iDevice < s_iNumInputDevices; ++iDevice) {
        if (s_apxInputDevices[iDevice] != nullptr) {
            bResult = s_apxInputDevices[iDevice]->Initialise() && bResult;
        }
    }
    return bResult;
}

bool Tavik_MenuSystem::Shutdown() {
    for (LayerNode* pxNode = s_apxCurrentLayers.GetTail(); pxNode != nullptr; pxNode = pxNode->m_pxPrev) {
        // The walk reads this node again after the call, so a layer must not take itself off the
        // list while deactivating.
        pxNode->m_xData->Deactivate();
    }
    s_apxCurrentLayers.Clear();
    bool bResult = true;
    for (int32_t iDevice = 0; iDevice < s_iNumInputDevices; ++iDevice) {
        if (s_apxInputDevices[iDevice] != nullptr) {
            bResult = s_apxInputDevices[iDevice]->Shutdown() && bResult;
        }
    }
    return bResult;
}

bool Tavik_MenuSystem::Update() {
    if (g_bUpdating) {
        return true;
    }
    g_bUpdating = true;

    // Devices go first so that the layers read this frame's input.
    for (int32_t iDevice = 0; iDevice < s_iNumInputDevices; ++iDevice) {
        if (s_apxInputDevices[iDevice] != nullptr) {
            s_apxInputDevices[iDevice]->Update();
        }
    }

    bool bResult = true;
    // From the top down. A layer appended here lies above the walk's start and is not visited; it is
    // updated below in the same frame, so a layer coming in cross-fades with the one that named it.
    for (LayerNode* pxNode = s_apxCurrentLayers.GetTail(); pxNode != nullptr;) {
        LayerNode* const pxBelow = pxNode->m_pxPrev;
        Tavik_MenuLayer* const pxLayer = pxNode->m_xData;
        Tavik_MenuLayer* const pxNext = pxLayer->m_pxNextLayer;
        if (pxNext != nullptr) {
            // A named layer that is not listed is appended, one fading out is reversed, and a
            // closed one still listed is restarted. If it is active or already coming in, nothing
            // needs doing.
            if (!s_apxCurrentLayers.Contains(pxNext)) {
                if (s_apxCurrentLayers.Append(pxNext)) {
                    pxNext->BeginTransitionIn();
                    bResult = pxNext->Activate() && bResult;
                } else {
                    bResult = false;
                }
            } else if (pxNext->m_ePhase == TAVIK_MENULAYER_TRANSITION_OUT) {
                // Turn it around from where its fade out got to.
                pxNext->m_ePhase = TAVIK_MENULAYER_TRANSITION_IN;
                // Mirrors the timer so the fade continues without a jump. With a transition time
                // of 1.0 and 0.3 spent fading out, the progress is 0.7; the new timer is 0.7,
                // which gives the same progress fading in.
                pxNext->m_fTransitionTimer = Tavik_MenuLayer::s_fTransitionTime - pxNext->m_fTransitionTimer;
            } else if (pxNext->m_ePhase == TAVIK_MENULAYER_CLOSED) {
                pxNext->BeginTransitionIn();
                bResult = pxNext->Activate() && bResult;
            }
        }
        // Tested after the next layer is handled, so a closed layer can still bring in its
        // successor. Unlinking does not delete the layer, which is why it can be written to below.
        if (pxLayer->m_ePhase == TAVIK_MENULAYER_CLOSED) {
            pxLayer->Deactivate();
            s_apxCurrentLayers.RemoveNode(pxNode);
        }
        // A request is acted on once; left set, it would bring the target back after that had
        // closed.
        pxLayer->m_pxNextLayer = nullptr;
        pxNode = pxBelow;
    }

    // Starts again from the tail to include layers appended above. The base layer's Update returns
    // false unless the layer is active and on top, so with a second layer underneath the combined
    // result is false without anything having failed.
    for (LayerNode* pxNode = s_apxCurrentLayers.GetTail(); pxNode != nullptr;) {
        LayerNode* const pxBelow = pxNode->m_pxPrev;
        bResult = pxNode->m_xData->Update() && bResult;
        pxNode = pxBelow;
    }

    // Each path after the flag is set must reach this line; an early return would turn all later
    // updates into no-ops.
    g_bUpdating = false;
    return bResult;
}

bool Tavik_MenuSystem::Render() {
    // Flushes before the flag changes, so that what is already queued is not drawn under the new
    // setting.
    if (Tavik_Render::s_bRenderForWidescreen != Tavik_Camera::s_bIsWidescreen) {
        Tavik_Render::FlushDisplay();
    }
    Tavik_Render::s_bRenderForWidescreen = Tavik_Camera::s_bIsWidescreen;

    bool bResult = true;
    for (LayerNode* pxNode = s_apxCurrentLayers.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
        // A layer closed at once stays listed until the next Update, but its elements are already
        // deactivated and must not be drawn.
        if (pxNode->m_xData->m_ePhase != TAVIK_MENULAYER_CLOSED) {
            bResult = pxNode->m_xData->Render() && bResult;
            Tavik_Render::FlushDisplay();
        }
    }
    if (s_bRenderInputDevices) {
        for (int32_t iDevice = 0; iDevice < s_iNumInputDevices; ++iDevice) {
            if (s_apxInputDevices[iDevice] != nullptr) {
                s_apxInputDevices[iDevice]->Render();
            }
        }
    }
    if (Tavik_Render::s_bRenderForWidescreen) {
        Tavik_Render::FlushDisplay();
    }
    Tavik_Render::s_bRenderForWidescreen = false;
    return bResult;
}

// Runs the actions in order and carries on after a failure, which shows only in the result. The
// project hook sees each action first, and true from it skips the built-in handling. The next link
// is read after an action has run, so the chain must outlive whatever its actions do.
bool Tavik_MenuSystem::HandleMessage(const Tavik_MenuAction* pxChain, Tavik_MenuLayer* pxCaller) {
    bool bResult = true;
    for (const Tavik_MenuAction* pxAction = pxChain; pxAction != nullptr; pxAction = pxAction->m_pxNext) {
        if (s_xProjectHooks.pfnProject_HandleMessage(*pxAction, pxCaller)) {
            continue;
        }
        Tavik_MenuLayer* const pxTarget = pxAction->m_pxTarget;
        switch (pxAction->m_uType) {
            case TAVIK_MENUACTION_NONE: break;
            // The caller fades out with the rest if it is listed. A target that is itself listed
            // starts fading out here too, and Update then turns it round. Without a caller or
            // target the layers still close, but the result is false.
            case TAVIK_MENUACTION_CLOSE_ALL_THEN:
                for (LayerNode* pxNode = s_apxCurrentLayers.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
                    pxNode->m_xData->RequestTransitionOut();
                }
                if (pxCaller != nullptr && pxTarget != nullptr) {
                    NameNextLayer(pxCaller, pxTarget);
                } else {
                    bResult = false;
                }
                break;
            // The caller is not asked to leave, so it stays underneath the target. With no caller
            // to carry the request, the target is added at once.
            case TAVIK_MENUACTION_PUSH:
                if (pxTarget == nullptr) {
                    bResult = false;
                } else if (pxCaller != nullptr) {
                    NameNextLayer(pxCaller, pxTarget);
                } else {
                    bResult = AddCurrentLayer(pxTarget) && bResult;
                }
                break;
            // The three differ only in where "back" from the target leads: to the caller, to
            // wherever it led before, or to the caller's own previous layer. If B was reached from
            // A and goes to sibling C, back from C leads to A.
            case TAVIK_MENUACTION_GOTO:
            case TAVIK_MENUACTION_SWITCH:
            case TAVIK_MENUACTION_GOTO_SIBLING:
                if (pxCaller == nullptr || pxTarget == nullptr) {
                    bResult = false;
                    break;
                }
                if (pxAction->m_uType == TAVIK_MENUACTION_GOTO) {
                    pxTarget->m_pxPrevLayer = pxCaller;
                } else if (pxAction->m_uType == TAVIK_MENUACTION_GOTO_SIBLING) {
                    pxTarget->m_pxPrevLayer = pxCaller->m_pxPrevLayer;
                }
                pxCaller->m_pxNextLayer = pxTarget;
                pxCaller->RequestTransitionOut();
                break;
            case TAVIK_MENUACTION_BACK:
                if (pxCaller == nullptr) {
                    bResult = false;
                    break;
                }
                // With no previous layer this names nothing, and the caller just fades out.
                pxCaller->m_pxNextLayer = pxCaller->m_pxPrevLayer;
                pxCaller->RequestTransitionOut();
                break;
            case TAVIK_MENUACTION_CLOSE_ALL:
                for (LayerNode* pxNode = s_apxCurrentLayers.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
                    // Drops pending requests, or a layer named earlier would still come in while
                    // the others leave.
                    pxNode->m_xData->m_pxNextLayer = nullptr;
                    pxNode->m_xData->RequestTransitionOut();
                }
                break;
            case TAVIK_MENUACTION_CLOSE_ALL_NOW:
                // Deactivates and marks the layers but leaves them linked, since this may run
                // inside a layer's own Update; the next system Update unlinks them.
                for (LayerNode* pxNode = s_apxCurrentLayers.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
                    Tavik_MenuLayer* const pxLayer = pxNode->m_xData;
                    pxLayer->m_pxNextLayer = nullptr;
                    bResult = pxLayer->Deactivate() && bResult;
                    pxLayer->m_ePhase = TAVIK_MENULAYER_CLOSED;
                }
                break;
            case TAVIK_MENUACTION_CALL_LAYER_FUNCTION:
                if (pxAction->m_pfnLayerFunction != nullptr) {
                    bResult = pxAction->m_pfnLayerFunction(pxCaller, pxAction->m_uParameter) && bResult;
                }
                break;
            case TAVIK_MENUACTION_CALL_FUNCTION:
                if (pxAction->m_pfnFunction != nullptr) {
                    bResult = pxAction->m_pfnFunction() && bResult;
                }
                break;
            case TAVIK_MENUACTION_ITEM_ACTION:
                if (pxCaller != nullptr) {
                    bResult = pxCaller->DoItemAction(pxAction->m_uParameter) && bResult;
                }
                break;
            case TAVIK_MENUACTION_RAISE:
                if (pxCaller != nullptr && IsCurrentLayer(pxCaller) && !GetIsTopLayer(pxCaller)) {
                    // Appending first keeps the layer in the list if no node can be had.
                    LayerNode* const pxOld = s_apxCurrentLayers.Find(pxCaller);
                    if (s_apxCurrentLayers.Append(pxCaller)) {
                        s_apxCurrentLayers.RemoveNode(pxOld);
                    } else {
                        bResult = false;
                    }
                }
                break;
            default: bResult = false; break;
        }
    }
    return bResult;
}

// Puts a layer on top immediately, without waiting for Update. Clearing the previous layer makes
// it a root page, on which the base layer ignores a plain back press. If activation fails the
// layer stays listed and the result is false.
bool Tavik_MenuSystem::AddCurrentLayer(Tavik_MenuLayer* pxLayer) {
    // A layer twice in the list would be updated, drawn and deactivated twice.
    if (pxLayer == nullptr || IsCurrentLayer(pxLayer)) {
        return false;
    }
    if (!s_apxCurrentLayers.Append(pxLayer)) {
        return false;
    }
    const bool bResult = pxLayer->Activate();
    pxLayer->BeginTransitionIn();
    pxLayer->m_pxPrevLayer = nullptr;
    return bResult;
}

// Counts down from the top: with A, B, C added in that order, 0 gives C, 2 gives A and 3 gives
// null.
Tavik_MenuLayer* Tavik_MenuSystem::GetLayer(uint32_t uIndex) {
    LayerNode* pxNode = s_apxCurrentLayers.GetTail();
    for (uint32_t uStep = 0; pxNode != nullptr && uStep < uIndex; ++uStep) {
        pxNode = pxNode->m_pxPrev;
    }
    return pxNode != nullptr ? pxNode->m_xData : nullptr;
}

bool Tavik_MenuSystem::GetIsTopLayer(const Tavik_MenuLayer* pxLayer) {
    const LayerNode* const pxTop = s_apxCurrentLayers.GetTail();
    return pxTop != nullptr && pxTop->m_xData == pxLayer;
}

bool Tavik_MenuSystem::IsCurrentLayer(const Tavik_MenuLayer* pxLayer) {
    return s_apxCurrentLayers.Contains(const_cast<Tavik_MenuLayer*>(pxLayer));
}

// Null covers both an index out of range and an empty slot, so callers must test the result.
Tavik_MenuInputDevice* Tavik_MenuSystem::GetInputDevice(int32_t iIndex) {
    if (iIndex < 0 || iIndex >= s_iNumInputDevices || iIndex >= TAVIK_MAX_MENU_INPUT_DEVICES) {
        return nullptr;
    }
    return s_apxInputDevices[iIndex];
}

// Replaces the whole table, emptying the slots beyond the count. The clamp keeps loops that run to
// s_iNumInputDevices inside the array: a count of 6 is stored as 4. Devices are neither
// initialised nor shut down here, so they should be set before Initialise runs its device loop.
void Tavik_MenuSystem::SetInputDevices(Tavik_MenuInputDevice* const* apxDevices, int32_t iCount) {
    if (iCount < 0 || apxDevices == nullptr) {
        iCount = 0;
    }
    if (iCount > TAVIK_MAX_MENU_INPUT_DEVICES) {
        iCount = TAVIK_MAX_MENU_INPUT_DEVICES;
    }
    for (int32_t iDevice = 0; iDevice < TAVIK_MAX_MENU_INPUT_DEVICES; ++iDevice) {
        s_apxInputDevices[iDevice] = iDevice < iCount ? apxDevices[iDevice] : nullptr;
    }
    s_iNumInputDevices = iCount;
}
