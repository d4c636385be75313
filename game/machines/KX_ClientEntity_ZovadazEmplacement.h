// A Zovadaz rocket launcher emplacement, client half. Unlike the other guns its holder stays in sight and
// carries the launcher, which he picks up and puts down through the use move. It does not fire while the
// trigger is held: holding fire on one hostile point of the Vizaz target list near the aim locks on over
// a second, releasing fires only at a complete lock on a target beyond 30 units, and a beep that quickens
// with the lock and a steady tone once locked go with it. The HUD shows the lock through GetLockOnPercent.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

struct Tavik_Message;
class Tavik_Animation;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
class KX_ClientActor_Player;

class KX_ClientEntity_ZovadazEmplacement : public KX_ClientEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8035;
    static constexpr uint32_t kWeaponType = 13;
    static constexpr uint32_t kLauncherSkin = 0xFD926A5Bu;
    static constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;
    static constexpr uint32_t kSoundBeep = 1362;
    static constexpr uint32_t kSoundLockTone = 1363;
    static constexpr uint32_t kSoundRefused = 1704;
    // The holder's animation-set entries: standing, aiming the launcher, firing it.
    static constexpr uint32_t kHolderStandAnim = 0;
    static constexpr uint32_t kHolderAimAnim = 120;
    static constexpr uint32_t kHolderShootAnim = 121;
    static constexpr int32_t kHolderStandMode = 0x41;
    // The screen rectangle (x1, y1, x2, y2) around the aim in which targets are taken; screen
    // coordinates run from 0 to 1.
    static constexpr float xAUTOAIM_RECTANGLE[4] = {-1.0f / 6.0f, -1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f};
    // Half the rectangle's diagonal.
    static const float fAUTOAIM_MAX_2D_DIST;
    static constexpr float fAUTOAIM_LOCKON_DELAY = 1.0f;
    static constexpr float kOffsetWeight = 20.0f;
    static constexpr float kDistanceWeight = 10.0f;
    static constexpr float kRange = 300.0f;
    // Nothing nearer than 30 units is fired at.
    static constexpr float kMinimumFiringDistanceSquared = 900.0f;
    static constexpr float kHeldWhileLocked = 0.3f;
    static constexpr float kHeldWhileSearching = 0.01f;
    static constexpr float kLockedHoldThreshold = 0.95f;
    static constexpr float kBeepIntervalFactor = 0.5f;
    static constexpr float kShortestBeepInterval = 0.1f;
    static constexpr float kAutoCameraTime = 2.0f;

    // Takes the classification the message carries (0x8035 when it carries none) and handles it.
    explicit KX_ClientEntity_ZovadazEmplacement(const Tavik_Message& message);
    ~KX_ClientEntity_ZovadazEmplacement() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_ZovadazEmplacement* Create(const Tavik_Message* message);

    // ---- Frame and holder ---------------------------------------------------------------------------------
    void Render() override;
    // The gun emplacement's update; then, for a holding player of this console with a profile and a
    // camera, the lock-on, the weapon's target and the beeps and tone.
    void Update() override;
    // Half a unit above the launcher.
    void GetCameraPivotPosition(Tavik_Vector_3& out) const override;
    void ReturnFocus() override;
    // The holder faces the launcher's heading and holds it up, and fires it with its shoot animation.
    void UpdateControllerAnims() override;
    bool ShouldHidePlayer() const override { return false; }
    void GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t barrel, Tavik_Matrix_3x3* orientation) const override;
    uint32_t GetWeaponType() const override { return kWeaponType; }
    // Holding fire keeps the lock counting; the release fires at a complete lock on a target beyond 30
    // units, else plays the refusal sound.
    void HandleFiring() override;

    // ---- Picking it up and putting it down (the player's use move) ----------------------------------------
    uint32_t Use(uint32_t userGuid) override;
    void AbortUse() override;
    // The put-down leaves the player where its root motion took him; then he stands and draws his weapon.
    void FinishUsing(uint32_t userGuid) override;
    // The launcher's own pick-up or put-down has played out.
    bool IsFinishedUsing() const override;
    void GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) override;
    float GetUseOrientation(uint32_t userGuid) override;
    // A box round the launcher, then its bones.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;

    // ---- The lock ---------------------------------------------------------------------------------------------
    // 0 with no lock, 1 when locked.
    float GetLockOnPercent() const { return 1.0f - m_fLockOn; }
    // The raw lock-on value: 1 no lock, 0 locked.
    float GetLockOn() const { return m_fLockOn; }
    // The target being locked on to (999 none), its auto-target point and that point's position.
    uint32_t GetLockedTargetGUID() const { return m_uTarget; }
    uint32_t GetLockedPointIndex() const { return m_uTargetPoint; }
    const Tavik_Vector_3& GetTargetPosition() const { return m_xTargetPosition; }
    float GetHoldTimer() const { return m_fHoldTimer; }
    float GetBeepTimer() const { return m_fBeepTimer; }
    int32_t GetLockTone() const { return m_iLockTone; }
    // Chooses the best hostile point of the Vizaz target list for the player's view: within 300 units,
    // in front of him, inside the rectangle round his aim, scored by nearness to the aim (20) and in space
    // (10), and seen from his camera past the level. Nothing when no point scores above 0.
    void FindTarget(KX_ClientActor_Player& player);

    Tavik_Animation* GetLauncher() const { return m_pxLauncher; }
    // The heading frame: the launcher's orientation turned about the vertical only.
    Tavik_Matrix_3x3 GetHeadingFrame() const;

protected:
    // The lock's state, for kinds built on the launcher (and the HUD's tests, which set a lock).
    float m_fLockOn = 0.0f;
    uint32_t m_uTarget = 999;
    uint32_t m_uTargetPoint = 0;

private:
    void KeepLock(const KX_ClientActor_Player& player);
    void CountLock(uint32_t previousTarget, uint32_t previousPoint);
    void UpdateSounds();
    void DestroyLockTone();

    Tavik_Animation* m_pxLauncher = nullptr;
    Tavik_Vector_3 m_xTargetPosition;
    float m_fBeepTimer = 0.0f;
    int32_t m_iLockTone = -1;
    float m_fHoldTimer = 0.0f;
};
