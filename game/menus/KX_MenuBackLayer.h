// The bottom layer under every menu page. In the front end it loads a small 3-D environment, runs its
// menu cutscene and draws it as a live background behind the pages; in play, under the pause pages, it
// darkens the game picture to half brightness and blurs it as the pages fade in. It also gives the
// standard pages the rectangle of their back panel.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/menu/Tavik_MenuLayer.h"

class KX_MenuBackLayer : public Tavik_MenuLayer {
public:
    // The engine message that asks the server to start a cutscene, by its name hash.
    static constexpr uint16_t kStartCutsceneMessage = 91;
    static constexpr uint32_t kMessageSource = 1;
    // The one camera the menu world is seen through: 75 degrees across, on the whole screen.
    static constexpr float kCameraFieldOfView = 1.3089969f;
    static constexpr float kCameraAreaAspect = 1.0f;
    // The local messaging the menu world runs on: players, machines and client machines.
    static constexpr uint32_t kLocalPlayers = 4;
    static constexpr uint32_t kMaxPlayers = 32;
    static constexpr uint32_t kMaxMachines = 32;

    KX_MenuBackLayer();
    ~KX_MenuBackLayer() override;

    // In the front end: starts local messaging when none runs, loads the menu environment (the credits'
    // one while the credits load), starts the animation system and sets up the one camera. False when
    // the environment could not be loaded; the page then draws black.
    bool OnActivate() override;
    // One frame of the menu world (while it is shown and loaded), then the layer's own update.
    bool Update() override;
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
