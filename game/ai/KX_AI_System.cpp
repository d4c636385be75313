/*
 * Runs one NPC's mind by stepping its senses, goal, behaviours and actions on separate countdown
 * timers whose intervals depend on the NPC's current importance. The active goal chooses
 * behaviours, which live with the actions in three slots each, built in place by the placement
 * support. Update first passes several gates (owner, team, global switch, pause, dormancy), then
 * carries out a waiting order, works down the layers, moves the NPC and merges the collected
 * animation requests into the owner. Incoming messages either act at once or, for orders, are
 * copied and held for the next Update that gets through the gates. PreLoadInitialise has to run
 * before NPCs are made and PrePlayInitialise after the level's NPCs and teams exist, since it
 * links the two.
 */
#include "game/ai/KX_AI_System.h"

#include <new>

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_Msg_AI.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/KX_ServerEntity_AI_CombatZone.h"
#include "game/ai/goals/KX_AI_LTG_Divuro.h"
#include "game/ai/goals/KX_AI_LTG_Mortarman.h"
#include "game/ai/goals/KX_AI_LTG_EliteSkirmer.h"
#include "game/ai/goals/KX_AI_LTG_LivingGI.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_ServerActor_Player.h"

// While false, Update stops each NPC's dynamics, takes it out of the sense queue and does no
// thinking.
bool KX_AI_System::g_bUpdateAI = true;
// Goes up once for each Update that gets past all the early exits, so paused and dormant NPCs are
// not counted.
int32_t KX_AI_System::s_iNumberOfAIsUpdating = 0;
// Counts completed sense passes; a pass spread over several updates adds one.
int32_t KX_AI_System::ravid_iNumberOfAISenseUpdates = 0;
bool KX_AI_System::ravid_bBlindAI = false;
bool KX_AI_System::ravid_bDeafAI = false;
bool KX_AI_System::ravid_bNumbAI = false;
uint32_t KX_AI_System::s_uNPCsLinkedToTeams = 0;

namespace {
constexpr uint32_t kLogFlags = 2;
// Hearing range that gives a hearing factor of 1: a template range of 15 gives 1.0, and 30 gives
// 2.0.
constexpr float kHearingRangeToFactor = 15.0f;
constexpr float kEmplacementRestTime = 10.0f;
// Flag of the turret's body that keeps it out of other objects while it is folded.
constexpr uint16_t kFoldedBodyFlag = 0x100;
constexpr float kUnfoldLift = 0.5f;

// Pain barks.
constexpr uint32_t kSergeantPainSounds[2] = {0x0659, 0x065A};
constexpr uint32_t kInfantrymanPainSounds[2] = {0x0652, 0x0653};
constexpr float kPainPauseMin = 5.0f;
constexpr float kPainPauseRange = 10.0f;

float Uniform() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }
// Tests the second-lowest bit of the generator's next value.
bool RandomBit() { return (Tavik_Random::s_xSharedGenerator.Step() & 2u) != 0; }

// Slots hold what the support builds; keep the support's choice of class private to it.
bool IsSlot(int32_t n) { return n >= 0 && n < 3; }
}  // namespace

// ---- Construction and destruction ----------------------------------------------------------------------

KX_AI_System::KX_AI_System() {
    // Random starting timers so that NPCs made together do not think in the same frame.
    m_fSensesTimer = Uniform() * s_afAITimescales[KX_AI_TIMESCALE_SENSES][1];
    // Each timer starts at a random part of the interval in column 1 of the timescale table, whose
    // second index is the importance level.
    m_fGoalTimer = Uniform() * s_afAITimescales[KX_AI_TIMESCALE_GOAL][1];
    m_fBehaviourTimer = Uniform() * s_afAITimescales[KX_AI_TIMESCALE_BEHAVIOURS][1];
    m_fActionTimer = Uniform() * s_afAITimescales[KX_AI_TIMESCALE_ACTIONS][1];
    m_xTacticalSystem.SetOwner(this);
    // Follows SetOwner, so the reset runs with the owner already in place.
    m_xTacticalSystem.Reset();
    m_xKnowledgeSystem.SetParent(this);
    m_xMovementSystem.SetOwner(this);
    m_xWeaponManager.SetOwner(this);
    // Null when memory is short. CreateBehaviour and CreateAction test for that and leave the slot
    // empty.
    m_pxPlacementSupport = new (std::nothrow) KX_AI_Placement_New_Support();
}

KX_AI_System::~KX_AI_System() {
    delete[] m_peGoalBackup;
    m_peGoalBackup = nullptr;
    // The next pointer is read before the point is deleted. The walk ends at a null link, so the
    // list must not be closed into a ring.
    KX_AI_PatrolPoint* point = m_xGuardParameters.m_pxPatrolPoints;
    while (point != nullptr) {
        KX_AI_PatrolPoint* const next = point->m_pxNext;
        delete point;
        point = next;
    }
    m_xGuardParameters.m_pxPatrolPoints = nullptr;
    m_xGuardParameters.m_pxCurrentPatrolPoint = nullptr;
    // The objects in the slots live inside the placement support's buffers, so they must be
    // destroyed before the support is deleted below. The goals still exist here, so a behaviour's
    // destructor can still reach them.
    EmptyAllSlots();
    delete m_pxPlacementSupport;
    m_pxPlacementSupport = nullptr;
    // The held order is this object's own copy, made in HandleMessage, and has not been carried
    // out yet.
    if (m_pxPendingScriptedMessage != nullptr) {
        Tavik_Network::DestroyMessage(m_pxPendingScriptedMessage);
        m_pxPendingScriptedMessage = nullptr;
    }
    // A mind that is gone must not hold a place in the sense queue until the next play start.
    KX_AI_UpdateScheduler::RemoveFromQueue(m_uOwnGuid);
    // The goals go with the goal list, after the sub-systems.
}

// ---- Set-up ----------------------------------------------------------------------------------------------

void KX_AI_System::SetOwnerNPC(KX_ServerActor_NPC* owner) {
    m_pxOwnerNPC = owner;
    // 999 is the guid used throughout for "none"; Update and PrePlayInitialise test the team guid
    // against it.
    m_uOwnGuid = owner != nullptr ? owner->GetGuid() : 999;
}

