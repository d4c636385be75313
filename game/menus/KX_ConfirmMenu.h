// The shared yes/no question page. A page fills it (SetData) and opens it; yes accepts the settings of
// the page below (or calls the yes function instead), no rejects them, and then the stored action runs.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenuBase.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

class KX_ConfirmMenu : public KX_StdMenuBase {
public:
    using YesFunction = void (*)();

    static constexpr int32_t kYesString = 91;
    static constexpr int32_t kNoString = 92;
    static constexpr int32_t kFooterString = 872;

    enum Item : uint32_t { ITEM_YES = 0, ITEM_NO = 1 };

    KX_ConfirmMenu();
    ~KX_ConfirmMenu() override;

    // Fills page 20 when it exists (false when it does not); the caller then opens the page. The
    // action is copied; the texts must outlive the page's use of them.
    static bool SetData(const char16_t* question, const Tavik_MenuAction* action, bool defaultYes,
                        const char16_t* secondText, YesFunction yesFn);

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;

    // The frame's height for the current texts.
    float GetFrameHeight() const { return m_fFrameHeight; }

    // Called on yes instead of the lower page's AcceptSettings, when set.
    static YesFunction s_pfnYesFn;
    // True while the page is active.
    static bool s_bActive;

    KX_MenuOption m_axOptions[2];
    KX_StdMenuElement_TextButton m_axButtons[2];
    const char16_t* m_pwszQuestion = nullptr;
    Tavik_MenuAction m_xAction{};
    bool m_bDefaultYes = false;
    bool m_bDataSet = false;
    const char16_t* m_pwszSecondText = nullptr;
    float m_fFrameHeight = 0.35f;
};
