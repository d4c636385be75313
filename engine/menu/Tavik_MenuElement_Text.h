// A menu element that prints one text (UTF-16 or 8-bit) in a menu font, optionally shrunk to a maximum
// width, in its normal colour or, while selected, its selected colour.
#pragma once

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/menu/Tavik_MenuElement.h"

class Tavik_MenuElement_Text : public Tavik_MenuElement {
public:
    enum TEXT_KIND : int32_t { TEXT_SHORT = 0, TEXT_LONG = 1 };
    static constexpr uint32_t kDefaultFormat = 0x45;
    static constexpr uint32_t kDefaultSelectedColour = 0xFFF1FD35u;

    explicit Tavik_MenuElement_Text(Tavik_MenuLayer* pxLayer);
    ~Tavik_MenuElement_Text() override;

    Tavik_Vector_2 GetExtent() override;
    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnSelect(int32_t iDevice) override;
    bool OnDeselect(int32_t iDevice) override;
    void ModifyAlphaValue(float fAlpha) override;

    // The localised string, looked up now.
    void SetText(int32_t iStringId);
    // The caller keeps the text alive.
    void SetText(const char16_t* pwszText);
    void SetText(const char* pszText);
    // Places the text's left end at the point, which becomes its selection position.
    void SetLeftPos(const Tavik_Vector_2& xLeft);

    int32_t m_eTextKind = TEXT_SHORT;
    const void* m_pText = nullptr;
    int32_t m_iSelectingDevice = -1;
    const Tavik_Bounding_Rectangle* m_pxBoundingRect = nullptr;
    float m_fFirstScale = 1.0f;
    float m_fSecondScale = 1.0f;
    uint32_t m_uNormalColour = 0xFFFFFFFFu;
    uint32_t m_uSelectedColour = kDefaultSelectedColour;
    uint32_t m_uCurrentColour = 0xFFFFFFFFu;
    uint32_t m_uFormatFlags = kDefaultFormat;
    int32_t m_iFontId = 0;
    float m_fMaxWidth = -1.0f;
    bool m_bLayoutDirty = false;
};
