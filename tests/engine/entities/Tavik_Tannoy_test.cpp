// Tannoys: the record, and the client half's run through its announcements with the real dialogue
// controller (lines that the console runs out at once), the gaps, repeats and the end-of-list message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entities/Tavik_ClientEntity_Tannoy.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entities/Tavik_ServerEntity_Tannoy.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tools/lib/MediaEntityWriter.h"

namespace {
namespace Tavik_Tannoy_test_scope {

using tools::MediaEntityWriter;
using tools::TannoyPart;
using DC = Tavik_Sound_DialogueController;
using namespace sound_test;
using Strings = std::vector<std::string>;

constexpr uint32_t kTannoyGuid = 7600;
constexpr Tavik_Sound_ID kLineA = 20001;
constexpr Tavik_Sound_ID kLineB = 20002;
constexpr Tavik_Sound_ID kLineC = 20003;
constexpr uint16_t kFinishedSet = 2;

bool AllowEveryLine(const TannoyDialogueMemory& /*memory*/) { return true; }
int g_retries = 0;
// The post-increment makes the first call return true and later calls false: one retry is granted,
// then the line is given up. SetUp sets the counter back to 0 for each test.
bool RetryOnce(uint32_t /*sound*/, uint32_t /*flags*/) { return g_retries++ == 0; }

class Tannoys : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        ASSERT_TRUE(LoadSample(kLineA, "a.wav"));
        ASSERT_TRUE(LoadSample(kLineB, "b.wav"));
        ASSERT_TRUE(LoadSample(kLineC, "c.wav"));
        m_xHooks->pfnProject_ShouldPlayThisSound = &AllowEveryLine;
        // The announcement memory is static and would carry over from one test to the next, so it
        // is cleared here and again in TearDown.
        for (TannoyDialogueMemory& memory : TannoyDialogueMemory::s_axDialogueMemory) {
            memory.Clear();
        }
        DC::Initialise();
        PlaceListeners({{{0, 0, 0}, Tavik_Matrix_3x3()}});
        entity_test::Events().clear();
        Tavik_Random::Initialise();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_EngineEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, entity_test::RecordServerMessage, entity_test::RecordClientMessage, 1, 1,
                                  1, nullptr);
        Tavik_StaticMessage_System::Initialise();
        // The recorder is the receiver of the static messages loaded below. Set N holds one
        // message to it with the id 100 + N, so the finished set 2 arrives as message 102.
        new trigger_test::SetRecorder();
        std::vector<std::vector<tools::StaticMessageRecord>> blocks;
        for (uint16_t set = 0; set < 4; ++set) {
            blocks.push_back({trigger_test::MessageTo(trigger_test::kRecorderGuid, static_cast<uint16_t>(100 + set))});
        }
        ASSERT_TRUE(trigger_test::LoadStaticMessages(blocks));
        // The game time is used as the length of a frame, so each Update moves the timers on by
        // kStep. The old value is kept for TearDown because the variable is static.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kStep;
        g_retries = 0;
        // Cleared a second time, to drop whatever the set-up itself recorded.
        entity_test::Events().clear();
    }
    void TearDown() override {
        // The retry hook is a static pointer that one test replaces. Its old value was taken when
        // the fixture was constructed, so it is restored even if that test stops early.
        Tavik_ClientEntity_Tannoy::s_pfnProject_ShouldReattemptPlaying = m_pfnSavedRetry;
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        Tavik_StaticMessage_System::Shutdown();
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        for (DialogueMemory*& slot : DC::s_apxDialogueMemory) {
            slot = nullptr;
        }
        for (TannoyDialogueMemory& memory : TannoyDialogueMemory::s_axDialogueMemory) {
            memory.Clear();
        }
        SoundSystemTest::TearDown();
    }

    // An eighth of a second is exact in binary, so gaps such as 0.5 s and 1.0 s come to exactly 4
    // and 8 frames without rounding drift.
    static constexpr float kStep = 0.125f;

    static TannoyPart ThreeLines(uint32_t flags = 0) {
        return {.flags = flags,
                .finishedSet = kFinishedSet,
                .announcements = {{.sound = kLineA, .gap = 0.5f}, {.sound = kLineB, .gap = 1.0f}, {.sound = kLineC}}};
    }
    // Both halves from one record, through the entity factory.
    static Tavik_ClientEntity_Tannoy* Load(const TannoyPart& part) {
        // The cast gives null if no client entity has this guid or if it is of another type, so a
        // failed load shows up as a null pointer in the test.
        EXPECT_TRUE(trigger_test::LoadEntity(kTannoyGuid, 39, MediaEntityWriter::Tannoy(part)));
        return dynamic_cast<Tavik_ClientEntity_Tannoy*>(Tavik_Entity_Client::s_xList.FindObject(kTannoyGuid));
    }
    // Looked up afresh on each call, so it follows a tannoy that was destroyed and loaded again,
    // and gives null when there is none.
    static Tavik_ServerEntity_Tannoy* Server() {
        return dynamic_cast<Tavik_ServerEntity_Tannoy*>(Tavik_Entity_Server::s_xList.FindObject(kTannoyGuid));
    }
    // Frames of the entity system; each line the console runs out at once, so a playing line ends by the
    // next frame. Returns "t<tenths> play <index>" and "t<tenths> set N".
    static Strings Run(float seconds, Tavik_ClientEntity_Tannoy& tannoy) {
        Strings seen;
        // Rounds to the nearest whole frame: 4.0 s gives 32 frames, and 0.1 s gives 0.8 + 0.5 =
        // 1.3, which is cut to one frame.
        const int frames = static_cast<int>(seconds / kStep + 0.5f);
        for (int frame = 1; frame <= frames; ++frame) {
            // The recorded sets build up over the whole run, so the count before the frame marks
            // where this frame's own sets begin.
            const size_t before = trigger_test::SetsFired().size();
            const int32_t state = tannoy.GetState();
            Tavik_Entity_System::Update();
            // A start is noted on the change into STATE_PLAYING, so a line that is still playing
            // is not listed twice. The number after the t is the frame counted from 1, each 0.125
            // s long.
            if (tannoy.GetState() == Tavik_ClientEntity_Tannoy::STATE_PLAYING && state != Tavik_ClientEntity_Tannoy::STATE_PLAYING) {
                seen.push_back("t" + std::to_string(frame) + " play " + std::to_string(tannoy.GetIndex()));
            }
            const Strings sets = trigger_test::SetsFired();
            for (size_t index = before; index < sets.size(); ++index) {
                // The first five characters keep "set N" for a one-digit set and drop the sender.
                seen.push_back("t" + std::to_string(frame) + " " + sets[index].substr(0, 5));
            }
            // This follows the entity update, so a line started in this frame has run out before
            // the next one. The dialogue controller is updated last so that it sees the ended
            // sound before the tannoy asks again.
            RunOutOneShots();
            DC::Update();
        }
        return seen;
    }

    Tavik_ProjectHooksOverride<DC::ProjectHooks> m_xHooks{DC::s_xProjectHooks};
    bool (*m_pfnSavedRetry)(uint32_t, uint32_t) = Tavik_ClientEntity_Tannoy::s_pfnProject_ShouldReattemptPlaying;
    float m_fSavedStep = 0.0f;
};

