// Kill moves: which kill move fits a victim where it stands (over a scripted world), the play message it
// sends, its chunk payload in every version, the play data a client accepts, the frame it is played in,
// its actor GUID range, and its end: the victim killed for its attacker, the attacker moved and paid.
#include "game/cutscene/KX_Cutscene_KillMove.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/cutscene/KX_Cutscene_Event_Kinds.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_NameIDs.h"
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"
#include "game/cutscene/KX_Msg_KillMove_Play.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/entities/GameObjectTestSupport.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tests/game/player/ServerPlayerSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace KX_Cutscene_KillMove_test_scope {

using namespace server_player_test;
using tools::ChunkWriter;
using tools::CutsceneWriter;
using KillMove = KX_Cutscene_KillMove;

// The one GUID FakeIsPlayer takes for a player. KillMoveAttackerEnds also steers the client GUID
// counter to it, so that a real player object carries the same number.
constexpr uint32_t kAttacker = 1000;
// SetUp makes a server NPC with this GUID for each KillMoves test, so a test that needs its own
// victim takes kVictim + 1.
constexpr uint32_t kVictim = 5001;
// An entity that is neither attacker nor victim, so a ray that hits it has met a real obstacle.
constexpr uint32_t kWall = 7777;

// What the scripted world answers.
struct Script {
    // The defaults let a plain kill move succeed: a player attacks an NPC with skin 0, the ground
    // is free, no candidate is blocked and the rays are clear. A case then changes just what it is
    // about.
    bool attackerIsPlayer = true;
    bool victimIsNPC = true;
    uint32_t npcSkin = 0;
    // How far above the ground the attacker's box first fits.
    float freeHeight = 0.0f;
    // Candidates (by x) whose cube is blocked.
    std::vector<float> blockedX;
    // Ray answers in order; once used up every ray is clear.
    std::vector<Tavik_LOS_OutputData> rays;
    // Index of the next answer in rays. FakeRay moves it on, and assigning a fresh Script sets it
    // back to 0 together with the list.
    size_t nextRay = 0;
    // Where each ray started, in order.
    std::vector<Tavik_Vector_3> origins;
    // The random number FakeDraw hands out. The code under test takes it modulo the number of
    // candidates, so it may be larger than the list.
    uint32_t draw = 0;
    // Counts the calls to FakeBox, which lets the type 2 row prove that the end point was not
    // looked at, rather than looked at and accepted.
    uint32_t boxTests = 0;
};

// The fakes are installed as plain function pointers and cannot carry state, so they share this
// single script. It lives as long as the process; SetUp and the table loops assign a new Script to
// forget the previous case.
Script& TheScript() {
    static Script script;
    return script;
}

bool FakeIsPlayer(uint32_t guid) { return TheScript().attackerIsPlayer && guid == kAttacker; }
// The skin is written even when the answer is that the victim is no NPC, so the caller has to go
// by the return value.
bool FakeNPCSkin(uint32_t /*guid*/, uint32_t& skin) {
    skin = TheScript().npcSkin;
    return TheScript().victimIsNPC;
}
// The victim stands at the origin with a default orientation, so positions authored in the scene's
// frame are also world positions. That is why FakeCube and the expected ray origins can use the
// authored numbers directly.
void FakeVictimFrame(const KX_ServerEntity_PhysicalObject* /*victim*/, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) {
    position = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    orientation = Tavik_Matrix_3x3();
}
bool FakeRoot(const KX_Cutscene_KillMove&, const Tavik_Cutscene_Actor&, const Tavik_Vector_3&, const Tavik_Matrix_3x3&,
              Tavik_Vector_3& root) {
    // A fixed root 0.9 above the ground (y points down). The free-height rows rely on the box
    // being tried near the ground and not at this root: at y = -0.9 the box would fit even with
    // freeHeight 0.15, which has to be refused.
    root = Tavik_Vector_3(1.0f, -0.9f, 0.0f);
    return true;
}
bool FakeBox(const Tavik_Vector_3& point, uint32_t /*ignored*/) {
    ++TheScript().boxTests;
    // y points down: the box fits from freeHeight above the ground (the point's y at -freeHeight).
    return point.y <= -TheScript().freeHeight + 1.0e-4f;
}
// False means blocked. Comparing x is enough, because Make gives each candidate its own x and the
// same y and z.
bool FakeCube(const Tavik_Vector_3& centre) {
    for (float x : TheScript().blockedX) {
        if (std::fabs(centre.x - x) < 1.0e-4f) {
            return false;
        }
    }
    return true;
}
void FakeRay(const Tavik_Vector_3& origin, const Tavik_Vector_3&, uint32_t, float maximum, Tavik_LOS_OutputData& result) {
    Script& script = TheScript();
    // Recorded before the answer is picked, so origins holds the start of clear rays too;
    // EachShotLooksFromWhereItsTargetStandsAsTheShotStarts depends on that.
    script.origins.push_back(origin);
    result = Tavik_LOS_OutputData();
    // A distance equal to the maximum, with no entity and no level hit set, stands for a ray that
    // met nothing on its way.
    result.m_fDistance = maximum;
    if (script.nextRay < script.rays.size()) {
        // A scripted answer replaces the whole result, distance included, so a row can report a
        // hit beyond the length asked for.
        result = script.rays[script.nextRay++];
    }
}
uint32_t FakeDraw() { return TheScript().draw; }

// Builds one scripted ray answer. A hit on the level itself is written as entity 0 with the level
// flag set; a hit on an object carries its GUID and leaves the flag false.
Tavik_LOS_OutputData Hit(uint32_t entity, float distance, bool level = false) {
    Tavik_LOS_OutputData hit;
    hit.m_uEntityGUID = entity;
    hit.m_fDistance = distance;
    hit.m_bHitEnvironment = level;
    return hit;
}

// A two-point track; equal points make an actor stand still. The caller passes the new track on to
// an actor with AddTrack. Lengths are calculated after the points are set, and a test that later
// edits m_pfTimes has to call CalculateLengths again.
Tavik_Cutscene_Track* Line(const Tavik_Vector_3& from, const Tavik_Vector_3& to) {
    auto* const track = new Tavik_Cutscene_Track();
    const Tavik_Vector_3 points[] = {from, to};
    EXPECT_TRUE(track->SetPoints(2, points));
    track->CalculateLengths();
    return track;
}

