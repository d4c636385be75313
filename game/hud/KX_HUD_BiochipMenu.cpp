/*
 * Runs a ring of petals that the player picks from with a pointer while the game's time scale is
 * held at zero. The menu keeps two places in a tree of panels: the current root, whose children
 * are the petals on show, and the current panel, the one pointed at. OpenMenu sets both, and until
 * then Update and Render do nothing. A confirmed petal without a further level does not act at
 * once: its OnSelect starts a delay in the menu, and when that runs out Update calls the petal's
 * Select and closes. The petals at the end reach the player through the HUD and decide in
 * ShouldDisable whether they can be chosen.
 */
#include "game/hud/KX_HUD_BiochipMenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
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
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfPi = 1.5707964f;
// Compared with the player's parent dynamics GUID: this value lets the rifle be planted, any other
// one refuses it.
constexpr uint32_t kNoGuid = 999;
// Heard when a disabled petal is chosen, and also when OnBack goes up a level or leaves the menu.
constexpr uint32_t kSoundRefused = 1700;
constexpr uint32_t kSoundConfirm = 1701;
constexpr uint32_t kSoundMove = 1702;
constexpr KX_HUD_TILE kTileBackground = 124;
constexpr KX_HUD_TILE kTileHighlight = 125;
// A label is wrapped and centred in its text box. This font system places a text relative to its
// rectangle only with the in-rectangle bit; without it the label would be centred on the screen's left
// edge at its top, outside its box, and clipped away whole.
constexpr uint32_t kLabelFormat = 0x84 | Tavik_Font_System::FORMAT_IN_RECTANGLE;
// The bit of the player's allowed controls that keeps the menu open: Update closes it as soon as
// the bit is clear.
constexpr uint32_t kActionChipMenu = 0x1000;
constexpr int32_t kNoPage = -1;
constexpr int32_t kHintAttract = 80;
constexpr int32_t kHintDecoyEnabled = 81;
constexpr int32_t kHintDecoyDisabled = 82;
constexpr uint32_t kRifle = 3;
constexpr uint32_t kRifleSniper = 4;
constexpr uint32_t kTextPlant = 258;
constexpr uint32_t kTextTurretDeploying = 272;
constexpr uint32_t kTextTurretDeployed = 273;

// Rounded half away from zero.
int32_t RoundAway(float value) { return static_cast<int32_t>(value >= 0.0f ? value + 0.5f : value - 0.5f); }

// The width a line needs to hold a text's widest word at the scale: a word followed by a space is
// measured with it, as the layout lays the space out before it breaks the line there (without room for
// it the word itself is cut and hyphenated). 0 for no text.
float WidestWord(const char16_t* text, float scale) {
    float widest = 0.0f;
    const char16_t* word = text;
    for (const char16_t* at = text; at != nullptr; ++at) {
        if (*at == u' ' || *at == u'\n' || *at == 0) {
            // Two separators in a row leave an empty word, which is not measured. For "Plant now"
            // the calls measure "Plant " with 6 characters and "now" with 3, and the larger width
            // is kept.
            if (at > word) {
                const auto count = static_cast<uint32_t>(at - word) + (*at == u' ' ? 1u : 0u);
                widest = std::max(widest, Tavik_Font_System::GetWidthOfString(word, scale, count));
            }
            // The end of the text is tested only after the measuring above, since the last word
            // has no separator behind it.
            if (*at == 0) {
                break;
            }
            word = at + 1;
        }
    }
    return widest;
}

// True only in the frame where the key goes down: set in the current snapshot and clear in the
// previous one. A key number outside the table counts as not pressed, so an entry of the key
// configuration can be passed in unchecked.
bool KeyPressed(uint32_t key) {
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

// The opposite edge, with the same bound on the key number: the key was down in the previous
// snapshot and is up now.
bool KeyReleased(uint32_t key) {
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] == 0 && Tavik_UserInput::PreviousInput[key] != 0;
}

// The press that acted counts no further: the snapshot moves on without polling the controllers again.
void ConsumeInput() {
    // With both snapshots equal, neither KeyPressed nor KeyReleased holds for any key until the
    // current input changes again. Without this, one press could open the menu and also confirm a
    // petal.
    std::memcpy(Tavik_UserInput::PreviousInput, Tavik_UserInput::CurrentInput, sizeof Tavik_UserInput::PreviousInput);
}

// Gives 0 when there is no player or no weapon. As 0 is neither of the two rifle types, a caller
// that has seen one of those may use the owner and its weapon without testing them for null.
uint32_t WeaponType(const KX_ClientActor_Player* owner) {
    const KX_Weapon* const weapon = owner != nullptr ? owner->GetWeapon() : nullptr;
    return weapon != nullptr ? weapon->GetType() : 0u;
}

}  // namespace

// The root's name, which AddPanel also puts in place of a parent name of 0.
const uint32_t KX_HUD_BiochipMenu::kRootName = Tavik_GetHashID("Root");
// Left, top, right and bottom of the label's box, measured from the label point before scaling.
// This one serves petal 0, the next petal 2, and the last every other petal; Render widens a box
// that is too narrow for its longest word.
const Tavik_Bounding_Rectangle KX_HUD_BiochipMenu::dbg_xTextBBTop{-64.0f, 0.0f, 60.0f, 100.0f};
const Tavik_Bounding_Rectangle KX_HUD_BiochipMenu::dbg_xTextBBBottom{-80.0f, 0.0f, 80.0f, 100.0f};
const Tavik_Bounding_Rectangle KX_HUD_BiochipMenu::dbg_xTextBBSide{-44.0f, 0.0f, 44.0f, 100.0f};

// ---- Panels ------------------------------------------------------------------------------------------

