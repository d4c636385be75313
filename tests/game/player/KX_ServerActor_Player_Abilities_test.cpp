// The server player's abilities: the order kill moves are tried in (and the refusals), single and spread
// micro mines and mines laid at volumes, the hologram decoy with its double (states, knowledge, fire,
// teleports, its range and its flicker), and the rifle's placement volume.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Euler_3.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"
#include "game/core/KX_NameIDs.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Msg_KillMoveRequest.h"
#include "game/player/KX_Msg_MicroMines.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Msg_PlantDodeza.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/player/ServerPlayerSupport.h"

namespace {
namespace KX_ServerActor_Player_Abilities_test_scope {

using namespace server_player_test;
using Player = KX_ServerActor_Player;

// The buffer is exactly the payload's declared size and starts as zeros. The writer is bounded by
// that size, so a payload whose fields do not fit fails the Write check here, before a test can
// send half a message.
template <class Payload>
std::vector<uint8_t> Encode(const Payload& payload) {
    std::vector<uint8_t> bytes(Payload::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(payload.Write(writer));
    return bytes;
}

// The payload is taken by value because resize cuts or pads this copy to the claimed size: a
// message of 16 bytes delivered with size 15 loses its last byte, and missing bytes arrive as
// zeros. Tests use this to send short requests. Size 0 goes out with a null data pointer. The
// result is what the player's handler returns, which says the message was taken, not that it had
// an effect.
bool Deliver(Player& player, uint16_t id, std::vector<uint8_t> payload, uint32_t size, uint32_t source = 999) {
    payload.resize(size);
    Tavik_Message message;
    message.m_usID = id;
    message.m_uSource = source;
    message.m_uDestination = player.GetGuid();
    message.m_uSize = size;
    message.m_pData = size == 0 ? nullptr : payload.data();
    return player.HandleMessage(&message);
}

// ---- Kill moves ----

// The names of the kill moves tried, in order, with whether the camera was disabled at the time.
std::vector<std::string>& Tried() {
    static std::vector<std::string> tried;
    return tried;
}

// A loaded kill move that accepts every victim, or only while the kill-move camera is disabled, or none.
class StubKillMove : public KX_Cutscene_KillMove {
public:
    // WITHOUT_CAMERA stands for a move that fails with the camera and fits without it, which
    // forces the player into his second try.
    enum Accepts { ALWAYS, WITHOUT_CAMERA, NEVER };
    StubKillMove(const char* name, uint32_t type, Accepts accepts)
        : KX_Cutscene_KillMove(Tavik_String(name), type), m_xName(name), m_eAccepts(accepts) {}
    // Stands in for the real check and playback. The attacker must be 1000, so a test that lets a
    // stub be tried has to make its player with that GUID.
    bool TryAndPlay(const KX_ServerEntity_PhysicalObject* victim, uint32_t attackerGuid, uint32_t /*requested*/,
                    bool noMessage) const override {
        EXPECT_NE(victim, nullptr);
        EXPECT_EQ(attackerGuid, 1000u);
        EXPECT_FALSE(noMessage);
        // The attempt is noted before the answer is worked out, so moves that refuse are listed
        // too. The camera flag is read at the moment of the call, which is how the tests tell the
        // first try from the second.
        Tried().push_back(m_xName + (IsCameraDisabled() ? " without camera" : ""));
        return m_eAccepts == ALWAYS || (m_eAccepts == WITHOUT_CAMERA && IsCameraDisabled());
    }

private:
    std::string m_xName;
    Accepts m_eAccepts;
};

class KillMoves : public ServerPlayerWorld {
protected:
    // Both the tried names and the loaded cutscenes are static state. They are cleared after the
    // world is up, so the order and the counts seen by a test come from its own Load calls.
    void SetUp() override {
        ServerPlayerWorld::SetUp();
        Tried().clear();
        Tavik_Cutscene_System::Reset();
    }
    // The loaded moves go before the world they were loaded into, the reverse of SetUp.
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        ServerPlayerWorld::TearDown();
    }
    // The handler is given the raw pointer and no test deletes it; a cutscene system Reset clears
    // the loaded moves. ASSERT_TRUE leaves just this helper when it fails, so the calling test
    // still runs on, marked as failed.
    static void Load(const char* name, uint32_t type, StubKillMove::Accepts accepts = StubKillMove::ALWAYS) {
        ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(new StubKillMove(name, type, accepts)));
    }
    // Sends a well-formed request through the player's message handler. The position is the place
    // the victim is put at when a move plays. The message counts as handled even when the request
    // is refused or ignored, so callers must look at Tried and Refusals for the outcome.
    static void Request(Player& player, uint32_t victim, uint32_t type, Tavik_Quat orientation = Tavik_Quat{0, 0, 0, 1}) {
        KX_Msg_KillMoveRequest request;
        request.m_uVictimGUID = victim;
        request.m_uKind = type;
        request.m_xPosition = Tavik_Vector_3(1.0f, 0.0f, 2.0f);
        request.m_xOrientation = orientation;
        EXPECT_TRUE(Deliver(player, KX_Msg_KillMoveRequest::kMessageID, Encode(request), KX_Msg_KillMoveRequest::kDataSize));
    }
    // Gathers the victim GUID from the first word of each refusal in the outbox, and checks on the
    // way that it went reliably to the owner's machine. An empty result means no refusal since the
    // outbox was last cleared.
    static std::vector<uint32_t> Refusals() {
        std::vector<uint32_t> victims;
        for (const Sent& sent : SentOf(Player::kMessageKillMoveRefused)) {
            EXPECT_EQ(sent.route, Route::PLAYER_MACHINE);
            EXPECT_TRUE(sent.reliable);
            victims.push_back(sent.Word(0));
        }
        return victims;
    }
    // The names in the order the loaded cutscenes are walked, shuffled as the list is with a copy of the
    // shared generator.
    static std::vector<std::string> ShuffledOrder(std::vector<std::string> names) {
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        for (size_t index = 0; index + 1 < names.size(); ++index) {
            const size_t pick = index + (copy.Step() >> 1) % (names.size() - index);
            std::swap(names[index], names[pick]);
        }
        return names;
    }
    // Reads the names as the cutscene system walks them, since that need not be the order of
    // loading. The vector travels through the walk's void pointer because the lambda captures
    // nothing.
    static std::vector<std::string> WalkOrder() {
        std::vector<std::string> names;
        Tavik_Cutscene_System::TraverseAllCutscenes(
            [](uint32_t, Tavik_Cutscene** cutscene, void* out) {
                static_cast<std::vector<std::string>*>(out)->push_back((*cutscene)->GetName().GetTextOrEmpty());
                return true;
            },
            &names);
        return names;
    }
};

TEST_F(KillMoves, TheShuffledListIsPlayedInOrderEachPlayedMoveGoingToTheBack) {
    Player* const player = MakeServerPlayer();
    auto* const victim = MakeNPC(5001, {});
    Load("A", 1);
    Load("B", 1);
    Load("C", 1);
    Load("other type", 2);
    std::vector<std::string> walk;
    // The move of another type has to be taken out before shuffling, because the length of the
    // list decides both the number of draws and the remainder taken of each.
    for (const std::string& name : WalkOrder()) {
        if (name != "other type") {
            walk.push_back(name);
        }
    }
    // Worked out before the first request: that request fills the list and uses up the shared
    // generator's draws, after which the copy would start from a later state.
    const std::vector<std::string> shuffled = ShuffledOrder(walk);
    for (int request = 0; request < 4; ++request) {
        Request(*player, victim->GetGuid(), 1);
    }
    // Three moves and four requests, so the fourth shows the wrap: the move played first has come
    // round to the front again.
    const std::vector<std::string> expected = {shuffled[0], shuffled[1], shuffled[2], shuffled[0]};
    EXPECT_EQ(Tried(), expected);
    EXPECT_TRUE(Refusals().empty());
    EXPECT_EQ(victim->GetPosition(), (Tavik_Vector_3{1, 0, 2})) << "the victim is put in place";
    // Still three after four plays, so a played move is moved within the list and not taken out of
    // it.
    EXPECT_EQ(Player::s_axKillMovesAvailable[1].m_uCount, 3u);
    EXPECT_EQ(Player::s_axKillMovesAvailable[2].m_uCount, 0u) << "lists fill only when asked for";
}

// The type 4 move is counted in two lists. Asking for type 0 gathers "finisher" and "plain", which
// makes 2; asking for type 4 gathers "finisher" alone, which makes 1. The type 3 move is there to
// show that other types do not leak in.
TEST_F(KillMoves, ATypeFourKillMoveAlsoServesTypeZero) {
    Load("finisher", 4);
    Load("plain", 0);
    Load("other", 3);
    Player* const player = MakeServerPlayer();
    auto* const victim = MakeNPC(5001, {});
    Request(*player, victim->GetGuid(), 0);
    EXPECT_EQ(Player::s_axKillMovesAvailable[0].m_uCount, 2u);
    Request(*player, victim->GetGuid(), 4);
    EXPECT_EQ(Player::s_axKillMovesAvailable[4].m_uCount, 1u);
    EXPECT_EQ(Tried().back(), "finisher");
}

TEST_F(KillMoves, WithoutTheCameraIsTheSecondTryAndWhenBothFailTheOwnerIsRefused) {
    Player* const player = MakeServerPlayer();
    auto* const victim = MakeNPC(5001, {});
    // The move refuses while the camera is on, so the same name is tried twice within one request
    // and accepted the second time.
    Load("tight", 2, StubKillMove::WITHOUT_CAMERA);
    Request(*player, victim->GetGuid(), 2);
    EXPECT_EQ(Tried(), (std::vector<std::string>{"tight", "tight without camera"}));
    EXPECT_TRUE(KX_Cutscene_KillMove::IsCameraDisabled()) << "the move plays without its camera";
    EXPECT_TRUE(Refusals().empty());

    // The accepted move has left the camera disabled, and that flag is static. Without switching
    // it back, the first try of the next request would already be noted as "without camera".
    KX_Cutscene_KillMove::DisableCamera(false);
    Tried().clear();
    // A different type is used because the list for type 2 has been filled and holds "tight",
    // which would accept the second try.
    Load("never", 3, StubKillMove::NEVER);
    Request(*player, victim->GetGuid(), 3);
    EXPECT_EQ(Tried(), (std::vector<std::string>{"never", "never without camera"}));
    EXPECT_FALSE(KX_Cutscene_KillMove::IsCameraDisabled()) << "the camera is given back";
    // When both tries fail the camera is switched on again and one refusal goes out, naming the
    // victim.
    EXPECT_EQ(Refusals(), (std::vector<uint32_t>{5001}));
}

TEST_F(KillMoves, BadRequestsAreRefusedAndMissingOrTakenVictimsIgnored) {
    Player* const player = MakeServerPlayer();
    auto* const victim = MakeNPC(5001, {});
    // This move accepts every victim and is of type 0, so when nothing is tried below, the cause
    // is the request or the victim and not a lack of moves.
    Load("A", 0);
    struct Case {
        const char* name;
        uint32_t type;
        Tavik_Quat orientation;
    } refused[] = {
        {"type 7", 7, {0, 0, 0, 1}},
        {"type past every list", 0xFFFFFFFFu, {0, 0, 0, 1}},
    };
    // The outbox is cleared for each row, so the single refusal expected belongs to that row's
    // request. Both types lie outside the lists, and the second would index far out of bounds if
    // it were used unchecked.
    for (const Case& row : refused) {
        Outbox().clear();
        Request(*player, victim->GetGuid(), row.type, row.orientation);
        EXPECT_EQ(Refusals(), (std::vector<uint32_t>{5001})) << row.name;
    }
    EXPECT_TRUE(Tried().empty());

    Outbox().clear();
    // No entity with GUID 4242 has been made. This is treated differently from a bad type: the
    // request is dropped without an answer.
    Request(*player, 4242, 0);
    EXPECT_TRUE(Refusals().empty()) << "no such victim: no reply";
    // A request with a number that is not finite, or an orientation of no length (no rotation), is refused
    // as it is read: nothing is tried, no reply.
    Request(*player, victim->GetGuid(), 0, {std::nanf(""), 0, 0, 1});
    EXPECT_TRUE(Refusals().empty()) << "quaternion not a number";
    Request(*player, victim->GetGuid(), 0, {0, 0, 0, 0});
    EXPECT_TRUE(Refusals().empty()) << "zero quaternion";
    EXPECT_TRUE(Tried().empty());

    // A victim already in a running kill move gets no reply either.
    auto* const running = new KX_Cutscene_KillMove(1001, victim->GetGuid());
    ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(running));
    Tavik_Cutscene_System::s_xHandler.CutsceneStarted(running);
    Tavik_Cutscene_System::Update();
    Request(*player, victim->GetGuid(), 0);
    EXPECT_TRUE(Tried().empty());
    EXPECT_TRUE(Refusals().empty());
    // Nothing under the request's own ID may reach the owner either, so he gets neither a refusal
    // nor a start.
    EXPECT_TRUE(SentOf(KX_Msg_KillMoveRequest::kMessageID, Route::PLAYER_MACHINE).empty());
}

