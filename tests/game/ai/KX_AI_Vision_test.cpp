/*
 * Checks what an NPC's vision pass records as seen, and where. A pass works through one kind of
 * target after another, tests range and view, and casts a sight line where one is needed; what it
 * sees goes into the seen list of the knowledge system. The line tests are faked, so a test can
 * set how far a line gets and what a cast costs, and can count the casts. Later tests give the
 * player a posed client body to check which part of him is looked at, and the last ones cover the
 * eye position and the saved block.
 */
#include "game/ai/KX_AI_Vision.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"

#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/ai/KX_AI_Knowledge_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "tests/game/ai/SensesSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"

namespace {
namespace KX_AI_Vision_test_scope {

using ai_test::LOSClock;

// The watcher is guid 10, character type 4, at the origin looking along +z. Knowledge and tactics
// are both loaded from the type, since what it sees depends on both.
class Vision : public ai_test::SensesWorld {
protected:
    void SetUp() override {
        SensesWorld::SetUp();
        m_pxNPC = MakeNPC(10, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxAI->GetKnowledgeSystem().InitialiseFromCharType(4);
        m_pxAI->GetTacticalSystem().InitialiseFromCharType(4);
        // The eye is measured once, and the tests place their targets relative to it. It holds as
        // long as the NPC neither moves nor changes its box.
        m_pxAI->GetKnowledgeSystem().GetVision().GetEyePosition(m_xEye);
    }
    void SetTeamState(uint32_t state) { m_pxTeam->UpdateMemberState(10, state, 999); }
    // A whole pass; true when the player was recorded as seen.
    bool Sees(uint32_t guid) {
        KX_AI_Knowledge_System& knowledge = m_pxAI->GetKnowledgeSystem();
        // Forgets what earlier passes recorded, so a find below can only come from this pass.
        knowledge.DestroyAllKnowledge();
        KX_AI_UpdateScheduler::BeginSenseUpdate();
        // The arguments start a fresh pass from the origin along +z. True means the pass ran to
        // its end; one cut short by the budget would fail here and not pass for "not seen".
        EXPECT_TRUE(knowledge.GetVision().NormalModeUpdate(true, {0, 0, 0}, {0, 0, 1}));
        KX_AI_UpdateScheduler::EndSenseUpdate();
        // Any guid can be asked about, not just a player's. Some tests call this with 0 simply to
        // run a pass and then read the list themselves.
        return knowledge.GetSeenList().Find(guid) != nullptr;
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Tavik_Vector_3 m_xEye;
};

struct ViewCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    uint32_t state;
    Tavik_Vector_3 offset;  // from the eye; y points down
    bool alerted;
    bool seen;
};

class VisionTable : public Vision, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(VisionTable, SeesWhatIsInRangeAndInView) {
    const ViewCase& row = GetParam();
    SetTeamState(row.state);
    m_pxAI->GetTacticalSystem().SetIsAlerted(row.alerted);
    KX_ServerActor_Player* const player = MakePlayer(1000, {});
    // Moves the player until the point that vision looks at, and not his feet, is at the offset.
    // Otherwise his height would shift every range and angle in the table.
    PutPlayerPointAt(*player, m_pxAI->GetKnowledgeSystem().GetVision(), m_xEye + row.offset);
    EXPECT_EQ(Sees(1000), row.seen);
}

// Since y points down, +12 is below the eye. Both 12 m rows are sqrt(144 + 400) = 23.3 m away,
// inside the 30 m range, so it is the angle that decides: state 2 looks down but not up, state 8
// both ways. Within 5 m a target straight to the side is seen, but one even 0.1 m behind is not.
// The range includes its limit, and being alerted stretches it past 44 m.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisionTable,
    ::testing::Values(ViewCase{"CalmAhead20m", 2, {0, 0, 20}, false, true},
                      ViewCase{"Calm12mBelow", 2, {0, 12, 20}, false, true},
                      ViewCase{"Calm12mAboveNot", 2, {0, -12, 20}, false, false},
                      ViewCase{"Attack12mBelow", 8, {0, 12, 20}, false, true},
                      ViewCase{"Attack12mAbove", 8, {0, -12, 20}, false, true},
                      ViewCase{"Within5mAside", 2, {4.9f, 0, 0}, false, true},
                      ViewCase{"Within5mJustBehindNot", 8, {0, 0, -0.1f}, false, false},
                      ViewCase{"ExactlyAtRange", 8, {0, 0, 30}, false, true},
                      ViewCase{"AMillimetreBeyondNot", 8, {0, 0, 30.001f}, false, false},
                      ViewCase{"At44mCalmNot", 8, {0, 0, 44}, false, false},
                      ViewCase{"At44mAlerted", 8, {0, 0, 44}, true, true}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST_F(Vision, TheBudgetStopsBetweenKindsAndTheNextCallGoesOn) {
    // Two enemy NPCs of another team and two players, all in view.
    for (uint32_t guid : {20u, 21u}) {
        // Guids 20 and 21 stand 10 and 11 m ahead; the players below are placed at 5 and 6 m. All
        // four are in range and in view, so each costs one cast.
        KX_ServerActor_NPC* const enemy = MakeNPC(guid, 3, {0, 0, 10.0f + static_cast<float>(guid % 10)}, false);
        enemy->GetAISystem()->SetTeamGuid(701);
    }
    for (uint32_t guid : {1000u, 1001u}) {
        KX_ServerActor_Player* const player = MakePlayer(guid, {});
        PutPlayerPointAt(*player, m_pxAI->GetKnowledgeSystem().GetVision(), m_xEye + Tavik_Vector_3(0, 0, 5.0f + guid % 10));
    }
    // The two NPCs cost 4 ms, which is within the budget, and the two players bring it to 8 ms,
    // which is over. The budget is looked at between kinds, so the second player is still tested
    // before the pass stops.
    LOSClock::Get().m_fSecondsPerTest = 0.002f;  // four casts spend the 7.5 ms
    KX_AI_Vision& vision = m_pxAI->GetKnowledgeSystem().GetVision();
    KX_AI_UpdateScheduler::BeginSenseUpdate();
    // False reports an unfinished pass. The flags checked below remember which kinds are done, and
    // that is what lets the next call go on from there.
    EXPECT_FALSE(vision.NormalModeUpdate(true, {0, 0, 0}, {0, 0, 1}));
    KX_AI_UpdateScheduler::EndSenseUpdate();
    EXPECT_EQ(LOSClock::Get().m_iTests, 4) << "NPCs and players, then out of budget";
    EXPECT_EQ(vision.GetPassFlags() & (KX_AI_Vision::PASS_NPCS | KX_AI_Vision::PASS_PLAYERS),
              KX_AI_Vision::PASS_NPCS | KX_AI_Vision::PASS_PLAYERS);
    EXPECT_EQ(m_pxAI->GetKnowledgeSystem().GetSeenList().GetCount(), 4u);
    // The next call starts with dead team-mates: neither NPCs nor players are looked at again.
    LOSClock::Get().m_fSecondsPerTest = 0.0f;
    KX_AI_UpdateScheduler::BeginSenseUpdate();
    // Passing false goes on with the pass in hand, where true would begin again and cast at the
    // same four targets. The unchanged count of 4 shows that they were skipped.
    EXPECT_TRUE(vision.NormalModeUpdate(false, {0, 0, 0}, {0, 0, 1}));
    KX_AI_UpdateScheduler::EndSenseUpdate();
    EXPECT_EQ(LOSClock::Get().m_iTests, 4);
}

TEST_F(Vision, CastsOnlyForCandidatesInRangeAndViewAndABlockedLineHides) {
    MakePlayer(1000, {});
    PutPlayerPointAt(*KX_ServerActor_Player::s_xList.FindObject(1000), m_pxAI->GetKnowledgeSystem().GetVision(),
                     m_xEye + Tavik_Vector_3(0, 0, 10));
    MakePlayer(1001, {});
    PutPlayerPointAt(*KX_ServerActor_Player::s_xList.FindObject(1001), m_pxAI->GetKnowledgeSystem().GetVision(),
                     m_xEye + Tavik_Vector_3(0, 0, -10));  // behind
    MakePlayer(1002, {});
    PutPlayerPointAt(*KX_ServerActor_Player::s_xList.FindObject(1002), m_pxAI->GetKnowledgeSystem().GetVision(),
                     m_xEye + Tavik_Vector_3(0, 0, 40));  // out of range
    // The line stops at 5 m and the nearest candidate is 10 m away, so something stands between
    // them.
    LOSClock::Get().m_fHitDistance = 5.0f;
    EXPECT_FALSE(Sees(1000));
    // One cast for three players: range and view are tested first, and the two players who fail
    // there never cost a cast.
    EXPECT_EQ(LOSClock::Get().m_iTests, 1);
    // With a hit distance this large nothing is in the way, and the same player in the same place
    // is now seen.
    LOSClock::Get().m_fHitDistance = 1.0e30f;
    EXPECT_TRUE(Sees(1000));
    const KX_AI_Knowledge* const record = m_pxAI->GetKnowledgeSystem().GetSeenList().Find(1000);
    EXPECT_EQ(record->m_fThreat, KX_AI_Knowledge_System::s_fHighThreat);
    EXPECT_NEAR(record->m_fDistance, 10.0f, 1e-4f);
}

TEST_F(Vision, TeamlessNPCsNeverSeeEachOther) {
    // Neither of these two joins a team. The second stands 2 m in front of the first, well within
    // range and view, so neither distance nor angle can be what hides it.
    KX_ServerActor_NPC* const lone = MakeNPC(30, 4, {0, 0, 20}, false);
    KX_ServerActor_NPC* const other = MakeNPC(31, 3, {0, 0, 22}, false);
    KX_AI_Knowledge_System& knowledge = lone->GetAISystem()->GetKnowledgeSystem();
    lone->GetAISystem()->GetTacticalSystem().InitialiseFromCharType(4);
    // Guards the test's meaning: type 3 is hostile to type 4, so the missing record below cannot
    // be put down to friendship.
    ASSERT_EQ(lone->GetAISystem()->GetTacticalSystem().GetAllegianceLevel(3), KX_AI_Tactical_System::kHostile);
    KX_AI_UpdateScheduler::BeginSenseUpdate();
    knowledge.GetVision().NormalModeUpdate(true, {0, 0, 20}, {0, 0, 1});
    KX_AI_UpdateScheduler::EndSenseUpdate();
    EXPECT_EQ(knowledge.GetSeenList().Find(other->GetGuid()), nullptr);
    // In a team of its own, the other is seen.
    other->GetAISystem()->SetTeamGuid(701);
    KX_AI_UpdateScheduler::BeginSenseUpdate();
    knowledge.GetVision().NormalModeUpdate(true, {0, 0, 20}, {0, 0, 1});
    KX_AI_UpdateScheduler::EndSenseUpdate();
    EXPECT_NE(knowledge.GetSeenList().Find(other->GetGuid()), nullptr);
}

class SeenProjectile : public KX_ServerEntity_Projectile {
public:
    // The two outer bases are virtual, so the most derived class has to construct them itself; the
    // projectile's own initialisers for them are ignored here.
    SeenProjectile(uint32_t guid, uint16_t classification, uint32_t firer, const Tavik_Vector_3& position)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, classification) {
        SetFirerGuid(firer);
        SetPosition(position);
    }
};

TEST_F(Vision, OwnProjectilesAndMicroMinesAreNeverRecordedAndProjectilesNeedNoSightLine) {
    KX_ServerActor_Player* const player = MakePlayer(1000, {0, 0, -50});  // behind, out of range
    // All three lie at the same spot 3 m ahead, so who fired them and what they are make the whole
    // difference. Number 500 carries the NPC's own guid, 10, as its firer.
    new SeenProjectile(500, 0x8010, 10, {0, 0, 3});       // its own
    new SeenProjectile(501, 0x8014, 1000, {0, 0, 3});     // a micro mine
    new SeenProjectile(502, 0x8010, 1000, {0, 0, 3});     // the player's grenade
    LOSClock::Get().m_fHitDistance = 0.1f;                // walls everywhere
    (void)player;
    // Run for its effect on the seen list; the result for guid 0 is of no interest.
    Sees(0);
    const KX_AI_KnowledgeList& seen = m_pxAI->GetKnowledgeSystem().GetSeenList();
    EXPECT_EQ(seen.Find(500), nullptr);
    EXPECT_EQ(seen.Find(501), nullptr);
    ASSERT_NE(seen.Find(502), nullptr);
    EXPECT_EQ(seen.Find(502)->m_fThreat, KX_AI_Knowledge_System::s_fExtremeThreat);
    // The line would be blocked at 0.1 m, yet grenade 502 was recorded: projectiles are taken on
    // range and view without a cast. The player adds no cast either, as he is 50 m behind.
    EXPECT_EQ(LOSClock::Get().m_iTests, 0);
}

TEST_F(Vision, TheDronesOfAnAwakeTeamAreSeenAsAHighThreat) {
    // Most kinds are blind to drones; this one sees them.
    m_pxAI->GetKnowledgeSystem().InitialiseFromCharType(5);
    auto* const awake = new KX_ServerEntity_DecapitatorTeam(6000);
    auto* const dormant = new KX_ServerEntity_DecapitatorTeam(6001);
    auto* const flying = new KX_ServerEntity_Decapitator(6100);
    auto* const parked = new KX_ServerEntity_Decapitator(6101);
    // The link is made from both ends: the drone names its team here, and the team names its
    // member below.
    flying->SetTeam(6000);
    parked->SetTeam(6001);
    // Both drones are at the same place, so the state of their teams is all that tells them apart.
    flying->SetPosition({0, 0, 3});
    parked->SetPosition({0, 0, 3});
    awake->SetMember(0, 6100);
    dormant->SetMember(0, 6101);
    // Wakes one team; the other stays in the state it was constructed with.
    awake->SetState(1);
    Sees(0);
    const KX_AI_KnowledgeList& seen = m_pxAI->GetKnowledgeSystem().GetSeenList();
    ASSERT_NE(seen.Find(6100), nullptr);
    EXPECT_EQ(seen.Find(6100)->m_fThreat, KX_AI_Knowledge_System::s_fHighThreat);
    EXPECT_EQ(seen.Find(6101), nullptr);
}

// A player who has taken a gun's focus.
class GunnerPlayer : public KX_ServerActor_Player {
public:
    explicit GunnerPlayer(uint32_t guid)
        : Tavik_Entity_Server(guid),
          Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kPlayerStanding),
          KX_ServerActor_Player(guid) {}
    // Sets the focus guid directly, which takes access from a derived class. It is only the
    // player's half of manning a gun: the gun has to take the focus as well.
    void Man(uint32_t gun) { m_uFocusObjectGUID = gun; }
};

TEST_F(Vision, APlayerOnATrainGunIsSeenWithoutACast) {
    auto* const player = new GunnerPlayer(1000);
    PutPlayerPointAt(*player, m_pxAI->GetKnowledgeSystem().GetVision(), m_xEye + Tavik_Vector_3(0, 0, 10));
    auto* const gun = new KX_ServerEntity_GunEmplacement(800, KX_ServerEntity_GunEmplacement::kTrainMachineGun);
    // Gun and player each record the other, and the test sets both before the pass runs.
    ASSERT_TRUE(gun->TakeFocus(1000));
    player->Man(800);
    // This would hide an ordinary player 10 m away. He is recorded all the same and no cast is
    // counted, so being on this kind of gun skips the line test.
    LOSClock::Get().m_fHitDistance = 0.5f;
    EXPECT_TRUE(Sees(1000));
    EXPECT_EQ(LOSClock::Get().m_iTests, 0);
}

TEST_F(Vision, APlayersDoubleInPlayIsSeenAsThePlayerAndAnIdleOneNotAtAll) {
    // The real player is kept 50 m behind the NPC so that he cannot be the one who is seen. The
    // double has a guid of its own and is recorded under that.
    KX_ServerActor_Player* const player = MakePlayer(1000, {0, 0, -50});  // behind, out of sight
    KX_ServerActor_DummyTolvo* const dummy = player->GetDummyTolvo();
    ASSERT_NE(dummy, nullptr);
    dummy->ApplyState(DECOY_MODE_NONE, m_xEye + Tavik_Vector_3(0, 1.0f, 10), Tavik_Vector_3());
    EXPECT_FALSE(Sees(dummy->GetGuid())) << "an idle double has no health and is not there";
    // The place is the same as for the idle double, so the change of mode alone makes it visible.
    dummy->ApplyState(DECOY_MODE_HOLOGRAM, m_xEye + Tavik_Vector_3(0, 1.0f, 10), Tavik_Vector_3());
    ASSERT_TRUE(Sees(dummy->GetGuid()));
    const auto* const record = m_pxAI->GetKnowledgeSystem().GetSeenList().Find(dummy->GetGuid());
    EXPECT_EQ(record->m_fThreat, KX_AI_Knowledge_System::s_fHighThreat);
    // The cheat that hides players hides their doubles too. The flag is static and is cleared
    // again below, or later tests would run with players invisible.
    KX_CheatSystem::s_abCheatStatus[8] = true;
    EXPECT_FALSE(Sees(dummy->GetGuid()));
    KX_CheatSystem::s_abCheatStatus[8] = false;
}

TEST_F(Vision, CheatEightHidesPlayers) {
    KX_ServerActor_Player* const player = MakePlayer(1000, {});
    PutPlayerPointAt(*player, m_pxAI->GetKnowledgeSystem().GetVision(), m_xEye + Tavik_Vector_3(0, 0, 10));
    KX_CheatSystem::s_abCheatStatus[8] = true;
    EXPECT_FALSE(Sees(1000));
    KX_CheatSystem::s_abCheatStatus[8] = false;
    // The second look, with the flag cleared and nothing moved, shows that the cheat and not the
    // player's position hid him.
    EXPECT_TRUE(Sees(1000));
}

TEST_F(Vision, APlayerWithoutAClientTwinIsLookedAtAtFourFifthsOfHisHeight) {
    KX_ServerActor_Player* const player = MakePlayer(1000, {3, 0, 4});
    Tavik_Vector_3 point;
    // With no client body to read markers from, the point is worked out from the server position:
    // x and z are kept and only the height changes.
    m_pxAI->GetKnowledgeSystem().GetVision().GetCorrectPlayerPosition(point, 1000);
    EXPECT_EQ(point.x, 3.0f);
    EXPECT_EQ(point.z, 4.0f);
    EXPECT_LT(point.y, 0.0f) << "raised (y points down)";
    (void)player;
}

// ---- The player's body ----------------------------------------------------------------------------------

// Where the markers stand on the local player's model: the chest, the feet (a peek round cover leans out
// over one, each stepped out to its own side) and the backpack that shows over low cover.
const Tavik_Vector_3 kChestAt(0.05f, -1.45f, 0.1f);
const Tavik_Vector_3 kFootLeftAt(-0.45f, 0.0f, 0.3f);
const Tavik_Vector_3 kFootRightAt(0.5f, -0.02f, 0.25f);
const Tavik_Vector_3 kBackpackAt(0.0f, -1.25f, -0.3f);
// The eyes, which every behaviour aims at and turns its NPC towards (the player's head position).
const Tavik_Vector_3 kEyesAt(0.02f, -1.85f, 0.12f);
// The hash of this name keys both the skin and the animation table, which is how the client player
// finds the two together.
constexpr const char* kPlayerSkin = "vision_player_body";
// The cover animations of the player's table: hugging the wall, peeking round it left and right.
constexpr uint32_t kAnimInCover = 10;
constexpr uint32_t kAnimPeekRight = 13;
constexpr uint32_t kAnimPeekLeft = 15;

// The NPC watches the local player, whose client half is made as the game makes it, on a model with the
// markers and a table of its cover animations; he stands 10 m ahead, turned.
class WatchingThePlayer : public Vision {
protected:
    void SetUp() override {
        Vision::SetUp();
        // The animation system has to be running before the skin, clips and table below are added
        // to it.
        Tavik_Animation_System::Initialise();
        ASSERT_NE(actor_world::SkinByName(kPlayerSkin, {{KX_AI_Vision::kMarkerChest, kChestAt},
                                                        {KX_AI_Vision::kMarkerFootLeft, kFootLeftAt},
                                                        {KX_AI_Vision::kMarkerFootRight, kFootRightAt},
                                                        {KX_AI_Vision::kMarkerBackpack, kBackpackAt},
                                                        {Tavik_GetHashID("eyes"), kEyesAt}}),
                  nullptr);
        constexpr uint32_t kStates = Tavik_AnimTable::MAX_STATES;
        // The table is indexed by animation number, so it needs one more column than the highest
        // number used: 15 + 1 = 16.
        Tavik_AnimTable* const table =
            Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kPlayerSkin), kAnimPeekLeft + 1, 1);
        ASSERT_NE(table, nullptr);
        // Each state needs its grid before SetEntry can write into it.
        for (uint32_t state = 0; state < kStates; ++state) {
            ASSERT_TRUE(table->EnsureStateGrid(state));
        }
        table->m_uNumStates = kStates;
        // Each animation gets a clip under its own name, entered for every state, so a clip is
        // found whichever state the player is in. Number 0 is the pose in the open.
        for (const uint32_t anim : {0u, kAnimInCover, kAnimPeekRight, kAnimPeekLeft}) {
            const std::string name = "vision_player_anim_" + std::to_string(anim);
            actor_world::ClipByName(name);
            for (uint32_t state = 0; state < kStates; ++state) {
                ASSERT_TRUE(table->SetEntry(state, anim, 0, Tavik_GetHashID(name.c_str())));
            }
        }
        // The client half is made first because the server half below takes over its guid. That
        // shared guid is what makes the two twins.
        m_pxClient = KX_ClientActor_Player::Create(0, Tavik_GetHashID(kPlayerSkin));
        ASSERT_NE(m_pxClient, nullptr);
        ASSERT_NE(m_pxClient->GetPosableAnimation(), nullptr);
        m_pxServer = MakePlayer(m_pxClient->GetGuid(), kStandsAt);
        // A turn of 2.5 radians is about 143 degrees, and cos 2.5 is about -0.8, so his forward
        // axis points back towards the NPC. Had the markers been used without the turn, the
        // expected positions would not match.
        const Tavik_Matrix_3x3 turned = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, 2.5f, 0.0f));
        m_pxClient->TeleportTo(kStandsAt, turned);
        // The body takes the turn at once, as after a teleport it would over the next frames.
        m_pxClient->ResetAnimOrientation(turned, 0.0f);
        // Posed, as the frame's drawing poses the body it shows.
        m_pxClient->GetPosableAnimation()->Render(m_pxClient->GetCurrentPosition(), m_pxClient->GetBodyOrientation(),
                                                  Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                                      Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
        ASSERT_LT(m_pxClient->GetBodyOrientation().GetColumn(2).z, 0.0f) << "turned, so that the body's turn shows";
    }
    void TearDown() override {
        // The client body goes first, while the table and clips that it uses are still there;
        // those are released last.
        KX_ClientActor_Player::DeleteAll();
        Vision::TearDown();
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        Tavik_Animation_System::Reset();
    }
    // A marker of the player's body in the world.
    Tavik_Vector_3 OnTheBody(const Tavik_Vector_3& marker) const {
        // Turns the marker with the body and then moves it to where he stands. Adding the position
        // first would swing the body around the world's origin.
        return m_pxClient->GetCurrentPosition() + m_pxClient->GetBodyOrientation() * marker;
    }

    const Tavik_Vector_3 kStandsAt{0.5f, 0.0f, 10.0f};
    KX_ClientActor_Player* m_pxClient = nullptr;
    KX_ServerActor_Player* m_pxServer = nullptr;
};

