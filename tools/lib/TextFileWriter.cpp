#include "tools/lib/TextFileWriter.h"

#include "tools/lib/DemoHUDStrings.h"
#include "tools/lib/DemoMultiplayerWriter.h"
#include "tools/lib/DemoPageStrings.h"
#include "tools/lib/DemoString.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>
#include <stdexcept>

#include "engine/core/Tavik_GetHashID.h"
#include "console/graphics.h"
#include "console/romfont.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {

namespace {

// The engine's text languages.
constexpr int32_t kLanguageFrench = 1;
constexpr int32_t kLanguageSpanish = 4;
constexpr int32_t kLanguageAmerican = 6;

// Embedded texture names carry a folder of eight characters and a separator, which the reader drops.
constexpr const char* kTextureFolder = "textures\\";

// The console's built-in character bitmap, decoded to RGBA8 rows.
struct CharacterBitmap {
    std::vector<uint8_t> rgba;
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> memory;  // the loaded font, which the cell look-ups read
    const console::romfont::FontHeader* font = nullptr;
};

CharacterBitmap LoadCharacterBitmap() {
    CharacterBitmap bitmap;
    // Either encoding's font fits the larger block.
    bitmap.memory.resize(std::max(console::romfont::kAnsiFontSize, console::romfont::kSjisFontSize));
    bitmap.font = console::romfont::Load(bitmap.memory.data(), static_cast<uint32_t>(bitmap.memory.size()));
    if (bitmap.font == nullptr) {
        throw std::runtime_error("the console's character bitmap did not load");
    }
    bitmap.width = bitmap.font->sheetWidth;
    bitmap.height = bitmap.font->sheetHeight;
    bitmap.rgba.resize(static_cast<size_t>(bitmap.width) * bitmap.height * 4);
    if (!console::gfx::DecodeTexels(bitmap.font->sheetFormat, bitmap.width, bitmap.height,
                                    console::romfont::GetSheet(bitmap.font), bitmap.font->sheetSize,
                                    bitmap.rgba.data())) {
        throw std::runtime_error("the console's character bitmap did not decode");
    }
    return bitmap;
}

// The letters of the disc's French and Spanish texts beyond ASCII, each drawn as its base letter with an
// accent (or, for the inverted marks, the base mark upside down). The console's character bitmap holds
// ASCII alone, so the demo's fonts compose these cells themselves.
enum class Accent { Acute, Grave, Circumflex, Diaeresis, Tilde, Cedilla, Inverted };

struct ComposedLetter {
    char16_t character;
    char base;
    Accent accent;
};

constexpr ComposedLetter kComposedLetters[] = {
    {u'\u00A1', '!', Accent::Inverted},   {u'\u00BF', '?', Accent::Inverted},   {u'\u00C0', 'A', Accent::Grave},
    {u'\u00C1', 'A', Accent::Acute},      {u'\u00C2', 'A', Accent::Circumflex}, {u'\u00C7', 'C', Accent::Cedilla},
    {u'\u00C8', 'E', Accent::Grave},      {u'\u00C9', 'E', Accent::Acute},      {u'\u00CA', 'E', Accent::Circumflex},
    {u'\u00CD', 'I', Accent::Acute},      {u'\u00CE', 'I', Accent::Circumflex}, {u'\u00D1', 'N', Accent::Tilde},
    {u'\u00D3', 'O', Accent::Acute},      {u'\u00D4', 'O', Accent::Circumflex}, {u'\u00DA', 'U', Accent::Acute},
    {u'\u00DB', 'U', Accent::Circumflex}, {u'\u00DC', 'U', Accent::Diaeresis},  {u'\u00E0', 'a', Accent::Grave},
    {u'\u00E1', 'a', Accent::Acute},      {u'\u00E2', 'a', Accent::Circumflex}, {u'\u00E4', 'a', Accent::Diaeresis},
    {u'\u00E7', 'c', Accent::Cedilla},    {u'\u00E8', 'e', Accent::Grave},      {u'\u00E9', 'e', Accent::Acute},
    {u'\u00EA', 'e', Accent::Circumflex}, {u'\u00EB', 'e', Accent::Diaeresis},  {u'\u00ED', 'i', Accent::Acute},
    {u'\u00EE', 'i', Accent::Circumflex}, {u'\u00EF', 'i', Accent::Diaeresis},  {u'\u00F1', 'n', Accent::Tilde},
    {u'\u00F3', 'o', Accent::Acute},      {u'\u00F4', 'o', Accent::Circumflex}, {u'\u00F6', 'o', Accent::Diaeresis},
    {u'\u00F9', 'u', Accent::Grave},      {u'\u00FA', 'u', Accent::Acute},      {u'\u00FB', 'u', Accent::Circumflex},
    {u'\u00FC', 'u', Accent::Diaeresis},
};

const ComposedLetter* FindComposedLetter(char16_t character) {
    for (const ComposedLetter& letter : kComposedLetters) {
        if (letter.character == character) {
            return &letter;
        }
    }
    return nullptr;
}

// The accent's two rows of dots on the letters' five-dot grid, the leftmost dot in bit 4.
std::array<uint8_t, 2> AccentRows(Accent accent) {
    switch (accent) {
        case Accent::Acute: return {0x02, 0x04};
        case Accent::Grave: return {0x08, 0x04};
        case Accent::Circumflex: return {0x04, 0x0A};
        case Accent::Diaeresis: return {0x00, 0x0A};
        case Accent::Tilde: return {0x05, 0x0A};
        default: return {0x00, 0x00};
    }
}

// A composed letter's cell from its base letter's. The base letters are five dots wide and drawn two
// pixels high per dot row in rows 1 to 14 of the cell; small letters leave rows 1 to 4 clear (but for
// the dot of the i, taken off), so the accent goes in rows 2 and 3. A capital is pressed into rows 4 to
// 14 (its dot rows two, one, two, one... pixels high) to leave rows 1 and 2 for the accent. A cedilla
// hangs in the last row; an inverted mark is its base turned upside down.
std::vector<uint8_t> ComposeLetter(const ComposedLetter& letter, const std::vector<uint8_t>& base, uint32_t cellWidth,
                                   uint32_t cellHeight) {
    std::vector<uint8_t> cell(base.size(), 0);
    auto at = [cellWidth](std::vector<uint8_t>& pixels, uint32_t x, uint32_t y) -> uint8_t& {
        return pixels[static_cast<size_t>(y) * cellWidth + x];
    };
    auto baseAt = [&base, cellWidth](uint32_t x, uint32_t y) { return base[static_cast<size_t>(y) * cellWidth + x]; };
    if (letter.accent == Accent::Inverted) {
        for (uint32_t y = 0; y < cellHeight; ++y) {
            for (uint32_t x = 0; x < cellWidth; ++x) {
                at(cell, x, y) = baseAt(x, cellHeight - 1 - y);
            }
        }
        return cell;
    }
    const bool capital = letter.base >= 'A' && letter.base <= 'Z';
    uint32_t accentTop = 2;
    if (capital) {
        // Dot row r (pixels 1 + 2r and 2 + 2r of the base) becomes one or two rows from row 4 down.
        uint32_t row = 4;
        for (uint32_t dotRow = 0; dotRow < 7 && row < cellHeight; ++dotRow) {
            const uint32_t rows = dotRow % 2 == 0 ? 2 : 1;
            for (uint32_t copy = 0; copy < rows && row < cellHeight; ++copy, ++row) {
                for (uint32_t x = 0; x < cellWidth; ++x) {
                    at(cell, x, row) = baseAt(x, 1 + 2 * dotRow);
                }
            }
        }
        accentTop = 1;
    } else {
        for (uint32_t y = 5; y < cellHeight; ++y) {
            for (uint32_t x = 0; x < cellWidth; ++x) {
                at(cell, x, y) = baseAt(x, y);
            }
        }
    }
    if (letter.accent == Accent::Cedilla) {
        at(cell, 3, cellHeight - 1) = 0xFF;
        at(cell, 2, cellHeight - 1) = 0xFF;
        return cell;
    }
    const std::array<uint8_t, 2> rows = AccentRows(letter.accent);
    for (uint32_t row = 0; row < 2; ++row) {
        for (uint32_t column = 0; column < 5 && column + 1 < cellWidth; ++column) {
            if ((rows[row] >> (4 - column)) & 1u) {
                at(cell, 1 + column, accentTop + row) = 0xFF;
            }
        }
    }
    return cell;
}

// A font of the printable ASCII characters and the composed letters, each 8 pixels wide and 16 high, in
// 16 columns of cells on one 128 x 256 texture.
TextFileWriter::Font MakeCellFont(const std::string& fileName, const std::string& textureName) {
    constexpr uint32_t kColumns = 16;
    constexpr float kCellWidth = 8.0f;
    constexpr float kCellHeight = 16.0f;
    constexpr uint32_t kTextureWidth = 128;
    constexpr uint32_t kTextureHeight = 256;
    TextFileWriter::Font font;
    font.fileName = fileName;
    font.height = kCellHeight;
    TextFileWriter::FontPage page;
    page.textureName = textureName;
    page.firstChar = u' ';
    page.textureWidth = kTextureWidth;
    page.textureHeight = kTextureHeight;
    std::vector<char16_t> characters;
    for (char16_t character = u' '; character <= u'~'; ++character) {
        characters.push_back(character);
    }
    for (const ComposedLetter& letter : kComposedLetters) {
        characters.push_back(letter.character);
    }
    for (size_t index = 0; index < characters.size(); ++index) {
        TextFileWriter::Glyph glyph;
        glyph.character = characters[index];
        glyph.u = static_cast<float>(index % kColumns) * kCellWidth / static_cast<float>(kTextureWidth);
        glyph.v = static_cast<float>(index / kColumns) * kCellHeight / static_cast<float>(kTextureHeight);
        glyph.advance = kCellWidth;
        page.glyphs.push_back(glyph);
    }
    page.lastChar = characters.back();
    font.pages.push_back(page);
    return font;
}

}  // namespace