KX_HUD_BiochipMenu_Panel::KX_HUD_BiochipMenu_Panel(uint32_t name, KX_HUD_BiochipMenu* menu, KX_HUD_TILE icon,
                                                   uint32_t text)
    : m_uName(name), m_uText(text), m_iIcon(icon), m_pxMenu(menu) {
    // A panel built without a menu or HUD still gets usable colours. The text starts opaque, but
    // from the first Update on it takes its alpha from the panel's colour.
    const KX_HUD* const hud = menu != nullptr ? menu->GetHUD() : nullptr;
    const Tavik_RGBA text_colour = hud != nullptr ? hud->GetTextColour() : KX_HUD::g_xTextColour;
    m_xTextColour = Tavik_RGBA(text_colour.r, text_colour.g, text_colour.b, 1.0f);
    m_xColour = menu != nullptr ? menu->GetColour() : Tavik_RGBA(1.0f, 1.0f, 1.0f, 0.9f);
}

// A panel owns its children, so deleting one deletes the whole branch under it. The array itself
// was allocated by AddPanel.
KX_HUD_BiochipMenu_Panel::~KX_HUD_BiochipMenu_Panel() {
    for (uint32_t child = 0; child < m_uChildCount; ++child) {
        delete m_apxChildren[child];
    }
    delete[] m_apxChildren;
}

KX_HUD* KX_HUD_BiochipMenu_Panel::GetHUD() const { return m_pxMenu != nullptr ? m_pxMenu->GetHUD() : nullptr; }

KX_ClientActor_Player* KX_HUD_BiochipMenu_Panel::GetOwner() const {
    const KX_HUD* const hud = GetHUD();
    return hud != nullptr ? hud->GetOwner() : nullptr;
}

// Decides whose children are drawn: Render goes on to a panel's children only when that panel is
// the menu's current root.
bool KX_HUD_BiochipMenu_Panel::IsCurrentRoot() const {
    return m_pxMenu != nullptr && m_pxMenu->GetCurrentRoot() == this;
}

// Never returns null: id 0 gives a fixed text and an id without a string gives an empty one, so
// Render can measure and print the result without a test.
const char16_t* KX_HUD_BiochipMenu_Panel::GetText() const {
    if (m_uText == 0) {
        return u"Test Panel";
    }
    const char16_t* const text = Tavik_LocalisedText::GetString(static_cast<int32_t>(m_uText));
    return text != nullptr ? text : u"";
}

// Counts the parents above the panel: 0 for the root or a panel under no parent, 1 for a petal
// directly under the root.
uint32_t KX_HUD_BiochipMenu_Panel::GetPanelDepth() const {
    uint32_t depth = 0;
    for (const KX_HUD_BiochipMenu_Panel* parent = m_pxParent; parent != nullptr; parent = parent->m_pxParent) {
        ++depth;
    }
    return depth;
}

// Drops the highlight at once, with no fade. The hidden flag and the fade-in time are left as they
// are. With the recursive flag the whole branch below is cleared as well.
void KX_HUD_BiochipMenu_Panel::Reset(bool recursive) {
    m_fHighlightTime = 0.0f;
    m_uFlags &= ~kFlagHighlighted;
    if (recursive) {
        for (uint32_t child = 0; child < m_uChildCount; ++child) {
            m_apxChildren[child]->Reset(true);
        }
    }
}

void KX_HUD_BiochipMenu_Panel::OnHighlight() {
    if (m_pxMenu != nullptr) {
        m_pxMenu->PlaySound(kSoundMove);
    }
    m_uFlags |= kFlagHighlighted;
    // Refilled on each highlight and held there while the petal stays highlighted, because Update
    // counts it down only afterwards. The fade therefore starts from full when the pointer leaves.
    m_fHighlightTime = kHighlightTime;
}

void KX_HUD_BiochipMenu_Panel::OnHide() {
    m_uFlags |= kFlagHidden;
    // A hidden panel must not stay the current one, or a confirm would choose something the player
    // can't see. The parent takes over the place and the highlight.
    if (IsHighlighted()) {
        OnUnhighlight();
        if (m_pxParent != nullptr && m_pxMenu != nullptr) {
            m_pxMenu->SetCurrentPanel(m_pxParent);
            m_pxParent->OnHighlight();
        }
    }
}

void KX_HUD_BiochipMenu_Panel::OnUnhide() {
    m_uFlags &= ~kFlagHidden;
    // Starts the fade-in: Update multiplies the panel's alpha by a factor that rises from 0 to 1
    // as this time runs out.
    m_fUnhideTime = kUnhideTime;
}

// Goes up one level by making the parent both the root and the current panel. A panel without a
// parent is the top level, so there the menu closes. The menu calls this on its current root, not
// on the petal pointed at.
void KX_HUD_BiochipMenu_Panel::OnBack() {
    if (m_pxMenu == nullptr) {
        return;
    }
    m_pxMenu->PlaySound(kSoundRefused);
    if (m_pxParent != nullptr) {
        m_pxMenu->SetCurrentRoot(m_pxParent);
        m_pxMenu->SetCurrentPanel(m_pxParent);
    } else {
        m_pxMenu->ExitMenu();
    }
}

// Returns whether the choice was accepted. A disabled panel only plays the refusing sound. One
// that leads to its children becomes the new root, and nothing else happens; any other starts the
// menu's delay, and its Select runs when Update has counted that down.
bool KX_HUD_BiochipMenu_Panel::OnSelect() {
    if (m_pxMenu == nullptr) {
        return false;
    }
    if (!IsEnabled()) {
        m_pxMenu->PlaySound(kSoundRefused);
        return false;
    }
    m_pxMenu->PlaySound(kSoundMove);
    if (ShouldTransitionToChild()) {
        m_pxMenu->SetCurrentRoot(this);
        m_pxMenu->SetCurrentPanel(this);
        return true;
    }
    m_pxMenu->SetSelectDelay(KX_HUD_BiochipMenu::kSelectDelay);
    return true;
}

