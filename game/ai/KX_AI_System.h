// The mind of one server-side NPC. Every NPC actor owns one for its whole life. It holds the NPC's stack
// of long-term goals, three behaviour and three action slots with the buffers they are built in, and its
// tactics, knowledge, movement and weapon handling. Once a frame it decides from the NPC's importance
// whether to think at all, runs the senses within the frame's budget, and steps goal, behaviours and
// actions on their own timers. It takes the messages that scripts and entities send the NPC and the team
// messages of its AI team. Its statics serve the game core and a few whole-level questions.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_AnimFlag.h"
#include "game/ai/KX_AI_Action.h"
#include "game/ai/KX_AI_Behaviour.h"
#include "game/ai/KX_AI_GuardPointHandle.h"
#include "game/ai/KX_AI_Knowledge_System.h"
#include "game/ai/KX_AI_Movement_System.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_AI_Weapon_Manager.h"
#include "game/ai/goals/KX_AI_LTG_List.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"

class KX_AI_Placement_New_Support;
class KX_ServerActor_NPC;
class KX_ServerEntity_AITeam;
struct KX_AI_NPCTemplate;
struct KX_AI_Team_Message;
struct Tavik_Message;
class Tavik_DataReader;
class Tavik_DataWriter;

// One point of a patrol route; the route is a loop, the last point followed by the first.
struct KX_AI_PatrolPoint {
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xFacing;
    float m_fLookConeAngle = 0.0f;
    float m_fStandTime = 0.0f;
    KX_AI_PatrolPoint* m_pxNext = nullptr;
};

// Where and how the NPC guards; passed by address to the guard behaviours and patrol actions.
struct KX_AI_GuardParameters {
    uint32_t m_uGuardZoneGuid = 999;
    uint32_t m_uCombatZoneGuid = 999;
    Tavik_Vector_3 m_xCombatZoneCentre;
    float m_fCombatZoneRadius = 0.0f;
    uint32_t m_uPresetEmplacementGuid = 999;
    KX_AI_GuardPointHandle m_xOccupiedGuardPoint;
    KX_AI_PatrolPoint* m_pxPatrolPoints = nullptr;  // owned
    KX_AI_PatrolPoint* m_pxCurrentPatrolPoint = nullptr;
    bool m_bReserved = false;
};

class KX_AI_System {
public:
    // Flags.
    static constexpr uint32_t FLAG_PAUSED = 0x80000000u;
    static constexpr uint32_t FLAG_REACTED_TO_PLAYER = 0x40000000u;
    static constexpr uint32_t FLAG_SENSE_UPDATE_IN_PROGRESS = 0x20000000u;

    // The planted rifle turret: it thinks without a team and folds up when paused.
    static constexpr int32_t kCharTypeRifleTurret = 5;
    static constexpr int32_t kCharTypeInventoryCompanion = 31;
    static constexpr float kDefaultCombatZoneRadius = 2000.0f;
    static constexpr float kKillMoveShootingWindow = 10.0f;

    // Animation requests the AI raises itself.
    static constexpr uint32_t ANIM_REQUEST_FOLDED = 0;
    static constexpr uint32_t ANIM_REQUEST_UNFOLD = 49;
    static constexpr uint32_t ANIM_REQUEST_INJURED = 50;
    static constexpr uint32_t ANIM_REQUEST_FOLD = 52;

    // Entity messages.
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageSettings = 0x8006;
    static constexpr uint16_t kMessageScrGetToPosition = 0x800A;
    static constexpr uint16_t kMessageScrUseEmplacement = 0x800F;
    static constexpr uint16_t kMessageZoneAssignment = 0x8012;
    static constexpr uint16_t kMessageRestart = 0x8013;
    static constexpr uint16_t kMessageAllegiance = 0x8019;
    static constexpr uint16_t kMessageScrDeliverDialogue = 0x801B;
    static constexpr uint16_t kMessageEmplacementRest = 0x802E;
    static constexpr uint16_t kMessageCompanionInventory = 0x8035;
    static constexpr uint16_t kMessageDamage = 0x804C;
    static constexpr uint16_t kMessagePause = 0x8069;
    static constexpr uint16_t kMessageUnpause = 0x806A;
    static constexpr uint16_t kMessageTogglePause = 0x806B;
    static constexpr uint16_t kMessageCannotUnfold = 0x809D;
    static constexpr uint16_t kMessageFoldRequest = 0x809E;

    KX_AI_System();
    ~KX_AI_System();

    KX_AI_System(const KX_AI_System&) = delete;
    KX_AI_System& operator=(const KX_AI_System&) = delete;

    // ---- Set-up, called by the NPC actor.
    void SetOwnerNPC(KX_ServerActor_NPC* owner);
    // Null does nothing.
    void InitialiseFromTemplate(const KX_AI_NPCTemplate* npcTemplate);
    void InitialiseFromCharType(int32_t charType);
    void RespawnAI();
    void MakeDead(bool alertsTeam, uint32_t killerGuid);
    void SetTeamGuid(uint32_t guid);
    // The team is being deleted (level data or a script destroyed it): an AI that kept it lets go and
    // from then on acts as one without a team. Its team GUID stays, so a later link by GUID finds a team
    // of that GUID again.
    void ForgetTeam(const KX_ServerEntity_AITeam* team) {
        if (m_pxTeam == team) {
            m_pxTeam = nullptr;
        }
    }
    void SetImmobilisedDuration(float seconds);

