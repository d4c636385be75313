// The bottom layer under every menu page. In the front end it stands behind the pages (black: the menu
// environment and its cutscene are not run yet); in play, under the pause pages, it darkens the game
// picture to half brightness and blurs it as the pages fade in. It also gives the standard pages the
// rectangle of their back panel.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/menu/Tavik_MenuLayer.h"

class KX_MenuBackLayer : public Tavik_MenuLayer {
public:
    // The engine message that asks the server to start a cutscene, by its name hash.
    static constexpr uint16_t kStartCutsceneMessage = 91;
    static constexpr uint32_t kMessageSource = 1;

    KX_MenuBackLayer();
    ~KX_MenuBackLayer() override;

    bool Render() override;
    bool OnDeactivate() override;

    // Whether the page shows the menu world rather than the game under it.
    static bool ShouldShowCutsceneBackground();
    // Starts the menu cutscene "menu_1" through the server when the loaded environment has it.
    static void StartMenuCutscene();
    // The back panel of the standard pages (screen fractions).
    static const Tavik_Bounding_Rectangle* GetBackRect();
    static const char* Platform_GetMenuEnvName(bool credits);

    static bool s_bCutsceneStarted;

    bool m_bEnvironmentLoaded = false;
};
