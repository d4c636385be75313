// Stream objects over a video kit that the test drives: opens complete only when the test lets them, on
// the worker thread, and every call the objects make is seen.
#include "engine/platform/Tavik_Wii_Bink.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "console/video.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace Tavik_Wii_Bink_test_scope {

namespace disc = console::disc;
namespace video = console::video;

// A kit whose opens run on the stream code's worker thread while the test holds or releases them
// through a gate. The mutex guards the gate and the counters, and one condition variable serves
// both directions: the worker announces a started open, the test announces an opened gate.
// Playback calls do no decoding; they record on the video object what was asked of it, for the
// tests to read.
class TestKit final : public video::Kit {
public:
    struct Video final : BINK {
        // -1 means that no volume was ever set.
        int32_t volume = -1;
        uint32_t framesDone = 0;
        uint32_t rewinds = 0;
    };

    // Opens wait while the gate is shut; the test learns when one has started.
    void ShutGate() {
        std::lock_guard<std::mutex> guard(mutex_);
        gateOpen_ = false;
    }
    // The flag changes under the lock, and the notice goes out after it is released, so a woken
    // worker does not run straight into a held mutex.
    void OpenGate() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            gateOpen_ = true;
        }
        changed_.notify_all();
    }
    // Returns once that many opens have begun since the kit was made, finished or not. With fewer
    // opens queued it would block for good.
    void WaitForOpensStarted(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&]() { return opensStarted_ >= count; });
    }

    BINK* Open(const char*, uint32_t) override { return nullptr; }
    BINK* OpenRegion(const disc::FileInfo& file, uint32_t offset, uint32_t size, uint32_t) override {
        // Held through the whole open, except that waiting at the gate releases it; otherwise
        // OpenGate could not get in and the test would hang.
        std::unique_lock<std::mutex> lock(mutex_);
        ++opensStarted_;
        // Sent before the wait, so the test can learn that the worker is now inside an open and
        // stopped at the gate.
        changed_.notify_all();
        changed_.wait(lock, [&]() { return gateOpen_; });
        // Recorded before the failure check, so a test can look up the file slot of an open that
        // failed.
        lastOffset = offset;
        lastSize = size;
        lastFileSlot = file.slot;
        // A drive error makes the kit's reads fail, as the disc's own reads do.
        if (failOpens || (failWhileDriveErrors && disc::GetScriptedStatusCount() > 0)) {
            return nullptr;
        }
        auto* opened = new Video;
        opened->Width = 16;
        opened->Height = 16;
        opened->Frames = frames;
        opened->FrameRate = 30;
        opened->FrameRateDiv = 1;
        ++opened_;
        return opened;
    }
    const char* GetError() override { return "test"; }
    void Close(BINK* handle) override {
        if (handle == nullptr) {
            ++nullCloses;
            return;
        }
        delete static_cast<Video*>(handle);
        // Closes may come from the worker, for a cancelled open, or from the thread that releases
        // a stream, so the count needs the lock.
        std::lock_guard<std::mutex> guard(mutex_);
        ++closed_;
    }
    // A frame is due at every step unless the video is paused, so frames decoded equal steps
    // taken.
    bool Wait(BINK* handle) override { return handle->Paused != 0; }
    bool DoFrame(BINK* handle) override {
        ++static_cast<Video*>(handle)->framesDone;
        return true;
    }
    // Frame numbers start at 1 and wrap: after frame 4 of 4 comes frame 1 again.
    void NextFrame(BINK* handle) override { handle->FrameNum = handle->FrameNum < handle->Frames ? handle->FrameNum + 1 : 1; }
    bool ShouldSkip(BINK*) override { return false; }
    void Pause(BINK* handle, bool pause) override { handle->Paused = pause ? 1 : 0; }
    void Goto(BINK* handle, uint32_t frame) override {
        handle->FrameNum = frame;
        ++static_cast<Video*>(handle)->rewinds;
    }
    void SetVolume(BINK* handle, uint32_t, int32_t volume) override { static_cast<Video*>(handle)->volume = volume; }
    void SetSoundTrack(uint32_t, const uint32_t*) override {}
    bool GetPicture(BINK*, video::Picture*) override { return false; }

    int Opened() {
        std::lock_guard<std::mutex> guard(mutex_);
        return opened_;
    }
    int Closed() {
        std::lock_guard<std::mutex> guard(mutex_);
        return closed_;
    }
    int OpensStarted() {
        std::lock_guard<std::mutex> guard(mutex_);
        return opensStarted_;
    }

    bool failOpens = false;
    // Ties failure to the disc's script: opens fail while scripted statuses remain and succeed
    // once they are used up.
    bool failWhileDriveErrors = false;
    // At 30 frames a second this makes a stream 2 s long.
    uint32_t frames = 60;
    uint32_t lastOffset = 0;
    uint32_t lastSize = 0;
    int32_t lastFileSlot = -1;
    int nullCloses = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool gateOpen_ = true;
    int opensStarted_ = 0;
    int opened_ = 0;
    int closed_ = 0;
};

