// The dialogue controller over the recorded console voice path: a memory's life from free to free,
// failed plays, releasing and destroying, expelling the least worthy line, the two-line limit and the
// tannoy lines.
#include "engine/sound/Tavik_Sound_DialogueController.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "tests/engine/sound/SoundSystemFixture.h"

namespace sound_test {
namespace Tavik_Sound_DialogueController_test_scope {
namespace {

using DC = Tavik_Sound_DialogueController;
using State = DialogueMemory::STATE;

// A memory that plays one 2-D sound and may prepare another; it counts its shuffles.
class TestMemory : public DialogueMemory {
public:
    // Only worthiness and state go back. The sound ids and counters keep their values, so a test
    // can still read the shuffle count once the memory is free again.
    void Clear() override {
        m_fWorthiness = 0.0f;
        m_eState = STATE_FREE;
        ++m_iClears;
    }
    Tavik_Sound_ID GetSoundToPlay() const override { return m_uPlay; }
    Tavik_Sound_ID GetSoundToLoad() const override { return m_uLoad; }
    void ShuffleSoundIndexData() const override { ++m_iShuffles; }
    void UpdateSoundWorthiness() override { ++m_iWorthinessUpdates; }
    void UpdatePosition(const Tavik_Vector_3& position) override { m_xPosition = position; }
    // The text is always offered, with id 7, so in these tests the page alone decides whether a
    // message goes out.
    uint32_t GetTextIdToShow(bool& show) const override {
        show = true;
        return 7;
    }
    uint32_t GetTextPageHashId() const override { return m_uPage; }
    int32_t CreateSound(Tavik_Sound_ID sound) const override { return Tavik_Sound_System::CreateSound(sound); }

    // The sound to play and the sound to load start out the same. A test that wants a swap to
    // another sample, or a failing one, changes m_uLoad.
    Tavik_Sound_ID m_uPlay = 0x10;
    Tavik_Sound_ID m_uLoad = 0x10;
    uint32_t m_uPage = 0;
    // Mutable because ShuffleSoundIndexData is const and still has to count its calls.
    mutable int32_t m_iShuffles = 0;
    int32_t m_iClears = 0;
    int32_t m_iWorthinessUpdates = 0;
    Tavik_Vector_3 m_xPosition;
};

struct ShownText {
    uint32_t page;
    uint32_t text;
    uint32_t flags;
};
// The hooks are plain functions without access to the fixture, so what they record and answer
// lives at namespace scope. It outlasts a test, which is why SetUp resets both variables.
std::vector<ShownText> g_shown;
bool g_tannoyAllowed = true;

void RecordShown(uint32_t page, uint32_t text, uint32_t flags) { g_shown.push_back({page, text, flags}); }
bool AllowTannoy(const TannoyDialogueMemory& /*memory*/) { return g_tannoyAllowed; }

class DialogueController : public SoundSystemTest {
protected:
    static constexpr Tavik_Sound_ID kOther = 0x11;
    // The id lies just above 20000 because a tannoy line's text id is its sound id minus 20000,
    // here 1.
    static constexpr Tavik_Sound_ID kTannoyLine = 20001;

    void SetUp() override {
        // The base fixture goes first, since LoadSample needs a running sound system.
        SoundSystemTest::SetUp();
        ASSERT_TRUE(LoadSample(kOther, "other.wav"));
        ASSERT_TRUE(LoadSample(kTannoyLine, "tannoy.wav"));
        m_xHooks->pfnProject_SendShowTextMessage = &RecordShown;
        m_xHooks->pfnProject_ShouldPlayThisSound = &AllowTannoy;
        g_shown.clear();
        g_tannoyAllowed = true;
        // The tannoy memories are static. Clearing them makes the first tannoy line of a test land
        // in element 0, which TannoyLines reads directly.
        for (TannoyDialogueMemory& memory : TannoyDialogueMemory::s_axDialogueMemory) {
            memory.Clear();
        }
        DC::Initialise();
        // One listener at the origin makes a sound's position double as its offset from the
        // listener, which the audibility checks rely on.
        PlaceListeners({{{0, 0, 0}, FacingZ()}});
    }
    void TearDown() override {
        // The memories are locals of the test body and are already gone when TearDown runs, so the
        // slots still hold dangling pointers. They are overwritten without being followed; a
        // DC::Update or DC::Shutdown at this point would read dead objects.
        for (DialogueMemory*& slot : DC::s_apxDialogueMemory) {
            slot = nullptr;
        }
        for (TannoyDialogueMemory& memory : TannoyDialogueMemory::s_axDialogueMemory) {
            memory.Clear();
        }
        SoundSystemTest::TearDown();
    }
    // Plays a memory after claiming it as the front ends do.
    static int32_t Play(DialogueMemory& memory, float worthiness = 0.5f) {
        // Worthiness and the claimed state are set before PlaySound gets the memory. The
        // worthiness is what ExpelWorseSound later weighs against a newcomer, so tests that expel
        // pass their own value.
        memory.m_fWorthiness = worthiness;
        memory.m_eState = DialogueMemory::STATE_CLAIMED;
        return DC::PlaySound(&memory, 1.0f);
    }
    // The console runs every short line out; the next Update sees them stopped.
    static void EndLines() { RunOutOneShots(); }