// The lists are static and keep pointers to the moves they were filled with. After a Reset those
// pointers are stale, so the second request has to notice this and gather again; otherwise it
// would try "old level" or a destroyed object.
TEST_F(KillMoves, AListOfAnEarlierLevelIsFilledAgainFromTheKillMovesLoadedNow) {
    Player* const player = MakeServerPlayer();
    auto* const victim = MakeNPC(5001, {});
    Load("old level", 0);
    Request(*player, victim->GetGuid(), 0);
    ASSERT_EQ(Tried(), (std::vector<std::string>{"old level"}));
    Tavik_Cutscene_System::Reset();
    // The noted names are strings of their own, so they survive the Reset and have to be cleared
    // by hand.
    Tried().clear();
    Load("new level", 0);
    Request(*player, victim->GetGuid(), 0);
    EXPECT_EQ(Tried(), (std::vector<std::string>{"new level"}));
    EXPECT_TRUE(Refusals().empty());
}

// ---- Mines ----

class Mines : public ServerPlayerWorld {};

TEST_F(Mines, ASpreadLaunchesItsMinesApartReportingWhatIsLeftAndIgnoresASecondSpread) {
    Player* const player = MakeServerPlayer(1000, {0, 0, 0});
    KX_Msg_MineLaunch spread;
    spread.m_xVelocity = Tavik_Vector_3(0.0f, -4.0f, 6.0f);
    spread.m_uMineCount = 4;
    // The full message is 16 bytes: three floats of velocity and the count. One byte less is still
    // reported as handled but must not start a spread. A negative mine timer means that nothing is
    // being launched.
    EXPECT_TRUE(Deliver(*player, KX_Msg_MineLaunch::kMessageID, Encode(spread), 15));
    EXPECT_LT(player->GetMineTimer(), 0.0f) << "a short request does nothing";
    EXPECT_TRUE(Deliver(*player, KX_Msg_MineLaunch::kMessageID, Encode(spread), 16));
    EXPECT_TRUE(player->IsMineSpreadPending());

    // The first mine's scatter, drawn as the launch draws it.
    Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
    Tavik_Vector_3 scatter;
    // Points are drawn in a cube and thrown away until one falls inside the unit sphere, which
    // makes the scatter even in all directions. The number of tries depends on the generator, so
    // the axis order x, y, z and the test for rejection must match the launch exactly, or the
    // prediction drifts.
    do {
        scatter.x = copy.GetFloatInRange(-1.0f, 1.0f);
        scatter.y = copy.GetFloatInRange(-1.0f, 1.0f);
        scatter.z = copy.GetFloatInRange(-1.0f, 1.0f);
    } while (scatter.LengthSquared() > 1.0f);
    // The spread's upward speed of 4, since up is negative y, sets the flight time. If gravity
    // were 10, the flight would be 4 / 5 = 0.8 s and the scatter would be added once plus 1 / 0.8
    // = 1.25 times. The floor of 0.2 s keeps that second factor at 5 or below for flat throws.
    const float flight = 4.0f / (0.5f * Tavik_Dynamics_System::s_fGravity);
    const Tavik_Vector_3 firstVelocity = spread.m_xVelocity + scatter + scatter * (1.0f / (flight > 0.2f ? flight : 0.2f));

    // The first mine leaves in the first step, without waiting for the gap between mines.
    Step(*player, 0.1f);
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), 1);
    // Sent with a different count so that a restart would show: the remaining count would become
    // 9, or 8 after a launch, and not stay at 3.
    KX_Msg_MineLaunch second = spread;
    second.m_uMineCount = 9;
    EXPECT_TRUE(Deliver(*player, KX_Msg_MineLaunch::kMessageID, Encode(second), 16));
    EXPECT_EQ(player->GetMinesRemaining(), 3u) << "a spread while mines fly is ignored";
    // Each round steps 0.12 s, which must launch nothing, and then 0.01 s more to reach the 0.13 s
    // gap. In the first round the count goes from 1 to 2, in the last from 3 to 4.
    for (int step = 0; step < 3; ++step) {
        Step(*player, 0.12f);
        EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), step + 1) << "not yet: 0.13 s apart";
        Step(*player, 0.01f);
        EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), step + 2);
    }
    // A step far longer than the gap launches nothing more, since the spread has used up its four
    // mines.
    Step(*player, 1.0f);
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), 4);
    EXPECT_FALSE(player->IsMineSpreadPending());

    std::vector<uint32_t> reported;
    for (const Sent& sent : SentOf(Player::kMessageMineThrown)) {
        EXPECT_EQ(sent.route, Route::PLAYER_MACHINE);
        EXPECT_TRUE(sent.reliable);
        reported.push_back(sent.Word(0));
    }
    // Each report carries the number still to come after that mine, so four mines count down from
    // 3 to 0.
    EXPECT_EQ(reported, (std::vector<uint32_t>{3, 2, 1, 0}));

    // The hashed list need not give the mines in order of launch, so the predicted velocity is
    // looked for among all of them. The squared tolerance of 1e-8 allows a difference of 1e-4 in
    // length.
    bool foundFirst = false;
    for (Tavik_Hashed_List_It<KX_ServerEntity_MicroMine> it(KX_ServerEntity_MicroMine::s_xList, false); !it.Done(); it.Next(false)) {
        const Tavik_Vector_3 velocity = it.GetCurrent()->GetVelocity();
        foundFirst = foundFirst || (velocity - firstVelocity).LengthSquared() < 1e-8f;
        EXPECT_EQ(it.GetCurrent()->GetPosition(), (Tavik_Vector_3{0.0f, -1.5f, 0.0f})) << "from 1.5 above the feet";
    }
    EXPECT_TRUE(foundFirst) << "the first mine's velocity is the spread's plus its scatter";
}