// Fixture for kill moves over the scripted world. It swaps the static table of world functions
// that KX_Cutscene_KillMove asks, so the search for a fitting kill move runs unchanged while its
// questions are answered by TheScript().
class KillMoves : public ServerPlayerWorld {
protected:
    void SetUp() override {
        ServerPlayerWorld::SetUp();
        TheScript() = Script();
        // The entries are matched by position, so their order has to follow the table's own:
        // player check, NPC skin, victim frame, root, box, cube, ray, draw.
        KillMove::s_xWorld = {&FakeIsPlayer, &FakeNPCSkin, &FakeVictimFrame, &FakeRoot, &FakeBox, &FakeCube, &FakeRay, &FakeDraw};
        // Makes the server half of the victim and no client half.
        // PlayDataThatDoesNotFitStartsNothing needs exactly that for its last row.
        m_pxVictim = level_logic_test::LevelWorld::MakeNPC(kVictim, {});
    }
    void TearDown() override {
        // The table is static and outlives the fixture. Without this, later tests in the same
        // program would still get the scripted answers.
        KillMove::s_xWorld = KillMove::kRealWorld;
        ServerPlayerWorld::TearDown();
    }

    // What a table row may vary about the kill move Make builds; an empty {} gives type 0 with one
    // shot of three candidates.
    struct Shape {
        uint32_t type = 0;
        // Candidates per camera shot: {3, 2} means two shots, the first with three places to film
        // from and the second with two.
        std::vector<uint16_t> counts = {3};
        // Negative means a track for each shot, which is what a playable kill move needs. A row
        // sets it to 1 with two shots to provoke the refusal.
        int32_t cameraTracks = -1;  // one a shot
        bool withAttacker = true;
    };
    // A kill move with an attacker actor, a camera with its tracks and a target; the candidates lie at
    // x = 10, 11, 12, ... in list order.
    static KillMove* Make(const Shape& shape) {
        // The caller owns the result and deletes it. The actors are added in the order attacker,
        // camera, target, so with an attacker present GetActor(1) is the camera and GetActor(2)
        // the target.
        auto* const killMove = new KillMove(Tavik_String("km_test"), shape.type);
        EXPECT_TRUE(killMove->AllocateSlots(3, 0));
        std::vector<Tavik_Vector_3> candidates;
        for (uint16_t count : shape.counts) {
            for (uint16_t index = 0; index < count; ++index) {
                // x counts on across the shots: with counts {3, 2} the first shot owns x = 10, 11,
                // 12 and the second 13, 14. A candidate's index in the whole list is therefore its
                // x minus 10.
                candidates.emplace_back(10.0f + static_cast<float>(candidates.size()), -2.0f, 0.0f);
            }
        }
        EXPECT_TRUE(killMove->SetCameraShots(shape.counts.data(), static_cast<uint32_t>(shape.counts.size()), candidates.data()));
        if (shape.withAttacker) {
            auto* const attacker = new KX_Cutscene_KillMove_HierActor(killMove);
            attacker->m_xName.Set("player");
            EXPECT_TRUE(attacker->AllocateTracks(1));
            EXPECT_TRUE(attacker->AddTrack(Line({0, 0, 0}, {1, 0, 0})));
            EXPECT_TRUE(killMove->AddActor(attacker));
        }
        auto* const camera = new Tavik_ClientCutscene_Actor_Camera(killMove);
        camera->m_xName.Set("cam");
        // Settled here because the number of shots is only known from the counts. An explicit 0 is
        // kept as 0, since just negative values mean the default.
        const int32_t tracks = shape.cameraTracks >= 0 ? shape.cameraTracks : static_cast<int32_t>(shape.counts.size());
        EXPECT_TRUE(camera->AllocateTracks(tracks));
        for (int32_t track = 0; track < tracks; ++track) {
            EXPECT_TRUE(camera->AddTrack(Line({5, -2, 0}, {6, -2, 0})));
        }
        EXPECT_TRUE(killMove->AddActor(camera));
        auto* const target = new Tavik_Cutscene_Actor_CameraTarget(killMove);
        EXPECT_TRUE(target->AllocateTracks(1));
        // The target stands still at (0, -1, 0), one unit above the victim's feet. Sight lines
        // start there, so the line to the first candidate at (10, -2, 0) is about 10.05 long.
        EXPECT_TRUE(target->AddTrack(Line({0, -1, 0}, {0, -1, 0})));
        EXPECT_TRUE(killMove->AddActor(target));
        return killMove;
    }

    KX_ServerActor_NPC* m_pxVictim = nullptr;
};