void TextFileWriter::TextString(ChunkWriter& writer, const std::u16string& text) {
    writer.U32(static_cast<uint32_t>(text.size() + 1));
    for (char16_t unit : text) {
        writer.Char16(unit);
    }
    writer.Char16(0);
}

void TextFileWriter::LocalText(ChunkWriter& writer, uint32_t version, int32_t language,
                               const std::map<uint32_t, std::u16string>& strings, uint32_t count) {
    const uint32_t needed = strings.empty() ? 0 : strings.rbegin()->first + 1;
    count = std::max(count, needed);
    writer.Begin("LTXT", version, 0, {count});
    if (version >= 4) {
        writer.S32(language);
    }
    for (uint32_t id = 0; id < count; ++id) {
        const auto found = strings.find(id);
        if (found == strings.end()) {
            writer.U32(0);
        } else {
            TextString(writer, found->second);
        }
    }
    writer.End();
}

void TextFileWriter::LocalTextPage(ChunkWriter& writer, uint32_t version, uint32_t pageID, int32_t language,
                                   const std::string& name, const std::vector<std::u16string>& strings) {
    writer.Begin("PTXT", version, 0, {pageID, static_cast<uint32_t>(strings.size())});
    if (version >= 5) {
        writer.S32(language);
    }
    if (version >= 4) {
        writer.String(name);
    }
    for (const std::u16string& text : strings) {
        TextString(writer, text);
    }
    writer.End();
}

void TextFileWriter::HashedText(ChunkWriter& writer, const std::vector<std::pair<uint32_t, std::u16string>>& strings) {
    writer.Begin("HTXT", 0, 0, {static_cast<uint32_t>(strings.size())});
    for (const auto& [hash, text] : strings) {
        writer.U32(hash);
        TextString(writer, text);
    }
    writer.End();
}

