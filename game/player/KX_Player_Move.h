// One contextual move of a local player's movement system (crouching, diving, climbing, peeking,
// using objects...), and the three bases the concrete moves build on: an animated move that carries the
// player by its animation's root motion and hands over to its follow-ups, an animated move that lives
// only while the player hugs a wall, and a positioned move that walks the player to a spot and turns it.
// A move knows the moves that may follow it directly; it never owns them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_ClientActor_Player;
class KX_PlayerProfile;
class KX_Player_Movement_System;
class KX_Weapon;

class KX_Player_Move {
public:
    // Properties: one bit each in the property word.
    static constexpr uint16_t kIgnoresDynamics = 0x8000;
    static constexpr uint16_t kIgnoresGravity = 0x4000;
    // Clear: the move places the player itself (position-based).
    static constexpr uint16_t kVelocityDriven = 0x2000;
    static constexpr uint16_t kPollsFollowUps = 0x1000;
    static constexpr uint16_t kResetsPose = 0x0800;
    static constexpr uint16_t kDisablesWeapon = 0x0400;
    static constexpr uint16_t kAllowsPosing = 0x0200;
    static constexpr uint16_t kCrouches = 0x0100;
    static constexpr uint16_t kAllowsAutoAim = 0x0080;
    static constexpr uint16_t kDrivesOrientation = 0x0040;
    static constexpr uint16_t kMayStartWhileSniping = 0x0020;
    static constexpr uint16_t kKeepsSpeed = 0x0010;
    static constexpr uint16_t kAllowsHealthPacks = 0x0008;
    static constexpr uint16_t kAllowsFiring = 0x0004;
    static constexpr uint16_t kDefaultProperties =
        kVelocityDriven | kResetsPose | kDisablesWeapon | kAllowsAutoAim | kKeepsSpeed;
    static constexpr uint32_t kMaxNextMoves = 8;

    KX_Player_Move(KX_Player_Movement_System* system, const char* name);
    virtual ~KX_Player_Move() = default;
    KX_Player_Move(const KX_Player_Move&) = delete;
    KX_Player_Move& operator=(const KX_Player_Move&) = delete;

    // Appends a follow-up; false when the list is full or the move is null.
    bool AddNextMove(KX_Player_Move* move);
    uint32_t GetNumNextMoves() const { return m_uNumNextMoves; }
    KX_Player_Move* GetNextMove(uint32_t index) const { return index < m_uNumNextMoves ? m_apxNextMoves[index] : nullptr; }

    // Advances the active move: the move active afterwards (itself, a follow-up it has just started, or
    // null when it has ended). A move with no protocol of its own ends at once.
    virtual KX_Player_Move* Update() { return nullptr; }
    // The common gate: no in-game menu, no cutscene camera, no bio-chip menu, and while sniping only a
    // move that may start then.
    virtual bool ShouldStart();
    // Notes where the player stands and faces; false without the player.
    virtual bool Start();
    virtual bool HasFinished() const { return true; }
    virtual void Abort();
    // A move that holds at its end hands over to a follow-up.
    virtual void LoopAtEnd_Finish() {}
    virtual void GetVelocity(Tavik_Vector_3& out) const { out = Tavik_Vector_3(); }
    virtual void GetPosition(Tavik_Vector_3& out) const { out = Tavik_Vector_3(); }
    virtual void GetOrient(Tavik_Matrix_3x3& out) const { out = m_xStartOrientation.ToMatrix(); }
    // Whether the move holds the player's motion animations.
    virtual bool OverrideAnimation() const { return false; }
    virtual void Finish();

    uint16_t GetProperties() const { return m_usProperties; }
    void SetProperties(uint16_t properties) { m_usProperties = properties; }
    bool HasProperty(uint16_t property) const { return (m_usProperties & property) != 0; }
    void SetProperty(uint16_t property, bool on) {
        m_usProperties = static_cast<uint16_t>(on ? (m_usProperties | property) : (m_usProperties & ~property));
    }
    // Older names of the property word.
    uint16_t GetFlags() const { return m_usProperties; }
    void SetFlags(uint16_t flags) { m_usProperties = flags; }

    const char* GetName() const { return m_pszName; }
    KX_Player_Movement_System* GetSystem() const { return m_pxSystem; }
    const Tavik_Vector_3& GetStartPosition() const { return m_xStartPosition; }
    const Tavik_Quat& GetStartOrientation() const { return m_xStartOrientation; }

    // Entries of the profile's key configuration the cover and climbing moves read.
    static constexpr uint32_t kKeyAim = 8;
    static constexpr uint32_t kKeyFire = 9;
    static constexpr uint32_t kKeyFireAlternative = 10;
    static constexpr uint32_t kKeyKeepFiring = 18;
    static constexpr uint32_t kKeyGrenade = 19;
    // Whether the key of the entry is down now (or, with `previous`, was down the frame before). A key
    // identifier read from the profile indexes the input snapshot only below its size: larger ones, and
    // entries past the table, never count as down.
    static bool IsProfileKeyDown(const KX_PlayerProfile* profile, uint32_t entry, bool previous);

