/*
 * Shows one pedia record per tab, with a shared base and a picture variant. Whoever opens a tab
 * must set m_iRecord first: OnActivate works out m_bUnlocked from it once, and the drawing code
 * and the picture loading rely on that flag until the next activation. An unlocked record is
 * marked read in the profile, while a locked one has its requirements printed by the base's
 * Render. The picture tab adds a texture that it holds from activation to deactivation, with a
 * negative index meaning that it holds none.
 */
#include "game/menus/KX_Menu_PediaEntry_Tab.h"

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_PediaData.h"
#include "game/menus/KX_TabbedMenu.h"

namespace {
constexpr Tavik_Vector_2 kRequirementPosition{0.5f, 0.5f};
constexpr uint32_t kRequirementFormat = 0xC5;
constexpr uint32_t kRequirementRGB = 0xCCCCCCu;
// The picture spans this share of the viewport's width, half as high, centred.
constexpr float kPictureWidthShare = 0.775f;
constexpr uint32_t kPictureTextureGroup = 1;

// The colour constant has a zero top byte, so full alpha is put in first; otherwise there would be
// no alpha for the fade to scale.
uint32_t FadedColour(uint32_t rgb, float alpha) {
    return Tavik_MultiplyAlphaValue(0xFF000000u | rgb, alpha);
}
}  // namespace

// ---- KX_Menu_PediaEntry_Tab --------------------------------------------------------------------------------------

KX_Menu_PediaEntry_Tab::KX_Menu_PediaEntry_Tab(KX_MenuPageID pageId) : KX_MenuTab(pageId, KX_MENUPAGE_PEDIA_ENTRY) {}

KX_Menu_PediaEntry_Tab::~KX_Menu_PediaEntry_Tab() = default;

bool KX_Menu_PediaEntry_Tab::OnActivate() {
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    // HasRecord is tested first so that a negative or out-of-range record is never cast and looked
    // up.
    m_bUnlocked = HasRecord() && KX_PediaData::IsUnlocked(static_cast<uint32_t>(m_iRecord), profile);
    if (m_bUnlocked) {
        uint8_t& read = profile->m_aucPediaPageRead[m_iRecord];
        // The profile is flagged as changed on the first reading only, so opening the same entry
        // again does not cause another save. The main menu's Update picks the flag up and stores
        // the profile.
        if (read == 0) {
            read = 1;
            profile->SetIsChanged(true);
        }
    }
    if (m_bUnlocked) {
        m_xTitle.SetText(KX_PediaData::GetString(KX_PediaData::s_axPediaEntries[m_iRecord].m_iTitle));
    } else {
        m_xTitle.SetText(Tavik_LocalisedText::GetString(kLockedTitleString));
    }
    m_xTitle.SetCentrePos(g_xTabbedMenuTitleTextPosition);
    AddBackButton(&m_xBackItemAction, m_pxParent != nullptr ? m_pxParent->GetFrame() : nullptr);
    return KX_MenuTab::OnActivate();
}

// Writes one line for each requirement that is not zero, and the salvage held only along with a
// salvage price. Level 3 and salvage 500 with 120 held give three lines, ending in 3, 500 and a
// bracketed 120. The capacity counts the terminator, so Render passes kRequirementLength + 1 for
// its array of 101.
void KX_Menu_PediaEntry_Tab::BuildRequirementText(uint32_t record, const KX_PlayerProfile* profile, char16_t* out,
                                                  uint32_t capacity) {
    if (out == nullptr || capacity == 0) {
        return;
    }
    // Ends the string before any early way out, so the caller gets an empty text for a record
    // outside the table or one without requirements.
    out[0] = u'\0';
    if (record >= KX_PediaData::kNumEntries) {
        return;
    }
    const KX_PediaEntry& entry = KX_PediaData::s_axPediaEntries[record];
    const int32_t level = static_cast<int32_t>(entry.m_uLevel);
    const int32_t salvage = static_cast<int32_t>(entry.m_uSalvage);
    const int32_t held = profile != nullptr ? static_cast<int32_t>(profile->m_uTotalSalvage) : 0;
    // The texts come from the disc: they are arguments, never formats.
    const char16_t* const levelText = KX_PediaData::GetString(kLevelString);
    const char16_t* const salvageText = KX_PediaData::GetString(kSalvageString);
    const char16_t* const heldText = KX_PediaData::GetString(kSalvageHeldString);
    if (level != 0 && salvage != 0) {
        Tavik_PrintfToBfr(out, u"%ls %d\n%ls %d\n(%ls %d)", capacity, true, levelText, level, salvageText, salvage,
                          heldText, held);
    } else if (level != 0) {
        Tavik_PrintfToBfr(out, u"%ls %d", capacity, true, levelText, level);
    } else if (salvage != 0) {
        Tavik_PrintfToBfr(out, u"%ls %d\n(%ls %d)", capacity, true, salvageText, salvage, heldText, held);
    }
}