// Walks the decision from request to message. Requesting 0 leaves the type open: types 0 and 4
// answer it, type 3 has to be requested by number. Type 4 further needs an NPC victim that is
// neither the sergeant nor a sailor. The sergeant is known by a fixed id, so the hash of the text
// rivu_sarge matches nobody and the kill move plays.
TEST_F(KillMoves, TryAndPlayOverAScriptedWorld) {
    const struct Case {
        const char* name;
        Shape shape;
        uint32_t requested;
        bool plays;
        // A plain function pointer, which a lambda without captures converts to; nullptr leaves
        // the default script in place.
        void (*script)(Script&);
    } cases[] = {
        {"no camera shots", {.counts = {}}, 0, false, nullptr},
        {"requested 0, type 0", {}, 0, true, nullptr},
        {"requested 0, type 3", {.type = 3}, 0, false, nullptr},
        {"requested 0, type 4 on a soldier", {.type = 4}, 0, true, nullptr},
        {"requested 0, type 4 on the sergeant", {.type = 4}, 0, false, [](Script& s) { s.npcSkin = KX_NameID::kRivuSarge; }},
        {"requested 0, type 4 on a sailor", {.type = 4}, 0, false, [](Script& s) { s.npcSkin = Tavik_GetHashID("Rivu_Sailor"); }},
        {"requested 0, type 4 on the text rivu_sarge's hash, no skin", {.type = 4}, 0, true,
         [](Script& s) { s.npcSkin = Tavik_GetHashID("rivu_sarge"); }},
        {"requested 0, type 4 on no NPC", {.type = 4}, 0, false, [](Script& s) { s.victimIsNPC = false; }},
        {"requested 3, type 3", {.type = 3}, 3, true, nullptr},
        {"the attacker is no player", {}, 0, false, [](Script& s) { s.attackerIsPlayer = false; }},
        {"end point free 0.05 higher", {}, 0, true, [](Script& s) { s.freeHeight = 0.05f; }},
        {"end point free only 0.15 higher", {}, 0, false, [](Script& s) { s.freeHeight = 0.15f; }},
        {"type 2 skips the end point", {.type = 2}, 2, true, [](Script& s) { s.freeHeight = 0.15f; }},
        {"every candidate blocked", {}, 0, false, [](Script& s) { s.blockedX = {10, 11, 12}; }},
        {"blocked, cameras disabled", {}, 0, true,
         [](Script& s) {
             // Both halves matter: the same three blocked candidates refuse the kill move in the
             // row before, so success here can come from the disabled cameras alone.
             s.blockedX = {10, 11, 12};
             KillMove::DisableCamera(true);
         }},
        {"attacker, then nothing", {.counts = {1}}, 0, true, [](Script& s) { s.rays = {Hit(kAttacker, 1.0f)}; }},
        {"attacker, then a wall", {.counts = {1}}, 0, false, [](Script& s) { s.rays = {Hit(kAttacker, 1.0f), Hit(0, 2.0f, true)}; }},
        {"a wall entity", {.counts = {1}}, 0, false, [](Script& s) { s.rays = {Hit(kWall, 1.0f)}; }},
        {"the attacker hit at the line's end or past it", {.counts = {1}}, 0, false,
         [](Script& s) { s.rays = {Hit(kAttacker, 50.0f)}; }},
        {"more shots than the play message holds", {.counts = std::vector<uint16_t>(KX_Msg_KillMove_Play::kMaxShots + 1, 1)}, 0,
         false, nullptr},
        {"a shot without candidates", {.counts = {2, 0}}, 0, false, nullptr},
        {"one camera track for two shots", {.counts = {2, 2}, .cameraTracks = 1}, 0, false, nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Reset first and script afterwards, or the reset would wipe what the row has just set.
        // The camera switch is static and not part of Script, so it has to be put back separately.
        TheScript() = Script();
        KillMove::DisableCamera(false);
        if (row.script != nullptr) {
            row.script(TheScript());
        }
        // Emptied for each row, because a message left from the row before would spoil the count
        // of sent play messages.
        Outbox().clear();
        KillMove* const killMove = Make(row.shape);
        // The last argument says whether to keep quiet: with false a success sends the play
        // message, with true it sends none.
        EXPECT_EQ(killMove->TryAndPlay(m_pxVictim, kAttacker, row.requested, false), row.plays);
        // A refused kill move must send nothing at all; otherwise a client would be told to play a
        // scene the server turned down.
        EXPECT_EQ(SentOf(KillMove::kMessagePlay).size(), row.plays ? 1u : 0u);
        if (row.shape.type == 2) {
            EXPECT_EQ(TheScript().boxTests, 0u) << "type 2 tests no end point";
        }
        delete killMove;
    }
    // The rows switch a static flag, so it is cleared once more for whatever test runs next.
    KillMove::DisableCamera(false);
}

// The drawn number picks where the search starts. Without cameras that candidate is taken as it
// is; with cameras the search steps on to the next one that is free.
TEST_F(KillMoves, CamerasDisabledTakeTheDrawnCandidateUntested) {
    TheScript().blockedX = {10, 11, 12};
    TheScript().draw = 7;  // 7 mod 3 = 1
    KillMove::DisableCamera(true);
    KillMove* const killMove = Make({});
    ASSERT_TRUE(killMove->TryAndPlay(m_pxVictim, kAttacker, 0, true));
    // Index 1 is the candidate at x = 11, which is on the blocked list, so it can only have been
    // chosen without asking the world.
    EXPECT_EQ(killMove->GetChosenCandidates()[0], 1u);
    EXPECT_TRUE(SentOf(KillMove::kMessagePlay).empty()) << "no message asked for";
    delete killMove;

    // With cameras, the visit goes on from the drawn one past the blocked ones, wrapping.
    KillMove::DisableCamera(false);
    // The draw is still 7, so the visit starts at index 1 again. x = 11 and x = 12 are blocked,
    // and after index 2 it wraps to index 0 at x = 10, which is free.
    TheScript().blockedX = {11, 12};
    KillMove* const tested = Make({});
    ASSERT_TRUE(tested->TryAndPlay(m_pxVictim, kAttacker, 0, true));
    EXPECT_EQ(tested->GetChosenCandidates()[0], 0u);
    delete tested;
}

TEST_F(KillMoves, ThePlayMessageNamesTheVictimTheKillMoveAndEachShotsCandidate) {
    // Six draws cover each remainder modulo 3 twice, so each candidate of the first shot gets its
    // turn, also after the draw has passed the list's length.
    for (uint32_t draw = 0; draw < 6; ++draw) {
        SCOPED_TRACE(draw);
        Outbox().clear();
        TheScript().draw = draw;
        KillMove* const killMove = Make({.counts = {3, 2}});
        ASSERT_TRUE(killMove->TryAndPlay(m_pxVictim, kAttacker, 0, false));
        const std::vector<Sent> sent = SentOf(KillMove::kMessagePlay);
        ASSERT_EQ(sent.size(), 1u);
        const Sent& play = sent[0];
        // The message is tied to the attacker's entity: his GUID is the source, while the victim
        // travels in the data.
        EXPECT_EQ(play.route, Route::CLIENT_ENTITY);
        EXPECT_EQ(play.source, kAttacker);
        EXPECT_TRUE(play.reliable);
        // The fixed part takes 12 bytes and each shot adds a 16-bit index, so two shots end at 12
        // + 2 * 2 = 16.
        ASSERT_EQ(play.data.size(), 16u);
        EXPECT_EQ(play.Word(0), kVictim);
        EXPECT_EQ(play.Word(1), Tavik_GetHashID("km_test"));
        EXPECT_EQ(play.data[8], 0u) << "cameras in use";
        // The indices are written high byte first. For example, bytes 0 and 4 at 14 and 15 give 0
        // * 256 + 4 = 4, the last candidate of the second shot.
        const uint32_t first = (uint32_t{play.data[12]} << 8) | play.data[13];
        const uint32_t second = (uint32_t{play.data[14]} << 8) | play.data[15];
        EXPECT_EQ(first, draw % 3);
        // The index counts through the whole candidate list, not within the shot. The first shot
        // owns 0 to 2, so the second shot's two candidates are 3 and 4.
        EXPECT_GE(second, 3u);
        EXPECT_LE(second, 4u);
        delete killMove;
    }
}

// Each shot's sight lines start at the camera target's place when the shot starts: the first target
// track still running then (time in the scene's frame, here the victim's at the origin), or, when none
// is, the place the previous shot looked from.
TEST_F(KillMoves, EachShotLooksFromWhereItsTargetStandsAsTheShotStarts) {
    // The rows differ in when the second target track ends, 3.0 or 1.8, with the second shot
    // starting at 2. The first track is over by then in both, so the second track's end decides
    // which place is looked from.
    const struct {
        const char* name;
        float secondTrackEnd;
        Tavik_Vector_3 secondShotFrom;
    } cases[] = {
        {"the second target track runs into the second shot", 3.0f, {4, -1, 0}},
        {"no target track runs then: the first shot's place", 1.8f, {0, -1, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TheScript() = Script();
        // One candidate a shot and an empty ray script mean one clear ray a shot, so origins[0]
        // and origins[1] belong to shots 0 and 1.
        KillMove* const killMove = Make({.counts = {1, 1}});
        // Shot 0 starts at 0, shot 1 at 2; the target stands at (0, -1, 0) until 1, then at (4, -1, 0).
        Tavik_Cutscene_Actor* const camera = killMove->GetActor(1);
        ASSERT_TRUE(camera->IsCamera());
        // A shot starts when its camera track does. Moving track 1 to run from 2 to 3 is what
        // makes the second shot start at 2.
        camera->GetTrack(1)->m_pfTimes[0] = 2.0f;
        camera->GetTrack(1)->m_pfTimes[1] = 3.0f;
        camera->GetTrack(1)->CalculateLengths();
        Tavik_Cutscene_Actor* const target = killMove->GetActor(2);
        ASSERT_TRUE(target->IsCameraTarget());
        // Make gave the target one track. The list is allocated anew for two, so the standing
        // track is added again before the later one; their order matters, because the first track
        // still running wins.
        ASSERT_TRUE(target->AllocateTracks(2));
        ASSERT_TRUE(target->AddTrack(Line({0, -1, 0}, {0, -1, 0})));
        Tavik_Cutscene_Track* const later = Line({4, -1, 0}, {4, -1, 0});
        // Running from 1.5 to 3 the track covers the time 2 and gives (4, -1, 0). Running from 1.5
        // to 1.8 it is over, and the place of the first shot, (0, -1, 0), is kept.
        later->m_pfTimes[0] = 1.5f;
        later->m_pfTimes[1] = row.secondTrackEnd;
        later->CalculateLengths();
        ASSERT_TRUE(target->AddTrack(later));
        ASSERT_TRUE(killMove->TryAndPlay(m_pxVictim, kAttacker, 0, true));
        ASSERT_EQ(TheScript().origins.size(), 2u) << "one clear sight a shot";
        EXPECT_EQ(TheScript().origins[0], Tavik_Vector_3(0, -1, 0));
        EXPECT_EQ(TheScript().origins[1], row.secondShotFrom);
        delete killMove;
    }
}

// Compatibility is one-sided: a type 4 kill move also serves a request for 0, but a type 0 kill
// move does not serve a request for 4.
TEST(KillMoveTypes, CompatibilityAndTheActorGuidRange) {
    KillMove typeFour(Tavik_String("four"), 4);
    KillMove typeZero(Tavik_String("zero"), 0);
    EXPECT_TRUE(typeFour.IsCompatibleType(0));
    EXPECT_TRUE(typeFour.IsCompatibleType(4));
    EXPECT_FALSE(typeZero.IsCompatibleType(4));
    EXPECT_TRUE(typeZero.IsCompatibleType(0));

    // The counter is static, so the test borrows it and puts it back at the end.
    const uint32_t saved = KillMove::s_uNextActorGuid;
    // Registering a GUID moves the counter to one past it, provided the GUID lies within 190000 to
    // 191000, both ends included, and is not behind the counter. 189999, 191001 and 999 are out of
    // range and change nothing.
    const struct {
        uint32_t registered;
        uint32_t next;
    } cases[] = {{190000, 190001}, {191000, 191001}, {189999, 190500}, {191001, 190500}, {999, 190500}, {190499, 190500}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.registered);
        // The rows for the two range ends start from 190000 to see the counter move up. The others
        // start from 190500, so a wrong step back would show; for 190499 one past it is 190500 as
        // well, and the counter stays.
        KillMove::s_uNextActorGuid = row.registered == 190000 || row.registered == 191000 ? 190000 : 190500;
        KillMove::RegisterActorGuid(row.registered);
        EXPECT_EQ(KillMove::s_uNextActorGuid, row.next);
    }
    EXPECT_TRUE(KillMove::IsValidActorGuid(190000));
    EXPECT_TRUE(KillMove::IsValidActorGuid(191000));
    EXPECT_FALSE(KillMove::IsValidActorGuid(191001));
    KillMove::s_uNextActorGuid = 190010;
    // The current value is handed out and the counter moves on afterwards, so two calls in a row
    // never give the same GUID.
    EXPECT_EQ(KillMove::AssignActorGuid(), 190010u);
    EXPECT_EQ(KillMove::s_uNextActorGuid, 190011u);
    KillMove::s_uNextActorGuid = saved;
}

// ---- The chunk payload ----------------------------------------------------------------------------------

class KillMoveChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Cutscene_System::Reset();
        // Load finds the reader by chunk ID through GetChunkReader, so the cutscene readers have
        // to be registered first.
        Tavik_Chunk_Cutscene::RegisterReaders();
    }
    void TearDown() override { Tavik_Cutscene_System::Reset(); }

    // A kill-move cutscene chunk of the version with the payload words behind the story cutscene's.
    static bool Load(uint32_t version, const std::vector<uint8_t>& payload) {
        // A test may load several times, and the scenes share the name km. Clearing the system
        // keeps Scene() from finding the one loaded before and taking a refused chunk for a
        // success.
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        CutsceneWriter::Cutscene scene;
        scene.version = version;
        scene.name = "km";
        scene.type = KillMove::kCutsceneType;
        // No words of the writer's own behind the story cutscene's part, so the appended payload
        // starts exactly where the kill move begins to read.
        scene.extraWords = {};
        ChunkWriter writer;
        CutsceneWriter::WriteCutscene(writer, scene);
        // The payload goes inside the CUTS chunk: rewrite it with the bytes appended.
        std::vector<uint8_t> bytes = writer.Data();
        const uint32_t size = static_cast<uint32_t>(bytes.size() + payload.size());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        for (int shift = 0; shift < 4; ++shift) {
            // The chunk's size sits in bytes 4 to 7, highest byte first, and counts the whole
            // chunk with its header. It has to grow with the payload, or the reader would see the
            // chunk end before it. A size of 0x148 becomes 00 00 01 48.
            bytes[4 + shift] = static_cast<uint8_t>(size >> (24 - 8 * shift));
        }
        Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Tavik_Chunk_Header header;
        // Read in two steps, because the length of the header depends on the chunk ID, which has
        // to be known first.
        if (!stream.ReadChunk_GetNextID(header) ||
            !stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            return false;
        }
        const bool read = Tavik_ChunkLoading_System::GetChunkReader(header.GetID())(header, stream);
        // Success needs both: the reader must accept the chunk and a kill move named km must be
        // registered afterwards.
        return read && Scene() != nullptr;
    }
    static KillMove* Scene() {
        Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("km"));
        // The type is compared before the cast, since the handler returns the base class and
        // static_cast checks nothing.
        return cutscene != nullptr && cutscene->GetCutsceneType() == KillMove::kCutsceneType ? static_cast<KillMove*>(cutscene)
                                                                                            : nullptr;
    }
    static std::vector<uint8_t> Shots() {
        // Two shots of 1 and 2 candidates, then three points.
        std::vector<uint8_t> bytes = tools::WordBytes({2});
        // The counts are 16-bit with the high byte first: 1, then 2. Their sum says how many
        // points follow, so three points of three floats are needed.
        for (uint8_t byte : {0, 1, 0, 2}) bytes.push_back(byte);
        // The points are (1, 0, 0), (2, 0, 0) and (3, 0, 0), written as float bit patterns; the
        // differing x shows which point ended up where.
        for (uint8_t byte : tools::WordBytes({0x3F800000u, 0, 0, 0x40000000u, 0, 0, 0x40400000u, 0, 0})) bytes.push_back(byte);
        return bytes;
    }
};

