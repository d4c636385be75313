// Writes the text chunks (LTXT, PTXT, HTXT, FONT, FNTK, SUBT) from readable descriptions, and the demo
// disc's language files and fonts.
//
//     tools::ChunkWriter writer;
//     tools::TextFileWriter::LocalText(writer, 4, 6, {{1016, u"Loading"}});
//     writer.Terminator();
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

class TextFileWriter {
public:
    // ---- Localised text --------------------------------------------------------------------------------
    // A string table of count entries (at least one past the highest id given); ids without a string
    // are written with a length of 0 (no text). Versions 3 and 4 (4 writes the language word).
    static void LocalText(ChunkWriter& writer, uint32_t version, int32_t language,
                          const std::map<uint32_t, std::u16string>& strings, uint32_t count = 0);
    // One page of strings. Version 5 writes the language word; versions 4 and 5 the name.
    static void LocalTextPage(ChunkWriter& writer, uint32_t version, uint32_t pageID, int32_t language,
                              const std::string& name, const std::vector<std::u16string>& strings);
    // A set of strings named by hashes, in the order given.
    static void HashedText(ChunkWriter& writer, const std::vector<std::pair<uint32_t, std::u16string>>& strings);
    // One string as the text chunks store it: a length in units (terminator included), the units and 0.
    static void TextString(ChunkWriter& writer, const std::u16string& text);

    // ---- Fonts ---------------------------------------------------------------------------------------------
    struct Glyph {
        char16_t character = 0;
        float u = 0.0f;
        float v = 0.0f;
        float advance = 0.0f;
        uint16_t kerningIndex = 0xFFFF;
    };
    struct FontPage {
        std::string textureName;
        uint16_t firstChar = 0;
        uint16_t lastChar = 0;
        uint32_t textureWidth = 0;
        uint32_t textureHeight = 0;
        std::vector<Glyph> glyphs;  // ascending character codes
    };
    struct Font {
        std::string fileName;
        float height = 0.0f;
        std::vector<FontPage> pages;
    };
    // One kerning pair: the adjustment in pixels between two characters.
    struct KerningPair {
        char16_t left;
        char16_t right;
        int16_t adjustment;
    };

    static void FontChunk(ChunkWriter& writer, const Font& font, uint32_t version = 3);
    static void FontKerning(ChunkWriter& writer, const std::vector<uint16_t>& words);
    // The kerning words of the pairs; sets the kerning index of every left character's glyph.
    static std::vector<uint16_t> BuildKerning(Font& font, const std::vector<KerningPair>& pairs);

    // ---- Video subtitles ------------------------------------------------------------------------------------
    struct Subtitle {
        float start = 0.0f;
        float end = 0.0f;
        uint32_t textHash = 0;
    };
    static void Subtitles(ChunkWriter& writer, const std::vector<Subtitle>& lines, uint32_t version = 0);

    // ---- The demo disc ---------------------------------------------------------------------------------------
    // The start-up font: the printable ASCII characters, 8 pixels wide and 16 high, on one 128 x 96
    // texture ("fonts\startup.tga") laid out as 16 columns of 8 x 16 cells; a few kerning pairs.
    static Font MakeStartupFont();
    // The front end's font "\fonts\XboxPC_13": the start-up font's glyphs on a texture of its own
    // ("fonts\XboxPC_13.tga").
    static Font MakeMenuFont();
    // The glyph texture of a page of those fonts: every glyph's cell drawn from the console's built-in
    // character bitmap, white throughout with the glyph's shape in alpha (IA8), so that text takes the
    // colour it is drawn in. Characters beyond ASCII get the bitmap's hollow box.
    static TplImage MakeGlyphTexture(const Font& font, const FontPage& page);
    // A whole font file's chunks: each page's glyph texture as an embedded texture resource (found by
    // the page's texture name once loaded), then the FONT chunk and the kerning. Without textures, the
    // file's other chunks alone.
    static void DemoFontChunks(ChunkWriter& writer, const Font& font, bool withTextures = true);
    static void StartupFontChunks(ChunkWriter& writer) { DemoFontChunks(writer, MakeStartupFont()); }
    // The string ids the start-up screens use, and the demo texts of a language (the menu texts
    // included).
    static std::map<uint32_t, std::u16string> DemoStrings(int32_t language);
    // The texts of the standard menu pages (settings, confirm, dialogs, keyboard) in a language.
    static std::map<uint32_t, std::u16string> MenuStrings(int32_t language);
    // The console's own text page (kConsoleTextPage) in a language: the missing-Nunchuk messages of the
    // four players, the missing-controller message, the flash-memory error pages' messages and button labels, the confirmation of going on without
    // saving, the damaged-memory message and the save banner's title and subtitle, by string number.
    static constexpr uint32_t kConsoleTextPage = 117719;
    static std::vector<std::u16string> ConsoleStrings(int32_t language);
};

// Writes "misc\american.tvkBE", "misc\french.tvkBE", "misc\spanish.tvkBE" with each language's further
// text files (cutscene lines, announcements, objectives with the objective texts' page, the console's
// texts with its text page), the start-up font "graphics\tools_fonts.tvkBE" and the front end's font
// "graphics\PAL_13.tvkBE" into the disc folder (plain storage).
void WriteDemoTextFiles(const std::string& discFolder);

}  // namespace tools