// Sets the senses from the template and rebuilds the goal list, carrying over the two pieces of
// level data that would be lost with the old goals. These are read out before RemoveAll and handed
// to the new active goal only if it is of the matching type. A null template changes nothing.
void KX_AI_System::InitialiseFromTemplate(const KX_AI_NPCTemplate* npcTemplate) {
    if (npcTemplate == nullptr) {
        return;
    }
    const float sightRange = npcTemplate->GetSightRange();
    // The knowledge system takes the squared range: a sight range of 30 is passed as 900.
    m_xKnowledgeSystem.SetSightRangeSq(sightRange * sightRange);
    m_xKnowledgeSystem.SetVisionFOV(npcTemplate->GetVisionFOV());
    m_xKnowledgeSystem.SetHearingFactor(npcTemplate->GetHearingRange() / kHearingRangeToFactor);
    m_xKnowledgeSystem.SetTouchIgnoresDamage(npcTemplate->GetTouchIgnoresDamage());

    // Divuro's own coverpoints come from the level, not the template: they outlive the goal.
    uint32_t* divuroCoverpoints = nullptr;
    // Becomes non-zero only after the copy array has been allocated. If that fails, the loop that
    // gives the points back runs zero times.
    int32_t divuroCoverpointCount = 0;
    if (const KX_AI_LongTermGoal* const active = GetActiveGoal(); active != nullptr && active->GetType() == KX_AI_LTG_DIVURO) {
        const auto* const divuro = static_cast<const KX_AI_LTG_Divuro*>(active);
        if (divuro->GetCoverpointCount() > 0) {
            divuroCoverpoints = new (std::nothrow) uint32_t[static_cast<size_t>(divuro->GetCoverpointCount())];
        }
        if (divuroCoverpoints != nullptr) {
            divuroCoverpointCount = divuro->GetCoverpointCount();
            for (int32_t entry = 0; entry < divuroCoverpointCount; ++entry) {
                divuroCoverpoints[entry] = divuro->GetCoverpoint(entry);
            }
        }
    }
    // So is the mortar-man's preset firing position.
    const uint32_t openpointGuid = GetOpenpointGuid();
    // Behaviours may hold pointers into the goals about to go, so every slot is emptied first, as a
    // respawn and a finished goal do.
    EmptyAllSlots();
    m_xGoals.RemoveAll();
    // A damaged template may claim more goals than its record holds.
    uint32_t goalCount = npcTemplate->GetGoalCount();
    // A stored count of 12 is cut to 8 here, so the loop below stays within the record's list.
    if (goalCount > KX_AI_NPCTemplate::kMaxGoals) {
        goalCount = KX_AI_NPCTemplate::kMaxGoals;
    }
    for (uint32_t index = 0; index < goalCount; ++index) {
        AddLongTermGoal(static_cast<KX_AI_LTG_TYPE>(npcTemplate->GetGoalType(index)));
    }
    if (KX_AI_LongTermGoal* const active = GetActiveGoal(); active != nullptr && active->GetType() == KX_AI_LTG_DIVURO) {
        for (int32_t entry = 0; entry < divuroCoverpointCount; ++entry) {
            static_cast<KX_AI_LTG_Divuro*>(active)->AddSpecificCoverpoint(divuroCoverpoints[entry]);
        }
    }
    delete[] divuroCoverpoints;
    if (KX_AI_LongTermGoal* const active = GetActiveGoal(); active != nullptr && active->GetType() == KX_AI_LTG_MORTARMAN) {
        if (auto* const mortarman = dynamic_cast<KX_AI_LTG_Mortarman*>(active)) {
            // Passes on whatever GetOpenpointGuid returned earlier, which is 999 if the old active
            // goal was not a mortar-man's.
            mortarman->SetOpenpointGuid(openpointGuid);
        }
    }
    // An empty template still gets a goal, because the slots are filled from the active goal and
    // Update needs one to drive the NPC.
    if (goalCount == 0) {
        AddLongTermGoal(KX_AI_LTG_DEFAULT);
    }
    BackupLTG();
    // Keeps the backup from counting the default goal added above. With no template goals the list
    // holds one entry, and the smaller of 0 and 1 leaves a backup count of 0; with three goals in
    // both places it stays 3.
    m_uGoalBackupCount = goalCount < m_uGoalBackupCount ? goalCount : m_uGoalBackupCount;
}

// Lets the three sub-systems set themselves up for the character type. RespawnAI calls this after
// resetting them, so the type's values are laid over the reset state.
void KX_AI_System::InitialiseFromCharType(int32_t charType) {
    m_xMovementSystem.InitialiseFromCharType(charType);
    m_xKnowledgeSystem.InitialiseFromCharType(charType);
    m_xTacticalSystem.InitialiseFromCharType(charType);
}

// Puts a dead NPC's mind back to its template's goals and a fresh state. Without an owner or a
// known template it returns before touching anything, so the old goals stay.
void KX_AI_System::RespawnAI() {
    if (m_pxOwnerNPC == nullptr) {
        return;
    }
    const KX_AI_NPCTemplate* const npcTemplate =
        KX_AI_NPCTemplate_System::GetTemplateByHashID(m_pxOwnerNPC->GetTemplateHash());
    if (npcTemplate == nullptr) {
        return;
    }
    // Comes before the goals are removed, because behaviours may point into them.
    EmptyAllSlots();
    m_xGoals.RemoveAll();
    uint32_t goalCount = npcTemplate->GetGoalCount();
    if (goalCount > KX_AI_NPCTemplate::kMaxGoals) {
        goalCount = KX_AI_NPCTemplate::kMaxGoals;
    }
    for (uint32_t index = goalCount; index > 0; --index) {
        AddLongTermGoal(static_cast<KX_AI_LTG_TYPE>(npcTemplate->GetGoalType(index - 1)));
    }
    m_xTacticalSystem.Reset();
    m_xMovementSystem.ResetOnRespawn();
    // Requests, injury state and pain timer left from the previous life are dropped. If
    // m_bWasInjured stayed true, the first Update would report a change of status that belongs to
    // the old life.
    m_xCurrentAnimRequests.ClearAll();
    m_iImportance = KX_AI_UpdateScheduler::kImportanceNormal;
    m_bWasInjured = false;
    m_fPainTimer = 0.0f;
    InitialiseFromCharType(npcTemplate->GetCharType());
}

// Stops the NPC, clears what it knows and empties its slots, then tells the active goal. The goal
// is told last, when knowledge and sense-queue place are already gone. The goals themselves stay
// in the list.
void KX_AI_System::MakeDead(bool alertsTeam, uint32_t killerGuid) {
    m_xMovementSystem.StandStill();
    m_xKnowledgeSystem.DestroyAllKnowledge();
    // A death that a behaviour brings about in its own update (a suicide) must not destroy that
    // behaviour under it: the slots are emptied when the behaviour update returns.
    if (m_bUpdatingBehaviours) {
        // Update reads this flag after each behaviour and does the emptying once none is running.
        m_bEmptySlotsAfterUpdate = true;
    } else {
        DeleteAllBehaviours();
        DeleteAllActions();
    }
    KX_AI_UpdateScheduler::RemoveFromQueue(m_uOwnGuid);
    if (KX_AI_LongTermGoal* const goal = GetActiveGoal()) {
        goal->NPCHasDied(alertsTeam, killerGuid);
    }
}

// The guid is kept even when no such team is found yet. Update then returns early for want of a
// team, and PrePlayInitialise looks the guid up again.
void KX_AI_System::SetTeamGuid(uint32_t guid) {
    m_uTeamGuid = guid;
    m_pxTeam = KX_ServerEntity_AITeam::FindEntity(guid);
}

// Only ever lengthens the time: with 5 seconds left, a request for 3 changes nothing and one for 8
// sets 8.
void KX_AI_System::SetImmobilisedDuration(float seconds) {
    if (seconds > m_xMovementSystem.GetImmobilisedTimer()) {
        m_xMovementSystem.SetImmobilisedTimer(seconds);
    }
}

// A value of 0 or less makes that layer due in the next Update that reaches it.
void KX_AI_System::SetTimers(float senses, float goal, float behaviour, float action) {
    m_fSensesTimer = senses;
    m_fGoalTimer = goal;
    m_fBehaviourTimer = behaviour;
    m_fActionTimer = action;
}

// ---- Update ----------------------------------------------------------------------------------------------

bool KX_AI_System::IsAlive() const { return m_pxOwnerNPC != nullptr && m_pxOwnerNPC->GetHealth() > 0.0f; }

void KX_AI_System::MergeRequestsIntoOwner() {
    if (m_pxOwnerNPC != nullptr) {
        m_pxOwnerNPC->GetAnimFlags().Merge(m_xCurrentAnimRequests);
    }
}

