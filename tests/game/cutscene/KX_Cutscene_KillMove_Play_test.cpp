// A kill move played as the game plays it, in a world of real bodies: the attacker's server half tries
// it against the victim where it stands (the attacker's character, the victim's skin, the attacker's
// standing room at the end and the free places for the camera, all asked of the world itself), the play
// message reaches the attacker's character, which starts the scene placed at the victim with the camera
// shots the server chose, and its updates carry the scene's camera to the player's view.
#include "game/cutscene/KX_Cutscene_KillMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"
#include "game/cutscene/KX_Msg_KillMove_Play.h"
#include "game/player/KX_ClientActor_Player.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/engine/render/CameraAtOrigin.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/ServerPlayerSupport.h"

namespace {
namespace KX_Cutscene_KillMove_Play_test_scope {

using namespace server_player_test;
using KillMove = KX_Cutscene_KillMove;

constexpr uint32_t kAttacker = 1000;
constexpr uint32_t kVictim = 5401;
constexpr float kHalfPi = 1.5707963f;
const Tavik_Vector_3 kVictimPlace(10.0f, 0.0f, 20.0f);
// The attacker's clip keeps his root 0.8 along x: facing the victim's way (turned a quarter, x to -z),
// he ends 0.8 short of the victim along z.
const Tavik_Vector_3 kEndPoint(10.0f, 0.0f, 19.2f);
const Tavik_Vector_3 kAway(50.0f, 0.0f, 50.0f);
// The camera's places in the scene's own frame: shot 0 from either side, shot 1 from behind.
const Tavik_Vector_3 kCandidates[] = {{3.0f, -2.0f, 0.0f}, {-3.0f, -2.0f, 0.0f}, {0.0f, -2.0f, -4.0f}};

// A quarter turn about y: the frame's x goes to -z, its z to +x.
Tavik_Matrix_3x3 QuarterTurn() {
    Tavik_Matrix_3x3 turn;
    turn.SetColumn(0, Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    turn.SetColumn(2, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    return turn;
}
Tavik_Vector_3 InWorld(const Tavik_Vector_3& local) { return QuarterTurn() * local + kVictimPlace; }

Tavik_Cutscene_Track* Track(const Tavik_Vector_3& from, const Tavik_Vector_3& to, float start, float end) {
    auto* const track = new Tavik_Cutscene_Track();
    const Tavik_Vector_3 points[] = {from, to};
    EXPECT_TRUE(track->SetPoints(2, points));
    track->m_pfTimes[0] = start;
    track->m_pfTimes[1] = end;
    track->CalculateLengths();
    return track;
}

void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// A block of the given half size (and reaching from top to bottom about its place, y pointing down) that
// the dynamics test every placement against (a pusher: a level's static set is closed once built).
class Block {
public:
    Block(const Tavik_Vector_3& at, float halfWidth, float top, float bottom)
        : m_xShape(-halfWidth, halfWidth, top, bottom, -halfWidth, halfWidth) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxBlock, TAVIK_DYNAMIC_BLOCK_PUSHER);
        EXPECT_NE(m_pxBlock, nullptr);
        if (m_pxBlock != nullptr) {
            m_pxBlock->SetCollisionObject(&m_xShape);
            m_pxBlock->SetPosition(at);
        }
    }
    ~Block() {
        if (m_pxBlock != nullptr) {
            Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxBlock);
        }
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

private:
    Tavik_Collision_Box m_xShape;
    Tavik_Dynamic_Object* m_pxBlock = nullptr;
};

// The attacker (server half and local player 0's character, on one console), a soldier to finish off
// standing at (10, 0, 20) facing +x, and the kill move "km_world" loaded with the level: the attacker
// and the victim standing in it, a camera with two shots (two candidate places, then one) and the
// camera's target.
class KillMoveInTheWorld : public ServerPlayerWorld {
protected:
    class Attacker : public KX_ClientActor_Player {
    public:
        Attacker() : KX_ClientActor_Player(0, Tavik_GetHashID("km_attacker")) {}
        // What his wall detection found: the wall's normal, out towards him.
        void FacingWall(const Tavik_Vector_3& normal) { m_xWallData.m_xNormal = normal; }
    };

