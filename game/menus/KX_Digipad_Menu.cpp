/*
 * Runs the digipad page: its frame, tabs and exit tab, its sounds and the ways of closing it.
 * OnActivate requests the first tab and starts the ambience, input handling may request another
 * tab or call Close, and Update runs the sounds before passing on to KX_TabbedMenu. Close sends a
 * chain of actions; OnDeactivate shows follow-up hints and ends the sounds. The static setters and
 * getters look the page up themselves and do nothing, or answer false, when it is absent. The
 * drawing helpers also serve the tabs and their cells.
 */
#include "game/menus/KX_Digipad_Menu.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

namespace {

// The position in this list is the tab's index, which also picks from kTabNames and from the title
// positions in RenderTabStrip, so all three must keep the same order.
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
constexpr uint32_t kLogFlags = 14;
const char16_t* const kTabNames[] = {u"map", u"manufacture", u"upgrades"};

// Null when there is no such page or it is of another type, so each caller tests the result.
KX_Digipad_Menu* Page() { return dynamic_cast<KX_Digipad_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD)); }

// True only in the step where the key goes down; a key that is held also appears in the previous
// input and does not count again. Key numbers outside the table are refused before it is indexed.
bool IsKeyNewlyPressed(uint32_t key) {
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

// The frame's rectangle and its pieces.
constexpr float kLeft = g_xDigipadMenuPosition.x;
constexpr float kTop = g_xDigipadMenuPosition.y;
constexpr float kRight = g_xDigipadMenuPosition.x + g_xDigipadMenuExtents.x;
constexpr float kBottom = g_xDigipadMenuPosition.y + g_xDigipadMenuExtents.y;
constexpr float kCornerWidth = 0.05f;
constexpr float kCornerHeight = 0.07f;
// The tab strip: pieces 0.07 high, each drawn again upside down this much lower.
constexpr float kTabHeight = 0.07f;
// Less than the piece's height, so the copy overlaps the original by 0.037 and the pair covers
// 0.103 in all.
constexpr float kTabMirrorDrop = 0.033f;
constexpr float kTabCapWidth = 0.05f;
constexpr float kTabStripInset = 0.1f;
constexpr float kTabTitleDrop = 0.0515f;
constexpr float kTabTitleNudge = 0.01f;
constexpr float kExitTabBodyWidth = 0.188f;
constexpr float kChatterPitchBase = 0.97f;
constexpr float kChatterPitchSpread = 0.06f;
constexpr float kChatterInterval = 5.0f;
constexpr uint32_t kBulletColour = 0xA2B1ABu;
constexpr uint32_t kSalvageString = 353;
constexpr Tavik_Vector_2 kSalvageLabelPosition{0.55f, 0.915f};
constexpr Tavik_Vector_2 kSalvageAmountPosition{0.575f, 0.915f};
constexpr uint32_t kSalvageLabelFormat = 0x4049;
constexpr uint32_t kSalvageAmountFormat = 0x4043;
constexpr uint32_t kSalvageColour = 0xCCCCCCu;

// Dropping the lowest bit of a 32-bit draw leaves a value below 2147483648, but turning it into a
// float can round the largest ones up to that number. The result can therefore be exactly 1, and a
// caller that picks an index from it must hold the index in range.
float RandomFraction() { return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) / 2147483648.0f; }

// Draws a named tile between two corners; a missing tile leaves its piece out.
void Tile(uint32_t hash, uint32_t colour, float alpha, float left, float top, float right, float bottom,
          bool flipVertical = false, bool flipHorizontal = false) {
    KX_MenuTiles::RenderTileByHash(hash, colour, alpha, left, top, right, bottom, flipVertical, flipHorizontal);
}

// A tab piece and its upside-down copy lower down.
void TabPiece(uint32_t hash, uint32_t colour, float alpha, float left, float right, float top, bool mirrored) {
    Tile(hash, colour, alpha, left, top, right, top + kTabHeight, false, mirrored);
    // Only this copy is flipped vertically; mirrored flips both pieces horizontally, so one
    // texture serves the left and the right end of a tab.
    Tile(hash, colour, alpha, left, top + kTabMirrorDrop, right, top + kTabMirrorDrop + kTabHeight, true, mirrored);
}

