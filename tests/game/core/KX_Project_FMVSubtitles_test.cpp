// Whether video subtitles show is the first local player's choice, kept in the profile.
#include <gtest/gtest.h>

#include "engine/text/Tavik_FMVSubtitles.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"

namespace {
namespace KX_Project_FMVSubtitles_test_scope {

// Checks the subtitle query against the global profile slots, first with no profile and then with
// a single profile in slot 0 or slot 1. The fixture deletes whatever profile the test leaves in
// those slots.
class KXProjectFMVSubtitles : public testing::Test {
protected:
    void TearDown() override { KX_Settings::DeleteAllPlayerProfiles(); }
};

TEST_F(KXProjectFMVSubtitles, SubtitlesFollowTheSettingOfSlotZerosProfile) {
    EXPECT_FALSE(Tavik_FMVSubtitles::Project_ShouldDisplaySubtitles()) << "no profile";

    struct Case {
        const char* label;
        uint32_t slot;
        bool subtitles;
        bool shown;
    };
    const Case cases[] = {
        {"a new profile has them off", 0, false, false},
        {"switched on in slot 0", 0, true, true},
        {"another slot's setting does not count", 1, true, false},
    };
    for (const Case& test : cases) {
        // Without this, slot 0 would still hold the second row's profile with subtitles on, and
        // the third row, which expects false with a profile in slot 1 alone, would fail.
        KX_Settings::DeleteAllPlayerProfiles();
        auto* profile = new KX_PlayerProfile(test.slot, false);
        profile->m_bSubtitles = test.subtitles;
        KX_Settings::s_apxPlayerProfiles[test.slot] = profile;
        EXPECT_EQ(Tavik_FMVSubtitles::Project_ShouldDisplaySubtitles(), test.shown) << test.label;
    }
}

}  // namespace KX_Project_FMVSubtitles_test_scope
}  // namespace