TEST_F(Mines, ASpreadNeverLaunchesMoreThanTheLargestLoad) {
    Player* const player = MakeServerPlayer();
    // Called directly with a count of 1000, which must be cut to 10 as the spread starts.
    player->StartMineSpread(Tavik_Vector_3(0.0f, -1.0f, 1.0f), 1000);
    EXPECT_EQ(player->GetMinesRemaining(), 10u);
    // Thirty steps of one gap each give time for thirty mines, so ending with ten shows that the
    // limit holds and not that time ran out.
    for (int step = 0; step < 30; ++step) {
        Step(*player, 0.13f);
    }
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), 10);
}

TEST_F(Mines, EveryCommandHoldingTheDropLaysOneMineBackwards) {
    Player* const player = MakeServerPlayer();
    const uint8_t drop = KX_Msg_Player_Commands::COMMAND_MINE_LAID;
    // The steps of 0.05 s are shorter than the 0.13 s gap of a spread, yet three commands give
    // three mines: a drop is paced by the commands and not by that gap.
    for (int command = 0; command < 3; ++command) {
        player->HandleCommands(drop);
        Step(*player, 0.05f);
    }
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), 3);
    for (Tavik_Hashed_List_It<KX_ServerEntity_MicroMine> it(KX_ServerEntity_MicroMine::s_xList, false); !it.Done(); it.Next(false)) {
        const Tavik_Vector_3 velocity = it.GetCurrent()->GetVelocity();
        // The drop direction (0, -0.1, -1) times the speed 3.5 gives (0, -0.35, -3.5): slightly up
        // and straight back for a player who has not been turned.
        EXPECT_NEAR(velocity.y, -0.35f, 1e-5f);
        EXPECT_NEAR(velocity.z, -3.5f, 1e-5f);
    }
    // A command without the drop bit ends the drop, so the long step after it lays nothing.
    player->HandleCommands(0);
    EXPECT_LT(player->GetMineTimer(), 0.0f) << "letting go stops the drop";
    Step(*player, 1.0f);
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), 3);
    EXPECT_TRUE(SentOf(Player::kMessageMineThrown).empty()) << "dropped mines are not reported";
}

