/*
 * Draws a grid of item cells and turns a cell's action, or a controller shortcut, into an order on
 * the local player's inventory. Activation hands the cells their rows of a static table. From then
 * on the highlighted cell's row decides both what Render describes and what DoItemAction orders.
 * Costs, counts and availability are read from the inventory at the moment of use and not kept
 * here. The sound switch in KX_Menus is shared state: Update turns it off around the base update,
 * and PlaceOrder turns it on for its own sound.
 */
#include "game/menus/KX_ManufactureMenu.h"

#include <new>

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Digipad_Element.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

namespace {
constexpr int32_t kUpgradedRifleRoundsString = 994;
constexpr int32_t kUpgradedSniperRoundsString = 995;
// Inventory item numbers, not cell indices: GetExtraString asks how many of each the player holds.
constexpr uint32_t kRifleRoundsUpgrade = 20;
constexpr uint32_t kSniperRoundsUpgrade = 16;
// The table row with this item has 0 as its extra string, so Render leaves out the second column
// for it.
constexpr int32_t kHealthPackItem = 11;
constexpr int32_t kChooseString = 595;
constexpr int32_t kNotAvailableString = 961;
constexpr int32_t kLockedString = 923;
constexpr int32_t kCostString = 531;
constexpr int32_t kTypeString = 530;
constexpr int32_t kUpgradeOnOfferString = 926;
constexpr Tavik_Vector_2 kInnerFramePosition{0.1f, 0.61f};
constexpr Tavik_Vector_2 kInnerFrameExtent{0.8f, 0.2f};
constexpr uint32_t kFooterFormat = 3;
constexpr uint32_t kLockedFormat = 0x4045;
constexpr uint32_t kLineFormat = 0x4083;
constexpr uint32_t kTextColour = 0xCCCCCCu;
// An absolute screen position, unlike the first column, which is worked out from the inner frame
// and follows it sideways.
constexpr float kSecondColumnX = 0.45f;
}  // namespace

// Rows are in cell order, left to right and then down, so index 3 is the empty top right cell. The
// item number is separate from the index: cell 4 holds item 2 and cell 11 holds item 8.
const KX_ManufactureData g_aaxManufactureData[KX_ManufactureMenu::kNumCells] = {
    {0, 0xEE09B6B5u, 494, 505, 516, 519},  {1, 0x025169E7u, 495, 506, 516, 521}, {11, 0x532B18D4u, 504, 515, 518, 0},
    {-1, 0, 0, 0, 0, 0},                   {2, 0x1993BA4Eu, 496, 507, 516, 520}, {5, 0x508D508Du, 498, 508, 516, 523},
    {3, 0xC1392EA7u, 497, 509, 516, 522},  {4, 0x1DBF5B93u, 499, 510, 516, 524}, {6, 0x101A576Au, 500, 511, 517, 525},
    {7, 0x320D6C0Du, 501, 512, 517, 526},  {9, 0xD6DAB9E1u, 503, 513, 517, 527}, {8, 0x7258B594u, 502, 514, 517, 528},
};


// Cells are made once and live until the destructor, while the inner frame comes and goes with
// activation. Records are handed over only in OnActivate.
KX_ManufactureMenu::KX_ManufactureMenu() : KX_MenuTab(KX_MENUPAGE_MANUFACTURE, KX_MENUPAGE_DIGIPAD) {
    const char16_t* const title = Tavik_LocalisedText::GetString(kTabTitleString);
    // A missing string becomes an empty one, so the title pointer is not null after construction.
    m_pwszTabTitle = title != nullptr ? title : u"";
    for (uint32_t cell = 0; cell < kNumCells; ++cell) {
        m_axCellActions[cell].m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        m_axCellActions[cell].m_uParameter = cell;
        // A failed allocation leaves a null entry, which is why the loops over the cells test each
        // pointer.
        m_apxCells[cell] = new (std::nothrow) KX_Digipad_Element(this);
        if (m_apxCells[cell] != nullptr) {
            // The actions are members of the menu, so these addresses stay valid for as long as
            // the menu exists.
            m_apxCells[cell]->SetClickAction(&m_axCellActions[cell]);
            m_apxCells[cell]->SetCentrePos(GetCellCentre(cell));
        }
    }
}

// The cells go while the base layer they were built on still exists. The frame is still there only
// if the menu is destroyed without being deactivated; otherwise the pointer is null and the delete
// does nothing.
KX_ManufactureMenu::~KX_ManufactureMenu() {
    for (KX_Digipad_Element*& cell : m_apxCells) {
        delete cell;
        cell = nullptr;
    }
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
}

