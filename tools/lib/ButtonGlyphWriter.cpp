/*
 * Joins the game's special-character table to drawing functions and turns the result into an icon
 * sheet, stored as a texture resource and a tile chunk. Glyphs() builds the list once, MakeSheet()
 * has it drawn, Chunks() appends both chunks to the caller's stream, and WriteButtonGlyphs() ends
 * the stream and stores the file. The game's table decides which glyphs exist and in what order;
 * the picture table here only supplies drawings.
 */
#include "tools/lib/ButtonGlyphWriter.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "game/menus/KX_SpecialCharSystem.h"

#include "tools/lib/DemoIconArt.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {

namespace {

constexpr uint32_t kColumns = 8;

}  // namespace

const std::vector<IconSheetEntry>& ButtonGlyphWriter::Glyphs() {
    // Each glyph's picture, by the character a text holds for it.
    struct GlyphArt {
        char16_t character;
        DemoIconArt::Draw draw;
    };
    // Looked up by character, so the rows may stand in any order. A row whose character is not in
    // the game's table goes unused, but a character of that table without a row here makes
    // Glyphs() throw.
    static constexpr GlyphArt kArt[] = {
        {0xE801, &DemoIconArt::ButtonA},      {0xE804, &DemoIconArt::ButtonB},
        {0xE803, &DemoIconArt::ButtonC},      {0xE802, &DemoIconArt::ButtonZ},
        {0xE805, &DemoIconArt::PadUp},        {0xE806, &DemoIconArt::PadRight},
        {0xE807, &DemoIconArt::PadDown},      {0xE808, &DemoIconArt::PadLeft},
        {0xE809, &DemoIconArt::Button2},      {0xE80A, &DemoIconArt::Button1},
        {0xE80B, &DemoIconArt::ButtonPlus},   {0xE80E, &DemoIconArt::ButtonMinus},
        {0xE80D, &DemoIconArt::Stick},        {0xE80F, &DemoIconArt::Twist},
        {0xE820, &DemoIconArt::Communicator}, {0xE821, &DemoIconArt::CommunicatorOn},
        {0xE822, &DemoIconArt::CommunicatorMuted},
        {0xE823, &DemoIconArt::QualityExcellent}, {0xE824, &DemoIconArt::QualityGood},
        {0xE825, &DemoIconArt::QualityOk},    {0xE826, &DemoIconArt::QualityPoor},
        {0xE830, &DemoIconArt::Rifle},        {0xE831, &DemoIconArt::Shotgun},
        {0xE832, &DemoIconArt::Sniper},       {0xE833, &DemoIconArt::Mortar},
        {0xE834, &DemoIconArt::Beam},         {0xE835, &DemoIconArt::Vizaz},
        {0xE836, &DemoIconArt::Frag},         {0xE837, &DemoIconArt::Scrambler},
        {0xE838, &DemoIconArt::Sticky},       {0xE839, &DemoIconArt::Incendiary},
        {0xE83A, &DemoIconArt::Health},       {0xE83B, &DemoIconArt::Arrow},
        {0xE850, &DemoIconArt::Cursor},
        // The encyclopaedia's marks: a page read, a page still locked, a page unlocked and not yet read.
        {0xE853, &DemoIconArt::PageRead},     {0xE851, &DemoIconArt::PageLocked},
        {0xE852, &DemoIconArt::PageUnread},
        {0xE827, &DemoIconArt::Key},          {0xE828, &DemoIconArt::Ready},
        {0xE829, &DemoIconArt::NotReady},
    };
    // The tiles are named as the game's glyph table names them.
    static const std::vector<IconSheetEntry> glyphs = [] {
        // Runs on the first call only. If it throws, the static stays uninitialised and the next
        // call tries again.
        std::vector<IconSheetEntry> made;
        for (const KX_SpecialChar& entry : KX_SpecialCharSystem::s_axSpecialChars) {
            const GlyphArt* art = nullptr;
            // The search does not stop at a match, so of two rows with the same character the
            // later one wins.
            for (const GlyphArt& candidate : kArt) {
                if (candidate.character == entry.m_wcCharacter) {
                    art = &candidate;
                }
            }
            if (art == nullptr) {
                throw std::logic_error(std::string("no picture for the glyph ") + entry.m_pszTileName);
            }
            made.push_back({entry.m_pszTileName, art->draw});
        }
        return made;
    }();
    return glyphs;
}

IconSheet ButtonGlyphWriter::MakeSheet() { return MakeIconSheet(Glyphs(), kGlyphPixels, kColumns); }

void ButtonGlyphWriter::Chunks(ChunkWriter& writer) {
    // Image and tiles must come from the same sheet, since the tiles describe places in that
    // image.
    const IconSheet sheet = MakeSheet();
    // The resource gets the longer name, "textures\frontend\buttons.tga", while the tile chunk
    // below refers to it without the "textures\" part.
    ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + kTextureName,
                                               .data = WriteTpl({sheet.image})});
    ResourceChunkWriter::TiledTexture(writer, kTextureName, sheet.tiles);
}

bool WriteButtonGlyphs(const std::string& discFolder) {
    ChunkWriter writer;
    ButtonGlyphWriter::Chunks(writer);
    // Added here and not in Chunks(), so that a caller of Chunks() can append more chunks to the
    // same stream.
    writer.Terminator();
    return ResourceFileWriter::WritePlainDiscFile(discFolder, "graphics/buttons.tvkBE", writer.Data());
}

}  // namespace tools
