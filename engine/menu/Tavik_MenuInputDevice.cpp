#include "engine/menu/Tavik_MenuInputDevice.h"

#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuElement.h"

float Tavik_MenuInputDevice::s_afPressedTime[TAVIK_KEYID_COUNT] = {};
float Tavik_MenuInputDevice::s_afTimeSinceLastRepeat[TAVIK_KEYID_COUNT] = {};

namespace {

using ElementNode = Tavik_LinkList<Tavik_MenuElement*>::Node;

// Directions shorter than this count as none.
constexpr float kMinDirection = 0.0001f;
// Link chains through elements that cannot be selected are followed this far at most.
constexpr int32_t kMaxLinkSteps = 100;
// How far a candidate must lie along the direction (cosine) to count; with wrap, as far behind.
constexpr float kMinAlignment = 0.001f;
// A candidate beats the best when its distance along the direction is shorter by more than this...
constexpr float kClearlyNearer = 0.002f;
// ... or when the two are this close and it is nearer in a straight line.
constexpr float kTie = 0.001f;
// The origin of a current element without a selection position: the top centre of the screen.
constexpr Tavik_Vector_2 kDefaultOrigin{0.5f, 0.0f};

bool IsDown(uint32_t uKey) { return Tavik_UserInput::CurrentInput[uKey] != 0; }
bool WasDown(uint32_t uKey) { return Tavik_UserInput::PreviousInput[uKey] != 0; }

bool IsCandidate(const Tavik_MenuElement* pxElement) {
    return pxElement != nullptr && pxElement->GetClickAction() != nullptr;
}

bool ListHolds(const Tavik_LinkList<Tavik_MenuElement*>& xElements, const Tavik_MenuElement* pxElement) {
    return xElements.Contains(const_cast<Tavik_MenuElement*>(pxElement));
}

}  // namespace

void Tavik_MenuInputDevice::UpdateKeyState(uint32_t uKey) {
    if (uKey >= TAVIK_KEYID_COUNT) {
        return;
    }
    if (IsDown(uKey) && !WasDown(uKey)) {
        s_afPressedTime[uKey] = 0.0f;
        s_afTimeSinceLastRepeat[uKey] = 0.0f;
    } else {
        s_afPressedTime[uKey] += Tavik_Timers::s_fFrameTime;
        s_afTimeSinceLastRepeat[uKey] += Tavik_Timers::s_fFrameTime;
    }
}

bool Tavik_MenuInputDevice::GetKeyState(uint32_t uKey, PressType eType, float fDelay, float fInterval) {
    if (uKey >= TAVIK_KEYID_COUNT) {
        return false;
    }
    switch (eType) {
        case PRESS_HELD: return IsDown(uKey);
        case PRESS_PRESSED: return IsDown(uKey) && !WasDown(uKey);
        case PRESS_RELEASED: return !IsDown(uKey) && WasDown(uKey);
        case PRESS_REPEAT:
            if (!IsDown(uKey)) {
                return false;
            }
            if (s_afPressedTime[uKey] == 0.0f) {
                return true;  // the frame it went down
            }
            if (s_afPressedTime[uKey] > fDelay &&
                (s_afTimeSinceLastRepeat[uKey] == 0.0f || s_afTimeSinceLastRepeat[uKey] > fInterval)) {
                s_afTimeSinceLastRepeat[uKey] = 0.0f;
                return true;
            }
            return false;
        default: return false;
    }
}

void Tavik_MenuInputDevice::ResetKeyTimers() {
    for (uint32_t uKey = 0; uKey < TAVIK_KEYID_COUNT; ++uKey) {
        s_afPressedTime[uKey] = 0.0f;
        s_afTimeSinceLastRepeat[uKey] = 0.0f;
    }
}