// Cells count along a row first. Cell 6 is column 2, row 1, so its centre is (0.6, 0.39); the last
// cell, 11, lies at (0.8, 0.53).
Tavik_Vector_2 KX_ManufactureMenu::GetCellCentre(uint32_t cell) {
    const uint32_t column = cell % kColumns;
    const uint32_t row = cell / kColumns;
    return {0.2f + 0.2f * static_cast<float>(column), 0.25f + 0.14f * static_cast<float>(row)};
}

// Null means no highlighted cell or one without a record. A highlighted empty cell still gives a
// record, with item -1, so callers have to test for both.
const KX_ManufactureData* KX_ManufactureMenu::GetHighlightedRecord() const {
    for (const KX_Digipad_Element* cell : m_apxCells) {
        if (cell != nullptr && cell->IsHighlighted()) {
            return cell->m_pxManufactureData;
        }
    }
    return nullptr;
}

bool KX_ManufactureMenu::OnActivate() {
    // The test keeps a second activation without a deactivation between from leaking the first
    // frame.
    if (m_pxInnerFrame == nullptr) {
        m_pxInnerFrame = new (std::nothrow) KX_MenuElement_InnerFrame(this);
    }
    if (m_pxInnerFrame != nullptr) {
        m_pxInnerFrame->SetPositionAndExtent(kInnerFramePosition, kInnerFrameExtent);
    }
    KX_Digipad_Menu::SetNewItems(false);
    // Records are set before the base class activates, so its activation already finds the cells
    // filled.
    for (uint32_t cell = 0; cell < kNumCells; ++cell) {
        if (m_apxCells[cell] != nullptr) {
            m_apxCells[cell]->SetManufactureData(&g_aaxManufactureData[cell]);
        }
    }
    return KX_MenuTab::OnActivate();
}

// Clearing the pointer makes the next OnActivate build a new frame, and Render stops after the
// footer while it is null.
bool KX_ManufactureMenu::OnDeactivate() {
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
    return KX_MenuTab::OnDeactivate();
}

bool KX_ManufactureMenu::Update() {
    // Selection moves are silent on this tab.
    KX_Menus::s_bMenuSoundsEnabled = false;
    // An order placed inside this call is still heard, because PlaceOrder switches sounds on and
    // then puts back the value it found. This method ends with the switch on whatever it was
    // before.
    const bool result = KX_MenuTab::Update();
    KX_Menus::s_bMenuSoundsEnabled = true;
    return result;
}

bool KX_ManufactureMenu::Platform_ShouldManufactureAll(int32_t deviceIndex) {
    // A negative index is turned away before the lookup and before the unsigned cast below, where
    // it would wrap to a huge key.
    if (deviceIndex < 0 || Tavik_MenuSystem::GetInputDevice(deviceIndex) == nullptr) {
        return false;
    }
    // Device 0 reads key 452 and device 2 reads 452 + 32 = 484.
    const uint32_t key = kManufactureAllKey + 16u * static_cast<uint32_t>(deviceIndex);
    return Tavik_MenuInputDevice::GetKeyState(key, Tavik_MenuInputDevice::PRESS_PRESSED, 0.5f, 0.5f);
}

// The shortcut does not use up the input: the base handler runs afterwards either way and its
// answer is returned.
bool KX_ManufactureMenu::HandleControllerInput(int32_t deviceIndex) {
    if (Platform_ShouldManufactureAll(deviceIndex)) {
        DoItemAction(kOrderAll);
    }
    return KX_MenuTab::HandleControllerInput(deviceIndex);
}

