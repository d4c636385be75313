// The NPC templates loaded through the real loader from the disc's template file: lookups by name,
// hash and index, duplicates, stored hashes that are wrong, and a disc without the file.
#include "game/ai/KX_AI_NPCTemplate_System.h"

#include <gtest/gtest.h>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_ChunkParser.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_AI_NPCTemplate_System_test_scope {

void QuietReport(const char*) {}

// The template system keeps its records in static members that outlive a fixture, so both SetUp
// and TearDown shut it down. Each test gets a new fixture and with it a scratch disc holding only
// what that test writes.
class NPCTemplates : public testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        // The folder comes before the file access, and both it and the chunk parser must be in
        // place before a test calls Initialise, which loads through them.
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        SetProjectSpecificChunkParser(KX_ChunkParser);
        KX_AI_NPCTemplate_System::Shutdown();
    }
    void TearDown() override {
        // Undoes SetUp in reverse, so the records go while the parser and file access are still
        // up.
        KX_AI_NPCTemplate_System::Shutdown();
        SetProjectSpecificChunkParser(nullptr);
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }
    // Has to run before Initialise, which does the reading.
    void WriteTemplates(const std::vector<tools::NPCTemplateRecord>& templates) {
        tools::ChunkWriter chunks;
        tools::DemoNPCWriter::Templates(chunks, templates);
        chunks.Terminator();
        disc_.WriteFile("misc/NPCTemps.tvkBE",
                        tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
    }

    tools::ScratchDisc disc_;
};

TEST_F(NPCTemplates, TheFileLoadsAndLookupsFindTheFirstOfTheirName) {
    // Records 0 and 2 share a name but for case; their character types, 4 and 7, tell which one a
    // lookup found.
    WriteTemplates({{.name = "Grunt", .charType = 4, .health = 80.0f, .weapon = 1, .goals = {0, 5}},
                    {.name = "Sniper\\Roof", .charType = 9, .sightRange = 60.0f},
                    {.name = "grunt", .charType = 7}});
    KX_AI_NPCTemplate_System::Initialise();
    ASSERT_EQ(KX_AI_NPCTemplate_System::s_uNumTemplates, 3u);

    const KX_AI_NPCTemplate* grunt = KX_AI_NPCTemplate_System::GetTemplateByName("GRUNT");
    ASSERT_NE(grunt, nullptr);
    EXPECT_EQ(grunt, KX_AI_NPCTemplate_System::GetTemplateByIndex(0)) << "duplicates give the first";
    EXPECT_EQ(grunt->GetCharType(), 4);
    EXPECT_EQ(grunt->GetHealth(), 80.0f);
    EXPECT_EQ(grunt->GetWeapon(), 1u);
    EXPECT_EQ(grunt->GetGoalCount(), 2u);
    EXPECT_EQ(grunt->GetGoalType(1), 5);
    // The first record gives no maximum speed, so this is a default value.
    EXPECT_EQ(grunt->GetMaxSpeed(), 4.0f);
    // The file stores hash 0 for every record: the name's hash is found all the same.
    EXPECT_EQ(KX_AI_NPCTemplate_System::GetTemplateByHashID(Tavik_GetHashID("Grunt")), grunt);

    // The stored name has capitals and a backslash, so the lookup has to treat both cases and both
    // slashes alike.
    const KX_AI_NPCTemplate* sniper = KX_AI_NPCTemplate_System::GetTemplateByName("sniper/roof");
    ASSERT_NE(sniper, nullptr);
    EXPECT_EQ(sniper->GetCharType(), 9);
    EXPECT_EQ(sniper->GetSightRange(), 60.0f);

    // With three records the valid indices are 0 to 2; these two are the first values outside on
    // either side.
    EXPECT_EQ(KX_AI_NPCTemplate_System::GetTemplateByIndex(-1), nullptr);
    EXPECT_EQ(KX_AI_NPCTemplate_System::GetTemplateByIndex(3), nullptr);
    // Every stored hash is 0, so a lookup that compared the stored field would return record 0
    // here.
    EXPECT_EQ(KX_AI_NPCTemplate_System::GetTemplateByHashID(0), nullptr);
    EXPECT_EQ(KX_AI_NPCTemplate_System::GetTemplateByName(nullptr), nullptr);
    EXPECT_EQ(KX_AI_NPCTemplate_System::GetTemplateByName("nobody"), nullptr);
}

// Nothing is written to the disc first. The lookups must cope with a null array and a count of 0.
TEST_F(NPCTemplates, WithoutTheFileThereAreNoTemplates) {
    KX_AI_NPCTemplate_System::Initialise();
    EXPECT_EQ(KX_AI_NPCTemplate_System::s_uNumTemplates, 0u);
    EXPECT_EQ(KX_AI_NPCTemplate_System::s_pxTemplates, nullptr);
    EXPECT_EQ(KX_AI_NPCTemplate_System::GetTemplateByName("Grunt"), nullptr);
    EXPECT_EQ(KX_AI_NPCTemplate_System::GetTemplateByIndex(0), nullptr);
}

TEST_F(NPCTemplates, ARecordMadeInMemoryIsAnOrdinaryInfantryman) {
    ASSERT_TRUE(KX_AI_NPCTemplate_System::AllocateSpace(2));
    // The second record of two is checked, so the defaults must reach past the start of the array.
    const KX_AI_NPCTemplate& made = KX_AI_NPCTemplate_System::s_pxTemplates[1];
    EXPECT_EQ(made.GetName()[0], '\0');
    EXPECT_EQ(made.GetNameHash(), 0u);
    EXPECT_EQ(made.GetSkinHash(), 0x0033AFC3u);
    EXPECT_EQ(made.GetCharType(), 4);
    EXPECT_EQ(made.GetFirstActorWord(), 0u);
    EXPECT_EQ(made.GetSecondActorWord(), 0u);
    EXPECT_EQ(made.GetHealth(), 100.0f);
    EXPECT_EQ(made.GetMinSpeed(), 1.0f);
    EXPECT_EQ(made.GetMaxSpeed(), 4.0f);
    EXPECT_EQ(made.GetHearingRange(), 15.0f);
    EXPECT_EQ(made.GetSightRange(), 30.0f);
    EXPECT_EQ(made.GetVisionFOV(), 110.0f);
    EXPECT_FALSE(made.GetTouchIgnoresDamage());
    EXPECT_EQ(made.GetWeapon(), 1u);
    EXPECT_EQ(made.GetReserved(), 0u);
    EXPECT_EQ(made.GetGoalCount(), 0u);
    // With a goal count of 0, index 0 is already out of range and gives 0.
    EXPECT_EQ(made.GetGoalType(0), 0);
}

}  // namespace KX_AI_NPCTemplate_System_test_scope
}  // namespace
