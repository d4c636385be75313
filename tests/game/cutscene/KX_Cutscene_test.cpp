// The game's story cutscene and its small kinds: the factory hooks, the older file version it stands in
// for, the speech folders of the sound track, what a camera cutscene does to the local players, the
// projectiles, the HOME menu and the other sounds (and undoes at its end), the train's level failure,
// the wreck's slowing and the short-range figures.
#include "game/cutscene/KX_Cutscene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Core.h"
#include "game/cutscene/KX_Cutscene_GameKinds.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Cutscene_KillMove_Attachment_Hierarchy.h"
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tests/game/player/PlayerMessageSupport.h"
#include "tools/lib/CutsceneWriter.h"

namespace {
namespace KX_Cutscene_test_scope {

using player_message_test::PlayerTest;
using player_message_test::SentMessages;

// A story cutscene whose camera control and sound track the test decides.
class StoryCutscene : public KX_Cutscene {
public:
    // The two answers are plain members set here, so one small class covers each mix of camera and
    // sound track the tests need without loading a scene.
    StoryCutscene(bool camera, bool soundTrack) : KX_Cutscene(Tavik_String("story")), m_bCamera(camera), m_bSound(soundTrack) {}
    bool ControlsCamera() const override { return m_bCamera; }
    bool ShouldUseSoundTrack() const override { return m_bSound; }

