// The demo disc's content for the front end's extras: the encyclopaedia's and the credits' text pages
// ("Misc\Pedia.tvkBE", "Misc\Credit.tvkBE"), the first section's pictures, the debriefing's background
// "\Frontend\stats.bmp" and the closing videos ("cutscene/CS_13_O", "cutscene/easter") as slates.
//
//     std::vector<uint8_t> file = tools::FrontEndExtras::PediaFile();   // a page per language
//     std::vector<uint8_t> one = tools::FrontEndExtras::PediaFile(1);   // the French page alone
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/TplWriter.h"
#include "tools/lib/VideoFileWriter.h"

namespace tools {

class FrontEndExtras {
public:
    static constexpr const char* kPediaPageName = "Pedia";
    static constexpr const char* kCreditPageName = "Credit";
    static constexpr uint32_t kNumPediaStrings = 107;
    static constexpr uint32_t kNumCreditStrings = 83;

    // The encyclopaedia's strings by id in a language (American English, French or Spanish; any other
    // gets the American English): section headings, every entry's title and text, the list and tab
    // labels and the requirement lines.
    static std::vector<std::u16string> PediaStrings(int32_t language);
    // The credits' 83 strings in table order in a language: headings and roles translated, names as they are.
    static std::vector<std::u16string> CreditStrings(int32_t language);
    // A resource file holding the page in each of the disc's languages (American English, French,
    // Spanish): the console reads only the page of its own language, so every player finds one.
    static std::vector<uint8_t> PediaFile();
    static std::vector<uint8_t> CreditFile();
    // A resource file holding the page in one language only (a console of another language does not take it).
    static std::vector<uint8_t> PediaFile(int32_t language);
    static std::vector<uint8_t> CreditFile(int32_t language);

    // The encyclopaedia's first section's pictures (information page, art, comic) as the texture
    // manager finds them: "graphics/pedia/<name>.tpl".
    struct Picture {
        std::string discName;
        TplImage image;
    };
    static std::vector<Picture> Pictures();
    // The debriefing's background, "graphics/frontend/stats.tpl".
    static Picture StatsBackground();

    // The closing video ("cutscene/CS_13_O"): a slate as long as the game's closing video, so that the
    // thanks the mini-credits page prints over its last seconds are seen.
    static VideoDescription ClosingVideo();

    // Writes the text pages (in every language), the pictures and, unless left out, the closing videos
    // into the folder (the closing video takes a few seconds to encode; the pages' tests play no video).
    enum class Videos { Written, LeftOut };
    static bool Write(const std::string& discFolder, Videos videos = Videos::Written);
};

}  // namespace tools
