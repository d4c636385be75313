// The game's server door: its level record in every version through the real chunk loader and the game's
// factory, the save record, the locked and unlocked animations of a skinned door, and end positions kept
// in a moving parent's frame.
#include "game/entities/KX_ServerEntity_Door.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/net/Tavik_MessageData.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tests/game/entities/GameObjectTestSupport.h"
#include "tools/lib/DoorRecordWriter.h"

namespace {
namespace KX_ServerEntity_Door_test_scope {

using game_object_test::Bytes;
using game_object_test::ClientProp;
using game_object_test::GameObjectWorld;
using game_object_test::ServerProp;

constexpr uint32_t kDoor = 7100;
constexpr uint32_t kParent = 7101;
constexpr uint16_t kDoorType = 19;
constexpr uint32_t kLocked = Tavik_ServerEntity_Door::kFlagLocked;
constexpr uint32_t kPassableWhenOpen = Tavik_ServerEntity_Door::kFlagPassableWhenOpen;
// The hashes and values here all differ, so a word read from the wrong place or two swapped fields
// cannot pass a check by chance.
constexpr uint32_t kSkin = 0x5C1A0001u;
constexpr uint32_t kShape = 0x5A0E0001u;
constexpr uint32_t kLevelAnim = 0xA0A0A0A0u;
constexpr uint32_t kLockedAnim = 0x10C4ED01u;
constexpr uint32_t kUnlockedAnim = 0x04C4ED02u;
constexpr uint32_t kLockedValue = 31;
constexpr uint32_t kUnlockedValue = 32;

// Compares by component, so a failure names the axis. The tolerance takes up the rounding of
// positions built from many 0.1 s steps.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The parts of one game door record, each with what sets it apart from the defaults.
struct DoorRecord {
    tools::GameDoorPart game;
    // The door slides 3 units along y, from 2 to -1, in 2 s. The physical part below starts it at
    // the closed position, so it loads shut.
    tools::DoorPart door{.closed = {1.0f, 2.0f, 3.0f}, .open = {1.0f, -1.0f, 3.0f}, .travelTime = 2.0f};
    tools::GameObjectPart object{};
    tools::PhysicalObjectPart physical{.position = {1.0f, 2.0f, 3.0f}, .health = 40.0f, .shapeHash = kShape};

    // Writes the parts one after another with no gaps: the game door's own words, the engine door,
    // the game object, the physical object. A reader that miscounts one part garbles those after
    // it.
    Bytes Data() const {
        Bytes data;
        tools::DoorRecordWriter::GameDoorRecord(data, game, door, object, physical);
        return data;
    }
};

class ServerDoor : public GameObjectWorld {
protected:
    void SetUp() override {
        GameObjectWorld::SetUp();
        // The loader has to build the game's door for this type; an object of another class would
        // fail the cast in Load.
        game_object_test::UseTheGamesFactories();
    }

    // Gives null both when the loader refuses the record and when the object made is not a game
    // door, so tests check the result before using it.
    static KX_ServerEntity_Door* Load(const DoorRecord& record, uint32_t guid = kDoor) {
        if (!trigger_test::LoadEntity(guid, kDoorType, record.Data())) {
            return nullptr;
        }
        return dynamic_cast<KX_ServerEntity_Door*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }

    // A skinned door with both lock animations, locked or not, closed.
    static KX_ServerEntity_Door* LoadSkinnedDoor(bool locked) {
        DoorRecord record;
        record.game = {.version = 3,
                       .lockedAnim = kLockedAnim,
                       .unlockedAnim = kUnlockedAnim,
                       .lockedValue = kLockedValue,
                       .unlockedValue = kUnlockedValue};
        record.door.flags = kPassableWhenOpen | (locked ? kLocked : 0u);
        // A short travel time, so at 0.1 s an update the door needs only a few updates from end to
        // end. It is not a multiple of 0.1, so the last step is a partial one.
        record.door.travelTime = 0.25f;
        record.physical.skinHash = kSkin;
        // With no shape, the skin is the one model the record names.
        record.physical.shapeHash = 0;
        return Load(record);
    }

