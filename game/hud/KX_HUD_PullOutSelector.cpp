/*
 * Slides out two HUD bars from which the player picks a grenade type or a weapon. The shared base
 * holds the moving length, the highlight and the fade levels, while each subclass supplies the
 * items, their visibility, the browse keys and the effect of a choice. A subclass Update first
 * checks whether browsing is allowed and handles the direct keys, then calls the base Update,
 * which refreshes the target length before it reads presses and moves the slide. Render draws what
 * Update left behind. Items are known by index throughout, so a subclass's tables must keep one
 * common order.
 */
#include "game/hud/KX_HUD_PullOutSelector.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

// Multiplied by the target length to give the slide speed, so a long bar and a short one take
// equally long: 10 times the length per unit of time covers the whole length in 0.1 units.
constexpr float kSizeSpeedFactor = 10.0f;
// Change of an item's level per unit of frame time: from 0 to the idle 0.5 takes 0.0625 units,
// from 0 to the highlighted 1.0 takes 0.125.
constexpr float kLevelSpeed = 8.0f;
constexpr float kItemGap = 4.0f;
constexpr float kBarEnds = 12.0f;
// The entries here and the bare numbers passed to EntryPressed are slots of the profile's key
// configuration, not key codes, so rebinding a key needs no change in this code.
constexpr uint32_t kEntrySelect = 18;
constexpr uint32_t kEntryAltSelect = 9;
constexpr uint32_t kEntryGrenadeSelect = 19;
constexpr uint32_t kEntryCancel = 37;
// The horizontal pieces serve twice, for a horizontal bar and for the name plate behind an item's
// label.
constexpr KX_HUD_TILE kTileRightPiece = 110;
constexpr KX_HUD_TILE kTileBottomPiece = 108;
constexpr KX_HUD_TILE kTileLeftArc = 109;
constexpr KX_HUD_TILE kTileTopArc = 107;
constexpr KX_HUD_TILE kTileMiddleHorizontal = 112;
constexpr KX_HUD_TILE kTileMiddleVertical = 111;
// The name plate is 1.25 lines of the menu font high; its text is right-aligned and centred on the
// label point.
constexpr float kLabelLines = 1.25f;
// The callers of RenderNameLabel have already converted the point and scaled their offsets, so the
// plate's tiles must not be converted or scaled again.
constexpr uint32_t kLabelPlacement = KX_HUD_System::ABSOLUTE | KX_HUD_System::NO_SCALE;
constexpr uint32_t kLabelTextFormat = Tavik_Font_System::FORMAT_RIGHT_ALIGN | Tavik_Font_System::FORMAT_CENTRE_Y;
// Two bits, tested with a plain non-zero check, so either of them alone allows grenade browsing.
constexpr uint32_t kActionGrenadeBrowse = 0x10 | 0x2000;
constexpr uint32_t kActionWeaponBrowse = 0x4000;
// GetTakeFocusObject is compared with this value; anything else counts as a focused object, which
// blocks an open bar and keeps the weapon bar from opening.
constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kRifle = 3;
constexpr uint32_t kRifleSniper = 4;
constexpr uint32_t kPistol = 8;
// The rifle's states while it changes the attachment below its barrel.
constexpr uint32_t kRifleStateSwapping = 7;
constexpr uint32_t kRifleStateSwapped = 8;

void PlaySound(uint32_t sound) { Tavik_Sound_System::PlayOneShotSound(sound, nullptr, -1.0f, -1.0f, 1.0f, 1.0f); }

bool IsInGamePageOpen() { return Tavik_MenuSystem::GetLayer(1) != nullptr; }

// A missing owner or inventory counts as zero, so the items that depend on a count are hidden
// instead of causing a null access.
uint32_t InventoryCount(const KX_ClientActor_Player* owner, uint32_t item) {
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    return inventory != nullptr ? inventory->GetNumInInventory(item) : 0u;
}

}  // namespace

// ---- The bar ---------------------------------------------------------------------------------------

KX_HUD_PullOutSelector::KX_HUD_PullOutSelector(KX_HUD* hud, const int32_t* items, int32_t count)
    : m_pxHUD(hud), m_iItemCount(count), m_piItems(items) {
    // The trailing parentheses start the levels at zero. A failed allocation leaves null instead
    // of throwing, which is why the loops over the levels test the pointer. The item list is only
    // pointed to, so it must outlive the bar; both subclasses pass static arrays.
    m_afItemLevels = new (std::nothrow) float[static_cast<size_t>(count)]();
}

// Only the levels belong to the bar. The HUD and the item list are borrowed and must not be freed
// here.
KX_HUD_PullOutSelector::~KX_HUD_PullOutSelector() { delete[] m_afItemLevels; }

KX_ClientActor_Player* KX_HUD_PullOutSelector::Owner() const {
    return m_pxHUD != nullptr ? m_pxHUD->GetOwner() : nullptr;
}

const KX_PlayerProfile* KX_HUD_PullOutSelector::Profile() const {
    return m_pxHUD != nullptr ? m_pxHUD->GetProfile() : nullptr;
}

