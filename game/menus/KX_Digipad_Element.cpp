/*
 * Draws one item cell and keeps its highlight. A cell is bound to a manufacture record or an
 * upgrade record, and that choice sets its item number, its size and the parts Render draws.
 * Render lays down the background first, then either the locked text alone or the level box, icon,
 * name and count. It reads the local player's inventory on each draw, so the cell follows changes
 * there without being told.
 */
#include "game/menus/KX_Digipad_Element.h"

#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_ManufactureMenu.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_UpgradeMenu.h"
#include "game/player/KX_Player_Dazidi.h"

namespace {
constexpr uint32_t kCentredFormat = 0x40C5;   // fractions, centred both ways, light shadow
constexpr uint32_t kTopCentredFormat = 0x4005;  // fractions, centred across, light shadow
constexpr float kIconSize = 32.0f;             // pixels
constexpr float kLevelFillInset = 4.0f;        // pixels
}  // namespace

KX_Digipad_Element::KX_Digipad_Element(Tavik_MenuLayer* layer) : Tavik_MenuElement(layer) {}

KX_Digipad_Element::~KX_Digipad_Element() = default;

// The record is kept by pointer, so it must stay alive while the cell shows it. Clearing the other
// pointer leaves at most one set, which GetItem, GetExtent and Render rely on.
void KX_Digipad_Element::SetManufactureData(const KX_ManufactureData* record) {
    m_pxManufactureData = record;
    m_pxUpgradeData = nullptr;
}

void KX_Digipad_Element::SetUpgradeData(const KX_UpgradeData* record) {
    m_pxUpgradeData = record;
    m_pxManufactureData = nullptr;
}

int32_t KX_Digipad_Element::GetItem() const {
    if (m_pxManufactureData != nullptr) {
        return m_pxManufactureData->m_eItem;
    }
    return m_pxUpgradeData != nullptr ? m_pxUpgradeData->m_eItem : -1;
}

// The size depends on the kind of record, and a cell without one has no size, so the record must
// be set before the cell is laid out.
Tavik_Vector_2 KX_Digipad_Element::GetExtent() {
    if (m_pxManufactureData != nullptr) {
        return dbg_xDigipadElementSize;
    }
    return m_pxUpgradeData != nullptr ? dbg_xUpgradeElementSize : Tavik_Vector_2{};
}

bool KX_Digipad_Element::OnSelect(int32_t /*device*/) {
    m_bHighlighted = true;
    KX_Menus::PlayMenuRumble();
    return true;
}

// Rumbles only while the layer is active; in any other phase the highlight is dropped silently.
bool KX_Digipad_Element::OnDeselect(int32_t /*device*/) {
    m_bHighlighted = false;
    if (m_pxLayer != nullptr && m_pxLayer->m_ePhase == TAVIK_MENULAYER_ACTIVE) {
        KX_Menus::PlayMenuRumble();
    }
    return true;
}

