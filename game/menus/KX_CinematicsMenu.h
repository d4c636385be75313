// The extras' cinematics page: the story's video sequences the player has reached, each played when
// chosen with its language's sound track and subtitles.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_MenuElement_ListBox;

struct KX_Cinematic {
    const char* m_pszVideo;
    int32_t m_iTitleString;
    uint32_t m_uRequiredLevel;
};

class KX_CinematicsMenu : public KX_StdMenuBase {
public:
    static constexpr uint32_t kNumCinematics = 21;
    static constexpr int32_t kTitleString = 537;
    static constexpr int32_t kFooterString = 872;
    // The closing video plays through the mini-credits page, with its own subtitles.
    static constexpr int32_t kClosingVideoTitle = 993;

    KX_CinematicsMenu();
    ~KX_CinematicsMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t row) override;
    bool Render() override;

    // Whether a row is open to a player who has reached `highestLevel` (-1: none yet).
    static bool IsReached(uint32_t row, int32_t highestLevel);

    KX_MenuElement_ListBox* m_pxListBox = nullptr;
};

extern const KX_Cinematic g_xCinematics[KX_CinematicsMenu::kNumCinematics];