// Within each slot the action goes before the behaviour. Null slots are skipped by the destroy
// calls, so this may be called at any time and repeatedly.
void KX_AI_System::EmptyAllSlots() {
    for (int32_t slot = 0; slot < 3; ++slot) {
        KX_AI_Placement_New_Support::DestroyAction(&m_apxActions[slot]);
        KX_AI_Placement_New_Support::DestroyBehaviour(&m_apxBehaviours[slot]);
    }
}

// One frame of thinking. The early exits stand before the timers are counted down, so a paused or
// dormant NPC's timers stand still and it resumes where it stopped. The layers then run from
// senses to actions, each working on what the one before has just decided.
void KX_AI_System::Update(bool retestModules) {
    if (m_pxOwnerNPC == nullptr || !m_xMovementSystem.VerifySystem() || !m_xWeaponManager.VerifySystem()) {
        return;
    }
    const int32_t charType = m_pxOwnerNPC->GetCharType();
    // Every thinking NPC relies on its team; only the planted rifle turret thinks alone.
    if (charType != kCharTypeRifleTurret && (m_uTeamGuid == 999 || m_pxTeam == nullptr)) {
        // Covers both a missing guid and a guid whose team was not found.
        return;
    }
    if (!g_bUpdateAI) {
        m_xMovementSystem.DisableDynamics();
        // Each early exit for an NPC that stops thinking gives up its place in the sense queue, so
        // that it does not hold up those still thinking.
        KX_AI_UpdateScheduler::RemoveFromQueue(m_uOwnGuid);
        return;
    }
    if (IsPaused()) {
        if (charType == kCharTypeRifleTurret) {
            // A paused turret keeps asking for its folded pose on each frame, while other paused
            // NPCs only have their dynamics switched off.
            m_xCurrentAnimRequests.AddFlag(ANIM_REQUEST_FOLDED);
            MergeRequestsIntoOwner();
        } else {
            m_xMovementSystem.DisableDynamics();
        }
        KX_AI_UpdateScheduler::RemoveFromQueue(m_uOwnGuid);
        return;
    }

    // Found before any timer is refilled, because it picks the table column for every interval set
    // below.
    m_iImportance = m_xSchedulerEntry.GetMyImportance(this, retestModules);
    if (m_iImportance == KX_AI_UpdateScheduler::kImportanceDormant) {
        // A dormant NPC keeps its last pose request.
        if (m_xCurrentAnimRequests != m_xPreviousAnimRequests && m_xCurrentAnimRequests != KX_AnimFlag()) {
            m_xPreviousAnimRequests = m_xCurrentAnimRequests;
        }
        // Brings back the last remembered set when the current one is empty. If the current set is
        // not empty, the lines above have just remembered it and this changes nothing.
        m_xCurrentAnimRequests = m_xPreviousAnimRequests;
        MergeRequestsIntoOwner();
        m_xMovementSystem.DisableDynamics();
        KX_AI_UpdateScheduler::RemoveFromQueue(m_uOwnGuid);
        return;
    }

    // Undoes the DisableDynamics of the early exits, so an NPC that wakes up can move again in the
    // same frame.
    m_xMovementSystem.EnableDynamics();
    const float step = Tavik_Timers::s_fGameTime;
    m_fSensesTimer -= step;
    m_fGoalTimer -= step;
    m_fBehaviourTimer -= step;
    m_fActionTimer -= step;
    m_fPainTimer -= step;
    ++s_iNumberOfAIsUpdating;
    // Requests are collected afresh on each active frame. This has to precede the waiting order
    // and the layers below, or what they ask for would be wiped before the merge at the end.
    m_xCurrentAnimRequests.ClearAll();

    if (m_pxPendingScriptedMessage != nullptr) {
        ImplementAndClearScriptedMessage();
    }

    // Runs before the tactical system and the goal, so that both see this frame's knowledge.
    if (m_fSensesTimer <= 0.0f) {
        UpdateSenses();
    }

    m_xTacticalSystem.Update();
    if (KX_AI_LongTermGoal* const goal = GetActiveGoal()) {
        // Done on every active frame, unlike the goal's own Update, which waits for its timer.
        goal->ApplyFlags();
    }

    if (m_fGoalTimer <= 0.0f) {
        KX_AI_LongTermGoal* const goal = GetActiveGoal();
        // Goal::Update returning true means the goal is finished. The last goal in the list is
        // never removed here, so a finished NPC with one goal keeps it.
        if (goal != nullptr && goal->Update() && m_xGoals.CountGoals() > 1) {
            m_xGoals.RemoveHead();
            DeleteAllBehaviours();
            DeleteAllActions();
            if (KX_AI_LongTermGoal* const next = GetActiveGoal()) {
                next->Restart();
            }
        }
        // Adding the interval, not assigning it, carries the overshoot forward: a timer at -0.02
        // with an interval of 0.5 restarts at 0.48. An interval of 0 leaves the timer due again on
        // the next frame.
        m_fGoalTimer += s_afAITimescales[KX_AI_TIMESCALE_GOAL][m_iImportance];
        // The goal may have paused the NPC during its update. It is stopped here, and behaviours,
        // actions and the final merge are left out for this frame.
        if (IsPaused()) {
            m_xMovementSystem.StandStill();
            return;
        }
    }

    if (m_fBehaviourTimer <= 0.0f) {
        // While this is set, MakeDead puts off emptying the slots, because one of the behaviours
        // is still on the call stack.
        m_bUpdatingBehaviours = true;
        // The pointer is read from the array at each turn, so a slot emptied by an earlier
        // behaviour is seen as null, and one filled in a later slot is run in this same pass.
        for (KX_AI_Behaviour* behaviour : m_apxBehaviours) {
            if (behaviour != nullptr) {
                behaviour->Update();
            }
            // The NPC died in the behaviour just run, so those in the remaining slots must not
            // act.
            if (m_bEmptySlotsAfterUpdate) {
                break;
            }
        }
        m_bUpdatingBehaviours = false;
        if (m_bEmptySlotsAfterUpdate) {
            // No behaviour is running any more, so the emptying that MakeDead put off is done now.
            // The return keeps a dead NPC out of the action, movement and weapon steps.
            m_bEmptySlotsAfterUpdate = false;
            DeleteAllBehaviours();
            DeleteAllActions();
            m_xMovementSystem.StandStill();
            return;
        }
        m_fBehaviourTimer += s_afAITimescales[KX_AI_TIMESCALE_BEHAVIOURS][m_iImportance];
        if (IsPaused()) {
            m_xMovementSystem.StandStill();
            return;
        }
    }

    if (m_fActionTimer <= 0.0f) {
        // As with behaviours, each slot is read when its turn comes, so an action may delete one
        // in a later slot.
        for (KX_AI_Action* action : m_apxActions) {
            if (action != nullptr) {
                action->Update();
            }
        }
        m_fActionTimer += s_afAITimescales[KX_AI_TIMESCALE_ACTIONS][m_iImportance];
        if (IsPaused()) {
            m_xMovementSystem.StandStill();
            return;
        }
    }

    // Movement and weapons have no timer here: they run on every active frame, so motion stays
    // smooth between the slower decisions above.
    m_xMovementSystem.Update();
    m_xWeaponManager.Update();

    const bool injured = m_xTacticalSystem.IsInjured();
    if (injured) {
        m_xCurrentAnimRequests.AddFlag(ANIM_REQUEST_INJURED);
        // No pain sound while the owner still has fire time remaining. The timer also runs down
        // while the NPC is unhurt, so a fresh injury may be heard at once.
        if (m_fPainTimer <= 0.0f && !(m_pxOwnerNPC->GetFireTimeRemaining() > 0.0f)) {
            // A draw of 0.5 gives a pause of 5 + 10 * 0.5 = 10 seconds before the next bark.
            m_fPainTimer = kPainPauseMin + kPainPauseRange * Uniform();
            uint32_t sound = 0;
            // The sergeant test comes first, so a type that answers yes to both questions takes
            // the sergeant's pair.
            if (KX_Entity_System::IsNorther(charType) && KX_Entity_System::IsSergeant(charType)) {
                sound = kSergeantPainSounds[RandomBit() ? 1 : 0];
            } else if (KX_Entity_System::IsNorther(charType) && KX_Entity_System::IsInfantryman(charType)) {
                sound = kInfantrymanPainSounds[RandomBit() ? 1 : 0];
            }
            m_pxOwnerNPC->MakeSound(sound);
        }
    }
    // Status goes out only when the injury state changes, on being hurt and again on recovery, and
    // not on every frame.
    if (injured != m_bWasInjured) {
        UpdateNPCStatus();
    }
    m_bWasInjured = injured;

    // Last, so that it carries the requests of every layer run this frame, including the injured
    // flag set just above.
    MergeRequestsIntoOwner();
}

