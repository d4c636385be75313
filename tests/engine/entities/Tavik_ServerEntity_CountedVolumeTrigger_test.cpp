// The counted volume trigger: the table of counts frame by frame against the increase and decrease
// steps and the target (counted from objects placed in and out of its volumes by a subclass, since the
// engine's own count is 0), deactivation after untriggering, the part's other versions, malformed
// records and the saved form with its counts.
#include "engine/entities/Tavik_ServerEntity_CountedVolumeTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "tests/engine/entities/Tavik_VolumeTimeTriggerTestSupport.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace entity_test {
namespace Tavik_ServerEntity_CountedVolumeTrigger_test_scope {
namespace {

using tools::CountedVolumePart;
using tools::VolumeTimeTriggerWriter;

constexpr uint32_t kGuid = 5100;
// Each set has its own number, so a string such as "f2 set 5" says without doubt which event fired
// on which frame.
constexpr uint16_t kIncrease = 1;
constexpr uint16_t kDecrease = 2;
constexpr uint16_t kTarget = 3;
constexpr uint16_t kDeactivation = 4;
constexpr uint16_t kUnTrigger = 5;
constexpr uint16_t kTriggerSet = 6;  // never sent by this kind

constexpr uint32_t kDeactivateAfter = Tavik_ServerEntity_CountedVolumeTrigger::kFlagDeactivateAfterUnTrigger;

// The room spans 0 to 10 on each axis. kIn is its centre, and kOut differs from it in x alone, so
// one axis is enough to put an object outside.
const tools::VolumeBox kRoom{.box = {0, 10, 0, 10, 0, 10}};
const Tavik_Vector_3 kIn{5.0f, 5.0f, 5.0f};
const Tavik_Vector_3 kOut{50.0f, 5.0f, 5.0f};

// These are the sets of the trigger itself; the increase, decrease and target sets belong to the
// counted part and are filled in by Counted.
tools::TriggerPart CountedSets() {
    return {.deactivationSet = kDeactivation, .triggerSet = kTriggerSet, .unTriggerSet = kUnTrigger};
}

// The game's part: counts the placed objects that are inside the volumes.
class ObjectCounter : public Tavik_ServerEntity_CountedVolumeTrigger {
public:
    using Tavik_ServerEntity_CountedVolumeTrigger::Tavik_ServerEntity_CountedVolumeTrigger;
    // Replaces the engine's count with a real one. An object is counted once however many volumes
    // hold it, because Contains answers for the volumes as a whole.
    uint32_t GetTriggerObjectCount() override {
        uint32_t count = 0;
        for (const Tavik_Vector_3& object : m_axObjects) {
            count += Contains(object) ? 1 : 0;
        }
        return count;
    }
    // n objects inside, and one outside that must not count.
    void Place(uint32_t inside) {
        // assign replaces the earlier objects, so the argument is the new count and not an
        // addition to it: Place(4) and then Place(2) leaves 2 inside.
        m_axObjects.assign(inside, kIn);
        m_axObjects.push_back(kOut);
    }
    std::vector<Tavik_Vector_3> m_axObjects;
};

// A step of 0 switches that direction off in the rows below. startCount goes into both the
// previous and the current count, so the first frame is compared with it: starting at 5 and
// counting 4 is a fall.
CountedVolumePart Counted(uint32_t increaseStep, uint32_t decreaseStep, uint32_t target, uint32_t flags = 0,
                          uint32_t startCount = 0) {
    CountedVolumePart part;
    part.volumes = {kRoom};
    part.increaseStep = increaseStep;
    part.decreaseStep = decreaseStep;
    part.targetCount = target;
    part.flags = flags;
    part.previousCount = startCount;
    part.currentCount = startCount;
    part.increaseSet = kIncrease;
    part.decreaseSet = kDecrease;
    part.targetSet = kTarget;
    return part;
}

class CountedVolumeTriggers : public LogicTriggerWorld {
protected:
    // The trigger starts active, so it counts from the first frame. Pass inError to learn whether
    // the record was refused; callers that leave it null take the record to be well formed.
    static ObjectCounter* Make(const CountedVolumePart& part, bool* inError = nullptr) {
        return Build<ObjectCounter>(kGuid, Tavik_ServerEntity_CountedVolumeTrigger::kClassification,
                                    VolumeTimeTriggerWriter::CountedVolumeTriggerRecord(StartActive(true), CountedSets(), part),
                                    inError);
    }
};

// ---- The count table ------------------------------------------------------------------------------------

struct CountRow {
    const char* name;
    CountedVolumePart part;
    // Element i is the number of objects inside during frame i + 1.
    std::vector<uint32_t> countPerFrame;
    Strings expected;
};
void PrintTo(const CountRow& row, std::ostream* out) { *out << row.name; }

class CountedVolumeTable : public CountedVolumeTriggers, public testing::WithParamInterface<CountRow> {};

TEST_P(CountedVolumeTable, SendsTheSetsOfEachFramesCount) {
    const CountRow& row = GetParam();
    // Starts as true so that the check below also proves that the build wrote its answer.
    bool inError = true;
    ObjectCounter* const trigger = Make(row.part, &inError);
    ASSERT_FALSE(inError);
    // Frames are numbered from 1, hence the index of frame - 1. The objects are placed before the
    // frame is stepped, so a count shows its effect on the same frame.
    const Strings fired = RunFrames(static_cast<int>(row.countPerFrame.size()), 0.1f, [&](int frame) {
        trigger->Place(row.countPerFrame[static_cast<size_t>(frame - 1)]);
    });
    EXPECT_EQ(fired, row.expected);
}

// The decrease row starts at 5: 4 fires, 3 untriggers, 2 fires, the second 2 untriggers, and the
// rise to 3 does nothing. With a target alone the trigger holds while the count stays there, so 3,
// 3, 3, 2 sends set 5 on frame 4. With a step as well, it untriggers on the next frame even though
// the count is still 4. With the deactivation flag, set 5 is followed by set 4 on the same frame,
// and the later counts of 2 and 3 are ignored.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountedVolumeTable,
    testing::Values(
        // The increase set at each multiple of the step reached going up (2 and 4, not 3); the frame
        // after each firing untriggers.
        CountRow{"IncreaseStepFiresOnItsMultiples", Counted(2, 0, 0), {1, 2, 3, 4, 4},
                 {"f2 set 1", "f3 set 5", "f4 set 1", "f5 set 5"}},
        CountRow{"DecreaseStepFiresGoingDown", Counted(0, 2, 0, 0, 5), {4, 3, 2, 2, 3},
                 {"f1 set 2", "f2 set 5", "f3 set 2", "f4 set 5"}},
        CountRow{"AFallDoesNotFireTheIncreaseStep", Counted(2, 0, 99, 0, 5), {4, 2, 0},
                 Strings{}},
        // Target only: the jump straight to the target sends only the target set, and it untriggers
        // once the count leaves the target.
        CountRow{"TargetOnlyHoldsUntilTheCountLeaves", Counted(0, 0, 3), {3, 3, 3, 2, 2},
                 {"f1 set 3", "f4 set 5"}},
        CountRow{"AStepAndTheTargetInOneFrame", Counted(2, 0, 4), {4, 4, 5},
                 {"f1 set 1", "f1 set 3", "f2 set 5"}},
        CountRow{"ReturningToTheTargetFiresItAgain", Counted(0, 0, 2), {2, 1, 2},
                 {"f1 set 3", "f2 set 5", "f3 set 3"}},
        CountRow{"AnUnchangedCountNeverFires", Counted(1, 1, 0, 0, 2), {2, 2, 2}, Strings{}},
        CountRow{"DeactivatesAfterItsUntrigger", Counted(1, 0, 0, kDeactivateAfter), {1, 1, 2, 3},
                 {"f1 set 1", "f2 set 5", "f2 set 4"}}),
    [](const testing::TestParamInfo<CountRow>& info) { return std::string(info.param.name); });

TEST_F(CountedVolumeTriggers, TheEnginesOwnCountIsZeroAndATriggerMessageSendsNoTriggerSet) {
    // This builds the engine's class and not ObjectCounter, so the count comes from the base
    // method. The target of 99 is out of reach, which leaves the decrease step as the one thing
    // that can fire.
    auto* const trigger = Build<Tavik_ServerEntity_CountedVolumeTrigger>(
        kGuid, 44, VolumeTimeTriggerWriter::CountedVolumeTriggerRecord(StartActive(true), CountedSets(), Counted(1, 1, 99, 0, 3)));
    EXPECT_EQ(RunFrames(1, 0.1f), (Strings{"f1 set 2"})) << "3 to the engine's 0 is a fall to a multiple of 1";
    EXPECT_EQ(trigger->GetCurrentCount(), 0u);
    // Each RunFrames call numbers its frames from 1 again, so this "f1" is the second frame of the
    // trigger's life.
    EXPECT_EQ(RunFrames(2, 0.1f), (Strings{"f1 set 5"}));
    EXPECT_EQ(SetsFiredBy([] { SendTo(kGuid, 5); }), Strings{}) << "no event pending: nothing, and never set 6";
}

// ---- Versions, malformed records and the saved form ---------------------------------------------------

TEST_F(CountedVolumeTriggers, APartOfAnotherVersionNeverFires) {
    CountedVolumePart part = Counted(1, 1, 2);
    // A version the reader does not know is no error: the part is skipped and its fields keep
    // their defaults, no volumes and sets of 0xFFFF.
    part.version = 1;
    bool inError = true;
    ObjectCounter* const trigger = Make(part, &inError);
    ASSERT_FALSE(inError);
    EXPECT_EQ(trigger->GetVolumeCount(), 0);
    EXPECT_EQ(trigger->GetIncreaseSet(), 0xFFFF);
    // Had the part been read, the rise from 0 to 1 on the first frame would already have fired the
    // increase step of 1.
    const Strings fired = RunFrames(4, 0.1f, [&](int frame) { trigger->Place(static_cast<uint32_t>(frame)); });
    EXPECT_EQ(fired, Strings{});
}

TEST_F(CountedVolumeTriggers, FewerSetsInTheRecordLeaveTheRestNone) {
    CountedVolumePart part = Counted(1, 1, 2);
    // The record declares one set. The sets are read in the order increase, decrease, target, so
    // the last two stay at 0xFFFF, and reading still ends exactly where the record does.
    part.setCountField = 1;
    bool ends = false;
    ObjectCounter* const trigger = BuildAndCheckEnd<ObjectCounter>(
        kGuid, 44, VolumeTimeTriggerWriter::CountedVolumeTriggerRecord(StartActive(true), CountedSets(), part), ends);
    EXPECT_TRUE(ends);
    EXPECT_EQ(trigger->GetIncreaseSet(), kIncrease);
    EXPECT_EQ(trigger->GetDecreaseSet(), 0xFFFF);
    EXPECT_EQ(trigger->GetTargetSet(), 0xFFFF);
}

struct MalformedCountedRow {
    const char* name;
    // A value of -1 leaves the true volume count in place. The field is 64 bits wide so that -1
    // stays distinct from 0xFFFFFFFF, which is written to the record as it is.
    int64_t volumeCountField;
    size_t cutBytes;
};
void PrintTo(const MalformedCountedRow& row, std::ostream* out) { *out << row.name; }

class MalformedCountedRecords : public CountedVolumeTriggers, public testing::WithParamInterface<MalformedCountedRow> {};

TEST_P(MalformedCountedRecords, PutTheRecordInError) {
    CountedVolumePart part = Counted(1, 1, 2);
    part.volumeCountField = GetParam().volumeCountField;
    std::vector<uint8_t> data = VolumeTimeTriggerWriter::CountedVolumeTriggerRecord(StartActive(true), CountedSets(), part);
    data.resize(data.size() - GetParam().cutBytes);
    bool inError = false;
    // The trigger is deleted at once because the second build below uses the same guid.
    delete Make(part, &inError);
    // This build uses the uncut record, so it fails just in the rows that falsify the volume
    // count. In the cut rows it succeeds, which shows that the cut alone causes the failure
    // checked next.
    EXPECT_EQ(inError, GetParam().cutBytes == 0);  // the uncut record with a bad count fails too
    bool cutInError = false;
    delete Build<ObjectCounter>(kGuid, 44, data, &cutInError);
    EXPECT_TRUE(cutInError);
}

// The record holds one volume, so a declared count of 2 runs past the data. A cut of 2 bytes takes
// the padding at the end, and a cut of 5 reaches beyond it into the sets.
INSTANTIATE_TEST_SUITE_P(Records, MalformedCountedRecords,
                         testing::Values(MalformedCountedRow{"NegativeVolumeCount", 0xFFFFFFFF, 0},
                                         MalformedCountedRow{"VolumeCountBeyondTheRecord", 2, 0},
                                         MalformedCountedRow{"NoPadding", -1, 2},
                                         MalformedCountedRow{"CutInsideTheSets", -1, 5}),
                         [](const testing::TestParamInfo<MalformedCountedRow>& info) { return std::string(info.param.name); });

TEST_F(CountedVolumeTriggers, SavesItsCountsAndFlagsInTheLevelLayout) {
    ObjectCounter* const trigger = Make(Counted(2, 0, 9));
    trigger->Place(2);
    EXPECT_EQ(RunFrames(1, 0.1f), (Strings{"f1 set 1"}));
    const uint32_t size = trigger->GetChunkBufferSize();
    std::vector<uint8_t> written(size);
    Tavik_DataWriter writer(written.data(), size);
    ASSERT_TRUE(trigger->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), size);