// Works in stages. The cells, salvage line and footer are drawn each time, an unavailable item
// adds only the locked notice, and an available one gets its full details. The layer's result is
// returned on every path.
bool KX_ManufactureMenu::Render() {
    const float alpha = m_fAlpha;
    for (uint32_t cell = 0; cell < kNumCells; ++cell) {
        if (m_apxCells[cell] != nullptr) {
            m_apxCells[cell]->SetCentrePos(GetCellCentre(cell));
        }
    }
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    // Naming the layer's Render calls it directly, past any override in KX_MenuTab.
    const bool result = Tavik_MenuLayer::Render();
    Tavik_Render::Platform_FlushDisplay();

    const KX_Player_Dazidi* const inventory = KX_Digipad_Menu::GetLocalInventory();
    KX_Digipad_Menu::RenderSalvageLine(inventory, alpha);

    const KX_ManufactureData* const record = GetHighlightedRecord();
    // True only with a record, a real item and an inventory. The details further down use the
    // inventory without another null test and rely on this.
    const bool available = record != nullptr && record->m_eItem >= 0 && inventory != nullptr &&
                           inventory->IsAvailableForManufacture(static_cast<uint32_t>(record->m_eItem));
    RenderFooterText(Tavik_LocalisedText::GetString(available ? kChooseString : kNotAvailableString), alpha,
                     dbg_xDigimapFooterLeftPos, kFooterFormat, true);
    if (record == nullptr || record->m_eItem < 0 || m_pxInnerFrame == nullptr) {
        return result;
    }

    const float scale = KX_Menus::s_fFontScale;
    const uint32_t colour = KX_Digipad_Menu::FadedColour(kTextColour, alpha);
    const Tavik_Vector_2 frameCentre = *m_pxInnerFrame->GetCentrePos();
    const Tavik_Vector_2 frameExtent = m_pxInnerFrame->GetExtent();
    // Also taken when there is no inventory at all.
    if (!available) {
        Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(kLockedString), nullptr, frameCentre.x,
                                           frameCentre.y, 1.0f, scale, colour, kLockedFormat);
        return result;
    }

    const uint32_t item = static_cast<uint32_t>(record->m_eItem);
    // The text area is the frame drawn in by 0.02 at the sides and 0.01 at top and bottom. A frame
    // from 0.1 to 0.9 across and 0.61 to 0.81 down gives 0.12 to 0.88 and 0.62 to 0.80, with the
    // pen starting at x 0.13.
    const Tavik_Bounding_Rectangle area{frameCentre.x - 0.5f * frameExtent.x + 0.02f,
                                        frameCentre.y - 0.5f * frameExtent.y + 0.01f,
                                        frameCentre.x + 0.5f * frameExtent.x - 0.02f,
                                        frameCentre.y + 0.5f * frameExtent.y - 0.01f};
    Tavik_Vector_2 pen{area.m_fLeft + 0.01f, area.m_fTop};
    // Prints a bulleted line at the pen and answers its wrapped height.
    auto line = [&](const char16_t* text, const Tavik_Vector_2& at, bool bullet) {
        if (bullet) {
            KX_Digipad_Menu::RenderBullet(at, alpha);
        }
        // Printing and measuring must use the same area, scale and format, or the following lines
        // would be spaced for a different wrapping.
        Tavik_Font_System::PrintLongString(text, &area, at.x, at.y, 1.0f, scale, colour, kLineFormat);
        return Tavik_Font_System::GetHeightOfText(text, &area, 1.0f, scale, kLineFormat);
    };

    KX_DigipadLine cost;
    cost.Append(Tavik_LocalisedText::GetString(kCostString))
        .Append(u" ")
        .AppendNumber(static_cast<int32_t>(KX_Player_Dazidi::GetSalvageRequiredForManufacture(item)));
    pen.y += line(cost.Get(), pen, true);
    KX_DigipadLine type;
    type.Append(Tavik_LocalisedText::GetString(kTypeString))
        .Append(u" ")
        .Append(Tavik_LocalisedText::GetString(record->m_iTypeString));
    // The height is kept rather than added to the pen at once, because the second column compares
    // its own height with it.
    const float typeHeight = line(type.Get(), pen, true);

    if (record->m_eItem != kHealthPackItem) {
        const char16_t* const extra = Tavik_LocalisedText::GetString(GetExtraString(*record, inventory));
        // The second column starts level with the cost line, not with the type line just printed.
        const Tavik_Vector_2 column{kSecondColumnX, area.m_fTop};
        const float extraHeight = line(extra, column, true);
        // A second bullet when the text runs to a further line.
        if (extraHeight > typeHeight) {
            KX_Digipad_Menu::RenderBullet({column.x, column.y + typeHeight}, alpha);
        }
    }
    pen.y += typeHeight;
    pen.y += line(Tavik_LocalisedText::GetString(record->m_iDescriptionString), pen, true);
    if (inventory->GetUpgradeAvailableForInventoryItem(item)) {
        // Nothing is printed below this line, so its height is not needed.
        line(Tavik_LocalisedText::GetString(kUpgradeOnOfferString), pen, true);
    }
    return result;
}