    // Every frame while the NPC is alive and active; with true once when it is activated.
    void Update(bool retestModules);

    // Whether the NPC actor hands a message of this id to its AI.
    static bool IsMessageForAI(uint16_t id);
    void HandleMessage(const Tavik_Message* message);
    // Offered to the active goal, then to every occupied behaviour slot; true if any took it.
    bool HandleMessage(KX_AI_Team_Message* message);

    // ---- Slots.
    void CreateBehaviour(KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor n, void* parameter);
    void CreateAction(KX_AI_ACTION_ID id, KX_AI_Slot_Descriptor n, void* parameter);
    void InBehaviour(bool& in, bool& finished, KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor n) const;
    void InAction(bool& in, bool& finished, KX_AI_ACTION_ID id, KX_AI_Slot_Descriptor n) const;
    void InAction(bool& in, bool& finished, bool& failed, KX_AI_ACTION_ID id, KX_AI_Slot_Descriptor n) const;
    void DeleteBehaviour(KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor n);
    void DeleteAllBehaviours();
    void DeleteAction(KX_AI_ACTION_ID id, KX_AI_Slot_Descriptor n);
    void DeleteAction(KX_AI_Slot_Descriptor n);
    void DeleteAllActions();
    KX_AI_Behaviour* GetBehaviour(int32_t n) const;
    KX_AI_Action* GetAction(int32_t n) const;

    // ---- Goals.
    // Builds the goal class of the type (the default goal for a type with no class) and makes it the
    // active goal; nothing when it cannot be allocated.
    void AddLongTermGoal(KX_AI_LTG_TYPE type);
    // The goal classes by type: each kind of NPC's goal registers its own (types 4 and 10, and any type
    // outside 0-20, always get the default goal). Null forgets a type.
    using GoalFactory = KX_AI_LongTermGoal* (*)(KX_AI_System* owner, KX_AI_LTG_TYPE type);
    static constexpr int32_t kNumGoalTypes = 21;
    static void RegisterGoalClass(KX_AI_LTG_TYPE type, GoalFactory factory);
    KX_AI_LongTermGoal* GetActiveGoal() const { return m_xGoals.GetHead(); }
    const KX_AI_LTG_List& GetGoalList() const { return m_xGoals; }
    KX_AI_LTG_List& GetGoalList() { return m_xGoals; }
    void BackupLTG();
    const KX_AI_LTG_TYPE* GetGoalBackup() const { return m_peGoalBackup; }
    uint32_t GetGoalBackupCount() const { return m_uGoalBackupCount; }

    // ---- Questions and services for goals, behaviours, actions and the team.
    // The interval of the timescale at the current importance; the frame step where that is 0.
    float GetAITimeSlice(KX_AI_Timescale timescale) const;
    void ReactedToPlayerSighting();
    void UpdateNPCStatus();
    void SwitchAllThisGuidKnowledge(uint32_t a, uint32_t b);
    bool IsDangerous() const;
    bool CanBeKillMovedBy(uint32_t playerGuid) const;
    uint32_t GetOpenpointGuid() const;
    float GetDesiredMoveDistance() const;
    void RotateToDirection(const Tavik_Vector_3& direction, bool immediately);
    // The NPC's position as its movement system knows it.
    Tavik_Vector_3 GetPosition() const { return m_xMovementSystem.GetPosition(); }

    KX_ServerActor_NPC* GetOwnerNPC() const { return m_pxOwnerNPC; }
    uint32_t GetGuid() const { return m_uOwnGuid; }
    bool IsPaused() const { return (m_uFlags & FLAG_PAUSED) != 0; }
    void SetPaused(bool paused) { m_uFlags = paused ? (m_uFlags | FLAG_PAUSED) : (m_uFlags & ~FLAG_PAUSED); }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetTeamGuid() const { return m_uTeamGuid; }
    KX_ServerEntity_AITeam* GetTeam() const { return m_pxTeam; }
    int32_t GetImportance() const { return m_iImportance; }
    KX_AI_Tactical_System& GetTacticalSystem() { return m_xTacticalSystem; }
    const KX_AI_Tactical_System& GetTacticalSystem() const { return m_xTacticalSystem; }
    KX_AI_Knowledge_System& GetKnowledgeSystem() { return m_xKnowledgeSystem; }
    KX_AI_Movement_System& GetMovementSystem() { return m_xMovementSystem; }
    KX_AI_Weapon_Manager& GetWeaponManager() { return m_xWeaponManager; }
    const KX_AI_Weapon_Manager& GetWeaponManager() const { return m_xWeaponManager; }
    KX_AI_UpdateScheduler& GetSchedulerEntry() { return m_xSchedulerEntry; }
    KX_AI_GuardParameters& GetGuardParameters() { return m_xGuardParameters; }
    const KX_AnimFlag& GetCurrentAnimRequests() const { return m_xCurrentAnimRequests; }
    KX_AnimFlag& GetCurrentAnimRequests() { return m_xCurrentAnimRequests; }
    const KX_AnimFlag& GetPreviousAnimRequests() const { return m_xPreviousAnimRequests; }
    const Tavik_Message* GetPendingScriptedMessage() const { return m_pxPendingScriptedMessage; }
    float GetSensesTimer() const { return m_fSensesTimer; }
    float GetGoalTimer() const { return m_fGoalTimer; }
    float GetBehaviourTimer() const { return m_fBehaviourTimer; }
    float GetActionTimer() const { return m_fActionTimer; }
    float GetPainTimer() const { return m_fPainTimer; }
    void SetTimers(float senses, float goal, float behaviour, float action);
    void SetPainTimer(float seconds) { m_fPainTimer = seconds; }

