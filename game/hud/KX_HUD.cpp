/*
 * Keeps one player's heads-up display moving and drawn. Update advances the fade, hints, messages,
 * hit records, blinks and icons from the owner's state and the frame's clocks; Render draws from
 * what Update left and writes back a little, such as the clip fraction that the next low-ammo
 * blink reads. Table hints go from a request to the one current hint, which stops game time, with
 * a pending slot for one that must wait, or to a short list. Situation texts run through separate
 * candidate and shown slots. Owner and component pointers can be null, so they are tested before
 * use.
 */
#include "game/hud/KX_HUD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ClientEntity_MicroMinePlacementVolume.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/hud/KX_HUD_BiochipMenu.h"
#include "game/hud/KX_HUD_MessageBox.h"
#include "game/hud/KX_HUD_PullOutSelector.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/hud/KX_HUD_System.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_SpecialCharSystem.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/sound/KX_Sound_DialogueController.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Move_Hang.h"
#include "game/weapons/KX_Weapon.h"

// Rows are found by using the hint id as the index, so a row's place must equal its first number.
// After the text id come the priority (1 takes the current slot and stops game time, 0 goes to the
// list), the controls masks while shown and afterwards, the level (-1 for any) and the follow-on
// (-1 for none). A chain need not run in id order: 40 leads to 103, then 41, 107 and 42.
const KX_HUD::HintData KX_HUD::g_axHintData[kNumHints] = {
    {0, 768, 1, 0x00002, 0x00002, 0, 1},
    {1, 769, 0, 0x00002, 0x00002, 0, 2},
    {2, 770, 1, 0x00002, 0x00002, 0, -1},
    {3, 771, 1, 0x00002, 0x00002, 0, -1},
    {4, 772, 1, 0x00402, 0x00402, 0, 5},
    {5, 773, 0, 0x00402, 0x00402, 0, -1},
    {6, 774, 1, 0x10403, 0x10403, 0, 7},
    {7, 775, 0, 0x10403, 0x7FEF7, 0, -1},
    {8, 776, 1, 0x7FEF7, 0x7FEF7, 0, 9},
    {9, 777, 0, 0x7FEF7, 0x7FEF7, 0, -1},
    {10, 778, 1, 0x7FEF7, 0x7FFF7, 0, -1},
    {11, 779, 1, 0x7FFF7, 0x10427, 0, 12},
    {12, 780, 0, 0x10427, 0x10427, 0, 13},
    {13, 781, 1, 0x1040F, 0x1040F, 0, 14},
    {14, 782, 0, 0x1040F, 0x7FFFF, 0, -1},
    {15, 783, 1, 0x7FFFF, 0x7FFFF, 0, -1},
    {16, 784, 1, 0x7FFFF, 0x7FFFF, 0, 17},
    {17, 785, 0, 0x7FFFF, 0x7FFFF, 0, -1},
    {18, 786, 1, 0xFFFFF, 0xFFFFF, 0, 19},
    {19, 787, 0, 0xFFFFF, 0xFFFFF, 0, -1},
    {20, 788, 1, 0xFFFFF, 0xFFFFF, 0, -1},
    {21, 789, 1, 0xFFFFF, 0xFFFFF, 0, 22},
    {22, 790, 0, 0xFFFFF, 0xFFFFF, 0, 102},
    {23, 791, 1, 0xFFFFF, 0xFFFFF, 0, 24},
    {24, 792, 0, 0xFFFFF, 0xFFFFF, 0, -1},
    {25, 793, 1, 0xFFFFF, 0xFFFFF, 0, -1},
    {26, 794, 1, 0xFFFFF, 0xFFFFF, 0, 27},
    {27, 795, 0, 0xFFFFF, 0xFFFFF, 0, -1},
    {28, 796, 1, 0xFFFFF, 0xFFFFF, 1, 29},
    {29, 797, 1, 0xFFFFF, 0xFFFFF, 1, 30},
    {30, 798, 0, 0xFFFFF, 0xFFFFF, 1, -1},
    {31, 799, 1, 0xFFFFF, 0xFFFFF, 1, 32},
    {32, 800, 0, 0xFFFFF, 0xFFFFF, 1, -1},
    {33, 801, 0, 0xFFFFF, 0xFFFFF, 1, -1},
    {34, 802, 1, 0xFFFFF, 0xFFFFF, 1, 35},
    {35, 803, 0, 0xFFFFF, 0xFFFFF, 1, 36},
    {36, 804, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {37, 805, 1, 0xFFFFF, 0xFFFFF, 1, 38},
    {38, 806, 0, 0xFFFFF, 0xFFFFF, 1, -1},
    {39, 807, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {40, 808, 1, 0xFFE7F, 0xFFE7F, 1, 103},
    {41, 810, 0, 0x00012, 0xFFFFF, 1, 107},
    {42, 812, 0, 0xFFE7F, 0xFFFFF, 1, -1},
    {43, 813, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {44, 814, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {45, 815, 1, 0xFFE7F, 0xFFE7F, 1, -1},
    {46, 816, 0, 0xFFE7F, 0xFFE7F, 1, 47},
    {47, 817, 0, 0xFFE7F, 0xFFFFF, 1, -1},
    {48, 818, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {49, 819, 1, 0xFFFFF, 0xFFFFF, 1, 50},
    {50, 820, 0, 0xFFFFF, 0xFFFFF, 1, -1},
    {51, 821, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {52, 822, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {53, 823, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {54, 824, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {55, 825, 1, 0xFFFFF, 0xFFFFF, 1, -1},
    {56, 826, 1, 0x10002, 0x10002, 2, 57},
    {57, 827, 0, 0xFFFFF, 0xFFFFF, 2, -1},
    {58, 828, 1, 0xFFFFF, 0xFFFFF, 2, 57},
    {59, 829, 1, 0xFFFFF, 0xFFFFF, 2, 60},
    {60, 830, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {61, 831, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {62, 832, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {63, 833, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {64, 834, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {65, 835, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {66, 836, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {67, 837, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {68, 838, 1, 0xFFFFF, 0xFFFFF, 2, 69},
    {69, 839, 0, 0xFFFFF, 0xFFFFF, 2, 70},
    {70, 840, 0, 0xFFFFF, 0xFFFFF, 2, -1},
    {71, 841, 0, 0xFFFFF, 0xFFFFF, 2, -1},
    {72, 842, 1, 0xFFFFF, 0xFFFFF, 2, 104},
    {73, 844, 0, 0xFFFFF, 0xFFFFF, 2, -1},
    {74, 845, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {75, 846, 1, 0xFFFFF, 0xFFFFF, 2, 76},
    {76, 847, 0, 0xFFFFF, 0xFFFFF, 2, -1},
    {77, 848, 1, 0xFFFFF, 0xFFFFF, 2, -1},
    {78, 849, 1, 0xFFFFF, 0xFFFFF, 3, 79},
    {79, 850, 1, 0xFFFFF, 0xFFFFF, 3, -1},
    {80, 851, 1, 0xFFFFF, 0xFFFFF, 3, -1},
    {81, 852, 1, 0xFFFFF, 0xFFFFF, 3, -1},
    {82, 853, 1, 0xFFFFF, 0xFFFFF, 3, -1},
    {83, 854, 1, 0xFFFFF, 0xFFFFF, -1, -1},
    {84, 855, 1, 0xFFFFF, 0xFFFFF, -1, -1},
    {85, 856, 1, 0xFFFFF, 0xFFFFF, -1, -1},
    {86, 857, 1, 0xFFFFF, 0xFFFFF, -1, -1},
    {87, 858, 1, 0xFFFFF, 0xFFFFF, -1, -1},
    {88, 859, 0, 0xFFFFF, 0xFFFFF, -1, -1},
    {89, 860, 1, 0xFFFFF, 0xFFFFF, -1, -1},
    {90, 861, 0, 0xFFFFF, 0xFFFFF, -1, -1},
    {91, 947, 0, 0xFFFFF, 0xFFFFF, -1, 92},
    {92, 948, 0, 0xFFFFF, 0xFFFFF, -1, 93},
    {93, 949, 0, 0xFFFFF, 0xFFFFF, -1, 94},
    {94, 950, 0, 0xFFFFF, 0xFFFFF, -1, 95},
    {95, 951, 0, 0xFFFFF, 0xFFFFF, -1, 96},
    {96, 952, 0, 0xFFFFF, 0xFFFFF, -1, -1},
    {97, 996, 1, 0xFFFFF, 0xFFFFF, -1, 98},
    {98, 800, 0, 0xFFFFF, 0xFFFFF, -1, -1},
    {99, 997, 1, 0xFFFFF, 0xFFFFF, -1, 100},
    {100, 800, 0, 0xFFFFF, 0xFFFFF, -1, -1},
    {101, 865, 1, 0x7FFFF, 0x7FFFF, 0, -1},
    {102, 866, 1, 0xFFFFF, 0xFFFFF, 0, -1},
    {103, 809, 0, 0x00012, 0x00012, 1, 41},
    {104, 843, 0, 0xFFFFF, 0xFFFFF, 2, 73},
    {105, 867, 1, 0xFFFFF, 0xFFFFF, -1, -1},
    {106, 868, 1, 0xFFFFF, 0xFFFFF, -1, -1},
    {107, 811, 1, 0xFFFFF, 0xFFFFF, 1, 42},
};

// Update computes the members' alphas afresh from these constants each frame, so a fade does not
// compound from one frame to the next.
const Tavik_RGBA KX_HUD::g_xOutlineColour(1.0f, 1.0f, 1.0f, 1.0f);
const Tavik_RGBA KX_HUD::g_xTextColour(0.64705f, 0.95294f, 0.84313f, 1.0f);
const Tavik_RGBA KX_HUD::g_xForegroundColour(0.27058f, 0.37647f, 0.33725f, 1.0f);
const Tavik_RGBA KX_HUD::g_xPotentialHealthColour(0.4f, 0.4f, 0.4f, 1.0f);
const Tavik_Vector_2 KX_HUD::g_xHintMsgBoxOrigin(0.0f, 0.0f);
const uint32_t KX_HUD::g_uMsgBoxID = Tavik_GetHashID("MsgBox");
const uint32_t KX_HUD::g_uHintMsgBoxID = Tavik_GetHashID("HintMsgBox");
KX_HUD::StepObserver KX_HUD::s_pfnStepObserver = nullptr;
bool KX_HUD::s_bUseFullScreenHitIndicators = true;

const KX_HUD_TILE KX_HUD::g_axWeaponTiles[kNumWeaponTiles] = {-1, -1, -1, 85, 84, 81, 83, 76, 87, 79};
// The weapon box offsets count from the bottom-right corner, so a larger x lies farther left: the
// grenade icon at 156 is left of the weapon icon at 111, and the clip count at 57 is nearest the
// right edge.
const Tavik_Vector_2 KX_HUD::g_xWeaponBoxPos(40.0f, 30.0f);
// The weapon's icon stands three units clear of the clip's digits: a unit apart, the two met once a 16:9
// split screen's HUD (a little over half size) filtered them, and the rifle's stock ran into the "30";
// two units apart, the stock still lit the pixels round the first digit's bold stem.
const Tavik_Vector_2 KX_HUD::g_xWeaponIconPos(111.0f, 72.0f);
const Tavik_Vector_2 KX_HUD::g_xWeaponTextPos(85.0f, 72.0f);
// The second weapon's small icon keeps its stock two and a half units clear of its count's first digit:
// six units nearer, the 28-texel weapon icons drawn at 0.6 laid their stock over that digit in every
// layout. The icons cannot be shorter or drawn off their middles, as the weapon selector centres the
// same tiles in its band.
const Tavik_Vector_2 KX_HUD::g_xUnderslungIconPos(97.0f, 91.0f);
const Tavik_Vector_2 KX_HUD::g_xUnderslungTextPos(77.0f, 91.0f);
const Tavik_Vector_2 KX_HUD::g_xGrenadeIconPos(156.0f, 72.0f);
const Tavik_Vector_2 KX_HUD::g_xGrenadeTextPos(137.0f, 72.0f);
const Tavik_Vector_2 KX_HUD::g_xWeaponClipPos(57.0f, 72.0f);
const Tavik_Vector_2 KX_HUD::g_xHealthBGPos(142.0f, 30.0f);
const Tavik_Vector_2 KX_HUD::g_xHealthBarPos(69.0f, 39.0f);
const Tavik_Vector_2 KX_HUD::g_xHealthCrossPos(147.0f, 37.0f);
const Tavik_RGBA KX_HUD::g_xHealthBarColour(246.0f / 255.0f, 253.0f / 255.0f, 114.0f / 255.0f, 1.0f);
const Tavik_Vector_2 KX_HUD::g_xReticleInfoOffset(19.0f, -23.0f);
const Tavik_RGBA KX_HUD::g_xBeamRifleReticleColour(0.411765f, 0.341176f, 0.831373f, 0.75f);
const Tavik_RGBA KX_HUD::g_xBeamRifleReticleColourTargeting(0.27451f, 0.6f, 0.886275f, 1.0f);
const Tavik_Vector_2 KX_HUD::g_xProgressDisplayPos(0.0f, 100.0f);
const Tavik_Vector_2 KX_HUD::g_xVehicleHealthPos(0.0f, 64.0f);
const Tavik_Vector_2 KX_HUD::g_xVehicleHealthIconPos(0.0f, 72.0f);
const Tavik_Vector_2 KX_HUD::g_xVehicleHealthBarPos(-55.0f, 47.0f);
// One entry fewer than the speakers, as the last speaker has no chip and is asked about by its own
// call. The order must match kChipFaces and kChipNamePlates, which the same speaker index reads.
const uint32_t KX_HUD::g_auSpeakerChips[kNumSpeakers - 1] = {KX_BIOCHIP_ZORU, KX_BIOCHIP_DODEZA, KX_BIOCHIP_DAZIDI};
const Tavik_Vector_2 KX_HUD::g_xChipIconPos(95.0f, 60.0f);
const Tavik_Vector_2 KX_HUD::g_xChipSkullOffset(22.5f, -13.0f);
const Tavik_Vector_2 KX_HUD::g_xChipTextOffset(-24.0f, 15.0f);
const Tavik_RGBA KX_HUD::g_xAlarmColour(230.0f / 255.0f, 62.0f / 255.0f, 62.0f / 255.0f, 1.0f);

namespace {

constexpr float kHintBoxWidth = 425.0f;
constexpr uint32_t kHintBoxFlags = 0x30000;
constexpr int32_t kNoPage = -1;
constexpr int32_t kHintLowHealth = 18;
constexpr uint32_t kPistolType = 8;
// Automatic hint texts raised by the player's situation.
constexpr int32_t kTextGyroReady = 753;
constexpr int32_t kTextHanging = 740;
constexpr int32_t kTextReleaseDecoy = 746;
constexpr int32_t kTextEndDecoy = 747;
constexpr int32_t kTextKillMove = 744;
constexpr int32_t kTextMelee = 745;
constexpr int32_t kTextDetonateMines = 761;
constexpr int32_t kTextBlindFire = 748;
constexpr int32_t kTextPeekingInCover = 767;
constexpr int32_t kTextPeeking = 750;
constexpr int32_t kTextClimb = 741;
constexpr int32_t kTextVault = 742;
// The allowed-controls bit of climbing and mantling.
constexpr uint32_t kAllowClimbing = 0x100;
constexpr int32_t kHintChipMenu = 88;
// Ids 91 to 96: the chain that teaches the controls; never counted as seen, shown with hints off too.
constexpr int32_t kFirstControlsHint = 91;
constexpr int32_t kLastControlsHint = 96;

// Guards the indexing of the hint table and the seen flags; -1, the value for no hint, fails it as
// well.
bool IsTableHint(int32_t hint) { return hint >= 0 && hint < KX_HUD::kNumHints; }
bool IsControlsHint(int32_t hint) { return hint >= kFirstControlsHint && hint <= kLastControlsHint; }

// An in-game menu page is open while the menu system's second layer slot holds a layer.
bool IsInGamePageOpen() { return Tavik_MenuSystem::GetLayer(1) != nullptr; }

// The result is never null: an id outside the table and a missing string both give an empty text,
// so callers can test the first character directly.
const char16_t* HintText(int32_t hint) {
    if (!IsTableHint(hint)) {
        return u"";
    }
    const char16_t* const text = Tavik_LocalisedText::GetString(static_cast<int32_t>(KX_HUD::g_axHintData[hint].m_uTextID));
    return text != nullptr ? text : u"";
}

// Copies at most capacity - 1 characters and always terminates.
void CopyText(char16_t* destination, uint32_t capacity, const char16_t* source) {
    uint32_t length = 0;
    if (source != nullptr) {
        while (length + 1 < capacity && source[length] != 0) {
            destination[length] = source[length];
            ++length;
        }
    }
    destination[length] = 0;
}

// Each channel clamped to [0, 1], times 255, rounded to the nearest; red in the top byte, alpha last.
// The hints' grey at an alpha, packed as the font takes its colours (0xAARRGGBB): packed the other way
// round the alpha would land in the blue channel and the hint would turn yellow instead of fading.
uint32_t HintColour(float alpha) { return KX_HUD_System::PackColour(Tavik_RGBA(0.8f, 0.8f, 0.8f, alpha)); }

}  // namespace

KX_HUD::KX_HUD(KX_ClientActor_Player* owner) : m_pxOwner(owner) {
    // The components are allocated without exceptions, so a failed allocation leaves a null
    // pointer and that part of the HUD is skipped from then on.
    m_pxRadar = new (std::nothrow) KX_HUD_Radar(this);
    m_pxHintBox = new (std::nothrow)
        KX_HUD_HintMessageBox(g_uHintMsgBoxID, kHintBoxWidth, g_xHintMsgBoxOrigin, this, kHintBoxFlags);
    // The second box exists for game type 1 alone; elsewhere its pointer is expected to be null.
    if (KX_Settings::s_eGameType == 1) {
        m_pxSecondMessageBox =
            new (std::nothrow) KX_HUD_HintMessageBox(0, kHintBoxWidth, g_xHintMsgBoxOrigin, this, kHintBoxFlags);
    }
    m_pxGrenadeSelector = new (std::nothrow) KX_HUD_GrenadeSelector(this);
    if (m_pxGrenadeSelector != nullptr) {
        m_pxGrenadeSelector->SetOrigin(Tavik_Vector_2(171.0f, 73.0f));
        m_pxGrenadeSelector->SetParameters(true, 0xA000);
    }
    m_pxWeaponSelector = new (std::nothrow) KX_HUD_WeaponSelector(this);
    if (m_pxWeaponSelector != nullptr) {
        m_pxWeaponSelector->SetOrigin(Tavik_Vector_2(83.5f, 105.0f));
        m_pxWeaponSelector->SetParameters(false, 0xA000);
    }
    m_xTextColour = g_xTextColour;
    m_pxBiochipMenu = new (std::nothrow) KX_HUD_BiochipMenu(Tavik_GetHashID("Menu"), this);
    if (m_pxBiochipMenu != nullptr) {
        // Half the viewport, stretched by 4:3 on a widescreen picture: a width of 640 gives 320,
        // or about 426.7 in widescreen.
        float centreX = static_cast<float>(Tavik_Viewport::Width) * 0.5f;
        if (Tavik_Camera::s_bIsWidescreen) {
            centreX *= 1.33333f;
        }
        m_pxBiochipMenu->SetCentre(Tavik_Vector_2(centreX, static_cast<float>(Tavik_Viewport::Height) * 0.5f));
        m_pxBiochipMenu->AddStandardPanels();
    }
    // Set before Reset, which passes this handle to DestroySound and must find the value for no
    // sound in it.
    m_iLoopingSound = -1;
    Reset();
    // Reset leaves these two alone, so they get their starting values here and keep their contents
    // through later resets.
    m_uMultiplayerInfoPlayer = 999;
    m_fMultiplayerInfoTimer = 0.0f;
}

KX_HUD::~KX_HUD() {
    delete m_pxRadar;
    delete m_pxHintBox;
    delete m_pxBiochipMenu;
    delete m_pxGrenadeSelector;
    delete m_pxWeaponSelector;
    delete m_pxSecondMessageBox;
    // A progress display still counting leaves its loop playing; the HUD going must not.
    if (m_iLoopingSound >= 0) {
        Tavik_Sound_System::DestroySound(m_iLoopingSound);
    }
    m_iLoopingSound = -1;
}

// Besides the hints on screen this clears the seen flags, so hints that were already shown may
// appear again.
void KX_HUD::ResetHintState() {
    m_iCurrentHint = -1;
    m_iPendingHint = -1;
    m_uNumShownHints = 0;
    for (ShownHint& shown : m_axShownHints) {
        shown = ShownHint{};
    }
    std::fill(std::begin(m_abHintSeen), std::end(m_abHintSeen), false);
    for (AutomaticHint& hint : m_axAutomaticHints) {
        hint = AutomaticHint{};
    }
    for (AutomaticHint& hint : m_axAutomaticHintCandidates) {
        hint = AutomaticHint{};
    }
}

void KX_HUD::Reset() {
    m_xOutlineColour = g_xOutlineColour;
    m_xTextColour = g_xTextColour;
    m_xForegroundColour = g_xForegroundColour;
    m_xPotentialHealthColour = g_xPotentialHealthColour;
    // While this is set, IsHintRequestBlocked refuses hints. The first Update that runs to its end
    // clears it, so a high-priority hint raised in between waits in the pending slot until the
    // following frame.
    m_bJustReset = true;
    m_uElementMask = kAllElementsVisible;
    m_uFlashMask = 0;
    m_fHitConfirmation = 1.0f;
    m_fHealthBarFlash = 0.0f;
    m_fVehicleBarFlash = 0.0f;
    m_fElementFlashPhase = 0.0f;
    m_fFade = 0.0f;
    m_fFadeSpeed = 0.0f;
    if (m_pxBiochipMenu != nullptr) {
        m_pxBiochipMenu->Reset();
    }
    Tavik_Sound_System::DestroySound(m_iLoopingSound);
    m_iLoopingSound = -1;
    m_fProgressValue = 0.0f;
    m_bProgressCountUp = false;
    m_bProgressCountDown = false;
    m_uProgressRandom = Tavik_Random::s_xSharedGenerator.Step() % 1000u;
    m_fProgressFinishTimer = 0.0f;
    if (m_pxRadar != nullptr) {
        m_pxRadar->Reset();
    }
    m_afMenuMovement[0] = 0.0f;
    m_afMenuMovement[1] = 0.0f;
    m_abShoulderPressed[0] = false;
    m_abShoulderPressed[1] = false;
    // Minus the repeat interval, so that a movement at time 0 already passes the 0.4 second test
    // in Update.
    m_fLastMoveTime = -0.4f;
    m_bAimHelperShown = false;
    m_eAimHelperType = KX_HUD_AimArc::TYPE_GRENADE;
    m_xAimArc.Reset();
    ResetHintState();
    for (HitDirection& record : m_axHitDirections) {
        record = HitDirection{};
    }
    for (Message& message : m_axMessages) {
        message = Message{};
    }
    m_uNumMessages = 0;
    m_uHealthBarFlashes = 0;
    // -1 stands for a weapon without clips, which UpdateBlinks treats as nothing to warn about.
    m_fClipFraction = -1.0f;
    m_fReticleAlpha = 1.0f;
    std::fill(std::begin(m_afSpeechLevel), std::end(m_afSpeechLevel), 0.0f);
    std::fill(std::begin(m_afIconVisibility), std::end(m_afIconVisibility), 0.0f);
    for (float (&bars)[kNumSpeechBars] : m_aafSpeechBars) {
        std::fill(std::begin(bars), std::end(bars), 0.0f);
    }
    m_iReticleMarker = -1;
    m_xReticleColour = m_xOutlineColour;
    m_bAutoAimOverride = false;
    m_fHexagonAngle = 0.0f;
    m_fHexagonSpeed = 0.0f;
    m_fScopeRange = 0.0f;
    m_bEMPActive = false;
    m_fEMPOnsetTimer = 0.0f;
    m_fEMPJitterTimer = 0.0f;
    m_uEMPSeed = 0;
    m_fFlakReloadBlink = kSightBlinkHalfPeriod;
    m_fZovadazLockBlink = kSightBlinkHalfPeriod;
    RestartTrail();
    m_fLowAmmoBlink = kBlinkHalfPeriod;
    m_fNoGrenadeBlink = 0.0f;
    m_fMineBlinkPhase = 0.0f;
    m_fMineBlinkHalfPeriod = kMineBlinkHalfPeriod;
    m_fMineCountdown = 0.0f;
}

// ---- Frame -------------------------------------------------------------------------------------------

void KX_HUD::Update() {
    // An open page freezes the whole HUD: fades, timers, hints and messages keep their values
    // until it closes.
    if (IsInGamePageOpen()) {
        return;
    }
    // Two clocks are used. Frame time drives the fade, the flash phase and the listed hints; game
    // time drives messages, hit records, blinks and the progress display. Swapping them changes
    // what moves while a hint has stopped game time.
    const float frameTime = Tavik_Timers::s_fFrameTime;
    const float gameStep = Tavik_Timers::s_fGameTime;

    Step("Fade");
    // A fade of 0 is a fully visible HUD and 1 an invisible one. The speed stays set after an end
    // is reached, and the clamp holds the value there. With no speed, a fade left part of the way
    // snaps back to visible.
    if (m_fFadeSpeed != 0.0f) {
        m_fFade = std::clamp(m_fFade + m_fFadeSpeed * frameTime, 0.0f, 1.0f);
    } else if (m_fFade != 0.0f && m_fFade != 1.0f) {
        m_fFade = 0.0f;
    }

    Step("Colours");
    const KX_PlayerProfile* const profile = GetProfile();
    const float opacity = profile != nullptr ? profile->m_fHUDBrightness : 1.0f;
    // A fade of 0.25 with a brightness of 0.8 gives 0.75 x 0.8 = 0.6. Most of the drawing takes
    // its alpha from these four colours, so this one factor dims the HUD.
    const float factor = (1.0f - m_fFade) * opacity;
    m_xOutlineColour.a = g_xOutlineColour.a * factor;
    m_xPotentialHealthColour.a = g_xPotentialHealthColour.a * factor;
    m_xForegroundColour.a = g_xForegroundColour.a * factor;
    m_xTextColour.a = g_xTextColour.a * factor;

    Step("MenuMovement");
    m_afMenuMovement[0] = Platform_CheckCurrentMenuMovementAxis(0);
    m_afMenuMovement[1] = Platform_CheckCurrentMenuMovementAxis(1);
    // In mode 1 a held direction repeats every 0.4 seconds: a push at 1.0 acts, the same push at
    // 1.2 is zeroed and at 1.4 it acts again. Letting go puts the last time back to -0.4, so a new
    // push acts at once. Unscaled time keeps this working while game time is stopped.
    if ((m_afMenuMovement[0] != 0.0f || m_afMenuMovement[1] != 0.0f) && m_iMenuMoveMode == 1) {
        if (Tavik_Timers::s_fLocalUnscaledTime - m_fLastMoveTime >= 0.4f) {
            m_fLastMoveTime = Tavik_Timers::s_fLocalUnscaledTime;
        } else {
            m_afMenuMovement[0] = 0.0f;
            m_afMenuMovement[1] = 0.0f;
        }
    } else {
        m_fLastMoveTime = -0.4f;
    }

    Step("Shoulders");
    m_abShoulderPressed[0] = Platform_CheckCurrentShoulderStatus(0);
    m_abShoulderPressed[1] = Platform_CheckCurrentShoulderStatus(1);

    Step("FlashPhase");
    // The phase runs from 0.5 down to -0.5 and jumps back, so a flashing element shows for half a
    // second and hides for half a second. Without flashing elements it rests at 0, which counts as
    // shown.
    if (m_uFlashMask != 0) {
        m_fElementFlashPhase -= frameTime;
        if (m_fElementFlashPhase < -0.5f) {
            m_fElementFlashPhase = 0.5f;
        }
    } else {
        m_fElementFlashPhase = 0.0f;
    }

    Step("Components");
    if (m_pxRadar != nullptr) {
        m_pxRadar->Update();
    }
    if (m_pxHintBox != nullptr) {
        m_pxHintBox->Update();
    }
    if (m_pxGrenadeSelector != nullptr) {
        m_pxGrenadeSelector->Update();
    }
    if (m_pxWeaponSelector != nullptr) {
        m_pxWeaponSelector->Update();
    }
    if (m_pxSecondMessageBox != nullptr) {
        m_pxSecondMessageBox->Update();
    }

    // A HUD without an owner counts as alive and not sniping, so its chip menu still updates.
    const bool ownerAlive = m_pxOwner == nullptr || !m_pxOwner->IsDead();
    const bool sniping = m_pxOwner != nullptr && m_pxOwner->IsSniping();
    if (!KX_Game_Core::s_bGamePaused && !Tavik_Render::s_bCutsceneHasCameraControl && !sniping && ownerAlive &&
        m_pxBiochipMenu != nullptr) {
        Step("BiochipMenu");
        m_pxBiochipMenu->Update();
    }

    Step("SpeechIcons");
    UpdateSpeechIcons();
    Step("HitDirections");
    UpdateHitDirections();
    Step("Reticle");
    UpdateReticle();
    Step("EMPDistortion");
    UpdateEMPDistortion();
    Step("Hints");
    UpdateHints();
    Step("Messages");
    UpdateMessages();
    if (KX_Settings::s_eGameType == 1) {
        Step("MultiplayerInfo");
        UpdateMultiplayerPlayerInfo();
    }
    Step("ProgressDisplay");
    UpdateProgressDisplay();
    Step("Countdowns");
    // These may end slightly below zero; nothing counts them further, and the code that uses them
    // tests for more than 0.
    for (float* timer : {&m_fProgressFinishTimer, &m_fHealthBarFlash, &m_fVehicleBarFlash, &m_fMultiplayerInfoTimer}) {
        if (*timer > 0.0f) {
            *timer -= gameStep;
        }
    }
    Step("Blinks");
    UpdateBlinks();
    Step("AimArc");
    UpdateAimArc();
    Step("MineBlink");
    UpdateMineBlink();
    Step("ScopeRange");
    UpdateScopeRange();
    Step("EmplacementBlinks");
    UpdateEmplacementBlinks();
    Step("PointerTrail");
    UpdatePointerTrail();
    m_bJustReset = false;
}

// An element must be in the element mask to show. If it is in the flash mask too, it follows the
// shared phase, so flashing elements blink together.
bool KX_HUD::IsElementDrawn(uint32_t bit) const {
    if ((m_uElementMask & bit) == 0) {
        return false;
    }
    return (m_uFlashMask & bit) == 0 || m_fElementFlashPhase >= 0.0f;
}

void KX_HUD::Render() {
    // A dead player sees none of the HUD except the multiplayer timer. Begin and end rendering
    // stay outside the test so that they are paired on every path.
    const bool dead = m_pxOwner != nullptr && m_pxOwner->IsDead();
    const bool multiplayer = KX_Settings::s_eGameType == 1;
    Step("BeginRendering");
    KX_HUD_System::Platform_BeginRendering();
    Tavik_Render::Platform_FlushDisplay();
    if (!dead) {
        Step("EMPSeed");
        if (m_bEMPActive) {
            // Every broken element of the frame draws from one sequence, which changes with the seed.
            Tavik_Random::s_xSeededGenerator.Seed(m_uEMPSeed);
        }
        if (multiplayer) {
            Step("MultiplayerPlayerInfo");
            RenderMultiplayerPlayerInfo();
        }
        Step("HitDirections");
        RenderHitDirections();
        Step("Reticle");
        RenderReticle();
        Step("Scope");
        RenderScope();
        Step("SpeechIcons");
        RenderSpeechIcons();
        Step("Messages");
        RenderMessages();
        Step("VehicleHealth");
        RenderVehicleHealth();
        // The progress display and the radar give way to the scope. The weapon box and hints below
        // are still drawn.
        const bool sniping = m_pxOwner != nullptr && m_pxOwner->IsSniping();
        if (!sniping) {
            Step("ProgressDisplay");
            RenderProgressDisplay();
            // The radar belongs to a chip: without an owner carrying it, the radar is updated but
            // not drawn.
            const bool carriesRadarChip = m_pxOwner != nullptr && m_pxOwner->IsCarryingChip(KX_BIOCHIP_ZORU);
            if (m_pxRadar != nullptr && carriesRadarChip && IsElementDrawn(kElementRadar)) {
                Step("Radar");
                m_pxRadar->Render();
            }
        }
        Step("Weapon");
        RenderWeapon();
        Step("Hints");
        RenderHints();
        Tavik_Render::Platform_FlushDisplay();
        if (m_pxBiochipMenu != nullptr) {
            Step("BiochipMenu");
            m_pxBiochipMenu->Render();
        }
        Step("EMPReseed");
        // The frame's fixed seed would hand the next user of this generator the same numbers for
        // as long as the seed lasts; seeding from the clock ends the repeat.
        if (m_bEMPActive) {
            const uint32_t now = Tavik_Timers::s_uMilliSecondsSinceStart;
            Tavik_Random::s_xSeededGenerator.Seed(now);
        }
    }
    if (multiplayer) {
        Step("MultiplayerTimer");
        RenderMultiplayerTimer();
        Tavik_Render::Platform_FlushDisplay();
    }
    Step("EndRendering");
    KX_HUD_System::Platform_EndRendering();
}


// ---- Components and menus ----------------------------------------------------------------------------

void KX_HUD::OpenBiochipMenu() {
    if (m_pxOwner != nullptr) {
        // One disabled chip is enough to refuse the menu. The refusal returns before the fade
        // speed is set and before the hint about the menu is taken down, so a failed try changes
        // nothing but plays a sound.
        for (uint32_t chip = 0; chip < KX_BIOCHIP_COUNT; ++chip) {
            if (m_pxOwner->IsChipDisabled(static_cast<KX_BIOCHIP>(chip))) {
                Tavik_Sound_System::PlayOneShotSound(kSoundChipMenuRefused, nullptr, 0.0f, 0.0f, 1.0f, 1.0f);
                return;
            }
        }
    }
    if (m_pxBiochipMenu != nullptr) {
        m_pxBiochipMenu->OpenMenu();
    }
    // Update applies this speed from the next frame on.
    m_fFadeSpeed = s_fDefaultFadeSpeed;
    RemoveHintMessage(kHintChipMenu, false, false);
}

void KX_HUD::ExitBiochipMenu() {
    if (m_pxBiochipMenu != nullptr) {
        m_pxBiochipMenu->ExitMenu();
    }
}

bool KX_HUD::IsBiochipMenuActive() const { return m_pxBiochipMenu != nullptr && m_pxBiochipMenu->IsActive(); }
bool KX_HUD::IsGrenadeMenuActive() const { return m_pxGrenadeSelector != nullptr && m_pxGrenadeSelector->IsOpen(); }
bool KX_HUD::IsWeaponMenuActive() const { return m_pxWeaponSelector != nullptr && m_pxWeaponSelector->IsOpen(); }

// ---- Hints -------------------------------------------------------------------------------------------

KX_PlayerProfile* KX_HUD::GetProfile() const {
    return m_pxOwner != nullptr ? m_pxOwner->GetProfile() : m_pxProfileWithoutOwner;
}

// Without a profile hints count as on. With one, the exact value 1 turns them on and anything else
// turns them off.
bool KX_HUD::AreHintsOn() const {
    const KX_PlayerProfile* const profile = GetProfile();
    return profile == nullptr || profile->m_iHintsShown == 1;
}

// The controls hints report unseen even though ShowHintMessage sets their flags, which is what
// lets their chain run again.
bool KX_HUD::HasSeenHint(int32_t hint) const {
    return IsTableHint(hint) && !IsControlsHint(hint) && m_abHintSeen[hint];
}

void KX_HUD::SetHintSeen(int32_t hint, bool seen) {
    if (IsTableHint(hint)) {
        m_abHintSeen[hint] = seen;
    }
}

bool KX_HUD::IsHintLevelSpecific(int32_t hint) { return IsTableHint(hint) && g_axHintData[hint].m_iLevel != -1; }

// A hint counts as shown while it waits in the pending slot and while it fades in the list, not
// just while it is plainly visible.
bool KX_HUD::IsHintShown(int32_t hint) const {
    if (!IsTableHint(hint)) {
        return false;
    }
    if (m_iCurrentHint == hint || m_iPendingHint == hint) {
        return true;
    }
    for (uint32_t position = 0; position < m_uNumShownHints; ++position) {
        if (m_axShownHints[position].m_iHint == hint) {
            return true;
        }
    }
    return false;
}

void KX_HUD::SetOwnerActions(uint32_t mask) const {
    if (m_pxOwner != nullptr) {
        m_pxOwner->SetAllowedControlsFlags(mask);
    }
}

void KX_HUD::RequestGameTimeScale(float scale) const { KX_Game_Core::RequestGameTimeScale(scale, kNoPage); }

// The first group of conditions stops both priorities. An open page or another current hint stops
// high-priority requests alone, so a low-priority hint can join the list beside a current one.
bool KX_HUD::IsHintRequestBlocked(bool highPriority) const {
    if (Tavik_Render::s_bCutsceneHasCameraControl || m_bJustReset ||
        KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelFailed ||
        KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelComplete || KX_Settings::IsMultiplayerGameType() ||
        (m_pxOwner != nullptr && m_pxOwner->IsDead())) {
        return true;
    }
    return highPriority && (IsInGamePageOpen() || m_iCurrentHint != -1);
}

// The result says whether the request is finished, not whether the hint appeared. True covers
// shown, already seen, unsuitable and dropped; false means blocked for now. UpdateHints relies on
// this to decide when the pending slot can be emptied.
bool KX_HUD::ShowHintMessage(int32_t hint) {
    if (!IsTableHint(hint)) {
        return true;  // names no hint: nothing changes, and nobody should wait for it
    }
    const HintData& data = g_axHintData[hint];
    const bool highPriority = data.m_ucPriority == 1;
    if (IsHintRequestBlocked(highPriority)) {
        // High-priority hints alone wait, and there is one place, so a newer one replaces an older
        // one. The current hint is excluded, or it would queue itself again behind itself.
        if (highPriority && hint != m_iCurrentHint && ShouldShowHintMessage(hint)) {
            m_iPendingHint = hint;
        }
        return false;
    }
    // Must come before the test below, as it can mark this very hint as seen and so keep it from
    // showing.
    ProcessHintSpecificEvents(hint);
    if (!ShouldShowHintMessage(hint)) {
        return true;
    }
    if (highPriority) {
        if (HintText(hint)[0] == 0) {
            // A hint with no words in the loaded language would stop time behind a hint box that never
            // opens (an empty text is a free slot to it), and only a blind press of the dismiss key would
            // go on. It is taken down as soon as it is raised, as if dismissed: its controls mask after
            // applies, its follow-on is asked for, and time never stops for it.
            m_abHintSeen[hint] = true;
            SetOwnerActions(data.m_uMaskAfter);
            if (data.m_iNext != -1) {
                ShowHintMessage(data.m_iNext);
            }
            return true;
        }
        // Taking the slot and stopping time belong together: RemoveHintMessage lets time run again
        // only when it frees this slot and no follow-on takes it.
        m_iCurrentHint = hint;
        RequestGameTimeScale(0.0f);
    } else {
        if (m_uNumShownHints == kMaxShownHints) {
            // Not listed, so nothing would ever take it down: its controls mask must not apply. It still
            // counts as seen, as a dropped hint.
            m_abHintSeen[hint] = true;
            return true;
        }
        // A hint already in the list is reused, not listed twice. Seen flags stop most repeats
        // earlier, so this matters for the controls hints and for saved hints whose flag was
        // cleared. One that is not fading stays as it is; one that is fading is revived with its
        // full time.
        uint32_t position = m_uNumShownHints;
        for (uint32_t listed = 0; listed < m_uNumShownHints; ++listed) {
            if (m_axShownHints[listed].m_iHint == hint) {
                if (!m_axShownHints[listed].m_bFading) {
                    return true;
                }
                position = listed;
                break;
            }
        }
        if (position == m_uNumShownHints) {
            ++m_uNumShownHints;
        }
        // The time alone does not end the hint: UpdateHints removes a listed hint when it is
        // fading as well.
        m_axShownHints[position] = ShownHint{hint, kLowPriorityHintTime, false};
    }
    SetOwnerActions(data.m_uMaskShown);
    m_abHintSeen[hint] = true;
    return true;
}

// Tests the level, the player's hint setting, the seen flag and repeated text, in that order. It
// is not a pure question, as the last test can mark the hint as seen.
bool KX_HUD::ShouldShowHintMessage(int32_t hint) {
    if (!IsTableHint(hint)) {
        return false;
    }
    const HintData& data = g_axHintData[hint];
    if (data.m_iLevel != -1 && static_cast<uint32_t>(data.m_iLevel) != KX_Settings::s_uLevel) {
        return false;
    }
    if (!AreHintsOn() && !IsControlsHint(hint)) {
        return false;
    }
    if (HasSeenHint(hint)) {
        return false;
    }
    // The last hint of a chain is dropped when its words are already on screen. Hints 32 and 98
    // share text 800, so while 32 is listed a request for 98 marks it seen and shows nothing.
    if (data.m_ucPriority == 0 && data.m_iNext == -1) {
        for (uint32_t listed = 0; listed < m_uNumShownHints; ++listed) {
            const int32_t other = m_axShownHints[listed].m_iHint;
            if (IsTableHint(other) && g_axHintData[other].m_uTextID == data.m_uTextID) {
                m_abHintSeen[hint] = true;
                return false;
            }
        }
    }
    return true;
}

// Adjusts the seen flags to what the player already has or holds, before the request is judged.
void KX_HUD::ProcessHintSpecificEvents(int32_t hint) {
    if (!IsTableHint(hint)) {
        return;
    }
    if ((hint >= 28 && hint <= 32) || hint == 34 || hint == 35) {
        // These hints explain collecting salvage: once the inventory holds some, they have nothing to teach.
        const KX_Player_Dazidi* const inventory = m_pxOwner != nullptr ? m_pxOwner->GetInventory() : nullptr;
        if (static_cast<uint32_t>(g_axHintData[hint].m_iLevel) == KX_Settings::s_uLevel && inventory != nullptr &&
            inventory->GetSalvage() != 0) {
            // Hint 28 is not in this range, so if it is still unseen it shows. Its follow-on 29 is
            // then refused as seen, and 34, put in the pending slot below, comes after it is
            // dismissed.
            for (int32_t seen = 29; seen <= 33; ++seen) {
                m_abHintSeen[seen] = true;
            }
            if (hint == 28) {
                m_iPendingHint = 34;
            }
        }
    } else if (hint == 26) {
        // Without a weapon of type 3 in hand the hint is marked seen and then refused. It was
        // never shown, so its follow-on 27 is not asked for either.
        const KX_Weapon* const weapon = m_pxOwner != nullptr ? m_pxOwner->GetWeapon() : nullptr;
        if (weapon == nullptr || weapon->GetType() != 3) {
            m_abHintSeen[26] = true;
        }
    }
}

// A current hint goes at once. A listed one needs two steps: the first call starts its fade, calls
// during the fade do nothing, and the call made when its time is up removes it. With force a
// listed hint goes straight away. The follow-on is asked for at the removal, not when the fade
// starts.
void KX_HUD::RemoveHintMessage(int32_t hint, bool force, bool noFollowOn) {
    if (!IsTableHint(hint)) {
        return;
    }
    const HintData& data = g_axHintData[hint];
    bool removed = false;
    bool wasCurrent = false;
    if (hint == m_iCurrentHint) {
        SetOwnerActions(data.m_uMaskAfter);
        removed = true;
        wasCurrent = true;
        m_iCurrentHint = -1;  // the slot is free before the follow-on is asked for
    } else {
        for (uint32_t position = 0; position < m_uNumShownHints; ++position) {
            ShownHint& shown = m_axShownHints[position];
            if (shown.m_iHint != hint) {
                continue;
            }
            if (!shown.m_bFading && !force) {
                shown.m_bFading = true;
                // Gives the hint at least a full fade. One with more time left keeps its opacity
                // until the time drops below the fade time, because RenderHints clamps the ratio
                // at 1.
                shown.m_fTime = std::max(shown.m_fTime, dbg_fLowPriorityHintFadeOutTime);
                SetOwnerActions(data.m_uMaskAfter);
                return;
            }
            if (shown.m_bFading && shown.m_fTime > 0.0f && !force) {
                return;
            }
            // A hint that was fading applied its closing mask when the fade began. Applying it
            // again now could overwrite the mask of a hint raised in the meantime.
            const bool maskApplied = shown.m_bFading;
            // Moves the later records down so that the list keeps its order and has no gaps;
            // RenderHints and the save code read it from the front up to the count.
            for (uint32_t later = position + 1; later < m_uNumShownHints; ++later) {
                m_axShownHints[later - 1] = m_axShownHints[later];
            }
            --m_uNumShownHints;
            m_axShownHints[m_uNumShownHints] = ShownHint{};
            if (!maskApplied) {
                SetOwnerActions(data.m_uMaskAfter);
            }
            removed = true;
            break;
        }
    }
    if (!removed) {
        return;
    }
    if (data.m_iNext != -1 && !noFollowOn) {
        // With another high-priority hint current, a high follow-on waits as the pending hint.
        ShowHintMessage(data.m_iNext);
    }
    // If the follow-on was a high-priority hint, it has taken the slot by now and time must stay
    // stopped. In a chain such as 28 to 29, time therefore does not run between the two.
    if (wasCurrent && m_iCurrentHint == -1) {
        RequestGameTimeScale(1.0f);
    }
}

// Works in a fixed order: the pending hint moves up if the slot is free, the current hint is shown
// or dismissed, the listed hints age, and then the automatic texts are advanced and requested
// again.
void KX_HUD::UpdateHints() {
    if (IsInGamePageOpen()) {
        return;
    }
    const bool hintsOn = AreHintsOn();
    // With hints off nothing would explain a restricted set of controls or a hidden element, so
    // the allowed controls and the masks are put back on every frame.
    if (!hintsOn) {
        m_uElementMask = kHintsOffElementMask;
        m_uFlashMask = 0;
        SetOwnerActions(kAllActions);
    }
    // The id is copied first because ShowHintMessage can itself put another hint in the pending
    // slot, as hint 28 does with 34. The slot is emptied just when it still holds the hint that
    // was tried.
    if (m_iPendingHint != -1 && m_iCurrentHint == -1) {
        const int32_t pending = m_iPendingHint;
        if (ShowHintMessage(pending) && m_iPendingHint == pending) {
            m_iPendingHint = -1;
        }
    }
    if (m_iCurrentHint != -1) {
        if (hintsOn && HintText(m_iCurrentHint)[0] == 0) {
            // Its words went with a change of language while it was up: nothing would show it, so it
            // goes as if dismissed and time runs again.
            RemoveHintMessage(m_iCurrentHint, false, false);
        } else if (hintsOn) {
            // Asked for on each frame the hint is up. While a cutscene has the camera, time runs
            // normally and the hint waits with it.
            RequestGameTimeScale(Tavik_Render::s_bCutsceneHasCameraControl ? 1.0f : 0.0f);
            if (m_pxHintBox != nullptr) {
                m_pxHintBox->AddMessage(HintText(m_iCurrentHint), 0.1f, false);
            }
            if (m_pxOwner != nullptr && m_pxOwner->IsDismissKeyPressed()) {
                KX_Menus::PlayMenuSound(kSoundDismissHint, KX_Menus::s_fMenuSoundVolume);
                RemoveHintMessage(m_iCurrentHint, false, false);
                // The press is consumed, so nothing else acts on it this frame.
                std::memcpy(Tavik_UserInput::PreviousInput, Tavik_UserInput::CurrentInput,
                            sizeof Tavik_UserInput::PreviousInput);
            }
        } else {
            // The hint was up when hints were turned off. Removing it applies its closing mask, so
            // full control has to be given back afterwards.
            RemoveHintMessage(m_iCurrentHint, false, false);
            SetOwnerActions(kAllActions);
        }
    }
    if (!hintsOn) {
        // A forced removal moves the next record into this place, so the position advances just
        // past the controls hints, which stay with hints off.
        for (uint32_t position = 0; position < m_uNumShownHints;) {
            const int32_t hint = m_axShownHints[position].m_iHint;
            if (IsControlsHint(hint)) {
                ++position;
                continue;
            }
            RemoveHintMessage(hint, true, false);
            if (position < m_uNumShownHints && m_axShownHints[position].m_iHint == hint) {
                ++position;  // not removed (cannot happen with force); never loop on it
            }
        }
        SetOwnerActions(kAllActions);
    } else {
        const float frameTime = Tavik_Timers::s_fFrameTime;
        for (uint32_t position = 0; position < m_uNumShownHints;) {
            ShownHint& shown = m_axShownHints[position];
            if (shown.m_fTime > 0.0f) {
                shown.m_fTime = std::max(0.0f, shown.m_fTime - frameTime);
            }
            // A hint that is not fading stays listed after its time has reached 0; it leaves when
            // some code calls RemoveHintMessage and starts its fade.
            if (shown.m_fTime <= 0.0f && shown.m_bFading) {
                const uint32_t before = m_uNumShownHints;
                RemoveHintMessage(shown.m_iHint, false, false);
                if (m_uNumShownHints < before) {
                    continue;  // the next record moved into this place
                }
            }
            ++position;
        }
    }
    // The order matters. The first call judges the requests made since the last frame and clears
    // their marks; the second makes this frame's requests. The other way round, a mark would be
    // cleared before anything but the same frame's judgement had used it.
    UpdateAutomaticHints();
    UpdateAutomaticHintTriggers();
}

// Moves situation texts from candidate to shown. A candidate must be requested again on every
// frame until its delay has run out, so a situation that lasts a moment brings up no text.
void KX_HUD::UpdateAutomaticHints() {
    const float gameStep = Tavik_Timers::s_fGameTime;
    for (AutomaticHint& shown : m_axAutomaticHints) {
        if (shown.m_pwszText == nullptr) {
            continue;
        }
        shown.m_fTime -= gameStep;
        if (shown.m_fTime <= 0.0f) {
            shown = AutomaticHint{};
        }
    }
    for (AutomaticHint& candidate : m_axAutomaticHintCandidates) {
        if (candidate.m_pwszText == nullptr) {
            continue;
        }
        // A missed frame drops the candidate and its progress; the next request starts the delay
        // from the beginning.
        if (!candidate.m_bRequested) {
            candidate = AutomaticHint{};
            continue;
        }
        candidate.m_fTime -= gameStep;
        if (candidate.m_fTime > 0.0f) {
            continue;
        }
        // When the shown slots are full, the candidate stays with its delay used up and tries
        // again on the next frame, as long as it is still requested.
        for (AutomaticHint& shown : m_axAutomaticHints) {
            if (shown.m_pwszText == nullptr) {
                shown = AutomaticHint{candidate.m_pwszText, dbg_fAutomaticHintDisplayTime, true};
                candidate = AutomaticHint{};
                break;
            }
        }
    }
    for (AutomaticHint& candidate : m_axAutomaticHintCandidates) {
        candidate.m_bRequested = false;
    }
}

// Asks for a text for this frame. A shown text has its time renewed, a waiting one is marked as
// still wanted, and a new one takes a candidate slot. When every slot holds a text wanted this
// frame, the request is dropped.
void KX_HUD::AddAutomaticHintMessage(const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    for (AutomaticHint& shown : m_axAutomaticHints) {
        // Texts are compared by address, not by content, so a caller must pass the same pointer on
        // each frame for the same text. A fresh copy would count as a new text.
        if (shown.m_pwszText == text) {
            shown.m_fTime = std::max(shown.m_fTime, dbg_fAutomaticHintDisplayTime);
            shown.m_bRequested = true;
            return;
        }
    }
    for (AutomaticHint& candidate : m_axAutomaticHintCandidates) {
        if (candidate.m_pwszText == text) {
            candidate.m_bRequested = true;
            return;
        }
    }
    for (AutomaticHint& candidate : m_axAutomaticHintCandidates) {
        // A slot whose text has not been requested since the last update would be cleared there
        // anyway, so it can be taken now.
        if (candidate.m_pwszText == nullptr || !candidate.m_bRequested) {
            candidate = AutomaticHint{text, kAutomaticHintDelay, true};
            return;
        }
    }
}

// Turns the player's situation into text requests, once per frame. Nothing is remembered here: a
// text goes away because its condition stops being met and the requests stop.
void KX_HUD::UpdateAutomaticHintTriggers() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_ClientActor_Player& player = *m_pxOwner;
    // A string that the loaded language lacks comes back as null and is ignored by
    // AddAutomaticHintMessage.
    auto request = [this](int32_t text) { AddAutomaticHintMessage(Tavik_LocalisedText::GetString(text)); };
    const bool sniping = player.IsSniping();
    const bool manning = player.GetTakeFocusObject() != KX_ClientActor_Player::kGuidNone;
    // A selector counts when it is fully open, not while it is still opening or closing.
    const bool selectorOpen = (m_pxWeaponSelector != nullptr && m_pxWeaponSelector->IsFullyOpen()) ||
                              (m_pxGrenadeSelector != nullptr && m_pxGrenadeSelector->IsFullyOpen());
    const bool hanging = player.GetPrimaryAnim() == KX_Player_Move_Hang::kSlot;
    // A hint about what the action key would do here (or the open selector) keeps the cover and climbing
    // hints away this frame.
    bool contextHint = false;

    // What the player is doing or could do right now: the first situation that applies.
    if (sniping) {
        if (!player.TestPlayerFlag(KX_ClientActor_Player::kFlagGyroActive) && player.m_fGyroCooldown <= 0.0f) {
            request(kTextGyroReady);
        }
        request(757);
        request(754);
    } else if (hanging) {
        request(kTextHanging);
    } else if (player.IsHoloDecoy()) {
        if (player.TestPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning)) {
            request(kTextReleaseDecoy);
        } else if (player.GetHoloDecoyMode() == KX_ClientActor_Player::kDecoyModePlayerIsHologram) {
            request(kTextEndDecoy);
        }
    } else if (selectorOpen) {
        request(752);
        contextHint = true;
    } else if (player.m_uKillMoveTargetGUID != KX_ClientActor_Player::kGuidNone) {
        request(kTextKillMove);
        contextHint = true;
    } else if (player.GetMeleeTargetGUID() != KX_ClientActor_Player::kGuidNone) {
        request(kTextMelee);
        contextHint = true;
    } else if (player.GetSelectedUsableGUID() != KX_ClientActor_Player::kGuidNone && !player.CanBlindFire()) {
        // Looked up by GUID each frame, so an object that has gone simply gives no text. One
        // object can supply several use messages, and each takes a slot of its own.
        const KX_ClientEntity_UsableObject* const usable =
            KX_ClientEntity_UsableObject::s_xList.FindObject(player.GetSelectedUsableGUID());
        if (usable != nullptr && usable->CanUse(player.GetGUID())) {
            const uint32_t count = usable->GetNumUseMessages();
            for (uint32_t index = 0; index < count; ++index) {
                AddAutomaticHintMessage(usable->GetUseMessage(index));
            }
            contextHint = true;
        }
    } else if (player.GetPlayerState() == KX_PLAYER_STATE_PLANTING_DODEZA) {
        request(736);
    }

    // Stands apart from the chain above, so mine and grenade texts can be requested in the same
    // frame as one of its texts.
    if (KX_Settings::s_eGameType == 0) {
        if (player.IsAimingMines()) {
            request(759);
            request(760);
        } else {
            // Mines are down and may be set off, unless a placement volume is running the mines itself.
            if (player.TestPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced) && !sniping &&
                !player.IsAimingGrenade() && !manning && !KX_ClientEntity_MicroMinePlacementVolume::AnyVolumesOn()) {
                request(kTextDetonateMines);
            }
            if (player.IsAimingGrenade()) {
                request(758);
                request(760);
            }
        }
    }
    // Low on health with a pack to hand: the table hint first, then the short reminder when it is worse.
    const KX_Player_Dazidi* const inventory = m_pxOwner->GetInventory();
    if (m_pxOwner->HasReceivedServerState() && m_pxOwner->CanUseHealthPack() && inventory != nullptr &&
        inventory->GetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK) > 0 && m_pxOwner->GetMaxHealth() > 0.0f) {
        // Health of 40 out of 100 asks for the table hint; 25 out of 100 adds the short reminder.
        // At 0 neither is wanted. The maximum was tested above, so the division is by a positive
        // number.
        const float health = std::clamp(m_pxOwner->GetHealth() / m_pxOwner->GetMaxHealth(), 0.0f, 1.0f);
        if (health > 0.0f && health < 0.5f) {
            // Called on each frame the condition holds; once the hint has been shown, its seen
            // flag makes the repeats harmless.
            ShowHintMessage(kHintLowHealth);
            if (health < 0.3f) {
                request(764);
            }
        }
    }
    // Cover and climbing, never from the scope or an emplacement.
    if (!sniping && !manning) {
        if (player.IsHugging()) {
            if (!selectorOpen && !contextHint) {
                if (player.CanBlindFire() && !player.TestPlayerFlag(KX_ClientActor_Player::kFlagLookKeyHeld)) {
                    request(kTextBlindFire);
                }
                if (player.IsPeeking()) {
                    request(kTextPeekingInCover);
                }
            }
        } else if (player.IsPeeking()) {
            request(kTextPeeking);
        }
        // The climbing texts wait until the controls mask allows climbing. The hints' mask 0x7FEF7
        // lacks bit 0x100 and 0x7FFF7 has it, so hint 10 opens the way when it is dismissed.
        if ((player.GetAllowedControlsFlags() & kAllowClimbing) != 0 && !contextHint) {
            const KX_ClientActor_Tolvo::WallData& wall = player.GetWallData();
            // Climbing is preferred to vaulting when the wall offers both, and hanging counts as a
            // climb even without a mantle height.
            if (wall.m_fMantleHeight > 0.0f || hanging) {
                request(kTextClimb);
            } else if (wall.m_fFarVaultHeight > 0.0f || wall.m_fNearVaultHeight > 0.0f) {
                request(kTextVault);
            }
        }
    }

    // Out of ammunition for what fires now (the pistol never runs dry).
    const KX_Weapon* weapon = m_pxOwner->GetWeapon();
    if (weapon != nullptr && weapon->GetType() != kPistolType) {
        // With the second barrel selected its ammunition is what counts; if there is no such
        // weapon, the test stays with the main one.
        if (!m_pxOwner->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected)) {
            if (const KX_Weapon* const underslung = m_pxOwner->GetUnderslungWeapon()) {
                weapon = underslung;
            }
        }
        // Both the weapon and the inventory must be empty. An empty clip with spare rounds needs a
        // reload, not this text.
        if (weapon->GetAmmoInWeapon() == 0 && weapon->GetAmmoInInventory() == 0) {
            request(927);
        }
    }
}

void KX_HUD::RenderHints() {
    const KX_PlayerProfile* const profile = GetProfile();
    float fontScale = KX_Menus::s_fFontScale;
    float areaLeft = 0.0f;
    if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        const Tavik_ViewingArea& area = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea;
        // The text shrinks to 0.8 just when the view is reduced in both directions, as in a
        // quarter of the screen. A half-height view of full width keeps the normal size.
        if (area.m_fWidth < 1.0f && area.m_fHeight < 1.0f) {
            fontScale *= 0.8f;
        }
        areaLeft = area.m_fX;
    }
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
    // An empty set of keys for a HUD without a profile. It is a local of this function because the
    // reference below has to stay valid until the last print.
    const KX_PlayerKeyConfig noKeys;
    const KX_PlayerKeyConfig& keys = profile != nullptr ? profile->GetKeyConfig() : noKeys;

    // A view that does not start at the screen's left edge gets half the margin.
    Tavik_Vector_2 automatic(areaLeft > 0.0f ? 25.0f : 50.0f, 30.0f);
    KX_HUD_System::ConvertRelativeCoordinates(automatic, 0x5000);
    // While the scope is up its hints wrap in the column left of its body, on the dark mask: printed on
    // one line they ran across the scope's bright rim into the lens, where they could not be read.
    float scopeLeft = 0.0f;
    constexpr float kScopeColumnMargin = 4.0f;
    constexpr float kNarrowestColumn = 60.0f;
    // The column must be at least 60 units wide after its margin; a narrower one would break the
    // texts into scraps, so they are printed on one line instead.
    const bool wrapBesideScope = GetScopeBodyLeft(scopeLeft) && scopeLeft - kScopeColumnMargin - automatic.x >= kNarrowestColumn;
    const Tavik_Bounding_Rectangle column{automatic.x, 0.0f, scopeLeft - kScopeColumnMargin,
                                          static_cast<float>(Tavik_Viewport::Height)};
    float y = automatic.y;
    for (const AutomaticHint& shown : m_axAutomaticHints) {
        // The opacity falls over the whole display time: half the time left means half the
        // opacity. While a text is still requested its time is renewed, so in practice it fades
        // once the situation has passed.
        const float alpha = std::clamp(shown.m_fTime / dbg_fAutomaticHintDisplayTime * m_xOutlineColour.a, 0.0f, 1.0f);
        const uint32_t colour = HintColour(alpha);
        const char16_t* const text = shown.m_pwszText != nullptr ? shown.m_pwszText : u"";
        if (wrapBesideScope) {
            KX_SpecialCharSystem::PrintLongControlText(
                keys, text, &column, 0.0f, y, 1.0f, fontScale, colour,
                0x2002 | Tavik_Font_System::FORMAT_WORD_WRAP | Tavik_Font_System::FORMAT_IN_RECTANGLE);
            // Half a line between wrapped hints, so that each reads as one.
            y = Tavik_Font_System::s_fLastPrintedYHeight +
                (text[0] != 0 ? 0.5f * fontScale * Tavik_Font_System::GetFontHeight() : 0.0f);
            continue;
        }
        KX_SpecialCharSystem::PrintControlText(keys, automatic.x, y, fontScale, colour, 0x2002, text);
        y = Tavik_Font_System::s_fLastPrintedYHeight;
    }

    // The low-priority list is hidden while the hint box holds a message. Its times still run in
    // UpdateHints.
    const bool boxEmpty = m_pxHintBox == nullptr || !m_pxHintBox->HasAnyMessage();
    if (boxEmpty) {
        Tavik_Vector_2 listed(50.0f, -100.0f);
        KX_HUD_System::ConvertRelativeCoordinates(listed, 0x21000);
        y = listed.y;
        for (uint32_t position = 0; position < m_uNumShownHints; ++position) {
            const ShownHint& shown = m_axShownHints[position];
            // A hint that is not fading ignores its time and is drawn at the HUD's full opacity.
            float alpha = shown.m_bFading ? std::clamp(shown.m_fTime / dbg_fLowPriorityHintFadeOutTime, 0.0f, 1.0f)
                                          : 1.0f;
            alpha *= m_xOutlineColour.a;
            KX_SpecialCharSystem::PrintControlText(keys, listed.x, y, fontScale, HintColour(alpha),
                                                   0x2002, HintText(shown.m_iHint));
            y = Tavik_Font_System::s_fLastPrintedYHeight;
        }
    }
    Tavik_Render::Platform_FlushDisplay();
    if (m_pxHintBox != nullptr) {
        m_pxHintBox->Render();
    }
}

// ---- Save data ---------------------------------------------------------------------------------------

uint32_t KX_HUD::GetChunkBufferSize() const {
    return kSaveFixedSize + 4 * m_uNumShownHints + (m_pxRadar != nullptr ? m_pxRadar->GetChunkBufferSize() : 0);
}

// Writes the version, the current hint, the two counts, one byte for each seen flag, the listed
// hints and the radar. The first failed write stops the loops and skips the radar. The pending
// hint and the automatic texts are not saved.
bool KX_HUD::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    bool written = writer.WriteU32(kSaveVersion) && writer.WriteS32(m_iCurrentHint) &&
                   writer.WriteU32(m_uNumShownHints) && writer.WriteU32(kSavedSeenFlags);
    // The saved number of flags is fixed apart from the size of the table; places beyond the table
    // are written as 0.
    for (uint32_t flag = 0; flag < kSavedSeenFlags && written; ++flag) {
        written = writer.WriteU8(flag < static_cast<uint32_t>(kNumHints) && m_abHintSeen[flag] ? 1 : 0);
    }
    for (uint32_t position = 0; position < m_uNumShownHints && written; ++position) {
        written = writer.WriteS32(m_axShownHints[position].m_iHint);
    }
    if (written && m_pxRadar != nullptr) {
        written = m_pxRadar->FillInChunkBuffer(writer);
    }
    return written;
}

// Reads in the order FillInChunkBuffer writes. A different version is refused before anything is
// changed.
bool KX_HUD::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version) || version != kSaveVersion) {
        return false;
    }
    int32_t current = -1;
    uint32_t shownCount = 0;
    uint32_t flagCount = 0;
    // The shown count must fit the local array below. Each flag takes one byte, so a flag count
    // above the bytes left cannot be genuine and is refused before the loop.
    if (!reader.ReadS32(current) || !reader.ReadU32(shownCount) || !reader.ReadU32(flagCount) ||
        shownCount > kMaxShownHints || flagCount > reader.BytesLeft()) {
        return false;
    }
    // Flags and hints are collected in locals first, so data that ends too early leaves the HUD's
    // hint state as it was.
    bool seen[kNumHints] = {};
    for (uint32_t flag = 0; flag < flagCount; ++flag) {
        uint8_t value = 0;
        if (!reader.ReadU8(value)) {
            return false;
        }
        // Flags beyond the table are read and dropped, so that the hints after them are still
        // found at the right place.
        if (flag < static_cast<uint32_t>(kNumHints)) {
            seen[flag] = value != 0;
        }
    }
    int32_t shown[kMaxShownHints] = {-1, -1, -1};
    for (uint32_t position = 0; position < shownCount; ++position) {
        if (!reader.ReadS32(shown[position])) {
            return false;
        }
    }
    // The flags go in before the hints are asked for, because ShowHintMessage consults them and
    // sets new ones.
    std::copy(std::begin(seen), std::end(seen), std::begin(m_abHintSeen));
    // Each saved hint is asked for again: its seen flag is cleared so that it may show.
    if (IsTableHint(current)) {
        m_abHintSeen[current] = false;
        ShowHintMessage(current);
    }
    for (uint32_t position = 0; position < shownCount; ++position) {
        if (IsTableHint(shown[position])) {
            m_abHintSeen[shown[position]] = false;
            ShowHintMessage(shown[position]);
        }
    }
    // The radar's data comes last, so it is reached with the reader just past the hints. By then
    // the hint state has been applied, even if the radar then fails.
    return m_pxRadar == nullptr || m_pxRadar->InitialiseFromChunkBuffer(reader);
}

// ---- Messages, hits, aim arc, masks ------------------------------------------------------------------

void KX_HUD::AddMessage(const char16_t* text, const char16_t* prefix, const char16_t* suffix, uint32_t colour) {
    if (text == nullptr || text[0] == 0) {
        return;
    }
    // A message never outlives an older one by more than a second; the one closest to expiry makes room.
    float cap = kMaxMessageTime;
    uint32_t soonest = 0;
    for (uint32_t position = 0; position < m_uNumMessages; ++position) {
        // With a message that has 2 seconds left, a new one gets at most 3. The message about to
        // be pushed out still counts towards this limit.
        cap = std::min(cap, m_axMessages[position].m_fTimer + 1.0f);
        if (m_axMessages[position].m_fTimer < m_axMessages[soonest].m_fTimer) {
            soonest = position;
        }
    }
    if (m_uNumMessages == kMaxMessages) {
        RemoveMessageAt(soonest);
    }
    Message& message = m_axMessages[m_uNumMessages++];
    CopyText(message.m_awszText, kMaxMessageLength, text);
    CopyText(message.m_awszPrefix, kMaxAffixLength, prefix);
    CopyText(message.m_awszSuffix, kMaxAffixLength, suffix);
    uint32_t length = 0;
    // The affixes do not add to the time, and text beyond the stored length does not either.
    while (length < kMaxMessageLength - 1 && text[length] != 0) {
        ++length;
    }
    // Ten characters a second: 50 characters ask for 5 seconds, cut to 3 if an older message has 2
    // left.
    message.m_fTimer = std::min(static_cast<float>(length) / 10.0f, cap);
    message.m_uColour = colour != 0 ? colour : kDefaultMessageColour;
}

// Joins prefix, text and suffix and cuts the result at the buffer's size, so an overlong message
// loses its end, the suffix first.
void KX_HUD::FormatMessage(const Message& message, char16_t (&shown)[kMaxMessageLength]) {
    uint32_t length = 0;
    for (const char16_t* part : {message.m_awszPrefix, message.m_awszText, message.m_awszSuffix}) {
        for (const char16_t* character = part; *character != 0 && length + 1 < kMaxMessageLength; ++character) {
            shown[length++] = *character;
        }
    }
    shown[length] = 0;
}

// Compares the whole line as it appears, so the caller must pass the text with its prefix and
// suffix. Every message that reads the same is removed, not just the first.
void KX_HUD::RemoveMessage(const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    for (uint32_t position = 0; position < m_uNumMessages;) {
        char16_t shown[kMaxMessageLength];
        FormatMessage(m_axMessages[position], shown);
        if (std::u16string_view(shown) == std::u16string_view(text)) {
            RemoveMessageAt(position);  // the next message moved into this place
        } else {
            ++position;
        }
    }
}

// Keeps the order of arrival, on which RenderMessages depends: it takes the last entry as the
// newest. The freed record is cleared.
void KX_HUD::RemoveMessageAt(uint32_t position) {
    if (position >= m_uNumMessages) {
        return;
    }
    for (uint32_t later = position + 1; later < m_uNumMessages; ++later) {
        m_axMessages[later - 1] = m_axMessages[later];
    }
    --m_uNumMessages;
    m_axMessages[m_uNumMessages] = Message{};
}

void KX_HUD::UpdateMessages() {
    const float gameStep = Tavik_Timers::s_fGameTime;
    // The position moves on just when nothing was removed, or the message that slid into the gap
    // would miss this frame's step.
    for (uint32_t position = 0; position < m_uNumMessages;) {
        m_axMessages[position].m_fTimer -= gameStep;
        if (m_axMessages[position].m_fTimer <= 0.0f) {
            RemoveMessageAt(position);
        } else {
            ++position;
        }
    }
}

const KX_HUD::Message* KX_HUD::GetMessage(uint32_t position) const {
    return position < m_uNumMessages ? &m_axMessages[position] : nullptr;
}

// Draws from the newest message at the bottom upwards, raising the rectangle's lower edge by each
// message's height so that the next one sits above it.
void KX_HUD::RenderMessages() {
    if (m_uNumMessages == 0) {
        return;
    }
    // From the left and bottom edges, y counted upwards: the list grows up from the bottom-left corner.
    Tavik_Vector_2 topLeft(50.0f, 240.0f);
    Tavik_Vector_2 bottomRight(400.0f, 145.0f);
    KX_HUD_System::ConvertRelativeCoordinates(topLeft, 0x9000);
    KX_HUD_System::ConvertRelativeCoordinates(bottomRight, 0x9000);
    Tavik_Bounding_Rectangle area{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // Word-wrapped, bottom-aligned in the rectangle, shadowed; this font system takes a wrapped text's
    // position relative to the rectangle only with its in-rectangle bit, so that bit is added.
    constexpr uint32_t kPrintFlags = 0x20A2 | Tavik_Font_System::FORMAT_IN_RECTANGLE;
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
    const float fontScale = KX_Menus::s_fFontScale;
    // The height of a single letter, measured with the same flags and scale as the messages,
    // stands for one line when the limit is worked out.
    const float lineHeight = Tavik_Font_System::GetHeightOfText(u"A", &area, 1.0f, fontScale, kPrintFlags);
    // A split-screen view has room for two lines only.
    const bool shortView = Tavik_Camera::s_pxCurrentCamera != nullptr &&
                           Tavik_Camera::s_pxCurrentCamera->m_xViewingArea.m_fHeight < 1.0f;
    const float lines = shortView ? 2.0f : 6.0f;
    const float topLimit = area.m_fBottom - lines * lineHeight;
    // Counts down with an unsigned index: the test comes before the decrement, so the loop ends
    // after entry 0 without wrapping round.
    for (uint32_t position = m_uNumMessages; position-- > 0;) {
        const Message& message = m_axMessages[position];
        char16_t shown[kMaxMessageLength];
        FormatMessage(message, shown);
        // A message fades during its last second: at full HUD opacity, half a second left gives an
        // alpha of 0.5. The lowest byte of the message's own colour is ignored.
        const float alpha = std::clamp(message.m_fTimer * m_xOutlineColour.a, 0.0f, 1.0f);
        const Tavik_RGBA colour(static_cast<float>((message.m_uColour >> 24) & 0xFF) / 255.0f,
                                static_cast<float>((message.m_uColour >> 16) & 0xFF) / 255.0f,
                                static_cast<float>((message.m_uColour >> 8) & 0xFF) / 255.0f, alpha);
        const float height = Tavik_Font_System::GetHeightOfText(shown, &area, 1.0f, fontScale, kPrintFlags);
        // Each message is printed whole, even one that wraps past the limit (the newest must show in a
        // two-line split-screen view); the list stops once the lines are used up. Half a pixel absorbs
        // rounding in the summed line heights.
        Tavik_Font_System::PrintLongString(shown, &area, 0.0f, 0.0f, 1.0f, fontScale, KX_HUD_System::PackColour(colour),
                                           kPrintFlags);
        area.m_fBottom -= height;
        if (area.m_fBottom < topLimit + 0.5f) {
            break;
        }
    }
}

// The type is changed when the arc is shown; a call that hides it ignores the type argument.
void KX_HUD::ShowAimHelper(bool show, KX_HUD_AimArc::TYPE type) {
    m_bAimHelperShown = show;
    if (show) {
        m_eAimHelperType = type;
        m_xAimArc.SetType(type);
    }
    m_xAimArc.SetActive(show);
}

// Feeds the arc the same start and speed the throw would use. When the player aims neither grenade
// nor mines, the launch values stay as they were and just the arc's own update runs.
void KX_HUD::UpdateAimArc() {
    if (m_pxOwner != nullptr && m_pxOwner->IsAimingGrenade()) {
        Tavik_Vector_3 start;
        m_pxOwner->GetAimGrenadeStartPosition(start);
        m_xAimArc.SetLaunchParameters(start, m_pxOwner->m_xThrowVelocity);
    } else if (m_pxOwner != nullptr && m_pxOwner->IsAimingMines()) {
        // Mines start one unit below the player's position and half a unit back along the camera's
        // third axis.
        Tavik_Vector_3 start = m_pxOwner->GetCurrentPosition();
        start.y -= 1.0f;
        if (m_pxOwner->GetCamera() != nullptr) {
            start = start - m_pxOwner->GetCamera()->GetOrientation().GetColumn(2) * 0.5f;
        }
        Tavik_Vector_3 direction;
        m_pxOwner->GetAimDirection(direction);
        // The direction is lowered and not brought back to unit length, so the launch speed varies
        // with the aim: a level unit direction becomes about 1.118 long. The arc has to match the
        // throw in this.
        direction.y -= 0.5f;
        m_xAimArc.SetLaunchParameters(start, direction * m_pxOwner->m_fThrowSpeed);
    }
    m_xAimArc.Update();
}

// ---- Hit directions ----------------------------------------------------------------------------------

void KX_HUD::AddHitDirection(const Tavik_Vector_3& direction) {
    HitDirection* slot = nullptr;
    for (HitDirection& record : m_axHitDirections) {
        if (record.m_fTimer <= 0.0f) {
            slot = &record;
            break;
        }
    }
    if (slot == nullptr) {
        slot = &m_axHitDirections[0];
        for (HitDirection& record : m_axHitDirections) {
            if (record.m_fTimer < slot->m_fTimer) {
                slot = &record;
            }
        }
    }
    // Only the horizontal part counts; a hit from straight above or below keeps (0, 0) and lights nothing.
    float x = direction.x;
    float z = direction.z;
    const float length = std::sqrt(x * x + z * z);
    // A direction of (3, y, 4) becomes (0.6, 0.8) whatever y is. The test avoids dividing by zero
    // for a vertical hit.
    if (length != 0.0f) {
        x /= length;
        z /= length;
    }
    *slot = HitDirection{x, z, fHIT_DIRECTION_LIFETIME};
}

uint32_t KX_HUD::GetNumHitDirections() const {
    uint32_t live = 0;
    for (const HitDirection& record : m_axHitDirections) {
        live += record.m_fTimer > 0.0f ? 1u : 0u;
    }
    return live;
}

const KX_HUD::HitDirection* KX_HUD::GetHitDirection(uint32_t slot) const {
    return slot < kMaxHitDirections ? &m_axHitDirections[slot] : nullptr;
}

// Finished records stay in place at exactly 0, which is what marks them as free for
// AddHitDirection.
void KX_HUD::UpdateHitDirections() {
    const float gameStep = Tavik_Timers::s_fGameTime;
    for (HitDirection& record : m_axHitDirections) {
        if (record.m_fTimer > 0.0f) {
            record.m_fTimer = std::clamp(record.m_fTimer - gameStep, 0.0f, fHIT_DIRECTION_LIFETIME);
        }
    }
}

// Turns the live hit records into one brightness for each screen edge, as seen by the camera now
// and not at the moment of the hit, so the glow moves round as the player turns. The owner's
// camera is preferred to the one being drawn.
void KX_HUD::GetHitEdgeStrengths(float (&strengths)[HIT_EDGE_COUNT]) const {
    std::fill(std::begin(strengths), std::end(strengths), 0.0f);
    Tavik_Matrix_3x3 orientation;
    if (m_pxOwner != nullptr && m_pxOwner->GetCamera() != nullptr) {
        orientation = m_pxOwner->GetCamera()->GetOrientation();
    } else if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        orientation = Tavik_Camera::s_pxCurrentCamera->m_xOrientation;
    }
    const Tavik_Vector_3 forward = orientation.GetColumn(2);
    const Tavik_Vector_3 right = orientation.GetColumn(0);
    // A mirrored picture swaps left and right on screen; up and down stay.
    const uint32_t rightEdge = Tavik_Render::s_bRenderMirrored ? HIT_EDGE_LEFT : HIT_EDGE_RIGHT;
    const uint32_t leftEdge = Tavik_Render::s_bRenderMirrored ? HIT_EDGE_RIGHT : HIT_EDGE_LEFT;
    for (const HitDirection& record : m_axHitDirections) {
        if (record.m_fTimer <= 0.0f) {
            continue;
        }
        // Linear in the time left: one second left gives 0.5, which RenderHitDirections uses as
        // the tile's alpha.
        const float strength = 0.5f * record.m_fTimer;
        const float along = forward.x * record.m_fX + forward.z * record.m_fZ;
        const float across = right.x * record.m_fX + right.z * record.m_fZ;
        // Overlapping hits show the strongest, not their sum.
        auto light = [&](uint32_t edge) { strengths[edge] = std::max(strengths[edge], strength); };
        // The stored direction is the way the hit travels, so one flying against the view came
        // from in front and lights the top. With forward (0, 0, 1) and a hit along (0, 0, -1), the
        // product is -1.
        if (along <= -kHitEdgeThreshold) {
            light(HIT_EDGE_TOP);
        }
        if (along >= kHitEdgeThreshold) {
            light(HIT_EDGE_BOTTOM);
        }
        // A hit travelling to the left came from the right, hence the opposite edge. This test is
        // separate from the one above, so a diagonal hit can light two edges.
        if (across <= -kHitEdgeThreshold) {
            light(rightEdge);
        }
        if (across >= kHitEdgeThreshold) {
            light(leftEdge);
        }
    }
}

// Draws a glow along each edge that has a strength, built from one tile drawn twice. Nothing is
// drawn when the indicators are switched off or the tile cannot be used.
void KX_HUD::RenderHitDirections() {
    if (!s_bUseFullScreenHitIndicators) {
        return;
    }
    float strengths[HIT_EDGE_COUNT];
    GetHitEdgeStrengths(strengths);
    float width = 0.0f;
    float height = 0.0f;
    float du = 0.0f;
    float dv = 0.0f;
    // A size read from the tile files that is not a positive number counts as no tile: it divides below.
    if (!KX_HUD_System::GetTileDimensions(kHitDirectionTile, width, height, du, dv, false) ||
        KX_HUD_System::GetTileInfo(kHitDirectionTile) == nullptr || !std::isfinite(height) || !(height > 0.0f) ||
        !(KX_HUD_System::s_xScale.y > 0.0f)) {
        return;
    }
    // The edges and the scale follow this player's own viewing area in split screen.
    if (m_pxOwner != nullptr && Tavik_Camera::s_pxCurrentCamera !=
                                    &Tavik_Camera::s_axCameraStorage[m_pxOwner->GetLocalPlayerIndex() %
                                                                     Tavik_Camera::kNumCameras]) {
        Tavik_Camera::SetCurrentCamera(m_pxOwner->GetLocalPlayerIndex());
    }
    float areaWidth = static_cast<float>(Tavik_Viewport::Width);
    float areaHeight = static_cast<float>(Tavik_Viewport::Height);
    if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        areaWidth *= Tavik_Camera::s_pxCurrentCamera->m_xViewingArea.m_fWidth;
        areaHeight *= Tavik_Camera::s_pxCurrentCamera->m_xViewingArea.m_fHeight;
    }
    // Indexed by the edge numbers, so the order here must follow the order of the HIT_EDGE values,
    // as the angle formula below must.
    static constexpr uint32_t kEdgeFlags[HIT_EDGE_COUNT] = {0x14000, 0x22000, 0x18000, 0x21000};
    for (uint32_t edge = 0; edge < HIT_EDGE_COUNT; ++edge) {
        const float strength = strengths[edge];
        if (strength <= 0.0f) {
            continue;
        }
        // The tile's height runs along the edge and its width into the view, its left column on the edge:
        // the renderer lays a tile's width along the angle, so the edge's own angle takes a quarter turn
        // more. The two halves then start at the edge's centre, one mirrored, each over its own half of
        // the edge, so that the whole edge lights.
        const float angle = (static_cast<float>(edge) + 1.0f) * (Tavik_Maths::PI / 2.0f);
        const bool acrossTheTop = edge == HIT_EDGE_TOP || edge == HIT_EDGE_BOTTOM;
        const float length = acrossTheTop ? areaWidth : areaHeight;
        // The tile's height is stretched to half the edge; along a top or bottom edge it lies across the
        // screen, where the widescreen squash narrows it, so it takes that much more. Its width, the
        // glow's depth into the view, keeps the 4:3 stretch: a top or bottom glow reaches as far down the
        // view in 16:9 as in 4:3 (a side glow is squashed with every other width and looks as deep).
        const float squash = acrossTheTop ? KX_HUD_System::GetScreenXScaleFactor() : 1.0f;
        const float alongScale = acrossTheTop ? KX_HUD_System::s_xScale.x : KX_HUD_System::s_xScale.y;
        // With an area 640 wide, a tile 64 high and a scale of 1, half the edge is 320 and the
        // factor is 320 / 64 = 5. The height and scale were tested as positive above.
        const float depthScale = (0.5f * length) / (height * alongScale);
        const Tavik_Vector_2 scale(depthScale, depthScale / squash);
        const Tavik_RGBA colour(1.0f, 1.0f, 1.0f, strength);
        const Tavik_Vector_2 anchor(0.0f, 0.0f);
        KX_HUD_System::RenderRotatedHUDTile(anchor, kHitDirectionTile, kEdgeFlags[edge] | 0x22, angle, colour,
                                            scale);
        KX_HUD_System::RenderRotatedHUDTile(anchor, kHitDirectionTile, kEdgeFlags[edge] | 0x80012, angle, colour,
                                            scale);
    }
}

// Starts or replaces the display. The new random number gives each use its own run of digits.
// UpdateProgressDisplay does nothing for a value of 0 or less, so the display runs from a positive
// value.
void KX_HUD::SetTimerProgressDisplay(float value, float maximum, bool countDown) {
    m_fProgressValue = value;
    m_fProgressMaximum = maximum;
    m_bProgressCountDown = countDown;
    m_bProgressCountUp = !countDown;
    m_uProgressRandom = Tavik_Random::s_xSharedGenerator.Step() % 1000u;
}

// Runs the display's value and its looping sound. The loop starts with the first step and is
// stopped by a count that reaches 0, or by Reset and the destructor.
void KX_HUD::UpdateProgressDisplay() {
    if (m_fProgressValue <= 0.0f) {
        return;
    }
    if (m_iLoopingSound < 0) {
        if (s_pfnSoundObserver != nullptr) {
            s_pfnSoundObserver(kSoundProgressLoop);
        }
        m_iLoopingSound = Tavik_Sound_System::PlayLoopingSound(kSoundProgressLoop, nullptr, -1.0f, -1.0f);
    }
    const float gameStep = Tavik_Timers::s_fGameTime;
    if (m_bProgressCountUp) {
        m_fProgressValue += gameStep;
    } else if (m_bProgressCountDown) {
        m_fProgressValue -= gameStep;
    }
    // The upper bound is kept at 0 or more because std::clamp needs its lower bound not to exceed
    // its upper one. A count up stops at the maximum.
    m_fProgressValue = std::clamp(m_fProgressValue, 0.0f, std::max(m_fProgressMaximum, 0.0f));
    // Happens once for each count: with 0.05 left and a step of 0.1 the value becomes 0 here, and
    // the next frame returns at the top. The two seconds let RenderProgressDisplay blink the
    // finished digits.
    if (m_fProgressValue <= 0.0f && (m_bProgressCountUp || m_bProgressCountDown)) {
        Tavik_Sound_System::DestroySound(m_iLoopingSound);
        m_iLoopingSound = -1;
        PlayHUDSound(kSoundProgressEnd);
        m_fProgressFinishTimer = 2.0f;
    }
}

// Draws a row of rolling digits while a count runs, or a plain two-tone bar when there is no count
// or the player is using the decoy. A value of 0 is still drawn while the finish timer runs.
void KX_HUD::RenderProgressDisplay() {
    if (!IsElementDrawn(kElementProgressDisplay) || m_fProgressMaximum == 0.0f ||
        (m_fProgressValue == 0.0f && m_fProgressFinishTimer <= 0.0f)) {
        return;
    }
    // The timer comes in a message: one that is not a number (or infinite, whose fraction is not) leaves
    // nothing remaining, where a clamp would pass it on to the digit count's conversion.
    const float fraction = 1.0f - m_fProgressValue / m_fProgressMaximum;
    // For a count down this is the share that has already passed: 4 seconds left of 10 gives 0.6.
    const float remaining = fraction > 0.0f ? (fraction < 1.0f ? fraction : 1.0f) : 0.0f;
    const bool decoy = m_pxOwner != nullptr &&
                       (m_pxOwner->GetPlayerState() == KX_PLAYER_STATE_HOLO_DECOY || m_pxOwner->GetHoloDecoyMode() == 1);
    if ((m_bProgressCountUp || m_bProgressCountDown) && !decoy) {
        KX_HUD_System::RenderHUDTile(g_xProgressDisplayPos, 113, 0x18009, m_xOutlineColour);
        KX_HUD_System::RenderClippedHUDTile(g_xProgressDisplayPos + Tavik_Vector_2(0.0f, 10.0f), 114, remaining, 0.0f,
                                            0x818009, m_xOutlineColour, 1.0f);
        const Tavik_TiledTextureInfo* const digits = KX_HUD_System::GetTileInfo(115);
        float width = 0.0f;
        float height = 0.0f;
        if (digits != nullptr && GetUsableTileSize(115, width, height, false)) {
            const float digitWidth = width / 10.0f;
            // Digits before the reached one keep their value; the rest roll ten times a second.
            Tavik_RandomGenerator& random = Tavik_Random::s_xSeededGenerator;
            // The same seed each frame gives the leading digits the same values again, so they
            // appear to stand still without being stored.
            random.Seed(m_uProgressRandom);
            // A share of 0.6 gives 7 x 0.6 = 4.2, so digits 0 to 3 hold and digit 4 is the first
            // that rolls.
            const uint32_t fixed = static_cast<uint32_t>(7.0f * remaining);
            // Folds the finish timer into half-second steps, each hidden first and then shown: 1.9
            // gives 0.4 and hides the digits, 1.7 gives 0.2 and shows them.
            float blink = m_fProgressFinishTimer - std::floor(m_fProgressFinishTimer);
            if (blink > 0.5f) {
                blink -= 0.5f;
            }
            const bool shown = blink <= 0.25f;
            for (uint32_t digit = 0; digit < kNumProgressDigits; ++digit) {
                // From here on the seed changes with time, so this digit and those after it roll.
                // While game time runs the seed changes each tenth of a second; while it stands
                // still the millisecond clock takes over and they keep rolling.
                if (digit == fixed) {
                    const bool running = Tavik_Timers::s_fGameTimeScale != 0.0f && !Tavik_Timers::s_bSystemPause;
                    const uint32_t reseed =
                        running ? static_cast<uint32_t>(Tavik_TruncateToInt32(10.0f * Tavik_Timers::s_fLocalScaledTime))
                                : Tavik_Timers::s_uMilliSecondsSinceStart;
                    random.Seed(reseed);
                }
                // Drawn from the generator even when the digits are hidden, so that each place
                // gets the same number either way.
                const uint32_t value = (random.Step() >> 1) % 10u;
                if (shown) {
                    const Tavik_Vector_2 at(g_xProgressDisplayPos.x + (static_cast<float>(digit) - 3.0f) * digitWidth,
                                            g_xProgressDisplayPos.y + 4.5f);
                    KX_HUD_System::RenderStrippedHUDTile(at, digits, value, 10, 0x18209, m_xOutlineColour, 1.0f);
                }
            }
            // Leaves the generator with a seed from the clock, so that later users do not inherit
            // the digits' fixed sequence.
            const uint32_t now = Tavik_Timers::s_uMilliSecondsSinceStart;
            random.Seed(now);
        }
        return;
    }
    KX_HUD_System::RenderHUDElement(g_xProgressDisplayPos.x, g_xProgressDisplayPos.y, 120.0f, 15.0f, 0.0f, 0.0f, 1.0f,
                                    1.0f, -1, 0x18009, Tavik_RGBA(0.5f, 0.5f, 0.5f, 0.8f));
    // The bright part keeps its left end as it shrinks. At 0.25 its centre moves 15 units left and
    // its width is 90, so it spans -60 to 30 of the grey bar's -60 to 60.
    KX_HUD_System::RenderHUDElement(g_xProgressDisplayPos.x - 60.0f * remaining, g_xProgressDisplayPos.y,
                                    120.0f * (1.0f - remaining), 15.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1, 0x18009,
                                    m_xOutlineColour);
}

// Index 0 sets which elements are drawn and index 1 which of them flash. Another index changes
// nothing, and GetElementMask answers it with 0.
void KX_HUD::SetElementMask(uint32_t index, uint32_t mask) {
    if (index == 0) {
        m_uElementMask = mask;
    } else if (index == 1) {
        m_uFlashMask = mask;
    }
}

uint32_t KX_HUD::GetElementMask(uint32_t index) const {
    return index == 0 ? m_uElementMask : (index == 1 ? m_uFlashMask : 0u);
}

// ---- Weapon box and health bar -----------------------------------------------------------------------

namespace {

// Placement of the weapon box's parts: from the bottom-right corner of the viewing area, by the tile's
// corner or its centre; the health bar also cuts from the right.
constexpr uint32_t kBoxCornerFlags = 0xA024;
constexpr uint32_t kBoxCentreFlags = 0xA009;
constexpr uint32_t kHealthFlags = 0x80A024;

// Pairs a grenade type with its icon; a type that is not in the table gets no tile.
struct GrenadeTile {
    uint32_t m_uType;
    KX_HUD_TILE m_iTile;
};
constexpr GrenadeTile kGrenadeTiles[] = {
    {0x8002, 77}, {0x801E, 82}, {0x802E, 78}, {0x802F, 86}, {0x8014, 89},
};

// Counts a blink down through its half-period and wraps it while it runs; holds it lit otherwise.
void RunBlink(float& blink, bool running, float step) {
    if (!running) {
        blink = KX_HUD::kBlinkHalfPeriod;
        return;
    }
    // The blink is lit above 0 and dark below it. Adding a full period back, rather than setting
    // the start value, keeps the overshoot and so the rhythm at uneven frame rates.
    blink -= step;
    if (blink < -KX_HUD::kBlinkHalfPeriod) {
        blink += 2.0f * KX_HUD::kBlinkHalfPeriod;
    }
}

Tavik_RGBA WithAlpha(const Tavik_RGBA& colour, float alpha) {
    return Tavik_RGBA(colour.r, colour.g, colour.b, alpha);
}

}  // namespace

// Compares exactly, so just these four maximums get a longer bar; any other value takes the
// shortest. The cross moves 20 units for each further 25 of health, from 24 at 125 to 84 at 200.
KX_HUD::HealthBarTiles KX_HUD::GetHealthBarTiles(float maximumHealth) {
    if (maximumHealth == 200.0f) {
        return {97, 102, 84.0f};
    }
    if (maximumHealth == 175.0f) {
        return {96, 101, 64.0f};
    }
    if (maximumHealth == 150.0f) {
        return {95, 100, 44.0f};
    }
    if (maximumHealth == 125.0f) {
        return {94, 99, 24.0f};
    }
    return {93, 98, 0.0f};
}

KX_HUD_TILE KX_HUD::GetGrenadeTile(uint32_t grenadeType) {
    for (const GrenadeTile& entry : kGrenadeTiles) {
        if (entry.m_uType == grenadeType) {
            return entry.m_iTile;
        }
    }
    return KX_HUD_System::kNoTile;
}

// The clip fraction was left by the last RenderWeapon call, so the low-ammo blink follows the
// weapon one frame late. Without an inventory the grenade icon stays lit.
void KX_HUD::UpdateBlinks() {
    const float gameStep = Tavik_Timers::s_fGameTime;
    // A weapon without clips (fraction -1) has nothing to run low on.
    RunBlink(m_fLowAmmoBlink, m_fClipFraction >= 0.0f && m_fClipFraction < kLowAmmoFraction, gameStep);
    bool noGrenade = false;
    if (m_pxOwner != nullptr && m_pxOwner->GetInventory() != nullptr) {
        noGrenade = m_pxOwner->GetInventory()->GetNumGrenadesInInventory(m_pxOwner->GetSelectedGrenadeType()) == 0;
    }
    RunBlink(m_fNoGrenadeBlink, noGrenade, gameStep);
}

// Blinks faster as a blast comes closer. When both timers run, the second one sets the pace. The
// separate countdown runs down just while neither timer does.
void KX_HUD::AdvanceMineBlink(float& phase, float& halfPeriod, float& countdown, float firstTimer,
                              float secondTimer, float gameStep) {
    if (firstTimer > 0.0f || secondTimer > 0.0f) {
        phase -= gameStep;
        if (phase < -halfPeriod) {
            // A tenth of the time left: 3 seconds give a half-period of 0.3, and the lower limit
            // keeps the last moments visible. It is worked out at each wrap, so a blink that has
            // begun keeps its length.
            halfPeriod = std::max(0.1f * (secondTimer > 0.0f ? secondTimer : firstTimer), kMineBlinkShortestHalfPeriod);
            phase = halfPeriod;
        }
        return;
    }
    // Back to a lit icon at the slow rate, so the next countdown starts from the same point.
    halfPeriod = kMineBlinkHalfPeriod;
    phase = kMineBlinkHalfPeriod;
    if (countdown > 0.0f) {
        countdown -= gameStep;
    }
}

void KX_HUD::UpdateMineBlink() {
    // The player's two countdowns to a blast: its remote detonation and the delay after it walked away
    // from the mines' volume (its hold time on the key is no countdown and plays no part).
    const float remoteDetonation = m_pxOwner != nullptr ? m_pxOwner->m_fRemoteDetonationTime : 0.0f;
    const float leftVolumeDelay = m_pxOwner != nullptr ? m_pxOwner->m_fMineDetonationDelay : 0.0f;
    AdvanceMineBlink(m_fMineBlinkPhase, m_fMineBlinkHalfPeriod, m_fMineCountdown, remoteDetonation, leftVolumeDelay,
                     Tavik_Timers::s_fGameTime);
}

// The fraction is the share of the bar that is filled, which for the player is the squared health
// and for the vehicle the plain one. Below a tenth the alarm colour is solid and a flash changes
// nothing.
Tavik_RGBA KX_HUD::BarColour(float fraction, float flashTimer) const {
    Tavik_RGBA colour = g_xHealthBarColour;
    if (fraction < 0.1f) {
        colour = g_xAlarmColour;
    } else if (flashTimer > 0.0f) {
        // The flash fades out during its last half second: 0.25 seconds left is half way between
        // the bar's colour and the alarm colour. Longer times stay fully at the alarm colour.
        const float blend = std::clamp(flashTimer / 0.5f, 0.0f, 1.0f);
        colour.r += (g_xAlarmColour.r - colour.r) * blend;
        colour.g += (g_xAlarmColour.g - colour.g) * blend;
        colour.b += (g_xAlarmColour.b - colour.b) * blend;
    }
    colour.a = m_xOutlineColour.a;
    return colour;
}

// Draws the bar's backing even while the bar itself is blinked off, so the box keeps its shape.
// Without an owner the bar is drawn full at the starting maximum.
void KX_HUD::RenderHealth() {
    const float maximum = m_pxOwner != nullptr ? m_pxOwner->GetMaxHealth() : KX_ClientActor_Player::kInitialMaxHealth;
    const HealthBarTiles tiles = GetHealthBarTiles(maximum);
    KX_HUD_System::RenderHUDTile(g_xHealthBGPos, tiles.m_iBack, kHealthFlags, m_xOutlineColour);
    if (!IsElementDrawn(0x1)) {
        return;
    }
    const float health = m_pxOwner != nullptr ? m_pxOwner->GetHealth() : maximum;
    // Squared, so the bar empties faster as the danger grows; a maximum of 0 reads as empty.
    const float ratio = maximum > 0.0f ? health / maximum : 0.0f;
    // Half health fills a quarter of the bar. Health of 30 out of 100 gives 0.09, which is under a
    // tenth, so the bar turns to the alarm colour from there down.
    const float fraction = std::clamp(ratio * ratio, 0.0f, 1.0f);
    const Tavik_RGBA barColour = BarColour(fraction, m_fHealthBarFlash);
    m_xPotentialHealthColour =
        Tavik_RGBA(0.4f * barColour.r, 0.4f * barColour.g, 0.4f * barColour.b, m_xOutlineColour.a);
    // The player keeps no separate potential health yet: it is the health itself.
    const float potential = fraction;
    // Both bars cut away the missing share: a fraction of 0.25 hides 0.75 of the tile. The dim bar
    // is drawn first so that the bright one lies over it.
    KX_HUD_System::RenderClippedHUDTile(g_xHealthBarPos, tiles.m_iBar, 1.0f - potential, 0.0f, kHealthFlags,
                                        m_xPotentialHealthColour, 1.0f);
    KX_HUD_System::RenderClippedHUDTile(g_xHealthBarPos, tiles.m_iBar, 1.0f - fraction, 0.0f, kHealthFlags,
                                        barColour, 1.0f);
    KX_HUD_System::RenderHUDTile(g_xHealthCrossPos + Tavik_Vector_2(tiles.m_fCrossOffset, 0.0f), kHealthCrossTile,
                                 kBoxCentreFlags, m_xOutlineColour);
}

// Shows the heat of a manned gun, for the three classes listed here alone; other emplacements and
// a missing gun show nothing.
void KX_HUD::RenderEmplacementHeat() {
    const KX_ClientEntity_GunEmplacement* const emplacement = GetMannedEmplacement();
    const KX_Weapon* const gun = emplacement != nullptr ? emplacement->GetWeapon() : nullptr;
    if (gun == nullptr) {
        return;
    }
    const uint16_t kind = emplacement->GetClassification();
    if (kind != kHeavyMachineGunClass && kind != kTrainMachineGunClass && kind != kVirudSideGunClass) {
        return;
    }
    const float heat = gun->GetOverheatingLevel();
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(83.5f, 156.0f), 116, kBoxCentreFlags, m_xOutlineColour);
    // The cut is what is missing to full heat: a level of 0.3 hides 0.7 of the gauge.
    KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(83.5f, 149.0f), 117, 0.0f, 1.0f - heat, 0x10A009,
                                        m_xOutlineColour, 1.0f);
    if (heat >= 1.0f) {
        // Alternates every tenth of a second of scaled time.
        const int32_t tenths = Tavik_TruncateToInt32(std::floor(Tavik_Timers::s_fLocalScaledTime * 10.0f));
        KX_HUD_System::RenderHUDTile(Tavik_Vector_2(83.5f, 195.0f), (tenths % 2) != 0 ? 119 : 118, kBoxCentreFlags,
                                     m_xOutlineColour);
    }
}

// Drawn just while the player is attached to the one vehicle registered in s_pxThis, which the
// GUID comparison checks.
void KX_HUD::RenderVehicleHealth() {
    using Vehicle = KX_ClientEntity_Cutscene_Actor_SimpleVehicle;
    const Vehicle* const vehicle = Vehicle::s_pxThis;
    if (vehicle == nullptr || m_pxOwner == nullptr || vehicle->GetGuid() != m_pxOwner->m_uParentDynamicsGUID) {
        return;
    }
    const float fraction = std::clamp(vehicle->GetHealthPercent(), 0.0f, 1.0f);
    KX_HUD_System::RenderHUDTile(g_xVehicleHealthPos, 120, 0x5800A, m_xOutlineColour);
    KX_HUD_System::RenderHUDTile(g_xVehicleHealthPos, 120, 0x1800C, m_xOutlineColour);
    KX_HUD_TILE icon = KX_HUD_System::kNoTile;
    // The icon depends on the vehicle's model. An unknown model keeps kNoTile, while the frame and
    // the bar are still drawn.
    if (vehicle->GetShapeOrSkinHashID() == 0xE589C0E1u) {
        icon = 122;
    } else if (vehicle->GetShapeOrSkinHashID() == 0xC416B347u) {
        icon = 123;
    }
    KX_HUD_System::RenderHUDTile(g_xVehicleHealthIconPos, icon, 0x18009, m_xOutlineColour);
    KX_HUD_System::RenderClippedHUDTile(g_xVehicleHealthBarPos, kVehicleBarTile, 1.0f - fraction, 0.0f, 0x81800A,
                                        BarColour(fraction, m_fVehicleBarFlash), 1.0f);
}

// Draws the box in one of three forms: the broken frame during an EMP, the emplacement's health,
// heat and unlimited sign, or the full display of weapons and grenades. Health is left out in the
// first form unless an emplacement is manned.
void KX_HUD::RenderWeapon() {
    if (!IsElementDrawn(kElementWeaponBox)) {
        return;
    }
    if (m_bEMPActive) {
        RenderDistortedElement(g_xWeaponBoxPos, kBoxCornerFlags, kWeaponBoxTile, 91, 92);
    } else {
        KX_HUD_System::RenderHUDTile(g_xWeaponBoxPos, kWeaponBoxTile, kBoxCornerFlags, m_xOutlineColour);
    }
    const bool manning = m_pxOwner != nullptr && m_pxOwner->GetTakeFocusObject() != 999;
    if (manning) {
        RenderHealth();
        RenderEmplacementHeat();
        if (m_bEMPActive) {
            return;
        }
        KX_HUD_System::RenderHUDTile(g_xWeaponIconPos - Tavik_Vector_2(2.0f, 0.0f), kEmplacementIconTile,
                                     kBoxCentreFlags, m_xOutlineColour);
        KX_HUD_System::RenderHUDTile(g_xWeaponTextPos, kUnlimitedTile, kBoxCentreFlags, m_xOutlineColour);
        return;
    }
    if (m_bEMPActive) {
        return;  // under the distortion the box shows nothing but its broken frame
    }
    const KX_Weapon* mainWeapon = nullptr;
    const KX_Weapon* secondWeapon = nullptr;
    if (m_pxOwner != nullptr) {
        // The underslung barrel in use swaps which weapon the box shows large.
        const bool mainBarrel =
            m_pxOwner->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected) || m_pxOwner->IsSniping();
        // The large place can end up empty: with the second barrel selected and no such weapon, no
        // icon, rounds or clips are drawn for it.
        mainWeapon = mainBarrel ? m_pxOwner->GetWeapon() : m_pxOwner->GetUnderslungWeapon();
        secondWeapon = mainBarrel ? m_pxOwner->GetUnderslungWeapon() : m_pxOwner->GetWeapon();
    }
    uint32_t rounds = 0;
    uint32_t reserve = 0;
    bool unlimited = false;
    // Put back to -1 before each weapon is read, so the fraction of a former weapon cannot keep
    // the low-ammo blink going for one without clips.
    m_fClipFraction = -1.0f;
    if (mainWeapon != nullptr) {
        rounds = mainWeapon->GetAmmoInWeapon();
        const uint32_t clipSize = mainWeapon->GetClipSize();
        const uint32_t inventory = mainWeapon->GetAmmoInInventory();
        unlimited = inventory == KX_Weapon::kNoInventoryAmmo;
        // A weapon without clips has no fraction and no reserve in clips: nothing divides by its size.
        if (clipSize != 0) {
            m_fClipFraction = static_cast<float>(rounds) / static_cast<float>(clipSize);
            // The reserve counts whole clips: 95 spare rounds at 30 to a clip show as 3.
            reserve = unlimited ? 0 : inventory / clipSize;
        }
    }
    const KX_HUD_TILE mainIcon = mainWeapon != nullptr ? GetWeaponTile(mainWeapon->GetType()) : KX_HUD_System::kNoTile;
    // The blink hides the icon alone; the number of rounds stays readable and turns to the alarm
    // colour instead.
    if (m_fLowAmmoBlink > 0.0f) {
        KX_HUD_System::RenderHUDTile(g_xWeaponIconPos, mainIcon, kBoxCentreFlags, m_xOutlineColour);
    }
    const bool lowAmmo = m_fClipFraction >= 0.0f && m_fClipFraction <= kLowAmmoFraction;
    const Tavik_RGBA alarm = WithAlpha(g_xAlarmColour, m_xOutlineColour.a);
    if (mainWeapon != nullptr) {
        KX_HUD_System::RenderNumber(g_xWeaponTextPos, rounds, kWeaponDigitsTile, kBoxCentreFlags,
                                    lowAmmo ? alarm : m_xTextColour, 1.0f, 2);
    }
    const KX_HUD_TILE secondIcon =
        secondWeapon != nullptr ? GetWeaponTile(secondWeapon->GetType()) : KX_HUD_System::kNoTile;
    // The weapon not in use is drawn at half opacity with a smaller icon. A type without a tile
    // drops the count as well, and the tile can be set just when the weapon exists, so the call
    // below needs no test of its own.
    if (secondIcon != KX_HUD_System::kNoTile) {
        KX_HUD_System::RenderHUDTile(g_xUnderslungIconPos, secondIcon, kBoxCentreFlags,
                                     WithAlpha(m_xOutlineColour, 0.5f * m_xOutlineColour.a), 0.6f);
        KX_HUD_System::RenderNumber(g_xUnderslungTextPos, secondWeapon->GetAmmoInWeapon(), kWeaponDigitsTile,
                                    kBoxCentreFlags, WithAlpha(m_xTextColour, 0.5f * m_xTextColour.a), 1.0f, 2);
    }
    if (m_pxOwner != nullptr) {
        const uint32_t grenadeType = m_pxOwner->GetSelectedGrenadeType();
        // Without an inventory the count is 0 and is shown in the alarm colour, like a supply that
        // has run out.
        const uint32_t grenades = m_pxOwner->GetInventory() != nullptr
                                      ? m_pxOwner->GetInventory()->GetNumGrenadesInInventory(grenadeType)
                                      : 0;
        if (m_fNoGrenadeBlink > 0.0f) {
            KX_HUD_System::RenderHUDTile(g_xGrenadeIconPos, GetGrenadeTile(grenadeType), kBoxCentreFlags,
                                         m_xOutlineColour);
        }
        KX_HUD_System::RenderNumber(g_xGrenadeTextPos, grenades, kWeaponDigitsTile, kBoxCentreFlags,
                                    grenades == 0 ? alarm : m_xTextColour, 1.0f, 1);
    }
    RenderHealth();
    // The selectors come after the box and the health bar so that an open one lies over them.
    if (m_pxGrenadeSelector != nullptr) {
        m_pxGrenadeSelector->Render();
    }
    if (m_pxWeaponSelector != nullptr) {
        m_pxWeaponSelector->Render();
    }
    if (mainWeapon != nullptr) {
        if (unlimited) {
            KX_HUD_System::RenderHUDTile(g_xWeaponClipPos, kUnlimitedTile, kBoxCentreFlags, m_xOutlineColour);
        } else {
            KX_HUD_System::RenderNumber(g_xWeaponClipPos, reserve, kWeaponDigitsTile, kBoxCentreFlags,
                                        m_xTextColour, 1.0f, 1);
        }
    }
}

// ---- Speech icons ------------------------------------------------------------------------------------

namespace {

// The generator's next value as a fraction in [0, 1).
float NextFraction(Tavik_RandomGenerator& generator) {
    return static_cast<float>(generator.Step() >> 1) / 2147483648.0f;
}

// Both tables are read with the speaker's index; the last entry belongs to the speaker without a
// chip.
constexpr KX_HUD_TILE kChipFaces[KX_HUD::kNumSpeakers] = {6, 5, 4, 8};
constexpr KX_HUD_TILE kChipNamePlates[KX_HUD::kNumSpeakers] = {12, 11, 10, 13};
constexpr uint32_t kChipFlags = 0x6009;  // from the right and top edges, centred

}  // namespace

// Tells whether a chip's icon is wanted even while the chip is silent. A carried chip shows while
// its own device is in use, and the rule for one that is not carried depends on the chip.
bool KX_HUD::ShouldRenderChipIcon(uint32_t chip) const {
    const bool carried = m_pxOwner != nullptr && chip < KX_BIOCHIP_COUNT &&
                         m_pxOwner->IsCarryingChip(static_cast<KX_BIOCHIP>(chip));
    if (!carried) {
        // The rifle chip shows while a placement volume for it is active.
        if (chip == KX_BIOCHIP_DODEZA) {
            for (Tavik_Hashed_List_It<KX_ClientEntity_BiochipPlacementVolume> it(KX_ClientEntity_BiochipPlacementVolume::s_xList,
                                                                               false);
                 !it.Done(); it.Next(false)) {
                const KX_ClientEntity_BiochipPlacementVolume* const volume = it.GetCurrent();
                if (volume != nullptr && volume->GetChipType() == KX_BIOCHIP_DODEZA && volume->IsUsableActive()) {
                    return true;
                }
            }
            return false;
        }
        // A HUD without an owner carries nothing, so it gets this answer too.
        return chip == KX_BIOCHIP_ZORU || chip == KX_BIOCHIP_DAZIDI;
    }
    if (chip == KX_BIOCHIP_ZORU) {
        return m_pxOwner->GetPlayerState() == KX_PLAYER_STATE_HOLO_DECOY ||
               m_pxOwner->GetHoloDecoyMode() == KX_ClientActor_Player::kDecoyModeReturning;
    }
    if (chip == KX_BIOCHIP_DAZIDI) {
        return m_pxOwner->TestPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced);
    }
    return false;
}

// Advances three values for each speaker: the loudness level, the icon's visibility and the
// heights of the bars. RenderSpeechIcons draws from the last two.
void KX_HUD::UpdateSpeechIcons() {
    const float gameStep = Tavik_Timers::s_fGameTime;
    for (uint32_t speaker = 0; speaker < kNumSpeakers; ++speaker) {
        const bool chipSpeaker = speaker < kNumSpeakers - 1;
        const uint32_t chip = chipSpeaker ? g_auSpeakerChips[speaker] : 0;
        const bool speaking = chipSpeaker ? KX_Sound_DialogueController::ChipIsSpeaking(chip)
                                          : KX_Sound_DialogueController::RozodadiIsSpeaking();
        float& level = m_afSpeechLevel[speaker];
        if (speaking) {
            const float random = NextFraction(Tavik_Random::s_xSharedGenerator);
            // A random walk that moves by up to 10 a second either way. A draw of 0.5 leaves the
            // level alone, and one of 0.75 raises it by 0.5 in a tenth of a second.
            level = std::clamp(level + (-10.0f + 20.0f * random) * gameStep, 0.0f, 1.0f);
        } else {
            level = 0.0f;
        }
        bool shown = level > 0.0f;
        if (chipSpeaker) {
            const bool installed = m_pxOwner == nullptr || m_pxOwner->HasChipBeenInstalled(static_cast<KX_BIOCHIP>(chip));
            // A chip that was never installed stays hidden even while it speaks. One that is
            // installed may show for its speech or for its state.
            shown = installed && (level > 0.0f || ShouldRenderChipIcon(chip));
        }
        float& visibility = m_afIconVisibility[speaker];
        // Set to 2 and lowered by 2 a second, so the icon stays solid for half a second and fades
        // over the next half. This also carries it over moments when the random level touches 0 in
        // the middle of speech.
        visibility = shown ? 2.0f : std::max(0.0f, visibility - 2.0f * gameStep);

        for (float& bar : m_aafSpeechBars[speaker]) {
            // In silence the bars sink at 1 a second, so a full bar takes a second to empty.
            if (level <= 0.0f) {
                bar = std::max(0.0f, bar - gameStep);
                continue;
            }
            Tavik_RandomGenerator& generator = Tavik_Random::s_xSeededGenerator;
            const float step = 4.0f * NextFraction(generator) * gameStep;
            // The odds pull each bar towards the middle: up to a half it rises two times in three,
            // above that it falls two times in three, and at either end it can move just inwards.
            if (bar <= 0.0f) {
                bar += step;
            } else if (bar <= 0.5f) {
                bar += NextFraction(generator) < 2.0f / 3.0f ? step : -step;
            } else if (bar < 1.0f) {
                bar += NextFraction(generator) < 1.0f / 3.0f ? step : -step;
            } else {
                bar -= step;
            }
            bar = std::clamp(bar, 0.0f, 1.0f);
        }
    }
}

// Draws the icons in a column 70 units apart, at 60, 130, 200 and so on from the top, each in a
// fixed row, so that one appearing does not move the others.
void KX_HUD::RenderSpeechIcons() {
    if (!IsElementDrawn(kElementSpeechIcons)) {
        return;
    }
    const bool multiplayer = KX_Settings::s_eGameType == 1;
    for (uint32_t speaker = 0; speaker < kNumSpeakers; ++speaker) {
        const bool chipSpeaker = speaker < kNumSpeakers - 1;
        const uint32_t chip = chipSpeaker ? g_auSpeakerChips[speaker] : 0;
        Tavik_Vector_2 position = g_xChipIconPos;
        if (multiplayer) {
            // No faces in a multiplayer game: only the chips' extras, one row higher, and nothing while
            // an EMP breaks the HUD.
            if (m_bEMPActive) {
                continue;
            }
            position.y += 70.0f * (static_cast<float>(speaker) - 1.0f);
            if (chipSpeaker) {
                RenderChipExtras(chip, Tavik_Vector_2(position.x - 28.0f, position.y), m_xOutlineColour.a);
            }
            continue;
        }
        position.y += 70.0f * static_cast<float>(speaker);
        // Values from 1 to 2 are the holding time and are drawn solid; below 1 the visibility is
        // the opacity.
        const float visibility = std::clamp(m_afIconVisibility[speaker], 0.0f, 1.0f);
        if (visibility <= 0.0f) {
            continue;
        }
        if (m_bEMPActive) {
            RenderDistortedElement(position, kChipFlags, 0, 1, 2);
            continue;
        }
        const Tavik_RGBA colour = WithAlpha(m_xOutlineColour, m_xOutlineColour.a * visibility);
        KX_HUD_System::RenderHUDTile(position, 0, kChipFlags, colour);
        if (chipSpeaker) {
            const Tavik_Vector_2 face = position + g_xChipSkullOffset;
            KX_HUD_System::RenderHUDTile(face, kChipFaces[speaker], kChipFlags, colour);
            KX_HUD_System::RenderHUDTile(face + Tavik_Vector_2(0.0f, 12.0f), 3, kChipFlags, colour);
            KX_HUD_System::RenderHUDTile(face + Tavik_Vector_2(0.0f, 25.5f), 7, kChipFlags, colour);
            RenderChipExtras(chip, Tavik_Vector_2(position.x + 85.0f, position.y), visibility);
        } else {
            KX_HUD_System::RenderHUDTile(Tavik_Vector_2(position.x + 22.5f, position.y), kChipFaces[speaker],
                                         kChipFlags, colour);
        }
        KX_HUD_System::RenderHUDTile(position + g_xChipTextOffset, kChipNamePlates[speaker], kChipFlags, colour);
        const Tavik_RGBA barColour(1.0f, 0.8f, 0.8f, colour.a);
        for (uint32_t bar = 0; bar < kNumSpeechBars; ++bar) {
            // The bars go from right to left, 5 units apart. A height of 0.25 cuts away 0.75 of
            // the tile.
            const Tavik_Vector_2 at(position.x - 5.5f - 5.0f * static_cast<float>(bar), position.y - 6.5f);
            KX_HUD_System::RenderClippedHUDTile(at, 9, 0.0f, 1.0f - m_aafSpeechBars[speaker][bar], 0x106009,
                                                barColour, 1.0f);
        }
    }
}

// Draws the small device display beside a chip: the decoy's gauge, the mines' state or the planted
// turret. The alpha passed in is multiplied by the outline's own, so it follows the HUD's fade.
void KX_HUD::RenderChipExtras(uint32_t chip, const Tavik_Vector_2& position, float alpha) const {
    if (m_pxOwner == nullptr) {
        return;
    }
    const Tavik_RGBA colour = WithAlpha(m_xOutlineColour, m_xOutlineColour.a * alpha);
    if (chip == KX_BIOCHIP_ZORU) {
        if (m_pxOwner->GetPlayerState() != KX_PLAYER_STATE_HOLO_DECOY &&
            m_pxOwner->GetHoloDecoyMode() != KX_ClientActor_Player::kDecoyModeReturning) {
            return;
        }
        KX_HUD_System::RenderHUDTile(position, 14, kChipFlags, colour);
        const KX_HUD_TILE gauge =
            m_pxOwner->TestPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning) ? 17 : 18;
        // With 3 seconds left of a 10 second lifetime this is 0.3. The first draw cuts away 0.7
        // and leaves the bright part; the second cuts 0.3 from the other end and fills the rest at
        // a quarter of the opacity.
        const float left = m_pxOwner->m_fHoloDecoyTimeLeft / KX_ClientActor_Player::s_fHoloDecoyLifetime;
        KX_HUD_System::RenderClippedHUDTile(position, gauge, 0.0f, 1.0f - left, 0x106009, colour, 1.0f);
        KX_HUD_System::RenderClippedHUDTile(position, gauge, 0.0f, left, 0x206009,
                                            WithAlpha(colour, 0.25f * colour.a), 1.0f);
    } else if (chip == KX_BIOCHIP_DAZIDI) {
        // Placed mines: the place tile, or the detonate tile while the player's remote detonation runs,
        // blinking while a blast is on its way.
        if (m_pxOwner->TestPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced) && m_fMineCountdown <= 0.0f) {
            // The backing tile stays steady while the sign on it blinks, so the place remains
            // visible in the dark half.
            KX_HUD_System::RenderHUDTile(position, 14, kChipFlags, colour);
            if (m_fMineBlinkPhase > 0.0f) {
                KX_HUD_System::RenderHUDTile(position, m_pxOwner->m_fRemoteDetonationTime > 0.0f ? 20 : 19,
                                             kChipFlags, colour);
            }
        }
    }
    if (chip == KX_BIOCHIP_DODEZA && !m_pxOwner->IsCarryingChip(KX_BIOCHIP_DODEZA)) {
        // The rifle planted as a turret: up while it is activated, folded otherwise (the last turret
        // listed decides).
        const KX_ClientActor_DodezaTurret* turret = nullptr;
        for (Tavik_Hashed_List_It<KX_ClientActor_DodezaTurret> it(KX_ClientActor_DodezaTurret::s_xList, false);
             !it.Done(); it.Next(false)) {
            turret = it.GetCurrent();
        }
        // With no turret in the list even the backing tile is left out.
        if (turret != nullptr) {
            KX_HUD_System::RenderHUDTile(position, 14, kChipFlags, colour);
            KX_HUD_System::RenderHUDTile(position, turret->IsActivated() ? 15 : 16, kChipFlags, colour);
        }
    }
}
