// The profile menu reached from the main menu: load another profile, rename the current one, delete a
// profile. Loading and deleting hand over to the profile page; renaming happens here, through the
// on-screen keyboard.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_ProfileMenu : public KX_StdMenu {
public:
    static constexpr int32_t kTitleString = 99;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr uint32_t kNumItems = 3;
    static constexpr uint32_t kTitleLength = 128;
    // A rename to a name another profile has.
    static constexpr int32_t kNameExistsString = 1020;
    static constexpr int32_t kKeyboardTitleString = 1008;

    enum Item : uint32_t { ITEM_LOAD = 0, ITEM_DELETE = 1, ITEM_RENAME = 2 };

    KX_ProfileMenu();
    ~KX_ProfileMenu() override;

    bool OnActivate() override;
    bool DoItemAction(uint32_t item) override;
    bool Update() override;
    bool DialogReturn(uint32_t /*dialogId*/, uint32_t /*result*/) override { return true; }

    // Takes the keyboard's name as the main profile's new name, unless another profile has it.
    void Rename();
    // The title with the main profile's name (the bare title without a profile).
    void RefreshTitle();

    // The title "<string 99> : <name>", bounded and terminated.
    char16_t m_wszTitle[kTitleLength] = {};
    // The last save of a change failed: not tried again every frame, only after the next change.
    bool m_bSaveFailed = false;

    static KX_MenuOption s_axProfileMenuOptions[kNumItems];
    // The keyboard's buffer for a new name: 15 characters and the terminator.
    static char16_t s_wszTempPlayerName[KX_PlayerProfile::kNameLength];
};