// True only in the frame in which the bound key goes down: it must be set in the current input and
// clear in the previous one, so holding a key gives a single press. An entry or key outside its
// table reads as not pressed, which also protects the array accesses.
bool KX_HUD_PullOutSelector::EntryPressed(uint32_t entry) const {
    const KX_PlayerProfile* const profile = Profile();
    if (profile == nullptr || entry >= KX_PlayerKeyConfig::kNumSlots) {
        return false;
    }
    const uint32_t key = profile->GetKeyConfig().m_auKeys[entry];
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

// Length of the item's icon along the bar. An icon without tile dimensions gives 0, so the item
// still takes up its gap in the bar.
float KX_HUD_PullOutSelector::ItemLength(int32_t item) const {
    float width = 0.0f, height = 0.0f, du = 0.0f, dv = 0.0f;
    if (!KX_HUD_System::GetTileDimensions(GetItemIcon(item), width, height, du, dv, false)) {
        return 0.0f;
    }
    return m_bHorizontal ? width : height;
}

bool KX_HUD_PullOutSelector::GetSelectPressed() {
    if (Owner() == nullptr || Profile() == nullptr) {
        return false;
    }
    return EntryPressed(kEntrySelect) || EntryPressed(kEntryAltSelect);
}

// Starts the slide but does not move the bar; Update does that from the speed set here. The target
// length must be up to date first, because the speed is derived from it: a target of 84 gives a
// speed of 840. The levels restart at zero so that the icons fade in again.
void KX_HUD_PullOutSelector::Open() {
    m_bClosing = false;
    m_fSizeSpeed = kSizeSpeedFactor * m_fTargetSize;
    for (int32_t item = 0; item < m_iItemCount && m_afItemLevels != nullptr; ++item) {
        m_afItemLevels[item] = 0.0f;
    }
    PlaySound(kSoundOpenClose);
}

// Only reverses the slide. The bar stays partly visible until Update has run it down to the shut
// size and cleared the closing flag, so callers test IsClosing first to avoid restarting the slide
// and repeating the sound.
void KX_HUD_PullOutSelector::Close() {
    m_bClosing = true;
    m_fSizeSpeed = -kSizeSpeedFactor * m_fTargetSize;
    PlaySound(kSoundOpenClose);
}

// Steps forward past hidden items and wraps at the end: with five items, the highlight on 3 and 4
// hidden, it lands on 0. The step count bounds the search, so if no other item is visible it comes
// back to where it began and makes no sound.
void KX_HUD_PullOutSelector::HighlightNextItem() {
    const int32_t before = m_iHighlighted;
    for (int32_t step = 0; step < m_iItemCount; ++step) {
        m_iHighlighted = (m_iHighlighted + 1) % m_iItemCount;
        if (!ShouldHideItem(m_iHighlighted)) {
            break;
        }
    }
    if (m_iHighlighted != before) {
        PlaySound(kSoundMove);
    }
}

void KX_HUD_PullOutSelector::HighlightPrevItem() {
    const int32_t before = m_iHighlighted;
    for (int32_t step = 0; step < m_iItemCount; ++step) {
        // The wrap is written out because -1 % count is -1 in C++, which would be an invalid
        // index.
        m_iHighlighted = m_iHighlighted == 0 ? m_iItemCount - 1 : m_iHighlighted - 1;
        if (!ShouldHideItem(m_iHighlighted)) {
            break;
        }
    }
    if (m_iHighlighted != before) {
        PlaySound(kSoundMove);
    }
}

// The length with every visible item shown. Three icons of 20 units give 12 + 3 * (20 + 4) = 84.
// RenderItem moves its cursor by the same length and gap, so the two must change together.
float KX_HUD_PullOutSelector::CalculateMaxSize() {
    float size = kBarEnds;
    for (int32_t item = 0; item < m_iItemCount; ++item) {
        if (!ShouldHideItem(item)) {
            size += ItemLength(item) + kItemGap;
        }
    }
    return size;
}

// Adds the tile alignment that suits the screen side the bar is anchored to. Along the bar the
// tiles align to an edge, so that pieces can be laid end to end; across it they are centred. A
// horizontal bar from the bottom right, for example, gets RIGHT_EDGE and CENTRE_Y. Centre anchors
// are treated like left or top.
uint32_t KX_HUD_PullOutSelector::GetRenderFlags(bool horizontal) const {
    uint32_t flags = m_uFlags;
    if ((m_uFlags & KX_HUD_System::FROM_RIGHT) != 0) {
        flags |= horizontal ? KX_HUD_System::RIGHT_EDGE : KX_HUD_System::CENTRE_X;
    } else if ((m_uFlags & (KX_HUD_System::FROM_LEFT | KX_HUD_System::FROM_CENTRE_X)) != 0) {
        flags |= horizontal ? KX_HUD_System::LEFT_EDGE : KX_HUD_System::CENTRE_X;
    }
    if ((m_uFlags & KX_HUD_System::FROM_BOTTOM) != 0) {
        flags |= horizontal ? KX_HUD_System::CENTRE_Y : KX_HUD_System::BOTTOM_EDGE;
    } else if ((m_uFlags & (KX_HUD_System::FROM_TOP | KX_HUD_System::FROM_CENTRE_Y)) != 0) {
        flags |= horizontal ? KX_HUD_System::CENTRE_Y : KX_HUD_System::TOP_EDGE;
    }
    return flags;
}

// Runs one frame of input and animation. The sign of the size speed is the animation state:
// positive grows, negative shrinks, zero rests. The order matters, since the target length must be
// fresh before a press can open the bar, and choices must be read before the bar moves.
void KX_HUD_PullOutSelector::Update() {
    if (m_pxHUD != nullptr && m_pxHUD->IsPullOutMenuActive() && !IsOpen()) {
        return;  // the other selector has the input
    }
    // Returning here freezes the bar as it stands, idle clock included, so it carries on from the
    // same length once the page or cutscene is over.
    if (IsInGamePageOpen() || Tavik_Render::s_bCutsceneHasCameraControl) {
        return;
    }
    KX_ClientActor_Player* const owner = Owner();
    const bool blocked = (m_pxHUD != nullptr && m_pxHUD->IsBiochipMenuActive()) ||
                         (owner != nullptr && (owner->IsDead() || owner->GetTakeFocusObject() != kNoGuid));
    if (blocked) {
        // A shut bar that is blocked has nothing to animate. An open one goes on through the rest
        // of the update, because that is what slides it shut.
        if (!IsOpen()) {
            return;
        }
        if (!IsClosing()) {
            Close();
        }
    }
    // Recomputed on each update because visibility depends on inventory and equipment, which can
    // change while the bar is out.
    m_fTargetSize = CalculateMaxSize();
    if (IsOpen() && m_fTargetSize != m_fCurrentSize && m_fSizeSpeed == 0.0f) {
        // Items that appear or vanish while open make the bar grow or shrink.
        m_fSizeSpeed = kSizeSpeedFactor * m_fTargetSize * (m_fTargetSize > m_fCurrentSize ? 1.0f : -1.0f);
    }
    // The HUD breaking up under an EMP snaps the bar shut at once, without the closing slide or sound.
    if (m_pxHUD != nullptr && m_pxHUD->GetEMPOnsetTimer() > 0.0f) {
        m_fCurrentSize = s_fMinSize;
        m_fSizeSpeed = 0.0f;
        m_bClosing = false;
        return;
    }
    // A blocked bar is closing by now: a browse press may still move its highlight, but nothing chooses.
    if (GetNextItemPressed()) {
        m_fIdleTime = 0.0f;
        if (m_fSizeSpeed == 0.0f && m_fCurrentSize < m_fTargetSize) {
            Open();
        } else if (m_fCurrentSize > s_fMinSize) {
            HighlightNextItem();
        }
    }
    // Unlike the next key, this one cannot open a shut bar; it only moves the highlight of one
    // already out.
    if (GetPrevItemPressed()) {
        m_fIdleTime = 0.0f;
        if (m_fCurrentSize > s_fMinSize) {
            HighlightPrevItem();
        }
    }
    if (IsOpen() && !IsClosing() && Profile() != nullptr) {
        // Leaving the bar alone for longer than kIdleSelectTime counts as choosing the highlighted
        // item. A choice also wins over a cancel pressed in the same frame.
        const bool choose = GetSelectPressed() || m_fIdleTime > kIdleSelectTime;
        const bool cancel = EntryPressed(kEntryCancel);
        if (choose || cancel) {
            Close();
            // The fire key has to be tested in here, before the input copy below, because
            // EntryPressed can no longer see any new press once both input arrays are equal.
            if (choose) {
                SelectItem(m_iHighlighted);
                // Chosen with the fire key: that press must not also fire.
                if (owner != nullptr && EntryPressed(kEntryAltSelect)) {
                    owner->SetPlayerFlag(KX_ClientActor_Player::kFlagFireSuppressedUntilRelease, true);
                }
            }
            // The press is consumed, so nothing else acts on it this frame.
            std::memcpy(Tavik_UserInput::PreviousInput, Tavik_UserInput::CurrentInput,
                        sizeof Tavik_UserInput::PreviousInput);
        }
    }
    // The idle clock follows game time while the slide and fades follow frame time. It also runs
    // while the bar is shut, which does no harm because the press that opens the bar resets it.
    m_fIdleTime += Tavik_Timers::s_fGameTime;

    const float frameTime = Tavik_Timers::s_fFrameTime;
    // The last step is clamped to the target exactly, so that the comparison of current and target
    // length above sees them as equal and does not start another resize.
    if (m_fSizeSpeed > 0.0f && m_fCurrentSize < m_fTargetSize) {
        m_fCurrentSize += m_fSizeSpeed * frameTime;
        if (m_fCurrentSize >= m_fTargetSize) {
            m_fCurrentSize = m_fTargetSize;
            m_fSizeSpeed = 0.0f;
        }
    } else if (m_fSizeSpeed < 0.0f && m_fCurrentSize > s_fMinSize) {
        // Closing runs down to the shut size; a bar shrinking while open (an item vanished) stops at its
        // new length instead of collapsing.
        const float floor = m_bClosing ? s_fMinSize : std::max(s_fMinSize, m_fTargetSize);
        m_fCurrentSize += m_fSizeSpeed * frameTime;
        if (m_fCurrentSize <= floor) {
            m_fCurrentSize = floor;
            m_fSizeSpeed = 0.0f;
            m_bClosing = false;
        }
    } else if (m_fSizeSpeed != 0.0f) {
        m_fSizeSpeed = 0.0f;
    }

    // Levels drive both the opacity and the size of the icons. While the bar grows they rise
    // towards 1.0 for the highlight and 0.5 for the others; while it shrinks they all fall towards
    // 0.
    for (int32_t item = 0; item < m_iItemCount && m_afItemLevels != nullptr; ++item) {
        float& level = m_afItemLevels[item];
        const float goal = item == m_iHighlighted ? 1.0f : 0.5f;
        if (m_fSizeSpeed > 0.0f) {
            if (level < goal) {
                level = std::clamp(level + kLevelSpeed * frameTime, 0.0f, goal);
            }
        } else if (m_fSizeSpeed < 0.0f) {
            if (level > 0.0f) {
                level = std::clamp(level - kLevelSpeed * frameTime, 0.0f, 1.0f);
            }
        } else if (item == m_iHighlighted) {
            level = 1.0f;
        } else if (level >= 0.5f) {
            level = std::max(0.5f, level - kLevelSpeed * frameTime);
        } else {
            level = 0.5f;
        }
    }
}

// Draws one icon and moves the shared cursor past it. Hidden items, and those that do not fit yet,
// leave the cursor alone.
void KX_HUD_PullOutSelector::RenderItem(int32_t item, Tavik_Vector_2& cursor, uint32_t flags) {
    if (ShouldHideItem(item)) {
        return;
    }
    const float length = ItemLength(item);
    const float along = m_bHorizontal ? cursor.x - m_xOrigin.x : cursor.y - m_xOrigin.y;
    // An icon appears only once the bar is long enough to hold it whole: one of length 20 that
    // starts 30 from the origin waits until the bar measures 50. This makes the icons come out one
    // after another during the slide.
    if (along + length > m_fCurrentSize) {
        return;
    }
    // The centre-aligned position is kept in copies, so that the icon grows and shrinks about its
    // middle while the caller's cursor and flags stay edge-aligned for the next item.
    Tavik_Vector_2 centred = cursor;
    uint32_t centredFlags = flags;
    KX_HUD_System::ConvertToCentreAlignedCoords(centred, GetItemIcon(item), centredFlags, Tavik_Vector_2(1.0f, 1.0f));
    Tavik_RGBA colour = m_pxHUD != nullptr ? m_pxHUD->GetOutlineColour() : Tavik_RGBA(1, 1, 1, 1);
    const float level = GetItemLevel(item);
    colour.a = level;
    // The scale follows the level: 0.85 at level 0, 0.95 at 0.5 and 1.05 at 1.0, so the
    // highlighted icon is a little larger than the others.
    KX_HUD_System::RenderHUDTile(centred, GetItemIcon(item), centredFlags, colour, 0.95f + 0.1f * (level - 0.5f) / 0.5f);
    if (m_bHorizontal) {
        cursor.x += length + kItemGap;
    } else {
        cursor.y += length + kItemGap;
    }
}

// Limited to a fully open bar, so the name does not jump about while the bar slides.
bool KX_HUD_PullOutSelector::ShowsLabel(int32_t item) {
    return IsFullyOpen() && item == m_iHighlighted && !ShouldHideItem(item);
}

// Works out the scale that makes the plate's cap as high as the plate should be: a line height of
// 20 and a cap height of 50 give 1.25 * 20 / 50 = 0.5. The cap sizes are returned unscaled, so
// callers multiply them by the scale. It returns false when the cap tile is unusable, and the
// outputs must not be used then.
bool KX_HUD_PullOutSelector::GetLabelScale(float& scale, float& capWidth, float& capHeight) {
    float du = 0.0f, dv = 0.0f;
    if (KX_HUD_System::GetTileInfo(kTileRightPiece) == nullptr ||
        !KX_HUD_System::GetTileDimensions(kTileRightPiece, capWidth, capHeight, du, dv, false) || !(capHeight > 0.0f)) {
        return false;
    }
    // The font height is that of the current font, so the menu font has to be selected before it
    // is measured.
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
    const float lineHeight = Tavik_Font_System::GetFontHeight() * KX_Menus::s_fFontScale;
    scale = kLabelLines * lineHeight / capHeight;
    return true;
}

// Lays the plate around text that ends at the point: the middle tile is stretched to the text's
// width, one cap starts at the point and the other ends where the text begins. With the point at x
// 500, a text 120 wide and a middle tile 8 wide, the middle is stretched 15 times and covers 380
// to 500. The menu font must already be set, as RenderNameLabel does.
void KX_HUD_PullOutSelector::RenderTextBG(float textWidth, const Tavik_Vector_2& point, bool horizontal) {
    if (!horizontal) {
        return;  // every label lies along x
    }
    float middleWidth = 0.0f, middleHeight = 0.0f, du = 0.0f, dv = 0.0f;
    if (KX_HUD_System::GetTileInfo(kTileMiddleHorizontal) == nullptr ||
        !KX_HUD_System::GetTileDimensions(kTileMiddleHorizontal, middleWidth, middleHeight, du, dv, false) ||
        !(middleWidth > 0.0f) || !(middleHeight > 0.0f)) {
        return;
    }
    const float lineHeight = Tavik_Font_System::GetFontHeight() * KX_Menus::s_fFontScale;
    const float scaleY = kLabelLines * lineHeight / middleHeight;
    const Tavik_RGBA colour = m_pxHUD != nullptr ? m_pxHUD->GetOutlineColour() : Tavik_RGBA(1, 1, 1, 1);
    KX_HUD_System::RenderHUDTile(point, kTileMiddleHorizontal,
                                 kLabelPlacement | KX_HUD_System::RIGHT_EDGE | KX_HUD_System::CENTRE_Y, colour,
                                 Tavik_Vector_2(textWidth / middleWidth, scaleY));
    KX_HUD_System::RenderHUDTile(point, kTileRightPiece,
                                 kLabelPlacement | KX_HUD_System::LEFT_EDGE | KX_HUD_System::CENTRE_Y, colour, scaleY);
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(point.x - textWidth, point.y), kTileLeftArc,
                                 kLabelPlacement | KX_HUD_System::RIGHT_EDGE | KX_HUD_System::CENTRE_Y, colour, scaleY);
}