// Mines launched where the player's body is shown: the body's model is made of a skin of the test's.
class MinesFromTheBody : public Mines {
protected:
    // The animation system comes up after the world and goes down before it, since the body shown
    // in this test needs a skin and a posed skeleton.
    void SetUp() override {
        Mines::SetUp();
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        // The body's model goes before the skin it is made of.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Animation_System::Reset();
        Mines::TearDown();
    }
};

// Where the player's body is shown on this machine, a launched mine leaves its backpack: the marker
// turned with the body, and flies off turned with it.
TEST_F(MinesFromTheBody, AMineLeavesTheBackpackOfTheBodyShownOnThisMachine) {
    constexpr const char* kSkin = "mine_layer_body";
    // The marker's place in the body's own space: a little to the side, 1.3 above the feet and
    // 0.35 behind. The offset differs on all three axes, so a wrong turn or a swapped axis shows
    // in the result.
    const Tavik_Vector_3 backpack(0.1f, -1.3f, -0.35f);
    // The skin must be registered before the player is given its hash, because the body is built
    // from it when the create message is handled.
    ASSERT_NE(actor_world::SkinByName(kSkin, {{KX_NameID::kDazidi, backpack}}), nullptr);
    const Tavik_Matrix_3x3 turned = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, 2.0f, 0.0f));
    Player* const player = KX_ServerActor_Player::Create(1000, {2, 0, 3}, turned, false);
    ASSERT_NE(player, nullptr);
    // Set before the create message is made, so that the client body is made with this skin and
    // has the marker.
    player->SetSkin(Tavik_GetHashID(kSkin));
    // The client half every machine makes of the player, from his create message.
    player->MakeCreateMessage();
    KX_ClientActor_Tolvo* const body = KX_ClientActor_Tolvo::s_xList.FindObject(1000);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetPosableAnimation(), nullptr);
    // Posed, as the frame's drawing poses the body it shows.
    body->GetPosableAnimation()->Render(body->GetCurrentPosition(), body->GetBodyOrientation(),
                                        Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                            Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
    // Read after the body has been posed, and used for both the marker and the velocity, so the
    // expected values follow the body as shown and not the matrix the player was created with.
    const Tavik_Matrix_3x3 frame = body->GetCurrentOrientation();
    // A turn of 2 radians about y puts cos 2, about -0.42, into the forward axis's z. With a turn
    // near zero, a mine placed without the rotation would almost pass.
    ASSERT_LT(frame.GetColumn(2).z, 0.0f) << "turned, so that the body's turn shows";

    player->HandleCommands(KX_Msg_Player_Commands::COMMAND_MINE_LAID);
    Step(*player, 0.05f);
    ASSERT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), 1);
    Tavik_Hashed_List_It<KX_ServerEntity_MicroMine> it(KX_ServerEntity_MicroMine::s_xList, false);
    const KX_ServerEntity_MicroMine* const mine = it.GetCurrent();
    ASSERT_NE(mine, nullptr);
    // The marker is turned first and then moved to the body's position. The velocity below is the
    // ordinary backward drop, turned by the same matrix.
    const Tavik_Vector_3 from = body->GetCurrentPosition() + frame * backpack;
    const Tavik_Vector_3 velocity = frame * Tavik_Vector_3(0.0f, -0.1f, -1.0f) * 3.5f;
    for (const auto& [actual, expected] : {std::pair{mine->GetPosition(), from}, std::pair{mine->GetVelocity(), velocity}}) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }
}