// Differs from the base in two ways: it never descends to children, and it plays the confirming
// sound instead of the moving one. The action still waits for the delay.
bool KX_HUD_BiochipMenu_SwitchPanel::OnSelect() {
    if (m_pxMenu == nullptr) {
        return false;
    }
    if (!IsEnabled()) {
        m_pxMenu->PlaySound(kSoundRefused);
        return false;
    }
    m_pxMenu->PlaySound(kSoundConfirm);
    m_pxMenu->SetSelectDelay(KX_HUD_BiochipMenu::kSelectDelay);
    return true;
}

void KX_HUD_BiochipMenu_Panel::Update() {
    if (ShouldHide() && !IsHidden()) {
        OnHide();
    }
    // ShouldDisable is asked on every update, but OnDisable and OnEnable run only when the answer
    // differs from the present state.
    if (ShouldDisable()) {
        if (IsEnabled()) {
            OnDisable();
        }
    } else if (!IsEnabled()) {
        OnEnable();
    }
    for (uint32_t child = 0; child < m_uChildCount; ++child) {
        m_apxChildren[child]->Update();
    }
    const float frameTime = Tavik_Timers::s_fFrameTime;
    if (m_pxMenu != nullptr) {
        // The colour is fetched afresh each time because the fade-in below multiplies its alpha in
        // place; without this the factors would pile up from frame to frame.
        m_xColour = m_pxMenu->GetColour();
    }
    m_xTextColour.a = m_xColour.a;
    if (m_fHighlightTime > 0.0f && !IsHighlighted()) {
        m_fHighlightTime = std::max(0.0f, m_fHighlightTime - frameTime);
    }
    if (m_fUnhideTime > 0.0f) {
        m_fUnhideTime -= frameTime;
        // The last step can take the time below 0 and so the factor above 1: with 0.01 s left and
        // a frame of 0.016 s the time ends at -0.006. The clamps bring such an alpha back to 1.
        m_xColour.a *= 1.0f - m_fUnhideTime / kUnhideTime;
        m_xColour.r = std::clamp(m_xColour.r, 0.0f, 1.0f);
        m_xColour.g = std::clamp(m_xColour.g, 0.0f, 1.0f);
        m_xColour.b = std::clamp(m_xColour.b, 0.0f, 1.0f);
        m_xColour.a = std::clamp(m_xColour.a, 0.0f, 1.0f);
        m_xTextColour.a = m_xColour.a;
    }
}

// Petals lie evenly on a circle, clockwise from the top, as y grows downwards. With four children,
// index 0 is above the centre, 1 to the right, 2 below and 3 to the left. The count is taken as at
// least 1 to keep the division valid.
void KX_HUD_BiochipMenu_Panel::CalculatePanelPosition(Tavik_Vector_2& out, uint32_t index,
                                                      const Tavik_Vector_2& centre) const {
    const float count = static_cast<float>(std::max(m_uChildCount, 1u));
    const float angle = kTwoPi * static_cast<float>(index) / count;
    out = Tavik_Vector_2(centre.x + kPetalDistance * std::sin(angle), centre.y - kPetalDistance * std::cos(angle));
}

// Picks the child under a point given relative to the centre. Inside the ring's inner radius,
// beyond its outer one, or without children, the panel itself is returned, which means no petal.
// The result is never null, and PointAt relies on that.
KX_HUD_BiochipMenu_Panel* KX_HUD_BiochipMenu_Panel::GetPanelFromInputPos(const Tavik_Vector_2& offset) {
    const float squared = offset.Dot(offset);
    const float distance = squared <= 1e-15f ? 0.0f : std::sqrt(squared);
    if (distance > KX_HUD_BiochipMenu::kRingOuter || distance < KX_HUD_BiochipMenu::kRingInner ||
        m_uChildCount == 0) {
        return this;
    }
    // The arguments are swapped and y negated to measure the angle clockwise from straight up, the
    // same way CalculatePanelPosition lays the petals out. The two must stay in step, or the
    // pointer would pick a petal other than the one under it.
    float angle = std::atan2(offset.x, -offset.y);
    if (angle < 0.0f) {
        angle += kTwoPi;
    }
    if (angle > kTwoPi) {
        angle -= kTwoPi;
    }
    // Rounding centres each sector on its petal. With four children a sector is 90 degrees: 350
    // degrees gives 3.89, rounded to 4, and the remainder by 4 turns that into petal 0. Without
    // the remainder the last half sector would index past the array.
    const int32_t sector = RoundAway(angle / (kTwoPi / static_cast<float>(m_uChildCount)));
    return m_apxChildren[static_cast<uint32_t>(sector) % m_uChildCount];
}

KX_HUD_BiochipMenu_Panel* KX_HUD_BiochipMenu_Panel::GetPanelFromInputDir(const Tavik_Vector_2& direction) {
    // A direction shorter than 0.5 (0.25 squared) picks nothing: (0.4, 0.2) has a squared length
    // of 0.2 and returns the panel itself, while (0.8, 0) picks petal 1 of four. There is no outer
    // limit here.
    if (direction.Dot(direction) < 0.25f || m_uChildCount == 0) {
        return this;
    }
    float angle = std::atan2(direction.x, -direction.y);
    if (angle < 0.0f) {
        angle += kTwoPi;
    }
    const int32_t sector = RoundAway(angle / (kTwoPi / static_cast<float>(m_uChildCount)));
    return m_apxChildren[static_cast<uint32_t>(sector) % m_uChildCount];
}

void KX_HUD_BiochipMenu_Panel::RenderIcon(const Tavik_Vector_2& position, const Tavik_RGBA& colour, uint32_t flags) {
    KX_HUD_System::RenderHUDTile(position, m_iIcon, flags, colour, 1.0f);
}