    // Public and changeable on purpose: tests flip these between Initialise and Finish to show
    // that Finish undoes what Initialise did and does not ask the question again.
    bool m_bCamera;
    bool m_bSound;
};

// ---- Factory hooks --------------------------------------------------------------------------------------

TEST(KX_CutsceneKinds, TheHooksMakeTheGameKindsAndLeaveTheRestToTheEngine) {
    const Tavik_String name("scene");
    // Type 0 is made by the hook as well, as a story cutscene. Types 1002 and 7 give null, which
    // is how the hook says that it has no kind of its own for a number.
    const struct {
        int32_t type;
        int32_t madeType;  // -1: none
    } cases[] = {{0, 0}, {1004, 1004}, {1005, 1005}, {1000, 1000}, {1001, 1001}, {1002, -1}, {1003, 1003}, {7, -1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        Tavik_Cutscene* const cutscene = Tavik_Cutscene::Project_AllocateCutscene(row.type, name);
        // The rows that expect null leave the loop here, because everything below calls through
        // the pointer.
        if (row.madeType < 0) {
            EXPECT_EQ(cutscene, nullptr);
            continue;
        }
        ASSERT_NE(cutscene, nullptr);
        EXPECT_EQ(cutscene->GetCutsceneType(), row.madeType);
        // The wave is an engine cutscene that plays on the server, not a story cutscene.
        EXPECT_EQ(dynamic_cast<KX_Cutscene*>(cutscene) != nullptr, row.type != 1001);
        // The row's type decides both sides of the comparison, so each row is a check: type 1001
        // must be a server cutscene and the other made types must not be.
        EXPECT_EQ(cutscene->IsServerCutscene(), row.type == 1001);
        EXPECT_FLOAT_EQ(cutscene->GetVolume(), row.type == 1001 ? 1.0f : 0.99f);
        // The hook hands over a new object that belongs to the caller, so each made cutscene is
        // deleted within its row.
        delete cutscene;
    }
    EXPECT_FLOAT_EQ(Tavik_Cutscene::Project_GetDefaultInitialFOV(), 1.3089969f);
}

TEST(KX_CutsceneKinds, ActorKindsDependOnTheCutscene) {
    // Actor kind 2 has no fixed meaning here. The same number gives null for a story cutscene or
    // for no cutscene at all, a short-range hierarchy for the close-up one and a kill move
    // participant for the kill move, so the hook has to look at the cutscene's own kind and must
    // accept a null one.
    KX_Cutscene story(Tavik_String("story"));
    KX_Cutscene_ShortRenderRange closeUp(Tavik_String("close"));
    EXPECT_EQ(Tavik_Cutscene_Actor::Project_AllocateActor(2, false, &story), nullptr);
    EXPECT_EQ(Tavik_Cutscene_Actor::Project_AllocateActor(2, false, nullptr), nullptr);
    Tavik_Cutscene_Actor* const nearOnly = Tavik_Cutscene_Actor::Project_AllocateActor(2, false, &closeUp);
    EXPECT_NE(dynamic_cast<KX_ClientCutscene_Actor_ShortRangeHierarchy*>(nearOnly), nullptr);
    delete nearOnly;
    Tavik_Cutscene_Actor* const train = Tavik_Cutscene_Actor::Project_AllocateActor(1004, true, &story);
    ASSERT_NE(dynamic_cast<KX_Cutscene_Actor_DestroyedTrain*>(train), nullptr);
    EXPECT_EQ(train->GetKind(), 1004);
    delete train;
    KX_Cutscene_KillMove killMove(Tavik_String("km"), 0);
    Tavik_Cutscene_Actor* const participant = Tavik_Cutscene_Actor::Project_AllocateActor(2, false, &killMove);
    ASSERT_NE(dynamic_cast<KX_Cutscene_KillMove_HierActor*>(participant), nullptr);
    // The static_cast checks nothing at run time; it rests on the assertion just before it, which
    // has proved what the participant really is. The attachment hook is handed the actor and picks
    // the kill move's attachment for it.
    Tavik_Cutscene_Attachment* const weapon =
        Tavik_Cutscene_Attachment::Project_AllocateAttachment(static_cast<Tavik_Cutscene_Actor_Hierarchy*>(participant), 0);
    EXPECT_NE(dynamic_cast<KX_Cutscene_KillMove_Attachment_Hierarchy*>(weapon), nullptr);
    // Deleted in the reverse order of making, so that the attachment does not outlive the actor it
    // was made for.
    delete weapon;
    delete participant;
    EXPECT_EQ(Tavik_Cutscene_Attachment::Project_AllocateAttachment(nullptr, 0), nullptr) << "no actor to ask";
    Tavik_Cutscene_Actor* const npc = Tavik_Cutscene_Actor::Project_AllocateActor(1000, false, &story);
    ASSERT_NE(dynamic_cast<KX_ServerCutscene_Actor_WaveNPC*>(npc), nullptr);
    EXPECT_EQ(npc->GetKind(), 1000);
    delete npc;
    // Actor kinds and cutscene types are numbered apart: 1002 makes an actor here, while the
    // cutscene hook gives null for type 1002.
    for (int32_t kind : {1002, 1003}) {
        Tavik_Cutscene_Actor* const vehicle = Tavik_Cutscene_Actor::Project_AllocateActor(kind, true, &story);
        ASSERT_NE(vehicle, nullptr) << kind;
        EXPECT_EQ(vehicle->GetKind(), kind);
        delete vehicle;
    }
    for (int32_t kind : {0, 1, 3, 1001}) {
        EXPECT_EQ(Tavik_Cutscene_Actor::Project_AllocateActor(kind, false, &story), nullptr) << kind;
    }
}

// ---- The file version -----------------------------------------------------------------------------------

TEST(KX_CutsceneChunks, VersionSixteenReadsAsFifteenAndKeepsItsWord) {
    // The cutscene handler is shared by the whole process, so it is emptied before the test. The
    // readers must be registered before anything is read, or the lookup by chunk ID below finds
    // none and the read counts as failed.
    Tavik_Cutscene_System::Reset();
    Tavik_Chunk_Cutscene::RegisterReaders();
    // Both versions are written from the same description, so a difference in what comes back can
    // come only from the version number.
    for (uint32_t version : {15u, 16u}) {
        SCOPED_TRACE(version);
        // Each version gets its own name because the handler is not emptied between the two
        // rounds: the version 15 cutscene is still there when version 16 is looked up by the hash
        // of its name.
        const std::string name = "v" + std::to_string(version);
        tools::CutsceneWriter::Cutscene description;
        description.version = version;
        description.name = name.c_str();
        description.type = 0;
        description.folder = "Folder";
        description.duration = 6.0f;
        description.flags = 0x20C;
        // These words differ from the values checked below. If the reader took one of them for the
        // flags, the volume or the start time, that check would fail.
        description.endBlock = 0x1234;
        description.reserved = 0xDEAD;
        description.writeReserved = true;
        description.extraWords = {1, 2};
        description.volume = 0.5f;
        description.startTime = 2.5f;
        description.actorCount = 0;
        description.eventCount = 0;
        tools::ChunkWriter writer;
        tools::CutsceneWriter::WriteCutscene(writer, description);
        writer.Terminator();
        uint32_t versionAfter = 0;
        const std::vector<bool> read =
            chunk_test::ReadEachChunk(writer, [&](const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
                const Tavik_ChunkReader reader = Tavik_ChunkLoading_System::GetChunkReader(header.GetID());
                // The null test comes first, so an unregistered chunk gives a plain false rather
                // than a call through a null pointer.
                const bool ok = reader != nullptr && reader(header, stream);
                // Taken after the reader has run. Version 16 is read as if it were 15, and this
                // shows that the header still holds 16 afterwards.
                versionAfter = header.GetVersion();
                return ok;
            });
        // One entry is expected for the one cutscene written; the terminator adds no result of its
        // own.
        EXPECT_EQ(read, std::vector<bool>{true});
        EXPECT_EQ(versionAfter, version);
        Tavik_Cutscene* const cutscene =
            Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name.c_str()));
        ASSERT_NE(cutscene, nullptr);
        EXPECT_EQ(cutscene->GetFlags(), 0x20Cu);
        EXPECT_FLOAT_EQ(cutscene->m_fSoundTrackVolume, 0.5f);
        EXPECT_FLOAT_EQ(cutscene->GetStartTime(), 2.5f);
    }
    Tavik_Cutscene_System::Reset();
}

// ---- Sound names ----------------------------------------------------------------------------------------

TEST(KX_CutsceneSoundNames, CutsceneTracksMoveToTheSpeechFolderOfTheLanguage) {
    // The current language is global state. The checks in this test are all non-fatal, so the line
    // that puts it back at the end is reached even when a row fails.
    const Tavik_LocalisedText_Language saved = Tavik_LocalisedText::GetCurrentLanguage();
    // A name is moved only when its first folder is sounds and its second is cutscene, whatever
    // their case. The two are then replaced by fixed text with the language's folder between them,
    // and the rest is carried over: sounds, cutscene, intro.wav becomes sounds, speech, French
    // folder, cutscene, intro.wav. A name that fails the test is copied as it stands.
    const struct {
        Tavik_LocalisedText_Language language;
        const char* name;
        const char* expected;
    } cases[] = {
        {TAVIK_LANGUAGE_AMERICAN, "sounds\\cutscene\\intro.wav", "sounds\\speech\\English\\cutscene\\intro.wav"},
        {TAVIK_LANGUAGE_FRENCH, "sounds\\cutscene\\intro.wav", "sounds\\speech\\french\\cutscene\\intro.wav"},
        {TAVIK_LANGUAGE_AMERICAN, "SOUNDS\\CutScene\\intro.wav", "sounds\\speech\\English\\cutscene\\intro.wav"},
        {TAVIK_LANGUAGE_AMERICAN, "sounds\\music\\intro.wav", "sounds\\music\\intro.wav"},
        {TAVIK_LANGUAGE_AMERICAN, "music\\cutscene\\intro.wav", "music\\cutscene\\intro.wav"},
        // Nothing after the second separator, or not even that: the name stands.
        {TAVIK_LANGUAGE_AMERICAN, "sounds\\cutscene", "sounds\\cutscene"},
        {TAVIK_LANGUAGE_AMERICAN, "sounds\\cutscene\\", "sounds\\cutscene\\"},
        {TAVIK_LANGUAGE_AMERICAN, "sounds", "sounds"},
        {TAVIK_LANGUAGE_AMERICAN, "", ""},
    };
    KX_Cutscene cutscene(Tavik_String("speech"));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_LocalisedText::g_eCurrentLanguage = row.language;
        char out[128];
        // Filled with a letter so that no terminator is there by luck. The empty name shows it
        // best: its result is right only if a zero is written to the first byte.
        std::memset(out, 'x', sizeof(out));
        cutscene.LocaliseSoundName(row.name, out, sizeof(out));
        EXPECT_STREQ(out, row.expected);
    }
    // A small buffer holds the start of the name, terminated.
    Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_AMERICAN;
    // Ten bytes hold nine characters and the terminator, so the moved name is cut after "sp" of
    // the speech folder. The cut falls on the finished name, not on the one passed in.
    char small[10];
    cutscene.LocaliseSoundName("sounds\\cutscene\\intro.wav", small, sizeof(small));
    EXPECT_STREQ(small, "sounds\\sp");
    Tavik_LocalisedText::g_eCurrentLanguage = saved;
}