// Valid for streams opened through TestKit. Before the open is collected the handle is null, and
// so is the result.
TestKit::Video* VideoOf(const Tavik_Wii_Bink& stream) { return static_cast<TestKit::Video*>(stream.GetHandle()); }

// Sets up one file on a scratch disc, the test kit and neutral sound settings. Streams live in the
// fixture, so that TearDown can release them in a fixed order while the worker may still be busy.
class StreamObjects : public testing::Test {
protected:
    void SetUp() override {
        // The test kit never reads the contents; the file has to exist so that its entry can be
        // found and opened.
        scratch_.WriteFile("sounds/bank.tvkBE", std::vector<uint8_t>(4096, 0));
        disc::SetFolder(scratch_.Path());
        disc::ClearDriveStatusScript();
        video::SetKit(&kit_);
        Tavik_Wii_Bink::Initialise();
        entry_ = disc::ConvertPathToEntryNum("sounds\\bank.tvkBE");
        ASSERT_GE(entry_, 0);
        // The pause flag and the group volumes are global and feed into the volume the kit is
        // given, so each test starts from known values.
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Sound_System::Platform_SetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_SFX, 1.0f);
        Tavik_Sound_System::Platform_SetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_MUSIC, 1.0f);
    }
    void TearDown() override {
        // The order matters. A worker still stopped at a shut gate would make the wait below hang,
        // and the kit must stay installed until the streams are released and the last open is
        // through.
        kit_.OpenGate();
        streams_.clear();  // releases whatever they hold
        Tavik_Wii_Bink::WaitUntilOpensDone();
        video::SetKit(nullptr);
        disc::ClearDriveStatusScript();
        disc::SetFolder("");
        Tavik_Timers::s_bSystemPause = false;
    }

    // The vector holds pointers, so a returned reference stays valid when later streams make the
    // vector grow.
    Tavik_Wii_Bink& NewStream() {
        streams_.push_back(std::make_unique<Tavik_Wii_Bink>());
        return *streams_.back();
    }
    // Frames of the virtual clock pass; each stream is stepped once per frame.
    void Frames(uint32_t count, std::initializer_list<Tavik_Wii_Bink*> streams) {
        for (uint32_t frame = 0; frame < count; ++frame) {
            console::os::AdvanceVirtualClock();
            for (Tavik_Wii_Bink* stream : streams) {
                stream->Update();
            }
        }
    }
    // Opened and collected, paused at the start.
    Tavik_Wii_Bink& OpenStream() {
        Tavik_Wii_Bink& stream = NewStream();
        EXPECT_TRUE(stream.CreateFromResource(entry_, 64, 512));
        // An open is collected by Update once this many frames have passed since it was queued,
        // however early the worker finished.
        Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES, {&stream});
        EXPECT_NE(stream.GetHandle(), nullptr);
        return stream;
    }

    TestKit kit_;
    tools::ScratchDisc scratch_;
    int32_t entry_ = -1;
    std::vector<std::unique_ptr<Tavik_Wii_Bink>> streams_;
};