// The menu passes its current root with index -1, which skips the highlight, icon and label and
// draws only the children. Those get their own index, which selects the highlight's rotation and
// the label's box.
void KX_HUD_BiochipMenu_Panel::Render(const Tavik_Vector_2& position, int32_t index) {
    if (IsHidden()) {
        return;
    }
    if (index >= 0 && m_pxMenu != nullptr) {
        // The highlight: a confirmed petal blinks every 1/15 s (with it any petal still fading out);
        // otherwise it fades out after the pointer. Its alpha keeps every other petal unseen.
        const float delay = m_pxMenu->GetSelectDelay();
        // Worked example: with 0.2 s of the delay left the product is 3, odd, so nothing is drawn;
        // with 0.14 s it is 2.1, rounded to 2, and the highlight shows.
        const bool draw = delay > 0.0f ? RoundAway(15.0f * delay) % 2 == 0 : m_fHighlightTime > 0.0f;
        if (draw) {
            const Tavik_RGBA colour(std::clamp(m_xColour.r, 0.0f, 1.0f), std::clamp(m_xColour.g, 0.0f, 1.0f),
                                    std::clamp(m_xColour.b, 0.0f, 1.0f),
                                    std::clamp(m_fHighlightTime / kHighlightTime, 0.0f, 1.0f));
            Tavik_Vector_2 point = position;
            // Moves the highlight 4 units towards the centre: down for the top petal, left for the
            // right one, and so on. The angle below turns the same tile by a quarter turn per
            // index.
            switch (index) {
                case 0: point.y += 4.0f; break;
                case 1: point.x -= 4.0f; break;
                case 2: point.y -= 4.0f; break;
                default: point.x += 4.0f; break;
            }
            const float angle = static_cast<float>(index) * kHalfPi;
            KX_HUD_System::RenderRotatedHUDTile(point, kTileHighlight, 0x500A, angle, colour, 1.375f);
            KX_HUD_System::RenderRotatedHUDTile(point, kTileHighlight, 0x4500C, angle, colour, 1.375f);
        }

        // A missing icon tile counts as one of no size: the label still sits below where it would be.
        float iconWidth = 0.0f, iconHeight = 0.0f, du = 0.0f, dv = 0.0f;
        const bool hasIcon = m_iIcon != KX_HUD_System::kNoTile;
        if (hasIcon && !KX_HUD_System::GetTileDimensions(m_iIcon, iconWidth, iconHeight, du, dv, true)) {
            iconHeight = 0.0f;
        }
        // Icon and label share the petal's place: for a tile 40 high the icon goes up by 8 and the
        // label starts 14 below the point. Without an icon the label starts at the point itself.
        Tavik_Vector_2 iconPoint(position.x, position.y - 0.2f * iconHeight);
        Tavik_Vector_2 labelPoint = hasIcon ? Tavik_Vector_2(position.x, position.y + 2.0f + 0.3f * iconHeight) : position;

        Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
        // In 16:9 the disc and the petals' places are squashed, and so is each label's box, so that the
        // labels keep inside the squashed disc's rim and dividers (in an unsquashed box a side label crossed
        // the rim). The letters keep the font's own size, where its strokes of one pixel stay whole pixels
        // (squashed with the box they blurred, a disabled petal's label to under 3:1), so a box is never
        // narrower than the label's widest word: the label then wraps only between words.
        const float squash = KX_HUD_System::GetScreenXScaleFactor();
        const float fontScale = KX_Menus::s_fFontScale;
        const char16_t* const text = GetText();
        Tavik_Bounding_Rectangle box = index == 0   ? KX_HUD_BiochipMenu::dbg_xTextBBTop
                                       : index == 2 ? KX_HUD_BiochipMenu::dbg_xTextBBBottom
                                                    : KX_HUD_BiochipMenu::dbg_xTextBBSide;
        const float horizontal = KX_HUD_System::s_xScale.x * KX_HUD_System::s_xGraphicScale.x * squash;
        box.m_fLeft *= horizontal;
        box.m_fRight *= horizontal;
        // Widened equally on both sides so that the label keeps its centre. For a box 88 wide and
        // a widest word of 100, 12 are missing and each side moves out by 6.
        const float missing = WidestWord(text, fontScale) - (box.m_fRight - box.m_fLeft);
        if (missing > 0.0f) {
            box.m_fLeft -= 0.5f * missing;
            box.m_fRight += 0.5f * missing;
        }
        box.m_fTop *= fontScale;
        box.m_fBottom *= fontScale;
        // Captures the box by reference, so it must be called only after the scaling and widening
        // above. The point is copied because the conversion to pixels changes its argument in
        // place.
        auto placed = [&box](const Tavik_Vector_2& point) {
            Tavik_Vector_2 pixels = point;
            KX_HUD_System::ConvertRelativeCoordinates(pixels, 0x5000);
            return Tavik_Bounding_Rectangle{box.m_fLeft + pixels.x, box.m_fTop + pixels.y, box.m_fRight + pixels.x,
                                            box.m_fBottom + pixels.y};
        };
        const float lineHeight = fontScale * Tavik_Font_System::GetFontHeight();
        // The label is placed twice: once to measure how many lines it wraps to, and again for
        // printing, after a label of several lines has been raised.
        const Tavik_Bounding_Rectangle measureBox = placed(labelPoint);
        const float textHeight = Tavik_Font_System::GetHeightOfText(text, &measureBox, 1.0f, fontScale, kLabelFormat);
        const float lines = lineHeight > 0.0f ? textHeight / lineHeight : 0.0f;
        // Each line beyond the first raises icon and label by 3 units: two lines by 3, three by 6.
        // A font height of 0 gives 0 lines and no shift.
        if (lines > 1.0f) {
            // A label on two lines sits higher, icon and all.
            iconPoint.y -= 3.0f * (lines - 1.0f);
            labelPoint.y -= 3.0f * (lines - 1.0f);
        }
        Tavik_RGBA iconColour = m_xColour;
        Tavik_RGBA labelColour = m_xTextColour;
        if (!IsEnabled()) {
            iconColour.a *= 0.5f;
            labelColour.a *= 0.5f;
        }
        RenderIcon(iconPoint, iconColour, 0x5009);
        const Tavik_Bounding_Rectangle labelBox = placed(labelPoint);
        Tavik_Font_System::Print(&labelBox, 0.0f, 0.0f, 1.0f, fontScale, KX_HUD_System::PackColour(labelColour),
                                 kLabelFormat, text);
    }
    if (IsCurrentRoot()) {
        for (uint32_t child = 0; child < m_uChildCount; ++child) {
            Tavik_Vector_2 point;
            CalculatePanelPosition(point, child, position);
            m_apxChildren[child]->Render(point, static_cast<int32_t>(child));
        }
    }
}