bool KX_Digipad_Element::Render() {
    const int32_t item = GetItem();
    // An empty cell is a normal state and draws nothing. Past this point one of the two record
    // pointers is set, so m_pxUpgradeData can be used wherever m_pxManufactureData is null.
    if (item < 0) {
        return true;
    }
    const float alpha = m_pxLayer != nullptr ? m_pxLayer->m_fAlpha : 1.0f;
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    // The pixel sizes below are divided by both.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return false;
    }
    const Tavik_Vector_2 extent = GetExtent();
    const float left = m_xCentre.x - 0.5f * extent.x;
    const float top = m_xCentre.y - 0.5f * extent.y;
    const float right = left + extent.x;
    const float bottom = top + extent.y;

    // The background, outlined one pixel out while highlighted.
    if (m_bHighlighted) {
        // The outline is a full quad under the background, which then covers all but a one-pixel
        // rim; drawn afterwards it would cover the cell.
        KX_Digipad_Menu::RenderQuad(left - 1.0f / width, top - 1.0f / height, right + 1.0f / width,
                                    bottom + 1.0f / height, KX_Digipad_Menu::FadedColour(kOutlineColour, alpha));
    }
    KX_Digipad_Menu::RenderQuad(left, top, right, bottom, KX_Digipad_Menu::FadedColour(kBackgroundColour, alpha));

    // Without an inventory the cell stops at its bare background.
    const KX_Player_Dazidi* const inventory = KX_Digipad_Menu::GetLocalInventory();
    if (inventory == nullptr) {
        return false;
    }
    const uint32_t textColour =
        KX_Digipad_Menu::FadedColour(m_bHighlighted ? kHighlightTextColour : kTextColour, alpha);
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const float scale = KX_Menus::s_fFontScale;
    const uint32_t itemIndex = static_cast<uint32_t>(item);

    // The locked text replaces everything else in the cell, for both kinds of record.
    if (!inventory->IsAvailableForManufacture(itemIndex)) {
        Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(kLockedString), nullptr, m_xCentre.x,
                                           m_xCentre.y, 1.0f, scale, textColour, kCentredFormat);
        return true;
    }

    // The level box and the icon have fixed pixel sizes, so they are placed in pixels and divided
    // back into screen fractions for drawing.
    const float leftPixels = left * width;
    const float topPixels = top * height;
    if (m_pxUpgradeData != nullptr) {
        // The level box: a rectangle for an upgrade of something still at level 0, else a triangle
        // pointing up (a step up from what is owned).
        const float boxLeft = leftPixels + 2.0f;
        const float boxTop = topPixels + 2.0f;
        KX_Digipad_Menu::RenderQuad(boxLeft / width, boxTop / height, (boxLeft + dbg_xDigipadElementBoxSize.x) / width,
                                    (boxTop + dbg_xDigipadElementBoxSize.y) / height,
                                    KX_Digipad_Menu::FadedColour(kLevelBoxColour, alpha));
        const float fillLeft = boxLeft + kLevelFillInset;
        const float fillTop = boxTop + kLevelFillInset;
        const float fillRight = boxLeft + dbg_xDigipadElementBoxSize.x - kLevelFillInset;
        const float fillBottom = boxTop + dbg_xDigipadElementBoxSize.y - kLevelFillInset;
        const uint32_t fillColour = KX_Digipad_Menu::FadedColour(kLevelFillColour, alpha);
        if (inventory->GetCurrentLevelForUpgrade(itemIndex) > 0) {
            const float apexX = 0.5f * (fillLeft + fillRight);
            // Half the base equals the height, so the sides rise at 45 degrees: a fill 12 pixels
            // high gets a base 24 pixels wide.
            const float halfBase = fillBottom - fillTop;
            Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
            quad.m_iTextureIndex = -1;
            quad.m_uColour = fillColour;
            quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
            // Both top corners meet at the apex.
            quad.SetRectXY(apexX - halfBase, fillTop, 2.0f * halfBase, fillBottom - fillTop);
            // These replace corners of the rectangle, so they must follow SetRectXY; with its
            // sides sloping the quad is no longer axis-aligned.
            quad.m_afX[0] = apexX;
            quad.m_afX[1] = apexX;
            quad.m_bAxisAligned = false;
            quad.Render(true);
        } else {
            KX_Digipad_Menu::RenderQuad(fillLeft / width, fillTop / height, fillRight / width, fillBottom / height,
                                        fillColour);
        }
    }

    const uint32_t iconHash =
        m_pxManufactureData != nullptr ? m_pxManufactureData->m_uIconHash : m_pxUpgradeData->m_uIconHash;
    const InternalTiledTextureInfo* const icon = Tavik_TiledTextureManagement::GetTileInfoByHash(iconHash);
    // A missing icon leaves its place empty while the rest of the cell is still drawn.
    if (icon != nullptr && icon->m_iTextureIndex >= 0) {
        const float iconLeft = leftPixels + dbg_xIconOffset.x;
        const float iconTop = topPixels + dbg_xIconOffset.y;
        // The colour already carries the layer's fade, so the tile's own alpha is 1; passing the
        // fade here too would apply it twice.
        KX_Menus::RenderTile(icon, textColour, 1.0f, iconLeft / width, iconTop / height, (iconLeft + kIconSize) / width,
                             (iconTop + kIconSize) / height, false, false, nullptr);
    }

    if (m_pxManufactureData != nullptr) {
        Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(m_pxManufactureData->m_iNameString), nullptr,
                                           m_xCentre.x, top, 1.0f, scale, textColour, kTopCentredFormat);
        uint32_t held = 0;
        uint32_t maximum = 0;
        KX_ManufactureMenu::GetCountInBatches(inventory, item, held, maximum);
        Tavik_Font_System::Print(m_xCentre.x + dbg_xCountOffset.x, top + dbg_xCountOffset.y, scale, textColour,
                                 kTopCentredFormat | Tavik_Font_System::FORMAT_FORMAT_STRING, "%d/%d",
                                 static_cast<int32_t>(held), static_cast<int32_t>(maximum));
    } else {
        // Centred in the part of the cell right of the level box.
        const float nameLeft = (leftPixels + 2.0f + dbg_xDigipadElementBoxSize.x) / width;
        Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(m_pxUpgradeData->m_iNameString), nullptr,
                                           0.5f * (nameLeft + right), m_xCentre.y, 1.0f, scale, textColour,
                                           kCentredFormat);
    }
    return true;
}
