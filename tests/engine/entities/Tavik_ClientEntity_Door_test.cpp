// The client door: which of its nine sounds each change of door state plays, the moving loops its
// update keeps going, and the update and create messages that bring the state and the sounds, short
// ones included.
#include "engine/entities/Tavik_ClientEntity_Door.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tests/engine/entities/Tavik_DoorTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"

namespace door_test {
namespace Tavik_ClientEntity_Door_test_scope {
namespace {

using SS = Tavik_Sound_System;
using ClientDoor = Tavik_ClientEntity_Door;

// Drives a client door directly and through messages, and reads back its state and the sound its
// handle refers to. MakeDoor builds the door and feeds it a create message, which sets its sounds
// and first state; after that HandleNewState or an update message changes the state, and Update
// starts or ends the moving loops. Door sounds have ids 0x100 to 0x108, so a live id tells which
// of them is playing. The fixture must have the sound system running and the samples loaded before
// a door is made.
constexpr uint32_t kDoor = 5000;
// Door sound k is sound id 0x100 + k.
constexpr Tavik_Sound_ID SoundOf(uint32_t index) { return 0x100 + index; }

class ClientDoorWorld : public BodyWorld {
protected:
    // The samples need a running sound system, so they are loaded after it starts. A failed load
    // ends SetUp at once, and GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override {
        BodyWorld::SetUp();
        m_iSavedCameras = Tavik_Camera::s_iNumberOfCameras;
        Tavik_FileAccess::Initialise();
        sound_test::Recorder::Enable(true);
        SS::Initialise();
        for (uint32_t index = 0; index < ClientDoor::kSoundCount; ++index) {
            ASSERT_TRUE(sound_test::LoadSample(SoundOf(index), ("door" + std::to_string(index) + ".wav").c_str()));
        }
        Tavik_Camera::SetNumberOfCameras(0);
    }
    // The world goes first because deleting a door stops its sound, which needs the sound system
    // still up. The camera count is static and would carry over into later tests if it were not
    // put back.
    void TearDown() override {
        BodyWorld::TearDown();
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
        Tavik_Camera::SetNumberOfCameras(m_iSavedCameras);
    }

    // A client door as the game's factory makes one, told its sounds by a create message (sounds whose
    // bit is clear in the mask are 0) in the given first state.
    static ClientDoor* MakeDoor(TAVIK_DOOR_STATES state = TAVIK_DOOR_NONE, uint32_t soundMask = 0x1FF) {
        Tavik_Msg_DoorCreate create;
        create.m_xUpdate.m_uState = state;
        for (uint32_t index = 0; index < ClientDoor::kSoundCount; ++index) {
            create.m_auSounds[index] = (soundMask & (1u << index)) != 0 ? SoundOf(index) : 0;
        }
        // The constructor is given no guid, so the door gets it through this static. It is reset
        // straight afterwards, or the next client entity could be made under the same guid.
        Tavik_Entity_System::NextClientGuid = kDoor;
        ClientDoor* const door = new TestClientDoor();
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        Bytes data(Tavik_Msg_DoorCreate::kDataSize);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(create.Write(writer));
        EXPECT_TRUE(door->HandleMessage(Message(Tavik_Msg_DoorCreate::kMessageID, data)));
        return door;
    }

    static Bytes UpdateData(TAVIK_DOOR_STATES state) {
        Tavik_Message_Door_ClientUpdate update;
        update.m_uState = state;
        Bytes data(Tavik_Message_Door_ClientUpdate::kDataSize);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(update.Write(writer));
        return data;
    }

    // A message record over the bytes (kept until the next call).
    static const Tavik_Message* Message(uint16_t id, Bytes& data) {
        // The one static record is overwritten by each call and points into the caller's bytes
        // without copying them. The bytes must therefore outlive its use, and the non-const
        // reference keeps a temporary from being passed.
        static Tavik_Message message;
        message = Tavik_Message();
        message.m_usID = id;
        message.m_uSource = kDoor;
        message.m_fTime = 1.0f;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.empty() ? nullptr : data.data();
        return &message;
    }

