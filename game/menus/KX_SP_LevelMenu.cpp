/*
 * Lets the player choose a story level from a three-row list tied to points on a campaign map,
 * then starts the game on it. Activation reads the main profile to decide which levels are open
 * and where the list begins. Input changes the highlighted level and the top row, and Update binds
 * the rows to levels again each frame from that state. A choice stores the level and runs two
 * timers in turn, the picture's growth and a short delay, before the start action is sent. Render
 * derives the picture size, the highlight and the arrows from the same fields.
 */
#include "game/menus/KX_SP_LevelMenu.h"

#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuElement_Overlay.h"
#include "game/menus/KX_MenuElement_ScrollBar.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

// Indexed by level and given as fractions of the map rectangle, not of the screen; MapToScreen
// converts them.
const Tavik_Vector_2 KX_SP_LevelMenu::g_axLevelPositions[KX_SP_LevelMenu::kNumLevels] = {
    {0.8f, 0.11f},  {0.81f, 0.17f}, {0.76f, 0.23f}, {0.73f, 0.28f}, {0.675f, 0.25f}, {0.67f, 0.29f}, {0.68f, 0.35f},
    {0.62f, 0.51f}, {0.5f, 0.49f},  {0.38f, 0.42f}, {0.33f, 0.38f}, {0.27f, 0.34f},  {0.3f, 0.35f},
};

namespace {

// The arrow rectangles serve both the pointer test and the drawing, so moving one here moves both.
// With a width of 0.05, a left edge of 0.475 centres them on 0.5.
const Tavik_Vector_2 g_xUpArrowTLPosition{0.475f, 0.53f};
const Tavik_Vector_2 g_xDownArrowTLPosition{0.475f, 0.71f};
const Tavik_Vector_2 g_xArrowDimensions{0.05f, 0.02f};

constexpr const char* kMarkerTile = "level_marker_gi.tga";
constexpr const char* kHighlightTile = "level_marker_1.tga";
constexpr const char* kArrowTile = "arrow_textscroll.tga";
constexpr const char* kMapTexture = "\\frontend\\lvl_map.tga";
constexpr const char* kLevelPictureFile = "graphics\\frontend\\levels.tvkBE";
constexpr const char* kLevelPictureFormat = "\\LevelShots\\%02d.bmp";
constexpr uint32_t kTextureResetGroup = 1;
// Enough for the formatted picture name, which takes 18 characters and a terminator for a
// two-digit number.
constexpr uint32_t kPictureNameSize = 32;

const float kRowY[KX_SP_LevelMenu::kNumRows] = {0.58f, 0.63f, 0.68f};
constexpr uint32_t kMiddleRow = 1;
// The rows are coloured as every list's rows are: an open level's in the pale green that reads at 3:1 over
// the campaign map in 16:9 too, the shown level's lit brighter, a locked one's grey.
constexpr uint32_t kLockedColour = KX_StdMenuBase::kButtonDisabledColour;
constexpr uint32_t kFocusedColour = KX_StdMenuBase::kButtonHighlightColour;
constexpr uint32_t kRowColour = KX_StdMenuBase::kButtonColour;
constexpr uint32_t kArrowColour = 0xFFBCCC91u;
constexpr float kStickThreshold = 0.1f;
constexpr float kMarkerWidth = 0.022f;
constexpr float kMarkerHeight = 0.03f;
constexpr float kCornerWidth = 0.015f;
constexpr float kCornerHeight = 0.019f;
const Tavik_Vector_2 kInnerFramePosition{0.21f, 0.23f};
const Tavik_Vector_2 kInnerFrameExtent{0.15f, 0.13f};
const Tavik_Vector_2 kOverlayPosition{0.2f, 0.22f};
const Tavik_Vector_2 kOverlayExtent{0.6f, 0.5f};
constexpr float kTextWidth = 0.5f;
// The top may run one past either end so that the first and last levels can reach the middle row:
// top -1 shows blank, 0, 1 and top 11 shows 11, 12, blank.
constexpr int32_t kLowestTop = -1;
constexpr int32_t kHighestTop = 11;

// Tiles are registered under the hash of their whole name, extension included.
uint32_t TileHash(const char* name) { return Tavik_GetHashID(name); }

// Used for drawing the markers and for picking them, so a press is tested where the marker
// appears.
Tavik_Vector_2 MapToScreen(const Tavik_Vector_2& position) {
    return {KX_SP_LevelMenu::kMapLeft + KX_SP_LevelMenu::kMapWidth * position.x,
            KX_SP_LevelMenu::kMapTop + KX_SP_LevelMenu::kMapHeight * position.y};
}

bool Inside(const Tavik_Vector_2& point, const Tavik_Vector_2& topLeft, const Tavik_Vector_2& size) {
    return point.x >= topLeft.x && point.x <= topLeft.x + size.x && point.y >= topLeft.y && point.y <= topLeft.y + size.y;
}

// Levels count from 0 but picture names from 01, so level 0 looks up 01.bmp and level 12 looks up
// 13.bmp. Callers that destroy textures treat a negative index as not loaded.
int32_t LevelPictureIndex(int32_t level) {
    char name[kPictureNameSize] = {};
    Tavik_PrintfToBfr(name, kLevelPictureFormat, kPictureNameSize, true, level + 1);
    return Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(name));
}

}  // namespace