void TextFileWriter::FontChunk(ChunkWriter& writer, const Font& font, uint32_t version) {
    auto fixedName = [&writer](const std::string& name) {
        std::vector<uint8_t> bytes(100, 0);
        std::copy_n(name.begin(), std::min<size_t>(name.size(), 99), bytes.begin());
        writer.Bytes(bytes);
    };
    writer.Begin("FONT", version, 0);
    fixedName(font.fileName);
    writer.Float(font.height).U32(static_cast<uint32_t>(font.pages.size()));
    for (const FontPage& page : font.pages) {
        fixedName(page.textureName);
        writer.S32(-1).S32(0).U16(page.firstChar).U16(page.lastChar);
        writer.U32(page.textureWidth).U32(page.textureHeight).U32(static_cast<uint32_t>(page.glyphs.size()));
        for (const Glyph& glyph : page.glyphs) {
            writer.Float(glyph.u).Float(glyph.v).Float(glyph.advance).U16(glyph.character).U16(glyph.kerningIndex);
        }
    }
    writer.End();
}

void TextFileWriter::FontKerning(ChunkWriter& writer, const std::vector<uint16_t>& words) {
    writer.Begin("FNTK", 0, 0).U32(static_cast<uint32_t>(words.size()));
    for (uint16_t word : words) {
        writer.U16(word);
    }
    writer.End();
}

std::vector<uint16_t> TextFileWriter::BuildKerning(Font& font, const std::vector<KerningPair>& pairs) {
    std::map<char16_t, std::vector<KerningPair>> byLeft;
    for (const KerningPair& pair : pairs) {
        byLeft[pair.left].push_back(pair);
    }
    std::vector<uint16_t> words;
    for (const auto& [left, list] : byLeft) {
        bool found = false;
        for (FontPage& page : font.pages) {
            for (Glyph& glyph : page.glyphs) {
                if (glyph.character == left) {
                    glyph.kerningIndex = static_cast<uint16_t>(words.size());
                    found = true;
                }
            }
        }
        if (!found) {
            throw std::invalid_argument("kerning pair for a character the font does not have");
        }
        words.push_back(static_cast<uint16_t>(list.size()));
        for (const KerningPair& pair : list) {
            words.push_back(pair.right);
            words.push_back(static_cast<uint16_t>(pair.adjustment));
        }
    }
    return words;
}

void TextFileWriter::Subtitles(ChunkWriter& writer, const std::vector<Subtitle>& lines, uint32_t version) {
    writer.Begin("SUBT", version, 0).S32(static_cast<int32_t>(lines.size()));
    for (const Subtitle& line : lines) {
        writer.Float(line.start).Float(line.end).U32(line.textHash);
    }
    writer.End();
}

TextFileWriter::Font TextFileWriter::MakeStartupFont() { return MakeCellFont("startup.fnt", "fonts\\startup.tga"); }

TextFileWriter::Font TextFileWriter::MakeMenuFont() { return MakeCellFont("XboxPC_13.fnt", "fonts\\XboxPC_13.tga"); }

TplImage TextFileWriter::MakeGlyphTexture(const Font& font, const FontPage& page) {
    // The console's textures are at most 1024 texels a side.
    if (page.textureWidth == 0 || page.textureHeight == 0 || page.textureWidth > 1024 || page.textureHeight > 1024) {
        throw std::invalid_argument("glyph texture size out of range");
    }
    const CharacterBitmap bitmap = LoadCharacterBitmap();
    const auto width = static_cast<uint16_t>(page.textureWidth);
    const auto height = static_cast<uint16_t>(page.textureHeight);
    // White everywhere, so that filtering at a glyph's edge blends towards the text colour, not black.
    TplImage image = TplImage::Filled(width, height, console::gfx::TexelFormat::IA8, {255, 255, 255, 0});
    const auto cellHeight = static_cast<uint32_t>(font.height);
    // The coverage of a character's cell as the console's bitmap draws it (row by row, 0 where the cell
    // or the sheet ends).
    auto baseCell = [&bitmap, cellHeight](char character, uint32_t cellWidth) {
        const char text[2] = {character, '\0'};
        int32_t sheetX = 0;
        int32_t sheetY = 0;
        int32_t sheetWidth = 0;
        console::romfont::GetFontTexture(bitmap.font, text, nullptr, &sheetX, &sheetY, &sheetWidth);
        std::vector<uint8_t> cell(static_cast<size_t>(cellWidth) * cellHeight, 0);
        const uint32_t width = std::min(cellWidth, static_cast<uint32_t>(sheetWidth));
        for (uint32_t y = 0; y < cellHeight && static_cast<uint32_t>(sheetY) + y < bitmap.height; ++y) {
            for (uint32_t x = 0; x < width && static_cast<uint32_t>(sheetX) + x < bitmap.width; ++x) {
                // The bitmap is an intensity sheet: its level is the glyph's coverage.
                const size_t from = ((static_cast<size_t>(sheetY) + y) * bitmap.width + sheetX + x) * 4;
                cell[static_cast<size_t>(y) * cellWidth + x] = bitmap.rgba[from];
            }
        }
        return cell;
    };
    for (const Glyph& glyph : page.glyphs) {
        const auto cellWidth = static_cast<uint32_t>(glyph.advance);
        std::vector<uint8_t> cell;
        if (const ComposedLetter* const letter = FindComposedLetter(glyph.character)) {
            cell = ComposeLetter(*letter, baseCell(letter->base, cellWidth), cellWidth, cellHeight);
        } else {
            cell = baseCell(glyph.character <= 0x7F ? static_cast<char>(glyph.character) : '\x7F', cellWidth);
        }
        const auto left = static_cast<uint32_t>(std::lround(glyph.u * static_cast<float>(width)));
        const auto top = static_cast<uint32_t>(std::lround(glyph.v * static_cast<float>(height)));
        for (uint32_t y = 0; y < cellHeight && top + y < height; ++y) {
            for (uint32_t x = 0; x < cellWidth && left + x < width; ++x) {
                image.Set(left + x, top + y, {255, 255, 255, cell[static_cast<size_t>(y) * cellWidth + x]});
            }
        }
    }
    return image;
}

