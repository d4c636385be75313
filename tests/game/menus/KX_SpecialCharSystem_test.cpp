#include "game/menus/KX_SpecialCharSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "game/core/KX_PlayerProfile.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tools/lib/ButtonGlyphWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_SpecialCharSystem_test_scope {

constexpr uint32_t kKeyA = 449;  // the first controller's A button; each controller has 16 keys
constexpr uint32_t kKeysPerController = 16;
constexpr char16_t kGlyphA = 0xE801;
constexpr char16_t kGlyphB = 0xE804;
constexpr char16_t kGlyphTwo = 0xE809;
constexpr char16_t kGlyphStick = 0xE80D;
constexpr int32_t kButtonATexture = 21;
constexpr int32_t kIconTexture = 22;

std::u16string Expanded() { return std::u16string(KX_SpecialCharSystem::GetExpandedText()); }

// Button glyphs with the small test font loaded, the A button's and one icon's tiles in the tile store,
// and verbs that show which of the three verb texts a phrase took.
class SpecialChars : public text_test::FontTest {
protected:
    void SetUp() override {
        text_test::FontTest::SetUp();
        ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1000));
        Tavik_LocalisedText::AddString(KX_SpecialCharSystem::kVerbString, u"Hit %s");
        Tavik_LocalisedText::AddString(KX_SpecialCharSystem::kAlternativeVerbString, u"Hold %s");
        Tavik_LocalisedText::AddString(KX_SpecialCharSystem::kAxisVerbString, u"Move %s");
        Tavik_TiledTextureManagement::Reset();
        AddTile("wii_button_a.tga", kButtonATexture, 64.0f, 0.5f);
        AddTile("ps2_icon_standard.tga", kIconTexture, 32.0f, 1.0f);
        KX_SpecialCharSystem::SetupTileHandles();
        // Resolving the handles looks the textures up by name; the test's textures have no names.
        Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("wii_button_a.tga"))->m_iTextureIndex =
            kButtonATexture;
        Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("ps2_icon_standard.tga"))->m_iTextureIndex =
            kIconTexture;
    }
    void TearDown() override {
        KX_SpecialCharSystem::SetWidthKeyConfig(nullptr);
        Tavik_TiledTextureManagement::Reset();
        Tavik_LocalisedText::Shutdown();
        text_test::FontTest::TearDown();
    }
    // A tile of a square texture of the given size, covering the left `fraction` of it, full height.
    static void AddTile(const char* name, int32_t texture, float size, float fraction) {
        Tavik_TiledTextureInfo info;
        info.m_iTextureIndex = texture;
        info.m_fLeft = 0.0f;
        info.m_fTop = 0.0f;
        info.m_fRight = fraction;
        info.m_fBottom = 1.0f;
        info.m_fWidth = size;
        info.m_fHeight = size;
        ASSERT_GE(Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(name), info), 0);
    }

    KX_PlayerKeyConfig m_xConfig;
};

TEST_F(SpecialChars, GlyphControlShowsTheButtonBoundForEachController) {
    for (uint32_t controller = 0; controller < 4; ++controller) {
        SCOPED_TRACE(controller);
        m_xConfig.m_auKeys[18] = kKeyA + kKeysPerController * controller;
        ASSERT_TRUE(KX_SpecialCharSystem::ExpandText(u"Press \xE900 now", m_xConfig));
        EXPECT_EQ(Expanded(), std::u16string(u"Press ") + kGlyphA + u" now");
    }
}