TEST_F(Tannoys, ThreeLinesPlayInOrderWithTheirGapsAndTheListEndsOnce) {
    auto* const tannoy = Load(ThreeLines());
    ASSERT_NE(tannoy, nullptr);
    EXPECT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_IDLE);
    trigger_test::SendTo(kTannoyGuid, 3);
    EXPECT_TRUE(Server()->IsActive());
    EXPECT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_READY);
    // Each line ends by the frame after it starts; the gaps of 0.5 s and 1.0 s follow.
    EXPECT_EQ(Run(4.0f, *tannoy), (Strings{"t1 play 0", "t7 play 1", "t17 play 2", "t18 set 2"}));
    EXPECT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_IDLE);
    EXPECT_FALSE(Server()->IsActive()) << "a tannoy that does not repeat switches off";
}

// A client half with a stand-in server half that notes what reaches it.
Tavik_ClientEntity_Tannoy* ClientAlone(const TannoyPart& part) {
    auto* const twin = new entity_test::TestServer(9, kTannoyGuid, "twin");
    twin->SetNeverUpdates(true);
    trigger_test::LevelData data(MediaEntityWriter::Tannoy(part));
    auto* const tannoy = new Tavik_ClientEntity_Tannoy(kTannoyGuid);
    EXPECT_TRUE(tannoy->InitialiseFromChunkBuffer(data.Stream()));
    return tannoy;
}