    // The animation changes the door has told its client twin, in order.
    std::vector<Tavik_Msg_ChangeAnimation> TakeAnimationChanges() {
        // Needs MakeTwin first, because it reads through the twin. The list is emptied at the end,
        // so a call reports just what came since the one before, and a bare call throws earlier
        // changes away.
        std::vector<Tavik_Msg_ChangeAnimation> changes;
        for (const Bytes& data : m_pxTwin->m_xChangeData) {
            Tavik_Msg_ChangeAnimation change;
            Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
            EXPECT_TRUE(change.Read(reader));
            changes.push_back(change);
        }
        m_pxTwin->m_xChangeData.clear();
        return changes;
    }

    // Runs door updates of 0.1 s until it stops moving (at most the given count); the updates run.
    static int RunUntilStill(KX_ServerEntity_Door& door, int limit = 100) {
        // The frame time stays at 0.1 s after this returns, which later updates in the same test
        // run with.
        Tavik_Timers::s_fGameTime = 0.1f;
        int frames = 0;
        // The test sits at the end of the loop, so at least one update runs even on a still door.
        // The limit ends the loop for a door that fails to stop; callers that care check IsMoving
        // afterwards.
        do {
            door.Update();
            ++frames;
        } while (door.IsMoving() && frames < limit);
        return frames;
    }

    // A client twin that keeps the payload of every animation change it is sent.
    class AnimationTwin : public ClientProp {
    public:
        bool HandleMessage(const Tavik_Message* message) override {
            if (message != nullptr && message->m_usID == Tavik_Msg_ChangeAnimation::kMessageID) {
                // Copies the bytes out, because the message and its data need not outlive this
                // call and the test reads them later.
                m_xChangeData.emplace_back(message->m_pData, message->m_pData + message->m_uSize);
            }
            // The message still goes on to the ordinary prop, so recording does not change how the
            // twin behaves.
            return ClientProp::HandleMessage(message);
        }
        std::vector<Bytes> m_xChangeData;
    };

    void MakeTwin(uint32_t guid = kDoor) {
        // The guid has to be set before the twin is constructed, so that the twin gets the door's
        // guid and hears what the door sends to its client side. Tests call this after loading, so
        // animations chosen during the load are not recorded.
        Tavik_Entity_System::NextClientGuid = guid;
        m_pxTwin = new AnimationTwin();
    }