TEST_F(SpecialChars, ControlsMapToTheirKeyConfigWordsAndVerbs) {
    struct Case {
        const char* name;
        char16_t control;
        uint32_t word;
        uint32_t key;
        std::u16string expected;
    };
    const Case cases[] = {
        {"glyph of word 37", 0xE901, 37, kKeyA + 1, std::u16string(1, kGlyphB)},
        {"glyph of word 8", 0xE90F, 8, kKeyA + 11, std::u16string(1, kGlyphTwo)},
        {"plain verb", 0xE920, 18, kKeyA, std::u16string(u"Hit ") + kGlyphA},
        {"alternative verb", 0xE929, 19, kKeyA, std::u16string(u"Hold ") + kGlyphA},
        {"axis verb", 0xE92B, 1, 3, std::u16string(u"Move ") + kGlyphStick},
        {"stick axis of controller 3", 0xE92F, 3, 16, std::u16string(u"Move ") + kGlyphStick},
        {"unbound stick: verb without glyph", 0xE92F, 3, 0, u"Hit "},
        {"key without glyph", 0xE920, 18, kKeyA + 12, u"Hit "},
        {"not a control", 0xE915, 18, kKeyA, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_PlayerKeyConfig config;
        config.m_auKeys[c.word] = c.key;
        const char16_t text[] = {c.control, 0};
        ASSERT_TRUE(KX_SpecialCharSystem::ExpandText(text, config));
        if (c.control == 0xE915) {
            // 0xE910 to 0xE91F are ordinary characters of the text.
            EXPECT_EQ(Expanded(), std::u16string(1, c.control));
        } else {
            EXPECT_EQ(Expanded(), c.expected);
        }
    }
}

TEST_F(SpecialChars, LocalisedVerbIsNeverUsedAsAFormat) {
    // A verb with conversions that would read missing arguments or write through one.
    Tavik_LocalisedText::Shutdown();
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1000));
    Tavik_LocalisedText::AddString(KX_SpecialCharSystem::kVerbString, u"%n%d %s 100%% %s %x");
    m_xConfig.m_auKeys[18] = kKeyA;
    ASSERT_TRUE(KX_SpecialCharSystem::ExpandText(u"\xE920", m_xConfig));
    EXPECT_EQ(Expanded(), std::u16string(u"%n%d ") + kGlyphA + u" 100%  %x");
}

TEST_F(SpecialChars, ExpansionFitsExactly300CharactersAndFailsCleanlyBeyond) {
    const std::u16string fits(KX_SpecialCharSystem::kExpandedTextCapacity, u'a');
    ASSERT_TRUE(KX_SpecialCharSystem::ExpandText(fits.c_str(), m_xConfig));
    EXPECT_EQ(Expanded(), fits);

    const std::u16string tooLong = fits + u'b';
    EXPECT_FALSE(KX_SpecialCharSystem::ExpandText(tooLong.c_str(), m_xConfig));
    EXPECT_EQ(Expanded(), fits);

    EXPECT_FALSE(KX_SpecialCharSystem::ExpandText(nullptr, m_xConfig));
    text_test::QuadRecorder recorder;
    EXPECT_FALSE(KX_SpecialCharSystem::PrintControlText(m_xConfig, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0,
                                                        tooLong.c_str()));
    EXPECT_TRUE(recorder.m_axQuads.empty());
}

// A phrase ("Hit " and the A glyph, five characters) that runs past the 300 characters is cut to fit
// when it ends the text, and the text is printed; with text after it the expansion fails and nothing is
// printed. Nothing is ever written past the buffer.
TEST_F(SpecialChars, PhraseRunningPastTheBufferIsCutAtTheTextsEndAndFailsBeforeMoreText) {
    struct Case {
        const char* name;
        uint32_t lead;          // plain characters before the phrase
        const char16_t* after;  // text after the phrase
        bool expands;
        std::u16string tail;    // the expansion's last characters
    };
    const Case cases[] = {
        {"phrase fits exactly at the end", 295, u"", true, std::u16string(u"Hit ") + kGlyphA},
        {"phrase cut at the end", 298, u"", true, u"aaHi"},
        {"phrase cut to its first letter", 299, u"", true, u"aaH"},
        {"phrase fits exactly, text follows", 295, u"b", false, std::u16string(u"Hit ") + kGlyphA},
        {"phrase cut, text follows", 298, u"b", false, u"aaHi"},
    };
    m_xConfig.m_auKeys[18] = kKeyA;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = std::u16string(c.lead, u'a') + u"\xE920" + c.after;
        EXPECT_EQ(KX_SpecialCharSystem::ExpandText(text.c_str(), m_xConfig), c.expands);
        const std::u16string expanded = Expanded();
        ASSERT_EQ(expanded.size(), KX_SpecialCharSystem::kExpandedTextCapacity);
        EXPECT_EQ(expanded.substr(expanded.size() - c.tail.size()), c.tail);

        // Printed small enough that the whole line lies on the screen: one pixel a letter.
        text_test::QuadRecorder recorder;
        EXPECT_EQ(KX_SpecialCharSystem::PrintControlText(m_xConfig, 0.0f, 0.0f, 0.1f, 0xFFFFFFFFu, 0, text.c_str()),
                  c.expands);
        if (!c.expands) {
            EXPECT_TRUE(recorder.m_axQuads.empty());
            continue;
        }
        // What is drawn is the expansion, the glyph as a tile of its own (no letter of the font).
        std::u16string drawn = expanded;
        std::replace(drawn.begin(), drawn.end(), kGlyphA, char16_t{0});
        EXPECT_EQ(recorder.Characters(), drawn);
    }
}