TEST_F(StreamObjects, TheRingTakesSevenOutstandingOpensAndRefusesTheEighth) {
    // With the gate shut the worker is stuck in the first open, so no task leaves the ring while
    // it is being filled.
    kit_.ShutGate();
    for (int stream = 0; stream < 7; ++stream) {
        ASSERT_TRUE(NewStream().CreateFromResource(entry_, 0)) << "open " << stream;
    }
    EXPECT_EQ(Tavik_Wii_Bink::GetOutstandingOpens(), 7u);
    Tavik_Wii_Bink& eighth = NewStream();
    EXPECT_FALSE(eighth.CreateFromResource(entry_, 0));
    EXPECT_FALSE(eighth.IsOpenPending());
    // 0 marks an object that was never opened, unlike the -1 of one whose open is pending or has
    // failed.
    EXPECT_EQ(eighth.GetLength(), 0.0f) << "a refused open leaves the object as it was";
    EXPECT_FALSE(NewStream().CreateFromResource(99999, 0)) << "an entry the disc does not know";

    kit_.OpenGate();
    Tavik_Wii_Bink::WaitUntilOpensDone();
    // The refused opens never reached the kit.
    EXPECT_EQ(kit_.Opened(), 7);
    EXPECT_EQ(Tavik_Wii_Bink::GetOutstandingOpens(), 0u);
}

// A task is in use until the worker has finished it and its owner has collected the result.
// Checking the outstanding count alone would hand out a task whose result is still waiting.
TEST_F(StreamObjects, ATaskIsNotHandedOutAgainBeforeItsOwnerCollectsIt) {
    // Seven opens finish on the worker but nobody steps their objects yet.
    std::vector<Tavik_Wii_Bink*> waiting;
    for (int stream = 0; stream < 7; ++stream) {
        Tavik_Wii_Bink& opened = NewStream();
        ASSERT_TRUE(opened.CreateFromResource(entry_, static_cast<uint32_t>(stream)));
        waiting.push_back(&opened);
    }
    Tavik_Wii_Bink::WaitUntilOpensDone();
    EXPECT_EQ(Tavik_Wii_Bink::GetOutstandingOpens(), 0u) << "the worker is through the ring";

    // The one task never used is free; the next one still belongs to the first object.
    Tavik_Wii_Bink& eighth = NewStream();
    // Seven tasks are finished but uncollected, so this takes the eighth and last. The ninth open
    // comes round to the first object's task and has to be refused.
    EXPECT_TRUE(eighth.CreateFromResource(entry_, 100));
    Tavik_Wii_Bink& ninth = NewStream();
    EXPECT_FALSE(ninth.CreateFromResource(entry_, 200)) << "the first object's result would be overwritten";

    // Stepping only the first object frees its task alone, which is the one the ninth open needs.
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES, {waiting[0]});
    ASSERT_NE(waiting[0]->GetHandle(), nullptr);
    EXPECT_TRUE(ninth.CreateFromResource(entry_, 200)) << "collected: its task is free";
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES, {waiting[1], waiting[6], &eighth, &ninth});
    EXPECT_NE(waiting[1]->GetHandle(), nullptr);
    EXPECT_NE(waiting[6]->GetHandle(), nullptr);
    EXPECT_NE(ninth.GetHandle(), nullptr);
    EXPECT_NE(waiting[0]->GetHandle(), ninth.GetHandle()) << "each object got its own open";
    // The offsets differ for each open, so 200 shows that the ninth request was the last to run.
    EXPECT_EQ(kit_.lastOffset, 200u);
}

