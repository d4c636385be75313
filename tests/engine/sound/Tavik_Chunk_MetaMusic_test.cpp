/*
 * Builds MMUS chunks in memory, loads them through the level file fixture and checks which tracks
 * the adaptive music's handler then holds. WriteMusic writes the chunk header and has WriteTrack
 * lay out each track as the given version stores it, and the tests compare the handler's tracks
 * with those known values. The handler is static and refuses a chunk while it holds tracks, so a
 * test that loads several independent chunks resets the system before each one.
 */
#include "engine/sound/Tavik_Chunk_MetaMusic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_MetaMusic_test_scope {

using tools::ChunkWriter;

// The defaults make a valid track, so a malformed case needs to change only what it is about.
// Entry 0 uses files 1 and 2 of three, which just fits: moving its first file to 2 would ask for
// file 3, one past the end.
struct Track {
    std::string name = "combat";
    int32_t numFiles = 3;
    int32_t writtenFiles = -1;   // -1: numFiles
    int32_t entryFirstFile = 1;  // state entries use files [first, first + 2)
    int32_t entryFileCount = 2;
    bool cutName = false;
};

// A track as a version stores it; state entry n is (first, count, n + 0.5, n + 0.25), with entry 0
// having the first and count given (the others use file 0 once, or nothing in a track without files).
void WriteTrack(ChunkWriter& writer, uint32_t version, const Track& track) {
    if (track.cutName) {
        // The count of 12 leaves out the literal's closing zero, and nothing of the track follows,
        // so a reader looking for the end of the name runs out of chunk.
        writer.Bytes("unterminated", 12);
        return;
    }
    writer.String(track.name).U32(0xC0FFEE).Float(30.0f).Float(120.0f).Float(4.0f);
    // The lines follow the order in the stream and not the order of the versions: version 4's
    // tempos come before version 1's volume. Swapping two of them would shift each field read
    // after them.
    if (version >= 4) writer.Float(90.0f).Float(3.0f).Float(60.0f).Float(2.0f);
    if (version >= 1) writer.Float(0.5f);
    if (version >= 3) writer.U32(0x10000000u);
    if (version >= 5) writer.S32(7);
    for (int state = 0; state < 13; ++state) {
        // Versions 0 and 1 store 11 entries instead of 13. The values still follow the state
        // number, so the entry after 1 is 4, with a fade-in of 4.5.
        if (version < 2 && (state == 2 || state == 3)) continue;
        writer.S32(state == 0 ? track.entryFirstFile : 0);
        writer.S32(state == 0 ? track.entryFileCount : (track.numFiles > 0 ? 1 : 0));
        writer.Float(state + 0.5f).Float(state + 0.25f);
    }
    writer.S32(track.numFiles);
    // The count in the chunk and the number of files written can differ, which lets a case claim
    // 200 files and supply 3.
    const int32_t written = track.writtenFiles >= 0 ? track.writtenFiles : track.numFiles;
    for (int file = 0; file < written; ++file) {
        writer.String("music\\file" + std::to_string(file) + ".str");
        if (version >= 1) writer.Float(0.1f * (file + 1));
    }
}

void WriteMusic(ChunkWriter& writer, uint32_t version, const std::vector<Track>& tracks, uint32_t flags = 0,
                int claimed = -1) {
    // The header's count is the real number of tracks unless a case claims another. Bit 0 of the
    // flags goes with one extra word after the last track, the tail.
    writer.Begin("MMUS", version, flags, {static_cast<uint32_t>(claimed >= 0 ? claimed : int(tracks.size()))});
    for (const Track& track : tracks) WriteTrack(writer, version, track);
    if (flags & 1) writer.U32(0x7A11);
    writer.End();
}

// The handler takes a plain function as its reader, which can't carry state of its own, so the
// word it reads comes back through this global.
uint32_t g_tailWord = 0;
bool TailReader(Tavik_Chunk_Stream& stream) { return stream.ReadU32(g_tailWord); }

class MetaMusicChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_MetaMusic_System::Initialise();
        Watch("MMUS");
        g_tailWord = 0;
    }
    void TearDown() override {
        // The reader is held by the static handler and would otherwise still be set when the next
        // test starts.
        Tavik_MetaMusic_System::s_xHandler.SetTailReader(nullptr);
        Tavik_MetaMusic_System::Shutdown();
        LevelFileTest::TearDown();
    }
    static const Tavik_MetaMusic* TrackAt(int32_t index) {
        return Tavik_MetaMusic_System::s_xHandler.GetTrack(index);
    }
};

