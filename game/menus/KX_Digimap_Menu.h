// The digipad's map tab: the level's map picture with the objective markers, the player and his heading,
// and the objectives paged one at a time. Each time it opens it takes the level's objective marker points
// (their objective number, state, place and text); a level without any keeps the records handed to it
// (SetMarkers).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuTab.h"

class KX_MenuElement_Arrow;

// One objective marker as the map sees it.
struct KX_Digimap_Marker {
    uint32_t m_uObjectiveIndex = 0;
    uint32_t m_uState = 0;  // 1 active, 2 completed; others are not shown
    Tavik_Vector_3 m_xPosition;
    // Localised; null for none.
    const char16_t* m_pwszObjectiveText = nullptr;
};

class KX_Digimap_Menu : public KX_MenuTab {
public:
    static constexpr int32_t kTabTitleString = 587;
    static constexpr uint32_t kStateActive = 1;
    static constexpr uint32_t kStateCompleted = 2;
    // The objective boxes fit the strip left of the map's label box up to this many; a marker with a
    // higher index is still drawn on the map, but gets no box and cannot be paged to.
    static constexpr uint32_t kMaxObjectiveBoxes = 16;
    static constexpr uint32_t kSoundObjectivePaged = 1712;
    static constexpr int32_t kCompletedString = 611;
    static constexpr int32_t kObjectivesLabelString = 590;
    static constexpr int32_t kFooterString = 961;

    enum Item : uint32_t { ITEM_PREVIOUS = 0, ITEM_NEXT = 1 };

    KX_Digimap_Menu();
    ~KX_Digimap_Menu() override;

    bool OnActivate() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    bool HandleControllerInput(int32_t device) override;

    // The markers the tab shows (not copied; the caller keeps them alive while the tab uses them).
    void SetMarkers(const KX_Digimap_Marker* markers, uint32_t count);
    // Fills the tab's own records from all the level's client marker points and shows them; false,
    // changing nothing, when the level has none. The records grow to the level's count and are kept
    // for the next opening; should they not grow, the points that fit are shown.
    bool GatherLevelMarkers();
    // The objective count of the markers: the highest shown index, held to kMaxObjectiveBoxes.
    static uint32_t CountObjectives(const KX_Digimap_Marker* markers, uint32_t count);
    // A world position's place on the map picture (screen fractions); (0, 0) while the level has no map.
    static void GetPositionOnMap(Tavik_Vector_2& out, const Tavik_Vector_3& world);
    // The yaw of an orientation (its Euler angles' heading), for the player's arrow.
    static float GetHeading(const Tavik_Matrix_3x3& orientation);

    const KX_Digimap_Marker* m_paxMarkers = nullptr;
    // The tab's own records of the level's marker points (owned) and how many they hold room for.
    KX_Digimap_Marker* m_paxLevelMarkers = nullptr;
    uint32_t m_uLevelMarkerCapacity = 0;
    uint32_t m_uNumMarkers = 0;
    uint32_t m_uObjectiveCount = 0;
    uint32_t m_uHighestObjective = 0;
    // 1-based; 0 while no objective is active.
    uint32_t m_uCurrentObjective = 0;
    KX_MenuElement_Arrow* m_pxLeftArrow = nullptr;
    KX_MenuElement_Arrow* m_pxRightArrow = nullptr;
    Tavik_MenuAction m_xNextAction{};
    Tavik_MenuAction m_xPreviousAction{};
};
