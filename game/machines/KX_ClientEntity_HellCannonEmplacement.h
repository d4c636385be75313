// The hell cannon emplacement, client half: one skinned model turned to the gun's heading, its elevation
// shown by an elevation clip held at the time that matches the pitch, a recoil for the barrel that fired,
// the two muzzles the weapon fires from, a turning sound per axis, and the holder's camera pivot high above
// and ahead of the gun. Its line-of-sight test is a large box, then the model.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

struct Tavik_Message;
class Tavik_Animation;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class KX_ClientEntity_HellCannonEmplacement : public KX_ClientEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8039;
    static constexpr uint32_t kWeaponType = 18;
    static constexpr const char* kSkinName = "hell_cannon";
    static constexpr const char* kRestAnimName = "hell_cannon_rest";
    static constexpr uint32_t kElevationAnim = 0x4152C358u;
    static constexpr uint32_t kRecoilAnimBarrel1 = 0x4988CAD3u;
    static constexpr uint32_t kRecoilAnimBarrel0 = 0xD9122470u;
    static constexpr uint32_t kMuzzleMarkerBarrel1 = 0x26296514u;
    static constexpr uint32_t kMuzzleMarkerBarrel0 = 0x25D4D80Eu;
    static constexpr int kRecoilPriority = 8;
    static constexpr uint32_t kYawSound = 1393;
    static constexpr uint32_t kPitchSound = 1343;
    // Render flags that keep the model from being culled while its own gunner looks through it.
    static constexpr uint32_t kHolderRenderFlags = 0x30000000u;

    explicit KX_ClientEntity_HellCannonEmplacement(const Tavik_Message& message);
    ~KX_ClientEntity_HellCannonEmplacement() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_HellCannonEmplacement* Create(const Tavik_Message* message);

    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    void Update() override;
    void GetCameraPivotPosition(Tavik_Vector_3& out) const override;
    void HandleInput() override;
    void ReturnFocus() override;
    void ResetOrientation() override;
    void GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t barrel, Tavik_Matrix_3x3* orientation) const override;
    uint32_t GetWeaponType() const override { return kWeaponType; }
    float GetHorizontalSensitivity() const override { return 0.5f; }
    float GetVerticalSensitivity() const override { return 0.25f; }
    bool UseLiftOffDampingBoost() const override { return true; }
    float GetMovementDecayTimeHoriz() const override { return 0.75f; }
    float GetMovementDecayTimeVert() const override { return 0.5f; }
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;

    // One sound per axis while it turns faster than 0.05 radians a second.
    void UpdateTurningSounds();
    // The heading of the gun's current orientation: the model turns by it, never by the pitch.
    Tavik_Matrix_3x3 GetHeadingFrame() const;

    Tavik_Animation* GetCannon() const { return m_pxCannon; }
    int32_t GetElevationHandle() const { return m_iElevationHandle; }
    const Tavik_Euler_3& GetPreviousAim() const { return m_xPreviousAim; }
    int32_t GetYawSound() const { return m_iYawSound; }
    int32_t GetPitchSound() const { return m_iPitchSound; }

private:
    void HoldElevation();
    void PlayRecoil();

    Tavik_Animation* m_pxCannon = nullptr;
    int32_t m_iElevationHandle = -1;
    Tavik_Euler_3 m_xPreviousAim;
    int32_t m_iYawSound = -1;
    int32_t m_iPitchSound = -1;
};