TEST_F(StreamObjects, ReleasingWhileTheOpenRunsLeavesTheCleanUpToTheWorker) {
    kit_.ShutGate();
    Tavik_Wii_Bink& stream = NewStream();
    ASSERT_TRUE(stream.CreateFromResource(entry_, 0));
    // Makes sure the release meets an open that is already running in the worker, not one still in
    // the queue.
    kit_.WaitForOpensStarted(1);
    stream.Release();
    EXPECT_FALSE(stream.IsOpenPending());
    EXPECT_EQ(stream.GetHandle(), nullptr);

    kit_.OpenGate();
    Tavik_Wii_Bink::WaitUntilOpensDone();
    EXPECT_EQ(kit_.Opened(), 1);
    EXPECT_EQ(kit_.Closed(), 1) << "the worker closed what the cancelled open brought";
    // Goes one frame past the usual collection point, so a late hand-over would show.
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES + 1, {&stream});
    EXPECT_EQ(stream.GetHandle(), nullptr) << "the object never sees the cancelled handle";

    // Each cancelled task is free again once the worker is through with it: the ring goes round.
    for (int round = 0; round < 10; ++round) {
        Tavik_Wii_Bink& again = NewStream();
        ASSERT_TRUE(again.CreateFromResource(entry_, 0)) << "round " << round;
        again.Release();
        // Waiting in each round lets the worker finish with the cancelled task. Ten rounds are
        // more than the ring has tasks, so some are used twice.
        Tavik_Wii_Bink::WaitUntilOpensDone();
    }
    // One close from the first part and one from each of the ten rounds.
    EXPECT_EQ(kit_.Closed(), 11);
    EXPECT_EQ(kit_.nullCloses, 0);
}

TEST_F(StreamObjects, PlayBeforeTheOpenCompletesStartsPlaybackWhenItDoes) {
    Tavik_Wii_Bink& playing = NewStream();
    Tavik_Wii_Bink& paused = NewStream();
    Tavik_Wii_Bink& stopped = NewStream();
    for (Tavik_Wii_Bink* stream : {&playing, &paused, &stopped}) {
        ASSERT_TRUE(stream->CreateFromResource(entry_, 32, 256));
        EXPECT_EQ(stream->GetLength(), -1.0f) << "unknown while the open is pending";
        // There is no video to start yet, so the request is remembered. The Pause and Stop that
        // follow for two of the streams have to override it.
        stream->Play(false);
    }
    paused.Pause();
    stopped.Stop();

    // On the virtual clock the open completes a fixed number of frames after queuing.
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES - 1, {&playing, &paused, &stopped});
    EXPECT_TRUE(playing.IsOpenPending());
    EXPECT_EQ(playing.GetHandle(), nullptr);
    // This step reaches the latency exactly: one frame earlier the open was still pending.
    Frames(1, {&playing, &paused, &stopped});
    ASSERT_NE(playing.GetHandle(), nullptr);
    EXPECT_EQ(kit_.lastOffset, 32u);
    EXPECT_EQ(kit_.lastSize, 256u) << "the kit reads only the sound's region";
    EXPECT_EQ(playing.GetHandle()->Paused, 0u);
    EXPECT_EQ(VideoOf(playing)->framesDone, 1u) << "the first frame plays in the pass that collects the open";
    // 60 frames at 30 a second.
    EXPECT_FLOAT_EQ(playing.GetLength(), 2.0f);
    ASSERT_NE(paused.GetHandle(), nullptr);
    EXPECT_EQ(paused.GetHandle()->Paused, 1u);
    EXPECT_EQ(stopped.GetHandle()->Paused, 1u);
    EXPECT_EQ(VideoOf(paused)->framesDone, 0u);
}

