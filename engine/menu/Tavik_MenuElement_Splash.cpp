/*
 * Shows a single texture as a menu element. OnActivate turns the stored name into a texture index
 * and loads it, Render draws a quad with that index, and OnDeactivate resets the index to -1,
 * which Render treats as nothing to draw. A name must therefore be set before activation, and a
 * name changed later takes effect at the next activation.
 */
#include "engine/menu/Tavik_MenuElement_Splash.h"

#include <cstring>

#include "engine/core/Tavik_Round.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_Viewport.h"

Tavik_MenuElement_Splash::Tavik_MenuElement_Splash() : Tavik_MenuElement(nullptr) {}

Tavik_MenuElement_Splash::~Tavik_MenuElement_Splash() = default;

bool Tavik_MenuElement_Splash::SetTextureName(const char* pszName) {
    m_szTextureName[0] = '\0';
    if (pszName == nullptr) {
        return true;
    }
    const size_t uLength = std::strlen(pszName);
    // The terminator needs a place too: 99 characters fit in the 100-byte buffer, 100 do not.
    if (uLength >= kMaxNameLength) {
        return false;
    }
    std::memcpy(m_szTextureName, pszName, uLength + 1);
    return true;
}

bool Tavik_MenuElement_Splash::OnActivate() {
    if (m_szTextureName[0] == '\0') {
        return false;
    }
    bool bNew = false;
    m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(
        m_szTextureName, Tavik_Texture_Management::s_uCurResetGroup, &bNew);
    // Remembers whether this call registered the texture, because OnDeactivate destroys it on that
    // condition.
    m_bCreatedTexture = bNew && m_iTextureIndex >= 0;
    Tavik_Texture_Management::LoadTextures();
    return m_iTextureIndex >= 0;
}

bool Tavik_MenuElement_Splash::OnDeactivate() {
    // A texture that was already registered belongs to someone else and stays.
    if (m_bCreatedTexture && m_iTextureIndex >= 0) {
        Tavik_Texture_Management::DestroyTexture(m_iTextureIndex);
    }
    m_bCreatedTexture = false;
    m_iTextureIndex = -1;
    return true;
}

void Tavik_MenuElement_Splash::ModifyAlphaValue(float fAlpha) {
    // Rounds, then clamps, so a progress outside 0..1 cannot spill into the colour bits. 0.5 gives
    // 127.5, rounded to 128, and the colour becomes 0x80FFFFFF: the alpha changes and the rest is
    // set to white.
    int32_t iAlpha = Tavik_RoundHalfAwayFromZero(255.0f * fAlpha);
    iAlpha = iAlpha < 0 ? 0 : (iAlpha > 255 ? 255 : iAlpha);
    m_uColour = 0x00FFFFFFu | (static_cast<uint32_t>(iAlpha) << 24);
}

bool Tavik_MenuElement_Splash::Render() {
    if (m_iTextureIndex < 0) {
        return false;
    }
    Tavik_Overlay_Quad& xQuad = Tavik_Render::Overlay;
    xQuad.m_iTextureIndex = m_iTextureIndex;
    xQuad.m_uColour = m_uColour;
    xQuad.m_eBlendMode = 1;
    xQuad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    if (m_pxRect != nullptr) {
        xQuad.SetRectXY(m_pxRect->m_fLeft, m_pxRect->m_fTop, m_pxRect->GetWidth(), m_pxRect->GetHeight());
    } else {
        xQuad.SetRectXY(0.0f, 0.0f, static_cast<float>(Tavik_Viewport::Width), static_cast<float>(Tavik_Viewport::Height));
    }
    xQuad.Render(true);
    Tavik_Render::FlushDisplay();
    return true;
}