// One pass over the senses may take several updates. The flag remembers a pass that has begun, and
// the timer is refilled only on completion, so until then Update comes back here on each active
// frame. An NPC the scheduler turns away changes nothing and asks again next frame.
void KX_AI_System::UpdateSenses() {
    bool ran = false;
    bool complete = false;
    if ((m_uFlags & FLAG_SENSE_UPDATE_IN_PROGRESS) == 0) {
        const bool allowed = KX_AI_UpdateScheduler::CanIUpdateSenses(m_uOwnGuid);
        if (allowed) {
            m_uFlags |= FLAG_SENSE_UPDATE_IN_PROGRESS;
            // Begin and End bracket the knowledge update, so each Begin needs its End on the same
            // path.
            KX_AI_UpdateScheduler::BeginSenseUpdate();
            // True starts a new pass; the other branch passes false to go on with the one already
            // begun.
            complete = m_xKnowledgeSystem.Update(true);
            KX_AI_UpdateScheduler::EndSenseUpdate();
            ran = true;
        }
    } else {
        // A pass in progress keeps its claim on the budget without asking again.
        KX_AI_UpdateScheduler::BeginSenseUpdate();
        complete = m_xKnowledgeSystem.Update(false);
        KX_AI_UpdateScheduler::EndSenseUpdate();
        ran = true;
    }
    if (ran && complete) {
        KX_AI_UpdateScheduler::IHaveUpdatedSenses(m_uOwnGuid);
        m_uFlags &= ~FLAG_SENSE_UPDATE_IN_PROGRESS;
        // Spreads the next pass over 0.9 to 1.1 times the interval for draws from 0 to 1, so NPCs
        // that sensed together drift apart. The timer is assigned, not added to, because it may
        // have fallen far below zero during a long pass.
        m_fSensesTimer = s_afAITimescales[KX_AI_TIMESCALE_SENSES][m_iImportance] * (0.9f + 0.2f * Uniform());
        ++ravid_iNumberOfAISenseUpdates;
    }
}

// ---- Messages -----------------------------------------------------------------------------------------

bool KX_AI_System::IsMessageForAI(uint16_t id) {
    // Tells a dispatcher which message ids belong to the AI: the listed ones and one continuous
    // range that starts at the first scripted order.
    switch (id) {
        case kMessageSettings:
        case kMessageZoneAssignment:
        case kMessageRestart:
        case kMessageAllegiance:
        case kMessageScrDeliverDialogue:
        case kMessageEmplacementRest:
        case kMessageCompanionInventory:
        case kMessageDamage:
        case kMessagePause:
        case kMessageUnpause:
        case kMessageTogglePause:
        case kMessageFoldRequest:
            return true;
        default:
            return id >= kMessageScrGetToPosition && id <= 0x8011;
    }
}

