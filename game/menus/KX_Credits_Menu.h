// The credits: the names scroll up the screen from its bottom edge, two pixels a frame; when they have
// gone, or on a key after the first five seconds, the game goes on to the last level's debriefing, or
// back to the main menu when the credits were started from the extras page.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_StdMenuBase.h"

struct KX_CreditRecord {
    int32_t m_eKind;  // 0 a centred heading, 1 a line, 2 an entry (a second string indented)
    int32_t m_iFirstString;   // in the "Credit" text page; -1 none
    int32_t m_iSecondString;  // -1 none
};

class KX_Credits_Menu : public KX_StdMenuBase {
public:
    static constexpr uint32_t kNumCredits = 47;
    static constexpr const char* kTextFile = "Misc\\Credit.tvkBE";
    static constexpr const char* kTextPageName = "Credit";
    static constexpr int32_t kScrollPixelsPerFrame = 2;
    // Keys are ignored this long after the credits start (seconds).
    static constexpr float kKeyDelay = 5.0f;

    KX_Credits_Menu();
    ~KX_Credits_Menu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    bool HandleControllerInput(int32_t device) override;

    // Leaves the credits once: to the main menu when they came from the extras page, else to the
    // debriefing.
    void Leave();

    // The credits were started from the extras page.
    static bool s_bCameFromExtrasMenu;

    float m_fElapsedTime = 0.0f;
    int32_t m_iScrollOffset = 0;
    bool m_bFinished = false;
    // Set once the page has left: an end reached while it fades out must not leave again.
    bool m_bLeaving = false;
};

extern const KX_CreditRecord g_axCredits[KX_Credits_Menu::kNumCredits];