TEST_F(Mines, AMineIsLaidAtItsVolumeOrAheadOfThePlayersFeetWithoutOne) {
    Player* const player = MakeServerPlayer(1000, {1, 0, 1});
    KX_Msg_MicroMineAtVolume place;
    place.m_uVolumeGUID = 4242;
    // The request holds one GUID of 4 bytes. With 3 bytes it is taken but lays no mine.
    EXPECT_TRUE(Deliver(*player, KX_Msg_MicroMineAtVolume::kMessageID, Encode(place), 3));
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), 0);
    EXPECT_TRUE(Deliver(*player, KX_Msg_MicroMineAtVolume::kMessageID, Encode(place), 4));
    ASSERT_EQ(KX_ServerEntity_MicroMine::GetNumMines(1000), 1);
    Tavik_Hashed_List_It<KX_ServerEntity_MicroMine> it(KX_ServerEntity_MicroMine::s_xList, false);
    KX_ServerEntity_MicroMine* const mine = it.GetCurrent();
    ASSERT_NE(mine, nullptr);
    // No volume with this GUID exists here, so the mine falls back to a place relative to the
    // player. It still keeps the GUID it was asked for.
    EXPECT_EQ(mine->GetPlacementVolume(), 4242u);
    const Tavik_Vector_3 position = mine->GetPosition();
    // From the player at (1, 0, 1) the mine lies at an offset of (0.06, -1.35, 1.4): slightly to
    // the side, 1.35 up and 1.4 ahead.
    EXPECT_NEAR(position.x, 1.06f, 1e-5f);
    EXPECT_NEAR(position.y, -1.35f, 1e-5f);
    EXPECT_NEAR(position.z, 2.4f, 1e-5f);
    ASSERT_NE(mine->GetDynamicObject(), nullptr);
    // The gravity flag has to be off on its dynamic object, or a mine laid at this height would
    // drop away from its place.
    EXPECT_EQ(mine->GetDynamicObject()->GetFlags() & Tavik_Dynamic_Object::FLAG_GRAVITY, 0u) << "it stays put";
}

// ---- The hologram decoy ----

class Decoy : public ServerPlayerWorld {
protected:
    // The first place is where the player goes and the second is where his double goes. The two
    // yaws differ, 0.5 and 1.5, so a mix-up of the two halves shows in the messages.
    static KX_Msg_HoloDecoyRequest Request(uint32_t state, const Tavik_Vector_3& first, const Tavik_Vector_3& second,
                                           float range = 0.0f) {
        KX_Msg_HoloDecoyRequest request;
        request.m_uCode = state;
        request.m_fRange = range;
        request.m_xFirstPosition = first;
        request.m_xFirstEuler = Tavik_Vector_3(0.0f, 0.5f, 0.0f);
        request.m_xSecondPosition = second;
        request.m_xSecondEuler = Tavik_Vector_3(0.0f, 1.5f, 0.0f);
        return request;
    }
};

TEST_F(Decoy, EachStateChangeHidesTeleportsSwitchesKnowledgeAndFireAndAlwaysTellsBothSides) {
    struct Case {
        const char* name;
        // The states seen from the double: 0, he stands in as the player's body while the player
        // is the hologram; 1, he is the hologram left behind; 2, he is off.
        uint32_t from;
        uint32_t to;
        bool teleport;
        // True when the projected state is left for another one: the player takes up the body's
        // crouch again on his way back.
        bool crouchOnReturn;
        bool fireToPlayer;
        // Expected just when projecting starts from off. Going back from the left decoy to
        // projected does not hide the player again.
        bool hiddenSet;
    } cases[] = {
        {"off to projected", 2, 0, true, false, false, true},
        {"projected to left", 0, 1, true, true, true, false},
        {"left to projected (the fire goes back to the body)", 1, 0, true, false, false, false},
        {"projected to off", 0, 2, true, true, true, false},
        {"left to off", 1, 2, false, false, false, false},
        {"projected again", 0, 0, false, false, false, false},
    };
    // Each row gets a player and a double of its own, so state, fire and hiding do not carry over
    // from the row before.
    uint32_t guid = 1000;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Player* const player = MakeServerPlayer(guid++);
        KX_ServerActor_DummyTolvo* const dummy = player->GetDummyTolvo();
        ASSERT_NE(dummy, nullptr);
        // The double is put straight into the starting state, without the player's handling, and
        // then set on fire with 77 as the one to blame, so that the fire can be followed to
        // whoever has it afterwards.
        dummy->ApplyState(row.from, Tavik_Vector_3(5, 0, 5), Tavik_Vector_3());
        dummy->SetFireState(1.0f, 2.0f, 77);
        // Clears the hidden flag first, so that finding it set after the change can be put down to
        // the change itself. The outbox is cleared next for the same reason.
        Deliver(*player, Player::kMessageDecoyVisible, {}, 0);
        Outbox().clear();

        player->ProcessDummyTolvoMode(Request(row.to, {1, 0, 2}, {3, 0, 4}, 45.0f));
        EXPECT_FLOAT_EQ(player->GetDecoyRange(), 45.0f);
        EXPECT_EQ((player->GetStatus() & Player::STATUS_HIDDEN_AS_HOLOGRAM) != 0, row.hiddenSet);
        // The player does not move himself directly but sends a reliable teleport to his own
        // server entity. For "left to off" and "projected again" none may be sent.
        const std::vector<Sent> teleports = SentOf(KX_Msg_Teleport::kMessageID, Route::SERVER_ENTITY);
        ASSERT_EQ(teleports.size(), row.teleport ? 1u : 0u);
        if (row.teleport) {
            EXPECT_EQ(teleports[0].destination, player->GetGuid());
            EXPECT_TRUE(teleports[0].reliable);
            const auto place = teleports[0].As<KX_Msg_Teleport>();
            EXPECT_EQ(place.m_xPosition, (Tavik_Vector_3{1, 0, 2}));
            // Bit 0x80 of the teleport's flags carries the crouch, and must agree with the crouch
            // already set on the player.
            EXPECT_EQ((place.m_ucFlags & 0x80) != 0, row.crouchOnReturn);
            EXPECT_EQ(player->IsCrouched(), row.crouchOnReturn);
        }
        // The fire follows the real body. On leaving the projected state the player takes it over
        // together with its instigator, so a later death is still put down to 77, and the double
        // stops burning.
        EXPECT_EQ(player->IsBurning(), row.fireToPlayer);
        if (row.fireToPlayer) {
            EXPECT_EQ(player->GetFireInstigator(), 77u);
            EXPECT_FALSE(dummy->IsBurning());
        } else {
            EXPECT_EQ(dummy->GetFireInstigator(), 77u) << "the fire stays with the body";
        }
        const std::vector<Sent> twins = SentOf(KX_Msg_DummyTolvo_Mode::kMessageID, Route::CLIENT_ENTITY);
        const std::vector<Sent> toDouble = SentOf(KX_Msg_DummyTolvo_Mode::kMessageID, Route::SERVER_ENTITY);
        // More than one mode message to the clients is allowed, but the first has to come from the
        // player and carry his own place. The double is sent exactly one, with the second place
        // and its yaw of 1.5.
        ASSERT_GE(twins.size(), 1u);
        EXPECT_EQ(twins[0].source, player->GetGuid());
        EXPECT_EQ(twins[0].As<KX_Msg_DummyTolvo_Mode>().m_xPosition, (Tavik_Vector_3{1, 0, 2}));
        ASSERT_EQ(toDouble.size(), 1u);
        EXPECT_EQ(toDouble[0].destination, dummy->GetGuid());
        EXPECT_TRUE(toDouble[0].reliable);
        const auto mode = toDouble[0].As<KX_Msg_DummyTolvo_Mode>();
        EXPECT_EQ(mode.m_uMode, row.to);
        EXPECT_EQ(mode.m_xPosition, (Tavik_Vector_3{3, 0, 4}));
        EXPECT_FLOAT_EQ(mode.m_fYaw, 1.5f);
        EXPECT_EQ(dummy->GetState(), row.to);
        // The player counts as the hologram just while his double stands in as the body, which is
        // state 0.
        EXPECT_EQ(player->IsHoloDecoy(), row.to == DECOY_MODE_BODY);
    }
}