    // Null until MakeTwin runs. The fixture keeps the pointer but does not delete the twin.
    AnimationTwin* m_pxTwin = nullptr;
};

// ---- Level records --------------------------------------------------------------------------------------

struct VersionRow {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits, as
    // googletest requires.
    const char* name;
    tools::GameDoorPart game;
    uint32_t doorFlags;
    uint32_t skinHash;
    // What the door holds after loading.
    uint32_t lockedAnim;
    uint32_t lockedValue;
    uint32_t unlockedAnim;
    uint32_t unlockedValue;
    // The animation the physical object ends up with: the level's own pair, kLevelAnim and 7, or
    // the pair for the door's lock state.
    uint32_t animationHash;
    uint32_t secondAnimationWord;
};

// googletest finds this by argument lookup and prints the row's name in a failure instead of its
// raw bytes.
void PrintTo(const VersionRow& row, std::ostream* out) { *out << row.name; }

const tools::GameDoorPart kAllWords{.version = 3,
                                    .lockedAnim = kLockedAnim,
                                    .unlockedAnim = kUnlockedAnim,
                                    .lockedValue = kLockedValue,
                                    .unlockedValue = kUnlockedValue};

// Some rows fill in words their version does not carry, to show that they are dropped. The version
// 2 row sets the values 5 and 6 and expects 0 for both; the version 4 row sets a locked animation
// and expects 0.
const VersionRow kVersionRows[] = {
    {"V0HasNothingOfItsOwn", {.version = 0}, kPassableWhenOpen, 0, 0, 0, 0, 0, kLevelAnim, 7},
    {"V1PassesOverItsWord", {.version = 1, .version1Word = kLockedAnim}, kPassableWhenOpen, 0, 0, 0, 0, 0, kLevelAnim, 7},
    {"V2SetsBothAnimsAndNoValues",
     {.version = 2, .lockedAnim = kLockedAnim, .unlockedAnim = kUnlockedAnim, .lockedValue = 5, .unlockedValue = 6},
     kPassableWhenOpen, 0, kLockedAnim, 0, kUnlockedAnim, 0, kLevelAnim, 7},
    {"V3SetsAnimsAndValues", kAllWords, kPassableWhenOpen, 0, kLockedAnim, kLockedValue, kUnlockedAnim,
     kUnlockedValue, kLevelAnim, 7},
    {"V4HasNothingOfItsOwn", {.version = 4, .lockedAnim = kLockedAnim}, kPassableWhenOpen, 0, 0, 0, 0, 0, kLevelAnim,
     7},
    // A skinned door shows the animation of its lock state from the start.
    {"V3SkinnedLockedTakesTheLockedAnim", kAllWords, kLocked, kSkin, kLockedAnim, kLockedValue, kUnlockedAnim,
     kUnlockedValue, kLockedAnim, kLockedValue},
    {"V3SkinnedUnlockedTakesTheUnlockedAnim", kAllWords, kPassableWhenOpen, kSkin, kLockedAnim, kLockedValue,
     kUnlockedAnim, kUnlockedValue, kUnlockedAnim, kUnlockedValue},
    {"V2SkinnedLockedTakesTheLockedAnimWithValue0",
     {.version = 2, .lockedAnim = kLockedAnim, .unlockedAnim = kUnlockedAnim}, kLocked, kSkin, kLockedAnim, 0,
     kUnlockedAnim, 0, kLockedAnim, 0},
    // An animation of 0 leaves the level's animation as it is.
    {"V3SkinnedLockedWithoutALockedAnimKeepsItsOwn",
     {.version = 3, .unlockedAnim = kUnlockedAnim, .unlockedValue = kUnlockedValue}, kLocked, kSkin, 0, 0,
     kUnlockedAnim, kUnlockedValue, kLevelAnim, 7},
    {"V1SkinnedKeepsItsOwn", {.version = 1}, kLocked, kSkin, 0, 0, 0, 0, kLevelAnim, 7},
};

class DoorVersions : public ServerDoor, public ::testing::WithParamInterface<VersionRow> {};

TEST_P(DoorVersions, ReadTheirOwnWordsThenBothPartsInOrder) {
    const VersionRow& row = GetParam();
    DoorRecord record;
    record.game = row.game;
    record.door.flags = row.doorFlags;
    // Two links make the engine door part longer than one with none, so the parts behind it are
    // found only if the links are counted right.
    record.door.linkedDoors = {7200, 7201};
    record.object.flags = KX_ServerEntity_PhysicalObject::OBJECT_FLAG_NO_PUSH;
    record.physical.skinHash = row.skinHash;
    record.physical.animationHash = kLevelAnim;
    record.physical.secondAnimationWord = 7;

    KX_ServerEntity_Door* const door = Load(record);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetClassification(), kDoorType);
    EXPECT_EQ(door->GetLockedAnim(), row.lockedAnim);
    EXPECT_EQ(door->GetLockedValue(), row.lockedValue);
    EXPECT_EQ(door->GetUnlockedAnim(), row.unlockedAnim);
    EXPECT_EQ(door->GetUnlockedValue(), row.unlockedValue);
    EXPECT_EQ(door->GetAnimationHash(), row.animationHash);
    EXPECT_EQ(door->GetSecondAnimationWord(), row.secondAnimationWord);
    // Both sides are turned into a bool, so this holds exactly when the flag is set for a record
    // with a skin and clear for one without.
    EXPECT_EQ((door->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_SKINNED) != 0,
              row.skinHash != 0);

    // Each part starts where the one before it ended.
    ExpectNear(door->GetClosedPosition(), {1.0f, 2.0f, 3.0f});
    ExpectNear(door->GetOpenPosition(), {1.0f, -1.0f, 3.0f});
    EXPECT_FLOAT_EQ(door->GetTravelTime(), 2.0f);
    EXPECT_EQ(door->GetLinkedDoorCount(), 2u);
    EXPECT_EQ(door->GetObjectFlags(), KX_ServerEntity_PhysicalObject::OBJECT_FLAG_NO_PUSH);
    EXPECT_FLOAT_EQ(door->GetHealth(), 40.0f);
    // Each record carries the shape as well, so the skinned rows also show that the skin wins over
    // it.
    EXPECT_EQ(door->GetModelHash(), row.skinHash != 0 ? row.skinHash : kShape);
}

INSTANTIATE_TEST_SUITE_P(Table, DoorVersions, ::testing::ValuesIn(kVersionRows),
                         [](const ::testing::TestParamInfo<VersionRow>& info) { return std::string(info.param.name); });

TEST_F(ServerDoor, ARecordCutShortMakesNoDoor) {
    DoorRecord record;
    record.game = kAllWords;
    const Bytes whole = record.Data();
    struct Cut {
        const char* name;
        size_t keep;
    };
    // Inside the door's own words, inside the engine door part, and one byte short of the end.
    for (const Cut& cut : {Cut{"own words", 12}, Cut{"engine door", 40}, Cut{"last byte", whole.size() - 1}}) {
        SCOPED_TRACE(cut.name);
        const Bytes data(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut.keep));
        // The return value is not looked at. What counts is that no door is left in the server's
        // list, which also leaves the guid free for the next cut.
        trigger_test::LoadEntity(kDoor, kDoorType, data);
        EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kDoor), nullptr);
    }
}

