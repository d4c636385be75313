// The encyclopaedia's section page: a tabbed page with one tab, the list of sections. It brings the
// encyclopaedia's text page in on the way in and lets it go when the player backs out of it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_TabbedMenu.h"

class KX_Menu_Pedia_Sections : public KX_TabbedMenu {
public:
    static constexpr int32_t kTitleString = 538;
    static constexpr int32_t kFooterString = 872;
    // "Pedia" strings: the list tabs' title and the entry viewer's tabs (picture, information,
    // portrait, art, comic).
    static constexpr int32_t kListTabString = 79;
    static constexpr int32_t kEntryTabStrings[5] = {82, 83, 85, 86, 84};

    KX_Menu_Pedia_Sections();
    ~KX_Menu_Pedia_Sections() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool HandleControllerInput(int32_t device) override;
    bool Render() override;

    // Set by the back key: the deactivation that follows frees the text page.
    bool m_bLeaving = false;
};

// The footer and help line that the encyclopaedia's list pages draw under their tabs.
void KX_Pedia_RenderListFooters(KX_StdMenuBase& page);
