#include "tools/lib/FrontEndExtrasWriter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <system_error>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/TextFileWriter.h"
#include "tools/lib/VideoFileWriter.h"

namespace tools {
namespace {

constexpr int32_t kLanguageAmerican = 6;
using Colour = std::array<uint8_t, 4>;

// Entry titles and texts by string id: (title id, title, text). Texts sit at the title's id + 1.
struct PediaEntryText {
    uint32_t title;
    const char16_t* name;
    const char16_t* text;
};

constexpr PediaEntryText kEntries[] = {
    {5, u"The campaign",
     u"Three years after the first landings the coast is still contested. Supply convoys cross the strait "
     u"by night, and every beach between the river mouth and the cliffs has changed hands at least once. "
     u"The army's answer is the bio-chip: a companion that rides in a soldier's pack, reads the battlefield "
     u"and lends him abilities no trooper could carry on his own. Few soldiers take to the chips. Those who "
     u"do are sent where the fighting is thickest.\n\nThe campaign's pages open as the story moves on and "
     u"as salvage is gathered: look out for new marks in the lists."},
    {9, u"Marsh life", u"The marshes behind the dunes hide more than reeds. Patrols report large shapes moving "
                       u"at dusk; no one has yet come close enough to be sure what they are."},
    {7, u"Shore birds", u"Gulls and waders still nest among the wrecks on the beach. They are the first to "
                        u"scatter when a patrol comes near, and a careful soldier watches them."},
    {15, u"The commander", u"A career officer who has fought on this coast since the first landings."},
    {57, u"The quartermaster", u"Keeps the forward depots supplied, whatever it takes."},
    {96, u"The engineer", u"Builds bridges by night and blows them by day."},
    {59, u"The pilot", u"Flies the supply runs nobody else will take."},
    {69, u"The technician", u"Looks after the bio-chips and the men who carry them."},
    {17, u"The enemy general", u"Commands the garrison on the cliffs."},
    {90, u"Hatchlings", u"Young marsh creatures, harmless until their parents arrive."},
    {13, u"The old fort", u"A ruin on the headland that both sides want."},
    {11, u"The river mouth", u"Where the first landings came ashore."},
    {21, u"The cliff road", u"The only way up to the plateau."},
    {19, u"The southern bay", u"Sheltered water and a deep harbour."},
    {29, u"Armoured walker", u"A walking gun platform with turrets on both flanks."},
    {25, u"Night raider", u"A fast attack craft that strikes from the dark."},
    {51, u"Drill tower", u"Bores through rock to open tunnels behind the lines."},
    {39, u"Drone carrier", u"Launches teams of flying drones."},
    {27, u"Drill probe", u"A burrowing machine with a gun at its head."},
    {23, u"Drop pod", u"Brings soldiers down from orbit, one at a time."},
    {31, u"Heavy cannon", u"A fortress gun that fires bursting bolts."},
    {45, u"Armoured train", u"Runs the coastal line with guns on every car."},
    {41, u"Landing craft", u"Carries a squad and its supplies up the beach."},
    {71, u"Flak battery", u"Fills the sky with bursting shells."},
    {35, u"Patrol boat", u"Guards the river channel."},
    {33, u"Pill box", u"A concrete gun post with a narrow slit."},
    {92, u"Siege walker", u"The largest of the walking machines."},
    {43, u"Submarine", u"Hunts the supply convoys in the strait."},
    {94, u"Twin walker", u"Two cannons on one frame."},
    {73, u"Commando", u"The enemy's best infantry."},
    {67, u"Pulse trooper", u"Carries a weapon that scrambles electronics."},
    {105, u"Scout", u"Moves ahead of the patrols."},
    {49, u"Marksman", u"Waits in the high places."},
    {63, u"Mortar team", u"Lobs shells over cover."},
    {47, u"Rifleman", u"The backbone of the enemy's infantry."},
    {55, u"Gunner", u"Mans the heavy guns."},
    {99, u"Naval sergeant", u"Leads the boat crews."},
    {53, u"Sailor", u"Crews the patrol boats."},
    {101, u"Sergeant", u"Keeps the squads in line."},
    {103, u"Shotgun man", u"Clears rooms at close quarters."},
    {61, u"Sniper", u"Never seen before the shot."},
    {75, u"Storm trooper", u"Heavy armour and a heavier gun."},
    {65, u"Sun guard", u"The general's own guard."},
};

void WriteDisc(const std::string& discFolder, const std::string& name, const std::vector<uint8_t>& bytes, bool& written) {
    const std::filesystem::path path = std::filesystem::path(discFolder) / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    written = static_cast<bool>(file) && written;
}

std::vector<uint8_t> PageFile(const char* pageName, int32_t language, const std::vector<std::u16string>& strings) {
    ChunkWriter writer;
    TextFileWriter::LocalTextPage(writer, 5, Tavik_GetHashID(pageName), language, pageName, strings);
    writer.Terminator();
    return ResourceFileWriter::Store(writer.Data(), ResourceFileWriter::Storage::Plain);
}

// A picture: a gradient between two colours with a frame and a diagonal band, so each one is told apart.
TplImage Gradient(uint16_t width, uint16_t height, Colour top, Colour bottom, Colour band) {
    TplImage image = TplImage::Filled(width, height, console::gfx::TexelFormat::RGBA8, top);
    for (uint32_t y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(height > 1 ? height - 1 : 1);
        Colour row{};
        for (size_t i = 0; i < 4; ++i) {
            row[i] = static_cast<uint8_t>(static_cast<float>(top[i]) * (1.0f - t) + static_cast<float>(bottom[i]) * t);
        }
        for (uint32_t x = 0; x < width; ++x) {
            const bool edge = x < 2 || y < 2 || x + 2 >= width || y + 2 >= height;
            const bool onBand = (x + height - y) % width < 6;
            image.Set(x, y, edge || onBand ? band : row);
        }
    }
    return image;
}

// A slate with a tone, as the other demo videos are.
VideoDescription Slate(Colour background, Colour bar, uint32_t frames, float tone) {
    VideoDescription description;
    description.width = 320;
    description.height = 240;
    description.frameRate = 30;
    description.frames = frames;
    description.tones = {tone};
    description.toneAmplitude = 0.4f;
    description.paint = [background, bar, frames](uint32_t frame, VideoPicture& picture) {
        picture.Fill(background);
        const uint32_t y = (frame - 1) * (picture.height - 24) / std::max<uint32_t>(1, frames - 1);
        picture.FillRect(picture.width / 2 - 60, y, 120, 24, bar);
    };
    return description;
}

}  // namespace

std::vector<std::u16string> FrontEndExtras::PediaStrings() {
    std::vector<std::u16string> strings(kNumPediaStrings);
    // The section headings.
    strings[1] = u"The campaign";
    strings[98] = u"People";
    strings[2] = u"Places";
    strings[3] = u"Machines";
    strings[4] = u"Troops";
    for (const PediaEntryText& entry : kEntries) {
        strings[entry.title] = entry.name;
        strings[entry.title + 1] = entry.text;
    }
    strings[77] = u"Reach level";
    strings[78] = u"Collect salvage";
    strings[79] = u"Encyclopaedia";
    strings[80] = u"Entry";
    strings[81] = u"Pages";
    strings[82] = u"Picture";
    strings[83] = u"Information";
    strings[84] = u"Comic";
    strings[85] = u"Portrait";
    strings[86] = u"Art";
    strings[87] = u"Field notes";
    strings[88] = u"Archive copy";
    strings[89] = u"Salvage held";
    return strings;
}

std::vector<std::u16string> FrontEndExtras::CreditStrings() {
    std::vector<std::u16string> strings(kNumCreditStrings);
    // Headings, lines and (role, name) entries in table order; the names are the demo's own.
    strings[0] = u"Tolvo Skirmer";
    strings[1] = u"Development";
    strings[12] = u"Engine";
    strings[47] = u"Front end";
    strings[59] = u"Sound";
    strings[73] = u"Testing";
    strings[78] = u"Thanks";
    static const char16_t* const kRoles[] = {u"Direction",  u"Design",   u"Programming", u"Art",
                                             u"Animation",  u"Levels",   u"Tools",       u"Effects"};
    static const char16_t* const kNames[] = {u"A. Rivers", u"B. Stone",  u"C. Marsh",  u"D. Field",
                                             u"E. Brook",  u"F. Heath",  u"G. Shore",  u"H. Cliff"};
    // Pairs of (role, name) start at these ranges' even steps; the other strings are single names.
    struct PairRange {
        uint32_t first;
        uint32_t last;
    };
    constexpr PairRange kPairs[] = {{2, 10}, {13, 45}, {48, 56}, {61, 71}, {74, 76}, {79, 79}};
    uint32_t role = 0;
    uint32_t name = 0;
    for (const PairRange& range : kPairs) {
        for (uint32_t id = range.first; id <= range.last; id += 2) {
            strings[id] = kRoles[role++ % 8u];
            strings[id + 1] = kNames[name++ % 8u];
        }
    }
    for (uint32_t id : {58u, 60u, 81u, 82u}) {
        strings[id] = kNames[name++ % 8u];
    }
    return strings;
}

std::vector<uint8_t> FrontEndExtras::PediaFile(int32_t language) {
    return PageFile(kPediaPageName, language, PediaStrings());
}

std::vector<uint8_t> FrontEndExtras::CreditFile(int32_t language) {
    return PageFile(kCreditPageName, language, CreditStrings());
}

std::vector<FrontEndExtras::Picture> FrontEndExtras::Pictures() {
    return {
        {"graphics/pedia/I_BG.tpl", Gradient(128, 64, {30, 60, 90, 255}, {180, 150, 90, 255}, {240, 230, 200, 255})},
        {"graphics/pedia/A_BG.tpl", Gradient(128, 64, {60, 30, 70, 255}, {200, 120, 60, 255}, {255, 210, 120, 255})},
        {"graphics/pedia/C_BG.tpl", Gradient(128, 64, {240, 240, 230, 255}, {150, 150, 140, 255}, {20, 20, 20, 255})},
    };
}

FrontEndExtras::Picture FrontEndExtras::StatsBackground() {
    return {"graphics/frontend/stats.tpl", Gradient(128, 96, {8, 20, 26, 255}, {20, 48, 40, 255}, {60, 110, 80, 255})};
}

bool FrontEndExtras::Write(const std::string& discFolder) {
    bool written = true;
    WriteDisc(discFolder, "misc/Pedia.tvkBE", PediaFile(kLanguageAmerican), written);
    WriteDisc(discFolder, "misc/Credit.tvkBE", CreditFile(kLanguageAmerican), written);
    for (const Picture& picture : Pictures()) {
        WriteDisc(discFolder, picture.discName, WriteTpl({picture.image}), written);
    }
    const Picture stats = StatsBackground();
    WriteDisc(discFolder, stats.discName, WriteTpl({stats.image}), written);
    const std::pair<const char*, VideoDescription> videos[] = {
        {"FMV/ntsc/cutscene/CS_13_O.bik", Slate({30, 30, 60, 255}, {230, 200, 120, 255}, 60, 392.0f)},
        {"FMV/ntsc/cutscene/easter.bik", Slate({20, 60, 20, 255}, {255, 255, 255, 255}, 30, 494.0f)},
    };
    for (const auto& [name, description] : videos) {
        const std::vector<uint8_t> bytes = WriteVideoFile(description);
        written = !bytes.empty() && written;
        WriteDisc(discFolder, name, bytes, written);
    }
    return written;
}

}  // namespace tools
