#include "game/menus/KX_Digipad_Menu.h"

#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

namespace {

const KX_MenuPageID kTabs[] = {KX_MENUPAGE_DIGIMAP, KX_MENUPAGE_MANUFACTURE, KX_MENUPAGE_UPGRADE};
constexpr uint32_t kFirstStoryLevel = 0;
// Tutorial hints that follow a visit.
constexpr int32_t kHintManufacture = 32;
constexpr int32_t kHintManufactureAgain = 33;
constexpr int32_t kHintUpgrades = 34;
constexpr int32_t kHintDigipad = 6;
constexpr int32_t kHintSalvage = 28;
constexpr int32_t kHintScrambler = 48;
constexpr int32_t kHintScramblerMade = 49;

KX_Digipad_Menu* Page() { return dynamic_cast<KX_Digipad_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD)); }

bool IsKeyNewlyPressed(uint32_t key) {
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

void PlayWithMenuSoundsOn(uint32_t sound) {
    const bool enabled = KX_Menus::s_bMenuSoundsEnabled;
    KX_Menus::s_bMenuSoundsEnabled = true;
    KX_Menus::PlayMenuSound(sound, KX_Menus::s_fMenuSoundVolume, 1.0f);
    KX_Menus::s_bMenuSoundsEnabled = enabled;
}

}  // namespace

KX_Digipad_Menu::KX_Digipad_Menu() : KX_TabbedMenu(KX_MENUPAGE_DIGIPAD) {
    SetupTabs(kTabs, 3);
    // The digipad plays its own tab sound instead of the tabbed page's click.
    m_bTabChangeSound = false;
    m_xResumeAction.m_uType = KX_MENUACTION_RESUME;
    m_xClearAction.m_uType = KX_MENUACTION_CLOSE_ABOVE;
    m_xClearAction.m_pxTarget = this;
    m_xClearAction.m_pxNext = &m_xResumeAction;
    m_xCloseSoundAction.m_uType = TAVIK_MENUACTION_CALL_FUNCTION;
    m_xCloseSoundAction.m_pfnFunction = &KX_Digipad_Menu::PlayClosingSound;
    m_xCloseSoundAction.m_pxNext = &m_xClearAction;
    m_pxBackAction = &m_xCloseSoundAction;
}

KX_Digipad_Menu::~KX_Digipad_Menu() = default;

void KX_Digipad_Menu::SetObjectiveChanged(bool changed) {
    if (KX_Digipad_Menu* page = Page()) {
        page->m_bObjectiveChanged = changed;
    }
}
void KX_Digipad_Menu::SetNewItems(bool newItems) {
    if (KX_Digipad_Menu* page = Page()) {
        page->m_bNewItems = newItems;
    }
}
void KX_Digipad_Menu::SetNewUpgrade(bool newUpgrade) {
    if (KX_Digipad_Menu* page = Page()) {
        page->m_bNewUpgrade = newUpgrade;
    }
}
bool KX_Digipad_Menu::GetNewItems() {
    const KX_Digipad_Menu* page = Page();
    return page != nullptr && page->m_bNewItems;
}
bool KX_Digipad_Menu::GetNewUpgrade() {
    const KX_Digipad_Menu* page = Page();
    return page != nullptr && page->m_bNewUpgrade;
}

bool KX_Digipad_Menu::PlayClosingSound() {
    KX_Menus::s_bMenuSoundsEnabled = true;
    KX_Menus::PlayMenuSound(kSoundClosing, KX_Menus::s_fMenuSoundVolume, 1.0f);
    KX_Menus::s_bMenuSoundsEnabled = false;
    return true;
}

bool KX_Digipad_Menu::IsOnExitTab(const Tavik_Vector_2& pointer) {
    return pointer.x >= kExitTabLeft && pointer.x <= kExitTabRight && pointer.y >= kExitTabTop &&
           pointer.y <= kExitTabBottom;
}