// Old chunks leave out words that newer ones have: cutscene version 12 has neither the kill move's
// version word nor its type, 13 has the version word 1, and 15 has version word 2 and the type at
// the end. Writing gives the newest form in each case, with type 0 filled in where none was read.
TEST_F(KillMoveChunks, EveryVersionReadsAndWritesBackTheNewestLayout) {
    const struct {
        const char* name;
        uint32_t chunkVersion;
        std::vector<uint8_t> payload;
        uint32_t type;
    } cases[] = {
        {"cutscene version 12: no version word, no type", 12, Shots(), 0},
        {"cutscene version 13, kill move 1: no type", 13, [] { auto b = tools::WordBytes({1}); auto s = Shots(); b.insert(b.end(), s.begin(), s.end()); return b; }(), 0},
        {"cutscene version 15, kill move 2", 15, [] { auto b = tools::WordBytes({2}); auto s = Shots(); b.insert(b.end(), s.begin(), s.end()); auto t = tools::WordBytes({3}); b.insert(b.end(), t.begin(), t.end()); return b; }(), 3},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(row.chunkVersion, row.payload));
        KillMove* const killMove = Scene();
        EXPECT_EQ(killMove->GetCameraShotCount(), 2u);
        EXPECT_EQ(killMove->GetCandidateCount(), 3u);
        EXPECT_FLOAT_EQ(killMove->GetCandidates()[2].x, 3.0f);
        EXPECT_EQ(killMove->GetKillMoveType(), row.type);

        Tavik_Chunk_Memory_Stream stream(512);
        ASSERT_TRUE(killMove->WriteToChunkStream(stream));
        // Version word, shot count, two 16-bit counts, three points of 12 bytes and the type: 52
        // bytes.
        const uint32_t payload = 4 + 4 + 4 + 36 + 4;
        // Guards the subtraction below: with fewer bytes written, the comparison would start
        // before the buffer.
        ASSERT_GE(stream.GetPosition(), payload);
        std::vector<uint8_t> expected = tools::WordBytes({2});
        const std::vector<uint8_t> shots = Shots();
        expected.insert(expected.end(), shots.begin(), shots.end());
        const std::vector<uint8_t> type = tools::WordBytes({row.type});
        expected.insert(expected.end(), type.begin(), type.end());
        // The kill move's part is written last, so the final 52 bytes are compared and the story
        // cutscene's part in front is left out.
        EXPECT_EQ(std::memcmp(stream.GetBuffer() + stream.GetPosition() - payload, expected.data(), payload), 0);
        std::vector<char> image(killMove->GetChunkSize() + 64);
        char* cursor = image.data();
        // Takes the cursor by reference and moves it past what it wrote, so afterwards the payload
        // begins 52 bytes before the cursor. The image has 64 bytes to spare beyond the announced
        // size.
        killMove->SaveToChunk(cursor);
        EXPECT_EQ(std::memcmp(cursor - payload, expected.data(), payload), 0);
    }
}