void KX_HUD_PullOutSelector::RenderNameLabel(int32_t nameId, const Tavik_Vector_2& point) {
    const char16_t* const name = Tavik_LocalisedText::GetString(nameId);
    if (name == nullptr) {
        return;
    }
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
    const float fontScale = KX_Menus::s_fFontScale;
    // The width is measured with the same font and scale as the print below, otherwise the plate
    // would not match the name. The plate goes first so that the letters lie on top of it.
    RenderTextBG(Tavik_Font_System::GetWidthOfString(name, fontScale), point, true);
    Tavik_Render::Platform_FlushDisplay();
    const Tavik_RGBA colour = m_pxHUD != nullptr ? m_pxHUD->GetTextColour() : Tavik_RGBA(1, 1, 1, 1);
    // Centred on the plate: a line of the font fills the plate to within a pixel of its rim on either
    // side, so a name printed a unit lower stood its letters on the rim's bottom line.
    Tavik_Font_System::Print(point.x, point.y, fontScale, KX_HUD_System::PackColour(colour), kLabelTextFormat, name);
}

// Lays the start piece, as many whole middle pieces as fit, one clipped piece for the remainder
// and the end piece, then the icons over them. If one of the three tiles is missing, neither the
// bar nor its icons are drawn.
void KX_HUD_PullOutSelector::Render() {
    if (m_fCurrentSize <= s_fMinSize && m_fSizeSpeed == 0.0f) {
        return;
    }
    const uint32_t flags = GetRenderFlags(m_bHorizontal);
    const Tavik_RGBA colour = m_pxHUD != nullptr ? m_pxHUD->GetOutlineColour() : Tavik_RGBA(1, 1, 1, 1);
    const KX_HUD_TILE start = m_bHorizontal ? kTileRightPiece : kTileBottomPiece;
    const KX_HUD_TILE middle = m_bHorizontal ? kTileMiddleHorizontal : kTileMiddleVertical;
    const KX_HUD_TILE end = m_bHorizontal ? kTileLeftArc : kTileTopArc;
    float startW = 0.0f, startH = 0.0f, middleW = 0.0f, middleH = 0.0f, du = 0.0f, dv = 0.0f;
    if (KX_HUD_System::GetTileInfo(start) == nullptr || KX_HUD_System::GetTileInfo(middle) == nullptr ||
        KX_HUD_System::GetTileInfo(end) == nullptr) {
        return;
    }
    KX_HUD_System::GetTileDimensions(start, startW, startH, du, dv, true);
    KX_HUD_System::GetTileDimensions(middle, middleW, middleH, du, dv, true);
    Tavik_Vector_2 cursor = m_xOrigin;
    KX_HUD_System::RenderHUDTile(cursor, start, flags, colour, 1.0f);
    const float startLength = m_bHorizontal ? startW : startH;
    const float pieceLength = m_bHorizontal ? middleW : middleH;
    (m_bHorizontal ? cursor.x : cursor.y) += startLength;
    // The two end pieces stand for the shut size, so only the length beyond it is filled with
    // middle pieces.
    float rest = m_fCurrentSize - s_fMinSize;
    // The bar is as long as its icons, whose sizes come from a tile file: its whole pieces are counted
    // (and held to a run's bound) before they are laid, so a piece too small to shorten the rest still
    // ends the bar. A bar cut short by the bound gets no clipped piece.
    const int32_t pieces = Tavik_Maths::WholeStepsWithin(rest, pieceLength, KX_HUD_System::kMaxPiecesInRun);
    for (int32_t piece = 0; piece < pieces; ++piece) {
        KX_HUD_System::RenderHUDTile(cursor, middle, flags, colour, 1.0f);
        (m_bHorizontal ? cursor.x : cursor.y) += pieceLength;
        rest -= pieceLength;
    }
    if (pieceLength > 0.0f && rest > 0.0f && rest < pieceLength) {
        // The cut is the share of the piece to leave out. With 50 to fill and pieces of 16, three
        // whole ones leave 2, so the cut is 1 - 2 / 16 = 0.875.
        const float cut = 1.0f - rest / pieceLength;
        if (m_bHorizontal) {
            KX_HUD_System::RenderClippedHUDTile(cursor, middle, cut, 0.0f, flags | KX_HUD_System::CLIP_LEFT, colour, 1.0f);
        } else {
            KX_HUD_System::RenderClippedHUDTile(cursor, middle, 0.0f, cut, flags | KX_HUD_System::CLIP_TOP, colour, 1.0f);
        }
        (m_bHorizontal ? cursor.x : cursor.y) += rest;
    }
    KX_HUD_System::RenderHUDTile(cursor, end, flags, colour, 1.0f);
    // The icons get a cursor of their own, starting half the shut size in from the origin. It is
    // passed by reference through all the items, each drawn icon moving it on for the next.
    Tavik_Vector_2 itemCursor = m_xOrigin;
    (m_bHorizontal ? itemCursor.x : itemCursor.y) += s_fMinSize * 0.5f / KX_HUD_System::s_xGraphicScale.x;
    for (int32_t item = 0; item < m_iItemCount; ++item) {
        RenderItem(item, itemCursor, flags);
    }
}