    Tavik_ProjectHooksOverride<DC::ProjectHooks> m_xHooks{DC::s_xProjectHooks};
};

TEST_F(DialogueController, AMemoryGoesFromFreeThroughPlayingFinishedAndReleasedBackToFree) {
    TestMemory memory;
    int32_t handle = Play(memory);
    // The steps build on each other: each action starts from the state the previous one left, so
    // they can't be reordered or run alone.
    struct Step {
        const char* name;
        std::function<void()> action;
        int32_t state;
        bool slotTaken;
        int32_t playing;
    };
    // The release step sets handle to -1 through the captured reference, so the slot index is
    // copied first to keep the later slot checks in bounds.
    const int32_t first = handle;
    const Step steps[] = {
        {"playing after the play", [] {}, State::STATE_PLAYING, true, 1},
        {"still playing while its sound plays", [] { DC::Update(); }, State::STATE_PLAYING, true, 1},
        {"finished once its sound stopped",
         [] {
             EndLines();
             DC::Update();
         },
         State::STATE_FINISHED, true, 0},
        {"a finished line keeps its slot", [] { DC::Update(); }, State::STATE_FINISHED, true, 0},
        {"released by its owner", [&handle] { DC::UpdateDialogueHandle(handle); }, State::STATE_RELEASED, true, 0},
        {"free with its slot empty one update later", [] { DC::Update(); }, State::STATE_FREE, false, 0},
    };
    ASSERT_EQ(first, 0);
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(memory.m_eState, step.state) << step.name;
        EXPECT_EQ(DC::s_apxDialogueMemory[first] != nullptr, step.slotTaken) << step.name;
        // The playing count falls when the sound stops, while the slot stays taken until the
        // update after the release. A finished line therefore costs a slot but no longer counts
        // towards the playing limit.
        EXPECT_EQ(DC::s_iPlayingSounds, step.playing) << step.name;
    }
    EXPECT_EQ(handle, -1) << "the owner's handle is let go";
    EXPECT_EQ(DC::s_ucMemorySize, 0);
    // Update runs four times in the steps, yet the shuffle belongs to the one change from playing
    // to finished.
    EXPECT_EQ(memory.m_iShuffles, 1) << "the speaker's choice moved on once";
    EXPECT_GE(memory.m_iWorthinessUpdates, 1);
}

TEST_F(DialogueController, FailedPlaysLeaveNoSlotTaken) {
    struct Case {
        const char* name;
        Tavik_Sound_ID sound;
    };
    // Both ids fail inside PlaySound after the memory was claimed, so the checks show that neither
    // the slot count nor the playing count keeps a trace of the attempt.
    for (const Case& c : {Case{"no sound", 0u}, Case{"a sound that is not loaded", 0x99u}}) {
        TestMemory memory;
        memory.m_uPlay = c.sound;
        EXPECT_EQ(Play(memory), -1) << c.name;
        EXPECT_EQ(DC::s_ucMemorySize, 0) << c.name;
        EXPECT_EQ(DC::s_iPlayingSounds, 0) << c.name;
    }
    // A positioned line nobody can hear does not start; its record is handed back.
    class Inaudible : public TestMemory {
        int32_t CreateSound(Tavik_Sound_ID sound) const override {
            // The line sits 1000 units from the listener with radii of only 10 and 1, so it is far
            // out of earshot although its sample is loaded.
            const Tavik_Vector_3 farAway(1000.0f, 0.0f, 0.0f);
            return Tavik_Sound_System::Create3dSound(sound, &farAway, 10.0f, 1.0f);
        }
    } inaudible;
    const int32_t before = SS::GetNumActiveSounds();
    EXPECT_EQ(Play(inaudible), -1);
    EXPECT_EQ(DC::s_ucMemorySize, 0);
    EXPECT_TRUE(g_shown.empty());
    // The record of the refused line is not gone when PlaySound returns -1; the sound system's own
    // update has to run before the count can match again.
    SS::Update();
    EXPECT_EQ(SS::GetNumActiveSounds(), before) << "the record freed itself";
}

TEST_F(DialogueController, DestroyingStopsAPlayingLineAndReleasesAFinishedOneWithoutTouchingTheSound) {
    TestMemory playing;
    int32_t handle = Play(playing);
    // The sound handle is saved first, so the check after the destroy does not depend on what the
    // memory holds by then.
    const int32_t sound = playing.m_iSoundHandle;
    DC::DestroyDialogue(handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(playing.m_eState, State::STATE_RELEASED);
    EXPECT_FALSE(SS::SoundHandleIsInUse(sound)) << "the line's sound is destroyed";
    EXPECT_EQ(DC::s_iPlayingSounds, 0);
    // DestroyDialogue only marks the line released; this update is what empties the slot and
    // brings the memory size back to 0.
    DC::Update();
    EXPECT_EQ(DC::s_ucMemorySize, 0);

    TestMemory finished;
    handle = Play(finished);
    EndLines();
    DC::Update();
    ASSERT_EQ(finished.m_eState, State::STATE_FINISHED);
    // The recorder is cleared after the line has run out, so the count below covers
    // DestroyDialogue alone.
    Recorder::Clear();
    const int32_t active = SS::GetNumActiveSounds();
    DC::DestroyDialogue(handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(finished.m_eState, State::STATE_RELEASED);
    EXPECT_EQ(Recorder::GetCount(), 0u) << "nothing asked of the console";
    EXPECT_EQ(SS::GetNumActiveSounds(), active);
    // The count already reached 0 when the line finished; a second decrement on release would
    // leave -1.
    EXPECT_EQ(DC::s_iPlayingSounds, 0) << "not counted down twice";

    for (int32_t invalid : {-1, 40, 1000, 5}) {
        // Both calls take the handle by reference and set a valid one to -1, so a copy is passed
        // and compared. Handle 5 was never given out here, as only two lines were played.
        int32_t kept = invalid;
        DC::DestroyDialogue(kept);
        DC::UpdateDialogueHandle(kept);
        EXPECT_EQ(kept, invalid) << "ignored and left unchanged";
    }
}

TEST_F(DialogueController, ShutdownEmptiesOnlyReleasedSlots) {
    TestMemory released;
    TestMemory playing;
    int32_t releasedHandle = Play(released);
    const int32_t playingHandle = Play(playing);
    // No update follows, so the line is released but still in its slot, and it is Shutdown that
    // has to free it.
    DC::DestroyDialogue(releasedHandle);
    DC::Shutdown();
    EXPECT_EQ(DC::s_apxDialogueMemory[0], nullptr);
    EXPECT_EQ(released.m_eState, State::STATE_FREE);
    EXPECT_EQ(DC::s_apxDialogueMemory[playingHandle], &playing) << "an unreleased line keeps its slot";
    // Whoever owns the playing line must still release it: Shutdown neither stops it nor drops it
    // from the size.
    EXPECT_EQ(DC::s_ucMemorySize, 1);
}

TEST_F(DialogueController, AFailedSwapKeepsTheSpeakersChoice) {
    TestMemory swapped;
    // When the line ends, the controller swaps the played sample for the one to load. 0x11 is
    // loaded, so this swap succeeds and the choice moves on.
    swapped.m_uLoad = kOther;
    TestMemory unswappable;
    unswappable.m_uLoad = 0x99;  // not loaded: the swap fails
    Play(swapped);
    Play(unswappable);
    EndLines();
    DC::Update();
    EXPECT_EQ(swapped.m_iShuffles, 1);
    EXPECT_EQ(unswappable.m_iShuffles, 0) << "the same variant is tried again next time";
    // A failed swap does not hold the line back: both lines leave the playing count.
    EXPECT_EQ(DC::s_iPlayingSounds, 0);
}

TEST_F(DialogueController, ExpellingStopsOnlyALineStrictlyLessWorthy) {
    struct Case {
        const char* name;
        float newcomer;
        bool expels;
        int32_t expelled;  // which of the two (0.4 and 0.6) goes
    };
    const Case cases[] = {
        {"equal to the least worthy", 0.4f, false, -1},
        {"below both", 0.3f, false, -1},
        {"above the lower", 0.5f, true, 0},
        {"above both: the lower still goes", 0.9f, true, 0},
    };
    // Each case needs both lines playing from empty slots, so the loop ends by destroying the two,
    // updating and asserting a memory size of 0.
    for (const Case& c : cases) {
        TestMemory lower;
        TestMemory higher;
        int32_t lowerHandle = Play(lower, 0.4f);
        int32_t higherHandle = Play(higher, 0.6f);
        ASSERT_TRUE(DC::PlatformSoundLimitReached()) << c.name;
        // Only the lowest worthiness counts, and it must be strictly smaller: 0.5 beats 0.4 and
        // expels it, while a newcomer at 0.4 is merely equal and expels nothing.
        EXPECT_EQ(DC::ExpelWorseSound(c.newcomer), c.expels) << c.name;
        // An expelled line becomes finished, not released, so it keeps its slot and its owner's
        // handle stays valid until the owner lets go.
        EXPECT_EQ(lower.m_eState, c.expelled == 0 ? State::STATE_FINISHED : State::STATE_PLAYING) << c.name;
        EXPECT_EQ(higher.m_eState, State::STATE_PLAYING) << c.name;
        EXPECT_EQ(DC::s_iPlayingSounds, c.expels ? 1 : 2) << c.name;
        DC::DestroyDialogue(lowerHandle);
        DC::DestroyDialogue(higherHandle);
        DC::Update();
        ASSERT_EQ(DC::s_ucMemorySize, 0);
    }
    // Of two equally unworthy lines the earlier slot goes.
    TestMemory first;
    TestMemory second;
    // Play order matters here, because the first line takes the earlier slot and the tie at 0.2 is
    // settled by slot order.
    Play(first, 0.2f);
    Play(second, 0.2f);
    EXPECT_TRUE(DC::ExpelWorseSound(0.5f));
    EXPECT_EQ(first.m_eState, State::STATE_FINISHED);
    EXPECT_EQ(second.m_eState, State::STATE_PLAYING);
}

TEST_F(DialogueController, DestroyAllStopsEveryLineAndKeepsTheHandles) {
    TestMemory first;
    TestMemory second;
    int32_t firstHandle = Play(first);
    Play(second);
    DC::DestroyAllDialogue();
    EXPECT_EQ(first.m_eState, State::STATE_FINISHED);
    EXPECT_EQ(second.m_eState, State::STATE_FINISHED);
    EXPECT_EQ(DC::s_iPlayingSounds, 0);
    // Stopping all lines leaves them finished in their slots. Each owner still has to pass its
    // handle through here, which releases the line and sets the handle to -1.
    DC::UpdateDialogueHandle(firstHandle);
    EXPECT_EQ(firstHandle, -1);
}

TEST_F(DialogueController, PlayingShowsTheTextSetsThePitchAndLeavesAFullVolumeAlone) {
    TestMemory withText;
    // A page other than 0 is needed for the text message to be sent at all.
    withText.m_uPage = 0x1234;
    withText.m_uSpeakerFlags = 0x40;
    const int32_t handle = Play(withText);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].page, 0x1234u);
    EXPECT_EQ(g_shown[0].text, 7u);
    EXPECT_EQ(g_shown[0].flags, 0x40u);
    const Sample& record = Record(withText.m_iSoundHandle);
    EXPECT_NE(record.m_uFlags & Sample::FLAG_PITCH_USES_TIME_SCALE, 0u);
    EXPECT_FLOAT_EQ(record.m_fVolume, 1.0f);
    EXPECT_EQ(handle, 0);

    TestMemory noPage;
    // The claim is written out by hand because the Play helper always passes full volume, and this
    // line needs 0.25.
    noPage.m_fWorthiness = 0.5f;
    noPage.m_eState = DialogueMemory::STATE_CLAIMED;
    DC::PlaySound(&noPage, 0.25f);
    // The one entry is still the first line's message.
    EXPECT_EQ(g_shown.size(), 1u) << "page 0 shows no text";
    EXPECT_FLOAT_EQ(Record(noPage.m_iSoundHandle).m_fVolume, 0.25f);
}

TEST_F(DialogueController, TannoyLines) {
    const float inner = 1.0f;
    const float outer = 30.0f;
    const float volume = 1.0f;
    const uint32_t flags = 0x80;
    // The null position makes this a 2-D line. The radii go in as inner before outer.
    int32_t handle = DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, flags, nullptr);
    ASSERT_NE(handle, -1);
    const TannoyDialogueMemory& memory = TannoyDialogueMemory::s_axDialogueMemory[0];
    // A tannoy line gets its worthiness from the controller, not from the caller.
    EXPECT_FLOAT_EQ(memory.m_fWorthiness, 0.98f);
    EXPECT_FALSE(memory.m_bPositional);
    const Sample& record = Record(memory.m_iSoundHandle);
    EXPECT_NE(record.m_uFlags & Sample::FLAG_HARD_PAN, 0u) << "a 2-D tannoy line is hard-panned";
    EXPECT_EQ(record.m_uFlags & Sample::FLAG_HARD_PAN_VIEWPORT_MASK, 0u) << "to viewport 0";
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text, 1u) << "sound id minus 20000";
    EXPECT_EQ(g_shown[0].page, Tavik_GetHashID("tannoy"));
    // AnyPlayingWithHandle writes the line's flags here; starting from 0 shows that the 0x80 came
    // from the call.
    uint32_t found = 0;
    EXPECT_TRUE(TannoyDialogueMemory::AnyPlayingWithHandle(found, memory.m_iSoundHandle));
    EXPECT_EQ(found, flags);
    EXPECT_TRUE(TannoyDialogueMemory::AnyPlayingWithFlag(0x80));
    EXPECT_FALSE(TannoyDialogueMemory::AnyPlayingWithFlag(0x2));