// ---- Starting and ending a story cutscene -----------------------------------------------------------------

class StoryCutsceneTest : public PlayerTest {
protected:
    // The switches set here are static and outlive a test, so each test starts from known values:
    // HOME allowed, no sound pause, in the game and a living player. The base set-up comes first
    // because the player used on the last line is its work.
    void SetUp() override {
        PlayerTest::SetUp();
        Tavik_Cutscene_System::Reset();
        Tavik_ClientCutscene_Actor_Camera::Disable = false;
        Tavik_Cutscene::ToolsPlayback = false;
        Tavik_Wii_HomeButtonMenu::Allow(true);
        Tavik_Phonon_System::s_bDisablePhonons = false;
        Tavik_Sound_System::s_uNumActivePauses = 0;
        m_eSavedState = KX_Core::s_eGameState;
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        m_pxPlayer->SetHealth(100.0f);
    }
    // This runs even when a test stops at a failed assertion between Initialise and Finish, so a
    // HOME ban or a sound pause left standing does not reach the next test. The base goes last,
    // the mirror of SetUp.
    void TearDown() override {
        Tavik_Wii_HomeButtonMenu::Allow(true);
        Tavik_Phonon_System::s_bDisablePhonons = false;
        Tavik_Sound_System::s_uNumActivePauses = 0;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        KX_Core::s_eGameState = m_eSavedState;
        Tavik_Cutscene_System::Reset();
        PlayerTest::TearDown();
    }

