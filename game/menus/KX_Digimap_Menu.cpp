#include "game/menus/KX_Digimap_Menu.h"

#include <algorithm>
#include <cmath>

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/menus/KX_Menus.h"

namespace {
// The map picture's place on the digipad.
constexpr Tavik_Vector_2 kMapTopLeft{0.12f, 0.17f};
constexpr Tavik_Vector_2 kMapSize{0.76f, 0.47f};
// A directional push this far along x pages the objectives.
constexpr float kPagingThreshold = 0.1f;

bool IsShown(const KX_Digimap_Marker& marker) {
    return marker.m_uState == KX_Digimap_Menu::kStateActive || marker.m_uState == KX_Digimap_Menu::kStateCompleted;
}
}  // namespace

KX_Digimap_Menu::KX_Digimap_Menu() : KX_MenuTab(KX_MENUPAGE_DIGIMAP, KX_MENUPAGE_DIGIPAD) {
    const char16_t* const title = Tavik_LocalisedText::GetString(kTabTitleString);
    m_pwszTabTitle = title != nullptr ? title : u"";
}

KX_Digimap_Menu::~KX_Digimap_Menu() = default;

void KX_Digimap_Menu::SetMarkers(const KX_Digimap_Marker* markers, uint32_t count) {
    m_paxMarkers = markers;
    m_uNumMarkers = markers != nullptr ? count : 0;
}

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
    uint32_t highestActive = 0;
    m_uHighestObjective = 0;
    for (uint32_t i = 0; i < m_uNumMarkers; ++i) {
        const KX_Digimap_Marker& marker = m_paxMarkers[i];
        m_uHighestObjective = std::max(m_uHighestObjective, marker.m_uObjectiveIndex);
        if (marker.m_uState == kStateActive && marker.m_uObjectiveIndex <= kMaxObjectiveBoxes) {
            highestActive = std::max(highestActive, marker.m_uObjectiveIndex);
        }
    }
    m_uCurrentObjective = highestActive;
    m_uObjectiveCount = CountObjectives(m_paxMarkers, m_uNumMarkers);
    return KX_MenuTab::OnActivate();
}

bool KX_Digimap_Menu::DoItemAction(uint32_t item) {
    if (item == ITEM_NEXT) {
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
    if (device != nullptr && !device->GetIsPointerMode() && m_uObjectiveCount > 0) {
        const Tavik_Vector_2 push = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT);
        bool moved = false;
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
    const Tavik_Vector_3 offset = world - KX_Digimap_Data::s_xMapOrigin;
    float u = offset.x / dimensions.x;
    float v = offset.z / dimensions.y;
    if (KX_Digimap_Data::s_bPortrait) {
        const float turnedU = -v;
        v = u;
        u = turnedU;
    }
    v = -v;
    out = Tavik_Vector_2(kMapTopLeft.x + 0.5f * kMapSize.x + u * kMapSize.x,
                         kMapTopLeft.y + 0.5f * kMapSize.y + v * kMapSize.y);
}

float KX_Digimap_Menu::GetHeading(const Tavik_Matrix_3x3& orientation) {
    const float (&m)[3][3] = orientation.m;
    const float m5 = m[1][2];
    if (m5 > -1.0f && m5 < 1.0f) {
        return std::atan2(m[0][2], m[2][2]);
    }
    if (m5 >= 1.0f) {
        return std::atan2(-m[2][0], m[0][0]);
    }
    return std::atan2(m[0][1], m[2][1]);
}
