// The common base of the lobby's tabs: each adds the lobby's leave and start buttons under the lobby's
// frame and passes its item actions to the lobby page.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuTab.h"

class KX_LobbyMenu;

class KX_LobbyTab : public KX_MenuTab {
public:
    static constexpr int32_t kLeaveString = 65;
    static constexpr int32_t kLeaveInGameString = 59;
    static constexpr int32_t kStartString = 299;
    static constexpr float kButtonLift = 0.06f;
    static constexpr float kButtonYWithoutFrame = 0.44f;
    static constexpr float kLeaveButtonX = 0.4f;
    static constexpr float kStartButtonX = 0.6f;
    // The colour of the lobby's summary, player details and abilities (RGB; the page alpha is added): pale
    // grey, as the settings lists' values, rather than the footers' grey 0x878993, in which a short value
    // ("Non", "0") stood out from the panel by only 2.0:1 in 16:9, where the squash spreads each
    // one-texel stroke over two pixels.
    static constexpr uint32_t kTextRGB = 0xCCCCCCu;

    // The tab title is the localised string of the id (read again by RefreshTitle).
    KX_LobbyTab(KX_MenuPageID pageId, int32_t titleString);
    ~KX_LobbyTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t action) override;
    bool Render() override;

    KX_LobbyMenu* GetLobbyPage() const;
    // The lobby's select footer under its frame.
    void RenderLobbySelectFooter();
    // The colour of the lobby's texts at the page alpha.
    uint32_t TextColour() const;
    // Takes the title from the current language.
    void RefreshTitle();

    int32_t m_iTabTitleString;
};