// Builds one option per level and only three buttons. The buttons live as long as the page and are
// lent to different levels as the list scrolls. Each option carries its level as the action
// parameter, which is what DoItemAction expects as its item.
KX_SP_LevelMenu::KX_SP_LevelMenu() : KX_StdMenuBase(KX_MENUPAGE_SP_LEVEL, nullptr, true) {
    for (uint32_t level = 0; level < kNumLevels; ++level) {
        KX_MenuOption& option = m_axLevelOptions[level];
        option.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        option.m_xAction.m_uParameter = level;
        option.m_iStringId = kFirstLevelString + static_cast<int32_t>(level);
    }
    m_xEmptyOption.m_pwszText = u"";
    for (uint32_t row = 0; row < kNumRows; ++row) {
        KX_StdMenuElement_TextButton* const button = new (std::nothrow) KX_StdMenuElement_TextButton();
        // A row that could not be allocated is skipped, and the other methods test each row for
        // null before using it.
        if (button == nullptr) {
            continue;
        }
        button->SetParentMenu(this);
        button->SetCentrePos({0.5f, kRowY[row]});
        button->m_iFontId = KX_Menus::GetFontHandle(KX_FONT_MAIN);
        button->m_fSecondScale = KX_Menus::s_fFontScale;
        button->SetText(kRowStartString);
        // A text button without a clip rectangle draws nothing: the rows take the back panel's, as the
        // standard pages' extra buttons do.
        button->SetClipRect(&g_xMenuBackRect);
        m_apxRows[row] = button;
    }
}

KX_SP_LevelMenu::~KX_SP_LevelMenu() {
    for (KX_StdMenuElement_TextButton*& button : m_apxRows) {
        if (button != nullptr) {
            // Taken out of the element list before it is freed, so the list is not left with a
            // dangling pointer when the base class is destroyed.
            m_xElements.Remove(button);
        }
        delete button;
        button = nullptr;
    }
    // OnDeactivate normally frees these three and nulls the pointers, which makes the deletes here
    // do nothing.
    delete m_pxScrollBar;
    delete m_pxInnerFrame;
    delete m_pxOverlay;
}

// Gives the index of the highest open level, not a count: completing level 4 opens 5, and -1 opens
// only level 0. The result is held between 0 and kLastLevel.
int32_t KX_SP_LevelMenu::UnlockedLevelsFor(int32_t highestLevelReached) {
    const int32_t unlocked = highestLevelReached + 1;
    return unlocked < 0 ? 0 : (unlocked > kLastLevel ? kLastLevel : unlocked);
}

float KX_SP_LevelMenu::GetVisibleSectionProportion() {
    return static_cast<float>(kNumRows) / static_cast<float>(kNumLevels);
}