void TextFileWriter::DemoFontChunks(ChunkWriter& writer, const Font& font, bool withTextures) {
    for (const FontPage& page : font.pages) {
        if (withTextures) {
            ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                                       .name = kTextureFolder + page.textureName,
                                                       .data = WriteTpl({MakeGlyphTexture(font, page)})});
        }
    }
    Font kerned = font;
    const std::vector<uint16_t> kerning =
        BuildKerning(kerned, {{u'A', u'V', -1}, {u'V', u'A', -1}, {u'T', u'o', -1}, {u'L', u'T', -1}});
    FontChunk(writer, kerned);
    FontKerning(writer, kerning);
}

namespace {

// The standard pages' texts: (id, American English, French, Spanish).
constexpr DemoString kMenuStrings[] = {
    // The controls page.
    {11, u"Controls", u"Commandes", u"Controles"},
    {13, u"Invert look", u"Inverser la vue", u"Invertir la vista"},
    {16, u"Horizontal sensitivity", u"Sensibilit\u00E9 horizontale", u"Sensibilidad horizontal"},
    {17, u"Vertical sensitivity", u"Sensibilit\u00E9 verticale", u"Sensibilidad vertical"},
    {18, u"Horizontal dead zone", u"Zone morte horizontale", u"Zona muerta horizontal"},
    {19, u"Vertical dead zone", u"Zone morte verticale", u"Zona muerta vertical"},
    {20, u"Crouch toggles", u"Accroupi en bascule", u"Agacharse alterna"},
    {23, u"Zoom direction", u"Sens du zoom", u"Direcci\u00F3n del zoom"},
    {24, u"Inverted", u"Invers\u00E9", u"Invertido"},
    {25, u"Normal", u"Normal", u"Normal"},
    {26, u"Aiming", u"Vis\u00E9e", u"Apuntado"},
    {27, u"Controls", u"Commandes", u"Controles"},
    // The confirm page and the dialogs.
    {28, u"Keep the changes?", u"Garder les modifications ?", u"\u00BFGuardar los cambios?"},
    {91, u"Yes", u"Oui", u"S\u00ED"},
    {92, u"No", u"Non", u"No"},
    {281, u"Notice", u"Avis", u"Aviso"},
    {721, u"OK", u"OK", u"Aceptar"},
    {722, u"Accept", u"Accepter", u"Aceptar"},
    {723, u"Cancel", u"Annuler", u"Cancelar"},
    // The footer of the confirm page, the cinematics, the encyclopaedia's lists, the level page and the
    // lobby's options: words for every one of them.
    {872, u"Point and press A to choose", u"Pointez et validez avec A", u"Apunta y pulsa A para elegir"},
    // The on-screen keyboard.
    {30, u"Done", u"Fini", u"Hecho"},
    // The space key's label fits inside the key: the whole word would run under the key's end caps.
    {31, u"Space", u"Esp.", u"Esp."},
    {32, u"Delete", u"Effacer", u"Borrar"},
    {33, u"Shift", u"Maj", u"May\u00FAs"},
    {897, u"Point at a key and press A", u"Pointez une touche et appuyez sur A", u"Apunta a una tecla y pulsa A"},
    {1008, u"Enter a name", u"Entrez un nom", u"Escribe un nombre"},
    // Page furniture.
    {65, u"Back", u"Retour", u"Atr\u00E1s"},
    // The tab-switch prompt fits between the buttons at a tabbed page's foot and its frame's edge at the
    // menus' size in every language, where it prints crisp on one line: drawn smaller to fit (a little in
    // English, down to two lines in French), its strokes fell between pixels.
    {912, u"- / + : tabs", u"- / + : onglets", u"- / + : pesta\u00F1as"},
    {961, u"A: select", u"A : choisir", u"A: elegir"},
    // The settings pages', the cheat page's, the lobby options' and the encyclopaedia entries' footer.
    {594, u"Point at an item; A chooses or changes it", u"Pointez un \u00E9l\u00E9ment ; A le choisit ou le modifie",
     u"Apunta a un elemento; A lo elige o lo cambia"},
    {641, u"On", u"Oui", u"S\u00ED"},
    {642, u"Off", u"Non", u"No"},
    // The options, audio and video pages.
    {70, u"Options", u"Options", u"Opciones"},
    {45, u"Audio", u"Son", u"Sonido"},
    {46, u"Video", u"Vid\u00E9o", u"V\u00EDdeo"},
    {71, u"Music volume", u"Volume de la musique", u"Volumen de la m\u00FAsica"},
    {72, u"Effects volume", u"Volume des effets", u"Volumen de los efectos"},
    {74, u"Subtitles", u"Sous-titres", u"Subt\u00EDtulos"},
    {480, u"Companion chatter", u"Bavardage des compagnons", u"Charla de los compa\u00F1eros"},
    {481, u"Less", u"Moins", u"Menos"},
    {482, u"More", u"Plus", u"M\u00E1s"},
    {87, u"Video", u"Vid\u00E9o", u"V\u00EDdeo"},
    {80, u"Brightness", u"Luminosit\u00E9", u"Brillo"},
    {640, u"Hints", u"Conseils", u"Consejos"},
    {83, u"Blood", u"Sang", u"Sangre"},
    {22, u"Trails", u"Tra\u00EEn\u00E9es", u"Estelas"},
    {84, u"Split screen", u"\u00C9cran partag\u00E9", u"Pantalla dividida"},
    {85, u"Side by side", u"C\u00F4te \u00E0 c\u00F4te", u"Lado a lado"},
    {86, u"Stacked", u"Superpos\u00E9", u"Apilada"},
    // The main menu.
    {593, u"Main menu", u"Menu principal", u"Men\u00FA principal"},
    {56, u"Single player", u"Un joueur", u"Un jugador"},
    {57, u"Multiplayer", u"Multijoueur", u"Multijugador"},
    {58, u"Options", u"Options", u"Opciones"},
    {68, u"Profiles", u"Profils", u"Perfiles"},
    {535, u"Extras", u"Bonus", u"Extras"},
    // Why a multiplayer game ended, shown by the press-start page.
    {327, u"The host has left the game", u"L'h\u00F4te a quitt\u00E9 la partie", u"El anfitri\u00F3n ha salido"},
    {328, u"You were removed from the game", u"Vous avez \u00E9t\u00E9 exclu", u"Te han expulsado"},
    {329, u"The game is full", u"La partie est compl\u00E8te", u"La partida est\u00E1 llena"},
    {330, u"The game has already started", u"La partie a d\u00E9j\u00E0 commenc\u00E9",
     u"La partida ya ha empezado"},
    {331, u"The game versions differ", u"Les versions diff\u00E8rent", u"Las versiones no coinciden"},
    {333, u"The connection was lost", u"La connexion a \u00E9t\u00E9 perdue", u"Se ha perdido la conexi\u00F3n"},
    {334, u"The level could not be loaded", u"Le niveau n'a pas pu \u00EAtre charg\u00E9",
     u"No se pudo cargar el nivel"},
    // What a dead multiplayer player is told of his respawn: the countdown to his wave, that the team has
    // no lives left, and that his drop pod is coming down.
    {900, u"Respawn in %d", u"R\u00E9apparition dans %d", u"Reapareces en %d"},
    {901, u"No lives left", u"Plus de vies", u"No quedan vidas"},
    {902, u"Respawning", u"R\u00E9apparition", u"Reapareciendo"},
    // The single-player, difficulty and level pages.
    {38, u"Single player", u"Un joueur", u"Un jugador"},
    {34, u"New game", u"Nouvelle partie", u"Nueva partida"},
    {355, u"Continue", u"Continuer", u"Continuar"},
    {37, u"Cheats", u"Astuces", u"Trucos"},
    {891, u"Start a new game? The campaign in progress is lost.", u"Nouvelle partie ? La campagne en cours sera perdue.",
     u"\u00BFNueva partida? Se perder\u00E1 la campa\u00F1a en curso."},
    {105, u"Difficulty", u"Difficult\u00E9", u"Dificultad"},
    {102, u"Easy", u"Facile", u"F\u00E1cil"},
    {103, u"Normal", u"Normal", u"Normal"},
    {104, u"Hard", u"Difficile", u"Dif\u00EDcil"},
    {111, u"Level select", u"Choix du niveau", u"Elegir nivel"},
    // The lobby's character row; the level page's rows show it only until they take their levels' names.
    {208, u"Character", u"Personnage", u"Personaje"},
    {191, u"Level 1", u"Niveau 1", u"Nivel 1"},
    {192, u"Level 2", u"Niveau 2", u"Nivel 2"},
    {193, u"Level 3", u"Niveau 3", u"Nivel 3"},
    {194, u"Level 4", u"Niveau 4", u"Nivel 4"},
    {195, u"Level 5", u"Niveau 5", u"Nivel 5"},
    {196, u"Level 6", u"Niveau 6", u"Nivel 6"},
    {197, u"Level 7", u"Niveau 7", u"Nivel 7"},
    {198, u"Level 8", u"Niveau 8", u"Nivel 8"},
    {199, u"Level 9", u"Niveau 9", u"Nivel 9"},
    {200, u"Level 10", u"Niveau 10", u"Nivel 10"},
    {201, u"Level 11", u"Niveau 11", u"Nivel 11"},
    {202, u"Level 12", u"Niveau 12", u"Nivel 12"},
    {203, u"Level 13", u"Niveau 13", u"Nivel 13"},
    // The profile pages.
    {99, u"Profiles", u"Profils", u"Perfiles"},
    {93, u"Create a profile", u"Cr\u00E9er un profil", u"Crear un perfil"},
    {94, u"Load a profile", u"Charger un profil", u"Cargar un perfil"},
    {95, u"Rename the profile", u"Renommer le profil", u"Cambiar el nombre"},
    {96, u"Delete a profile", u"Supprimer un profil", u"Borrar un perfil"},
    // The confirm page's question for deleting a profile, and its title over quitting, restarting and the
    // game-over pages' choices, whose own texts say what is asked.
    {48, u"Are you sure?", u"\u00CAtes-vous s\u00FBr ?", u"\u00BFEst\u00E1s seguro?"},
    {915, u"The profile in use cannot be deleted.", u"Le profil utilis\u00E9 ne peut pas \u00EAtre supprim\u00E9.",
     u"No se puede borrar el perfil en uso."},
    // The delete question's second text, followed by the profile's name.
    {916, u"This profile will be deleted:", u"Ce profil sera supprim\u00E9 :", u"Se borrar\u00E1 este perfil:"},
    {934, u"A profile of that name exists. Overwrite it?", u"Ce nom existe d\u00E9j\u00E0. L'\u00E9craser ?",
     u"Ya existe un perfil con ese nombre. \u00BFSobrescribirlo?"},
    {1020, u"Another profile has that name.", u"Un autre profil porte ce nom.", u"Otro perfil tiene ese nombre."},
    // The pause page and the questions it asks.
    {41, u"Paused", u"Pause", u"Pausa"},
    {42, u"Return to game", u"Reprendre la partie", u"Volver al juego"},
    {43, u"Restart level", u"Recommencer le niveau", u"Reiniciar nivel"},
    {44, u"Restart from checkpoint", u"Dernier point de contr\u00F4le", u"Volver al punto de control"},
    {47, u"Quit", u"Quitter", u"Salir"},
    {890, u"Restart the level? Progress since its start is lost.",
     u"Recommencer le niveau ? La progression depuis son d\u00E9but sera perdue.",
     u"\u00BFReiniciar el nivel? Se perder\u00E1 el progreso desde su inicio."},
    {892, u"Quit to the main menu? Progress since the last checkpoint is lost.",
     u"Quitter vers le menu principal ? La progression depuis le dernier point de contr\u00F4le sera perdue.",
     u"\u00BFSalir al men\u00FA principal? Se perder\u00E1 el progreso desde el \u00FAltimo punto de control."},
    {899, u"Restart from the last checkpoint?", u"Reprendre au dernier point de contr\u00F4le ?",
     u"\u00BFReiniciar desde el \u00FAltimo punto de control?"},
    // The digipad: its exit tab, its three tabs, the map's objectives label and the salvage line.
    {59, u"Exit", u"Quitter", u"Salir"},
    {587, u"Map", u"Carte", u"Mapa"},
    {588, u"Manufacture", u"Fabrication", u"Fabricar"},
    // The tab titles fit their tabs with room to spare: a title as wide as its tab would start on the
    // neighbouring tab's cap, which is lit while that tab is the current one.
    {589, u"Upgrades", u"\u00C9volutions", u"Mejoras"},
    {590, u"Objectives", u"Objectifs", u"Objetivos"},
    {611, u"Completed", u"Termin\u00E9", u"Completado"},
    {353, u"Salvage:", u"R\u00E9cup\u00E9ration :", u"Chatarra:"},
    // The extras page, the cinematics, the encyclopaedia's locked entries and the cheat message.
    {536, u"Credits", u"G\u00E9n\u00E9rique", u"Cr\u00E9ditos"},
    {537, u"Cinematics", u"Cin\u00E9matiques", u"Cinem\u00E1ticas"},
    {538, u"Encyclopaedia", u"Encyclop\u00E9die", u"Enciclopedia"},
    {533, u"Locked", u"Verrouill\u00E9", u"Bloqueado"},
    {55, u"Cheat", u"Astuce", u"Truco"},
    {433, u"Cheat unlocked: %ls", u"Astuce d\u00E9bloqu\u00E9e : %ls", u"Truco desbloqueado: %ls"},
    {977, u"Prologue", u"Prologue", u"Pr\u00F3logo"},
    {978, u"The landing", u"Le d\u00E9barquement", u"El desembarco"},
    {979, u"The dunes", u"Les dunes", u"Las dunas"},
    {980, u"The beachhead", u"La t\u00EAte de pont", u"La cabeza de playa"},
    {1017, u"The river", u"La rivi\u00E8re", u"El r\u00EDo"},
    {981, u"The marsh", u"Le marais", u"El pantano"},
    {982, u"The fort", u"Le fort", u"El fuerte"},
    {983, u"The cliffs", u"Les falaises", u"Los acantilados"},
    {984, u"The plateau", u"Le plateau", u"La meseta"},
    {985, u"The depot", u"Le d\u00E9p\u00F4t", u"El dep\u00F3sito"},
    {986, u"The bridge", u"Le pont", u"El puente"},
    {987, u"The tunnels", u"Les tunnels", u"Los t\u00FAneles"},
    {988, u"The harbour", u"Le port", u"El puerto"},
    {989, u"The convoy", u"Le convoi", u"El convoy"},
    {990, u"The strait", u"Le d\u00E9troit", u"El estrecho"},
    {1000, u"The crossing", u"La travers\u00E9e", u"La traves\u00EDa"},
    {991, u"The garrison", u"La garnison", u"La guarnici\u00F3n"},
    {1018, u"The siege", u"Le si\u00E8ge", u"El asedio"},
    {1019, u"The last stand", u"Le dernier carr\u00E9", u"La \u00FAltima defensa"},
    {992, u"The general", u"Le g\u00E9n\u00E9ral", u"El general"},
    {993, u"Epilogue", u"\u00C9pilogue", u"Ep\u00EDlogo"},
    {942, u"Thank you for playing", u"Merci d'avoir jou\u00E9", u"Gracias por jugar"},
    // The debriefing.
    {466, u"Debriefing", u"Compte rendu", u"Informe"},
    {467, u"Statistics", u"Statistiques", u"Estad\u00EDsticas"},
    {483, u"Time", u"Temps", u"Tiempo"},
    {702, u"Cinematics unlocked", u"Cin\u00E9matiques d\u00E9bloqu\u00E9es", u"Cinem\u00E1ticas desbloqueadas"},
    {703, u"Encyclopaedia pages unlocked", u"Pages d\u00E9bloqu\u00E9es", u"P\u00E1ginas desbloqueadas"},
    {468, u"Kills", u"\u00C9liminations", u"Bajas"},
    {704, u"Head shots", u"Tirs \u00E0 la t\u00EAte", u"Disparos a la cabeza"},
    {705, u"Tank shots", u"Tirs au r\u00E9servoir", u"Disparos al tanque"},
    {471, u"Kill moves", u"Coups de gr\u00E2ce", u"Remates"},
    {478, u"Shots fired", u"Tirs", u"Disparos"},
    {706, u"Accuracy", u"Pr\u00E9cision", u"Precisi\u00F3n"},
    {707, u"Damage taken", u"D\u00E9g\u00E2ts subis", u"Da\u00F1o recibido"},
    {708, u"Damage dealt", u"D\u00E9g\u00E2ts inflig\u00E9s", u"Da\u00F1o causado"},
    {477, u"Salvage collected", u"R\u00E9cup\u00E9ration ramass\u00E9e", u"Chatarra recogida"},
    {709, u"Total salvage", u"R\u00E9cup\u00E9ration totale", u"Chatarra total"},
    {64, u"Next level", u"Niveau suivant", u"Nivel siguiente"},
    {479, u"Go on to the next level or back to the main menu", u"Niveau suivant ou menu principal",
     u"Nivel siguiente o men\u00FA principal"},
    {534, u"Back to the main menu", u"Retour au menu principal", u"Volver al men\u00FA principal"},
    {1014, u"You have finished the campaign. Hard is open now.", u"Vous avez termin\u00E9 la campagne. Le mode difficile est ouvert.",
     u"Has terminado la campa\u00F1a. Ya puedes jugar en dif\u00EDcil."},
    // The HUD's hint prompt (\uE900 is the dismiss button's glyph) and the demo level's first hints.
    {743, u"\uE900 Continue", u"\uE900 Continuer", u"\uE900 Continuar"},
    {788, u"Your radar shows what lies around you. Salvage and soldiers appear as the sweep reaches them.",
     u"Votre radar montre ce qui vous entoure. La r\u00E9cup\u00E9ration et les soldats apparaissent au passage du balayage.",
     u"El radar muestra lo que te rodea. La chatarra y los soldados aparecen al pasar el barrido."},
    {769, u"Walk to the salvage pile to collect it.", u"Approchez-vous du tas de r\u00E9cup\u00E9ration pour le ramasser.",
     u"Ac\u00E9rcate a la chatarra para recogerla."},
};

}  // namespace