    void SetUp() override {
        ServerPlayerWorld::SetUp();
        m_xCamera.emplace();
        Tavik_Animation_System::Initialise();
        ASSERT_NE(actor_world::MakeOneBoneSkin("km_attacker"), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("km_victim"), nullptr);
        ASSERT_NE(animation_play_test::AnimationRegistryTest::MakeClip("km_strike", 1.0f, 0.0f, 1, {.positionScale = 0.8f}),
                  nullptr);
        // The attacker's server half stands well away: his own body is not in his way.
        m_pxServerPlayer = MakeServerPlayer(kAttacker, kAway);
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = kAttacker;
        m_pxPlayer = new Attacker();
        Tavik_Entity_System::NextClientGuid = waiting;
        ASSERT_EQ(m_pxPlayer->GetGuid(), kAttacker);

        // The server half stands a little off and unturned: where the body stands and faces is the one
        // that counts.
        m_pxVictim = MakeNPC(kVictim, kVictimPlace + Tavik_Vector_3(2.0f, 0.0f, 0.0f));
        Tavik_Entity_System::NextClientGuid = kVictim;
        m_pxVictimBody = new KX_ClientEntity_Actor();
        m_pxVictimBody->Initialise(kVictimPlace, kHalfPi, 100.0f, Tavik_GetHashID("km_victim"));
        Tavik_Entity_System::NextClientGuid = waiting;

        m_pxKillMove = new KillMove(Tavik_String("km_world"), 0);
        ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(m_pxKillMove));
        Stage(*m_pxKillMove);
        Tavik_Random::Initialise();
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        KX_ClientActor_Player::DeleteAll();
        Tavik_Animation_System::Reset();
        m_xCamera.reset();
        ServerPlayerWorld::TearDown();
    }

    static void Stage(KillMove& killMove) {
        ASSERT_TRUE(killMove.m_xSkinNames.Resize(2));
        killMove.m_xSkinNames.m_pxEntries[0].Set("km_attacker");
        killMove.m_xSkinNames.m_pxEntries[1].Set("km_victim");
        ASSERT_TRUE(killMove.m_xAnimationNames.Resize(1));
        killMove.m_xAnimationNames.m_pxEntries[0].Set("km_strike");
        killMove.SetDuration(1.0f);
        ASSERT_TRUE(killMove.AllocateSlots(4, 0));
        const struct {
            const char* name;
            int32_t skin;
            int32_t animation;
        } participants[] = {{"player", 0, 0}, {"victim0", 1, -1}};
        for (const auto& who : participants) {
            auto* const actor = static_cast<KX_Cutscene_KillMove_HierActor*>(KillMove::AllocateHierActor(&killMove));
            actor->m_xName.Set(who.name);
            actor->m_iSkinIndex = who.skin;
            actor->m_iAnimationIndex = who.animation;
            ASSERT_TRUE(actor->AllocateTracks(1));
            ASSERT_TRUE(actor->AddTrack(Track({0, 0, 0}, {0, 0, 0}, 0.0f, 1.0f)));
            ASSERT_TRUE(killMove.AddActor(actor));
        }
        auto* const camera = new Tavik_ClientCutscene_Actor_Camera(&killMove);
        camera->m_xName.Set("camera");
        camera->m_xTargetName.Set("target");
        ASSERT_TRUE(camera->AllocateTracks(2));
        ASSERT_TRUE(camera->AddTrack(Track({5, -2, 0}, {5, -2, 1}, 0.0f, 0.5f)));
        ASSERT_TRUE(camera->AddTrack(Track({0, -2, -5}, {1, -2, -5}, 0.5f, 1.0f)));
        ASSERT_TRUE(killMove.AddActor(camera));
        auto* const target = new Tavik_Cutscene_Actor_CameraTarget(&killMove);
        target->m_xName.Set("target");
        ASSERT_TRUE(target->AllocateTracks(1));
        ASSERT_TRUE(target->AddTrack(Track({0, -1, 0}, {0, -1, 0}, 0.0f, 1.0f)));
        ASSERT_TRUE(killMove.AddActor(target));
        const uint16_t counts[] = {2, 1};
        ASSERT_TRUE(killMove.SetCameraShots(counts, 2, kCandidates));
    }
    Tavik_ClientCutscene_Actor_Camera* Camera() const {
        return static_cast<Tavik_ClientCutscene_Actor_Camera*>(m_pxKillMove->GetActor(2));
    }
    // Where the shared generator's next draw starts shot 0's visit (the order of draws is the game's).
    static uint32_t FirstVisited() {
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        return copy.Step() % 2;
    }

