// The console's voice path: how sound-bank entries are told apart (their tag, padding before it), what
// each loaded index and voice slot holds through loads, resets and unloads, and the system pause's
// silence.
#include "engine/platform/Tavik_Wii_Sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/audio.h"
#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_AX.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ScratchDisc.h"

namespace audio = console::audio;
using WS = Tavik_Wii_Sound;

namespace {
namespace Tavik_Wii_Sound_test_scope {

// Exactly four bytes are copied, whatever they hold, so a zero fourth byte is kept. The tag must
// therefore point at four readable bytes; a three-letter literal has them with its terminator.
std::vector<uint8_t> Tagged(const char* tag, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> entry(tag, tag + 4);
    entry.insert(entry.end(), body.begin(), body.end());
    return entry;
}

// Header first, then the encoded data: what follows the tag in a sample entry. The refusal test
// below damages the header by byte position, so this order matters to it.
std::vector<uint8_t> SampleBody() {
    const tools::AdpcmSample sample =
        tools::AdpcmEncoder::Encode(tools::AdpcmEncoder::Tone(500.0f, 0.5f, 32000, 280), 32000, false);
    std::vector<uint8_t> body = sample.header;
    body.insert(body.end(), sample.data.begin(), sample.data.end());
    return body;
}

// Sound, file access and timers are all static, so the fixture starts them in order of dependence
// and takes them down in reverse. Each test gets a scratch disc of its own.
class WiiSound : public testing::Test {
protected:
    void SetUp() override {
        // The folder is set before file access starts, and file access before the sound code that
        // reads through it.
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        ASSERT_EQ(WS::Initialise(), 48);
        // The filename counts are zeroed by hand here and in the teardown because names made
        // permanent by a reset point survive Reset, and would shift the file indices the next test
        // expects.
        WS::s_uNumFilenames = 0;
        WS::s_uPermanentFilenames = 0;
    }
    void TearDown() override {
        WS::Shutdown();
        WS::s_uNumFilenames = 0;
        WS::s_uPermanentFilenames = 0;
        Tavik_FileAccess::Shutdown();
        // Cleared here as well as in the pause test, so that a failed assertion there cannot leave
        // later tests silenced.
        Tavik_Timers::s_bSystemPause = false;
    }

    struct Loaded {
        bool ok;
        uint32_t position;  // where the file stands afterwards
    };
    // Writes the bytes as a file of which the entry is everything from `at` on, and loads that entry.
    Loaded Load(const std::vector<uint8_t>& file, uint32_t at, int32_t loadedIndex) {
        // The counter gives each file of a test its own name, so a second load does not overwrite
        // the first one's file.
        const std::string name = "bank" + std::to_string(files_++) + ".bin";
        disc_.WriteFile(name, file);
        const int32_t handle = Tavik_FileAccess::Open(name.c_str());
        EXPECT_GE(handle, 0);
        EXPECT_TRUE(Tavik_FileAccess::SkipData(handle, at));
        // The size handed over runs from `at` to the end of the file, padding included: a 100-byte
        // file entered at 20 is an entry of 80 bytes.
        Loaded result{WS::LoadSoundFromResource(handle, static_cast<int32_t>(file.size() - at), loadedIndex), 0};
        // The position has to be read before the handle is closed; it shows how much of the entry
        // the loader consumed.
        result.position = Tavik_FileAccess::GetFilePosition(handle);
        Tavik_FileAccess::Close(handle);
        return result;
    }
    Loaded LoadEntry(const std::vector<uint8_t>& entry, int32_t loadedIndex) { return Load(entry, 0, loadedIndex); }

    void RegisterStreamFile() {
        disc_.WriteFile("streams.bin", std::vector<uint8_t>(64, 0));
        ASSERT_TRUE(WS::InitStreamedSounds("streams.bin"));
    }