TEST_F(KillMoveChunks, CountsTheChunkCannotHoldAreRefused) {
    // The count claims 0x40000000 shots with no byte behind it. Version 12 is used because its
    // payload starts straight with the count.
    EXPECT_FALSE(Load(12, tools::WordBytes({0x40000000u}))) << "shots past the chunk";
    std::vector<uint8_t> huge = tools::WordBytes({2});
    // Two counts of 65535 add up to 131070 candidates, about 1.5 million bytes of points, and none
    // of them follow.
    for (uint8_t byte : {0xFF, 0xFF, 0xFF, 0xFF}) huge.push_back(byte);
    EXPECT_FALSE(Load(12, huge)) << "candidates past the chunk";
    std::vector<uint8_t> noType = tools::WordBytes({2});
    const std::vector<uint8_t> shots = Shots();
    noType.insert(noType.end(), shots.begin(), shots.end());
    EXPECT_FALSE(Load(15, noType)) << "version 2 without its type";
}

// ---- Starting and playing it on a client ----------------------------------------------------------------

TEST_F(KillMoves, PlayDataThatDoesNotFitStartsNothing) {
    KillMove* const killMove = Make({.counts = {3, 2}});
    // Zeroed, so the name hash, the camera flag and the first shot's index stay 0; the victim's
    // GUID goes into the first word, and each row sets the second shot's index.
    std::vector<uint8_t> data(16, 0);
    Tavik_DataWriter writer(data.data(), 16);
    writer.WriteU32(kVictim);
    const struct {
        const char* name;
        uint32_t size;
        uint16_t second;
    } cases[] = {{"cut short", 15, 3}, {"an index past the list", 16, 5}, {"no client half for the victim", 16, 4}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        data[14] = static_cast<uint8_t>(row.second >> 8);
        data[15] = static_cast<uint8_t>(row.second);
        Tavik_Message message;
        message.m_usID = KX_Msg_KillMove_Play::kMessageID;
        message.m_pData = data.data();
        // The buffer keeps its 16 bytes and just the announced size shrinks, so the row cut short
        // ends in the middle of the last index.
        message.m_uSize = row.size;
        KX_Msg_KillMove_Play play;
        // Reading the message succeeds even when it is cut short. The refusal comes from
        // Initialise, which holds the data against the kill move's own candidate list.
        ASSERT_TRUE(Tavik_MessageData::Read(message, play));
        EXPECT_FALSE(killMove->Initialise(play, kAttacker, true));
        EXPECT_FALSE(killMove->IsPlaying());
        // A refused start must leave no trace, so the victim named in the message is not kept.
        EXPECT_EQ(killMove->GetVictimGuid(), KillMove::kNoGuid);
    }
    delete killMove;
}

