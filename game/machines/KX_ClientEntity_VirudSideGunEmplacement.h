// The side gun of a Virud dropship, client half: a gun emplacement carried by its dropship. Its model is
// an arm of five linked parts (arm, base, yaw arm, pitch spindle, gun) posed from the rest orientation
// and the aim; the carrier's turn since the last update is taken off the aim (and the sentry camera adds
// it to its own angles), so the gun keeps pointing where it pointed while the dropship turns; its holder
// cannot leave it by the use or cancel buttons; and while it fires its gun part plays a firing loop and
// then a wind-down, with a spin sound that rises and falls with them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

struct Tavik_Message;
class Tavik_Animation;

class KX_ClientEntity_VirudSideGunEmplacement : public KX_ClientEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8031;
    static constexpr uint32_t kWeaponType = 21;
    // The gun part's animations: idle, firing loop, wind-down.
    static constexpr uint32_t kIdleAnim = 0xFDE0A218u;
    static constexpr uint32_t kFiringLoopAnim = 0xFDDB3C7Au;
    static constexpr uint32_t kWindDownAnim = 0xCBD614EEu;
    // The gun hangs on the spindle at this marker; the second is the camera's point on the gun.
    static constexpr uint32_t kGunMarker = 0xF3048948u;
    static constexpr uint32_t kGunCameraMarker = 0xAE79C325u;
    static constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;
    static constexpr uint32_t kCasingMarker = 0x05C0FCD1u;
    static constexpr uint32_t kSoundSpin = 1396;
    static constexpr uint32_t kSoundRound = 1397;
    static constexpr uint16_t kNoProjectedShadow = 0x4000;
    static constexpr uint32_t kArmRenderFlags = 0x20000000u;
    static constexpr float kSensitivity = 1.25f;
    static constexpr float kSpinStartPitch = 0.8f;
    static constexpr float kSpinStartVolume = 0.2f;
    static constexpr float kSpinTopPitch = 1.0f;
    static constexpr float kSpinTopVolume = 0.5f;

    // Takes the classification the message carries (0x8031 when it carries none) and handles it.
    explicit KX_ClientEntity_VirudSideGunEmplacement(const Tavik_Message& message);
    ~KX_ClientEntity_VirudSideGunEmplacement() override;
    // The gun built from the message and handed it; its carrier's angles as they are now count as the
    // previous ones. Null without a message or memory.
    static KX_ClientEntity_VirudSideGunEmplacement* Create(const Tavik_Message* message);

    void Render() override;
    // The gun emplacement's update, the round sound, then the carrier's turn.
    void Update() override;
    void GetCameraPivotPosition(Tavik_Vector_3& out) const override;
    // The carrier's turn is taken off the aim, then the gun emplacement's handling.
    void HandleInput() override;
    // Never for its holder: only something else gives the gun back.
    bool CanUse(uint32_t userGuid) const override;
    void ReturnFocus() override;
    // The gun part's firing loop and wind-down and the spin sound, in the holder's own view.
    void UpdateControllerAnims() override;
    void GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t barrel, Tavik_Matrix_3x3* orientation) const override;
    void GetShellCasingPosAndOri(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation,
                                 Tavik_Vector_3& direction) const override;
    bool GetPivotPosition(Tavik_Vector_3& out) const override;
    uint32_t GetWeaponType() const override { return kWeaponType; }
    float GetHorizontalSensitivity() const override { return kSensitivity; }
    float GetVerticalSensitivity() const override { return kSensitivity; }

    // The carrier's angles at the last update, each in [0, 2 pi], and their change in it, each in
    // [-pi, pi].
    void UpdatePreviousBaseOrient();
    const Tavik_Euler_3& GetPreviousBaseAngles() const { return m_xPreviousBaseAngles; }
    void SetPreviousBaseAngles(const Tavik_Euler_3& angles) { m_xPreviousBaseAngles = angles; }
    const Tavik_Euler_3& GetBaseAngleChange() const { return m_xBaseAngleChange; }

    Tavik_Animation* GetArm() const { return m_pxArm; }
    // The parts hung below the arm; null when one is missing.
    Tavik_Animation* GetBasePart() const;
    Tavik_Animation* GetYawArmPart() const;
    Tavik_Animation* GetSpindlePart() const;
    Tavik_Animation* GetGunPart() const;
    float GetSpinPitch() const { return m_fSpinPitch; }
    float GetSpinVolume() const { return m_fSpinVolume; }
    int32_t GetSpinSound() const { return m_iSpinSound; }

private:
    void BuildArm();
    // The rest orientation turned by the aim's yaw and roll (not its pitch).
    Tavik_Matrix_3x3 GetYawFrame() const;
    void DestroySpinSound();
    void ApplySpin();

    Tavik_Animation* m_pxArm = nullptr;
    float m_fSpinPitch = kSpinStartPitch;
    float m_fSpinVolume = kSpinStartVolume;
    int32_t m_iSpinSound = -1;
    Tavik_Euler_3 m_xPreviousBaseAngles;
    Tavik_Euler_3 m_xBaseAngleChange;
};