TEST_F(Tannoys, ARepeatingTannoyWithoutAFinishedSetSendsNoEndMessage) {
    TannoyPart part = ThreeLines(Tavik_TannoySettings::kFlagRepeat);
    part.finishedSet = 0xFFFF;
    part.pauseMin = 2.0f;
    part.pauseMax = 6.0f;
    auto* const tannoy = ClientAlone(part);
    Tavik_Message activate;
    activate.m_usID = 3;
    tannoy->HandleMessage(&activate);
    // The third line is over by frame 18 and 2.5 s is 20 frames, so little of the pause has passed
    // by the checks: two frames take 0.25 s off the timer. The lower bound allows 0.5 s for this.
    Run(2.5f, *tannoy);
    ASSERT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_REPEAT_PAUSE);
    EXPECT_GE(tannoy->GetTimer(), 2.0f - 0.5f);
    EXPECT_LT(tannoy->GetTimer(), 6.0f);
    EXPECT_EQ(entity_test::Events(), Strings{}) << "no 129";
    ASSERT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_REPEAT_PAUSE);

    // The same list without repeating ends with one.
    Tavik_Entity_System::DestroyAllEntities();
    entity_test::Events().clear();
    // The finished set is still 0xFFFF here, so message 129 depends on the list ending without a
    // repeat, not on there being a set to send.
    part.flags = 0;
    auto* const once = ClientAlone(part);
    once->HandleMessage(&activate);
    Run(2.5f, *once);
    EXPECT_EQ(entity_test::Events(), Strings{"twin got 129"});
}

TEST_F(Tannoys, ATannoyActiveInItsRecordWaitsARepeatPauseBeforeItsFirstLine) {
    // The pause is drawn at random, so 20 loads are checked against the range from pauseMin up to
    // but not including pauseMax. No frame runs in between, so the timer still holds the drawn
    // value.
    for (int draw = 0; draw < 20; ++draw) {
        TannoyPart part = ThreeLines(Tavik_TannoySettings::kFlagRepeat | Tavik_TannoySettings::kFlagActive);
        part.pauseMin = 2.0f;
        part.pauseMax = 6.0f;
        auto* const tannoy = Load(part);
        ASSERT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_REPEAT_PAUSE);
        EXPECT_GE(tannoy->GetTimer(), 2.0f);
        EXPECT_LT(tannoy->GetTimer(), 6.0f);
        Tavik_Entity_System::DestroyAllEntities();
        // Destroying all entities takes the recorder with it, so the next round needs a new one.
        new trigger_test::SetRecorder();
    }
}