enum class Seen {
    kChest,
    kBackpack,
    kPeekLeft,   // over the foot he leans out on, at the height the chest marker adds
    kPeekRight,
};

struct CoverRow {
    const char* name;
    uint32_t anim;
    Seen seen;
};

class PlayerInCover : public WatchingThePlayer, public ::testing::WithParamInterface<CoverRow> {};

// A sense pass records the player where his body shows: his chest in the open, his backpack over the
// cover he hugs, and his chest over the foot he leans out on when he peeks round it.
TEST_P(PlayerInCover, IsSeenWhereHisBodyShows) {
    const CoverRow& row = GetParam();
    // Whether he is in cover follows from the animation being played, so setting it is all that is
    // needed. The two checks after it make sure that the pose was taken and that hugging and both
    // peeks count as cover.
    ASSERT_TRUE(m_pxClient->SetPrimaryAnim(row.anim, true, false, 0.0f));
    ASSERT_EQ(m_pxClient->GetPrimaryAnim(), row.anim);
    ASSERT_EQ(m_pxClient->IsUsingCover(), row.seen != Seen::kChest);
    Tavik_Vector_3 expected;
    switch (row.seen) {
        case Seen::kChest: expected = OnTheBody(kChestAt); break;
        case Seen::kBackpack: expected = OnTheBody(kBackpackAt); break;
        // Just the chest's height is added, not its sideways offset. The turn is about the
        // vertical axis and leaves y alone, so the height can be added in world space: the left
        // foot at 0 gives -1.45, and the right one at -0.02 gives -1.47.
        case Seen::kPeekLeft: expected = OnTheBody(kFootLeftAt) + Tavik_Vector_3(0.0f, kChestAt.y, 0.0f); break;
        case Seen::kPeekRight: expected = OnTheBody(kFootRightAt) + Tavik_Vector_3(0.0f, kChestAt.y, 0.0f); break;
    }
    // He stands about 10 m ahead with nothing in the way, so a miss here would point to the pose
    // and not to range or view.
    ASSERT_TRUE(Sees(m_pxClient->GetGuid()));
    const KX_AI_Knowledge* const record = m_pxAI->GetKnowledgeSystem().GetSeenList().Find(m_pxClient->GetGuid());
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->m_xPosition.x, expected.x, 1e-4f);
    EXPECT_NEAR(record->m_xPosition.y, expected.y, 1e-4f);
    EXPECT_NEAR(record->m_xPosition.z, expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Poses, PlayerInCover,
                         ::testing::Values(CoverRow{"StandingInTheOpen", 0, Seen::kChest},
                                           CoverRow{"HuggingCover", kAnimInCover, Seen::kBackpack},
                                           CoverRow{"PeekingLeft", kAnimPeekLeft, Seen::kPeekLeft},
                                           CoverRow{"PeekingRight", kAnimPeekRight, Seen::kPeekRight}),
                         [](const ::testing::TestParamInfo<CoverRow>& info) { return std::string(info.param.name); });