// ---- Grenades ----------------------------------------------------------------------------------------

const int32_t KX_HUD_GrenadeSelector::s_iItemList[5] = {0x8002, 0x801E, 0x802F, 0x802E, 0x8014};
// The item types, icons and names share one index, and the cases in ShouldHideItem and the direct
// keys in Update follow it as well. A new or moved item needs the same change in all of them, and
// in the counts of 5.
const KX_HUD_TILE KX_HUD_GrenadeSelector::s_xIconList[5] = {77, 82, 86, 78, 89};
const int32_t KX_HUD_GrenadeSelector::s_iNameList[5] = {230, 231, 262, 261, 251};

KX_HUD_GrenadeSelector::KX_HUD_GrenadeSelector(KX_HUD* hud) : KX_HUD_PullOutSelector(hud, s_iItemList, 5) {}

KX_HUD_TILE KX_HUD_GrenadeSelector::GetItemIcon(int32_t item) const {
    return item >= 0 && item < 5 ? s_xIconList[item] : KX_HUD_System::kNoTile;
}

// Item 0 is shown even without an owner, so the bar has at least one entry and the highlight
// search can find a visible item. The others appear only while the player carries some.
bool KX_HUD_GrenadeSelector::ShouldHideItem(int32_t item) {
    const KX_ClientActor_Player* const owner = Owner();
    switch (item) {
        case 0: return false;
        case 1: return InventoryCount(owner, 29) == 0;
        case 2: return InventoryCount(owner, 31) == 0;
        case 3: return InventoryCount(owner, 33) == 0;
        case 4: return InventoryCount(owner, KX_Player_Dazidi::INV_MICRO_MINE) == 0;
        default: return true;
    }
}