// Splits messages in two. Scripted orders, restart and dialogue are held until the next active
// Update, where they run at a fixed point before the senses; everything else takes effect inside
// this call.
void KX_AI_System::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return;
    }
    const uint16_t id = message->m_usID;
    if ((id >= kMessageScrGetToPosition && id <= kMessageScrUseEmplacement) || id == kMessageRestart ||
        id == kMessageScrDeliverDialogue) {
        // Orders to the dead are ignored; the last order received is the one carried out.
        if (!IsAlive()) {
            return;
        }
        // There is room for one waiting order, so the earlier one is destroyed here, or its
        // message would be lost without being released.
        if (m_pxPendingScriptedMessage != nullptr) {
            Tavik_Network::DestroyMessage(m_pxPendingScriptedMessage);
        }
        // A copy is kept because the order is carried out after this call has returned. This
        // object owns the copy and must destroy it.
        m_pxPendingScriptedMessage = Tavik_Network::DuplicateMessage(message, false);
        return;
    }
    switch (id) {
        case kMessageDeactivate:
            m_xKnowledgeSystem.DestroyAllKnowledge();
            return;
        case kMessageSettings: {
            KX_Msg_AI_Settings settings;
            // A message that cannot be read changes no setting at all.
            if (!Tavik_MessageData::Read(*message, settings)) {
                return;
            }
            // If both bits are set, pause wins. With neither, the pause state stays as it is.
            if ((settings.m_uFlags & KX_Msg_AI_Settings::FLAG_PAUSE) != 0) {
                SetPaused(true);
            } else if ((settings.m_uFlags & KX_Msg_AI_Settings::FLAG_UNPAUSE) != 0) {
                SetPaused(false);
            }
            // The "keep" value lets a sender change other settings without touching this mode.
            if (settings.m_uShootToMissMode != KX_Msg_AI_Settings::kKeepShootToMissMode) {
                m_xTacticalSystem.SetShootToMissMode(settings.m_uShootToMissMode);
            }
            // The template is the source for restoring sight and hearing, since blinding and
            // deafening overwrite the working values. Without a template the restore bits do
            // nothing.
            const KX_AI_NPCTemplate* const npcTemplate =
                m_pxOwnerNPC != nullptr ? KX_AI_NPCTemplate_System::GetTemplateByHashID(m_pxOwnerNPC->GetTemplateHash())
                                        : nullptr;
            // Blind wins over restore when both are set.
            if ((settings.m_uFlags & KX_Msg_AI_Settings::FLAG_BLIND) != 0) {
                m_xKnowledgeSystem.SetSightRangeSq(0.0f);
            } else if ((settings.m_uFlags & KX_Msg_AI_Settings::FLAG_RESTORE_SIGHT) != 0 && npcTemplate != nullptr) {
                const float range = npcTemplate->GetSightRange();
                m_xKnowledgeSystem.SetSightRangeSq(range * range);
            }
            // Unlike the other settings, these two have no "leave alone" value: each settings
            // message sets or clears both, so one sent for another purpose must repeat the bits it
            // wants kept.
            m_xKnowledgeSystem.SetKnowledgeFlag(KX_AI_Knowledge_System::FLAG_NO_NPC_THREATS,
                                                (settings.m_uFlags & KX_Msg_AI_Settings::FLAG_NO_NPC_THREATS) != 0);
            m_xKnowledgeSystem.SetKnowledgeFlag(KX_AI_Knowledge_System::FLAG_NO_PLAYER_THREATS,
                                                (settings.m_uFlags & KX_Msg_AI_Settings::FLAG_NO_PLAYER_THREATS) != 0);
            if ((settings.m_uFlags & KX_Msg_AI_Settings::FLAG_DEAF) != 0) {
                m_xKnowledgeSystem.SetHearingFactor(0.0f);
            } else if ((settings.m_uFlags & KX_Msg_AI_Settings::FLAG_RESTORE_HEARING) != 0 && npcTemplate != nullptr) {
                m_xKnowledgeSystem.SetHearingFactor(npcTemplate->GetHearingRange() / kHearingRangeToFactor);
            }
            if (m_pxOwnerNPC != nullptr) {
                // With neither damage bit set, the owner's flag stays as it was.
                if ((settings.m_uDamageFlags & KX_Msg_AI_Settings::DAMAGE_ONLY_FROM_PLAYERS) != 0) {
                    m_pxOwnerNPC->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS, true);
                } else if ((settings.m_uDamageFlags & KX_Msg_AI_Settings::DAMAGE_FROM_ANYONE) != 0) {
                    m_pxOwnerNPC->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS, false);
                }
            }
            return;
        }
        case kMessageZoneAssignment: {
            KX_Msg_AI_ZoneAssignment zones;
            if (!Tavik_MessageData::Read(*message, zones)) {
                return;
            }
            // 999 means "no change", so one message can move the guard zone, the combat zone or
            // both.
            if (zones.m_uGuardZoneGuid != 999) {
                m_xGuardParameters.m_uGuardZoneGuid = zones.m_uGuardZoneGuid;
            }
            if (zones.m_uCombatZoneGuid != 999) {
                m_xGuardParameters.m_uCombatZoneGuid = zones.m_uCombatZoneGuid;
            }
            return;
        }
        case kMessageAllegiance:
            HandleAllegianceMessage(*message);
            return;
        case kMessageEmplacementRest:
            if (IsAlive()) {
                m_xTacticalSystem.SetEmplacementCooldown(kEmplacementRestTime);
            }
            return;
        case kMessageCompanionInventory: {
            KX_Msg_AI_CompanionInventory inventory;
            if (!Tavik_MessageData::Read(*message, inventory)) {
                return;
            }
            // Only the inventory companion walking about keeps it.
            auto* const dazidi = dynamic_cast<KX_AI_LTG_DazidiGI*>(GetActiveGoal());
            if (m_pxOwnerNPC != nullptr && m_pxOwnerNPC->GetCharType() == kCharTypeInventoryCompanion &&
                dazidi != nullptr) {
                // State 1 means full; any other value is taken as not full.
                dazidi->SetInventoryFull(inventory.m_uState == 1);
            }
            return;
        }
        case kMessageDamage: {
            KX_Msg_Damage damage;
            if (!Tavik_MessageData::Read(*message, damage)) {
                return;
            }
            m_xKnowledgeSystem.NewDamageImpact(&damage);
            // The hit came from a team mate, so that NPC is told to break off its shooting. The
            // damage has already been passed to this NPC's knowledge either way.
            if (m_pxTeam != nullptr && m_pxTeam->IsMember(damage.m_uAttackerGuid)) {
                KX_ServerActor_NPC* const mate = KX_ServerActor_NPC::FindEntity(damage.m_uAttackerGuid);
                if (mate != nullptr && mate->GetAISystem() != nullptr) {
                    mate->GetAISystem()->GetWeaponManager().AbortShootCommands(false);
                }
            }
            return;
        }
        case kMessagePause:
            SetPaused(true);
            if (m_pxOwnerNPC != nullptr && m_pxOwnerNPC->GetCharType() == kCharTypeRifleTurret) {
                // The fold and unfold requests exclude each other, so each path clears the one
                // before adding the other.
                m_xCurrentAnimRequests.ClearFlag(ANIM_REQUEST_UNFOLD);
                m_xCurrentAnimRequests.AddFlag(ANIM_REQUEST_FOLD);
                m_xCurrentAnimRequests.AddFlag(ANIM_REQUEST_FOLDED);
                // Merged here because the next Update, finding the NPC paused, leaves long before
                // its own merge at the end.
                MergeRequestsIntoOwner();
            }
            return;
        case kMessageUnpause:
            // The turret unfolds on this message without the test for room that HandleTogglePause
            // makes.
            SetPaused(false);
            if (m_pxOwnerNPC != nullptr && m_pxOwnerNPC->GetCharType() == kCharTypeRifleTurret) {
                m_xCurrentAnimRequests.ClearFlag(ANIM_REQUEST_FOLD);
                m_xCurrentAnimRequests.AddFlag(ANIM_REQUEST_UNFOLD);
                m_xCurrentAnimRequests.ClearFlag(ANIM_REQUEST_FOLDED);
                MergeRequestsIntoOwner();
            }
            return;
        case kMessageTogglePause:
            HandleTogglePause();
            return;
        case kMessageFoldRequest:
            if (Tavik_Dynamic_Object* const body = m_xMovementSystem.GetDynamicObject()) {
                // The flag is put on even if the turret is already paused; only the toggle below
                // depends on the pause state.
                body->AddFlags(kFoldedBodyFlag);
            }
            // Handled as the toggle message would be, without taking one from the pool.
            if (!IsPaused()) {
                HandleTogglePause();
            }
            return;
        default:
            return;
    }

}

void KX_AI_System::HandleAllegianceMessage(const Tavik_Message& message) {
    KX_Msg_AI_Allegiance allegiance;
    if (!Tavik_MessageData::Read(message, allegiance)) {
        return;
    }
    // The group indexes the six levels: any other group would write past them.
    m_xTacticalSystem.SetAllegianceLevel(allegiance.m_uGroup, static_cast<uint8_t>(allegiance.m_uLevel));
}

// Flips the pause state. For the rifle turret this is also a change of pose: pausing folds it, and
// unpausing is allowed only if the standing box fits, otherwise it stays paused and the players
// are told.
void KX_AI_System::HandleTogglePause() {
    if (m_pxOwnerNPC == nullptr || m_pxOwnerNPC->GetCharType() != kCharTypeRifleTurret) {
        SetPaused(!IsPaused());
        return;
    }
    if (!IsPaused()) {
        m_xCurrentAnimRequests.ClearFlag(ANIM_REQUEST_UNFOLD);
        m_xCurrentAnimRequests.AddFlag(ANIM_REQUEST_FOLD);
        m_xCurrentAnimRequests.AddFlag(ANIM_REQUEST_FOLDED);
        SetPaused(true);
    } else {
        // The turret stands up only where its standing box fits, lifted off the ground a little.
        bool fits = false;
        const int32_t standing = KX_BoundingBox_System::GetStandingBBIdx(m_pxOwnerNPC->GetBBIndex());
        Tavik_Dynamic_Object* const body = m_xMovementSystem.GetDynamicObject();
        // Checked before the index is used to fetch a box. An index outside the table leaves fits
        // false, so the turret stays folded.
        if (standing >= 0 && standing < KX_BoundingBox_System::kNumBoxes) {
            Tavik_Bounding_Box extents = KX_BoundingBox_System::GetPredefinedDynamicExtents(standing)->GetBoundingBox();
            extents.minY += kUnfoldLift;
            const Tavik_Collision_Box box(extents);
            Tavik_Vector_3 point = GetPosition();
            point.y -= kUnfoldLift;
            fits = Tavik_Dynamics_System::CanPlaceBoxAt(point, box, body != nullptr ? body->GetRawHandle() : -1);
        }
        if (fits) {
            m_xCurrentAnimRequests.ClearFlag(ANIM_REQUEST_FOLD);
            m_xCurrentAnimRequests.AddFlag(ANIM_REQUEST_UNFOLD);
            m_xCurrentAnimRequests.ClearFlag(ANIM_REQUEST_FOLDED);
            if (body != nullptr) {
                body->ClearFlags(kFoldedBodyFlag);
            }
            m_pxOwnerNPC->SetBBIndex(KX_BoundingBox_System::kSmallStanding);
            // The folded flag is cleared in the owner's own set as well as in the requests, so the
            // merge below does not have to remove it.
            m_pxOwnerNPC->GetAnimFlags().ClearFlag(ANIM_REQUEST_FOLDED);
            SetPaused(false);
        } else if (Tavik_Message* const refusal =
                       Tavik_Network::CreateMessage(kMessageCannotUnfold, 0, m_pxOwnerNPC->GetClassification(), nullptr)) {
            // Sent as a reliable message to all players with this NPC as its source. If no message
            // can be created the refusal passes silently, and the turret stays folded all the
            // same.
            refusal->m_uDestination = Tavik_Network::ROUTE_ALL_PLAYERS;
            refusal->m_uSource = m_uOwnGuid;
            refusal->m_uFlags |= Tavik_Message::kFlagReliable;
            Tavik_Network::Send(refusal, true, true);
        }
    }
    MergeRequestsIntoOwner();
}

