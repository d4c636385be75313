// The adaptive music's test fixture: a started sound system with a generated music chunk of three
// tracks loaded, their music files as tone streams on the scratch disc, and views of the queue.
#pragma once

#include <gmock/gmock.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Msg_Music.h"
#include "engine/sound/Tavik_Music_System.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/MusicZoneWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/VideoFileWriter.h"

namespace sound_test {

using MM = Tavik_MetaMusic_System;
using Music = Tavik_Music_System;
using Entry = Tavik_MetaMusic_QueueEntry;

// These ids and the index constants below describe the table Tracks builds. The index constants
// are positions in that table, so reordering the tracks there means renumbering them here.
constexpr uint32_t kAlpha = 0xA1;    // intro, moods 4 and 7, transition 4 to 7, endings 1 and 2
constexpr uint32_t kBeta = 0xB2;     // intro, mood 4, ending 1
constexpr uint32_t kShuffle = 0xC3;  // mood 4 of two shuffled files, idle limit 5 s
constexpr int32_t kAlphaIndex = 0;
constexpr int32_t kBetaIndex = 1;
constexpr int32_t kShuffleIndex = 2;

// Each pair gives a state and the base name of its one file, and the pair's position becomes the
// file index. For alpha, {4, "a_m4"} is the second pair, so state 4 gets first file 1 and count 1.
// The chunk names m\a_m4.wav while SetUp writes m/a_m4.bik, so a new name here must also join
// SetUp's list.
inline tools::MusicStateRecord Track(const std::string& name, uint32_t id, std::vector<std::pair<int, std::string>> files) {
    tools::MusicStateRecord track;
    track.name = name;
    track.word = id;
    track.abc = {0.0f, 120.0f, 4.0f};
    track.four = {120.0f, 4.0f, 120.0f, 4.0f};
    for (size_t i = 0; i < files.size(); ++i) {
        track.groups[files[i].first] = {static_cast<int32_t>(i), 1, 0.5f, 1.0f};
        track.files.push_back({"m\\" + files[i].second + ".wav", 1.0f});
    }
    return track;
}

inline std::vector<tools::MusicStateRecord> Tracks() {
    tools::MusicStateRecord shuffle = Track("shuffle", kShuffle, {{4, "s_a"}, {4, "s_b"}});
    // Both pairs name state 4, so Track lists both files but leaves the group on the second one
    // alone, as {1, 1}. Setting it to first file 0 and count 2 makes the state cover s_a and s_b.
    shuffle.groups[4] = {0, 2, 0.0f, 1.0f};
    shuffle.flags = 0x10000000u;
    // Track fills in an idle limit of 0, so the 5 seconds must be set after that call.
    shuffle.abc[0] = 5.0f;
    return {Track("alpha", kAlpha, {{0, "a_intro"}, {4, "a_m4"}, {7, "a_m7"}, {5, "a_t47"}, {1, "a_e1"}, {2, "a_e2"}}),
            Track("beta", kBeta, {{0, "b_intro"}, {4, "b_m4"}, {1, "b_e1"}}), shuffle};
}

class AdaptiveMusic : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        // The scratch disc is one static object shared by the tests, so a static initialiser
        // writes the files once per process, while the chunk is loaded anew for each test.
        static const bool written = []() {
            for (const char* name : {"a_intro", "a_m4", "a_m7", "a_t47", "a_e1", "a_e2", "b_intro", "b_m4", "b_e1",
                                     "s_a", "s_b", "other"}) {
                SampleDisc().WriteFile(std::string("m/") + name + ".bik", tools::WriteToneStreamFile(440.0f, 8.0f));
            }
            tools::ChunkWriter chunks;
            tools::AtmosphereWriter::MetaMusic(chunks, Tracks());
            chunks.Terminator();
            SampleDisc().WriteFile("music.tvkBE", tools::ResourceFileWriter::Store(
                                                      chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
            return true;
        }();
        (void)written;
        console::disc::SetFolder(SampleDisc().Path());
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile("music.tvkBE", nullptr));
        ASSERT_EQ(MM::s_xHandler.GetNumTracks(), 3);
        // The game clock is global. It is saved here and starts at 0, so a test's timings don't
        // depend on the tests that ran before it.
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.0f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        // Opens still under way are waited for before the base shuts down the sound system and
        // file access.
        Tavik_Wii_Bink::WaitUntilOpensDone();
        SoundSystemTest::TearDown();
    }
    static std::vector<Entry> Queue() {
        std::vector<Entry> entries;
        for (int32_t i = 0; i < MM::GetQueueLength(); ++i) {
            entries.push_back(MM::GetQueueEntry(i));
        }
        return entries;
    }
    // Plays a track until it stands in a state with nothing queued.
    static void StandIn(int32_t track, int32_t state) {
        // Each step relies on the one before: the old track is dropped, the new one is requested,
        // and the first Update starts its intro.
        MM::StopTrack(true);
        MM::PlayTrackByIndex(track, true);
        MM::Update();  // the intro
        if (state != 0) {
            // Writing the head slot and setting the length to 1 replaces whatever the intro left
            // queued. StandIn(kAlphaIndex, 7) thus goes straight from the intro to mood 7 without
            // passing through mood 4 and the transition.
            MM::s_axQueue[MM::s_iQueuePosition] = Entry{track, state, 0};
            MM::s_iQueueLength = 1;
            Music::Stop(0.0f);  // the player plays nothing: the next entry starts at once
            MM::Update();
        }
        // A failed assert ends only this helper and not the calling test, which runs on with the
        // failure recorded.
        ASSERT_EQ(MM::s_xCurrentTrack, track);
        ASSERT_EQ(MM::s_eCurrentState, state);
    }
    static Tavik_Message Message(uint16_t id, uint8_t* data, uint32_t size) {
        Tavik_Message message;
        message.m_usID = id;
        // The message only points at the caller's buffer, which must stay alive until the message
        // has been handled.
        message.m_pData = data;
        message.m_uSize = size;
        return message;
    }
    // Replaces the level's music by the three tracks with a zone section after them.
    static bool LoadWithZones(const std::vector<tools::MusicZoneRecord>& zones, uint32_t version = 6) {
        // The handler refuses a music chunk while it holds tracks, so those loaded by SetUp have
        // to go first.
        MM::Reset();
        tools::ChunkWriter chunks;
        tools::AtmosphereWriter::MetaMusic(chunks, Tracks(), version, tools::MusicZoneWriter::Section(zones));
        chunks.Terminator();
        SampleDisc().WriteFile("zones.tvkBE",
                               tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
        // Both conditions count: a chunk refused for its tail still leaves its tracks in the
        // handler, so three tracks alone don't prove that the zones were read.
        return Tavik_ChunkLoading_System::LoadTavikFile("zones.tvkBE", nullptr) && MM::s_xHandler.GetNumTracks() == 3;
    }
    // The camera the zones follow.
    static void PlaceCamera(const Tavik_Vector_3& position) {
        PlaceCameras({{position, FacingZ()}});
        Tavik_Camera::SetCurrentCamera(0);
    }
    float m_fSavedGameTime = 0.0f;
};

// The bar sync flag is compared as true or false, so any non-zero value matches true. With the
// empty description, gmock builds the failure text from the matcher's name and arguments.
MATCHER_P3(IsEntry, track, state, barSync, "") {
    return arg.m_xTrack == track && arg.m_eState == state && (arg.m_bBarSync != 0) == barSync;
}

}  // namespace sound_test
