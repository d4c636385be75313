// A full-screen (or given pixel rectangle) picture whose texture is loaded when the element is activated
// and freed on deactivation when the element loaded it. It belongs to no layer: its owner sets the name,
// colour and rectangle and calls its operations directly.
#pragma once

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/menu/Tavik_MenuElement.h"

class Tavik_MenuElement_Splash : public Tavik_MenuElement {
public:
    static constexpr uint32_t kMaxNameLength = 100;  // characters of the buffer, terminator included

    Tavik_MenuElement_Splash();
    ~Tavik_MenuElement_Splash() override;

    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    void ModifyAlphaValue(float fAlpha) override;

    // Copies the texture file name; false (name left empty) when it does not fit.
    bool SetTextureName(const char* pszName);

    bool m_bCreatedTexture = false;
    int32_t m_iTextureIndex = -1;
    char m_szTextureName[kMaxNameLength] = {};
    uint32_t m_uColour = 0xFFFFFFFFu;
    // In pixels; null covers the whole viewport. Not owned.
    const Tavik_Bounding_Rectangle* m_pxRect = nullptr;
};