    // The id of the door's live sound, 0 when it has none.
    static Tavik_Sound_ID LiveSound(const ClientDoor& door) {
        return door.GetSoundHandle() == -1 ? 0 : SS::GetSoundID(door.GetSoundHandle());
    }

private:
    int32_t m_iSavedCameras = 1;
};

// ---- Sounds by change of state ------------------------------------------------------------------------

constexpr int kNoSound = -1;

struct StateCase {
    const char* name;
    std::vector<uint32_t> states;  // from a new door, in order
    int sound;                     // the door sound live at the end, kNoSound for none
    // Differs from the last entry in states for the refused open alone: after {3, 6} the door is
    // still in state 3.
    uint32_t state;
};

// The rows feed states in order, and the first one makes no sound. In {2, 5, 3}, 2 is silent, 5
// starts sound 3, and 3 replaces it with sound 5, not with the sound 6 that a closed door plays
// when locked. Where a row named silent ends with sound 3, the last change started nothing and the
// earlier sound is still live.
const StateCase kStateCases[] = {
    {"TheFirstStateIsSilent", {5}, kNoSound, 5},
    {"ClosedToLocked", {2, 3}, 6, 3},
    {"LockedToClosed", {3, 2}, 7, 2},
    {"OpenToClosed", {1, 2}, 5, 2},
    {"ClosingToClosed", {2, 5, 2}, 5, 2},
    {"ClosingToLocked", {2, 5, 3}, 5, 3},
    {"OpeningToOpen", {2, 4, 1}, 2, 1},
    {"ClosedToOpening", {2, 4}, 0, 4},
    {"OpenToClosing", {1, 5}, 3, 5},
    {"AClosingSentBackOpenGoesQuiet", {2, 5, 4}, kNoSound, 4},
    {"AnOpeningSentBackClosedGoesQuiet", {2, 4, 5}, kNoSound, 5},
    {"ARefusedOpenLeavesTheStateAlone", {3, 6}, 8, 3},
    {"TheSameStateAgainChangesNothing", {2, 5, 5}, 3, 5},
    {"BackToNoneIsSilent", {2, 5, 0}, 3, 0},
    {"AnUnknownStateIsSilent", {2, 5, 7}, 3, 7},
};

class ClientDoorStates : public ClientDoorWorld, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ClientDoorStates, PlayTheDoorSoundOfTheChange) {
    const StateCase& row = GetParam();
    // Made in TAVIK_DOOR_NONE, so that the row's own first state is the one taken silently.
    ClientDoor* const door = MakeDoor();
    for (const uint32_t state : row.states) {
        door->HandleNewState(static_cast<TAVIK_DOOR_STATES>(state));
    }
    EXPECT_EQ(LiveSound(*door), row.sound == kNoSound ? 0 : SoundOf(static_cast<uint32_t>(row.sound)));
    EXPECT_EQ(door->GetState(), row.state);
}

INSTANTIATE_TEST_SUITE_P(Changes, ClientDoorStates, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no arrival sound to play, the change to open must not stop the opening sound either. The
// handle is compared as well as the id, since a restarted sound could have the same id.
TEST_F(ClientDoorWorld, ADoorSoundThatIsNotSetLeavesThePlayingOneAlone) {
    ClientDoor* const door = MakeDoor(TAVIK_DOOR_CLOSED, 0x1FF & ~(1u << ClientDoor::SOUND_FULLY_OPEN));
    door->HandleNewState(TAVIK_DOOR_OPENING);
    const int32_t handle = door->GetSoundHandle();
    door->HandleNewState(TAVIK_DOOR_OPEN);
    EXPECT_EQ(door->GetSoundHandle(), handle);
    EXPECT_EQ(LiveSound(*door), SoundOf(ClientDoor::SOUND_OPENING_STARTS));
}

// ---- Moving loops -------------------------------------------------------------------------------------

TEST_F(ClientDoorWorld, AMovingDoorLoopsItsSoundWhileNothingElsePlays) {
    // No start sounds, so that nothing plays when the door starts to move.
    const uint32_t noStarts = 0x1FF & ~(1u << ClientDoor::SOUND_OPENING_STARTS) & ~(1u << ClientDoor::SOUND_CLOSING_STARTS);
    // Creation in the closed state uses up the silent first state, so opening counts as a real
    // change. The handle is still -1 after it: a state change does not start the loop, Update
    // does.
    ClientDoor* const door = MakeDoor(TAVIK_DOOR_CLOSED, noStarts);
    door->HandleNewState(TAVIK_DOOR_OPENING);
    EXPECT_EQ(door->GetSoundHandle(), -1);
    door->Update();
    EXPECT_EQ(LiveSound(*door), SoundOf(ClientDoor::SOUND_OPENING_LOOP));
    EXPECT_TRUE(SS::SoundIsLooping(door->GetSoundHandle()));
    const int32_t loop = door->GetSoundHandle();
    door->Update();
    EXPECT_EQ(door->GetSoundHandle(), loop) << "a playing loop is kept";

    // Sound 3, which starts a closing, is masked out too, so the silence after this call shows
    // that the opening loop was stopped and not replaced.
    door->HandleNewState(TAVIK_DOOR_CLOSING);
    EXPECT_EQ(door->GetSoundHandle(), -1) << "reversing stops the loop";
    door->Update();
    EXPECT_EQ(LiveSound(*door), SoundOf(ClientDoor::SOUND_CLOSING_LOOP));
}

TEST_F(ClientDoorWorld, ALoopDoesNotOutlastTheMoveWhenNoArrivalSoundTakesItsPlace) {
    // Clears bits 0 and 2, leaving 0x1FA: the opening has no start sound, so Update can start the
    // loop, and the arrival has no sound that would push the loop out.
    const uint32_t noArrival = 0x1FF & ~(1u << ClientDoor::SOUND_OPENING_STARTS) & ~(1u << ClientDoor::SOUND_FULLY_OPEN);
    ClientDoor* const door = MakeDoor(TAVIK_DOOR_CLOSED, noArrival);
    door->HandleNewState(TAVIK_DOOR_OPENING);
    door->Update();
    ASSERT_EQ(LiveSound(*door), SoundOf(ClientDoor::SOUND_OPENING_LOOP));
    door->HandleNewState(TAVIK_DOOR_OPEN);
    door->Update();
    EXPECT_EQ(door->GetSoundHandle(), -1);
}

TEST_F(ClientDoorWorld, ADoorWithoutLoopSoundsStaysQuietWhileMoving) {
    // Despite its name, the mask keeps one bit, the arrival sound's, so the start sounds are
    // missing as well and nothing may play during the move.
    const uint32_t noLoops = (1u << ClientDoor::SOUND_FULLY_OPEN);
    ClientDoor* const door = MakeDoor(TAVIK_DOOR_CLOSED, noLoops);
    door->HandleNewState(TAVIK_DOOR_OPENING);
    door->Update();
    EXPECT_EQ(door->GetSoundHandle(), -1);
}

// ---- Messages -----------------------------------------------------------------------------------------

TEST_F(ClientDoorWorld, TheCreateMessageBringsTheSoundsAndTheUpdatesTheState) {
    ClientDoor* const door = MakeDoor(TAVIK_DOOR_LOCKED);
    EXPECT_EQ(door->GetState(), TAVIK_DOOR_LOCKED);
    EXPECT_EQ(door->GetSound(8), SoundOf(8));
    EXPECT_EQ(door->GetSoundHandle(), -1) << "the first state is taken silently";

    Bytes refused = UpdateData(TAVIK_DOOR_OPEN_WHILE_LOCKED);
    EXPECT_TRUE(door->HandleMessage(Message(84, refused)));
    EXPECT_EQ(LiveSound(*door), SoundOf(ClientDoor::SOUND_REFUSED));
    EXPECT_EQ(door->GetState(), TAVIK_DOOR_LOCKED);

    // The unlocked sound belongs to the change from locked to closed, so hearing it also confirms
    // that the refused open left the stored state alone.
    Bytes unlocked = UpdateData(TAVIK_DOOR_CLOSED);
    EXPECT_TRUE(door->HandleMessage(Message(84, unlocked)));
    EXPECT_EQ(LiveSound(*door), SoundOf(ClientDoor::SOUND_UNLOCKED));
    EXPECT_EQ(door->GetState(), TAVIK_DOOR_CLOSED);
}

TEST_F(ClientDoorWorld, ShortMessagesAreHandledAsCarryingNothing) {
    ClientDoor* const door = MakeDoor(TAVIK_DOOR_CLOSED);
    Bytes update = UpdateData(TAVIK_DOOR_OPENING);
    update.pop_back();
    EXPECT_TRUE(door->HandleMessage(Message(84, update)));
    EXPECT_EQ(door->GetState(), TAVIK_DOOR_CLOSED);

    // The 0xFF filler would show up as changed sounds or a changed state if any of the short
    // record were applied.
    Bytes create(Tavik_Msg_DoorCreate::kDataSize - 1, 0xFF);
    EXPECT_TRUE(door->HandleMessage(Message(114, create)));
    EXPECT_EQ(door->GetSound(0), SoundOf(0)) << "the sounds stay";
    EXPECT_EQ(door->GetState(), TAVIK_DOOR_CLOSED);

    Bytes none;
    EXPECT_TRUE(door->HandleMessage(Message(84, none)));
    EXPECT_EQ(door->GetState(), TAVIK_DOOR_CLOSED);
}

TEST_F(ClientDoorWorld, OtherMessagesAreLeftToTheGamesDoor) {
    ClientDoor* const door = MakeDoor(TAVIK_DOOR_CLOSED);
    Bytes none;
    // 85 and 113 lie right beside the handled ids 84 and 114, so a handler that matched a range
    // instead of exact ids would fail here.
    for (const uint16_t id : {2, 8, 27, 85, 113}) {
        EXPECT_FALSE(door->ClientDoor::HandleMessage(Message(id, none))) << id;
    }
    EXPECT_FALSE(door->HandleMessage(nullptr));
}

TEST_F(ClientDoorWorld, ADoorLeavingTakesItsSoundAndItsListEntries) {
    ClientDoor* const door = MakeDoor(TAVIK_DOOR_CLOSED);
    door->HandleNewState(TAVIK_DOOR_LOCKED);
    ASSERT_NE(door->GetSoundHandle(), -1);
    // Copied before the delete, because the door cannot be asked for its handle afterwards.
    const int32_t handle = door->GetSoundHandle();
    EXPECT_EQ(ClientDoor::s_xList.FindObject(kDoor), door);
    EXPECT_TRUE(Tavik_Entity_Client::s_xUpdateableList.Contains(door));
    delete door;
    EXPECT_FALSE(SS::SoundHandleIsInUse(handle));
    EXPECT_EQ(ClientDoor::s_xList.FindObject(kDoor), nullptr);
}

}  // namespace
}  // namespace Tavik_ClientEntity_Door_test_scope
}  // namespace door_test