// A brightness of 0.75 gives 191.25, rounded to 191, and so 0xFFBFBFBF. The top byte is full
// because the page's fade is passed to the tile separately.
uint32_t GreyColour(float brightness) {
    const int32_t level = Tavik_RoundHalfAwayFromZero(255.0f * brightness);
    const uint32_t grey = static_cast<uint32_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

// The flag is put back as it was, so sounds that a closing chain has turned off stay off
// afterwards. PlayClosingSound, by contrast, leaves it off.
void PlayWithMenuSoundsOn(uint32_t sound) {
    const bool enabled = KX_Menus::s_bMenuSoundsEnabled;
    KX_Menus::s_bMenuSoundsEnabled = true;
    KX_Menus::PlayMenuSound(sound, KX_Menus::s_fMenuSoundVolume, 1.0f);
    KX_Menus::s_bMenuSoundsEnabled = enabled;
}

}  // namespace

KX_Digipad_Menu::KX_Digipad_Menu() : KX_TabbedMenu(KX_MENUPAGE_DIGIPAD) {
    // The first chatter comes 5 to 10 seconds in, like the gaps that follow it.
    m_fChatterTimer = kChatterInterval + kChatterInterval * RandomFraction();
    SetupTabs(kTabs, 3);
    // The digipad plays its own tab sound instead of the tabbed page's click.
    m_bTabChangeSound = false;
    m_xResumeAction.m_uType = KX_MENUACTION_RESUME;
    m_xClearAction.m_uType = KX_MENUACTION_CLOSE_ABOVE;
    m_xClearAction.m_pxTarget = this;
    // The chain is linked from its end: closing sound, then closing the pages above this one, then
    // resuming the game. The actions are members, so these pointers hold as long as the page
    // exists.
    m_xClearAction.m_pxNext = &m_xResumeAction;
    m_xCloseSoundAction.m_uType = TAVIK_MENUACTION_CALL_FUNCTION;
    m_xCloseSoundAction.m_pfnFunction = &KX_Digipad_Menu::PlayClosingSound;
    m_xCloseSoundAction.m_pxNext = &m_xClearAction;
    m_pxBackAction = &m_xCloseSoundAction;
}

KX_Digipad_Menu::~KX_Digipad_Menu() {
    Tavik_Sound_System::DestroySound(m_iAmbienceSound);
    Tavik_Sound_System::DestroySound(m_iChatterSound);
}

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

// The sounds are turned on for this one sound and then left off, which keeps the rest of the
// closing chain quiet. OnActivate turns them on again.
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

// With no player to ask, the chip counts as working and the tabs are not locked. Otherwise it must
// be both installed and not disabled.
bool KX_Digipad_Menu::HasWorkingInventoryChip() {
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0);
    return player == nullptr ||
           (player->HasChipBeenInstalled(KX_BIOCHIP_DAZIDI) && !player->IsChipDisabled(KX_BIOCHIP_DAZIDI));
}