    std::optional<OneCameraAtOrigin> m_xCamera;
    KX_ServerActor_Player* m_pxServerPlayer = nullptr;
    Attacker* m_pxPlayer = nullptr;
    level_logic_test::ListeningNPC* m_pxVictim = nullptr;
    KX_ClientEntity_Actor* m_pxVictimBody = nullptr;
    KillMove* m_pxKillMove = nullptr;
};

TEST_F(KillMoveInTheWorld, TheServersTryStartsTheSceneOnTheAttackersCharacterWhichCarriesItsCameraToTheView) {
    const uint32_t drawn = FirstVisited();
    ASSERT_TRUE(m_pxKillMove->TryAndPlay(m_pxVictim, kAttacker, 0, false));
    const std::vector<Sent> plays = SentOf(KillMove::kMessagePlay, Route::CLIENT_ENTITY);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].source, kAttacker);
    const auto play = plays[0].As<KX_Msg_KillMove_Play>();
    EXPECT_EQ(play.m_uVictimGUID, kVictim);
    EXPECT_EQ(play.m_ucCamerasDisabled, 0);
    ASSERT_EQ(play.m_uShotCount, 2u);
    EXPECT_EQ(play.m_ausShots[0], drawn) << "nothing in the way of the place drawn";
    EXPECT_EQ(play.m_ausShots[1], 2u);

    // The message reached the attacker's character, which started the scene at the victim.
    ASSERT_TRUE(m_pxKillMove->IsPlaying());
    EXPECT_FALSE(m_pxKillMove->TryAndPlay(m_pxVictim, kAttacker, 0, false)) << "not twice at once";
    EXPECT_EQ(SentOf(KillMove::kMessagePlay).size(), 1u);
    EXPECT_EQ(m_pxKillMove->GetAttackerGuid(), kAttacker);
    EXPECT_EQ(m_pxKillMove->GetVictimGuid(), kVictim);
    EXPECT_TRUE(m_pxKillMove->UsesCamera()) << "local player 0 on one screen";
    ExpectNear(m_pxKillMove->GetFramePosition(), kVictimPlace, "the frame stands at the victim");
    ExpectNear(m_pxKillMove->GetFrameOrientation().GetColumn(2), {1, 0, 0}, "facing his way");
    // Each shot's camera track starts from the place the server chose for it.
    Tavik_Vector_3 start;
    Camera()->GetTrack(0)->GetPositionFromTime(0.0f, &start, nullptr);
    ExpectNear(start, kCandidates[drawn], "shot 0");
    Camera()->GetTrack(1)->GetPositionFromTime(0.5f, &start, nullptr);
    ExpectNear(start, kCandidates[2], "shot 1");

    // The character's update runs the scene: the camera looks from the chosen place at its target, in
    // the world, and the view is the camera's.
    const float savedStep = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 0.0f;
    m_pxPlayer->Update();
    const Tavik_Vector_3 eye = InWorld(kCandidates[drawn]);
    const Tavik_Vector_3 target = InWorld({0, -1, 0});
    ExpectNear(Camera()->GetPosition(), eye, "the camera in the world");
    Tavik_Vector_3 look = target - eye;
    look.Normalise();
    ExpectNear(Camera()->GetOrientation().GetColumn(2), look, "looking at the target");
    ExpectNear(Tavik_Camera::s_axCameraStorage[0].m_xPosition, eye, "the view's place");
    ExpectNear(Tavik_Camera::s_axCameraStorage[0].m_xOrientation.GetColumn(2), look, "the view's way");
    ExpectNear(m_pxKillMove->GetActor(0)->GetPosition(), kVictimPlace, "the attacker's actor at the frame's origin");

    // Into the second shot, and on to the end, which gives the view back.
    Tavik_Timers::s_fGameTime = 0.6f;
    m_pxPlayer->Update();
    ExpectNear(Tavik_Camera::s_axCameraStorage[0].m_xPosition, Camera()->GetPosition(), "the second shot");
    EXPECT_GT((Camera()->GetPosition() - eye).Length(), 1.0f);
    Tavik_Timers::s_fGameTime = 0.5f;
    m_pxPlayer->Update();
    m_pxPlayer->Update();
    Tavik_Timers::s_fGameTime = savedStep;
    EXPECT_FALSE(m_pxKillMove->IsPlaying());
    EXPECT_FALSE(KillMove::IsCameraDisabled());
}