TEST_F(SpecialChars, ControlCharactersMeasureAsWhatTheyExpandTo) {
    // Nothing is measured before a configuration is set.
    EXPECT_EQ(KX_SpecialCharSystem::GetVirtualControlCharWidth(0xE900), 0.0f);

    m_xConfig.m_auKeys[18] = kKeyA;
    KX_SpecialCharSystem::SetWidthKeyConfig(&m_xConfig);
    const float glyphWidth = 32.0f;                      // half of a 64-texel texture
    const float verbWidth = 5.0f * 10.0f + 5.0f;         // "Hit %s" as stored: five letters and a space
    EXPECT_FLOAT_EQ(KX_SpecialCharSystem::GetVirtualControlCharWidth(0xE900), glyphWidth);
    EXPECT_FLOAT_EQ(KX_SpecialCharSystem::GetVirtualControlCharWidth(0xE920), 5.0f + verbWidth + glyphWidth);
    EXPECT_EQ(KX_SpecialCharSystem::GetVirtualControlCharWidth(u'A'), 0.0f);
    // The font measures a control character the same way through its game hook.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfChar(0xE900, 1.0f), glyphWidth);
}

TEST_F(SpecialChars, VerbHoldingControlCharactersDoesNotMeasureItselfForever) {
    Tavik_LocalisedText::Shutdown();
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1000));
    Tavik_LocalisedText::AddString(KX_SpecialCharSystem::kVerbString, u"\xE920\xE920");
    KX_SpecialCharSystem::SetWidthKeyConfig(&m_xConfig);
    EXPECT_FLOAT_EQ(KX_SpecialCharSystem::GetVirtualControlCharWidth(0xE920), 5.0f);
}

TEST_F(SpecialChars, GlyphsAreDrawnAsTheirTilesCentredOnTheLine) {
    m_xConfig.m_auKeys[18] = kKeyA;
    ASSERT_TRUE(KX_SpecialCharSystem::PrintControlText(m_xConfig, 0.0f, 0.0f, 1.0f, 0x80FF0000u, 0,
                                                       u"\xE900\xE830"));
    ASSERT_EQ(m_xRecorder.m_axQuads.size(), 2u);
    const text_test::Quad& button = m_xRecorder.m_axQuads[0];
    EXPECT_EQ(button.m_iTexture, kButtonATexture);
    // Not tinted: white with the text's alpha.
    EXPECT_EQ(button.m_uColour, 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(button.m_fU1, 0.5f);
    EXPECT_FLOAT_EQ(button.m_fRight - button.m_fLeft, 32.0f);
    // 64 texels high on a 16-pixel line: moved up by half the difference.
    EXPECT_FLOAT_EQ(button.m_fTop, -24.0f);
    const text_test::Quad& icon = m_xRecorder.m_axQuads[1];
    EXPECT_EQ(icon.m_iTexture, kIconTexture);
    // Tinted: the text colour.
    EXPECT_EQ(icon.m_uColour, 0x80FF0000u);
}

TEST_F(SpecialChars, GlyphTableResolvesEveryEntryAndMissingTilesStayUndrawn) {
    EXPECT_EQ(KX_SpecialCharSystem::s_uNumSpecialChars, 40u);
    const KX_SpecialChar* missing = KX_SpecialCharSystem::FindSpecialChar(0xE804);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->m_iTileHandle, -1);
    EXPECT_EQ(KX_SpecialCharSystem::FindSpecialChar(0xE800), nullptr);
    EXPECT_EQ(KX_SpecialCharSystem::FindSpecialChar(0xE829)->m_pszTileName, std::string("ps2_notready.tga"));
    m_xConfig.m_auKeys[18] = kKeyA + 1;
    ASSERT_TRUE(KX_SpecialCharSystem::PrintControlText(m_xConfig, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0, u"\xE900"));
    EXPECT_TRUE(m_xRecorder.m_axQuads.empty());
}