    tools::ScratchDisc disc_;
    uint32_t files_ = 0;
};

// ---- Entries ------------------------------------------------------------------------------------------------

struct TagCase {
    const char* name;
    const char* tag;
    // Set when a stream file is to be registered before the load; a BIK entry cannot load without
    // one.
    bool fileRegistered;
    bool loads;
    WS::LoadStatus status;
};

class EntryTags : public WiiSound, public testing::WithParamInterface<TagCase> {};

TEST_P(EntryTags, TheFirstThreeLettersDecide) {
    const TagCase& c = GetParam();
    if (c.fileRegistered) {
        RegisterStreamFile();
    }
    // The entry stands 20 bytes into its file.
    std::vector<uint8_t> file(20, 0xEE);
    const std::vector<uint8_t> entry = Tagged(c.tag, SampleBody());
    file.insert(file.end(), entry.begin(), entry.end());
    const Loaded loaded = Load(file, 20, 5);
    EXPECT_EQ(loaded.ok, c.loads);
    EXPECT_EQ(WS::GetLoadStatus(5), c.status);
    if (c.loads) {
        EXPECT_EQ(loaded.position, file.size()) << "the whole entry is consumed";
    }
    if (c.status == WS::STATUS_STREAMED) {
        // A streamed entry is kept as a place in a file: the offset of its tag, a size that counts
        // the four tag bytes, and the index of the registered file name.
        EXPECT_EQ(WS::s_axSoundFileData[5].m_uOffset, 20u) << "where its tag stands";
        EXPECT_EQ(WS::s_axSoundFileData[5].m_uSize, entry.size());
        EXPECT_EQ(WS::s_axSoundFileData[5].m_iFilenameIndex, 0);
        EXPECT_EQ(Tavik_AX::s_apxLoadedSounds[5], nullptr) << "nothing read into memory";
    }
}

// The rows vary one thing at a time: the fourth byte is ignored, BIK needs a registered file, and
// unknown or lower-case letters are refused and leave the index free. The names become part of the
// test names, so they must be plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Tags, EntryTags,
    testing::Values(TagCase{"Dsp", "DSP\0", false, true, WS::STATUS_DSP},
                    TagCase{"DspAnyFourthByte", "DSP!", false, true, WS::STATUS_DSP},
                    TagCase{"Bik", "BIK\0", true, true, WS::STATUS_STREAMED},
                    TagCase{"BikAnyFourthByte", "BIKi", true, true, WS::STATUS_STREAMED},
                    TagCase{"BikWithNoFileToStreamFrom", "BIK\0", false, false, WS::STATUS_FREE},
                    TagCase{"Unknown", "WAV\0", true, false, WS::STATUS_FREE},
                    TagCase{"LowerCase", "dsp\0", false, false, WS::STATUS_FREE}),
    [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

TEST_F(WiiSound, PaddingBeforeTheTagIsSkippedToTheNext32ByteBoundary) {
    // The entry starts at 20 with a zero word; its tag stands at 32.
    std::vector<uint8_t> file(20, 0xEE);
    // Grows the file from 20 to 32 bytes, which makes 12 zero bytes of padding in front of the
    // tag.
    file.resize(32, 0);
    const std::vector<uint8_t> entry = Tagged("DSP\0", SampleBody());
    file.insert(file.end(), entry.begin(), entry.end());
    const Loaded loaded = Load(file, 20, 6);
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(WS::GetLoadStatus(6), WS::STATUS_DSP);
    EXPECT_EQ(loaded.position, file.size());
}

// An entry's size counts the padding before its tag, so a padded entry ends where its size says and the
// next entry is read from there.
TEST_F(WiiSound, APaddedEntryEndsWhereItsSizeSaysAndTheNextOneFollows) {
    std::vector<uint8_t> file(20, 0xEE);
    file.resize(32, 0);
    const std::vector<uint8_t> first = Tagged("DSP\0", SampleBody());
    file.insert(file.end(), first.begin(), first.end());
    // The size is the 12 bytes of padding plus the tagged entry, as counted from offset 20.
    const uint32_t firstSize = static_cast<uint32_t>(file.size()) - 20;
    const std::vector<uint8_t> second = Tagged("DSP\0", SampleBody());
    file.insert(file.end(), second.begin(), second.end());
    disc_.WriteFile("two.bin", file);
    const int32_t handle = Tavik_FileAccess::Open("two.bin");
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(Tavik_FileAccess::SkipData(handle, 20));
    // Both loads share one handle with no seek between them, so the second starts wherever the
    // first stopped. Ignoring the 12 padding bytes in the size would carry the first read 12 bytes
    // into the second entry and past its tag.
    ASSERT_TRUE(WS::LoadSoundFromResource(handle, static_cast<int32_t>(firstSize), 3));
    EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle), 20 + firstSize) << "the first entry ends at its size";
    ASSERT_TRUE(WS::LoadSoundFromResource(handle, static_cast<int32_t>(second.size()), 4));
    EXPECT_EQ(Tavik_FileAccess::GetFilePosition(handle), file.size());
    Tavik_FileAccess::Close(handle);
    EXPECT_EQ(WS::GetLoadStatus(3), WS::STATUS_DSP);
    EXPECT_EQ(WS::GetLoadStatus(4), WS::STATUS_DSP) << "the second entry's tag was found where it stands";
}

TEST_F(WiiSound, PaddingThatLeavesNoRoomForASampleIsRefused) {
    // A 12-byte entry of zeros: the padding runs to its end, so a tag read there would be the next
    // entry's bytes.
    std::vector<uint8_t> file(20, 0xEE);
    file.resize(32, 0);
    // A complete, valid entry follows directly, so a loader that read on past the 12 bytes would
    // succeed and the refusal below would fail.
    const std::vector<uint8_t> next = Tagged("DSP\0", SampleBody());
    file.insert(file.end(), next.begin(), next.end());
    const std::string name = "short.bin";
    disc_.WriteFile(name, file);
    const int32_t handle = Tavik_FileAccess::Open(name.c_str());
    ASSERT_TRUE(Tavik_FileAccess::SkipData(handle, 20));
    // From 20, the next 32-byte boundary is 12 bytes on, which uses up the whole size and leaves
    // nothing for a tag.
    EXPECT_FALSE(WS::LoadSoundFromResource(handle, 12, 6));
    Tavik_FileAccess::Close(handle);
    EXPECT_EQ(WS::GetLoadStatus(6), WS::STATUS_FREE);
}

TEST_F(WiiSound, ASampleEntryThatDoesNotCheckOutIsRefused) {
    std::vector<uint8_t> body = SampleBody();
    body[8] = body[9] = body[10] = body[11] = 0;  // rate 0
    EXPECT_FALSE(LoadEntry(Tagged("DSP\0", body), 2).ok);
    EXPECT_EQ(WS::GetLoadStatus(2), WS::STATUS_FREE);
    // Four tag bytes and two more. The same index is tried again, which also shows that the first
    // refusal did not occupy it.
    EXPECT_FALSE(LoadEntry({'D', 'S', 'P', 0, 1, 2}, 2).ok) << "too short for a header";
}

// ---- Loaded indices through resets -------------------------------------------------------------------------

TEST_F(WiiSound, LoadedIndicesThroughResetPointsResetsAndUnloads) {
    RegisterStreamFile();
    ASSERT_TRUE(LoadEntry(Tagged("DSP\0", SampleBody()), 0).ok);
    // The reset point marks what is loaded so far as permanent: the sample changes status, and the
    // one registered name is counted as one to keep.
    WS::SetResetPoint();
    EXPECT_EQ(WS::GetLoadStatus(0), WS::STATUS_PERMANENT_DSP);
    EXPECT_EQ(WS::s_uPermanentFilenames, 1u);

    disc_.WriteFile("level.bin", std::vector<uint8_t>(64, 0));
    ASSERT_TRUE(WS::InitStreamedSounds("level.bin"));
    // These two are loaded after the reset point, so they stay ordinary entries that can be
    // unloaded.
    ASSERT_TRUE(LoadEntry(Tagged("DSP\0", SampleBody()), 1).ok);
    ASSERT_TRUE(LoadEntry(Tagged("BIK\0", SampleBody()), 2).ok);
    EXPECT_EQ(WS::s_axSoundFileData[2].m_iFilenameIndex, 1) << "the file registered last";
    EXPECT_FALSE(LoadEntry(Tagged("DSP\0", SampleBody()), 1).ok) << "an index in use";
    EXPECT_EQ(WS::GetLoadStatus(1), WS::STATUS_DSP) << "keeps its sample";

    // Index 0 is permanent and refuses to go, 1 and 2 are released, and 3 never held anything. For
    // -1 and 2500 the unload is refused and the status query still answers STATUS_FREE.
    const struct {
        int32_t index;
        bool unloads;
        WS::LoadStatus after;
    } unloads[] = {{0, false, WS::STATUS_PERMANENT_DSP}, {1, true, WS::STATUS_FREE}, {2, true, WS::STATUS_FREE},
                   {3, false, WS::STATUS_FREE}, {-1, false, WS::STATUS_FREE}, {2500, false, WS::STATUS_FREE}};
    for (const auto& u : unloads) {
        EXPECT_EQ(WS::UnloadSound(u.index), u.unloads) << u.index;
        EXPECT_EQ(WS::GetLoadStatus(u.index), u.after) << u.index;
    }
    EXPECT_EQ(Tavik_AX::s_apxLoadedSounds[1], nullptr) << "the sample's memory is given back";
    // The count falls from 2 to the permanent 1, so the next file registered would take index 1
    // again.
    WS::Reset();
    EXPECT_EQ(WS::s_uNumFilenames, 1u) << "the level's file is forgotten";
}

// ---- Voice slots -----------------------------------------------------------------------------------------

TEST_F(WiiSound, EachSlotIsRunByTheBackEndOfItsSound) {
    RegisterStreamFile();
    ASSERT_TRUE(LoadEntry(Tagged("DSP\0", SampleBody()), 0).ok);
    ASSERT_TRUE(LoadEntry(Tagged("BIK\0", SampleBody()), 1).ok);

    // The arguments are the loaded index, then the slot. A slot of -1 is refused although index 0
    // is loaded, and index 7 is refused although slot 3 is free.
    EXPECT_FALSE(WS::CreateSound(0, -1, false, false));
    EXPECT_FALSE(WS::CreateSound(7, 3, false, false)) << "nothing loaded there";
    ASSERT_TRUE(WS::CreateSound(0, 3, false, false));
    EXPECT_EQ(WS::GetSlotType(3), WS::SLOT_AX);
    // The voice is found under the same number as the slot, so slot 3 is voice 3.
    EXPECT_NE(Tavik_AX::GetVoice(3), nullptr);
    EXPECT_TRUE(WS::PlaySound(3, true));
    EXPECT_TRUE(WS::IsSoundPlaying(3));

    ASSERT_TRUE(WS::CreateSound(1, 4, false, false));
    EXPECT_EQ(WS::GetSlotType(4), WS::SLOT_STREAM);
    EXPECT_EQ(Tavik_AX::GetVoice(4), nullptr);
    // Creating a streamed sound only asks for the opening; the request is still waiting here, and
    // DestroySound further down withdraws it.
    EXPECT_TRUE(WS::s_axActiveBinks[4].IsOpenPending()) << "the stream object opens the sound";
    EXPECT_EQ(WS::s_axActiveBinks[4].GetSoundGroup(), Tavik_Sound_System::SOUNDGROUP_SFX);
    EXPECT_TRUE(WS::PlaySound(4, false));
    EXPECT_TRUE(WS::IsSoundPlaying(4)) << "a stream plays until it has finished";
    // The call reports success although the pitch stays as it was, so callers need not tell
    // streams from samples.
    EXPECT_TRUE(WS::SetSoundPitch(4, 2.0f)) << "streams keep their pitch";
    EXPECT_TRUE(WS::SetSoundVolumePanAndFade(4, 0.5f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(WS::s_axActiveBinks[4].GetVolume(), 0.5f);
    EXPECT_TRUE(WS::DestroySound(4));
    EXPECT_FALSE(WS::s_axActiveBinks[4].IsOpenPending());

    EXPECT_TRUE(WS::DestroySound(3));
    EXPECT_EQ(Tavik_AX::GetVoice(3), nullptr);
    EXPECT_FALSE(WS::PlaySound(3, true)) << "a destroyed slot holds nothing";
    // Slot numbers outside the range, 48 and -1, get a plain false.
    EXPECT_FALSE(WS::PlaySound(48, true));
    EXPECT_FALSE(WS::IsSoundPlaying(-1));
}

TEST_F(WiiSound, TheSystemPauseSilencesVoicesWhilePanAndFadeStillChange) {
    ASSERT_TRUE(LoadEntry(Tagged("DSP\0", SampleBody()), 0).ok);
    ASSERT_TRUE(WS::CreateSound(0, 0, false, false));
    // 20 x log10(0.5) is about -6 dB, and the mixer's levels are in tenths of a dB, hence the -60
    // expected after the pause.
    Tavik_AX::SetSoundFXVolume(0.5f);  // -6 dB
    Tavik_Timers::s_bSystemPause = true;
    EXPECT_TRUE(WS::SetSoundVolumePanAndFade(0, 1.0f, 1.0f, 0.0f));
    // The mixer is updated before each read, so that the settings compared are the ones just made.
    audio::MixUpdateSettings();
    audio::ChannelSettings settings = audio::GetChannelSettings(Tavik_AX::GetVoice(0));
    EXPECT_EQ(settings.input, audio::kLevelOff) << "10 x (-6 - 96), at the floor";
    // Pan and fade run over 0 to 127: 1.0 gives 127, 0.0 gives 0, and 0.5 gives 63.5, cut to 63
    // below.
    EXPECT_EQ(settings.pan, 127);
    EXPECT_EQ(settings.surroundPan, 0);
    Tavik_Timers::s_bSystemPause = false;
    // After the pause flag is lowered the volume is set again before the level is read, since the
    // silence was applied when the volume was last set.
    EXPECT_TRUE(WS::SetSoundVolumePanAndFade(0, 1.0f, 0.5f, 1.0f));
    audio::MixUpdateSettings();
    settings = audio::GetChannelSettings(Tavik_AX::GetVoice(0));
    EXPECT_EQ(settings.input, -60);
    EXPECT_EQ(settings.pan, 63);
    EXPECT_FALSE(WS::SetSoundVolumePanAndFade(1, 1.0f, 0.5f, 1.0f)) << "a slot with no voice";
}

}  // namespace Tavik_Wii_Sound_test_scope
}  // namespace
