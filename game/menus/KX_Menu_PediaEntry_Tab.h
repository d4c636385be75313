// The encyclopaedia's entry viewer shows one record per tab: an unlocked record is marked read in the
// main profile as its tab opens; a locked one says what unlocks it. The picture tabs (picture,
// portrait, art, comic) hold the record's picture while they are open.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuTab.h"

class KX_PlayerProfile;

class KX_Menu_PediaEntry_Tab : public KX_MenuTab {
public:
    static constexpr int32_t kNoRecord = 103;
    static constexpr int32_t kLockedTitleString = 533;
    static constexpr int32_t kFooterString = 594;
    // "Pedia" strings of the requirement lines: the level, the salvage, the salvage held.
    static constexpr int32_t kLevelString = 77;
    static constexpr int32_t kSalvageString = 78;
    static constexpr int32_t kSalvageHeldString = 89;
    static constexpr uint32_t kRequirementLength = 100;

    explicit KX_Menu_PediaEntry_Tab(KX_MenuPageID pageId);
    ~KX_Menu_PediaEntry_Tab() override;

    bool OnActivate() override;
    bool Render() override;

    bool HasRecord() const { return m_iRecord >= 0 && m_iRecord < kNoRecord; }
    // What unlocks a record, for a profile (null: none, salvage held 0), into at most `capacity`
    // characters; empty for a record that asks for neither level nor salvage.
    static void BuildRequirementText(uint32_t record, const KX_PlayerProfile* profile, char16_t* out,
                                     uint32_t capacity);

    int32_t m_iRecord = kNoRecord;
    bool m_bUnlocked = false;
};

class KX_Menu_PediaEntry_PictureTab : public KX_Menu_PediaEntry_Tab {
public:
    // Picture names reach the texture manager as "\pedia\<name>.tga", in at most this many characters.
    static constexpr uint32_t kPathLength = 100;

    explicit KX_Menu_PediaEntry_PictureTab(KX_MenuPageID pageId = KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB);
    ~KX_Menu_PediaEntry_PictureTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Render() override;

    int32_t m_iTextureIndex = -1;
};

class KX_Menu_PediaEntry_PortraitTab : public KX_Menu_PediaEntry_PictureTab {
public:
    KX_Menu_PediaEntry_PortraitTab() : KX_Menu_PediaEntry_PictureTab(KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB) {}
    bool Render() override { return KX_Menu_PediaEntry_PictureTab::Render(); }
};

class KX_Menu_PediaEntry_ArtTab : public KX_Menu_PediaEntry_PictureTab {
public:
    KX_Menu_PediaEntry_ArtTab() : KX_Menu_PediaEntry_PictureTab(KX_MENUPAGE_PEDIA_ENTRY_ART_TAB) {}
    bool Render() override { return KX_Menu_PediaEntry_PictureTab::Render(); }
};

class KX_Menu_PediaEntry_ComicTab : public KX_Menu_PediaEntry_PictureTab {
public:
    KX_Menu_PediaEntry_ComicTab() : KX_Menu_PediaEntry_PictureTab(KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB) {}
    bool Render() override { return KX_Menu_PediaEntry_PictureTab::Render(); }
};