TEST_F(ServerDoor, TheSaveRecordIsVersion3AndReadsBackIntoANewDoor) {
    DoorRecord record;
    record.game = kAllWords;
    record.door.flags = kLocked;
    record.door.linkedDoors = {7300};
    // No entity with this guid is made here; the save record has to carry the parent by guid
    // alone.
    record.object.parent = tools::GameObjectParent{.guid = kParent, .position = {0.5f, 0.0f, 0.0f}};
    KX_ServerEntity_Door* const door = Load(record);
    ASSERT_NE(door, nullptr);

    // Both base sizes depend on what the door holds, its links and its parent, so the size is
    // asked of the loaded door and not taken as fixed. The game door adds 20 bytes of its own.
    const uint32_t size = door->GetChunkBufferSize();
    // Own words, the engine door with one link, the game part with a parent, the engine object.
    EXPECT_EQ(size, door->KX_ServerEntity_PhysicalObject::GetChunkBufferSize() +
                        door->Tavik_ServerEntity_Door::GetChunkBufferSize() + 20u);
    // The filler makes a skipped byte differ from a written zero.
    Bytes saved(size, 0xEE);
    Tavik_DataWriter writer(saved.data(), size);
    ASSERT_TRUE(door->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), size);
    // The version comes first, with its high byte first: 3 is stored as 0, 0, 0, 3.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), (Bytes{0, 0, 0, 3}));

    // The first door is still in the world, so the new one needs another guid. It is filled
    // straight from the saved bytes, without the level loader.
    KX_ServerEntity_Door* const restored = new KX_ServerEntity_Door(kDoor + 10);
    Tavik_DataReader reader(saved.data(), size);
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    // Reading must use up exactly what was written. A remainder would mean that the reader and the
    // writer disagree on the layout.
    EXPECT_EQ(reader.GetPosition(), size);
    EXPECT_EQ(restored->GetLockedAnim(), kLockedAnim);
    EXPECT_EQ(restored->GetLockedValue(), kLockedValue);
    EXPECT_EQ(restored->GetUnlockedAnim(), kUnlockedAnim);
    EXPECT_EQ(restored->GetUnlockedValue(), kUnlockedValue);
    EXPECT_TRUE(restored->IsLocked());
    EXPECT_EQ(restored->GetLinkedDoor(0), 7300u);
    EXPECT_EQ(restored->GetParentEntity(), kParent);
    EXPECT_EQ(restored->GetModelHash(), kShape);
}

// ---- Lock and unlock animations ------------------------------------------------------------------------------

TEST_F(ServerDoor, LockingAClosedSkinnedDoorPlaysTheLockedAnimOnceAndUnlockingTheUnlockedOne) {
    KX_ServerEntity_Door* const door = LoadSkinnedDoor(false);
    ASSERT_NE(door, nullptr);
    // The unlocked animation was already taken while loading, so the twin is made now and the
    // first change it hears comes from the lock message.
    MakeTwin();

    Send(kDoor, Tavik_ServerEntity_Door::kMessageLock);
    EXPECT_TRUE(door->IsLocked());
    std::vector<Tavik_Msg_ChangeAnimation> changes = TakeAnimationChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_uAnimationHash, kLockedAnim);
    EXPECT_EQ(changes[0].m_uSecondWord, kLockedValue);
    // Apart from the hash and the value, the change has fixed settings: no flags, a blend of 0.2
    // and the whole animation from 0 to 1.
    EXPECT_EQ(changes[0].m_iAnimationFlags, 0);
    EXPECT_FLOAT_EQ(changes[0].m_fBlendTime, 0.2f);
    EXPECT_FLOAT_EQ(changes[0].m_fStartPosition, 0.0f);
    EXPECT_FLOAT_EQ(changes[0].m_fEndPosition, 1.0f);
    EXPECT_EQ(door->GetAnimationHash(), kLockedAnim);

    // A second lock finds the door locked already.
    Send(kDoor, Tavik_ServerEntity_Door::kMessageLock);
    EXPECT_TRUE(TakeAnimationChanges().empty());

    Send(kDoor, Tavik_ServerEntity_Door::kMessageUnlock);
    EXPECT_FALSE(door->IsLocked());
    changes = TakeAnimationChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_uAnimationHash, kUnlockedAnim);
    EXPECT_EQ(changes[0].m_uSecondWord, kUnlockedValue);
    EXPECT_EQ(door->GetAnimationHash(), kUnlockedAnim);

    Send(kDoor, Tavik_ServerEntity_Door::kMessageUnlock);
    EXPECT_TRUE(TakeAnimationChanges().empty()) << "unlocking an unlocked door";
}