// With cameras disabled (the second round of the player's search) the view stays the player's while the
// scene plays, and the scene's camera still follows its target.
TEST_F(KillMoveInTheWorld, WithoutItsCameraTheSceneLeavesTheViewAlone) {
    KillMove::DisableCamera(true);
    ASSERT_TRUE(m_pxKillMove->TryAndPlay(m_pxVictim, kAttacker, 0, false));
    const std::vector<Sent> plays = SentOf(KillMove::kMessagePlay, Route::CLIENT_ENTITY);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].As<KX_Msg_KillMove_Play>().m_ucCamerasDisabled, 1);
    ASSERT_TRUE(m_pxKillMove->IsPlaying());
    EXPECT_FALSE(m_pxKillMove->UsesCamera());
    const Tavik_Vector_3 view(7.0f, 7.0f, 7.0f);
    Tavik_Camera::s_axCameraStorage[0].m_xPosition = view;
    m_pxPlayer->Update();
    EXPECT_EQ(Tavik_Camera::s_axCameraStorage[0].m_xPosition, view);
    Tavik_Vector_3 look = InWorld({0, -1, 0}) - Camera()->GetPosition();
    look.Normalise();
    ExpectNear(Camera()->GetOrientation().GetColumn(2), look, "the scene's camera still aims");
    m_pxKillMove->Abandon();
    EXPECT_FALSE(KillMove::IsCameraDisabled());
}

// A kill move against a wall (type 2) is placed at the victim facing into the wall the attacker's
// character found, whichever way the victim itself faces.
TEST_F(KillMoveInTheWorld, AWallKillMoveFacesIntoTheWallTheAttackerFound) {
    m_pxKillMove->SetKillMoveType(KillMove::kTypeWall);
    m_pxPlayer->FacingWall(Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(m_pxKillMove->TryAndPlay(m_pxVictim, kAttacker, KillMove::kTypeWall, false));
    ASSERT_TRUE(m_pxKillMove->IsPlaying());
    ExpectNear(m_pxKillMove->GetFramePosition(), kVictimPlace, "at the victim");
    ExpectNear(m_pxKillMove->GetFrameOrientation().GetColumn(2), {0, 0, -1}, "into the wall");
    m_pxKillMove->Abandon();
}

// What the world answers decides the try: who attacks, what the victim wears, whether the attacker has
// room to stand at the end (the point raised a hundredth at a time, at most 0.14), and where a camera
// has room.
TEST_F(KillMoveInTheWorld, TheWorldDecidesWhetherItPlays) {
    enum Standing { NOBODY, THE_ATTACKER, A_STRANGER };
    const struct Case {
        const char* name;
        uint32_t type;
        uint32_t requested;
        uint32_t attacker;
        uint32_t victimSkin;
        // A slab under the end point whose top reaches this far into the attacker's box (0: none).
        float intrusion;
        Standing atEnd;
        bool blockShotOne;
        bool camerasDisabled;
        bool plays;
        // The victim is the attacker's own server half: a physical object that is no NPC.
        bool victimIsNoNPC = false;
    } cases[] = {
        {"an open floor", 0, 0, kAttacker, 0, 0.0f, NOBODY, false, false, true},
        {"no character of that player", 0, 0, kAttacker + 1, 0, 0.0f, NOBODY, false, false, false},
        {"no player at all", 0, 0, KillMove::kNoGuid, 0, 0.0f, NOBODY, false, false, false},
        {"type 0 on a victim that is no NPC", 0, 0, kAttacker, 0, 0.0f, NOBODY, false, false, true, true},
        {"type 4 asked for any move, on a victim that is no NPC", 4, 0, kAttacker, 0, 0.0f, NOBODY, false, false, false, true},
        {"a type 0 move asked for as type 3", 0, 3, kAttacker, 0, 0.0f, NOBODY, false, false, false},
        {"type 4 asked for any move, on a marine", 4, 0, kAttacker, Tavik_GetHashID("rivu_marine"), 0.0f, NOBODY, false, false,
         false},
        {"type 4 asked for any move, on a sailor", 4, 0, kAttacker, Tavik_GetHashID("Rivu_Sailor"), 0.0f, NOBODY, false, false,
         false},
        {"type 4 asked for any move, on another soldier", 4, 0, kAttacker, Tavik_GetHashID("rivu_sniper"), 0.0f, NOBODY, false,
         false, true},
        {"type 4 asked for by its type, on a marine", 4, 4, kAttacker, Tavik_GetHashID("rivu_marine"), 0.0f, NOBODY, false,
         false, true},
        {"room 0.05 higher", 0, 0, kAttacker, 0, 0.045f, NOBODY, false, false, true},
        {"room only 0.15 higher", 0, 0, kAttacker, 0, 0.145f, NOBODY, false, false, false},
        {"type 2 needs no room", 2, 2, kAttacker, 0, 0.145f, NOBODY, false, false, true},
        {"the attacker himself where he ends", 0, 0, kAttacker, 0, 0.0f, THE_ATTACKER, false, false, true},
        {"someone else where he ends", 0, 0, kAttacker, 0, 0.0f, A_STRANGER, false, false, false},
        {"no room for the second shot", 0, 0, kAttacker, 0, 0.0f, NOBODY, true, false, false},
        {"no room, but no cameras either", 0, 0, kAttacker, 0, 0.0f, NOBODY, true, true, true},
    };
    KX_ServerActor_NPC* const stranger = MakeNPC(kVictim + 1, kAway + Tavik_Vector_3(10.0f, 0.0f, 0.0f));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        KillMove::DisableCamera(row.camerasDisabled);
        m_pxKillMove->SetKillMoveType(row.type);
        m_pxVictim->SetSkin(row.victimSkin);
        // y points down: the slab's top is the intrusion above the end point. Boxes that touch count as
        // in each other's way, so it is narrower than the gap between the end point and the victim.
        std::optional<Block> slab;
        if (row.intrusion > 0.0f) {
            slab.emplace(kEndPoint, 0.35f, -row.intrusion, 1.0f);
        }
        std::optional<Block> wall;
        if (row.blockShotOne) {
            wall.emplace(InWorld(kCandidates[2]), 1.0f, -1.0f, 1.0f);
        }
        if (row.atEnd == THE_ATTACKER) {
            m_pxServerPlayer->TeleportTo(kEndPoint, Tavik_Matrix_3x3());
        } else if (row.atEnd == A_STRANGER) {
            stranger->TeleportTo(kEndPoint, Tavik_Matrix_3x3());
        }
        const KX_ServerEntity_PhysicalObject* const victim =
            row.victimIsNoNPC ? static_cast<KX_ServerEntity_PhysicalObject*>(m_pxServerPlayer) : m_pxVictim;
        EXPECT_EQ(m_pxKillMove->TryAndPlay(victim, row.attacker, row.requested, true), row.plays);
        m_pxServerPlayer->TeleportTo(kAway, Tavik_Matrix_3x3());
        stranger->TeleportTo(kAway + Tavik_Vector_3(10.0f, 0.0f, 0.0f), Tavik_Matrix_3x3());
    }
    KillMove::DisableCamera(false);
}