// Adds one more key that chooses, on top of the base's two.
bool KX_HUD_GrenadeSelector::GetSelectPressed() {
    return KX_HUD_PullOutSelector::GetSelectPressed() || EntryPressed(kEntryGrenadeSelect);
}

bool KX_HUD_GrenadeSelector::GetNextItemPressed() {
    const KX_ClientActor_Player* const owner = Owner();
    return owner != nullptr && (owner->GetAllowedControlsFlags() & kActionGrenadeBrowse) != 0 && EntryPressed(47);
}

bool KX_HUD_GrenadeSelector::GetPrevItemPressed() {
    const KX_ClientActor_Player* const owner = Owner();
    return owner != nullptr && (owner->GetAllowedControlsFlags() & kActionGrenadeBrowse) != 0 && EntryPressed(48);
}

// Takes effect at once on the player and does not touch the bar, so the direct keys can use it
// while the bar is shut. Choosing item 4 also clears the two hints numbered 103 and 104.
void KX_HUD_GrenadeSelector::SelectItem(int32_t item) {
    if (item == 4 && m_pxHUD != nullptr) {
        m_pxHUD->RemoveHintMessage(103, false, false);
        m_pxHUD->RemoveHintMessage(104, false, false);
    }
    if (KX_ClientActor_Player* const owner = Owner()) {
        owner->SetSelectedGrenadeType(static_cast<uint32_t>(GetItemType(item)));
    }
}