// ---- The menu ----------------------------------------------------------------------------------------

KX_HUD_BiochipMenu::KX_HUD_BiochipMenu(uint32_t nameHash, KX_HUD* hud) : m_uName(nameHash), m_pxHUD(hud) {
    // The root is registered by hand in slot 0. Passed through AddPanel, it would be found under
    // its own name as the parent and become its own child. If the allocation fails the menu has no
    // root, and OpenMenu then refuses to open.
    m_pxRoot = new (std::nothrow) KX_HUD_BiochipMenu_PlaceHolderPanel(kRootName, this, KX_HUD_System::kNoTile, 252);
    if (m_pxRoot != nullptr) {
        m_auNames[0] = kRootName;
        m_apxPanels[0] = m_pxRoot;
        m_uNumPanels = 1;
    }
}

KX_HUD_BiochipMenu::~KX_HUD_BiochipMenu() {
    // A panel registered under no parent (its parent was never registered) is in no one's children:
    // the menu owns it directly.
    for (uint32_t index = 0; index < m_uNumPanels; ++index) {
        if (m_apxPanels[index] != m_pxRoot && m_apxPanels[index]->m_pxParent == nullptr) {
            delete m_apxPanels[index];
        }
    }
    delete m_pxRoot;
}

// Looks through every registered panel, at whatever level, including those under no parent.
// Returns null for an unknown name.
KX_HUD_BiochipMenu_Panel* KX_HUD_BiochipMenu::FindPanel(uint32_t name) const {
    for (uint32_t index = 0; index < m_uNumPanels; ++index) {
        if (m_auNames[index] == name) {
            return m_apxPanels[index];
        }
    }
    return nullptr;
}

// Takes ownership of the panel in every case, so a caller must not use its pointer afterwards
// unless it knows the panel was accepted. Null is ignored, which lets callers pass a failed
// allocation straight in. A parent name of 0 means the root.
void KX_HUD_BiochipMenu::AddPanel(KX_HUD_BiochipMenu_Panel* panel, uint32_t parent) {
    if (panel == nullptr) {
        return;
    }
    if (FindPanel(panel->GetName()) != nullptr || m_uNumPanels == kMaxPanels) {
        delete panel;  // nothing would own it
        return;
    }
    m_auNames[m_uNumPanels] = panel->GetName();
    m_apxPanels[m_uNumPanels] = panel;
    ++m_uNumPanels;
    panel->m_pxMenu = this;
    KX_HUD_BiochipMenu_Panel* const owner = FindPanel(parent == 0 ? kRootName : parent);
    if (owner == nullptr) {
        return;  // registered, but under no parent: never shown
    }
    // The array of children is replaced by one a single entry longer. If that allocation fails the
    // old array stays intact, and the new panel remains registered without a parent.
    auto** const children = new (std::nothrow) KX_HUD_BiochipMenu_Panel*[owner->m_uChildCount + 1];
    if (children == nullptr) {
        return;
    }
    for (uint32_t child = 0; child < owner->m_uChildCount; ++child) {
        children[child] = owner->m_apxChildren[child];
    }
    children[owner->m_uChildCount] = panel;
    delete[] owner->m_apxChildren;
    owner->m_apxChildren = children;
    ++owner->m_uChildCount;
    // Set only once the panel is really in the parent's array. The menu's destructor takes a null
    // parent to mean that no other panel will delete this one.
    panel->m_pxParent = owner;
}

// The order of the calls decides the places: the first petal is at the top, then right, bottom and
// left. Render picks each label's box by the same index, so reordering also changes the room a
// label has.
void KX_HUD_BiochipMenu::AddStandardPanels() {
    AddPanel(new (std::nothrow) KX_HUD_BiochipMenu_HoloDecoyPanel(Tavik_GetHashID("HoloDecoy"), this, 128, 493), 0);
    AddPanel(new (std::nothrow) KX_HUD_BiochipMenu_ZoruAttract(Tavik_GetHashID("Attract"), this, 127, 270), 0);
    AddPanel(new (std::nothrow)
                 KX_HUD_BiochipMenu_LoadBarrelAttachmentPanel(Tavik_GetHashID("Silencer"), this, 126, 224, 1),
             0);
    AddPanel(new (std::nothrow)
                 KX_HUD_BiochipMenu_PlantDodezaPanel(KX_HUD::uPLANTDODEZA_PANEL_HASH_ID, this, 129, kTextPlant),
             0);
}

// An unknown name is ignored. A text set on the planting petal lasts only until that petal's next
// Update, which chooses its own.
void KX_HUD_BiochipMenu::SetPanelText(uint32_t name, uint32_t text) {
    if (KX_HUD_BiochipMenu_Panel* const panel = FindPanel(name)) {
        panel->SetText(text);
    }
}

void KX_HUD_BiochipMenu::PlaySound(uint32_t sound) const {
    KX_Menus::PlayMenuSound(sound, KX_Menus::s_fMenuSoundVolume, 1.0f);
}

