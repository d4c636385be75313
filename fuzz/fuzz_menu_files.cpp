// The front end's data files, each loaded under its own name as its page loads it: the first input byte
// picks the file, the rest is its bytes. The encyclopaedia's and the credits' text pages and the closing
// video's subtitles go through the chunk loader with the readers the game installs (the language's text
// pages, the hashed texts, the subtitle table), then every string the page shows is asked for; the
// lobby's character file goes through the loader with the animation stores; the home menu's icon and
// configuration files are read whole by the menu's start-up, which binds the icon. Every input starts
// from empty stores.
#include <cstdint>
#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "engine/text/Tavik_HashedLocalisedText.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/KX_ChunkParser.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_Lobby_CharacterTab.h"
#include "game/menus/KX_MiniCredits_Menu.h"
#include "game/menus/KX_PediaData.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoMultiplayerWriter.h"
#include "tools/lib/FrontEndExtrasWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"
#include "tools/lib/TplWriter.h"

namespace {

constexpr size_t kMaxInput = 1 << 18;
// The reset group the front end's pages load their texts into, dropped after every input.
constexpr int32_t kPageResetGroup = 1;
constexpr const char* kHomeIconFile = "HomeButton/homeBtnIcon.tpl";
constexpr const char* kHomeConfigFile = "HomeButton/config.txt";

tools::ScratchDisc& Disc() {
    static tools::ScratchDisc* const disc = [] {
        auto* made = new tools::ScratchDisc();
        console::disc::SetFolder(made->Path());
        Tavik_FileAccess::Initialise();
        SetProjectSpecificChunkParser(KX_ChunkParser);
        // An empty language: the pages' text files bring their own pages.
        Tavik_LocalisedText::Initialise("none.tvkBE", Tavik_LocalisedText::GetCurrentLanguage());
        Tavik_Animation_System::Initialise();
        return made;
    }();
    return *disc;
}

bool LoadAs(const char* name, const uint8_t* data, size_t size) {
    // The game names its files with the console's separators; the scratch folder is a host folder.
    std::string hostName = name;
    for (char& character : hostName) {
        character = character == '\\' ? '/' : character;
    }
    Disc().WriteFile(hostName, std::vector<uint8_t>(data, data + size));
    return Tavik_ChunkLoading_System::LoadTavikFile(name, nullptr);
}

void Pedia(const uint8_t* data, size_t size) {
    Tavik_LocalisedText::SetPageResetGroup(kPageResetGroup);
    LoadAs(KX_PediaData::kTextFile, data, size);
    for (const KX_PediaEntry& entry : KX_PediaData::s_axPediaEntries) {
        KX_PediaData::GetString(entry.m_iTitle);
        KX_PediaData::GetString(entry.m_iText);
    }
    Tavik_LocalisedText::ResetPages(kPageResetGroup);
}

void Credits(const uint8_t* data, size_t size) {
    Tavik_LocalisedText::SetPageResetGroup(kPageResetGroup);
    LoadAs(KX_Credits_Menu::kTextFile, data, size);
    const uint32_t page = Tavik_GetHashID(KX_Credits_Menu::kTextPageName);
    for (int32_t id = -1; id <= static_cast<int32_t>(tools::FrontEndExtras::kNumCreditStrings) + 1; ++id) {
        Tavik_LocalisedText::GetString(id, page);
    }
    Tavik_LocalisedText::ResetPages(kPageResetGroup);
}

void Subtitles(const uint8_t* data, size_t size) {
    // The hashed texts' reader runs from the game's start-up; the subtitle table's from the page.
    Tavik_HashedLocalisedText::Initialise();
    Tavik_FMVSubtitles::Initialise();
    LoadAs(KX_MiniCredits_Menu::kSubtitleFile, data, size);
    float alpha = 0.0f;
    for (float time = -1.0f; time < 40.0f; time += 0.5f) {
        Tavik_FMVSubtitles::GetSubtitleByTime(time, &alpha);
    }
    Tavik_FMVSubtitles::Shutdown();
    Tavik_HashedLocalisedText::Shutdown();
}

void Characters(const uint8_t* data, size_t size) {
    LoadAs(KX_Lobby_CharacterTab::kCharacterFile, data, size);
    Tavik_Animation_System::Reset();
}

void HomeMenu(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Disc().WriteFile(kHomeIconFile, bytes);
    Disc().WriteFile(kHomeConfigFile, bytes);
    Tavik_Wii_HomeButtonMenu::Initialise();
    Tavik_Wii_HomeButtonMenu::Shutdown();
}

using Reader = void (*)(const uint8_t* data, size_t size);
constexpr Reader kReaders[] = {&Pedia, &Credits, &Subtitles, &Characters, &HomeMenu};
constexpr size_t kNumReaders = sizeof(kReaders) / sizeof(kReaders[0]);

std::vector<uint8_t> Plain(const std::vector<uint8_t>& chunks) {
    return tools::ResourceFileWriter::Store(chunks, tools::ResourceFileWriter::Storage::Plain);
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    const int32_t language = static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage());
    Seeds seeds;
    seeds.push_back(Selected(0, tools::FrontEndExtras::PediaFile(language)));
    seeds.push_back(Selected(1, tools::FrontEndExtras::CreditFile(language)));
    {
        // The closing video's lines and the hashed texts they name.
        tools::ChunkWriter chunks;
        tools::TextFileWriter::HashedText(chunks, {{Tavik_GetHashID("cs13_line1"), u"At last."},
                                                  {Tavik_GetHashID("cs13_line2"), u"{Home."}});
        tools::TextFileWriter::Subtitles(chunks, {{0.5f, 3.0f, Tavik_GetHashID("cs13_line1")},
                                                  {3.5f, 6.0f, Tavik_GetHashID("cs13_line2")},
                                                  {7.0f, 8.0f, 0}});
        chunks.Terminator();
        seeds.push_back(Selected(2, Plain(chunks.Data())));
    }
    {
        tools::ChunkWriter chunks;
        tools::DemoMultiplayerWriter::AddCharacterSkins(chunks, true);
        chunks.Terminator();
        seeds.push_back(Selected(3, Plain(chunks.Data())));
    }
    seeds.push_back(Selected(4, tools::WriteTpl({tools::TplImage::Filled(8, 8, console::gfx::TexelFormat::RGBA8,
                                                                         {255, 255, 255, 255})})));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    Disc();
    kReaders[data[0] % kNumReaders](data + 1, size - 1);
    return 0;
}