void KX_HUD_GrenadeSelector::Open() {
    KX_HUD_PullOutSelector::Open();
    // The slide has started by now; the early return below only skips moving the highlight to the
    // player's current grenade, so it stays where it was last. The same happens when no item
    // matches the selected type.
    const KX_ClientActor_Player* const owner = Owner();
    if (owner == nullptr || owner->IsSniping() || owner->IsAimingGrenade() || owner->IsAimingMines() ||
        owner->TestPlayerFlag(KX_ClientActor_Player::kFlagUseRequested)) {
        return;
    }
    for (int32_t item = 0; item < m_iItemCount; ++item) {
        if (static_cast<uint32_t>(s_iItemList[item]) == owner->GetSelectedGrenadeType()) {
            m_iHighlighted = item;
            break;
        }
    }
    if (m_pxHUD != nullptr && m_pxHUD->HasSeenHint(48)) {
        m_pxHUD->RemoveHintMessage(50, false, false);
    }
}

void KX_HUD_GrenadeSelector::Update() {
    const KX_ClientActor_Player* const owner = Owner();
    // Sniping and aiming keep an open bar from closing even when the browse action is not allowed.
    // The next and previous keys still test the action themselves, so in those states only the
    // direct keys are sure to work.
    const bool browsing = owner != nullptr && (owner->IsSniping() || owner->IsAimingGrenade() || owner->IsAimingMines() ||
                                               (owner->GetAllowedControlsFlags() & kActionGrenadeBrowse) != 0);
    if (!browsing) {
        if (!IsOpen()) {
            return;  // not even the bar's own update
        }
        if (!IsClosing()) {
            Close();
        }
    }
    // The direct keys choose at once, also while a bar that lost its browsing closes.
    if (Profile() != nullptr) {
        int32_t chosen = -1;
        // Indexed by item, hence the order: entry 58 picks item 2 and entry 57 picks item 3. Item
        // 4 has no direct key. If several go down in one frame, the last item in the list wins.
        const uint32_t entries[4] = {55, 56, 58, 57};
        for (int32_t item = 0; item < 4; ++item) {
            if (EntryPressed(entries[item])) {
                chosen = item;
            }
        }
        // A hidden item is ignored. Moving the highlight along with the choice matters when the
        // bar is open, because a later select or idle timeout would otherwise choose the old
        // highlight again.
        if (chosen >= 0 && !ShouldHideItem(chosen)) {
            m_iHighlighted = chosen;
            SelectItem(chosen);
        }
    }
    KX_HUD_PullOutSelector::Update();
}

void KX_HUD_GrenadeSelector::RenderItem(int32_t item, Tavik_Vector_2& cursor, uint32_t flags) {
    float scale = 0.0f, capWidth = 0.0f, capHeight = 0.0f;
    if (item >= 0 && item < 5 && ShowsLabel(item) && GetLabelScale(scale, capWidth, capHeight)) {
        // The plate sits above the bar's right end, its right cap ending over the bar's corner.
        Tavik_Vector_2 point = m_xOrigin;
        // The origin is converted to screen coordinates first, as the offsets below are in scaled
        // units. The plate's centre goes up by half the bar's height plus half its own: with a cap
        // height of 40, a screen scale of 1.5 and a plate scale of 0.5 that is 30 + 10 = 40.
        KX_HUD_System::ConvertRelativeCoordinates(point, m_uFlags);
        point.x -= capWidth * scale;
        point.y -= 0.5f * capHeight * KX_HUD_System::s_xScale.y + 0.5f * capHeight * scale;
        RenderNameLabel(s_iNameList[item], point);
    }
    KX_HUD_PullOutSelector::RenderItem(item, cursor, flags);
}