TEST_F(KillMoves, AFrameTurnedAQuarterTurnsActorsAndExplosionsAlike) {
    KillMove killMove(Tavik_String("framed"), 0);
    ASSERT_TRUE(killMove.AllocateSlots(1, 0));
    // A camera target serves as the moved actor, since it needs a track and no entity or model.
    auto* const prop = new Tavik_Cutscene_Actor_CameraTarget(&killMove);
    ASSERT_TRUE(prop->AllocateTracks(1));
    ASSERT_TRUE(prop->AddTrack(Line({0, 0, 2}, {0, 0, 2})));
    ASSERT_TRUE(killMove.AddActor(prop));
    Tavik_Matrix_3x3 turn;
    // The columns are where the frame's axes point: x turns to -z and z turns to +x. The point (0,
    // 0, 2) becomes (2, 0, 0), and with the frame at (10, 0, 20) it lands on (12, 0, 20).
    turn.SetColumn(0, Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    turn.SetColumn(2, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    // The base class's start is named outright, because the kill move's own takes play data and a
    // victim, which this scene does not have.
    killMove.KX_Cutscene::Initialise();
    killMove.SetFrame(Tavik_Vector_3(10.0f, 0.0f, 20.0f), turn);
    // The frame is set before the update, since the update is what places the actor in the world.
    killMove.Update(0.1f);
    EXPECT_NEAR(prop->GetPosition().x, 12.0f, 1e-4f);
    EXPECT_NEAR(prop->GetPosition().z, 20.0f, 1e-4f);

    // The explosion knows the scene but is never added to it. GetWorldPlacement is asked directly
    // and has to apply the same frame as the actor's update.
    KX_Cutscene_Event_Explosion blast(&killMove);
    blast.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 2.0f);
    Tavik_Vector_3 position;
    Tavik_Vector_3 direction;
    blast.GetWorldPlacement(&killMove, position, direction);
    EXPECT_NEAR(position.x, prop->GetPosition().x, 1e-4f);
    EXPECT_NEAR(position.z, prop->GetPosition().z, 1e-4f);
    killMove.Finish();
    EXPECT_FALSE(KillMove::IsCameraDisabled()) << "a kill move's end gives the camera back";
}

// A soldier whose death by message the test reads.
class DyingNPC : public KX_ServerActor_NPC {
public:
    // Tavik_Entity_Server and Tavik_ServerEntity_PhysicalObject are virtual bases, so the most
    // derived class has to construct them itself; the arguments an intermediate class gives them
    // are ignored here.
    explicit DyingNPC(uint32_t guid)
        : Tavik_Entity_Server(guid),
          Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kHumanoidStanding),
          KX_ServerActor_NPC(guid) {}
    // Records what the message says and does not pass it on, so the NPC goes through none of its
    // real death and the values remain to be compared.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override {
        m_uKilledBy = message->m_uAttackerGuid;
        m_uWeapon = message->m_uWeapon;
        m_uFlags = message->m_uFlags;
    }
    uint32_t m_uKilledBy = 0;
    uint32_t m_uWeapon = 0;
    uint32_t m_uFlags = 0;
};