// Carries out the order held by HandleMessage and releases it. Update calls this after clearing
// the animation requests, so whatever the order asks for survives to the merge.
void KX_AI_System::ImplementAndClearScriptedMessage() {
    Tavik_Message* const message = m_pxPendingScriptedMessage;
    if (message == nullptr) {
        return;
    }
    const uint16_t id = message->m_usID;
    KX_AI_LongTermGoal* const goal = GetActiveGoal();
    if (id >= kMessageScrGetToPosition && id <= kMessageScrUseEmplacement) {
        // Tested again although HandleMessage refuses orders to the dead, because the NPC may have
        // died between receiving the order and this update.
        if (IsAlive() && goal != nullptr) {
            // The behaviour is found by its distance from the first order: the message two after
            // kMessageScrGetToPosition gives the behaviour two after
            // KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION. Both lists must therefore stay in the same
            // order, without gaps.
            const auto behaviour =
                static_cast<KX_AI_BEHAVIOUR_ID>(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION + (id - kMessageScrGetToPosition));
            KX_Connection::Log(kLogFlags, u"NPC %u: scripted order %d", m_uOwnGuid, static_cast<int>(behaviour));
            goal->ImplementBehaviour(behaviour, message);
        }
    } else if (id == kMessageScrDeliverDialogue) {
        if (IsAlive() && goal != nullptr) {
            KX_Connection::Log(kLogFlags, u"NPC %u: scripted order %d", m_uOwnGuid,
                               static_cast<int>(KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE));
            goal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, message);
        }
    } else if (id == kMessageRestart) {
        if (goal != nullptr) {
            goal->Restart();
        }
    } else if (id == kMessageAllegiance) {
        HandleAllegianceMessage(*message);
    }
    // The goal may have replaced the pending order while carrying this one out.
    if (m_pxPendingScriptedMessage == message) {
        m_pxPendingScriptedMessage = nullptr;
    }
    Tavik_Network::DestroyMessage(message);
}

// Offers a team message to the active goal and then to each behaviour, and returns true if at
// least one of them handled it.
bool KX_AI_System::HandleMessage(KX_AI_Team_Message* message) {
    bool handled = false;
    if (KX_AI_LongTermGoal* const goal = GetActiveGoal()) {
        // The call stands to the left of the || on purpose. Written the other way round, the first
        // handler to say yes would keep the message from those after it.
        handled = goal->HandleMessage(message) || handled;
    }
    for (KX_AI_Behaviour* behaviour : m_apxBehaviours) {
        if (behaviour != nullptr) {
            handled = behaviour->HandleMessage(message) || handled;
        }
    }
    return handled;
}

// ---- Slots -----------------------------------------------------------------------------------------------

void KX_AI_System::CreateBehaviour(KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor n, void* parameter) {
    if (!IsSlot(n)) {
        return;
    }
    KX_AI_Behaviour*& slot = m_apxBehaviours[n];
    // Asking for the behaviour already in the slot restarts it with the new parameter, without
    // destroying and rebuilding it.
    if (slot != nullptr && slot->GetId() == id) {
        slot->Restart(parameter);
        return;
    }
    // The new object is built over the same buffer, so the old one must be destroyed first. If
    // building then fails, the slot stays empty and the old behaviour is not brought back.
    KX_AI_Placement_New_Support::DestroyBehaviour(&slot);
    if (m_pxPlacementSupport != nullptr) {
        m_pxPlacementSupport->CreateBehaviourInPlace(&slot, id, n, this, parameter);
    }
}

// Works as CreateBehaviour does: restart on the same id, otherwise destroy and build. A slot
// number outside 0 to 2 is ignored.
void KX_AI_System::CreateAction(KX_AI_ACTION_ID id, KX_AI_Slot_Descriptor n, void* parameter) {
    if (!IsSlot(n)) {
        return;
    }
    KX_AI_Action*& slot = m_apxActions[n];
    if (slot != nullptr && slot->GetId() == id) {
        slot->Restart(parameter);
        return;
    }
    KX_AI_Placement_New_Support::DestroyAction(&slot);
    if (m_pxPlacementSupport != nullptr) {
        m_pxPlacementSupport->CreateActionInPlace(&slot, id, n, this, parameter);
    }
}

// Reports whether the behaviour is in the given slot, or in any slot for KX_AI_SLOT_ANY. One that
// is not found gives in = false and finished = true, so a caller waiting for the end does not wait
// for something that is not running; a caller that needs to tell the two apart must read both.
void KX_AI_System::InBehaviour(bool& in, bool& finished, KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor n) const {
    in = false;
    finished = true;
    for (int32_t slot = 0; slot < 3; ++slot) {
        if ((n == KX_AI_SLOT_ANY || n == slot) && m_apxBehaviours[slot] != nullptr &&
            m_apxBehaviours[slot]->GetId() == id) {
            in = true;
            finished = m_apxBehaviours[slot]->IsFinished();
            return;
        }
    }
}

// For callers that do not ask about failure: an action that failed can be told from one that
// succeeded only through the longer form.
void KX_AI_System::InAction(bool& in, bool& finished, KX_AI_ACTION_ID id, KX_AI_Slot_Descriptor n) const {
    bool failed = false;
    InAction(in, finished, failed, id, n);
}

void KX_AI_System::InAction(bool& in, bool& finished, bool& failed, KX_AI_ACTION_ID id,
                            KX_AI_Slot_Descriptor n) const {
    in = false;
    finished = true;
    failed = false;
    // The lowest slot with the id answers. If the same action sits in two slots, the second is not
    // looked at.
    for (int32_t slot = 0; slot < 3; ++slot) {
        if ((n == KX_AI_SLOT_ANY || n == slot) && m_apxActions[slot] != nullptr && m_apxActions[slot]->GetId() == id) {
            in = true;
            finished = m_apxActions[slot]->IsFinished();
            failed = m_apxActions[slot]->HasFailed();
            return;
        }
    }
}

// Tries the named slot first, then the others in order, so the behaviour is found even if it sits
// elsewhere. At most one is destroyed.
void KX_AI_System::DeleteBehaviour(KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor n) {
    if (IsSlot(n) && m_apxBehaviours[n] != nullptr && m_apxBehaviours[n]->GetId() == id) {
        KX_AI_Placement_New_Support::DestroyBehaviour(&m_apxBehaviours[n]);
        return;
    }
    for (KX_AI_Behaviour*& slot : m_apxBehaviours) {
        if (slot != nullptr && slot->GetId() == id) {
            KX_AI_Placement_New_Support::DestroyBehaviour(&slot);
            return;
        }
    }
}