// ---- Weapons -----------------------------------------------------------------------------------------

const int32_t KX_HUD_WeaponSelector::s_iItemList[6] = {3, 6, 7, 9, 5, 8};
// As with the grenades, the lists here, kCounts in ShouldHideItem and the direct keys in Update
// are matched by index and have to be changed together.
const KX_HUD_TILE KX_HUD_WeaponSelector::s_xIconList[6] = {85, 83, 76, 79, 81, 87};
const int32_t KX_HUD_WeaponSelector::s_iNameList[6] = {677, 679, 681, 680, 682, 678};

KX_HUD_WeaponSelector::KX_HUD_WeaponSelector(KX_HUD* hud) : KX_HUD_PullOutSelector(hud, s_iItemList, 6) {}

KX_HUD_TILE KX_HUD_WeaponSelector::GetItemIcon(int32_t item) const {
    return item >= 0 && item < 6 ? s_xIconList[item] : KX_HUD_System::kNoTile;
}

// An item has to pass up to three tests: the multiplayer choice, the weapon in hand and the
// inventory. The kPistol item skips the first two and needs no count, so it is never hidden and
// the bar is never empty.
bool KX_HUD_WeaponSelector::ShouldHideItem(int32_t item) {
    if (item < 0 || item >= 6) {
        return true;
    }
    const int32_t type = s_iItemList[item];
    const KX_ClientActor_Player* const owner = Owner();
    // In multiplayer the character comes with one attachment, chosen in the lobby.
    if (owner != nullptr && KX_Settings::IsMultiplayerGameType() && type != static_cast<int32_t>(kRifle) &&
        type != static_cast<int32_t>(kPistol)) {
        const KX_PlayerInfo* const record = KX_MP_Scoring::GetPlayerInfo(owner->GetGuid());
        // Indexed by the player record's m_eUnderslungType: choice 2 allows type 7 and hides the
        // other attachments. Without a record the choice becomes -1, which hides them all.
        static const int32_t kAllowedByChoice[4] = {5, 9, 7, 6};
        const int32_t choice = record != nullptr ? record->m_eUnderslungType : -1;
        if (choice < 0 || choice > 3 || kAllowedByChoice[choice] != type) {
            return true;
        }
    }
    const KX_Weapon* const weapon = owner != nullptr ? owner->GetWeapon() : nullptr;
    const uint32_t current = weapon != nullptr ? weapon->GetType() : 0u;
    // Unless one of the two rifle types is in hand, the rifle and its attachments are offered only
    // to a player who carries the KX_BIOCHIP_DODEZA chip. With no owner the current type is 0, so
    // only kPistol remains.
    if (current != kRifle && current != kRifleSniper && static_cast<uint32_t>(type) != kPistol &&
        (owner == nullptr || !owner->IsCarryingChip(KX_BIOCHIP_DODEZA))) {
        return true;
    }
    // Inventory slot to check for each item, in list order; 0 marks the two entries that need no
    // count, kRifle and kPistol.
    static const uint32_t kCounts[6] = {0, 21, 25, 23, 26, 0};
    return kCounts[item] != 0 && InventoryCount(owner, kCounts[item]) == 0;
}

bool KX_HUD_WeaponSelector::GetNextItemPressed() {
    const KX_ClientActor_Player* const owner = Owner();
    return owner != nullptr && (owner->GetAllowedControlsFlags() & kActionWeaponBrowse) != 0 && EntryPressed(45);
}

bool KX_HUD_WeaponSelector::GetPrevItemPressed() {
    const KX_ClientActor_Player* const owner = Owner();
    return owner != nullptr && (owner->GetAllowedControlsFlags() & kActionWeaponBrowse) != 0 && EntryPressed(46);
}

// Turns a choice into requests on the weapons. A type equal to kRifle or kPistol selects the
// weapon itself; any other type is an attachment, which is requested on the rifle whether it is in
// hand or stowed. Without a weapon in hand nothing happens.
void KX_HUD_WeaponSelector::SelectItem(int32_t item) {
    KX_ClientActor_Player* const owner = Owner();
    KX_Weapon* const weapon = owner != nullptr ? owner->GetWeapon() : nullptr;
    if (weapon == nullptr || item < 0 || item >= 6) {
        return;
    }
    const uint32_t type = static_cast<uint32_t>(s_iItemList[item]);
    if (type == kRifle || type == kPistol) {
        // Holstering is requested only when the other weapon is wanted. Picking the one in hand
        // just switches firing back to the main barrel.
        if (weapon->GetType() != type) {
            weapon->RequestHolster();
        }
        // The rifle's own barrel is what fires now.
        owner->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
        return;
    }
    KX_Weapon* rifle = weapon;
    // With kPistol in hand and type 7 chosen, for example, the weapon in hand is asked to holster
    // and the stowed one is taken as the rifle to change.
    if (weapon->GetType() != kRifle) {
        weapon->RequestHolster();
        rifle = owner->GetStowedWeapon();
    }
    // The type test must come before the cast, since static_cast does not check what the object
    // really is. An attachment that is already fitted is not requested again, so only the barrel
    // flag changes.
    if (rifle != nullptr && rifle->GetType() == kRifle) {
        auto* const dodeza = static_cast<KX_Weapon_Dodeza*>(rifle);
        if (dodeza->GetUnderslungWeaponType() != type) {
            dodeza->SetRequestedUnderslung(type);
        }
    }
    // Picking the weapon below the rifle makes the fire key fire it.
    owner->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);
}

