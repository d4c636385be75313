// The server door: travel between its positions frame by frame, arrival, the commands and their level
// events, locking (a refused open is reported once), living actors in the way of a closing door,
// commands passed on to linked doors, the navigation links it blocks, its level data by version with
// the bounds on its counts, the saved record and the create message.
#include "engine/entities/Tavik_ServerEntity_Door.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "tests/engine/entities/Tavik_DoorTestSupport.h"
#include "tests/engine/entities/Tavik_NavigationTestSupport.h"

namespace door_test {
namespace Tavik_ServerEntity_Door_test_scope {
namespace {

using Door = Tavik_ServerEntity_Door;
using trigger_test::SendTo;

constexpr uint32_t kDoor = 5000;
// Flags for a door that is loaded already open. It stands at its open position after its first
// Update.
constexpr uint32_t kOpenResting = Door::kDefaultFlags | Door::kFlagOpen;
constexpr uint32_t kLocked = Door::kDefaultFlags | Door::kFlagLocked;
// The two positions lie 2 apart along y alone, so tests can follow the travel by y. DoorTravel has
// this distance written into its per-frame step.
const Tavik_Vector_3 kClosedAt(0.0f, 0.0f, 0.0f);
const Tavik_Vector_3 kOpenAt(0.0f, -2.0f, 0.0f);

// With the default time of 2 seconds the door covers one unit a second, which keeps the expected
// positions easy to work out.
tools::DoorPart Sliding(float travelTime = 2.0f, uint32_t flags = Door::kDefaultFlags) {
    tools::DoorPart part;
    part.closed = {kClosedAt.x, kClosedAt.y, kClosedAt.z};
    part.open = {kOpenAt.x, kOpenAt.y, kOpenAt.z};
    part.travelTime = travelTime;
    part.flags = flags;
    return part;
}

// Doors whose own part lists the links they block came with physical parts that list none: a newer
// physical part's count (even 0) replaces the door's list.
tools::PhysicalObjectPart OldPhysicalPart() {
    tools::PhysicalObjectPart part;
    part.version = 12;
    return part;
}

// Squared on both sides of a comparison, the distances keep their order and need no square root.
float SquaredDistance(const Tavik_Vector_3& from, const Tavik_Vector_3& to) {
    const Tavik_Vector_3 difference = to - from;
    return difference.x * difference.x + difference.y * difference.y + difference.z * difference.z;
}

// Runs frames until the door stops moving; the frame it arrived in, or 0 when it was still moving.
int RunUntilArrival(Door& door, int frames) {
    // Frames count from 1, which leaves 0 free to mean that the door did not arrive. The door is
    // updated before it is asked, so an arrival in the first frame gives 1.
    for (int frame = 1; frame <= frames; ++frame) {
        door.Update();
        if (!door.IsMoving()) {
            return frame;
        }
    }
    return 0;
}

class ServerDoor : public BodyWorld {};

// ---- Travel -------------------------------------------------------------------------------------------

struct TravelCase {
    // One travel time and frame length, with the range of frames in which the door may arrive.
    const char* name;
    float travelTime;
    float step;
    int earliestArrival;  // 0.1 does not add up exactly: the frame it goes past the end may be either
    int latestArrival;
};

const TravelCase kTravelCases[] = {
    {"TwoSecondsAtATenth", 2.0f, 0.1f, 20, 21},
    {"TwoSecondsAtAnEighth", 2.0f, 0.125f, 17, 17},
    {"HalfASecondAtATenth", 0.5f, 0.1f, 5, 6},
};

class DoorTravel : public ServerDoor, public ::testing::WithParamInterface<TravelCase> {};

TEST_P(DoorTravel, MovesItsShareOfTheWayEachFrameAndArrivesOnceItHasGonePastTheEnd) {
    const TravelCase& row = GetParam();
    // The door takes this global as the length of a frame, so the row's step sets how far one
    // Update moves it.
    Tavik_Timers::s_fGameTime = row.step;
    Door* const door = LoadDoor(kDoor, Sliding(row.travelTime));
    ASSERT_NE(door, nullptr);
    door->Update();
    EXPECT_EQ(door->GetPosition(), kClosedAt);
    // Drops what loading and the first update recorded, so that the next check sees the command's
    // event alone.
    TakeSets();

    // Closing uses the same door as opening and starts from where the first pass left it, so a
    // wrong end state there fails the second pass too.
    for (const bool opening : {true, false}) {
        SendTo(kDoor, opening ? Door::kMessageOpen : Door::kMessageClose);
        EXPECT_EQ(TakeSets(), Strings{EventLine(opening ? Door::kEventOpeningStarted : Door::kEventClosingStarted, kDoor)});
        EXPECT_EQ(door->GetState(), opening ? TAVIK_DOOR_OPENING : TAVIK_DOOR_CLOSING);

        const Tavik_Vector_3 start = opening ? kClosedAt : kOpenAt;
        const Tavik_Vector_3 target = opening ? kOpenAt : kClosedAt;
        const float wholeWay = SquaredDistance(kClosedAt, kOpenAt);
        // The 2 is the distance between the positions: 2 * 0.125 / 2 gives 0.125 a frame, and 2 *
        // 0.1 / 0.5 gives 0.4.
        const float perFrame = 2.0f * row.step / row.travelTime;
        int arrival = 0;
        // The limit of 40 keeps a door that does not arrive from hanging the test; arrival then
        // stays 0 and fails the lower bound below.
        for (int frame = 1; frame <= 40 && arrival == 0; ++frame) {
            door->Update();
            if (!door->IsMoving()) {
                arrival = frame;
                break;
            }
            // Equal is allowed: in the eighth-of-a-second row the door stands exactly at the end
            // in frame 16 and still counts as moving.
            EXPECT_LE(SquaredDistance(start, door->GetPosition()), wholeWay) << "frame " << frame << " is past the end";
            EXPECT_NEAR(std::fabs(door->GetPosition().y - start.y), perFrame * frame, 1e-4f) << "frame " << frame;
            EXPECT_TRUE(TakeSets().empty()) << "frame " << frame;
        }
        EXPECT_GE(arrival, row.earliestArrival);
        EXPECT_LE(arrival, row.latestArrival);
        // The step that ends the travel overshoots, to 2.125 in the eighth-of-a-second row, so the
        // door has to be set to the target and not left where the sum put it.
        EXPECT_EQ(door->GetPosition(), target) << "put exactly at the target";
        EXPECT_EQ(TakeSets(), Strings{EventLine(opening ? Door::kEventFullyOpen : Door::kEventFullyClosed, kDoor)});
        EXPECT_EQ(door->GetState(), opening ? TAVIK_DOOR_OPEN : TAVIK_DOOR_CLOSED);

        for (int frame = 0; frame < 5; ++frame) {
            door->Update();
        }
        EXPECT_EQ(door->GetPosition(), target) << "a door at rest stays";
        EXPECT_TRUE(TakeSets().empty()) << "arrival is reported once";
    }
}

INSTANTIATE_TEST_SUITE_P(Times, DoorTravel, ::testing::ValuesIn(kTravelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerDoor, ADoorSentBackReversesFromWhereItStands) {
    // An eighth is exact in binary, so four frames give exactly 0.5 and the position can be
    // compared without a tolerance.
    Tavik_Timers::s_fGameTime = 0.125f;
    Door* const door = LoadDoor(kDoor, Sliding(2.0f));
    ASSERT_NE(door, nullptr);
    SendTo(kDoor, Door::kMessageOpen);
    for (int frame = 0; frame < 4; ++frame) {
        door->Update();
    }
    EXPECT_EQ(door->GetPosition(), Tavik_Vector_3(0.0f, -0.5f, 0.0f));
    SendTo(kDoor, Door::kMessageClose);
    EXPECT_EQ(RunUntilArrival(*door, 40), 5) << "four frames back, and the fifth goes past the closed position";
    EXPECT_EQ(door->GetPosition(), kClosedAt);
}

// A travel time of 0 (or one whose inverse is not finite) would put the door at an infinite or NaN
// position: it arrives at once instead. Equal positions are a way of length 0 that is never passed.
struct InstantCase {
    // A travel time, whether both positions are the same, and whether the door arrives in its
    // first frame or not at all.
    const char* name;
    float travelTime;
    bool samePositions;
    bool arrivesAtOnce;
};

// The inverse of 1.0e-39 is 1.0e39, above the largest float of about 3.4e38, so it becomes
// infinite. With equal positions the time decides: 0 arrives at once, 1 leaves the door in its
// opening state.
const InstantCase kInstantCases[] = {
    {"ZeroTravelTime", 0.0f, false, true},
    {"NegativeTravelTime", -1.0f, false, true},
    {"TimeWhoseInverseOverflows", 1.0e-39f, false, true},
    {"NaNTravelTime", std::numeric_limits<float>::quiet_NaN(), false, true},
    {"ZeroTimeAndEqualPositions", 0.0f, true, true},
    {"EqualPositionsNeverArrive", 1.0f, true, false},
};

class DoorInstantTravel : public ServerDoor, public ::testing::WithParamInterface<InstantCase> {};

TEST_P(DoorInstantTravel, ArrivesAtOnceOrNeverWithoutLeavingTheWorld) {
    const InstantCase& row = GetParam();
    tools::DoorPart part = Sliding(row.travelTime);
    if (row.samePositions) {
        part.closed = {1.0f, 1.0f, 1.0f};
        part.open = {1.0f, 1.0f, 1.0f};
    }
    Door* const door = LoadDoor(kDoor, part);
    ASSERT_NE(door, nullptr);
    door->Update();
    TakeSets();
    SendTo(kDoor, Door::kMessageOpen);
    // The second take removes the opening-started event, so that an arrival event is the one thing
    // that can still follow.
    TakeSets();
    const int arrival = RunUntilArrival(*door, 50);
    const Tavik_Vector_3 position = door->GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    // Holds in the row that does not arrive as well, because there the closed and open positions
    // are the same point.
    EXPECT_EQ(position, door->GetOpenPosition());
    if (row.arrivesAtOnce) {
        EXPECT_EQ(arrival, 1);
        EXPECT_EQ(TakeSets(), Strings{EventLine(Door::kEventFullyOpen, kDoor)});
    } else {
        EXPECT_EQ(arrival, 0);
        EXPECT_EQ(door->GetState(), TAVIK_DOOR_OPENING);
        EXPECT_TRUE(TakeSets().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Times, DoorInstantTravel, ::testing::ValuesIn(kInstantCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Commands -----------------------------------------------------------------------------------------

struct CommandCase {
    // Starting flags, the commands sent one after another, and the events, state and lock that
    // must result. Messages and events are given as their numeric ids.
    const char* name;
    uint32_t flags;
    std::vector<uint16_t> messages;
    std::vector<uint16_t> events;
    TAVIK_DOOR_STATES state;
    bool locked;
};

// Commands are 3 open, 4 close, 11 lock and 12 unlock; events are 5 opening started, 7 closing
// started, 9 locked and 10 unlocked. Locking an open door fires 9 before 7 and leaves it closing
// yet locked, so state and lock are checked apart. A command that changes nothing, such as opening
// an open door, fires no event, but unlocking a door that was not locked still fires 10.
const CommandCase kCommandCases[] = {
    {"OpenAClosedDoor", Door::kDefaultFlags, {3}, {5}, TAVIK_DOOR_OPENING, false},
    {"OpenAnOpenDoor", kOpenResting, {3}, {}, TAVIK_DOOR_OPEN, false},
    {"CloseAnOpenDoor", kOpenResting, {4}, {7}, TAVIK_DOOR_CLOSING, false},
    {"CloseAClosedDoor", Door::kDefaultFlags, {4}, {}, TAVIK_DOOR_CLOSED, false},
    {"ReverseAnOpening", Door::kDefaultFlags, {3, 4}, {5, 7}, TAVIK_DOOR_CLOSING, false},
    {"LockAnOpenDoor", kOpenResting, {11}, {9, 7}, TAVIK_DOOR_CLOSING, true},
    {"LockAClosedDoor", Door::kDefaultFlags, {11}, {9}, TAVIK_DOOR_LOCKED, true},
    {"OpenALockedDoor", kLocked, {3}, {}, TAVIK_DOOR_LOCKED, true},
    {"UnlockingDoesNotReplayARefusedOpen", kLocked, {3, 12}, {10}, TAVIK_DOOR_CLOSED, false},
    {"UnlockAnOpenDoor", kOpenResting, {12}, {10}, TAVIK_DOOR_OPEN, false},
};

class DoorCommands : public ServerDoor, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(DoorCommands, ChangeTheStateAndFireTheirEvents) {
    const CommandCase& row = GetParam();
    Door* const door = LoadDoor(kDoor, Sliding(2.0f, row.flags));
    ASSERT_NE(door, nullptr);
    // Lets the door settle into the position its flags give before the commands start.
    door->Update();
    TakeSets();
    // No Update runs between the commands or after them, so state and events are the direct result
    // of handling the messages.
    for (const uint16_t id : row.messages) {
        SendTo(kDoor, id);
    }
    Strings expected;
    for (const uint16_t event : row.events) {
        expected.push_back(EventLine(event, kDoor));
    }
    EXPECT_EQ(TakeSets(), expected);
    EXPECT_EQ(door->GetState(), row.state);
    EXPECT_EQ(door->IsLocked(), row.locked);
}

INSTANTIATE_TEST_SUITE_P(Messages, DoorCommands, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerDoor, HandlesOnlyItsOwnMessages) {
    Door* const door = LoadDoor(kDoor, Sliding());
    ASSERT_NE(door, nullptr);
    // Besides foreign ids this includes ids the door itself sends out, such as its events 5 and
    // 10, its client update 84 and its create message 114.
    for (const uint16_t id : {2, 5, 8, 10, 84, 113, 114}) {
        Tavik_Message message;
        message.m_usID = id;
        // A command reaches the door that acts on it in this form, so a refusal here is due to the
        // id and not to a missing mark.
        message.m_uFlags = Tavik_Message::kFlagForwarded;
        EXPECT_FALSE(door->Door::HandleMessage(&message)) << id;
    }
    EXPECT_FALSE(door->Door::HandleMessage(nullptr));
    // The four commands are passed on to linked doors. The create request, 87, is not, since it
    // concerns one door.
    for (const uint16_t id : {3, 4, 11, 12}) {
        EXPECT_TRUE(door->ShouldForwardThisMessageType(id)) << id;
    }
    EXPECT_FALSE(door->ShouldForwardThisMessageType(87));
}

TEST_F(ServerDoor, AnOpenRefusedByTheLockReachesTheClientsOnce) {
    Door* const door = LoadDoor(kDoor, Sliding(2.0f, kLocked));
    ASSERT_NE(door, nullptr);
    // Shows the normal report of a locked door, state 3, for comparison with the one after the
    // refused open.
    door->MakeClientUpdateMessage();
    EXPECT_EQ(Take("client door"), Strings{"client door 5000 got 84 state 3"});
    SendTo(kDoor, Door::kMessageOpen);
    EXPECT_TRUE(TakeSets().empty());
    EXPECT_EQ(door->GetState(), TAVIK_DOOR_LOCKED) << "the door itself did not move";
    door->MakeClientUpdateMessage();
    // Two updates are needed: the first carries the refusal as state 6 and uses it up, the second
    // is back at 3. If the mark stayed set, clients would be told of the refusal with every
    // update.
    door->MakeClientUpdateMessage();
    EXPECT_EQ(Take("client door"), (Strings{"client door 5000 got 84 state 6", "client door 5000 got 84 state 3"}));
}

// ---- Actors in the way --------------------------------------------------------------------------------

struct BlockingCase {
    // An actor's health and place, the door's flags, and whether that door is held up.
    const char* name;
    float actorHealth;
    Tavik_Vector_3 actorAt;
    uint32_t doorFlags;
    bool blocks;
};

// The door is a cube of side 1 closing from y = -2 to y = 0; the actor is 1 wide, 2 high and 1 deep.
// The door's box is tested where the whole way would take it from where it stands, so an actor past the
// closed position blocks it too: the rows that come near are placed beside the doorway instead.
const BlockingCase kBlockingCases[] = {
    {"LivingActorInTheWay", 10.0f, {0.0f, 0.0f, 0.0f}, kOpenResting, true},
    {"TouchingCounts", 10.0f, {1.0f, 0.0f, 0.0f}, kOpenResting, true},
    {"ActorJustClear", 10.0f, {1.0625f, 0.0f, 0.0f}, kOpenResting, false},
    {"DeadActor", 0.0f, {0.0f, 0.0f, 0.0f}, kOpenResting, false},
    {"ActorBelowZero", -5.0f, {0.0f, 0.0f, 0.0f}, kOpenResting, false},
    {"ActorElsewhere", 10.0f, {5.0f, 0.0f, 0.0f}, kOpenResting, false},
    {"DoorThatIgnoresActors", 10.0f, {0.0f, 0.0f, 0.0f}, kOpenResting | Door::kFlagIgnoresActors, false},
};

class DoorBlocking : public ServerDoor, public ::testing::WithParamInterface<BlockingCase> {};

TEST_P(DoorBlocking, OnlyALivingActorStopsAClosingDoor) {
    const BlockingCase& row = GetParam();
    TestDoor* const door = LoadDoor(kDoor, Sliding(1.0f, row.doorFlags));
    ASSERT_NE(door, nullptr);
    // Puts the door at its open position, from which the closing starts.
    door->Update();
    // Half the side length, which gives the cube of side 1 that the rows are worked out for.
    door->SetBox(0.5f);
    TestActor* const actor = new TestActor(6000, row.actorAt, row.actorHealth);
    SendTo(kDoor, Door::kMessageClose);
    TakeSets();

    const int arrival = RunUntilArrival(*door, 30);
    // A blocked door keeps its closing state and tries again in later frames. It fires no event
    // for being blocked, so nothing but its position shows it.
    if (row.blocks) {
        EXPECT_EQ(arrival, 0);
        EXPECT_EQ(door->GetPosition(), kOpenAt) << "snapped back open";
        EXPECT_EQ(door->GetState(), TAVIK_DOOR_CLOSING) << "and still trying";
        EXPECT_TRUE(TakeSets().empty());
        // The way clears when the actor dies.
        actor->SetHealth(0.0f);
        // No new close command is sent: the door goes on by itself as soon as the actor no longer
        // counts.
        EXPECT_GT(RunUntilArrival(*door, 30), 0);
    } else {
        EXPECT_GT(arrival, 0);
    }
    // Shared by both branches: blocked for a while or not, the door ends closed and reports that
    // once.
    EXPECT_EQ(door->GetPosition(), kClosedAt);
    EXPECT_EQ(TakeSets(), Strings{EventLine(Door::kEventFullyClosed, kDoor)});
}

INSTANTIATE_TEST_SUITE_P(Actors, DoorBlocking, ::testing::ValuesIn(kBlockingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerDoor, AnOpeningDoorIgnoresActors) {
    TestDoor* const door = LoadDoor(kDoor, Sliding(1.0f));
    ASSERT_NE(door, nullptr);
    door->Update();
    door->SetBox(0.5f);
    // Stands right where the door is going, which would stop a closing door.
    new TestActor(6000, kOpenAt, 10.0f);
    SendTo(kDoor, Door::kMessageOpen);
    EXPECT_GT(RunUntilArrival(*door, 30), 0);
    EXPECT_EQ(door->GetPosition(), kOpenAt);
}

// ---- Linked doors -------------------------------------------------------------------------------------

TEST_F(ServerDoor, CommandsGoToTheLinkedDoorsInOrderThenToTheDoorItself) {
    tools::DoorPart first = Sliding();
    first.linkedDoors = {5001, 5002};
    tools::DoorPart second = Sliding();
    second.linkedDoors = {5000};  // naming each other does not send a command round for ever
    ASSERT_NE(LoadDoor(5000, first), nullptr);
    ASSERT_NE(LoadDoor(5001, second), nullptr);
    ASSERT_NE(LoadDoor(5002, Sliding()), nullptr);
    // Loading may leave entries in the log, and the checks below compare its door lines exactly.
    Events().clear();

    SendTo(5000, Door::kMessageOpen);
    EXPECT_EQ(Take("door"), (Strings{"door 5000 got 3", "door 5001 got 3 forwarded", "door 5002 got 3 forwarded",
                                     "door 5000 got 3 forwarded"}));
    SendTo(5001, Door::kMessageLock);
    EXPECT_EQ(Take("door"), (Strings{"door 5001 got 11", "door 5000 got 11 forwarded", "door 5001 got 11 forwarded"}));
    SendTo(5002, Door::kMessageClose);
    // A door without links takes the same path: it sends the marked command to itself, so there is
    // one way of carrying out a command.
    EXPECT_EQ(Take("door"), (Strings{"door 5002 got 4", "door 5002 got 4 forwarded"}));

    // A request for the create message is answered by the door alone.
    SendTo(5000, Door::kMessageRequestCreate, 1000);
    EXPECT_EQ(Take("door"), Strings{"door 5000 got 87"});
}

TEST_F(ServerDoor, LinkedDoorsFireTheirOwnEventsInForwardingOrder) {
    tools::DoorPart first = Sliding();
    first.linkedDoors = {5001};
    ASSERT_NE(LoadDoor(5000, first), nullptr);
    // Door 5001 is locked and 5000 is not, so the same command has a different result in each.
    ASSERT_NE(LoadDoor(5001, Sliding(2.0f, kLocked)), nullptr);
    TakeSets();
    SendTo(5000, Door::kMessageOpen);
    // The forwarded open does reach 5001, but a refused open fires no event, so that of 5000
    // stands alone.
    EXPECT_EQ(TakeSets(), Strings{EventLine(Door::kEventOpeningStarted, 5000)}) << "the locked door stays shut";
    SendTo(5000, Door::kMessageUnlock);
    // The linked door comes first because it is served first. Door 5000 was not locked and still
    // reports the unlock.
    EXPECT_EQ(TakeSets(), (Strings{EventLine(Door::kEventUnlocked, 5001), EventLine(Door::kEventUnlocked, 5000)}));
}

// ---- Navigation links ---------------------------------------------------------------------------------

using navigation_test::IsBlocked;
using navigation_test::LoadNavigation;

// The door's flags and whether its listed links must be blocked right after loading.
struct LinkCase {
    const char* name;
    uint32_t flags;
    bool blocked;
};

constexpr uint32_t kWhenOpen = Door::kFlagPassableWhenOpen;
constexpr uint32_t kWhenUnlocked = Door::kFlagPassableWhenUnlocked;

// The default flags are left out so that the passable flags alone decide. With neither of them
// even an open door blocks its links, and a lock blocks them under both.
const LinkCase kLinkCases[] = {
    {"WhenOpenFlagClosed", kWhenOpen, true},
    {"WhenOpenFlagOpen", kWhenOpen | Door::kFlagOpen, false},
    {"WhenOpenFlagLocked", kWhenOpen | Door::kFlagLocked, true},
    {"WhenUnlockedFlagClosed", kWhenUnlocked, false},
    {"WhenUnlockedFlagOpen", kWhenUnlocked | Door::kFlagOpen, false},
    {"WhenUnlockedFlagLocked", kWhenUnlocked | Door::kFlagLocked, true},
    {"NeitherFlagClosed", 0, true},
    {"NeitherFlagOpen", Door::kFlagOpen, true},
    {"NeitherFlagLocked", Door::kFlagLocked, true},
};

// The navigation handler is global and outlives a test. It is reset after the base class's
// teardown, so the links loaded here don't reach the next test.
class NavigationDoor : public ServerDoor {
protected:
    void TearDown() override {
        ServerDoor::TearDown();
        Tavik_AI_Navigation_System::s_xHandler.Reset();
    }
};

class DoorLinks : public NavigationDoor, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(DoorLinks, FollowTheDoorFlagsByOpenAndLocked) {
    // Has to come before the door: the links are checked straight after loading, with no Update
    // between, so the door sets them while it loads.
    LoadNavigation();
    tools::DoorPart part = Sliding(1.0f, GetParam().flags);
    part.version = 6;
    part.blockedLinks = {{0, 0}, {2, 0}};
    ASSERT_NE(LoadDoor(kDoor, part, OldPhysicalPart()), nullptr);
    EXPECT_EQ(IsBlocked(0, 0), GetParam().blocked);
    EXPECT_EQ(IsBlocked(2, 0), GetParam().blocked);
    // Link (1, 0) lies between the two listed waypoints, so a door that blocked a range and not
    // its list would fail here.
    EXPECT_FALSE(IsBlocked(1, 0)) << "only the listed links";
    Tavik_Entity_System::DestroyAllEntities();
    // The navigation data is still loaded at this point, so the link is open because the door
    // released it.
    EXPECT_FALSE(IsBlocked(0, 0)) << "a door that goes releases its links";
}

INSTANTIATE_TEST_SUITE_P(Flags, DoorLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The two directions differ in timing: the link is freed at the open command, before the door has
// moved, but is blocked again on arrival and not at the close command.
TEST_F(NavigationDoor, ALinkFreedWhileOpenIsBlockedAgainOnceTheDoorHasClosed) {
    LoadNavigation();
    tools::DoorPart part = Sliding(0.5f, kWhenOpen);
    part.version = 6;
    part.blockedLinks = {{0, 0}};
    ASSERT_NE(LoadDoor(kDoor, part, OldPhysicalPart()), nullptr);
    Door* const door = dynamic_cast<Door*>(Tavik_Entity_Server::s_xList.FindObject(kDoor));
    EXPECT_TRUE(IsBlocked(0, 0));
    SendTo(kDoor, Door::kMessageOpen);
    EXPECT_FALSE(IsBlocked(0, 0)) << "freed as soon as it is commanded open";
    // The door must have arrived before the close command, or the test would reverse an opening
    // instead of closing an open door.
    RunUntilArrival(*door, 20);
    SendTo(kDoor, Door::kMessageClose);
    EXPECT_FALSE(IsBlocked(0, 0)) << "still passable while it closes";
    RunUntilArrival(*door, 20);
    EXPECT_TRUE(IsBlocked(0, 0));
}

// ---- Level data ---------------------------------------------------------------------------------------

struct VersionCase {
    // The flags as written and as read back, and which groups of fields the version brings. Where
    // a group is not read, the test expects the constructed defaults.
    const char* name;
    uint32_t version;
    uint32_t flagsWritten;
    uint32_t flagsRead;
    bool positionsRead;
    bool soundsRead;
};

// In version 0 the bit 0x10000000 is dropped, so 0x18000000 is read as 0x08000000, and
// passable-when-unlocked survives only together with passable-when-open. Versions 6 and 7 take the
// flags as they stand. Versions 3 and 8 leave the default flags whatever was written.
const VersionCase kVersionCases[] = {
    {"Version7", 7, 0x0A000000, 0x0A000000, true, true},
    {"Version6KeepsTheRefusedOpenMark", 6, 0x18000000, 0x18000000, true, true},
    {"Version6KeepsPassableWhenUnlockedAlone", 6, kWhenUnlocked, kWhenUnlocked, true, true},
    {"Version0ClearsTheRefusedOpenMark", 0, 0x18000000, 0x08000000, true, false},
    {"Version0DropsPassableWhenUnlockedAlone", 0, kWhenUnlocked, 0, true, false},
    {"Version0KeepsBothPassableFlags", 0, kWhenOpen | kWhenUnlocked, kWhenOpen | kWhenUnlocked, true, false},
    {"Version3CarriesNoDoorFields", 3, 0x0A000000, Door::kDefaultFlags, false, false},
    {"Version8CarriesNoDoorFields", 8, 0x0A000000, Door::kDefaultFlags, false, false},
};

class DoorLevelData : public ServerDoor, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DoorLevelData, ReadsTheFieldsItsVersionCarriesThenThePhysicalPart) {
    const VersionCase& row = GetParam();
    tools::DoorPart part = Sliding(2.5f, row.flagsWritten);
    part.version = row.version;
    // Nine different values, so that a sound read into the wrong slot shows. The first and the
    // last are checked, which also catches a shift by one.
    part.sounds = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    part.linkedDoors = {5001};
    tools::PhysicalObjectPart physical;
    physical.health = 42.0f;
    physical.position = {3.0f, 4.0f, 5.0f};
    Door* const door = LoadDoor(kDoor, part, physical);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetDoorFlags(), row.flagsRead);
    if (row.positionsRead) {
        EXPECT_EQ(door->GetClosedPosition(), kClosedAt);
        EXPECT_EQ(door->GetOpenPosition(), kOpenAt);
        EXPECT_EQ(door->GetTravelTime(), 2.5f);
    } else {
        EXPECT_EQ(door->GetTravelTime(), 1.0f);
        // Without positions of its own the door has both at the same place, so it has no way to
        // travel.
        EXPECT_EQ(door->GetOpenPosition(), door->GetClosedPosition());
    }
    EXPECT_EQ(door->GetSound(0), row.soundsRead ? 11u : 0u);
    EXPECT_EQ(door->GetSound(8), row.soundsRead ? 19u : 0u);
    // Holds for each row, also for versions 3 and 8: the linked doors are read even where the
    // other door fields are not.
    EXPECT_EQ(door->GetLinkedDoorCount(), 1u);
    EXPECT_EQ(door->GetLinkedDoor(0), 5001u);
    EXPECT_EQ(door->GetHealth(), 42.0f) << "the physical part starts where the door's ends";
    EXPECT_EQ(door->GetPosition(), Tavik_Vector_3(3.0f, 4.0f, 5.0f));
}

INSTANTIATE_TEST_SUITE_P(Versions, DoorLevelData, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The linked-door count is checked against the record before count + 1 entries are made.
struct CountCase {
    // The count field is 64 bits wide so that -1 can stand for the true number of links while
    // 0xFFFFFFFF is still a count to be written.
    const char* name;
    int64_t countField;
    bool loads;
    uint32_t linked;
};

// In 32 bits 0xFFFFFFFF + 1 is 0, and 0x40000000 entries of four bytes also come to 0, so a check
// made after that arithmetic would let both pass. 0x01000000 wraps nowhere; it asks for 64 MiB,
// which the record doesn't hold.
const CountCase kLinkedCountCases[] = {
    {"AsWritten", -1, true, 2},
    {"None", 0, true, 0},
    {"AllOnesWouldWrapTheEntryCount", 0xFFFFFFFF, false, 0},
    {"CountWhoseBytesWrapTo0", 0x40000000, false, 0},
    {"MoreThanTheRecordHolds", 0x01000000, false, 0},
};

class DoorLinkedCount : public ServerDoor, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DoorLinkedCount, IsBoundedByTheRecord) {
    const CountCase& row = GetParam();
    tools::DoorPart part = Sliding();
    // With a count of 0 no guids may be written either, or the physical part would be read from
    // the first of them.
    if (row.countField != 0) {
        part.linkedDoors = {5001, 5002};
    }
    part.linkedDoorCountField = row.countField;
    Door* const door = LoadDoor(kDoor, part);
    if (!row.loads) {
        EXPECT_EQ(door, nullptr);
        EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kDoor), nullptr) << "not kept half-read";
        return;
    }
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetLinkedDoorCount(), row.linked);
}

INSTANTIATE_TEST_SUITE_P(Counts, DoorLinkedCount, ::testing::ValuesIn(kLinkedCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The physical object counts its blocked links in a byte: an old record with more keeps the first 255
// and passes over the rest, so that the physical part after them is still read from its start.
struct OldLinksCase {
    // How many links the record lists and how many the door may keep.
    const char* name;
    uint32_t written;
    uint32_t kept;
};

// Stored in a byte without a limit, 256 would turn into 0 and 300 into 44. The rows sit on both
// sides of 255 to catch that.
const OldLinksCase kOldLinksCases[] = {
    {"Three", 3, 3},
    {"ExactlyTheMost", 255, 255},
    {"OneTooMany", 256, 255},
    {"ThreeHundred", 300, 255},
};

class DoorOldBlockedLinks : public ServerDoor, public ::testing::WithParamInterface<OldLinksCase> {};

TEST_P(DoorOldBlockedLinks, KeepTheFirst255) {
    const OldLinksCase& row = GetParam();
    tools::DoorPart part = Sliding();
    part.version = 5;
    for (uint32_t index = 0; index < row.written; ++index) {
        // The waypoint is the index itself, so the last link kept tells whether the first 255
        // stayed, in order: it must be 254.
        part.blockedLinks.push_back({static_cast<uint16_t>(index), 1});
    }
    tools::PhysicalObjectPart physical = OldPhysicalPart();
    physical.health = 42.0f;
    Door* const door = LoadDoor(kDoor, part, physical);
    ASSERT_NE(door, nullptr);
    // Fatal, because the checks below index the list by the expected count.
    ASSERT_EQ(door->GetBlockedLinkCount(), row.kept);
    EXPECT_EQ(door->GetBlockedLinks()[0].m_usWaypoint, 0);
    EXPECT_EQ(door->GetBlockedLinks()[row.kept - 1].m_usWaypoint, row.kept - 1);
    // With 300 links written, 45 have to be read past. Stopping at the 255th would take the health
    // from the middle of the list.
    EXPECT_EQ(door->GetHealth(), 42.0f);
}

INSTANTIATE_TEST_SUITE_P(Counts, DoorOldBlockedLinks, ::testing::ValuesIn(kOldLinksCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerDoor, ShortOrOversizedOldRecordsAreRefused) {
    tools::DoorPart oversized = Sliding();
    oversized.version = 4;
    oversized.blockedLinks = {{1, 1}};
    // One link is there, but the count claims 0x40000001. Times four that wraps to 4 in 32 bits,
    // so a size worked out in 32 bits would look small enough to fit.
    oversized.blockedLinkCountField = 0x40000001;
    EXPECT_EQ(LoadDoor(kDoor, oversized), nullptr);

    Bytes cut;
    tools::DoorRecordWriter::Door(cut, Sliding());
    // There is no physical part behind this record, so the two missing bytes belong to the door's
    // own part.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(Load<TestDoor>(kDoor, kDoorType, cut), nullptr);
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kDoor), nullptr);
}

// ---- Saved record and create message ------------------------------------------------------------------

TEST_F(ServerDoor, TheSavedRecordRebuildsTheSameDoor) {
    tools::DoorPart part = Sliding(1.5f, kOpenResting | kWhenUnlocked);
    part.sounds = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    part.linkedDoors = {5001, 5002, 5003};
    TestDoor* const door = LoadDoor(kDoor, part);
    ASSERT_NE(door, nullptr);
    // Moves the open door to its open position, away from the closed one it has to be saved at.
    door->Update();
    // Version 4, two positions 24, travel time 4, flags 4, nine sounds 36 and the link count 4
    // make 76 bytes; each linked door adds 4.
    EXPECT_EQ(door->Door::GetChunkBufferSize(), 76u + 3 * 4);

    Bytes saved(door->GetChunkBufferSize());
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(door->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u) << "the size is what is written";
    // Asked of the live door, not the copy: saving puts the door itself back at its closed
    // position.
    EXPECT_EQ(door->GetPosition(), kClosedAt) << "a door at rest is saved at its closed position";
    Bytes expected;
    // The door is saved as version 7 whatever it was loaded from, so the expected bytes are
    // written as that version.
    part.version = 7;
    tools::DoorRecordWriter::Door(expected, part);
    // The saved buffer goes on after the door's part, so just its first bytes are compared with
    // what the record writer gives.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + static_cast<long>(expected.size())), expected);

    // Needs a guid of its own, as the original still exists.
    Door* const copy = Load<TestDoor>(5009, kDoorType, saved);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDoorFlags(), door->GetDoorFlags());
    EXPECT_EQ(copy->GetTravelTime(), 1.5f);
    EXPECT_EQ(copy->GetOpenPosition(), kOpenAt);
    EXPECT_EQ(copy->GetSound(4), 5u);
    ASSERT_EQ(copy->GetLinkedDoorCount(), 3u);
    EXPECT_EQ(copy->GetLinkedDoor(2), 5003u);
    // The saved position is the closed one, so the copy first stands there; its open flag moves it
    // on the first update.
    copy->Update();
    EXPECT_EQ(copy->GetPosition(), kOpenAt) << "an open door stands open again after its first update";
}

TEST_F(ServerDoor, ARequestForTheCreateMessageMakesTheClientDoorWithItsSounds) {
    tools::DoorPart part = Sliding(1.0f, kOpenResting);
    part.sounds = {21, 22, 23, 24, 25, 26, 27, 28, 29};
    ASSERT_NE(LoadDoor(kDoor, part), nullptr);
    // Leaves out what loading recorded, so that the client's line can be matched exactly.
    Events().clear();
    SendTo(kDoor, Door::kMessageRequestCreate, Tavik_Network::kFirstPlayerGuid);
    EXPECT_EQ(Take("client door"), Strings{"client door 5000 got 114 state 1"});
    TestClientDoor* const client = FindClientDoor(kDoor);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetState(), TAVIK_DOOR_OPEN);
    // The sounds were written as 21 to 29, so the value expected in a slot is 21 plus its index
    // and a swapped pair would show.
    for (uint32_t index = 0; index < Door::kSoundCount; ++index) {
        EXPECT_EQ(client->GetSound(index), 21 + index) << index;
    }
}

}  // namespace
}  // namespace Tavik_ServerEntity_Door_test_scope
}  // namespace door_test