bool KX_Digipad_Menu::OnActivate() {
    // Level 0 opens on the map and the others on manufacturing, but without a working chip it is
    // the map in either case. The request is set before the base class activates, so that the base
    // class sees it.
    m_iRequestedTab = KX_Settings::s_uLevel == kFirstStoryLevel ? TAB_MAP : TAB_MANUFACTURE;
    if (!HasWorkingInventoryChip()) {
        m_iRequestedTab = TAB_MAP;
    }
    const bool result = KX_TabbedMenu::OnActivate();
    // Replaces the constructor's choice: the back action now starts at the chain's second step,
    // without the closing sound. Close sends the chain from its first step.
    m_pxBackAction = &m_xClearAction;
    m_bExitTabHovered = false;
    // The digipad draws its own frame.
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetVisible(false);
    }
    if (m_pxInnerFrame != nullptr) {
        m_pxInnerFrame->SetVisible(false);
    }
    // The last closing chain left the menu sounds off.
    KX_Menus::s_bMenuSoundsEnabled = true;
    KX_Menus::PlayMenuSound(kSoundOpening, KX_Menus::s_fMenuSoundVolume, 1.0f);

    // The ambience fades in from silence, at its own pitch while the game is paused.
    Tavik_Sound_System::DestroySound(m_iAmbienceSound);
    m_iAmbienceSound = Tavik_Sound_System::CreateSound(kSoundAmbience);
    // No sound could be created when this is -1; the page then opens without ambience.
    if (m_iAmbienceSound != -1) {
        Tavik_Sound_System::SetSoundPitchUsesTimeScale(m_iAmbienceSound, false, 1.0f);
        m_fAmbienceLevel = 0.0f;
        m_fAmbienceFadeRate = 1.0f;
        // The volume must be zero before the sound starts, or it would be heard at another level
        // until the first Update.
        Tavik_Sound_System::SetSoundVolume(m_iAmbienceSound, 0.0f);
        Tavik_Sound_System::PlaySound(m_iAmbienceSound, true);
    }
    // Update compares against this value and acts on a change only, so it has to start from the
    // pause state at opening.
    m_bSoundsPaused = Tavik_Timers::s_bSystemPause;
    // An index outside the three names logs the first one instead of reading past the list.
    KX_Connection::Log(kLogFlags, u"Digipad: open on the %ls tab",
                       kTabNames[m_iRequestedTab >= 0 && m_iRequestedTab < 3 ? m_iRequestedTab : 0]);
    return result;
}

bool KX_Digipad_Menu::Update() {
    // The rate is 1 while opening and -1 after Close, so a full fade takes one second either way;
    // the clamp stops the level at its ends.
    m_fAmbienceLevel += m_fAmbienceFadeRate * Tavik_Timers::s_fFrameTime;
    m_fAmbienceLevel = m_fAmbienceLevel < 0.0f ? 0.0f : (m_fAmbienceLevel > 1.0f ? 1.0f : m_fAmbienceLevel);
    if (m_iAmbienceSound != -1) {
        Tavik_Sound_System::SetSoundVolume(m_iAmbienceSound, m_fAmbienceLevel);
    }

    // The chatter's countdown stands still during a pause.
    if (!Tavik_Timers::s_bSystemPause) {
        m_fChatterTimer -= Tavik_Timers::s_fFrameTime;
    }
    if (m_fChatterTimer < 0.0f) {
        // Adding to the timer instead of resetting it keeps the overshoot: at -0.02 with a draw of
        // 7 seconds the next wait is 6.98.
        m_fChatterTimer += kChatterInterval + kChatterInterval * RandomFraction();
        // One chatter sound exists at a time; the earlier one is ended before its handle is
        // overwritten, which would otherwise lose it.
        Tavik_Sound_System::DestroySound(m_iChatterSound);
        uint32_t pick = static_cast<uint32_t>(RandomFraction() * static_cast<float>(kNumChatterSounds));
        // RandomFraction can return exactly 1, which would pick one past the last sound.
        pick = pick < kNumChatterSounds ? pick : kNumChatterSounds - 1;
        m_iChatterSound = Tavik_Sound_System::CreateSound(kSoundFirstChatter + pick);
        if (m_iChatterSound != -1) {
            // The pitch varies between 0.97 and 1.03, so a repeated sound is not quite the same.
            Tavik_Sound_System::SetSoundPitchUsesTimeScale(m_iChatterSound, false,
                                                           kChatterPitchBase + kChatterPitchSpread * RandomFraction());
            Tavik_Sound_System::PlaySound(m_iChatterSound, false);
        }
    } else if (m_iChatterSound != -1 && !Tavik_Sound_System::SoundIsPlaying(m_iChatterSound)) {
        Tavik_Sound_System::DestroySound(m_iChatterSound);
    }

    // Pausing and unpausing happen once per change of the pause state, not on each update.
    if (Tavik_Timers::s_bSystemPause != m_bSoundsPaused) {
        m_bSoundsPaused = Tavik_Timers::s_bSystemPause;
        for (const int32_t sound : {m_iAmbienceSound, m_iChatterSound}) {
            if (sound == -1) {
                continue;
            }
            if (m_bSoundsPaused) {
                Tavik_Sound_System::PauseSound(sound);
            } else {
                Tavik_Sound_System::UnpauseSound(sound);
            }
        }
    }

    // A negative current tab means none has been shown yet, so the first tab appears without the
    // change sound. The comparison comes before the base Update, while the request can still
    // differ from the current tab.
    if (m_iRequestedTab != m_iCurrentTab && m_iCurrentTab >= 0) {
        KX_Menus::PlayMenuSound(kSoundTabChanged, KX_Menus::s_fMenuSoundVolume, 1.0f);
    }
    return KX_TabbedMenu::Update();
}

