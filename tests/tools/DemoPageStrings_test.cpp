// The demo disc's texts of the pages a player opens, loaded as the game loads them: in every language,
// every text the pause, game-over, cheat, confirm, profile, digipad and front-end pages ask for by id
// has words, the names the game looks up through its own tables (cheat names, default profile names,
// the digipad's items) are found, and the console's and the objectives' text pages carry theirs.
#include "tools/lib/DemoPageStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/entities/KX_ClientEntity_MarkerPoint.h"
#include "game/menus/KX_CheatMenu.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_ManufactureMenu.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_UpgradeMenu.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace DemoPageStrings_test_scope {

std::u16string Text(const char16_t* text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// The ASCII letters of a text, for a failure's message.
std::string Narrow(const char16_t* text) {
    std::string narrow;
    for (const char16_t character : Text(text)) {
        narrow.push_back(character < 0x80 ? static_cast<char>(character) : '?');
    }
    return narrow;
}

struct Language {
    const char* file;
    const char* consoleFile;
    Tavik_LocalisedText_Language code;
};
constexpr Language kLanguages[] = {
    {"misc\\american.tvkBE", "misc\\wii_american.tvkBE", TAVIK_LANGUAGE_AMERICAN},
    {"misc\\french.tvkBE", "misc\\wii_french.tvkBE", TAVIK_LANGUAGE_FRENCH},
    {"misc\\spanish.tvkBE", "misc\\wii_spanish.tvkBE", TAVIK_LANGUAGE_SPANISH},
};

std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id) {
        ids.push_back(id);
    }
    return ids;
}

class DemoPageTexts : public ::testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink([](const char*) {});
        tools::WriteDemoTextFiles(m_xDisc.Path());
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }
    tools::ScratchDisc m_xDisc;
};

TEST_F(DemoPageTexts, EveryTextThePagesAskForHasWordsInEveryLanguage) {
    struct Page {
        const char* name;
        std::vector<int32_t> ids;
    };
    std::vector<int32_t> manufacture = Range(494, 528);
    manufacture.insert(manufacture.end(), {530, 531, 595, 923, 926, 994, 995});
    std::vector<int32_t> upgrades = Range(540, 560);
    const std::vector<int32_t> upgradeNames = Range(564, 586);
    upgrades.insert(upgrades.end(), upgradeNames.begin(), upgradeNames.end());
    upgrades.insert(upgrades.end(), {591, 592, 596, 874, 875, 914, 924, 925});
    const Page pages[] = {
        {"the game-over pages' titles", {67, 683}},
        {"the multiplayer pause page and its questions", {318, 921, 898, 873, 887, 922}},
        {"the confirm page's question and the main menu's second text", {48, 896}},
        {"the cheat page", {36, 49, 51, 52, 668, 944}},
        {"the default profile names and the mirrored world's message", {604, 4, 5, 6, 2}},
        {"the manufacture tab", manufacture},
        {"the upgrade tab", upgrades},
        {"the shared footers and the lobby's character row", {872, 594, 208}},
        {"the load-game page and the loading screen's last caption", {106, 1002}},
        {"the control phrases' verbs", {905, 906, 911}},
        {"a multiplayer game's connecting and loading captions", {1011, 363}},
    };
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.file);
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(language.file, language.code));
        for (const Page& page : pages) {
            SCOPED_TRACE(page.name);
            for (const int32_t id : page.ids) {
                EXPECT_FALSE(Text(Tavik_LocalisedText::GetString(id)).empty()) << "string " << id;
            }
        }
    }
}