    // The stick in the frame of the hugged wall: lateral along the wall (positive to the left), depth
    // out of it. Within the dead zone lateral counts as 0; outside it depth does. The raw values are the
    // wall-frame components before the dead zone.
    struct WallInput {
        float m_fLateral = 0.0f;
        float m_fDepth = 0.0f;
        float m_fRawLateral = 0.0f;
        float m_fRawDepth = 0.0f;
    };
    static constexpr float kLateralDeadZone = 0.4f;
    // The weapon test that keeps the aimed and blind fire moves from starting: changing weapons, dry
    // with nothing to auto-aim at, or the rifle busy with an attachment.
    static bool IsWeaponBlocking(const KX_Weapon* weapon);

protected:
    bool IsKeyPressed(uint32_t entry) const;
    bool IsKeyHeld(uint32_t entry) const;
    // False without the player.
    bool GetWallRelativeInput(WallInput& out) const;
    // The player's primary animation time (0 to 1); 0 without one.
    float GetPrimaryTime() const;

    // The system's player; null when it is gone.
    KX_ClientActor_Player* Player() const;
    // The first follow-up that wants to start; null when none does.
    KX_Player_Move* FirstFollowUpToStart();

    KX_Player_Movement_System* m_pxSystem;
    const char* m_pszName;
    Tavik_Vector_3 m_xStartPosition;
    Tavik_Quat m_xStartOrientation;
    uint16_t m_usProperties = kDefaultProperties;

private:
    KX_Player_Move* m_apxNextMoves[kMaxNextMoves] = {};
    uint32_t m_uNumNextMoves = 0;
};

// Plays one animation of the player and moves the player by its root motion.
class KX_Player_Move_Anim : public KX_Player_Move {
public:
    // The animation property byte.
    static constexpr uint8_t kAnimLooped = 0x80;
    static constexpr uint8_t kAnimLevelled = 0x40;
    static constexpr uint8_t kAnimReversed = 0x20;
    static constexpr uint8_t kAnimHoldsAtEnd = 0x10;
    static constexpr uint8_t kAnimByHash = 0x08;
    static constexpr uint8_t kAnimPlayModeBit = 0x04;

    KX_Player_Move_Anim(KX_Player_Movement_System* system, const char* name);

    // The follow-up protocol: a plain move plays once, finishes once and hands over or ends; a looped or
    // holding move stays until a follow-up takes over; a move that polls its follow-ups every frame can
    // be cut short by any of them.
    KX_Player_Move* Update() override;
    bool Start() override;
    bool HasFinished() const override;
    void GetVelocity(Tavik_Vector_3& out) const override;
    void GetPosition(Tavik_Vector_3& out) const override;
    void GetOrient(Tavik_Matrix_3x3& out) const override;
    bool OverrideAnimation() const override { return true; }

    uint32_t GetAnimation() const { return m_uAnimation; }
    void SetAnimation(uint32_t animation) { m_uAnimation = animation; }
    float GetBlendTime() const { return m_fBlendTime; }
    void SetBlendTime(float time) { m_fBlendTime = time; }
    float GetStartTime() const { return m_fStartTime; }
    void SetStartTime(float time) { m_fStartTime = time; }
    uint8_t GetAnimProperties() const { return m_ucAnimProperties; }
    bool HasAnimProperty(uint8_t property) const { return (m_ucAnimProperties & property) != 0; }
    void SetAnimProperty(uint8_t property, bool on) {
        m_ucAnimProperties = static_cast<uint8_t>(on ? (m_ucAnimProperties | property) : (m_ucAnimProperties & ~property));
    }

    // v' = q v q* for the start orientation.
    static Tavik_Vector_3 RotateByQuat(const Tavik_Quat& rotation, const Tavik_Vector_3& vector);

protected:
    uint32_t m_uAnimation = 0;
    float m_fBlendTime = 0.0f;
    float m_fStartTime = 0.0f;
    uint8_t m_ucAnimProperties = kAnimLevelled;
};

// An animated move that lives only while the player hugs a wall; when it is cut short the player goes
// back to where hugging was given up.
class KX_Player_Move_Hugging : public KX_Player_Move_Anim {
public:
    using KX_Player_Move_Anim::KX_Player_Move_Anim;
    KX_Player_Move* Update() override;
    void Abort() override;
};

// Walks the player to a target position and turns it to a target orientation: the run-up of a climb,
// the use of an object or the Vizaz shot.
class KX_Player_Move_Position : public KX_Player_Move {
public:
    static constexpr float kDefaultWalkSpeed = 5.017f;
    static constexpr float kStuckTime = 0.25f;
    static constexpr float kTimeLimit = 3.0f;
    static constexpr float kArrivalSquared = 0.075f;
    static constexpr float kArrivalSquaredIndependent = 0.3f;
    static constexpr float kStuckSpeedSquared = 0.04f;
    static constexpr float kTurnRate = 6.0f;
    static constexpr float kFacingDot = 0.9f;

    KX_Player_Move_Position(KX_Player_Movement_System* system, const char* name);

    KX_Player_Move* Update() override;
    bool ShouldStart() override;
    bool Start() override;
    bool HasFinished() const override;
    void GetVelocity(Tavik_Vector_3& out) const override;
    void GetOrient(Tavik_Matrix_3x3& out) const override;
    void Finish() override;
    virtual bool IsAtTargetPosition() const;

    // The turn of one frame from q towards t by the fraction f (clamped to 1), shortest way round.
    static Tavik_Quat TurnTowards(const Tavik_Quat& current, const Tavik_Quat& target, float fraction);

    Tavik_Vector_3 m_xTargetPosition;
    Tavik_Quat m_xTargetOrientation;
    float m_fWalkSpeed = kDefaultWalkSpeed;
    float m_fStuckTimeLeft = kStuckTime;
    float m_fTimeLeft = kTimeLimit;
    bool m_bSnapOnFinish = true;
    bool m_bPlaceDirectly = false;
};
