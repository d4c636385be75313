#include "engine/menu/Tavik_MenuLayer.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"

namespace {

// Calls the hook on every element from the last added to the first, each even after one fails, and says whether
// all succeeded. The next node is taken first, so an element may leave the list from inside its hook.
bool CallOnEachFromTail(Tavik_LinkList<Tavik_MenuElement*>& xElements, bool (Tavik_MenuElement::*pfnHook)()) {
    bool bResult = true;
    for (auto* pxNode = xElements.GetTail(); pxNode != nullptr;) {
        auto* const pxPrev = pxNode->m_pxPrev;
        bResult = (pxNode->m_xData->*pfnHook)() && bResult;
        pxNode = pxPrev;
    }
    return bResult;
}

}  // namespace

const Tavik_MenuAction Tavik_MenuLayer::s_xGotoPrevLayer = {TAVIK_MENUACTION_BACK};
float Tavik_MenuLayer::s_fTransitionTime = 1.0f;

Tavik_MenuLayer::~Tavik_MenuLayer() {
    // A page deleted while it is still current must not be left in the stack, nor be where another
    // current layer goes next or back to.
    Tavik_MenuSystem::s_apxCurrentLayers.Remove(this);
    for (auto* pxNode = Tavik_MenuSystem::s_apxCurrentLayers.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
        Tavik_MenuLayer* const pxOther = pxNode->m_xData;
        if (pxOther->m_pxNextLayer == this) {
            pxOther->m_pxNextLayer = nullptr;
        }
        if (pxOther->m_pxPrevLayer == this) {
            pxOther->m_pxPrevLayer = nullptr;
        }
    }
    // Elements still listed lose their way back to this layer; the page deletes them itself.
    for (auto* pxNode = m_xElements.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
        pxNode->m_xData->m_pxLayer = nullptr;
    }
    m_xElements.Clear();
}

bool Tavik_MenuLayer::Activate() {
    if (m_bActivated) {
        return true;
    }
    m_bActivated = true;
    return OnActivate();
}

bool Tavik_MenuLayer::Deactivate() {
    if (!m_bActivated) {
        return true;
    }
    m_bActivated = false;
    return OnDeactivate();
}

void Tavik_MenuLayer::BeginTransitionIn() {
    m_ePhase = TAVIK_MENULAYER_TRANSITION_IN;
    m_fTransitionTimer = 0.0f;
}

