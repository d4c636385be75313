/*
 * Draws the level's map picture as a digipad tab and pages through its objectives. OnActivate
 * copies the level's marker points into records, picks the current objective and clears the
 * digipad's objective mark; Render draws from those records and recounts the objectives. Paging,
 * by an arrow click through DoItemAction or a directional push through HandleControllerInput, only
 * changes m_uCurrentObjective, from which Render chooses the text, the pulsing icons and the lit
 * box.
 */
#include "game/menus/KX_Digimap_Menu.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <numbers>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/entities/KX_ClientEntity_MarkerPoint.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_MenuElement_Arrow.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"

namespace {
// The map picture's place on the digipad.
constexpr Tavik_Vector_2 kMapTopLeft = dbg_xMapTL;
constexpr Tavik_Vector_2 kMapSize = dbg_xMapSize;
// A directional push this far along x pages the objectives.
constexpr float kPagingThreshold = 0.1f;
constexpr Tavik_Vector_2 kLeftArrowPosition{0.16f, 0.77f};
constexpr Tavik_Vector_2 kRightArrowPosition{0.84f, 0.77f};
// Icons are placed by their centres, in pixels.
constexpr uint32_t kIconFlags = 0x5109;
constexpr uint32_t kHeadingFlags = 0x5121;
constexpr uint32_t kObjectiveTextColour = 0x878993u;
constexpr uint32_t kObjectiveTextFormat = 0x41C3;
// The objective boxes: a strip of numbered boxes ending left of x 0.85, and the label box before them.
constexpr float kBoxRight = 0.85f;
constexpr float kBoxStep = 0.03f;
constexpr float kBoxWidth = 0.025f;
constexpr float kBoxHeight = 0.04f;
constexpr float kBoxTop = 0.65f;
constexpr float kBoxTextY = 0.67f;
constexpr uint32_t kBoxColour = 0x293A30u;
constexpr uint32_t kCurrentBoxColour = 0x344A40u;
constexpr uint32_t kCurrentBoxFill = 0xBCCC91u;
constexpr uint32_t kBoxTextFormat = 0x45;
// The label and the numbers of the boxes other than the current one are pale grey rather than the
// objective text's grey: they stand out from their dark green boxes by 3:1 in 16:9 too, where the squash
// spreads each one-texel stroke over two pixels.
constexpr uint32_t kBoxTextColour = 0xCCCCCCu;
constexpr float kLabelLeft = 0.12f;
constexpr Tavik_Vector_2 kLabelTextPosition{0.14f, 0.67f};
constexpr uint32_t kLabelTextFormat = 0x43;
constexpr uint32_t kFooterFormat = 3;

// The opening, the count and the drawing share this test, so they agree on which markers exist for
// the player.
bool IsShown(const KX_Digimap_Marker& marker) {
    return marker.m_uState == KX_Digimap_Menu::kStateActive || marker.m_uState == KX_Digimap_Menu::kStateCompleted;
}
}  // namespace

KX_Digimap_Menu::KX_Digimap_Menu() : KX_MenuTab(KX_MENUPAGE_DIGIMAP, KX_MENUPAGE_DIGIPAD) {
    const char16_t* const title = Tavik_LocalisedText::GetString(kTabTitleString);
    m_pwszTabTitle = title != nullptr ? title : u"";
    m_xNextAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xNextAction.m_uParameter = ITEM_NEXT;
    m_xPreviousAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xPreviousAction.m_uParameter = ITEM_PREVIOUS;
    // Allocated without throwing: if one allocation fails the tab works without that arrow, so
    // each later use tests for null.
    m_pxLeftArrow = new (std::nothrow) KX_MenuElement_Arrow(this, kLeftArrowPosition, true);
    m_pxRightArrow = new (std::nothrow) KX_MenuElement_Arrow(this, kRightArrowPosition, false);
    if (m_pxLeftArrow != nullptr) {
        // The arrow keeps working from a member action of this tab, so the action must live as
        // long as the arrow does.
        m_pxLeftArrow->SetClickAction(&m_xPreviousAction);
    }
    if (m_pxRightArrow != nullptr) {
        m_pxRightArrow->SetClickAction(&m_xNextAction);
    }
}

