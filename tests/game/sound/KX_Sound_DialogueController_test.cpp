// The game's dialogue front end: character types and categories to speakers' lines, companion lines and
// what refuses them, the voice limit for chatter and scripted lines, loading a speaker with its skin,
// and who is speaking.
#include "game/sound/KX_Sound_DialogueController.h"

#include "engine/core/Tavik_GetHashID.h"
#include "game/core/KX_NameIDs.h"
#include "tests/game/sound/GameDialogueSupport.h"

namespace dialogue_test {
namespace KX_Sound_DialogueController_test_scope {
namespace {

// Adds nothing to GameDialogue; it gives these tests a suite name of their own.
class DialogueFrontEnd : public GameDialogue {};

TEST_F(DialogueFrontEnd, CharacterTypesAndCategoriesChooseTheSpeakersLine) {
    // The three lines that the successful rows need are loaded first, so those rows depend on the
    // tables alone.
    LoadLine(VozizozInfantrymanDialogueMemory::s_xSpeaker, 0);
    LoadLine(DazidiDialogueMemory::s_xSpeaker, 7);
    LoadLine(DazidiDialogueMemory::s_xSpeaker, 8);
    struct Case {
        const char* name;
        uint32_t category;
        uint32_t type;
        const DialogueMemory* memory;  // null: nothing plays
        int32_t line;
    };
    const Tavik_Vector_3 near(2.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"Vozizoz category 31", 31, 8, &VozizozInfantrymanDialogueMemory::s_axDialogueMemory[0], 0},
        {"Vozizoz category 3, the same line", 3, 8, &VozizozInfantrymanDialogueMemory::s_axDialogueMemory[0], 0},
        {"Vozizoz has no line for category 0", 0, 8, nullptr, -1},
        {"Dazidi category 17", 17, 31, &DazidiDialogueMemory::s_axDialogueMemory[0], 7},
        {"Dazidi category 18", 18, 31, &DazidiDialogueMemory::s_axDialogueMemory[0], 8},
        {"Dazidi category 5", 5, 31, nullptr, -1},
        {"a type without chatter", 3, 5, nullptr, -1},
        {"category 38, past the table", 38, 4, nullptr, -1},
        {"a huge category", 0xFFFFFFFFu, 4, nullptr, -1},
        {"type 37, past the table", 3, 37, nullptr, -1},
    };
    for (const Case& c : cases) {
        int32_t handle = KX_DC::PlayDialogue(c.category, c.type, near);
        if (c.memory == nullptr) {
            EXPECT_EQ(handle, -1) << c.name;
            // A refused request must not leave a slot occupied either.
            EXPECT_EQ(DC::s_ucMemorySize, 0) << c.name;
            continue;
        }
        // Stops the test on failure, because the slot is looked up and read through a cast below.
        ASSERT_NE(handle, -1) << c.name;
        ASSERT_EQ(SlotOf(handle), c.memory) << c.name;
        const auto* const memory = static_cast<const StandardDialogueMemory*>(c.memory);
        EXPECT_EQ(memory->m_iDialogueID, c.line) << c.name;
        // Type 31 is Dazidi, whose lines take the companions' way even when asked for by category:
        // placed in the world, heard out to 50 and marked with the Dazidi flag.
        if (c.type == 31) {
            EXPECT_TRUE(memory->m_bPositional) << c.name;
            EXPECT_FLOAT_EQ(memory->m_fOuterRadius, 50.0f) << c.name;
            EXPECT_EQ(memory->m_uSpeakerFlags, DialogueMemory::FLAG_DAZIDI) << c.name;
        }
        DC::DestroyDialogue(handle);
        // Empties the destroyed slot, so that the next row gets the first slot again, as the table
        // expects.
        DC::Update();
    }
    EXPECT_EQ(KX_DC::ToNIDID(8), RivuInfantrymanDialogueMemory::kNoneID);
    EXPECT_EQ(KX_DC::ToNIDID(37), 14);
    EXPECT_EQ(KX_DC::ToKDID(7), 17);
    EXPECT_EQ(KX_DC::ToKDID(38), DovureDialogueMemory::kNoneID);
}

TEST_F(DialogueFrontEnd, CompanionIdsOutsideTheirTableAreRefused) {
    // Ids on both sides of the table are tried. The braces turn the number into the speaker's own
    // id type, and that type selects the PlayDialogue overload.
    for (int32_t id : {-1, -1000, 11, 12}) {
        EXPECT_EQ(KX_DC::PlayDialogue(KX_Dodeza_Dialogue_ID{id}, nullptr, 50.0f), -1) << id;
    }
    EXPECT_EQ(KX_DC::PlayDialogue(KX_Zoru_Dialogue_ID{13}, nullptr, 50.0f), -1);
    EXPECT_EQ(KX_DC::PlayDialogue(KX_Dazidi_Dialogue_ID{-1}, nullptr, 50.0f), -1);
    EXPECT_EQ(DC::s_ucMemorySize, 0);
}

TEST_F(DialogueFrontEnd, ADazidiLineWaitsForTannoyAndScriptedDazidiLinesButNotItsOwn) {
    LoadLine(DazidiDialogueMemory::s_xSpeaker, 7);
    const Tavik_Vector_3 place(2.0f, 0.0f, 0.0f);
    const float inner = 1.0f;
    const float outer = 50.0f;
    const float volume = 1.0f;

    uint32_t flags = DialogueMemory::FLAG_DAZIDI;
    int32_t tannoy = DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, flags, nullptr);
    ASSERT_NE(tannoy, -1);
    EXPECT_EQ(KX_DC::PlayDialogue(17, 31, place), -1) << "a tannoy Dazidi line plays";
    // From here the variable means Dodeza, for the second tannoy line. The scripted line in
    // between names its flag itself.
    flags = DialogueMemory::FLAG_DODEZA;
    DC::DestroyDialogue(tannoy);
    // Destroying is not enough: the update empties the slot, so that the tannoy line can't be the
    // cause of the next refusal.
    DC::Update();

