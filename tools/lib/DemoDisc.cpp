/*
 * Fills the demo disc's folder by running the tools' writers one after another. WriteDemoDisc
 * makes the folder first and gives up if it cannot; after that a failed group does not keep the
 * next group from being written, and the groups' results are joined at the end. The start-up
 * pictures, videos and music are built in memory here and go out through WriteDiscFile, while the
 * other writers are handed the folder and write into it themselves.
 */
#include "tools/lib/DemoDisc.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/lib/ButtonGlyphWriter.h"
#include "tools/lib/DemoCutsceneWriter.h"
#include "tools/lib/DemoDigipadWriter.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/DemoMenuWriter.h"
#include "tools/lib/DemoMultiplayerWriter.h"
#include "tools/lib/DemoMusicWriter.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/DemoWorldEffectsWriter.h"
#include "tools/lib/FrontEndExtrasWriter.h"
#include "tools/lib/FrontEndPictureWriter.h"
#include "tools/lib/FrontEndSoundWriter.h"
#include "tools/lib/FrontEndTileWriter.h"
#include "tools/lib/HUDTileWriter.h"
#include "tools/lib/AimArcTextureWriter.h"
#include "tools/lib/MarkTextureWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/TextFileWriter.h"
#include "tools/lib/TplWriter.h"
#include "tools/lib/VideoFileWriter.h"

namespace tools {
namespace {

// Makes the file's parent folders and replaces any older file. The error from making the folders
// is not looked at here, because a missing folder keeps the stream from opening and the stream's
// state is what is returned.
bool WriteDiscFile(const std::string& discFolder, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::path(discFolder) / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// The start-up pictures: the wrist-strap reminder screens of each disc language and the textures the
// graphics back end and the effects load for themselves.
bool WriteStartupPictures(const std::string& discFolder) {
    bool written = true;
    for (const char* language : {"English", "French", "Spanish_US"}) {
        for (bool pictureB : {false, true}) {
            // The write stands to the left of "&& written" so that it runs even after an earlier
            // failure; swapped round, the first failure would skip the files that follow. Three
            // languages with two pictures each make six files.
            written = WriteDiscFile(discFolder, StrapReminderFileName(pictureB, language),
                                    MakeStrapReminderTpl(pictureB, language)) && written;
        }
    }
    written = WriteDiscFile(discFolder, "graphics/white_pixel.tpl", MakeWhitePixelTpl()) && written;
    for (const MarkTexture& texture : MakeMarkTextures()) {
        written = WriteDiscFile(discFolder, texture.discName, texture.bytes) && written;
    }
    for (const AimArcTexture& texture : MakeAimArcTextures()) {
        written = WriteDiscFile(discFolder, texture.discName, texture.bytes) && written;
    }
    // The beam tile file the beams load at start-up, and the water's bump map.
    written = WriteDiscFile(discFolder, DemoWorldEffectNames::kBeamTileFile,
                            ResourceFileWriter::Store(DemoWorldEffectsWriter::BeamTileFile(),
                                                      ResourceFileWriter::Storage::Plain)) &&
              written;
    written = WriteDiscFile(discFolder, DemoWorldEffectNames::kBumpMapFile, DemoWorldEffectsWriter::BumpMapTpl()) && written;
    // The NPC templates every level loads.
    written = WriteDiscFile(discFolder, DemoNPCNames::kTemplateFile, DemoNPCWriter::TemplateFile()) && written;
    // As above, the last file is written first and only then joined with the earlier results.
    return WriteDiscFile(discFolder, "graphics/sphereshade.tpl", MakeSphereShadeTpl()) && written;
}

// The front end's videos and the demo level's opening video, each with a tone.
bool WriteDemoVideos(const std::string& discFolder) {
    bool written = true;
    for (const DemoVideo& video : MakeDemoVideos()) {
        const std::vector<uint8_t> bytes = WriteVideoFile(video.description);
        // Empty bytes count as a failure and are tested before the write, so an older video file
        // is left as it was instead of being cut to nothing.
        written = !bytes.empty() && WriteDiscFile(discFolder, video.discName, bytes) && written;
    }
    return written;
}

// The demo level's music and ambience streams.
bool WriteDemoMusic(const std::string& discFolder) {
    bool written = true;
    // The opening cutscene's sound track, in each language's speech folder.
    std::vector<ToneStream> streams = DemoMusicWriter::Files();
    // The cutscene's tracks join the level's streams in one list, so that the loop below encodes
    // and writes both in the same way.
    for (ToneStream& track : DemoCutsceneWriter::SoundTrackFiles()) {
        streams.push_back(std::move(track));
    }
    for (const ToneStream& stream : streams) {
        const std::vector<uint8_t> bytes = WriteToneStreamFile(stream.hz, stream.seconds, stream.amplitude);
        // An empty encoding fails the group without touching the file on disc, and the remaining
        // streams are still written.
        written = !bytes.empty() && WriteDiscFile(discFolder, stream.discName, bytes) && written;
    }
    return written;
}

}  // namespace

bool WriteDemoDisc(const std::string& discFolder) {
    std::error_code error;
    std::filesystem::create_directories(discFolder, error);
    // A folder that already exists is no error, so an existing disc can be written again in place.
    if (error) {
        return false;
    }
    WriteDemoTextFiles(discFolder);
    // Each group's result is kept in a variable of its own before they are joined; calling the
    // writers inside one && chain would stop at the first failure.
    const bool pictures = WriteStartupPictures(discFolder);
    const bool videos = WriteDemoVideos(discFolder);
    // These four are chained, so a failure in one skips those after it in the chain but not the
    // groups below.
    const bool tiles = WriteFrontEndTiles(discFolder) && WriteHUDTiles(discFolder) && WriteButtonGlyphs(discFolder) &&
                       DemoDigipadWriter::Write(discFolder);
    const bool frontEndPictures = WriteFrontEndPictures(discFolder);
    const bool sounds = WriteCoreSoundBanks(discFolder);
    const bool music = WriteDemoMusic(discFolder);
    const bool extras = FrontEndExtras::Write(discFolder);
    const bool multiplayer = DemoMultiplayerWriter::Write(discFolder);
    const bool menuWorld = DemoMenuWriter::Write(discFolder);
    // The level is written by the first operand, so it is tried whatever the other results are.
    // Placed after them, it would be skipped once one had failed.
    return WriteDemoLevel(discFolder) && multiplayer && menuWorld && pictures && videos && tiles && frontEndPictures && sounds && music && extras;
}

}  // namespace tools