// Maps the top's range of -1 to 11 onto the free part of the scroll bar. At -1 the offset is 0; at
// 11 it is 1 - 3/13, about 0.77, so the visible section ends exactly at the bottom.
float KX_SP_LevelMenu::GetVisibleSectionOffset() {
    return static_cast<float>(m_iTopLevel + 1) / 12.0f * (1.0f - GetVisibleSectionProportion());
}

// Stays 0 until a level is chosen, then rises to 1 as the timer runs down. It can end slightly
// above 1, because the timer stops a fraction of a frame below zero.
float KX_SP_LevelMenu::GetChooseProgress() const {
    return m_bChosen ? (kGrowTime - m_fGrowTimer) / kGrowTime : 0.0f;
}

bool KX_SP_LevelMenu::OnActivate() {
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    m_iHighlightedLevel = 0;
    // No level has index -1, so the first Update sees a change and starts the highlight's fade.
    m_iLastHighlightedLevel = -1;
    // Without a main profile only the first level is offered; the list starts at the top.
    m_iNumUnlocked = profile != nullptr ? UnlockedLevelsFor(profile->m_iHighestLevelCompleted) : 0;
    // One less than the next level puts that level in the middle row: next level 4 gives top 3 and
    // rows 3, 4, 5.
    const int32_t top = profile != nullptr ? profile->m_iNextLevel - 1 : kLowestTop;
    m_iTopLevel = top < kLowestTop ? kLowestTop : (top > kHighestTop ? kHighestTop : top);

    const bool result = KX_StdMenuBase::OnActivate();
    AddBackButton(&KX_Menus::s_xBackAction, m_pxFrame);

    // These elements are deleted on deactivation and made again here. The null tests keep a second
    // activation in a row from leaking them.
    if (m_pxScrollBar == nullptr) {
        m_pxScrollBar = new (std::nothrow) KX_MenuElement_ScrollBar(this, nullptr);
        if (m_pxScrollBar != nullptr) {
            m_pxScrollBar->SetVisible(true);
        }
    }
    if (m_pxInnerFrame == nullptr) {
        m_pxInnerFrame = new (std::nothrow) KX_MenuElement_InnerFrame(this);
        if (m_pxInnerFrame != nullptr) {
            m_pxInnerFrame->SetPositionAndExtent(kInnerFramePosition, kInnerFrameExtent);
        }
    }
    if (m_pxOverlay == nullptr) {
        m_pxOverlay = new (std::nothrow) KX_MenuElement_Overlay(this);
        if (m_pxOverlay != nullptr) {
            m_pxOverlay->SetPositionAndExtent(kOverlayPosition, kOverlayExtent);
        }
    }
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetPositionAndExtent({g_xOptionsMenuFramePosition.x, g_xMainMenuFramePosition.y},
                                        {g_xOptionsMenuFrameExtents.x, g_xMainMenuFrameExtents.y});
    }
    m_xTitle.SetText(kTitleString);
    m_xTitle.SetCentrePos(g_xOptionsTitleTextPosition);

    for (uint32_t row = 0; row < kNumRows; ++row) {
        KX_StdMenuElement_TextButton* const button = m_apxRows[row];
        if (button == nullptr) {
            continue;
        }
        // Removing first means each row is listed once, at the end, even if an earlier activation
        // left it in the list.
        m_xElements.Remove(button);
        m_xElements.Append(button);
        button->OnActivate();
        if (row == kMiddleRow) {
            // The middle row starts with the focus, so the profile's next level is the one
            // highlighted when it is open.
            SetSelectedItem(button, 0);
        } else {
            button->OnDeselect(0);
        }
    }
    m_fTextWidth = kTextWidth;
    m_fHighlightFadeTimer = 0.0f;
    // Must be cleared on each activation: while it is set, input and further choices are ignored.
    m_bChosen = false;
    m_fGrowTimer = 0.0f;
    m_fStartTimer = 0.0f;

    bool isNew = false;
    // The map and the level pictures share one reset group. LoadTextures runs only when the map
    // was newly added, and the overlay is given its texture after that.
    m_iMapTexture = Tavik_Texture_Management::AddTextureWithResetGroup(kMapTexture, kTextureResetGroup, &isNew);
    Tavik_Texture_Management::LoadTavikFileUsingResetGroup(kLevelPictureFile, kTextureResetGroup);
    if (isNew) {
        Tavik_Texture_Management::LoadTextures();
    }
    if (m_pxOverlay != nullptr) {
        m_pxOverlay->SetTexture(m_iMapTexture);
    }
    return result;
}