KX_Digimap_Menu::~KX_Digimap_Menu() {
    delete m_pxLeftArrow;
    m_pxLeftArrow = nullptr;
    delete m_pxRightArrow;
    m_pxRightArrow = nullptr;
    // The shown markers may be the tab's own records or a caller's. Only a pointer to the own
    // records is cleared, before they are freed; a caller's array is left to the caller.
    if (m_paxMarkers == m_paxLevelMarkers) {
        m_paxMarkers = nullptr;
        m_uNumMarkers = 0;
    }
    delete[] m_paxLevelMarkers;
    m_paxLevelMarkers = nullptr;
    m_uLevelMarkerCapacity = 0;
}

// A null array is taken as empty whatever count says, which lets the loops over m_uNumMarkers
// index without a null test.
void KX_Digimap_Menu::SetMarkers(const KX_Digimap_Marker* markers, uint32_t count) {
    m_paxMarkers = markers;
    m_uNumMarkers = markers != nullptr ? count : 0;
}

// Walks the list twice: first to count the points so that one allocation is enough, then to copy
// them.
bool KX_Digimap_Menu::GatherLevelMarkers() {
    uint32_t needed = 0;
    for (Tavik_Hashed_List_It<KX_ClientEntity_MarkerPoint> it(KX_ClientEntity_MarkerPoint::s_xList, false); !it.Done();
         it.Next(false)) {
        ++needed;
    }
    // The array grows but does not shrink. With room for 4 and 6 points found, 6 new records
    // replace the 4; with 3 points found the 4 stay and 3 are filled.
    if (needed > m_uLevelMarkerCapacity) {
        KX_Digimap_Marker* const grown = new (std::nothrow) KX_Digimap_Marker[needed];
        // Without the room the old records still serve, for as many points as they hold.
        if (grown != nullptr) {
            // The view must be detached before the array is freed, or m_paxMarkers would point at
            // freed records.
            if (m_paxMarkers == m_paxLevelMarkers) {
                m_paxMarkers = nullptr;
                m_uNumMarkers = 0;
            }
            delete[] m_paxLevelMarkers;
            m_paxLevelMarkers = grown;
            m_uLevelMarkerCapacity = needed;
        }
    }
    uint32_t count = 0;
    // The capacity bound matters after a failed allocation: with room for 4 and 6 points in the
    // level, the first 4 in list order are copied.
    for (Tavik_Hashed_List_It<KX_ClientEntity_MarkerPoint> it(KX_ClientEntity_MarkerPoint::s_xList, false);
         !it.Done() && count < m_uLevelMarkerCapacity; it.Next(false)) {
        const KX_ClientEntity_MarkerPoint* const point = it.GetCurrent();
        // Each record is a snapshot: a point that moves or changes state later shows it only after
        // another gather. The text is kept as a pointer, so the string must outlive its use here.
        KX_Digimap_Marker& marker = m_paxLevelMarkers[count++];
        marker.m_uObjectiveIndex = point->GetObjectiveNumber();
        marker.m_uState = point->GetState();
        marker.m_xPosition = point->GetCurrentPosition();
        marker.m_pwszObjectiveText = point->GetObjectiveText();
    }
    // Leaving before SetMarkers keeps whatever markers were shown until now.
    if (count == 0) {
        return false;
    }
    SetMarkers(m_paxLevelMarkers, count);
    return true;
}

// The result is the highest usable index, not the number of markers: shown indices 1, 3 and 20
// give 3, and the boxes run from 1 to 3 even though no marker has 2. An index above the limit is
// skipped rather than lowered to it, so 20 alone gives 0.
uint32_t KX_Digimap_Menu::CountObjectives(const KX_Digimap_Marker* markers, uint32_t count) {
    uint32_t objectives = 0;
    for (uint32_t i = 0; i < count && markers != nullptr; ++i) {
        // The index comes from the level's data: counted only as far as the boxes go, so a stray large
        // index cannot run the box loop and the paging away.
        if (IsShown(markers[i]) && markers[i].m_uObjectiveIndex <= kMaxObjectiveBoxes &&
            markers[i].m_uObjectiveIndex > objectives) {
            objectives = markers[i].m_uObjectiveIndex;
        }
    }
    return objectives;
}