TEST_F(Tannoys, AnAnnouncementOfSoundZeroIsSkippedOrRetriedAsTheGameSays) {
    TannoyPart part = ThreeLines();
    part.announcements[0].sound = 0;
    auto* const tannoy = Load(part);
    trigger_test::SendTo(kTannoyGuid, 3);
    // 0.1 s is a single frame. It is spent on refusing the announcement and moving the index from
    // 0 to 1, with no line started.
    EXPECT_EQ(Run(0.1f, *tannoy), Strings{}) << "skipped: the next is tried on the next frame";
    EXPECT_EQ(tannoy->GetIndex(), 1);

    Tavik_Entity_System::DestroyAllEntities();
    new trigger_test::SetRecorder();
    // Set before the tannoy is loaded, and put back by TearDown.
    Tavik_ClientEntity_Tannoy::s_pfnProject_ShouldReattemptPlaying = &RetryOnce;
    auto* const retrying = Load(part);
    trigger_test::SendTo(kTannoyGuid, 3);
    Run(0.1f, *retrying);
    EXPECT_EQ(retrying->GetIndex(), 0);
    EXPECT_FLOAT_EQ(retrying->GetTimer(), 1.0f) << "tried again a second later";
    // 1.1 s rounds to nine frames. Eight of them use up the second of waiting, the second request
    // to RetryOnce is refused, and announcement 1 starts in the ninth.
    EXPECT_EQ(Run(1.1f, *retrying), Strings{"t9 play 1"}) << "refused again a second later, then skipped";
    EXPECT_EQ(retrying->GetIndex(), 1);
}

TEST_F(Tannoys, DeactivationWhileSpeakingCutsTheLineOff) {
    auto* const tannoy = Load(ThreeLines(Tavik_TannoySettings::kFlagPauseMusic));
    trigger_test::SendTo(kTannoyGuid, 3);
    // A bare Update is used because Run would also run the line out at the end of the frame,
    // leaving nothing to cut off.
    Tavik_Entity_System::Update();
    ASSERT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_PLAYING);
    // kFlagPauseMusic in the record asks for the pause, while kFlagPausedMusic is set at run time
    // to note that the music is being held. The second must be cleared on deactivation, as checked
    // below.
    EXPECT_NE(tannoy->GetSettings().m_uFlags & Tavik_TannoySettings::kFlagPausedMusic, 0u);
    trigger_test::SendTo(kTannoyGuid, 4);
    EXPECT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_IDLE);
    EXPECT_EQ(tannoy->GetDialogueHandle(), -1);
    EXPECT_EQ(tannoy->GetSettings().m_uFlags & Tavik_TannoySettings::kFlagPausedMusic, 0u) << "the music is released";
    EXPECT_FALSE(Server()->IsActive());
}

TEST_F(Tannoys, ATannoyWithoutAnnouncementsIgnoresActivation) {
    // An empty part has no announcements, so there is no line to get ready for and the state must
    // stay idle both after the message and over four frames.
    auto* const tannoy = Load({});
    trigger_test::SendTo(kTannoyGuid, 3);
    EXPECT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_IDLE);
    Run(0.5f, *tannoy);
    EXPECT_EQ(tannoy->GetState(), Tavik_ClientEntity_Tannoy::STATE_IDLE);
}

struct TannoyRecordRow {
    const char* label;
    uint32_t version;
    // With -1 the writer stores the real number of announcements, while other values go into the
    // record as they are: -2 gives a negative count and 4 gives one more than the three present.
    int64_t countField;
    bool loads;
    int32_t count;
};

void PrintTo(const TannoyRecordRow& row, std::ostream* out) { *out << row.label; }

class TannoyRecords : public Tannoys, public testing::WithParamInterface<TannoyRecordRow> {};

TEST_P(TannoyRecords, AreReadByVersionAndCount) {
    TannoyPart part = ThreeLines();
    part.version = GetParam().version;
    part.countField = GetParam().countField;
    // A load counts only if the factory accepts the record and the server half can then be found
    // in its list. The lookup is skipped when the load fails.
    const bool loaded = trigger_test::LoadEntity(kTannoyGuid, 39, MediaEntityWriter::Tannoy(part)) && Server() != nullptr;
    EXPECT_EQ(loaded, GetParam().loads);
    if (loaded) {
        EXPECT_EQ(Server()->GetSettings().m_iCount, GetParam().count);
    }
}