// Starting to project sets the hidden flag, and while it is set the AI hears no steps from the
// player. The owner's message without any payload clears it.
TEST_F(Decoy, AHiddenHologramIsSilentUntilTheOwnerShowsIt) {
    Player* const player = MakeServerPlayer();
    EXPECT_TRUE(player->ShouldMakeMovementNoiseForAI());
    player->ProcessDummyTolvoMode(Request(0, {0, 0, 3}, {0, 0, 0}, 30.0f));
    EXPECT_FALSE(player->ShouldMakeMovementNoiseForAI());
    EXPECT_TRUE(Deliver(*player, Player::kMessageDecoyVisible, {}, 0));
    EXPECT_TRUE(player->ShouldMakeMovementNoiseForAI());
}

TEST_F(Decoy, StatesOutsideTheTableAreIgnored) {
    Player* const player = MakeServerPlayer();
    Outbox().clear();
    // State 3 is the first number past the three known ones. The whole request is dropped, so the
    // range it carries is not stored either and the player keeps his starting range of 30.
    player->ProcessDummyTolvoMode(Request(3, {1, 0, 2}, {3, 0, 4}, 45.0f));
    EXPECT_TRUE(Outbox().empty());
    EXPECT_FLOAT_EQ(player->GetDecoyRange(), 30.0f);
}

TEST_F(Decoy, WalkingBeyondTheRangeFromTheLeftDecoyEndsItWhereEveryoneStands) {
    Player* const player = MakeServerPlayer(1000, {0, 0, 0});
    // This request sets the range to 30. The double is then moved directly, which places the left
    // decoy a hair inside or outside that distance without any message of its own.
    player->ProcessDummyTolvoMode(Request(0, {0, 0, 0}, {0, 0, 0}, 30.0f));
    player->GetDummyTolvo()->ApplyState(DECOY_MODE_HOLOGRAM, Tavik_Vector_3(0, 0, 29.99f), Tavik_Vector_3());
    Outbox().clear();
    Step(*player, 0.1f);
    EXPECT_TRUE(SentOf(KX_Msg_DummyTolvo_Mode::kMessageID).empty()) << "inside the range";
    player->GetDummyTolvo()->ApplyState(DECOY_MODE_HOLOGRAM, Tavik_Vector_3(0, 0, 30.01f), Tavik_Vector_3());
    Step(*player, 0.1f);
    const std::vector<Sent> told = SentOf(KX_Msg_DummyTolvo_Mode::kMessageID, Route::SERVER_ENTITY);
    ASSERT_EQ(told.size(), 1u);
    // Going beyond the range sends the double to state 2 at the place where he already is. As in
    // the "left to off" change, the player is not teleported.
    EXPECT_EQ(told[0].As<KX_Msg_DummyTolvo_Mode>().m_uMode, 2u);
    EXPECT_EQ(told[0].As<KX_Msg_DummyTolvo_Mode>().m_xPosition, (Tavik_Vector_3{0, 0, 30.01f})) << "nobody moves";
    EXPECT_TRUE(SentOf(KX_Msg_Teleport::kMessageID, Route::SERVER_ENTITY).empty());
    EXPECT_EQ(player->GetDummyTolvo()->GetState(), 2u);
}

TEST_F(Decoy, TheDoublesDeathAndTheOwnersEndFlickerOnceThenReturnThePlayerToHisBody) {
    Player* const player = MakeServerPlayer(1000, {0, 0, 0});
    KX_ServerActor_DummyTolvo* const dummy = player->GetDummyTolvo();
    player->ProcessDummyTolvoMode(Request(0, {0, 0, 3}, {0, 0, 0}, 30.0f));
    // Moves the hologram away from the body, so that the return to (0, 0, 0) can be told from
    // staying in place.
    player->SetPosition(Tavik_Vector_3(0, 0, 3));
    Outbox().clear();

    KX_Msg_Damage kill;
    kill.m_fTotalDamage = 500.0f;
    // The death starts the flicker. The owner's end message right after it arrives while the
    // flicker runs and must not start or announce a second one, so the two messages counted below
    // belong to a single flicker.
    dummy->MakeDeadByMessage(&kill);
    EXPECT_TRUE(Deliver(*player, Player::kMessageDecoyEnd, {}, 0));
    EXPECT_FLOAT_EQ(player->GetDecoyFlickerTime(), 0.75f);
    const std::vector<Sent> flickers = SentOf(Player::kMessageDecoyEnd);
    ASSERT_EQ(flickers.size(), 2u) << "one flicker for the owner and the double's twins";
    EXPECT_EQ(flickers[0].route, Route::PLAYER_MACHINE);
    EXPECT_EQ(flickers[1].route, Route::CLIENT_ENTITY);
    // The clients' copy is sent in the double's name, since it is his twins that have to flicker.
    EXPECT_EQ(flickers[1].source, dummy->GetGuid());

    // 0.5 s is short of the 0.75 s flicker, so nothing happens yet; 0.3 s more makes 0.8 s, and
    // the return follows with the double switched off.
    Step(*player, 0.5f);
    EXPECT_TRUE(SentOf(KX_Msg_Teleport::kMessageID, Route::SERVER_ENTITY).empty());
    Step(*player, 0.3f);
    const std::vector<Sent> teleports = SentOf(KX_Msg_Teleport::kMessageID, Route::SERVER_ENTITY);
    ASSERT_EQ(teleports.size(), 1u) << "back to the body";
    EXPECT_EQ(teleports[0].As<KX_Msg_Teleport>().m_xPosition, (Tavik_Vector_3{0, 0, 0}));
    EXPECT_EQ(dummy->GetState(), 2u);
}