// The label has to be placed before the base draws the icon, because the base moves the cursor on
// to the next item.
void KX_HUD_WeaponSelector::RenderItem(int32_t item, Tavik_Vector_2& cursor, uint32_t flags) {
    float scale = 0.0f, capWidth = 0.0f, capHeight = 0.0f;
    if (item >= 0 && item < 6 && ShowsLabel(item) && GetLabelScale(scale, capWidth, capHeight)) {
        // The plate sits left of the bar, level with the item's icon.
        Tavik_Vector_2 point = cursor;
        uint32_t centredFlags = flags;
        KX_HUD_System::ConvertToCentreAlignedCoords(point, GetItemIcon(item), centredFlags, Tavik_Vector_2(1.0f, 1.0f));
        // Uses the flags as changed by the centring call, since they describe how the converted
        // point is aligned.
        KX_HUD_System::ConvertRelativeCoordinates(point, centredFlags);
        float barWidth = 0.0f, barHeight = 0.0f, du = 0.0f, dv = 0.0f;
        KX_HUD_System::GetTileDimensions(kTileMiddleVertical, barWidth, barHeight, du, dv, false);
        // Moves from the icon's centre to the bar's edge, then further left by the scaled cap,
        // because the plate's right cap extends to the right of the point.
        point.x -= 0.5f * barWidth * KX_HUD_System::s_xScale.x + capWidth * scale;
        RenderNameLabel(s_iNameList[item], point);
    }
    KX_HUD_PullOutSelector::RenderItem(item, cursor, flags);
}

// Refuses while the weapon in hand is being drawn, put away or refitted, so that no second change
// can be chosen from the bar in the middle of the first. The direct keys in Update do not pass
// through this test.
bool KX_HUD_WeaponSelector::MayOpen() const {
    const KX_ClientActor_Player* const owner = Owner();
    if (owner == nullptr) {
        return true;
    }
    if (const KX_Weapon* const weapon = owner->GetWeapon()) {
        if (weapon->IsDrawing() || weapon->IsHolstering() || weapon->IsHolstered()) {
            return false;
        }
        const uint32_t type = weapon->GetType();
        const uint32_t state = weapon->GetState();
        if ((type == kRifle || type == kRifleSniper) && (state == kRifleStateSwapping || state == kRifleStateSwapped)) {
            return false;
        }
    }
    return !owner->IsSniping() && !owner->IsAimingGrenade() && !owner->IsAimingMines() &&
           !owner->TestPlayerFlag(KX_ClientActor_Player::kFlagUseRequested) && owner->GetTakeFocusObject() == kNoGuid;
}

void KX_HUD_WeaponSelector::Open() {
    // A refusal leaves length, speed and sound untouched, so the bar stays shut and a later press
    // simply tries again.
    if (!MayOpen()) {
        return;
    }
    KX_HUD_PullOutSelector::Open();
    const KX_ClientActor_Player* const owner = Owner();
    if (owner == nullptr) {
        return;
    }
    const KX_Weapon* const weapon = owner->GetWeapon();
    const uint32_t fitted = owner->GetUnderslungWeaponType();
    // A fitted attachment takes priority over the weapon itself: with type 7 fitted the highlight
    // goes to item 2, and with none fitted and kRifle in hand it goes to item 0. A type that is
    // not in the list, such as kRifleSniper, leaves the highlight where it was.
    const uint32_t wanted = fitted != 0 ? fitted : (weapon != nullptr ? weapon->GetType() : 0u);
    for (int32_t item = 0; item < m_iItemCount; ++item) {
        if (static_cast<uint32_t>(s_iItemList[item]) == wanted) {
            m_iHighlighted = item;
            break;
        }
    }
    if (m_pxHUD != nullptr) {
        m_pxHUD->RemoveHintMessage(70, false, false);
        m_pxHUD->RemoveHintMessage(90, false, false);
    }
}

void KX_HUD_WeaponSelector::Update() {
    const KX_ClientActor_Player* const owner = Owner();
    // Follows the same pattern as the grenade bar but tests the weapon browse action, so one bar
    // can lose its browsing while the other keeps it.
    const bool browsing = owner != nullptr && (owner->IsSniping() || owner->IsAimingGrenade() || owner->IsAimingMines() ||
                                               (owner->GetAllowedControlsFlags() & kActionWeaponBrowse) != 0);
    if (!browsing) {
        if (!IsOpen()) {
            return;  // not even the bar's own update
        }
        if (!IsClosing()) {
            Close();
        }
    }
    // The direct keys choose at once, also while a bar that lost its browsing closes.
    if (Profile() != nullptr) {
        int32_t chosen = -1;
        // In item order, so entries 53 and 52 belong to items 2 and 3, and entry 49 to the last
        // item, kPistol. Unlike the grenades, each item here has a direct key.
        const uint32_t entries[6] = {50, 51, 53, 52, 54, 49};
        for (int32_t item = 0; item < 6; ++item) {
            if (EntryPressed(entries[item])) {
                chosen = item;
            }
        }
        // The visibility test keeps a direct key from choosing an attachment that the bar would
        // not offer, such as one the player has no ammunition count for or one ruled out in
        // multiplayer.
        if (chosen >= 0 && !ShouldHideItem(chosen)) {
            m_iHighlighted = chosen;
            SelectItem(chosen);
        }
    }
    KX_HUD_PullOutSelector::Update();
}