bool KX_SP_LevelMenu::OnDeactivate() {
    if (m_iMapTexture >= 0) {
        Tavik_Texture_Management::DestroyTexture(m_iMapTexture);
        m_iMapTexture = -1;
    }
    // Only the map's index is stored, so the pictures are found again by name; any that are not
    // present are passed over.
    for (int32_t level = 0; level < static_cast<int32_t>(kNumLevels); ++level) {
        const int32_t picture = LevelPictureIndex(level);
        if (picture >= 0) {
            Tavik_Texture_Management::DestroyTexture(picture);
        }
    }
    // Selections are dropped before the elements below are freed, so no input device keeps
    // pointing at one of them.
    for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
        selected = nullptr;
    }
    delete m_pxScrollBar;
    m_pxScrollBar = nullptr;
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
    delete m_pxOverlay;
    m_pxOverlay = nullptr;
    return KX_StdMenuBase::OnDeactivate();
}

// Records the level and starts the growth; Update does the rest. A second choice is ignored while
// the first one runs. The lock is not tested here: Update keeps locked levels away by giving their
// rows no click action.
bool KX_SP_LevelMenu::DoItemAction(uint32_t item) {
    if (m_bChosen || item >= kNumLevels) {
        return true;
    }
    KX_Settings::s_uLevel = item;
    m_fGrowTimer = kGrowTime;
    m_bChosen = true;
    return true;
}

// Every row is bound again each frame, so scrolling only has to change m_iTopLevel. The highlight,
// its fade and the start sequence are then advanced by the frame time.
bool KX_SP_LevelMenu::Update() {
    const bool result = KX_StdMenuBase::Update();
    for (uint32_t row = 0; row < kNumRows; ++row) {
        KX_StdMenuElement_TextButton* const button = m_apxRows[row];
        if (button == nullptr) {
            continue;
        }
        const int32_t level = GetRowLevel(row);
        const bool shown = level >= 0 && level <= kLastLevel;
        KX_MenuOption* const option = shown ? &m_axLevelOptions[level] : &m_xEmptyOption;
        button->SetOption(option);
        // Rows beyond either end of the level list turn blank and cannot be clicked.
        if (!shown) {
            button->SetText(u"");
            button->SetClickAction(nullptr);
            continue;
        }
        button->SetText(kFirstLevelString + level);
        const bool focused = m_apxSelectedElement[0] == button;
        // The limit itself is open: with m_iNumUnlocked at 5, levels 0 to 5 can be chosen and 6 is
        // grey.
        if (level > m_iNumUnlocked) {
            button->SetColour(kLockedColour);
            button->SetClickAction(nullptr);
        } else {
            button->SetClickAction(&option->m_xAction);
            button->SetColour(focused ? kFocusedColour : kRowColour);
            if (focused) {
                // The highlight follows the focused row only when its level is open; focus on a
                // locked or blank row leaves the last open level highlighted.
                m_iHighlightedLevel = level;
            }
        }
        // The colour is set afresh each frame, so the page's alpha has to be applied after it.
        button->ModifyAlphaValue(m_fAlpha);
    }
    if (m_iHighlightedLevel != m_iLastHighlightedLevel) {
        m_iLastHighlightedLevel = m_iHighlightedLevel;
        m_fHighlightFadeTimer = kHighlightFadeTime;
    }
    if (m_fHighlightFadeTimer > 0.0f) {
        m_fHighlightFadeTimer -= Tavik_Timers::s_fFrameTime;
        if (m_fHighlightFadeTimer < 0.0f) {
            m_fHighlightFadeTimer = 0.0f;
        }
    }
    // The delay is tested before the growth, so the two run one after the other. Once the delay
    // has dropped below zero, neither branch is entered again and the start action is not
    // repeated.
    if (m_fStartTimer > 0.0f) {
        m_fStartTimer -= Tavik_Timers::s_fFrameTime;
        if (m_fStartTimer < 0.0f) {
            KX_Menus::SendMenuAction(KX_MENUACTION_START_GAME, this);
        }
    } else if (m_bChosen && m_fGrowTimer >= 0.0f) {
        m_fGrowTimer -= Tavik_Timers::s_fFrameTime;
        // The growth timer is left below zero, which keeps this branch from starting the delay a
        // second time.
        if (m_fGrowTimer < 0.0f) {
            m_fStartTimer = kStartDelay;
        }
    }
    return result;
}