// The names the game finds through its own tables: the cheats the unlock message names, a new
// profile's name in each local slot, and the digipad's item records.
TEST_F(DemoPageTexts, TheGamesOwnLookupsFindTheirNames) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.file);
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(language.file, language.code));
        for (const int32_t cheat : {0, 1, 3, 4, 6, 7}) {
            EXPECT_FALSE(Text(KX_CheatMenu::GetCheatName(cheat)).empty()) << "cheat " << cheat;
        }
        std::vector<std::u16string> names;
        for (uint32_t slot = 0; slot < 4; ++slot) {
            const KX_PlayerProfile profile(slot, false);
            names.push_back(profile.GetName());
            EXPECT_FALSE(names.back().empty()) << "slot " << slot;
        }
        EXPECT_NE(names[0], names[1]) << "each slot's profile is told apart";
        for (const KX_ManufactureData& record : g_aaxManufactureData) {
            if (record.m_eItem < 0) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "item " << record.m_eItem);
            for (const int32_t id : {record.m_iNameString, record.m_iDescriptionString, record.m_iTypeString}) {
                EXPECT_FALSE(Text(Tavik_LocalisedText::GetString(id)).empty()) << "string " << id;
            }
            // The health pack has no second column.
            if (record.m_iExtraString != 0) {
                EXPECT_FALSE(Text(Tavik_LocalisedText::GetString(record.m_iExtraString)).empty());
            }
        }
        for (const KX_UpgradeData& record : g_axUpgradeData) {
            SCOPED_TRACE(testing::Message() << "upgrade " << record.m_eItem);
            EXPECT_FALSE(Text(Tavik_LocalisedText::GetString(record.m_iNameString)).empty());
            EXPECT_FALSE(Text(Tavik_LocalisedText::GetString(record.m_iDescriptionString)).empty());
        }
    }
}

// The digipad's cells print an item's name on one line: in the menu font, as the menus space its letters,
// every name fits its cell (an upgrade's beside the cell's level box) on a 640-pixel-wide screen.
TEST_F(DemoPageTexts, EveryItemsNameFitsItsCell) {
    constexpr float kScreenWidth = 640.0f;
    Tavik_Texture_Management::Initialise();
    Tavik_Font_System::Initialise();
    const float savedSpacing = Tavik_Font_System::s_fPixelSpacing;
    Tavik_Font_System::s_fPixelSpacing = KX_Menus::kMenuPixelSpacing;
    ASSERT_TRUE(Tavik_Texture_Management::LoadTavikFileUsingResetGroup("Graphics\\PAL_13.tvkBE",
                                                                        Tavik_Texture_Management::PERMANENT_RESET_GROUP));
    ASSERT_EQ(Tavik_Font_System::GetFontHandle("\\fonts\\XboxPC_13"), 0);
    const float manufactureWidth = dbg_xDigipadElementSize.x * kScreenWidth;
    const float upgradeWidth = dbg_xUpgradeElementSize.x * kScreenWidth - dbg_xDigipadElementBoxSize.x - 2.0f;
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.file);
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(language.file, language.code));
        for (const KX_ManufactureData& record : g_aaxManufactureData) {
            if (record.m_eItem >= 0) {
                const char16_t* name = Tavik_LocalisedText::GetString(record.m_iNameString);
                EXPECT_LE(Tavik_Font_System::GetWidthOfString(name, 1.0f), manufactureWidth) << Narrow(name);
            }
        }
        for (const KX_UpgradeData& record : g_axUpgradeData) {
            const char16_t* name = Tavik_LocalisedText::GetString(record.m_iNameString);
            EXPECT_LE(Tavik_Font_System::GetWidthOfString(name, 1.0f), upgradeWidth) << Narrow(name);
        }
    }
    Tavik_Font_System::s_fPixelSpacing = savedSpacing;
    Tavik_Font_System::Shutdown();
    Tavik_Texture_Management::Shutdown();
}

// The missing-Nunchuk message of each player is in the console's own text page, and the demo level's
// objective text in the objectives' page, each in the language being played.
TEST_F(DemoPageTexts, TheConsolesAndTheObjectivesPagesCarryTheirTexts) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.file);
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(language.file, language.code));
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(language.consoleFile, nullptr));
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile("misc\\obj.tvkBE", nullptr));
        const Tavik_LocalisedText_Page* console = Tavik_LocalisedText::GetPage(tools::TextFileWriter::kConsoleTextPage);
        ASSERT_NE(console, nullptr);
        std::vector<std::u16string> nunchuk;
        for (int32_t player = 0; player < 4; ++player) {
            nunchuk.push_back(Text(console->GetString(player)));
            EXPECT_FALSE(nunchuk.back().empty()) << "player " << player;
        }
        EXPECT_NE(nunchuk[0], nunchuk[3]) << "each message names its player";
        const std::u16string objective = Text(Tavik_LocalisedText::GetString(0, KX_ClientEntity_MarkerPoint::kObjectiveTextPage));
        EXPECT_EQ(objective, tools::DemoPageStrings::ObjectiveStrings(language.code)[0]);
        EXPECT_FALSE(objective.empty());
        Tavik_LocalisedText::Shutdown();
    }
}

}  // namespace DemoPageStrings_test_scope
}  // namespace