TEST_F(Decoy, WhileProjectedOnlyWhatHurtsTheBodyReachesThePlayer) {
    Player* const player = MakeServerPlayer();
    KX_ServerActor_DummyTolvo* const dummy = player->GetDummyTolvo();
    player->ProcessDummyTolvoMode(Request(0, {0, 0, 3}, {0, 0, 0}, 30.0f));
    KX_Msg_Damage hit;
    hit.m_fTotalDamage = 10.0f;
    hit.m_iBoneId = 2;
    const std::vector<uint8_t> bytes = Encode(hit);
    // The hit goes to the player's own GUID while he is the hologram. It is taken as handled but
    // costs him nothing.
    EXPECT_TRUE(Deliver(*player, KX_Msg_Damage::kMessageID, bytes, 48, 5001));
    EXPECT_FLOAT_EQ(player->GetHealth(), 100.0f) << "the hologram is not hurt";

    // Built by hand because Deliver always addresses the player, and this hit has to reach the
    // double. The same message is used again further down, so its data is kept in a vector that
    // lives to the end of the test.
    Tavik_Message message;
    message.m_usID = KX_Msg_Damage::kMessageID;
    message.m_uSource = 5001;
    message.m_uDestination = dummy->GetGuid();
    message.m_uSize = 48;
    std::vector<uint8_t> data = bytes;
    message.m_pData = data.data();
    EXPECT_TRUE(dummy->HandleMessage(&message));
    // The 10 points go through the double to the player, 100 - 10 = 90, and the double's own
    // health stays full.
    EXPECT_FLOAT_EQ(player->GetHealth(), 90.0f) << "the body's hurt is the player's";
    EXPECT_FLOAT_EQ(dummy->GetHealth(), 100.0f);

    // With the double as the left hologram the same hit changes neither health, so the player
    // stays at 90.
    dummy->ApplyState(DECOY_MODE_HOLOGRAM, Tavik_Vector_3(), Tavik_Vector_3());
    EXPECT_TRUE(dummy->HandleMessage(&message));
    EXPECT_FLOAT_EQ(player->GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(dummy->GetHealth(), 100.0f) << "the left decoy takes no harm from hits";
}

// ---- The rifle's volume and the chips ----

TEST_F(Decoy, AStoryPlayerHasARifleVolumeThatThePlantMovesAndOpens) {
    Player* const player = MakeServerPlayer(1000, {0, 0, 0});
    // The volume is found by the GUID the player holds. It exists as soon as he is made, and his
    // machine is told its GUID once, so that both sides mean the same volume.
    auto* const volume = KX_ServerEntity_BiochipPlacementVolume::s_xList.FindObject(player->GetDodezaVolumeGUID(), false);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetChipType(), KX_ServerEntity_BiochipPlacementVolume::kChipDodeza);
    const std::vector<Sent> told = SentOf(Player::kMessageRifleVolume, Route::PLAYER_MACHINE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].Word(0), volume->GetGuid());

    // The GUID is the same as the first player's, so making a player does not always add a volume;
    // a second one would leave the level with two places for one rifle.
    Player* const again = MakeServerPlayer(1001);
    EXPECT_EQ(again->GetDodezaVolumeGUID(), volume->GetGuid()) << "a player made again takes the level's volume";

    // Planting moves the existing volume to the spot and makes it usable; no new volume is made.
    player->PlantDodezaAtPosition(Tavik_Vector_3(0, 0, 2), 0.0f);
    EXPECT_EQ(volume->GetPosition(), (Tavik_Vector_3{0, 0, 2}));
    EXPECT_TRUE(volume->IsUsableActive());

    // The news goes to the client twins with the chip's number as its first word.
    player->FryChip(1);
    const std::vector<Sent> fried = SentOf(Player::kMessageChipsFried, Route::CLIENT_ENTITY);
    ASSERT_EQ(fried.size(), 1u);
    EXPECT_EQ(fried[0].Word(0), 1u);
}

// ---- What passes through the server half ----

class Relays : public ServerPlayerWorld {};

TEST_F(Relays, OwnerBoundMessagesGoOnToHisMachineAsTheyCameAndOthersKindsNewsIsSwallowed) {
    Player* const player = MakeServerPlayer(1000);
    // Eight distinct bytes, so that a message which is cut, reordered or rebuilt on its way
    // through does not compare equal.
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const uint16_t id : {0x8002, 0x8003, 0x8004, 0x8008, 0x8017, 0x801D, 0x8021, 0x8022, 0x8027, 0x8028, 0x8029,
                              0x802C, 0x8032, 0x8033, 0x8034, 0x8096}) {
        SCOPED_TRACE(id);
        Outbox().clear();
        // The source 77 is neither the player nor his owner; the messages are passed on whoever
        // sent them. They are sent on as unreliable.
        EXPECT_TRUE(Deliver(*player, id, payload, 8, 77));
        const std::vector<Sent> passed = SentOf(id, Route::PLAYER_MACHINE);
        ASSERT_EQ(passed.size(), 1u);
        EXPECT_EQ(passed[0].data, payload);
        EXPECT_FALSE(passed[0].reliable);
    }
    // These two are reported as handled and send nothing at all, neither to the owner nor to the
    // twins.
    for (const uint16_t id : {0x8015, 0x808B}) {
        SCOPED_TRACE(id);
        Outbox().clear();
        EXPECT_TRUE(Deliver(*player, id, payload, 8, 77));
        EXPECT_TRUE(Outbox().empty());
    }
}