// Versions 2 to 4 give the three announcements. Versions 1 and 5 still load, but with an empty
// list. A bad count is treated more strictly than an unknown version: the whole load fails.
INSTANTIATE_TEST_SUITE_P(
    Versions, TannoyRecords,
    testing::Values(TannoyRecordRow{"Two", 2, -1, true, 3}, TannoyRecordRow{"Three", 3, -1, true, 3},
                    TannoyRecordRow{"Four", 4, -1, true, 3}, TannoyRecordRow{"One", 1, -1, true, 0},
                    TannoyRecordRow{"Five", 5, -1, true, 0}, TannoyRecordRow{"NegativeCount", 4, -2, false, 0},
                    TannoyRecordRow{"CountPastTheRecord", 4, 4, false, 0}),
    [](const testing::TestParamInfo<TannoyRecordRow>& info) { return std::string(info.param.label); });

TEST_F(Tannoys, TheRecordIsWrittenBackAsRead) {
    Load(ThreeLines(Tavik_TannoySettings::kFlagRepeat));
    std::vector<uint8_t> written(Server()->GetChunkBufferSize());
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(Server()->FillInChunkBuffer(writer));
    // The expected bytes are produced again from the same part, so the flags, the finished set and
    // the announcements must all survive reading and writing.
    EXPECT_EQ(written, MediaEntityWriter::Tannoy(ThreeLines(Tavik_TannoySettings::kFlagRepeat)));
}

// A quick load or checkpoint hands the saved bytes to the entity through the server base's reader: the
// tannoy's own reading must be the one reached, or a restored tannoy has no announcements.
TEST_F(Tannoys, TheSavedFormIsReadBackThroughTheServerBase) {
    Load(ThreeLines(Tavik_TannoySettings::kFlagRepeat | Tavik_TannoySettings::kFlagActive));
    std::vector<uint8_t> written(Server()->GetChunkBufferSize());
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(Server()->FillInChunkBuffer(writer));

    // The loaded tannoy still holds kTannoyGuid, so this one takes the next guid. It is a local
    // object and is gone before TearDown destroys the remaining entities.
    Tavik_ServerEntity_Tannoy restored(kTannoyGuid + 1);
    // The call has to go through the base reference: made on the tannoy itself, it would find the
    // tannoy's own method even if that did not override the base's.
    Tavik_Entity_Server& base = restored;
    Tavik_DataReader reader(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(base.InitialiseFromChunkBuffer(reader));
    const Tavik_TannoySettings& settings = restored.GetSettings();
    ASSERT_EQ(settings.m_iCount, 3);
    // The middle announcement is checked because its sound and its gap of 1.0 differ from its
    // neighbours', so reading with a wrong stride or order would show.
    EXPECT_EQ(settings.m_pxAnnouncements[1].m_uSound, kLineB);
    EXPECT_FLOAT_EQ(settings.m_pxAnnouncements[1].m_fGap, 1.0f);
    EXPECT_EQ(settings.m_usFinishedSet, kFinishedSet);
    EXPECT_TRUE(restored.IsActive());
    EXPECT_NE(settings.m_uFlags & Tavik_TannoySettings::kFlagRepeat, 0u);

    // A count past the saved bytes is refused, and what the tannoy held stays.
    written[written.size() - 1 - 12 * 3 - 4] = 9;
    // The buffer keeps its length while its count now claims more announcements than it holds. The
    // reader has to notice this before it replaces the settings, or the count of 3 below would be
    // lost.
    Tavik_DataReader truncated(written.data(), static_cast<uint32_t>(written.size()));
    EXPECT_FALSE(base.InitialiseFromChunkBuffer(truncated));
    EXPECT_EQ(restored.GetSettings().m_iCount, 3);
}

}  // namespace Tavik_Tannoy_test_scope
}  // namespace