TEST_F(MetaMusicChunkTest, VersionOneCopiesEntryOneIntoEntriesTwoAndThree) {
    ChunkWriter writer;
    WriteMusic(writer, 1, {Track(), Track()});
    ASSERT_TRUE(LoadOne(writer));
    ASSERT_EQ(Tavik_MetaMusic_System::s_xHandler.GetNumTracks(), 2);
    // The second track is the one checked: its values come out right only if the first was read at
    // exactly its version 1 length.
    const Tavik_MetaMusic* track = TrackAt(1);
    for (int state : {2, 3}) {
        SCOPED_TRACE(state);
        EXPECT_EQ(track->m_axStates[state].m_iFirstFile, track->m_axStates[1].m_iFirstFile);
        EXPECT_EQ(track->m_axStates[state].m_iNumFiles, track->m_axStates[1].m_iNumFiles);
        // Halves and quarters are exact in a float, so these compare with EXPECT_EQ. The file
        // volume comes from 0.1f * 3 and needs EXPECT_FLOAT_EQ.
        EXPECT_EQ(track->m_axStates[state].m_fFadeInTime, 1.5f);
        EXPECT_EQ(track->m_axStates[state].m_fFadeOutTime, 1.25f);
    }
    EXPECT_EQ(track->m_axStates[4].m_fFadeInTime, 4.5f) << "the stored entries follow on";
    EXPECT_EQ(track->m_axStates[12].m_fFadeOutTime, 12.25f);
    EXPECT_EQ(track->m_iNumFiles, 3);
    EXPECT_STREQ(track->m_pxFiles[2].m_xName.GetText(), "music\\file2.str");
    EXPECT_FLOAT_EQ(track->m_pxFiles[2].m_fVolume, 0.3f);
}