bool Tavik_MenuLayer::Update() {
    bool bResult = true;
    // Newest first; the walk takes the next node before the call in case an element leaves the list.
    for (auto* pxNode = m_xElements.GetTail(); pxNode != nullptr;) {
        auto* const pxPrev = pxNode->m_pxPrev;
        bResult = pxNode->m_xData->Update() && bResult;
        pxNode = pxPrev;
    }

    const float fTransitionTime = s_fTransitionTime;
    if (m_ePhase != TAVIK_MENULAYER_ACTIVE) {
        m_fTransitionTimer += Tavik_Timers::s_fFrameTime;
        if (m_fTransitionTimer >= fTransitionTime) {
            if (m_ePhase == TAVIK_MENULAYER_TRANSITION_IN) {
                m_ePhase = TAVIK_MENULAYER_ACTIVE;
            } else {
                m_ePhase = TAVIK_MENULAYER_CLOSED;
                m_fTransitionTimer = fTransitionTime;
                return bResult;
            }
        }
    }

    float fProgress = fTransitionTime > 0.0f ? m_fTransitionTimer / fTransitionTime : 1.0f;
    switch (m_ePhase) {
        case TAVIK_MENULAYER_TRANSITION_OUT: fProgress = 1.0f - fProgress; [[fallthrough]];
        case TAVIK_MENULAYER_TRANSITION_IN: fProgress = fProgress < 0.0f ? 0.0f : (fProgress > 1.0f ? 1.0f : fProgress); break;
        case TAVIK_MENULAYER_ACTIVE: fProgress = 1.0f; break;
        default: fProgress = 0.0f; break;
    }
    m_fTransitionProgress = fProgress;
    bResult = UpdateTransition() && bResult;

    const bool bOnTop = Tavik_MenuSystem::GetIsTopLayer(this);
    if (ShouldUseLowerLayerAlphaFade()) {
        const float fTarget = bOnTop ? fProgress : fProgress * kLowerLayerAlpha;
        const float fStep = kAlphaFadeRate * Tavik_Timers::s_fFrameTime;
        const float fDifference = fTarget - m_fAlpha;
        if (fDifference > fStep) {
            m_fAlpha += fStep;
        } else if (fDifference < -fStep) {
            m_fAlpha -= fStep;
        } else {
            m_fAlpha = fTarget;
        }
    } else {
        m_fAlpha = fProgress;
    }

    // Only the active top layer reads input.
    if (m_ePhase != TAVIK_MENULAYER_ACTIVE || !bOnTop) {
        return false;
    }

    const int32_t iNumDevices = Tavik_MenuSystem::s_iNumInputDevices;
    for (int32_t iDevice = 0; iDevice < iNumDevices && iDevice < TAVIK_MAX_MENU_INPUT_DEVICES; ++iDevice) {
        if (HandleControllerInput(iDevice)) {
            continue;
        }
        if (m_apxSelectedElement[iDevice] != nullptr && m_apxSelectedElement[iDevice]->HandleInput(iDevice)) {
            continue;
        }
        Tavik_MenuInputDevice* const pxDevice = Tavik_MenuSystem::GetInputDevice(iDevice);
        if (pxDevice == nullptr) {
            continue;
        }
        if (m_pxBackAction != nullptr && pxDevice->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
            // The root page ignores a plain "back"; a page-specific back action still runs.
            const bool bPlainBackOnRoot = m_pxBackAction->m_uType == TAVIK_MENUACTION_BACK && m_pxPrevLayer == nullptr;
            if (!bPlainBackOnRoot) {
                Tavik_MenuSystem::HandleMessage(m_pxBackAction, this);
            }
        }
        Tavik_MenuElement* const pxOld = m_apxSelectedElement[iDevice];
        Tavik_MenuElement* const pxNew =
            pxDevice->GetNewSelectedElement(m_xElements, pxOld, (m_uFlags & FLAG_WRAP_SELECTION) != 0);
        if (pxNew != pxOld) {
            if (pxOld != nullptr) {
                pxOld->OnDeselect(iDevice);
            }
            m_apxSelectedElement[iDevice] = pxNew;
            if (pxNew != nullptr) {
                pxNew->OnSelect(iDevice);
            }
        }
        if (pxDevice->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED) &&
            m_apxSelectedElement[iDevice] != nullptr) {
            m_apxSelectedElement[iDevice]->OnClick(iDevice);
        }
    }
    return bResult;
}

bool Tavik_MenuLayer::Render() {
    bool bResult = true;
    for (auto* pxNode = m_xElements.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
        bResult = pxNode->m_xData->Render() && bResult;
    }
    return bResult;
}

bool Tavik_MenuLayer::OnActivate() { return CallOnEachFromTail(m_xElements, &Tavik_MenuElement::OnActivate); }

bool Tavik_MenuLayer::OnDeactivate() { return CallOnEachFromTail(m_xElements, &Tavik_MenuElement::OnDeactivate); }

bool Tavik_MenuLayer::RequestTransitionOut() {
    if (m_ePhase == TAVIK_MENULAYER_TRANSITION_IN) {
        // Fade back out from where the fade in got to.
        m_ePhase = TAVIK_MENULAYER_TRANSITION_OUT;
        m_fTransitionTimer = s_fTransitionTime - m_fTransitionTimer;
    } else if (m_ePhase == TAVIK_MENULAYER_ACTIVE) {
        m_ePhase = TAVIK_MENULAYER_TRANSITION_OUT;
        m_fTransitionTimer = 0.0f;
    }
    return true;
}

bool Tavik_MenuLayer::DoItemAction(uint32_t /*uItem*/) { return true; }

bool Tavik_MenuLayer::HandleControllerInput(int32_t /*iDevice*/) { return false; }

bool Tavik_MenuLayer::UpdateTransition() {
    for (auto* pxNode = m_xElements.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
        pxNode->m_xData->ModifyAlphaValue(m_fTransitionProgress);
    }
    return true;
}