Tavik_MenuElement* Tavik_MenuInputDevice::FindNearest(const Tavik_LinkList<Tavik_MenuElement*>& xElements,
                                                      Tavik_MenuElement* pxCurrent, const Tavik_Vector_2& xDirection,
                                                      bool bWrap) {
    const Tavik_Vector_2* const pxOrigin = pxCurrent->GetPositionForSelection();
    const Tavik_Vector_2 xOrigin = pxOrigin != nullptr ? *pxOrigin : kDefaultOrigin;

    // The first scan counts only what lies ahead; with wrap a second also counts what lies behind, where
    // the negative score makes the farthest one behind win.
    for (int32_t iScan = 0; iScan < (bWrap ? 2 : 1); ++iScan) {
        const bool bAcceptBehind = iScan == 1;
        Tavik_MenuElement* pxBest = nullptr;
        float fBestScore = 0.0f;
        float fBestDistance = 0.0f;
        for (ElementNode* pxNode = xElements.GetTail(); pxNode != nullptr; pxNode = pxNode->m_pxPrev) {
            Tavik_MenuElement* const pxCandidate = pxNode->m_xData;
            if (pxCandidate == pxCurrent || !IsCandidate(pxCandidate)) {
                continue;
            }
            const Tavik_Vector_2* const pxPosition = pxCandidate->GetPositionForSelection();
            if (pxPosition == nullptr) {
                continue;
            }
            const Tavik_Vector_2 xOffset = *pxPosition - xOrigin;
            const float fDistance = xOffset.Length();
            Tavik_Vector_2 xUnit = xOffset;
            if (fDistance != 0.0f) {
                xUnit = xOffset / fDistance;
            }
            const float fDot = xUnit.Dot(xDirection);
            if (!(fDot > kMinAlignment || (bAcceptBehind && fDot < -kMinAlignment))) {
                continue;
            }
            const float fScore = fDot * fDistance;
            if (pxBest == nullptr || fBestScore - fScore > kClearlyNearer ||
                (std::fabs(fBestScore - fScore) < kTie && fDistance < fBestDistance)) {
                pxBest = pxCandidate;
                fBestScore = fScore;
                fBestDistance = fDistance;
            }
        }
        if (pxBest != nullptr) {
            return pxBest;
        }
    }
    return nullptr;
}

Tavik_MenuElement* Tavik_MenuInputDevice::GetNewSelectedElement(const Tavik_LinkList<Tavik_MenuElement*>& xElements,
                                                                 Tavik_MenuElement* pxCurrent, bool bWrap) {
    if (m_bPointerMode) {
        const Tavik_Vector_2 xPoint = GetCurrentVector(PRESS_PRESSED);
        // Holding the pointer over the selection keeps it even where a newer candidate overlaps.
        if (pxCurrent != nullptr && pxCurrent->IsPointInside(xPoint)) {
            return pxCurrent;
        }
        for (ElementNode* pxNode = xElements.GetTail(); pxNode != nullptr; pxNode = pxNode->m_pxPrev) {
            if (IsCandidate(pxNode->m_xData) && pxNode->m_xData->IsPointInside(xPoint)) {
                return pxNode->m_xData;
            }
        }
        return nullptr;
    }

    const Tavik_Vector_2 xDirection = GetCurrentVector(PRESS_REPEAT);
    if (xDirection.Length() < kMinDirection) {
        return pxCurrent;
    }
    // Directions never start a selection: pages select their first element themselves.
    if (pxCurrent == nullptr) {
        return nullptr;
    }

    // Explicit links, passing over elements that cannot be selected.
    Tavik_MenuElement* pxLinked = pxCurrent->GetLink(xDirection);
    for (int32_t iStep = 0; pxLinked != nullptr && iStep < kMaxLinkSteps; ++iStep) {
        if (IsCandidate(pxLinked)) {
            if (pxLinked != pxCurrent && ListHolds(xElements, pxLinked)) {
                return pxLinked;
            }
            break;
        }
        pxLinked = pxLinked->GetLink(xDirection);
    }

    if (pxCurrent->m_bNoAutoNavigation) {
        return pxCurrent;
    }

    Tavik_MenuElement* pxFound = FindNearest(xElements, pxCurrent, xDirection, bWrap);
    if (pxFound == nullptr) {
        // Right becomes down, left up, up left, down right: a sideways push moves along a list.
        const Tavik_Vector_2 xSwapped{xDirection.y, xDirection.x};
        pxFound = FindNearest(xElements, pxCurrent, xSwapped, bWrap);
    }
    return pxFound != nullptr ? pxFound : pxCurrent;
}
