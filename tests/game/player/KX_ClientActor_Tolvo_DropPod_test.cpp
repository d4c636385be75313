// The multiplayer drop pod of a player character: made only in multiplayer games with its passenger,
// dropped by the respawn message (which always teleports), its collision while it lands, one landing
// shake, and nothing drawn for the living.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_ChunkParser.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "tests/engine/fx/LoopingEffectsOnDisc.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoMultiplayerWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ParticleTemplateWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_ClientActor_Tolvo_DropPod_test_scope {

using Tolvo = KX_ClientActor_Tolvo;
// Make() sets the next client guid to this just before it constructs the character, and the tests
// that need a player info add one under the same number, so that both belong to one player.
constexpr uint32_t kGuid = 1000;

// Opens the character up for the tests: its aim is pinned to one fixed matrix, so turning the body
// cannot change it, and its health and landing time can be written directly.
class PodTolvo : public KX_ClientActor_Tolvo {
public:
    Tavik_Matrix_3x3 GetCurrentOrientation() const override { return Tavik_Matrix_3x3(); }
    // Writes the field with no damage or death handling. The tests use 100 for a living character
    // and 0 for one whose pod may be drawn.
    void SetHealth(float health) { m_fHealth = health; }
    // Sets the pod's landing time as its fall would have brought it there.
    void SetLandingTime(float time) {
        // There is no null check here, so a respawn must have started the landing clip before this
        // is called.
        Tavik_AnimationStatus* const primary = GetDropPodAnimation()->GetPrimaryStatus();
        primary->m_fTime = time;
        // A clip that has reached its end carries this flag. Without clearing it, a time set back
        // from 1.0 to 0.5 would still count as finished.
        primary->m_uFlags &= ~Tavik_AnimationStatus::FLAG_FINISHED;
    }
};

// Owns at most one character, which Make() creates inside the test body, so a test can still
// change the game type after SetUp. The character lives until TearDown.
class DropPod : public client_actor_test::ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        // The game type is a static that outlives the test, so its old value is kept and put back
        // in TearDown.
        m_iSavedGameType = KX_Settings::s_eGameType;
        // This must stand before any character is made, since the pod is created along with the
        // character and only in a multiplayer game.
        KX_Settings::s_eGameType = 1;
        Tavik_Dynamics_System::Initialise();
        KX_MP_Scoring::Initialise();
        // The record is shared by all tests in the process. Clearing it keeps the count of held
        // effects from including those of an earlier test.
        Tavik_PFX_Record::Reset();
        MakeSkin("tolvo_skirmer");
        // The marker offsets feed numbers checked later: the passenger marker lies 0.5 from the
        // pod's origin, inside the metre the landing shake asks for, and the root marker at (0.5,
        // -1, 0) is where the effect must stand.
        Tavik_Hierarchy_Skin* const pod = actor_world::MakeOneBoneSkin(
            "drop_pod", {{"drop_pod_passenger", {0.0f, -0.5f, 0.0f}}, {"drop_pod_root", {0.5f, -1.0f, 0.0f}}});
        ASSERT_NE(pod, nullptr);
        pod->m_fRadius = 2.0f;
        // The class knows its clips only by hash while the clip maker takes a name, so a name
        // starting with "pod_" that hashes to the wanted value is looked for. Being static, the
        // search runs once for the whole process.
        static const std::string landing = tools::NameForHash(Tolvo::kDropPodLandingAnim, "pod_", "");
        static const std::string climb = tools::NameForHash(Tolvo::kDropPodPassengerAnim, "pod_", "");
        // Confirms that the found name really hashes to the constant. Otherwise the respawn would
        // look for a clip that does not exist, and later tests would fail for an unrelated reason.
        ASSERT_EQ(MakeClip(landing.c_str()), Tolvo::kDropPodLandingAnim);
        ASSERT_EQ(MakeClip(climb.c_str()), Tolvo::kDropPodPassengerAnim);
    }
    void TearDown() override {
        // The character goes before the scoring and dynamics systems, because it may still hold a
        // collision block of the dynamics pool. Where no test called Make() the pointer is null
        // and the delete does nothing.
        delete m_pxTolvo;
        m_pxTolvo = nullptr;
        KX_MP_Scoring::Shutdown();
        Tavik_Dynamics_System::Shutdown();
        KX_Settings::s_eGameType = m_iSavedGameType;
        ClientActorWorld::TearDown();
    }

    PodTolvo* Make() {
        // The guid has to be set before the constructor runs, which is when the new character
        // takes it.
        Tavik_Entity_System::NextClientGuid = kGuid;
        m_pxTolvo = new PodTolvo();
        // Starting at the origin with no turn lets the tests read "has not moved" as a position of
        // exactly (0, 0, 0).
        m_pxTolvo->Initialise(Tavik_Vector_3(), 0.0f, 0.0f, Tavik_GetHashID("tolvo_skirmer"));
        m_pxTolvo->SetupAttachments();
        return m_pxTolvo;
    }
    // Delivers a begin-respawn message to the character and returns what the delivery reports. A
    // smaller size cuts the encoded record short. The result is true even for a cut message, so
    // callers must look at the position to see whether it took effect.
    bool Respawn(float startTime, const Tavik_Vector_3& start, uint32_t size = KX_Msg_BeginRespawn::kDataSize) {
        KX_Msg_BeginRespawn begin;
        // The two points differ on purpose, so that a test can tell which one was used: a start of
        // (3, 0, 4) gives a character position of (3, -0.1, 4).
        begin.m_xPosition = start + Tavik_Vector_3(0.0f, -0.1f, 0.0f);
        begin.m_xStartPosition = start;
        begin.m_fStartTime = startTime;
        std::vector<uint8_t> data = client_actor_test::Encode(begin);
        data.resize(size);
        return client_actor_test::DeliverTo(*m_pxTolvo, KX_Msg_BeginRespawn::kMessageID, data, 1.0f);
    }

    PodTolvo* m_pxTolvo = nullptr;
    int32_t m_iSavedGameType = 0;
};

