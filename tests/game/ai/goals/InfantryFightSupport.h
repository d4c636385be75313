// What the infantryman's fight tests share: an infantryman at the origin on a grid of waypoints, in his
// team, with the real infantryman goal on top and a combat zone around the field; a threat (an enemy
// NPC, or a player who can blind-fire) that he sees wherever it stands unless the test hides it; and
// frames of the entity update with his body moved by the velocity his AI leaves it. His client half plays
// a walk whose root motion moves at 2 m/s, the speed of his steps out of cover, back and aside.
#pragma once

#include <functional>
#include <vector>

#include "engine/entity/Tavik_Entity_System.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/ClientTwinSupport.h"
#include "tests/game/ai/goals/BehaviourRunSupport.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace infantry_fight {

constexpr uint32_t kFighterGuid = 6601;
constexpr uint32_t kEnemyGuid = 6690;
constexpr uint32_t kPlayerGuid = 1000;
constexpr uint32_t kGunGuid = 6680;
constexpr float kStepSpeed = 2.0f;
// Of the humans' side: hostile to the infantryman.
constexpr int32_t kEnemyCharType = 3;

class InfantryFight : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        ai_test::StartTwins();
        ai_test::LoadGrid(-20.0f, 20.0f, -20.0f, 50.0f, 5.0f, 4.0f);
        KX_AI_Location_System::Shutdown();
        m_pxNPC = MakeNPC(kFighterGuid, 4, {0, 0, 0});
        m_pxTeam->SetCharType(kFighterGuid, 4);
        m_pxAI = m_pxNPC->GetAISystem();
        ai_test::TwinActor* const twin = ai_test::MakeTwin(kFighterGuid);
        ASSERT_TRUE(twin->SetPrimaryAnim(ai_test::MakeMovingClip("fighter_step", kStepSpeed), true, 0.0f, 0.0f, false,
                                         false, true));
        KX_AI_GuardParameters& guard = m_pxAI->GetGuardParameters();
        guard.m_xCombatZoneCentre = {0, 0, 10};
        guard.m_fCombatZoneRadius = 45.0f;
        m_pxGoal = new KX_AI_LTG_Infantryman(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        // No grenade unless the test asks for one, so that the draws decide nothing else by chance.
        m_pxAI->GetTacticalSystem().SetGrenadeProbability(0.0f);
    }
    void TearDown() override {
        m_pxAI->DeleteAllBehaviours();
        m_pxAI->DeleteAllActions();
        KX_AI_Location_System::Shutdown();
        Tavik_AI_Navigation_System::Reset();
        KX_AI_System::ravid_bBlindAI = false;
        KX_AI_System::ravid_bDeafAI = false;
        SquadWorld::TearDown();
        ai_test::StopTwins();
    }

    // ---- The threat --------------------------------------------------------------------------------

    KX_ServerActor_NPC* Enemy(const Tavik_Vector_3& position, int32_t charType = kEnemyCharType) {
        KX_ServerActor_NPC* const enemy = MakeNPC(kEnemyGuid, charType, position, false);
        enemy->SetHealth(100.0f);
        m_uThreatGuid = kEnemyGuid;
        return enemy;
    }
    // A player as the threat; the infantryman's senses run for real from then on (blind and deaf, so that
    // only a blind fire's hold counts down in them).
    KX_ServerActor_Player* Player(const Tavik_Vector_3& position) {
        m_pxPlayer = KX_ServerActor_Player::Create(kPlayerGuid, position, Tavik_Matrix_3x3(), false);
        EXPECT_NE(m_pxPlayer, nullptr);
        m_pxPlayer->SetHealth(100.0f);
        m_uThreatGuid = kPlayerGuid;
        m_xKnowledgeHooks->pfnUpdate = nullptr;
        KX_AI_System::ravid_bBlindAI = true;
        KX_AI_System::ravid_bDeafAI = true;
        return m_pxPlayer;
    }
    void BlindFire(bool on) {
        KX_Msg_Player_Commands commands;
        commands.m_xPosition = m_pxPlayer->GetPosition();
        commands.SetCommands(on ? KX_Msg_Player_Commands::COMMAND_BLIND_FIRING : 0);
        m_pxPlayer->ProcessPlayerCommands(commands, Tavik_Timers::s_fLocalScaledTime);
    }
    KX_ServerEntity_Actor* Threat() const { return KX_ServerEntity_Actor::FindEntity(m_uThreatGuid); }
    void PutThreat(const Tavik_Vector_3& position) const { Threat()->SetPosition(position); }

    // The goal sets him on the threat where it stands now (the switch its team or its senses would
    // send); the behaviour it built.
    template <class Behaviour>
    Behaviour* SetOn(uint32_t state) {
        SeeThreat();
        SwitchTo(*m_pxGoal, state, m_uThreatGuid, Threat()->GetPosition(), KX_AI_ALERT_SIGHTING);
        // What the goal says as it switches is its own; the behaviour's lines are heard from here on.
        m_uHeardSpeech = SpeechCount();
        m_auLines.clear();
        return dynamic_cast<Behaviour*>(m_pxAI->GetBehaviour(0));
    }

    // ---- Frames ------------------------------------------------------------------------------------

    void SeeThreat() {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        if (m_bThreatSeen && Threat() != nullptr) {
            Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, m_uThreatGuid, Threat()->GetPosition());
        }
    }
    // One frame of the game: he sees the threat where it stands (unless hidden), the entities update (his
    // AI and his weapon with him), his team clears its markers, and, the dynamics not running, his body
    // moves on by the velocity his AI left it (unless held).
    void Frame() {
        SeeThreat();
        if (m_bHeld) {
            m_pxNPC->SetPosition(m_xHeldAt);
        }
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
        KX_AI_UpdateScheduler::BeginFrame();
        Tavik_Entity_System::Update();
        KX_AI_UpdateScheduler::EndFrame();
        if (!m_bHeld) {
            Tavik_Dynamic_Object* const body = m_pxNPC->GetDynamicObject();
            body->SetPosition(body->GetPosition() + body->GetLinVelocity() * Tavik_Timers::s_fGameTime);
        }
        m_pxTeam->Update();
        Listen();
        if (m_fnAfterFrame) {
            m_fnAfterFrame();
        }
    }
    // The line he said since the last time he was listened to (one a frame at most is kept).
    void Listen() {
        if (SpeechCount() != m_uHeardSpeech) {
            m_uHeardSpeech = SpeechCount();
            m_auLines.push_back(LastLine());
        }
    }
    size_t Said(uint32_t line) const {
        size_t count = 0;
        for (const uint32_t said : m_auLines) {
            count += said == line ? 1 : 0;
        }
        return count;
    }
    // Holds his body where it stands now (or frees it).
    void Hold(bool held) {
        m_bHeld = held;
        m_xHeldAt = m_pxNPC->GetPosition();
    }
    void HoldAt(const Tavik_Vector_3& position) {
        m_pxNPC->SetPosition(position);
        m_pxNPC->GetDynamicObject()->SetLinVelocity({});
        Hold(true);
    }
    // Frames until the state function gives the state (at most the given game time); whether it did.
    bool Reach(const std::function<int32_t()>& state, int32_t wanted, float limit = 30.0f) {
        for (float time = 0.0f; time < limit && state() != wanted && !Finished(); time += Tavik_Timers::s_fGameTime) {
            Frame();
        }
        return state() == wanted;
    }
    // Frames while the state stays (at most the given game time); the game time it stayed.
    float Stay(const std::function<int32_t()>& state, float limit = 30.0f) {
        const int32_t start = state();
        float time = 0.0f;
        while (time < limit && state() == start && !Finished()) {
            Frame();
            time += Tavik_Timers::s_fGameTime;
        }
        return time;
    }
    void Run(float seconds) {
        for (float time = 0.0f; time < seconds; time += Tavik_Timers::s_fGameTime) {
            Frame();
        }
    }
    bool Finished() const {
        const KX_AI_Behaviour* const behaviour = m_pxAI->GetBehaviour(0);
        return behaviour == nullptr || behaviour->IsFinished();
    }
    std::vector<behaviour_test::StateChange> Trace(const std::function<int32_t()>& state, size_t states, float limit,
                                                   const std::function<void(int32_t)>& onChange = nullptr) {
        return behaviour_test::TraceStates(
            state, [&] { return Finished(); }, [&] { Frame(); }, states, limit, onChange);
    }

    // ---- What he does -----------------------------------------------------------------------------

    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }
    Tavik_Vector_3 Position() const { return m_pxNPC->GetPosition(); }
    Tavik_Vector_3 Velocity() const { return m_pxNPC->GetDynamicObject()->GetLinVelocity(); }
    // How much of his velocity heads towards the threat (negative: away from it).
    float Closing() const { return Velocity().Dot((Threat()->GetPosition() - Position()).Normalised()); }
    const KX_AI_Action* Action() const { return m_pxAI->GetAction(0); }
    KX_AI_Movement_System& Movement() const { return m_pxAI->GetMovementSystem(); }
    bool Flag(uint32_t flag) const { return Movement().HasFlag(flag); }
    bool Crouched() const { return Flag(KX_AI_Movement_System::FLAG_CROUCHED); }
    bool FacesTravel() const { return Flag(KX_AI_Movement_System::FLAG_FACE_TRAVEL); }
    bool DirectionalMoves() const { return Flag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS); }
    bool WeaponCommandRunning() const {
        return m_pxAI->GetWeaponManager().GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING;
    }
    uint32_t SpeechCount() const { return m_pxNPC->GetSpeechCount(); }
    uint32_t LastLine() const { return m_pxNPC->GetLastSpeechCategory(); }

    // ---- Places -------------------------------------------------------------------------------------

    // Room for the coverpoints and emerge points the test places.
    static void RoomForCover(int32_t coverpoints, int32_t emergePoints) {
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(emergePoints, emergePoints));
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(coverpoints, coverpoints));
    }
    static KX_AI_Coverpoint& Cover(int32_t index) { return KX_AI_Location_System::s_pxCoverpoints[index]; }
    // The only way from the origin to the point 8 m beyond a threat straight ahead: it turns 4 m beside
    // the threat.
    static void LoadWayPastTheThreat(float threatZ) {
        tools::NavigationGraph graph;
        graph.waypoints = {ai_test::At(0, 0, 0, 2.0f), ai_test::At(4, 0, threatZ, 2.0f),
                           ai_test::At(0, 0, threatZ + 8.0f, 2.0f)};
        tools::NavigationWriter::Connect(graph, 0, 1);
        tools::NavigationWriter::Connect(graph, 1, 2);
        ai_test::LoadGraph(graph);
    }
    // A heavy machine gun whose rest facing is the given direction (it bears within 45 degrees of it).
    static KX_ServerEntity_GunEmplacement* Gun(const Tavik_Vector_3& position, const Tavik_Vector_3& facing,
                                               uint32_t guid = kGunGuid) {
        auto* const gun = new KX_ServerEntity_GunEmplacement(guid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
        gun->SetPosition(position);
        Tavik_Matrix_3x3 rest;
        const Tavik_Vector_3 forward = facing.Normalised();
        rest.SetColumn(0, {forward.z, 0, -forward.x});
        rest.SetColumn(1, {0, 1, 0});
        rest.SetColumn(2, forward);
        gun->SetRestOrientation(rest);
        gun->SetOrientation(rest);
        gun->SetUsePosition(position + rest * Tavik_Vector_3(0, 0, -1.5f));
        return gun;
    }

    // His own gun, facing ahead.
    KX_ServerEntity_GunEmplacement* GunOfHisOwn(const Tavik_Vector_3& position) {
        m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = kGunGuid;
        return Gun(position, {0, 0, 1});
    }
    // Frames until the fighter whose state is given has walked to his gun and taken it over.
    template <class Fighter>
    bool ManTheGun(const std::function<int32_t()>& state) {
        return Reach(state, Fighter::STATE_GOING_TO_EMPLACEMENT, 1.0f) &&
               Reach(state, Fighter::STATE_ON_EMPLACEMENT, 10.0f);
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    KX_AI_LTG_Infantryman* m_pxGoal = nullptr;
    KX_ServerActor_Player* m_pxPlayer = nullptr;
    uint32_t m_uThreatGuid = 999;
    bool m_bThreatSeen = true;
    bool m_bHeld = false;
    Tavik_Vector_3 m_xHeldAt;
    uint32_t m_uHeardSpeech = 0;
    std::vector<uint32_t> m_auLines;
    // A check the test runs after every frame.
    std::function<void()> m_fnAfterFrame;
};

}  // namespace infantry_fight
