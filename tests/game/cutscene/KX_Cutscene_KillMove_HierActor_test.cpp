// A kill move whose victim goes while the scene plays. The scene plays the victim's own body, borrowed:
// once the body is freed the scene must not touch it again, in its update or in the frame's picture. A
// round restarted under the scene takes the victim away too, and ends the scene without its end. The
// kill move is started by the play message the attacker's server half sends, the victim is destroyed
// through its server half (which tells its client half), and the frames run as the game runs them: the
// cutscene system, the entities (destroyed ones are deleted at the end of that pass), then the picture.
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "console/disc.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Render.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Msg_KillMove_Play.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_Cutscene_KillMove_HierActor_test_scope {

using KillMove = KX_Cutscene_KillMove;
using Actor = KX_Cutscene_KillMove_HierActor;

constexpr uint32_t kVictim = 5200;
constexpr uint32_t kLateGuid = 5300;
constexpr float kFrameStep = 0.1f;
constexpr float kKillMoveLength = 1.0f;

// A client entity updated after every character in the frame (the walk goes by classification) that
// does one thing in its next update.
class LateClient : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 0xF000;
    LateClient(uint32_t guid, std::function<void()> action) : Tavik_Entity_Client(guid), m_fnAction(std::move(action)) {
        m_usClassification = kClassification;
        AddToUpdateableList();
    }
    ~LateClient() override { RemoveFromUpdateableList(); }
    void Update() override {
        if (m_fnAction) {
            const std::function<void()> action = std::move(m_fnAction);
            m_fnAction = nullptr;
            action();
        }
    }

private:
    std::function<void()> m_fnAction;
};

// The victim's server half, noting whether a kill move's end kills it.
class VictimServerHalf : public KX_ServerEntity_PhysicalObject {
public:
    VictimServerHalf(uint32_t guid, bool* killed)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), m_pbKilled(killed) {}
    void MakeDeadByMessage(const KX_Msg_Damage* /*message*/) override { *m_pbKilled = true; }

private:
    bool* m_pbKilled;
};

// The destroy message as any entity sends it, to the victim's server half, which passes it on to its
// client halves.
void SendDestroy(uint32_t from) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_Entity::kMessageDestroy, 0, 0, nullptr);
    ASSERT_NE(message, nullptr);
    message->m_uDestination = kVictim;
    message->m_uSource = from;
    Tavik_Network::Send(message, true, true);
}

Tavik_Cutscene_Track* StandStill(const Tavik_Vector_3& at) {
    auto* const track = new Tavik_Cutscene_Track();
    const Tavik_Vector_3 points[] = {at, at};
    EXPECT_TRUE(track->SetPoints(2, points));
    track->CalculateLengths();
    return track;
}

class KillMoveVictimGoes : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        Tavik_Dynamics_System::Initialise();
        KX_Dynamics::Shutdown();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = m_iGameType;
        KX_Upgradeable_Object::Initialise();
        m_pxProfile = new KX_PlayerProfile();
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kFrameStep;
        ASSERT_NE(actor_world::MakeOneBoneSkin("km_attacker"), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("km_victim"), nullptr);

        m_pxPlayer = KX_ClientActor_Player::Create(0, Tavik_GetHashID("km_attacker"));
        ASSERT_NE(m_pxPlayer, nullptr);
        // The victim: its server half and its client half under one GUID.
        new VictimServerHalf(kVictim, &m_bVictimKilled);
        Tavik_Entity_System::NextClientGuid = kVictim;
        m_pxVictim = new KX_ClientEntity_Actor();
        m_pxVictim->Initialise(Tavik_Vector_3(0.0f, 0.0f, 2.0f), 0.0f, 100.0f, Tavik_GetHashID("km_victim"));
        ASSERT_NE(m_pxVictim->GetPosableAnimation(), nullptr);

        // The kill move, loaded with the level: the two participants standing in it for its length.
        m_pxKillMove = std::make_unique<KillMove>(Tavik_String("km_victim_goes"), 0);
        ASSERT_TRUE(m_pxKillMove->AllocateSlots(2, 1));
        for (const char* name : {"player", "victim0"}) {
            Tavik_Cutscene_Actor* const actor = KillMove::AllocateHierActor(m_pxKillMove.get());
            actor->m_xName.Set(name);
            ASSERT_TRUE(actor->AllocateTracks(1));
            ASSERT_TRUE(actor->AddTrack(StandStill(Tavik_Vector_3(0.0f, 0.0f, 1.0f))));
            ASSERT_TRUE(m_pxKillMove->AddActor(actor));
        }
        m_pxKillMove->SetDuration(kKillMoveLength);
        ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(m_pxKillMove.get()));
    }
    void TearDown() override {
        if (m_pxKillMove != nullptr && m_pxKillMove->IsPlaying()) {
            m_pxKillMove->Finish();
        }
        Tavik_Cutscene_System::StopAllCutscenes();
        KX_ClientActor_Player::DeleteAll();
        m_pxKillMove.reset();
        actor_world::StopEntityWorld();
        KX_Dynamics::Shutdown();
        Tavik_Dynamics_System::Reset();
        Tavik_Dynamics_System::Shutdown();
        Tavik_Animation_System::Reset();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        KX_Settings::s_eGameType = m_iSavedGameType;
        KX_Upgradeable_Object::Initialise();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        KillMove::DisableCamera(false);
        Tavik_Render::s_bCutsceneHasCameraControl = false;
    }

    // The play message as the attacker's server half sends it: to the attacker's client halves.
    void Play() const {
        KX_Msg_KillMove_Play play;
        play.m_uVictimGUID = kVictim;
        play.m_uNameHash = Tavik_GetHashID("km_victim_goes");
        play.m_ucCamerasDisabled = 1;
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(KX_Msg_KillMove_Play::kMessageID, KX_Msg_KillMove_Play::kDataSize, 0, nullptr);
        ASSERT_NE(message, nullptr);
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message->m_uSource = m_pxPlayer->GetGuid();
        message->m_uFlags |= Tavik_Message::kFlagReliable;
        ASSERT_TRUE(Tavik_MessageData::Write(play, *message));
        Tavik_Network::Send(message, true, true);
    }
    // One frame in the game's order: the cutscene system, the entities, then the picture.
    static void Frame() {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Cutscene_System::Update();
        Tavik_Entity_System::Update();
        Tavik_Entity_System::Render();
    }
    Actor* Participant(const char* name) const {
        for (int32_t index = 0; index < m_pxKillMove->GetActorCount(); ++index) {
            Tavik_Cutscene_Actor* const actor = m_pxKillMove->GetActor(index);
            if (actor->m_xName.GetText() != nullptr && std::string(actor->m_xName.GetText()) == name) {
                return static_cast<Actor*>(actor);
            }
        }
        return nullptr;
    }

    KX_PlayerProfile* m_pxProfile = nullptr;
    KX_ClientActor_Player* m_pxPlayer = nullptr;
    KX_ClientEntity_Actor* m_pxVictim = nullptr;
    std::unique_ptr<KillMove> m_pxKillMove;
    bool m_bVictimKilled = false;
    int32_t m_iGameType = 0;
    int32_t m_iSavedGameType = 0;
    float m_fSavedStep = 0.0f;
};