    // Puts the player in the mine-aiming state, which a reset takes him out of.
    void Busy() {
        m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_AIMING_MINES;
        // The count is noted because stops add up: only a rise from here shows that a new stop was
        // made.
        m_uStopsBefore = m_pxPlayer->m_uStops;
    }
    // Asks for both signs together: the state back to normal and at least one stop since Busy.
    // Either one alone could have another cause.
    bool WasReset() const {
        return m_pxPlayer->GetPlayerState() == KX_PLAYER_STATE_NORMAL && m_pxPlayer->m_uStops > m_uStopsBefore;
    }
    // Counts by message ID among everything recorded since the list was last cleared, so unrelated
    // messages do not upset a test.
    static int CountSent(uint16_t id) {
        int count = 0;
        for (const auto& sent : SentMessages()) {
            count += sent.id == id ? 1 : 0;
        }
        return count;
    }

    KX_Core::GAME_STATE m_eSavedState = KX_Core::GAME_STATE_VOID;
    uint32_t m_uStopsBefore = 0;
};

TEST_F(StoryCutsceneTest, ACameraCutsceneStopsTheLivingPlayerAndBansHome) {
    Busy();
    // In the game, with the camera and with a living player, each condition for the reset and for
    // the ban is met. The tests that follow take away one of them at a time.
    StoryCutscene cutscene(true, false);
    cutscene.Initialise();
    EXPECT_TRUE(WasReset());
    EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::IsAllowed());
    cutscene.Finish();
    EXPECT_TRUE(Tavik_Wii_HomeButtonMenu::IsAllowed());
}

TEST_F(StoryCutsceneTest, WithoutTheCameraNothingIsTouched) {
    Busy();
    StoryCutscene cutscene(false, false);
    cutscene.Initialise();
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_AIMING_MINES);
    EXPECT_TRUE(Tavik_Wii_HomeButtonMenu::IsAllowed());
    cutscene.Finish();
}

// Two separate conditions with separate effects: switched-off cutscene cameras spare the player
// his reset, and the front end spares HOME its ban.
TEST_F(StoryCutsceneTest, DisabledCutsceneCamerasOrTheFrontEndKeepThePlayerOrHome) {
    Busy();
    Tavik_ClientCutscene_Actor_Camera::Disable = true;
    StoryCutscene cutscene(true, false);
    cutscene.Initialise();
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_AIMING_MINES);
    cutscene.Finish();
    // Put back before the second half, so that the game state is the one thing that differs from
    // an ordinary start. TearDown does not restore this switch.
    Tavik_ClientCutscene_Actor_Camera::Disable = false;

    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    cutscene.Initialise();
    EXPECT_TRUE(Tavik_Wii_HomeButtonMenu::IsAllowed());
    cutscene.Finish();
}

