// The digipad: the hand-held computer a player opens in a story level, a tabbed page with the level map,
// manufacturing and upgrades. It opens on the map on the first level (or without a working inventory
// chip), otherwise on manufacturing; it closes on back, the digipad key or its exit tab and returns
// straight to play. It holds the three "new" markers (objective changed, new items, new upgrade) that
// other systems set and that make the matching tab pulse.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_TabbedMenu.h"

class KX_Player_Dazidi;

// The digipad's layout, in screen fractions unless marked as pixels.
inline constexpr Tavik_Vector_2 g_xDigipadMenuPosition{0.06f, 0.07f};
inline constexpr Tavik_Vector_2 g_xDigipadMenuExtents{0.88f, 0.89f};
inline constexpr Tavik_Vector_2 dbg_xExitTabPosition{0.675f, 0.84f};
inline constexpr Tavik_Vector_2 dbg_xExitButtonTextPos{0.81f, 0.89f};
// Footer prompt of the tab pages.
inline constexpr Tavik_Vector_2 dbg_xDigimapFooterLeftPos{0.12f, 0.84f};
inline constexpr Tavik_Vector_2 dbg_xDigimapFooterRightPos{0.88f, 0.84f};
// The map picture's top-left corner and size.
inline constexpr Tavik_Vector_2 dbg_xMapTL{0.12f, 0.17f};
inline constexpr Tavik_Vector_2 dbg_xMapSize{0.76f, 0.47f};
inline constexpr Tavik_Bounding_Rectangle dbg_xObjectiveTextRect{0.225f, 0.68f, 0.775f, 0.86f};
// Pixels: the bullet squares of the item descriptions.
inline constexpr Tavik_Vector_2 dbg_xBulletPointSize{5.0f, 12.0f};
inline constexpr Tavik_Vector_2 dbg_xDigipadElementSize{0.18f, 0.12f};
inline constexpr Tavik_Vector_2 dbg_xUpgradeElementSize{0.22f, 0.12f};
// Pixels: the level box of an upgrade cell.
inline constexpr Tavik_Vector_2 dbg_xDigipadElementBoxSize{36.0f, 16.0f};
inline constexpr Tavik_Vector_2 dbg_xCountOffset{0.03f, 0.06f};
// Pixels: a cell's icon from its top-left corner.
inline constexpr Tavik_Vector_2 dbg_xIconOffset{4.0f, 22.0f};

// A line of the digipad's descriptions composed from localised texts and numbers (which are never used
// as formats), cut at the buffer's end.
class KX_DigipadLine {
public:
    static constexpr uint32_t kCapacity = 256;

    KX_DigipadLine& Append(const char16_t* text);
    KX_DigipadLine& AppendNumber(int32_t number);
    const char16_t* Get() const { return m_awcText; }

private:
    char16_t m_awcText[kCapacity] = {};
    uint32_t m_uLength = 0;
};

class KX_Digipad_Menu : public KX_TabbedMenu {
public:
    enum TAB : int32_t { TAB_MAP = 0, TAB_MANUFACTURE = 1, TAB_UPGRADES = 2 };

    static constexpr uint32_t kSoundRefused = 1704;
    static constexpr uint32_t kSoundTabChanged = 1711;
    static constexpr uint32_t kSoundClosing = 1713;
    static constexpr uint32_t kSoundOpening = 1714;
    static constexpr uint32_t kSoundAmbience = 1715;
    static constexpr uint32_t kSoundFirstChatter = 1716;
    static constexpr uint32_t kNumChatterSounds = 4;
    static constexpr int32_t kExitString = 59;
    // The tab titles and the exit tab's label. For legibility, black rather than the usual dark green
    // 0x446356: it stands out by at least 3:1 from every tab's grey, a tab pulsing with news at its darkest
    // included, in 16:9 too, where the squash leaves each one-texel stroke of a letter three quarters of a
    // pixel wide, spread over two pixels (the exit tab's "Salir" held only 2.2:1 in a darker green).
    static constexpr uint32_t kTextColour = 0x000000u;
    static constexpr uint32_t kTextFormat = 0x45;  // fractions, centred both ways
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
    bool Render() override;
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
    // A tab's grey level: full for the current one, brighter when hovered, pulsing while its "new"
    // marker is set.
    float GetTabBrightness(uint32_t tab) const;
    bool IsTabMarked(uint32_t tab) const;

    // Drawing shared by the digipad's pages. A colour's RGB with the alpha byte of the fraction (rounded).
    static uint32_t FadedColour(uint32_t rgb, float alpha);
    // A plain rectangle, corners in screen fractions.
    static void RenderQuad(float left, float top, float right, float bottom, uint32_t colour);
    // The bullet square before a description line whose pen is at `pen`.
    static void RenderBullet(const Tavik_Vector_2& pen, float alpha);
    // The salvage line under the manufacture and upgrade cells (0 without an inventory).
    static void RenderSalvageLine(const KX_Player_Dazidi* inventory, float alpha);
    // Local player 0's inventory, or null.
    static KX_Player_Dazidi* GetLocalInventory();

    Tavik_MenuAction m_xCloseSoundAction{};
    Tavik_MenuAction m_xClearAction{};
    Tavik_MenuAction m_xResumeAction{};
    bool m_bObjectiveChanged = false;
    bool m_bNewItems = false;
    bool m_bNewUpgrade = false;
    bool m_bExitTabHovered = false;
    // -1: no sound.
    int32_t m_iAmbienceSound = -1;
    float m_fAmbienceLevel = 0.0f;
    float m_fAmbienceFadeRate = 0.0f;
    float m_fChatterTimer = 0.0f;
    int32_t m_iChatterSound = -1;
    // The system pause as the last update saw it, so the sounds follow its changes.
    bool m_bSoundsPaused = false;

private:
    void RenderFrame(float alpha) const;
    void RenderTabStrip(float alpha);
};