// Pauses the sounds and asks for a time scale of 0; Close reverses both, so each opening has to
// end in Close. Without a root nothing is changed at all.
void KX_HUD_BiochipMenu::OpenMenu() {
    if (m_pxRoot == nullptr) {
        return;
    }
    m_bOpen = true;
    m_fSelectDelay = 0.0f;
    // Uses up the press that opened the menu, so that the first Update does not take it for a
    // confirm or a back.
    ConsumeInput();
    m_pxCurrentPanel = m_pxRoot;
    m_pxCurrentRoot = m_pxRoot;
    m_pxRoot->OnHighlight();
    m_pxRoot->Reset(true);
    // Brings each petal's enabled state, colour and text up to date before the first Render.
    m_pxRoot->Update();
    Tavik_Sound_System::PauseAll();
    KX_Game_Core::RequestGameTimeScale(0.0f, kNoPage);
    if (m_pxHUD != nullptr) {
        m_pxHUD->SetMenuMoveMode(0);
        if (KX_ClientActor_Player* const owner = m_pxHUD->GetOwner()) {
            owner->StopPlayer();
        }
    }
    PlaySound(kSoundConfirm);
}

void KX_HUD_BiochipMenu::Close() {
    if (m_pxCurrentPanel != nullptr) {
        m_pxCurrentPanel->OnUnhighlight();
        // Zeroed as well as unhighlighted, so that no half-faded highlight is left on the petal.
        m_pxCurrentPanel->m_fHighlightTime = 0.0f;
    }
    m_bOpen = false;
    // The current panel returns to the root, so whoever still needs the chosen petal must have
    // fetched it before closing. The current root is set back only by the next OpenMenu.
    m_pxCurrentPanel = m_pxRoot;
    m_fSelectDelay = 0.0f;
    ConsumeInput();
    KX_Game_Core::RequestGameTimeScale(1.0f, kNoPage);
    Tavik_Sound_System::UnpauseAll();
    KX_SFX_Blur::DisableAllBlurs();
    if (m_pxHUD != nullptr) {
        m_pxHUD->SetFadeSpeed(-KX_HUD::s_fDefaultFadeSpeed);
    }
}

// The test matters: on a menu that is not open, Close would still set the time scale to 1 and
// unpause the sounds, undoing a pause made by something else.
void KX_HUD_BiochipMenu::ExitMenu() {
    if (m_bOpen) {
        Close();
    }
}

void KX_HUD_BiochipMenu::Reset() {
    if (m_bOpen) {
        Close();
    }
}

// Acts only when the panel under the pointer changes, so the moving sound is heard once per change
// and not every frame. Leaving the ring makes the root itself the current panel.
void KX_HUD_BiochipMenu::PointAt(const Tavik_Vector_2& offset) {
    if (m_pxCurrentRoot == nullptr) {
        return;
    }
    KX_HUD_BiochipMenu_Panel* const pointed = m_pxCurrentRoot->GetPanelFromInputPos(offset);
    if (pointed != m_pxCurrentPanel) {
        if (m_pxCurrentPanel != nullptr) {
            m_pxCurrentPanel->OnUnhighlight();
        }
        m_pxCurrentPanel = pointed;
        pointed->OnHighlight();
    }
}

// Works in a fixed order: a forced close first, then a running delay, then the keys and last the
// pointer. Either of the first two ends the frame's handling of input.
void KX_HUD_BiochipMenu::Update() {
    if (!m_bOpen) {
        return;
    }
    KX_ClientActor_Player* const owner = m_pxHUD != nullptr ? m_pxHUD->GetOwner() : nullptr;
    // Without a player there are no flags to forbid the menu, so it counts as allowed.
    const bool allowed = owner == nullptr || (owner->GetAllowedControlsFlags() & kActionChipMenu) != 0;
    bool acted = false;
    if (!allowed || Tavik_Render::s_bCutsceneHasCameraControl) {
        Close();
        acted = true;
    }
    if (!acted) {
        const float fade = m_pxHUD != nullptr ? m_pxHUD->GetFade() : 0.0f;
        for (int32_t camera = 0; camera < Tavik_Camera::s_iNumberOfCameras; ++camera) {
            // The blur follows the HUD's fade for each camera while the menu is open; Close
            // switches all blurs off again.
            KX_SFX_Blur::UpdateScopeBlur(static_cast<uint32_t>(camera), fade, false);
        }
        KX_Game_Core::RequestGameTimeScale(0.0f, kNoPage);
        // While the delay runs, keys and pointer are ignored, so the petal that was confirmed is
        // still the current one when its Select is called.
        if (m_fSelectDelay > 0.0f) {
            m_fSelectDelay -= Tavik_Timers::s_fFrameTime;
            if (m_fSelectDelay <= 0.0f) {
                m_fSelectDelay = 0.0f;
                // Select has to come before Close, which would already have replaced the current
                // panel with the root.
                if (KX_HUD_BiochipMenu_Panel* const chosen = m_pxCurrentPanel) {
                    chosen->Select();
                    chosen->OnUnhighlight();
                }
                Close();
            }
            acted = true;
        }
    }
    if (!acted) {
        const KX_PlayerProfile* const profile = m_pxHUD != nullptr ? m_pxHUD->GetProfile() : nullptr;
        if (profile != nullptr && m_pxCurrentPanel != nullptr) {
            // The numbers used here index the profile's key table. Two entries confirm when
            // pressed and the eight in the loop when let go.
            const uint32_t* const keys = profile->GetKeyConfig().m_auKeys;
            bool confirm = KeyPressed(keys[18]) || KeyPressed(keys[9]);
            for (uint32_t entry : {30u, 31u, 28u, 29u, 6u, 7u, 4u, 5u}) {
                confirm = confirm || KeyReleased(keys[entry]);
            }
            if (confirm) {
                m_pxCurrentPanel->OnSelect();
                // The press that confirmed is used up, so that it can't confirm again on a later
                // update.
                ConsumeInput();
            } else if (KeyPressed(keys[33]) || KeyPressed(keys[36])) {
                // OnBack changes the menu's current panel without touching the old one's
                // highlight, so that is cleared first.
                m_pxCurrentPanel->Reset(false);
                if (m_pxCurrentRoot != nullptr) {
                    // Asked of the root and not of the petal pointed at: the petal's parent is the
                    // root already on show, so going back from the petal would lead nowhere.
                    m_pxCurrentRoot->OnBack();
                }
            }
        }
        // Tested again because the keys above may have closed the menu or started the delay.
        // Moving the pointer in the same frame would then change the petal just confirmed.
        if (m_bOpen && m_pxCurrentRoot != nullptr && m_fSelectDelay <= 0.0f) {
            if (Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(0)) {
                const Tavik_Vector_2 pointer = device->GetCurrentVector(static_cast<Tavik_MenuInputDevice::PressType>(1));
                const float width = static_cast<float>(Tavik_Viewport::Width);
                const float height = static_cast<float>(Tavik_Viewport::Height);
                // Turns the pointer's fractions of the screen into pixels from its centre. On a
                // 1280 by 720 screen (0.5, 0.25) becomes (0, -180), straight up, which picks petal
                // 0 if 180 lies within the ring.
                PointAt(Tavik_Vector_2(pointer.x * width - static_cast<float>(Tavik_Viewport::Width / 2),
                                       pointer.y * height - static_cast<float>(Tavik_Viewport::Height / 2)));
            }
        }
    }
    if (m_pxCurrentRoot != nullptr) {
        // Reached even in the frame that closed the menu; the next Update returns at the top.
        m_pxCurrentRoot->Update();
    }
}