TEST_F(KillMoves, ItsEndKillsTheVictimForTheAttackerWhoPlayedIt) {
    auto* const victim = new DyingNPC(kVictim + 1);
    // The actor links to the client half of the entity. Without it GetLinked would be null and
    // there would be nobody for the scene's end to kill.
    game_object_test::MakeClientProp(kVictim + 1);
    // A second player's kill move: the kill is his, not the first player's.
    KillMove killMove(2000, kVictim + 1);
    ASSERT_TRUE(killMove.AllocateSlots(1, 0));
    auto* const actor = new KX_Cutscene_KillMove_HierActor(&killMove);
    actor->m_xName.Set("victim0");
    // The flag is true for the victim's actor; the attacker's actor in the tests further down
    // passes false.
    actor->SetRealEntity(kVictim + 1, true);
    ASSERT_TRUE(killMove.AddActor(actor));
    killMove.KX_Cutscene::Initialise();
    ASSERT_NE(actor->GetLinked(), nullptr);
    // The end does two things in one call: it sends the death to the victim's server half and it
    // releases the client half the actor was playing.
    killMove.Finish();
    EXPECT_EQ(victim->m_uKilledBy, 2000u);
    EXPECT_EQ(victim->m_uWeapon, 0x54u);
    EXPECT_EQ(victim->m_uFlags, 4u);
    EXPECT_EQ(actor->GetLinked(), nullptr) << "unlinked at the end";
}

// The attacker's end of a kill move: the local player the scene stands for, wearing a one-bone body.
class KillMoveAttackerEnds : public KillMoves {
protected:
    // Gives the player the skin whose name SetUp passes to MakeOneBoneSkin; the two names have to
    // stay the same for him to get a body.
    class Attacker : public KX_ClientActor_Player {
    public:
        Attacker() : KX_ClientActor_Player(0, Tavik_GetHashID("km_attacker")) {}
    };

    void SetUp() override {
        KillMoves::SetUp();
        Tavik_Animation_System::Initialise();
        // The skin has to exist before the player is made, because he is built wearing it.
        ASSERT_NE(actor_world::MakeOneBoneSkin("km_attacker"), nullptr);
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        // A client player takes his GUID from this counter. It is set to kAttacker for the one
        // construction and put back right after, so other client entities number on as before.
        Tavik_Entity_System::NextClientGuid = kAttacker;
        m_pxPlayer = new Attacker();
        Tavik_Entity_System::NextClientGuid = waiting;
        ASSERT_EQ(m_pxPlayer->GetGuid(), kAttacker);
        ASSERT_NE(m_pxPlayer->GetInventory(), nullptr);
    }
    void TearDown() override {
        // The player goes before the animation system, since his body belongs to it; the world
        // underneath is torn down last.
        KX_ClientActor_Player::DeleteAll();
        Tavik_Animation_System::Reset();
        KillMoves::TearDown();
    }

    Attacker* m_pxPlayer = nullptr;
};