// Moves the list by one row and sounds only when it really moved. Downwards it stops once the
// highest open level is in the middle row: with m_iNumUnlocked at 5 the top ends at 4, showing 4,
// 5 and the locked 6.
void KX_SP_LevelMenu::ScrollMenu(bool up, bool /*immediate*/) {
    if (up) {
        if (m_iTopLevel >= 0) {
            --m_iTopLevel;
            KX_Menus::PlayMenuSound(KX_Menus::kSoundMove);
        }
    } else if (m_iTopLevel <= 10 && m_iTopLevel < m_iNumUnlocked - 1) {
        ++m_iTopLevel;
        KX_Menus::PlayMenuSound(KX_Menus::kSoundMove);
    }
}

// Holds the level between 0 and the highest open one, so stepping past an end stays there and does
// not wrap.
void KX_SP_LevelMenu::MoveHighlight(int32_t step, bool centre) {
    int32_t level = m_iHighlightedLevel + step;
    const int32_t highest = m_iNumUnlocked < kLastLevel ? m_iNumUnlocked : kLastLevel;
    level = level < 0 ? 0 : (level > highest ? highest : level);
    m_iHighlightedLevel = level;
    ShowHighlighted(centre);
}

// With centre set, the list scrolls until the level is in the middle row; otherwise it scrolls
// just far enough to show it. For level 5 and top 2, centring ends at top 4, while the shorter
// scroll ends at top 3 with level 5 in the bottom row.
void KX_SP_LevelMenu::ShowHighlighted(bool centre) {
    // One step at a time, so each step sounds; bounded by the number of tops there are.
    for (int32_t steps = 0; steps < kHighestTop - kLowestTop + 1; ++steps) {
        const int32_t target = centre ? m_iHighlightedLevel - 1 : m_iTopLevel;
        const bool visible = m_iHighlightedLevel >= m_iTopLevel && m_iHighlightedLevel < m_iTopLevel + static_cast<int32_t>(kNumRows);
        if (centre ? m_iTopLevel == target : visible) {
            break;
        }
        const int32_t before = m_iTopLevel;
        ScrollMenu(centre ? m_iTopLevel > target : m_iHighlightedLevel < m_iTopLevel, false);
        // ScrollMenu refused to move, so further passes would change nothing.
        if (m_iTopLevel == before) {
            break;
        }
    }
    const int32_t row = m_iHighlightedLevel - m_iTopLevel;
    if (row >= 0 && row < static_cast<int32_t>(kNumRows) && m_apxRows[row] != nullptr) {
        // The focus has to move along with the highlight, because the next Update takes the
        // highlighted level from the focused row and would undo the change.
        SetSelectedItem(m_apxRows[row], 0);
    }
}