void KX_HUD_BiochipMenu::Render() {
    if (!m_bOpen) {
        return;
    }
    Tavik_RGBA colour = m_pxHUD != nullptr ? m_pxHUD->GetOutlineColour() : Tavik_RGBA(1, 1, 1, 1);
    // The background disc is drawn opaque, whatever alpha the HUD's outline colour carries.
    colour.a = 1.0f;
    for (uint32_t flags : {0x5022u, 0x45024u, 0xC5014u, 0x85012u}) {
        KX_HUD_System::RenderHUDTile(m_xCentre, kTileBackground, flags, colour, 1.0f);
    }
    if (m_pxCurrentRoot != nullptr) {
        m_pxCurrentRoot->Render(m_xCentre, -1);
    }
    // Drawn after the petals so that the pointer lies on top of them.
    if (Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(0)) {
        device->Render();
    }
    Tavik_Render::Platform_FlushDisplay();
}

// ---- The HUD's petals --------------------------------------------------------------------------------

void KX_HUD_BiochipMenu_ZoruAttract::Select() {
    if (KX_ClientActor_Player* const owner = GetOwner()) {
        owner->DoZoruAttract();
        if (KX_HUD* const hud = owner->GetHUD()) {
            hud->ShowHintMessage(kHintAttract);
        }
    }
    // The time of use starts the wait that ShouldDisable enforces before the petal can be chosen
    // again.
    m_fLastUseTime = Tavik_Timers::s_fLocalScaledTime;
    m_bUsed = true;
}

bool KX_HUD_BiochipMenu_ZoruAttract::ShouldDisable() {
    const KX_ClientActor_Player* const owner = GetOwner();
    // The chip has to be installed, carried and not disabled; failing one of these is enough to
    // grey the petal. Without a player only the waiting time counts.
    if (owner != nullptr && (!owner->HasChipBeenInstalled(KX_BIOCHIP_ZORU) || !owner->IsCarryingChip(KX_BIOCHIP_ZORU) ||
                             owner->IsChipDisabled(KX_BIOCHIP_ZORU))) {
        return true;
    }
    // The flag is tested first because the stored time means nothing until the petal has been used
    // once.
    return m_bUsed && Tavik_Timers::s_fLocalScaledTime - m_fLastUseTime < kReuseTime;
}

bool KX_HUD_BiochipMenu_HoloDecoyPanel::ShouldDisable() {
    const KX_ClientActor_Player* const owner = GetOwner();
    // While the decoy is out or returning the petal stays enabled, even if a new decoy could not
    // be started, so that the player can still change its mode.
    if (owner == nullptr || owner->IsHoloDecoy() ||
        owner->GetHoloDecoyMode() == KX_ClientActor_Player::kDecoyModeReturning) {
        return false;
    }
    return !owner->CanUseHoloDecoy();
}

bool KX_HUD_BiochipMenu_HoloDecoyPanel::OnSelect() {
    KX_ClientActor_Player* const owner = GetOwner();
    if (owner != nullptr && owner->GetHUD() != nullptr) {
        // Shown before the base class decides, so a refused choice gets a hint as well, a
        // different one from that of an accepted choice.
        owner->GetHUD()->ShowHintMessage(IsEnabled() ? kHintDecoyEnabled : kHintDecoyDisabled);
    }
    return KX_HUD_BiochipMenu_Panel::OnSelect();
}

void KX_HUD_BiochipMenu_HoloDecoyPanel::Select() {
    if (KX_ClientActor_Player* const owner = GetOwner()) {
        owner->RequestChangeHoloDecoyMode();
    }
}