// What the behaviours aim at and turn towards: the server half's head position, read from the client
// body the frame posed, is the eyes marker where the turned body shows it.
TEST_F(WatchingThePlayer, TheAIAimsAtTheEyesOfThePlayersBody) {
    Tavik_Vector_3 head;
    m_pxServer->GetHeadPosition(head);
    const Tavik_Vector_3 expected = OnTheBody(kEyesAt);
    EXPECT_NEAR(head.x, expected.x, 1e-4f);
    EXPECT_NEAR(head.y, expected.y, 1e-4f);
    EXPECT_NEAR(head.z, expected.z, 1e-4f);
}

TEST_F(Vision, TheEyeIsNineTenthsUpTheBodyButNoHigherThanTwoMetres) {
    // No client twin: the body's position raised (y points down) by 0.9 of its box's height.
    EXPECT_EQ(m_xEye.x, 0.0f);
    EXPECT_EQ(m_xEye.z, 0.0f);
    EXPECT_LT(m_xEye.y, 0.0f);
    // The limit is on the height above the position: a box 2.4 m high would put the eye at 2.16 m,
    // and it is held at 2. The exact height depends on the box, so the test checks just the
    // bounds.
    EXPECT_GE(m_xEye.y, -2.0f);
    // Without a box there is no height to take nine tenths of, so the eye drops to the position
    // itself and is not left at its earlier value.
    m_pxNPC->SetBBIndex(KX_BoundingBox_System::kNoBox);
    Tavik_Vector_3 eye;
    m_pxAI->GetKnowledgeSystem().GetVision().GetEyePosition(eye);
    EXPECT_EQ(eye, Tavik_Vector_3(0, 0, 0)) << "without a box, the position itself";
}

