// A heavy machine gun emplacement, client half (and the base of the train's machine gun): a three-part
// model (base, swivel, gun) in a low and a high detail, the gun aimed from its pivot along the holder's
// aim, its idle, alternating fire and overheat animations, the holder's sweep that follows the gun's
// yaw, the muzzle and the two casing ports its weapon uses, and its line-of-sight test (a box, then the
// model), which the player's own gun never blocks.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

struct Tavik_Message;
class Tavik_Animation;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class KX_ClientEntity_HeavyMachineGunEmplacement : public KX_ClientEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8019;
    static constexpr uint32_t kWeaponType = 2;
    static constexpr uint32_t kSwivelAttachment = 0x0830ACA8u;
    // The name hash of "gun": the gun's attachment and the pivot marker.
    static constexpr uint32_t kGunAttachment = 0x19140u;
    static constexpr uint32_t kLowBaseSkin = 0xCC6530B0u;
    static constexpr uint32_t kLowSwivelSkin = 0xD8289E46u;
    static constexpr uint32_t kLowGunSkin = 0x5FBB77DDu;
    static constexpr uint32_t kLowGunAnim = 0xCC65FEF6u;
    static constexpr uint32_t kHighBaseSkin = 0x97B54A25u;
    static constexpr uint32_t kHighSwivelSkin = 0x966B14B1u;
    static constexpr uint32_t kHighGunSkin = 0xF3048948u;
    static constexpr uint32_t kIdleAnim = 0x97B6186Bu;
    static constexpr uint32_t kOverheatAnim = 0x58A519DBu;
    static constexpr uint32_t kFireAnimToggled = 0x5F1C5A68u;
    static constexpr uint32_t kFireAnim = 0x096F6C1Bu;
    static constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;
    static constexpr uint32_t kCasingMarkerToggled = 0x9975187Eu;
    static constexpr uint32_t kCasingMarker = 0x99751884u;
    static constexpr float kGunnerZoom = 1.5f;
    // The holder's animations by user kind; words 2 (the sweep) and 4 (leaving) are played here.
    static const uint32_t s_aauAnims[4][5];

    // Takes the classification the message carries (0x8019 when it carries none) and handles it.
    explicit KX_ClientEntity_HeavyMachineGunEmplacement(const Tavik_Message& message);
    ~KX_ClientEntity_HeavyMachineGunEmplacement() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_HeavyMachineGunEmplacement* Create(const Tavik_Message* message);

    void Render() override;
    bool TakeFocus(uint32_t userGuid) override;
    void ReturnFocus() override;
    void UpdateControllerAnims() override;
    void GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t barrel, Tavik_Matrix_3x3* orientation) const override;
    void GetShellCasingPosAndOri(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation,
                                 Tavik_Vector_3& direction) const override;
    bool GetPivotPosition(Tavik_Vector_3& out) const override;
    // The gun stays where it was left.
    void ResetOrientation() override {}
    uint32_t GetWeaponType() const override { return kWeaponType; }

    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    void GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) override;
    // Builds whichever of the two models is missing.
    virtual void SetupAnims();
    // The gun part of the model in use; null when a link is missing.
    Tavik_Animation* GetGunAnim() const override;
    // Where the gun's yaw lies across its arc, 0 (left) to 1 (right).
    float GetLeftToRightMovementFraction() const;

    Tavik_Animation* GetLowDetailModel() const { return m_pxLowDetail; }
    Tavik_Animation* GetHighDetailModel() const { return m_pxHighDetail; }
    bool GetShellToggle() const { return m_bShellToggle; }

protected:
    KX_ClientEntity_HeavyMachineGunEmplacement(const Tavik_Message& message, uint16_t classification);
    // The high-detail model while the gun is drawn for its local holder's own view, else the low-detail one.
    Tavik_Animation* ModelInUse() const;
    // Poses the model for drawing or for a line-of-sight test.
    virtual void PoseModel(Tavik_Animation* model) const;
    // The line-of-sight test past its guards: the box of the half size about the gun's position, then
    // (unless the test asks for the box only) the low-detail model posed at the position and orientation.
    bool LOSTestModel(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output, const Tavik_Vector_3& boxHalfSize,
                      const Tavik_Vector_3& modelPosition, const Tavik_Matrix_3x3& modelOrientation);

    Tavik_Animation* m_pxLowDetail = nullptr;
    Tavik_Animation* m_pxHighDetail = nullptr;
    mutable bool m_bShellToggle = false;

private:
    void UpdateGunAnims();
    void UpdateHolderAnims();
};