TEST_F(StoryCutsceneTest, ADeadPlayerOrOneInAMoveIsLeftAlone) {
    Busy();
    // The health goes to nought after Busy, while the aiming state and the stop count stay as they
    // were; if either moved below, the dead player had been reset.
    m_pxPlayer->SetHealth(0.0f);
    StoryCutscene cutscene(true, false);
    cutscene.Initialise();
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_AIMING_MINES);
    EXPECT_EQ(m_pxPlayer->m_uStops, m_uStopsBefore);
    cutscene.Finish();
}

TEST_F(StoryCutsceneTest, ADecoyIsToldToEndInsteadOfTheStop) {
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_HOLO_DECOY;
    m_uStopsBefore = m_pxPlayer->m_uStops;
    // Emptied just before the start because front() below takes the first message sent since then,
    // which has to be the one to the decoy.
    SentMessages().clear();
    StoryCutscene cutscene(true, false);
    cutscene.Initialise();
    // A fatal check, as front() on an empty list is undefined. Exactly one message means the
    // player is told once.
    ASSERT_EQ(CountSent(0x8093), 1);
    const auto& sent = SentMessages().front();
    // The player is both sender and receiver, and the message carries no data: its ID says
    // everything. The state is still the decoy's afterwards, so Initialise asks for the end and
    // does not force it.
    EXPECT_EQ(sent.destination, m_pxPlayer->GetGuid());
    EXPECT_EQ(sent.source, m_pxPlayer->GetGuid());
    EXPECT_TRUE(sent.reliable);
    EXPECT_TRUE(sent.data.empty());
    EXPECT_EQ(m_pxPlayer->m_uStops, m_uStopsBefore);
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_HOLO_DECOY);
    cutscene.Finish();
}

TEST_F(StoryCutsceneTest, HomeComesBackEvenWhenTheTestsChangeBeforeTheEnd) {
    StoryCutscene cutscene(true, false);
    cutscene.Initialise();
    ASSERT_FALSE(Tavik_Wii_HomeButtonMenu::IsAllowed());
    // The camera is given up and the game state moves on while it plays.
    cutscene.m_bCamera = false;
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    cutscene.Finish();
    EXPECT_TRUE(Tavik_Wii_HomeButtonMenu::IsAllowed());

    // And one that banned nothing lifts no ban it did not make.
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    StoryCutscene plain(false, false);
    plain.Initialise();
    Tavik_Wii_HomeButtonMenu::Allow(false);
    // With the camera now claimed and the game running, a Finish that judged by the present
    // conditions would lift the ban made just above by someone else. It has to go by its own
    // record of having banned nothing.
    plain.m_bCamera = true;
    plain.Finish();
    EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::IsAllowed());
}

TEST_F(StoryCutsceneTest, ASoundTrackPausesTheOtherSoundsOnceAndGivesThemBack) {
    StoryCutscene cutscene(false, true);
    cutscene.Initialise();
    // The pauses are counted, not switched: the start takes the count from 0 to 1 and the end must
    // take it back to 0, or the other sounds would stay paused.
    EXPECT_EQ(Tavik_Sound_System::s_uNumActivePauses, 1u);
    EXPECT_TRUE(Tavik_Phonon_System::s_bDisablePhonons);
    cutscene.m_bSound = false;  // the test is not made again at the end
    cutscene.Finish();
    EXPECT_EQ(Tavik_Sound_System::s_uNumActivePauses, 0u);
    EXPECT_FALSE(Tavik_Phonon_System::s_bDisablePhonons);

    // Played from the tools, or as a kill move, the fight's sounds go on.
    Tavik_Cutscene::ToolsPlayback = true;
    StoryCutscene tools(false, true);
    tools.Initialise();
    EXPECT_EQ(Tavik_Sound_System::s_uNumActivePauses, 0u);
    tools.Finish();
    // Restored by hand, because TearDown leaves this switch alone.
    Tavik_Cutscene::ToolsPlayback = false;
    // The kill move is not started here; its answers are asked for directly. Of the two player
    // numbers tried, 1 was given to the constructor and 3 was not.
    KX_Cutscene_KillMove killMove(1, 2);
    EXPECT_FALSE(killMove.ShouldPauseOtherSounds());
    EXPECT_TRUE(killMove.ShouldResetPlayerOnInitialise(1)) << "its attacker is settled";
    EXPECT_FALSE(killMove.ShouldResetPlayerOnInitialise(3)) << "nobody else: it takes no camera";
}