void KX_HUD_BiochipMenu_HoloDecoyPanel::RenderIcon(const Tavik_Vector_2& position, const Tavik_RGBA& colour,
                                                   uint32_t flags) {
    const KX_ClientActor_Player* const owner = GetOwner();
    if (owner == nullptr) {
        return;
    }
    const float timeLeft = owner->GetHoloDecoyCooldown();
    // With no cooldown value left to show, or the decoy out or returning, the plain icon is drawn
    // and the gauge is skipped.
    if (timeLeft <= 0.0f || owner->IsHoloDecoy() ||
        owner->GetHoloDecoyMode() == KX_ClientActor_Player::kDecoyModeReturning) {
        KX_HUD_BiochipMenu_Panel::RenderIcon(position, colour, flags);
        return;
    }
    // The recharge gauge: lit from the bottom as the decoy recharges, the rest dim.
    const float fraction =
        std::clamp(timeLeft / KX_ClientActor_Player::s_fHoloDecoyCooldownTime, 0.0f, 1.0f);
    // The two clipped parts always add up to the whole icon: a cooldown value at a quarter of the
    // full time gives 0.25 in the given colour and 0.75 dimmed. The extra bits don't overlap the
    // flags Render passes, so adding them sets them.
    KX_HUD_System::RenderClippedHUDTile(position, m_iIcon, 0.0f, fraction, flags + 0x100000, colour, 1.0f);
    Tavik_RGBA dim = colour;
    dim.a *= 0.3f;
    KX_HUD_System::RenderClippedHUDTile(position, m_iIcon, 0.0f, 1.0f - fraction, flags + 0x200000, dim, 1.0f);
}

bool KX_HUD_BiochipMenu_LoadBarrelAttachmentPanel::ShouldDisable() {
    const KX_ClientActor_Player* const owner = GetOwner();
    if (owner == nullptr) {
        return false;
    }
    const uint32_t type = WeaponType(owner);
    // Only the two rifle types keep the petal enabled; an empty hand has type 0 and disables it.
    return type != kRifle && type != kRifleSniper;
}

bool KX_HUD_BiochipMenu_LoadBarrelAttachmentPanel::IsOn() const {
    const KX_ClientActor_Player* const owner = GetOwner();
    const uint32_t type = WeaponType(owner);
    // This test has to come before the cast below: only for these types is the weapon treated as a
    // KX_Weapon_Dodeza, and passing it also proves that owner and weapon exist.
    if (type != kRifle && type != kRifleSniper) {
        return false;
    }
    const auto* const rifle = static_cast<const KX_Weapon_Dodeza*>(owner->GetWeapon());
    return rifle->GetBarrelAttachment() == m_uAttachment;
}

void KX_HUD_BiochipMenu_LoadBarrelAttachmentPanel::Select() {
    KX_ClientActor_Player* const owner = GetOwner();
    if (WeaponType(owner) != kRifle) {
        return;
    }
    auto* const rifle = static_cast<KX_Weapon_Dodeza*>(owner->GetWeapon());
    // Works as a switch: with the attachment already on, 0 is requested to take it off, otherwise
    // the petal's own attachment is requested.
    rifle->SetRequestedBarrelAttach(IsOn() ? 0u : m_uAttachment);
}

void KX_HUD_BiochipMenu_PlantDodezaPanel::Update() {
    KX_HUD_BiochipMenu_Panel::Update();
    // Set back on every update, so the label returns to planting by itself once the player carries
    // the chip again.
    SetText(kTextPlant);
    const KX_ClientActor_Player* const owner = GetOwner();
    if (owner == nullptr || owner->IsCarryingChip(KX_BIOCHIP_DODEZA)) {
        return;
    }
    // The chip is planted: the label follows the first turret, deploying or deployed.
    Tavik_Hashed_List_It<KX_ClientActor_DodezaTurret> it(KX_ClientActor_DodezaTurret::s_xList, true);
    if (!it.Done()) {
        SetText(it.GetCurrent()->IsActivated() ? kTextTurretDeployed : kTextTurretDeploying);
    }
}

bool KX_HUD_BiochipMenu_PlantDodezaPanel::ShouldDisable() {
    const KX_ClientActor_Player* const owner = GetOwner();
    if (owner == nullptr) {
        return false;
    }
    if (!owner->HasChipBeenInstalled(KX_BIOCHIP_DODEZA)) {
        return true;
    }
    if (owner->IsCarryingChip(KX_BIOCHIP_DODEZA)) {
        const KX_Player_Movement_System* const movement = owner->GetMovementSystem();
        // A missing movement system counts as no move in progress.
        const bool noMove = movement == nullptr || movement->GetCurrentMove() == nullptr;
        // Planting needs all four at once: feet on the floor, no move under way, the rifle in hand
        // and no parent object. Losing one of them, for example by stepping off a ledge, disables
        // the petal at the next update.
        return !(owner->IsInContactWithFloor() && noMove && WeaponType(owner) == kRifle &&
                 owner->GetParentDynamicsGUID() == kNoGuid);
    }
    // Without the chip the petal pauses the planted turret, if one still stands (a turret being
    // destroyed stays listed until the list is purged).
    Tavik_Hashed_List_It<KX_ClientActor_DodezaTurret> it(KX_ClientActor_DodezaTurret::s_xList, false);
    return it.Done();
}

void KX_HUD_BiochipMenu_PlantDodezaPanel::Select() {
    KX_ClientActor_Player* const owner = GetOwner();
    if (owner == nullptr) {
        return;
    }
    // With the rifle planted the petal pauses or resumes its turret.
    if (!owner->IsCarryingChip(KX_BIOCHIP_DODEZA)) {
        KX_ClientEntity_BiochipPlacementVolume::ToggleDodezaPauseState(0);
        return;
    }
    // Beside a placement volume for the rifle chip the player's own update places it there.
    const KX_ClientEntity_BiochipPlacementVolume* const volume =
        KX_ClientEntity_BiochipPlacementVolume::s_xList.FindObject(owner->GetSelectedUsableGUID());
    // The selected object may be no placement volume at all, in which case the search gives null,
    // or one for another chip. Both fall through to planting on the spot.
    if (volume != nullptr && volume->GetChipType() == KX_BIOCHIP_DODEZA) {
        owner->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, true);
        return;
    }
    // Choosing the petal again while already in the planting state calls FreePlantDodeza instead
    // of entering the state a second time.
    if (owner->GetPlayerState() != KX_PLAYER_STATE_PLANTING_DODEZA) {
        owner->EnterState(KX_PLAYER_STATE_PLANTING_DODEZA);
    } else {
        owner->FreePlantDodeza();
    }
}