// Only starts the closing: the chain is sent, and the ambience then falls in later Updates for as
// long as the page still gets them. OnDeactivate ends the sound whatever level it has reached.
void KX_Digipad_Menu::Close() {
    KX_Connection::Log(kLogFlags, u"Digipad: closing, back to the game");
    Tavik_MenuSystem::HandleMessage(&m_xCloseSoundAction, this);
    // The ambience fades out over a second.
    m_fAmbienceFadeRate = -1.0f;
}

bool KX_Digipad_Menu::HandleControllerInput(int32_t deviceIndex) {
    // Remembered so that the rumble comes only when the pointer moves onto another tab, not while
    // it rests there.
    const int32_t hoveredBefore = m_iHoveredTab;
    Platform_HandleControllerInput(deviceIndex);
    if (m_iHoveredTab != hoveredBefore) {
        KX_Menus::PlayMenuRumble();
    }
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    bool close = device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED);
    if (device != nullptr && device->GetIsPointerMode()) {
        // The exit tab is tested for pointer devices only; others close the page with the back key
        // or the digipad key.
        const bool hovered = IsOnExitTab(device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED));
        if (hovered != m_bExitTabHovered) {
            KX_Menus::PlayMenuRumble();
        }
        m_bExitTabHovered = hovered;
        close = close || (hovered && device->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED));
    }
    // Each local player's own digipad key closes the page as well. The loop ends as soon as one
    // way of closing has been found, so Close is called at most once here.
    for (uint32_t index = 0; index < KX_Settings::s_uNumberOfLocalPlayers && !close; ++index) {
        const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(index);
        KX_PlayerProfile* const profile = player != nullptr ? player->GetProfile() : nullptr;
        // A player without a profile is treated like one with no key bound: 0 closes nothing.
        const uint32_t key = profile != nullptr ? profile->GetKeyConfig().m_auKeys[kDigipadKeySlot] : 0;
        close = key != 0 && IsKeyNewlyPressed(key);
    }
    if (close) {
        Close();
    }
    // Comes after the platform's input handling, so a tab requested in this call is taken back
    // before Update sees the request.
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
    // The hints need the HUD, the inventory and a profile; if one is missing they are skipped, but
    // the sounds are still ended below.
    if (hud != nullptr && inventory != nullptr && player->GetProfile() != nullptr) {
        if (hud->HasSeenHint(kHintManufacture)) {
            // A player who has seen the manufacturing hint but holds none of these mines is taught
            // again: both hints are first marked unseen, then asked for once more. One who holds
            // some moves on to the upgrades hint.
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
        // Independent of the branch above, so this hint can be asked for along with one of the
        // others.
        if (hud->HasSeenHint(kHintScrambler) &&
            inventory->GetNumInInventory(KX_Player_Dazidi::INV_SCRAMBLER_GRENADE) > 0) {
            hud->ShowHintMessage(kHintScramblerMade);
        }
    }
    Tavik_Sound_System::DestroySound(m_iAmbienceSound);
    Tavik_Sound_System::DestroySound(m_iChatterSound);
    return KX_TabbedMenu::OnDeactivate();
}

// ---- Drawing -------------------------------------------------------------------------------------------------

KX_DigipadLine& KX_DigipadLine::Append(const char16_t* text) {
    // Stops one short of the capacity to leave room for the terminator: a capacity of 4 would hold
    // three characters. Longer text is cut off without notice, and null adds nothing. Returning
    // the line itself lets calls be chained.
    for (; text != nullptr && *text != 0 && m_uLength + 1 < kCapacity; ++text) {
        m_awcText[m_uLength++] = *text;
    }
    m_awcText[m_uLength] = 0;
    return *this;
}

