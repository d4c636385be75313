// The flash-memory error pages (87 damaged profile file, 88 and 89 no room): a message and two
// buttons. The upper one goes on without saving (after a confirmation); the lower one deletes the old
// profile file (87) or leaves the game for the console's data management screen (88, 89).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuPageID.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_Menu_Wii_Error : public KX_StdMenuBase {
public:
    static constexpr uint32_t kConsoleTextPage = 117719;
    // The confirmation to go on without saving, on the console's text page.
    static constexpr int32_t kGoOnQuestionString = 18;

    enum Item : uint32_t { ITEM_LOWER = 0, ITEM_UPPER = 1 };

    explicit KX_Menu_Wii_Error(int32_t pageId);
    ~KX_Menu_Wii_Error() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t item) override;
    bool DialogReturn(uint32_t dialogId, uint32_t result) override;

    // The message, upper and lower button texts (not copied; null shows nothing).
    void SetTexts(const char16_t* message, const char16_t* upper, const char16_t* lower);

    // Console half: leave the game for the console's data management screen (logs, then exits).
    static void Platform_ReturnToDataManager();

    KX_MenuPageID m_eErrorPageID;
    const char16_t* m_pwszMessage = nullptr;
    const char16_t* m_pwszUpperText = nullptr;
    const char16_t* m_pwszLowerText = nullptr;
    Tavik_MenuAction m_xUpperAction{};
    Tavik_MenuAction m_xLowerAction{};
};