// The owner may next step the stream after a modal loop (a video, the HOME menu) that held the frame for
// longer than the 32-bit tick's 70.7-s wrap: the open is then long done and is collected at once.
TEST_F(StreamObjects, AnOpenNextLookedAtAfterMoreThanATickWrapIsCollectedAtOnce) {
    Tavik_Wii_Bink& stream = NewStream();
    ASSERT_TRUE(stream.CreateFromResource(entry_, 32, 256));
    // A whole wrap and one frame: the tick alone would say one frame has passed.
    console::os::AdvanceVirtualClock(uint64_t{1} << 32);
    Frames(1, {&stream});
    // One step is enough, where an open normally needs OPEN_LATENCY_FRAMES of them.
    EXPECT_FALSE(stream.IsOpenPending());
    EXPECT_NE(stream.GetHandle(), nullptr);
}

TEST_F(StreamObjects, AOneShotStreamFinishesAtItsLastFrameAndPlaysAgainFromTheStart) {
    // Set before the open, because the kit copies the count into the video when it creates it.
    kit_.frames = 4;
    Tavik_Wii_Bink& stream = OpenStream();
    stream.Play(false);
    Frames(3, {&stream});
    EXPECT_FALSE(stream.IsFinished());
    // Three steps move the stream from frame 1 to frame 4, so the position already equals the
    // length although frame 4 has yet to be played.
    EXPECT_FLOAT_EQ(stream.GetPosition(), stream.GetLength() * 4.0f / 4.0f);
    // The fourth step plays the last frame; the stream then rewinds to frame 1 and pauses itself.
    Frames(1, {&stream});
    EXPECT_TRUE(stream.IsFinished());
    EXPECT_EQ(stream.GetHandle()->Paused, 1u);
    EXPECT_EQ(stream.GetHandle()->FrameNum, 1u);
    EXPECT_EQ(VideoOf(stream)->rewinds, 1u);
    Frames(5, {&stream});
    EXPECT_EQ(VideoOf(stream)->framesDone, 4u) << "a finished stream stays still";

    stream.Play(true);
    EXPECT_FALSE(stream.IsFinished());
    Frames(9, {&stream});
    EXPECT_FALSE(stream.IsFinished()) << "a looping stream goes round";
    // Four frames from the first run and nine from the second. With 4 frames a round, nine steps
    // pass the end twice.
    EXPECT_EQ(VideoOf(stream)->framesDone, 13u);
}

TEST_F(StreamObjects, TheKitsVolumeFollowsVolumeAndGroupWithAFloorOf100) {
    struct Case {
        const char* name;
        float volume;
        int32_t group;
        float groupVolume;
        bool systemPause;
        int32_t expected;
    };
    // The expected value is volume * group volume * 32768, rounded, then raised to at least 100.
    // The music row gives 0.5 * 0.5 * 32768 = 8192; the rounding row comes to 150.5 and becomes
    // 151; 99.4 rounds to 99 and is lifted to 100. The system pause goes past the floor and gives
    // a true 0.
    const Case cases[] = {
        {"full", 1.0f, 0, 1.0f, false, 32768},
        {"half of the effects group", 1.0f, 0, 0.5f, false, 16384},
        {"music group", 0.5f, 1, 0.5f, false, 8192},
        {"rounded half away from zero", 0.5f / 32768.0f * 301.0f, 0, 1.0f, false, 151},
        {"silence is still faint", 0.0f, 0, 1.0f, false, 100},
        {"below the floor", 99.4f / 32768.0f, 0, 1.0f, false, 100},
        {"the system pause silences", 1.0f, 0, 1.0f, true, 0},
    };
    Tavik_Wii_Bink& stream = OpenStream();
    stream.Play(true);
    for (const Case& row : cases) {
        stream.SetSoundGroup(row.group);
        Tavik_Sound_System::Platform_SetSoundGroupVolume(static_cast<Tavik_Sound_System::SoundGroup>(row.group),
                                                         row.groupVolume);
        Tavik_Timers::s_bSystemPause = row.systemPause;
        stream.SetVolume(row.volume);
        // The volume is checked after a step, which brings the group volume and the pause flag
        // into it as well.
        Frames(1, {&stream});
        EXPECT_EQ(VideoOf(stream)->volume, row.expected) << row.name;
        Tavik_Sound_System::Platform_SetSoundGroupVolume(static_cast<Tavik_Sound_System::SoundGroup>(row.group), 1.0f);
    }
}

