// The game's front end to the dialogue controller: turns a character's request to say something of a
// chatter category into a line of the right speaker, plays the bio-chip companions' lines and scripted
// lines, decides whether a tannoy line may play, loads a speaker's sounds when a character wears its
// skin, and tells the player and the HUD whether a companion or Rozodadi is speaking. Every play returns
// a dialogue handle (the engine controller's slot) or -1.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/sound/Tavik_Sound_System.h"

// The remarks of each bio-chip companion are numbered in a table of their own; the identifier's type says
// which chip speaks. Ids come from messages, so they are signed and checked.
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
    // Chatter categories 0 to 37 and character types 0 to 36 have rows; anything else says nothing.
    static constexpr uint32_t kCategoryCount = 38;
    static constexpr uint32_t kCharacterTypeCount = 37;
    static constexpr float kChatterInnerRadius = 1.0f;
    static constexpr float kChatterOuterRadius = 50.0f;
    // The flag bits recording which speakers' sounds are loaded.
    static constexpr uint32_t kLoadedVozizozInfantryman = 0x80000000u;
    static constexpr uint32_t kLoadedRivuSergeant = 0x40000000u;
    static constexpr uint32_t kLoadedVozizozSergeant = 0x20000000u;
    static constexpr uint32_t kLoadedDovure = 0x10000000u;
    static constexpr uint32_t kLoadedRivuInfantryman = 0x08000000u;
    static constexpr uint32_t kLoadedGI = 0x04000000u;
    static constexpr uint32_t kLoadedVedaz = 0x02000000u;
    static constexpr uint32_t kLoadedBits = 0xFE000000u;

    static void Initialise();
    static void Shutdown();
    static void RenderDialogueStats();
    // Loads the lines of the speaker that wears the skin (name hash), once per speaker.
    static void LoadDialogue(const uint32_t& skin);

    // A line of the category for the character type at the position: its handle, -1 when none plays.
    static int32_t PlayDialogue(uint32_t category, uint32_t characterType, const Tavik_Vector_3& position);
    // A scripted line (a sound id): its handle, -1 when none plays.
    static int32_t PlayScriptDialogue(uint32_t sound, const Tavik_Vector_3& position, uint32_t speakerFlags);
    // Ends the line of the handle and sets the handle to -1.
    static void DestroyDialogue(int32_t& handle);

    // A companion's remark at the position (non-positional when null) heard within the radius: its
    // handle, -1 when none plays.
    static int32_t PlayDialogue(const KX_Zoru_Dialogue_ID& dialogue, const Tavik_Vector_3* position, float radius);
    static int32_t PlayDialogue(const KX_Dazidi_Dialogue_ID& dialogue, const Tavik_Vector_3* position, float radius);
    static int32_t PlayDialogue(const KX_Dodeza_Dialogue_ID& dialogue, const Tavik_Vector_3* position, float radius);

    // Whether a tannoy line (sound id, speaker flags) may play.
    static bool ShouldPlayTannoySound(Tavik_Sound_ID sound, uint32_t speakerFlags);
    // Whether a companion chip (0 Zoru, 1 Dazidi, 2 Dodeza) is speaking; any other value asks about all
    // three. A finished line counts until its owner has released it.
    static bool ChipIsSpeaking(uint32_t chip);
    static bool RozodadiIsSpeaking();

    // The Rivu infantryman's and the Dovure's line for a category (28 and 20 are their none ids).
    static int32_t ToNIDID(uint32_t category);
    static int32_t ToKDID(uint32_t category);
    // Asks for the play sound of every companion line.
    static void LoadChipSounds();

    static uint32_t s_xFlags;
};