// The demo disc's glyph file, loaded as the game loads it at start-up (before the tiles are resolved):
// every entry of the glyph table finds its tile on a loaded texture, and a text holding every glyph
// character draws each as a picture of its own, one line high, white or in the text's colour as its
// entry says.
class DiscGlyphs : public text_test::FontTest {
protected:
    void SetUp() override {
        text_test::FontTest::SetUp();
        console::os::SetReportSink([](const char*) {});
        ASSERT_TRUE(tools::WriteButtonGlyphs(m_xDisc.Path()));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Texture_Management::Initialise();
        Tavik_TiledTextureManagement::Initialise();
        ASSERT_TRUE(Tavik_Texture_Management::LoadTavikFileUsingResetGroup("graphics\\buttons.tvkBE", kStartupGroup));
        KX_SpecialCharSystem::SetupTileHandles();
    }
    void TearDown() override {
        Tavik_TiledTextureManagement::Shutdown();
        for (KX_SpecialChar& entry : KX_SpecialCharSystem::s_axSpecialChars) {
            entry.m_iTileHandle = -1;
        }
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
        text_test::FontTest::TearDown();
    }
    static constexpr uint32_t kStartupGroup = 1;
    tools::ScratchDisc m_xDisc;
};

TEST_F(DiscGlyphs, EveryGlyphOfTheTableIsDrawnFromTheDisc) {
    const int32_t texture = Tavik_Texture_Management::GetIndexFromHashID(
        Tavik_GetHashID_IgnoreExtension(tools::ButtonGlyphWriter::kTextureName));
    ASSERT_GE(texture, 0);
    const console::gfx::TexObj* const loaded = Tavik_GX_Texture_Management::s_apxTextureStorage[texture];
    ASSERT_NE(loaded, nullptr) << "the glyph texture was loaded from the file";
    std::vector<uint8_t> rgba(static_cast<size_t>(loaded->width) * loaded->height * 4);
    ASSERT_TRUE(console::gfx::DecodeTexels(loaded->format, loaded->width, loaded->height, loaded->image,
                                           loaded->imageSize, rgba.data()));

    std::u16string everyGlyph;
    for (const KX_SpecialChar& entry : KX_SpecialCharSystem::s_axSpecialChars) {
        SCOPED_TRACE(entry.m_pszTileName);
        const InternalTiledTextureInfo* const tile = Tavik_TiledTextureManagement::GetTileInfo(entry.m_iTileHandle);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->m_iTextureIndex, texture);
        // Something is drawn in the tile's cell of the texture.
        uint32_t covered = 0;
        for (auto y = static_cast<uint32_t>(tile->m_fTop * loaded->height); y < tile->m_fBottom * loaded->height; ++y) {
            for (auto x = static_cast<uint32_t>(tile->m_fLeft * loaded->width); x < tile->m_fRight * loaded->width; ++x) {
                covered += rgba[(static_cast<size_t>(y) * loaded->width + x) * 4 + 3] > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(covered, 16u);
        everyGlyph.push_back(entry.m_wcCharacter);
    }

    text_test::QuadRecorder recorder;
    Tavik_Font_System::Print(0.0f, 0.0f, 0x80FF0000u, 0, everyGlyph.c_str());
    ASSERT_EQ(recorder.m_axQuads.size(), everyGlyph.size());
    for (size_t index = 0; index < everyGlyph.size(); ++index) {
        const KX_SpecialChar& entry = KX_SpecialCharSystem::s_axSpecialChars[index];
        SCOPED_TRACE(entry.m_pszTileName);
        const text_test::Quad& quad = recorder.m_axQuads[index];
        EXPECT_EQ(quad.m_iTexture, texture);
        EXPECT_FLOAT_EQ(quad.m_fRight - quad.m_fLeft, text_test::kHeight);
        EXPECT_FLOAT_EQ(quad.m_fBottom - quad.m_fTop, text_test::kHeight);
        EXPECT_EQ(quad.m_uColour, entry.m_bTint ? 0x80FF0000u : 0x80FFFFFFu);
    }
}

}  // namespace KX_SpecialCharSystem_test_scope
}  // namespace