TEST_F(ServerDoor, ADoorLockedWhileOpenTakesTheLockedAnimInTheFrameItStops) {
    KX_ServerEntity_Door* const door = LoadSkinnedDoor(false);
    ASSERT_NE(door, nullptr);
    MakeTwin();
    Send(kDoor, Tavik_ServerEntity_Door::kMessageOpen);
    RunUntilStill(*door);
    ASSERT_FALSE(door->IsMoving());
    // Throws away whatever the opening sent, so that the checks below see just what locking
    // causes.
    TakeAnimationChanges();

    Send(kDoor, Tavik_ServerEntity_Door::kMessageLock);
    EXPECT_TRUE(door->IsLocked());
    EXPECT_TRUE(door->IsMoving()) << "a locked open door closes";
    EXPECT_TRUE(TakeAnimationChanges().empty()) << "no animation while it is open";
    // Still the animation of the unlocked state, set while loading; the lock has not touched it
    // yet.
    EXPECT_EQ(door->GetAnimationHash(), kUnlockedAnim);

    Tavik_Timers::s_fGameTime = 0.1f;
    while (door->IsMoving()) {
        door->Update();
        // The update in which the door stops is the one that sends the change. The list is
        // therefore checked only after updates that leave the door moving, and the last one's
        // change is kept for the check after the loop.
        if (door->IsMoving()) {
            EXPECT_TRUE(TakeAnimationChanges().empty()) << "still closing";
        }
    }
    const std::vector<Tavik_Msg_ChangeAnimation> changes = TakeAnimationChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_uAnimationHash, kLockedAnim);
    EXPECT_EQ(changes[0].m_uSecondWord, kLockedValue);

    // The change belongs to the moment of stopping, so an update of a door already shut and locked
    // must not send it again.
    door->Update();
    EXPECT_TRUE(TakeAnimationChanges().empty()) << "a still door changes nothing";
}

TEST_F(ServerDoor, ADoorWithoutASkinNeverChangesItsAnimation) {
    DoorRecord record;
    // Both lock animations are in the record, so the missing skin is the one thing that can hold
    // them back.
    record.game = kAllWords;
    record.physical.animationHash = kLevelAnim;
    KX_ServerEntity_Door* const door = Load(record);
    ASSERT_NE(door, nullptr);
    MakeTwin();

    Send(kDoor, Tavik_ServerEntity_Door::kMessageOpen);
    RunUntilStill(*door);
    Send(kDoor, Tavik_ServerEntity_Door::kMessageLock);
    // Locking the open door sends it shut, so this runs it through the point where a skinned door
    // would take the locked animation.
    RunUntilStill(*door);
    Send(kDoor, Tavik_ServerEntity_Door::kMessageUnlock);
    EXPECT_TRUE(TakeAnimationChanges().empty());
    EXPECT_EQ(door->GetAnimationHash(), kLevelAnim);
}

TEST_F(ServerDoor, OtherMessagesReachTheGamePhysicalObject) {
    DoorRecord record;
    record.physical.damageableWord = 0x80000000u;
    KX_ServerEntity_Door* const door = Load(record);
    ASSERT_NE(door, nullptr);
    Send(kDoor, KX_ServerEntity_PhysicalObject::kMessageKill);
    // The door starts with 40 health, so a value of 0 or less shows that the kill message was
    // passed on to the base class and acted on.
    EXPECT_LE(door->GetHealth(), 0.0f);
}

// ---- A moving parent ------------------------------------------------------------------------------------------

