// The extras page: the credits, the cinematics page and the encyclopaedia. While it is open it listens
// to the first controller for secret button sequences; each completed sequence unlocks a cheat in the
// main profile, which the cheat page then lets the player switch on.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

// One secret sequence: menu input key ids, the first m_uNumKeys of them used.
struct KX_CheatKeySequence {
    int16_t m_asKeys[6];
    uint32_t m_uNumKeys;
};

class KX_ExtrasMenu : public KX_StdMenu {
public:
    static constexpr uint32_t kNumSequences = 6;
    static constexpr uint32_t kMaxKeys = 6;
    static constexpr int32_t kTitleString = 535;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr uint32_t kCreditsItem = 17;
    static constexpr uint32_t kMessageLength = 128;
    static constexpr int32_t kUnlockedString = 433;
    static constexpr int32_t kUnlockedTitleString = 55;
    // More than this long between two keys abandons a sequence (seconds).
    static constexpr float kKeyInterval = 1.0f;

    KX_ExtrasMenu();
    ~KX_ExtrasMenu() override;

    bool OnActivate() override;
    bool DoItemAction(uint32_t item) override;
    bool HandleControllerInput(int32_t device) override;

    // Console half: the sequence table for menu input device 0, null for any other device.
    static const KX_CheatKeySequence* Platform_GetCheatKeySequenceInfo(int32_t device);
    // Where the page takes its sequences (tests put a table of their own here); null: the console half.
    static const KX_CheatKeySequence* (*s_pfnGetSequences)(int32_t device);
    // The unlock message: the localised text with the cheat's name put in place of its one "%ls" (or
    // "%s"); the text is never used as a format, and one without exactly one such place is shown as it
    // stands. Cut at the capacity.
    static void FormatUnlockMessage(char16_t* out, uint32_t capacity, const char16_t* text, const char16_t* name);

    KX_MenuOption m_axOptions[3];
    int32_t m_iSequence = -1;
    uint32_t m_uPosition = 0;
    char16_t* m_pwszMessage = nullptr;
    float m_fLastKeyTime = 0.0f;
};

// The cheat each sequence unlocks.
extern const int32_t aeCHEAT_IDS[KX_ExtrasMenu::kNumSequences];
