/*
 * Gives menu elements their shared behaviour: registration with a layer, hit testing, click
 * dispatch and link lookup, plus alpha scaling for colours. The constructor and destructor keep
 * the layer's list and selections in step with the element's lifetime, so the layer must outlive
 * its elements. Clicks go to Tavik_MenuSystem with the layer as caller.
 */
#include "engine/menu/Tavik_MenuElement.h"

#include <cmath>

#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/menu/Tavik_MenuSystem.h"

Tavik_MenuElement::Tavik_MenuElement(Tavik_MenuLayer* pxLayer) : m_pxLayer(pxLayer) {
    // Without a list node the element still works; it is just not part of the page's walks.
    if (m_pxLayer != nullptr) {
        m_pxLayer->m_xElements.Append(this);
    }
}

Tavik_MenuElement::~Tavik_MenuElement() {
    if (m_pxLayer == nullptr) {
        return;
    }
    // No device may keep a selection that points at a deleted element.
    for (Tavik_MenuElement*& rpxSelected : m_pxLayer->m_apxSelectedElement) {
        if (rpxSelected == this) {
            rpxSelected = nullptr;
        }
    }
    m_pxLayer->m_xElements.Remove(this);
}

void Tavik_MenuElement::SetCentrePos(const Tavik_Vector_2& xCentre) {
    m_xCentre = xCentre;
    if (!m_bSeparateSelectionPos) {
        m_xSelectionPos = xCentre;
    }
}

bool Tavik_MenuElement::IsPointInside(const Tavik_Vector_2& xPoint) {
    const Tavik_Vector_2* const pxCentre = GetCentrePos();
    if (pxCentre == nullptr) {
        return false;
    }
    const Tavik_Vector_2 xExtent = GetExtent();
    return std::fabs(xPoint.x - pxCentre->x) < xExtent.x * 0.5f && std::fabs(xPoint.y - pxCentre->y) < xExtent.y * 0.5f;
}

bool Tavik_MenuElement::OnClick(int32_t /*iDevice*/) { return Tavik_MenuSystem::HandleMessage(m_pxClickAction, m_pxLayer); }

Tavik_MenuElement* Tavik_MenuElement::GetLink(const Tavik_Vector_2& xDirection) const {
    if (xDirection.Length() < 0.001f) {
        return nullptr;
    }
    const float x = xDirection.x;
    const float y = xDirection.y;
    // The lines y = x and y = -x split the plane into four quarters. For (0.6, -0.8) both tests
    // fail, which gives the up link.
    if (y > x) {
        return y > -x ? m_apxLinks[LINK_DOWN] : m_apxLinks[LINK_LEFT];
    }
    return y > -x ? m_apxLinks[LINK_RIGHT] : m_apxLinks[LINK_UP];
}

uint32_t Tavik_MultiplyAlphaValue(uint32_t uColour, float fAlpha) {
    int32_t iAlpha = Tavik_RoundHalfAwayFromZero(static_cast<float>(uColour >> 24) * fAlpha);
    // Without the clamp a large factor would spill out of the byte: 200 * 1.5 = 300 would wrap to
    // 44 instead of stopping at 255.
    iAlpha = iAlpha < 0 ? 0 : (iAlpha > 255 ? 255 : iAlpha);
    return (uColour & 0x00FFFFFFu) | (static_cast<uint32_t>(iAlpha) << 24);
}
