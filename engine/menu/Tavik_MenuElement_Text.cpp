/*
 * Prints one string and keeps it within an optional maximum width. The SetText overloads store an
 * untyped pointer with its kind and mark the layout dirty; the next Update then runs OnActivate,
 * which picks the colour and may reduce the scale that Render prints with. Positions and widths
 * are fractions of the viewport. The font system has one current font, so the element selects its
 * own before it measures or prints.
 */
#include "engine/menu/Tavik_MenuElement_Text.h"

#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"

namespace {

// Where a text element sits until it is placed: the middle of the screen.
constexpr Tavik_Vector_2 kDefaultTextPos{0.5f, 0.5f};

void SelectFont(int32_t iFontId) {
    if (Tavik_Font_System::s_iCurrentFontID != iFontId) {
        Tavik_Font_System::SetFont(iFontId);
    }
}

}  // namespace

Tavik_MenuElement_Text::Tavik_MenuElement_Text(Tavik_MenuLayer* pxLayer) : Tavik_MenuElement(pxLayer) {
    SetCentrePos(kDefaultTextPos);
}

Tavik_MenuElement_Text::~Tavik_MenuElement_Text() = default;

void Tavik_MenuElement_Text::SetText(int32_t iStringId) {
    SetText(Tavik_LocalisedText::GetString(iStringId));
}

// The kind and the pointer must change together: measuring and printing cast m_pText back to a
// character type by the kind alone.
void Tavik_MenuElement_Text::SetText(const char16_t* pwszText) {
    m_eTextKind = TEXT_LONG;
    m_pText = pwszText;
    m_bLayoutDirty = true;
}

void Tavik_MenuElement_Text::SetText(const char* pszText) {
    m_eTextKind = TEXT_SHORT;
    m_pText = pszText;
    m_bLayoutDirty = true;
}

// The width is measured now, so text, font and scale must be set first; changing them later does
// not move the centre. With the left end at x 0.2 and a width of 0.3, the centre is at 0.35.
void Tavik_MenuElement_Text::SetLeftPos(const Tavik_Vector_2& xLeft) {
    const Tavik_Vector_2 xExtent = GetExtent();
    m_xCentre.Set(xLeft.x + xExtent.x * 0.5f, xLeft.y);
    m_xSelectionPos = xLeft;
    m_bSeparateSelectionPos = true;
}

namespace {

float MeasureWidth(int32_t eKind, const void* pText, float fScale) {
    if (pText == nullptr) {
        return 0.0f;
    }
    if (eKind == Tavik_MenuElement_Text::TEXT_LONG) {
        return Tavik_Font_System::GetWidthOfString(static_cast<const char16_t*>(pText), fScale);
    }
    if (eKind == Tavik_MenuElement_Text::TEXT_SHORT) {
        return Tavik_Font_System::GetWidthOfString(static_cast<const char*>(pText), fScale);
    }
    return 0.0f;
}

}  // namespace

Tavik_Vector_2 Tavik_MenuElement_Text::GetExtent() {
    const float fViewportWidth = static_cast<float>(Tavik_Viewport::Width);
    const float fViewportHeight = static_cast<float>(Tavik_Viewport::Height);
    // Both sizes are divisors below, so there is no extent to give until the viewport has one.
    if (!(fViewportWidth > 0.0f) || !(fViewportHeight > 0.0f)) {
        return {};
    }
    SelectFont(m_iFontId);
    return {MeasureWidth(m_eTextKind, m_pText, m_fSecondScale) / fViewportWidth,
            m_fSecondScale * Tavik_Font_System::GetFontHeight() / fViewportHeight};
}

bool Tavik_MenuElement_Text::Update() {
    if (m_bLayoutDirty) {
        // The virtual call means that a derived class's OnActivate also runs after each text
        // change.
        OnActivate();
        m_bLayoutDirty = false;
    }
    return true;
}

bool Tavik_MenuElement_Text::OnActivate() {
    m_uCurrentColour = m_iSelectingDevice >= 0 ? m_uSelectedColour : m_uNormalColour;
    const float fViewportWidth = static_cast<float>(Tavik_Viewport::Width);
    // A negative maximum width, the default, means no limit.
    if (m_fMaxWidth >= 0.0f && m_pText != nullptr && fViewportWidth > 0.0f) {
        SelectFont(m_iFontId);
        const float fFraction = MeasureWidth(m_eTextKind, m_pText, m_fSecondScale) / fViewportWidth;
        if (fFraction > m_fMaxWidth) {
            // Scales by the ratio of allowed to measured width: with a limit of 0.4 and a measured
            // 0.5, a scale of 1.0 becomes 0.8.
            m_fSecondScale *= m_fMaxWidth / fFraction;
        }
    }
    return true;
}

bool Tavik_MenuElement_Text::Render() {
    SelectFont(m_iFontId);
    if (m_pText == nullptr) {
        // An element with no text yet succeeds without printing; an unknown kind still fails.
        return m_eTextKind == TEXT_LONG || m_eTextKind == TEXT_SHORT;
    }
    if (m_eTextKind == TEXT_LONG) {
        Tavik_Font_System::PrintLongString(static_cast<const char16_t*>(m_pText), m_pxBoundingRect, m_xCentre.x,
                                           m_xCentre.y, m_fFirstScale, m_fSecondScale, m_uCurrentColour,
                                           m_uFormatFlags);
        return true;
    }
    if (m_eTextKind == TEXT_SHORT) {
        Tavik_Font_System::PrintShortString(static_cast<const char*>(m_pText), m_pxBoundingRect, m_xCentre.x,
                                            m_xCentre.y, m_fFirstScale, m_fSecondScale, m_uCurrentColour,
                                            m_uFormatFlags);
        return true;
    }
    return false;
}

bool Tavik_MenuElement_Text::OnSelect(int32_t iDevice) {
    m_iSelectingDevice = iDevice;
    m_uCurrentColour = iDevice >= 0 ? m_uSelectedColour : m_uNormalColour;
    return true;
}

bool Tavik_MenuElement_Text::OnDeselect(int32_t /*iDevice*/) {
    m_iSelectingDevice = -1;
    m_uCurrentColour = m_uNormalColour;
    return true;
}

void Tavik_MenuElement_Text::ModifyAlphaValue(float fAlpha) {
    // Starts from the full source colour and not from m_uCurrentColour, because the layer calls
    // this every frame of a fade: two calls with 0.5 must give half the alpha, not a quarter.
    const uint32_t uSource = m_iSelectingDevice >= 0 ? m_uSelectedColour : m_uNormalColour;
    m_uCurrentColour = Tavik_MultiplyAlphaValue(uSource, fAlpha);
}