TEST_F(MetaMusicChunkTest, EachVersionReadsItsFieldsAndDefaultsTheRest) {
    struct Case {
        uint32_t version;
        float volume;
        uint32_t flags;
        float tempo7;
        int32_t defaultState;
        float entry2FadeIn;
        float fileVolume;
    };
    // Each row changes only what its version adds: 1 the track and file volumes, 2 its own entry 2
    // (2.5 instead of entry 1's 1.5), 3 the flags, 4 the further tempos, 5 the default state.
    // Version 6 adds nothing here because no tail is written.
    const Case cases[] = {
        {0, 1.0f, 0, 120.0f, 4, 1.5f, 1.0f},          {1, 0.5f, 0, 120.0f, 4, 1.5f, 0.1f},
        {2, 0.5f, 0, 120.0f, 4, 2.5f, 0.1f},          {3, 0.5f, 0x10000000u, 120.0f, 4, 2.5f, 0.1f},
        {4, 0.5f, 0x10000000u, 90.0f, 4, 2.5f, 0.1f}, {5, 0.5f, 0x10000000u, 90.0f, 7, 2.5f, 0.1f},
        {6, 0.5f, 0x10000000u, 90.0f, 7, 2.5f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Tavik_MetaMusic_System::Reset();
        ChunkWriter writer;
        WriteMusic(writer, c.version, {Track()});
        ASSERT_TRUE(LoadOne(writer));
        const Tavik_MetaMusic* track = TrackAt(0);
        ASSERT_NE(track, nullptr);
        EXPECT_STREQ(track->m_xName.GetText(), "combat");
        EXPECT_EQ(track->m_uID, 0xC0FFEEu);
        EXPECT_EQ(track->m_fIdleTimeLimit, 30.0f);
        EXPECT_EQ(track->m_afTempo[0], 120.0f);
        EXPECT_EQ(track->m_afBeatsPerBar[0], 4.0f);
        EXPECT_EQ(track->m_afTempo[1], c.tempo7);
        EXPECT_EQ(track->m_afBeatsPerBar[2], c.version >= 4 ? 2.0f : 4.0f);
        EXPECT_EQ(track->m_fVolume, c.volume);
        EXPECT_EQ(track->m_uFlags, c.flags);
        EXPECT_EQ(track->m_iDefaultState, c.defaultState);
        EXPECT_EQ(track->m_axStates[2].m_fFadeInTime, c.entry2FadeIn);
        EXPECT_EQ(track->m_axStates[0].m_iFirstFile, 1);
        EXPECT_FLOAT_EQ(track->m_pxFiles[0].m_fVolume, c.fileVolume);
    }
}

TEST_F(MetaMusicChunkTest, ASecondChunkIsRefusedWhileTracksAreHeld) {
    ChunkWriter first;
    WriteMusic(first, 6, {Track()});
    ASSERT_TRUE(LoadOne(first));
    // The second chunk differs in both name and track count, so replacing the held track or adding
    // to it would show.
    Track other;
    other.name = "other";
    ChunkWriter second;
    WriteMusic(second, 6, {other, other});
    EXPECT_FALSE(LoadOne(second));
    EXPECT_EQ(Tavik_MetaMusic_System::s_xHandler.GetNumTracks(), 1);
    EXPECT_STREQ(TrackAt(0)->m_xName.GetText(), "combat");
}

TEST_F(MetaMusicChunkTest, TheTailNeedsVersionSixAndTheHandlersReader) {
    struct Case {
        const char* name;
        uint32_t version;
        bool reader;
        bool accepted;
    };
    const Case cases[] = {
        {"version 6 without a reader", 6, false, false},
        {"version 5 with a reader", 5, true, false},
        {"version 6 with a reader", 6, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_MetaMusic_System::Reset();
        Tavik_MetaMusic_System::s_xHandler.SetTailReader(c.reader ? &TailReader : nullptr);
        g_tailWord = 0;
        ChunkWriter writer;
        WriteMusic(writer, c.version, {Track()}, 1);
        EXPECT_EQ(LoadOne(writer), c.accepted);
        // A word still at 0 shows that the refused cases never got the tail through the reader,
        // even where one was set for version 5.
        EXPECT_EQ(g_tailWord, c.accepted ? 0x7A11u : 0u);
        EXPECT_EQ(Tavik_MetaMusic_System::s_xHandler.GetNumTracks(), 1) << "the tracks are kept either way";
    }
}

TEST_F(MetaMusicChunkTest, MalformedChunksStoreNoTrack) {
    struct Case {
        const char* name;
        Track track;
        int claimed;
    };
    std::vector<Case> cases;
    // Every case starts from a fresh default track and changes it through the callable. The
    // claimed count stays -1, meaning the real number, unless the case is about that count.
    auto Add = [&cases](const char* name, auto change, int claimed = -1) {
        Track track;
        change(track);
        cases.push_back({name, track, claimed});
    };
    Add("more tracks claimed than written", [](Track&) {}, 3);
    // This is the largest positive 32-bit count; multiplied by the size of a track, it no longer
    // fits in 32 bits.
    Add("a track count that would overflow", [](Track&) {}, 0x7FFFFFFF);
    Add("a negative file count", [](Track& t) { t.numFiles = -1; });
    // The entries are in range for 200 files, so only the list running out after the third file
    // can refuse this chunk.
    Add("more files claimed than written", [](Track& t) {
        t.numFiles = 200;
        t.writtenFiles = 3;
    });
    Add("a state's files past the track's files", [](Track& t) { t.entryFirstFile = 2; });
    Add("a state's first file below 0", [](Track& t) { t.entryFirstFile = -1; });
    Add("a negative state file count", [](Track& t) { t.entryFileCount = -2; });
    Add("a name without its end", [](Track& t) { t.cutName = true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_MetaMusic_System::Reset();
        ChunkWriter writer;
        // A good track precedes the bad one, so ending with 0 tracks also proves that one already
        // read is not kept.
        WriteMusic(writer, 6, {Track(), c.track}, 0, c.claimed);
        EXPECT_FALSE(LoadOne(writer));
        EXPECT_EQ(Tavik_MetaMusic_System::s_xHandler.GetNumTracks(), 0);
    }
}

// With a count of 0 the first file is never used as an index, so 55 is accepted and stored as
// read, although the track has no files at all.
TEST_F(MetaMusicChunkTest, AStateWithoutFilesMayNameAnyFirstFile) {
    Track track;
    track.numFiles = 0;
    track.entryFirstFile = 55;
    track.entryFileCount = 0;
    ChunkWriter writer;
    WriteMusic(writer, 2, {track});
    ASSERT_TRUE(LoadOne(writer));
    EXPECT_EQ(TrackAt(0)->m_iNumFiles, 0);
    EXPECT_EQ(TrackAt(0)->m_pxFiles, nullptr);
    EXPECT_EQ(TrackAt(0)->m_axStates[0].m_iFirstFile, 55);
}

}  // namespace Tavik_Chunk_MetaMusic_test_scope
}  // namespace
