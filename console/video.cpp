// The kit in use: the FFmpeg back end unless a test installed its own.
#include "console/video.h"

#include <atomic>

namespace console::video {
namespace {

std::atomic<Kit*> g_installed{nullptr};

}  // namespace

Kit& GetKit() {
    Kit* installed = g_installed.load();
    return installed != nullptr ? *installed : GetFFmpegKit();
}

void SetKit(Kit* kit) { g_installed.store(kit); }

}  // namespace console::video