void KX_AI_System::DeleteAllBehaviours() {
    for (KX_AI_Behaviour*& slot : m_apxBehaviours) {
        KX_AI_Placement_New_Support::DestroyBehaviour(&slot);
    }
}

// If the named slot holds the action, only that one goes. Otherwise the search runs over all slots
// without stopping and removes each action with the id, where DeleteBehaviour stops at the first.
void KX_AI_System::DeleteAction(KX_AI_ACTION_ID id, KX_AI_Slot_Descriptor n) {
    if (IsSlot(n) && m_apxActions[n] != nullptr && m_apxActions[n]->GetId() == id) {
        KX_AI_Placement_New_Support::DestroyAction(&m_apxActions[n]);
        return;
    }
    for (KX_AI_Action*& slot : m_apxActions) {
        if (slot != nullptr && slot->GetId() == id) {
            KX_AI_Placement_New_Support::DestroyAction(&slot);
        }
    }
}

// Empties the slot whatever action is in it.
void KX_AI_System::DeleteAction(KX_AI_Slot_Descriptor n) {
    if (IsSlot(n)) {
        KX_AI_Placement_New_Support::DestroyAction(&m_apxActions[n]);
    }
}

void KX_AI_System::DeleteAllActions() {
    for (KX_AI_Action*& slot : m_apxActions) {
        KX_AI_Placement_New_Support::DestroyAction(&slot);
    }
}

KX_AI_Behaviour* KX_AI_System::GetBehaviour(int32_t n) const { return IsSlot(n) ? m_apxBehaviours[n] : nullptr; }

KX_AI_Action* KX_AI_System::GetAction(int32_t n) const { return IsSlot(n) ? m_apxActions[n] : nullptr; }

// ---- Goals ----------------------------------------------------------------------------------------------

void KX_AI_System::BackupLTG() {
    // Records the types of the goals, in list order, as they stand now. The old backup is dropped
    // first, so an empty list or failed allocation leaves no backup and a count of 0.
    const uint32_t count = m_xGoals.CountGoals();
    delete[] m_peGoalBackup;
    m_peGoalBackup = nullptr;
    m_uGoalBackupCount = 0;
    if (count == 0) {
        return;
    }
    m_peGoalBackup = new (std::nothrow) KX_AI_LTG_TYPE[count];
    if (m_peGoalBackup == nullptr) {
        return;
    }
    uint32_t index = 0;
    // The array was sized by CountGoals, so the list must not change between that call and this
    // walk.
    for (const KX_AI_LTG_List::Node* node = m_xGoals.GetHeadNode(); node != nullptr; node = node->m_pxNext) {
        m_peGoalBackup[index++] = node->m_pxGoal->GetType();
    }
    // Set only once the array is filled, so the count never claims entries that are not there.
    m_uGoalBackupCount = count;
}

// ---- Questions and services --------------------------------------------------------------------------

float KX_AI_System::GetAITimeSlice(KX_AI_Timescale timescale) const {
    // Both values index the table, so anything outside it falls back to the frame time.
    if (timescale < 0 || timescale > KX_AI_TIMESCALE_ACTIONS || m_iImportance < 0 || m_iImportance > 2) {
        return Tavik_Timers::s_fGameTime;
    }
    const float interval = s_afAITimescales[timescale][m_iImportance];
    // An interval of 0 means the layer runs on every frame, so the time between two runs is the
    // frame time.
    return interval == 0.0f ? Tavik_Timers::s_fGameTime : interval;
}

// Acts on the first call alone: the flag is set before the messages go out, so later sightings, or
// one reached from the sending itself, send nothing.
void KX_AI_System::ReactedToPlayerSighting() {
    if ((m_uFlags & FLAG_REACTED_TO_PLAYER) != 0) {
        return;
    }
    m_uFlags |= FLAG_REACTED_TO_PLAYER;
    if (m_pxOwnerNPC != nullptr) {
        m_pxOwnerNPC->SendSpottedPlayerStaticMessages();
    }
}

// An injury outranks the goal's own status. Without injury or goal, status 0 is sent.
void KX_AI_System::UpdateNPCStatus() {
    if (m_pxOwnerNPC == nullptr) {
        return;
    }
    KX_OBJ_STATUS status = 0;
    if (m_xTacticalSystem.IsInjured()) {
        status = 6;
    } else if (const KX_AI_LongTermGoal* const goal = GetActiveGoal()) {
        status = goal->GetStatus();
    }
    m_pxOwnerNPC->SendStatusUpdateMessage(status);
}

// Passes the exchange of two guids to each part of this mind that may have stored one. A new
// member that remembers guids has to be added here, or it would go on following the old one. Of
// the goals, only the active one is told.
void KX_AI_System::SwitchAllThisGuidKnowledge(uint32_t a, uint32_t b) {
    m_xKnowledgeSystem.SwitchAllGuidKnowledge(a, b);
    m_xMovementSystem.SwitchAllGuidKnowledge(a, b);
    m_xWeaponManager.SwitchAllGuidKnowledge(a, b);
    if (KX_AI_LongTermGoal* const goal = GetActiveGoal()) {
        goal->SwitchAllGuidKnowledge(a, b);
    }
    for (KX_AI_Behaviour* behaviour : m_apxBehaviours) {
        if (behaviour != nullptr) {
            behaviour->SwitchAllGuidKnowledge(a, b);
        }
    }
    for (KX_AI_Action* action : m_apxActions) {
        if (action != nullptr) {
            action->SwitchAllGuidKnowledge(a, b);
        }
    }
}

// A dead NPC is never dangerous, whatever its goal says; nor is one without a goal.
bool KX_AI_System::IsDangerous() const {
    if (!IsAlive()) {
        return false;
    }
    const KX_AI_LongTermGoal* const goal = GetActiveGoal();
    return goal != nullptr && goal->IsDangerous();
}

// Refused only when the NPC's team has it engaged with this very player and it attacked within the
// last kKillMoveShootingWindow. A scrambled NPC may always be taken, so that test comes first.
bool KX_AI_System::CanBeKillMovedBy(uint32_t playerGuid) const {
    const KX_AI_LongTermGoal* const goal = GetActiveGoal();
    if (goal != nullptr && goal->IsScrambled()) {
        return true;
    }
    if (m_pxTeam != nullptr && m_pxTeam->MemberIsEngagedWith(m_uOwnGuid, playerGuid) &&
        Tavik_Timers::s_fLocalScaledTime - m_xWeaponManager.GetLastAttackTime() < kKillMoveShootingWindow) {
        return false;
    }
    return true;
}

// The mortar-man's preset firing position; 999 for any other goal.
uint32_t KX_AI_System::GetOpenpointGuid() const {
    // InitialiseFromTemplate relies on this to save the position, and must call it while the old
    // goal is still in the list.
    const KX_AI_LongTermGoal* const goal = GetActiveGoal();
    const auto* const mortarman = goal != nullptr && goal->GetType() == KX_AI_LTG_MORTARMAN
                                      ? dynamic_cast<const KX_AI_LTG_Mortarman*>(goal)
                                      : nullptr;
    return mortarman != nullptr ? mortarman->GetOpenpointGuid() : 999;
}

// Only the elite skirmer's goal has such a distance; other goals, or none, give 0. The type is
// compared before the cast, so the costlier dynamic_cast is made only for a likely match.
float KX_AI_System::GetDesiredMoveDistance() const {
    const KX_AI_LongTermGoal* const goal = GetActiveGoal();
    const auto* const elite =
        goal != nullptr && goal->GetType() == KX_AI_LTG_ELITE_SKIRMER ? dynamic_cast<const KX_AI_LTG_EliteSkirmer*>(goal)
                                                                       : nullptr;
    return elite != nullptr ? elite->GetDesiredMoveDistance() : 0.0f;
}

