#include "tools/lib/ButtonGlyphWriter.h"

#include <filesystem>
#include <system_error>

#include "tools/lib/DemoIconArt.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {

namespace {

constexpr uint32_t kColumns = 8;

}  // namespace

const std::vector<IconSheetEntry>& ButtonGlyphWriter::Glyphs() {
    static const std::vector<IconSheetEntry> glyphs = {
        {"wii_button_a.tga", &DemoIconArt::ButtonA},
        {"wii_button_b.tga", &DemoIconArt::ButtonB},
        {"wii_button_c.tga", &DemoIconArt::ButtonC},
        {"wii_button_z.tga", &DemoIconArt::ButtonZ},
        {"wii_con_dpad_up.tga", &DemoIconArt::PadUp},
        {"wii_con_dpad_right.tga", &DemoIconArt::PadRight},
        {"wii_con_dpad_down.tga", &DemoIconArt::PadDown},
        {"wii_con_dpad_left.tga", &DemoIconArt::PadLeft},
        {"wii_button_2.tga", &DemoIconArt::Button2},
        {"wii_button_1.tga", &DemoIconArt::Button1},
        {"wii_button_plus.tga", &DemoIconArt::ButtonPlus},
        {"wii_button_minus.tga", &DemoIconArt::ButtonMinus},
        {"wii_con_nunchuck_axis.tga", &DemoIconArt::Stick},
        {"wii_twist_arrow.tga", &DemoIconArt::Twist},
        {"ps2_xbl_communicator.tga", &DemoIconArt::Communicator},
        {"ps2_xbl_communicator_on.tga", &DemoIconArt::CommunicatorOn},
        {"ps2_xbl_communicatorMUTED.tga", &DemoIconArt::CommunicatorMuted},
        {"ps2_cq_excellent.tga", &DemoIconArt::QualityExcellent},
        {"ps2_cq_good.tga", &DemoIconArt::QualityGood},
        {"ps2_cq_ok.tga", &DemoIconArt::QualityOk},
        {"ps2_cq_poor.tga", &DemoIconArt::QualityPoor},
        {"ps2_icon_standard.tga", &DemoIconArt::Rifle},
        {"ps2_icon_shotgun.tga", &DemoIconArt::Shotgun},
        {"ps2_icon_sniper.tga", &DemoIconArt::Sniper},
        {"ps2_icon_mortar.tga", &DemoIconArt::Mortar},
        {"ps2_icon_beam.tga", &DemoIconArt::Beam},
        {"ps2_icon_vizaz.tga", &DemoIconArt::Vizaz},
        {"ps2_icon_frag.tga", &DemoIconArt::Frag},
        {"ps2_icon_scrambler.tga", &DemoIconArt::Scrambler},
        {"ps2_icon_sticky.tga", &DemoIconArt::Sticky},
        {"ps2_icon_incendiary.tga", &DemoIconArt::Incendiary},
        {"ps2_icon_health.tga", &DemoIconArt::Health},
        {"ps2_arrow_data.tga", &DemoIconArt::Arrow},
        {"ps2_cursor.tga", &DemoIconArt::Cursor},
        // The encyclopaedia's marks: a page read, a page still locked, a page unlocked and not yet read.
        {"enc_data_read.tga", &DemoIconArt::PageRead},
        {"enc_data_available.tga", &DemoIconArt::PageLocked},
        {"enc_data_unread.tga", &DemoIconArt::PageUnread},
        {"ps2_key.tga", &DemoIconArt::Key},
        {"ps2_ready.tga", &DemoIconArt::Ready},
        {"ps2_notready.tga", &DemoIconArt::NotReady},
    };
    return glyphs;
}

IconSheet ButtonGlyphWriter::MakeSheet() { return MakeIconSheet(Glyphs(), kGlyphPixels, kColumns); }

void ButtonGlyphWriter::Chunks(ChunkWriter& writer) {
    const IconSheet sheet = MakeSheet();
    ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + kTextureName,
                                               .data = WriteTpl({sheet.image})});
    ResourceChunkWriter::TiledTexture(writer, kTextureName, sheet.tiles);
}

bool WriteButtonGlyphs(const std::string& discFolder) {
    ChunkWriter writer;
    ButtonGlyphWriter::Chunks(writer);
    writer.Terminator();
    const std::filesystem::path path = std::filesystem::path(discFolder) / "graphics" / "buttons.tvkBE";
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return false;
    }
    ResourceFileWriter::WriteHostFile(path.string(),
                                      ResourceFileWriter::Store(writer.Data(), ResourceFileWriter::Storage::Plain));
    return std::filesystem::exists(path);
}

}  // namespace tools
