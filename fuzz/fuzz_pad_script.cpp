// Controller scripts: the pad stand-in's script parser, then a few polls of what it accepted.
#include <cstdint>
#include <string>

#include "console/pad.h"
#include "fuzz/FuzzSupport.h"

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    for (const char* text : {"# a comment line is no frame\n\nA   # held for one frame\n  \n*2 b Home\n@1 connect 1\n",
                             "acc=0.5,-1,2 pointer=-0.25,0.75 horizon=0,1 stick=1,-1 nacc=3,2,1 ext=classic",
                             "-\n@2 connect @0 disconnect\n@2 connect\n@2 disconnect", "nosample A\nA",
                             "-\nmenu=system\n-"}) {
        const std::string script(text);
        seeds.emplace_back(script.begin(), script.end());
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The shift is done before the comparison, so scripts of up to 65536 bytes are taken.
    if (size > 1 << 16) {
        return 0;
    }
    // The length is passed along, so a zero byte in the input stays in the text instead of ending
    // it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    console::pad::ResetStandIn();
    if (console::pad::LoadScriptText(text, &error)) {
        console::pad::Init();
        for (int frame = 0; frame < 4; ++frame) {
            console::pad::Status samples[4];
            for (int32_t channel = 0; channel < 4; ++channel) {
                // The last argument matches the size of samples; all four channels are read before
                // EndOfPoll is called for the frame.
                console::pad::Read(channel, samples, 4);
            }
            console::pad::EndOfPoll();
        }
    }
    // Reached after a refused script as well as an accepted one, so both leave through the same
    // reset.
    console::pad::ResetStandIn();
    return 0;
}