KX_DigipadLine& KX_DigipadLine::AppendNumber(int32_t number) {
    // Room enough for the longest case, the ten digits of 2147483648 and a minus sign.
    char16_t digits[12];
    uint32_t count = 0;
    // Counted in unsigned so the most negative number has a magnitude too.
    uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    // The digits come out lowest first: -120 is stored as 0, 2, 1 and the sign, and the loop below
    // turns them round. Testing at the end lets the number 0 produce one digit.
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) {
        digits[count++] = u'-';
    }
    char16_t text[13];
    for (uint32_t i = 0; i < count; ++i) {
        text[i] = digits[count - 1 - i];
    }
    text[count] = 0;
    return Append(text);
}

// Puts the fade into the top byte: 0x878993 at alpha 0.6 becomes 0x99878993. Whatever the caller
// had in that byte is dropped, and an alpha outside 0 to 1 is held to 0 or 255.
uint32_t KX_Digipad_Menu::FadedColour(uint32_t rgb, float alpha) {
    const int32_t value = Tavik_RoundHalfAwayFromZero(255.0f * alpha);
    const uint32_t byte = static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    return byte << 24 | (rgb & 0xFFFFFFu);
}

void KX_Digipad_Menu::RenderQuad(float left, float top, float right, float bottom, uint32_t colour) {
    // No tile makes it a plain rectangle. The fade is expected in the colour, so the alpha passed
    // here is 1.
    KX_Menus::RenderTile(nullptr, colour, 1.0f, left, top, right, bottom, false, false, nullptr);
}

void KX_Digipad_Menu::RenderBullet(const Tavik_Vector_2& pen, float alpha) {
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return;
    }
    // The bullet stands ten pixels left of the text's pen, whatever the resolution, but its drop
    // is a fraction of the screen height.
    const float left = pen.x - 10.0f / width;
    const float top = pen.y + 0.01f;
    RenderQuad(left, top, left + dbg_xBulletPointSize.x / width, top + dbg_xBulletPointSize.y / height,
               FadedColour(kBulletColour, alpha));
}

void KX_Digipad_Menu::RenderSalvageLine(const KX_Player_Dazidi* inventory, float alpha) {
    const uint32_t colour = FadedColour(kSalvageColour, alpha);
    Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(kSalvageString), nullptr, kSalvageLabelPosition.x,
                                       kSalvageLabelPosition.y, 1.0f, KX_Menus::s_fFontScale, colour,
                                       kSalvageLabelFormat);
    // Without an inventory the line still appears, with an amount of 0.
    const int32_t salvage = inventory != nullptr ? static_cast<int32_t>(inventory->GetSalvage()) : 0;
    Tavik_Font_System::Print(kSalvageAmountPosition.x, kSalvageAmountPosition.y, KX_Menus::s_fFontScale, colour,
                             kSalvageAmountFormat | Tavik_Font_System::FORMAT_FORMAT_STRING, "%d", salvage);
}

KX_Player_Dazidi* KX_Digipad_Menu::GetLocalInventory() {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0);
    return player != nullptr ? player->GetInventory() : nullptr;
}

bool KX_Digipad_Menu::IsTabMarked(uint32_t tab) const {
    switch (tab) {
        case TAB_MAP:
            return m_bObjectiveChanged;
        case TAB_MANUFACTURE:
            return m_bNewItems;
        case TAB_UPGRADES:
            return m_bNewUpgrade;
        default:
            return false;
    }
}

float KX_Digipad_Menu::GetTabBrightness(uint32_t tab) const {
    if (IsTabMarked(tab)) {
        // A marked tab pulses between 0.6 and 0.8 once a second. This is tested first, so it
        // pulses even while it is the current or the hovered tab.
        return 0.8f - 0.2f * std::fabs(std::cos(std::numbers::pi_v<float> * Tavik_Timers::s_fLocalUnscaledTime));
    }
    if (static_cast<int32_t>(tab) == m_iCurrentTab) {
        return 1.0f;
    }
    return static_cast<int32_t>(tab) == m_iHoveredTab ? 0.9f : 0.75f;
}