// Returns true when the input has been used. The scroll bar gets the first chance; after it, a
// pointer tests the arrows and then the map markers, while other devices step through the list.
bool KX_SP_LevelMenu::HandleControllerInput(int32_t deviceIndex) {
    // A choice cannot be changed or cancelled while the picture grows, so all input is swallowed.
    if (m_bChosen) {
        return true;
    }
    if (m_pxScrollBar != nullptr && m_pxScrollBar->HandleInput(deviceIndex)) {
        return true;
    }
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device == nullptr) {
        return false;
    }
    if (device->GetIsPointerMode()) {
        if (!device->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
            return false;
        }
        const Tavik_Vector_2 pointer = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED);
        if (Inside(pointer, g_xUpArrowTLPosition, g_xArrowDimensions)) {
            MoveHighlight(-1, false);
            return true;
        }
        if (Inside(pointer, g_xDownArrowTLPosition, g_xArrowDimensions)) {
            MoveHighlight(1, false);
            return true;
        }
        // Starting from the pick limit means a marker further away never wins. Distances stay
        // squared, which saves the root, and on a tie the lower level is kept.
        int32_t nearest = -1;
        float nearestDistance = kMarkerPickDistanceSquared;
        for (int32_t level = 0; level < m_iNumUnlocked; ++level) {
            const Tavik_Vector_2 offset = MapToScreen(g_axLevelPositions[level]) - pointer;
            const float distance = offset.x * offset.x + offset.y * offset.y;
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = level;
            }
        }
        if (nearest < 0) {
            return false;
        }
        // The first press on a marker only highlights its level; pressing the highlighted one
        // again chooses it.
        if (nearest != m_iHighlightedLevel) {
            m_iHighlightedLevel = nearest;
            ShowHighlighted(false);
        } else {
            DoItemAction(static_cast<uint32_t>(nearest));
        }
        return true;
    }
    // The stick moves the list only while this device's focus is on a row; with the focus
    // elsewhere the input is left unused.
    bool rowFocused = false;
    for (KX_StdMenuElement_TextButton* const button : m_apxRows) {
        rowFocused = rowFocused || (button != nullptr && m_apxSelectedElement[deviceIndex] == button);
    }
    if (!rowFocused) {
        return false;
    }
    const Tavik_Vector_2 direction = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT);
    // Positive y points down the list, towards higher levels.
    if (direction.y > kStickThreshold) {
        MoveHighlight(1, true);
        return true;
    }
    if (direction.y < -kStickThreshold) {
        MoveHighlight(-1, true);
        return true;
    }
    return false;
}

