// The game's speaker memories: variant draws from the shared generator and their shuffling, chatter
// worthiness by distance and priority, widened and companion sound creation, and the Rivu
// infantryman's text that shows only when a listener is near.
#include "game/sound/KX_Sound_DialogueMemories.h"

#include "engine/core/Tavik_GetHashID.h"
#include "game/core/KX_NameIDs.h"
#include "tests/game/sound/GameDialogueSupport.h"

namespace dialogue_test {
namespace KX_Sound_DialogueMemories_test_scope {
namespace {

// These tests add nothing to the GameDialogue fixture. They start lines through KX_DC or set a
// memory slot by hand, then read back the static tables: a speaker's s_axDialogueData row holds
// the variant to play and the one to load, and its s_axDialogueMemory slots hold the line in
// progress. Both tables outlive a single line, so a test that starts several lines has to end each
// one before it expects slot 0 again.
class DialogueMemories : public GameDialogue {};

TEST_F(DialogueMemories, VariantsAreDrawnFromTheSharedGeneratorAndNeverRepeatBackToBack) {
    // The first speaker drawn is the Rivu infantryman: line 0 takes the first two draws.
    Tavik_RandomGenerator generator;
    // The test repeats the draw with a generator of its own, so it depends on a new generator
    // starting from the state the shared one had before the first speaker was set up. The shift
    // drops the lowest bit and the remainder gives 0 to 15. An extra draw made earlier would
    // change both expected values.
    const uint32_t play = (generator.Step() >> 1) % 16;
    uint32_t load = (generator.Step() >> 1) % 16;
    // A clash is settled by stepping to the next variant with wrap-around, not by drawing again,
    // so a line takes exactly two draws. If both draws give 15, the variant to load becomes 0.
    if (load == play) {
        load = (play + 1) % 16;
    }
    const KX_DialogueData& first = RivuInfantrymanDialogueMemory::s_axDialogueData[0];
    EXPECT_EQ(first.m_ucVariantCount, 16);
    EXPECT_EQ(first.m_ucPlayVariant, play);
    EXPECT_EQ(first.m_ucLoadVariant, load);

    for (const KX_DialogueSpeaker* speaker :
         {&RivuInfantrymanDialogueMemory::s_xSpeaker, &DovureDialogueMemory::s_xSpeaker,
          &DazidiDialogueMemory::s_xSpeaker, &ZozirDialogueMemory::s_xSpeaker}) {
        // The bound is inclusive because the none id has a table row of its own, at index iNoneID.
        for (int32_t line = 0; line <= speaker->iNoneID; ++line) {
            const KX_DialogueData& data = speaker->pxData[line];
            if (data.m_ucVariantCount > 1) {
                EXPECT_NE(data.m_ucPlayVariant, data.m_ucLoadVariant) << speaker->pszPage << " line " << line;
                EXPECT_LT(data.m_ucLoadVariant, data.m_ucVariantCount);
            } else {
                // With one variant or none there is no second one to load, so both indexes stay 0
                // and the rule that they differ does not apply.
                EXPECT_EQ(data.m_ucPlayVariant, 0);
                EXPECT_EQ(data.m_ucLoadVariant, 0);
            }
        }
    }
    EXPECT_EQ(ZozirDialogueMemory::s_axDialogueData[ZozirDialogueMemory::kNoneID].m_ucVariantCount, 0)
        << "Vedaz's none id has no variants";
}

// A line's text page shares its speaker's id: the fixed id where the speaker's name has one (the
// companions and the soldiers whose skins are keyed so), else the hash of the name.
TEST_F(DialogueMemories, EachSpeakersTextPageIsTheIdItsNameIsKeyedBy) {
    // The page is read from slot 0 without a line being started in this test, so it has to be
    // right for an idle memory too.
    const struct Case {
        const char* name;
        const StandardDialogueMemory* memory;
        uint32_t page;
    } cases[] = {
        {"Zoru", &ZoruDialogueMemory::s_axDialogueMemory[0], KX_NameID::kZoru},
        {"Dazidi", &DazidiDialogueMemory::s_axDialogueMemory[0], KX_NameID::kDazidi},
        {"Rivu infantryman", &RivuInfantrymanDialogueMemory::s_axDialogueMemory[0], KX_NameID::kRivu},
        {"Rivu sergeant", &RivuSergeantDialogueMemory::s_axDialogueMemory[0], KX_NameID::kRivuSarge},
        {"Dovure", &DovureDialogueMemory::s_axDialogueMemory[0], KX_NameID::kDovure},
        {"Dodeza", &DodezaDialogueMemory::s_axDialogueMemory[0], Tavik_GetHashID("dodeza")},
        {"GI", &GIDialogueMemory::s_axDialogueMemory[0], Tavik_GetHashID("gi_grunt")},
        {"Vedaz", &ZozirDialogueMemory::s_axDialogueMemory[0], Tavik_GetHashID("venus")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.memory->GetTextPageHashId(), c.page) << c.name;
    }
}

TEST_F(DialogueMemories, ShufflingAlternatesTwoVariantsAndLeavesOneOrNoneAlone) {
    struct Case {
        const char* name;
        StandardDialogueMemory* memory;
        int32_t line;
    };
    // The three lines have two, one and no variants, which are the counts where a shuffle has a
    // forced result or nothing to do.
    const Case cases[] = {
        {"Dodeza's two-variant line", &DodezaDialogueMemory::s_axDialogueMemory[0], 10},
        {"the Rivu infantryman's one-variant none id", &RivuInfantrymanDialogueMemory::s_axDialogueMemory[0], 28},
        {"Vedaz's variantless none id", &ZozirDialogueMemory::s_axDialogueMemory[0], 4},
    };
    for (const Case& c : cases) {
        // The memory is driven directly here, not through KX_DC. GetSoundToPlay and
        // ShuffleSoundIndexData take no line argument, so the line has to be set on the slot
        // first.
        c.memory->m_iDialogueID = c.line;
        // This is a copy, not a reference, because the shuffle writes to this very row and the old
        // values are needed afterwards.
        const KX_DialogueData before = c.memory->GetSpeaker().pxData[c.line];
        std::vector<Tavik_Sound_ID> played;
        for (int round = 0; round < 4; ++round) {
            played.push_back(c.memory->GetSoundToPlay());
            c.memory->ShuffleSoundIndexData();
        }
        // With two variants the next one can only be the other one, so the order is fixed
        // whichever was drawn first: starting at variant 1 the four rounds give 1, 0, 1, 0.
        if (before.m_ucVariantCount == 2) {
            EXPECT_NE(played[0], played[1]) << c.name;
            EXPECT_EQ(played[0], played[2]) << c.name;
            EXPECT_EQ(played[1], played[3]) << c.name;
        } else {
            for (Tavik_Sound_ID sound : played) {
                EXPECT_EQ(sound, played[0]) << c.name;
            }
            const KX_DialogueData& after = c.memory->GetSpeaker().pxData[c.line];
            EXPECT_EQ(after.m_ucPlayVariant, before.m_ucPlayVariant) << c.name;
            EXPECT_EQ(after.m_ucLoadVariant, before.m_ucLoadVariant) << c.name;
        }
        c.memory->Clear();
    }
}

TEST_F(DialogueMemories, APlayedLineSwapsInItsNextVariant) {
    // Nothing here calls the shuffle itself, so a change of sound between rounds shows that
    // playing a line to its end swaps the variant.
    LoadLine(DodezaDialogueMemory::s_xSpeaker, 10);
    const DodezaDialogueMemory& memory = DodezaDialogueMemory::s_axDialogueMemory[0];
    std::vector<Tavik_Sound_ID> played;
    for (int round = 0; round < 3; ++round) {
        int32_t handle = KX_DC::PlayDialogue(KX_Dodeza_Dialogue_ID{10}, nullptr, 50.0f);
        ASSERT_NE(handle, -1) << round;
        // The sound id is looked up while the handle is still in use, before the line is ended and
        // released.
        played.push_back(SS::GetSoundIDFromSoundHandle(memory.m_iSoundHandle));
        EndAndRelease(handle);
    }
    EXPECT_NE(played[0], played[1]);
    EXPECT_EQ(played[0], played[2]);
}

TEST_F(DialogueMemories, ChatterWorthinessFallsWithDistanceAndTwoSpeakersNeverShareALine) {
    // Category 0 is Rivu infantryman line 6 (priority 1).
    LoadLine(RivuInfantrymanDialogueMemory::s_xSpeaker, 6);
    struct Case {
        const char* name;
        float distance;
        float worthiness;
    };
    // Priority 1 gives at most 0.66, scaled by (50 - distance) / (50 - 1) and held at full inside
    // the inner radius of 1. At 25.5 units that is 24.5 / 49 = 0.5, hence 0.33. At 50 units it is
    // 0, and a line worth nothing is refused.
    const Case cases[] = {
        {"within a unit", 0.5f, 0.66f},
        {"half way", 25.5f, 0.33f},
        {"exactly at the outer radius", 50.0f, 0.0f},
    };
    for (const Case& c : cases) {
        int32_t handle = KX_DC::PlayDialogue(0, 4, Tavik_Vector_3(c.distance, 0.0f, 0.0f));
        const RivuInfantrymanDialogueMemory& memory = RivuInfantrymanDialogueMemory::s_axDialogueMemory[0];
        if (c.worthiness == 0.0f) {
            EXPECT_EQ(handle, -1) << c.name;
            EXPECT_EQ(memory.m_eState, DialogueMemory::STATE_FREE) << c.name;
            continue;
        }
        ASSERT_NE(handle, -1) << c.name;
        EXPECT_NEAR(memory.m_fWorthiness, c.worthiness, 1e-5f) << c.name;
        // The next case looks at slot 0 again and plays the same line, so this one must be gone
        // first. The destroy is followed by an update for that reason.
        DC::DestroyDialogue(handle);
        DC::Update();
    }

    const int32_t first = KX_DC::PlayDialogue(0, 4, Tavik_Vector_3(2.0f, 0.0f, 0.0f));
    ASSERT_NE(first, -1);
    // The second speaker stands nearer, at 1 unit against 2, and would score higher, yet is
    // refused: a line already in use is not handed over to a better placed speaker.
    EXPECT_EQ(KX_DC::PlayDialogue(0, 11, Tavik_Vector_3(1.0f, 0.0f, 0.0f)), -1) << "the same line from a second";
    // Slot 1 is filled by hand with the line slot 0 is playing, which shows that the refusal comes
    // from the worthiness check and that it also sets the worthiness to 0.
    RivuInfantrymanDialogueMemory& second = RivuInfantrymanDialogueMemory::s_axDialogueMemory[1];
    second.m_iDialogueID = 6;
    second.m_fOuterRadius = 50.0f;
    EXPECT_FALSE(second.EvaluateSoundWorthiness());
    EXPECT_EQ(second.m_fWorthiness, 0.0f);
}

TEST_F(DialogueMemories, AWidenedLineKeepsItsRadiusUntilTheMemoryIsUsedAgain) {
    LoadLine(RivuInfantrymanDialogueMemory::s_xSpeaker, 6);
    const RivuInfantrymanDialogueMemory& memory = RivuInfantrymanDialogueMemory::s_axDialogueMemory[0];
    // At 40 units of 50 the factor is 10/49, below a half: the radius grows until 40 units is half way.
    int32_t handle = KX_DC::PlayDialogue(0, 4, Tavik_Vector_3(40.0f, 0.0f, 0.0f));
    ASSERT_NE(handle, -1);
    // The new radius solves (R - 40) / (R - 1) = 1/2, so R = 79: 39 / 78 is one half.
    EXPECT_FLOAT_EQ(memory.m_fOuterRadius, 79.0f);
    EXPECT_FLOAT_EQ(Record(memory.m_iSoundHandle).m_fOuterRadius, 79.0f);
    DC::Update();
    EXPECT_FLOAT_EQ(memory.m_fOuterRadius, 79.0f) << "kept while it plays";
    // IsPositionInRange gives a strength factor, not a yes or no.
    EXPECT_NEAR(SS::IsPositionInRange(memory.m_xPosition, memory.m_fOuterRadius, memory.m_fInnerRadius), 0.5f, 1e-5f);
    EndAndRelease(handle);

    // At 5 units the factor is 45 / 49, well over a half, so nothing is widened and a leftover 79
    // would show.
    handle = KX_DC::PlayDialogue(0, 4, Tavik_Vector_3(5.0f, 0.0f, 0.0f));
    ASSERT_NE(handle, -1);
    EXPECT_FLOAT_EQ(memory.m_fOuterRadius, 50.0f) << "set again for the next line";
}

TEST_F(DialogueMemories, ACompanionLineWithoutAPlaceIsHardPannedAtFourFifths) {
    LoadLine(DodezaDialogueMemory::s_xSpeaker, 10);
    const int32_t handle = KX_DC::PlayDialogue(KX_Dodeza_Dialogue_ID{10}, nullptr, 50.0f);
    ASSERT_NE(handle, -1);
    const DodezaDialogueMemory& memory = DodezaDialogueMemory::s_axDialogueMemory[0];
    EXPECT_FALSE(memory.m_bPositional);
    // Without a place there is no distance to scale by, so the line keeps the full 0.66.
    EXPECT_FLOAT_EQ(memory.m_fWorthiness, 0.66f);
    const Sample& record = Record(memory.m_iSoundHandle);
    EXPECT_FLOAT_EQ(record.m_fVolume, 0.8f) << "playing at volume 1.0 leaves it";
    EXPECT_NE(record.m_uFlags & Sample::FLAG_HARD_PAN, 0u);
    EXPECT_EQ(record.m_uFlags & Sample::FLAG_POSITIONED, 0u);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].page, Tavik_GetHashID("dodeza"));
    // The text id is a base of 84 plus the variant, so 84 or 85 here. The row can be read after
    // the start because the swap to the next variant has not happened yet while the line plays.
    EXPECT_EQ(Shown()[0].text, 84u + DodezaDialogueMemory::s_axDialogueData[10].m_ucPlayVariant);
    EXPECT_EQ(Shown()[0].flags, DialogueMemory::FLAG_DODEZA);
}

TEST_F(DialogueMemories, TheRivuInfantrymansTextShowsOnlyForANearListener) {
    LoadLine(RivuInfantrymanDialogueMemory::s_xSpeaker, 6);
    struct Case {
        const char* name;
        float distance;
        bool shown;
    };
    // Both distances are past half way, with factors of 15 / 49 and 5 / 49, and both lines play,
    // so the limit for the text is separate from the one for the sound.
    for (const Case& c : {Case{"35 units", 35.0f, true}, Case{"45 units", 45.0f, false}}) {
        Shown().clear();
        int32_t handle = KX_DC::PlayDialogue(0, 4, Tavik_Vector_3(c.distance, 0.0f, 0.0f));
        ASSERT_NE(handle, -1) << c.name << ": the line plays either way";
        EXPECT_EQ(Shown().size(), c.shown ? 1u : 0u) << c.name;
        DC::DestroyDialogue(handle);
        DC::Update();
    }
}

TEST_F(DialogueMemories, ScriptedLinesPlayTheirOwnSoundWithTannoyText) {
    int32_t handle = KX_DC::PlayScriptDialogue(kTannoyLine, Tavik_Vector_3(40.0f, 0.0f, 0.0f), 0x2);
    ASSERT_NE(handle, -1);
    const ScriptedDialogueMemory& memory = ScriptedDialogueMemory::s_axDialogueMemory[0];
    // Even at 40 units the worthiness is 0.99: unlike chatter, a scripted line is not marked down
    // for distance.
    EXPECT_FLOAT_EQ(memory.m_fWorthiness, 0.99f);
    const Sample& record = Record(memory.m_iSoundHandle);
    EXPECT_FLOAT_EQ(record.m_fOuterRadius, 79.0f) << "widened from 50 so the listener hears it at half strength";
    EXPECT_FLOAT_EQ(record.m_fInnerRadius, SS::GetDefaultInnerRadius(kTannoyLine)) << "the sound's own inner radius";
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, 1u);
    EXPECT_EQ(Shown()[0].page, Tavik_GetHashID("tannoy"));
    // Sound id 0 names no line, so the start fails with -1.
    EXPECT_EQ(KX_DC::PlayScriptDialogue(0, Tavik_Vector_3(), 0), -1);
}

}  // namespace
}  // namespace KX_Sound_DialogueMemories_test_scope
}  // namespace dialogue_test