bool KX_Menu_PediaEntry_Tab::Render() {
    // Names Tavik_MenuLayer directly, so a Render of the KX_MenuTab class in between would not run
    // here.
    const bool result = Tavik_MenuLayer::Render();
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    if (HasRecord() && !m_bUnlocked) {
        char16_t text[kRequirementLength + 1] = {};
        // Built again on each draw, so the salvage held follows the profile while the tab is open.
        BuildRequirementText(static_cast<uint32_t>(m_iRecord), KX_Settings::GetPlayerProfile(0), text,
                             kRequirementLength + 1);
        Tavik_Font_System::PrintLongString(text, nullptr, kRequirementPosition.x, kRequirementPosition.y, 1.0f,
                                           KX_Menus::s_fFontScale, FadedColour(kRequirementRGB, m_fAlpha),
                                           kRequirementFormat);
    }
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, g_xTabbedMenuFooterPosition,
                     kCentredFooterFormat, true);
    RenderSelectFooter(m_pxParent != nullptr ? m_pxParent->GetFrame() : nullptr);
    return result;
}

// ---- KX_Menu_PediaEntry_PictureTab ---------------------------------------------------------------------------------

KX_Menu_PediaEntry_PictureTab::KX_Menu_PediaEntry_PictureTab(KX_MenuPageID pageId) : KX_Menu_PediaEntry_Tab(pageId) {}

// Covers a tab destroyed while it is still open. OnDeactivate resets the index to -1, so a texture
// already given back is not destroyed twice.
KX_Menu_PediaEntry_PictureTab::~KX_Menu_PediaEntry_PictureTab() {
    if (m_iTextureIndex >= 0) {
        Tavik_Texture_Management::DestroyTexture(m_iTextureIndex);
        m_iTextureIndex = -1;
    }
}

bool KX_Menu_PediaEntry_PictureTab::OnActivate() {
    // The base must run first, since it sets m_bUnlocked for the record now shown. The index test
    // below keeps a texture that is already held from being added again and its index lost.
    const bool result = KX_Menu_PediaEntry_Tab::OnActivate();
    if (m_bUnlocked && m_iTextureIndex < 0) {
        const char* const name = KX_PediaData::s_axPediaEntries[m_iRecord].m_szPicture;
        if (name[0] != '\0') {
            // The name field is twelve characters with no room promised for a terminator.
            char picture[sizeof(KX_PediaEntry::m_szPicture) + 1] = {};
            // A name that fills all twelve characters ends at picture[11], and the zeroed
            // thirteenth element terminates it. The longest path is then 7 + 12 + 4 = 23
            // characters, well inside kPathLength.
            for (uint32_t i = 0; i < sizeof(KX_PediaEntry::m_szPicture) && name[i] != '\0'; ++i) {
                picture[i] = name[i];
            }
            char path[kPathLength + 1] = {};
            Tavik_PrintfToBfr(path, "\\pedia\\%s.tga", kPathLength + 1, true, picture);
            bool isNew = false;
            m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(path, kPictureTextureGroup, &isNew);
            // Loading is asked for only when the manager reports the path as newly added.
            if (isNew) {
                Tavik_Texture_Management::LoadTextures();
            }
        }
    }
    return result;
}

bool KX_Menu_PediaEntry_PictureTab::OnDeactivate() {
    if (m_iTextureIndex >= 0) {
        Tavik_Texture_Management::DestroyTexture(m_iTextureIndex);
        m_iTextureIndex = -1;
    }
    return KX_Menu_PediaEntry_Tab::OnDeactivate();
}

bool KX_Menu_PediaEntry_PictureTab::Render() {
    // Without a record nothing is drawn, not even the footers that the base would add.
    if (!HasRecord()) {
        return true;
    }
    if (m_bUnlocked) {
        const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
        const float viewportHeight = static_cast<float>(Tavik_Viewport::Height);
        // The height follows from the width and not from the viewport's height, so the picture
        // stays twice as wide as high on any screen shape. At 640 x 480 it is 496 x 248 with its
        // corner at (72, 116).
        const float width = kPictureWidthShare * viewportWidth;
        const float height = 0.5f * width;
        const int32_t alpha = Tavik_RoundHalfAwayFromZero(255.0f * m_fAlpha);
        const uint32_t alphaByte = static_cast<uint32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        quad.m_iTextureIndex = m_iTextureIndex;
        quad.m_uColour = (alphaByte << 24) | 0xFFFFFFu;
        quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
        quad.SetRectXY(0.5f * (viewportWidth - width), 0.5f * (viewportHeight - height), width, height);
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.Render(true);
    }
    // Called after the picture so that the footers are drawn later than it. A locked record skips
    // the picture and gets its requirement text here.
    return KX_Menu_PediaEntry_Tab::Render();
}