TEST_F(StreamObjects, AFailedOpenLeavesASilentObjectWhoseFileTheWorkerClosed) {
    kit_.failOpens = true;
    Tavik_Wii_Bink& stream = NewStream();
    ASSERT_TRUE(stream.CreateFromResource(entry_, 0));
    stream.Play(false);
    // Two frames beyond the latency, so the failure has certainly been collected.
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES + 2, {&stream});
    EXPECT_FALSE(stream.IsOpenPending());
    EXPECT_EQ(stream.GetHandle(), nullptr);
    EXPECT_EQ(stream.GetLength(), -1.0f);
    // A failed stream does not count as finished, even though Play was called on it.
    EXPECT_FALSE(stream.IsFinished());
    // The worker closed the file; the object's release closes nothing (and no null handle).
    const int32_t slot = kit_.lastFileSlot;
    disc::FileInfo stale;
    // A second handle on the same slot: closing it fails if the slot is no longer open. This has
    // to be tried before another open can take the slot over.
    stale.slot = slot;
    EXPECT_FALSE(disc::Close(&stale)) << "the failed open's file is closed already";
    stream.Release();
    EXPECT_EQ(kit_.nullCloses, 0);
    kit_.failOpens = false;
    EXPECT_TRUE(stream.CreateFromResource(entry_, 0)) << "the object can be opened again";
}

// Here the kit does return a video, so the collecting object has to close it. A failed open leaves
// no video to close.
TEST_F(StreamObjects, AStreamWithoutFramesIsRefusedWhenItsOpenIsCollected) {
    kit_.frames = 0;
    Tavik_Wii_Bink& stream = NewStream();
    ASSERT_TRUE(stream.CreateFromResource(entry_, 0));
    stream.Play(false);
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES + 2, {&stream});
    EXPECT_EQ(stream.GetHandle(), nullptr);
    EXPECT_EQ(kit_.Closed(), 1);
    EXPECT_EQ(stream.GetLength(), -1.0f);
    EXPECT_FALSE(stream.IsFinished());
}

TEST_F(StreamObjects, AnOpenThatFailsForADriveErrorIsTriedAgainOnceTheDriveRecovers) {
    kit_.failWhileDriveErrors = true;
    disc::ScriptDriveStatus({disc::kStatusNoDisc, disc::kStatusNoDisc, disc::kStatusRetry});
    Tavik_Wii_Bink& stream = NewStream();
    ASSERT_TRUE(stream.CreateFromResource(entry_, 0));
    Tavik_Wii_Bink::WaitUntilOpensDone();
    // The first attempt fails while statuses remain. The worker then uses up the script before it
    // tries again, which is why three statuses lead to two attempts and not four.
    EXPECT_EQ(kit_.OpensStarted(), 2) << "one failure during the error, one success after it";
    EXPECT_EQ(disc::GetScriptedStatusCount(), 0u);
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES, {&stream});
    EXPECT_NE(stream.GetHandle(), nullptr);
}

TEST_F(StreamObjects, AReleasedObjectClosesItsVideoAndFileOnce) {
    Tavik_Wii_Bink& stream = OpenStream();
    const int32_t slot = kit_.lastFileSlot;
    stream.Release();
    EXPECT_EQ(stream.GetHandle(), nullptr);
    EXPECT_EQ(kit_.Closed(), 1);
    disc::FileInfo stale;
    stale.slot = slot;
    EXPECT_FALSE(disc::Close(&stale)) << "the release closed the file";
    // A second release, a play and a step on an empty object must all do nothing, so the close
    // counts below stay as they were.
    stream.Release();
    stream.Play(false);
    stream.Update();
    EXPECT_EQ(kit_.Closed(), 1);
    EXPECT_EQ(kit_.nullCloses, 0);
}

}  // namespace Tavik_Wii_Bink_test_scope
}  // namespace
