// The encyclopaedia's index page: a tabbed page with one tab, the information pages of the section
// chosen on the section page.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_TabbedMenu.h"

class KX_Menu_PediaIndex : public KX_TabbedMenu {
public:
    KX_Menu_PediaIndex();
    ~KX_Menu_PediaIndex() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool HandleControllerInput(int32_t device) override;
    bool Render() override;

    // Set by the back key: the index forgets where its list stood.
    bool m_bLeaving = false;
};