TEST_F(DropPod, AStoryCharacterHasNoPodButTheRespawnStillTeleportsIt) {
    // Overrides the multiplayer type from SetUp before the character is made. Done after Make(),
    // it would come too late to keep the pod from being created.
    KX_Settings::s_eGameType = 0;
    Make();
    EXPECT_EQ(m_pxTolvo->GetDropPodAnimation(), nullptr);
    EXPECT_TRUE(Respawn(0.0f, Tavik_Vector_3(3, 0, 4)));
    EXPECT_EQ(m_pxTolvo->GetCurrentPosition(), (Tavik_Vector_3{3, -0.1f, 4}));
    // A character with no pod must not hold on to the pod's effect template either.
    EXPECT_EQ(Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Effect, Tolvo::kDropPodEffectTemplate), 0u);
}

// Another player's half of the begin-respawn: a record with a float that is not a number moves
// neither the character nor its pod, and starts no fall from its time.
TEST_F(DropPod, ARespawnWithAFloatThatIsNotANumberMovesNothing) {
    Make();
    ASSERT_NE(m_pxTolvo->GetDropPodAnimation(), nullptr);
    // Each function spoils one field of a record that is otherwise good, so a failure points at
    // the check for that field. Between them they cover position, orientation, start point, focus
    // and time, with NaN and both infinities.
    void (*const spoils[])(KX_Msg_BeginRespawn&) = {
        [](KX_Msg_BeginRespawn& b) { b.m_xPosition.x = std::nanf(""); },
        [](KX_Msg_BeginRespawn& b) { b.m_xOrientation.m[1][1] = INFINITY; },
        [](KX_Msg_BeginRespawn& b) { b.m_xStartPosition.y = -INFINITY; },
        [](KX_Msg_BeginRespawn& b) { b.m_xFocus.z = std::nanf(""); },
        [](KX_Msg_BeginRespawn& b) { b.m_fStartTime = std::nanf(""); },
    };
    // The same character takes all the spoiled records in turn, so it must still be at the origin
    // after each one.
    for (size_t index = 0; index < std::size(spoils); ++index) {
        SCOPED_TRACE(index);
        KX_Msg_BeginRespawn begin;
        begin.m_xPosition = Tavik_Vector_3(3.0f, -0.1f, 4.0f);
        begin.m_xStartPosition = Tavik_Vector_3(3.0f, 0.0f, 4.0f);
        begin.m_fStartTime = 0.25f;
        spoils[index](begin);
        // The record keeps its full length, so it can be turned down only for the value of its
        // float and not for its size.
        std::vector<uint8_t> data = client_actor_test::Encode(begin);
        client_actor_test::DeliverTo(*m_pxTolvo, KX_Msg_BeginRespawn::kMessageID, data, 1.0f);
        EXPECT_EQ(m_pxTolvo->GetCurrentPosition(), (Tavik_Vector_3{0, 0, 0}));
        EXPECT_EQ(m_pxTolvo->GetDropPodPosition(), (Tavik_Vector_3{0, 0, 0}));
        const Tavik_AnimationStatus* const pod = m_pxTolvo->GetDropPodAnimation()->GetPrimaryStatus();
        // Either state is right: no clip playing at all, or one that stands at its very start. A
        // time of 0.25 would mean that the message had been obeyed.
        EXPECT_TRUE(pod == nullptr || pod->GetTime() == 0.0f) << "no fall started from the message's time";
    }
}