bool KX_Digipad_Menu::HasWorkingInventoryChip() {
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0);
    return player == nullptr ||
           (player->HasChipBeenInstalled(KX_BIOCHIP_DAZIDI) && !player->IsChipDisabled(KX_BIOCHIP_DAZIDI));
}

bool KX_Digipad_Menu::OnActivate() {
    m_iRequestedTab = KX_Settings::s_uLevel == kFirstStoryLevel ? TAB_MAP : TAB_MANUFACTURE;
    if (!HasWorkingInventoryChip()) {
        m_iRequestedTab = TAB_MAP;
    }
    const bool result = KX_TabbedMenu::OnActivate();
    m_pxBackAction = &m_xClearAction;
    m_bExitTabHovered = false;
    // The last closing chain left the menu sounds off.
    KX_Menus::s_bMenuSoundsEnabled = true;
    KX_Menus::PlayMenuSound(kSoundOpening, KX_Menus::s_fMenuSoundVolume, 1.0f);
    return result;
}

bool KX_Digipad_Menu::Update() {
    if (m_iRequestedTab != m_iCurrentTab && m_iCurrentTab >= 0) {
        KX_Menus::PlayMenuSound(kSoundTabChanged, KX_Menus::s_fMenuSoundVolume, 1.0f);
    }
    return KX_TabbedMenu::Update();
}

void KX_Digipad_Menu::Close() {
    Tavik_MenuSystem::HandleMessage(&m_xCloseSoundAction, this);
}

bool KX_Digipad_Menu::HandleControllerInput(int32_t deviceIndex) {
    const int32_t hoveredBefore = m_iHoveredTab;
    Platform_HandleControllerInput(deviceIndex);
    if (m_iHoveredTab != hoveredBefore) {
        KX_Menus::PlayMenuRumble();
    }
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    bool close = device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED);
    if (device != nullptr && device->GetIsPointerMode()) {
        const bool hovered = IsOnExitTab(device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED));
        if (hovered != m_bExitTabHovered) {
            KX_Menus::PlayMenuRumble();
        }
        m_bExitTabHovered = hovered;
        close = close || (hovered && device->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED));
    }
    for (uint32_t index = 0; index < KX_Settings::s_uNumberOfLocalPlayers && !close; ++index) {
        const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(index);
        KX_PlayerProfile* const profile = player != nullptr ? player->GetProfile() : nullptr;
        const uint32_t key = profile != nullptr ? profile->GetKeyConfig().m_auKeys[kDigipadKeySlot] : 0;
        close = key != 0 && IsKeyNewlyPressed(key);
    }
    if (close) {
        Close();
    }
    if (!HasWorkingInventoryChip() && m_iRequestedTab != TAB_MAP) {
        // The other tabs need the inventory chip.
        m_iRequestedTab = TAB_MAP;
        PlayWithMenuSoundsOn(kSoundRefused);
    }
    return false;
}

bool KX_Digipad_Menu::OnDeactivate() {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0);
    KX_HUD* const hud = player != nullptr ? player->GetHUD() : nullptr;
    const KX_Player_Dazidi* const inventory = player != nullptr ? player->GetInventory() : nullptr;
    if (hud != nullptr && inventory != nullptr && player->GetProfile() != nullptr) {
        if (hud->HasSeenHint(kHintManufacture)) {
            if (inventory->GetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE_DETONATION) == 0) {
                hud->SetHintSeen(kHintManufacture, false);
                hud->SetHintSeen(kHintManufactureAgain, false);
                hud->ShowHintMessage(kHintManufacture);
                hud->ShowHintMessage(kHintManufactureAgain);
            } else {
                hud->ShowHintMessage(kHintUpgrades);
            }
        } else if (!hud->HasSeenHint(kHintSalvage)) {
            hud->ShowHintMessage(kHintDigipad);
        }
        if (hud->HasSeenHint(kHintScrambler) &&
            inventory->GetNumInInventory(KX_Player_Dazidi::INV_SCRAMBLER_GRENADE) > 0) {
            hud->ShowHintMessage(kHintScramblerMade);
        }
    }
    return KX_TabbedMenu::OnDeactivate();
}