TEST_F(StoryCutsceneTest, StoryCameraCutscenesClearTheProjectilesThatAsk) {
    Tavik_Dynamics_System::Initialise();
    // The first row is the one case that clears projectiles, with game type 0 and the camera. Each
    // of the other rows changes one of the two and must leave the grenade alone.
    struct Case {
        const char* name;
        int32_t gameType;
        bool camera;
        bool grenadeGone;
    } cases[] = {{"story camera", 0, true, true}, {"multiplayer", 1, true, false}, {"no camera", 0, false, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        KX_Settings::s_eGameType = row.gameType;
        // Two projectiles are launched in every row: the grenade's type asks to be cleared and the
        // mine's does not, so the mine must outlast even the story camera.
        KX_ServerEntity_Projectile* const grenade =
            KX_ServerEntity_Projectile::CreateAndLaunch(0x8002, {}, {0.0f, 1.0f, 0.0f}, 999, false, {});
        KX_ServerEntity_Projectile* const mine =
            KX_ServerEntity_Projectile::CreateAndLaunch(0x8014, {}, {}, 999, false, {});
        ASSERT_NE(grenade, nullptr);
        ASSERT_NE(mine, nullptr);
        StoryCutscene cutscene(row.camera, false);
        cutscene.Initialise();
        EXPECT_EQ(grenade->IsDestroyed(), row.grenadeGone);
        EXPECT_FALSE(mine->IsDestroyed());
        cutscene.Finish();
        // Both are marked whatever the row did, and the lists are then pruned, so the next row
        // starts without them. Until that point the test still reads through both pointers, so a
        // cutscene may mark a projectile but must not free it at once.
        grenade->SetAsDestroyed();
        mine->SetAsDestroyed();
        Tavik_Entity_System::PruneEntityLists();
    }
    KX_Settings::s_eGameType = 0;
}

// No Initialise is needed: the question is answered from the players' health at the moment it is
// asked.
TEST_F(StoryCutsceneTest, NoCutscenePlaysWhenEveryLocalPlayerIsDead) {
    KX_Cutscene cutscene(Tavik_String("story"));
    EXPECT_TRUE(cutscene.IsAllowedToPlay());
    m_pxPlayer->SetHealth(0.0f);
    EXPECT_FALSE(cutscene.IsAllowedToPlay());
}

// ---- The train ------------------------------------------------------------------------------------------

std::vector<Tavik_Message> g_xServerMessages;

bool RecordServerMessage(Tavik_Message* message) {
    // Copied by value, since the tests look at the messages after the network's update has
    // returned.
    g_xServerMessages.push_back(*message);
    return true;
}

// Each test that needs the network starts it itself, because the choice of halves is what is being
// tested. The fixture records what arrives and puts the two global clocks back.
class TrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Cutscene_System::Reset();
        g_xServerMessages.clear();
        m_fSavedServerTime = Tavik_Timers::s_fServerAbsoluteTime;
        m_fSavedStep = Tavik_Timers::s_fGameTime;
    }
    void TearDown() override {
        // Also reached by the wreck's test, which starts no network, so a shutdown without a start
        // has to be harmless.
        Tavik_Network::Shutdown();
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedServerTime;
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }
    static int Failures() {
        int count = 0;
        for (const Tavik_Message& message : g_xServerMessages) {
            count += message.m_usID == 0x8014 ? 1 : 0;
        }
        return count;
    }

    float m_fSavedServerTime = 0.0f;
    float m_fSavedStep = 0.0f;
};