bool KX_SP_LevelMenu::Render() {
    const float progress = GetChooseProgress();
    const float shrink = 1.0f - progress;
    // These are the right and bottom edges from which the sizes are taken, not sizes themselves.
    // Both start at 0.35 and grow to 0.78 and 0.7, so the inner frame goes from 0.15 x 0.13, its
    // activation size, to 0.58 x 0.48.
    const float width = 0.78f - 0.43f * shrink;
    const float height = 0.7f - 0.35f * shrink;
    if (m_pxInnerFrame != nullptr) {
        m_pxInnerFrame->SetPositionAndExtent(kInnerFramePosition, {width - 0.2f, height - 0.22f});
    }
    // The page's elements are drawn first, with the inner frame already resized, so the markers,
    // arrows and picture below land on top of them.
    const bool result = Tavik_MenuLayer::Render();

    // Runs from 0 just after the highlight changed to 1 when the timer is out.
    const float fade = m_fHighlightFadeTimer > 0.0f ? (kHighlightFadeTime - m_fHighlightFadeTimer) / kHighlightFadeTime : 1.0f;
    const int32_t highlighted = m_iHighlightedLevel < 0 ? 0 : (m_iHighlightedLevel > kLastLevel ? kLastLevel : m_iHighlightedLevel);
    const Tavik_Vector_2 point = MapToScreen(g_axLevelPositions[highlighted]);
    struct Corner {
        Tavik_Vector_2 position;
        float outX;
        float outY;
    };
    // The highlight is made of four corner pieces that fly in from the map's corners and meet at
    // the level's point. The signs tell which way each piece extends from its anchor.
    const Corner corners[] = {
        {{kMapLeft, kMapTop}, -1.0f, -1.0f},
        {{kMapLeft, kMapTop + kMapHeight}, -1.0f, 1.0f},
        {{kMapLeft + kMapWidth, kMapTop}, 1.0f, -1.0f},
        {{kMapLeft + kMapWidth, kMapTop + kMapHeight}, 1.0f, 1.0f},
    };
    for (const Corner& corner : corners) {
        // At fade 0 the piece sits in its map corner, at 0.5 it is halfway, and at 1 it has
        // reached the point.
        const Tavik_Vector_2 anchor = corner.position + (point - corner.position) * fade;
        const float otherX = anchor.x + kCornerWidth * corner.outX;
        const float otherY = anchor.y + kCornerHeight * corner.outY;
        // The outer edge may lie on either side of the anchor, so the smaller value is passed
        // first: an anchor at 0.5 with sign -1 spans 0.485 to 0.5. One tile serves all four
        // corners by flipping.
        KX_MenuTiles::RenderTileByHash(TileHash(kHighlightTile), 0xFFFFFFFFu, fade * m_fAlpha,
                                       anchor.x < otherX ? anchor.x : otherX, anchor.y < otherY ? anchor.y : otherY,
                                       anchor.x < otherX ? otherX : anchor.x, anchor.y < otherY ? otherY : anchor.y,
                                       corner.outY > 0.0f, corner.outX > 0.0f);
    }
    for (int32_t level = 0; level < m_iNumUnlocked; ++level) {
        const Tavik_Vector_2 marker = MapToScreen(g_axLevelPositions[level]);
        KX_MenuTiles::RenderTileByHash(TileHash(kMarkerTile), 0xFFFFFFFFu, 0.5f * m_fAlpha,
                                       marker.x - 0.5f * kMarkerWidth, marker.y - 0.5f * kMarkerHeight,
                                       marker.x + 0.5f * kMarkerWidth, marker.y + 0.5f * kMarkerHeight);
    }
    // Each arrow shows under the same condition that lets ScrollMenu move that way; a change to
    // those limits belongs in both places.
    if (m_iTopLevel >= 0) {
        KX_MenuTiles::RenderTileByHash(TileHash(kArrowTile), kArrowColour, m_fAlpha, g_xUpArrowTLPosition.x,
                                       g_xUpArrowTLPosition.y, g_xUpArrowTLPosition.x + g_xArrowDimensions.x,
                                       g_xUpArrowTLPosition.y + g_xArrowDimensions.y);
    }
    if (m_iTopLevel < kHighestTop && m_iTopLevel < m_iNumUnlocked - 1) {
        KX_MenuTiles::RenderTileByHash(TileHash(kArrowTile), kArrowColour, m_fAlpha, g_xDownArrowTLPosition.x,
                                       g_xDownArrowTLPosition.y, g_xDownArrowTLPosition.x + g_xArrowDimensions.x,
                                       g_xDownArrowTLPosition.y + g_xArrowDimensions.y, true, false);
    }

    // The highlighted level's picture grows from the small frame as the choice is made.
    const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
    const float viewportHeight = static_cast<float>(Tavik_Viewport::Height);
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = LevelPictureIndex(highlighted);
    // The picture is at 80 percent opacity at rest, 204 of 255 on a fully shown page, and opaque
    // once grown. The clamp below matters because the progress can pass 1 slightly and overflow
    // the byte.
    const int32_t alpha = Tavik_RoundHalfAwayFromZero(255.0f * m_fAlpha * (0.8f + 0.2f * progress));
    quad.m_uColour = (static_cast<uint32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)) << 24) | 0xFFFFFFu;
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    // The picture keeps a margin of 0.01 inside the inner frame on every side, at any stage of the
    // growth.
    quad.SetRectXY(0.22f * viewportWidth, 0.24f * viewportHeight, (width - 0.22f) * viewportWidth,
                   (height - 0.24f) * viewportHeight);
    // Only the upper three quarters of the texture are shown.
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 0.75f);
    quad.Render(true);

    // Drawn after the picture, so the prompts stay on top of it at full size.
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, g_xButtonPromptTextPosition,
                     kCentredFooterFormat, true);
    RenderSelectFooter(m_pxFrame);
    return result;
}