    int32_t scripted = KX_DC::PlayScriptDialogue(kTannoyLine, place, DialogueMemory::FLAG_DAZIDI);
    ASSERT_NE(scripted, -1);
    EXPECT_EQ(KX_DC::PlayDialogue(17, 31, place), -1) << "a scripted Dazidi line plays";
    DC::DestroyDialogue(scripted);
    DC::Update();

    tannoy = DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, flags, nullptr);
    ASSERT_NE(tannoy, -1);
    const int32_t first = KX_DC::PlayDialogue(17, 31, place);
    EXPECT_NE(first, -1) << "a Dodeza tannoy line does not stop Dazidi";
    DC::DestroyDialogue(tannoy);
    DC::Update();
    // The first Dazidi line is still playing, yet the same line is accepted again. Dazidi's own
    // memories don't block each other, unlike tannoy and scripted ones with the flag.
    EXPECT_NE(KX_DC::PlayDialogue(KX_Dazidi_Dialogue_ID{7}, nullptr, 50.0f), -1) << "another Dazidi memory plays";
}

TEST_F(DialogueFrontEnd, AtTheVoiceLimitChatterExpelsAWorseLineAndScriptedLinesAreRefused) {
    LoadLine(RivuInfantrymanDialogueMemory::s_xSpeaker, 6);  // category 0, priority 1
    LoadLine(RivuInfantrymanDialogueMemory::s_xSpeaker, 2);  // category 16, priority 0
    LoadLine(RivuInfantrymanDialogueMemory::s_xSpeaker, 11);  // category 1, priority 1
    // Low priority and ten units away, so this line is the worst of the two. The other has
    // priority 1 and is one unit away.
    const int32_t low = KX_DC::PlayDialogue(16, 4, Tavik_Vector_3(10.0f, 0.0f, 0.0f));
    const int32_t high = KX_DC::PlayDialogue(0, 4, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(low, -1);
    ASSERT_NE(high, -1);
    // Two playing lines are enough to reach the limit here; the rest of the test depends on it.
    ASSERT_TRUE(DC::PlatformSoundLimitReached());

    EXPECT_EQ(KX_DC::PlayScriptDialogue(kTannoyLine, Tavik_Vector_3(), 0), -1) << "a scripted line never expels";
    // The refusal also leaves the scripted slot untouched.
    EXPECT_EQ(ScriptedDialogueMemory::s_axDialogueMemory[0].m_eState, DialogueMemory::STATE_FREE);

    // Priority 1 at half a unit beats the distant line of priority 0, so chatter can push that one
    // out where the scripted line was turned away.
    const int32_t worthier = KX_DC::PlayDialogue(1, 4, Tavik_Vector_3(0.5f, 0.0f, 0.0f));
    EXPECT_NE(worthier, -1);
    // The expelled line is FINISHED rather than FREE, so its slot still exists and its handle can
    // still be looked up.
    EXPECT_EQ(SlotOf(low)->m_eState, DialogueMemory::STATE_FINISHED) << "the least worthy line made room";
    EXPECT_EQ(SlotOf(high)->m_eState, DialogueMemory::STATE_PLAYING);
    // One line went out and one came in, so the count stays at the limit.
    EXPECT_EQ(DC::s_iPlayingSounds, 2);
}

TEST_F(DialogueFrontEnd, ASpeakerLoadsWithItsFirstSkinOnly) {
    EXPECT_EQ(KX_DC::s_xFlags & KX_DC::kLoadedBits, 0u) << "cleared when dialogue starts";
    KX_DC::LoadDialogue(KX_NameID::kRivu);
    EXPECT_EQ(KX_DC::s_xFlags & KX_DC::kLoadedBits, KX_DC::kLoadedRivuInfantryman);
    // Neither another skin of a speaker already loaded nor an unknown name adds a bit, so the
    // flags stay as they were.
    KX_DC::LoadDialogue(Tavik_GetHashID("rivu_sniper"));
    KX_DC::LoadDialogue(Tavik_GetHashID("not_a_speaker"));
    EXPECT_EQ(KX_DC::s_xFlags & KX_DC::kLoadedBits, KX_DC::kLoadedRivuInfantryman);
    // Names of two further speakers. Their bits join the Rivu bit rather than replace it.
    KX_DC::LoadDialogue(Tavik_GetHashID("Zozir_ingame"));
    KX_DC::LoadDialogue(Tavik_GetHashID("vozizoz_sarge"));
    EXPECT_EQ(KX_DC::s_xFlags & KX_DC::kLoadedBits,
              KX_DC::kLoadedRivuInfantryman | KX_DC::kLoadedVedaz | KX_DC::kLoadedVozizozSergeant);
    // Bit 0x1 lies outside kLoadedBits. It is set here to show that Initialise masks its own bits
    // and doesn't zero the whole word.
    KX_DC::s_xFlags |= 0x1u;
    KX_DC::Initialise();
    EXPECT_EQ(KX_DC::s_xFlags, 0x1u) << "only the loaded bits are cleared";
    // The flags are static, so the extra bit is removed before another test runs.
    KX_DC::s_xFlags = 0;
}

// ChipIsSpeaking takes 0 for Zoru, 1 for Dazidi, 2 for Dodeza, and 3 or any higher number for all
// three together. The test gives each chip a voice by a different way in turn, Dodeza by tannoy,
// Zoru by its own memory and Dazidi by script, and empties the slots in between where the next
// answer depends on it.
TEST_F(DialogueFrontEnd, ChipsSpeakThroughTheirOwnMemoriesTannoysAndScriptedLines) {
    LoadLine(ZoruDialogueMemory::s_xSpeaker, 0);
    const float inner = 1.0f;
    const float outer = 50.0f;
    const float volume = 1.0f;
    const uint32_t dodeza = DialogueMemory::FLAG_DODEZA;
    for (uint32_t chip : {0u, 1u, 2u, 3u}) {
        EXPECT_FALSE(KX_DC::ChipIsSpeaking(chip)) << chip;
    }
    int32_t tannoy = DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, dodeza, nullptr);
    EXPECT_TRUE(KX_DC::ChipIsSpeaking(2));
    EXPECT_TRUE(KX_DC::ChipIsSpeaking(3));
    EXPECT_FALSE(KX_DC::ChipIsSpeaking(0));
    DC::DestroyDialogue(tannoy);
    DC::Update();

    int32_t zoru = KX_DC::PlayDialogue(KX_Zoru_Dialogue_ID{0}, nullptr, 50.0f);
    ASSERT_NE(zoru, -1);
    EXPECT_TRUE(KX_DC::ChipIsSpeaking(0));
    EXPECT_TRUE(KX_DC::ChipIsSpeaking(3));
    EXPECT_FALSE(KX_DC::ChipIsSpeaking(1));
    RunOutOneShots();
    DC::Update();
    EXPECT_TRUE(KX_DC::ChipIsSpeaking(3)) << "a finished line counts until released";
    // The release alone changes nothing yet; the DC::Update after the next check empties the slot
    // and ends the speaking.
    DC::UpdateDialogueHandle(zoru);
    EXPECT_TRUE(KX_DC::ChipIsSpeaking(3)) << "and until its slot is emptied";
    DC::Update();
    EXPECT_FALSE(KX_DC::ChipIsSpeaking(3));

    const int32_t scripted = KX_DC::PlayScriptDialogue(kTannoyLine, Tavik_Vector_3(), DialogueMemory::FLAG_DAZIDI);
    ASSERT_NE(scripted, -1);
    EXPECT_TRUE(KX_DC::ChipIsSpeaking(1));
    EXPECT_TRUE(KX_DC::ChipIsSpeaking(7)) << "any other value asks about all three";
    EXPECT_FALSE(KX_DC::RozodadiIsSpeaking());
}

TEST_F(DialogueFrontEnd, RozodadiSpeaksOnlyThroughTannoys) {
    const float inner = 1.0f;
    const float outer = 50.0f;
    const float volume = 1.0f;
    const uint32_t flags = DialogueMemory::FLAG_ROZODADI;
    int32_t tannoy = DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, flags, nullptr);
    ASSERT_NE(tannoy, -1);
    EXPECT_TRUE(KX_DC::RozodadiIsSpeaking());
    // Rozodadi's flag is not one of the three chips' flags, so asking about all of them still
    // answers no.
    EXPECT_FALSE(KX_DC::ChipIsSpeaking(3));
}

}  // namespace
}  // namespace KX_Sound_DialogueController_test_scope
}  // namespace dialogue_test