TEST_F(TrainTest, APastFailTimeFailsTheLevelOnceOnTheServer) {
    Tavik_Network::Initialise(false, true, &RecordServerMessage, nullptr, 1, 1, 1, nullptr);
    KX_Cutscene_TrainDestruction cutscene(Tavik_String("train"));
    EXPECT_EQ(cutscene.GetCutsceneType(), 1005);
    EXPECT_EQ(cutscene.GetLevelFailTime(), KX_Cutscene_TrainDestruction::kNoFailTime);
    Tavik_Timers::s_fServerAbsoluteTime = 50.0f;
    // The server's clock stands at 50, so 60 is still ahead and nothing may happen. The count of
    // exactly one further down covers this step too: a failure sent here would make it two.
    cutscene.SetLevelFailTime(60.0f);
    cutscene.Update(0.0f);
    EXPECT_EQ(Failures(), 0);
    // Now 40 lies behind the clock at 50. The update sends the failure, and the network is run
    // before the count so that the message has arrived.
    cutscene.SetLevelFailTime(40.0f);
    cutscene.Update(0.0f);
    Tavik_Network::Update();
    ASSERT_EQ(Failures(), 1);
    EXPECT_EQ(g_xServerMessages.back().m_uSource, 999u);
    EXPECT_EQ(g_xServerMessages.back().m_uSize, 0u);
    // Clearing the time is what limits the failure to one: the next update finds no time set and
    // sends nothing, though the clock is still at 50.
    EXPECT_EQ(cutscene.GetLevelFailTime(), KX_Cutscene_TrainDestruction::kNoFailTime);
    cutscene.Update(0.0f);
    Tavik_Network::Update();
    EXPECT_EQ(Failures(), 1);
}

TEST_F(TrainTest, WithoutTheServerHalfTheTimeClearsSilently) {
    Tavik_Network::Initialise(false, false, nullptr, &RecordServerMessage, 1, 1, 1, nullptr);
    KX_Cutscene_TrainDestruction cutscene(Tavik_String("train"));
    Tavik_Timers::s_fServerAbsoluteTime = 50.0f;
    // Set equal to the clock rather than behind it: 50 against 50 already counts as reached, as
    // the cleared time below shows. The clearing does not depend on the server half; only the
    // message does.
    cutscene.SetLevelFailTime(50.0f);
    cutscene.Update(0.0f);
    Tavik_Network::Update();
    EXPECT_EQ(Failures(), 0);
    EXPECT_EQ(cutscene.GetLevelFailTime(), KX_Cutscene_TrainDestruction::kNoFailTime);
}

TEST_F(TrainTest, TheWreckRunsThreeTimesFasterAndComesToRest) {
    KX_Cutscene cutscene(Tavik_String("train"));
    KX_Cutscene_Actor_DestroyedTrain wreck(&cutscene);
    // The test does not free the track: AddTrack hands it to the wreck. Room is made with
    // AllocateTracks before it is added, and the lengths are worked out after the points they
    // depend on.
    auto* const track = new Tavik_Cutscene_Track();
    const Tavik_Vector_3 points[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}};
    ASSERT_TRUE(track->SetPoints(2, points));
    track->CalculateLengths();
    ASSERT_TRUE(wreck.AllocateTracks(1));
    ASSERT_TRUE(wreck.AddTrack(track));
    // The global step and the argument of Update are kept equal, so the figures hold whichever of
    // them a part of the calculation uses.
    Tavik_Timers::s_fGameTime = 0.5f;
    wreck.Update(0.5f);
    // The step is multiplied by the factor from before this update: 0.5 times 3 is 1.5. The factor
    // then drops by 0.5 to 2.5; had it dropped first, the time would be 1.25.
    EXPECT_FLOAT_EQ(wreck.GetTime(), 1.5f);
    EXPECT_FLOAT_EQ(wreck.GetSpeedFactor(), 2.5f);
    // If it goes on losing 0.5 a step, the factor passes 2, 1.5, 1 and 0.5 and reaches 0 on the
    // fifth. The sixth step shows that it is held there and does not turn negative, which would
    // run the wreck backwards.
    for (int frame = 0; frame < 6; ++frame) {
        wreck.Update(0.5f);
    }
    EXPECT_FLOAT_EQ(wreck.GetSpeedFactor(), 0.0f);
    const float stopped = wreck.GetTime();
    wreck.Update(0.5f);
    EXPECT_FLOAT_EQ(wreck.GetTime(), stopped);
}