TEST_F(KillMoveAttackerEnds, TheServerMovesHimWhereTheSceneLeftHimAndTypeThreePaysSalvage) {
    // The scene's frame stands at (10, 0, 20), turned a quarter: the actor's authored (2, 0, 3) ends at
    // (13, 0, 18) in the world, and, his body's root having no heading of its own, he faces as the actor
    // last faced.
    const Tavik_Vector_3 framePosition(10.0f, 0.0f, 20.0f);
    Tavik_Matrix_3x3 turn;
    turn.SetColumn(0, Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    turn.SetColumn(2, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    // Traced: 2 times the x column (0, 0, -1) plus 3 times the z column (1, 0, 0) is (3, 0, -2),
    // and added to the frame's (10, 0, 20) that gives (13, 0, 18).
    const Tavik_Vector_3 endPosition(13.0f, 0.0f, 18.0f);

    // Moving and paying are independent: the move needs a server and room at the end, the 250
    // salvage depends on type 3 alone. That is why two of the rows pay without a teleport.
    const struct Case {
        const char* name;
        uint32_t type;
        bool server;
        bool blocked;
        bool teleported;
        uint32_t salvage;
    } cases[] = {
        {"an ordinary kill move on the server", 0, true, false, true, 0},
        {"type 3 pays 250 salvage", 3, true, false, true, 250},
        {"a machine without the server sends nothing but still pays", 3, false, false, false, 250},
        {"no room for him at the end: he stays, still paid", 3, true, true, false, 250},
        {"a type other than 3 pays nothing", 2, true, false, true, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Outbox().clear();
        // The same player goes through all the rows and keeps what he was paid, so the difference
        // is compared and not the total.
        const uint32_t salvageBefore = m_pxPlayer->GetInventory()->GetSalvage();

        KillMove killMove(kAttacker, kVictim);
        killMove.SetKillMoveType(row.type);
        ASSERT_TRUE(killMove.AllocateSlots(1, 0));
        auto* const actor = new KX_Cutscene_KillMove_HierActor(&killMove);
        actor->m_xName.Set("player");
        actor->SetRealEntity(kAttacker, false);
        ASSERT_TRUE(actor->AllocateTracks(1));
        ASSERT_TRUE(actor->AddTrack(Line({2, 0, 3}, {2, 0, 3})));
        ASSERT_TRUE(killMove.AddActor(actor));
        killMove.KX_Cutscene::Initialise();
        // The link is a precondition: an actor without its player would have nobody to move or
        // hand the body back to.
        ASSERT_EQ(actor->GetLinked(), m_pxPlayer);
        ASSERT_NE(actor->GetAnimation(), nullptr) << "the scene plays the player's own body";
        killMove.SetFrame(framePosition, turn);
        // One step places the actor at its track's point in the turned frame. Finish takes the end
        // position from there.
        killMove.Update(0.1f);

        // A wall slab where his standing box would end.
        const Tavik_Collision_Box slab(-0.5f, 0.5f, -1.5f, -0.5f, -0.5f, 0.5f);
        Tavik_Dynamic_Object* wall = nullptr;
        if (row.blocked) {
            Tavik_Dynamics_System::AllocateDynamicsBlock(wall, TAVIK_DYNAMIC_BLOCK_STATIC);
            ASSERT_NE(wall, nullptr);
            // The object keeps the address of the box, so the slab is declared outside the if and
            // outlives the wall, which is released before the row ends.
            wall->SetCollisionObject(&slab);
            wall->SetPosition(endPosition);
        }
        // A machine without a server is one with no server message handler. The handler is taken
        // away for the call to Finish alone and put back before anything is checked.
        const Tavik_ProjectMessageHandler serverHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
        if (!row.server) {
            Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
        }
        killMove.Finish();
        Tavik_Network::s_pfnProject_ServerMessageHandler = serverHandler;
        if (wall != nullptr) {
            // Released in each blocked row, or the wall would still stand at the end position for
            // the next row, which expects a teleport.
            Tavik_Dynamics_System::ReleaseDynamicsBlock(wall);
        }

        const std::vector<Sent> teleports = SentOf(KX_Msg_Teleport::kMessageID);
        if (row.teleported) {
            ASSERT_EQ(teleports.size(), 1u);
            const Sent& sent = teleports[0];
            EXPECT_EQ(sent.destination, kAttacker);
            EXPECT_EQ(sent.source, 999u);
            EXPECT_TRUE(sent.reliable);
            ASSERT_EQ(sent.data.size(), KX_Msg_Teleport::kDataSize);
            const auto teleport = sent.As<KX_Msg_Teleport>();
            EXPECT_NEAR(teleport.m_xPosition.x, endPosition.x, 1e-4f);
            EXPECT_NEAR(teleport.m_xPosition.y, endPosition.y, 1e-4f);
            EXPECT_NEAR(teleport.m_xPosition.z, endPosition.z, 1e-4f);
            EXPECT_EQ(teleport.m_ucFlags & 0x80, 0);
            Tavik_Matrix_3x3 facing;
            // The message carries Euler angles, and different angles can describe the same turn.
            // Both sides are therefore compared as matrices, column by column.
            facing.FromEuler(Tavik_Euler_3(teleport.m_xEuler.x, teleport.m_xEuler.y, teleport.m_xEuler.z));
            for (int column = 0; column < 3; ++column) {
                EXPECT_NEAR((facing.GetColumn(column) - actor->GetOrientation().GetColumn(column)).Length(), 0.0f, 1e-4f)
                    << "column " << column;
            }
        } else {
            EXPECT_TRUE(teleports.empty());
        }
        EXPECT_EQ(m_pxPlayer->GetInventory()->GetSalvage() - salvageBefore, row.salvage);
        EXPECT_EQ(actor->GetLinked(), nullptr) << "unlinked at the end";
        EXPECT_EQ(actor->GetAnimation(), nullptr) << "the player's body is handed back, not freed with the scene";
    }
}

}  // namespace KX_Cutscene_KillMove_test_scope
}  // namespace

namespace {
namespace KX_Cutscene_KillMove_swap_test_scope {

// The victim's actor authored for one soldier and played on another.
class VictimSwaps : public ::testing::Test {
protected:
    // AdaptToVictim looks up whether the swapped animation is loaded, so the animation system has
    // to be running.
    void SetUp() override { Tavik_Animation_System::Initialise(); }
    void TearDown() override { Tavik_Animation_System::Reset(); }

    // The animation name the victim's actor ends with, and its skin entry.
    static std::pair<std::string, std::string> Swap(const char* authoredSkin, const char* animation, const char* realSkin) {
        KX_Cutscene_KillMove killMove(Tavik_String("swap"), 0);
        EXPECT_TRUE(killMove.m_xSkinNames.Resize(2));
        EXPECT_TRUE(killMove.m_xAnimationNames.Resize(2));
        killMove.m_xSkinNames.m_pxEntries[1].Set(authoredSkin);
        killMove.m_xAnimationNames.m_pxEntries[1].Set(animation);
        KX_Cutscene_KillMove_HierActor victim(&killMove);
        victim.m_iSkinIndex = 1;
        victim.m_iAnimationIndex = 1;
        // The real skin is passed as a hash, and the result is not returned: the entries the
        // actor's two indices point to are rewritten in the kill move's own lists.
        killMove.AdaptToVictim(&victim, Tavik_GetHashID(realSkin));
        return {killMove.m_xAnimationNames.Get(1), killMove.m_xSkinNames.Get(1)};
    }
};

// The new name is the real skin's name plus what remains after cutting the authored prefix:
// rivu_marine_km_neck loses 11 characters, and rivu_sniper goes in front of _km_neck. If that
// animation is not loaded, the real skin's body type takes the place of its name, as in
// normal_male_km_arm.
TEST_F(VictimSwaps, TheAnimationFollowsTheRealSkinOrItsBodyType) {
    Tavik_Hierarchy_Anim* clip = nullptr;
    // The one swapped name that counts as loaded. The neck rows find it, while the arm row and the
    // name short fall back to normal_male; short has fewer characters than the prefix, so nothing
    // remains to append.
    ASSERT_TRUE(Tavik_Animation_System::s_xHandler.NewAnimation("rivu_sniper_km_neck", clip));
    const struct {
        const char* name;
        const char* authoredSkin;
        const char* animation;
        const char* realSkin;
        const char* expectedAnimation;
        const char* expectedSkin;
    } cases[] = {
        // Authored for an athletic skin known by its name's hash (the sergeant's skin is keyed by a fixed id).
        {"the authored skin's prefix, loaded", "rivu_marine", "rivu_marine_km_neck", "rivu_sniper", "rivu_sniper_km_neck",
         "rivu_sniper"},
        {"the body type's length as the prefix", "rivu_marine", "athletic_male_km_neck", "rivu_sniper", "rivu_sniper_km_neck",
         "rivu_sniper"},
        {"not loaded: the real body type", "rivu_marine", "rivu_marine_km_arm", "rivu_sniper", "normal_male_km_arm",
         "rivu_sniper"},
        {"a prefix longer than the name", "rivu_marine", "short", "rivu_sniper", "normal_male", "rivu_sniper"},
        {"an unknown real skin keeps the names", "rivu_marine", "rivu_marine_km_neck", "no_such_skin", "rivu_marine_km_neck",
         "rivu_marine"},
        {"the same skin keeps the names", "rivu_sniper", "rivu_sniper_km_arm", "rivu_sniper", "rivu_sniper_km_arm", "rivu_sniper"},
        // The sergeant's skin, keyed by a fixed id and not its name's hash, still finds its body type.
        {"a fixed-id skin's body type as the prefix", "rivu_sarge", "athletic_male_km_neck", "rivu_sniper",
         "rivu_sniper_km_neck", "rivu_sniper"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto [animation, skin] = Swap(row.authoredSkin, row.animation, row.realSkin);
        EXPECT_EQ(animation, row.expectedAnimation);
        EXPECT_EQ(skin, row.expectedSkin);
    }
}

}  // namespace KX_Cutscene_KillMove_swap_test_scope
}  // namespace
