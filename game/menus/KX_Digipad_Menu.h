// The digipad: the hand-held computer a player opens in a story level, a tabbed page with the level map,
// manufacturing and upgrades. It opens on the map on the first level (or without a working inventory
// chip), otherwise on manufacturing; it closes on back, the digipad key or its exit tab and returns
// straight to play. It holds the three "new" markers (objective changed, new items, new upgrade) that
// other systems set and that make the matching tab pulse.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_TabbedMenu.h"

class KX_Digipad_Menu : public KX_TabbedMenu {
public:
    enum TAB : int32_t { TAB_MAP = 0, TAB_MANUFACTURE = 1, TAB_UPGRADES = 2 };

    static constexpr uint32_t kSoundRefused = 1704;
    static constexpr uint32_t kSoundTabChanged = 1711;
    static constexpr uint32_t kSoundClosing = 1713;
    static constexpr uint32_t kSoundOpening = 1714;
    // The digipad key's entry in a player's key configuration.
    static constexpr uint32_t kDigipadKeySlot = 24;
    // The exit tab's pointer area (bounds included).
    static constexpr float kExitTabLeft = 0.675f + 0.05f;
    static constexpr float kExitTabRight = 0.675f + 0.05f + 0.188f;
    static constexpr float kExitTabTop = 0.84f;
    static constexpr float kExitTabBottom = 0.84f + 0.1f;

    KX_Digipad_Menu();
    ~KX_Digipad_Menu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool HandleControllerInput(int32_t device) override;
    bool Platform_Render_Extras() override { return true; }

    // Act on the digipad page; the setters do nothing and the getters answer false while it does not exist.
    static void SetObjectiveChanged(bool changed);
    static void SetNewItems(bool newItems);
    static void SetNewUpgrade(bool newUpgrade);
    static bool GetNewItems();
    static bool GetNewUpgrade();

    // The first function of the closing chain: the closing sound, heard even though menu sounds are
    // silenced for the chain.
    static bool PlayClosingSound();
    static bool IsOnExitTab(const Tavik_Vector_2& pointer);
    // Whether local player 0 (when there is one) has the inventory chip installed and working.
    static bool HasWorkingInventoryChip();
    // Sends the closing chain: the closing sound, the pages above this one closed, play resumed.
    void Close();

    Tavik_MenuAction m_xCloseSoundAction{};
    Tavik_MenuAction m_xClearAction{};
    Tavik_MenuAction m_xResumeAction{};
    bool m_bObjectiveChanged = false;
    bool m_bNewItems = false;
    bool m_bNewUpgrade = false;
    bool m_bExitTabHovered = false;
};