std::map<uint32_t, std::u16string> TextFileWriter::MenuStrings(int32_t language) {
    return DemoString::Map(kMenuStrings, language);
}

std::vector<std::u16string> TextFileWriter::ConsoleStrings(int32_t language) {
    struct ConsoleString {
        uint32_t number;
        const char16_t* american;
        const char16_t* french;
        const char16_t* spanish;
    };
    static constexpr ConsoleString kStrings[] = {
        // A local player's Nunchuk is missing: one text for each of the four players.
        {0, u"Please connect the Nunchuk to player 1's Remote.",
         u"Veuillez brancher le Nunchuk sur la t\u00E9l\u00E9commande du joueur 1.",
         u"Conecta el Nunchuk al mando del jugador 1, por favor."},
        {1, u"Please connect the Nunchuk to player 2's Remote.",
         u"Veuillez brancher le Nunchuk sur la t\u00E9l\u00E9commande du joueur 2.",
         u"Conecta el Nunchuk al mando del jugador 2, por favor."},
        {2, u"Please connect the Nunchuk to player 3's Remote.",
         u"Veuillez brancher le Nunchuk sur la t\u00E9l\u00E9commande du joueur 3.",
         u"Conecta el Nunchuk al mando del jugador 3, por favor."},
        {3, u"Please connect the Nunchuk to player 4's Remote.",
         u"Veuillez brancher le Nunchuk sur la t\u00E9l\u00E9commande du joueur 4.",
         u"Conecta el Nunchuk al mando del jugador 4, por favor."},
        {4, u"Please connect the Remote.", u"Veuillez connecter la t\u00E9l\u00E9commande.",
         u"Conecta el mando, por favor."},
        {5,
         u"There is not enough free space in the system memory to save. Free some space on the data "
         u"management screen, or go on without saving.",
         u"La m\u00E9moire de la console n'a pas assez d'espace libre pour sauvegarder. Lib\u00E9rez de "
         u"l'espace dans l'\u00E9cran de gestion des donn\u00E9es ou continuez sans sauvegarder.",
         u"No hay espacio libre suficiente en la memoria de la consola para guardar. Libera espacio en la "
         u"pantalla de gesti\u00F3n de datos o contin\u00FAa sin guardar."},
        {6, u"Go on without saving", u"Continuer sans sauvegarder", u"Continuar sin guardar"},
        {7, u"Manage the system memory", u"G\u00E9rer la m\u00E9moire", u"Gestionar la memoria"},
        {8,
         u"There are too many files in the system memory to save. Delete some on the data management "
         u"screen, or go on without saving.",
         u"La m\u00E9moire de la console contient trop de fichiers pour sauvegarder. Supprimez-en dans "
         u"l'\u00E9cran de gestion des donn\u00E9es ou continuez sans sauvegarder.",
         u"Hay demasiados archivos en la memoria de la consola para guardar. Borra algunos en la pantalla "
         u"de gesti\u00F3n de datos o contin\u00FAa sin guardar."},
        {11,
         u"The profile file is damaged and cannot be read. Delete it to make new profiles, or go on "
         u"without saving.",
         u"Le fichier des profils est endommag\u00E9 et ne peut pas \u00EAtre lu. Supprimez-le pour cr\u00E9er "
         u"de nouveaux profils ou continuez sans sauvegarder.",
         u"El archivo de perfiles est\u00E1 da\u00F1ado y no se puede leer. B\u00F3rralo para crear perfiles "
         u"nuevos o contin\u00FAa sin guardar."},
        {12, u"Go on without saving", u"Continuer sans sauvegarder", u"Continuar sin guardar"},
        {13, u"Delete the profile file", u"Supprimer le fichier", u"Borrar el archivo"},
        {14, u"The system memory is damaged. The game cannot go on.",
         u"La m\u00E9moire de la console est endommag\u00E9e. Le jeu ne peut pas continuer.",
         u"La memoria de la consola est\u00E1 da\u00F1ada. El juego no puede continuar."},
        {16, u"Tolvo Skirmer", u"Tolvo Skirmer", u"Tolvo Skirmer"},
        {17, u"Profiles", u"Profils", u"Perfiles"},
        {18, u"Go on without saving? Nothing will be saved until the game is started again.",
         u"Continuer sans sauvegarder ? Rien ne sera sauvegard\u00E9 avant le prochain d\u00E9marrage du jeu.",
         u"\u00BFContinuar sin guardar? No se guardar\u00E1 nada hasta que se vuelva a iniciar el juego."},
    };
    std::vector<std::u16string> strings(19);
    for (const ConsoleString& entry : kStrings) {
        strings[entry.number] = language == kLanguageFrench    ? entry.french
                                : language == kLanguageSpanish ? entry.spanish
                                                               : entry.american;
    }
    return strings;
}

