// The debriefing after a story level: a tabbed page over the statistics picture whose one tab is the
// statistics page (KX_DebriefMenu).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_TabbedMenu.h"

class KX_DebriefMenu_Base : public KX_TabbedMenu {
public:
    static constexpr const char* kPictureName = "\\Frontend\\stats.bmp";

    KX_DebriefMenu_Base();
    ~KX_DebriefMenu_Base() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Render() override;
};
