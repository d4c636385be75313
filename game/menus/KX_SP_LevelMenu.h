// The level-select page: a map of the campaign with a marker per unlocked level, a three-row scrolling
// list of level names and the picture of the highlighted level. Choosing a level grows its picture,
// holds it a moment and then starts the story game at that level.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_StdMenuElement_TextButton;
class KX_MenuElement_ScrollBar;
class KX_MenuElement_InnerFrame;
class KX_MenuElement_Overlay;

class KX_SP_LevelMenu : public KX_StdMenuBase {
public:
    static constexpr uint32_t kNumLevels = 13;
    static constexpr int32_t kLastLevel = 12;
    static constexpr uint32_t kNumRows = 3;
    static constexpr int32_t kFirstLevelString = 191;
    static constexpr int32_t kRowStartString = 208;
    static constexpr int32_t kTitleString = 111;
    static constexpr int32_t kFooterString = 872;
    static constexpr float kHighlightFadeTime = 0.3f;
    static constexpr float kGrowTime = 0.2f;
    static constexpr float kStartDelay = 1.0f;
    // The map's screen rectangle: a map position (x, y) is drawn at origin + size * (x, y).
    static constexpr float kMapLeft = 0.2f;
    static constexpr float kMapTop = 0.22f;
    static constexpr float kMapWidth = 0.6f;
    static constexpr float kMapHeight = 0.5f;
    // A pointer press picks a marker only this close (squared distance in screen fractions).
    static constexpr float kMarkerPickDistanceSquared = 0.001f;

    KX_SP_LevelMenu();
    ~KX_SP_LevelMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    // item is the level 0..12.
    bool DoItemAction(uint32_t item) override;
    bool Update() override;
    bool Render() override;
    bool HandleControllerInput(int32_t device) override;
    void ScrollMenu(bool up, bool immediate) override;
    Tavik_Vector_2 GetScrollbarPosition() override { return Tavik_Vector_2(0.81f, 0.65f); }
    Tavik_Vector_2 GetScrollbarExtent() override { return Tavik_Vector_2(0.018f, 0.15f); }
    float GetVisibleSectionProportion() override;
    float GetVisibleSectionOffset() override;

    // The number of unlocked levels for a highest level reached (negative: none finished), 0..12: levels
    // 0..N are offered.
    static int32_t UnlockedLevelsFor(int32_t highestLevelReached);
    // Moves the highlight by one level within 0..min(N, 12) and scrolls the list to show it.
    void MoveHighlight(int32_t step, bool centre);
    // Scrolls one step at a time until the highlighted level is in the middle row (centre) or visible,
    // and gives its row the focus.
    void ShowHighlighted(bool centre);
    // The level the row shows (-1 for an empty row).
    int32_t GetRowLevel(uint32_t row) const { return m_iTopLevel + static_cast<int32_t>(row); }
    // Progress of the grow animation, 0 before choosing to 1 once grown.
    float GetChooseProgress() const;

    KX_MenuOption m_axLevelOptions[kNumLevels];
    KX_StdMenuElement_TextButton* m_apxRows[kNumRows] = {};
    KX_MenuOption m_xEmptyOption;
    int32_t m_iNumUnlocked = 0;
    int32_t m_iHighlightedLevel = 0;
    int32_t m_iLastHighlightedLevel = -1;
    // -1..11; row r shows level top + r.
    int32_t m_iTopLevel = -1;
    int32_t m_iMapTexture = -1;
    float m_fHighlightFadeTimer = 0.0f;
    bool m_bChosen = false;
    float m_fGrowTimer = 0.0f;
    float m_fStartTimer = 0.0f;
    // Exist only while the page is active.
    KX_MenuElement_ScrollBar* m_pxScrollBar = nullptr;
    KX_MenuElement_InnerFrame* m_pxInnerFrame = nullptr;
    KX_MenuElement_Overlay* m_pxOverlay = nullptr;

    // Positions of levels 0..12 on the map picture, as fractions of it.
    static const Tavik_Vector_2 g_axLevelPositions[kNumLevels];
};