uint32_t KX_ManufactureMenu::GetBatchesToOrder(const KX_Player_Dazidi* inventory, int32_t item, bool all) {
    // A single order is answered without looking at the inventory, so even a null inventory or
    // item -1 gives 1 here and the refusal is left to PlaceOrder.
    if (!all) {
        return 1;
    }
    if (inventory == nullptr || item < 0) {
        return 0;
    }
    const uint32_t batch = inventory->GetNumItemsInManfBatch(static_cast<uint32_t>(item));
    // Guards the divisions below against a zero batch size.
    if (batch == 0) {
        return 0;
    }
    // Works in whole batches: with batches of 30, a maximum of 90 and 30 held, 3 - 1 = 2 batches
    // are ordered.
    const uint32_t maximum = inventory->GetMaxInInventory(static_cast<uint32_t>(item)) / batch;
    const uint32_t held = inventory->GetNumInInventory(static_cast<uint32_t>(item)) / batch;
    // Counts may stand above the maximum (unclamped adds): such an item has no room, not a huge order.
    return held < maximum ? maximum - held : 0;
}

void KX_ManufactureMenu::GetCountInBatches(const KX_Player_Dazidi* inventory, int32_t item, uint32_t& held,
                                           uint32_t& maximum) {
    // Zeroed first, so each early return leaves the caller with 0 of 0.
    held = 0;
    maximum = 0;
    if (inventory == nullptr || item < 0) {
        return;
    }
    const uint32_t batch = inventory->GetNumItemsInManfBatch(static_cast<uint32_t>(item));
    if (batch == 0) {
        return;
    }
    const uint32_t most = inventory->GetMaxInInventory(static_cast<uint32_t>(item));
    const uint32_t count = inventory->GetNumInInventory(static_cast<uint32_t>(item));
    // Clamped before dividing: 130 held with a maximum of 90 and batches of 30 shows 3 of 3, not 4
    // of 3.
    held = (count < most ? count : most) / batch;
    maximum = most / batch;
}

// Without an inventory, or for other items, the table's own string is used.
int32_t KX_ManufactureMenu::GetExtraString(const KX_ManufactureData& record, const KX_Player_Dazidi* inventory) {
    if (inventory != nullptr) {
        if (record.m_eItem == KX_Player_Dazidi::INV_DODEZA_AMMO && inventory->GetNumInInventory(kRifleRoundsUpgrade) > 0) {
            return kUpgradedRifleRoundsString;
        }
        if (record.m_eItem == KX_Player_Dazidi::INV_SNIPER_AMMO &&
            inventory->GetNumInInventory(kSniperRoundsUpgrade) > 0) {
            return kUpgradedSniperRoundsString;
        }
    }
    return record.m_iExtraString;
}

// A null inventory, a negative item, an item that cannot be made and a queue that gives no entry
// all end in the refusal sound. The batch count is passed on as it is, 0 included.
bool KX_ManufactureMenu::PlaceOrder(KX_Player_Dazidi* inventory, int32_t item, uint32_t batches) {
    const bool enabled = KX_Menus::s_bMenuSoundsEnabled;
    KX_Menus::s_bMenuSoundsEnabled = true;
    bool taken = false;
    if (inventory != nullptr && item >= 0 && inventory->CanManufactureItem(static_cast<uint32_t>(item))) {
        taken = inventory->AddManufactureItem(static_cast<uint32_t>(item), batches) != KX_Player_Dazidi::kNoEntry;
    }
    KX_Menus::PlayMenuSound(taken ? kSoundOrdered : kSoundRefused, KX_Menus::s_fMenuSoundVolume, 1.0f);
    // Puts back the caller's setting, so an order placed during Update leaves the rest of that
    // update silent.
    KX_Menus::s_bMenuSoundsEnabled = enabled;
    return taken;
}

// Takes 0 to 11 and kOrderAll, which lies well outside the cell range so the two cannot be
// confused; other numbers go to the base class.
bool KX_ManufactureMenu::DoItemAction(uint32_t item) {
    if (item != kOrderAll && item >= kNumCells) {
        return KX_MenuTab::DoItemAction(item);
    }
    // The order always concerns the highlighted cell, whichever cell's action asked.
    const KX_ManufactureData* const record = GetHighlightedRecord();
    // With nothing to order the action still counts as handled, and no sound is played.
    if (record == nullptr || record->m_eItem < 0) {
        return true;
    }
    KX_Player_Dazidi* const inventory = KX_Digipad_Menu::GetLocalInventory();
    PlaceOrder(inventory, record->m_eItem, GetBatchesToOrder(inventory, record->m_eItem, item == kOrderAll));
    return true;
}