    // At the two-line limit a tannoy line is refused however worthy, and expels nothing.
    TestMemory chatter;
    // At 0.1 this line is far less worthy than a tannoy line's 0.98, so ExpelWorseSound would stop
    // it. That it keeps playing shows the tannoy path refuses without trying to expel.
    Play(chatter, 0.1f);
    ASSERT_TRUE(DC::PlatformSoundLimitReached());
    EXPECT_EQ(DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, flags, nullptr), -1);
    EXPECT_EQ(chatter.m_eState, State::STATE_PLAYING);
    // Element 0 belongs to the line still playing, so the refused one would have claimed element
    // 1. Left claimed, it would be lost to later lines.
    EXPECT_EQ(TannoyDialogueMemory::s_axDialogueMemory[1].m_eState, State::STATE_FREE) << "cleared again";

    // Refused by the game's hook.
    DC::DestroyDialogue(handle);
    // The update frees the first tannoy line's slot. With only the chatter left, one line below
    // the limit, the next refusal can come only from the hook.
    DC::Update();
    g_tannoyAllowed = false;
    EXPECT_EQ(DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, flags, nullptr), -1);
    EXPECT_FALSE(TannoyDialogueMemory::AnyPlaying());

    // A positioned line is made at its place.
    g_tannoyAllowed = true;
    // Three units from the listener is well inside the outer radius of 30, so the line is audible
    // and may start.
    const Tavik_Vector_3 place(3.0f, 0.0f, 0.0f);
    handle = DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, flags, &place);
    ASSERT_NE(handle, -1);
    // Element 0 is in use again, since the first line was freed and the refused ones kept nothing.
    const TannoyDialogueMemory& placed = TannoyDialogueMemory::s_axDialogueMemory[0];
    EXPECT_TRUE(placed.m_bPositional);
    EXPECT_NE(Record(placed.m_iSoundHandle).m_uFlags & Sample::FLAG_POSITIONED, 0u);
    EXPECT_FLOAT_EQ(Record(placed.m_iSoundHandle).m_fOuterRadius, outer);
    EXPECT_EQ(DC::PlayTannoyDialogue(0, inner, outer, volume, flags, nullptr), -1) << "sound id 0";
}

}  // namespace
}  // namespace Tavik_Sound_DialogueController_test_scope
}  // namespace sound_test