TEST_F(ServerDoor, EndPositionsFollowAMovingParentAndTheStoredOnesNeverChange) {
    // The parent has to be in the world under this guid for the door to find it.
    ServerProp* const parent = new ServerProp(kParent);
    parent->SetPosition({10.0f, 0.0f, 0.0f});

    DoorRecord record;
    record.door = {.closed = {0.0f, 0.0f, 2.0f}, .open = {0.0f, -3.0f, 2.0f}, .travelTime = 0.5f};
    // The position in the parent's frame equals the closed end, so the door starts shut on its
    // parent.
    record.object.parent = tools::GameObjectParent{.guid = kParent, .position = {0.0f, 0.0f, 2.0f}};
    KX_ServerEntity_Door* const door = Load(record);
    ASSERT_NE(door, nullptr);

    door->Update();
    // The first update puts the door in the world: the parent's (10, 0, 0) plus the relative (0,
    // 0, 2).
    ExpectNear(door->GetPosition(), {10.0f, 0.0f, 2.0f});

    // A quarter turn about y: the parent's z axis points along world x.
    Tavik_Matrix_3x3 quarterTurn;
    // Each column is where one of the parent's axes points in the world. The closed end (0, 0, 2)
    // turns into (2, 0, 0), and with the parent at (20, 0, 5) the shut door belongs at (22, 0, 5).
    quarterTurn.SetColumn(0, {0.0f, 0.0f, -1.0f});
    quarterTurn.SetColumn(1, {0.0f, 1.0f, 0.0f});
    quarterTurn.SetColumn(2, {1.0f, 0.0f, 0.0f});
    parent->SetOrientation(quarterTurn);
    parent->SetPosition({20.0f, 0.0f, 5.0f});
    // The door has had no update since the parent moved, so the opening must start from the
    // parent's new place and not from the last world position.
    Send(kDoor, Tavik_ServerEntity_Door::kMessageOpen);

    Tavik_Timers::s_fGameTime = 0.1f;
    door->Update();
    EXPECT_TRUE(door->IsMoving());
    // One fifth of the way up in the parent's frame, measured from where the parent now holds it shut.
    ExpectNear(door->GetPosition(), {22.0f, -0.6f, 5.0f});
    // 0.1 s of a 0.5 s travel covers a fifth of the 3 units, so y is -0.6. In the parent's frame x
    // and z stay put, whatever the turn.
    ExpectNear(door->GetRelativePosition(), {0.0f, -0.6f, 2.0f});

    // This time the parent moves while the door is halfway through its travel, and the open end
    // has to move along: (30, 0, 5) plus the turned (2, -3, 0).
    parent->SetPosition({30.0f, 0.0f, 5.0f});
    RunUntilStill(*door);
    ExpectNear(door->GetPosition(), {32.0f, -3.0f, 5.0f});
    ExpectNear(door->GetRelativePosition(), {0.0f, -3.0f, 2.0f});

    parent->SetPosition({40.0f, 1.0f, 5.0f});
    // An open door stays open on the moved parent.
    door->Update();
    // The parent also rose by 1, so y is 1 - 3 = -2.
    ExpectNear(door->GetPosition(), {42.0f, -2.0f, 5.0f});

    // The stored ends stay in the parent's frame as the record gave them. Were they turned into
    // world positions in place, each move of the parent would be added on top of the last.
    ExpectNear(door->GetClosedPosition(), {0.0f, 0.0f, 2.0f});
    ExpectNear(door->GetOpenPosition(), {0.0f, -3.0f, 2.0f});
}

TEST_F(ServerDoor, AParentThatIsNotThereLeavesTheDoorInWorldCoordinates) {
    DoorRecord record;
    record.door = {.closed = {0.0f, 0.0f, 2.0f}, .open = {0.0f, -3.0f, 2.0f}, .travelTime = 0.5f};
    // The record names a parent, but no entity with that guid is made, so the end positions are
    // taken as world positions and the door stops at the open one unchanged.
    record.object.parent = tools::GameObjectParent{.guid = kParent};
    KX_ServerEntity_Door* const door = Load(record);
    ASSERT_NE(door, nullptr);
    Send(kDoor, Tavik_ServerEntity_Door::kMessageOpen);
    RunUntilStill(*door);
    ExpectNear(door->GetPosition(), {0.0f, -3.0f, 2.0f});
}

}  // namespace KX_ServerEntity_Door_test_scope
}  // namespace
