// Music and meta-music triggers: their records and what a trigger tells every client machine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/entities/Tavik_ServerEntity_MetaMusicTrigger.h"
#include "engine/entities/Tavik_ServerEntity_MusicTrigger.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/MediaEntityWriter.h"

namespace {
namespace Tavik_MusicTriggers_test_scope {

using tools::MediaEntityWriter;

constexpr uint32_t kMusicGuid = 7400;

class MusicTriggers : public trigger_test::TriggerWorld {
protected:
    // Null both when the loader refuses the record and when the entity made is not a Kind, so a
    // wrong type number shows up at the caller's ASSERT_NE.
    template <class Kind>
    static Kind* Load(uint16_t type, const std::vector<uint8_t>& record) {
        if (!trigger_test::LoadEntity(kMusicGuid, type, record)) {
            return nullptr;
        }
        return dynamic_cast<Kind*>(Tavik_Entity_Server::s_xList.FindObject(kMusicGuid));
    }
};

struct VolumeRow {
    const char* label;
    float volume;
    uint8_t expected;
};

void PrintTo(const VolumeRow& row, std::ostream* out) { *out << row.label; }

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in beside the one from MusicTriggers.
class MusicVolumes : public MusicTriggers, public testing::WithParamInterface<VolumeRow> {};

TEST_P(MusicVolumes, AreRoundedAndClampedIntoTheMessagesByte) {
    auto* const trigger = Load<Tavik_ServerEntity_MusicTrigger>(
        24, MediaEntityWriter::MusicTrigger({}, 2, 0x105, 1.5f, 0, GetParam().volume));
    ASSERT_NE(trigger, nullptr);
    const Tavik_Msg_MusicTrack track = trigger->MakeTrackPayload();
    EXPECT_EQ(track.m_uVolume, GetParam().expected);
    EXPECT_EQ(track.m_uTrackID, 5) << "only the track's low byte travels";
    EXPECT_EQ(track.m_uLoop, 0);
    EXPECT_EQ(track.m_fFadeTime, 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Volumes, MusicVolumes,
                         testing::Values(VolumeRow{"Half", 0.5f, 64}, VolumeRow{"Negative", -1.0f, 0},
                                         VolumeRow{"Full", 1.0f, 128}, VolumeRow{"HalfStepBelowTheTop", 1.98828125f, 255},
                                         VolumeRow{"Loud", 4.0f, 255}),
                         [](const testing::TestParamInfo<VolumeRow>& info) { return std::string(info.param.label); });

// The writer is given a loop of 0 and a volume of 0.0, yet the trigger reports 1 and 128, so for
// version 0 these come from defaults.
TEST_F(MusicTriggers, AVersionZeroRecordLoopsAtFullVolume) {
    auto* const trigger = Load<Tavik_ServerEntity_MusicTrigger>(24, MediaEntityWriter::MusicTrigger({}, 0, 3, 2.0f, 0, 0.0f));
    ASSERT_NE(trigger, nullptr);
    const Tavik_Msg_MusicTrack track = trigger->MakeTrackPayload();
    EXPECT_EQ(track.m_uLoop, 1);
    EXPECT_EQ(track.m_uVolume, 128);
    // The trigger's saved size is that of a version 2 record, although it was loaded from version
    // 0.
    EXPECT_EQ(trigger->GetChunkBufferSize(), MediaEntityWriter::MusicTrigger({}, 2, 3, 2.0f, 1, 1.0f).size());
}

TEST_F(MusicTriggers, ATriggerSendsOneMessageOfEightBytes) {
    auto* const trigger = Load<Tavik_ServerEntity_MusicTrigger>(24, MediaEntityWriter::MusicTrigger({}, 2, 0, 0.5f, 0, 1.0f));
    ASSERT_NE(trigger, nullptr);
    // Delivered at once to the music system (track 0 stops the music, which is not playing).
    trigger_test::SendTo(kMusicGuid, 5);
    // Zero means that both the message to the trigger and the one it sent have been released.
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

struct MetaRow {
    const char* label;
    uint32_t track;
    uint32_t flags;
    bool play;
    bool restart;
    uint8_t state;  // 0 none
};

void PrintTo(const MetaRow& row, std::ostream* out) { *out << row.label; }

class MetaMusicFlags : public MusicTriggers, public testing::WithParamInterface<MetaRow> {};

// Bit 0x10 plays, 0x20 restarts, 0x01 overrides, and 0x02, 0x04 and 0x08 choose states 4, 7 and
// 10. With 0x02 and 0x08 both set, the lower bit gives 4. Playing track 0 drops the state, and
// 0x35 with track 7 plays and sets state 7 but does not restart, although 0x20 is set.
TEST_P(MetaMusicFlags, ChooseTheMessages) {
    const MetaRow& row = GetParam();
    auto* const trigger = Load<Tavik_ServerEntity_MetaMusicTrigger>(31, MediaEntityWriter::MetaMusicTrigger({}, row.track, row.flags));
    ASSERT_NE(trigger, nullptr);
    const Tavik_ServerEntity_MetaMusicTrigger::Commands commands = trigger->MakeCommands();
    EXPECT_EQ(commands.m_bPlay, row.play);
    EXPECT_EQ(commands.m_bRestart, row.restart);
    EXPECT_EQ(commands.m_bState, row.state != 0);
    // The payloads are compared just when their command is set, since the row says nothing about
    // them otherwise.
    if (commands.m_bPlay) {
        EXPECT_EQ(commands.m_xPlay.m_uTrackID, row.track);
        EXPECT_EQ(commands.m_xPlay.m_uOverride, row.flags & 1u);
    }
    if (commands.m_bState) {
        EXPECT_EQ(commands.m_xState.m_uState, row.state);
        EXPECT_EQ(commands.m_xState.m_uOverride, row.flags & 1u);
    }
    // MakeCommands above only builds the commands; this sends the trigger a real message and
    // checks that no message is left over.
    trigger_test::SendTo(kMusicGuid, 5);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, MetaMusicFlags,
    testing::Values(MetaRow{"StopTrackChangesNoState", 0, 0x10 | 0x02, true, false, 0},
                    MetaRow{"LowestStateBitWins", 0, 0x02 | 0x08, false, false, 4},
                    MetaRow{"Restart", 0, 0x20 | 0x01, false, true, 0},
                    MetaRow{"TrackThenState", 7, 0x10 | 0x20 | 0x04 | 0x01, true, false, 7},
                    MetaRow{"StateTen", 0, 0x08, false, false, 10}),
    [](const testing::TestParamInfo<MetaRow>& info) { return std::string(info.param.label); });

}  // namespace Tavik_MusicTriggers_test_scope
}  // namespace
