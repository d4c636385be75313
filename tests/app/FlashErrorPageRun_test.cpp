// The damaged-profile page as a player meets it: the built game starts on a save folder whose
// "profiles.bin" is damaged, the front end opens the flash-memory error page, and the frame the game
// writes shows the page's message and both buttons' labels under an empty title. The same run on a disc
// whose console texts lack their text page draws the page without them, so each part of the picture is
// compared between the two frames. A run whose save folder holds a pipe at the profile file plays on.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/GameRunSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoDisc.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace FlashErrorPageRun_test_scope {

constexpr int kTimeoutSeconds = 120;

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

bool ReadPng(const std::string& path, Picture* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture->width = image.width;
    picture->height = image.height;
    picture->rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// Pixels of a band of the screen (fractions of its width and height) that differ clearly between two
// frames of one size.
uint32_t DifferingPixels(const Picture& first, const Picture& second, float left, float top, float right,
                         float bottom) {
    uint32_t count = 0;
    for (uint32_t y = static_cast<uint32_t>(top * first.height); y < bottom * first.height; ++y) {
        for (uint32_t x = static_cast<uint32_t>(left * first.width); x < right * first.width; ++x) {
            const size_t at = (static_cast<size_t>(y) * first.width + x) * 4;
            int difference = 0;
            for (size_t channel = 0; channel < 3; ++channel) {
                const int delta =
                    static_cast<int>(first.rgba[at + channel]) - static_cast<int>(second.rgba[at + channel]);
                difference += delta < 0 ? -delta : delta;
            }
            if (difference > 90) {
                ++count;
            }
        }
    }
    return count;
}

// Pixels of a band lighter than the page's dark inside: text, or the edge of a button.
uint32_t LightPixels(const Picture& picture, float left, float top, float right, float bottom) {
    uint32_t count = 0;
    for (uint32_t y = static_cast<uint32_t>(top * picture.height); y < bottom * picture.height; ++y) {
        for (uint32_t x = static_cast<uint32_t>(left * picture.width); x < right * picture.width; ++x) {
            const uint8_t* pixel = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            if (pixel[0] + pixel[1] + pixel[2] > 240) {
                ++count;
            }
        }
    }
    return count;
}

// Runs the game on the disc into the damaged-profile page and reads the frame written at pass 700;
// false when no frame was written.
bool FrameOfTheErrorPage(const tools::ScratchDisc& scratch, const std::string& disc, const std::string& name,
                         Picture* picture, std::string* output) {
    const std::string save = scratch.HostPath(name + "/save");
    const std::string frames = scratch.HostPath(name + "/frames");
    scratch.WriteFile(name + "/save/profiles.bin", std::vector<uint8_t>(1000, 0));
    scratch.WriteFile(name + "/idle.txt", std::string("*20 -\nA\n*700 -\n"));
    const app_test::RunResult run = app_test::RunGame(
        scratch.HostPath(name + "/home"),
        {"--disc", disc, "--save-dir", save, "--input", scratch.HostPath(name + "/idle.txt"), "--frames", "720",
         "--frames-out", frames, "--frame-every", "100"},
        kTimeoutSeconds);
    *output = run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("top menu layer change: 87"), std::string::npos) << "the page opened\n" << run.output;
    return ReadPng(frames + "/frame_000700.png", picture);
}

TEST(FlashErrorPageRun, TheDamagedProfilePageShowsItsMessageAndBothButtonLabelsUnderNoTitle) {
    tools::ScratchDisc scratch;
    ASSERT_TRUE(tools::WriteDemoDisc(scratch.HostPath("disc")));
    // The same disc whose console texts hold only their hashed line, not the console's text page.
    std::filesystem::copy(scratch.HostPath("disc"), scratch.HostPath("bare"), std::filesystem::copy_options::recursive);
    tools::ChunkWriter writer;
    tools::TextFileWriter::HashedText(writer, {{1u, u"Demo console line"}});
    writer.Terminator();
    tools::ResourceFileWriter::WriteHostFile(
        scratch.HostPath("bare/misc/wii_american.tvkBE"),
        tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Plain));

    Picture page;
    std::string output;
    const bool drawn = FrameOfTheErrorPage(scratch, scratch.HostPath("disc"), "full", &page, &output);
    if (output.find("frames are recorded, not drawn") != std::string::npos) {
        GTEST_SKIP() << "EGL cannot be set up on this machine: no frame is written";
    }
    ASSERT_TRUE(drawn) << output;
    Picture bare;
    ASSERT_TRUE(FrameOfTheErrorPage(scratch, scratch.HostPath("bare"), "bare", &bare, &output)) << output;
    ASSERT_EQ(page.width, bare.width);
    ASSERT_EQ(page.height, bare.height);

    // Where the page puts its parts: the title centred at y 0.24 (the page is built with an empty one,
    // so nothing of the console's texts shows there), the message in the middle of the page, the upper
    // button's label at y 0.625 and the lower one's at 0.725.
    struct Band {
        const char* part;
        float left, top, right, bottom;
        bool text;
    };
    const Band bands[] = {
        {"title", 0.3f, 0.225f, 0.7f, 0.26f, false},
        {"message", 0.2f, 0.38f, 0.8f, 0.52f, true},
        {"upper button label", 0.36f, 0.6f, 0.64f, 0.65f, true},
        {"lower button label", 0.34f, 0.7f, 0.66f, 0.75f, true},
    };
    for (const Band& band : bands) {
        // The texts are there, and they are what makes the two pictures differ.
        const uint32_t light = LightPixels(page, band.left, band.top, band.right, band.bottom);
        const uint32_t differing = DifferingPixels(page, bare, band.left, band.top, band.right, band.bottom);
        if (band.text) {
            EXPECT_GT(light, 40u) << band.part;
            EXPECT_GT(differing, 40u) << band.part << ": the same picture without the console's texts";
        } else {
            EXPECT_LT(differing, 10u) << band.part << ": no console text in it";
        }
    }
}

// A pipe where the profile file belongs, which nobody writes to, neither holds the game at the profile
// page (where a blocking open would wait for a writer, deaf to the power button) nor is taken for a
// damaged file: it is listed as no profiles, and the run reaches its last pass and ends as asked.
TEST(FlashErrorPageRun, APipeAtTheProfileFileNeitherHoldsNorStopsTheGame) {
    tools::ScratchDisc scratch;
    ASSERT_TRUE(tools::WriteDemoDisc(scratch.HostPath("disc")));
    scratch.WriteFile("idle.txt", std::string("*20 -\nA\n*700 -\n"));
    const std::string save = scratch.HostPath("save");
    std::filesystem::create_directories(save);
    ASSERT_EQ(mkfifo((save + "/profiles.bin").c_str(), 0600), 0);
    const app_test::RunResult run = app_test::RunGame(
        scratch.HostPath("home"),
        {"--disc", scratch.HostPath("disc"), "--save-dir", save, "--input", scratch.HostPath("idle.txt"), "--frames",
         "720", "--headless-null"},
        kTimeoutSeconds);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Profiles: profiles.bin could not be opened; no profiles listed"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("top menu layer change: 87"), std::string::npos) << run.output;
}

}  // namespace FlashErrorPageRun_test_scope
}  // namespace