bool KX_Digimap_Menu::OnActivate() {
    GatherLevelMarkers();
    uint32_t highestActive = 0;
    uint32_t highestShown = 0;
    m_uHighestObjective = 0;
    for (uint32_t i = 0; i < m_uNumMarkers; ++i) {
        const KX_Digimap_Marker& marker = m_paxMarkers[i];
        // Taken ahead of the filter, so hidden markers and indices beyond the boxes count in this
        // maximum.
        m_uHighestObjective = std::max(m_uHighestObjective, marker.m_uObjectiveIndex);
        if (!IsShown(marker) || marker.m_uObjectiveIndex > kMaxObjectiveBoxes) {
            continue;
        }
        highestShown = std::max(highestShown, marker.m_uObjectiveIndex);
        if (marker.m_uState == kStateActive) {
            highestActive = std::max(highestActive, marker.m_uObjectiveIndex);
        }
    }
    // The tab opens on the highest active objective. With 2 active and 3 completed it opens on 2,
    // and 3 can be paged to; with completed ones only it opens on 0, and no box is lit until the
    // player pages.
    m_uCurrentObjective = highestActive;
    m_uObjectiveCount = CountObjectives(m_paxMarkers, m_uNumMarkers);
    // With one objective there is nothing to page to.
    for (KX_MenuElement_Arrow* arrow : {m_pxLeftArrow, m_pxRightArrow}) {
        if (arrow != nullptr) {
            arrow->SetHidden(highestShown <= 1);
            arrow->CalculateExtent();
        }
    }
    for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
        if (selected != nullptr) {
            selected->OnDeselect(0);
            selected = nullptr;
        }
    }
    // Opening the map counts as having seen the new objective, so the map tab stops pulsing.
    KX_Digipad_Menu::SetObjectiveChanged(false);
    return KX_MenuTab::OnActivate();
}