    // After one frame the record holds the step just made, from 0 to 2, and the triggered flag,
    // since the untrigger is not due until the next frame.
    CountedVolumePart expected = Counted(2, 0, 9, Tavik_ServerEntity_CountedVolumeTrigger::kFlagTriggered);
    expected.previousCount = 0;
    expected.currentCount = 2;
    EXPECT_EQ(written, VolumeTimeTriggerWriter::CountedVolumeTriggerRecord(StartActive(true), CountedSets(), expected));

    // Rebuilt from it, the trigger goes on where it was: triggered, at 2.
    delete trigger;
    ObjectCounter* const rebuilt = Build<ObjectCounter>(kGuid, 44, written);
    // Frame 1 sends set 5 because the triggered flag came back, and does not send set 1 because
    // the count came back as 2. Had the count been lost, 0 to 2 would have fired the step again.
    // Frame 2 is quiet, and the rise to 4 on frame 3 fires the step.
    const Strings fired = RunFrames(3, 0.1f, [&](int frame) { rebuilt->Place(frame == 3 ? 4u : 2u); });
    EXPECT_EQ(fired, (Strings{"f1 set 5", "f3 set 1"}));
}

}  // namespace
}  // namespace Tavik_ServerEntity_CountedVolumeTrigger_test_scope
}  // namespace entity_test