std::map<uint32_t, std::u16string> TextFileWriter::DemoStrings(int32_t language) {
    // 112: the local map opens; 1001: a level loads; 1002: loading has finished and play starts; 1016: the
    // picture screens and the pre-logo loading screen. The menu pages' texts join them.
    std::map<uint32_t, std::u16string> strings = MenuStrings(language);
    strings.merge(DemoMultiplayerWriter::Strings(language));
    strings.merge(DemoPageStrings::Strings(language));
    strings.merge(DemoHUDStrings::Strings(language));
    switch (language) {
        case kLanguageFrench:
            strings.insert({{0, u"Oui"},
                            {1, u"Non"},
                            {112, u"Ouverture de la carte"},
                            {1001, u"Chargement du niveau"},
                            {1002, u"D\u00E9marrage du niveau"},
                            {1016, u"Chargement..."}});
            break;
        case kLanguageSpanish:
            strings.insert({{0, u"S\u00ED"},
                            {1, u"No"},
                            {112, u"Abriendo el mapa"},
                            {1001, u"Cargando el nivel"},
                            {1002, u"Iniciando el nivel"},
                            {1016, u"Cargando..."}});
            break;
        default:
            strings.insert({{0, u"Yes"},
                            {1, u"No"},
                            {112, u"Opening map"},
                            {1001, u"Loading level"},
                            {1002, u"Starting the level"},
                            {1016, u"Loading..."}});
            break;
    }
    return strings;
}