// Builds the frame from tiles around its rectangle. Most right-hand pieces are the left-hand tiles
// flipped, so the two sides share their textures; the corners keep their size and the pieces
// between them stretch.
void KX_Digipad_Menu::RenderFrame(float alpha) const {
    static const uint32_t s_uCorner = Tavik_GetHashID("digimap_frame_1.tga");
    static const uint32_t s_uSide = Tavik_GetHashID("digimap_frame_3.tga");
    static const uint32_t s_uTopShoulder = Tavik_GetHashID("digimap_frame_4.tga");
    static const uint32_t s_uTopMiddle = Tavik_GetHashID("digimap_frame_5.tga");
    static const uint32_t s_uBottomCorner = Tavik_GetHashID("digimap_frame_6.tga");
    static const uint32_t s_uBottomEdge = Tavik_GetHashID("digimap_frame_7.tga");
    static const uint32_t s_uBottomShoulder = Tavik_GetHashID("digimap_frame_8.tga");
    static const uint32_t s_uBottomMiddle = Tavik_GetHashID("digimap_frame_9.tga");
    static const uint32_t s_uInside = Tavik_GetHashID("digimap_frame_10.tga");
    constexpr uint32_t white = 0xFFFFFFFFu;
    constexpr float L = kLeft;
    constexpr float T = kTop;
    constexpr float R = kRight;
    constexpr float B = kBottom;
    constexpr float w = kCornerWidth;
    constexpr float h = kCornerHeight;

    Tile(s_uCorner, white, alpha, L, T, L + w, T + h);
    Tile(s_uCorner, white, alpha, R - w, T, R, T + h, false, true);
    Tile(s_uTopShoulder, white, alpha, L + w, T, L + 2.0f * w, T + h);
    Tile(s_uTopShoulder, white, alpha, R - 2.0f * w, T, R - w, T + h, false, true);
    Tile(s_uTopMiddle, white, alpha, L + 2.0f * w, T, R - 2.0f * w, T + h);
    // The sides and the inside fill what the top and bottom rows leave, so a frame of another
    // height changes only these.
    Tile(s_uSide, white, alpha, L, T + h, L + w, B - h);
    Tile(s_uSide, white, alpha, R - w, T + h, R, B - h, false, true);
    Tile(s_uBottomCorner, white, alpha, L, B - h, L + w, B);
    Tile(s_uBottomCorner, white, alpha, R - w, B - h, R, B, false, true);
    // The bottom row uses its own fixed offsets: the edge ends 0.2 in from the side, the shoulder
    // 0.25 in, and the middle takes the rest. The frame must be wider than 0.5 for a middle to
    // remain.
    Tile(s_uBottomEdge, white, alpha, L + w, B - h, L + 0.2f, B);
    Tile(s_uBottomEdge, white, alpha, R - 0.2f, B - h, R - w, B);
    Tile(s_uBottomShoulder, white, alpha, L + 0.2f, B - h, L + 0.25f, B);
    Tile(s_uBottomShoulder, white, alpha, R - 0.25f, B - h, R - 0.2f, B, false, true);
    Tile(s_uBottomMiddle, white, alpha, L + 0.25f, B - h, R - 0.25f, B);
    Tile(s_uInside, white, alpha, L + w, T + h, R - w, B - h);
}