struct DestroyCase {
    const char* name;
    // Sends the victim's destroy, now or from inside the next frame.
    void (*destroy)();
};

// A server entity updated in the frame, before every client half.
class InFrameServer : public Tavik_Entity_Server {
public:
    explicit InFrameServer(uint32_t guid) : Tavik_Entity_Server(guid) { m_usClassification = 0x7000; }
    void Update() override {
        if (!m_bSent) {
            m_bSent = true;
            SendDestroy(GetGuid());
        }
    }

private:
    bool m_bSent = false;
};

const DestroyCase kDestroyCases[] = {
    {"BetweenFrames", [] { SendDestroy(kVictim); }},
    {"FromAServerEntityEarlierInTheFrame", [] { new InFrameServer(kLateGuid); }},
    {"FromAClientEntityLaterInTheFrameThanTheAttacker",
     [] { new LateClient(kLateGuid, [] { SendDestroy(kLateGuid); }); }},
};

class VictimDestroyed : public KillMoveVictimGoes, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(VictimDestroyed, TheSceneLetsItsBodyGoAndPlaysOnToItsEnd) {
    Play();
    ASSERT_EQ(m_pxPlayer->GetKillMove(), m_pxKillMove.get());
    ASSERT_TRUE(m_pxKillMove->IsPlaying());
    Frame();
    Actor* const victim = Participant("victim0");
    Actor* const attacker = Participant("player");
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(attacker, nullptr);
    ASSERT_EQ(victim->GetAnimation(), m_pxVictim->GetPosableAnimation()) << "the scene plays the victim's body";

    GetParam().destroy();
    // The victim goes at the end of the entities' pass; the picture follows.
    Frame();
    ASSERT_EQ(KX_ClientEntity_Actor::s_xList.FindObject(kVictim), nullptr) << "the victim is gone";
    m_pxVictim = nullptr;
    EXPECT_EQ(victim->GetAnimation(), nullptr) << "its body is let go";
    EXPECT_EQ(victim->GetLinked(), nullptr);
    EXPECT_EQ(victim->GetRealGuid(), Actor::kNoGuid);
    EXPECT_EQ(attacker->GetAnimation(), m_pxPlayer->GetPosableAnimation()) << "the attacker plays on";

    // The scene runs to its end without its victim and gives the player his own frame back.
    for (int frame = 0; frame < 12 && m_pxKillMove->IsPlaying(); ++frame) {
        Frame();
    }
    EXPECT_FALSE(m_pxKillMove->IsPlaying());
    Frame();
    EXPECT_EQ(m_pxPlayer->GetKillMove(), nullptr);
    EXPECT_EQ(attacker->GetAnimation(), nullptr) << "the player's body is handed back";
}

