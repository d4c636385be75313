// A sound-only stream file the demo disc holds (music, ambience, a cutscene's sound track): where it
// goes on the disc and the tone it plays. The demo's writers describe their streams with it and the disc
// writer encodes them (tools/lib/VideoFileWriter.h), so that a program using a writer's records does not
// link the video encoder.
#pragma once

#include <string>

namespace tools {

struct ToneStream {
    std::string discName;
    float hz = 0.0f;
    float seconds = 0.0f;
    float amplitude = 0.5f;
};

}  // namespace tools
