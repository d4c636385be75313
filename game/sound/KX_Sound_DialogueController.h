// The game's dialogue memories and ducking.
// Not built yet: a shell with its real name, so the in-game frame runs in its order and the actors
// reach their lines through the final interface; no line ever plays (handles are -1).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

// The remarks of each bio-chip companion are numbered in a table of their own; the identifier's type says
// which chip speaks.
struct KX_Zoru_Dialogue_ID {
    int32_t m_iDialogue = -1;
};
struct KX_Dazidi_Dialogue_ID {
    int32_t m_iDialogue = -1;
};
struct KX_Dodeza_Dialogue_ID {
    int32_t m_iDialogue = -1;
};

class KX_Sound_DialogueController {
public:
    // Speech categories the dialogue data has lines for; a category at or past it has none.
    static constexpr uint32_t kCategoryCount = 39;

    static void Initialise();
    static void Shutdown();
    static void RenderDialogueStats();

    // A line of the category for the character type at the position: its handle, -1 when none plays.
    static int32_t PlayDialogue(uint32_t category, uint32_t characterType, const Tavik_Vector_3& position);
    // A scripted line (a sound id): its handle, -1 when none plays.
    static int32_t PlayScriptDialogue(uint32_t sound, const Tavik_Vector_3& position, uint32_t parameter);
    // Ends the line of the handle and sets the handle to -1.
    static void DestroyDialogue(int32_t& handle);

    // Whether a companion chip is speaking; 3 asks about any of them.
    static bool ChipIsSpeaking(uint32_t chip);
    // A companion's remark at the position (anywhere when null) heard within the radius: its handle, -1
    // when none plays.
    static int32_t PlayDialogue(const KX_Zoru_Dialogue_ID& dialogue, const Tavik_Vector_3* position, float radius);
    static int32_t PlayDialogue(const KX_Dazidi_Dialogue_ID& dialogue, const Tavik_Vector_3* position, float radius);
    static int32_t PlayDialogue(const KX_Dodeza_Dialogue_ID& dialogue, const Tavik_Vector_3* position, float radius);
};
