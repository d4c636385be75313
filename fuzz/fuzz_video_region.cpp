// Video data on the disc as the video kit's FFmpeg back end opens it from a region of a disc file (how
// streamed sounds and videos inside resource files are played), with only the kit's own demuxers and
// codecs allowed. An opened video decodes a few frames, its sound going to a console voice that is mixed,
// and its picture is read. The first byte of an input says how many frames (1 to 4) and whether to go
// to a later frame first; the rest is the region.
#include <cstdint>
#include <vector>

#include "console/audio.h"
#include "console/disc.h"
#include "console/video.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/VideoFileWriter.h"

namespace audio = console::audio;
namespace disc = console::disc;
namespace video = console::video;

namespace {

constexpr uint8_t kFrameCountMask = 0x3;
constexpr uint8_t kGoto = 0x4;
constexpr uint32_t kSamplesPerFrame = audio::kOutputRate / 30;

std::vector<uint8_t> Seed(uint8_t control, const std::vector<uint8_t>& region) {
    std::vector<uint8_t> seed = {control};
    seed.insert(seed.end(), region.begin(), region.end());
    return seed;
}

tools::VideoDescription Small(uint32_t frames) {
    tools::VideoDescription description;
    description.width = 16;
    description.height = 8;
    description.frames = frames;
    description.paint = [](uint32_t frame, tools::VideoPicture& picture) {
        picture.Fill({static_cast<uint8_t>(frame * 40), 20, 200, 255});
        picture.FillRect(2, 2, 4, 4, {255, 255, 255, 255});
    };
    return description;
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    tools::VideoDescription withSound = Small(6);
    withSound.tones = {440.0f};
    withSound.sampleRate = 22050;
    withSound.channels = 1;
    // A sound bank's entry: the "BIK" tag, then the stream.
    std::vector<uint8_t> tagged = {'B', 'I', 'K', 'i'};
    const std::vector<uint8_t> stream = tools::WriteToneStreamFile(300.0f, 0.2f);
    tagged.insert(tagged.end(), stream.begin(), stream.end());
    return {Seed(3, tools::WriteVideoFile(Small(4))), Seed(1 | kGoto | 0x20, tools::WriteVideoFile(withSound)),
            Seed(2, tagged)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tools::ScratchDisc* s_pxDisc = [] {
        auto* made = new tools::ScratchDisc();
        disc::SetFolder(made->Path());
        audio::Init();
        return made;
    }();
    if (size < 1 || size > 1 << 18) {
        return 0;
    }
    s_pxDisc->WriteFile("region.bin", std::vector<uint8_t>(data + 1, data + size));
    disc::FileInfo info;
    if (!disc::Open("region.bin", &info)) {
        return 0;
    }
    video::Kit& kit = video::GetFFmpegKit();
    BINK* handle = kit.OpenRegion(info, 0, 0, video::kOpenFromRegion);
    if (handle != nullptr) {
        if ((data[0] & kGoto) != 0) {
            kit.Goto(handle, 1 + (data[0] >> 4));
        }
        std::vector<int16_t> mixed(2 * kSamplesPerFrame);
        const uint32_t frames = 1 + (data[0] & kFrameCountMask);
        for (uint32_t frame = 0; frame < frames; ++frame) {
            kit.DoFrame(handle);
            video::Picture picture;
            if (kit.GetPicture(handle, &picture) && picture.pixels != nullptr && picture.height != 0 &&
                picture.width != 0) {
                // The last pixel of the last row: the picture must hold every row it claims.
                volatile uint8_t last = picture.pixels[(picture.height - 1) * picture.stride + picture.width * 4 - 1];
                (void)last;
            }
            kit.NextFrame(handle);
            audio::Mix(mixed.data(), kSamplesPerFrame);
        }
        kit.Close(handle);
    }
    disc::Close(&info);
    return 0;
}