TEST_F(DropPod, TheRespawnDropsThePodFromItsTimeWithAFreshEffectAtItsRoot) {
    Make();
    ASSERT_NE(m_pxTolvo->GetDropPodAnimation(), nullptr);
    ASSERT_NE(m_pxTolvo->GetDropPodPassenger(), nullptr) << "the passenger rides in the pod";
    // One missing byte is enough for the record to be ignored as a whole, yet the delivery still
    // returns true.
    EXPECT_TRUE(Respawn(0.25f, Tavik_Vector_3(3, 0, 4), KX_Msg_BeginRespawn::kDataSize - 1));
    EXPECT_EQ(m_pxTolvo->GetCurrentPosition(), (Tavik_Vector_3{0, 0, 0})) << "a message cut short moves nothing";

    EXPECT_TRUE(Respawn(0.25f, Tavik_Vector_3(3, 0, 4)));
    EXPECT_EQ(m_pxTolvo->GetCurrentPosition(), (Tavik_Vector_3{3, -0.1f, 4}));
    const Tavik_AnimationStatus* const pod = m_pxTolvo->GetDropPodAnimation()->GetPrimaryStatus();
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(m_pxTolvo->GetDropPodAnimation()->GetPrimaryAnimHashID(), Tolvo::kDropPodLandingAnim);
    // The message's start time becomes the clip's time directly, so a client told late joins the
    // fall part way through instead of at its beginning.
    EXPECT_FLOAT_EQ(pod->GetTime(), 0.25f);
    EXPECT_FALSE(m_pxTolvo->IsDropPodLandingShakeDone());

    // A second respawn restarts the fall from its own time; without the effect's template no effect
    // is left behind.
    EXPECT_TRUE(Respawn(0.5f, Tavik_Vector_3(-2, 0, 1)));
    EXPECT_FLOAT_EQ(m_pxTolvo->GetDropPodAnimation()->GetPrimaryStatus()->GetTime(), 0.5f);
    // This fixture loads no effect template, so the id must stay 0. DropPodEffect loads one and
    // checks the effect itself.
    EXPECT_EQ(m_pxTolvo->GetDropPodEffect(), 0u);
}

TEST_F(DropPod, ThePodCollidesOnlyBetweenSeventyAndOneHundredPerCentOfItsLanding) {
    Make();
    ASSERT_TRUE(Respawn(0.0f, Tavik_Vector_3(3, 0, 4)));
    // The rows run in order on one pod, so each also tests the change from the row before: 0.71
    // makes the block, 0.99 keeps it, 1.0 takes it away, and going back to 0.5 must not bring it
    // back.
    struct Case {
        float time;
        bool collides;
    } cases[] = {{0.69f, false}, {0.71f, true}, {0.99f, true}, {1.0f, false}, {0.5f, false}};
    for (const Case& row : cases) {
        m_pxTolvo->SetLandingTime(row.time);
        // Called directly instead of through a whole frame, so the clip's time is exactly the one
        // just set when the window is tested.
        m_pxTolvo->UpdateDropPod();
        EXPECT_EQ(m_pxTolvo->GetDropPodCollision() != nullptr, row.collides) << row.time;
        if (row.collides) {
            // The block follows the character's position, which the respawn put 0.1 above the
            // pod's start point.
            EXPECT_EQ(m_pxTolvo->GetDropPodCollision()->GetPosition(), m_pxTolvo->GetCurrentPosition());
        }
    }
}