void WriteDemoTextFiles(const std::string& discFolder) {
    namespace fs = std::filesystem;
    auto write = [&discFolder](const std::string& relativePath, const ChunkWriter& chunks) {
        const fs::path path = fs::path(discFolder) / relativePath;
        fs::create_directories(path.parent_path());
        ResourceFileWriter::WriteHostFile(path.string(),
                                          ResourceFileWriter::Store(chunks.Data(), ResourceFileWriter::Storage::Plain));
    };
    const std::pair<const char*, int32_t> languages[] = {
        {"misc/american.tvkBE", kLanguageAmerican},
        {"misc/french.tvkBE", kLanguageFrench},
        {"misc/spanish.tvkBE", kLanguageSpanish},
    };
    for (const auto& [path, language] : languages) {
        ChunkWriter writer;
        TextFileWriter::LocalText(writer, 4, language, TextFileWriter::DemoStrings(language));
        writer.Terminator();
        write(path, writer);
    }
    // The language's further text files (cutscene lines, announcements, objectives, the console's own
    // texts) hold strings named by hashes; the demo has one line in each.
    const std::pair<const char*, const char*> furtherFiles[] = {
        {"misc/cstext/cs_am.tvkBE", "cutscene"},         {"misc/cstext/cs_fr.tvkBE", "cutscene"},
        {"misc/cstext/cs_sp.tvkBE", "cutscene"},         {"misc/l_text/tannoy/t_am.tvkBE", "announcement"},
        {"misc/l_text/tannoy/t_fr.tvkBE", "announcement"}, {"misc/l_text/tannoy/t_sp.tvkBE", "announcement"},
        {"misc/obj.tvkBE", "objective"},                 {"misc/wii_american.tvkBE", "console"},
        {"misc/wii_french.tvkBE", "console"},            {"misc/wii_spanish.tvkBE", "console"},
    };
    for (const auto& [path, kind] : furtherFiles) {
        ChunkWriter writer;
        const std::string name = std::string("demo_") + kind;
        const std::u16string line = u"Demo " + std::u16string(name.begin() + 5, name.end()) + u" line";
        // Only one hashed set is loaded at a time (the last file read), so every set also carries the
        // opening cutscene's subtitle line. It is a marked line ('}'): shown centred whatever the
        // profile's subtitles setting, which a new profile has off.
        const std::u16string cutsceneLine = u"}Demo cutscene line";
        std::vector<std::pair<uint32_t, std::u16string>> strings = {
            {Tavik_GetHashID(name.c_str()), name == "demo_cutscene" ? cutsceneLine : line}};
        if (name != "demo_cutscene") {
            strings.emplace_back(Tavik_GetHashID("demo_cutscene"), cutsceneLine);
        }
        TextFileWriter::HashedText(writer, strings);
        // The console's texts also hold its own text page, in the language the file is for.
        const std::string file = path;
        if (file.rfind("misc/wii_", 0) == 0) {
            const int32_t language = file.find("french") != std::string::npos    ? kLanguageFrench
                                     : file.find("spanish") != std::string::npos ? kLanguageSpanish
                                                                                 : kLanguageAmerican;
            TextFileWriter::LocalTextPage(writer, 5, TextFileWriter::kConsoleTextPage, language, "console",
                                          TextFileWriter::ConsoleStrings(language));
        }
        // The objectives hold the objective texts' page in every language; only the language being played
        // keeps its page.
        if (file == "misc/obj.tvkBE") {
            for (const int32_t language : {kLanguageAmerican, kLanguageFrench, kLanguageSpanish}) {
                TextFileWriter::LocalTextPage(writer, 5, DemoPageStrings::kObjectiveTextPage, language, "objectives",
                                              DemoPageStrings::ObjectiveStrings(language));
            }
        }
        // The announcements also hold the "tannoy" page, whose text ids are the lines' sound ids less
        // 20000: text 1 belongs to the demo level's spoken line 20001.
        if (file.rfind("misc/l_text/tannoy/", 0) == 0) {
            const int32_t language = file.find("_fr") != std::string::npos   ? kLanguageFrench
                                     : file.find("_sp") != std::string::npos ? kLanguageSpanish
                                                                             : kLanguageAmerican;
            TextFileWriter::LocalTextPage(writer, 5, Tavik_GetHashID("tannoy"), language, "tannoy",
                                          {u"", u"The hall is clear. Move up."});
        }
        writer.Terminator();
        write(path, writer);
    }
    const std::pair<const char*, TextFileWriter::Font> fonts[] = {
        {"graphics/tools_fonts.tvkBE", TextFileWriter::MakeStartupFont()},
        {"graphics/PAL_13.tvkBE", TextFileWriter::MakeMenuFont()},
    };
    for (const auto& [path, font] : fonts) {
        ChunkWriter fontWriter;
        TextFileWriter::DemoFontChunks(fontWriter, font);
        fontWriter.Terminator();
        write(path, fontWriter);
    }
}

}  // namespace tools