// A candidate with no room for the camera is passed over for the next, wrapping round the shot's list.
// The candidates stand about the victim turned with its heading alone: a victim without a body of its
// own, leaning on its side, places them as if upright.
TEST_F(KillMoveInTheWorld, ACameraPlaceWithoutRoomIsPassedOver) {
    const uint32_t drawn = FirstVisited();
    {
        Block wall(InWorld(kCandidates[drawn]), 1.0f, -1.0f, 1.0f);
        ASSERT_TRUE(m_pxKillMove->TryAndPlay(m_pxVictim, kAttacker, 0, true));
        EXPECT_EQ(m_pxKillMove->GetChosenCandidates()[0], 1u - drawn);
        EXPECT_TRUE(SentOf(KillMove::kMessagePlay).empty());
    }
    // Bodiless, facing +x and rolled a quarter onto its side.
    const Tavik_Vector_3 place(30.0f, 0.0f, 0.0f);
    KX_ServerActor_NPC* const leaning = MakeNPC(kVictim + 2, place);
    Tavik_Matrix_3x3 roll;
    roll.SetColumn(0, Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    roll.SetColumn(1, Tavik_Vector_3(-1.0f, 0.0f, 0.0f));
    leaning->SetOrientation(QuarterTurn() * roll);
    const uint32_t drawnAgain = FirstVisited();
    Block wall(QuarterTurn() * kCandidates[drawnAgain] + place, 1.0f, -1.0f, 1.0f);
    ASSERT_TRUE(m_pxKillMove->TryAndPlay(leaning, kAttacker, 0, true));
    EXPECT_EQ(m_pxKillMove->GetChosenCandidates()[0], 1u - drawnAgain);
}

// A play message whose victim's body has gone since the server's try starts nothing on the client.
TEST_F(KillMoveInTheWorld, APlayWhoseVictimsBodyWentStartsNothing) {
    m_pxKillMove->Abandon();
    EXPECT_FALSE(m_pxKillMove->IsFinished()) << "an idle kill move has nothing to abandon";
    m_pxVictimBody->SetAsDestroyed();
    ASSERT_TRUE(m_pxKillMove->TryAndPlay(m_pxVictim, kAttacker, 0, false));
    ASSERT_EQ(SentOf(KillMove::kMessagePlay, Route::CLIENT_ENTITY).size(), 1u);
    EXPECT_FALSE(m_pxKillMove->IsPlaying());
    EXPECT_EQ(m_pxKillMove->GetVictimGuid(), KillMove::kNoGuid);
}

}  // namespace KX_Cutscene_KillMove_Play_test_scope
}  // namespace