    // ---- The AI block that ends the NPC's level and save record: guard information, patrol route, the
    // pending order, then the active goal's, scripted behaviours', tactical, movement and knowledge blocks.
    static constexpr uint32_t kChunkVersion = 10;
    static constexpr uint32_t kChunkHeaderBytes = 52;
    static constexpr uint32_t kPatrolPointBytes = 32;
    static constexpr uint16_t kNoPendingMessage = 0xFFFF;
    uint32_t GetChunkBufferSize();
    bool FillInChunkBuffer(Tavik_DataWriter& writer);
    // A block of another version changes nothing and reads only its version word. False (the reader in
    // error) for a block cut short or a part of it that cannot be read in place.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);
    // Frees the patrol route.
    void ClearPatrolRoute();
    uint32_t CountPatrolPoints() const;

    // ---- Whole-level operations.
    static void PreLoadInitialise();
    // Links every NPC to its AI team and combat zone once play starts.
    static void PrePlayInitialise();
    static void Shutdown();
    static void RenderDebugInfo();
    // The members of every AI team that are engaged.
    static uint32_t GetNumAttackingNPCs();
    // True while no AI team has ever been alerted (also with no teams).
    static bool AllNPCsGuarding();
    // The player and his decoy double swapped places.
    static void SwitchAllGuidKnowledge(uint32_t a, uint32_t b);
    static void ZoruAttract(uint32_t playerGuid);

    static bool g_bUpdateAI;
    static int32_t s_iNumberOfAIsUpdating;
    static int32_t ravid_iNumberOfAISenseUpdates;
    // Debug switches: no sight, no hearing, no touch for every NPC.
    static bool ravid_bBlindAI;
    static bool ravid_bDeafAI;
    static bool ravid_bNumbAI;
    // NPCs linked to a live AI team at the last play start.
    static uint32_t s_uNPCsLinkedToTeams;
    static GoalFactory s_apfnGoalFactories[kNumGoalTypes];

private:
    void HandleAllegianceMessage(const Tavik_Message& message);
    void HandleTogglePause();
    void ImplementAndClearScriptedMessage();
    void UpdateSenses();
    // Empties slot i's action, then its behaviour, for i = 0, 1, 2.
    void EmptyAllSlots();
    bool IsAlive() const;
    // The owner's animation requests take in the current ones.
    void MergeRequestsIntoOwner();

    KX_ServerActor_NPC* m_pxOwnerNPC = nullptr;
    KX_AnimFlag m_xPreviousAnimRequests;
    KX_AnimFlag m_xCurrentAnimRequests;
    uint32_t m_uOwnGuid = 999;
    uint32_t m_uFlags = 0;
    float m_fSensesTimer = 0.0f;
    float m_fGoalTimer = 0.0f;
    float m_fBehaviourTimer = 0.0f;
    float m_fActionTimer = 0.0f;
    KX_AI_UpdateScheduler m_xSchedulerEntry;
    KX_AI_LTG_List m_xGoals;
    KX_AI_Behaviour* m_apxBehaviours[3] = {};
    // True while the behaviour slots update; a death meanwhile empties them only afterwards.
    bool m_bUpdatingBehaviours = false;
    bool m_bEmptySlotsAfterUpdate = false;
    KX_AI_Action* m_apxActions[3] = {};
    KX_AI_Placement_New_Support* m_pxPlacementSupport = nullptr;
    Tavik_Message* m_pxPendingScriptedMessage = nullptr;
    KX_AI_Tactical_System m_xTacticalSystem;
    KX_AI_Knowledge_System m_xKnowledgeSystem;
    KX_AI_Movement_System m_xMovementSystem;
    KX_AI_Weapon_Manager m_xWeaponManager;
    int32_t m_iImportance = KX_AI_UpdateScheduler::kImportanceNormal;
    bool m_bWasInjured = false;
    float m_fPainTimer = 0.0f;
    KX_AI_LTG_TYPE* m_peGoalBackup = nullptr;
    uint32_t m_uGoalBackupCount = 0;
    KX_AI_GuardParameters m_xGuardParameters;
    uint32_t m_uTeamGuid = 999;
    KX_ServerEntity_AITeam* m_pxTeam = nullptr;
};