void KX_AI_System::RotateToDirection(const Tavik_Vector_3& direction, bool immediately) {
    m_xMovementSystem.RotateToDirection(direction, immediately);
}

// ---- Whole-level operations ------------------------------------------------------------------------

void KX_AI_System::PreLoadInitialise() {
    // The placement buffers take their size when an NPC's mind is constructed, so the classes must
    // be registered before the level's NPCs are made.
    KX_AI_Placement_New_Support::Initialise();
    // The dangerous-waypoint sets belong to the level being left; their weights went with its graph.
    KX_AI_Movement_System::ResetDangerousWaypoints();
}

// Ties the loaded NPCs to their teams and zones. For each one the order matters: goals first if it
// has none, then the team's guid, then the team pointer, then the zone, and last the tactical
// changes, which come from the team.
void KX_AI_System::PrePlayInitialise() {
    KX_AI_UpdateScheduler::PrePlayInitialise();
    KX_AI_Location_System::PrePlayInitialise();
    // The count is static and would otherwise go on from the previous level.
    s_uNPCsLinkedToTeams = 0;
    for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, false); !it.Done(); it.Next(false)) {
        KX_ServerActor_NPC* const npc = it.GetCurrent();
        KX_AI_System* const ai = npc->GetAISystem();
        if (ai == nullptr) {
            continue;
        }
        if (ai->GetActiveGoal() == nullptr) {
            // A level record without its AI's block: the NPC thinks with its template's goals.
            ai->InitialiseFromTemplate(KX_AI_NPCTemplate_System::GetTemplateByHashID(npc->GetTemplateHash()));
        }
        if (ai->m_uTeamGuid == 999) {
            // A record that names no team of its own: the team whose record lists the NPC takes it.
            for (Tavik_Hashed_List_It<KX_ServerEntity_AITeam> teams(KX_ServerEntity_AITeam::s_xList, false);
                 !teams.Done(); teams.Next(false)) {
                // The first team that lists the NPC wins. If none does, the guid stays 999 and
                // Update will not run for the NPC unless it is a rifle turret.
                if (teams.GetCurrent()->IsMember(npc->GetGuid())) {
                    ai->m_uTeamGuid = teams.GetCurrent()->GetGuid();
                    break;
                }
            }
        }
        if (KX_ServerEntity_AITeam* const team = KX_ServerEntity_AITeam::FindEntity(ai->m_uTeamGuid)) {
            ai->m_pxTeam = team;
            // The team learns the member's character type here, when both sides are known to
            // exist.
            team->SetCharType(npc->GetGuid(), npc->GetCharType());
            ++s_uNPCsLinkedToTeams;
        }
        KX_AI_GuardParameters& guard = ai->m_xGuardParameters;
        if (const KX_ServerEntity_AI_CombatZone* const zone =
                KX_ServerEntity_AI_CombatZone::FindEntity(guard.m_uCombatZoneGuid)) {
            // The zone's centre and radius are copied into the guard parameters at play start.
            guard.m_xCombatZoneCentre = zone->GetCentre();
            guard.m_fCombatZoneRadius = zone->GetRadius();
        } else {
            // Without a combat zone the NPC gets one of its own, a default radius around the place
            // where it stands now.
            guard.m_xCombatZoneCentre = npc->GetPosition();
            guard.m_fCombatZoneRadius = kDefaultCombatZoneRadius;
        }
        ai->m_xTacticalSystem.ModifyFromTeamParameters();
        KX_Connection::Log(kLogFlags, u"NPC %u AI: team %u, guard zone %u, %u patrol points", npc->GetGuid(),
                           ai->m_uTeamGuid, guard.m_uGuardZoneGuid, ai->CountPatrolPoints());
    }
    KX_Connection::Log(kLogFlags, u"AI: %u NPCs linked to teams", s_uNPCsLinkedToTeams);
}

void KX_AI_System::Shutdown() { KX_AI_UpdateScheduler::Shutdown(); }

void KX_AI_System::RenderDebugInfo() {}

// Adds up the engaged members of each team, so an NPC that belongs to no team is not counted.
uint32_t KX_AI_System::GetNumAttackingNPCs() {
    uint32_t count = 0;
    for (Tavik_Hashed_List_It<KX_ServerEntity_AITeam> it(KX_ServerEntity_AITeam::s_xList, false); !it.Done();
         it.Next(false)) {
        count += it.GetCurrent()->GetNumEngagedMembers();
    }
    return count;
}

// True only if every team says it was never alerted, which also makes it true for a level without
// teams.
bool KX_AI_System::AllNPCsGuarding() {
    for (Tavik_Hashed_List_It<KX_ServerEntity_AITeam> it(KX_ServerEntity_AITeam::s_xList, false); !it.Done();
         it.Next(false)) {
        if (!it.GetCurrent()->IsNeverAlerted()) {
            return false;
        }
    }
    return true;
}

// The static form, for the whole level: exchanges two guids in the teams that are after someone
// and in the sounds waiting to be heard. Teams with nobody in one of the listed states are left as
// they are.
void KX_AI_System::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    static constexpr uint32_t kPursuingStates[] = {KX_AI_STATE_INVESTIGATE, KX_AI_STATE_SUSPICIOUS, KX_AI_STATE_ATTACK,
                                                   KX_AI_STATE_DEFENDING, KX_AI_STATE_SCRIPTED};
    for (Tavik_Hashed_List_It<KX_ServerEntity_AITeam> it(KX_ServerEntity_AITeam::s_xList, false); !it.Done();
         it.Next(false)) {
        KX_ServerEntity_AITeam* const team = it.GetCurrent();
        for (uint32_t state : kPursuingStates) {
            if (team->CountMembersInState(state, 999, true, true) > 0) {
                team->SwitchAllGuidKnowledge(a, b);
                // One occupied state is enough, and leaving the loop keeps the team to a single
                // call; exchanging the same pair twice would put the guids back.
                break;
            }
        }
    }
    for (Tavik_AI_SoundForAI* sound = Tavik_AI_Sound_System::m_pxFirstSound; sound != nullptr;
         sound = sound->m_pxNext) {
        // The else matters: with two separate tests, a sound just changed from a to b would be
        // changed straight back to a.
        if (sound->m_uSource == a) {
            sound->m_uSource = b;
        } else if (sound->m_uSource == b) {
            sound->m_uSource = a;
        }
    }
}

// Draws one team towards a player by giving it a false sighting at the player's present position.
// An unknown player guid does nothing.
void KX_AI_System::ZoruAttract(uint32_t playerGuid) {
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::s_xList.FindObject(playerGuid);
    if (player == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = player->GetPosition();
    KX_ServerEntity_AITeam* best = nullptr;
    float bestScore = 0.0f;
    for (Tavik_Hashed_List_It<KX_ServerEntity_AITeam> it(KX_ServerEntity_AITeam::s_xList, false); !it.Done();
         it.Next(false)) {
        const float score = it.GetCurrent()->GetZoruAttractScore(position);
        // Starting from 0, a team must score above 0 to be chosen, and on equal scores the earlier
        // one stays: scores of 0, 3 and 3 choose the second team. If none scores, nobody is drawn.
        if (score > bestScore) {
            bestScore = score;
            best = it.GetCurrent();
        }
    }
    if (best != nullptr) {
        best->FalseSighting(playerGuid, position);
    }
}