bool KX_Digimap_Menu::Render() {
    const float alpha = m_fAlpha;
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    KX_MenuTiles::RenderTileByHash(KX_Digimap_Data::s_uMapTextureHash, 0xFFFFFFFFu, alpha, kMapTopLeft.x,
                                   kMapTopLeft.y, kMapTopLeft.x + kMapSize.x, kMapTopLeft.y + kMapSize.y);

    static const uint32_t s_uObjectiveIcon = Tavik_GetHashID("digimap_objective_icon.tga");
    static const uint32_t s_uCompletedIcon = Tavik_GetHashID("digimap_objective_complete_icon.tga");
    static const uint32_t s_uPlayerIcon = Tavik_GetHashID("digimap_player_icon.tga");
    static const uint32_t s_uHeadingIcon = Tavik_GetHashID("digimap_arrow_icon.tga");
    const Tavik_TiledTextureInfo* const objectiveIcon = Tavik_TiledTextureManagement::GetTileInfoByHash(s_uObjectiveIcon);
    const Tavik_TiledTextureInfo* const completedIcon = Tavik_TiledTextureManagement::GetTileInfoByHash(s_uCompletedIcon);
    // Goes from 1 to 0 and back once a second: 1 at 0 s, 0 at 0.5 s, 1 again at 1 s.
    const float pulse = std::fabs(std::cos(std::numbers::pi_v<float> * Tavik_Timers::s_fLocalUnscaledTime));
    const float scale = KX_Menus::s_fFontScale;
    const Tavik_Vector_2 unitScale(1.0f, 1.0f);

    // The count is recomputed from the markers shown this frame; indices past the boxes are left out
    // of it (the level's data may hold any number), but their markers are still drawn.
    m_uObjectiveCount = 0;
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    // Several markers may carry the same objective number; only the first one with a text prints
    // it, so the texts do not land on top of each other.
    bool textShown = false;
    for (uint32_t i = 0; i < m_uNumMarkers; ++i) {
        const KX_Digimap_Marker& marker = m_paxMarkers[i];
        if (!IsShown(marker)) {
            continue;
        }
        if (marker.m_uObjectiveIndex <= kMaxObjectiveBoxes) {
            m_uObjectiveCount = std::max(m_uObjectiveCount, marker.m_uObjectiveIndex);
        }
        const bool completed = marker.m_uState == kStateCompleted;
        const bool selected = m_uCurrentObjective != 0 && marker.m_uObjectiveIndex == m_uCurrentObjective;
        Tavik_Vector_2 position;
        GetPositionOnMap(position, marker.m_xPosition);
        if (selected && !textShown && marker.m_pwszObjectiveText != nullptr) {
            textShown = true;
            KX_DigipadLine text;
            if (completed) {
                text.Append(Tavik_LocalisedText::GetString(kCompletedString)).Append(u": ");
            }
            text.Append(marker.m_pwszObjectiveText);
            // Placed within the rectangle: no offset from its corner.
            Tavik_Font_System::PrintLongString(text.Get(), &dbg_xObjectiveTextRect, 0.0f, 0.0f, 1.0f, scale,
                                               KX_Digipad_Menu::FadedColour(kObjectiveTextColour, alpha),
                                               kObjectiveTextFormat);
        }
        // The selected objective's icons swing between 0.6 and full strength; the others stay at
        // half.
        const float fade = selected ? 1.0f - 0.4f * pulse : 0.5f;
        KX_HUD_System::RenderRotatedHUDTile(Tavik_Vector_2(position.x * width, position.y * height),
                                            completed ? completedIcon : objectiveIcon, kIconFlags, 0.0f,
                                            Tavik_RGBA(1.0f, 1.0f, 1.0f, alpha * fade), unitScale);
    }

    // The objective boxes, numbered, the current one lit.
    const uint32_t count = m_uObjectiveCount;
    for (uint32_t i = 0; i < count; ++i) {
        // The row is laid out from the right: three boxes have their centres at 0.76, 0.79 and
        // 0.82. The last stays at 0.82 whatever the count, and further boxes push the row to the
        // left.
        const float x = kBoxRight - kBoxStep * static_cast<float>(count - i);
        const float left = x - 0.5f * kBoxWidth;
        const bool current = i + 1 == m_uCurrentObjective;
        KX_Digipad_Menu::RenderQuad(left, kBoxTop, left + kBoxWidth, kBoxTop + kBoxHeight,
                                    KX_Digipad_Menu::FadedColour(current ? kCurrentBoxColour : kBoxColour, alpha));
        if (current && width > 0.0f && height > 0.0f) {
            // The lit fill inside a one-pixel border of the box's own colour.
            KX_Digipad_Menu::RenderQuad(left + 1.0f / width, kBoxTop + 1.0f / height, left + kBoxWidth - 1.0f / width,
                                        kBoxTop + kBoxHeight - 1.0f / height,
                                        KX_Digipad_Menu::FadedColour(kCurrentBoxFill, alpha));
        }
        // The current number stands on the lit fill: the pale highlight colour would vanish there, so it
        // takes the boxes' own dark green.
        const uint32_t numberColour = KX_Digipad_Menu::FadedColour(current ? kBoxColour : kBoxTextColour, alpha);
        Tavik_Font_System::Print(x, kBoxTextY, scale, numberColour,
                                 kBoxTextFormat | Tavik_Font_System::FORMAT_FORMAT_STRING, "%d",
                                 static_cast<int32_t>(i + 1));
    }
    // The label box takes the width the numbered boxes leave. With three boxes it is 0.60 wide and
    // ends at 0.72, just short of the first box's edge at 0.7475; with the full 16 it is still
    // 0.21 wide.
    const float labelWidth = 0.82f - kBoxStep * static_cast<float>(count) - 0.13f;
    KX_Digipad_Menu::RenderQuad(kLabelLeft, kBoxTop, kLabelLeft + labelWidth, kBoxTop + kBoxHeight,
                                KX_Digipad_Menu::FadedColour(kBoxColour, alpha));
    Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(kObjectivesLabelString), nullptr,
                                       kLabelTextPosition.x, kLabelTextPosition.y, 1.0f, scale,
                                       KX_Digipad_Menu::FadedColour(kBoxTextColour, alpha), kLabelTextFormat);

    // The player and his heading.
    if (const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0)) {
        Tavik_Vector_2 position;
        GetPositionOnMap(position, player->GetCurrentPosition());
        const Tavik_Vector_2 pixels(position.x * width, position.y * height);
        const Tavik_RGBA white(1.0f, 1.0f, 1.0f, alpha);
        KX_HUD_System::RenderRotatedHUDTile(pixels, Tavik_TiledTextureManagement::GetTileInfoByHash(s_uPlayerIcon),
                                            kIconFlags, 0.0f, white, unitScale);
        // Measured from the map's north angle, so a player facing that way gets an unturned arrow.
        const float heading = GetHeading(player->GetCurrentOrientation()) - KX_Digimap_Data::s_fNorthAngle;
        KX_HUD_System::RenderRotatedHUDTile(pixels, Tavik_TiledTextureManagement::GetTileInfoByHash(s_uHeadingIcon),
                                            kHeadingFlags, heading, white, unitScale);
    }

    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), alpha, dbg_xDigimapFooterLeftPos, kFooterFormat,
                     true);
    return Tavik_MenuLayer::Render();
}