TEST_F(Vision, SaveBlockRoundTripsAndReadsOlderVersions) {
    KX_AI_Vision vision;
    // The setter takes degrees while the getter gives radians. Half of 90 degrees is 45, whose
    // tangent is the 1.0 expected after loading.
    vision.SetVisionFOV(90.0f);
    vision.SetSightRangeSq(400.0f);
    // Three words fill the current block: version, field of view and squared range. The tangent
    // has no word of its own, so the loader has to work it out again from the angle.
    uint8_t bytes[12] = {};
    Tavik_DataWriter writer(bytes, sizeof(bytes));
    ASSERT_TRUE(vision.FillInChunkBuffer(writer));
    KX_AI_Vision copy;
    Tavik_DataReader reader(bytes, sizeof(bytes));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    EXPECT_FLOAT_EQ(copy.GetFieldOfView(), vision.GetFieldOfView());
    EXPECT_FLOAT_EQ(copy.GetHalfAngleTangent(), 1.0f);
    // Ranges are kept squared, so 400 stands for 20 m.
    EXPECT_EQ(copy.GetSightRangeSq(), 400.0f);
    // Version 0 kept the cosine of the half angle and one more word.
    uint8_t old[16] = {};
    Tavik_DataWriter oldWriter(old, sizeof(old));
    oldWriter.WriteU32(0);
    oldWriter.WriteFloat(0.5f);  // half angle 60 degrees
    oldWriter.WriteFloat(100.0f);
    // This extra word has no place in the current layout. It still has to be read and dropped, or
    // the data after the block would be read four bytes too early.
    oldWriter.WriteU32(7);
    Tavik_DataReader oldReader(old, sizeof(old));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(oldReader));
    // The old cosine is converted on loading: acos 0.5 is 60 degrees or 1.0471976 radians, and
    // twice that is the full angle.
    EXPECT_NEAR(copy.GetFieldOfView(), 2.0f * 1.0471976f, 1e-5f);
    EXPECT_EQ(oldReader.BytesLeft(), 0u);
    // An unknown version is refused and changes nothing.
    uint8_t future[12] = {0, 0, 0, 3};
    Tavik_DataReader futureReader(future, sizeof(future));
    EXPECT_FALSE(copy.InitialiseFromChunkBuffer(futureReader));
    // The squared range of 100 comes from the version 0 block above, so the refused block has
    // overwritten nothing.
    EXPECT_EQ(copy.GetSightRangeSq(), 100.0f);
}

}  // namespace KX_AI_Vision_test_scope
}  // namespace