TEST_F(DropPod, AnArrivingPlayersPodShakesOnceAndTheLivingDrawNone) {
    Make();
    // The status that steers the pod's drawing lives in the player info, so one is needed under
    // the character's guid.
    KX_PlayerInfo* const info = KX_MP_Scoring::Server_AddPlayer(kGuid, u"player", nullptr);
    ASSERT_NE(info, nullptr);
    info->SetPlayerStatus(Tolvo::kStatusArriving);
    ASSERT_TRUE(Respawn(0.0f, Tavik_Vector_3(3, 0, 4)));

    // Life is tested first, while the status is already arriving, so that health alone explains
    // why nothing is drawn and no shake happens.
    m_pxTolvo->SetHealth(100.0f);
    m_pxTolvo->RenderDropPod();
    EXPECT_FALSE(m_pxTolvo->IsDropPodLandingShakeDone()) << "the living draw no pod";

    m_pxTolvo->SetHealth(0.0f);
    m_pxTolvo->RenderDropPod();
    EXPECT_TRUE(m_pxTolvo->IsDropPodLandingShakeDone()) << "the passenger marker lies within a metre of the pod";
    // A second drawn frame must leave the mark set, since a mark cleared here would let the same
    // landing shake again.
    m_pxTolvo->RenderDropPod();
    EXPECT_TRUE(m_pxTolvo->IsDropPodLandingShakeDone());

    // Leaving the arriving status is what clears the mark. Health stays at 0, so the change of
    // status is the only difference from the frame before.
    info->SetPlayerStatus(Tolvo::kStatusInPlay);
    m_pxTolvo->RenderDropPod();
    EXPECT_FALSE(m_pxTolvo->IsDropPodLandingShakeDone()) << "in play again: ready for the next landing";
    EXPECT_EQ(m_pxTolvo->GetDropPodEffect(), 0u);
}

// The pod's effect template on a scratch disc, so that the effect is made and can be looked at.
class DropPodEffect : public DropPod {
protected:
    void SetUp() override {
        DropPod::SetUp();
        // The template has to be loaded before the respawn is delivered, because the respawn is
        // what makes the effect.
        LoadLoopingEffects(m_xDisc, "pod.tvkBE", "pod_source", {{"pod_effect", Tolvo::kDropPodEffectTemplate}});
        ASSERT_NE(Tavik_PFX_System::GetEffectTempByHash(Tolvo::kDropPodEffectTemplate), nullptr);
    }
    void TearDown() override {
        // The character is deleted while the effects system still runs, as it may own a live
        // effect. The disc folder is reset last, before the scratch disc is destroyed with the
        // fixture.
        DropPod::TearDown();
        Tavik_PFX_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }

    // Looks the effect up by the id that the character holds now. Call it again after each step
    // that could replace the effect, and check for null, which is returned for id 0.
    const Tavik_PFX_Entity_Effect* Effect() const {
        const uint32_t id = m_pxTolvo->GetDropPodEffect();
        return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
    }

    tools::ScratchDisc m_xDisc;
};

TEST_F(DropPodEffect, ThePodsEffectStandsTheWayTheBodyFacesNotTheWayItAims) {
    Make();
    KX_PlayerInfo* const info = KX_MP_Scoring::Server_AddPlayer(kGuid, u"player", nullptr);
    ASSERT_NE(info, nullptr);
    info->SetPlayerStatus(Tolvo::kStatusArriving);
    ASSERT_TRUE(Respawn(0.0f, Tavik_Vector_3(3, 0, 4)));
    const Tavik_PFX_Entity_Effect* effect = Effect();
    ASSERT_NE(effect, nullptr) << "the respawn marks the pod";
    // The root marker lies half a unit along the pod's x axis and a unit up.
    EXPECT_NEAR(effect->m_xPosition.x, 3.5f, 1e-4f);
    EXPECT_NEAR(effect->m_xPosition.y, -1.1f, 1e-4f) << "from the character's place";
    EXPECT_NEAR(effect->m_xPosition.z, 4.0f, 1e-4f);

    // The body turns a quarter while the aim (the fixture's current orientation) stays ahead: the drawn
    // pod follows the body, and so does its effect.
    m_pxTolvo->ResetAnimOrientation(Tolvo::FromEuler(Tavik_Euler_3(0.0f, 1.5707964f, 0.0f)), 0.0f);
    // The living draw no pod, and it is the drawing that moves the effect, so the health must be 0
    // first.
    m_pxTolvo->SetHealth(0.0f);
    m_pxTolvo->RenderDropPod();
    effect = Effect();
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->m_xPosition.x, 3.0f, 1e-4f);
    EXPECT_NEAR(effect->m_xPosition.y, -1.0f, 1e-4f) << "from the pod's place";
    EXPECT_NEAR(effect->m_xPosition.z, 3.5f, 1e-4f);
}


