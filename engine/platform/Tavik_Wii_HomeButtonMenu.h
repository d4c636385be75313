// The console's home-button menu: watches the controllers for a fresh press of HOME and then runs the
// menu modally (sound, rumble and game time paused, the menu drawn over a black screen) until the user
// returns to the game, goes to the console's system menu or resets. Game code can forbid the menu
// (cutscenes, videos); a HOME press while it is forbidden shows a ban icon that fades in, holds and
// fades out.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Wii_HomeButtonMenu {
public:
    // m_uState: the menu state in the low 15 bits, the forbidden flag in bit 15.
    static constexpr uint32_t STATE_MASK = 0x7FFF;
    static constexpr uint32_t STATE_FORBIDDEN = 0x8000;
    static constexpr uint32_t STATE_IDLE = 0;
    static constexpr uint32_t STATE_OPENING = 1;
    static constexpr uint32_t STATE_CLOSING = 2;
    static constexpr uint32_t STATE_OPEN = 3;

    static constexpr uint32_t BAN_ICON_HIDDEN = 0;
    static constexpr uint32_t BAN_ICON_FADING_IN = 1;
    static constexpr uint32_t BAN_ICON_HOLDING = 2;
    static constexpr uint32_t BAN_ICON_FADING_OUT = 3;

    static constexpr uint32_t SOUND_MEMORY_SIZE = 100096;
    static constexpr uint32_t WORK_MEMORY_SIZE = 0x80000;

    // The graphics back end's start-up and shutdown: the menu library and its resources.
    static void Initialise();
    static void Shutdown();
    // The sound system's start-up: the menu's sounds.
    static void InitialiseSound();

    // The menu is opening, open or closing.
    static bool IsActive();
    static bool IsAllowed();
    // Forbidding closes a menu that is up (the game resumes) and shows the ban icon.
    static void Allow(bool bAllow);

    // Once per controller update: a fresh HOME press opens the menu (and returns only when it has
    // closed); while it is open, hands the controllers to the menu library and acts on its answer.
    static void ProcessController();
    // At the end of every frame: the ban icon, and the menu's state steps and drawing.
    static void Render();
    static void RenderMenu();
    static void ClearScreen();
    static void DrawBanIcon(uint32_t uAlpha);
    static int32_t SoundCallback(int32_t iEvent, int32_t iNumber);
    // Fills the menu library's data-information record (loads the layout and message files).
    static void InitHomeButtonInfo();

    static uint32_t m_uState;
    static uint32_t m_uBanIconMode;
    static uint32_t m_xBanIconTime;  // console ticks at which the current ban-icon phase began
    static void* m_xIconTpl;
    static void* m_pSoundFile;
    static void* m_pSoundMemory;
    static bool s_bEnabled;
    static bool s_bInitialised;
    // The alpha of the last ban icon drawn.
    static uint32_t s_uBanIconAlpha;

private:
    static void RunMenu();
    static void Close();
};
