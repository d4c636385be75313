// What the infantryman's two fighting behaviours (attack and defend) share: the threat they keep and
// the aim point, range band and movement of the threat each update, the coverpoint and gun emplacement
// they hold and release, the grenade test and throw, the walk to a cover or emerge position, and the
// burst pacing at the end of each update.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Tactical_System.h"

class KX_AI_LongTermGoal;
class KX_ServerEntity_Actor;
class KX_ServerEntity_AITeam;
struct KX_AI_TM_SwitchState;

class KX_AI_Behaviour_IM_CoverFighter : public KX_AI_Behaviour {
public:
    static constexpr uint32_t kLineLeaderAfter = 0;
    static constexpr uint32_t kLineRetreatA = 2;
    static constexpr uint32_t kLineRetreatB = 4;
    static constexpr uint32_t kLineAfterBurst = 5;
    static constexpr uint32_t kLineAdvance = 6;
    static constexpr uint32_t kLineEnemyKilled = 10;
    static constexpr uint32_t kLineTakingCover = 12;
    static constexpr uint32_t kLineLeaderAdvance = 23;
    static constexpr uint32_t kLineLeaderGrenade = 24;
    static constexpr uint32_t kLineLostTarget = 34;
    static constexpr uint32_t kLineGrenade = 37;
    static constexpr uint32_t kLinePause = 38;

    // The gun emplacement's operator stands here in its frame.
    static const Tavik_Vector_3 kEmplacementOffset;

    // What the threat's distance, sight and movement ask for this update.
    enum Need : int32_t { NEED_HOLD = 0, NEED_FIGHT = 1, NEED_BACK_OFF = 2, NEED_CLOSE_IN = 3 };

    KX_AI_Behaviour_IM_CoverFighter(KX_AI_System* owner, KX_AI_BEHAVIOUR_ID id);

    // Fight a threat within stand-and-fight reach; hold while it is unseen; back off from a close one or
    // one closing in; close in on a far one or one drawing away; else hold.
    static Need DecideNeed(float aimDistanceSq, bool visible, KX_AI_ThreatRange range, bool approaching,
                           bool retreating);

    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    float GetStateTimer() const { return m_fStateTimer; }
    float GetUnseenTime() const { return m_fUnseenTime; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    const Tavik_Vector_3& GetThreatPosition() const { return m_xThreatPosition; }
    int32_t GetCoverpointIndex() const { return m_iCoverpointIndex; }
    uint32_t GetEmplacementGuid() const { return m_uEmplacementGuid; }
    bool GetMayShoot() const { return m_bMayShoot; }
    bool GetKeepFiring() const { return m_bKeepFiring; }
    bool GetExposed() const { return m_bExposed; }

protected:
    float Slice() const;
    float Draw() const;
    void Speak(uint32_t category) const;
    KX_ServerEntity_AITeam* Team() const;
    Tavik_Vector_3 OwnPosition() const;
    KX_AI_Tactical_System& Tactics() const;

    // Threat details from the switch message; false when there are none.
    bool TakeThreatDetails(void* parameter);
    bool RefreshThreatDetails();
    // The threat actor (none when 999, absent or deleted), the aim point, distances, approach and range.
    void MeasureThreat();
    // The threat actor's head, else the threat position.
    Tavik_Vector_3 ThreatHead() const;
    // The measured threat actor while it lives; null when none was measured or it has gone since.
    KX_ServerEntity_Actor* ThreatActor() const;
    void FaceThreat();
    void SetFaceMovement(bool on) const;
    void SetDirectionAnimated(bool on) const;

    void ReleaseCoverpoint();
    void ReleaseEmplacement();
    void ReleaseCoverAndEmplacement();
    // Claims the coverpoint and runs to it (crouched for low cover); false when it is missing or the
    // route is poor when checked. The caller sets its own state and permissions.
    bool StartRunToCover(int32_t index, bool checkRoute);

    // 15 m < distance < 40 m, tactics allow, no grenade thrown lately, no team-mate within 15 m of the target.
    bool GrenadeTest(float distanceSq) const;
    void GrenadeThrow();
    bool WeaponCommandRunning() const;
    // One step towards the move target; true on arrival (then standing, direction-animated moves off).
    bool WalkToMoveTarget();
    // Gun emplacement: the choice (a preset one or the nearest), the walk, the manning.
    bool ChooseEmplacement(bool fromDecidingState, bool honourMinRange, int32_t goingState);
    bool EmplacementFree() const;
    // Finishes the walk to the gun; true once manned.
    bool TakeOverEmplacement();
    // The gun's forward direction, flat; zero without the gun.
    Tavik_Vector_3 EmplacementForward() const;

    // Paces bursts and melee blows; speaks now and then after a burst.
    void ShootingStep();
    void AskGoal(uint32_t state, uint32_t alertSource);

    int32_t m_iState = 0;
    KX_AI_CodeWidgets::ShootingState m_eShootingState = KX_AI_CodeWidgets::SHOOTING_NOT_STARTED;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fStateTimer = 0.0f;
    float m_fBurstPauseTimer = 0.0f;
    float m_fMeleePauseTimer = 0.0f;
    float m_fLastRetreatCallTime = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fUnseenTime = 0.0f;
    Tavik_Vector_3 m_xLastSeenPosition;
    uint32_t m_uEmplacementGuid = 999;
    int32_t m_iCoverpointIndex = -1;
    Tavik_Vector_3 m_xMoveTarget;
    bool m_bExposed = false;
    bool m_bMayShoot = false;
    bool m_bKeepFiring = false;

    // Measured at the start of each update. The threat actor is kept by GUID and found again at each
    // use: a level script or a death may delete it between updates, and a stale pointer would be read.
    uint32_t m_uThreatActorGuid = 999;
    Tavik_Vector_3 m_xAimPoint;
    float m_fDistanceSq = 0.0f;
    float m_fAimDistanceSq = 0.0f;
    bool m_bApproaching = false;
    bool m_bRetreating = false;
    KX_AI_ThreatRange m_iRange = 0;
};