INSTANTIATE_TEST_SUITE_P(Cases, VictimDestroyed, ::testing::ValuesIn(kDestroyCases),
                         [](const ::testing::TestParamInfo<DestroyCase>& info) { return std::string(info.param.name); });

// A victim that is no character (a pill box) takes part in kill moves too. Destroyed late in a frame, it
// is deleted at the end of that frame's entities' pass, before the scene's next update: the scene lets
// it go as it goes, so that nothing holds it afterwards.
TEST_F(KillMoveVictimGoes, AVictimThatIsNoCharacterIsLetGoAsItIsDeleted) {
    delete m_pxVictim;
    m_pxVictim = nullptr;
    Tavik_Entity_System::NextClientGuid = kVictim;
    KX_ClientEntity_PhysicalObject* const object = new KX_ClientEntity_PhysicalObject();
    ASSERT_EQ(object->GetGuid(), kVictim);
    Play();
    Frame();
    Actor* const victim = Participant("victim0");
    ASSERT_NE(victim, nullptr);
    ASSERT_EQ(victim->GetLinked(), object) << "the scene plays the object";

    new LateClient(kLateGuid, [] { SendDestroy(kLateGuid); });
    Frame();
    ASSERT_EQ(KX_ClientEntity_PhysicalObject::s_xList.FindObject(kVictim, true), nullptr) << "the object is gone";
    EXPECT_EQ(victim->GetLinked(), nullptr) << "let go as it went";
    EXPECT_EQ(victim->GetRealGuid(), Actor::kNoGuid);
    for (int frame = 0; frame < 12 && m_pxKillMove->IsPlaying(); ++frame) {
        Frame();
    }
    EXPECT_FALSE(m_pxKillMove->IsPlaying());
    EXPECT_FALSE(m_bVictimKilled) << "no victim left to kill at the end";
}

// A multiplayer round restarted on the same level while the attacker's kill move plays: the restart
// deletes every entity but the local players (the victim among them), empties the dynamics pool and
// resets the players, then reads the level's entity file again.
class KillMoveAcrossARestart : public KillMoveVictimGoes {
protected:
    KillMoveAcrossARestart() { m_iGameType = 1; }
    void SetUp() override {
        KillMoveVictimGoes::SetUp();
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        // The level's entity file: nothing in it but its end.
        char name[KX_LoadAndSave::kEntityFileNameLength];
        KX_LoadAndSave::GetLevelEntFileName(name, sizeof name);
        tools::ChunkWriter chunks;
        chunks.Terminator();
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        m_xDisc.WriteFile(path, tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
    }
    void TearDown() override {
        KillMoveVictimGoes::TearDown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }
    // The restart's steps as the game flow takes them.
    static void Restart() {
        ASSERT_TRUE(KX_Game_Core::Restart());
        ASSERT_TRUE(KX_LoadAndSave::Load(KX_LoadAndSave::QUEUED_LOAD_ENTITY_FILE));
    }

    tools::ScratchDisc m_xDisc;
};

TEST_F(KillMoveAcrossARestart, TheRestartEndsTheSceneWithoutItsEndAndTheNextFrameIsThePlayersOwn) {
    // An event that listens for the victim's footfalls: it reads the victim's body every update.
    Actor* const victim = Participant("victim0");
    Actor* const attacker = Participant("player");
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(attacker, nullptr);
    auto* const footfall = new Tavik_Cutscene_Event_AnimationChange(m_pxKillMove.get());
    footfall->m_xFlagSourceActorName.Set("victim0");
    footfall->m_pxFlagSourceActor = victim;
    ASSERT_TRUE(m_pxKillMove->AddEvent(footfall));

    Play();
    Frame();
    Frame();
    ASSERT_TRUE(m_pxKillMove->IsPlaying());
    ASSERT_EQ(victim->GetAnimation(), m_pxVictim->GetPosableAnimation());
    ASSERT_TRUE(KillMove::IsCameraDisabled()) << "played without its camera, as the message asked";

    ASSERT_NO_FATAL_FAILURE(Restart());
    m_pxVictim = nullptr;
    EXPECT_EQ(KX_ClientEntity_Actor::s_xList.FindObject(kVictim), nullptr) << "the restart took the victim";
    EXPECT_FALSE(m_pxKillMove->IsPlaying()) << "the round begins without the scene";
    EXPECT_EQ(m_pxPlayer->GetKillMove(), nullptr);
    EXPECT_EQ(victim->GetAnimation(), nullptr);
    EXPECT_EQ(attacker->GetAnimation(), nullptr) << "the player's body is handed back";
    EXPECT_FALSE(KillMove::IsCameraDisabled());
    EXPECT_FALSE(m_bVictimKilled) << "the scene cut short kills nobody";

    // The next frames are the new round's: nothing of the scene runs, and the player's own frame does.
    Frame();
    Frame();
    EXPECT_FALSE(m_pxKillMove->IsPlaying());
    EXPECT_EQ(m_pxPlayer->GetKillMove(), nullptr);
}

}  // namespace KX_Cutscene_KillMove_HierActor_test_scope
}  // namespace