TEST_F(Relays, ADestroyWaitsThreeSecondsWhileAFarMachineListensAndTheUpdateSaysSo) {
    Player* const near = MakeServerPlayer(1000);
    EXPECT_TRUE(Deliver(*near, Tavik_Entity::kMessageDestroy, {}, 0));
    EXPECT_TRUE(near->IsDestroyed()) << "with no external network, at once";

    // The flag is static and shared with other tests, so the value found here is kept to be put
    // back at the end.
    const bool saved = Tavik_Network::s_bExternalNetworkActive;
    Tavik_Network::s_bExternalNetworkActive = true;
    Player* const far = MakeServerPlayer(1001);
    EXPECT_TRUE(Deliver(*far, Tavik_Entity::kMessageDestroy, {}, 0));
    EXPECT_FALSE(far->IsDestroyed());
    EXPECT_TRUE(far->IsDestroyPending());
    Outbox().clear();
    // While the destroy is pending the player still sends updates, and a flag in them lets the far
    // machines know that he is about to go.
    far->MakeClientUpdateMessage();
    const std::vector<Sent> updates = SentOf(KX_Message_Tolvo_ClientUpdate::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_NE(updates[0].As<KX_Message_Tolvo_ClientUpdate>().m_usFlags & KX_Message_Tolvo_ClientUpdate::FLAG_DESTROY_PENDING, 0u);
    // 2.9 s is just short of the three seconds, and 0.2 s more makes 3.1 s, which is past them.
    Step(*far, 2.9f);
    EXPECT_FALSE(far->IsDestroyed());
    Step(*far, 0.2f);
    EXPECT_TRUE(far->IsDestroyed());
    Tavik_Network::s_bExternalNetworkActive = saved;
}

TEST_F(Relays, RidingAParentIsLeftToTheClientTwinsWhichAreToldWhereAndWhenItEnds) {
    Player* const player = MakeServerPlayer(1000, {1, 2, 3});
    Tavik_Matrix_3x3 turned;
    turned.FromEuler(Tavik_Euler_3(0.0f, 0.5f, 0.0f));
    Outbox().clear();
    // The place is relative to the parent. The server sets its flag and passes the place on, but
    // leaves its own world position as it was, so code that reads that position during a ride does
    // not see the ride.
    player->UseParentRelativeDynamics(4242, turned, Tavik_Vector_3(0.5f, -1.0f, 2.0f));
    EXPECT_NE(player->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_PARENT_RELATIVE, 0u);
    EXPECT_EQ(player->GetPosition(), (Tavik_Vector_3{1, 2, 3})) << "the server does not move him into the ride";
    const std::vector<Sent> rides = SentOf(KX_Msg_RideParent::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(rides.size(), 1u);
    const KX_Msg_RideParent ride = rides[0].As<KX_Msg_RideParent>();
    EXPECT_EQ(ride.m_uParentGuid, 4242u);
    EXPECT_EQ(ride.m_xPosition, (Tavik_Vector_3{0.5f, -1.0f, 2.0f}));
    // The size is part of the message's layout, which both sides have to agree on.
    EXPECT_EQ(rides[0].data.size(), 52u);
    player->StopUsingParentRelativeDynamics();
    EXPECT_EQ(player->GetPhysicalObjectFlags() & KX_ServerEntity_PhysicalObject::FLAG_PARENT_RELATIVE, 0u);
    EXPECT_EQ(SentOf(Player::kMessageStopRiding, Route::CLIENT_ENTITY).size(), 1u);
}

// Each bad message below has its full size, so it is turned down for its values and not for being
// short. The handler still returns true, and the proof lies in what did not change.
TEST_F(Relays, MessagesThatAreNotNumbersMoveNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Player* const player = MakeServerPlayer(1000, {0, 0, 0});
    auto* const volume = KX_ServerEntity_BiochipPlacementVolume::s_xList.FindObject(player->GetDodezaVolumeGUID(), false);
    ASSERT_NE(volume, nullptr);
    const Tavik_Vector_3 volumeBefore = volume->GetPosition();
    KX_Msg_PlantDodeza plant;
    plant.m_xSpot = Tavik_Vector_3(nan, 0.0f, 1.0f);
    EXPECT_TRUE(Deliver(*player, KX_Msg_PlantDodeza::kMessageID, Encode(plant), KX_Msg_PlantDodeza::kDataSize));
    // The spot is made good again, so the infinite yaw is the one bad value left in the second
    // request.
    plant.m_xSpot = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    plant.m_fYaw = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(Deliver(*player, KX_Msg_PlantDodeza::kMessageID, Encode(plant), KX_Msg_PlantDodeza::kDataSize));
    EXPECT_EQ(volume->GetPosition(), volumeBefore);

    KX_Msg_MineLaunch spread;
    spread.m_xVelocity = Tavik_Vector_3(0.0f, nan, 1.0f);
    spread.m_uMineCount = 3;
    EXPECT_TRUE(Deliver(*player, KX_Msg_MineLaunch::kMessageID, Encode(spread), KX_Msg_MineLaunch::kDataSize));
    EXPECT_FALSE(player->IsMineSpreadPending());

    Outbox().clear();
    KX_Msg_HoloDecoyRequest decoy;
    decoy.m_uCode = 1;
    decoy.m_fRange = 20.0f;
    // The bad number sits in the double's place and not in the player's. The request must be
    // dropped whole, before the player is moved or a mode message is sent.
    decoy.m_xSecondPosition = Tavik_Vector_3(nan, 0.0f, 0.0f);
    EXPECT_TRUE(Deliver(*player, KX_Msg_HoloDecoyRequest::kMessageID, Encode(decoy), KX_Msg_HoloDecoyRequest::kDataSize));
    EXPECT_TRUE(SentOf(KX_Msg_DummyTolvo_Mode::kMessageID).empty());

    const Tavik_Vector_3 before = player->GetPosition();
    // The respawn's first float is not a number and the remaining 20 bytes are zero. One bad value
    // is enough: the player stays where he is and no respawn is passed on to the clients.
    std::vector<uint8_t> respawn(24, 0);
    Tavik_DataWriter writer(respawn.data(), 24);
    writer.WriteFloat(nan);
    EXPECT_TRUE(Deliver(*player, Player::kMessageRespawn, respawn, 24));
    EXPECT_EQ(player->GetPosition(), before);
    EXPECT_TRUE(SentOf(Player::kMessageRespawn).empty());
}

}  // namespace KX_ServerActor_Player_Abilities_test_scope
}  // namespace