void KX_Digipad_Menu::RenderTabStrip(float alpha) {
    static const uint32_t s_uEnd = Tavik_GetHashID("digimap_tab_1.tga");
    static const uint32_t s_uBody = Tavik_GetHashID("digimap_tab_2.tga");
    static const uint32_t s_uJoint = Tavik_GetHashID("digimap_tab_3.tga");
    // Sized for three tabs. A frame 0.9 wide would give bodies 0.2 wide, starting 0.1, 0.35 and
    // 0.6 from its left edge.
    const float bodyWidth = (kRight - kLeft - 3.0f * kTabStripInset) / 3.0f;

    // Tab i's body starts after the bodies and the gaps (one cap wide) before it. The outer ends carry
    // the end caps, the sides where two tabs meet the joint pieces; the current tab goes last, over
    // its neighbours' caps.
    auto drawTab = [&](uint32_t tab) {
        const uint32_t colour = GreyColour(GetTabBrightness(tab));
        const float left = kLeft + kTabStripInset + static_cast<float>(tab) * (bodyWidth + kTabCapWidth);
        const float right = left + bodyWidth;
        const bool first = tab == 0;
        const bool last = tab + 1 >= m_uNumTabs;
        // Each tab draws both of its caps, and a tab's right cap lies on the same place as the
        // next one's left cap. The tab drawn later therefore owns the joint.
        TabPiece(first ? s_uEnd : s_uJoint, colour, alpha, left - kTabCapWidth, left, kTop, false);
        TabPiece(s_uBody, colour, alpha, left, right, kTop, false);
        TabPiece(last ? s_uEnd : s_uJoint, colour, alpha, right, right + kTabCapWidth, kTop, true);
    };
    for (uint32_t tab = 0; tab < m_uNumTabs; ++tab) {
        if (static_cast<int32_t>(tab) != m_iCurrentTab) {
            drawTab(tab);
        }
    }
    // The current tab can be negative before one is shown; then none is drawn on top.
    if (m_iCurrentTab >= 0 && static_cast<uint32_t>(m_iCurrentTab) < m_uNumTabs) {
        drawTab(static_cast<uint32_t>(m_iCurrentTab));
    }

    // The pointer finds the tabs on a strip of equal parts.
    m_xTabStripOrigin = {kLeft + kTabCapWidth, kTop + 0.01f};
    m_fTabHeight = kTabHeight;
    for (uint32_t tab = 0; tab < m_uNumTabs; ++tab) {
        SetTabWidth(tab, (kRight - kLeft - 2.0f * kTabCapWidth) / 3.0f);
    }

    // The exit tab.
    const uint32_t exitColour = GreyColour(m_bExitTabHovered ? 1.0f : 0.75f);
    const float exitLeft = dbg_xExitTabPosition.x;
    // The exit tab has only a left cap and a body, without a right cap.
    TabPiece(s_uEnd, exitColour, alpha, exitLeft, exitLeft + kTabCapWidth, dbg_xExitTabPosition.y, false);
    TabPiece(s_uBody, exitColour, alpha, exitLeft + kTabCapWidth, exitLeft + kTabCapWidth + kExitTabBodyWidth,
             dbg_xExitTabPosition.y, false);

    // The labels.
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const uint32_t textColour = FadedColour(kTextColour, alpha);
    Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(kExitString), nullptr, dbg_xExitButtonTextPos.x,
                                       dbg_xExitButtonTextPos.y, 1.0f, KX_Menus::s_fFontScale, textColour,
                                       kTextFormat);
    // The outer titles sit at the middle of their bodies, nudged 0.01 towards the centre; the
    // middle title is at the screen's centre.
    const float titleX[3] = {kLeft + kTabStripInset + 0.5f * bodyWidth + kTabTitleNudge, 0.5f,
                             kRight - kTabStripInset - 0.5f * bodyWidth - kTabTitleNudge};
    for (uint32_t tab = 0; tab < m_uNumTabs && tab < 3; ++tab) {
        // Manufacturing is out of reach without a working inventory chip.
        const uint32_t colour = tab == TAB_MANUFACTURE && !HasWorkingInventoryChip()
                                    ? FadedColour(kTextColour, 0.5f * alpha)
                                    : textColour;
        Tavik_Font_System::PrintLongString(GetTabText(tab), nullptr, titleX[tab], kTop + kTabTitleDrop, 1.0f,
                                           KX_Menus::s_fFontScale, colour, kTextFormat);
    }
}

// The order is the stacking: the tab strip lies over the frame, followed by the platform's extras
// and finally the layer's own drawing.
bool KX_Digipad_Menu::Render() {
    const float alpha = m_fAlpha;
    RenderFrame(alpha);
    RenderTabStrip(alpha);
    Platform_Render_Extras();
    return Tavik_MenuLayer::Render();
}