// The local player runs its own frame in place of the player character's: its pod must still land and its
// passenger still be dressed, through that frame.
class LocalPlayerDropPod : public DropPod {
protected:
    void SetUp() override {
        DropPod::SetUp();
        // The player's chosen skin is known only by its hash, so a name that hashes to it is found
        // and a skin is made under that name for the update message to select.
        static const std::string zoru = tools::NameForHash(KX_NameID::kGIZoru, "skin_", "");
        MakeSkin(zoru.c_str());
        // Created after the base SetUp, which sets the multiplayer type and makes the skin and the
        // clips. The base fixture's own character stays null in these tests.
        m_pxPlayer = KX_ClientActor_Player::Create(0, Tavik_GetHashID("tolvo_skirmer"));
        ASSERT_NE(m_pxPlayer, nullptr);
    }
    void TearDown() override {
        // The player may hold a collision block, so it must go before the base TearDown shuts the
        // dynamics system down.
        KX_ClientActor_Player::DeleteAll();
        DropPod::TearDown();
    }
    bool Deliver(uint16_t id, std::vector<uint8_t> data, float time) {
        return client_actor_test::DeliverTo(*m_pxPlayer, id, data, time);
    }
    // Gives 0 when there is no passenger or it has no skin, so that a comparison fails cleanly
    // instead of reading through null.
    uint32_t PassengerSkin() const {
        const Tavik_Animation* const passenger = m_pxPlayer->GetDropPodPassenger();
        return passenger != nullptr && passenger->GetSkin() != nullptr ? passenger->GetSkin()->m_uNameHash : 0u;
    }
    void SetLandingTime(float time) {
        Tavik_AnimationStatus* const primary = m_pxPlayer->GetDropPodAnimation()->GetPrimaryStatus();
        primary->m_fTime = time;
        primary->m_uFlags &= ~Tavik_AnimationStatus::FLAG_FINISHED;
    }

    KX_ClientActor_Player* m_pxPlayer = nullptr;
};

TEST_F(LocalPlayerDropPod, TheRespawnedLocalPlayersPodLandsUnderHimWithHisSkinInside) {
    ASSERT_NE(m_pxPlayer->GetDropPodAnimation(), nullptr);
    ASSERT_NE(m_pxPlayer->GetDropPodPassenger(), nullptr);
    EXPECT_EQ(PassengerSkin(), Tavik_GetHashID("tolvo_skirmer"));

    // The server's first update names the character the player chose in the lobby.
    KX_Message_Tolvo_ClientUpdate update;
    update.m_uSkin = KX_NameID::kGIZoru;
    update.m_ucCharacterType = 3;
    ASSERT_TRUE(Deliver(KX_Message_Tolvo_ClientUpdate::kMessageID, client_actor_test::Encode(update), 1.0f));
    ASSERT_EQ(m_pxPlayer->GetSkinInUse(), KX_NameID::kGIZoru);
    // The message changes the skin in use at once, but the passenger is looked at only after a
    // frame of the player's own update, which is the path under test.
    m_pxPlayer->Update();
    EXPECT_EQ(PassengerSkin(), KX_NameID::kGIZoru) << "the passenger wears the player's own skin";

    // The respawn drops the pod at the start point; its collision stands while it lands, and goes after.
    KX_Msg_BeginRespawn begin;
    begin.m_xPosition = Tavik_Vector_3(3.0f, -0.1f, 4.0f);
    begin.m_xStartPosition = Tavik_Vector_3(3.0f, 0.0f, 4.0f);
    // Half way through the landing is short of the 0.7 at which the collision starts, so the first
    // frame must show no block.
    begin.m_fStartTime = 0.5f;
    ASSERT_TRUE(Deliver(KX_Msg_BeginRespawn::kMessageID, client_actor_test::Encode(begin), 2.0f));
    m_pxPlayer->Update();
    EXPECT_EQ(m_pxPlayer->GetDropPodCollision(), nullptr) << "still falling";
    // 0.8 lies well inside the window from 0.7 to 1.0, with room for the frame to move the clip on
    // a little.
    SetLandingTime(0.8f);
    m_pxPlayer->Update();
    ASSERT_NE(m_pxPlayer->GetDropPodCollision(), nullptr) << "the pod lands";
    EXPECT_EQ(m_pxPlayer->GetDropPodCollision()->GetPosition(), m_pxPlayer->GetCurrentPosition());
    SetLandingTime(1.0f);
    m_pxPlayer->Update();
    EXPECT_EQ(m_pxPlayer->GetDropPodCollision(), nullptr) << "landed: the passenger climbs out";
}