// ---- Short range ----------------------------------------------------------------------------------------

class ShortRangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_iSavedCameras = Tavik_Camera::s_iNumberOfCameras;
        // The camera storage is static and shared, so every entry is copied by value, in order;
        // TearDown relies on the same index to put each one back.
        for (Tavik_CameraData& camera : Tavik_Camera::s_axCameraStorage) {
            m_axSaved.push_back(camera);
        }
        Tavik_Camera::SetCurrentCamera(0);
    }
    void TearDown() override {
        for (uint32_t index = 0; index < Tavik_Camera::kNumCameras; ++index) {
            Tavik_Camera::s_axCameraStorage[index] = m_axSaved[index];
        }
        Tavik_Camera::SetNumberOfCameras(m_iSavedCameras);
        Tavik_Camera::SetCurrentCamera(0);
    }
    // Cameras are placed along x alone and the actor stands at the origin, so the x given is the
    // distance itself.
    static void PlaceCamera(uint32_t index, float x, bool active) {
        Tavik_Camera::s_axCameraStorage[index].m_xPosition = Tavik_Vector_3(x, 0.0f, 0.0f);
        Tavik_Camera::s_axCameraStorage[index].m_bActive = active;
    }

    int32_t m_iSavedCameras = 1;
    std::vector<Tavik_CameraData> m_axSaved;
};

TEST_F(ShortRangeTest, TheNearestActiveCameraSetsTheAlpha) {
    KX_Cutscene_ShortRenderRange cutscene(Tavik_String("close"));
    KX_ClientCutscene_Actor_ShortRangeHierarchy actor(&cutscene);
    actor.SetPositionAndOrientation(Tavik_Vector_3(), Tavik_Matrix_3x3());
    // The rows fit an alpha of 10 minus the distance, held to at most 1: 9.5 gives 0.5, and 8
    // would give 2 and is held to 1. At exactly 10 the actor still counts as drawn, with alpha 0;
    // just beyond it the answer is false.
    const struct {
        float distance;
        bool drawn;
        float alpha;
    } cases[] = {{0.0f, true, 1.0f}, {8.0f, true, 1.0f}, {9.5f, true, 0.5f}, {10.0f, true, 0.0f}, {10.01f, false, 0.0f}};
    Tavik_Camera::SetNumberOfCameras(1);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.distance);
        PlaceCamera(0, row.distance, true);
        // A value that no row expects, so a call that returned true without writing the alpha
        // would be caught.
        float alpha = -1.0f;
        EXPECT_EQ(actor.GetRangeAlpha(alpha), row.drawn);
        // The alpha is checked only when the call returns true; on false the test asks nothing of
        // what is left in it.
        if (row.drawn) {
            EXPECT_NEAR(alpha, row.alpha, 1e-5f);
        }
    }
    // Two cameras: the nearer active one decides; an inactive one counts for nothing.
    Tavik_Camera::SetNumberOfCameras(2);
    // At 30 the first camera alone would rule the actor out. The second, at 9.5, decides instead
    // and gives 0.5, and the call leaves that camera as the current one.
    PlaceCamera(0, 30.0f, true);
    PlaceCamera(1, 9.5f, true);
    float alpha = -1.0f;
    ASSERT_TRUE(actor.GetRangeAlpha(alpha));
    EXPECT_NEAR(alpha, 0.5f, 1e-5f);
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 1u);
    PlaceCamera(0, 1.0f, false);
    // The inactive camera at distance 1 would give a full alpha if it counted. The check allows
    // any other outcome; the call stands on the left so that alpha is read after it has been
    // written.
    EXPECT_FALSE(actor.GetRangeAlpha(alpha) && alpha == 1.0f);
    // With both cameras inactive there is no nearest one, and the answer must be false, not a
    // distance left over from an earlier call.
    PlaceCamera(1, 9.5f, false);
    EXPECT_FALSE(actor.GetRangeAlpha(alpha));
}

}  // namespace KX_Cutscene_test_scope
}  // namespace
