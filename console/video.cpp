// The kit in use: one a test installed, else the program's default back end (the FFmpeg one, in the
// programs that link it), else a kit that has no decoder and refuses every open.
#include "console/video.h"

#include <atomic>

namespace console::video {
namespace {

std::atomic<Kit*> g_installed{nullptr};
std::atomic<Kit*> g_default{nullptr};

// Programs that play no video do not link the FFmpeg back end (and so load none of its libraries):
// to them every video is one that cannot be opened, which callers already handle as a bad disc file.
class NoDecoderKit final : public Kit {
public:
    BINK* Open(const char*, uint32_t) override { return nullptr; }
    BINK* OpenRegion(const disc::FileInfo&, uint32_t, uint32_t, uint32_t) override { return nullptr; }
    const char* GetError() override { return "this program has no video decoder"; }
    void Close(BINK*) override {}
    bool Wait(BINK*) override { return false; }
    bool DoFrame(BINK*) override { return false; }
    void NextFrame(BINK*) override {}
    bool ShouldSkip(BINK*) override { return false; }
    void Pause(BINK*, bool) override {}
    void Goto(BINK*, uint32_t) override {}
    void SetVolume(BINK*, uint32_t, int32_t) override {}
    void SetSoundTrack(uint32_t, const uint32_t*) override {}
    bool GetPicture(BINK*, Picture*) override { return false; }
};

Kit& NoDecoder() {
    static NoDecoderKit kit;
    return kit;
}

}  // namespace

Kit& GetKit() {
    if (Kit* installed = g_installed.load()) {
        return *installed;
    }
    if (Kit* fallback = g_default.load()) {
        return *fallback;
    }
    return NoDecoder();
}

void SetKit(Kit* kit) { g_installed.store(kit); }

void SetDefaultKit(Kit* kit) { g_default.store(kit); }

}  // namespace console::video
