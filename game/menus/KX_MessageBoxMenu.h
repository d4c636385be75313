// The message box (page 25): a notice without buttons, such as a wait or missing-controller message,
// shown over the current page by KX_Menus::ShowMessageBox and closed by KX_Menus::HideMessageBox or when
// its can-close test says so. It swallows all input while it is on top. The front end owns one static
// instance.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_MenuElement_InnerFrame;

class KX_MessageBoxMenu : public KX_StdMenuBase {
public:
    using CanCloseFunction = bool (*)();

    static constexpr uint32_t kBorderColour = 0xFFBCCC91u;
    static constexpr uint32_t kTextColour = 0x00CCCCCCu;
    // The border's tiles, by name hash: corner, edge, joint and centre pieces.
    static constexpr uint32_t kCornerTile = 0x2FFC1ABAu;
    static constexpr uint32_t kEdgeTile = 0x300A323Bu;
    static constexpr uint32_t kJointTile = 0x301849BCu;
    static constexpr uint32_t kCentreTile = 0x3026613Du;

    KX_MessageBoxMenu();
    ~KX_MessageBoxMenu() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    // Consumes every input.
    bool HandleControllerInput(int32_t device) override;

    // The text is not copied; the test may be null (then only HideMessageBox closes the box).
    void SetData(const char16_t* text, CanCloseFunction canClose);
    // When shown: immediately closes the page at once, otherwise it leaves with its transition.
    void Hide(bool immediately);
    bool IsShown() const { return m_bShown; }

    bool m_bShown = false;
    const char16_t* m_pwszText = nullptr;
    // Exists while the page is active.
    KX_MenuElement_InnerFrame* m_pxInnerFrame = nullptr;
    CanCloseFunction m_pfnCanClose = nullptr;
};