// A round of a multiplayer game restarted on the same map while the local player's pod lands: the
// restart resets the players, then empties the dynamics pool, and the local player's character lives on.
class RestartedRound : public LocalPlayerDropPod {
protected:
    // Runs after the base SetUp, so the local player already exists when the level files are put
    // in place. The disc folder must be set before file access starts, and the chunk parser before
    // the restart loads the map.
    void SetUp() override {
        LocalPlayerDropPod::SetUp();
        ASSERT_TRUE(tools::DemoMultiplayerWriter::Write(m_xDisc.Path()));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        SetProjectSpecificChunkParser(KX_ChunkParser);
        KX_LoadAndSave::Initialise();
        m_uSavedLevel = KX_Settings::s_uLevel;
        KX_Settings::s_uLevel = 0;
    }
    void TearDown() override {
        // Both states are statics that the restart leaves changed, so they go back to idle here
        // for the tests that follow. The player itself is deleted last, by the base TearDown.
        KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
        KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_IDLE;
        KX_Settings::s_uLevel = m_uSavedLevel;
        KX_LoadAndSave::Shutdown();
        SetProjectSpecificChunkParser(nullptr);
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        LocalPlayerDropPod::TearDown();
    }
    // The game flow's restarting step, which the end of the restart fade brings about.
    static void RestartTheRound() {
        KX_Connection::s_eGameflowState = KX_GAMEFLOW_RESTARTING;
        KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_RESTARTING;
        KX_Connection::UpdateCurrentState();
    }
    // Looks the block's raw handle up in the pool and asks for the very same object, so a block
    // that the pool no longer knows gives false, as does null. It reads the block, so the pointer
    // must still be valid.
    static bool InThePool(const Tavik_Dynamic_Object* block) {
        return block != nullptr && Tavik_Dynamics_System::GetObjectFromRawHandle(block->GetRawHandle()) == block;
    }

    tools::ScratchDisc m_xDisc;
    uint32_t m_uSavedLevel = 0;
};

TEST_F(RestartedRound, APodLandingThroughARestartTakesItsBlockFromTheNewPool) {
    KX_Msg_BeginRespawn begin;
    begin.m_xPosition = Tavik_Vector_3(3.0f, -0.1f, 4.0f);
    begin.m_xStartPosition = Tavik_Vector_3(3.0f, 0.0f, 4.0f);
    begin.m_fStartTime = 0.5f;
    ASSERT_TRUE(Deliver(KX_Msg_BeginRespawn::kMessageID, client_actor_test::Encode(begin), 2.0f));
    SetLandingTime(0.8f);
    m_pxPlayer->Update();
    ASSERT_TRUE(InThePool(m_pxPlayer->GetDropPodCollision())) << "the pod lands";

    RestartTheRound();
    ASSERT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_PLAYING) << "the map's entity file was loaded again";
    // Checked before the next frame: a pointer kept past this point would refer to a block of the
    // emptied pool.
    EXPECT_EQ(m_pxPlayer->GetDropPodCollision(), nullptr) << "the old pool's block went with the player's reset";

    // The pod is still landing after the restart: its next frame takes a block of the new pool, and the end
    // of the landing gives it back.
    SetLandingTime(0.8f);
    m_pxPlayer->Update();
    EXPECT_TRUE(InThePool(m_pxPlayer->GetDropPodCollision()));
    SetLandingTime(1.0f);
    m_pxPlayer->Update();
    EXPECT_EQ(m_pxPlayer->GetDropPodCollision(), nullptr);
    // The pointer being null is not enough, since a block could be dropped without being given
    // back. The pool's own count shows that none is left over.
    EXPECT_EQ(Tavik_Dynamics_System::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_DYNAMIC), 0);
}

}  // namespace KX_ClientActor_Tolvo_DropPod_test_scope
}  // namespace