bool KX_Digimap_Menu::DoItemAction(uint32_t item) {
    if (item == ITEM_NEXT) {
        // The arrow actions wrap round: with three objectives next goes from 3 to 1, and from 0,
        // where none is current, to 1. Previous goes from 1, or from 0, to 3.
        m_uCurrentObjective = m_uCurrentObjective >= m_uObjectiveCount ? 1 : m_uCurrentObjective + 1;
        return true;
    }
    if (item == ITEM_PREVIOUS) {
        m_uCurrentObjective = m_uCurrentObjective <= 1 ? m_uObjectiveCount : m_uCurrentObjective - 1;
        return true;
    }
    return KX_MenuTab::DoItemAction(item);
}

bool KX_Digimap_Menu::HandleControllerInput(int32_t deviceIndex) {
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    // A pointer device pages by clicking the arrows, so its vector is not read as a push.
    if (device != nullptr && !device->GetIsPointerMode() && m_uObjectiveCount > 0) {
        const Tavik_Vector_2 push = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT);
        bool moved = false;
        // Unlike the arrow actions this stops at both ends, and the sound plays only if the number
        // moved. From 0 a push right selects 1 and a push left does nothing.
        if (push.x > kPagingThreshold && m_uCurrentObjective < m_uObjectiveCount) {
            ++m_uCurrentObjective;
            moved = true;
        } else if (push.x < -kPagingThreshold && m_uCurrentObjective > 1) {
            --m_uCurrentObjective;
            moved = true;
        }
        if (moved) {
            KX_Menus::PlayMenuSound(kSoundObjectivePaged, KX_Menus::s_fMenuSoundVolume, 1.0f);
        }
    }
    return KX_MenuTab::HandleControllerInput(deviceIndex);
}

void KX_Digimap_Menu::GetPositionOnMap(Tavik_Vector_2& out, const Tavik_Vector_3& world) {
    const Tavik_Vector_2& dimensions = KX_Digimap_Data::s_xMapDimensions;
    if (dimensions.x == 0.0f || dimensions.y == 0.0f) {
        out = Tavik_Vector_2(0.0f, 0.0f);
        return;
    }
    // The origin is the centre of the map. Offsets become fractions of its size, so 0.5 either way
    // is the picture's edge; nothing is clamped, and a place beyond the map lands outside the
    // picture.
    const Tavik_Vector_3 offset = world - KX_Digimap_Data::s_xMapOrigin;
    float u = offset.x / dimensions.x;
    float v = offset.z / dimensions.y;
    // A portrait map is turned a quarter, so that growing x goes up the picture and growing z goes
    // left. A point a quarter of the map along x starts as u 0.25, v 0, becomes u 0, v 0.25, and
    // after the sign change below v -0.25, above the centre.
    if (KX_Digimap_Data::s_bPortrait) {
        const float turnedU = -v;
        v = u;
        u = turnedU;
    }
    // Screen y grows downwards while the map's second axis grows upwards.
    v = -v;
    out = Tavik_Vector_2(kMapTopLeft.x + 0.5f * kMapSize.x + u * kMapSize.x,
                         kMapTopLeft.y + 0.5f * kMapSize.y + v * kMapSize.y);
}

float KX_Digimap_Menu::GetHeading(const Tavik_Matrix_3x3& orientation) {
    const float (&m)[3][3] = orientation.m;
    // The usual case reads the yaw from the last column; an unturned matrix gives atan2(0, 1),
    // which is 0. When this entry reaches 1 or -1 the column's other two are zero in a rotation
    // matrix and hold no heading, so the cases below read other entries.
    const float m5 = m[1][2];
    if (m5 > -1.0f && m5 < 1.0f) {
        return std::atan2(m[0][2], m[2][2]);
    }
    if (m5 >= 1.0f) {
        return std::atan2(-m[2][0], m[0][0]);
    }
    return std::atan2(m[0][1], m[2][1]);
}
